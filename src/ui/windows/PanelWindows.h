#pragma once

namespace juce
{
class Component;
class String;
} // namespace juce

namespace tarnwick
{

/** Shows a panel in a panel window of its own, on a screen; the window takes ownership of the panel and
    deletes itself when the panel hides itself or the window is closed. Defined with the panel windows. */
void showPanelWindow (juce::Component* panel, const juce::String& title);

} // namespace tarnwick
