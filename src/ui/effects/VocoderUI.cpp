/*
 * Builds the vocoder's editor, which listens to its processor for as long as it lives and gives
 * three knobs fixed places.
 */
#include "ui/effects/VocoderUI.h"

#include "effects/filters/Vocoder.h"

namespace tarnwick
{

juce::Component* Vocoder::createUI()
{
    return new VocoderUI (this);
}

VocoderUI::VocoderUI (Vocoder* p) : processor (p), knobs (*this, *p)
{
    processor->addChangeListener (this);
    setSize (600, 250);
}

VocoderUI::~VocoderUI()
{
    // Without this the processor, which lives longer, would call a deleted editor.
    processor->removeChangeListener (this);
}

void VocoderUI::resized()
{
    knobs.place (0, { 10, 10, 80, 80 });
    knobs.place (1, { 120, 10, 80, 80 });
    knobs.place (2, { 240, 10, 80, 80 });
}

} // namespace tarnwick
