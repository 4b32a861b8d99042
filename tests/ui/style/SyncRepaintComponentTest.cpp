/*
 * Checks the limit on repaints by calling the vertical blank callbacks directly, without a screen.
 * Whether a repaint was asked for is read from the last repaint time or the redraw flag. The
 * shared "no graph painting" setting and a disabled parent must each hold both back.
 */
#include "ui/style/SyncRepaintComponent.h"
#include "core/shared/MySharedData.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{

// Opens up the state of the base class. The flag has to be cleared by hand before a callback, or
// an earlier request would pass for a new one.
struct View final : SyncRepaintComponent
{
    double lastRequest() const { return lastRepaintTime; }
    bool wantsRedraw() const { return needsRedraw; }
    void clearRedraw() { needsRedraw = false; }
};

/** Turns "No Graph Painting" on for its lifetime. */
struct NoGraphPainting
{
    NoGraphPainting() { shared->noGraphPainting = true; }
    ~NoGraphPainting() { shared->noGraphPainting = false; }
    // Members are initialised before the constructor's body runs, so the pointer is ready there
    // although it is declared last. The destructor sets false and does not restore an earlier
    // value.
    std::shared_ptr<MySharedData> shared = getSharedData();
};

} // namespace

TEST (SyncRepaint, AtSixtyHertzTheDefaultCapRepaintsEverySecondBlank)
{
    juce::Component target;
    SyncRepaintProxy proxy (target);
    int repaints = 0;

    for (int blank = 0; blank < 60; ++blank)
    {
        const auto before = proxy.getLastRepaintTime();
        // Blanks are 16.7 ms apart, less than the 25 ms of a 1/40 s period, and two make 33.3 ms,
        // so blanks 0, 2, 4 up to 58 repaint: 30 of 60.
        proxy.vBlankCallback (100.0 + blank / 60.0);
        repaints += before < proxy.getLastRepaintTime() ? 1 : 0;
    }

    EXPECT_EQ (repaints, 30);
}

TEST (SyncRepaint, ViewRepaintsAtMostOncePerPeriodAndFlagsTheRedraw)
{
    View view;
    view.clearRedraw();
    view.vBlankCallback();
    const auto first = view.lastRequest();
    EXPECT_GT (first, 0.0);
    EXPECT_TRUE (view.wantsRedraw());

    view.clearRedraw();
    view.vBlankCallback(); // well within 1/40 s of the first
    EXPECT_FALSE (view.wantsRedraw());
    EXPECT_DOUBLE_EQ (view.lastRequest(), first);
}

TEST (SyncRepaint, NothingRepaintsWhileGraphPaintingIsOffOrTheViewIsDisabled)
{
    juce::Component parent;
    View view;
    juce::Component target;
    parent.addChildComponent (view);
    parent.addChildComponent (target);
    SyncRepaintProxy proxy (target);

    {
        NoGraphPainting off;
        view.clearRedraw();
        view.vBlankCallback();
        proxy.vBlankCallback (100.0);
        EXPECT_FALSE (view.wantsRedraw());
        EXPECT_DOUBLE_EQ (proxy.getLastRepaintTime(), 0.0);
    }

    // A JUCE component counts as disabled when its parent is, which is why both were made
    // children.
    parent.setEnabled (false);
    view.vBlankCallback();
    proxy.vBlankCallback (100.0);
    EXPECT_FALSE (view.wantsRedraw());
    EXPECT_DOUBLE_EQ (proxy.getLastRepaintTime(), 0.0);

    parent.setEnabled (true);
    view.vBlankCallback();
    // The same time as before is accepted now, because the refused calls left the last repaint
    // time at 0.
    proxy.vBlankCallback (100.0);
    EXPECT_TRUE (view.wantsRedraw());
    EXPECT_DOUBLE_EQ (proxy.getLastRepaintTime(), 100.0);
}
