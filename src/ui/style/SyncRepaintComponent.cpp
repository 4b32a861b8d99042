/*
 * Repaints on the display's vertical blank, at no more than a capped rate. Each blank runs a
 * callback that returns early while graph painting is off or the component is disabled, and
 * otherwise compares the time since the last repaint with the cap's period. One class repaints
 * itself and can skip an unchanged picture; the other repaints a component passed to it.
 */
#include "ui/style/SyncRepaintComponent.h"

#include "core/shared/MySharedData.h"

namespace tarnwick
{

namespace
{
bool graphPaintingIsOff (const std::shared_ptr<MySharedData>& sharedData)
{
    return sharedData != nullptr && sharedData->noGraphPainting.load (std::memory_order_relaxed);
}

bool periodHasPassed (double elapsedSeconds, float maxRepaintRate)
{
    // At a rate of 40 the period is 0.025 s: on a 60 Hz display one blank (0.017 s) is too soon
    // and the second (0.033 s) passes, giving about 30 repaints a second.
    return elapsedSeconds >= (double) (1.0f / maxRepaintRate);
}
} // namespace

bool isGraphPaintingOff()
{
    return graphPaintingIsOff (getSharedData());
}

SyncRepaintComponent::SyncRepaintComponent()
    : sharedData (getSharedData()), vBlankAttachment (this, [this] { vBlankCallback(); })
{}

SyncRepaintComponent::~SyncRepaintComponent() = default;

void SyncRepaintComponent::vBlankCallback()
{
    if (graphPaintingIsOff (sharedData) || ! isEnabled())
        return;

    const auto now = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks());

    if (periodHasPassed (now - lastRepaintTime, maxRepaintRate))
    {
        // Stamped before the question below, so an unchanged picture also uses up its period and
        // is not asked about again at the next blank.
        lastRepaintTime = now;

        if (! hasNewPicture())
            return;

        needsRedraw = true;
        repaint();
    }
}

SyncRepaintProxy::SyncRepaintProxy (juce::Component& targetComponent)
    : target (&targetComponent),
      sharedData (getSharedData()),
      vBlankAttachment (&targetComponent, [this] (double timestampSeconds) { vBlankCallback (timestampSeconds); })
{}

SyncRepaintProxy::~SyncRepaintProxy() = default;

void SyncRepaintProxy::vBlankCallback (double timestampSeconds)
{
    if (graphPaintingIsOff (sharedData) || ! target->isEnabled())
        return;

    if (periodHasPassed (timestampSeconds - lastRepaintTime, maxRepaintRate))
    {
        target->repaint();
        lastRepaintTime = timestampSeconds;
    }
}

} // namespace tarnwick
