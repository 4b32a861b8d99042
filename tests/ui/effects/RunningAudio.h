#pragma once

#include "core/hosting/InternalPluginFactory.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "support/SharedRate.h"
#include "support/TransportPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace tarnwick::testing
{

/** An effect as the factory makes it for a slot, as its own class. */
template <typename Effect>
std::unique_ptr<Effect> makeEffectOfType (int typeId)
{
    auto made = createInternalPlugin (typeId);
    return std::unique_ptr<Effect> (dynamic_cast<Effect*> (made.release()));
}

/** Plays processors on a thread of their own, as a host's audio thread would, with a sine at their inputs and
    the transport running, while the test drives editors on the message thread. The tempo may alternate
    between two values at a fixed period. The thread stops when the object goes. */
class RunningAudio : private juce::Thread
{
public:
    RunningAudio (std::vector<juce::AudioProcessor*> processorsToPlay, double firstBpm, double secondBpm = 0.0,
                  double periodSeconds = 0.25)
        : juce::Thread ("test audio"),
          processors (std::move (processorsToPlay)),
          shared (getSharedData()),
          rate (sampleRate),
          bpm { firstBpm, secondBpm > 0.0 ? secondBpm : firstBpm },
          blocksPerPeriod (juce::jmax (1, (int) (periodSeconds * sampleRate / blockSize)))
    {
        transport.setSampleRate (sampleRate);
        transport.setTempo (bpm[0]);
        shared->sharedPlayHead.syncToHost (&transport);

        for (auto* processor : processors)
        {
            processor->setPlayHead (&transport);
            processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor->prepareToPlay (sampleRate, blockSize);
        }

        startThread();
    }

    ~RunningAudio() override { stopThread (5000); }

    int getBlocksPlayed() const noexcept { return blocksPlayed.load(); }

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

private:
    void run() override
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;

        while (! threadShouldExit())
        {
            const int played = blocksPlayed.load();
            transport.setTempo (bpm[(size_t) ((played / blocksPerPeriod) % 2)]);
            shared->sharedPlayHead.syncToHost (&transport);

            for (auto* processor : processors)
            {
                for (int i = 0; i < blockSize; ++i)
                    for (int c = 0; c < 2; ++c)
                        buffer.setSample (c, i,
                                          0.5f
                                              * (float) std::sin (juce::MathConstants<double>::twoPi
                                                                  * (phase + i * 440.0 / sampleRate)));

                midi.clear();
                const juce::ScopedLock lock (processor->getCallbackLock());
                processor->processBlock (buffer, midi);
            }

            phase = std::fmod (phase + blockSize * 440.0 / sampleRate, 1.0);

            transport.advance (blockSize);
            blocksPlayed = played + 1;
            wait (2);
        }
    }

    std::vector<juce::AudioProcessor*> processors;
    std::shared_ptr<MySharedData> shared;
    SharedRate rate;
    TransportPlayHead transport;
    std::array<double, 2> bpm;
    int blocksPerPeriod;
    std::atomic<int> blocksPlayed { 0 };
};

/** Shows an editor in a window of its own, so that its timers and vertical-blank repaints run. */
struct ShownEditor
{
    explicit ShownEditor (juce::Component* editorToOwn) : editor (editorToOwn)
    {
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
    }

    std::unique_ptr<juce::Component> editor;
};

} // namespace tarnwick::testing
