/*
 * Checks the constants and folder paths that the rest of the program builds on: the mel-scaled
 * frequency range and its two conversion functions, the on/off range, the file type lists and the
 * content folders. The frequency tests compare with a tolerance because the conversions go through
 * logarithms and powers. The folder test reads HOME and TARNWICK_COMMON_CONTENT, so its result
 * depends on the environment it runs in.
 */
#include "core/shared/ProgramConstants.h"

#include <gtest/gtest.h>

namespace tarnwick
{

TEST (ProgramConstants, MelRangePutsTwentyHertzEightHundredAndTwentyKilohertzAtItsEndsAndCentre)
{
    // With mel = 2595 * log10 (1 + hz / 700), 800 Hz lies about 0.2185 of the way from 20 Hz to 20
    // kHz. The skew is the power that brings this to one half: ln 0.5 / ln 0.2185 is about 0.4558.
    EXPECT_NEAR (spectrumMelSkew, 0.455771, 1e-5);

    for (const auto& [proportion, hz] : { std::pair { 0.0f, 20.0f }, { 0.5f, 800.0f }, { 1.0f, 20000.0f } })
    {
        EXPECT_NEAR (spectrumMelRange.convertFrom0to1 (proportion), hz, hz * 0.001) << proportion;
        EXPECT_NEAR (spectrumMelRange.convertTo0to1 (hz), proportion, 1e-5) << hz;
    }
}

TEST (ProgramConstants, MelConversionsAreInversesAndClampOutsideTheRange)
{
    // The first two arguments are zero and the results still span 20 Hz to 20 kHz, so the range
    // does not come from them.
    for (const float hz : { 20.0f, 55.0f, 440.0f, 1000.0f, 5000.0f, 12345.0f, 20000.0f })
        EXPECT_NEAR (convertSpectrumFullRange_Mel (0, 0, convertSpectrumNormalized_Mel (0, 0, hz)), hz, hz * 1e-4)
            << hz;

    EXPECT_NEAR (convertSpectrumFullRange_Mel (0, 0, -0.5f), 20.0f, 0.02f);
    EXPECT_NEAR (convertSpectrumFullRange_Mel (0, 0, 1.5f), 20000.0f, 20.0f);

    // Compared exactly, since a clamped frequency gives precisely 0 or 1. Zero and negative values
    // matter because a logarithm could otherwise yield something that is not a number.
    for (const auto& [hz, proportion] :
         { std::pair { 5.0f, 0.0f }, { 0.0f, 0.0f }, { -1000.0f, 0.0f }, { 30000.0f, 1.0f } })
        EXPECT_EQ (convertSpectrumNormalized_Mel (0, 0, hz), proportion) << hz;
}

TEST (ProgramConstants, ButtonRangeSnapsToOffOrOn)
{
    for (const auto& [value, snapped] : { std::pair { 0.0f, 0.0f }, { 0.49f, 0.0f }, { 0.5f, 1.0f }, { 0.9f, 1.0f } })
        EXPECT_EQ (buttonRange.snapToLegalValue (value), snapped) << value;

    // Converting does not snap: 0.25 passes through, and only snapToLegalValue rounds it to off or
    // on.
    EXPECT_FLOAT_EQ (buttonRange.convertFrom0to1 (0.25f), 0.25f);
}

TEST (ProgramConstants, ListsFileTypesInOrder)
{
    EXPECT_EQ (audioFileExtensions.joinIntoString (" "), ".wav .aif .aiff .flac .mp3");
    EXPECT_EQ (imageFileExtensions.joinIntoString (" "), ".jpg .jpeg .png");
    EXPECT_EQ (makerWord, "Bellmoor");
}

TEST (ProgramConstants, KeepsContentUnderTheApplicationDataFolders)
{
    const auto home = juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
    const auto user = home.getChildFile (".config/Application Support/Bellmoor Software");

    EXPECT_EQ (userContentFolder(), user);
    // Tests move the shared root beside their home; without the variable it lies under /opt.
    const auto chosen = juce::SystemStats::getEnvironmentVariable ("TARNWICK_COMMON_CONTENT", {});
    EXPECT_EQ (commonContentFolder(),
               chosen.isNotEmpty() ? juce::File (chosen) : juce::File ("/opt/Application Support/Bellmoor Software"));
    // Stricter than the check before it: the variable has to be set and to name the folder
    // "common" inside HOME.
    EXPECT_EQ (commonContentFolder(), home.getChildFile ("common"));

    const std::pair<const juce::File&, juce::String> subfolders[] = {
        { userDownloadsFolder(), "Downloads" }, { userMediaFolder(), "Downloads/API/Media" },
        { userPresetsFolder(), "Presets" },     { userSampleBanksFolder(), "SampleBanks" },
        { userLayoutsFolder(), "Layouts" },     { userLibraryFolder(), "Library" },
        { userMidiMapsFolder(), "Midi Maps" },  { userSettingsFolder(), "Settings" },
        { userTestsFolder(), "Tests" },         { userUpdatesFolder(), "Updates" },
    };

    for (const auto& [folder, path] : subfolders)
        EXPECT_EQ (folder, user.getChildFile (path)) << path;

    EXPECT_EQ (commonDownloadsFolder(), commonContentFolder().getChildFile ("Downloads"));
    EXPECT_EQ (commonPresetsFolder(), commonContentFolder().getChildFile ("Presets"));
    EXPECT_EQ (commonSampleBanksFolder(), commonContentFolder().getChildFile ("SampleBanks"));
}

} // namespace tarnwick
