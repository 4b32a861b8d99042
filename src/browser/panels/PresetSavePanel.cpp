/*
 * Turns the record of a processor's current preset into a saved and uploaded user preset. The
 * constructor takes the record from the processor and fills the form from it; save() writes the
 * form back into the record, hands it to the processor, has the preset saved, looks for the
 * resulting file and only then starts the uploads. The processor is held by a weak reference, so
 * code that runs after construction must test it before use, and a timer hides the panel once it
 * is gone.
 */
#include "browser/panels/PresetSavePanel.h"

#include "browser/account/UserProfile.h"
#include "core/library/LibraryManager.h"
#include "core/platform/MessageWindow.h"
#include "core/presets/PresetFiles.h"
#include "core/processor/InternalPlugin.h"
#include "core/service/API_Adaptor.h"
#include "core/shared/MySharedData.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{
namespace
{
const juce::Identifier userIdKey { "userId" }, presetNameKey { "preset_name" }, nameKey { "name" }, tagsKey { "tags" },
    commentsKey { "comments" }, packKey { "pack" }, groupKey { "group" }, productNameKey { "product_name" },
    productVersionKey { "product_version" }, pathKey { "path" }, fileKey { "file" };

constexpr int watchMs = 250;
} // namespace

// A null processor still gives a complete panel: presetInfo stays an invalid tree, whose reads
// yield the defaults "name", "tags" and "comments", and "User" is the only pack.
PresetSavePanel::PresetSavePanel (InternalPlugin* pluginToSave) : plugin (pluginToSave), sharedData (getSharedData())
{
    if (pluginToSave != nullptr)
        presetInfo = pluginToSave->getMetaTree();

    if (pluginToSave != nullptr && ! presetInfo.hasProperty (userIdKey))
        pluginToSave->requestPresetUpdate (true);

    addAndMakeVisible (nameEditor);
    // "preset_name" wins unless it is empty, then "name", then the literal word "name", which
    // save() refuses as a title. A record with an empty "preset_name" and the name "Pad" shows
    // "Pad".
    const auto shownName = presetInfo[presetNameKey].toString();
    nameEditor.setText (shownName.isNotEmpty() ? shownName : presetInfo.getProperty (nameKey, "name").toString(),
                        false);
    nameEditor.addListener (this);

    addAndMakeVisible (packBox);
    const auto packNames = pluginToSave != nullptr ? pluginToSave->getPresetPackNames() : juce::StringArray();

    // Ids start at 1 because a combo box reserves 0 for "nothing selected". The names "A", "", "B"
    // give A id 1 and B id 3, and "User" then gets 4.
    for (int i = 0; i < packNames.size(); ++i)
        if (packNames[i].isNotEmpty())
            packBox.addItem (packNames[i], i + 1);

    // Skipped empty names keep their ids, so "User" comes after the whole list, never on a pack's id.
    packBox.addItem ("User", packNames.size() + 1);

    if (sharedData->isAdminUser())
    {
        // An administrator may type a pack that is not in the list. The stored pack is selected by
        // its text, as ids and positions differ once an empty name has been skipped.
        packBox.setEditableText (true);
        const auto wanted = presetInfo.getProperty (packKey, "User").toString();

        for (int i = 0; i < packBox.getNumItems(); ++i)
            if (packBox.getItemText (i) == wanted)
                packBox.setSelectedItemIndex (i, juce::sendNotificationAsync);
    }
    else
    {
        // Other users are held to "User", found at the last position because it was added last.
        // save() reads the pack from this box whether or not it is enabled.
        packBox.setEditableText (false);
        packBox.setEnabled (false);
        packBox.setSelectedItemIndex (packBox.getNumItems() - 1, juce::sendNotificationAsync);
    }

    addAndMakeVisible (tagsEditor);
    tagsEditor.setText (presetInfo.getProperty (tagsKey, "tags").toString(), false);
    addAndMakeVisible (commentsEditor);
    commentsEditor.setMultiLine (true, true);
    commentsEditor.setText (presetInfo.getProperty (commentsKey, "comments").toString(), false);

    addAndMakeVisible (saveButton);
    saveButton.setButtonText ("save");
    saveButton.addListener (this);
    saveButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);

    userBox = std::make_unique<UserInfoBox> (-1);
    addAndMakeVisible (*userBox);
    userBox->setInfo (sharedData->getUserData());

    // Sizing runs resized(), which dereferences userBox, so the box has to exist before this line.
    centreWithSize (300, 420);
    setRepaintsOnMouseActivity (true);
    startTimer (watchMs);
}

// Defined here because the header only forward-declares UserInfoBox, and the unique_ptr needs the
// full type to delete it.
PresetSavePanel::~PresetSavePanel()
{
    stopTimer();
    saveButton.removeListener (this);
    nameEditor.removeListener (this);
    userBox.reset();
}

void PresetSavePanel::timerCallback()
{
    // The window outlives the processor it was opened for: the panel goes with the processor.
    if (plugin == nullptr && isVisible())
        setVisible (false);
}

// Returns true only when the preset file was found on disk and handed on; every earlier exit
// leaves the panel open. The title is reduced to a legal file name first, so "Lead: Pad" is saved
// as "Lead Pad", and a title made up of nothing but illegal characters counts as empty.
bool PresetSavePanel::save()
{
    auto* p = plugin.get();
    const auto name = juce::File::createLegalFileName (nameEditor.getText()).trim();

    if (nameEditor.getText() == "name" || name.isEmpty())
    {
        showMessageWindow ("You must name the preset");
        return false;
    }

    if (p == nullptr || p->isBusy() || ! sharedData->isLoggedIn())
        return false;

    {
        // "meta" is guarded by the library's lock, as the processor's own steps take it.
        juce::CriticalSection noLibrary;
        // Without a library there is no shared lock to take, so the scoped lock gets a local one.
        // That one is declared first and so outlives the lock that holds it.
        auto* library = sharedData->getLibraryManager();
        const juce::ScopedLock sl (library != nullptr ? library->libraryLock : noLibrary);

        // Under a new name the previous preset's file is not this one's: neither is kept nor sent.
        if (presetInfo[nameKey].toString() != name)
        {
            presetInfo.removeProperty (pathKey, nullptr);
            presetInfo.removeProperty (fileKey, nullptr);
        }

        // Written after the comparison above, which needs the old name. Both name keys get the
        // same text, so the constructor shows it whichever key it reads.
        presetInfo.setProperty (nameKey, name, nullptr);
        presetInfo.setProperty (presetNameKey, name, nullptr);
        presetInfo.setProperty (tagsKey, tagsEditor.getText(), nullptr);
        presetInfo.setProperty (groupKey, juce::String(), nullptr);
        presetInfo.setProperty (commentsKey, commentsEditor.getText(), nullptr);
        presetInfo.setProperty (packKey, packBox.getText(), nullptr);
        presetInfo.setProperty (productNameKey, p->getName(), nullptr);
        // Stored as text with two decimals: 1.5 becomes "1.50".
        presetInfo.setProperty (productVersionKey, juce::String (getProductVersion(), 2), nullptr);
    }

    // saveUserPreset() takes no argument, so the edited record has to reach the processor before
    // it is called.
    p->applyPresetInfo (presetInfo);

    // A failed save keeps the panel open, and nothing is shared: not even the preset's own recording.
    if (! p->saveUserPreset())
        return false;

    // Searched under the legalised name, not the raw title. A reported success without a file
    // still counts as a failure and stops the uploads.
    const juce::File saved (findUserPresetFile (p->getName(), name));

    if (! saved.existsAsFile())
        return false;

    p->uploadUserAsset();

    // The upload takes the file's bytes now, before the scan may rename the file.
    p->getWebClient().uploadPreset (presetInfo.createCopy(), saved, false);
    p->registerPresetFile (saved);
    p->startPresetScan();
    setVisible (false);
    return true;
}

void PresetSavePanel::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
        save();
}

// Return in the title field does not save; that takes the button.
void PresetSavePanel::textEditorReturnKeyPressed (juce::TextEditor&)
{
    repaint();
}

void PresetSavePanel::mouseDown (const juce::MouseEvent&)
{
    toFront (true);
}

// Captions hang from the widgets' own positions, so they follow any change in resized(): the pack
// box at y 75 puts its caption at 60.
void PresetSavePanel::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.setColour (findColour (StyleSheet::textColourId));
    g.setFont (juce::FontOptions (15.0f, juce::Font::italic));
    const auto caption = [&g] (const juce::String& text, const juce::Component& widget, int above)
    { g.drawText (text, 0, widget.getY() - above, widget.getWidth(), 15, juce::Justification::centredLeft, true); };
    caption ("Title ", nameEditor, 17);
    caption ("Pack", packBox, 15);
    caption ("Tags", tagsEditor, 15);
    caption ("Comments ", commentsEditor, 15);
    g.drawText ("Preset by ", 4, userBox->getY() - 16, w - 8, 15, juce::Justification::centredLeft, true);
    g.setColour (findColour (StyleSheet::shade2ColourId));
    g.drawHorizontalLine (userBox->getY() - 1, 0.0f, (float) w);
}

// The first four fields start 45 pixels apart, which leaves 25 above a 20-pixel field for its
// caption. The user card is tied to the bottom edge instead: at a height of 420 it covers 316 to
// 416.
void PresetSavePanel::resized()
{
    const int w = getWidth(), h = getHeight();
    nameEditor.setBounds (0, 30, w, 20);
    packBox.setBounds (0, 75, w, 20);
    tagsEditor.setBounds (0, 120, w, 20);
    commentsEditor.setBounds (0, 165, w, 60);
    saveButton.setBounds (0, commentsEditor.getBottom() + 4, w, 30);
    userBox->setBounds (4, h - 104, w - 8, 100);
    // The login state is read at layout time; save() checks it again on the click.
    saveButton.setEnabled (sharedData->isLoggedIn());
}

} // namespace tarnwick
