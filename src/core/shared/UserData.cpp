/*
 * Checks addresses against a list and strips passwords from a reply's tree, recursing through a
 * copy.
 */
#include "core/shared/UserData.h"

namespace tarnwick
{
namespace
{
const juce::Identifier passwordKey { "password" };

// The by-value handle shares its node, so removals reach the caller's tree.
void removePasswords (juce::ValueTree tree)
{
    tree.removeProperty (passwordKey, nullptr);

    for (auto child : tree)
        removePasswords (child);
}
} // namespace

bool isAdminAddress (const juce::String& email, const juce::StringArray& identifiers)
{
    for (const auto& entry : identifiers)
    {
        if (entry.isEmpty())
            continue;

        // The "@" is part of the compared ending, so a domain's entry does not cover its
        // subdomains.
        if (email == entry || (entry.startsWithChar ('@') && email.length() > entry.length() && email.endsWith (entry)))
            return true;
    }

    return false;
}

juce::ValueTree withoutPasswords (const juce::ValueTree& reply)
{
    auto copy = reply.createCopy();
    removePasswords (copy);
    return copy;
}

} // namespace tarnwick
