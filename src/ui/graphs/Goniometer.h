#pragma once

#include "dsp/LockFreeQueue.h"
#include "ui/style/XY_Graph.h"

#include <array>

namespace tarnwick
{

/** A stereo scope: the left channel across, the right channel up, sample by sample, as a glowing trace over a
    trail that slowly fades, zooms and turns. Each frame takes what the audio thread queued since the last one,
    from 20 samples up.

    Message thread only; the two queues are filled by the owning processor's audio thread.
*/
class Goniometer : public XY_Graph
{
public:
    Goniometer (LockFreeQueue::Ptr leftQueue, LockFreeQueue::Ptr rightQueue);
    ~Goniometer() override;

    void renderGraph() override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    const juce::Image& getTraceImage() const noexcept { return image; }
    float getZoom() const noexcept { return zoom; }
    float getRotation() const noexcept { return rotation; }
    float getDecay() const noexcept { return decay; }

    static constexpr int fewestSamplesToDraw = 20;

private:
    void wander();

    std::array<LockFreeQueue::Ptr, 2> queues;
    std::array<juce::Array<float>, 2> rings;
    float smoothedLevel = 0.0f;
    float zoom = 1.05f;
    float rotation = 0.0f; // quarter turns
    float decay = 0.75f;
    juce::Image lastFrame; // the picture so far, drawn back turned and zoomed; kept to spare an image a frame

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Goniometer)
};

} // namespace tarnwick
