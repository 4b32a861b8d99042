#include "browser/search/ValueTreeTable.h"
#include "browser/BrowserFixture.h"

namespace tarnwick::test
{
namespace
{
juce::ValueTree row (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    juce::ValueTree tree ("item");

    for (const auto& [key, value] : properties)
        tree.setProperty (key, value, nullptr);

    return tree;
}
} // namespace

TEST_F (BrowserTest, TableCellsShowPricesLengthsAndNamesAsAMusicianReadsThem)
{
    ValueTreeTable table (juce::ValueTree ("rows"));
    const struct
    {
        juce::ValueTree row;
        const char* column;
        const char* text;
    } cases[] {
        { row ({ { "price", 4.5 } }), "price", "$4.50" },
        { row ({ { "price", 5 } }), "price", "$5" },
        { row ({ { "price", 0.99 } }), "price", "$0.99" },
        { row ({ { "price", 0 } }), "price", "Owned" },
        { row ({ { "price", 3 }, { "owned", true } }), "price", "Owned" },
        { row ({ { "length", 59 } }), "length", "00:59" },
        { row ({ { "length", 3725 } }), "length", "1:02:05" },
        { row ({ { "title", "soft rain" } }), "name", "Soft rain" },
        { row ({ { "user_name", "ann" } }), "user", "Ann" },
        { row ({ { "pack", "a" }, { "pack_name", "Deep Pads" } }), "pack_name", "Deep Pads" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CellComponent (&table, c.row, c.column).getCellText(), c.text) << c.column << " " << c.text;
}

TEST_F (BrowserTest, TheBuyButtonSellsDecimalPricesAndBuysTheRightKindWithoutASearchType)
{
    StandInService service;
    service.addAccount ({ 4, "buyer@example.org", "secret", "Buyer", 10.0 });
    logIn (4, "buyer@example.org");
    juce::ValueTree rows ("rows");
    auto clip = row ({ { "id", 7 }, { "title", "Rain" }, { "price", 0.99 } });
    auto preset = row ({ { "id", 9 }, { "name", "Pad" }, { "price", 0.5 } });
    auto free = row ({ { "id", 10 }, { "name", "Free" }, { "price", 0 } });
    rows.appendChild (clip, nullptr);
    rows.appendChild (preset, nullptr);
    rows.appendChild (free, nullptr);
    ValueTreeTable table (rows);

    for (auto [item, enabled] : { std::pair { clip, true }, std::pair { preset, true }, std::pair { free, false } })
    {
        CellComponent cell (&table, item, "price");
        cell.setSize (80, 20);
        cell.createComponentSnapshot (cell.getLocalBounds());
        EXPECT_EQ (cell.getBuyButton().isEnabled(), enabled) << item["price"].toString();

        if (enabled)
            cell.buttonClicked (&cell.getBuyButton());
    }

    ASSERT_TRUE (waitUntil ([&] { return service.countRequests ("/clip/purchase/") == 1; }));
    EXPECT_EQ (service.requestsTo ("/clip/purchase/")[0].fields["clip_id"], "7");
    ASSERT_EQ (service.countRequests ("/presets/purchase/"), 1);
    EXPECT_EQ (service.requestsTo ("/presets/purchase/")[0].fields["preset_id"], "9");
    EXPECT_TRUE ((bool) preset["owned"]);
}

TEST_F (BrowserTest, SortingUsesTheColumnsWholeKeyAndASecondClickReverses)
{
    juce::ValueTree rows ("rows");

    for (const auto* who : { "bea", "al", "cy" })
        rows.appendChild (row ({ { "name", "x" }, { "user_name", who } }), nullptr);

    ValueTreeTable table (rows);
    table.setColumns ({ "name", "user_name" });
    auto order = [&rows]
    {
        juce::StringArray names;

        for (const auto& r : rows)
            names.add (r["user_name"].toString());

        return names.joinIntoString (",");
    };

    table.sortOrderChanged (2, true);
    EXPECT_EQ (order(), "al,bea,cy");
    table.sortOrderChanged (2, true);
    EXPECT_EQ (order(), "cy,bea,al");
}

TEST_F (BrowserTest, PaintingLeavesRowsAloneAndAServicePathIsNoLocalFile)
{
    StandInService service;
    const auto link = service.addressOf ("media/loop.wav");
    const juce::File copy (getLocalFileForURL (juce::URL (link), false));
    copy.create();
    const auto elsewhere = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("not-ours.wav");
    elsewhere.create();

    juce::ValueTree rows ("rows");
    auto web = row ({ { "name", "Loop" }, { "download_link", link } });
    auto claimed = row ({ { "name", "Claimed" },
                          { "path", elsewhere.getFullPathName() },
                          { fromServiceKey.toString().toRawUTF8(), true } });
    rows.appendChild (web, nullptr);
    rows.appendChild (claimed, nullptr);
    ValueTreeTable table (rows);

    CellComponent cell (&table, web, "name");
    cell.setSize (100, 20);
    cell.createComponentSnapshot (cell.getLocalBounds());

    EXPECT_FALSE (web.hasProperty ("path"));
    EXPECT_EQ (ValueTreeTable::localFileOf (web), copy);
    EXPECT_EQ (ValueTreeTable::localFileOf (claimed), juce::File());
    elsewhere.deleteFile();
}

TEST_F (BrowserTest, AnAdministratorsDeleteBlanksTheRowOnlyWhenTheServiceAgreed)
{
    StandInService service;
    juce::ValueTree rows ("rows");
    auto item = row ({ { "id", 3 }, { "name", "Old" } });
    rows.appendChild (item, nullptr);
    ValueTreeTable table (rows);
    CellComponent cell (&table, item, "name");

    service.answerOnceWith ("/presets/delete/", R"({"error_message":"Not yours"})");
    CellComponent::adminMenuResult (1, item, &cell);
    EXPECT_EQ (cell.getRow(), item);

    service.answerRubbish ("/presets/delete/");
    CellComponent::adminMenuResult (1, item, &cell);
    EXPECT_EQ (cell.getRow(), item);

    service.resetBehaviour();
    CellComponent::adminMenuResult (2000, item, &cell);
    EXPECT_EQ (cell.getRow(), item) << "a property line changes nothing";
    CellComponent::adminMenuResult (1, item, &cell);
    EXPECT_FALSE (cell.getRow().isValid());
    EXPECT_EQ (service.countRequests ("/presets/delete/"), 3);
}

} // namespace tarnwick::test
