#pragma once

#include "core/library/LibraryManager.h"
#include "core/service/API_Adaptor.h"
#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarnwick
{

class MySharedData;
class ValueTreeTable;

/** The property that marks a result item as received from the content service. Such an item's "path" is
    the service's word, never a file of this machine, so it is not opened or dragged out as one. */
inline const juce::Identifier fromServiceKey { "from_service" };

/** One cell of the table: its text, the buy button of the price column, drags of its row and, for
    administrators, the content-management menu. Message thread. */
class CellComponent final : public juce::Component, public juce::DragAndDropContainer, public juce::Button::Listener
{
public:
    CellComponent (ValueTreeTable* owner, juce::ValueTree row, juce::String columnKey);
    ~CellComponent() override;

    void setRow (juce::ValueTree newRow, bool isSelected);
    juce::ValueTree getRow() const { return row; }
    const juce::String& getColumnKey() const noexcept { return columnKey; }

    juce::String getCellText() const;
    juce::String getLink() const;
    juce::DrawableButton& getBuyButton() noexcept { return buyButton; }

    /** The administrator menu's choice, for the row captured when the menu opened. */
    static void adminMenuResult (int result, juce::ValueTree row, juce::Component::SafePointer<CellComponent> cell);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    void showAdminMenu();
    bool isPriceColumn() const;
    void refreshLocalState();

    ValueTreeTable* owner;
    juce::ValueTree row;
    juce::String columnKey;
    juce::DrawableButton buyButton { "buy", juce::DrawableButton::ImageFitted };
    bool selected = false;
    float linkBrightness = 1.0f;
    bool hasLocalCopy = false;
    std::shared_ptr<MySharedData> sharedData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CellComponent)
};

/** A list of content items as a sortable table: the tree's children are the rows, their properties the
    cells. It follows every change of the tree by itself, keeps the last selected row as a copy in
    `focusedItem`, sends a change message when a row is double-clicked, and asks the content library's
    web client for the next result page when the user scrolls past the end.

    Message thread; the tree callbacks take the message-manager lock, since owners also change the list from
    web-reply handlers.
*/
class ValueTreeTable final : public ColorShiftingComponent,
                             public juce::TableListBoxModel,
                             public juce::DragAndDropTarget,
                             public juce::FileDragAndDropTarget,
                             public juce::DragAndDropContainer,
                             public juce::ValueTree::Listener,
                             public juce::ChangeListener,
                             public juce::ChangeBroadcaster
{
public:
    explicit ValueTreeTable (juce::ValueTree rows);
    ~ValueTreeTable() override;

    /** One column for each property key, in that order. */
    void setColumns (const juce::StringArray& keys);

    /** Shows another list (the owner's newest results). */
    void setRows (juce::ValueTree newRows);
    juce::ValueTree getRows() const { return rows; }

    void refresh();
    void selectItem (juce::ValueTree row, bool notify);
    void requestNextPage();

    /** What asks for the next page; without it, the content library's client repeats its last search. A
        search panel sets it, so that its own search is paged. */
    std::function<void()> onNextPage;

    /** The property a column shows and sorts by: its full key, of which the header shows the part before
        the first "_". */
    juce::String getColumnKey (int columnId) const;

    juce::TableListBox& getListBox() noexcept { return table; }
    API_Adaptor& getWebClient() noexcept { return adaptor; }

    juce::ValueTree focusedItem { "focusedItem" };

    // Component
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    // TableListBoxModel
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    juce::Component* refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected,
                                              juce::Component* existingComponentToUpdate) override;
    void cellClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;
    void cellDoubleClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;
    int getColumnAutoSizeWidth (int columnId) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& currentlySelectedRows) override;
    bool mayDragToExternalWindows() const override { return true; }

    // DragAndDropTarget
    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    bool shouldDrawDragImageWhenOver() override { return true; }

    // FileDragAndDropTarget
    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void filesDropped (const juce::StringArray&, int, int) override {}

    // ValueTree::Listener
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    /** The row's best local file to hand to other programs: the local copy of its web link, or its own
        "path" unless the service supplied it; none when nothing exists on disk. */
    static juce::File localFileOf (const juce::ValueTree& row);

private:
    void addColumnsFromItem (const juce::ValueTree& item);
    void addColumn (const juce::String& key, int id, int width, int minimum, int maximum);
    void updateFromTree();
    bool isAtEnd();

    juce::ValueTree rows;
    juce::TableListBox table;
    API_Adaptor adaptor;
    std::shared_ptr<MySharedData> sharedData;
    juce::StringArray columnKeys; ///< index = column id - 1
    int sortColumnId = 1;
    bool sortAscending = true;
    ValueTreeComparator comparator { "title" };
    bool dragOver = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueTreeTable)
};

/** A synchronous post of the address's form on the calling thread (5000 ms to connect), its reply read whole
    and converted. */
APIResponse fetchResponseNow (const juce::URL& url);

} // namespace tarnwick
