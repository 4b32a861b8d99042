#include "core/service/JsonToJuceReader.h"

#include "core/platform/Utf8Check.h"

namespace tarnwick
{

JsonToJuceReader::JsonToJuceReader() : juce::Thread ("json reader thread") {}

JsonToJuceReader::~JsonToJuceReader() = default;

bool JsonToJuceReader::parse (const juce::String& json, juce::ValueTree targetTree)
{
    target = targetTree;

    // Text that is not whole UTF-8 (a reply cut inside a character, or damaged) would lead JUCE's character
    // pointers past its end. JUCE's parser accepts empty text and recurses without limit: all three are
    // refused before it runs.
    if (! isWholeUtf8 (json))
        return false;

    if (json.trim().isEmpty() || jsonNestingDepth (json) > maxDepth)
        return false;

    juce::var result;

    if (juce::JSON::parse (json, result).failed())
        return false;

    parsed = result;
    convertObject (parsed, target, 0);
    return true;
}

bool JsonToJuceReader::convertObject (const juce::var& value, juce::ValueTree tree, int depth)
{
    if (! value.isObject() && ! value.isArray())
        return false;

    // A var counts an array as an object too, so the array test comes first.
    if (value.isArray())
        return convertArray (value, tree, depth);

    const auto* object = value.getDynamicObject();

    if (object == nullptr)
        return false;

    const auto properties = object->getProperties();

    for (int i = properties.size(); --i >= 0;)
    {
        const auto key = properties.getName (i);
        const auto& member = properties.getValueAt (i);

        if (member.isArray())
        {
            juce::ValueTree child (key);
            tree.appendChild (child, nullptr);
            convertArray (member, child, depth + 1);
        }
        else if (member.isObject())
        {
            juce::ValueTree child (key);
            tree.appendChild (child, nullptr);
            convertObject (member, child, depth + 1);
        }
        else
        {
            tree.setProperty (key, member, nullptr);
        }
    }

    return true;
}

bool JsonToJuceReader::convertArray (const juce::var& value, juce::ValueTree tree, int depth)
{
    const auto* elements = value.getArray();

    if (elements == nullptr)
        return false;

    for (int i = 0; i < elements->size(); ++i)
    {
        const auto& element = elements->getReference (i);

        if (element.isArray())
        {
            juce::ValueTree child ("array");
            tree.appendChild (child, nullptr);
            convertArray (element, child, depth + 1);
        }
        else if (element.isObject())
        {
            juce::ValueTree child ("object");
            tree.appendChild (child, nullptr);
            convertObject (element, child, depth + 1);
        }
        else
        {
            tree.setProperty (juce::String (i), element.toString(), nullptr);
        }
    }

    return true;
}

void JsonToJuceReader::run()
{
    if (lock != nullptr)
    {
        const juce::ScopedLock sl (*lock);
        convertObject (parsed, target, 0);
    }
    else
    {
        convertObject (parsed, target, 0);
    }
}

int jsonNestingDepth (const juce::String& json)
{
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;

    // Byte by byte: every character that counts here is ASCII, and no byte of a longer character looks like one.
    for (const auto* p = json.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = *p;

        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            deepest = juce::jmax (deepest, ++depth);
        else if (c == ']' || c == '}')
            --depth;
    }

    return deepest;
}

juce::ValueTree jsonToTree (const juce::String& json, const juce::Identifier& treeType)
{
    juce::ValueTree tree (treeType);
    JsonToJuceReader().parse (json, tree);
    return tree;
}

} // namespace tarnwick
