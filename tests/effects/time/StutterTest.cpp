/*
 * Checks an effect that records the song into a ring one measure long and loops a grain out of it.
 * Several cases follow the same path: a first render fills the ring, then grainPosition moves the
 * grain, and a second render is measured. The order matters, since the grain can only play what
 * has been recorded. getGrainStart gives the place the effect settled on, in samples from the
 * start of the ring, after the position has been snapped to the window.
 */
#include "effects/time/StutterProcessor.h"

#include "MadeEffect.h"
#include "core/hosting/InternalPluginTypes.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
constexpr double rate = 48000.0;
constexpr int measure = 96000; // 4/4 at 120 bpm

std::unique_ptr<StutterProcessor> makeStutter()
{
    auto stutter = makeEffect<StutterProcessor> (InternalPluginType::stutter);
    stutter->mix.setPlainValue (100.0f);
    return stutter;
}

// Normalised, so 1 means that the signal repeats exactly after lag samples, whatever its level.
// The signal must hold at least start + lag + length samples; the largest use here needs 20000 +
// 12020 + 24000 = 56020 of 96000. A silent stretch gives 0 instead of a division by zero.
double correlation (const Signal& signal, int start, int lag, int length)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;

    for (int i = start; i < start + length; ++i)
    {
        const double a = signal.buffer.getSample (0, i), b = signal.buffer.getSample (0, i + lag);
        ab += a * b;
        aa += a * a;
        bb += b * b;
    }

    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt (aa * bb) : 0.0;
}

/** A measure of noise recorded, then the grain moved to a quarter of the way in, the input muted. */
Signal stutterOfNoise (StutterProcessor& stutter, ProcessorRig& rig)
{
    // Noise does not repeat by itself, so a strong correlation in the second render can only come
    // from the loop. Its 2 s fill exactly one measure.
    rig.setInput (noise (2.0, rate));
    renderInSong (rig, measure);
    stutter.grainPosition.setPlainValue (25.0f);
    stutter.thru.setPlainValue (-80.0f);
    return renderInSong (rig, measure);
}
} // namespace

TEST (Stutter, LoopsAnEighthOfTheRecordedMeasure)
{
    SharedRate shared { rate };
    auto stutter = makeStutter();
    ASSERT_NE (stutter, nullptr);
    EXPECT_EQ (stutter->getName(), "Stutter");
    ASSERT_EQ (stutter->getNumParams(), 10);
    EXPECT_EQ (stutter->grainLength.getName (20), "Size");
    EXPECT_EQ (stutter->grainLength.getUnits(), "meas");
    EXPECT_NEAR (stutter->grainLength.getPlainValue(), 0.125f, 1e-6f);

    ProcessorRig rig { *stutter, rate, 512 };
    const auto out = stutterOfNoise (*stutter, rig);
    // 25 % of 96000 is 24000, already a multiple of the 12000-sample window, so snapping leaves it
    // alone.
    EXPECT_EQ (stutter->getGrainStart(), measure / 4);

    // An eighth of a measure plus the sample that closes the grain.
    const int from = 20000;
    double best = -1.0;
    int bestLag = 0;

    // The expected lag is 96000 / 8 + 1 = 12001; the search goes about 20 samples to either side
    // and keeps the best match.
    for (int lag = 11980; lag <= 12020; ++lag)
        if (const double r = correlation (out, from, lag, 24000); r > best)
            best = r, bestLag = lag;

    EXPECT_NEAR (bestLag, 12001, 2);
    EXPECT_GT (best, 0.99);
}

TEST (Stutter, FreqRaisesThePitchInSemitonesOrAsAPercentage)
{
    SharedRate shared { rate };

    // 12 semitones and 200 % both mean a ratio of 2, so the two rounds share their expectations:
    // 500 Hz in, 1000 Hz out.
    for (auto [percentMode, value] : { std::pair { false, 12.0f }, std::pair { true, 200.0f } })
    {
        auto stutter = makeStutter();

        if (percentMode)
        {
            // The unit has to change before the value is set, because 200 is meant as a percentage
            // and not as semitones.
            stutter->grainFreq.setPitchQuantisation (ParameterValueObject::noScaleMask);
            EXPECT_EQ (stutter->grainFreq.getUnits(), "%");
        }

        stutter->grainFreq.setPlainValue (value);
        EXPECT_NEAR (stutter->targetPitchRatio(), 2.0f, 1e-4f) << percentMode;

        ProcessorRig rig { *stutter, rate, 512 };
        rig.setInput (Signal::sine (500.0, 0.5, 4.0, rate, 2));
        renderInSong (rig, measure);
        // Half way in: outside the span of the grain at the start, which now covers a quarter measure.
        stutter->grainPosition.setPlainValue (50.0f);
        stutter->thru.setPlainValue (-80.0f);
        const auto out = renderInSong (rig, measure);
        EXPECT_EQ (stutter->getGrainStart(), measure / 2);
        EXPECT_NEAR (Spectrum::of (out.section (0.5)).peakHz (100.0, 5000.0), 1000.0, 10.0) << percentMode;
    }
}

TEST (Stutter, ExtremeGrainsStayFinite)
{
    SharedRate shared { rate };

    // A grain of half a measure at +24 semitones is twice the ring; one of 0.01 ms is shorter than its
    // fades and its window shorter than a sample; a large negative move steps before the ring's start.
    struct Case
    {
        // The flags tell whether size and window are given in milliseconds or in measures.
        bool sizeInMs, windowInMs;
        float size, window, freq, move;
    };

    for (auto c :
         { Case { false, false, 0.5f, 0.125f, 24.0f, 0.0f }, Case { true, true, 0.01f, 0.01f, 0.0f, 0.0f },
           Case { false, true, 0.125f, 0.01f, 0.0f, 0.0f }, Case { false, false, 0.125f, 0.125f, -24.0f, -4.0f } })
    {
        auto stutter = makeStutter();

        // As with the pitch, the unit comes before the value: 0.01 is then 0.01 ms, about half a
        // sample at 48 kHz, and not a hundredth of a measure.
        if (c.sizeInMs)
            stutter->grainLength.setBeatQuantisation (ParameterValueObject::beatOff);

        if (c.windowInMs)
            stutter->grainWindow.setBeatQuantisation (ParameterValueObject::beatOff);

        stutter->grainLength.setPlainValue (c.size);
        stutter->grainWindow.setPlainValue (c.window);
        stutter->grainFreq.setPlainValue (c.freq);
        stutter->grainMove.setPlainValue (c.move);
        stutter->dynamicsOn = true;

        ProcessorRig rig { *stutter, rate, 512 };
        rig.setInput (noise (3.0, rate));
        renderInSong (rig, measure);
        stutter->grainPosition.setPlainValue (60.0f);
        const auto out = renderInSong (rig, measure);
        EXPECT_TRUE (isFinite (out)) << c.size;
        // However far the move reaches, the start has to remain an index into the ring, 0 to
        // 95999.
        EXPECT_GE (stutter->getGrainStart(), 0);
        EXPECT_LT (stutter->getGrainStart(), measure);
    }
}

TEST (Stutter, DisengagedItPassesTheDryInputAndNothingBuildsUp)
{
    SharedRate shared { rate };
    auto stutter = makeStutter();
    stutter->dynamicsOn = true;
    ProcessorRig rig { *stutter, rate, 512 };
    const auto input = noise (8.0, rate, 7);
    rig.setInput (input);
    renderInSong (rig, measure);

    stutter->engage.setPlainValue (0.0f);
    // The first of these two measures gives the mix time to glide to dry, and only the second is
    // compared.
    const auto out = renderInSong (rig, 2 * measure);
    ASSERT_TRUE (isFinite (out));

    // Past the mix's glide the output is the input as it came.
    double worst = 0.0;

    // Each render counts its output from 0 while the input runs on, so sample i here belongs to
    // input sample i + measure, one measure having been rendered before. The highest index,
    // 287999, lies within the 8 s of noise.
    for (int i = measure; i < 2 * measure; ++i)
        worst =
            std::max (worst, (double) std::abs (out.buffer.getSample (0, i) - input.buffer.getSample (0, i + measure)));

    EXPECT_LT (worst, 1e-5);
}

TEST (Stutter, PositionsSnapToTheWindow)
{
    SharedRate shared { rate };

    // Window 1/8 measure = 12000 samples.
    struct Case
    {
        float sizeMeasures, positionPercent;
        int expectedStart;
    };

    // In the first case 34200 / 12000 = 2.85 windows goes up to 3, or 36000; in the second 30000 /
    // 12000 = 2.5 stays at 2, or 24000. The last grain is 375 samples long and remains at 0,
    // although 50 % would be 48000.
    for (auto c : { Case { 0.125f, 100.0f * (2 * 12000 + 10200) / measure, 36000 }, // 85 % into a window: the next
                    Case { 0.125f, 100.0f * (2 * 12000 + 6000) / measure, 24000 },  // half way: its own start
                    Case { 1.0f / 256.0f, 50.0f, 0 } })                             // a tiny grain stays put
    {
        auto stutter = makeStutter();
        stutter->grainLength.setPlainValue (c.sizeMeasures);
        ProcessorRig rig { *stutter, rate, 512 };
        // One block at the initial position, so that the next one sees the new position as a move.
        // No input is needed, as only the start is checked.
        renderInSong (rig, 512);
        stutter->grainPosition.setPlainValue (c.positionPercent);
        renderInSong (rig, 512);
        EXPECT_EQ (stutter->getGrainStart(), c.expectedStart) << c.positionPercent;
    }
}

TEST (Stutter, TheGateClosesWhenAGatedGrainMovesAndOpensWhenALiveStutterLetsGo)
{
    SharedRate shared { rate };
    auto stutter = makeStutter();
    ProcessorRig rig { *stutter, rate, 512 };
    rig.setInput (noise (2.0, rate));
    renderInSong (rig, measure);

    // Opened by hand, so that a move which closes the gate shows as a change.
    stutter->gateLevel = 1.0f;
    stutter->grainPosition.setPlainValue (25.0f);
    renderInSong (rig, 512);
    EXPECT_EQ (stutter->gateLevel.load(), 1.0f) << "without the gate switch a move leaves the gate alone";

    // The same kind of move with the switch on: one block is enough to close the gate.
    stutter->gateOn = true;
    stutter->grainPosition.setPlainValue (60.0f);
    renderInSong (rig, 512);
    EXPECT_EQ (stutter->gateLevel.load(), 0.0f);

    // The gate is still closed from the step before, so the 1 read below can only come from
    // letting go while live.
    stutter->liveParam.setPlainValue (1.0f);
    stutter->engage.setPlainValue (0.0f);
    renderInSong (rig, 512);
    EXPECT_EQ (stutter->gateLevel.load(), 1.0f);
}
