/*
 * Analyses a synthetic sine into a history of spectra and checks how the spectrogram draws it. The
 * fixture fills the analyser's bar ring, places the transport at half a bar and lets the history
 * catch up; a snapshot then makes the view draw the finished frames into its image. That image has
 * one column per frame and one row per pixel of height, so levels can be read from it by position.
 */
#include "ui/graphs/Spectrogram.h"

#include "core/shared/MySharedData.h"
#include "core/shared/ProgramConstants.h"
#include "effects/filters/FFT_History.h"
#include "support/SharedRate.h"
#include "support/TransportPlayHead.h"
#include "ui/style/WidgetRig.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
constexpr double rate = 44100.0;
// Four beats of 0.5 s make 2 s, and 2 x 44100 = 88200.
constexpr int samplesPerBar = 88200; // 120 bpm in 4/4

/** A history whose first half bar has been analysed from a recorded bar of a sine, with the transport playing. */
struct AnalysedBar
{
    explicit AnalysedBar (double hz = 1000.0, float gainDb = -12.0f)
    {
        analyser.setFFTSize (4000);
        analyser.ringEnabled = true;
        analyser.barRing.setSize (2, samplesPerBar);
        const float amplitude = juce::Decibels::decibelsToGain (gainDb);

        for (int i = 0; i < samplesPerBar; ++i)
            for (int c = 0; c < 2; ++c)
                analyser.barRing.setSample (
                    c, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate));

        TransportPlayHead host { 120.0, 4, 4 };
        host.setSampleRate (rate);
        // 44100 samples are one second, or two beats, so playback stands at the middle of the bar.
        host.setPositionInSamples ((juce::int64) rate); // beat 3
        host.setPlaying (true);
        getSharedData()->sharedPlayHead.syncToHost (&host);

        // The ring's write position lies beyond the playhead's 44100, so the half bar up to the
        // playhead counts as recorded when the frames advance.
        analyser.ringWritePos = 50000;
        history.reallocate(); // for the new transform length, as its change message would
        history.advanceFrames();
    }

    // The history refers to the analyser and is therefore declared after it; the shared rate comes
    // first so that both are built under it.
    SharedRate shared { rate };
    FFTProcessor analyser;
    FFT_History history { analyser };
};

float brightnessAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getBrightness();
}
} // namespace

TEST (Spectrogram, DrawsAThousandHertzToneOnTheThousandHertzGridLine)
{
    AnalysedBar bar;
    // Half of the bar's 128 frames: columns 0 to 63 are analysed, so column 20 has data and column
    // 100 has none.
    ASSERT_EQ (bar.history.getCurrentFrame(), 64);

    Spectrogram view (&bar.history);
    view.setSize (400, 300);
    tarnwick::testing::snapshot (view);
    EXPECT_EQ (view.getLastDrawnFrame(), 64);

    const auto& image = view.getImage();
    ASSERT_EQ (image.getWidth(), 128);
    ASSERT_EQ (image.getHeight(), 300);

    // The centre of the rows lit to at least half the brightest one's level, in a column of an analysed frame.
    float brightest = 0.0f;

    for (int y = 0; y < 300; ++y)
        brightest = juce::jmax (brightest, brightnessAt (image, 20, y));

    ASSERT_GT (brightest, 0.9f);
    // -1 marks that no lit row has been found yet; afterwards first stays put and last moves on.
    int first = -1, last = -1;

    for (int y = 0; y < 300; ++y)
        if (brightnessAt (image, 20, y) >= 0.5f * brightest)
        {
            first = first < 0 ? y : first;
            last = y;
        }

    // Row 0 is the top and holds the highest frequency, hence 1 - position: 1 kHz lies at about
    // 0.537, and 300 x 0.463 is about 139.
    const float gridLine = 300.0f * (1.0f - spectrumMelRange.convertTo0to1 (1000.0f));
    EXPECT_NEAR (gridLine, 139.0f, 1.0f);
    EXPECT_NEAR ((first + last) * 0.5f, 139.0f, 6.0f);
    EXPECT_LT (last - first, 40) << "a narrow band, not a wash";
    EXPECT_LT (brightnessAt (image, 20, 20), 0.2f);
    EXPECT_LT (brightnessAt (image, 100, 139), 0.05f) << "frames not yet analysed stay dark";
}

TEST (Spectrogram, DrawsEachFrameOnceAndShowsTheMelPictureForTheCepstralChange)
{
    AnalysedBar bar;
    Spectrogram view (&bar.history);
    view.setSize (300, 200);
    tarnwick::testing::snapshot (view);
    const auto first = view.getImage().createCopy();

    // Without new frames a paint draws the same picture again.
    tarnwick::testing::snapshot (view);
    EXPECT_EQ (tarnwick::testing::differingPixels (first, view.getImage()), 0);
    EXPECT_EQ (view.getLastDrawnFrame(), 64);

    // Held while values are read straight from the history's frames.
    const juce::ScopedLock sl (bar.history.getListLock());

    for (const float p : { 0.1f, 0.4f, 0.537f, 0.9f })
    {
        view.viewSelector.setSelectedId (Spectrogram::melSpectrum, juce::dontSendNotification);
        const float mel = view.getViewValue (10, p);
        view.viewSelector.setSelectedId (Spectrogram::cepstrumChange, juce::dontSendNotification);
        EXPECT_FLOAT_EQ (view.getViewValue (10, p), mel) << p;
    }

    view.viewSelector.setSelectedId (Spectrogram::fftMagnitude, juce::dontSendNotification);
    EXPECT_GT (view.getViewValue (10, spectrumMelRange.convertTo0to1 (1000.0f)), 10.0f);
    EXPECT_FLOAT_EQ (view.getViewValue (10, 1.5f), view.getViewValue (10, 1.0f)) << "clamped to the range";
}
