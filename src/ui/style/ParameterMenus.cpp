/*
 * Builds the menu that a slider opens for its parameter and carries out the line that was picked.
 * Control starts in showContextMenu, which has createContextMenu assemble the lines and shows the
 * result asynchronously; the answer comes back to showMenuResult as one number. That number is the
 * only link between the two halves: each group of lines has its own id range, and the offset
 * inside the range is the value to apply. A new group therefore needs a range that overlaps none
 * of the others, plus a branch in showMenuResult.
 */
#include "ui/style/ParameterMenus.h"

#include "core/parameters/MidiParam.h"
#include "core/parameters/ObjectWithParamArray.h"
#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/CustomMenuItem.h"
#include "ui/style/IconButtons.h"
#include "ui/style/ParameterEditor.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{

namespace
{
// Adds a line drawn by a CustomMenuItem. The title is the item's own text, while the icon and the
// visible text go to the component.
void addCustomItem (juce::PopupMenu& menu, int id, theme::IconId icon, const juce::String& text, bool ticked,
                    const juce::String& title)
{
    juce::PopupMenu::Item item (title);
    item.itemID = id;
    // The item holds its component by reference count, so the raw new is owned from here on and
    // needs no delete.
    item.customComponent = new CustomMenuItem (themeIconDrawable (icon), text, ticked);
    item.isTicked = ticked;
    menu.addItem (std::move (item));
}

/** The learn menu with its mapping lines moved to ids that no result acts on. */
juce::PopupMenu learnMenuOf (const MidiParam& param)
{
    // Kept in a local because the iterator refers to the menu it walks.
    const auto learnMenu = param.getMidiLearnMenu();
    juce::PopupMenu menu;
    int line = 0;

    for (juce::PopupMenu::MenuItemIterator it (learnMenu); it.next();)
    {
        auto item = it.getItem();

        // Separators (id 0), the two action lines and submenus keep their ids. The rest are
        // numbered from firstMappingLineItem, because an id left as it was could fall in another
        // group's range: 40001, for one, would be read as a pitch scale.
        if (item.itemID != 0 && item.itemID != MidiLearner::addMidiTriggerItem
            && item.itemID != MidiLearner::clearShortcutsItem && item.subMenu == nullptr)
            item.itemID = BM_Slider::firstMappingLineItem + line++;

        menu.addItem (std::move (item));
    }

    return menu;
}

// The position in this list is the key number that the menu adds to firstBaseKeyItem and
// setBaseKey receives, so the order must stay chromatic from C.
const juce::StringArray baseKeyNames { "C ", "C#", "D ", "Eb", "E ", "F ", "F#", "G ", "Ab", "A ", "Bb", "B " };

/** The editor shell that encloses the slider lists the parameter's modulations in its mixer. */
void openModulationMixer (BM_Slider& slider, MidiParam& param)
{
    showModulationMixer (slider, param);
}
} // namespace

std::unique_ptr<juce::Drawable> menuIconDrawable (theme::IconId id)
{
    // Makes a new drawable on each call, since addSubMenu takes ownership of the icon it is given.
    return std::make_unique<juce::DrawablePath> (themeIconDrawable (id));
}

const std::vector<QuantizationScale>& getQuantizationScales()
{
    // Major, for example, is 2741 = 1 + 4 + 16 + 32 + 128 + 512 + 2048, which sets bits 0, 2, 4,
    // 5, 7, 9 and 11. Masks must differ from one another, because the mask alone makes the item id
    // and decides the tick.
    static const std::vector<QuantizationScale> scales {
        { "none", 1 },        { "semis", 4095 },        { "major", 2741 },      { "minor", 1453 },
        { "maj pent", 661 },  { "min pent", 1193 },     { "maj blue", 669 },    { "min blue", 1257 },
        { "spanish", 1459 },  { "gypsy", 2483 },        { "mixolydian", 1717 }, { "dorian", 1709 },
        { "phrygian", 1451 }, { "locrian", 2773 },      { "whole tone", 1365 }, { "diminished", 2925 },
        { "half Dim", 1755 }, { "Mel Minor Asc", 2733 }
    };
    return scales;
}

const std::vector<BeatQuantizationMode>& getBeatQuantizationModes()
{
    // The numbers are mode values and not positions in the list: 1 has no entry, so a current mode
    // of 1 ticks no line.
    static const std::vector<BeatQuantizationMode> modes { { "none", 0 },     { "dotted", 2 }, { "straight", 3 },
                                                           { "triplets", 4 }, { "common", 5 }, { "all ints", 6 } };
    return modes;
}

juce::PopupMenu createQuantizationMenu (int current, bool pitch)
{
    juce::PopupMenu menu;

    if (pitch)
    {
        // The mask travels inside the id: major becomes 42741, and showMenuResult subtracts 40000
        // to get 2741 back. The largest mask, 4095, gives 44095 and so stays below the beat items
        // at 50000.
        for (const auto& scale : getQuantizationScales())
            menu.addItem (BM_Slider::firstPitchItem + scale.mask, scale.name, true, current == scale.mask);
    }
    else
    {
        // A negative current mode counts as off and ticks "none", as 0 does; the other modes need
        // an exact match.
        for (const auto& mode : getBeatQuantizationModes())
            menu.addItem (BM_Slider::firstBeatItem + mode.mode, mode.name, true,
                          mode.mode == 0 ? current <= 0 : current == mode.mode);
    }

    return menu;
}

// A null parameter gives an empty menu. The caller decides whether the administrator lines and the
// mixer line appear, so this method needs no slider.
juce::PopupMenu BM_Slider::createContextMenu (MidiParam* param, bool administrator, bool offerMixer)
{
    juce::PopupMenu menu;

    if (param == nullptr)
        return menu;

    auto* vo = param->getValueObject();

    if (administrator)
    {
        const auto identifier = param->getIdentifier().toString();
        const auto& current = param->getCurrentRange();
        const auto& full = param->getRange();
        menu.addItem (adminInfoFirstItem,
                      param->getName (10) + "(" + (identifier.isEmpty() ? juce::String ("invalid") : identifier) + ")");
        // The current range stands before the slash and the full range after it.
        menu.addItem (adminInfoFirstItem + 1, "range: [" + juce::String (current.start) + " "
                                                  + juce::String (current.end) + "] / [" + juce::String (full.start)
                                                  + " " + juce::String (full.end) + "]");
        menu.addItem (adminInfoFirstItem + 2, "units: " + param->getUnits());
        menu.addItem (adminInfoFirstItem + 3, "skew: " + juce::String (param->getNormalisableRange().skew));
        menu.addItem (adminInfoFirstItem + 4,
                      "val: " + juce::String (param->getPlainValue()) + " Prop: " + juce::String (param->getValue()));
        menu.addItem (adminInfoLastItem, juce::String ("enabled: ") + (param->isActive() ? "1" : "0"));
        menu.addSeparator();
    }

    menu.addSubMenu ("Midi Learn", learnMenuOf (*param), true, menuIconDrawable (theme::IconId::midi));

    // Both flags include the null test, so the blocks below may use vo without testing it again.
    const bool offersBeat = vo != nullptr && vo->getBeatSettings().enabled != 0;
    const bool offersPitch = vo != nullptr && vo->getPitchSettings().enabled != 0;

    // With both kinds on offer each submenu names its kind; with one alone the plain
    // "Quantization" is enough.
    if (offersBeat)
        menu.addSubMenu (offersPitch ? "Beat Quantization" : "Quantization",
                         createQuantizationMenu (vo->getBeatMode(), false), true,
                         menuIconDrawable (theme::IconId::grid));

    if (offersPitch)
    {
        menu.addSubMenu (offersBeat ? "Pitch Quantization" : "Quantization",
                         createQuantizationMenu (vo->getScaleMask(), true), true,
                         menuIconDrawable (theme::IconId::grid));

        // The base key can be chosen wherever pitch quantisation is offered.
        juce::PopupMenu keys;
        const auto currentKey = vo->getPitchSettings().baseKey;

        // Each key turns the hue by a further 0.02, from 0 for C to 0.22 for B.
        for (int k = 0; k < baseKeyNames.size(); ++k)
            keys.addColouredItem (firstBaseKeyItem + k, baseKeyNames[k],
                                  juce::Colours::lightblue.withRotatedHue (0.02f * (float) k), true, k == currentKey);

        menu.addSubMenu ("Base Key", keys);
    }

    // Offered only where a mixer can open: a parameter that the enclosing editor's plug-in lists.
    if (offerMixer)
        addCustomItem (menu, mixModsItem, theme::IconId::modMix, "Mix Mods", false, "Mods");

    // Both branches use invertItem, so showMenuResult handles them alike; only the wording and the
    // drawing differ.
    if (param->getName (10) == "Crossfade")
        menu.addItem (invertItem, "Hamster Style (inverted)", true, param->isInverted());
    else
        addCustomItem (menu, invertItem, theme::IconId::invert, "Invert", param->isInverted(), "Invert");

    menu.addItem (parameterEditorItem, "Edit Parameter...");
    return menu;
}

void BM_Slider::showContextMenu()
{
    auto* p = getParameter();
    auto menu = createContextMenu (p, sharedData != nullptr && sharedData->isAdminUser(),
                                   p != nullptr && canShowModulationMixer (*this, *p));

    // The lines here carry firstLinkItem plus a parameter index, as showMenuResult reads them. An
    // empty submenu is left out.
    if (owner != nullptr)
        if (auto parameters = createParameterMenu (owner, p); parameters.getNumItems() > 0)
            menu.addSubMenu ("Parameter", parameters, true, menuIconDrawable (theme::IconId::settings));

    // The call returns at once and the slider may be deleted while the menu is open. The
    // SafePointer then yields null, which showMenuResult ignores.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safe = juce::Component::SafePointer<BM_Slider> (this)] (int result)
                        { showMenuResult (result, safe.getComponent()); });
}

void BM_Slider::showMenuResult (int result, BM_Slider* slider)
{
    // The parameter is read again here, so the choice acts on the one the slider has now, even if
    // it changed while the menu was open.
    auto* param = slider != nullptr ? slider->getParameter() : nullptr;

    if (result <= 0 || param == nullptr)
        return;

    if (result == MidiLearner::addMidiTriggerItem)
    {
        param->startLearning();
    }
    else if (result == MidiLearner::clearShortcutsItem)
    {
        param->clearMidiMap();
        slider->refreshFromParameter(); // clearing sends no change message
    }
    else if (result >= firstLinkItem && result < firstPitchItem)
    {
        if (slider->owner != nullptr)
        {
            param->linkTo (slider->owner->getOrCreateParam (result - firstLinkItem),
                           ! param->getName (10).startsWith ("Mod"));
            slider->refreshFromParameter();
        }
    }
    else if (result >= firstBeatItem && result < firstBaseKeyItem)
    {
        // An id of 50003 gives 3, the straight mode.
        param->setBeatQuantisation (result - firstBeatItem);
        slider->refreshFromParameter();
    }
    else if (result >= firstPitchItem && result < firstBeatItem)
    {
        param->setPitchQuantisation (result - firstPitchItem);
        slider->refreshFromParameter();
    }
    else if (result >= firstBaseKeyItem && result < firstMappingLineItem)
    {
        param->setBaseKey (result - firstBaseKeyItem);
    }
    else if (result == mixModsItem)
    {
        openModulationMixer (*slider, *param);
    }
    else if (result == invertItem)
    {
        param->setInverted (! param->isInverted());
        slider->repaint();
    }
    else if (result == parameterEditorItem)
    {
        showParameterEditorWindow (*param);
    }
}

} // namespace tarnwick
