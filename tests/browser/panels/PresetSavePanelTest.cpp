#include "browser/panels/PresetSavePanel.h"
#include "browser/BrowserFixture.h"
#include "browser/search/PresetBrowserLayout.h"

namespace tarnwick::test
{

TEST_F (BrowserTest, SavingNeedsANameAndSharesTheFileAsItWasSaved)
{
    StandInService service;
    logIn (21, "ann@example.org");
    BrowsedProcessor processor;
    // The preset loaded before: its file is not the one saved under a new name.
    processor.getMetaTree().setProperty ("name", "Lead", nullptr);
    processor.getMetaTree().setProperty ("path", "/home/ann/presets/Lead.fx", nullptr);
    processor.getMetaTree().setProperty ("file", "User/Lead.fx", nullptr);
    PresetSavePanel panel (&processor);
    panel.setSize (300, 420);
    panel.setVisible (true);
    EXPECT_TRUE (panel.saveButton.isEnabled());

    for (const auto* name : { "name", "", ":?*" })
    {
        panel.nameEditor.setText (name, false);
        EXPECT_FALSE (panel.save()) << name;
        EXPECT_TRUE (shownMessages().contains ("You must name the preset")) << name;
        EXPECT_TRUE (panel.isVisible());
        closeMessages();
    }

    panel.nameEditor.setText ("My: Pad?", false);
    ASSERT_TRUE (panel.save());
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (processor.getMetaTree()["name"].toString(), "My Pad");
    EXPECT_EQ (processor.getMetaTree()["preset_name"].toString(), "My Pad");

    // The file is read when the upload is queued: whatever happens to it afterwards, its bytes go out.
    const juce::File saved (findUserPresetFile (processor.getName(), "My Pad"));
    const auto content = saved.loadFileAsString();
    saved.deleteFile();
    ASSERT_TRUE (waitUntil ([&] { return service.countRequests ("/presets/upload_preset/") == 1; }));
    EXPECT_EQ (service.requestsTo ("/presets/upload_preset/")[0].files.at ("preset_file").toString(), content);
    EXPECT_TRUE (content.contains ("My Pad"));
    EXPECT_EQ (processor.assetUploads, 1);

    const auto fields = service.requestsTo ("/presets/upload_preset/")[0].fields;
    EXPECT_FALSE (fields.getAllValues().contains ("/home/ann/presets/Lead.fx"));
    EXPECT_FALSE (fields.getAllValues().contains ("User/Lead.fx"));
    EXPECT_FALSE (content.contains ("Lead.fx"));
}

TEST_F (BrowserTest, AFailedSaveStaysOpenAndUploadsNothingAndLoggedOutUsersCannotSave)
{
    StandInService service;
    logIn (21, "ann@example.org");
    BrowsedProcessor processor;

    // A file where the pack folder should be: the preset cannot be written.
    getUserPresetFolder (processor.getName()).getChildFile ("User").create();

    PresetSavePanel panel (&processor);
    panel.setVisible (true);
    panel.nameEditor.setText ("Blocked", false);
    EXPECT_FALSE (panel.save());
    EXPECT_TRUE (panel.isVisible());
    turn (300);
    EXPECT_EQ (service.countRequests ("/presets/upload_preset/"), 0);
    EXPECT_EQ (processor.assetUploads, 0) << "not even the preset's own recording goes out";

    shared->clearUserData();
    panel.resized();
    EXPECT_FALSE (panel.saveButton.isEnabled());
}

// The service keeps the typed name; the preset scan files it under its display form. The browser lists
// the saved preset once, by either name.
TEST_F (BrowserTest, ASavedPresetIsListedOnceInTheBrowser)
{
    StandInService service;
    logIn (21, "ann@example.org");
    BrowsedProcessor processor;
    PresetSavePanel save (&processor);
    save.setVisible (true);
    save.nameEditor.setText ("My WalkPad", false);
    ASSERT_TRUE (save.save());
    ASSERT_TRUE (waitUntil ([&] { return service.countRequests ("/presets/upload_preset/") == 1; }));

    PresetBrowserLayout browser (&processor);
    auto& search = browser.getSearchLayout();
    const auto all = [&search]
    {
        return search.getResults()
            .getChildWithName ("packs")
            .getChildWithProperty ("name", "All")
            .getChildWithName ("presets");
    };
    ASSERT_TRUE (waitUntil (
        [&]
        {
            return service.countRequests ("/presets/get_presets/") > 0 && ! search.isLocalSearchRunning()
                   && ! libraryClient().isThreadRunning() && libraryClient().getNumQueuedRequests() == 0
                   && all().getNumChildren() > 0;
        }));
    turn (300);

    juce::StringArray names;

    for (const auto& item : all())
        names.add (item["name"].toString());

    EXPECT_EQ (names.size(), 1) << names.joinIntoString (", ");
    EXPECT_EQ (search.getColumns().getItemColumn().rows.size(), 1);
}

TEST_F (BrowserTest, TheBrowserAndTheSavePanelCloseWhenTheirProcessorGoes)
{
    auto processor = std::make_unique<BrowsedProcessor>();
    PresetSavePanel save (processor.get());
    PresetBrowserLayout browser (processor.get());
    save.setVisible (true);
    EXPECT_TRUE (browser.isVisible());

    processor.reset();
    EXPECT_TRUE (waitUntil ([&] { return ! save.isVisible() && ! browser.isVisible(); }));
    EXPECT_FALSE (save.save());
}

} // namespace tarnwick::test
