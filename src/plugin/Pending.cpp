// Plain stand-ins for parts of the program that are not written yet. Each entry goes when its real
// definition arrives in the layer that owns it.

#include <juce_core/juce_core.h>

namespace tarnwick
{

//==================================================================================================
// Message window (used by MIDI learn)

void showMessageWindow (const juce::String& text)
{
    juce::Logger::writeToLog (text.trim());
}

} // namespace tarnwick
