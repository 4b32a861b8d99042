/*
 * Builds one slider per gain parameter, but places only the first, centred in the panel.
 */
#include "GainUI.h"

#include "core/processor/GainProcessor.h"
#include "ui/style/BM_Slider.h"

namespace tarnwick
{

juce::Component* GainProcessor::createUI()
{
    return new GainUI (this);
}

GainUI::GainUI (GainProcessor* gainProcessor) : processor (gainProcessor)
{
    if (processor != nullptr)
        for (int i = 0; i < processor->getNumParams(); ++i)
            addAndMakeVisible (sliders.add (new BM_Slider (processor->getParam (i))));

    // Comes last because a size change calls `resized`, which needs the sliders; at 150 by 150 the
    // first lands at 45, 45.
    setSize (150, 150);
}

GainUI::~GainUI() = default;

void GainUI::resized()
{
    if (auto* first = sliders.getFirst())
    {
        first->setVisible (true);
        first->setBounds (getWidth() / 2 - 30, getHeight() / 2 - 30, 60, 60);
    }
}

} // namespace tarnwick
