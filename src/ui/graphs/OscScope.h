#pragma once

#include "dsp/LockFreeQueue.h"
#include "ui/style/SyncRepaintComponent.h"

namespace tarnwick
{

/** An oscilloscope of the newest 1000 samples of a queue: a glowing line over a trail that drifts and fades.
    A paint between frames redraws the last picture without taking new samples.

    Message thread only; the queue is filled by the audio thread.
*/
class OscScope : public SyncRepaintComponent
{
public:
    explicit OscScope (LockFreeQueue::Ptr queueToShow);
    ~OscScope() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int ringLength = 1000;

    const juce::Image& getTrailImage() const noexcept { return trailImage; }
    const juce::Array<float>& getRing() const noexcept { return ring; }
    int getWritePosition() const noexcept { return writePosition; }
    float getFade() const noexcept { return fade; }

private:
    void takeNewSamples();

    LockFreeQueue::Ptr queue;
    juce::Image trailImage { juce::Image::ARGB, 500, 100, true };
    juce::Array<float> ring;
    int writePosition = 0;
    juce::Random random { juce::Time::currentTimeMillis() };
    float driftX, driftY, wander, fade = 0.8f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscScope)
};

} // namespace tarnwick
