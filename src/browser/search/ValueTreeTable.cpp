/*
 * Draws the children of a value tree as table rows and turns mouse actions on them into
 * selections, purchases, drags and requests for further pages. The table listens to its tree, so a
 * change there refreshes it, and a refresh hands the visible cells their rows again. A cell builds
 * its text while painting, but looks for local files when its row arrives. Clicks in a cell go
 * back to the table, which keeps a copy of the chosen row as the focused item and sends a change
 * message on a double click. Column ids start at 1 and lead to the property key that cells and
 * sorting use.
 */
#include "browser/search/ValueTreeTable.h"

#include "browser/BrowserSupport.h"
#include "core/hosting/MessageThreadHold.h"
#include "core/platform/Folders.h"
#include "core/service/ServiceSettings.h"
#include "core/shared/MySharedData.h"
#include "dsp/StoredValue.h"
#include "ui/style/IconButtons.h"
#include "ui/style/PanelPainters.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{
namespace
{
using IconId = theme::IconId;

const juce::Identifier idKey { "id" }, nameKey { "name" }, titleKey { "title" }, pathKey { "path" },
    downloadLinkKey { "download_link" }, previewLinkKey { "preview_link" }, ownedKey { "owned" }, priceKey { "price" },
    searchTypeKey { "searchtype" }, packKey { "pack" }, errorMessageKey { "error_message" };

juce::String firstPresent (const juce::ValueTree& row, std::initializer_list<const char*> keys)
{
    // Presence decides, not content: a key that is there with an empty value ends the search and
    // gives an empty string. The result is also empty when none of the keys is there.
    for (const auto* key : keys)
        if (row.hasProperty (key))
            return row[key].toString();

    return {};
}

/** "path", else "download_link", else "preview_link": the first that is present. */
juce::String rowLink (const juce::ValueTree& row)
{
    return firstPresent (row, { "path", "download_link", "preview_link" });
}

bool isWebAddress (const juce::String& text)
{
    // JUCE's test also judges by the shape of the text, so an address without a scheme can pass.
    return juce::URL::isProbablyAWebsiteURL (text) || text.startsWithIgnoreCase ("http://")
           || text.startsWithIgnoreCase ("https://");
}

juce::String twoDigits (int value)
{
    // 7 gives "07", while 12 stays as it is.
    return juce::String (value).paddedLeft ('0', 2);
}

/** A drag image of one row: a raised plate with the title and a thin frame. */
juce::Image makeDragImage (juce::Component& component, const juce::String& title)
{
    juce::Image image (juce::Image::RGB, 200, 20, true);
    juce::Graphics g (image);
    paintRaisedPanel (g, image.getBounds().toFloat(), component.findColour (StyleSheet::shade1ColourId));
    g.setColour (component.findColour (StyleSheet::textColourId));
    g.drawText (title, 4, 4, 192, 12, juce::Justification::centredLeft, true);
    g.setColour (component.findColour (StyleSheet::shade2ColourId));
    g.drawRect (0, 0, 200, 20, 1);
    return image;
}

// The menu's result number tells which kind of item was chosen, so the ranges must not meet: packs
// take 1000 to 1999, which caps the pack list at 1000 entries, and properties start at 2000. 0
// stays free because JUCE returns it when a menu is dismissed.
constexpr int firstPackItem = 1000, firstPropertyItem = 2000, deleteItem = 1;
} // namespace

//==================================================================================================
APIResponse fetchResponseNow (const juce::URL& url)
{
    // A client of its own keeps this request apart from the library's web client that the table
    // uses for paging and purchases.
    API_Adaptor client;
    return client.sendRequest (url, true);
}

//==================================================================================================
// The cells

CellComponent::CellComponent (ValueTreeTable* ownerTable, juce::ValueTree rowTree, juce::String key)
    : owner (ownerTable), row (rowTree), columnKey (std::move (key)), sharedData (getSharedData())
{
    refreshLocalState();
    setIconImages (buyButton, IconId::lock, IconId::lock, IconId::price, IconId::tick);
    buyButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    buyButton.setColour (StyleSheet::shade2ColourId, juce::Colours::transparentBlack);
    buyButton.addListener (this);

    // In other columns the button has no parent and stays invisible; paint() reads that visibility
    // to decide where the text starts.
    if (isPriceColumn())
        addAndMakeVisible (buyButton);

    setInterceptsMouseClicks (true, true);
    setRepaintsOnMouseActivity (true);
}

CellComponent::~CellComponent()
{
    buyButton.removeListener (this);
}

bool CellComponent::isPriceColumn() const
{
    return columnKey.equalsIgnoreCase ("price");
}

void CellComponent::setRow (juce::ValueTree newRow, bool isSelected)
{
    // A ValueTree is a handle to shared data, so a property set through this row changes the
    // table's own tree. Cells are reused for other rows, which is why the file lookup has to be
    // repeated here.
    row = newRow;
    selected = isSelected;
    refreshLocalState();
    repaint();
}

void CellComponent::refreshLocalState()
{
    // Looked up when the row arrives, so that painting stays off the disk. A web link's local copy is found
    // through the download rule only; the row itself is left as it is.
    const auto link = rowLink (row);
    // 1.0 stays for rows without a web link. A web link gets 1.2 when its file is on disk and the
    // row has a "download_link", and 0.66 otherwise.
    linkBrightness = 1.0f;

    if (link.isNotEmpty() && ! juce::File::isAbsolutePath (link) && isWebAddress (link))
    {
        const auto local = getLocalFileForURL (juce::URL (link), false);
        linkBrightness =
            local.isNotEmpty() && juce::File (local).existsAsFile() && row.hasProperty (downloadLinkKey) ? 1.2f : 0.66f;
    }

    // This second lookup can differ from the first: getLink() prefers the download link over
    // "path" and can build an address from the row's id.
    const auto cellLink = getLink();
    const auto local = cellLink.isNotEmpty() ? getLocalFileForURL (juce::URL (cellLink), false) : juce::String();
    hasLocalCopy = local.isNotEmpty() && juce::File (local).existsAsFile();
}

juce::String CellComponent::getCellText() const
{
    auto key = columnKey.toLowerCase();

    if (key == "user")
        key = "user_name";

    // "-" stands for "nothing found". The fallbacks below test for it, so they must run after the
    // plain lookup.
    juce::String value = "-";

    // A value may be a property of the row or a child tree of that name; for a child, its first
    // property is shown.
    if (row.hasProperty (key))
        value = row[juce::Identifier (key)].toString();
    else if (const auto child = row.getChildWithName (key); child.isValid())
        value = child.getNumProperties() > 0 ? child[child.getPropertyName (0)].toString() : juce::String ("-");

    if (key == "name" && value == "-" && row.hasProperty (titleKey))
        value = row[titleKey].toString();

    if (key == "preset" && value == "-")
        value = firstPresent (row, { "preset", "preset_name", "presetName" }).isNotEmpty()
                    ? firstPresent (row, { "preset", "preset_name", "presetName" })
                    : value;

    // 127.6 shows as "128". A missing value is still "-" here, which reads as 0 and shows "0".
    if (key == "bpm")
        value = juce::String (juce::roundToInt (value.getDoubleValue()));

    if (key == "price")
    {
        // A price of 4.0 gives "$4" and 4.5 gives "$4.50". A row that is marked as owned, has no
        // price or costs nothing shows "Owned".
        const auto price = value.getDoubleValue();

        if ((bool) row.getProperty (ownedKey, false) || value == "-" || price <= 0.0)
            value = "Owned";
        else if (juce::exactlyEqual (price, std::floor (price)))
            value = "$" + juce::String ((juce::int64) price);
        else
            value = "$" + juce::String (price, 2);
    }

    if (key == "length")
    {
        // 3725 seconds make 1 hour, 62 - 60 = 2 minutes and 5 seconds, shown as "1:02:05"; 65
        // seconds show as "01:05". Negative lengths count as 0, and so does a missing one.
        const auto total = juce::jmax (0, juce::roundToInt (value.getDoubleValue()));
        const auto hours = total / 3600;
        const auto minutes = total / 60 - 60 * hours;
        const auto seconds = total % 60;
        value = hours != 0 ? juce::String (hours) + ":" + twoDigits (minutes) + ":" + twoDigits (seconds)
                           : twoDigits (minutes) + ":" + twoDigits (seconds);
    }

    if ((key == "creator" || key == "user_name" || key == "producer" || key == "artist") && value == "-")
    {
        const auto who = firstPresent (row, { "producer", "artist", "producer_name", "username", "user_name" });
        value = who.isNotEmpty() ? who : value;
    }

    if (key == "pack" || key == "pack_name")
    {
        // Unlike the creator fallback above, these keys win even when the plain lookup found a
        // value, so "pack_name" is shown in place of a "pack" property.
        const auto pack = firstPresent (row, { "pack_name", "pack_subdir" });
        value = pack.isNotEmpty() ? pack : value;
    }

    if (key == "group")
    {
        const auto group = firstPresent (row, { "group_subdir", "group_name", "group" });
        value = group.isNotEmpty() ? group : value;
    }

    return value.substring (0, 1).toUpperCase() + value.substring (1);
}

juce::String CellComponent::getLink() const
{
    // The order differs from rowLink(), where "path" comes first. Here a value that is no web
    // address is passed over, so an empty download link still lets the preview link through.
    for (const auto* key : { "download_link", "preview_link" })
        if (const auto link = row[key].toString(); isWebAddress (link))
            return link;

    if (const auto path = row[pathKey].toString(); isWebAddress (path))
        return path;

    // With no usable link, the address is built from the id: 42 leads to "audioclip/download/42".
    // A missing, zero or negative id gives an empty string, which callers take as "no link".
    if (const int id = readNumber (row, idKey, -1); id > 0)
        return API_Adaptor::endpoint ("audioclip/download/" + juce::String (id)).toString (false);

    return {};
}

void CellComponent::paint (juce::Graphics& g)
{
    auto colour = findColour (StyleSheet::textColourId);
    float brightness = 1.0f;
    colour = row.hasProperty (downloadLinkKey) ? colour.withMultipliedBrightness (1.2f).withRotatedHue (-0.15f)
                                               : colour.withMultipliedSaturation (0.5f);

    // A row without any link is tinted red and skips the brightness worked out from the local file
    // lookup. The text "null" counts as no link.
    if (rowLink (row).isEmpty() || rowLink (row) == "null")
        colour = juce::Colour (0xffff0000).withSaturation (0.3f);
    else
        brightness = linkBrightness;

    colour = colour.withMultipliedBrightness (brightness);

    if (isMouseOver (true))
        colour = colour.withRotatedHue (0.125f).withMultipliedBrightness (1.25f);

    auto text = getCellText();

    // A path is shortened to its folder: "/music/kits/a.wav" shows as "../kits".
    if (juce::File::isAbsolutePath (text))
        text = "../" + juce::File (text).getParentDirectory().getFileName();

    // Replaces the colour worked out so far, including the mouse-over shift, so a cell with a
    // local copy looks the same with the mouse over it.
    if (hasLocalCopy)
        colour = juce::Colour (0xffadff2f);

    // The button is a square as wide as the cell is high, so the text of a price cell starts to
    // the right of it.
    const int x = buyButton.isVisible() ? getHeight() + 4 : 4;

    if (isPriceColumn())
    {
        // The price is a decimal: 0.99 is for sale.
        const auto price = readNumber (row, priceKey, 0.0);
        // Set on each paint, so the repaint that follows a purchase also switches the button off.
        buyButton.setEnabled (! (bool) row.getProperty (ownedKey, false) && price > 0.0);
    }

    g.setColour (colour);
    g.setFont (juce::FontOptions (14.0f));
    g.drawText (text, x, 4, getWidth() - x - 4, getHeight() - 8, juce::Justification::centredLeft, true);
    g.setColour (findColour (StyleSheet::shade1ColourId).withAlpha (0.8f));
    g.drawVerticalLine (getWidth() - 1, 0.0f, (float) getHeight());
}

void CellComponent::resized()
{
    buyButton.setBounds (0, 0, getHeight(), getHeight());
}

void CellComponent::buttonClicked (juce::Button* button)
{
    if (button != &buyButton || ! isPriceColumn() || owner == nullptr)
        return;

    const int id = readNumber (row, idKey, -1);
    // The parent tree says whether its rows are presets. Where it says nothing, a row without a
    // "title" is treated as a preset and one with a title as a clip.
    const auto kind = row.getParent()[searchTypeKey].toString();

    if (kind == "presets" || (kind.isEmpty() && ! row.hasProperty (titleKey)))
    {
        // Nothing without an id is bought: -1 would name no item, or the wrong one.
        if (id > 0 && owner->getWebClient().purchasePreset (id))
        {
            // Set only after the purchase call returned true. The change also reaches the table as
            // a tree listener, which refreshes the other cells of the row.
            row.setProperty (ownedKey, true, nullptr);
            repaint();
        }
    }
    else if (id > 0)
    {
        owner->getWebClient().purchaseClip (id);
    }
}

void CellComponent::mouseDown (const juce::MouseEvent& e)
{
    // The cell receives the mouse press itself, so the table's cellClicked() does not run for it
    // and the row has to be selected from here.
    if (owner != nullptr)
        owner->selectItem (row, false);

    if (e.mods.isRightButtonDown() && sharedData->isAdminUser())
        showAdminMenu();
}

void CellComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    if (owner != nullptr)
        owner->selectItem (row, true);
}

void CellComponent::mouseDrag (const juce::MouseEvent& e)
{
    // Ten pixels of movement separate a drag from a slightly unsteady click, and a drag that is
    // already running must not be started again.
    if (owner == nullptr || owner->isDragAndDropActive() || e.getDistanceFromDragStart() < 10)
        return;

    const auto title = row.hasProperty (titleKey) ? row[titleKey].toString() : row[nameKey].toString();
    const auto link = rowLink (row);
    startDragging (link, this, juce::ScaledImage (makeDragImage (*this, title), 1.0), true);
}

void CellComponent::showAdminMenu()
{
    const auto reply =
        fetchResponseNow (API_Adaptor::endpoint ("presets/list_packs/").withParameter ("product", getProductName()));
    const auto packList = reply.tree.getChildWithName ("packs");

    juce::PopupMenu packs;

    // Packs are numbered by their place in the list, so any pack id fits.
    for (int i = 0; i < juce::jmin (packList.getNumChildren(), firstPropertyItem - firstPackItem); ++i)
    {
        const auto pack = packList.getChild (i);
        packs.addItem (firstPackItem + i, pack[nameKey].toString(), true,
                       pack[nameKey].toString() == row[packKey].toString());
    }

    juce::PopupMenu menu;
    menu.addSubMenu ("Packs", packs);
    menu.addItem (deleteItem, "Delete");

    if (row.isValid())
    {
        menu.addSeparator();

        for (int i = 0; i < row.getNumProperties(); ++i)
        {
            const auto name = row.getPropertyName (i);
            // These entries are there to be read: choosing one ends in adminMenuResult(), which
            // ignores any number but the delete item's.
            menu.addItem (firstPropertyItem + i, name.toString() + ": " + row[name].toString());
        }
    }

    // The row and the pack ids are captured now: the cell may be reused or deleted before the choice.
    const auto captured = row;
    // Filled in the same order as the menu, so item 1003 belongs to packIds[3].
    juce::Array<int> packIds;

    for (const auto& pack : packList)
        packIds.add (readNumber (pack, idKey, -1));

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [captured, packIds, cell = SafePointer<CellComponent> (this)] (int result)
                        {
                            if (result >= firstPackItem && result < firstPropertyItem)
                            {
                                const int packId = packIds[result - firstPackItem];

                                // A pack without an id was stored as -1, so choosing it sends
                                // nothing.
                                if (packId > 0)
                                    API_Adaptor().addPresetToPack (readNumber (captured, idKey, -1), packId);

                                return;
                            }

                            adminMenuResult (result, captured, cell);
                        });
}

void CellComponent::adminMenuResult (int result, juce::ValueTree capturedRow, SafePointer<CellComponent> cell)
{
    // This also catches 0, the result of a dismissed menu.
    if (result != deleteItem)
        return;

    const auto email = getSharedData()->getUserEmail();
    API_Adaptor client;
    const auto reply = client.sendRequest (API_Adaptor::endpoint ("presets/delete/")
                                               .withParameter ("id", capturedRow[idKey].toString())
                                               .withParameter ("preset_name", capturedRow[nameKey].toString())
                                               .withParameter ("email", email),
                                           true);

    // Only a reply that the service understood and did not refuse blanks the row.
    if (reply.text.trim().isEmpty() || reply.tree.getNumProperties() + reply.tree.getNumChildren() == 0
        || reply.tree.hasProperty (errorMessageKey))
        return;

    // The menu is asynchronous, so by now the cell may be gone, which clears the SafePointer, or
    // may show another row. Comparing the handles keeps that other row from being blanked.
    if (cell != nullptr && cell->row == capturedRow)
        cell->setRow ({}, false);
}

//==================================================================================================
// The table

ValueTreeTable::ValueTreeTable (juce::ValueTree rowsToShow) : rows (rowsToShow), sharedData (getSharedData())
{
    setRepaintsOnMouseActivity (true);
    table.setModel (this);
    table.setMultipleSelectionEnabled (false);
    table.setRowSelectedOnMouseDown (true);

    if (rows.getNumChildren() > 0)
    {
        // The columns come from the first row's properties. Ids are the property index plus 1,
        // because JUCE reserves 0 for "no column".
        const auto first = rows.getChild (0);

        for (int i = 0; i < first.getNumProperties(); ++i)
            addColumn (first.getPropertyName (i).toString(), i + 1, 150, 150, 300);
    }

    table.setHeaderHeight (20);
    table.setOutlineThickness (2);
    table.setOpaque (false);
    table.setColour (
        juce::TableHeaderComponent::backgroundColourId,
        findColour (StyleSheet::shade1ColourId).interpolatedWith (findColour (StyleSheet::shade2ColourId), 0.5f));
    addAndMakeVisible (table);

    table.getHeader().setSortColumnId (1, true);
    table.updateContent();

    // The second argument includes nested children. Without it, wheel and drag events over the
    // cells and the inner table would not reach the handlers below.
    addMouseListener (this, true);
    rows.addListener (this);
    focusedItem.addListener (this);
}

ValueTreeTable::~ValueTreeTable()
{
    removeMouseListener (this);
    rows.removeListener (this);
    focusedItem.removeListener (this);
    // The inner table is a member and outlives this destructor's body, so it is detached here and
    // cannot call back into a half-destroyed model.
    table.setModel (nullptr);
}

void ValueTreeTable::addColumn (const juce::String& key, int id, int width, int minimum, int maximum)
{
    // Columns may arrive in any id order, so missing places are filled with empty keys. With an
    // empty list, adding id 5 first makes five places and sets the last.
    while (columnKeys.size() < id)
        columnKeys.add ({});

    columnKeys.set (id - 1, key);
    // The header shows "user" for "user_name", while columnKeys keeps the full key for the cells
    // and for sorting.
    const auto title = key.containsChar ('_') ? key.upToFirstOccurrenceOf ("_", false, false) : key;
    table.getHeader().addColumn (title, id, width, minimum, maximum, juce::TableHeaderComponent::defaultFlags);
}

juce::String ValueTreeTable::getColumnKey (int columnId) const
{
    // StringArray returns an empty string for an index out of range, so an unknown id, or 0, gives
    // an empty key.
    return columnKeys[columnId - 1];
}

void ValueTreeTable::setColumns (const juce::StringArray& keys)
{
    // Header and keys are cleared together, since a column id is also a position in columnKeys.
    table.getHeader().removeAllColumns();
    columnKeys.clear();
    const juce::Font font (juce::FontOptions {});

    for (int i = 0; i < keys.size(); ++i)
    {
        const auto& key = keys[i];
        const auto textWidth = juce::GlyphArrangement::getStringWidth (font, key);
        const auto lower = key.toLowerCase();
        const int preferred = lower == "name"                            ? 85
                              : lower == "title"                         ? 100
                              : lower == "group"                         ? 40
                              : lower == "price"                         ? 50
                              : lower == "artist" || lower == "producer" ? 200
                              : lower == "user"                          ? 100
                                                                         : juce::roundToInt (textWidth) + 8;
        // The column gets the larger of one and a half text widths and the preferred width, the
        // latter capped at 200. A "price" 30 pixels wide gives 45 against 50, so 50, plus the 10
        // added below makes 60.
        int width = (int) (1.5f * textWidth);

        if (preferred >= width)
            width = juce::jmin (preferred, 200);

        addColumn (key, i + 1, width + 10, width + 10, 250);
    }

    const int fixedWidths[] { 120, 65, 70 };

    // The first three columns get fixed widths by position, whatever their key. JUCE keeps each
    // within the column's limits, so an "artist" column in second place stays at its minimum of
    // 210 rather than 65.
    for (int id = 1; id <= juce::jmin (3, keys.size()); ++id)
        table.getHeader().setColumnWidth (id, fixedWidths[id - 1]);

    table.getHeader().resizeAllColumnsToFit (getWidth());
}

void ValueTreeTable::addColumnsFromItem (const juce::ValueTree& item)
{
    const juce::Font font (juce::FontOptions {});

    // Counts down, so the last property's column is added first, yet each id still matches its
    // property's position. addColumn() fills the gap in the key list.
    for (int n = item.getNumProperties(); --n >= 0;)
    {
        const auto name = item.getPropertyName (n).toString();
        const auto textWidth = juce::GlyphArrangement::getStringWidth (font, name);
        const auto valueWidth =
            juce::GlyphArrangement::getStringWidth (font, item[item.getPropertyName (n)].toString());
        const auto lower = name.toLowerCase();
        const bool wide =
            lower == "name" || lower == "title" || lower == "artist" || lower == "producer" || lower == "user";
        const int preferred = (wide ? 100 : juce::roundToInt (valueWidth)) + 8;
        int width = (int) (1.5f * textWidth);

        if (preferred >= width)
            width = juce::jmin (preferred, 200);

        addColumn (name, n + 1, width, width, 250);
    }
}

void ValueTreeTable::setRows (juce::ValueTree newRows)
{
    // Equality means the same underlying tree, not equal content, so a copy with the same rows is
    // still taken over.
    if (newRows == rows)
        return;

    // The listener is removed before the assignment and added after it, so changes to the old tree
    // no longer reach this table. The columns stay as they are.
    rows.removeListener (this);
    rows = newRows;
    rows.addListener (this);
    refresh();
}

void ValueTreeTable::refresh()
{
    // Makes the table ask for its visible cells again. Each gets setRow(), which repeats the
    // lookup of local files, so a file that has arrived since then shows up here.
    table.updateContent();
    repaint();
}

void ValueTreeTable::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff008000));
}

void ValueTreeTable::resized()
{
    table.setBounds (getLocalBounds());
    repaint();
}

int ValueTreeTable::getNumRows()
{
    return rows.getNumChildren();
}

void ValueTreeTable::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    const auto base = findColour (StyleSheet::shade1ColourId);

    if (rowIsSelected)
        g.fillAll (base.interpolatedWith (findColour (StyleSheet::highlightColourId), 0.5f));
    else
        g.fillAll (rowNumber % 2 == 1 ? base : base.contrasting (0.1f));
}

juce::Component* ValueTreeTable::refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected,
                                                          juce::Component* existing)
{
    const auto row = rows.getChild (rowNumber);

    // A cell is reused only for the same key, because its constructor decides from the key whether
    // it has a buy button.
    if (auto* cell = dynamic_cast<CellComponent*> (existing);
        cell != nullptr && cell->getColumnKey() == getColumnKey (columnId))
    {
        cell->setRow (row, isRowSelected);
        return cell;
    }

    // JUCE hands over ownership of the old component: it must be either returned or deleted here.
    // Deleting a null pointer does nothing.
    delete existing;

    if (columnId <= 0)
        return nullptr;

    auto* cell = new CellComponent (this, row, getColumnKey (columnId));
    cell->setRow (row, isRowSelected);
    return cell;
}

void ValueTreeTable::cellClicked (int rowNumber, int, const juce::MouseEvent&)
{
    selectItem (rows.getChild (rowNumber), false);
}

void ValueTreeTable::cellDoubleClicked (int rowNumber, int, const juce::MouseEvent&)
{
    selectItem (rows.getChild (rowNumber), true);
}

void ValueTreeTable::selectItem (juce::ValueTree row, bool notify)
{
    // The focused item holds at most one child. It is a copy because a tree can have only one
    // parent, and adding the row itself would take it out of the results.
    focusedItem.removeAllChildren (nullptr);

    if (row.isValid())
        focusedItem.appendChild (row.createCopy(), nullptr);

    // A row that is not a direct child of the table's tree gives -1: it still becomes the focused
    // item, but the selection does not move.
    const int index = rows.indexOf (row);

    if (index >= 0)
        table.selectRow (index, false, true);

    // The message is delivered later on the message thread, when the focused item is already
    // filled in.
    if (notify)
        sendChangeMessage();

    refresh();
}

void ValueTreeTable::sortOrderChanged (int newSortColumnId, bool)
{
    if (newSortColumnId == 0)
        return;

    // The direction is kept here rather than taken from the header: the same column again reverses
    // it, and a new column keeps the current one.
    if (newSortColumnId == sortColumnId)
        sortAscending = ! sortAscending;

    sortColumnId = newSortColumnId;

    // The column's full key: the header's short title names no property for "user_name" or "pack_name".
    comparator = ValueTreeComparator (getColumnKey (newSortColumnId).toLowerCase());

    struct Descending
    {
        const ValueTreeComparator& inner;
        int compareElements (const juce::ValueTree& a, const juce::ValueTree& b) const
        {
            // Swapping the arguments reverses the order while rows that compare equal keep their
            // places, as both sorts are asked to be stable.
            return inner.compareElements (b, a);
        }
    };

    if (sortAscending)
        rows.sort (comparator, nullptr, true);
    else
    {
        Descending descending { comparator };
        rows.sort (descending, nullptr, true);
    }

    if (rows.getNumChildren() > 1)
        refresh();
}

int ValueTreeTable::getColumnAutoSizeWidth (int columnId)
{
    const auto title = table.getHeader().getColumnName (columnId);
    // Compares the shortened header title, so a column with the key "artist_name" counts as
    // "artist" and gets 100.
    return title.contains ("artist") ? 100 : title.contains ("title") ? 130 : 28;
}

juce::File ValueTreeTable::localFileOf (const juce::ValueTree& row)
{
    for (const auto* key : { "path", "download_link", "preview_link" })
    {
        // Unlike rowLink(), the search goes on to the next key when a link is empty or has no file
        // on disk. If all three fail, the result is an empty File, for which existsAsFile() is
        // false.
        const auto link = row[key].toString();

        if (link.isEmpty())
            continue;

        if (isWebAddress (link))
        {
            if (const auto local = getLocalFileForURL (juce::URL (link), false); local.isNotEmpty())
                if (juce::File (local).existsAsFile())
                    return juce::File (local);

            continue;
        }

        // A "path" from the service names a file of some other machine.
        if (juce::String (key) == "path" && ! (bool) row.getProperty (fromServiceKey, false)
            && juce::File::isAbsolutePath (link) && juce::File (link).existsAsFile())
            return juce::File (link);
    }

    return {};
}

juce::var ValueTreeTable::getDragSourceDescription (const juce::SparseSet<int>& selected)
{
    if (selected.isEmpty())
        return {};

    const auto link = rowLink (rows.getChild (selected[0]));
    // An empty var tells JUCE to start no drag, so a row that has a plain file path is not dragged
    // by this route.
    return juce::URL::isProbablyAWebsiteURL (link) ? juce::var (link) : juce::var();
}

bool ValueTreeTable::isAtEnd()
{
    // A list short enough to need no scroll bar never counts as being at its end, so it requests
    // no page.
    auto* bar = table.getVerticalScrollBar().isVisible() ? &table.getVerticalScrollBar() : nullptr;

    if (bar == nullptr)
        return false;

    // With a limit of 1000 and 200 visible, a start of 800 is the end. The half unit absorbs
    // rounding in the scroll position.
    return bar->getCurrentRangeStart() + bar->getCurrentRangeSize() >= bar->getMaximumRangeLimit() - 0.5;
}

void ValueTreeTable::requestNextPage()
{
    auto* library = sharedData->getLibraryManager();

    // While the web client is still working, no further page is requested, so repeated wheel
    // events at the end do not pile up requests.
    if (library == nullptr || library->getWebClient().isThreadRunning())
        return;

    if (onNextPage)
        onNextPage();
    else
        library->getWebClient().loadNextPage();

    auto& bar = table.getVerticalScrollBar();
    // Moves the list back a little so that the next event is not at the end again: with a limit of
    // 1000 and 200 visible, the start becomes 760, and 760 + 200 stays below 999.5.
    const auto range = bar.getMaximumRangeLimit() - bar.getCurrentRangeSize();
    bar.setCurrentRangeStart (range * 0.95);
}

void ValueTreeTable::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    if (isAtEnd())
        requestNextPage();
}

void ValueTreeTable::mouseDrag (const juce::MouseEvent& e)
{
    if (isAtEnd())
    {
        requestNextPage();
        return;
    }

    if (isDragAndDropActive() || e.getDistanceFromDragStart() < 10)
        return;

    // The event may come from a nested cell, so its position is converted before it is compared
    // with this component's edges.
    const auto point = e.getEventRelativeTo (this).getPosition();
    const int thickness = table.getLookAndFeel().getDefaultScrollbarWidth();

    // Dragging a scroll bar must not turn into dragging a file.
    if ((table.getHorizontalScrollBar().isVisible() && point.y > getHeight() - thickness)
        || (table.getVerticalScrollBar().isVisible() && point.x > getWidth() - thickness))
        return;

    if (point.y > table.getHeaderHeight() && table.getNumSelectedRows() > 0)
    {
        const auto file = localFileOf (rows.getChild (table.getSelectedRow (0)));

        // False means the target may not move the file, so the local copy stays where it is.
        if (file.existsAsFile())
            performExternalDragDropOfFiles ({ file.getFullPathName() }, false, this);
    }

    dragOver = false;
}

void ValueTreeTable::itemDragEnter (const SourceDetails&)
{
    dragOver = true;
    repaint();
}

void ValueTreeTable::itemDropped (const SourceDetails&)
{
    dragOver = false;
}

void ValueTreeTable::updateFromTree()
{
    // Tree callbacks run on whichever thread changed the tree, while components belong to the
    // message thread. If the hold is not gained, this update is skipped and the view changes at
    // the next refresh.
    const MessageThreadHold hold;

    if (! hold.wasGained())
        return;

    refresh();
}

void ValueTreeTable::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    updateFromTree();
}

void ValueTreeTable::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    const MessageThreadHold hold;

    if (! hold.wasGained())
        return;

    // The focused item reports here too, so the parent is checked. Columns are made from a new row
    // only while the header has none, hidden ones counted, which leaves those from setColumns()
    // alone.
    if (parent == rows && table.getHeader().getNumColumns (false) == 0)
        addColumnsFromItem (child);

    refresh();
    resized();
}

void ValueTreeTable::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)
{
    updateFromTree();
}

void ValueTreeTable::valueTreeChildOrderChanged (juce::ValueTree&, int, int)
{
    updateFromTree();
}

} // namespace tarnwick
