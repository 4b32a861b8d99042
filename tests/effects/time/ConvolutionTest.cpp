/*
 * Checks a convolution effect from finding its impulse response file to the samples it puts out.
 * Small WAV files of clicks are written first, then loaded directly or through a state tree, or
 * fetched from a StandInService. A new response takes effect some time after the load call
 * returns, so the tests keep blocks or the message loop running until the size or path changes,
 * with a limit on the wait. File positions are chosen so that the expected sizes and delays can be
 * worked out by hand.
 */
#include "effects/time/ConvolutionProcessor.h"

#include "MadeEffect.h"
#include "core/platform/Folders.h"
#include "support/StandInService.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
juce::File writeClick (const juce::File& file, double rate, double atSeconds)
{
    file.getParentDirectory().createDirectory();
    // A FileOutputStream opens an existing file at its end, so a file left from an earlier run
    // would be appended to.
    file.deleteFile();
    // Leaves 10 ms of silence after the second click. At 48000 Hz and 0.1 s the click sits at
    // sample 4800 of about 5280, which lets a test see whether the tail is trimmed.
    juce::AudioBuffer<float> samples (1, (int) (rate * (atSeconds + 0.01)));
    samples.clear();
    samples.setSample (0, 0, 1.0f);
    samples.setSample (0, (int) (rate * atSeconds), 0.5f);
    juce::WavAudioFormat wav;
    // The writer owns the stream and completes the WAV header when destroyed, which happens as
    // this function returns, before a caller reads the file.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    return file;
}

juce::ValueTree stateWith (const juce::String& file, const juce::String& presetName = {})
{
    juce::ValueTree tree ("ImpulseTester");
    tree.setProperty ("file", file, nullptr);

    // The property is left out when no name is given, so a state without a preset name can be
    // tested too.
    if (presetName.isNotEmpty())
        tree.setProperty ("preset_name", presetName, nullptr);

    return tree;
}

/** Prepares and runs blocks until the convolution holds a response other than the one before; its size. */
int settledSize (ConvolutionProcessor& convolution, double rate, int blockSize, int previousSize)
{
    convolution.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    // Gives up after 500 rounds of 2 ms. The old size is then returned and the caller's
    // expectation fails. The change is seen by size alone, so the new response must differ in
    // length from the previous one.
    for (int i = 0; i < 500 && convolution.getCurrentIRSize() == previousSize; ++i)
    {
        block.clear();
        convolution.processBlock (block, midi);
        ProcessorRig::runMessageLoop (std::chrono::milliseconds (2));
    }

    return convolution.getCurrentIRSize();
}
} // namespace

TEST (Convolution, FindsTheStatesFileAbsoluteOrInTheMediaFolder)
{
    // Two folders below the media folder, so a bare file name is found only if the search goes
    // down into subfolders.
    const auto media = userMediaFolder().getChildFile ("1").getChildFile ("Rookvale");
    const auto inMedia = writeClick (media.getChildFile ("Hall.wav"), 48000.0, 0.01);
    // The preset is called "Harrow Underpass" with a space, while its file has an underscore in
    // that place.
    const auto byPreset = writeClick (media.getChildFile ("Harrow_Underpass.wav"), 48000.0, 0.01);
    const auto elsewhere =
        writeClick (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("x.wav"), 48000.0, 0.01);

    struct Case
    {
        juce::String file, presetName;
        juce::File expected;
    };

    for (const auto& c : { Case { elsewhere.getFullPathName(), {}, elsewhere },           // written with slashes
                           Case { "Hall.wav", {}, inMedia },                              // a name in the media folder
                           Case { "gone.wav", "Harrow Underpass", byPreset },             // else the preset's name
                           Case { "../../../../x.wav", "", media.getChildFile (".wav") }, // never leads outside
                           Case { "", "Harrow Underpass", juce::File() } })
        EXPECT_EQ (ConvolutionProcessor::findStateFile (stateWith (c.file, c.presetName)).getFullPathName(),
                   c.expected.getFullPathName())
            << c.file;
}

TEST (Convolution, ReloadsAtANewRateReportsABlockOfLatencyAndForgetsOnReset)
{
    SharedRate shared { 48000.0 };
    const auto file = writeClick (userMediaFolder().getChildFile ("1/Rookvale/ir.wav"), 48000.0, 0.1);
    ConvolutionProcessor convolution;
    EXPECT_EQ (convolution.getName(), "Impulse Tester");
    ASSERT_TRUE (convolution.loadImpulseResponse (file));
    // The second click is at index 4800, so 4801 samples reach up to it and the silence behind it
    // is not counted.
    EXPECT_EQ (settledSize (convolution, 48000.0, 512, 0), 4801);
    EXPECT_EQ (convolution.getLatencySamples(), 512);

    juce::ValueTree saved ("ImpulseTester");
    convolution.saveCustomState (saved);
    EXPECT_EQ (saved["file"].toString(), file.getFullPathName());

    // Read again for the new rate, where the same 100 ms spans twice the samples.
    {
        SharedRate doubled { 96000.0 };
        // 0.1 s at 96000 Hz is 9600 samples, plus one for the click itself. Resampling may move
        // the trimmed end slightly, hence the tolerance of 4. Passing 4801 makes the wait last
        // until the old response is replaced.
        EXPECT_NEAR (settledSize (convolution, 96000.0, 256, 4801), 9601, 4);
        EXPECT_EQ (convolution.getLatencySamples(), 256);
    }

    convolution.reset();
    // A separate tree, because saved already has the file property and is loaded again below.
    juce::ValueTree afterReset ("ImpulseTester");
    convolution.saveCustomState (afterReset);
    EXPECT_FALSE (afterReset.hasProperty ("file"));

    // A state loads its file again; a missing one leaves the path alone.
    convolution.loadCustomState (saved);
    EXPECT_EQ (convolution.impulseResponsePath, file.getFullPathName());
    convolution.loadCustomState (stateWith ("/no/such/file.wav"));
    EXPECT_EQ (convolution.impulseResponsePath, file.getFullPathName());

    // A state, a downloaded preset's say, that names an audio file elsewhere on this machine reads nothing.
    const auto elsewhere = writeClick (
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("private.wav"), 48000.0, 0.05);
    // The file exists and is a valid WAV, so its place is the reason it is not taken. The limit
    // belongs to loading a state: loadImpulseResponse accepts a file from the home folder in the
    // last test.
    convolution.loadCustomState (stateWith (elsewhere.getFullPathName()));
    EXPECT_EQ (convolution.impulseResponsePath, file.getFullPathName());
}

TEST (Convolution, AsksTheServiceForAClipItCannotFindAndTakesItsDownload)
{
    SharedRate shared { 48000.0 };
    // Declared before the convolution, so it is destroyed after it and outlives requests made from
    // there.
    StandInService service;
    const auto served = writeClick (
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("served.wav"), 48000.0, 0.02);
    juce::MemoryBlock bytes;
    served.loadFileAsData (bytes);
    const juce::String path ("/API/Media/1/Rookvale/Quarry_Hall.wav");
    service.addFile (path, bytes, "audio/wav");
    // The clip's title equals the preset name in the state below, which is what ties the request
    // to this download. The file name in that state matches nothing.
    service.addClip ({ 5, "Quarry Hall", service.addressOf (path) });

    ConvolutionProcessor convolution;
    convolution.loadCustomState (stateWith ("Not Here Yet.wav", "Quarry Hall"));

    // The part of the served path after Media is kept below the media folder.
    const auto expected = userMediaFolder().getChildFile ("1/Rookvale/Quarry_Hall.wav");

    // loadCustomState returns before the download is done, so the path stays empty at first. The
    // wait ends after 500 rounds of 10 ms.
    for (int i = 0; i < 500 && convolution.impulseResponsePath.isEmpty(); ++i)
        ProcessorRig::runMessageLoop (std::chrono::milliseconds (10));

    EXPECT_EQ (convolution.impulseResponsePath, expected.getFullPathName());
    EXPECT_TRUE (expected.existsAsFile());
}

TEST (Convolution, ALongResponseArrivesOnTimeAtEveryBlockLength)
{
    // Spikes far beyond the first partitions: each comes out at its own delay and height, whatever the blocks.
    constexpr double rate = 48000.0;
    // The heights differ and one is negative, so a spike that is swapped, doubled or inverted
    // shows up as an error.
    const std::pair<int, float> spikes[] = { { 0, 1.0f }, { 9000, 0.5f }, { 20000, 0.25f }, { 40000, -0.125f } };
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("spikes.wav");
    file.deleteFile();

    {
        juce::AudioBuffer<float> samples (1, 40100);
        samples.clear();

        for (const auto& [at, height] : spikes)
            samples.setSample (0, at, height);

        juce::WavAudioFormat wav;
        // Destroyed at the closing brace below, which completes the file before it is loaded.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    }

    SharedRate shared { rate };
    ConvolutionProcessor convolution;
    ProcessorRig rig (convolution, rate, 1024);
    ASSERT_TRUE (convolution.loadImpulseResponse (file));
    ASSERT_TRUE (waitUntil (
        [&]
        {
            // Blocks have to keep running while waiting for the response. Its size is 40001
            // because the last spike is at index 40000 and the 99 silent samples after it are
            // dropped.
            rig.renderSamples (1024);
            return convolution.getCurrentIRSize() == 40001;
        }));
    rig.renderSamples (48000); // past the crossfade from the previous response, and silent again

    rig.setInput (impulseAt (0.0, 1.0, 1.0f, rate));
    // Longer than the response, so the roughly 2000 samples after the last spike are checked for
    // silence as well.
    juce::AudioBuffer<float> heard (2, 42000);
    juce::MidiBuffer midi;
    // The five lengths add up to 2925, so block starts keep shifting against a grid of 1024, and
    // no block exceeds the 1024 the rig was prepared with.
    const int lengths[] = { 1024, 100, 1, 777, 1023 };

    for (int done = 0, k = 0; done < heard.getNumSamples(); ++k)
    {
        const int n = juce::jmin (lengths[k % 5], heard.getNumSamples() - done);
        juce::AudioBuffer<float> block (2, n);
        block.clear();
        rig.process (block, midi);

        for (int c = 0; c < 2; ++c)
            heard.copyFrom (c, done, block, c, 0, n);

        done += n;
    }

    for (int c = 0; c < 2; ++c)
    {
        // The first spike has height 1, so this sample is the overall gain, whatever it is. The
        // others are expected relative to it: half of it at 9000, minus an eighth at 40000.
        const float first = heard.getSample (c, 0);
        ASSERT_GT (std::abs (first), 0.01f);
        float strayest = 0.0f;

        for (int i = 0; i < heard.getNumSamples(); ++i)
        {
            float expected = 0.0f;

            for (const auto& [at, height] : spikes)
                if (i == at)
                    expected = first * height;

            // Covers the spikes and the gaps between them, so a stray echo counts as much as a
            // wrong height.
            strayest = juce::jmax (strayest, std::abs (heard.getSample (c, i) - expected));
        }

        EXPECT_LT (strayest, 1.0e-4f * std::abs (first)) << c;
    }
}
