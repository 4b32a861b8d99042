/*
 * Lets the browser's panels work out which request a stored service reply belongs to and whether
 * they have dealt with it already. The free functions read the reply's address, and HandledReplies
 * compares identity strings made from address, time and text.
 */
#include "browser/BrowserSupport.h"

#include "core/presets/PresetFiles.h"

namespace tarnwick
{

bool isReplyTo (const APIResponse& reply, const juce::String& path)
{
    const auto address = API_Adaptor::endpoint (path).toString (false);
    // Without the check for an empty endpoint, a reply without an address would match it.
    return address.isNotEmpty() && reply.url.toString (false) == address;
}

bool isDownloadReply (const APIResponse& reply)
{
    return reply.url.toString (false).startsWith ("file");
}

juce::String replyIdentity (const APIResponse& reply)
{
    return reply.url.toString (true) + "\n" + juce::String (reply.timeStamp) + "\n"
           + juce::String (reply.text.hashCode64());
}

juce::String requestField (const APIResponse& reply, const juce::String& name)
{
    const auto names = reply.url.getParameterNames();
    const auto index = names.indexOf (name);
    // Names and values are parallel arrays, so the index of the name also finds its value.
    return index >= 0 ? reply.url.getParameterValues()[index] : juce::String();
}

bool isSameItemName (const juce::ValueTree& a, const juce::ValueTree& b, const juce::Identifier& property)
{
    const auto first = a[property].toString(), second = b[property].toString();

    // A missing property also reads as empty, so two items that both lack it do not match.
    if (first.isEmpty() || second.isEmpty())
        return false;

    return property == juce::Identifier ("name") ? toDisplayName (first) == toDisplayName (second) : first == second;
}

juce::Array<APIResponse> HandledReplies::takeNew (const APIResponseArray& stored)
{
    juce::Array<APIResponse> fresh;
    juce::StringArray present;

    for (const auto& reply : stored)
    {
        const auto identity = replyIdentity (reply);
        present.add (identity);

        if (! handled.contains (identity))
            fresh.add (reply);
    }

    // Only what is still stored can come again; the rest need not be remembered.
    juce::StringArray kept;

    for (const auto& identity : handled)
        if (present.contains (identity))
            kept.add (identity);

    for (const auto& reply : fresh)
        kept.add (replyIdentity (reply));

    // With A and B handled and B and C stored, C is returned and B and C are remembered.
    handled = kept;
    return fresh;
}

} // namespace tarnwick
