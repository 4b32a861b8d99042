/*
 * Tests the compressor in two ways: by asking for its gain reduction at a given level, and by
 * rendering signals through a rig and measuring what comes out. The level tests mostly start from
 * one fixed setting, threshold -20 dB and ratio 0.5, so expected values can be worked out by hand.
 * Square waves are used because their peak and RMS agree, which keeps the detector's choice out of
 * the arithmetic. Levels are read late in the render, once the gain has settled.
 */
#include "effects/filters/CompressorProcessor.h"

#include "FilterFixtures.h"
#include "core/hosting/InternalPluginFactory.h"
#include "core/hosting/InternalPluginTypes.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
constexpr double rate = 96000.0;

std::unique_ptr<CompressorProcessor> makeCompressor()
{
    // The factory returns a pointer to the base type, so ownership is released and taken up again
    // as the concrete type. A plugin of another type would make the cast give null, which the
    // first test asserts against.
    auto made = createInternalPlugin (InternalPluginType::compressor);
    return std::unique_ptr<CompressorProcessor> (dynamic_cast<CompressorProcessor*> (made.release()));
}

/** A 100 Hz square wave at this level in dBFS on every channel: its peak and RMS are the level. */
Signal square (double levelDb, double seconds, int numChannels = 2)
{
    Signal signal;
    signal.sampleRate = rate;
    signal.buffer.setSize (numChannels, (int) (seconds * rate));
    // For example, -20 dB gives an amplitude of 0.1.
    const auto amplitude = (float) std::pow (10.0, levelDb / 20.0);

    // The sign flips every 480 samples, 5 ms at 96 kHz, so a full period is 960 samples or 100 Hz.
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            signal.buffer.setSample (c, i, (i / 480) % 2 == 0 ? amplitude : -amplitude);

    return signal;
}

/** A compressor set for the static curve: detector equaliser off, threshold -20 dB, ratio 0.5. */
std::unique_ptr<CompressorProcessor> staticCompressor (float kneeNormalised)
{
    auto compressor = makeCompressor();
    compressor->enableEQ.setPlainValue (0.0f);
    compressor->threshold.setPlainValue (-20.0f);
    compressor->ratio.setPlainValue (0.5f);
    compressor->knee.setNormalisedValue (kneeNormalised, false, 0.0);
    return compressor;
}

/** The output level in dBFS, per channel, after a second and a half of the input. */
std::pair<double, double> outputLevels (CompressorProcessor& compressor, const Signal& input, int blockSize = 1024)
{
    // Declared before the rig, so it is destroyed after it.
    SharedRate shared { rate };
    ProcessorRig rig { compressor, rate, blockSize };
    rig.setInput (input);
    // The first second is left out of the measurement, so attack, release and make-up have settled
    // by then.
    const auto output = rig.render (Seconds (1.5)).section (1.0);
    return { rmsDb (output, 0), rmsDb (output, 1) };
}
} // namespace

TEST (Compressor, StartsAsATwoToOneCompressorWithASoftKneeAndPeakDetection)
{
    auto compressor = makeCompressor();
    ASSERT_NE (compressor, nullptr);
    EXPECT_EQ (compressor->getName(), "Compressor");
    EXPECT_EQ (compressor->getTypeId(), 40);
    ASSERT_EQ (compressor->getNumParams(), 20);
    EXPECT_EQ (compressor->getTotalNumInputChannels(), 4); // the sidechain is channels 2 and 3

    const juce::String shown[] = { "Enabled", "Mix",       "Pre",           "Threshold",       "Ratio",
                                   "Attack",  "Release",   "Knee",          "Lookahead",       "Post",
                                   "Auto",    "Sidechain", "Mid Side Mode", "Stereo Link",     "Auto",
                                   "Peak",    "Soft Clip", "Saturation",    "TanH Saturation", "Enable EQ" };

    // The order is part of the check, and "Auto" stands at both index 10 and index 14, so a name
    // alone does not identify a parameter.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (compressor->getParam (i)->getName (30), shown[i]) << i;

    // A new compressor does not start at each parameter's default: the threshold begins at -15 dB
    // here, but the reset below takes it to -12 dB.
    EXPECT_NEAR (compressor->threshold.getPlainValue(), -15.0f, 1e-3f);
    EXPECT_NEAR (compressor->ratio.getPlainValue(), 0.5f, 1e-4f);
    EXPECT_NEAR (compressor->attack.getPlainValue(), 1.0f, 1e-3f);
    EXPECT_NEAR (compressor->release.getPlainValue(), 50.0f, 1e-2f);
    EXPECT_NEAR (compressor->knee.getPlainValue(), 0.5f, 1e-4f);
    EXPECT_NEAR (compressor->lookahead.getPlainValue(), 0.0f, 1e-4f);
    EXPECT_NEAR (compressor->stereoLink.getPlainValue(), 0.0f, 1e-4f);
    EXPECT_NEAR (compressor->usePeak.getPlainValue(), 1.0f, 1e-4f);
    EXPECT_NEAR (compressor->enableEQ.getPlainValue(), 1.0f, 1e-4f);
    EXPECT_EQ (compressor->getCompressorMode(), 0);
    EXPECT_EQ (compressor->sideCompBy, 2);
    EXPECT_FALSE (compressor->detectorEQ.loadDefaultPresetOnStart);
    EXPECT_FALSE (compressor->softClip.isActive());

    // A reset lands on each default.
    compressor->threshold.setValueNotifyingHost (compressor->threshold.getDefaultValue());
    compressor->postGain.setValueNotifyingHost (compressor->postGain.getDefaultValue());
    EXPECT_NEAR (compressor->threshold.getPlainValue(), -12.0f, 1e-3f);
    EXPECT_NEAR (compressor->postGain.getPlainValue(), 0.0f, 1e-3f);
}

TEST (Compressor, TheStaticCurveInEveryModeAndAcrossTheKnee)
{
    struct Case
    {
        int mode;
        // Reduction counts downwards: a positive value lowers the signal and a negative one raises
        // it.
        float kneeNormalised, levelDb, expectedReductionDb;
    };

    // With the hard knee in mode 0, -10 dB is 10 dB over the threshold, and half of that is 5 dB.
    // The 0.5 knee reaches 12 dB to either side: nothing at -32 dB, 1.5 dB at the threshold
    // itself, and the full 12 * 0.5 = 6 dB at -8 dB. Modes 1 and 2 act below the threshold, where
    // 20 dB under it gives 10 dB up or down. Mode 3 raises what lies above, and mode 7 changes
    // nothing at -10 dB.
    for (const auto& c :
         { Case { 0, 0.0f, -10.0f, 5.0f }, Case { 0, 0.0f, -30.0f, 0.0f }, Case { 0, 0.5f, -20.0f, 1.5f },
           Case { 0, 0.5f, -8.0f, 6.0f }, Case { 0, 0.5f, -32.0f, 0.0f }, Case { 1, 0.0f, -40.0f, -10.0f },
           Case { 1, 0.0f, -10.0f, 0.0f }, Case { 2, 0.0f, -40.0f, 10.0f }, Case { 3, 0.0f, -10.0f, -5.0f },
           Case { 7, 0.0f, -10.0f, 0.0f } })
    {
        auto compressor = staticCompressor (c.kneeNormalised);
        compressor->setCompressorMode (c.mode);
        EXPECT_NEAR (compressor->getGainReductionDb (std::pow (10.0f, c.levelDb / 20.0f)), c.expectedReductionDb, 0.01f)
            << "mode " << c.mode << ", knee " << c.kneeNormalised << ", " << c.levelDb << " dB";
    }

    // Inside the knee the curve is continuous and never reduces more than the hard curve's neighbour would.
    auto compressor = staticCompressor (0.5f);
    // -40 dB lies below the knee's lower end at -32 dB, so the walk starts where there is no
    // reduction.
    float previous = compressor->getGainReductionDb (std::pow (10.0f, -40.0f / 20.0f));

    for (float dB = -39.5f; dB < 0.0f; dB += 0.5f)
    {
        const float reduction = compressor->getGainReductionDb (std::pow (10.0f, dB / 20.0f));
        // The curve may not fall as the level rises; the small allowance is for float rounding.
        EXPECT_GE (reduction, previous - 1e-4f) << dB;
        // The steepest slope is 0.5 dB per dB, so a 0.5 dB step adds at most 0.25 dB. A jump at
        // either end of the knee would exceed the 0.3 limit.
        EXPECT_LT (reduction - previous, 0.3f) << dB;
        previous = reduction;
    }
}

TEST (Compressor, ASquareWaveLeavesAtTheLevelOfTheCurve)
{
    struct Case
    {
        int mode;
        float kneeNormalised, preGainDb;
        double inputDb, expectedDb;
    };

    // The last case isolates the pre gain: -60 dB stays far below the threshold, and 6 dB applied
    // twice gives -48 dB. The others repeat points of the static curve, such as -10 dB less 5 dB
    // giving -15 dB.
    for (const auto& c : { Case { 0, 0.0f, 0.0f, -10.0, -15.0 }, Case { 0, 0.5f, 0.0f, -20.0, -21.5 },
                           Case { 1, 0.0f, 0.0f, -40.0, -30.0 }, Case { 0, 0.0f, 6.0f, -60.0, -48.0 } })
    {
        // Each case gets a new compressor, so no envelope or gain carries over from the one
        // before.
        auto compressor = staticCompressor (c.kneeNormalised);
        compressor->setCompressorMode (c.mode);
        compressor->preGain.setPlainValue (c.preGainDb);
        const auto [left, right] = outputLevels (*compressor, square (c.inputDb, 1.5));
        EXPECT_NEAR (left, c.expectedDb, 0.2) << "mode " << c.mode << " at " << c.inputDb << " dB";
        EXPECT_NEAR (right, c.expectedDb, 0.2) << "mode " << c.mode << " at " << c.inputDb << " dB";
    }

    // The post gain acts twice, as the pre gain does.
    auto compressor = staticCompressor (0.0f);
    compressor->postGain.setPlainValue (3.0f);
    // -30 dB is under the threshold, so the only change is 3 + 3 dB.
    EXPECT_NEAR (outputLevels (*compressor, square (-30.0, 1.5)).first, -24.0, 0.2);
}

TEST (Compressor, AOneSidedSignalOrASilentSidechainKeepsTheOutputWithAutoMakeUp)
{
    // Left only: the right channel's make-up has nothing to measure and stays at unity.
    auto compressor = staticCompressor (0.0f);
    compressor->autoMakeup.setPlainValue (1.0f);
    auto leftOnly = square (-30.0, 1.5);
    // Just the left level is compared below, since the right channel carries silence. At -30 dB
    // there is no reduction to make up for, so the left should stay where it is.
    leftOnly.buffer.clear (1, 0, leftOnly.getNumSamples());
    EXPECT_NEAR (outputLevels (*compressor, leftOnly).first, -30.0, 1.0);

    // The sidechain switched on but silent: nothing is reduced and nothing is muted.
    auto sidechained = staticCompressor (0.0f);
    sidechained->autoMakeup.setPlainValue (1.0f);
    sidechained->sidechain.setPlainValue (1.0f);
    // The wave is written to all four channels, then cleared from the sidechain pair. If the
    // detector still listened to the main pair, -10 dB would come out at -15 dB.
    auto main = square (-10.0, 1.5, 4);
    main.buffer.clear (2, 0, main.getNumSamples());
    main.buffer.clear (3, 0, main.getNumSamples());
    const auto [left, right] = outputLevels (*sidechained, main);
    EXPECT_NEAR (left, -10.0, 0.2);
    EXPECT_NEAR (right, -10.0, 0.2);
}

TEST (Compressor, ALoudSidechainTurnsTheMainSignalDown)
{
    auto compressor = staticCompressor (0.0f);
    compressor->sidechain.setPlainValue (1.0f);
    auto input = square (-30.0, 1.5, 4);
    // A constant value rather than a square wave: about 0.316, with its peak at -10 dB.
    const auto loud = (float) std::pow (10.0, -10.0 / 20.0);

    for (int c : { 2, 3 })
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.buffer.setSample (c, i, loud);

    // The sidechain at -10 dB takes 5 dB off the main signal, which on its own is below the threshold.
    const auto [left, right] = outputLevels (*compressor, input);
    EXPECT_NEAR (left, -35.0, 0.2);
    EXPECT_NEAR (right, -35.0, 0.2);
}

TEST (Compressor, AutoMakeUpAfterAQuietPassageGivesNoBurstBehindTheLookAhead)
{
    auto compressor = staticCompressor (0.0f);
    compressor->autoMakeup.setPlainValue (1.0f);
    compressor->lookahead.setPlainValue (10.0f);

    // Half a second at -60 dB, then a note at -6 dB.
    auto input = square (-6.0, 2.0);
    // A factor of 0.001 takes 60 dB off the first 48000 samples, so the make-up sees a long quiet
    // stretch before the full-level note.
    input.buffer.applyGain (0, (int) (0.5 * rate), 0.001f);

    SharedRate shared { rate };
    ProcessorRig rig { *compressor, rate, 1024 };
    rig.setInput (input);
    const auto output = rig.render (Seconds (2.0));
    // Measured from 1.6 to 1.9 s, more than a second after the note begins, as the reference for
    // the earlier window.
    const auto settled = peakDb (output.section (1.6, 0.3), 0);

    // Within the note's first 300 ms the make-up never rises far above where it settles.
    EXPECT_LT (peakDb (output.section (0.5, 0.3), 0), settled + 3.0);
    // Without this floor, an output that was muted throughout could also meet the comparison
    // above.
    EXPECT_GT (settled, -20.0);
}

TEST (Compressor, LookAheadDelaysTheSignalAndReportsItsLatency)
{
    {
        SharedRate shared { 48000.0 };
        auto compressor = makeCompressor();
        ProcessorRig rig { *compressor, 48000.0, 512 };
        compressor->lookahead.setPlainValue (5.0f);
        // The latency is read after pending messages have run, so a change that is passed on by
        // message is counted.
        ProcessorRig::dispatchPendingMessages();
        // 5 ms at 48 kHz is 240 samples.
        EXPECT_EQ (compressor->getLatencySamples(), 240);
    }

    SharedRate shared { 44100.0 };
    auto compressor = staticCompressor (0.0f);
    compressor->lookahead.setPlainValue (10.0f);
    ProcessorRig rig { *compressor, 44100.0, 256 };
    Signal click;
    click.sampleRate = 44100.0;
    click.buffer.setSize (2, 2048);
    click.buffer.clear();
    // 0.01 is -40 dB, well below the threshold, so the click should be moved in time but not
    // turned down.
    click.buffer.setSample (0, 1000, 0.01f);
    click.buffer.setSample (1, 1000, 0.01f);
    rig.setInput (click);
    const auto output = rig.renderSamples (2048);

    int loudest = 0;

    // The strict comparison keeps the earliest sample when several share the largest magnitude.
    for (int i = 0; i < 2048; ++i)
        if (std::abs (output.buffer.getSample (0, i)) > std::abs (output.buffer.getSample (0, loudest)))
            loudest = i;

    // 10 ms at 44.1 kHz is 441 samples, added to the click's own position of 1000.
    EXPECT_EQ (loudest, 1441);
}

TEST (Compressor, MidSideWithoutReductionReturnsTheInputAndLinkingSharesOneCurve)
{
    // Mid follows detector 0, side no curve: below the threshold the output is the input.
    auto compressor = staticCompressor (0.0f);
    // This plain field is what switches the mode on. The midSideMode parameter is a separate
    // control, and a later test expects it to have no effect on the sound.
    compressor->useMidSideMode = true;
    compressor->midCompBy = 0;
    compressor->sideCompBy = 2;
    auto input = square (-40.0, 1.5);
    // Halving the right channel makes the two sides differ, so the side signal is not zero and an
    // error in encoding or decoding would show up in the levels.
    input.buffer.applyGain (1, 0, input.getNumSamples(), 0.5f);
    const auto [left, right] = outputLevels (*compressor, input);
    EXPECT_NEAR (left, -40.0, 0.01);
    EXPECT_NEAR (right, -40.0 + toDb (0.5), 0.01);

    // Fully linked, a loud left channel turns the quiet right one down by as much.
    auto linked = staticCompressor (0.0f);
    linked->stereoLink.setPlainValue (100.0f);
    auto uneven = square (0.0, 1.5);
    uneven.buffer.applyGain (1, 0, uneven.getNumSamples(), 0.1f);
    const auto [loud, quiet] = outputLevels (*linked, uneven);
    // A 20 dB gap survives only if both channels get the same gain. Unlinked, the left at 0 dB
    // would lose 10 dB and the right, right at the threshold, nothing, leaving a gap of 10 dB.
    EXPECT_NEAR (loud - quiet, 20.0, 0.01);
    // Equal gains of one would keep the gap too, so this proves that some reduction took place.
    EXPECT_LT (loud, -2.0);
}

TEST (Compressor, AuditionPlaysTheDetectorSignal)
{
    auto compressor = staticCompressor (0.0f);
    compressor->audition = true;
    compressor->stereoLink.setPlainValue (100.0f);
    auto uneven = square (-20.0, 1.5);
    // The right input is silent, so any level in the right output must come from the detector.
    // Half the sum of 0.1 and 0 is 0.05, or -26 dB.
    uneven.buffer.clear (1, 0, uneven.getNumSamples());
    const auto [left, right] = outputLevels (*compressor, uneven);
    EXPECT_NEAR (left, -26.0, 0.1); // both detectors hear half the sum
    EXPECT_NEAR (right, -26.0, 0.1);
}

TEST (Compressor, StatesKeepTheModeTheKeysAndTheDetectorEqualisersBands)
{
    auto compressor = makeCompressor();
    compressor->setCompressorMode (2);
    compressor->sideCompBy = 1;
    compressor->detectorEQ.gainParameter (1).setPlainValue (9.0f);
    compressor->detectorEQ.frequencyParameter (1).setPlainValue (3000.0f);
    compressor->detectorEQ.qParameter (1).setPlainValue (4.0f);
    compressor->detectorEQ.bands[1].useLeft = false;
    const auto saved = compressor->createStateTree (false);
    EXPECT_EQ ((int) saved["compressorMode"], 2);

    auto loaded = makeCompressor();
    // Cleared by hand, so that finding it set afterwards can only be the work of loading the
    // state.
    loaded->curveDirty = false;
    // A ValueTree is a shared handle, so a deep copy is passed to keep the saved tree intact for
    // the second half of the test.
    applyState (*loaded, saved.createCopy());
    EXPECT_EQ (loaded->getCompressorMode(), 2);
    EXPECT_TRUE (loaded->curveDirty);
    EXPECT_EQ (loaded->sideCompBy, 1);
    EXPECT_NEAR (loaded->detectorEQ.gainParameter (1).getPlainValue(), 9.0f, 1e-2f);
    EXPECT_NEAR (loaded->detectorEQ.frequencyParameter (1).getPlainValue(), 3000.0f, 1.0f);
    EXPECT_NEAR (loaded->detectorEQ.qParameter (1).getPlainValue(), 4.0f, 1e-2f);
    EXPECT_FALSE (loaded->detectorEQ.bands[1].useLeft);

    // A band missing from the state keeps its values; a missing "sideCompBy" reads as 0.
    auto partial = saved.createCopy();
    // Child names count from one while the accessors count from zero: "Gain2" belongs to
    // gainParameter (1).
    partial.removeChild (partial.getChildWithName ("Gain2"), nullptr);
    partial.removeProperty ("sideCompBy", nullptr);
    auto kept = makeCompressor();
    // -7 differs from the saved 9, so the check can tell a kept value from a loaded one.
    kept->detectorEQ.gainParameter (1).setPlainValue (-7.0f);
    applyState (*kept, partial);
    EXPECT_NEAR (kept->detectorEQ.gainParameter (1).getPlainValue(), -7.0f, 1e-2f);
    // A new compressor starts with 2 here, so the 0 must come from loading.
    EXPECT_EQ (kept->sideCompBy, 0);
}

TEST (Compressor, TheStoredButSilentControlsChangeNothing)
{
    const auto levelsWith = [] (bool touched)
    {
        auto compressor = staticCompressor (0.0f);

        if (touched)
            for (auto* param : { &compressor->midSideMode, &compressor->softClip, &compressor->saturation,
                                 &compressor->tanhSaturation })
                param->setNormalisedValue (0.8f, false, 0.0);

        // -6 dB is 14 dB above the threshold, so the comparison is made while the compressor is
        // working.
        return outputLevels (*compressor, square (-6.0, 1.5));
    };

    // The levels are compared exactly, with no tolerance: both runs get the same input and must do
    // the same arithmetic.
    EXPECT_EQ (levelsWith (true), levelsWith (false));
}

TEST (Compressor, AutomaticReleaseRecoversInTensOfMillisecondsWhateverTheReleaseSays)
{
    const auto levelAfterTheDrop = [] (bool automatic)
    {
        auto compressor = staticCompressor (0.0f);
        // Five seconds is far longer than the whole render, so recovery by the time of measurement
        // can only come from the automatic release.
        compressor->release.setPlainValue (5000.0f);
        compressor->autoRelease.setPlainValue (automatic ? 1.0f : 0.0f);

        // Half a second at -10 dB, then -30 dB: below the threshold, where nothing should be reduced.
        auto input = square (-10.0, 1.0);
        input.buffer.applyGain (48000, 48000, 0.1f);

        SharedRate shared { rate };
        ProcessorRig rig { *compressor, rate, 512 };
        rig.setInput (input);
        // Reads 50 ms starting 200 ms after the drop at 0.5 s.
        return rmsDb (rig.render (Seconds (1.0)).section (0.7, 0.05), 0);
    };

    // A square wave's peak is its RMS, so the release lasts 20 ms: 200 ms later the gain is back.
    EXPECT_NEAR (levelAfterTheDrop (true), -30.0, 0.2);
    // The -10 dB passage builds up 5 dB of reduction. If it were all still held, -30 dB would read
    // -35 dB, so a level under -33 dB means more than 3 dB remains.
    EXPECT_LT (levelAfterTheDrop (false), -33.0); // five seconds of release still hold it down
}
