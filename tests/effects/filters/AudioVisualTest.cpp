#include "effects/filters/AudioVisualAP.h"

#include "FilterFixtures.h"
#include "core/hosting/InternalPluginTypes.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
constexpr double rate = 44100.0;
constexpr int samplesPerBar = 88200; // 120 bpm in 4/4

/** Waits with the message loop turning until the condition holds or ten seconds have passed. */
bool waitFor (const std::function<bool()>& condition)
{
    for (int i = 0; i < 1000 && ! condition(); ++i)
        ProcessorRig::runMessageLoop (std::chrono::milliseconds (10));

    return condition();
}

/** Puts the shared transport at a position in quarter notes, at 120 bpm. */
void moveTransportTo (double ppq, bool playing = true, int numerator = 4)
{
    TransportPlayHead host { 120.0, numerator, 4 };
    host.setSampleRate (rate);
    host.setPositionInSamples ((juce::int64) std::llround (ppq * rate / 2.0));
    host.setPlaying (playing);
    getSharedData()->sharedPlayHead.syncToHost (&host);
}

/** An analyser whose bar ring holds a bar of a sine, as the audio thread would have recorded it. */
struct RecordedBar
{
    explicit RecordedBar (int length = samplesPerBar)
    {
        analyser.setFFTSize (4000);
        analyser.ringEnabled = true;
        analyser.barRing.setSize (2, length);

        for (int i = 0; i < length; ++i)
            for (int c = 0; c < 2; ++c)
                analyser.barRing.setSample (c, i, 0.5f * (float) std::sin (0.05 * i));
    }

    SharedRate shared { rate };
    FFTProcessor analyser;
};

bool wasAnalysed (const FFT_History& history, int index)
{
    const juce::ScopedLock sl (history.getListLock());
    const auto& bands = history.getFrame (index)->melBands;
    return std::any_of (bands.begin(), bands.end(), [] (float v) { return v > 0.0f; });
}
} // namespace

TEST (AudioVisual, PassesTheAudioOnAndStartsItsHistoryOnlyOnceThereIsARate)
{
    // Made before the effect, so that the rate goes back only once the effect's frame thread has stopped.
    SharedRate shared { rate };
    auto visual = makeEffect<AudioVisualAP> (InternalPluginType::audioVisual);
    ASSERT_NE (visual, nullptr);
    EXPECT_EQ (visual->getName(), "AudioVisual");
    EXPECT_EQ (visual->getTypeId(), 21);
    EXPECT_EQ (visual->getNumParams(), 0);
    EXPECT_EQ (visual->analyser.getFFTSize(), 4096);
    EXPECT_TRUE (visual->analyser.ringEnabled.load());

    {
        // Before the device has a rate, blocks are ignored (no message has yet started the thread either).
        SharedRate none { 0.0 };
        TransportPlayHead host;
        visual->setPlayHead (&host);
        visual->prepareToPlay (rate, 512);
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        visual->processBlock (block, midi);
        EXPECT_FALSE (visual->history.isThreadRunning());
    }

    const auto input = Signal::sine (440.0, 0.5, 0.5, rate, 2);

    ProcessorRig rig { *visual, rate, 512 };
    rig.setInput (input);
    const auto output = rig.render (Seconds (0.5));
    EXPECT_TRUE (visual->history.isThreadRunning());

    // Once the processor's own channel strips have faded in, every sample leaves as it came.
    for (int c = 0; c < 2; ++c)
        for (int i = (int) (0.15 * rate); i < output.getNumSamples(); ++i)
            ASSERT_NEAR (output.buffer.getSample (c, i), input.buffer.getSample (c, i), 1e-6f) << c << " " << i;

    // A loaded state changes nothing but tells an open editor to refresh.
    struct Counter final : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } changes;

    visual->addChangeListener (&changes);
    ProcessorRig::dispatchPendingMessages();
    changes.count = 0;
    applyState (*visual, visual->createStateTree (false));
    EXPECT_GE (changes.count, 1);
    visual->removeChangeListener (&changes);
}

TEST (SpectralHistory, AFrameIsReadyOnceItsAudioLiesWhollyBehindTheWritePosition)
{
    RecordedBar bar;
    FFT_History history { bar.analyser };
    EXPECT_EQ (history.getThreadName(), "Frame Allocator");
    EXPECT_EQ (history.getNumFrames(), 128);

    // Frame 0 spans samples 0..4095; frame 127 starts at 87510 and wraps to 3405 of the next bar.
    const std::tuple<int, int, bool> cases[] = {
        { 0, 4095, false },  { 0, 4096, true },    { 0, 0, false },       { 127, 3405, false },
        { 127, 3406, true }, { 127, 87509, true }, { 127, 87510, false }, { 127, 88199, false },
    };

    for (auto [frame, writePos, ready] : cases)
    {
        bar.analyser.ringWritePos = writePos;
        EXPECT_EQ (history.isFrameReady (frame, samplesPerBar), ready) << frame << " " << writePos;
    }
}

TEST (SpectralHistory, CatchesUpFrameByFrameAndRewindsWhenStopped)
{
    RecordedBar bar;
    FFT_History history { bar.analyser }; // its thread is not running: each pass is called here

    // A jump to beat 3 analyses every frame before it, in order, and none beyond.
    moveTransportTo (2.0);
    bar.analyser.ringWritePos = 50000;
    history.advanceFrames();
    EXPECT_EQ (history.getCurrentFrame(), 64);

    for (int i = 0; i < 128; ++i)
        EXPECT_EQ (wasAnalysed (history, i), i < 64) << i;

    {
        // The cepstrum is twice the DCT-II of the mel bands, without its first coefficient.
        const juce::ScopedLock sl (history.getListLock());
        const auto* frame = history.getFrame (10);
        EXPECT_EQ (frame->cepstrum[0], 0.0f);

        for (int k : { 1, 2, 17, 63 })
        {
            double dct = 0.0;

            for (int n = 0; n < 128; ++n)
                dct +=
                    frame->melBands[(size_t) n] * std::cos (juce::MathConstants<double>::pi * k * (2 * n + 1) / 256.0);

            EXPECT_NEAR (frame->cepstrum[(size_t) k], 2.0 * dct, 1e-3 * (1.0 + std::abs (dct))) << k;
        }
    }

    // Stopped, it rewinds and empties the ring, and the frames keep what they hold.
    moveTransportTo (2.0, false);
    history.advanceFrames();
    EXPECT_EQ (history.getCurrentFrame(), 0);
    EXPECT_EQ (bar.analyser.ringWritePos.load(), 0);
    EXPECT_TRUE (bar.analyser.barRing.hasBeenCleared());
    EXPECT_TRUE (wasAnalysed (history, 5));
}

TEST (SpectralHistory, FindsThePlayPositionInTheBarOfAnyMetre)
{
    const std::tuple<double, int, int> cases[] = {
        { 4.0, 4, 0 }, // exactly one bar is the bar's start
        { 3.99, 4, 127 },
        { 1.0, 1, 64 },  // 1/4 counts as two beats
        { 10.0, 32, 64 } // 32/4 as twenty
    };

    RecordedBar bar;
    FFT_History history { bar.analyser };

    for (auto [ppq, numerator, expected] : cases)
    {
        moveTransportTo (ppq, true, numerator);
        EXPECT_EQ (history.getTargetFrame(), expected) << ppq << " " << numerator;
    }
}

TEST (SpectralHistory, LeavesAWaitWhenTheTransportStops)
{
    RecordedBar bar;
    FFT_History history { bar.analyser };
    ProcessorRig::dispatchPendingMessages();

    // Frames 0 to 8 have been recorded, frame 9 has not: the thread analyses up to it and waits.
    moveTransportTo (2.0);
    bar.analyser.ringWritePos = 10000;
    history.startThread();
    ASSERT_TRUE (waitFor ([&] { return history.getCurrentFrame() == 9; }));

    moveTransportTo (2.0, false);
    EXPECT_TRUE (waitFor (
        [&]
        {
            const juce::SpinLock::ScopedLockType sl (bar.analyser.barRingLock); // the frame thread clears under it
            return history.getCurrentFrame() == 0 && bar.analyser.barRing.hasBeenCleared();
        }));
}

TEST (SpectralHistory, ResizesItsFramesWhenTheAnalyserLengthChanges)
{
    RecordedBar bar;
    FFT_History history { bar.analyser };
    ProcessorRig::dispatchPendingMessages();
    history.startThread();

    const auto frameLength = [&]
    {
        const juce::ScopedLock sl (history.getListLock());
        return (int) history.getFrame (77)->spectrum.size();
    };

    EXPECT_TRUE (waitFor ([&] { return frameLength() == 4096; }));
    bar.analyser.setFFTSize (2048);
    EXPECT_TRUE (waitFor ([&] { return frameLength() == 2048; }));
    EXPECT_TRUE (history.isThreadRunning());
}
