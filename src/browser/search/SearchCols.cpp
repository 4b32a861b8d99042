/*
 * Shows a results tree as pack tiles beside the selected pack's item rows, and turns clicks,
 * scrolling and tree changes into selections, purchases, downloads and requests for more items. As
 * the tree grows, its callbacks post to the message thread, where the columns catch up and
 * updateLoadMore decides whether to ask again, so a short column keeps filling itself.
 * PackColumn::selectedPack and PresetColumn::list hold the current choice for both paths.
 * Comparing two ValueTrees here tests whether they share one node, not whether their contents
 * match.
 */
#include "browser/search/SearchCols.h"

#include "browser/BrowserSupport.h"
#include "browser/search/SearchLayout.h"
#include "core/library/LibraryManager.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "dsp/StoredValue.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{
namespace
{
const juce::Identifier idKey { "id" }, nameKey { "name" }, titleKey { "title" }, presetsKey { "presets" },
    clipsKey { "clips" }, packsKey { "packs" }, presetCountKey { "preset_count" }, pathKey { "path" };

// Width of the strip at a row's right end where a click buys or fetches the item. It covers the
// mark that PresetItem::paint draws in the last h pixels of a row, rows being 20 pixels high.
constexpr int storeAreaPx = 20;

// Gives the library manager's own client, or null without a library manager. The constructor asks
// once and keeps the pointer, so the methods that use it test it for null first.
API_Adaptor* libraryClient (MySharedData& shared)
{
    auto* library = shared.getLibraryManager();
    return library != nullptr ? &library->getWebClient() : nullptr;
}
} // namespace

//==================================================================================================
SearchCols::SearchCols (SearchLayout& owner, InternalPlugin* pluginToBrowse)
    : panel (owner),
      plugin (pluginToBrowse),
      sharedData (getSharedData()),
      adaptor (libraryClient (*sharedData)),
      packColumn (std::make_unique<PackColumn>()),
      itemColumn (std::make_unique<PresetColumn>())
{
    itemColumn->loadMoreButton.setColour (juce::TextButton::buttonColourId,
                                          juce::Colour (0xffff8c00).withAlpha (0.66f));

    addAndMakeVisible (packViewport);
    addAndMakeVisible (itemViewport);
    // Passing false leaves ownership with the unique_ptrs. The viewports are declared after the
    // columns and so are destroyed before them, while the viewed components still exist.
    packViewport.setViewedComponent (packColumn.get(), false);
    itemViewport.setViewedComponent (itemColumn.get(), false);
    packViewport.getVerticalScrollBar().addListener (this);
    itemViewport.getVerticalScrollBar().addListener (this);

    // With true, presses on nested children arrive here too. That is how mouseDown sees clicks on
    // tiles and rows, and why it has to search for the component that was hit.
    addMouseListener (this, true);

    packViewport.setScrollBarPosition (false, true); // the pack list scrolls by a bar on its left
    packViewport.setScrollBarsShown (true, false, false, false);
    itemViewport.setScrollBarsShown (true, false, false, false);

    itemColumn->loadMoreButton.onClick = [this] { requestMore(); };
}

SearchCols::~SearchCols()
{
    results.removeListener (this);
    removeMouseListener (this);
    packViewport.getVerticalScrollBar().removeListener (this);
    itemViewport.getVerticalScrollBar().removeListener (this);
    // Work already posted by the tree callbacks may still be queued. Clearing the master reference
    // makes its weak pointers null, so it does nothing when it runs.
    masterReference.clear();
}

void SearchCols::setResults (juce::ValueTree tree)
{
    // The listener comes off before the assignment because redirecting a ValueTree that has
    // listeners calls valueTreeRedirected. The columns are emptied as well, since their tiles and
    // rows hold nodes of the old tree.
    results.removeListener (this);
    packColumn->clearTiles();
    itemColumn->clear();
    results = tree;
    results.addListener (this);
    repaint();
}

void SearchCols::resized()
{
    const int w = getWidth(), h = getHeight();
    const int t1 = packViewport.getScrollBarThickness(), t2 = itemViewport.getScrollBarThickness();
    packViewport.setBoundsRelative (0.0f, 0.0f, 0.5f, 1.0f);
    itemViewport.setBoundsRelative (0.5f, 0.0f, 0.5f, 1.0f);
    // The pack column starts right of its scroll bar, which sits on the left. With a width of 400
    // and a bar of 8, the column is 200 - 4 - 8 = 188 wide; jmax keeps a tiny panel from giving a
    // negative width.
    packColumn->setBounds (t1 + 4, 0, juce::jmax (0, w / 2 - 4 - t1), packColumn->getHeight());
    packColumn->setSize (juce::jmax (0, w / 2 - 4 - t1), juce::jmax (h, packColumn->getHeight()));
    // setBounds calls resized only when the size changes, so the layout is run explicitly. It also
    // brings the column to the height of its tiles.
    packColumn->resized();
    itemColumn->setBounds (4, 0, juce::jmax (0, w / 2 - 4 - t2), itemColumn->getHeight());
    itemColumn->resized();
}

// Presets win over clips when a pack has both lists. A pack with neither empties the item column
// and leaves its list invalid; valueTreeChildAdded then hands over the whole list once the first
// item arrives.
void SearchCols::selectPack (juce::ValueTree pack)
{
    packColumn->select (pack);

    if (const auto presets = pack.getChildWithName (presetsKey); presets.isValid())
        itemColumn->setItems (presets);
    else if (const auto clips = pack.getChildWithName (clipsKey); clips.isValid())
        itemColumn->setItems (clips);
    else
        itemColumn->clear();
}

void SearchCols::mouseDown (const juce::MouseEvent& e)
{
    auto* clicked = e.originalComponent;

    for (int i = 0; i < itemColumn->rows.size(); ++i)
        if (auto* row = itemColumn->rows[i]; row == clicked || row->isParentOf (clicked))
        {
            selectRow (i, e);
            updateLoadMore();
            return;
        }

    for (auto* tile : packColumn->tiles)
    {
        if (tile != clicked && ! tile->isParentOf (clicked))
            continue;

        // The tile's own buttons act for themselves.
        if (clicked != tile)
            return;

        // This handle shares the pack's node and keeps it alive, so the steps below no longer need
        // the tile.
        const auto pack = tile->pack;
        selectPack (pack);
        panel.searchInPack (pack);

        // The next pack's rows start at the top. The asynchronous notification lets scrollBarMoved
        // run after this handler rather than inside it.
        itemViewport.getVerticalScrollBar().setCurrentRangeStart (0.0, juce::sendNotificationAsync);

        if (e.mods.isRightButtonDown() && sharedData->isAdminUser())
            showTreePropertiesMenu (pack);

        updateLoadMore();
        return;
    }

    updateLoadMore();
}

void SearchCols::selectRow (int index, const juce::MouseEvent& e)
{
    // The row's own item: rows skip nameless and repeated items, so the row's place is not the item's.
    const auto item = itemColumn->rows[index]->item;
    itemColumn->selectedItem = item;

    for (auto* row : itemColumn->rows)
        row->selected = row->item == item;

    itemColumn->repaint();
    // An item's parent is its list of presets or clips, and the parent of that list is the pack.
    packColumn->select (item.getParent().getParent());

    if (e.mods.isRightButtonDown() && sharedData->isAdminUser())
        showTreePropertiesMenu (item);

    auto* row = itemColumn->rows[index];

    // The event may belong to a child or to another component, so it is converted to the row's
    // coordinates. In a row 188 wide, x up to 168 only selects, and 169 onwards goes on to the
    // store area.
    if (e.getEventRelativeTo (row).x <= row->getWidth() - storeAreaPx || adaptor == nullptr)
        return;

    // For an item with media the same strip does two things in turn: while there is no local copy
    // a click fetches it, and once the file exists a click buys the item.
    const auto url = getItemMediaUrl (item);
    const auto local = getLocalFileForURL (url, false);

    // A preset of the service has no media of its own to fetch first: its store area buys it at once.
    if ((local.isNotEmpty() && juce::File (local).existsAsFile()) || (url.isEmpty() && row->isForSale()))
    {
        // An item without an id names nothing the service sells.
        if (! item.hasProperty (idKey))
            return;

        // The request captures plain values, so it holds neither the row nor a node of the tree. A
        // "title" marks the item as a clip; presets carry a "name".
        const int id = readNumber (item, idKey, -1);
        const bool clip = item.hasProperty (titleKey);
        panel.ask (
            [id, clip] (API_Adaptor& client)
            {
                if (clip)
                    client.purchaseClip (id);
                else
                    client.purchasePreset (id);
            },
            false);
    }
    else
    {
        downloadItemMedia (item);
    }
}

// Both presses have already gone through mouseDown by now, so the row is selected before its item
// opens.
void SearchCols::mouseDoubleClick (const juce::MouseEvent& e)
{
    for (auto* row : itemColumn->rows)
        if (row == e.originalComponent || row->isParentOf (e.originalComponent))
        {
            openItem (row->item);
            return;
        }
}

// Search type 2 loads a preset by name. Other types need a file: a local item's own "path", or the
// local copy of its media URL. If no such file exists the media is fetched instead, and the item
// has to be opened again afterwards.
void SearchCols::openItem (juce::ValueTree item)
{
    auto* p = plugin.get();

    if (p == nullptr || adaptor == nullptr)
        return;

    if (panel.getQuery().searchType == 2)
    {
        if (item.hasProperty (nameKey))
        {
            // createCopy makes a deep copy without a parent, so changes made to it cannot reach
            // the results tree.
            p->applyPresetInfo (item.createCopy());
            p->loadPreset (item[nameKey].toString(), false);
        }

        return;
    }

    const auto url = getItemMediaUrl (item);
    juce::File file;

    if (url.isEmpty())
    {
        // A "path" that the service sent names no file of this machine.
        if (item.hasProperty (pathKey) && ! (bool) item.getProperty (fromServiceKey, false))
            file = juce::File (item[pathKey].toString());
    }
    else if (const auto local = getLocalFileForURL (url, false); local.isNotEmpty())
    {
        file = juce::File (local);
    }

    if (file != juce::File() && file.existsAsFile())
        p->onPresetFileReady (file.getFullPathName());
    else
        downloadItemMedia (item);
}

// Asks only when the item has a media URL, that URL maps to a local place and nothing exists there
// yet. An item without media therefore passes through without effect.
void SearchCols::downloadItemMedia (juce::ValueTree item)
{
    const auto url = getItemMediaUrl (item);
    const auto local = getLocalFileForURL (url, false);

    if (! url.isEmpty() && local.isNotEmpty() && ! juce::File (local).exists())
        panel.ask ([url] (API_Adaptor& client) { client.downloadMedia (url); }, false);
}

void SearchCols::updateLoadMore()
{
    // Counts the list's children, not the rows, because nameless and repeated items get no row and
    // would make the list look incomplete for ever.
    const int n = itemColumn->list.getNumChildren();
    const int c = packColumn->selectedPack.getChildWithName (presetsKey).getNumChildren();
    // The fallback of 1 makes an empty list count as incomplete, while one item is enough for a
    // pack that gives no count. With 20 items listed and a count of 50, 20 >= 50 fails and more
    // are wanted.
    const int d = readNumber (packColumn->selectedPack, presetCountKey, 1);
    const bool allShown = n >= juce::jmax (c, d);
    const bool barVisible = itemViewport.getVerticalScrollBar().isVisible();

    // A visible scroll bar means the column is already full. The button is hidden and nothing is
    // requested here; scrollBarMoved asks when the user nears the end.
    if (barVisible || allShown)
    {
        itemColumn->loadMoreButton.setVisible (false);

        if (barVisible)
            return;
    }
    else
    {
        itemColumn->loadMoreButton.setVisible (true);
    }

    // A column too short to scroll asks by itself. Items that arrive for the selected pack lead
    // back here, until the bar appears or the list is complete.
    if (! allShown)
        requestMore();
}

// Continues the current query only if it matches the selection: a text search with no pack id, or
// a query without text for this very pack. With pack 7 selected and text entered, the pack's own
// items are requested instead.
void SearchCols::requestMore()
{
    const auto& query = panel.getQuery();
    const int id = readNumber (packColumn->selectedPack, idKey, -1);
    const bool textSearch = query.searchText.isNotEmpty();

    if ((id == -1 && textSearch) || (id == query.packId && ! textSearch))
        panel.loadNextPage();
    else
        packColumn->requestSelectedPackItems();
}

void SearchCols::scrollBarMoved (juce::ScrollBar* bar, double)
{
    if (bar != &itemViewport.getVerticalScrollBar() || ! bar->isVisible() || adaptor == nullptr)
        return;

    const auto total = (int) bar->getMaximumRangeLimit();

    // Asks when the visible end is within 15 pixels of the bottom: with a total of 500, from 485
    // on. A total of 30 or less is ignored, and a running client thread keeps further scroll
    // events from piling up requests.
    if (bar->getCurrentRange().getEnd() + 15.0 >= (double) total && total > 30 && ! adaptor->isThreadRunning())
    {
        // The selection may differ from the pack last searched, so the query is pointed at it
        // before the next page is loaded.
        if (packColumn->selectedPack.isValid())
            panel.getQuery().packId = readNumber (packColumn->selectedPack, idKey, -1);

        panel.loadNextPage();
    }
}

void SearchCols::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    const bool newPack = parent == results.getChildWithName (packsKey);
    // Two invalid trees compare equal. Without the isValid test, a child added directly to the
    // root would match whenever no pack is selected.
    const bool newItem = ! newPack && parent.getParent().isValid() && parent.getParent() == packColumn->selectedPack;

    if (! newPack && ! newItem)
        return; // an item of another pack: shown when that pack is chosen; its "id" is never touched

    // The arguments are references that end with the call, so the lambda keeps its own handles,
    // which hold the nodes alive until it runs. The selection is checked again inside because it
    // can change in between.
    juce::MessageManager::callAsync (
        [weak = juce::WeakReference<SearchCols> (this), newPack, parent, child]
        {
            if (auto* cols = weak.get())
            {
                if (newPack)
                    cols->refreshFromResults();
                else if (parent.getParent() != cols->packColumn->selectedPack)
                    return; // another pack was chosen meanwhile
                else if (cols->itemColumn->list != parent)
                    cols->itemColumn->setItems (parent); // the pack was chosen before it had a list of items
                else
                    cols->itemColumn->addItem (child);

                cols->updateLoadMore();
            }
        });
}

void SearchCols::refreshTilesOf (const juce::ValueTree& tree)
{
    for (auto* tile : packColumn->tiles)
        if (tile->pack == tree)
            tile->refreshButtons();

    // A bought item loses its store mark.
    for (auto* row : itemColumn->rows)
        if (row->item == tree)
            row->repaint();
}

void SearchCols::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    // The changed node may be a pack, an item or something deeper; refreshTilesOf picks out what
    // shows it. Components may be touched directly only on the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        refreshTilesOf (tree);
        return;
    }

    juce::MessageManager::callAsync (
        [weak = juce::WeakReference<SearchCols> (this), tree]
        {
            if (auto* cols = weak.get())
                cols->refreshTilesOf (tree);
        });
}

// Called when the listened tree is pointed at another node. Tiles and rows still refer to the old
// data, so both columns are emptied.
void SearchCols::valueTreeRedirected (juce::ValueTree& tree)
{
    packColumn->clearTiles();
    itemColumn->clear();
    results = tree;
    repaint();
}

void SearchCols::refreshFromResults()
{
    // Packs come first because addPacks selects the first tile when nothing is selected, and the
    // items below depend on that selection.
    if (const auto packs = results.getChildWithName (packsKey); packs.isValid())
        packColumn->addPacks (packs);

    if (packColumn->selectedPack.isValid())
    {
        if (const auto presets = packColumn->selectedPack.getChildWithName (presetsKey); presets.isValid())
            itemColumn->setItems (presets);
        else if (const auto clips = packColumn->selectedPack.getChildWithName (clipsKey); clips.isValid())
            itemColumn->setItems (clips);
    }

    resized();
    // Runs after the layout because it reads whether the scroll bar is visible, which follows from
    // the column's height.
    updateLoadMore();
}

void SearchCols::refreshMedia()
{
    for (auto* tile : packColumn->tiles)
        tile->loadArtwork();

    for (auto* row : itemColumn->rows)
        row->refreshMedia();
}

// Lists the tree's own properties and one submenu per direct child; deeper levels are not shown.
// The entries are disabled, so they serve as text only.
void showTreePropertiesMenu (juce::ValueTree tree)
{
    juce::PopupMenu menu;

    auto addProperties = [] (juce::PopupMenu& target, const juce::ValueTree& node)
    {
        for (int i = 0; i < node.getNumProperties(); ++i)
        {
            const auto name = node.getPropertyName (i);
            target.addItem (juce::PopupMenu::Item (name.toString() + " : " + node[name].toString()).setEnabled (false));
        }
    };

    for (const auto& child : tree)
    {
        juce::PopupMenu sub;
        addProperties (sub, child);
        menu.addSubMenu (child.getType().toString(), sub);
    }

    addProperties (menu, tree);
    menu.showMenuAsync ({});
}

//==================================================================================================
// The pack column

SearchCols::PackColumn::PackColumn() : sharedData (getSharedData()) {}

// Defined here, where PackItem is a complete type, because destroying the tiles array deletes its
// PackItems.
SearchCols::PackColumn::~PackColumn() = default;

void SearchCols::PackColumn::clearTiles()
{
    removeAllChildren();
    tiles.clear();
    // Dropping the selection lets the next addPacks select its first tile again.
    selectedPack = {};
}

void SearchCols::PackColumn::addPacks (juce::ValueTree packs)
{
    {
        // The lock guards the walk over the packs, since the tree may grow on the search thread.
        // It is released before the selection and layout below.
        const juce::ScopedLock sl (getBrowserResultsLock());

        for (const auto& pack : packs)
        {
            if (! pack.hasProperty (nameKey))
                continue;

            bool known = false;

            // Packs are matched by name, so a second pack with a known name gets no tile. That
            // also makes it harmless to pass the same list again.
            for (auto* tile : tiles)
                known = known || tile->pack[nameKey] == pack[nameKey];

            if (! known)
                addAndMakeVisible (tiles.add (std::make_unique<PackItem> (pack)));
        }
    }

    if (! selectedPack.isValid() && ! tiles.isEmpty())
        select (tiles[0]->pack);

    resized();
    repaint();
}

// An invalid pack is allowed and leaves no tile selected. The layout has to follow, because the
// selected flag changes a tile's height.
void SearchCols::PackColumn::select (juce::ValueTree pack)
{
    selectedPack = pack;

    for (auto* tile : tiles)
    {
        tile->selected = tile->pack == selectedPack;
        tile->repaint();
    }

    resized();
    repaint();
}

void SearchCols::PackColumn::resized()
{
    const int w = getWidth();
    int y = 0;

    for (auto* tile : tiles)
    {
        if (tile->selected)
        {
            tile->setBounds (0, y, w, w);
            y += w + 2;
        }
        else
        {
            tile->setBounds (0, y, w, w / 2);
            y += w / 2 + 2;
        }
    }

    // setSize calls resized again, and the test ends that recursion. For a width of 188 and three
    // tiles, one selected, y reaches 190 + 96 + 96 = 382 and the height becomes 398.
    if (getHeight() != y + 16)
        setSize (w, y + 16);
}

void SearchCols::PackColumn::requestSelectedPackItems()
{
    // The first selected tile asks as its explore button does.
    for (auto* tile : tiles)
    {
        if (tile->selected)
        {
            tile->viewPack();
            return;
        }
    }
}

//==================================================================================================
// The item column

SearchCols::PresetColumn::PresetColumn() = default;

SearchCols::PresetColumn::~PresetColumn() = default;

void SearchCols::PresetColumn::addItem (juce::ValueTree item)
{
    const auto parent = item.getParent();

    if (! parent.isValid() || (! item.hasProperty (nameKey) && ! item.hasProperty (titleKey)) || parent != list)
        return;

    for (auto* row : rows)
    {
        if (item.hasProperty (titleKey) && row->item[titleKey] == item[titleKey])
            return;

        if (item.hasProperty (nameKey) && isSameItemName (row->item, item, nameKey))
            return;
    }

    auto* row = new PresetItem (item);
    addAndMakeVisible (row);
    // Skipped items make the tree index run ahead of the rows: index 5 with three rows is clamped
    // to 3, the end. The array takes ownership of the row.
    rows.insert (juce::jlimit (0, rows.size(), parent.indexOf (item)), row);
    resized();
    repaint();
}

// Reuses existing rows, with i counting those already filled. For items A, A, B over three old
// rows, A goes to row 0, the second A is skipped, B goes to row 1 and the last row is removed.
void SearchCols::PresetColumn::setItems (juce::ValueTree newList)
{
    if (! newList.isValid() || newList.getNumChildren() == 0)
    {
        removeAllChildren();
        rows.clear();
    }

    list = newList;
    int i = 0;

    for (const auto& child : list)
    {
        if (! child.hasProperty (nameKey) && ! child.hasProperty (titleKey))
            continue;

        bool repeated = false;

        // Compares with the first i rows only, since later ones still hold items of the previous
        // list.
        for (int r = 0; r < juce::jmin (i, rows.size()); ++r)
            repeated = repeated
                       || (child.hasProperty (titleKey) ? rows[r]->item[titleKey] == child[titleKey]
                                                        : isSameItemName (rows[r]->item, child, nameKey));

        if (repeated)
            continue;

        if (i == rows.size())
        {
            addAndMakeVisible (rows.add (std::make_unique<PresetItem> (child)));
        }
        else if (rows[i]->item != child)
        {
            rows[i]->setItem (child);
            rows[i]->repaint();
        }

        ++i;
    }

    while (rows.size() > i)
    {
        removeChildComponent (rows.getLast());
        rows.removeLast();
    }

    resized();
}

void SearchCols::PresetColumn::clear()
{
    removeAllChildren();
    rows.clear();
    list = {};
    selectedItem = {};
}

void SearchCols::PresetColumn::resized()
{
    const int w = getWidth();
    int y = 0;

    for (auto* row : rows)
    {
        row->setBounds (0, y, w, 20);
        y += 24;
    }

    // Emptying the column detaches this button along with the rows, so the layout puts it back.
    // addChildComponent leaves its visibility alone, which is for updateLoadMore to decide.
    if (loadMoreButton.getParentComponent() != this)
        addChildComponent (loadMoreButton);

    loadMoreButton.toFront (false);
    loadMoreButton.setBounds (0, y + 8, w, 20);

    // With three rows y is 72, the button spans 80 to 100 and the height becomes 116. The test
    // stops the recursion through setSize.
    if (getHeight() != loadMoreButton.getBottom() + 16)
        setSize (w, loadMoreButton.getBottom() + 16);
}

} // namespace tarnwick
