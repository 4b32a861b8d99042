#pragma once

#include "browser/BrowserSupport.h"
#include "browser/search/SearchCols.h"
#include "browser/search/ValueTreeTable.h"
#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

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

    Message thread, apart from the local search's thread "Preset Search". Each panel handles every reply of
    the shared client exactly once and only those asked for its own processor.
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
    int getSearchType() const noexcept { return searchType; }
    InternalPlugin* getPlugin() const { return plugin.get(); }

    void refreshSearch (bool reset);
    void updateTypeButton();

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
    SearchQuery ownQuery();
    void handleReply (const APIResponse& reply);
    bool isForOtherProduct (const APIResponse& reply) const;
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
    int searchType = 2;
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
    juce::String localSearchText;       ///< set before the search thread starts; read by it
    juce::ValueTree localSearchResults; ///< the results tree the thread's matches belong to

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
