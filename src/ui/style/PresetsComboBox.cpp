/*
 * Shows the name of a plug-in's current preset and offers the others in a popup menu. The plug-in
 * is either fixed at construction or looked up in a slot each time, and getPlugin hides the
 * difference from the other methods. A rebuild refreshes title and menu together; mouseDown only
 * shows the menu built last, and chooseItem turns the picked id back into an index. Ids are the
 * index plus one, because a popup menu reports 0 when it is dismissed.
 */
#include "ui/style/PresetsComboBox.h"

#include "core/hosting/PluginEffect.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"
#include "ui/style/ParameterMenus.h"

namespace tarnwick
{

namespace
{
const juce::String placeholderText (" presets ");

/** Items and submenus take light blue, turned a little further round the wheel for each. */
juce::Colour itemColour (int index)
{
    // An index of 50 turns the hue by 0.1, a tenth of the wheel.
    return juce::Colours::lightblue.withRotatedHue ((float) index / 500.0f);
}
} // namespace

PresetsComboBox::PresetsComboBox (juce::AudioPluginInstance* pluginToShow)
    : plugin (pluginToShow), sharedData (getSharedData())
{
    if (plugin != nullptr)
    {
        if (auto* internal = dynamic_cast<InternalPlugin*> (plugin))
        {
            // The weak reference is what later tells the destructor and the relay whether the
            // plug-in still exists.
            internalPlugin = internal;
            internal->addChangeListener (this);
        }

        // An internal plug-in that has gone took its listener list with it.
        pluginChanges = std::make_unique<ProcessorChangeRelay> (
            *plugin, [this] (const auto&) { rebuild (false); }, [this] { return ! internalPlugin.wasObjectDeleted(); });
    }

    // Runs after the listeners are in place, so a change reported because of this scan is heard
    // and leads to a rebuild.
    rebuild (true);
}

PresetsComboBox::PresetsComboBox (PluginReferencer::Ptr slot)
    : slotReference (std::move (slot)), sharedData (getSharedData())
{
    // In this mode no relay is made: the slot's own change messages are what trigger a rebuild.
    if (slotReference != nullptr)
        slotReference->addChangeListener (this);

    rebuild (true);
}

PresetsComboBox::~PresetsComboBox()
{
    if (slotReference != nullptr)
        slotReference->removeChangeListener (this);

    // The relay goes while this object is still whole, since its callbacks capture this and its
    // removal check reads internalPlugin.
    pluginChanges = nullptr;

    // An internal plug-in that has gone took its listener lists with it.
    if (auto* internal = internalPlugin.get())
        internal->removeChangeListener (this);
}

// A slot can be emptied or filled at any time, so callers ask again for each use and do not keep
// the result.
juce::AudioPluginInstance* PresetsComboBox::getPlugin() const
{
    if (plugin != nullptr)
        return plugin;

    if (slotReference != nullptr && slotReference->hasPlugin())
        return slotReference->getEffect().getPluginInstance();

    return nullptr;
}

void PresetsComboBox::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuild (false);
}

//==================================================================================================

void PresetsComboBox::rebuild (bool scanPresets)
{
    // Cleared before the plug-in is tested, so a box without one has no old items. The old title
    // may stay, as paint shows the placeholder in that case.
    menu.clear();
    auto* p = getPlugin();

    if (p == nullptr)
    {
        setEnabled (false);
        repaint();
        return;
    }

    setEnabled (true);

    if (auto* internal = dynamic_cast<InternalPlugin*> (p))
        rebuildForInternalPlugin (*internal, scanPresets);
    else
        rebuildForHostedPlugin (*p);

    repaint();
}

void PresetsComboBox::rebuildForInternalPlugin (InternalPlugin& internal, bool scanPresets)
{
    title = internal.getPresetName();

    // The leading asterisk is also what paint looks for when it shifts the text colour.
    if (internal.isPresetEdited())
        title = "*" + title + "*";

    if (sharedData->showDebugControl)
        title += " - " + internal.getMetaTree()["product_version"].toString();

    const auto names = scanPresets ? internal.getPresetNames() : internal.copyPresetNames();
    // The search uses the title as decorated above: "*Bass*" does not match "Bass" and gives -1,
    // which ticks nothing because m is at least 0 below.
    const int current = names.indexOf (title);

    auto packs = internal.getPresetPackNames();
    // The empty name asks for the presets outside any pack, listed last as "No Pack".
    packs.add ({});

    if (packs.size() <= 1)
        return;

    for (int i = 0; i < packs.size(); ++i)
    {
        const auto files = internal.getPresetFileNamesInPack (packs[i]);

        if (files.isEmpty())
            continue;

        juce::PopupMenu submenu;

        for (const auto& file : files)
        {
            // Matches without regard to case. The id comes from the position in the whole list and
            // not in the pack, since loadPresetAt takes that index; a file missing from the list
            // gets no line.
            const int m = names.indexOf (file, true);

            if (m >= 0)
                submenu.addColouredItem (m + 1, file, itemColour (i), true, m == current);
        }

        menu.addSubMenu (packs[i].isEmpty() ? "No Pack" : packs[i], submenu, true,
                         menuIconDrawable (theme::IconId::copy));
    }
}

void PresetsComboBox::rebuildForHostedPlugin (juce::AudioPluginInstance& hosted)
{
    const int currentProgram = hosted.getCurrentProgram();
    title = hosted.getProgramName (currentProgram);

    for (int i = 0; i < hosted.getNumPrograms(); ++i)
    {
        const auto name = hosted.getProgramName (i);
        // Programs without a name still get a line, so each id stays equal to the program index
        // plus one.
        menu.addColouredItem (i + 1, name.isEmpty() ? "program" : name, itemColour (i), true, i == currentProgram);
    }
}

//==================================================================================================

void PresetsComboBox::chooseItem (int result)
{
    // Looked up again because the slot may have been emptied or refilled while the menu was open.
    auto* p = getPlugin();

    if (result <= 0 || p == nullptr)
        return;

    if (auto* internal = dynamic_cast<InternalPlugin*> (p))
        internal->loadPresetAt (result - 1);
    else
        p->setCurrentProgram (result - 1);

    // The title is not changed here; it follows with the next rebuild.
    repaint();
}

void PresetsComboBox::mouseEnter (const juce::MouseEvent& e)
{
    ColorShiftingComponent::mouseEnter (e);
    repaint();
}

void PresetsComboBox::mouseExit (const juce::MouseEvent& e)
{
    ColorShiftingComponent::mouseExit (e);
    repaint();
}

void PresetsComboBox::mouseDown (const juce::MouseEvent&)
{
    // An emptied slot leaves nothing to choose from; a menu shown before that ignores its result.
    if (getPlugin() == nullptr)
    {
        menu.clear();
        return;
    }

    // Lines are as high as the box within 12 to 24 pixels: a box of 40 gives 24, one of 10 gives
    // 12.
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (juce::jlimit (12, 24, getHeight()));

    // The box may be deleted while the menu is open, and the callback then finds a null pointer.
    juce::Component::SafePointer<PresetsComboBox> safe (this);
    menu.showMenuAsync (options,
                        [safe] (int result)
                        {
                            if (safe != nullptr)
                                safe->chooseItem (result);
                        });
}

void PresetsComboBox::paint (juce::Graphics& g)
{
    updateShiftedColours();

    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto frame = findColour (theme::shade2ColourId);

    g.fillAll (findColour (theme::graphBackgroundColourId).withAlpha (0.25f));
    // The gradient is the fill for the frame drawn next, so the outline fades in from nothing at
    // the top to 0.9 opacity at the bottom.
    g.setGradientFill (juce::ColourGradient::vertical (frame.withAlpha (0.0f), 0.0f, frame.withAlpha (0.9f), h));
    g.drawRect (getLocalBounds(), 1);

    auto text = title;
    auto textColour = findColour (theme::textColourId);
    auto font = g.getCurrentFont();

    if (getPlugin() == nullptr)
    {
        text = placeholderText;
    }
    else
    {
        // A plug-in without a preset name shows the placeholder in italics, which sets it apart
        // from a box with no plug-in.
        if (text.isEmpty())
        {
            font = font.withHeight (12.0f).italicised();
            text = placeholderText;
        }

        if (text.startsWith ("*"))
            textColour = textColour.withRotatedHue (0.1f);
    }

    g.setFont (font);
    g.setColour (textColour);
    g.drawText (text, juce::Rectangle<float> (4.0f, 3.0f, w - 8.0f, h - 6.0f), juce::Justification::centred, true);

    // The arrow sits in a square of side m at the right edge. A box of 100 by 20 gives m = 20 and
    // left = 80, so the tip is at (90, 13) and the upper corners at (94, 9) and (86, 9).
    const float m = juce::jmin (w, h), left = w - m;
    juce::Path arrow;
    arrow.addTriangle (left + 0.5f * m, 0.65f * m, left + 0.7f * m, 0.45f * m, left + 0.3f * m, 0.45f * m);
    g.setColour (findColour (theme::textColourId).withAlpha (0.15f * (isEnabled() ? 1.0f : 0.3f)));
    g.fillPath (arrow);
}

void PresetsComboBox::resized()
{
    // Keeps the height to half the width at most: 100 by 80 becomes 100 by 50. setSize calls
    // resized again, but the test then fails, so it ends after one extra pass.
    if (getHeight() > getWidth() / 2)
        setSize (getWidth(), getWidth() / 2);
}

} // namespace tarnwick
