#include "ProcessorRig.h"

#include "core/parameters/MidiParam.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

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

void ProcessorRig::prepareAgain (double newSampleRate, int newBlockSize)
{
    processor.releaseResources();
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    prepare();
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
    processWithInput (buffer, midi, true);
}

void ProcessorRig::processAsGiven (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processWithInput (buffer, midi, false);
}

void ProcessorRig::processWithInput (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool addRigInput)
{
    const auto numSamples = buffer.getNumSamples();
    takeDueMidi (midi, numSamples);

    if (addRigInput)
        addInput (buffer);

    if (blockRunner)
    {
        blockRunner (buffer, midi);
    }
    else
    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        writeHostValues();
        processor.processBlock (buffer, midi);
    }

    position += numSamples;
    playHead.advance (numSamples);

    if (deliversMessages)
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
#if JUCE_LINUX || JUCE_BSD
/** Thrown by the marker message that ends a delivery gone on too long; caught where the delivery runs. */
struct EndOfDelivery
{
};

/** JUCE's loop on this system hands out messages until its queue is empty, so a timer whose callbacks take longer
    than its interval (an open editor's repaints in a slow build), or a message that posts itself again, would
    keep a delivery going for good. A delivery still running after 100 ms gets a marker posted behind what is
    waiting; when it comes up it leaves by an exception that JUCE lets through, and later turns wait for the next
    delivery. One thread watches every delivery. */
class DeliveryWatchdog
{
public:
    ~DeliveryWatchdog()
    {
        {
            const std::scoped_lock lock (mutex);
            quit = true;
        }

        changed.notify_all();

        if (thread.joinable())
            thread.join();
    }

    void arm()
    {
        const std::scoped_lock lock (mutex);

        if (! thread.joinable())
            thread = std::thread ([this] { run(); });

        ++generation;
        armed = true;
        deadline = std::chrono::steady_clock::now() + longestDelivery;
        changed.notify_all();
    }

    void disarm()
    {
        {
            const std::scoped_lock lock (mutex);
            armed = false;
        }

        changed.notify_all();
    }

    bool isArmed() const
    {
        const std::scoped_lock lock (mutex);
        return armed;
    }

private:
    static constexpr auto longestDelivery = std::chrono::milliseconds (100);

    bool isStill (std::uint64_t delivery) const
    {
        const std::scoped_lock lock (mutex);
        return armed && generation == delivery;
    }

    void run()
    {
        std::unique_lock lock (mutex);

        while (! quit)
        {
            if (! armed)
            {
                changed.wait (lock);
                continue;
            }

            const auto delivery = generation;

            if (changed.wait_until (lock, deadline, [&] { return quit || ! armed || generation != delivery; }))
                continue;

            lock.unlock();
            juce::MessageManager::callAsync (
                [this, delivery]
                {
                    if (isStill (delivery))
                        throw EndOfDelivery {};
                });
            lock.lock();
            changed.wait (lock, [&] { return quit || ! armed || generation != delivery; });
        }
    }

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::thread thread;
    std::uint64_t generation = 0;
    bool armed = false, quit = false;
    std::chrono::steady_clock::time_point deadline;
};

DeliveryWatchdog& watchdog()
{
    static DeliveryWatchdog w;
    return w;
}

enum class Delivery
{
    nothing,
    whole,
    cut
};

/** Delivers messages and other events until nothing is waiting, as JUCE's loop does, for at most 100 ms and what
    was waiting then. Says whether anything was delivered, and whether the watch ended it. */
Delivery deliverWaitingMessages()
{
    // Bounded, so that events that keep arriving cannot keep the rig here either.
    constexpr int mostTurns = 10000;
    auto& dog = watchdog();

    if (dog.isArmed())
        return Delivery::nothing; // a message of this delivery turned the loop itself

    auto delivery = Delivery::nothing;
    dog.arm();

    try
    {
        for (int turn = 0; turn < mostTurns && juce::detail::dispatchNextMessageOnSystemQueue (true); ++turn)
            delivery = Delivery::whole;
    }
    catch (const EndOfDelivery&)
    {
        delivery = Delivery::cut;
    }

    dog.disarm();
    return delivery;
}
#endif
} // namespace

void ProcessorRig::dispatchPendingMessages()
{
    // Change messages left by the block are sent now rather than on the message thread's next delivery.
    MidiParam::deliverWaitingChanges();

#if JUCE_LINUX || JUCE_BSD
    deliverWaitingMessages();
#else
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
#endif
}

void ProcessorRig::runMessageLoop (std::chrono::milliseconds duration)
{
#if JUCE_LINUX || JUCE_BSD
    // In deliveries, for the same reason, with a pause when nothing was waiting, as JUCE's own loop pauses. A
    // delivery that the watch ended when the time was up gets one more, for what its messages posted meanwhile.
    const auto end = std::chrono::steady_clock::now() + duration;

    for (bool extra = false;;)
    {
        const auto delivery = deliverWaitingMessages();

        if (delivery == Delivery::nothing)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        if (std::chrono::steady_clock::now() >= end)
        {
            if (delivery != Delivery::cut || extra)
                break;

            extra = true;
        }
    }
#else
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) duration.count());
#endif
}

} // namespace tarnwick
