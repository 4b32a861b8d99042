/*
 * Opens, finds and closes the desktop windows around processor editors, and the window that lists
 * the available plug-ins. Each editor window adds itself to one class-wide list when built and
 * leaves it when destroyed, so lookup and bulk closing work from that list alone. An editor window
 * uses its processor while being destroyed, so it has to be closed while the processor still
 * exists. The functions at the end are thin entry points for the core.
 */
#include "ui/windows/PluginWindow.h"

#include "core/hosting/PluginEffect.h"
#include "core/platform/Folders.h"
#include "core/shared/MySharedData.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{

namespace
{
// The list doesn't own its windows: a window deletes itself or is deleted by the closing
// functions, and its destructor removes the entry.
juce::Array<PluginWindow*>& openWindows()
{
    static juce::Array<PluginWindow*> windows;
    return windows;
}

} // namespace

PluginWindow* PluginWindow::getWindowFor (juce::AudioProcessor* processor, bool genericView)
{
    if (processor == nullptr)
        return nullptr;

    for (int i = openWindows().size(); --i >= 0;)
        if (auto* window = openWindows()[i]; window->processor == processor && window->genericView == genericView)
        {
            window->toFront (true);
            return window;
        }

    juce::AudioProcessorEditor* editor = nullptr;

    if (! genericView && processor->hasEditor())
        editor = processor->createEditorIfNeeded();

    // Reached when the generic view was asked for, and when the processor has no editor or fails
    // to make one. The window still records the kind that was asked for, so repeating the same
    // request finds it again.
    if (editor == nullptr)
        editor = new juce::GenericAudioProcessorEditor (*processor);

    editor->setName (processor->getName());
    return new PluginWindow (editor, processor, genericView);
}

PluginWindow::PluginWindow (juce::AudioProcessorEditor* editor, juce::AudioProcessor* processorShown, bool generic)
    : juce::DocumentWindow (editor->getName(), juce::Colours::black,
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      processor (processorShown),
      genericView (generic)
{
    // Set before the content goes in, because the window is then sized to the editor plus its
    // title bar.
    setTitleBarHeight (15);
    setContentOwned (editor, true);
    setVisible (true);
    setAlwaysOnTop (true);
    setBroughtToFrontOnMouseClick (true);
    // Centred at the size that fits the editor: a size of its own would resize the editor, which stores its
    // size when it closes and so would open larger each time.
    centreWithSize (getWidth(), getHeight());
    toFront (true);
    openWindows().add (this);
}

PluginWindow::~PluginWindow()
{
    // The processor remembers its active editor and must be told before that editor is deleted,
    // which clearContentComponent does below.
    if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (getContentComponent()))
        processor->editorBeingDeleted (editor);

    openWindows().removeFirstMatchingValue (this);
    clearContentComponent();
}

void PluginWindow::closeButtonPressed()
{
    delete this;
}

void PluginWindow::closeWindowsFor (juce::AudioProcessor* processor)
{
    // Counts down because each deletion removes an entry from the list being walked.
    for (int i = openWindows().size(); --i >= 0;)
        if (auto* window = openWindows()[i]; window != nullptr && window->processor == processor)
            delete window;
}

void PluginWindow::closeAllWindows()
{
    // Ends because every destructor takes its own window off the list.
    while (! openWindows().isEmpty())
        delete openWindows().getLast();
}

int PluginWindow::getNumWindows()
{
    return openWindows().size();
}

//==================================================================================================

juce::File PluginListWindow::getDeadMansPedalFile()
{
    return userContentFolder().getChildFile ("RecentlyCrashedPluginsList");
}

PluginListWindow::PluginListWindow()
    : juce::DocumentWindow (
        "Available Plugins",
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
        juce::DocumentWindow::closeButton, true),
      sharedData (getSharedData())
{
    auto* list = new juce::PluginListComponent (sharedData->formatManager, sharedData->knownPluginList,
                                                getDeadMansPedalFile(), nullptr, true);

    // Wide enough for every column up to the manufacturer's, beside the table's scroll bar.
    auto& table = list->getTableListBox();
    const auto& header = table.getHeader();
    int shownColumnsEnd = 0;

    // Walks the visible columns from the left and keeps the right edge of the latest one. With
    // edges at 200, 280 and 480 and the manufacturer third, it stops at 480; if that column is
    // hidden, the last visible edge counts. The name is compared in translation, as the header
    // shows it.
    for (int i = 0; i < header.getNumColumns (true); ++i)
    {
        shownColumnsEnd = header.getColumnPosition (i).getRight();

        if (header.getColumnName (header.getColumnIdOfIndex (i, true)) == TRANS ("Manufacturer"))
            break;
    }

    list->setSize (juce::jmax (list->getWidth(), shownColumnsEnd + table.getViewport()->getScrollBarThickness() + 8),
                   list->getHeight());
    setContentOwned (list, true);
    setVisible (true);
    setAlwaysOnTop (true);
    centreWithSize (getWidth() + 20, getHeight() + 20);
    setTitleBarHeight (20);
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);

    const auto& defaultLook = juce::LookAndFeel::getDefaultLookAndFeel();
    setColour (juce::ResizableWindow::backgroundColourId, defaultLook.findColour (StyleSheet::backgroundColourId));
    setColour (juce::DocumentWindow::textColourId, defaultLook.findColour (StyleSheet::highlightColourId));
}

PluginListWindow::~PluginListWindow()
{
    // The list component refers to the format manager and plug-in list inside the shared data, so
    // it goes first.
    clearContentComponent();
    sharedData.reset();
}

void PluginListWindow::closeButtonPressed()
{
    delete this;
}

//==================================================================================================
// What the core calls

void openPluginListWindow (juce::AudioPluginFormatManager&, juce::KnownPluginList&)
{
    // The window takes the manager and the list from the shared data, so the arguments are not
    // used.
    new PluginListWindow(); // deletes itself
}

void showEditorWindowFor (juce::AudioProcessor& plugin)
{
    PluginWindow::getWindowFor (&plugin, false);
}

void closeAllPluginWindows()
{
    PluginWindow::closeAllWindows();
}

} // namespace tarnwick
