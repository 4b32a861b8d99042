#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarnwick::host
{

/** Loads the first instrument in a VST3 bundle (or else its first plug-in) as a host would, through
    JUCE's VST3 format. Returns nothing and a one-line reason when it cannot. */
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, double sampleRate, int blockSize,
                                                       juce::String& error);

/** Applies a saved state blob from a file. */
juce::String restoreState (juce::AudioProcessor&, const juce::File&);

/** Writes the plug-in's state blob to a file, replacing it only once the whole blob is written. */
juce::String saveState (juce::AudioProcessor&, const juce::File&);

} // namespace tarnwick::host
