#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace tarnwick
{

/** One stored reply of the content service. */
struct APIResponse
{
    juce::String endpoint, text;
    juce::ValueTree tree;
    juce::int64 timeMs = 0;
};

/** The web client that every component talking to the content service owns.

    Requests are form posts queued by endpoint; a queued duplicate is dropped. Threads: requests are
    queued on any thread under the queue's lock.
*/
class API_Adaptor : public juce::ChangeBroadcaster
{
public:
    API_Adaptor() = default;
    virtual ~API_Adaptor() = default;

    /** The account tree that requests read the user's identity from; shared, not copied. */
    void setUserData (juce::ValueTree userDataToUse) { userData = userDataToUse; }

    /** Asks for the account's details. Synchronous calls return the reply's tree, or an invalid one. */
    juce::ValueTree getUserInfoByEmail (const juce::String& email, bool synchronous);
    void downloadPreset (const juce::String& presetName, const juce::String& pluginName, const juce::String& pack);
    juce::ValueTree getPresetByName (const juce::String& pluginName, const juce::String& presetName, bool synchronous);

    /** Replies that no one asked for are dropped. */
    void discardResponses();
    void stopThread (int) {}

    int getNumQueuedRequests() const;
    juce::StringArray getQueuedEndpoints() const;

private:
    struct Request
    {
        juce::String endpoint;
        juce::StringPairArray fields;
    };

    void queue (const juce::String& endpoint, const juce::StringPairArray& fields);

    juce::ValueTree userData;
    juce::Array<Request> requests;
    juce::CriticalSection requestLock;
};

} // namespace tarnwick
