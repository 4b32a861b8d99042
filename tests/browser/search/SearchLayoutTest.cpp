#include "browser/search/SearchLayout.h"
#include "browser/BrowserFixture.h"
#include "ui/style/WidgetRig.h"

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

TEST_F (BrowserTest, EveryPanelFilesEachReplyOnceOldestFirstAndOnlyForItsOwnProduct)
{
    StandInService service;
    BrowsedProcessor synth ("Tarnwick Synth"), other ("Other Synth");
    SearchLayout mine (&synth), theirs (&other);
    auto& client = libraryClient();
    settle (mine, client);
    turn (200);
    client.clearAll();
    service.clearRequests();

    const auto preset = object ({ { "id", 17 }, { "name", "Glass Pad" }, { "pack", "Deep" } });
    arrive (client,
            API_Adaptor::endpoint ("presets/get_presets/")
                .withParameter ("product_name", "Tarnwick Synth")
                .withParameter ("page", "1"),
            object ({ { "presets", juce::Array<juce::var> { preset } } }));
    arrive (client, API_Adaptor::endpoint ("presets/purchase/").withParameter ("preset_id", "17"),
            object ({ { "preset_id", 17 }, { "balance", 3 } }));

    // Two replies before one change message: both are handled, the search before the purchase.
    client.sendChangeMessage();
    turn (100);

    const auto filed = allItems (mine).getChildWithProperty ("name", "Glass Pad");
    ASSERT_TRUE (filed.isValid());
    EXPECT_TRUE ((bool) filed["owned"]);
    EXPECT_TRUE ((bool) packNamed (mine, "Deep").getChildWithName ("presets").getChild (0)["owned"]);
    EXPECT_FALSE (allItems (theirs).getChildWithProperty ("name", "Glass Pad").isValid())
        << "another processor's presets stay out";

    // Further change messages handle nothing again: the purchase asks for its item once.
    for (int i = 0; i < 3; ++i)
    {
        client.sendChangeMessage();
        turn (50);
    }

    waitUntil ([&] { return ! client.isThreadRunning() && client.getNumQueuedRequests() == 0; });
    EXPECT_EQ (service.countRequests ("/presets/get_preset/"), 1);
    EXPECT_EQ (allItems (mine).getNumChildren(), 1);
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

    SearchLayout panel (&processor);
    panel.setSize (300, 600);
    ASSERT_TRUE (waitUntil ([&] { return allItems (panel).getNumChildren() == 5; }));
    turn (200);

    EXPECT_EQ (packNamed (panel, "Warm").getChildWithName ("presets").getNumChildren(), 3);
    EXPECT_EQ (packNamed (panel, "Cold").getChildWithName ("presets").getNumChildren(), 2);
    EXPECT_EQ (panel.getColumns().getPackColumn().tiles.size(), 3);
    EXPECT_EQ (panel.getColumns().getItemColumn().rows.size(), 5);
    EXPECT_EQ (panel.getTable().getNumRows(), 5);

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

} // namespace tarnwick::test
