#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tarnwick
{

/** Who may use a preset: free presets that are not dirty, the open "Core" pack, owned presets and assets,
    and assets that the user produced. Amounts are compared as decimals: a price of 0.99 is not free. */
bool isPresetAccessible (const juce::ValueTree& preset, int userId);

/** The folder that receives preset files downloaded again to refresh a local copy; a copy replaces the
    local file only once it is known to be a readable preset. */
juce::File getPresetRefreshFolder (const juce::String& processorName);

// getLocalFileForURL, declared with the web client, is defined with these (PresetAssets.cpp).

} // namespace tarnwick
