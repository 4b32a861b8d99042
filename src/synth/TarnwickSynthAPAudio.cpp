#include "synth/AddSynthVoice.h"
#include "synth/TarnwickSynthAP.h"

#include <algorithm>

namespace tarnwick
{

namespace
{
constexpr float highPassHz = 25.0f;
constexpr float analyserLengthMs = 100.0f;
constexpr float outputScale = 0.33f;
constexpr int scopeDecimation = 10;
constexpr int longestOfflineTableWaitMs = 5000;
constexpr size_t heldBackMidiBytes = 4096; // as much as the frame keeps for a block's MIDI
} // namespace

void TarnwickSynthAP::prepare (double sr, int bs)
{
    {
        // A new rate releases the instrument's notes to the voices: the voices' lock first, as everywhere.
        const juce::ScopedLock sl (instrumentChangeLock());
        synthesiser->setCurrentPlaybackSampleRate (sr);
        instrument->keepNoteStorage(); // a new rate freed it
    }

    analyser.prepareToPlay (sr, bs);
    analyser.setFFTLengthMs (analyserLengthMs);

    for (auto& filter : highPassFilters)
        filter.coefficients = juce::dsp::IIR::Coefficients<float>::makeHighPass (sr, highPassHz);

    limiter.setAttack ((float) (sr / 1000.0));
    limiter.setRelease ((float) (sr * 50.0 / 1000.0));

    keyboardState.reset();
    heldBackMidi.ensureSize (heldBackMidiBytes);
}

void TarnwickSynthAP::waitForWaveTables()
{
    for (int v = 0; v < getNumVoices(); ++v)
        for (int o = 0; o < AddSynthVoice::numOscillators; ++o)
            if (auto* oscillator = getVoice (v)->getOscillator (o))
                oscillator->waitForTables (longestOfflineTableWaitMs);
}

void TarnwickSynthAP::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    audioThread = juce::Thread::getCurrentThreadId();

    if (! buffer.hasBeenCleared())
        buffer.clear();

    if (synthesiser->getNumVoices() == 0 || buffer.getNumChannels() == 1)
        return;

    // Offline, as in an export just after a prepare or a restored state, notes wait for the oscillators' new
    // wave tables instead of sounding thin or not at all; live, the tables follow within a few blocks. They are
    // rendered on a thread of their own, so a host that renders on its message thread waits for them too.
    if (isNonRealtime())
        waitForWaveTables();

    synthesiser->addQueuedWheelBend (midi);

    // While another thread rebuilds the voices or changes the zones this block stays silent rather than
    // waiting, and its MIDI waits for the next block: a note-off lost here would leave its note hanging.
    const juce::ScopedTryLock voicesLocked (synthesiser->getVoicesLock());

    if (! voicesLocked.isLocked())
    {
        holdBackMidi (midi);
        return;
    }

    takeHeldBackMidi (midi);
    keyboardState.processNextMidiBuffer (midi, 0, n, true);

    catchUpMissedVoiceChanges();
    copyModulationToVoices (n);

    const bool anyActive =
        std::any_of (synthesiser->voices.begin(), synthesiser->voices.end(), [] (auto* v) { return v->isActive(); });

    // The synthesiser renders only sounding voices; with none, the last one still runs its tail.
    if (! anyActive)
        if (auto* voice = getDisplayVoice())
            voice->renderNextBlock (buffer, 0, n);

    synthesiser->renderNextBlock (buffer, midi, 0, n);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        buffer.applyGain (c, 0, n, outputScale);

    processModulation (buffer, midi);

    analyser.processBlock (buffer, midi);
    feedScope (buffer);
    midi.clear();
}

void TarnwickSynthAP::holdBackMidi (juce::MidiBuffer& midi)
{
    // At the start of the next block, in their order.
    for (const auto metadata : midi)
        heldBackMidi.addEvent (metadata.data, metadata.numBytes, 0);

    midi.clear();
}

void TarnwickSynthAP::takeHeldBackMidi (juce::MidiBuffer& midi)
{
    if (heldBackMidi.isEmpty())
        return;

    heldBackMidi.addEvents (midi, 0, -1, 0);
    midi.swapWith (heldBackMidi);
    heldBackMidi.clear();
}

void TarnwickSynthAP::copyModulationToVoices (int numSamples)
{
    // Each offset is read once for every voice. The caller holds the voices lock, and every voice is one of ours.
    std::array<float, numParams> offsets {};

    for (const auto& link : voiceLinks)
        offsets[(size_t) link.processorIndex] = getParam (link.processorIndex)->getModulationOffset();

    for (auto* v : synthesiser->voices)
    {
        auto* voice = static_cast<AddSynthVoice*> (v);

        for (const auto& link : voiceLinks)
            voice->followModulationOffset (link.voiceIndex, offsets[(size_t) link.processorIndex]);

        voice->followSettings();
        voice->applyFilterEnvelope (numSamples);
    }

    // Offline the tables that the settings ask for are made before the block sounds, as live they follow
    // within a few blocks.
    if (isNonRealtime())
    {
        for (auto* v : synthesiser->voices)
            static_cast<AddSynthVoice*> (v)->startAskedRenders();

        waitForWaveTables();
    }
}

void TarnwickSynthAP::feedScope (const juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    const int o = scopeOffset;
    const int count = (n - o) / scopeDecimation;
    const float* samples = buffer.getReadPointer (0);

    if (count > 0 && scopeQueue != nullptr)
        for (int i = 0; i < count; ++i)
            scopeQueue->pushSample (samples[o + scopeDecimation * i]);

    scopeOffset = (((n - o) % scopeDecimation) + scopeDecimation) % scopeDecimation;
}

} // namespace tarnwick
