// How the editor shell reaches what other folders make: the modulator toolbar and editor it shows, the
// mixers and editors that sliders, graphs and tabs inside it open, and the browser's panels of its menu.

#include "ui/editor/shell/ShellPanels.h"
#include "browser/BrowserPanels.h"
#include "core/processor/InternalPlugin.h"
#include "ui/editor/modulation/AutoModLayout.h"
#include "ui/editor/modulation/ModMixer.h"
#include "ui/editor/modulation/ModToolbar.h"
#include "ui/editor/shell/AP_Layout.h"
#include "ui/graphs/ModulationEditorSlot.h"
#include "ui/style/BM_Slider.h"

namespace tarnwick
{

namespace
{
/** The plug-in of the editor shell that encloses a component, or null outside any shell. */
InternalPlugin* pluginShownAround (juce::Component& component)
{
    // findParentComponentOfClass starts at the parent, so the component itself has to be tested
    // first; otherwise a shell passed in directly would not be found.
    auto* shell = dynamic_cast<AP_Layout*> (&component);

    if (shell == nullptr)
        shell = component.findParentComponentOfClass<AP_Layout>();

    return shell != nullptr ? shell->getPlugin() : nullptr;
}
} // namespace

juce::Component* createModToolbar (InternalPlugin& plugin)
{
    return new ModToolbar (&plugin);
}

juce::Component* createModulationLayout (InternalPlugin& plugin, int parameterIndex, int modulatorIndex)
{
    auto* layout = new AutoModLayout (&plugin, parameterIndex);

    // Index 0 is a valid modulator, so the test is for negative values and not for zero.
    if (modulatorIndex >= 0)
        layout->selectModulator (modulatorIndex);

    return layout;
}

juce::Component* createModulationEditor (InternalPlugin& processor, int targetParameterIndex)
{
    return new AutoModLayout (&processor, targetParameterIndex);
}

// Does nothing when the slider sits outside a shell, as there is then no plug-in whose modulators
// could be mixed.
void showModulationMixer (BM_Slider& slider, MidiParam& parameter)
{
    if (auto* plugin = pluginShownAround (slider))
        ModMixer::popUpBelow (*plugin, parameter, slider);
}

bool canShowModulationMixer (juce::Component& from, MidiParam& parameter)
{
    auto* plugin = pluginShownAround (from);
    // The list holds pointers, so this matches the very parameter object: one that belongs to
    // another processor is refused even if it has the same name and value.
    return plugin != nullptr && plugin->getParams().contains (&parameter);
}

void showModulationMixerAt (juce::Component& from, MidiParam& parameter, juce::Point<int> screenTopLeft)
{
    auto* plugin = pluginShownAround (from);

    if (plugin == nullptr)
        return;

    // The mixer is built from an index, and indexOf gives -1 for a parameter that is not in this
    // plug-in's list; the check below then opens nothing.
    const int index = plugin->getParams().indexOf (&parameter);

    if (index >= 0)
        (new ModMixer (plugin, index))->popUpAt (screenTopLeft);
}

juce::Component* createAccountPanel (InternalPlugin& plugin)
{
    // release() gives up the smart pointer's ownership, so from here on only the caller can delete
    // the panel. The panel functions below do the same.
    return makeAccountPanel (plugin).release();
}

juce::Component* createUpdatePanel (juce::ValueTree)
{
    return makeUpdatePanel().release();
}

juce::Component* createPresetSavePanel (InternalPlugin& plugin)
{
    return makePresetSavePanel (plugin).release();
}

juce::Component* createPresetBrowser (InternalPlugin& plugin)
{
    return makePresetBrowser (plugin).release();
}

bool openModulationEditorFrom (juce::Component& component, MidiParam* parameter, int modulatorIndex)
{
    auto* shell = component.findParentComponentOfClass<AP_Layout>();

    if (shell == nullptr)
        return false;

    // The result tells the caller that a shell was found and asked, not what the shell did with
    // the parameter.
    shell->openModulationEditor (parameter, modulatorIndex);
    return true;
}

} // namespace tarnwick
