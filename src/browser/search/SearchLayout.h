#pragma once

#include "browser/BrowserSupport.h"
#include "browser/search/SearchCols.h"
#include "browser/search/ValueTreeTable.h"
#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarnwick
{

class InternalPlugin;
class MySharedData;

/** Guards every change of a results tree; shared by all search panels of the process. Taken before the
    content library's lock. */
juce::CriticalSection& getBrowserResultsLock();

/** The media address of a result item: its "asset"'s download link (else preview link), and its own
    "preview_link" before either. */
juce::URL getItemMediaUrl (const juce::ValueTree& item);

/** The search text field: shows "Search" with a magnifier while empty, and an "X" that clears it. */
class SearchBox final : public juce::Label, public juce::FocusChangeListener
{
public:
    SearchBox();
    ~SearchBox() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void textWasChanged() override;
    void editorShown (juce::TextEditor*) override;
    void globalFocusChanged (juce::Component*) override {}

    juce::String defaultText { "search" };
};

/** The content browser's search panel: a search box, switches between presets and clips and between
    online and local search, the pack and item columns and the result table. It searches the service through
    the content library's web client, which every panel of the process shares, and the local library on its
    own thread, and gathers every result into one tree grouped by pack.

    The panel keeps its own query: other panels, and the pack requests of its own columns, never change what
    its search box shows. It takes only the replies to requests it made itself, each once; the requests of a
    search are forgotten when the next search begins, so that late replies of an old search add nothing.

    Message thread, apart from the local search's thread "Preset Search".
*/
class SearchLayout final : public ColorShiftingComponent,
                           public juce::ChangeListener,
                           public juce::Label::Listener,
                           public juce::Button::Listener,
                           public juce::ValueTree::Listener
{
public:
    class SearchThread;

    explicit SearchLayout (InternalPlugin* plugin);
    ~SearchLayout() override;

    ValueTreeTable& getTable() noexcept { return table; }
    SearchCols& getColumns() noexcept { return columns; }
    SearchBox& getSearchBox() noexcept { return searchBox; }
    juce::ValueTree getResults() const { return results; }
    juce::ValueTree getFocused() const { return focused; }
    int getSearchType() const noexcept { return query.searchType; }
    InternalPlugin* getPlugin() const { return plugin.get(); }

    /** This panel's own search: its text, product, kind, pack and pages. */
    SearchQuery& getQuery() noexcept { return query; }

    void refreshSearch (bool reset);
    void updateTypeButton();

    /** Runs requests on the content library's client and remembers them as this panel's, so that their
        replies are taken; a search's requests are forgotten when the next search begins. */
    void ask (const std::function<void (API_Adaptor&)>& request, bool partOfSearch);

    /** Searches inside the chosen pack, from the first page. */
    void searchInPack (const juce::ValueTree& pack);

    /** Asks for the next page of this panel's search, when there is one. */
    void loadNextPage();

    // The results tree
    void addResults (juce::ValueTree reply);
    void addPreset (const juce::String& packName, juce::ValueTree preset, bool replace);
    void addPack (juce::ValueTree packInfo);
    void addClips (juce::ValueTree clips);
    void lookUpPackInfo (juce::ValueTree pack);
    void markOwned (juce::ValueTree tree, int id, juce::String kind);
    void localSearch();

    /** True while the local search waits for the preset scan or runs. */
    bool isLocalSearchRunning() const;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void labelTextChanged (juce::Label*) override;
    void buttonClicked (juce::Button*) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    bool showTypeButton = false;

private:
    void startNewSearch();
    void handleReply (const APIResponse& reply);
    void replaceResults();
    void runLocalSearch();
    void scanWaitTick();
    void fileLocalMatches (juce::Array<std::pair<juce::String, juce::ValueTree>> presets,
                           juce::Array<juce::ValueTree> packs, juce::ValueTree resultsAtStart);
    juce::String packProduct() const;

    std::shared_ptr<MySharedData> sharedData;
    API_Adaptor* adaptor = nullptr;
    juce::WeakReference<InternalPlugin> plugin;
    juce::String productName;
    SearchQuery query;
    juce::StringArray searchRequests, otherRequests; ///< addresses of the replies this panel waits for
    juce::ValueTree focused { "focused" };
    juce::ValueTree results { "results" };
    SearchBox searchBox;
    ValueTreeTable table;
    juce::DrawableButton libraryButton { "Library", juce::DrawableButton::ImageFitted };
    juce::TextButton typeButton;
    SearchCols columns;
    std::unique_ptr<SearchThread> searchThread;
    HandledReplies handledReplies;
    juce::TimedCallback scanWait;
    juce::String localSearchText;           ///< set before the search thread starts; read by it
    juce::ValueTree localSearchResults;     ///< the results tree the thread's matches belong to
    juce::WeakReference<SearchLayout> self; ///< made on the message thread; the search thread only copies it

    JUCE_DECLARE_WEAK_REFERENCEABLE (SearchLayout)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchLayout)
};

/** Searches the local library without blocking the interface: it waits for the preset scan, copies the
    preset and pack lists, collects the matches and hands them to the message thread to be filed. */
class SearchLayout::SearchThread final : public juce::Thread
{
public:
    explicit SearchThread (SearchLayout& owner);
    ~SearchThread() override;

    void run() override;

private:
    SearchLayout& owner;
};

} // namespace tarnwick
