#pragma once

#include <juce_core/juce_core.h>

namespace tarnwick
{

/** Opens a web address in the user's browser.

    Only "http" and "https" addresses with a host are opened: anything else (a local file, a script, an
    address that would start another program) is refused and gives false. The address reaches the
    browser as one argument, never through a shell, so no character in it can run a command. Message
    thread.
*/
bool openLink (const juce::URL& address);

} // namespace tarnwick
