/*
 * Runs the chorus, vibrato and flanger on known signals and compares what comes out with values
 * worked out beforehand. The factory makes an effect, its parameters are set, a rig prepares it
 * and feeds it noise, a sine or an impulse, and the rendered samples are then measured. Where the
 * block length matters, renderInBlocks does the rendering, with blocks that may be shorter or
 * longer than the prepared size. Comparisons against settled output skip the first half second of
 * the render.
 */
#include "core/hosting/InternalPluginTypes.h"
#include "core/modulation/ModulatorSupport.h"
#include "effects/time/ChorusProcessor.h"
#include "effects/time/FlangerProcessor.h"
#include "effects/time/VibratoProcessor.h"

#include "TimeFixtures.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
// Noise in [-0.5, 0.5) whose channels differ, since one generator fills them one after the other.
// The fixed seed makes two calls with the same arguments return the same samples; the flanger's
// spread test relies on that when it builds its input a second time.
Signal noise (double seconds, double rate)
{
    Signal signal;
    signal.sampleRate = rate;
    signal.buffer.setSize (2, (int) (seconds * rate));
    juce::Random random (7);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            signal.buffer.setSample (c, i, random.nextFloat() - 0.5f);

    return signal;
}

/** The frequency of a tone over each run of `cycles` rising zero crossings, interpolated within a sample. */
std::vector<double> instantaneousHz (const Signal& signal, int cycles)
{
    std::vector<double> crossings;
    const auto* x = signal.buffer.getReadPointer (0);

    // The condition keeps the divisor below zero, so nothing is divided by zero. With -0.25
    // followed by 0.75 the quotient is -0.25 / -1 = 0.25, which puts the crossing a quarter of a
    // sample after i - 1.
    for (int i = 1; i < signal.getNumSamples(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            crossings.push_back (i - 1 + x[i - 1] / (x[i - 1] - x[i]));

    std::vector<double> hz;

    // Four cycles of a 1 kHz tone span 192 samples at 48 kHz, and 4 x 48000 / 192 = 1000. With
    // `cycles` crossings or fewer the loop does not run and the result is empty.
    for (size_t k = (size_t) cycles; k < crossings.size(); ++k)
        hz.push_back (cycles * signal.sampleRate / (crossings[k] - crossings[k - (size_t) cycles]));

    return hz;
}

// Beat mode goes off first, so that hz is written to a parameter that no longer counts in
// measures.
void switchToHz (MidiParam& freq, float hz)
{
    freq.setBeatQuantisation (ParameterValueObject::beatOff);
    freq.setPlainValue (hz);
}
} // namespace

TEST (Chorus, AtDepthZeroMixesTheInputWithItselfOneSampleLateAtAnyBlockLength)
{
    SharedRate shared { 48000.0 };

    // 512 is the prepared size, 777 exceeds it, 100 is shorter and 1 is the least possible. With
    // 777 the last block is a partial one of 48000 - 61 x 777 = 603 samples.
    for (int blockLength : { 512, 100, 1, 777 })
    {
        auto chorus = makeEffect<ChorusProcessor> (InternalPluginType::chorus);
        ASSERT_NE (chorus, nullptr);
        EXPECT_EQ (chorus->getName(), "Chorus");
        chorus->depth.setPlainValue (0.0f);

        ProcessorRig rig { *chorus, 48000.0, 512 };
        const auto input = noise (1.0, 48000.0);
        rig.setInput (input);
        const auto output = renderInBlocks (rig, input.getNumSamples(), blockLength);

        float largest = 0.0f;

        for (int c = 0; c < 2; ++c)
            for (int i = 24000; i < output.getNumSamples(); ++i)
            {
                // Dry and wet both have a weight of 0.7 and do not add up to one: a steady input
                // would come out 1.4 times as large.
                const float expected = 0.7f * input.buffer.getSample (c, i) + 0.7f * input.buffer.getSample (c, i - 1);
                largest = juce::jmax (largest, std::abs (output.buffer.getSample (c, i) - expected));
            }

        EXPECT_LT (largest, 1e-3f) << blockLength;
    }
}

TEST (Chorus, StereoSetsTheLfoSecondChannelAndDepthKeepsItsRangeAfterALoad)
{
    auto chorus = makeEffect<ChorusProcessor> (InternalPluginType::chorus);
    EXPECT_TRUE (chorus->lfo.generator->stereo.load());

    chorus->stereo.setPlainValue (0.0f);
    // The callback is called directly, so the check does not depend on when a notification is
    // delivered.
    chorus->parameterValueChanged (ChorusProcessor::stereoIndex, 0.0f);
    EXPECT_FALSE (chorus->lfo.generator->stereo.load());

    // The range is changed first, so that an end of 100 afterwards has to come from the load. The
    // tree is empty, so the range cannot have been read from saved state either.
    chorus->depth.setRange (0.0f, 1.0f);
    chorus->loadCustomState (juce::ValueTree ("Chorus"));
    EXPECT_FLOAT_EQ (chorus->depth.getRange().end, 100.0f);
    EXPECT_EQ (chorus->depth.getUnits(), "%");
    EXPECT_EQ (chorus->depth.getName (20), "Depth");
    EXPECT_TRUE (countsInMeasures (chorus->freq)); // it starts in beat mode
    EXPECT_NEAR (chorus->freq.getPlainValue(), 0.25f, 1e-4f);
}

TEST (Vibrato, SwingsTheToneByTheSweepRate)
{
    SharedRate shared { 48000.0 };
    auto vibrato = makeEffect<VibratoProcessor> (InternalPluginType::vibrato);
    ASSERT_NE (vibrato, nullptr);
    // 10 ms are 480 samples at 48 kHz; a depth of 50 % of that gives the 240 samples used in the
    // sum below.
    vibrato->delayMs.setPlainValue (10.0f);
    vibrato->depth.setPlainValue (50.0f);
    switchToHz (vibrato->freq, 2.0f);

    ProcessorRig rig { *vibrato, 48000.0, 512 };
    rig.setInput (Signal::sine (1000.0, 0.5, 2.0, 48000.0, 2));
    const auto output = rig.render (Seconds (2.0)).section (0.5);

    // 240 samples of depth swept at 2 Hz move the head by up to 240 x 2 pi x 2 / 48000 = 6.3 % per sample.
    const auto hz = instantaneousHz (output, 4);
    // min_element and max_element return the end iterator for an empty vector, which must not be
    // dereferenced, so the test stops here in that case. A window of four cycles lasts about 4 ms
    // against a sweep of 500 ms, so averaging over it hardly flattens the extremes.
    ASSERT_FALSE (hz.empty());
    EXPECT_NEAR (*std::min_element (hz.begin(), hz.end()), 937.0, 5.0);
    EXPECT_NEAR (*std::max_element (hz.begin(), hz.end()), 1063.0, 5.0);
}

TEST (Vibrato, AtDepthZeroDelaysByOneSample)
{
    SharedRate shared { 48000.0 };
    auto vibrato = makeEffect<VibratoProcessor> (InternalPluginType::vibrato);
    vibrato->depth.setPlainValue (0.0f);

    ProcessorRig rig { *vibrato, 48000.0, 256 };
    const auto input = noise (1.0, 48000.0);
    rig.setInput (input);
    const auto output = rig.render (Seconds (1.0));

    // Unlike the chorus, the comparison has no dry term: the late input comes out alone and at
    // full level.
    for (int i = 24000; i < 24100; ++i)
        EXPECT_NEAR (output.buffer.getSample (1, i), input.buffer.getSample (1, i - 1), 1e-3f) << i;
}

TEST (SweptDelayEffects, AStepPingLfoStaysBoundedAtEveryBlockLength)
{
    // A square LFO jumps the head by far more than 64 samples at each step; at one-sample blocks every
    // jump falls on a block's first sample, where the grain takes the previous block's last step.
    SharedRate shared { 48000.0 };

    for (int blockLength : { 1, 64, 512 })
    {
        auto chorus = makeEffect<ChorusProcessor> (InternalPluginType::chorus);
        auto vibrato = makeEffect<VibratoProcessor> (InternalPluginType::vibrato);

        // The casts give both pointers one type, which the braced list needs for its element type
        // to be deduced.
        for (InternalPlugin* effect : { (InternalPlugin*) chorus.get(), (InternalPlugin*) vibrato.get() })
        {
            auto& lfo = effect == chorus.get() ? chorus->lfo : vibrato->lfo;
            lfo.generator->waveType = WaveGenerator::square;
            // The square's tables are requested and waited for before the first block, so the
            // result does not depend on how soon they are ready.
            lfo.generator->requestRender();
            lfo.generator->waitForTables();
            switchToHz (lfo.freq, 10.0f);

            if (effect == chorus.get())
            {
                chorus->delayMs.setPlainValue (40.0f);
                chorus->depth.setPlainValue (100.0f);
            }
            else
            {
                vibrato->delayMs.setPlainValue (40.0f);
                vibrato->depth.setPlainValue (100.0f);
            }

            ProcessorRig rig { *effect, 48000.0, 512 };
            rig.setInput (noise (0.3, 48000.0));
            // 14400 samples are 0.3 s, or three cycles of the 10 Hz square, which steps twice a
            // cycle.
            const auto output = renderInBlocks (rig, 14400, blockLength);
            const auto peak = output.buffer.getMagnitude (0, output.getNumSamples());
            EXPECT_TRUE (std::isfinite (peak)) << effect->getName() << " " << blockLength;
            EXPECT_LT (peak, 3.0f) << effect->getName() << " " << blockLength;
            // Silence would pass the two checks above, so the peak needs a lower limit too.
            EXPECT_GT (peak, 0.05f) << effect->getName() << " " << blockLength;
        }
    }
}

TEST (Flanger, AnImpulseComesBackAfter2000SamplesAndAgainAfterASixteenthOfAMeasure)
{
    SharedRate shared { 44100.0 };

    struct Case
    {
        // feedbackRing is the expected length in samples. A measure has 88200, and a sixteenth of
        // it is 5512.5, cut to 5512; the block of 8192 is longer and so sets the length in the
        // last case.
        int preparedBlock, blockLength, feedbackRing;
    };

    // The feedback ring holds a sixteenth of a measure at 120 bpm, or a whole block when that is longer.
    for (const auto& c : { Case { 512, 512, 5512 }, Case { 512, 100, 5512 }, Case { 8192, 8192, 8192 } })
    {
        auto flanger = makeEffect<FlangerProcessor> (InternalPluginType::flanger);
        ASSERT_NE (flanger, nullptr);
        flanger->depthMs.setPlainValue (0.025f);
        flanger->spread.setPlainValue (100.0f);
        flanger->feedback.setPlainValue (50.0f);

        ProcessorRig rig { *flanger, 44100.0, c.preparedBlock };
        constexpr int at = 30000;
        // The second echo is over by 30000 + 8192 + 2003 = 40195 at the latest, well inside the
        // 60000 samples.
        rig.setInput (impulseAt (at, 60000, 44100.0));
        const auto output = renderInBlocks (rig, 60000, c.blockLength);

        EXPECT_EQ (flanger->getFeedbackRingLength(), c.feedbackRing);
        EXPECT_EQ (flanger->getDelayRingLength(), 88200); // two seconds are one measure here

        for (int ch = 0; ch < 2; ++ch)
        {
            // The dry half gives 0.5 here and the wet half 0.5 at the first echo; feedback of 50 %
            // turns that into 0.25 for the second.
            EXPECT_NEAR (output.buffer.getSample (ch, at), 0.5f, 0.01f) << c.blockLength;
            EXPECT_NEAR (sumOf (output, ch, at + 1, at + 1999), 0.0, 0.01) << c.blockLength;
            // Adding up four samples counts an echo in full even when it is spread over
            // neighbouring samples.
            EXPECT_NEAR (sumOf (output, ch, at + 2000, at + 2003), 0.5, 0.01) << c.blockLength;
            EXPECT_NEAR (sumOf (output, ch, at + 2004, at + c.feedbackRing + 1999), 0.0, 0.01) << c.blockLength;
            EXPECT_NEAR (sumOf (output, ch, at + c.feedbackRing + 2000, at + c.feedbackRing + 2003), 0.25, 0.01)
                << c.blockLength;
        }
    }
}

TEST (Flanger, SpreadNarrowsTheWetSignalAndTheMetersTakeOneSampleInTen)
{
    SharedRate shared { 48000.0 };
    auto flanger = makeEffect<FlangerProcessor> (InternalPluginType::flanger);
    flanger->spread.setPlainValue (0.0f);
    flanger->feedback.setPlainValue (0.0f);

    ProcessorRig rig { *flanger, 48000.0, 480 };
    rig.setInput (noise (1.0, 48000.0));
    const auto output = rig.render (Seconds (1.0));

    // With a mono wet signal the channels differ by the dry half only.
    auto input = noise (1.0, 48000.0);
    float largest = 0.0f;

    for (int i = 24000; i < 48000; ++i)
    {
        // Taking off the dry half leaves the wet signal. The input's channels differ, so wet
        // channels that agree show that a spread of 0 has made them mono.
        const float wetLeft = output.buffer.getSample (0, i) - 0.5f * input.buffer.getSample (0, i);
        const float wetRight = output.buffer.getSample (1, i) - 0.5f * input.buffer.getSample (1, i);
        largest = juce::jmax (largest, std::abs (wetLeft - wetRight));
    }

    EXPECT_LT (largest, 1e-4f);

    // 100 blocks of 480 samples; the queue holds 999 of the 4700 values.
    EXPECT_EQ (flanger->leftMeter->getNumReady(), 999);
    EXPECT_EQ (flanger->rightMeter->getNumReady(), 999);
}
