#pragma once

#include <juce_core/juce_core.h>

namespace tarnwick
{

/** The settings of the content service and the account data whose values are the build's to choose (CMake
    cache settings of the same names in upper case, with the TARNWICK_ prefix). The default addresses lie
    under a reserved domain, so they can never reach a real mailbox or site. */

/** The address of the content service: the environment variable TARNWICK_SERVICE_URL when set, else the
    build's setting (empty by default). Without it no request is sent. Any thread. */
juce::String getServiceBaseAddress();

/** The e-mail address that stands for a user who is not logged in. */
extern const juce::String loggedOutEmail;

/** Addresses that mark administrators: a whole address, or a domain written with its "@" ("@example.org").
    The build's setting separates them by commas. Empty by default: nobody is an administrator. */
extern const juce::StringArray adminIdentifiers;

/** The maker's products page, opened by the "Download Plugins" command. */
extern const juce::String productsPageAddress;

} // namespace tarnwick
