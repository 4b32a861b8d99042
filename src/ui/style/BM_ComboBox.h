#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

/** The effect editors' combo box: a JUCE combo box with a hidden name label, whose colours reach every
    child, the label included. Message thread. */
class BM_ComboBox : public juce::ComboBox
{
public:
    explicit BM_ComboBox (const juce::String& name);
    ~BM_ComboBox() override;

    juce::Label& getNameLabel() noexcept { return nameLabel; }

    void colourChanged() override;

private:
    juce::Label nameLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BM_ComboBox)
};

} // namespace tarnwick
