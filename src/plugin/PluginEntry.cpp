#include "synth/TarnwickSynthAP.h"

// The processor that a host's plug-in wrapper asks for: the one that faces the host.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new tarnwick::TarnwickSynthAP();
    processor->setTopLevel (true);
    processor->registerParameters();
    return processor;
}
