#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

/** The texts of the message windows on the desktop, oldest first. */
inline juce::StringArray shownMessages()
{
    juce::StringArray texts;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->getName() == "MessageWindow")
            texts.add (window->getTitle());

    return texts;
}

/** Deletes every message window on the desktop. */
inline void closeMessages()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->getName() == "MessageWindow")
            delete window;
}

} // namespace tarnwick
