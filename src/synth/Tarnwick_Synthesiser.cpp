#include "synth/Tarnwick_Synthesiser.h"

#include "synth/AddSynthVoice.h"
#include "synth/TarnwickSynthAP.h"
#include "synth/Tarnwick_MPEInstrument.h"

namespace tarnwick
{

namespace
{
constexpr float wheelSteps = 16383.0f;
constexpr int allNotesOffController = 123;
constexpr int allSoundOffController = 120;
} // namespace

Tarnwick_Synthesiser::Tarnwick_Synthesiser (TarnwickSynthAP& owner, Tarnwick_MPEInstrument& instrumentToUse)
    : juce::MPESynthesiser (instrumentToUse), processor (owner), mpeInstrument (instrumentToUse)
{}

Tarnwick_Synthesiser::~Tarnwick_Synthesiser() = default;

void Tarnwick_Synthesiser::handleMidiEvent (const juce::MidiMessage& message)
{
    juce::MPESynthesiser::handleMidiEvent (message);

    if (message.isPitchWheel())
    {
        if (instrument.isLegacyModeEnabled() || instrument.isMasterChannel (message.getChannel()))
        {
            const float v = (float) message.getPitchWheelValue() / wheelSteps;
            auto* bend = processor.getParam (TarnwickSynthAP::pitchBendParam);

            if (bend != nullptr && std::abs (v - bend->getValue()) >= 1.0f / wheelSteps)
                bend->setNormalisedValue (v, false, 0.0);
        }
    }
    else if (message.isControllerOfType (allNotesOffController) || message.isControllerOfType (allSoundOffController))
    {
        // No held key survives: a later release must not bring a note back.
        mpeInstrument.releaseEverything();
    }
}

void Tarnwick_Synthesiser::noteAdded (juce::MPENote newNote)
{
    const juce::ScopedLock sl (voicesLock);

    processor.getModSourceList (velocitySource)->applyToAll (newNote.noteOnVelocity.asUnsignedFloat());

    if (mpeInstrument.polyFlag)
    {
        auto* voice = dynamic_cast<AddSynthVoice*> (findFreeVoice (newNote, true));

        if (voice == nullptr)
            return;

        voice->releaseParamMods();
        voice->resetOscillatorPhases();
        startVoice (voice, newNote);
        processor.displayVoice = voice;
        return;
    }

    auto* voice = dynamic_cast<AddSynthVoice*> (voices[0]);

    if (voice == nullptr)
        return;

    if (voice->getCurrentlyPlayingNote().initialNote != 0)
        voice->startGlideTo ((float) newNote.initialNote);
    else
        voice->resetPitchFactors();

    startVoice (voice, newNote);

    if (voice->isActive())
        processor.displayVoice = voice;
}

void Tarnwick_Synthesiser::noteReleased (juce::MPENote finishedNote)
{
    juce::MPESynthesiser::noteReleased (finishedNote);

    processor.getModSourceList (noteOffSource)->applyToAll (finishedNote.noteOffVelocity.asUnsignedFloat());
    processor.getModSourceList (velocitySource)->releaseAll (true);
}

void Tarnwick_Synthesiser::notePressureChanged (juce::MPENote changedNote)
{
    juce::MPESynthesiser::notePressureChanged (changedNote);
    processor.getModSourceList (aftertouchSource)->applyToAll (changedNote.pressure.asUnsignedFloat());
}

void Tarnwick_Synthesiser::notePitchbendChanged (juce::MPENote changedNote)
{
    juce::MPESynthesiser::notePitchbendChanged (changedNote);
    processor.getModSourceList (mpeXSource)->applyToAll (changedNote.pitchbend.asSignedFloat());
}

void Tarnwick_Synthesiser::noteTimbreChanged (juce::MPENote changedNote)
{
    juce::MPESynthesiser::noteTimbreChanged (changedNote);
    processor.getModSourceList (mpeYSource)->applyToAll ((changedNote.timbre.asUnsignedFloat() - 0.5f) * 2.0f);
}

} // namespace tarnwick
