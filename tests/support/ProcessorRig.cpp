#include "ProcessorRig.h"

#include "core/parameters/MidiParam.h"

#if JUCE_LINUX || JUCE_BSD
namespace juce::detail
{
// JUCE's own plug-in wrappers deliver queued messages this way on Linux without blocking.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail
#endif

namespace tarnwick
{

ProcessorRig::ProcessorRig (juce::AudioProcessor& processorToDrive, double rate, int size)
    : processor (processorToDrive), sampleRate (rate), blockSize (size)
{
    prepare();
}

ProcessorRig::ProcessorRig (std::unique_ptr<juce::AudioProcessor> processorToOwn, double rate, int size)
    : ownedProcessor (std::move (processorToOwn)), processor (*ownedProcessor), sampleRate (rate), blockSize (size)
{
    prepare();
}

ProcessorRig::~ProcessorRig()
{
    processor.releaseResources();
    processor.setPlayHead (nullptr);
    dispatchPendingMessages();
}

void ProcessorRig::prepare()
{
    playHead.setSampleRate (sampleRate);
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    dispatchPendingMessages();
}

juce::int64 ProcessorRig::positionAfter (Seconds delay) const
{
    return position + juce::jmax ((juce::int64) 0, (juce::int64) std::llround (delay.count() * sampleRate));
}

void ProcessorRig::noteOn (int note, float velocity, int channel, Seconds delay)
{
    addMidi (juce::MidiMessage::noteOn (channel, note, velocity), delay);
}

void ProcessorRig::noteOff (int note, int channel, Seconds delay)
{
    addMidi (juce::MidiMessage::noteOff (channel, note), delay);
}

void ProcessorRig::addMidi (const juce::MidiMessage& message, Seconds delay)
{
    const auto at = positionAfter (delay);

    // Kept in time order; messages at the same sample keep the order they were added in.
    auto later = std::upper_bound (pendingMidi.begin(), pendingMidi.end(), at,
                                   [] (juce::int64 t, const TimedMessage& m) { return t < m.samplePosition; });
    pendingMidi.insert (later, { at, message });
}

void ProcessorRig::addMidi (const juce::MidiMessageSequence& sequence, Seconds delay)
{
    for (const auto* event : sequence)
        addMidi (event->message, delay + Seconds (event->message.getTimeStamp()));
}

void ProcessorRig::setInput (const Signal& signal)
{
    input = signal;
    inputStart = position;
}

void ProcessorRig::takeDueMidi (juce::MidiBuffer& midi, int numSamples)
{
    const auto end = position + numSamples;
    auto due = pendingMidi.begin();

    for (; due != pendingMidi.end() && due->samplePosition < end; ++due)
        midi.addEvent (due->message, (int) (due->samplePosition - position));

    pendingMidi.erase (pendingMidi.begin(), due);
}

void ProcessorRig::addInput (juce::AudioBuffer<float>& buffer)
{
    const auto numInputs = std::min (processor.getTotalNumInputChannels(), buffer.getNumChannels());
    const auto offset = position - inputStart;

    for (int channel = 0; channel < numInputs; ++channel)
    {
        buffer.clear (channel, 0, buffer.getNumSamples());

        if (input.getNumChannels() == 0 || offset >= input.getNumSamples())
            continue;

        const auto source = std::min (channel, input.getNumChannels() - 1);
        const auto count = (int) std::min ((juce::int64) buffer.getNumSamples(), input.getNumSamples() - offset);
        buffer.copyFrom (channel, 0, input.buffer, source, (int) offset, count);
    }
}

void ProcessorRig::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto numSamples = buffer.getNumSamples();
    takeDueMidi (midi, numSamples);
    addInput (buffer);

    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.processBlock (buffer, midi);
    }

    position += numSamples;
    playHead.advance (numSamples);

    dispatchPendingMessages();
}

Signal ProcessorRig::render (Seconds duration)
{
    return renderSamples ((int) std::llround (duration.count() * sampleRate));
}

Signal ProcessorRig::renderSamples (int numSamples)
{
    const auto numOutputs = processor.getTotalNumOutputChannels();
    const auto numChannels = std::max (processor.getTotalNumInputChannels(), numOutputs);

    Signal output;
    output.sampleRate = sampleRate;
    output.buffer.setSize (numOutputs, std::max (0, numSamples));

    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (int done = 0; done < numSamples;)
    {
        const auto length = std::min (blockSize, numSamples - done);
        block.setSize (numChannels, length, false, false, true);
        block.clear();
        midi.clear();

        process (block, midi);

        for (int channel = 0; channel < numOutputs; ++channel)
            output.buffer.copyFrom (channel, done, block, channel, 0, length);

        done += length;
    }

    return output;
}

Signal ProcessorRig::hold (int note, Seconds duration, float velocity, int channel)
{
    noteOn (note, velocity, channel);
    auto heard = render (duration);
    noteOff (note, channel);
    return heard;
}

void ProcessorRig::dispatchPendingMessages()
{
    // Bounded, so that a message that posts itself again cannot keep the rig here.
    constexpr int mostMessages = 10000;

    // Change messages left by the block are sent now rather than on the message thread's next delivery.
    MidiParam::deliverWaitingChanges();

#if JUCE_LINUX || JUCE_BSD
    for (int i = 0; i < mostMessages && juce::detail::dispatchNextMessageOnSystemQueue (true); ++i)
    {}
#else
    juce::ignoreUnused (mostMessages);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
#endif
}

void ProcessorRig::runMessageLoop (std::chrono::milliseconds duration)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) duration.count());
}

} // namespace tarnwick
