#pragma once

#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

class MySharedData;

/** True while the shared "No Graph Painting" switch is on: views that redraw on a timer of their own skip the
    tick then, as the vertical-blank views below do. */
bool isGraphPaintingOff();

/** Base of views that redraw continuously (graphs, scopes, meters): repaints on the display's vertical blank,
    skipping blanks so that at most `maxRepaintRate` repaints happen a second, and not at all while the shared
    "No Graph Painting" switch is on or the view is disabled.

    Subclasses that keep a rendered image re-render it in `paint` when `needsRedraw` is set, and clear it. A
    subclass that can tell when its next paint would draw the picture already on screen says so in
    `hasNewPicture`, and that frame asks for no repaint: an idle view costs nothing.

    Message thread only.
*/
class SyncRepaintComponent : public ColorShiftingComponent
{
public:
    SyncRepaintComponent();
    ~SyncRepaintComponent() override;

    /** One vertical blank: repaints when the cap allows and the picture may have changed. Called by the
        attachment; public for tests. */
    void vBlankCallback();

    /** Asked once a frame, when the cap allows a repaint: false when the next paint would draw exactly what
        is already on screen. Views that cannot tell keep the default and repaint at every frame. Public for
        tests. */
    virtual bool hasNewPicture() { return true; }

protected:
    double lastRepaintTime = 0.0; // seconds on the high-resolution clock
    float maxRepaintRate = 40.0f; // repaints per second at most
    bool needsRedraw = true;      // set on every repaint that the vertical blank asks for
    std::shared_ptr<MySharedData> sharedData;

private:
    juce::VBlankAttachment vBlankAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SyncRepaintComponent)
};

/** Gives an existing component the throttled vertical-blank repaint of `SyncRepaintComponent`. The owner keeps
    the proxy as a member declared after the target, so that the proxy goes first. Sets no redraw flag: a target
    that needs one keeps its own.

    Message thread only.
*/
class SyncRepaintProxy
{
public:
    explicit SyncRepaintProxy (juce::Component& targetComponent);
    ~SyncRepaintProxy();

    /** One vertical blank at `timestampSeconds`: repaints the target when the cap allows. Public for tests. */
    void vBlankCallback (double timestampSeconds);

    double getLastRepaintTime() const noexcept { return lastRepaintTime; }

private:
    double lastRepaintTime = 0.0;
    juce::Component* target;
    float maxRepaintRate = 40.0f;
    std::shared_ptr<MySharedData> sharedData;
    juce::VBlankAttachment vBlankAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SyncRepaintProxy)
};

} // namespace tarnwick
