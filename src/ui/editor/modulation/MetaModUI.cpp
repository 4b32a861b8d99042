/*
 * Shows one knob bound to the macro's parameter and keeps it centred at a fixed 60 px.
 */
#include "MetaModUI.h"

#include "core/modulation/MetaMod.h"
#include "ui/style/BM_Slider.h"

namespace tarnwick
{

juce::Component* MetaMod::createUI()
{
    return new MetaModUI (*this);
}

MetaModUI::MetaModUI (MetaMod& modulatorToEdit)
    : AutoModUI (AutoMod::Ptr (&modulatorToEdit)), knob (std::make_unique<BM_Slider> (&modulatorToEdit.meta))
{
    addAndMakeVisible (*knob);
    // Calls resized() at once, so the knob must already exist.
    setSize (400, 400);
}

MetaModUI::~MetaModUI() = default;

void MetaModUI::resized()
{
    knob->setBounds (getWidth() / 2 - 30, getHeight() / 2 - 30, 60, 60);
}

} // namespace tarnwick
