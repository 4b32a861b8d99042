/*
 * Turns a bundle into a plug-in instance and moves a processor's state between memory and disk.
 * Failures come back as text: loadPlugin returns null and fills error, while the state functions
 * return the reason, with an empty string for success.
 */
#include "PluginLoader.h"

#include "Options.h"

#include "core/platform/AtomicFile.h"

namespace tarnwick::host
{

namespace
{
// 268,435,456 bytes, which fits an int; a limit of 2 GiB or more would overflow the cast in
// restoreState.
constexpr size_t largestState = 256 * 1024 * 1024;
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, double sampleRate, int blockSize,
                                                       juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;

    if (format.fileMightContainThisPluginType (bundle.getFullPathName()))
        format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
    {
        error = "no VST3 plug-in in " + bundle.getFullPathName();
        return {};
    }

    // Fallback if nothing is an instrument: for an effect followed by two synths, the loop moves
    // this to the first synth.
    auto* chosen = found.getFirst();

    for (auto* description : found)
        if (description->isInstrument)
        {
            chosen = description;
            break;
        }

    auto instance = format.createInstanceFromDescription (*chosen, sampleRate, blockSize, error);

    // Keeps any message the format has already given.
    if (instance == nullptr && error.isEmpty())
        error = "could not create " + chosen->name + " from " + bundle.getFullPathName();

    return instance;
}

juce::String restoreState (juce::AudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock state;

    if (auto problem = readSmallFile (file, largestState, state); problem.isNotEmpty())
        return problem;

    // This call returns nothing, so a blob the plug-in rejects still counts as success here.
    processor.setStateInformation (state.getData(), (int) state.getSize());
    return {};
}

juce::String saveState (juce::AudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    if (! writeFileAtomically (file, state))
        return "cannot write " + file.getFullPathName();

    return {};
}

} // namespace tarnwick::host
