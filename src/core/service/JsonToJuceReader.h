#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace tarnwick
{

/** Turns a JSON reply into a tree: objects and arrays become children named by their key ("object" or
    "array" inside an array), other values properties. An object's keys are walked from last to first, so
    its children and properties stand in reverse order; readers of "the first child" rely on that.
    Array scalars become text properties "0", "1", ...

    Text nested deeper than maxDepth levels is refused as a parse error before it is parsed, so a hostile
    reply cannot exhaust the stack. A short-lived local object; its thread is never started.
*/
class JsonToJuceReader final : public juce::Thread, public juce::ChangeBroadcaster
{
public:
    static constexpr int maxDepth = 100;

    JsonToJuceReader();
    ~JsonToJuceReader() override;

    /** Fills the target (shared, not copied) from the text. False for text that is not JSON, empty text
        included, or is nested too deeply; the target then stays as it was. */
    bool parse (const juce::String& json, juce::ValueTree targetTree);

    bool convertObject (const juce::var& value, juce::ValueTree tree, int depth);
    bool convertArray (const juce::var& value, juce::ValueTree tree, int depth);

    void run() override;

    juce::CriticalSection* lock = nullptr;
    juce::ValueTree target;
    juce::var parsed;
};

/** The nesting depth of JSON text, counting brackets outside strings. */
int jsonNestingDepth (const juce::String& json);

/** A new tree of that type filled from the reply; empty when the reply is not JSON. */
juce::ValueTree jsonToTree (const juce::String& json, const juce::Identifier& treeType = "response");

} // namespace tarnwick
