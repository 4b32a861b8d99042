#pragma once

#include "core/service/ServiceSettings.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tarnwick
{

/** True when the address equals an entry, or ends with an entry that begins with "@". Case-sensitive;
    empty entries match nothing. */
bool isAdminAddress (const juce::String& email, const juce::StringArray& identifiers);

/** A deep copy of a web reply with every "password" property removed, at any depth: the account data
    must never hold the password. */
juce::ValueTree withoutPasswords (const juce::ValueTree& reply);

} // namespace tarnwick
