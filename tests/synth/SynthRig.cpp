#include "SynthRig.h"

#include <thread>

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
}

void SynthRig::setState (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    synth.setStateInformation (stream.getData(), (int) stream.getDataSize());

    // The state is applied on the load thread once the output has faded; blocks keep the fade going.
    for (int i = 0; i < 400; ++i)
    {
        rig.render (std::chrono::milliseconds (20));

        if (! synth.isBusy() && i > 2)
            break;

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    ProcessorRig::dispatchPendingMessages();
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

double levelOfNote (const Signal& signal, int note, int fftOrder)
{
    return Spectrum::of (signal, 0, fftOrder).levelDbAt (juce::MidiMessage::getMidiNoteInHertz (note));
}

} // namespace tarnwick
