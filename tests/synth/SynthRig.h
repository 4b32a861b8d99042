#pragma once

#include "synth/AddSynthVoice.h"
#include "synth/TarnwickSynthAP.h"

#include "../support/Measures.h"
#include "../support/ProcessorRig.h"

#include <functional>
#include <memory>
#include <vector>

namespace tarnwick
{

/** A synth as a host holds it, driven by a ProcessorRig: ready to play once its settings have loaded. */
struct SynthRig
{
    explicit SynthRig (double sampleRate = 44100.0, int blockSize = 512,
                       std::function<void (TarnwickSynthAP&)> setUp = {});

    std::unique_ptr<TarnwickSynthAP> owned;
    TarnwickSynthAP& synth;
    ProcessorRig rig;

    /** Sets a parameter as the host does, by its normalised value, and lets the voices follow. */
    void setPlain (int index, float plain);
    void setState (const juce::ValueTree& tree);
    juce::ValueTree getState();

    /** Silences oscillators other than the one given (0..2). */
    void soloOscillator (int oscillator);

    AddSynthVoice& voice (int index) { return *synth.getVoice (index); }

    static void waitUntilIdle (InternalPlugin& processor);
};

/** The synth's host values, in the order of its parameters. */
std::vector<float> hostValuesOf (TarnwickSynthAP& synth);

/** The level of a note's fundamental in a signal, in dB of RMS. */
double levelOfNote (const Signal& signal, int note, int fftOrder = 13);

} // namespace tarnwick
