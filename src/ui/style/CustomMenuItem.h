#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

/** A popup-menu item with an icon and a text; without text the icon fills the item. Message thread. */
class CustomMenuItem : public juce::PopupMenu::CustomComponent
{
public:
    CustomMenuItem (const juce::DrawablePath& iconTemplate, const juce::String& text, bool ticked);

    void paint (juce::Graphics& g) override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;

    const juce::String& getText() const noexcept { return text; }
    bool isTicked() const noexcept { return ticked; }

private:
    juce::DrawablePath icon;
    juce::String text;
    bool ticked = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomMenuItem)
};

} // namespace tarnwick
