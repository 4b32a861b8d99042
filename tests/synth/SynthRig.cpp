#include "SynthRig.h"

#include "core/hosting/EffectsHost.h"
#include "support/StandInService.h"

namespace tarnwick
{

namespace
{
/** Made as the plug-in entry makes it. */
std::unique_ptr<TarnwickSynthAP> makeSynth (const std::function<void (TarnwickSynthAP&)>& setUp)
{
    auto synth = std::make_unique<TarnwickSynthAP>();
    synth->setTopLevel (true);
    synth->registerParameters();

    if (setUp)
        setUp (*synth);

    return synth;
}
} // namespace

SynthRig::SynthRig (double sampleRate, int blockSize, std::function<void (TarnwickSynthAP&)> setUp)
    : owned (makeSynth (setUp)), synth (*owned), rig (synth, sampleRate, blockSize)
{
    waitUntilIdle (synth);
}

void SynthRig::waitUntilIdle (InternalPlugin& processor)
{
    for (int i = 0; i < 500 && processor.isBusy(); ++i)
        ProcessorRig::runMessageLoop (std::chrono::milliseconds (10));

    ProcessorRig::dispatchPendingMessages();
}

void SynthRig::setPlain (int index, float plain)
{
    auto* param = synth.getParam (index);
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
    ProcessorRig::dispatchPendingMessages();

    // A change of wave, tone or skew re-renders the tables off the audio thread; what follows should hear
    // the new ones however busy the machine is.
    for (int v = 0; v < synth.getNumVoices(); ++v)
        for (int o = 0; o < AddSynthVoice::numOscillators; ++o)
            if (auto* oscillator = voice (v).getOscillator (o))
                oscillator->waitForTables (10000);
}

void SynthRig::setState (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    synth.setStateInformation (stream.getData(), (int) stream.getDataSize());

    // Applied with no audio running, as a host that stops playback to open a project does: the load
    // thread goes ahead once no block has come for a while.
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (20));
    waitUntilIdle (synth);

    // The slots reload, and their effects and what those hold inside apply their parts, after the synth's own
    // apply: what is rendered next should hear all of it.
    waitUntil (
        [this]
        {
            auto* host = synth.getEffectsHost();
            return ! synth.isApplyingReceivedState() && (host == nullptr || ! host->isSettling());
        },
        std::chrono::seconds (30));
}

juce::ValueTree SynthRig::getState()
{
    juce::MemoryBlock block;
    synth.getStateInformation (block);
    return juce::ValueTree::readFromData (block.getData(), block.getSize());
}

void SynthRig::soloOscillator (int oscillator)
{
    for (int o = 0; o < AddSynthVoice::numOscillators; ++o)
        if (o != oscillator)
            setPlain (TarnwickSynthAP::oscVolumeParam + o, -100.0f);
}

std::vector<float> hostValuesOf (TarnwickSynthAP& synth)
{
    std::vector<float> values;

    for (auto* p : synth.getParameters())
        values.push_back (p->getValue());

    return values;
}

double levelOfNote (const Signal& signal, int note, int fftOrder)
{
    return Spectrum::of (signal, 0, fftOrder).levelDbAt (juce::MidiMessage::getMidiNoteInHertz (note));
}

} // namespace tarnwick
