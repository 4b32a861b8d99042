/*
 * Feeds sines to an FFTProcessor and checks what FFTGraphView draws from them: the number of
 * bands, the place of the peak, and the trail image that builds up under a signal and clears in
 * silence. SpectrumRig joins the processor, the view and a place on screen; feed() acts as the
 * audio side and frame() as the repaint. Audio only waits in a queue until a paint or
 * rebuildPath() takes it, so the order of feeding and painting matters.
 */
#include "ui/graphs/FFTGraphView.h"

#include "GraphFixtures.h"
#include "effects/filters/FFTProcessor.h"
#include "support/SharedRate.h"
#include "support/StandInService.h"
#include "ui/style/WidgetTestRig.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::runOwnStep;
using tarnwick::testing::sineBlock;

namespace
{
constexpr double rate = 48000.0;

/** An analyser and its view on the desktop, the analyser fed a sine block by block. */
struct SpectrumRig
{
    explicit SpectrumRig (int width = 600, int height = 300) : screen (view, { 0, 0, width, height })
    {
        fft.prepareToPlay (rate, 8192);
    }

    void feed (int numSamples, double hz = 1000.0, float amplitude = 0.25f)
    {
        // The running count is the sine's starting sample, so consecutive blocks join without a
        // phase jump, which would smear the spectrum.
        runOwnStep (fft, sineBlock (hz, amplitude, numSamples, rate, fed));
        fed += numSamples;
    }

    /** One painted frame, as the vertical blank would ask for it. */
    void frame() { view.createComponentSnapshot (view.getLocalBounds()); }

    // The order of these members matters: the rate is set before the processor exists, the view
    // needs the processor's address and the screen needs the view. Destruction runs in reverse, so
    // nothing outlives what it points to.
    SharedRate sharedRate { rate };
    FFTProcessor fft;
    FFTGraphView view { &fft };
    test::OnScreen screen;
    int fed = 0;
};
} // namespace

TEST (FFTGraphView, TakesOneBandPerTwoPixelsInPowersOfTwoFrom256To1024)
{
    FFTProcessor fft;
    FFTGraphView view (&fft);

    // Half the width is rounded up to a power of two and kept within 256 to 1024: 300 / 2 = 150
    // gives 256, 600 / 2 = 300 gives 512, 1026 / 2 = 513 just needs 1024, and 1500 is capped at
    // 1024.
    for (const auto& [width, bands] : { std::pair { 300, 256 }, { 600, 512 }, { 1026, 1024 }, { 3000, 1024 } })
    {
        view.setSize (width, 200);
        EXPECT_EQ (view.getNumBands(), bands) << width;
        EXPECT_EQ (view.getTrailImage().getWidth(), width);
    }
}

TEST (FFTGraphView, DrawsAThousandHertzToneAtItsPlaceOnTheAxisOnceAQuarterFrameHasArrived)
{
    SpectrumRig rig;
    // One sample short of the quarter frame that triggers a transform.
    rig.feed (rig.fft.getFFTSize() / 4 - 1);
    rig.view.rebuildPath();
    EXPECT_FALSE (rig.view.hasCurve()) << "too little new audio for a transform";

    rig.feed (rig.fft.getFFTSize(), 1000.0, juce::Decibels::decibelsToGain (-12.0f));
    rig.view.rebuildPath();
    ASSERT_TRUE (rig.view.hasCurve());

    const auto peak = tarnwick::testing::highestPoint (rig.view.getSpectrumPath());
    EXPECT_NEAR (peak.x, 322.0f, 8.0f);
    // y grows downwards, so below 150 means the upper half of the 300-pixel view.
    EXPECT_LT (peak.y, 150.0f) << "a -12 dBFS tone stands well above the floor";
}

TEST (FFTGraphView, TrailBuildsWhileSignalArrivesAndIsClearedEachFrameOfSilence)
{
    SpectrumRig rig;

    for (int i = 0; i < 12; ++i)
    {
        rig.feed (1024);
        rig.frame();
    }

    EXPECT_TRUE (rig.view.isSignalPresent());
    EXPECT_FLOAT_EQ (rig.view.getActivity(), 100.0f);
    EXPECT_GT (tarnwick::testing::visiblePixels (rig.view.getTrailImage(), { 0, 0, 600, 300 }), 1000);

    // No more audio is fed; frames are painted until the view itself reports silence.
    ASSERT_TRUE (tarnwick::waitUntil (
        [&]
        {
            rig.frame();
            return ! rig.view.isSignalPresent();
        }));

    // A copy, not a reference, so the comparison at the end sees the path as it was when silence
    // began.
    const auto curve = rig.view.getSpectrumPath();
    // Starts at 1 because the wait above already painted the first silent frame. The limit of 30
    // only keeps the loop from running forever; the fade itself has to finish within 20.
    int frames = 1;

    while (rig.view.getActivity() > 0.0f && frames < 30)
    {
        rig.frame();
        ++frames;

        // Cleared, then only this frame's faint curve: no build-up from earlier frames.
        const int faintest = (int) std::ceil (255.0f * 0.125f * rig.view.getActivity() / 100.0f);
        // At an activity of 40, 255 x 0.125 x 0.4 = 12.75 rounds up to 13, and one more step is
        // allowed for rounding. Frames piling up would exceed this.
        EXPECT_LE (tarnwick::testing::largestAlpha (rig.view.getTrailImage()), faintest + 1) << frames;
    }

    EXPECT_LE (frames, 20);
    EXPECT_EQ (tarnwick::testing::visiblePixels (rig.view.getTrailImage(), { 0, 0, 600, 300 }), 0);
    EXPECT_EQ (rig.view.getSpectrumPath(), curve) << "the last curve stays on screen";
}

TEST (FFTGraphView, DifferenceModeCentresZeroAtHalfHeightAndStrokesItsTrail)
{
    SpectrumRig rig;
    rig.view.differenceMode = true;

    for (int i = 0; i < 6; ++i)
    {
        const auto block = sineBlock (1000.0, 0.25f, 2048, rate, i * 2048);
        // Pushed directly instead of through feed(), because this mode needs the input and output
        // as a pair.
        rig.fft.pushSamplePair (block, block); // output equals input: no difference anywhere
        rig.frame();
    }

    ASSERT_TRUE (rig.view.hasCurve());
    const auto bounds = rig.view.getSpectrumPath().getBounds();
    EXPECT_NEAR (tarnwick::testing::highestPoint (rig.view.getSpectrumPath()).y, 150.0f, 1.0f);
    // The curve lies at 150 yet the path reaches the bottom edge, so filling it would colour the
    // lower half. The trail checks below rely on this.
    EXPECT_FLOAT_EQ (bounds.getBottom(), 300.0f);

    const auto& trail = rig.view.getTrailImage();
    // Rows 148 to 151 must hold the line, while rows 170 to 269 must stay empty.
    EXPECT_GT (tarnwick::testing::visiblePixels (trail, { 100, 148, 400, 4 }), 0) << "the stroked zero line";
    EXPECT_EQ (tarnwick::testing::visiblePixels (trail, { 100, 170, 400, 100 }), 0) << "nothing filled below it";
}

TEST (FFTGraphView, SmallOrHiddenViewsNeitherTransformNorDraw)
{
    SpectrumRig rig (40, 40);
    rig.feed (8192);
    rig.frame();
    EXPECT_FALSE (rig.view.hasCurve());
    EXPECT_GT (rig.fft.getNumReadySamples(), 0) << "nothing was taken from the queue";

    // The view is now large enough and the samples are still queued, so being hidden is the only
    // thing left to prevent a curve.
    rig.view.setSize (600, 300);
    rig.view.setVisible (false);
    rig.view.rebuildPath();
    EXPECT_FALSE (rig.view.hasCurve());
}
