#include "browser/search/SearchLayout.h"
#include "browser/BrowserFixture.h"
#include "browser/account/AccountUI.h"
#include "browser/search/PresetBrowserLayout.h"
#include "ui/style/WidgetRig.h"
#include "ui/windows/SettingsWindow.h"

#include <map>

namespace tarnwick::test
{
namespace
{
juce::ValueTree packNamed (const SearchLayout& panel, const juce::String& name)
{
    return panel.getResults().getChildWithName ("packs").getChildWithProperty ("name", name);
}

juce::ValueTree allItems (const SearchLayout& panel)
{
    return packNamed (panel, "All").getChildWithName ("presets");
}

bool settle (SearchLayout& panel, API_Adaptor& client)
{
    return waitUntil (
        [&]
        { return ! panel.isLocalSearchRunning() && ! client.isThreadRunning() && client.getNumQueuedRequests() == 0; });
}
} // namespace

TEST_F (BrowserTest, ThirtyPagesOfResultsFetchTwentyOnceEachAndEveryNewSearchStartsAtPageOne)
{
    StandInService service;
    service.setPresetPageSize (20);

    for (int i = 1; i <= 600; ++i)
        service.addPreset ({ i, "Preset " + juce::String (i), "Preset Tester", 1, "Big Pack" });

    BrowsedProcessor processor;
    SearchLayout panel (&processor);
    ASSERT_TRUE (
        waitUntil ([&] { return allItems (panel).getNumChildren() == 400 && settle (panel, libraryClient()); }));
    turn (300);

    std::map<int, int> asked;

    for (const auto& request : service.requestsTo ("/presets/get_presets/"))
        ++asked[request.fields["page"].getIntValue()];

    EXPECT_EQ (asked.size(), 20u);

    for (int page = 1; page <= 20; ++page)
        EXPECT_EQ (asked[page], 1) << "page " << page;

    EXPECT_EQ (allItems (panel).getNumChildren(), 400);

    // Typing, and then clearing the text, each search from the first page, outside any pack.
    for (const auto* text : { "Preset 5", "search" })
    {
        service.clearRequests();
        panel.getSearchBox().setText (text, juce::sendNotificationSync);
        ASSERT_TRUE (waitUntil ([&] { return service.countRequests ("/presets/get_presets/") > 0; }));
        const auto first = service.requestsTo ("/presets/get_presets/").front();
        EXPECT_EQ (first.fields["page"], "1") << text;
        EXPECT_FALSE (first.fields.containsKey ("pack_id")) << text;
        settle (panel, libraryClient());
    }

    EXPECT_FALSE (service.requestsTo ("/presets/get_presets/").front().fields.containsKey ("search"));
}

TEST_F (BrowserTest, ScrollingAndPaintingFourHundredResultsAsksTheServiceNothing)
{
    StandInService service;
    service.setPresetPageSize (20);

    for (int i = 1; i <= 400; ++i)
        service.addPreset ({ i,
                             "Preset " + juce::String (i),
                             "Preset Tester",
                             1 + i % 3,
                             "Pack " + juce::String (i % 3),
                             {},
                             -1,
                             0.99 });

    BrowsedProcessor processor;
    SearchLayout panel (&processor);

    for (const int width : { 1000, 300 }) // the table, then the pack and item columns
    {
        panel.setSize (width, 500);
        ASSERT_TRUE (
            waitUntil ([&] { return allItems (panel).getNumChildren() == 400 && settle (panel, libraryClient()); }));
        turn (200);
        service.clearRequests();

        auto& viewport =
            width > 500 ? *panel.getTable().getListBox().getViewport() : panel.getColumns().getItemViewport();
        juce::Component& list = width > 500 ? static_cast<juce::Component&> (panel.getTable()) : panel.getColumns();
        const int end = viewport.getViewedComponent()->getHeight() - viewport.getHeight() - 100;
        ASSERT_GT (end, 5000) << width; // the rows of all 400 results are there to scroll through

        for (int y = 0; y < end; y += 37)
        {
            viewport.setViewPosition (0, y);
            list.createComponentSnapshot (list.getLocalBounds());
        }

        turn (200);
        EXPECT_EQ (service.countRequests(), 0) << width;
    }
}

TEST_F (BrowserTest, APanelTakesOnlyTheRepliesToItsOwnRequests)
{
    StandInService service;
    BrowsedProcessor synth ("Tarnwick Synth");

    int id = 1;

    for (const auto* name : { "Warm Pad", "Cold Pad", "Bass One", "Bass Two", "Lead One", "Lead Two" })
        service.addPreset ({ id++, name, synth.getName(), 3, "Mixed" });

    service.addPack ({ 3, "Mixed", synth.getName() });

    // The browser shows what "Pad" finds; it asks for the pack it files them in, and takes what comes back.
    // A clip panel beside it takes none of that.
    BrowsedProcessor sampler ("Sample Player");
    SearchLayout clips (&sampler);
    SearchLayout browser (&synth);
    browser.setSize (300, 600);
    settle (browser, libraryClient());
    browser.getSearchBox().setText ("Pad", juce::sendNotificationSync);
    ASSERT_TRUE (
        waitUntil ([&] { return allItems (browser).getNumChildren() == 2 && settle (browser, libraryClient()); }));
    EXPECT_TRUE (waitUntil ([&] { return (int) packNamed (browser, "Mixed").getProperty ("id", -1) == 3; }));
    EXPECT_GT (service.countRequests ("/presets/get_pack/"), 0);

    for (const auto& pack : shared->getLibraryManager()->copyPacks ("Sample Player"))
        EXPECT_NE (pack["name"].toString(), "Mixed");

    EXPECT_FALSE (packNamed (clips, "Mixed").isValid());

    // My Account opens; its own search of the latest presets finds all six, and leaves the browser alone.
    AccountUI account (&synth);
    auto& latest = *dynamic_cast<SearchLayout*> (account.getSection (2));
    ASSERT_TRUE (
        waitUntil ([&] { return allItems (latest).getNumChildren() == 6 && settle (latest, libraryClient()); }));
    turn (200);
    EXPECT_EQ (allItems (browser).getNumChildren(), 2);
    EXPECT_EQ (browser.getSearchBox().getText(), "Pad");
}

TEST_F (BrowserTest, AllLeadsTheTilesAndChoosingAPackKeepsSearchingForTheTypedText)
{
    StandInService service;
    BrowsedProcessor processor;
    const auto text = presetFileText (makePresetTree (processor, "Lead One"));
    service.addPreset ({ 1, "Lead One", processor.getName(), 31, "Pad Classics",
                         juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()) });
    service.addPreset ({ 2, "Bass Two", processor.getName(), 31, "Pad Classics" });

    // The library knows a pack whose name holds the text; no preset does.
    juce::ValueTree pack ("pack");
    pack.setProperty ("id", 31, nullptr);
    pack.setProperty ("name", "Pad Classics", nullptr);
    pack.setProperty ("preset_count", 2, nullptr);
    shared->getLibraryManager()->addPack (processor.getName(), pack);

    SearchLayout panel (&processor);
    BrowsedProcessor sampler ("Sample Player");
    SearchLayout clips (&sampler);
    ScreenMouse mouse (panel, { 100, 100, 300, 600 });
    settle (panel, libraryClient());
    type (panel.getSearchBox(), "Pad");

    auto& tiles = panel.getColumns().getPackColumn().tiles;
    ASSERT_TRUE (waitUntil ([&] { return tiles.size() == 2 && settle (panel, libraryClient()); }));
    EXPECT_EQ (tiles[0]->pack["name"].toString(), "All");
    EXPECT_TRUE (tiles[0]->selected);

    // The clip panel searches last: its kind is the last the content library's client was asked for.
    type (clips.getSearchBox(), "Loop");
    ASSERT_TRUE (waitUntil ([&] { return service.countRequests ("/audioclip/search_audio/") > 0; }));
    settle (clips, libraryClient());

    // Choosing the pack searches in it, for presets, from the first page, for the text in the box. The pack's
    // own listing follows and restarts the shared client, which abandons a search still in flight, so the
    // search is read from the panel's query, which the request is built from, and the service is only asked
    // to have heard from the pack.
    service.clearRequests();
    mouse.click (*tiles[1], { 5.0f, 5.0f });
    const auto inPack = panel.getQuery();
    EXPECT_EQ (inPack.packId, 31);
    EXPECT_EQ (inPack.page, 1);
    EXPECT_EQ (inPack.searchType, 2);
    EXPECT_EQ (inPack.searchText, "Pad");
    ASSERT_TRUE (waitUntil (
        [&] { return service.countRequests ("/presets/get_presets/") >= 1 && settle (panel, libraryClient()); }));
    EXPECT_EQ (service.countRequests ("/audioclip/search_audio/"), 0);

    for (const auto& request : service.requestsTo ("/presets/get_presets/"))
        EXPECT_EQ (request.fields["pack_id"], "31");

    // Its presets come, and a double-click loads one as a preset.
    auto& rows = panel.getColumns().getItemColumn().rows;
    ASSERT_TRUE (waitUntil ([&] { return rows.size() == 2; }));
    EXPECT_EQ (panel.getSearchBox().getText(), "Pad");
    auto* lead = rows[0]->item["name"].toString() == "Lead One" ? rows[0] : rows[1];
    mouse.click (*lead, { 10.0f, 10.0f }, 2);
    EXPECT_TRUE (waitUntil ([&] { return processor.getPresetName() == "Lead One"; }));
    EXPECT_TRUE (processor.filesOpened.isEmpty());

    // Back in "All", the search still holds the typed text.
    service.clearRequests();
    mouse.click (*tiles[0], { 5.0f, 5.0f });
    ASSERT_TRUE (waitUntil (
        [&] { return service.countRequests ("/presets/get_presets/") >= 1 && settle (panel, libraryClient()); }));

    for (const auto& request : service.requestsTo ("/presets/get_presets/"))
    {
        EXPECT_EQ (request.fields["search"], "Pad");
        EXPECT_EQ (request.fields["product_name"], processor.getName());
    }
}

TEST_F (BrowserTest, APurchaseMarksOnlyItemsOfTheKindBought)
{
    BrowsedProcessor processor;
    SearchLayout panel (&processor);
    settle (panel, libraryClient());
    turn (100);

    juce::ValueTree preset ("preset"), clip ("clip"), pack ("pack");
    preset.setProperty ("id", 5, nullptr);
    preset.setProperty ("name", "Five", nullptr);
    preset.setProperty ("pack", "Packed", nullptr);
    clip.setProperty ("id", 5, nullptr);
    clip.setProperty ("title", "Clip Five", nullptr);
    clip.setProperty ("pack", "Packed", nullptr);
    pack.setProperty ("id", 5, nullptr);
    pack.setProperty ("name", "Packed", nullptr);

    panel.addPreset ("Packed", preset, true);
    juce::ValueTree clips ("clips");
    clips.appendChild (clip, nullptr);
    panel.addClips (clips);
    panel.addPack (pack);

    panel.markOwned (panel.getResults(), 5, "preset");

    EXPECT_TRUE ((bool) allItems (panel).getChildWithProperty ("name", "Five")["owned"]);
    EXPECT_FALSE (allItems (panel).getChildWithProperty ("title", "Clip Five").hasProperty ("owned"));
    EXPECT_FALSE (packNamed (panel, "Packed").hasProperty ("owned"));
}

TEST_F (BrowserTest, OfflineFivePresetsWithoutIdsInTwoPacksGiveFiveRowsAndThreeTiles)
{
    unsetenv ("TARNWICK_SERVICE_URL");
    BrowsedProcessor processor;
    const auto folder = getUserPresetFolder (processor.getName());
    const std::pair<const char*, const char*> files[] {
        { "Warm", "One" }, { "Warm", "Two" }, { "Warm", "Three" }, { "Cold", "Four" }, { "Cold", "Five" }
    };

    for (const auto& [pack, name] : files)
    {
        auto tree = makePresetTree (processor, name);
        tree.setProperty ("pack", pack, nullptr);
        writePresetFile (folder.getChildFile (pack).getChildFile (juce::String (name) + ".fx"), tree);
    }

    // The default preset is looked for and, offline, not found: its name alone is nothing to list.
    processor.startPresetScan();
    ASSERT_TRUE (waitUntil ([&] { return ! processor.isPresetScanRunning(); }));
    processor.loadPreset ("Groovewell", false);
    ASSERT_TRUE (shared->getLibraryManager()
                     ->getPresetsTree (processor.getName())
                     .getChildWithProperty ("name", "Groovewell")
                     .isValid());

    SearchLayout panel (&processor);
    panel.setSize (300, 600);
    ASSERT_TRUE (waitUntil ([&] { return allItems (panel).getNumChildren() == 5; }));
    turn (200);

    EXPECT_EQ (packNamed (panel, "Warm").getChildWithName ("presets").getNumChildren(), 3);
    EXPECT_EQ (packNamed (panel, "Cold").getChildWithName ("presets").getNumChildren(), 2);
    EXPECT_EQ (panel.getColumns().getPackColumn().tiles.size(), 3);
    EXPECT_EQ (panel.getColumns().getItemColumn().rows.size(), 5);
    EXPECT_EQ (panel.getTable().getNumRows(), 5);

    // The pack list keeps its scroll bar on its left, the item list on its right.
    const auto& packBar = panel.getColumns().getPackViewport().getVerticalScrollBar();
    const auto& itemBar = panel.getColumns().getItemViewport().getVerticalScrollBar();
    ASSERT_GT (packBar.getWidth(), 0);
    ASSERT_GT (itemBar.getWidth(), 0);
    EXPECT_EQ (packBar.getX(), 0);
    EXPECT_GT (itemBar.getX(), panel.getColumns().getItemViewport().getWidth() / 2);

    // A double-click on a row loads that preset.
    auto* row = panel.getColumns().getItemColumn().rows[3];
    panel.getColumns().mouseDoubleClick (tarnwick::testing::mouseAt (*row, { 10.0f, 10.0f }, {}, 2));
    EXPECT_TRUE (waitUntil ([&] { return processor.getPresetName() == row->item["name"].toString(); }));

    // Typed text finds the local presets that hold it, whatever its case.
    panel.getSearchBox().setText ("thr", juce::sendNotificationSync);
    EXPECT_TRUE (waitUntil ([&] { return allItems (panel).getNumChildren() == 1 && ! panel.isLocalSearchRunning(); }))
        << allItems (panel).getNumChildren();
    EXPECT_EQ (allItems (panel).getChild (0)["name"].toString(), "Three");
}

TEST_F (BrowserTest, ARowActsOnItsOwnItemAndNothingWithoutAnIdIsBought)
{
    StandInService service;
    BrowsedProcessor processor;
    SearchLayout panel (&processor);
    panel.setSize (300, 600);
    settle (panel, libraryClient());
    logIn (4, "buyer@example.org");

    // A nameless entry comes first in the list, so the rows do not line up with the list's children.
    juce::ValueTree nameless ("clip"), unnumbered ("clip"), numbered ("clip");
    nameless.setProperty ("id", 3, nullptr);
    unnumbered.setProperty ("title", "Loose", nullptr);
    numbered.setProperty ("title", "Counted", nullptr);
    numbered.setProperty ("id", 8, nullptr);

    for (auto* clip : { &unnumbered, &numbered })
    {
        const auto link = service.addressOf ("media/" + (*clip)["title"].toString() + ".mp3");
        clip->setProperty ("preview_link", link, nullptr);
        juce::File (getLocalFileForURL (juce::URL (link), false)).create();
    }

    juce::ValueTree clips ("clips");

    for (auto* clip : { &nameless, &unnumbered, &numbered })
        clips.appendChild (*clip, nullptr);

    panel.addClips (clips);
    ASSERT_TRUE (waitUntil ([&] { return panel.getColumns().getItemColumn().rows.size() == 2; }));
    panel.getColumns().resized();
    service.clearRequests();

    auto& rows = panel.getColumns().getItemColumn().rows;

    for (auto* row : rows)
    {
        const auto storeArea = juce::Point<float> ((float) row->getWidth() - 5.0f, 10.0f);
        panel.getColumns().mouseDown (tarnwick::testing::mouseAt (*row, storeArea));
        EXPECT_EQ (panel.getColumns().getItemColumn().selectedItem, row->item);
    }

    waitUntil ([&] { return service.countRequests ("/clip/purchase/") > 0 && ! libraryClient().isThreadRunning(); });
    turn (100);
    const auto purchases = service.requestsTo ("/clip/purchase/");
    ASSERT_EQ (purchases.size(), 1u);
    EXPECT_EQ (purchases[0].fields["clip_id"], "8");
}

TEST_F (BrowserTest, ATileAsksForMissingArtworkOncePerLinkHoweverOftenItPaints)
{
    StandInService service;
    service.answerWithStatus ("/media/art.png", 404);
    juce::ValueTree pack ("pack");
    pack.setProperty ("name", "Painted", nullptr);
    pack.setProperty ("id", 12, nullptr);
    pack.setProperty ("image_link", service.addressOf ("media/art.png"), nullptr);

    SearchCols::PackColumn::PackItem tile (pack);
    tile.setSize (120, 120);

    for (int i = 0; i < 5; ++i)
    {
        tile.refreshButtons();
        tile.createComponentSnapshot (tile.getLocalBounds());
        waitUntil (
            [&]
            {
                return service.countRequests ("/media/art.png") > 0 && ! libraryClient().isDownloading()
                       && libraryClient().getNumQueuedRequests() == 0;
            },
            std::chrono::seconds (2));
    }

    EXPECT_EQ (service.countRequests ("/media/art.png"), 1);
    EXPECT_TRUE (tile.imagePath.isEmpty());
}

TEST_F (BrowserTest, ThePresetBrowserOpensInFrontWithTheKeyboardFocus)
{
    unsetenv ("TARNWICK_SERVICE_URL");
    BrowsedProcessor processor;
    auto* elsewhere = new juce::TextEditor();
    elsewhere->setSize (200, 20);
    auto* before = showPanelWindow ("Elsewhere", elsewhere, nullptr);
    elsewhere->grabKeyboardFocus();

    auto* browser = new PresetBrowserLayout (&processor);
    auto* window = showPanelWindow (processor.getName() + " Presets", browser, &processor);
    ASSERT_NE (window, nullptr);

    EXPECT_TRUE (waitUntil ([&] { return browser->hasKeyboardFocus (true); }));
    EXPECT_FALSE (elsewhere->hasKeyboardFocus (true));

    delete window;
    delete before;
    waitUntil ([] { return SettingsWindow::getAllWindows().isEmpty(); });
}

} // namespace tarnwick::test
