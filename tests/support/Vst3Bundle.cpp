#include "Vst3Bundle.h"

#include <gtest/gtest.h>

namespace tarnwick
{

std::unique_ptr<juce::AudioPluginInstance> loadVst3Bundle (const juce::String& bundlePath, double sampleRate,
                                                           int blockSize)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath);

    if (found.isEmpty())
    {
        ADD_FAILURE() << "no VST3 plug-in in " << bundlePath;
        return {};
    }

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);

    if (instance == nullptr)
        ADD_FAILURE() << "cannot create " << found[0]->name << ": " << error;

    return instance;
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}

} // namespace tarnwick
