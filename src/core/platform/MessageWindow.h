#pragma once

#include <juce_core/juce_core.h>

namespace tarnwick
{

/** Shows a short notification to the user in a window of its own, which removes itself.

    Callable from any thread, the audio thread included: off the message thread the window is posted and
    the call never waits. A thread that is being asked to exit shows nothing.
*/
void showMessageWindow (const juce::String& text);

} // namespace tarnwick
