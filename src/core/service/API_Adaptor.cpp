#include "core/service/API_Adaptor.h"

namespace tarnwick
{

void API_Adaptor::queue (const juce::String& endpoint, const juce::StringPairArray& fields)
{
    const juce::ScopedLock sl (requestLock);

    for (const auto& request : requests)
        if (request.endpoint == endpoint && request.fields == fields)
            return;

    requests.add ({ endpoint, fields });
}

juce::ValueTree API_Adaptor::getUserInfoByEmail (const juce::String& email, bool synchronous)
{
    juce::StringPairArray fields;
    fields.set ("user_email", email);

    if (! synchronous)
        queue ("registration/get_user_info/", fields);

    return {};
}

void API_Adaptor::downloadPreset (const juce::String& presetName, const juce::String& pluginName,
                                  const juce::String& pack)
{
    juce::StringPairArray fields;
    fields.set ("preset_name", presetName);
    fields.set ("product_name", pluginName);
    fields.set ("pack", pack);
    queue ("presets/download_preset/", fields);
}

juce::ValueTree API_Adaptor::getPresetByName (const juce::String& pluginName, const juce::String& presetName,
                                              bool synchronous)
{
    juce::StringPairArray fields;
    fields.set ("preset_name", presetName);
    fields.set ("product_name", pluginName);

    if (! synchronous)
        queue ("presets/get_preset/", fields);

    return {};
}

void API_Adaptor::discardResponses() {}

int API_Adaptor::getNumQueuedRequests() const
{
    const juce::ScopedLock sl (requestLock);
    return requests.size();
}

juce::StringArray API_Adaptor::getQueuedEndpoints() const
{
    const juce::ScopedLock sl (requestLock);
    juce::StringArray endpoints;

    for (const auto& request : requests)
        endpoints.add (request.endpoint);

    return endpoints;
}

} // namespace tarnwick
