/*
 * Checks a convolution effect with impulse responses made of single spikes, so that the output
 * shows when each echo comes and how loud it is. writeSpikes puts the WAV files on disk; a direct
 * call, a restored state or a finished download then names one to the effect. The response is read
 * on another thread, so waitForResponse has to succeed before the echoes are measured. Other cases
 * cover files that are refused or ignored, uploads, the dry path and not-a-number input.
 */
#include "effects/time/RookvaleProcessor.h"

#include "MadeEffect.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/platform/Folders.h"
#include "core/service/API_Adaptor.h"
#include "support/StandInService.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
constexpr double rate = 48000.0;

/** A mono WAV of spikes of the given heights at the given times. */
juce::File writeSpikes (const juce::File& file, std::vector<std::pair<double, float>> spikes, double seconds = 0.3)
{
    file.getParentDirectory().createDirectory();
    // A juce::FileOutputStream appends to a file that exists, so a WAV left by an earlier run has
    // to go first.
    file.deleteFile();
    // With seconds at 0 this holds no samples and the result is a WAV without audio, which the
    // refusal test uses.
    juce::AudioBuffer<float> samples (1, (int) (seconds * rate));
    samples.clear();

    for (auto [at, height] : spikes)
        samples.setSample (0, (int) std::llround (at * rate), height);

    juce::WavAudioFormat wav;
    // The writer owns the stream and completes the WAV header when it is destroyed on return, so
    // the caller gets a finished file.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 24, {}, 0));
    writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    return file;
}

juce::File scratchFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("rookvale-test");
}

std::unique_ptr<RookvaleProcessor> makeRookvale()
{
    auto reverb = makeEffect<RookvaleProcessor> (InternalPluginType::rookvale);
    reverb->mix.setPlainValue (100.0f);
    return reverb;
}

/** Renders until the convolution has taken a response of that many samples, which it reads on a thread of
    its own. */
bool waitForResponse (ProcessorRig& rig, RookvaleProcessor& reverb, int expectedSize)
{
    // Gives up after 500 rounds, at least a second of waiting in the message loop. The size is
    // looked at before rendering, so a response already in place costs no block.
    for (int i = 0; i < 500; ++i)
    {
        if (reverb.convolution.getCurrentIRSize() == expectedSize)
            return true;

        rig.renderSamples (rig.getBlockSize());
        ProcessorRig::runMessageLoop (std::chrono::milliseconds (2));
    }

    return false;
}

struct Arrival
{
    double ms;
    double levelDb;
};

/** The strongest sample in a window, in ms after the impulse at 0.5 s, and its level. */
Arrival strongestBetween (const Signal& out, double fromMs, double toMs)
{
    const int impulse = (int) (0.5 * rate);
    // If nothing in the window is louder than silenceDb, this comes back as it is, and its 0 ms
    // fails the caller's check on the time.
    Arrival best { 0.0, silenceDb };

    // The end is exclusive: 30 to 100 ms covers samples 25440 to 28799 of the left channel. Of
    // equal peaks the earliest wins.
    for (int i = impulse + (int) (fromMs * rate / 1000.0); i < impulse + (int) (toMs * rate / 1000.0); ++i)
        if (const double level = toDb (std::abs (out.buffer.getSample (0, i))); level > best.levelDb)
            best = { (i - impulse) * 1000.0 / rate, level };

    return best;
}

// Expects a pre-delay of 50 ms and a second spike 100 ms after the first at half its height, which
// is 20 * log10 (0.5) = -6 dB. Comparing the two levels keeps the effect's overall gain out of it.
// A failed ASSERT ends this helper but not the test that called it.
void expectTwoArrivals (RookvaleProcessor& reverb, ProcessorRig& rig, int responseSize)
{
    ASSERT_TRUE (waitForResponse (rig, reverb, responseSize));
    // Set after the wait, which renders an unknown number of blocks and would otherwise use up
    // part of the signal.
    rig.setInput (impulseAt (0.5, 1.0, 0.01f, rate)); // -40 dB
    const auto out = rig.render (Seconds (1.0));

    const auto first = strongestBetween (out, 30.0, 100.0), second = strongestBetween (out, 120.0, 200.0);
    EXPECT_NEAR (first.ms, 50.0, 1.0);
    EXPECT_NEAR (second.ms, 150.0, 1.0);
    EXPECT_NEAR (first.levelDb - second.levelDb, 6.0, 0.5);
}
} // namespace

TEST (Rookvale, PlaysTheSpikesOfItsResponseAfterThePreDelayAndAgainWhenRestored)
{
    SharedRate shared { rate };
    // The file is 14400 samples long with its last spike at index 4800, so 4801 samples remain
    // once the silent end is cut.
    const auto file = writeSpikes (scratchFolder().getChildFile ("spikes.wav"), { { 0.0, 1.0f }, { 0.1, 0.5f } });

    auto reverb = makeRookvale();
    ASSERT_NE (reverb, nullptr);
    EXPECT_EQ (reverb->getName(), "Rookvale");
    ASSERT_EQ (reverb->getNumParams(), 8);
    EXPECT_EQ (reverb->push.getName (20), "Push");
    // These compare the value objects themselves, not their numbers: Push and the compressor's
    // pre-gain are one value, as are Out and the output node's volume, so a change to either shows
    // in both.
    EXPECT_EQ (reverb->push.getValueObject(), reverb->compressor.preGain.getValueObject());
    EXPECT_EQ (reverb->out.getValueObject(), reverb->outputNode.volume.getValueObject());

    reverb->preDelayMs.setPlainValue (50.0f);
    ProcessorRig rig { *reverb, rate, 512 };
    ASSERT_TRUE (reverb->setImpulseResponseFile (file));
    // Trimmed of its silent end: the response ends with the second spike.
    const int responseSize = (int) (0.1 * rate) + 1;
    expectTwoArrivals (*reverb, rig, responseSize);

    const auto saved = reverb->createStateTree (false);
    EXPECT_EQ (saved["convFile"].toString(), file.getFullPathName());

    // The state is applied before this effect has a rig, while the first effect had its rig before
    // the file, so both orders are covered.
    auto restored = makeRookvale();
    applyState (*restored, saved);
    ProcessorRig restoredRig { *restored, rate, 512 };
    expectTwoArrivals (*restored, restoredRig, responseSize);
}

TEST (Rookvale, AFileThatIsNoResponseIsRefusedAndThePresentOneKeepsSounding)
{
    SharedRate shared { rate };
    // A single spike at the start is trimmed to one sample, so a size of 1 later shows that this
    // response is still the one in use.
    const auto good = writeSpikes (scratchFolder().getChildFile ("good.wav"), { { 0.0, 1.0f } });
    const auto text = scratchFolder().getChildFile ("notes.wav");
    // The name ends in .wav, so the refusal has to come from the content.
    text.replaceWithText ("not audio at all");
    const auto empty = writeSpikes (scratchFolder().getChildFile ("empty.wav"), {}, 0.0);

    auto reverb = makeRookvale();
    ProcessorRig rig { *reverb, rate, 512 };
    ASSERT_TRUE (reverb->setImpulseResponseFile (good));
    ASSERT_TRUE (waitForResponse (rig, *reverb, 1));

    for (const auto& refused : { text, empty, scratchFolder().getChildFile ("missing.wav"), scratchFolder() })
    {
        EXPECT_FALSE (reverb->setImpulseResponseFile (refused)) << refused.getFullPathName();
        EXPECT_EQ (reverb->convolution.impulseResponsePath, good.getFullPathName());
    }

    // Eight more blocks give a response taken by mistake the time to replace the good one.
    rig.renderSamples (4096);
    EXPECT_EQ (reverb->convolution.getCurrentIRSize(), 1);
    EXPECT_EQ (reverb->createStateTree (false)["convFile"].toString(), good.getFullPathName());
}

TEST (Rookvale, AStateNamingAFileElsewhereNeitherLoadsNorUploadsIt)
{
    SharedRate shared { rate };
    StandInService service;
    // Both files have the same content, so only their location can decide which one is taken.
    const auto privateFile = writeSpikes (scratchFolder().getChildFile ("private.wav"), { { 0.0, 1.0f } });
    const auto inside = writeSpikes (userMediaFolder().getChildFile ("1/Rookvale/inside.wav"), { { 0.0, 1.0f } });

    // A downloaded preset's state, as it reaches the reverb: only the file inside the content folders is read.
    for (const auto& [named, taken] : { std::pair { privateFile, false }, std::pair { inside, true } })
    {
        auto reverb = makeRookvale();
        // With a user present, a missing upload in the first round can only be due to the file.
        API_Adaptor::userData.setProperty ("id", 21, nullptr); // uploads need somebody logged in
        auto state = reverb->createStateTree (false);
        state.setProperty ("convFile", named.getFullPathName(), nullptr);
        applyState (*reverb, state);
        EXPECT_EQ (reverb->convolution.impulseResponsePath, taken ? named.getFullPathName() : juce::String())
            << named.getFullPathName();

        // The count below must cover this upload alone.
        service.clearRequests();
        reverb->uploadUserAsset();
        EXPECT_EQ (service.countRequests ("/clip/upload_audio/"), taken ? 1 : 0);
        // userData outlives the effect, so the id is removed before it can reach the next round or
        // another test.
        API_Adaptor::userData.removeProperty ("id", nullptr);
    }
}

TEST (Rookvale, TheAssetThatFinishesDownloadingIsLoaded)
{
    SharedRate shared { rate };
    auto reverb = makeRookvale();
    reverb->getMetaTree()
        .getOrCreateChildWithName ("asset", nullptr)
        .setProperty ("download_link", "https://example.invalid/API/Media/1/Rookvale/Harrow_Underpass.wav", nullptr);
    const juce::File local (reverb->getAssetFile());
    ASSERT_TRUE (local.isAChildOf (userDownloadsFolder()));

    ProcessorRig rig { *reverb, rate, 512 };
    // Stands in for the download itself, at the very path the effect worked out from the link.
    writeSpikes (local, { { 0.0, 1.0f }, { 0.05, 0.5f } });

    // This response names a file that exists and holds a usable spike, but it is not the effect's
    // own asset, so nothing may be loaded.
    APIResponse other;
    other.text = writeSpikes (scratchFolder().getChildFile ("other.wav"), { { 0.0, 1.0f } }).getFullPathName();
    reverb->handleDownloadResponse (other);
    EXPECT_TRUE (reverb->convolution.impulseResponsePath.isEmpty());

    APIResponse arrived;
    arrived.text = local.getFullPathName();
    reverb->handleDownloadResponse (arrived);
    EXPECT_EQ (reverb->convolution.impulseResponsePath, local.getFullPathName());
    EXPECT_TRUE (waitForResponse (rig, *reverb, (int) (0.05 * rate) + 1));
}

TEST (Rookvale, ASavedStateCancelsTheWaitForTheDefaultPreset)
{
    SharedRate shared { rate };
    auto reverb = makeRookvale();
    EXPECT_EQ (reverb->pendingPresetName, "Harrow Underpass"); // offline: it never arrives
    applyState (*reverb, makeRookvale()->createStateTree (false));
    EXPECT_TRUE (reverb->pendingPresetName.isEmpty());
}

TEST (Rookvale, MixAndNotANumber)
{
    SharedRate shared { rate };
    auto reverb = makeRookvale();
    // The spike sits 480 samples in, yet a size of 1 is expected: silence before the first spike
    // is trimmed as well.
    reverb->setImpulseResponseFile (writeSpikes (scratchFolder().getChildFile ("tail.wav"), { { 0.01, 1.0f } }));
    ProcessorRig rig { *reverb, rate, 512 };
    ASSERT_TRUE (waitForResponse (rig, *reverb, 1));

    // At Mix 0 the output is the dry input, at the Out gain applied twice.
    reverb->mix.setPlainValue (0.0f);
    reverb->out.setPlainValue (-6.0f);
    const auto input = Signal::sine (300.0, 0.25, 1.0, rate, 2);
    rig.setInput (input);
    EXPECT_NEAR (rmsDb (rig.render (Seconds (1.0)).section (0.5)) - rmsDb (input), -12.0, 0.1);

    // Not-a-number in the input silences the block instead of reaching the host.
    reverb->mix.setPlainValue (100.0f);
    auto poisoned = input;
    poisoned.buffer.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    rig.setInput (poisoned);
    // 2400 samples reach well past the first block of 512, which holds the bad sample, so later
    // blocks must be finite too.
    EXPECT_TRUE (isFinite (rig.render (Seconds (0.05))));
}
