/*
 * Tests the LFO on its own: how its frequency parameter becomes a phase increment, how steadily it
 * runs across block lengths, and how it handles amplitude, transport position, saved state and
 * automation. Where two instances are compared, both are prepared alike and have their tables
 * before rendering, so that they start from the same point. Parameter changes reach the generator
 * through render or through a direct call of updateFrequency, so a test has to make one of these
 * calls before it looks at the generator. Waveform comparisons skip the fades at the start.
 */
#include "effects/time/WaveGenProcessor.h"

#include "TimeFixtures.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
constexpr double rate = 48000.0;
constexpr float twoPi = juce::MathConstants<float>::twoPi;

/** Concatenates the LFO's output of renders of the given lengths. */
Signal renderLfo (WaveGenProcessor& lfo, int numSamples, int blockLength)
{
    Signal out;
    out.sampleRate = rate;
    out.buffer.setSize (2, numSamples);

    for (int done = 0; done < numSamples; done += blockLength)
    {
        const int n = juce::jmin (blockLength, numSamples - done);
        // The samples are copied out before the next call, since a later render may replace what
        // the block refers to.
        const auto& block = lfo.render (n);
        EXPECT_EQ (block.getNumSamples(), n);

        for (int c = 0; c < 2; ++c)
            out.buffer.copyFrom (c, done, block, c, 0, n);
    }

    return out;
}
} // namespace

TEST (WaveGenProcessor, TurnsFreqIntoAPhaseIncrementInEachUnit)
{
    SharedRate shared { rate };

    struct Case
    {
        // The units also select the path below: "meas" turns beat mode on and leaves the range
        // fields unused, while the others set range and units themselves.
        const char* units;
        float rangeStart, rangeEnd, value;
        double expectedHz;
    };

    // Hz is limited at both ends, 30000 to 20000 and 0.0001 to 0.001. A measure lasts 2 s here, so
    // 1 gives 0.5 Hz and 0.25 gives 2 Hz; seconds and milliseconds are periods, so 250 ms gives 4
    // Hz. With semis, the range from -24 to 24 counts from middle C, note 60, so that 9 means note
    // 69, while the range from 0 to 127 takes 69 as the note number itself.
    for (const auto& c : { Case { "Hz", 0.1f, 10.0f, 2.0f, 2.0 }, Case { "Hz", 0.0001f, 30000.0f, 30000.0f, 20000.0 },
                           Case { "Hz", 0.0001f, 30000.0f, 0.0001f, 0.001 }, Case { "meas", 0.0f, 0.0f, 1.0f, 0.5 },
                           Case { "meas", 0.0f, 0.0f, 0.25f, 2.0 }, Case { "sec", 0.1f, 10.0f, 2.0f, 0.5 },
                           Case { "ms", 1.0f, 1000.0f, 250.0f, 4.0 }, Case { "semis", -24.0f, 24.0f, 9.0f, 440.0 },
                           Case { "semis", 0.0f, 127.0f, 69.0f, 440.0 } })
    {
        WaveGenProcessor lfo;
        ProcessorRig rig { lfo, rate, 512 };

        if (juce::String (c.units) == "meas")
        {
            lfo.freq.setBeatQuantisation (ParameterValueObject::beatCommon);
        }
        else
        {
            lfo.freq.setRange (c.rangeStart, c.rangeEnd);
            lfo.freq.setUnits (c.units);
        }

        lfo.freq.setPlainValue (c.value);
        lfo.updateFrequency();

        // The increment is in radians per sample, so dividing by two pi and multiplying by the
        // rate gives Hz. The tolerance scales with the expected value because the cases run from
        // 0.001 to 20000 Hz.
        EXPECT_NEAR (lfo.generator->getIncrement() / twoPi * rate, c.expectedHz, c.expectedHz * 1e-4)
            << c.units << " " << c.value;
    }
}

TEST (WaveGenProcessor, ItsRateDoesNotDependOnTheBlockLength)
{
    SharedRate shared { rate };
    WaveGenProcessor steady, ragged;
    steady.freq.setPlainValue (5.0f);
    ragged.freq.setPlainValue (5.0f);
    ProcessorRig steadyRig { steady, rate, 512 }, raggedRig { ragged, rate, 512 };
    steady.generator->waitForTables();
    ragged.generator->waitForTables();

    const auto reference = renderLfo (steady, 48000, 512);

    // Shorter and longer blocks than prepared, as the embedding effect hands them on.
    Signal pieces;
    pieces.buffer.setSize (2, 48000);
    int done = 0;

    // These lengths add up to 953 samples; the remaining 47047 follow in blocks of 100 with a last
    // one of 47.
    for (int n : { 100, 7, 1, 512, 333 })
    {
        const auto part = renderLfo (ragged, n, n);
        pieces.buffer.copyFrom (0, done, part.buffer, 0, 0, n);
        done += n;
    }

    const auto rest = renderLfo (ragged, 48000 - done, 100);
    pieces.buffer.copyFrom (0, done, rest.buffer, 0, 0, 48000 - done);

    // Past the start-up fades, which move in steps of whole blocks.
    EXPECT_LT (largestDifference (reference.section (0.15), pieces.section (0.15)), 1e-5f);
    EXPECT_NEAR (pitchOf (reference.section (0.2), 0, 1.0, 50.0), 5.0, 0.05);
}

TEST (WaveGenProcessor, WithoutATransportGoesOnAtTheRateItWasLastGiven)
{
    SharedRate shared { rate };
    WaveGenProcessor lfo;
    lfo.prepareToPlay (rate, 512); // and never given a play head
    // 5 Hz as radians per sample, written straight to the generator. The parameter is set to 1 Hz
    // below, so the measured pitch tells which of the two is in force.
    lfo.generator->setPhaseIncrement (5.0f / (float) rate * twoPi);
    lfo.generator->waitForTables();

    lfo.freq.setPlainValue (1.0f); // without a transport a new rate is not taken up
    const auto out = renderLfo (lfo, 48000, 512);

    // 9600 samples are one whole cycle at 5 Hz, so the stretch holds a peak wherever it starts.
    EXPECT_GT (out.section (0.2).buffer.getMagnitude (0, 0, 9600), 0.5f);
    EXPECT_NEAR (pitchOf (out.section (0.2), 0, 1.0, 50.0), 5.0, 0.05);
}

TEST (WaveGenProcessor, AChangeOfAmpFadesOverOneBlock)
{
    SharedRate shared { rate };
    WaveGenProcessor faded, full;
    ProcessorRig fadedRig { faded, rate, 256 }, fullRig { full, rate, 256 };
    faded.generator->waitForTables();
    full.generator->waitForTables();

    renderLfo (faded, 9600, 256); // past the generator's own 100 ms gain ramp
    // The second LFO renders the same number of samples, which keeps the two in phase. Its next
    // block is then the first one's waveform without the fade.
    renderLfo (full, 9600, 256);

    faded.amp.setPlainValue (0.0f);
    const auto& fading = faded.render (256);
    const auto& reference = full.render (256);

    // The gain falls linearly from 1 at sample 0 to 1/256 at sample 255, which the stride of 17
    // reaches exactly; at sample 17 it is 1 - 17/256 = 0.934. The block after that is silent.
    for (int i = 0; i < 256; i += 17)
        EXPECT_NEAR (fading.getSample (0, i), reference.getSample (0, i) * (1.0f - (float) i / 256.0f), 1e-5f) << i;

    EXPECT_FLOAT_EQ (faded.render (256).getMagnitude (0, 0, 256), 0.0f);
}

TEST (WaveGenProcessor, AlignsItsPhaseToTheBarOnlyWhenCountingInMeasures)
{
    SharedRate shared { rate };
    WaveGenProcessor lfo;
    ProcessorRig rig { lfo, rate, 512 };

    juce::AudioPlayHead::PositionInfo halfWay;
    halfWay.setIsPlaying (true);
    halfWay.setBpm (120.0);
    halfWay.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    // The position counts quarter notes, so 2 of the 4 in this bar is half-way.
    halfWay.setPpqPosition (2.0);

    lfo.freq.setPlainValue (0.5f); // Hz: nothing moves
    lfo.updateFrequency();
    lfo.generator->setPhase (0.0f);
    lfo.syncPhaseToTransport (halfWay);
    EXPECT_FLOAT_EQ (lfo.generator->getPhase(), 0.0f);

    // One cycle a measure, half-way through the bar: half a cycle.
    lfo.freq.setBeatQuantisation (ParameterValueObject::beatCommon);
    lfo.freq.setPlainValue (1.0f);
    lfo.updateFrequency();
    lfo.syncPhaseToTransport (halfWay);
    EXPECT_NEAR (lfo.generator->getPhase(), juce::MathConstants<float>::pi, 1e-3f);

    // Stopped, nothing moves either.
    halfWay.setIsPlaying (false);
    // The phase is still at the half cycle that this position asks for, so without the reset the
    // check could not tell a sync from no sync.
    lfo.generator->setPhase (0.0f);
    lfo.syncPhaseToTransport (halfWay);
    EXPECT_FLOAT_EQ (lfo.generator->getPhase(), 0.0f);
}

TEST (WaveGenProcessor, KeepsItsGeneratorInAChildOfTheOwnersTree)
{
    WaveGenProcessor saved;
    saved.generator->waveType = WaveGenerator::triangle;
    juce::ValueTree tree ("Chorus");
    // The owner passes its own tree and the LFO adds a named child to it, which keeps its
    // properties apart from the owner's.
    saved.saveCustomState (tree);
    ASSERT_TRUE (tree.getChildWithName ("WaveGenProcessor").isValid());

    WaveGenProcessor loaded;
    loaded.loadCustomState (tree);
    EXPECT_EQ (loaded.generator->waveType.load(), (int) WaveGenerator::triangle);

    // A tree without the child leaves the generator as it was.
    loaded.loadCustomState (juce::ValueTree ("Chorus"));
    EXPECT_EQ (loaded.generator->waveType.load(), (int) WaveGenerator::triangle);
}

TEST (WaveGenProcessor, MeasuresToHz)
{
    EXPECT_DOUBLE_EQ (measuresToHz (1.0, 120.0, 4.0), 0.5);
    EXPECT_DOUBLE_EQ (measuresToHz (1.0, 0.0, 0.0), 0.5); // 120 bpm, 4/4 stand in
    // 90 bpm are 1.5 beats a second, and half a measure of three beats is 1.5 beats, hence 1 Hz.
    EXPECT_DOUBLE_EQ (measuresToHz (0.5, 90.0, 3.0), 1.0);
    // The plain formula would give 512 Hz for so short a length; the expected 1/256 Hz is the rate
    // of a cycle of 128 measures.
    EXPECT_DOUBLE_EQ (measuresToHz (1.0 / 1024.0, 120.0, 4.0), 1.0 / 256.0);
}

TEST (WaveGenProcessor, PicksUpHostAutomationOfItsShapeWithinABlock)
{
    SharedRate shared { rate };
    WaveGenProcessor lfo;
    ProcessorRig rig { lfo, rate, 512 };

    // The host's path notifies no listener; the next block sees the value move and hands it on.
    lfo.warp.setValue (0.75f);  // +50 %
    lfo.phase.setValue (0.75f); // +90 degrees
    lfo.render (512);
    // Pending messages are dispatched before the checks, so that a change passed on through the
    // message queue has arrived as well.
    ProcessorRig::dispatchPendingMessages();

    EXPECT_NEAR (lfo.generator->skew.load(), 0.5f, 1e-4f);
    EXPECT_NEAR (lfo.generator->getPhaseTarget(), juce::MathConstants<float>::halfPi, 1e-3f);
}
