/*
 * Builds a combo box whose constructor argument becomes the text of a hidden name label, and
 * passes colours set on the box down to its children. JUCE calls colourChanged when setColour
 * alters a colour of the box, so the children follow without a separate call.
 */
#include "BM_ComboBox.h"

#include "ui/style/StyleSheet.h"

namespace tarnwick
{

BM_ComboBox::BM_ComboBox (const juce::String& name) : juce::ComboBox (name), nameLabel ("SliderName-nameLabel", name)
{
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setFont (juce::Font (juce::FontOptions (12.0f, juce::Font::italic)));
    nameLabel.setColour (juce::Label::textColourId, findColour (StyleSheet::textColourId));
    nameLabel.setSize (getWidth(), 10);
    nameLabel.setWantsKeyboardFocus (false);
    addChildComponent (nameLabel);
    nameLabel.setName ("namelabel");
    setName ("BM combobox");
}

BM_ComboBox::~BM_ComboBox()
{
    removeChildComponent (&nameLabel);
}

void BM_ComboBox::colourChanged()
{
    juce::ComboBox::colourChanged();

    // Copy every colour set on the box to its children (the text label, the name label).
    const auto& props = getProperties();

    for (int i = 0; i < props.size(); ++i)
    {
        const auto key = props.getName (i).toString();

        if (! key.startsWith ("jcclr_"))
            continue;

        // JUCE stores a component's colour under jcclr_ plus the id in hex, so jcclr_1000a00
        // yields 0x1000a00.
        const int id = key.substring (6).getHexValue32();

        for (auto* child : getChildren())
            child->setColour (id, findColour (id));
    }
}

} // namespace tarnwick
