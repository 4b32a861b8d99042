#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tarnwick
{

/** Settings of the account data whose values are ours to choose. The addresses lie under a reserved
    domain, so they can never reach a real mailbox or site. */

/** The e-mail address that stands for a user who is not logged in. */
inline const juce::String loggedOutEmail { "logged-out@tarnwick.invalid" };

/** Addresses that mark administrators: a whole address, or a domain written with its "@" ("@example.org").
    Empty: nobody is an administrator. */
inline const juce::StringArray adminIdentifiers {};

/** The maker's products page, opened by the "Download Plugins" command. */
inline const juce::String productsPageAddress { "https://products.tarnwick.invalid/" };

/** True when the address equals an entry, or ends with an entry that begins with "@". Case-sensitive;
    empty entries match nothing. */
bool isAdminAddress (const juce::String& email, const juce::StringArray& identifiers);

/** A deep copy of a web reply with every "password" property removed, at any depth: the account data
    must never hold the password. */
juce::ValueTree withoutPasswords (const juce::ValueTree& reply);

} // namespace tarnwick
