#pragma once

#include "Signal.h"
#include "TransportPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace tarnwick
{

using Seconds = std::chrono::duration<double>;

/** Drives one processor the way a host does, all on the message thread: prepares it, gives it a
    running transport (120 bpm, 4/4), plays MIDI at exact sample positions, feeds effects an input,
    and turns the message loop after every block so that async updates and timers get their turn.

    MIDI is timed from the current render position, so the same calls work before or between renders:

        ProcessorRig rig { std::move (processor) };
        rig.noteOn (60);
        rig.noteOff (60, 1, 500ms);
        auto audio = rig.render (1s);
*/
class ProcessorRig
{
public:
    ProcessorRig (juce::AudioProcessor& processorToDrive, double sampleRate = 48000.0, int blockSize = 512);
    explicit ProcessorRig (std::unique_ptr<juce::AudioProcessor> processorToOwn, double sampleRate = 48000.0,
                           int blockSize = 512);
    ~ProcessorRig();

    juce::AudioProcessor& getProcessor() { return processor; }
    TransportPlayHead& getPlayHead() { return playHead; }
    double getSampleRate() const { return sampleRate; }
    int getBlockSize() const { return blockSize; }

    /** Prepares the processor again, as a host does when its device changes rate or block size. */
    void prepareAgain (double newSampleRate, int newBlockSize);

    /** Samples rendered since the rig started. */
    juce::int64 getPosition() const { return position; }

    void noteOn (int note, float velocity = 0.8f, int channel = 1, Seconds delay = Seconds {});
    void noteOff (int note, int channel = 1, Seconds delay = Seconds {});
    void addMidi (const juce::MidiMessage&, Seconds delay = Seconds {});

    /** Adds every event of a sequence whose time stamps are in seconds, counted from delay on. */
    void addMidi (const juce::MidiMessageSequence&, Seconds delay = Seconds {});

    /** The audio that input channels read from here on, sample for sample; silence after its end. */
    void setInput (const Signal&);

    /** Renders in blocks of the prepared size (the last may be shorter) and returns the output buses. */
    Signal render (Seconds duration);
    Signal renderSamples (int numSamples);

    /** Plays a note for the given time and returns what was heard; its note-off comes at the start of
        whatever is rendered next. */
    Signal hold (int note, Seconds duration, float velocity = 0.8f, int channel = 1);

    /** One block of any length, as a host would send it: the transport, the due MIDI and the input
        are added, and the message loop turns afterwards. */
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    /** The same for a block whose input the caller has filled: the rig's own input is not put in. */
    void processAsGiven (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    /** Hands each block's processBlock call to the runner instead of making it here (an audio thread of its
        own, see AudioThread); an empty runner makes the calls here again. */
    using BlockRunner = std::function<void (juce::AudioBuffer<float>&, juce::MidiBuffer&)>;
    void setBlockRunner (BlockRunner runner) { blockRunner = std::move (runner); }

    /** Called on the thread that runs each block, just before its processBlock call: a host hands parameter
        values over there, in its audio callback. An empty function writes nothing (from the start). */
    using HostWrites = std::function<void (juce::AudioProcessor&)>;
    void setHostWrites (HostWrites writes) { hostWrites = std::move (writes); }
    void writeHostValues()
    {
        if (hostWrites)
            hostWrites (processor);
    }

    /** Whether the message loop turns after each block (from the start). A host that bounces offline renders
        block after block without it. */
    void setDeliversMessages (bool shouldDeliver) { deliversMessages = shouldDeliver; }

    /** Delivers what is waiting on the message queue without waiting for more. */
    static void dispatchPendingMessages();

    /** Turns the message loop for this long in real time, for timers and other threads. */
    static void runMessageLoop (std::chrono::milliseconds);

private:
    struct TimedMessage
    {
        juce::int64 samplePosition;
        juce::MidiMessage message;
    };

    void prepare();
    juce::int64 positionAfter (Seconds delay) const;
    void takeDueMidi (juce::MidiBuffer&, int numSamples);
    void addInput (juce::AudioBuffer<float>&);
    void processWithInput (juce::AudioBuffer<float>&, juce::MidiBuffer&, bool addRigInput);

    std::unique_ptr<juce::AudioProcessor> ownedProcessor;
    juce::AudioProcessor& processor;
    double sampleRate;
    int blockSize;
    TransportPlayHead playHead;
    juce::int64 position = 0;
    std::vector<TimedMessage> pendingMidi;
    Signal input;
    juce::int64 inputStart = 0;
    BlockRunner blockRunner;
    HostWrites hostWrites;
    bool deliversMessages = true;
};

} // namespace tarnwick
