/*
 * Checks what a wave generator renders into its tables, how those tables sound when played, and
 * how settings survive saving and loading. Settings are written to the generator, its tables are
 * rendered from them, and waitForTables has to return before a test may expect the new ones.
 * getTables then hands out a counted set: one full table with copies an eighth and a sixty-fourth
 * as long. Most tests start from rendered, which does the setting and waiting, and playLikeAVoice
 * sends a set through a TableReader. One test reads sets on a second thread while the settings
 * keep changing.
 */
#include "dsp/WaveGenerator.h"

#include "support/Measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace tarnwick
{
namespace
{

constexpr float twoPi = juce::MathConstants<float>::twoPi;

// The tests fill this by position, so the order of the fields matters; fields left out keep the
// defaults. { sine, false, 1024, 12.0f } asks for an uncorrected sine with its tone an octave up.
struct Settings
{
    int type = WaveGenerator::square;
    bool bleps = true;
    int tableSize = 1024;
    float toneOffset = 0.0f;
    float skew = 0.0f;
};

/** A generator whose tables for the settings are installed. */
juce::ReferenceCountedObjectPtr<WaveGenerator> rendered (const Settings& s)
{
    juce::ReferenceCountedObjectPtr<WaveGenerator> g = new WaveGenerator();
    g->waveType = s.type;
    g->blepEnabled = s.bleps;
    g->skew = s.skew;
    g->setToneOffset (s.toneOffset);
    g->renderer.setTableSize (s.tableSize);
    // An ASSERT cannot stand in a function that returns a value, so a timeout is recorded as a
    // failure and the test goes on with whatever tables are installed.
    EXPECT_TRUE (g->waitForTables (30000));
    return g;
}

/** Plays a generator the way a voice does: the table set taken once per block, a shorter copy above eight
    entries per sample, and the fractional table position carried in the generator's phase. */
Signal playLikeAVoice (WaveGenerator& g, double hz, double sampleRate, int blockSize, double seconds)
{
    Signal out;
    out.sampleRate = sampleRate;
    out.buffer.setSize (1, (int) (seconds * sampleRate));

    TableReader reader;
    reader.reset (0.0f);
    g.setSampleRate ((float) sampleRate);
    g.setPhaseIncrement ((float) (hz / sampleRate * juce::MathConstants<double>::twoPi));
    g.resetPhase();
    std::vector<float> rates ((size_t) blockSize);

    for (int start = 0; start < out.getNumSamples(); start += blockSize)
    {
        const auto n = std::min (blockSize, out.getNumSamples() - start);
        // Holding the set for the whole block keeps its tables alive while the raw pointer below
        // reads them, even if a new set is installed meanwhile.
        const auto tables = g.getTables();
        const auto* table = &tables->table;
        auto length = (double) table->size();
        auto rate = length / (juce::MathConstants<double>::twoPi / g.getIncrement());

        // The copies must be tried in this order, as each step divides the rate by eight before
        // the next test. With 8192 entries, 440 Hz at 48 kHz means 75.1 entries per sample; table8
        // brings that to 9.39 and table64 to 1.17, with a length of 128.
        for (auto* shorter : { &tables->table8, &tables->table64 })
            if (rate >= 8.0)
            {
                table = shorter;
                length *= 0.125;
                rate *= 0.125;
            }

        std::fill (rates.begin(), rates.end(), (float) rate);
        // The phase is kept in radians and turned into entries of the chosen copy here, so it
        // means the same point of the wave whichever copy the next block uses.
        const auto position = length * g.getPhase() / juce::MathConstants<double>::twoPi;
        const auto advance = reader.process (out.buffer.getWritePointer (0, start), table->data(), (int) length,
                                             position, std::span (rates.data(), (size_t) n), true);
        g.setPhase ((float) (std::fmod (position + advance, length) / length * juce::MathConstants<double>::twoPi));
    }

    return out;
}

} // namespace

TEST (WaveGenerator, RendersTheBasicWavesWithoutCorrection)
{
    struct Case
    {
        int type;
        std::vector<std::pair<int, float>> entries; // of a 1024-entry table
    };

    // The rising saw is index / 512 in its first half: entry 256 gives 0.5 and 511 gives 0.998. It
    // then drops to -1 and climbs back towards zero, so it wraps without a jump.
    for (const auto& c :
         { Case { WaveGenerator::sawUp,
                  { { 0, 0.0f }, { 256, 0.5f }, { 511, 0.998f }, { 512, -1.0f }, { 768, -0.5f } } },
           Case { WaveGenerator::sawDown, { { 256, -0.5f }, { 512, 1.0f } } },
           Case { WaveGenerator::square, { { 0, 1.0f }, { 511, 1.0f }, { 512, -1.0f }, { 1023, -1.0f } } },
           Case { WaveGenerator::triangle, { { 0, 0.0f }, { 256, 1.0f }, { 512, 0.0f }, { 768, -1.0f } } },
           Case { WaveGenerator::sine, { { 0, 0.0f }, { 256, 1.0f }, { 768, -1.0f } } } })
    {
        const auto g = rendered ({ c.type, false });
        const auto tables = g->getTables();
        ASSERT_EQ (tables->table.size(), 1024u);

        for (auto [index, value] : c.entries)
            EXPECT_NEAR (tables->table[(size_t) index], value, 0.003f) << "type " << c.type << " at " << index;
    }

    // A tone an octave up is a slave synced at twice the rate: two whole cycles in the table.
    const auto octave = rendered ({ WaveGenerator::sine, false, 1024, 12.0f });
    // Each cycle is now 512 entries long, so the crests are a quarter cycle in, at 128, and again
    // at 512 + 128.
    EXPECT_NEAR (octave->getTables()->table[128], 1.0f, 1e-4f);
    EXPECT_NEAR (octave->getTables()->table[640], 1.0f, 1e-4f);
}

TEST (WaveGenerator, SmoothsJumpsAlongTheCorrection)
{
    MinBlepGenerator reference;
    reference.setRatio (0.5f);
    const auto& shape = reference.getCorrection();

    // Each corrected sample keeps the old side's value and moves to the new side along the correction.
    // The saw jumps only at the middle; the square also where the table wraps, corrected at the start.
    const auto saw = rendered ({ WaveGenerator::sawUp, true, 1024 });
    const auto square = rendered ({ WaveGenerator::square, true, 1024 });
    const auto& s = saw->getTables()->table;
    const auto& q = square->getTables()->table;

    const auto naiveSaw = [] (int j) { return j < 512 ? (float) j / 512.0f : (float) j / 512.0f - 2.0f; };
    // Old side minus new side: 511/512 + 1, about 1.998, slightly less than the square's full 2.
    const auto sawJump = naiveSaw (511) - naiveSaw (512);

    for (int k : { 0, 1, 5, 20, 79 })
    {
        // Where the correction is 1 the sample still has the old side's value, -1 + 1.998 = 0.998
        // for k = 0; where it is 0 the plain saw is left. The square's start jumps upwards, so
        // there the correction is subtracted.
        EXPECT_NEAR (s[(size_t) (512 + k)], naiveSaw (512 + k) + sawJump * shape.getSample (0, k), 1e-5f) << k;
        EXPECT_NEAR (q[(size_t) (512 + k)], -1.0f + 2.0f * shape.getSample (0, k), 1e-5f) << k;
        EXPECT_NEAR (q[(size_t) k], 1.0f - 2.0f * shape.getSample (0, k), 1e-5f) << k;
    }

    // The saw passes through zero at the wrap and needs no correction at its start. Entry 700 of
    // the square lies 188 entries after the jump, where the correction has to be over.
    EXPECT_FLOAT_EQ (s[5], naiveSaw (5));
    EXPECT_FLOAT_EQ (q[700], -1.0f);
}

TEST (WaveGenerator, CorrectedJumpsLeaveTheTopOctaveEmpty)
{
    // Power in harmonics 2048 .. 4095 of an 8192-entry saw, against that of all lower harmonics.
    auto topOctaveDb = [] (bool bleps)
    {
        const auto g = rendered ({ WaveGenerator::sawUp, bleps, 8192 });
        const auto& t = g->getTables()->table;
        juce::dsp::FFT fft (13);
        // The transform covers 2 to the power 13, or 8192, points but works in place and needs
        // room for twice as many floats.
        std::vector<float> data (16384, 0.0f);
        std::copy (t.begin(), t.end(), data.begin());
        fft.performFrequencyOnlyForwardTransform (data.data());

        double low = 0.0, high = 0.0;

        // Bin 0 is left out, so a constant offset in the table does not count as a harmonic.
        for (size_t k = 1; k < 4096; ++k)
            (k < 2048 ? low : high) += (double) data[k] * data[k];

        return 10.0 * std::log10 (high / low);
    };

    const auto naive = topOctaveDb (false);
    // A saw's harmonics fall as 1/k, so their power adds up to about 1.64 below 2048 and 0.00024
    // above, near -38 dB. This first check makes sure there is something for the correction to
    // remove.
    EXPECT_GT (naive, -40.0);
    EXPECT_LT (topOctaveDb (true), naive - 60.0);
}

TEST (WaveGenerator, HandsOverShortenedCopiesWithZeroMean)
{
    {
        WaveGenerator fresh; // before its first render: silent, but complete
        const auto silent = fresh.getTables();
        EXPECT_EQ (silent->table8.size(), silent->table.size() / 8);
        EXPECT_EQ (silent->table64.size(), silent->table.size() / 64);
    }

    const auto g = rendered ({ WaveGenerator::square, true, 8192 });
    const auto tables = g->getTables();
    ASSERT_EQ (tables->table.size(), 8192u);
    ASSERT_EQ (tables->table8.size(), 1024u);
    ASSERT_EQ (tables->table64.size(), 128u);

    for (const auto* copy : { &tables->table8, &tables->table64 })
    {
        double sum = 0.0, peak = 0.0;

        for (auto v : *copy)
        {
            sum += v;
            peak = std::max (peak, (double) std::abs (v));
        }

        // Removing the mean must not cost the wave itself, so the peak is checked along with it.
        EXPECT_NEAR (sum / (double) copy->size(), 0.0, 1e-5);
        EXPECT_GT (peak, 0.8);
    }
}

TEST (WaveGenerator, PlaysInTuneAtAnyBlockSize)
{
    const auto g = rendered ({ WaveGenerator::square, true, 8192 });

    for (double sampleRate : { 44100.0, 48000.0 })
        for (int note : { 33, 69, 79, 105 })
            for (int blockSize : { 32, 1024 })
            {
                const auto hz = juce::MidiMessage::getMidiNoteInHertz (note);
                // Even note 33, at 55 Hz, passes 9.39 entries of the full table per sample at 48
                // kHz, so all these notes play from the shorter copies. Note 105 still passes 9.39
                // entries per sample on the shortest. The generator is shared by all cases because
                // playLikeAVoice resets its phase and sets its increment first.
                const auto played = playLikeAVoice (*g, hz, sampleRate, blockSize, 1.2).section (0.2);
                EXPECT_NEAR (centsFrom (hz, pitchOf (played)), 0.0, 1.0)
                    << "note " << note << " at " << sampleRate << " Hz in blocks of " << blockSize;
            }
}

TEST (WaveGenerator, ReadsBetweenEntries)
{
    const auto g = rendered ({ WaveGenerator::sawUp, false });
    const auto& t = g->getTables()->table;

    // Half a turn falls exactly on entry 512, the first after the saw's jump, so nothing from the
    // high side may be mixed in.
    EXPECT_FLOAT_EQ (g->getTableValue (juce::MathConstants<float>::pi), t[512]);
    EXPECT_NEAR (g->getTableValue (twoPi * 100.5f / 1024.0f), 0.5f * (t[100] + t[101]), 1e-5f);
    // Past the last entry the neighbour is entry 0, and a negative phase below counts back from
    // the end: minus a quarter turn is entry 768.
    EXPECT_NEAR (g->getTableValue (twoPi * 1023.5f / 1024.0f), 0.5f * (t[1023] + t[0]), 1e-5f);
    EXPECT_NEAR (g->getTableValue (-twoPi * 0.25f), t[768], 1e-5f);

    // As an LFO the value spans half the table's range, moved by the offset.
    g->setPhase (twoPi * 0.25f);
    EXPECT_NEAR (g->getCurrentValue(), 0.25f, 1e-3f);
    g->offset = 1.0f;
    g->volume = 0.5f;
    // The entry at a quarter turn is 0.5. The figures agree with half of entry plus offset, times
    // the volume: (0.5 + 1) / 2 * 0.5 = 0.375.
    EXPECT_NEAR (g->getCurrentValue(), 0.375f, 1e-3f);
}

TEST (WaveGenerator, PansAndInvertsTheStereoChannel)
{
    struct Case
    {
        float pan;
        bool stereo;
        float left, right;
    };

    const auto g = rendered ({ WaveGenerator::square, false });

    for (const auto& c : { Case { 0.5f, false, 1.0f, 1.0f }, Case { 0.5f, true, 1.0f, -1.0f },
                           Case { 0.0f, false, 1.4074f, 0.0f }, Case { 0.75f, false, 0.5012f, 1.2589f } })
    {
        g->pan = c.pan;
        g->stereo = c.stereo;
        // Resetting also brings the gains to their targets, as the isSilent checks at the end
        // show. Without it, sample 10 could still be on its way from the previous case's pan.
        g->resetPhase();

        juce::AudioBuffer<float> source (1, 64), out (2, 64);
        source.clear();
        out.clear();
        // A single 1 in a silent source makes the output at that sample equal to each channel's
        // gain.
        source.setSample (0, 10, 1.0f);
        g->addToBuffer (source, out);
        EXPECT_NEAR (out.getSample (0, 10), c.left, 1e-3f) << c.pan << " " << c.stereo;
        EXPECT_NEAR (out.getSample (1, 10), c.right, 1e-3f) << c.pan << " " << c.stereo;

        // Played out directly the square is 1 in its first half.
        g->resetPhase();
        // At 0.01 radians per sample the 64 samples reach only 0.63, well inside the half where
        // the square is 1. Sample 5 got nothing from the impulse at sample 10, so it shows the
        // gain alone.
        g->setPhaseIncrement (0.01f);
        g->renderToBuffer (out);
        EXPECT_NEAR (out.getSample (0, 5), c.left, 1e-3f);
        EXPECT_NEAR (out.getSample (1, 5), c.right, 1e-3f);
    }

    // Silent once muted and its gains have come down.
    g->volume = 0.0f;
    // Setting the volume to zero is not enough to count as silent while the gains are still up.
    EXPECT_FALSE (g->isSilent());
    g->resetPhase();
    EXPECT_TRUE (g->isSilent());
}

TEST (WaveGenerator, RendersAgainWhenAskedDuringARender)
{
    // A long table keeps a render of a saw busy while the wave changes to a sine an octave up: the last
    // change must be what is installed.
    const auto g = rendered ({ WaveGenerator::sine, false, 1 << 18 });
    g->waveType = WaveGenerator::sawUp;
    g->requestRender();
    juce::Thread::sleep (5);
    // The wave is stored before the tone offset and no requestRender follows, so the wait has to
    // cover these late changes as well.
    g->waveType = WaveGenerator::sine;
    g->setToneOffset (12.0f);
    ASSERT_TRUE (g->waitForTables (30000));

    const auto tables = g->getTables();
    const auto n = tables->table.size();
    // The two checks tell the outcomes apart: at n / 8 the saw would give 0.25 and a sine of one
    // cycle 0.707, so 1 needs both the new wave and the new tone.
    EXPECT_NEAR (tables->table[n / 8], 1.0f, 1e-3f) << "two cycles of a sine";
    EXPECT_NEAR (tables->table[n / 2 + n / 8], 1.0f, 1e-3f);
}

TEST (WaveGenerator, EqualSettingsShareOneSetAndNoiseDoesNot)
{
    std::vector<juce::ReferenceCountedObjectPtr<WaveGenerator>> voices;

    for (int i = 0; i < 12; ++i)
        voices.push_back (rendered ({ WaveGenerator::square, true, 8192 }));

    for (auto& v : voices)
        EXPECT_EQ (v->getTables().get(), voices.front()->getTables().get());

    const auto a = rendered ({ WaveGenerator::noise, true, 8192 });
    const auto b = rendered ({ WaveGenerator::noise, true, 8192 });
    EXPECT_NE (a->getTables()->table, b->getTables()->table);
}

TEST (WaveGenerator, ReadersKeepACompleteSetWhileTablesChange)
{
    const auto g = rendered ({ WaveGenerator::square, true, 8192 });
    std::atomic<bool> done { false };
    std::atomic<int> broken { 0 }, blocks { 0 };

    std::thread audio (
        [&]
        {
            while (! done.load())
            {
                const auto tables = g->getTables();
                const auto n = tables->table.size();
                float sum = 0.0f;

                for (const auto* t : { &tables->table, &tables->table8, &tables->table64 })
                    for (auto v : *t)
                        sum += v;

                // n comes from the same set as the copies, so the check holds for 4096 and 8192
                // entries alike and fails when a set mixes two renders of different sizes.
                if (! std::isfinite (sum) || tables->table8.size() != n / 8 || tables->table64.size() != n / 64)
                    ++broken;

                ++blocks;
            }
        });

    for (int i = 0; i < 40; ++i)
    {
        g->waveType = i % WaveGenerator::numWaveTypes;
        g->skew = (float) (i % 7) * 0.1f;
        g->requestRender();

        // The size changes at i = 9, 19, 29 and 39, to 4096, 8192, 4096 and 8192. The last one is
        // the size expected at the end.
        if (i % 10 == 9)
            g->renderer.setTableSize (i % 20 == 9 ? 4096 : 8192);

        juce::Thread::sleep (2);
    }

    // Not an ASSERT: returning here would destroy a thread that has not been joined, which ends
    // the whole program.
    EXPECT_TRUE (g->waitForTables (5000));
    done = true;
    audio.join();

    EXPECT_EQ (broken.load(), 0);
    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (g->getTables()->table.size(), 8192u);
}

TEST (WaveGenerator, LoadsDefaultsForMissingAndUnusableValues)
{
    const auto g = rendered ({ WaveGenerator::square, true });
    g->setPitchOffset (7.0f);
    g->setToneOffset (5.0f);
    g->loadState (juce::ValueTree ("State"));
    EXPECT_EQ (g->waveType.load(), WaveGenerator::sine);
    EXPECT_FLOAT_EQ (g->getMasterPitchOffset(), 1.0f);
    EXPECT_FLOAT_EQ (g->blepOvertoneDepth.load(), 64.0f);
    EXPECT_NEAR (g->getToneOffset(), 0.0f, 1e-5f);

    for (const juce::var& type : { juce::var (6), juce::var (-1), juce::var (1.0e12), juce::var ("saw"),
                                   juce::var (std::numeric_limits<double>::quiet_NaN()) })
    {
        // Set to another wave before each load, so that the sine found afterwards must come from
        // loadState.
        g->waveType = WaveGenerator::triangle;
        g->loadState (juce::ValueTree ("State").setProperty ("waveType", type, nullptr));
        EXPECT_EQ (g->waveType.load(), WaveGenerator::sine) << type.toString();
    }

    for (double ratio :
         { 0.0, -2.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() })
    {
        // Only a finite ratio above zero is usable; the others fall back to 1. The tone offset is
        // in semitones, and 1e30 of them would overflow as a power of two, so it has to be limited
        // for the ratio to stay finite.
        g->loadState (juce::ValueTree ("State")
                          .setProperty ("masterPitchOffset", ratio, nullptr)
                          .setProperty ("toneOffset", 1.0e30, nullptr));
        EXPECT_FLOAT_EQ (g->getMasterPitchOffset(), 1.0f) << ratio;
        EXPECT_TRUE (std::isfinite (g->getToneRatio())) << ratio;
    }

    ASSERT_TRUE (g->waitForTables (5000));

    for (auto v : g->getTables()->table)
        ASSERT_TRUE (std::isfinite (v));

    // What is saved comes back.
    juce::ValueTree saved ("State");
    g->waveType = WaveGenerator::sawDown;
    g->setPitchOffset (-12.0f);
    g->setToneOffset (7.0f);
    g->pan = 0.25f;
    g->setPhaseTarget (1.5f);
    g->saveState (saved);

    // The copy starts from the default settings, a square among them, so a value that loadState
    // left alone would show. The pitch offset comes back as a ratio: -12 semitones is 0.5.
    const auto copy = rendered ({});
    copy->loadState (saved);
    EXPECT_EQ (copy->waveType.load(), WaveGenerator::sawDown);
    EXPECT_FLOAT_EQ (copy->getMasterPitchOffset(), 0.5f);
    EXPECT_NEAR (copy->getToneOffset(), 7.0f, 1e-4f);
    EXPECT_FLOAT_EQ (copy->pan.load(), 0.25f);
    EXPECT_FLOAT_EQ (copy->getPhaseTarget(), 1.5f);
    // Nothing in this test sets hardSync, yet the saved tree must hold it as true.
    EXPECT_TRUE ((bool) saved["hardSync"]);
}

} // namespace tarnwick
