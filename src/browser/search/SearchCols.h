#pragma once

#include "core/service/API_Adaptor.h"
#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarnwick
{

class InternalPlugin;
class MySharedData;
class SearchLayout;

/** The search panel's two result columns: pack tiles on the left, the selected pack's presets or clips on
    the right, with "Load More" under the last row. It follows the results tree as it grows; choosing a pack
    also searches inside it.

    Message thread. The results tree may change on the panel's search thread: the tree callbacks then only
    post their work to the message thread.
*/
class SearchCols final : public ColorShiftingComponent,
                         public juce::ScrollBar::Listener,
                         public juce::ValueTree::Listener
{
public:
    class PackColumn;
    class PresetColumn;

    /** The columns of that search panel, whose query and requests they use. */
    SearchCols (SearchLayout& panel, InternalPlugin* plugin);
    ~SearchCols() override;

    void updateLoadMore();
    void requestMore();
    void refreshFromResults();
    void downloadItemMedia (juce::ValueTree item);

    PackColumn& getPackColumn() noexcept { return *packColumn; }
    PresetColumn& getItemColumn() noexcept { return *itemColumn; }
    juce::Viewport& getPackViewport() noexcept { return packViewport; }
    juce::Viewport& getItemViewport() noexcept { return itemViewport; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void resized() override;
    void scrollBarMoved (juce::ScrollBar*, double) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    /** Looks again for media files and artwork on disk, after a download finished. */
    void refreshMedia();

    /** The results tree that the panel gives; the columns listen to it. */
    void setResults (juce::ValueTree tree);

private:
    void selectPack (juce::ValueTree pack);
    void selectRow (int index, const juce::MouseEvent& e);
    void openItem (juce::ValueTree item);
    void refreshTilesOf (const juce::ValueTree& pack);

    SearchLayout& panel;
    juce::WeakReference<InternalPlugin> plugin;
    std::shared_ptr<MySharedData> sharedData;
    API_Adaptor* adaptor = nullptr;
    juce::ValueTree results;
    std::unique_ptr<PackColumn> packColumn;
    std::unique_ptr<PresetColumn> itemColumn;
    juce::Viewport packViewport, itemViewport;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SearchCols)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchCols)
};

/** The column of pack tiles; the selected pack's tile is square, the others half as high. */
class SearchCols::PackColumn final : public juce::Component
{
public:
    class PackItem;

    PackColumn();
    ~PackColumn() override;

    void addPacks (juce::ValueTree packs);
    void select (juce::ValueTree pack);
    void requestSelectedPackItems();
    void clearTiles();
    void resized() override;

    juce::ValueTree selectedPack;
    juce::OwnedArray<PackItem> tiles;

private:
    std::shared_ptr<MySharedData> sharedData;
};

/** The column of the selected pack's items, one row each, skipping nameless and repeated ones. */
class SearchCols::PresetColumn final : public juce::Component
{
public:
    class PresetItem;

    PresetColumn();
    ~PresetColumn() override;

    void addItem (juce::ValueTree item);
    void setItems (juce::ValueTree newList);
    void clear();
    void resized() override;

    juce::ValueTree list, selectedItem;
    juce::TextButton loadMoreButton { "Load More" };
    juce::OwnedArray<PresetItem> rows;
};

/** One pack: artwork, name, item count, the explore and download buttons, and the download's progress. */
class SearchCols::PackColumn::PackItem final : public ColorShiftingComponent,
                                               public juce::FileDragAndDropTarget,
                                               public juce::Timer
{
public:
    explicit PackItem (juce::ValueTree pack);
    ~PackItem() override;

    void refreshButtons();
    /** Loads the artwork once its file is on disk; painting never looks for it. */
    void loadArtwork();
    void viewPack();
    void toggleDownload();

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    bool isInterestedInFileDrag (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int, int) override;

    juce::ValueTree pack;
    juce::String imagePath;
    juce::Image image { juce::Image::RGB, 200, 200, true };
    juce::DrawableButton viewButton { "view", juce::DrawableButton::ImageFitted };
    juce::DrawableButton buyButton { "buy", juce::DrawableButton::ImageFitted };
    juce::DrawableButton downloadButton { "download", juce::DrawableButton::ImageFitted };
    bool selected = false;

private:
    bool isDownloading() const;
    bool isPlainPack() const;
    /** Asks through the tile's search panel, so that the replies reach it. */
    void ask (const std::function<void (API_Adaptor&)>& request);
    juce::String artworkLink() const;
    /** Asks once for the artwork of a link that has no local copy yet. */
    void requestArtwork (const juce::String& link);

    std::shared_ptr<MySharedData> sharedData;
    API_Adaptor* adaptor = nullptr;
    juce::StringArray artworkAsked; ///< links already asked for by this tile

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PackItem)
};

/** One preset or clip: its name, marks for missing media and previews, a fading highlight, and a drag of
    its file or link to other windows. */
class SearchCols::PresetColumn::PresetItem final : public ColorShiftingComponent,
                                                   public juce::Timer,
                                                   public juce::DragAndDropContainer
{
public:
    explicit PresetItem (juce::ValueTree item);
    ~PresetItem() override;

    void setItem (juce::ValueTree newItem);
    /** Looks on disk for the item's media, for the missing-media mark; painting never does. */
    void refreshMedia();

    /** A preset of the service that is priced and not owned yet: its store area buys it. */
    bool isForSale() const;

    void paint (juce::Graphics&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void timerCallback() override;

    juce::ValueTree item;
    int hoverTicks = 100;
    bool selected = false;

private:
    bool missingMedia = false;
    std::shared_ptr<MySharedData> sharedData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetItem)
};

/** A pop-up listing a tree's properties and its children's, for administrators. */
void showTreePropertiesMenu (juce::ValueTree tree);

} // namespace tarnwick
