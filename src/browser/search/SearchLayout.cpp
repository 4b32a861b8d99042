/*
 * Searches presets and audio clips on this machine and at a web service, and merges both into one
 * results tree that the pack columns and the table show. A new search swaps in a fresh tree,
 * starts the local search and sends the web request. The local part waits for the plugin's preset
 * scan, filters copies of the library's lists on a background thread and posts the matches to the
 * message thread. Web replies come through a client shared with other panels, so the panel
 * remembers the addresses it asked for and merges the replies to those.
 */
#include "browser/search/SearchLayout.h"

#include "core/library/LibraryManager.h"
#include "core/platform/Folders.h"
#include "core/processor/InternalPlugin.h"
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

const juce::Identifier idKey { "id" }, nameKey { "name" }, titleKey { "title" }, packKey { "pack" },
    presetsKey { "presets" }, packsKey { "packs" }, clipsKey { "clips" }, paginationKey { "pagination" },
    pageKey { "page" }, pagesKey { "pages" }, ownedKey { "owned" }, searchTypeKey { "searchtype" },
    balanceKey { "balance" }, packNameKey { "pack_name" }, pathKey { "path" }, producerKey { "producer" };

const juce::String samplePlayerName { "Sample Player" }, allPack { "All" }, userPack { "User" };
// Search type 3 is handled like presetSearch in this code, and other values count as audio.
// lastAutomaticPage limits the paging that addResults starts by itself, not the paging the table
// asks for.
constexpr int presetSearch = 2, clipSearch = 0, lastAutomaticPage = 20, searchThreadStopMs = 1000;

// An item whose pack is missing or empty is filed under "User", so it never produces a pack tile
// without a name.
juce::String packOf (const juce::ValueTree& item)
{
    const auto pack = item[packKey].toString();
    return pack.isNotEmpty() ? pack : userPack;
}

/** The same item: by "id" when both have one, else by the name ("title" for clips). An item without an id
    is never taken for another only because neither has one. */
bool isSameItem (const juce::ValueTree& a, const juce::ValueTree& b, const juce::Identifier& nameProperty)
{
    if (a.hasProperty (idKey) && b.hasProperty (idKey))
        return a[idKey] == b[idKey];

    return isSameItemName (a, b, nameProperty);
}

// Returns a handle to the first matching node in the list, so changing the result changes the list
// itself. Without a match the result is an invalid tree, which callers test with isValid().
juce::ValueTree findItem (const juce::ValueTree& list, const juce::ValueTree& item,
                          const juce::Identifier& nameProperty)
{
    for (const auto& entry : list)
        if (isSameItem (entry, item, nameProperty))
            return entry;

    return {};
}

/** The pack "All", made first of all packs when missing, so that its tile always leads; preset results
    give it the id -1. */
juce::ValueTree allPackOf (juce::ValueTree packs, bool ofPresets)
{
    // The packs parameter is passed by value, but a ValueTree is a handle to shared data, so the
    // child added below lands in the caller's tree.
    auto all = packs.getChildWithProperty (nameKey, allPack);

    if (! all.isValid())
    {
        all = juce::ValueTree ("pack");
        all.setProperty (nameKey, allPack, nullptr);

        if (ofPresets)
            all.setProperty (idKey, -1, nullptr);

        packs.addChild (all, 0, nullptr);
    }

    return all;
}

// The name is compared exactly, so "Pads" and "pads" become two packs. A new pack holds its name
// and nothing else, and "added" tells the caller that the remaining details still have to be
// looked up.
juce::ValueTree findOrAddPack (juce::ValueTree packs, const juce::String& name, bool& added)
{
    added = false;
    auto pack = packs.getChildWithProperty (nameKey, name);

    if (! pack.isValid())
    {
        pack = juce::ValueTree ("pack");
        pack.setProperty (nameKey, name, nullptr);
        packs.appendChild (pack, nullptr);
        added = true;
    }

    return pack;
}

// Empty text matches every entry. Otherwise one property containing the text, in upper or lower
// case, is enough: "pad" finds a preset named "Warm Pads". A missing property reads as an empty
// string and so does not match.
bool matches (const juce::ValueTree& entry, const juce::String& text, std::initializer_list<const char*> keys)
{
    if (text.isEmpty())
        return true;

    for (const auto* key : keys)
        if (entry[key].toString().containsIgnoreCase (text))
            return true;

    return false;
}

/** Marks web items as the service's, so that their "path" is never taken for a file of this machine. */
juce::ValueTree fromService (const juce::ValueTree& item)
{
    // The mark goes on a deep copy, because the tree passed in may be shared with others that must
    // not see the change.
    auto copy = item.createCopy();
    copy.setProperty (fromServiceKey, true, nullptr);
    return copy;
}
} // namespace

juce::CriticalSection& getBrowserResultsLock()
{
    // One lock serves all panels of the process. It is re-entrant, so a method that holds it may
    // call another that takes it on the same thread.
    static juce::CriticalSection lock;
    return lock;
}

// A "preview_link" on the item itself wins over both links of its "asset" child, and within the
// asset "download_link" wins over "preview_link". An item with no link gives an empty URL, which
// the caller has to check for.
juce::URL getItemMediaUrl (const juce::ValueTree& item)
{
    juce::String link;

    if (const auto asset = item.getChildWithName ("asset"); asset.isValid())
    {
        if (asset.hasProperty ("download_link"))
            link = asset["download_link"].toString();
        else if (asset.hasProperty ("preview_link"))
            link = asset["preview_link"].toString();
    }

    if (item.hasProperty ("preview_link"))
        link = item["preview_link"].toString();

    return link.isEmpty() ? juce::URL() : juce::URL (link);
}

//==================================================================================================
// The search box

SearchBox::SearchBox()
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

SearchBox::~SearchBox()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void SearchBox::mouseDown (const juce::MouseEvent& e)
{
    // A single space is used because an empty text would make textWasChanged put the placeholder
    // straight back. No notification is sent, so clicking into the box does not start a search.
    if (getText() == defaultText)
        setText (" ", juce::dontSendNotification);

    // The square at the right end, as wide as the box is high, is the clear button: in a box of
    // 200 by 20 it covers x above 180. Paint draws its "X" over the same square.
    if (e.x > getWidth() - getHeight())
        setText ({}, juce::sendNotificationSync);

    juce::Label::mouseDown (e);
}

void SearchBox::textWasChanged()
{
    // Restores the placeholder as soon as the text becomes empty, and tells the listeners.
    // SearchLayout::labelTextChanged reads the word "search" and blank text alike as no search
    // text.
    if (getText().isEmpty())
        setText (defaultText, juce::sendNotificationSync);
}

void SearchBox::editorShown (juce::TextEditor* shownEditor)
{
    shownEditor->setColour (juce::TextEditor::backgroundColourId, findColour (StyleSheet::backgroundColourId));
    shownEditor->setColour (juce::TextEditor::textColourId, findColour (juce::TextEditor::textColourId));
}

void SearchBox::paint (juce::Graphics& g)
{
    setColour (juce::TextEditor::textColourId, findColour (StyleSheet::textColourId));
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (findColour (StyleSheet::graphBackgroundColourId));
    g.fillRect (1.0f, 1.0f, w - 2.0f, h - 2.0f);
    g.setColour (findColour (StyleSheet::backgroundColourId).withBrightness (0.8f));

    const auto text = getText();

    if (! isBeingEdited())
    {
        if (text.containsIgnoreCase ("search") || text.trim().isEmpty())
        {
            // The icon is a square 10 pixels smaller than the box is high, with a margin of 5: a
            // height of 20 gives a 10 pixel icon whose left edge is at w - 15.
            const auto f = h - 10.0f;
            auto icon = theme::getIconPath (IconId::search);

            if (! icon.isEmpty())
            {
                icon.applyTransform (icon.getTransformToScaleToFit ({ w - f - 5.0f, 5.0f, f, f }, true));
                g.strokePath (icon, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved));
            }

            g.drawText ("Search", juce::Rectangle<float> (4.0f, 2.0f, w - 8.0f, h - 4.0f),
                        juce::Justification::centredLeft, false);
        }
        else
        {
            g.drawText (text, juce::Rectangle<float> (4.0f, 2.0f, w - 8.0f, h - 4.0f), juce::Justification::centredLeft,
                        true);
            g.setColour (juce::Colour (0xff8b0000).interpolatedWith (juce::Colour (0xff555555), 0.66f));
            g.setFont (juce::FontOptions (juce::jmax (1.0f, h - 4.0f)));
            g.drawText ("X", juce::Rectangle<float> (w - h, 0.0f, h, h), juce::Justification::centred, false);
        }
    }

    paintPanelBorder (g, *this);
}

//==================================================================================================
// The panel

SearchLayout::SearchLayout (InternalPlugin* pluginToBrowse)
    : sharedData (getSharedData()),
      adaptor (sharedData->getLibraryManager() != nullptr ? &sharedData->getLibraryManager()->getWebClient() : nullptr),
      plugin (pluginToBrowse),
      productName (pluginToBrowse != nullptr ? pluginToBrowse->getName() : juce::String()),
      table (results.createCopy()),
      columns (*this, pluginToBrowse),
      searchThread (std::make_unique<SearchThread> (*this)),
      scanWait ([this] { scanWaitTick(); })
{
    // Set before the search thread can start, because runLocalSearch copies this reference into
    // the callback it posts from that thread.
    self = this;
    query.productName = productName;
    query.searchType = presetSearch;

    searchBox.setName ("search");
    searchBox.setText ("search", juce::dontSendNotification);
    searchBox.setJustificationType (juce::Justification::centred);
    searchBox.setEditable (true, false, false);
    searchBox.setColour (juce::Label::textColourId, searchBox.findColour (StyleSheet::textColourId));

    setName ("search layout");
    setColour (StyleSheet::graphBackgroundColourId, juce::Colours::transparentBlack);

    addAndMakeVisible (columns);
    columns.setResults (results);

    addAndMakeVisible (searchBox);
    searchBox.addListener (this);
    addAndMakeVisible (table);
    table.setColumns ({ "name", "user_name" });

    setAlwaysOnTop (true);
    setRepaintsOnMouseActivity (true);
    toFront (false);

    addChildComponent (typeButton);
    typeButton.setButtonText ("Presets");
    typeButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    typeButton.addListener (this);
    typeButton.setTooltip ("Search Audio or Presets");
    typeButton.setToggleState (false, juce::dontSendNotification);
    typeButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff00008b));
    typeButton.setColour (StyleSheet::shade2ColourId, juce::Colour (0xff0000ff).withAlpha (0.2f));

    addChildComponent (libraryButton);
    setIconImages (libraryButton, IconId::cloud, IconId::home);
    libraryButton.setTooltip ("Search online or local presets");
    libraryButton.setConnectedEdges (juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    libraryButton.setClickingTogglesState (true);
    libraryButton.setToggleState (false, juce::dontSendNotification);
    libraryButton.addListener (this);
    libraryButton.setColour (StyleSheet::shade2ColourId, juce::Colours::transparentBlack);

    if (adaptor != nullptr)
        adaptor->addChangeListener (this);

    table.addChangeListener (this);
    // Both handles now refer to the same node, so the listener added next hears changes made
    // through the table's own handle too. The assignment has to come first, since a listener
    // belongs to the handle it was added to.
    focused = table.focusedItem;
    focused.addListener (this);

    updateTypeButton();
    setInterceptsMouseClicks (true, true);

    if (productName == samplePlayerName)
    {
        showTypeButton = true;
        query.searchType = clipSearch;
        typeButton.setButtonText ("Audio");
        typeButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffff4500));
    }

    table.onNextPage = [this] { loadNextPage(); };
    // Comes after the search type has been chosen and the listeners are in place, because it sends
    // the first web request with the query as it stands here.
    startNewSearch();
    updateTypeButton();
}

SearchLayout::~SearchLayout()
{
    if (adaptor != nullptr)
        adaptor->removeChangeListener (this);

    table.removeChangeListener (this);
    focused.removeListener (this);
    searchBox.removeListener (this);
    // The timer goes first, since its tick is what starts the search thread. With it stopped,
    // nothing can start the thread again after the stop below.
    scanWait.stopTimer();
    // Stopped while the pointer still names it: the thread's last steps may yet read the panel.
    searchThread->stopThread (searchThreadStopMs);
    searchThread.reset();
    // Callbacks already posted to the message thread hold weak references to this panel. After
    // this they find null and do nothing.
    masterReference.clear();
}

// Packs are kept per product in the library: a preset search uses the plugin's own name, an audio
// search uses the sample player's, whatever plugin the panel belongs to.
juce::String SearchLayout::packProduct() const
{
    return query.searchType == 2 || query.searchType == 3 ? productName : samplePlayerName;
}

void SearchLayout::ask (const std::function<void (API_Adaptor&)>& request, bool partOfSearch)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    if (adaptor == nullptr)
        return;

    // Must exist before the request runs, as its addresses are read right afterwards. They go into
    // one of two lists, from which handleReply later tells whether a reply is this panel's and
    // whether it belongs to the current search.
    API_Adaptor::RequestNotes notes;
    request (*adaptor);
    (partOfSearch ? searchRequests : otherRequests).addArray (notes.addresses);
}

// Narrows the web query to one pack, by id when the pack has one, otherwise by name, and resets
// the other field so that the two never apply together. The results tree is kept, so the replies
// are merged into what is already shown.
void SearchLayout::searchInPack (const juce::ValueTree& pack)
{
    if (pack.hasProperty (idKey))
    {
        query.packId = readNumber (pack, idKey, -1);
        query.packName = {};
    }
    else if (pack.hasProperty (nameKey))
    {
        query.packId = -1;
        query.packName = pack[nameKey].toString();
    }

    query.page = 1;
    // With no page count known yet, loadNextPage does nothing until the first reply brings its
    // pagination.
    query.pages = 0;
    searchRequests.clear();
    ask ([q = query] (API_Adaptor& client) { client.search (q, false); }, true);
}

void SearchLayout::loadNextPage()
{
    if (query.page >= query.pages)
        return;

    // Counted up when asking, not when the reply comes, so that a second call before the reply
    // asks for the page after it. At page 1 of 3, two calls ask for pages 2 and 3 and a third does
    // nothing.
    ++query.page;
    ask ([q = query] (API_Adaptor& client) { client.search (q, false); }, true);
}

void SearchLayout::replaceResults()
{
    // A new tree is made instead of emptying the old one, because fileLocalMatches recognises an
    // outdated local search by comparing tree handles, which are equal only when they refer to the
    // same node.
    results = juce::ValueTree ("Results");
    columns.setResults (results);
    // The new tree has no packs yet. Looking up a child of an invalid ValueTree gives another
    // invalid one, so the chain needs no checks and the table simply receives no rows.
    table.setRows (
        results.getChildWithName (packsKey).getChildWithProperty (nameKey, allPack).getChildWithName (presetsKey));
}

void SearchLayout::startNewSearch()
{
    // Every new search starts at the first page. The shared client is not emptied: what the other
    // panels and the library wait for stays queued, and this panel's earlier requests are only forgotten.
    query.page = 1;
    query.pages = 1;
    searchRequests.clear();

    replaceResults();
    localSearch();
    ask ([q = query] (API_Adaptor& client) { client.search (q, false); }, true);
    updateTypeButton();
}

// Without a reset the tree, the page and the remembered requests stay. The current page is asked
// for again and merged, and the local search runs once more against the same tree.
void SearchLayout::refreshSearch (bool reset)
{
    if (reset)
    {
        startNewSearch();
        return;
    }

    localSearch();
    ask ([q = query] (API_Adaptor& client) { client.search (q, false); }, true);
    updateTypeButton();
}

void SearchLayout::updateTypeButton()
{
    if (query.searchType == 2 || query.searchType == 3)
    {
        typeButton.setButtonText ("Presets");
        typeButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffff4500));
    }
    else
    {
        typeButton.setButtonText ("Audio");
        typeButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff008080));
    }

    // The same condition stands in the wide branch of resized(), which is called next and sets the
    // visibility again. Change both together.
    typeButton.setVisible (! libraryButton.getToggleState() && showTypeButton);
    resized();
}

//==================================================================================================
// Replies

void SearchLayout::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (adaptor != nullptr && source == adaptor)
    {
        if (adaptor->getNumResponses() > 9)
            adaptor->purgeStaleResponses();

        // Every reply not handled yet, oldest first; each stays stored for the other panels.
        for (const auto& reply : handledReplies.takeNew (adaptor->copyResponses()))
            handleReply (reply);

        if (query.searchText.isEmpty())
            updateTypeButton();
    }
    else if (source == &table)
    {
        // The focused node may hold the chosen item as its first child or carry the item's
        // properties itself. An item without a name loads nothing.
        const auto item = focused.getNumChildren() > 0 ? focused.getChild (0) : focused;

        if (auto* p = plugin.get(); p != nullptr && item[nameKey].toString().isNotEmpty())
            p->loadPreset (item[nameKey].toString(), false);
    }
}

void SearchLayout::handleReply (const APIResponse& reply)
{
    const auto& tree = reply.tree;
    // The address includes the query parameters, so requests that differ only in a parameter are
    // told apart.
    const auto address = reply.url.toString (true);
    const bool ofSearch = searchRequests.contains (address);
    const bool own = ofSearch || otherRequests.contains (address);

    // Files on disk may have changed whoever asked for them; only this panel's own downloads reach its processor.
    if (isDownloadReply (reply))
        columns.refreshMedia();

    if (! own)
        return;

    // Each address is used up by its first reply. The two flags above are worked out beforehand,
    // because after this the lists no longer show who asked.
    searchRequests.removeString (address);
    otherRequests.removeString (address);

    if (isReplyTo (reply, "audioclip/search_audio/") || isReplyTo (reply, "pack/search/")
        || isReplyTo (reply, "presets/get_presets/") || isReplyTo (reply, "presets/search_packs/"))
    {
        auto copy = tree.createCopy();

        // A pack's own item request does not page this panel's search.
        if (! ofSearch)
            copy.removeChild (copy.getChildWithName (paginationKey), nullptr);

        addResults (copy);
    }
    else if (isReplyTo (reply, "presets/get_pack/") || isReplyTo (reply, "clip/get_pack_info/"))
    {
        const bool clipPack = isReplyTo (reply, "clip/get_pack_info/");
        auto info = tree.createCopy();

        // Clip packs carry their name in "pack_name", while the library and the results tree look
        // packs up by "name". It is copied over here, on the panel's own copy of the reply.
        if (clipPack && info.hasProperty (packNameKey))
            info.setProperty (nameKey, info[packNameKey], nullptr);

        if (! info.hasProperty (nameKey) || (clipPack && ! tree.hasProperty (packNameKey)))
            return;

        if (auto* library = sharedData->getLibraryManager())
            library->addPack (clipPack ? samplePlayerName : productName, info);

        const juce::ScopedLock sl (getBrowserResultsLock());
        auto pack = results.getOrCreateChildWithName (packsKey, nullptr).getChildWithProperty (nameKey, info[nameKey]);

        // Only a pack already in the results is updated. A newer search may have replaced the tree
        // since the request, and then the details go to the library alone.
        if (pack.isValid())
            pack.copyPropertiesFrom (info, nullptr);
    }
    else if (isReplyTo (reply, "presets/purchase/"))
    {
        // A reply without a "preset_id" reads as -1 and marks nothing, as does an id of 0.
        if (const int id = readNumber (tree, "preset_id", -1); id >= 1)
            markOwned (results, id, "preset");
    }
    else if (isReplyTo (reply, "clip/purchase/"))
    {
        if (const int id = readNumber (tree, "clip_id", -1); id >= 1)
            markOwned (results, id, "clip");
    }
    else if (isDownloadReply (reply))
    {
        if (auto* p = plugin.get())
            p->handleApiResponse (reply);
    }
}

void SearchLayout::labelTextChanged (juce::Label* label)
{
    if (label != &searchBox || adaptor == nullptr)
        return;

    const auto text = searchBox.getText();

    // When there was no search text before, opening and leaving the box changes nothing and must
    // not restart the search. When there was one, emptying the box starts a search without it.
    if (text.equalsIgnoreCase ("search") || text.trim().isEmpty())
    {
        if (query.searchText.isEmpty())
            return;

        // Clearing the text also leaves the pack that the text was searched in.
        query.searchText = {};
    }
    else
    {
        query.searchText = text;
    }

    query.packId = -1;
    query.packName = {};
    startNewSearch();
}

void SearchLayout::buttonClicked (juce::Button* button)
{
    if (button == &libraryButton)
        updateTypeButton();

    if (button == &typeButton || button == &libraryButton)
        refreshSearch (true);
}

void SearchLayout::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    auto first = focused.getNumChildren() > 0 ? focused.getChild (0) : juce::ValueTree();

    if (property == balanceKey && first.isValid())
    {
        // Setting this calls the same method again at once, with "owned" as the property, if the
        // value really changes. That inner call reaches the last block below and hands the item to
        // the plugin when the ids agree.
        first.setProperty (ownedKey, true, nullptr);
        auto& list = table.getListBox();

        if (list.getNumSelectedRows() > 0)
        {
            // The table row is a separate node from the focused item, so the new properties are
            // copied over. The ids are compared first because the selection may have moved on to
            // another item.
            auto row = table.getRows().getChild (list.getSelectedRow (0));

            if (row.isValid() && row[idKey] == first[idKey])
                row.copyPropertiesFrom (first, nullptr);
        }

        table.refresh();
        // Runs after the current tree callback has finished, through a weak reference, since the
        // panel may be deleted before the message arrives.
        juce::MessageManager::callAsync (
            [weak = juce::WeakReference<SearchLayout> (this)]
            {
                if (auto* panel = weak.get())
                    panel->updateTypeButton();
            });
    }

    if (property == ownedKey && first.isValid())
        if (auto* p = plugin.get(); p != nullptr && p->getMetaTree()[idKey] == first[idKey])
            p->applyPresetInfo (first);
}

void SearchLayout::paint (juce::Graphics& g)
{
    g.fillAll (findColour (StyleSheet::graphBackgroundColourId));
}

void SearchLayout::resized()
{
    const int w = getWidth(), h = getHeight();

    // Wide layout, for panels more than twice as wide as high: columns in the left quarter, table
    // in the rest. At 800 by 300, b is 792 and q is 198, so the search box runs from 79 to 194 and
    // the table from 206 to 796, 4 short of the edge.
    if (2 * h < w)
    {
        const auto b = (float) (w - 8);
        const auto q = b * 0.25f;
        libraryButton.setBounds (4, 4, 30, 20);
        typeButton.setVisible (showTypeButton && ! libraryButton.getToggleState());
        typeButton.setBounds (libraryButton.getRight(), 4, 45, 20);
        searchBox.setBounds (typeButton.getRight(), 4, (int) q - typeButton.getRight() - 4, 20);
        table.setVisible (true);
        table.setBounds ((int) q + 8, 4, (int) (0.75f * b) - 4, h - 8);
        columns.setBounds (0, 28, (int) q + 4, h - 28);
    }
    else
    {
        if (libraryButton.isVisible())
            libraryButton.setBounds (0, 0, 25, 20);

        searchBox.setBounds (w / 4, 0, w / 2, 20);
        typeButton.setBounds (searchBox.getRight() + 4, 0, 40, 20);
        const int y0 = searchBox.getBottom() + 4;
        // In the narrow layout the table and the columns get the same area. The table is hidden
        // below, so that the columns show there.
        table.setBounds (0, y0, w, h - y0);
        columns.setBounds (0, y0, w, h - y0);
        table.setVisible (false);
    }
}

//==================================================================================================
// The results tree

void SearchLayout::addResults (juce::ValueTree reply)
{
    if (! reply.isValid() || reply.getNumChildren() == 0)
        return;

    if (const auto presets = reply.getChildWithName (presetsKey); presets.isValid())
    {
        for (const auto& preset : presets)
            addPreset (packOf (preset), fromService (preset), true);
    }
    else if (const auto clips = reply.getChildWithName (clipsKey); clips.isValid())
    {
        auto marked = clips.createCopy();

        for (auto clip : marked)
            clip.setProperty (fromServiceKey, true, nullptr);

        addClips (marked);
    }

    if (const auto pagination = reply.getChildWithName (paginationKey); pagination.isValid())
    {
        // The reply's own numbers replace the ones counted here. A missing number reads as 0,
        // which ends the paging if both are absent.
        query.page = readNumber (pagination, pageKey, 0);
        query.pages = readNumber (pagination, pagesKey, 0);

        // Follow-up pages load by themselves up to page 20. With 50 pages, the reply for page 19
        // asks for page 20 and the reply for page 20 asks for nothing; from there on
        // table.onNextPage continues through loadNextPage.
        if (query.page < query.pages && query.page < lastAutomaticPage)
            loadNextPage();
    }

    // The list inside "All" does not exist until a first item is filed, so the table may still
    // hold an invalid tree from replaceResults and must be given the list again.
    table.setRows (
        results.getChildWithName (packsKey).getChildWithProperty (nameKey, allPack).getChildWithName (presetsKey));
}

// Files the preset under its own pack and under "All". Web results come with replace set and local
// matches without, so the service's data wins in either order: a local entry is overwritten by a
// later web one, and a web entry is left alone by a later local one.
void SearchLayout::addPreset (const juce::String& packName, juce::ValueTree preset, bool replace)
{
    const juce::ScopedLock sl (getBrowserResultsLock());
    auto packs = results.getOrCreateChildWithName (packsKey, nullptr);
    auto all = allPackOf (packs, true);
    bool added = false;
    auto pack = findOrAddPack (packs, packName, added);

    if (added)
        lookUpPackInfo (pack);

    for (auto list :
         { pack.getOrCreateChildWithName (presetsKey, nullptr), all.getOrCreateChildWithName (presetsKey, nullptr) })
    {
        if (auto entry = findItem (list, preset, nameKey); entry.isValid())
        {
            if (replace)
            {
                entry.copyPropertiesAndChildrenFrom (preset, nullptr);
            }
        }
        else
        {
            // A ValueTree node can have only one parent, so each of the two lists needs its own
            // copy. A later change to an item therefore has to be made in both places, as
            // markOwned does by walking the whole tree.
            list.appendChild (preset.createCopy(), nullptr);
        }
    }
}

void SearchLayout::addPack (juce::ValueTree packInfo)
{
    const juce::ScopedLock sl (getBrowserResultsLock());
    auto packs = results.getOrCreateChildWithName (packsKey, nullptr);
    // Called for its side effect, so that "All" exists and leads before the pack itself is
    // appended.
    allPackOf (packs, query.searchType == presetSearch || query.searchType == 3);
    bool added = false;
    auto pack = findOrAddPack (packs, packInfo[nameKey].toString(), added);
    pack.copyPropertiesFrom (packInfo, nullptr);
}

void SearchLayout::addClips (juce::ValueTree clips)
{
    const juce::ScopedLock sl (getBrowserResultsLock());
    results.setProperty (searchTypeKey, "clips", nullptr);
    auto packs = results.getOrCreateChildWithName (packsKey, nullptr);
    bool added = false;
    // Here this is the item list inside "All", not the pack. Clips are stored under "presets" just
    // like presets, so the table finds them by the same path.
    auto all = allPackOf (packs, false).getOrCreateChildWithName (presetsKey, nullptr);

    for (const auto& clip : clips)
    {
        auto pack = findOrAddPack (packs, packOf (clip), added);

        if (added)
            lookUpPackInfo (pack);

        auto list = pack.getOrCreateChildWithName (presetsKey, nullptr);

        // A clip already listed is kept as it is, unlike a preset from the service, which
        // overwrites its entry. The lists are checked separately, and clips without ids on both
        // sides are compared by "title".
        if (! findItem (all, clip, titleKey).isValid())
            all.appendChild (clip.createCopy(), nullptr);

        if (! findItem (list, clip, titleKey).isValid())
            list.appendChild (clip.createCopy(), nullptr);
    }
}

// addPreset and addClips call this while holding the results lock, and it then takes the library's
// lock. Code that holds the library's lock must therefore not wait for the results lock, or the
// two threads could block each other for good.
void SearchLayout::lookUpPackInfo (juce::ValueTree pack)
{
    auto* library = sharedData->getLibraryManager();

    if (library == nullptr)
        return;

    const int id = readNumber (pack, idKey, -1);
    const auto name = pack.hasProperty (nameKey) ? pack[nameKey].toString() : userPack;
    const auto product = packProduct();

    // The library asks the service for what it lacks: those replies are this panel's to take.
    API_Adaptor::RequestNotes notes;
    // Runs on every way out, including the early return below. It is declared after the notes, so
    // it is destroyed before them and can still read their addresses.
    const juce::ScopeGuard keepAsked { [this, &notes] { otherRequests.addArray (notes.addresses); } };

    if (id != -1)
    {
        const auto info = library->getPackById (product, id);

        if (info.getNumProperties() > 0)
        {
            // An answer whose name or id differs is another pack's and is not copied. An empty
            // answer goes on to the lookup by name instead.
            if (info[nameKey].toString() == name && readNumber (info, idKey, -1) == id)
                pack.copyPropertiesFrom (info, nullptr);

            return;
        }
    }

    const auto info = library->getPack (product, name);
    const juce::ScopedLock sl (library->libraryLock);

    if (info.getNumProperties() > 0)
    {
        // Set one by one, because copyPropertiesFrom would also remove properties the pack has and
        // the library's entry lacks.
        for (int i = 0; i < info.getNumProperties(); ++i)
            pack.setProperty (info.getPropertyName (i), info[info.getPropertyName (i)], nullptr);
    }
}

void SearchLayout::markOwned (juce::ValueTree tree, int id, juce::String kind)
{
    // Walks the whole tree, since a bought item stands both in its pack and in "All". Both copies
    // are marked, and fresh details are requested for each.
    for (auto child : tree)
    {
        // Only items of the kind bought: a pack or a clip of the same number is another thing.
        const bool isItem = tree.getType() == presetsKey;
        const bool isClip = child.hasProperty (titleKey);

        if (isItem && readNumber (child, idKey, -1) == id && isClip == (kind == "clip"))
        {
            child.setProperty (ownedKey, true, nullptr);

            if (adaptor != nullptr)
            {
                if (isClip)
                    adaptor->requestClipInfo (id, false, false);
                else
                    adaptor->getPreset (id, false);
            }
        }

        markOwned (child, id, kind);
    }
}

//==================================================================================================
// The local search

void SearchLayout::localSearch()
{
    // Stopped without holding the results lock, which nothing on the thread takes anyway.
    searchThread->stopThread (searchThreadStopMs);

    if (auto* p = plugin.get())
        p->startPresetScan();

    // The scan takes the library's lock for each file: its end is awaited here, without any lock, so that
    // the copy taken afterwards holds the new files.
    scanWait.startTimer (20);
}

void SearchLayout::scanWaitTick()
{
    // Polled on the message thread until the plugin's scan is over. If the plugin is gone the
    // waiting ends and no thread is started, so nothing is searched locally.
    auto* p = plugin.get();

    if (p != nullptr && p->isPresetScanRunning())
        return;

    scanWait.stopTimer();

    // What the thread reads is taken here, before it starts, so it never reads members the message thread writes.
    localSearchText = query.searchText;
    // Kept to identify the search, not to be written to: the thread passes it back and
    // fileLocalMatches compares it with the tree then in use.
    localSearchResults = results;

    if (p != nullptr)
        searchThread->startThread();
}

// Covers both the wait for the scan and the thread's work. False does not yet mean that the
// matches are in the tree, as they are filed by a message posted at the thread's end.
bool SearchLayout::isLocalSearchRunning() const
{
    return scanWait.isTimerRunning() || searchThread->isThreadRunning();
}

void SearchLayout::runLocalSearch()
{
    auto* library = sharedData->getLibraryManager();
    auto* thread = juce::Thread::getCurrentThread();
    const auto text = localSearchText;
    const auto resultsAtStart = localSearchResults;

    if (library == nullptr || thread == nullptr)
        return;

    juce::ValueTree presets, packs;
    {
        // Held just long enough to copy both lists. The filtering below works on the copies, so a
        // long search does not keep the library locked.
        const juce::ScopedLock sl (library->libraryLock);
        presets = library->getPresetsTree (productName).createCopy();
        packs = library->copyPacks (productName);
    }

    juce::Array<std::pair<juce::String, juce::ValueTree>> foundPresets;
    juce::Array<juce::ValueTree> foundPacks;

    for (const auto& preset : presets)
    {
        // Leaving here discards what was found so far, since matches are posted in one go at the
        // end. It also lets stopThread return soon when a new search begins.
        if (thread->threadShouldExit())
            return;

        if (! preset.isValid() || ! matches (preset, text, { "name", "pack", "title", "producer" }))
            continue;

        // An entry made only by looking a name up, such as the default preset's before it is installed,
        // names no file here and nothing the service knows: there is nothing to open.
        if (! preset.hasProperty (pathKey) && ! preset.hasProperty (idKey))
            continue;

        auto pack = packOf (preset);

        if (preset.hasProperty (pathKey))
        {
            const juce::File file (toNativePath (preset[pathKey].toString()));

            // Inside the downloads folder the directory decides the pack, whatever the entry says:
            // a preset file in a folder "Pads" is filed under "Pads". Entries whose file has been
            // deleted are dropped. Files elsewhere keep their stated pack and are not checked on
            // disk.
            if (file.isAChildOf (userDownloadsFolder()))
            {
                if (! file.existsAsFile())
                    continue;

                pack = file.getParentDirectory().getFileName();
            }
        }

        foundPresets.add ({ pack, preset });
    }

    for (const auto& pack : packs)
        if (pack.isValid() && matches (pack, text, { "name", "pack_name", "producer" }))
            foundPacks.add (pack);

    // The interface reads the results tree without a lock: matches are filed on the message thread.
    juce::MessageManager::callAsync (
        [weak = self, foundPresets, foundPacks, resultsAtStart]
        {
            if (auto* panel = weak.get())
                panel->fileLocalMatches (foundPresets, foundPacks, resultsAtStart);
        });
}

void SearchLayout::fileLocalMatches (juce::Array<std::pair<juce::String, juce::ValueTree>> presets,
                                     juce::Array<juce::ValueTree> packs, juce::ValueTree resultsAtStart)
{
    // A newer search has begun meanwhile: these matches belong to the old one.
    if (resultsAtStart != results)
        return;

    // Existing entries are not replaced, so details that the service has already delivered survive
    // the local matches.
    for (const auto& [pack, preset] : presets)
        addPreset (pack, preset, false);

    // After the presets, so that packs just created for them receive the library's properties.
    // Matching packs that hold no matching preset get a tile here as well.
    for (const auto& pack : packs)
        addPack (pack);

    table.setRows (
        results.getChildWithName (packsKey).getChildWithProperty (nameKey, allPack).getChildWithName (presetsKey));
}

SearchLayout::SearchThread::SearchThread (SearchLayout& ownerPanel) : juce::Thread ("Preset Search"), owner (ownerPanel)
{}

SearchLayout::SearchThread::~SearchThread()
{
    // A juce::Thread must have stopped before it is destroyed. The panel's destructor has normally
    // seen to that, and then this returns at once.
    stopThread (searchThreadStopMs);
}

void SearchLayout::SearchThread::run()
{
    owner.runLocalSearch();
}

} // namespace tarnwick
