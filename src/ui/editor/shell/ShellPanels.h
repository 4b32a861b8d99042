#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

class InternalPlugin;

/** The components that the shell shows but other parts of the editor make: the modulator toolbar and the
    modulation editor (ui/editor/modulation), and the browser's panels (browser/). Each returns a new
    component that the caller owns, or null when there is none to show. Message thread. */

/** The strip of modulator tabs that the shell's automation toggle shows. */
juce::Component* createModToolbar (InternalPlugin& plugin);

/** The modulation editor on the parameter at that index, with that modulator selected (-1 for none). */
juce::Component* createModulationLayout (InternalPlugin& plugin, int parameterIndex, int modulatorIndex);

/** "My Account". */
juce::Component* createAccountPanel (InternalPlugin& plugin);

/** "Download Updates", over the shared user data. */
juce::Component* createUpdatePanel (juce::ValueTree userData);

/** "Save Preset". */
juce::Component* createPresetSavePanel (InternalPlugin& plugin);

/** The preset browser. */
juce::Component* createPresetBrowser (InternalPlugin& plugin);

} // namespace tarnwick
