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

juce::PluginDescription describeVst3Bundle (const juce::String& bundlePath)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath);
    return found.isEmpty() ? juce::PluginDescription() : *found[0];
}

namespace
{
const char* const hostStateTag = "VST3PluginState";
const char* const componentTag = "IComponent";
} // namespace

juce::MemoryBlock toVst3HostState (const juce::MemoryBlock& pluginState)
{
    juce::XmlElement record (hostStateTag);
    record.createNewChildElement (componentTag)->addTextElement (pluginState.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (record, hostState);
    return hostState;
}

juce::MemoryBlock fromVst3HostState (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock pluginState;

    if (auto record = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = record->getChildByName (componentTag))
            pluginState.fromBase64Encoding (component->getAllSubText());

    return pluginState;
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}

} // namespace tarnwick
