#include "browser/panels/UpdatePanel.h"
#include "browser/BrowserFixture.h"

namespace tarnwick::test
{
namespace
{
juce::var productRows (const juce::String& ownVersion, int count)
{
    juce::Array<juce::var> rows;

    for (int i = 0; i < count; ++i)
    {
        auto* row = new juce::DynamicObject();
        row->setProperty ("product", i == 0 ? getProductName() : "Product " + juce::String (i));
        row->setProperty ("version", i == 0 ? ownVersion : juce::String ("1.50"));
        row->setProperty ("download", "https://example.org/dl/Setup" + juce::String (i) + ".exe");
        rows.add (juce::var (row));
    }

    return rows;
}
} // namespace

TEST_F (BrowserTest, TwentyFiveProductsGrowThePanelAndTheRunningProductIsAlwaysInstalled)
{
    StandInService service;
    service.setVersions (productRows ("9.09", 25));

    UpdatePanel panel (shared->getUserData());
    ASSERT_TRUE (waitUntil ([&] { return panel.getNumRows() == 25; }));

    for (int i = 0; i < 25; ++i)
        EXPECT_EQ (panel.getStateButton (i)->getY(), 34 + 22 * i) << i;

    EXPECT_EQ (panel.getHeight(), 629);
    EXPECT_EQ (panel.getStateButton (0)->getButtonText(), "Up To Date");
    EXPECT_FALSE (panel.getStateButton (0)->isEnabled());
    EXPECT_EQ (panel.getStateButton (1)->getButtonText(), "Download");

    // A login replaces the user data; the running product still counts as installed at its own version.
    service.setVersions (productRows ("9.10", 3));
    shared->clearUserData();
    logIn (5, "ann@example.org");
    UpdatePanel after (shared->getUserData());
    ASSERT_TRUE (waitUntil ([&] { return after.getNumRows() == 3; }));
    EXPECT_EQ (after.getStateButton (0)->getButtonText(), "Get Update");
    EXPECT_TRUE (after.getStateButton (0)->isEnabled());
    EXPECT_FLOAT_EQ (after.getInstalledVersion (getProductName()), 9.09f);
    EXPECT_EQ (after.getHeight(), 550);
}

TEST_F (BrowserTest, AnInstallerIsOnlyAPlainNameInUpdatesAndNoFolderIsDeleted)
{
    const auto updates = userUpdatesFolder();
    updates.getChildFile ("kept/inside.txt").create();
    userContentFolder().getChildFile ("Presets/mine.fx").create();

    const struct
    {
        const char* address;
        const char* file;
    } cases[] { { "https://example.org/dl/Setup.exe", "Setup.exe" },
                { "https://example.org/dl/My%20Setup.exe?x=1", "My Setup.exe" },
                { "https://example.org/dl/..", "" },
                { "https://example.org/dl/%2E%2E", "" },
                { "https://example.org/", "" },
                { "https://example.org/dl/..%2F..%2FPresets", "Presets" } };

    for (const auto& c : cases)
    {
        const auto file = getInstallerFile (juce::URL (c.address));
        EXPECT_EQ (file.getFullPathName(),
                   *c.file == 0 ? juce::String() : updates.getChildFile (c.file).getFullPathName())
            << c.address;
    }

    EXPECT_EQ (getInstallerFile (juce::URL ("https://example.org/dl/kept")), updates.getChildFile ("kept"));
    EXPECT_TRUE (updates.getChildFile ("kept/inside.txt").existsAsFile());
    EXPECT_TRUE (userContentFolder().getChildFile ("Presets/mine.fx").existsAsFile());
}

TEST_F (BrowserTest, OpeningThePanelRemovesInstallersOlderThanThreeDays)
{
    const auto updates = userUpdatesFolder();
    const auto old = updates.getChildFile ("sub/old.exe"), recent = updates.getChildFile ("sub/recent.exe"),
               other = updates.getChildFile ("sub/notes.txt");

    for (const auto& [file, days] : { std::pair { old, 4 }, std::pair { recent, 2 }, std::pair { other, 9 } })
    {
        file.create();
        file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (days));
    }

    UpdatePanel panel (shared->getUserData());
    EXPECT_FALSE (old.exists());
    EXPECT_TRUE (recent.exists());
    EXPECT_TRUE (other.exists());
}

} // namespace tarnwick::test
