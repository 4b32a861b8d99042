#include "core/processor/GainProcessor.h"

// The processor that a host's plug-in wrapper asks for: the one that faces the host.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new tarnwick::GainProcessor();
    processor->setTopLevel (true);
    processor->registerParameters();
    return processor;
}
