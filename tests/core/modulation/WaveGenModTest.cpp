/*
 * Tests an LFO in two settings: inside a processor played by a host transport for synced
 * behaviour, and on its own, run directly through runFor at a shared rate. The generator plays
 * from tables that are rendered after a request, so tests that listen to the wave wait for the
 * tables first. A change of waveType needs a new request before it can be heard.
 */
#include "core/modulation/WaveGenMod.h"
#include "ModulatorFixtures.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

namespace tarnwick
{
using namespace testing;
using namespace std::chrono_literals;

namespace
{
constexpr double hostRate = 44100.0; // the processor runs its modulators at twice this
constexpr int hostBlock = 64;

/** LFOs in a top-level processor's list, played by a host transport. */
struct LfoRig
{
    explicit LfoRig (int numLfos, int numerator = 4, int waveType = WaveGenerator::square)
    {
        processor.setNumModulators (numLfos);

        for (int i = 0; i < numLfos; ++i)
        {
            processor.setModulatorType (i, AutoMod::waveGeneratorType);
            auto& lfo = get (i);
            lfo.sync.setPlainValue (1.0f);
            lfo.generator->waveType = waveType;
            lfo.generator->requestRender();
            // An ASSERT returns from its function and cannot be used in a constructor, so a
            // failure here is only noted.
            EXPECT_TRUE (lfo.generator->waitForTables());
        }

        rig.getPlayHead().setTimeSignature (numerator, 4);
    }

    // Casting to a reference throws if the slot holds another kind, so a wrong setup ends the test
    // at once.
    WaveGenMod& get (int index) { return dynamic_cast<WaveGenMod&> (*processor.getModulator (index)); }

    /** Renders a block and returns the host time at its end with each LFO's value. */
    std::vector<float> step()
    {
        rig.renderSamples (hostBlock);
        std::vector<float> values;

        for (int i = 0; i < processor.getNumModulators(); ++i)
            values.push_back (get (i).getValue());

        return values;
    }

    double seconds() const { return (double) rig.getPosition() / hostRate; }

    // Declared before the rig, which is built from it, and so destroyed after the rig.
    ModulatedProcessor processor;
    ProcessorRig rig { processor, hostRate, hostBlock };
};

/** The time between the first and last of the rising zero crossings in a run, over their number. */
double meanPeriod (const std::vector<std::pair<double, float>>& run)
{
    std::vector<double> rises;

    // Rises at 0.5, 1.5 and 2.5 s give (2.5 - 0.5) / 2 = 1 s. Each rise is known only to the
    // block, about 1.5 ms here, and dividing by the number of periods makes that error smaller.
    // Fewer than two rises give 0, which fails the caller's check.
    for (size_t i = 1; i < run.size(); ++i)
        if (run[i - 1].second < 0.0f && run[i].second >= 0.0f)
            rises.push_back (run[i].first);

    return rises.size() < 2 ? 0.0 : (rises.back() - rises.front()) / (double) (rises.size() - 1);
}
} // namespace

TEST (WaveGenMod, ASyncedLfoKeepsItsPeriodInAnyMetre)
{
    // A bar of 3/4 at 120 bpm lasts 1.5 s, which does not hold a whole number of 1 s cycles. An
    // LFO that started again on each bar would therefore miss its period here, while in 4/4 the
    // fault would not show.
    for (int numerator : { 4, 3 })
    {
        LfoRig lfos (1, numerator);
        ASSERT_NEAR (lfos.get (0).freq.getPlainValue(), 1.0f, 1.0e-4f);

        std::vector<std::pair<double, float>> run;

        while (lfos.seconds() < 4.5)
            run.emplace_back (lfos.seconds(), lfos.step()[0]);

        EXPECT_EQ (getSharedData()->deviceSetup.sampleRate, 2.0 * hostRate);
        EXPECT_NEAR (meanPeriod (run), 1.0, 0.01) << numerator << "/4";
    }
}

TEST (WaveGenMod, PhaseOf180InvertsTheWaveWithinItsRamp)
{
    LfoRig lfos (2, 4, WaveGenerator::sine);

    while (lfos.seconds() < 0.3)
        lfos.step();

    auto values = lfos.step();
    // Away from zero, a wave and its inverse can be told apart. The two LFOs must also agree
    // before one is changed, or the comparison below would mean nothing.
    ASSERT_GT (std::abs (values[0]), 0.05f);
    EXPECT_NEAR (values[1], values[0], 1.0e-4f);

    lfos.get (1).phase.setPlainValue (180.0f);
    const double changedAt = lfos.seconds();

    // The phase moves to its new value over a ramp; 60 ms lets it finish before the outputs are
    // compared.
    while (lfos.seconds() < changedAt + 0.060)
        lfos.step();

    for (int block = 0; block < 200; ++block)
    {
        values = lfos.step();
        EXPECT_NEAR (values[1], -values[0], 1.0e-3f) << lfos.seconds();
    }
}

TEST (WaveGenMod, FreeRunningItFollowsItsOwnTransport)
{
    const double rate = 44100.0;
    const SharedRate shared (rate);
    WaveGenMod lfo;
    lfo.freq.setPlainValue (0.5f);
    lfo.generator->waveType = WaveGenerator::sawUp;
    lfo.generator->requestRender();
    ASSERT_TRUE (lfo.generator->waitForTables());

    auto state = stateWithLevel (0.0f, 0);
    std::vector<float> atWholeSeconds;

    // A block of 441 samples divides a second exactly, so each run ends on a whole second. At 0.5
    // Hz a cycle takes two of them, and each reading is compared with the one two places before
    // it.
    for (int second = 0; second < 6; ++second)
        atWholeSeconds.push_back (runFor (lfo, state, 1.0, rate, 441));

    // A rising saw read at whole seconds: one cycle every two seconds, i.e. every bar at 120 bpm.
    for (size_t i = 2; i < atWholeSeconds.size(); ++i)
        EXPECT_NEAR (atWholeSeconds[i], atWholeSeconds[i - 2], 1.0e-3f) << i;

    EXPECT_GT (std::abs (atWholeSeconds[1] - atWholeSeconds[0]), 0.2f) << "half a cycle apart";
}

TEST (WaveGenMod, InBeatModeACycleOfOneMeasureStartsOnEveryBar)
{
    for (int numerator : { 4, 3 })
    {
        LfoRig lfos (1, numerator, WaveGenerator::sawUp);
        auto& lfo = lfos.get (0);
        // Set before the value, because in this mode a plain value of 1 means one measure instead
        // of 1 Hz.
        lfo.freq.setBeatQuantisation (ParameterValueObject::beatStraight);
        lfo.freq.setPlainValue (1.0f);
        ASSERT_EQ (lfo.freq.getUnits(), "meas");

        const double barSeconds = numerator * 0.5; // 120 bpm
        const auto barSamples = (juce::int64) std::llround (barSeconds * hostRate);

        for (int bar = 1; bar <= 3; ++bar)
        {
            // Renders up to the bar line itself. The step after it moves 64 samples further, so
            // the position is subtracted anew for each bar.
            lfos.rig.renderSamples ((int) (bar * barSamples - lfos.rig.getPosition()));
            lfos.step();
            const float phase = lfo.generator->getPhase();
            // The distance to the nearest cycle start, so that a phase just below two pi also
            // counts as close. One block past the bar the phase is about 2 pi x 64 / 88200 =
            // 0.0046 in 4/4 and 0.0061 in 3/4, both under the limit of 0.01.
            const float intoCycle = juce::jmin (phase, juce::MathConstants<float>::twoPi - phase);
            EXPECT_LT (intoCycle, 0.01f) << numerator << "/4, bar " << bar;
        }
    }
}

TEST (WaveGenMod, RangeSetsAUnipolarOrBipolarSpan)
{
    struct Case
    {
        float range, low, high;
    };

    for (const auto& c : { Case { 1.0f, -0.5f, 0.5f }, Case { 0.0f, 0.0f, 0.5f } })
    {
        const SharedRate shared (48000.0);
        WaveGenMod lfo;
        lfo.amp.setPlainValue (100.0f);
        lfo.range.setPlainValue (c.range);
        ASSERT_TRUE (lfo.generator->waitForTables());

        auto state = stateWithLevel (0.0f, 0);
        // Each starts at the far end from where it should finish, so the first value replaces
        // both.
        float low = 1.0f, high = -1.0f;

        // 100 runs of 10 ms make one second, a full cycle at the default 1 Hz, so both extremes
        // are met.
        for (int block = 0; block < 100; ++block)
        {
            const float value = runFor (lfo, state, 0.01, 48000.0, 480);
            low = juce::jmin (low, value);
            high = juce::jmax (high, value);
        }

        EXPECT_NEAR (low, c.low, 1.0e-3f) << c.range;
        EXPECT_NEAR (high, c.high, 1.0e-3f) << c.range;
    }
}

TEST (WaveGenMod, AnUnknownSampleRateLeavesTheRateAlone)
{
    WaveGenMod lfo;
    const SharedRate known (48000.0);
    lfo.updateRate();
    const float period = lfo.generator->getPeriodInSamples();
    EXPECT_NEAR (period, 48000.0f, 1.0f) << "1 Hz";

    // With no known rate there is nothing to work out a period from. The old one must stay exactly
    // as it was, even though the frequency has changed: neither 0 nor the 9600 samples that 5 Hz
    // would take at 48000.
    const SharedRate unknown (0.0);
    lfo.freq.setPlainValue (5.0f);
    lfo.updateRate();
    EXPECT_EQ (lfo.generator->getPeriodInSamples(), period);
}

TEST (WaveGenMod, KeepsItsSettingsAndWaveInAState)
{
    WaveGenMod original;
    original.freq.setPlainValue (3.0f);
    original.amp.setPlainValue (80.0f);
    original.phase.setPlainValue (-90.0f);
    original.skew.setPlainValue (20.0f);
    original.offset.setPlainValue (0.25f);
    original.range.setPlainValue (0.0f);
    // No new tables are requested, as only the choice of wave is saved and compared here.
    original.generator->waveType = WaveGenerator::triangle;

    juce::ValueTree saved ("mod0");
    original.saveState (saved);

    WaveGenMod restored;
    restored.loadState (saved);

    for (auto [a, b] : { std::pair { &original.freq, &restored.freq },
                         { &original.amp, &restored.amp },
                         { &original.phase, &restored.phase },
                         { &original.skew, &restored.skew },
                         { &original.offset, &restored.offset },
                         { &original.range, &restored.range } })
        EXPECT_NEAR (b->getPlainValue(), a->getPlainValue(), 1.0e-3f) << a->getName (0);

    EXPECT_EQ (restored.generator->waveType, WaveGenerator::triangle);

    // An older layout keeps the generator in a child of its own.
    juce::ValueTree nested ("mod0");
    // The stored number 2 must load as sawUp. The LFO still holds triangle from the load before,
    // so the new wave can only have come from this child.
    nested.getOrCreateChildWithName ("WaveGenProcessor", nullptr).setProperty ("waveType", 2, nullptr);
    restored.loadState (nested);
    EXPECT_EQ (restored.generator->waveType, WaveGenerator::sawUp);
}

} // namespace tarnwick
