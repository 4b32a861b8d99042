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

namespace
{
/** Thrown by the marker message that ends a delivery of what was waiting; caught where it was posted. */
struct EndOfWaitingMessages
{
};

struct WaitingMessagesDelivery
{
    bool active = false;
    int rounds = 0;
    double start = 0.0;
};

WaitingMessagesDelivery delivery;

/** Posted behind what is waiting. Each time it comes up, everything posted before it has been delivered: it goes
    to the back again, so that what those messages posted is delivered too, for a few rounds within a moment, and
    then ends the delivery. */
void postEndOfWaitingMessages()
{
    juce::MessageManager::callAsync (
        []
        {
            constexpr int mostRounds = 4;
            constexpr double mostMilliseconds = 100.0;

            if (! delivery.active)
                return;

            if (++delivery.rounds < mostRounds
                && juce::Time::getMillisecondCounterHiRes() - delivery.start < mostMilliseconds)
            {
                postEndOfWaitingMessages();
                return;
            }

            throw EndOfWaitingMessages {};
        });
}
} // namespace

void ProcessorRig::dispatchPendingMessages()
{
    // Change messages left by the block are sent now rather than on the message thread's next delivery.
    MidiParam::deliverWaitingChanges();

#if JUCE_LINUX || JUCE_BSD
    // JUCE's loop on this system delivers until nothing is waiting, so a timer whose callbacks take longer than its
    // interval (an open editor's repaints in a slow build), or a message that posts itself again, would keep the
    // rig here for good. The queue is first in, first out, so a marker behind what is waiting decides when to
    // stop, and leaves by an exception that JUCE lets through; later turns wait for the next delivery.
    if (delivery.active)
        return; // a message of this delivery rendered a block itself

    delivery = { true, 0, juce::Time::getMillisecondCounterHiRes() };
    postEndOfWaitingMessages();

    try
    {
        while (juce::detail::dispatchNextMessageOnSystemQueue (true))
        {}
    }
    catch (const EndOfWaitingMessages&)
    {}

    delivery.active = false;
#else
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
#endif
}

void ProcessorRig::runMessageLoop (std::chrono::milliseconds duration)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) duration.count());
}

} // namespace tarnwick
