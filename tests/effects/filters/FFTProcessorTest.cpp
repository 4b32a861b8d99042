/*
 * Tests an analyser that lets audio through unchanged while queueing a mono mix of it. Asking for
 * a spectrum takes what has been queued, transforms it once enough is new and folds the result
 * into bands. Separate paths compare two signals, record a bar into a ring by song position, and
 * skip work when the processor is switched off. Some tests push blocks straight into the
 * analyser's own step, others render through a rig or run several threads at once.
 */
#include "effects/filters/FFTProcessor.h"

#include "FilterFixtures.h"
#include "core/hosting/InternalPluginFactory.h"
#include "core/hosting/InternalPluginTypes.h"
#include "support/TransportPlayHead.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tarnwick;

namespace
{
// JUCE change broadcasters deliver their messages asynchronously and merge those still pending, so
// the count is meaningful only after the pending messages have been dispatched.
struct ChangeCounter final : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// The offset is the index of the first sample within a longer sine, so consecutive blocks can join
// without a jump in phase.
juce::AudioBuffer<float> sineBlock (double hz, double rate, int numSamples, float amplitude = 1.0f, int offset = 0)
{
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto value = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (offset + i) / rate);
        buffer.setSample (0, i, value);
        buffer.setSample (1, i, value);
    }

    return buffer;
}

/** Runs the analyser's own step, as the base does once per block. */
void push (FFTProcessor& fft, juce::AudioBuffer<float> block)
{
    juce::MidiBuffer midi;
    // The block was taken by value, so the caller's buffer stays as it was and can be pushed
    // again.
    static_cast<InternalPlugin&> (fft).processInternal (block, midi);
}

std::vector<float> copyBands (const float* values, int count)
{
    // The analyser returns a pointer, and a later call may change what it points to. Copying lets
    // two results be compared side by side.
    return { values, values + count };
}
} // namespace

TEST (FFTProcessor, RoundsItsLengthUpToAPowerOfTwoAndAnnouncesOnlyChanges)
{
    auto made = createInternalPlugin (InternalPluginType::fft);
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (made->getName(), "FFT Processor");
    EXPECT_EQ (made->getTypeId(), 12);
    EXPECT_EQ (made->getNumParams(), 0);

    auto& fft = dynamic_cast<FFTProcessor&> (*made);
    EXPECT_EQ (fft.getFFTSize(), 2048);

    ChangeCounter changes;
    fft.addChangeListener (&changes);
    ProcessorRig::dispatchPendingMessages();
    // Messages from setting up are delivered first and then forgotten, so the counts below belong
    // to the calls under test.
    changes.count = 0;

    fft.setFFTSize (2048);
    ProcessorRig::dispatchPendingMessages();
    EXPECT_EQ (changes.count, 0);

    fft.setFFTSize (4000);
    ProcessorRig::dispatchPendingMessages();
    EXPECT_EQ (fft.getFFTSize(), 4096);
    EXPECT_EQ (changes.count, 1);

    fft.setFFTSize (-7); // nonsense lengths still leave a usable transform
    EXPECT_GE (fft.getFFTSize(), 2);
    // The counter was declared after the processor and is destroyed first, so it must be taken off
    // the listener list before it goes.
    fft.removeChangeListener (&changes);
}

TEST (FFTProcessor, FoldsAFullScaleSineIntoMelBandsAndPassesTheAudioUnchanged)
{
    constexpr double rate = 96000.0;
    SharedRate shared { rate };
    FFTProcessor fft;
    fft.setFFTSize (4000);

    ProcessorRig rig { fft, rate, 512 };
    const auto input = Signal::sine (1000.0, 1.0, 0.5, rate, 2);
    rig.setInput (input);
    const auto output = rig.render (Seconds (0.4));

    // Once the processor's input and output strips have faded in, every sample comes out as it went in.
    const int settled = (int) (0.12 * rate);

    // The comparison starts at sample 11520, which is 0.12 s at 96 kHz.
    for (int c = 0; c < 2; ++c)
        for (int i = settled; i < output.getNumSamples(); ++i)
            ASSERT_NEAR (output.buffer.getSample (c, i), input.buffer.getSample (c, i), 1e-6f) << c << " " << i;

    // A view reads as the audio arrives; what waits in a full queue is the oldest, so read once and play on.
    fft.getSpectrum (64, false);
    rig.render (Seconds (0.05));
    const auto bands = copyBands (fft.getSpectrum (64, false), 64);
    const auto largest = (int) std::distance (bands.begin(), std::max_element (bands.begin(), bands.end()));

    EXPECT_EQ (largest, 34);
    EXPECT_NEAR (bands[34], 1316.0f, 1316.0f * 0.03f);
    EXPECT_NEAR (bands[35], 923.0f, 923.0f * 0.03f);
    // -1 marks a band with no bin in it. With 4096 points at 96 kHz the bins lie about 23.4 Hz
    // apart.
    EXPECT_EQ (bands[0], -1.0f);
    EXPECT_EQ (bands[1], -1.0f);
}

TEST (FFTProcessor, PushesTheMonoMixAndOnlyTheNewestSamplesOfALongBlock)
{
    FFTProcessor fft;
    fft.prepareToPlay (44100.0, 4096);

    push (fft, sineBlock (1000.0, 44100.0, 4096));
    // The queue holds one sample less than the default length of 2048, so about half of this block
    // is dropped.
    EXPECT_EQ (fft.getNumReadySamples(), 2047);

    // Left +1 and right -1 mix to silence.
    FFTProcessor opposite;
    opposite.prepareToPlay (44100.0, 4096);
    juce::AudioBuffer<float> block (2, 3000);
    juce::FloatVectorOperations::fill (block.getWritePointer (0), 1.0f, 3000);
    juce::FloatVectorOperations::fill (block.getWritePointer (1), -1.0f, 3000);
    push (opposite, block);

    // +1 and -1 cancel exactly in floating point, so bands read either exactly 0 or the empty mark
    // -1.
    for (float v : copyBands (opposite.getSpectrum (32, false), 32))
        EXPECT_TRUE (juce::exactlyEqual (v, 0.0f) || juce::exactlyEqual (v, -1.0f)) << v;
}

TEST (FFTProcessor, RecomputesOnlyWhenAnEighthOfATransformHasArrived)
{
    SharedRate shared { 44100.0 };
    FFTProcessor fft;
    fft.prepareToPlay (44100.0, 4096);

    // An eighth of 2048 is 256. These 100 samples are too few, so no band may rise above 0 yet.
    push (fft, sineBlock (1000.0, 44100.0, 100));
    const auto before = copyBands (fft.getSpectrum (48, false), 48);
    EXPECT_TRUE (std::all_of (before.begin(), before.end(), [] (float v) { return v <= 0.0f; }));

    // 100 + 200 = 300 samples now pass the 256 needed. The offset of 100 continues the first
    // block's sine.
    push (fft, sineBlock (1000.0, 44100.0, 200, 1.0f, 100));
    const auto after = copyBands (fft.getSpectrum (48, false), 48);
    EXPECT_GT (*std::max_element (after.begin(), after.end()), 10.0f);

    // Log scale: v becomes log10 (v + 1); empty bands stay -1.
    push (fft, sineBlock (1000.0, 44100.0, 2048));
    // The same full-length block is pushed before each of the two views, so they show the same
    // signal and differ only in scale.
    const auto linear = copyBands (fft.getSpectrum (48, false), 48);
    push (fft, sineBlock (1000.0, 44100.0, 2048));
    const auto logged = copyBands (fft.getSpectrum (48, true), 48);

    for (int i = 0; i < 48; ++i)
    {
        if (juce::exactlyEqual (linear[(size_t) i], -1.0f))
        {
            EXPECT_EQ (logged[(size_t) i], -1.0f) << i;
        }
        else
        {
            EXPECT_NEAR (logged[(size_t) i], std::log10 (linear[(size_t) i] + 1.0f), 0.02f) << i;
        }
    }
}

TEST (FFTProcessor, ShowsOnlyTheNewestSamplesAfterTheTransformIsShortened)
{
    SharedRate shared { 44100.0 };
    FFTProcessor fft;
    fft.prepareToPlay (44100.0, 8192);
    fft.setFFTSize (4096);

    push (fft, sineBlock (1000.0, 44100.0, 4095));
    push (fft, sineBlock (1000.0, 44100.0, 4095));
    // The read matters more than the value: it makes the analyser take in the loud tone before the
    // length changes, so anything left of it would show in the bands below.
    EXPECT_GT (*fft.getSpectrum (32, false), -2.0f);

    fft.setFFTSize (1024);
    // One less than the new length of 1024, the same relation as with the 4095-sample blocks
    // above.
    juce::AudioBuffer<float> quiet (2, 1023);
    quiet.clear();
    push (fft, quiet);

    for (float v : copyBands (fft.getSpectrum (32, false), 32))
        EXPECT_TRUE (juce::exactlyEqual (v, 0.0f) || juce::exactlyEqual (v, -1.0f)) << v;
}

TEST (FFTProcessor, DifferenceOfEqualInputsIsZeroAndSignedByWhichIsLouder)
{
    SharedRate shared { 44100.0 };
    FFTProcessor fft;
    const auto loud = sineBlock (1000.0, 44100.0, 2048);
    const auto quiet = sineBlock (1000.0, 44100.0, 2048, 0.1f);

    // Bands with no bin read 0 in this view, not -1, so the check can cover all 40.
    fft.pushSamplePair (loud, loud);
    for (float v : copyBands (fft.getDifferenceSpectrum (40), 40))
        EXPECT_EQ (v, 0.0f);

    fft.pushSamplePair (loud, quiet);
    const auto quieter = copyBands (fft.getDifferenceSpectrum (40), 40);
    // With the louder signal passed first the difference is negative, and no band may turn
    // positive.
    EXPECT_LT (*std::min_element (quieter.begin(), quieter.end()), -1.0f);
    EXPECT_LE (*std::max_element (quieter.begin(), quieter.end()), 0.0f);
}

TEST (FFTProcessor, RecordsTheBarByWhereTheBlockFallsInIt)
{
    SharedRate shared { 44100.0 };
    FFTProcessor fft;
    TransportPlayHead head;
    head.setSampleRate (88200.0); // blocks arrive at twice the transport's rate
    fft.setPlayHead (&head);
    fft.prepareToPlay (88200.0, 512);
    fft.ringEnabled = true;

    const int samplesPerBar = getSharedData()->getSamplesPerBar();
    ASSERT_GT (samplesPerBar, 0);

    // 2.5 bars into the song: the block lands half-way through the ring.
    head.setPositionInSamples ((juce::int64) (2.5 * 4 * 0.5 * 88200.0));
    juce::AudioBuffer<float> ones (2, 64);
    juce::FloatVectorOperations::fill (ones.getWritePointer (0), 1.0f, 64);
    juce::FloatVectorOperations::fill (ones.getWritePointer (1), 1.0f, 64);
    // A bar of four half-second beats is 176400 samples at 88.2 kHz. The position 441000 leaves
    // 88200 after two whole bars, half a bar, so writing starts in the middle of the ring whatever
    // the ring's own length.
    push (fft, ones);

    ASSERT_EQ (fft.barRing.getNumSamples(), samplesPerBar);
    EXPECT_EQ (fft.barRing.getSample (0, samplesPerBar / 2), 1.0f);
    EXPECT_EQ (fft.barRing.getSample (1, samplesPerBar / 2 + 63), 1.0f);
    // The sample just before the block must stay untouched, which pins the start exactly.
    EXPECT_EQ (fft.barRing.getSample (0, samplesPerBar / 2 - 1), 0.0f);
    EXPECT_EQ (fft.ringWritePos.load(), samplesPerBar / 2 + 64);

    // Just before the bar's end, the block wraps to the ring's start.
    head.setPositionInSamples ((juce::int64) (4 * 0.5 * 88200.0 * (1.0 - 10.0 / samplesPerBar)) + 2 * 88200 * 3);
    // The position is three whole bars plus one bar less ten ring samples, so about 10 samples
    // fill the end and about 54 continue from the start.
    push (fft, ones);
    EXPECT_EQ (fft.barRing.getSample (0, 0), 1.0f);
    // A bound rather than an exact value, because the position was truncated to a whole sample.
    EXPECT_LT (fft.ringWritePos.load(), 64);

    // While the history's thread reads a frame the ring stays as it is; the next block is recorded again.
    head.setPositionInSamples ((juce::int64) (2.25 * 4 * 0.5 * 88200.0));
    const int quarter = samplesPerBar / 4;
    const int writePos = fft.ringWritePos.load();
    {
        // A SpinLock is not re-entrant, and the push below runs on this same thread. It must
        // therefore try the lock and give up at once, as waiting would hang here.
        const juce::SpinLock::ScopedLockType reading (fft.barRingLock);
        push (fft, ones);
        EXPECT_EQ (fft.barRing.getSample (0, quarter), 0.0f);
        EXPECT_EQ (fft.ringWritePos.load(), writePos);
    }
    push (fft, ones);
    EXPECT_EQ (fft.barRing.getSample (0, quarter), 1.0f);
    EXPECT_EQ (fft.ringWritePos.load(), quarter + 64);
    // The play head was declared after the processor and is destroyed before it, so the pointer
    // has to be withdrawn first.
    fft.setPlayHead (nullptr);
}

TEST (FFTProcessor, ChangingTheLengthWhileAudioRunsIsSafe)
{
    SharedRate shared { 44100.0 };
    FFTProcessor fft;
    fft.prepareToPlay (44100.0, 512);
    std::atomic<bool> stop { false };

    std::thread audio (
        [&]
        {
            auto block = sineBlock (1000.0, 44100.0, 512);
            juce::MidiBuffer midi;

            while (! stop)
            {
                static_cast<InternalPlugin&> (fft).processInternal (block, midi);
                fft.pushSamplePair (block, block);
            }
        });

    std::thread transforms (
        [&]
        {
            std::vector<std::complex<float>> bins;
            // 16384 samples cover the longest length set below, 4096, four times over, so the
            // input suffices whichever length is in force.
            std::vector<float> samples (1 << 14, 0.25f);

            while (! stop)
                fft.performForwardTransform (samples.data(), bins, true);
        });

    float sum = 0.0f;

    for (int i = 0; i < 300; ++i)
    {
        // The lengths run 4096, 512, 2048 and repeat. Each differs from the one before, including
        // the initial 2048, so each call is a real change.
        fft.setFFTSize (i % 3 == 0 ? 4096 : (i % 3 == 1 ? 512 : 2048));
        const auto* values = fft.getSpectrum (64, i % 2 == 0);

        // Reading the bands makes the test touch the returned storage while the other two threads
        // are running.
        for (int b = 0; b < 64; ++b)
            sum += values[b];

        fft.getDifferenceSpectrum (16);
    }

    // Both loops run until they see this flag, so it must be set before joining or the joins would
    // never return.
    stop = true;
    audio.join();
    transforms.join();
    EXPECT_TRUE (std::isfinite (sum));
}

TEST (FFTProcessor, SwitchedOffInsideAnotherProcessorItHandsOnWhatTheFullPassWould)
{
    // One analyser skips its pass once it may; its twin always takes the base's whole pass. Through the
    // strips' fade-in, the settled stretch and a volume change, both give the same samples.
    constexpr double rate = 48000.0;
    constexpr int blockSize = 240;
    SharedRate shared { rate };
    TransportPlayHead head;
    FFTProcessor skipping, full;

    for (auto* fft : { &skipping, &full })
    {
        fft->enabledParam.setPlainValue (0.0f);
        fft->setPlayHead (&head);
        fft->prepareToPlay (rate, blockSize);
    }

    // A fixed seed gives the same noise on each run, so a mismatch can be reproduced.
    juce::Random random (7);
    juce::MidiBuffer midi;
    // At 240 samples, or 5 ms, per block, the volume changes at block 30 of 38. That leaves eight
    // blocks to follow the change.
    const int volumeChangeBlock = (int) (0.15 * rate) / blockSize, numBlocks = (int) (0.19 * rate) / blockSize;

    for (int block = 0; block < numBlocks; ++block)
    {
        if (block == volumeChangeBlock)
            for (auto* fft : { &skipping, &full })
                fft->inputNode.volume.setPlainValue (-6.0f);

        juce::AudioBuffer<float> a (2, blockSize);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                a.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

        // Copied before either processor runs, because both work in place.
        juce::AudioBuffer<float> b (a);
        skipping.processBlock (a, midi);
        // Naming the base class in the call bypasses the override, so this twin goes through the
        // whole pass even while switched off.
        full.InternalPlugin::processBlock (b, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "block " << block << ", channel " << c;
    }

    // The skipped blocks never reached the strips' meters.
    EXPECT_LT (skipping.inputNode.visualiserQueues[0]->getNumReady(),
               full.inputNode.visualiserQueues[0]->getNumReady());
    // All 38 * 240 = 9120 samples reached the twin's meter, which makes it a sound reference for
    // the smaller count above.
    EXPECT_EQ (full.inputNode.visualiserQueues[0]->getNumReady(), numBlocks * blockSize);

    for (auto* fft : { &skipping, &full })
        fft->setPlayHead (nullptr);
}
