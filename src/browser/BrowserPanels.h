#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

class InternalPlugin;

/** The browser's panels, each made for one processor and owned by the caller (a panel window takes it).
    Each panel hides itself when it is done, which closes its window. Message thread. */

/** The preset browser: search, packs and items of the processor's product. */
std::unique_ptr<juce::Component> makePresetBrowser (InternalPlugin& processor);

/** "My Account": the login form, or news, profile and the latest presets. */
std::unique_ptr<juce::Component> makeAccountPanel (InternalPlugin& processor);

/** "Save Preset": names, saves and shares the processor's current sound. */
std::unique_ptr<juce::Component> makePresetSavePanel (InternalPlugin& processor);

/** "Download Updates": installed and available versions of the maker's products. */
std::unique_ptr<juce::Component> makeUpdatePanel();

} // namespace tarnwick
