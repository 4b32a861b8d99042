/*
 * Lays out the equaliser's own editor beside a column 58 pixels wide that holds two buttons above
 * two knobs. The constructor makes the children before setSize triggers the first layout.
 */
#include "ui/effects/DorskProcessorUI.h"

#include "effects/time/DorskProcessor.h"
#include "ui/style/BM_Button.h"

namespace tarnwick
{

juce::Component* DorskProcessor::createUI()
{
    return new DorskProcessorUI (this);
}

DorskProcessorUI::DorskProcessorUI (DorskProcessor* p)
    : knobs (*this, *p),
      equaliserEditor (p->equaliser.createUI()),
      limitButton (std::make_unique<BM_Button> (&p->useLimiter)),
      filterButton (std::make_unique<BM_Button> (&p->filterMix))
{
    knobs.forceRotary (0, knobs.size() - 1);
    addIfPresent (*this, equaliserEditor.get());
    addAndMakeVisible (*limitButton);
    addAndMakeVisible (*filterButton);
    setSize (670, 280);
}

DorskProcessorUI::~DorskProcessorUI() = default;

void DorskProcessorUI::resized()
{
    const int w = getWidth(), h = getHeight();
    setBoundsIfPresent (equaliserEditor.get(), { 0, 4, w - 58, h - 4 });

    const int a = w - 58 + 4;
    limitButton->setBounds (a, 4, 50, 22);
    filterButton->setBounds (a, limitButton->getBottom(), 50, 22);

    const int f = filterButton->getBottom() + 4;
    // At a height of 280, f is 52 and g is 110: knob 3 covers 52 to 162 and knob 1 covers 166 to
    // 276. Other knobs get no bounds here.
    const int g = (int) ((float) (h - f - 8) * 0.5f);
    knobs.place (3, { a, f, w - a - 4, g });
    knobs.place (1, { a, f + g + 4, w - a - 4, g });
}

} // namespace tarnwick
