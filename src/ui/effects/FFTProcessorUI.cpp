#include "effects/filters/FFTProcessor.h"
#include "ui/graphs/FFTGraphView.h"

namespace tarnwick
{

// The analyser's editor is its spectrum alone.
juce::Component* FFTProcessor::createUI()
{
    return new FFTGraphView (this);
}

} // namespace tarnwick
