#pragma once

#include "dsp/LockFreeQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

class ADSRMod;
class InternalPlugin;
class WaveGenerator;

/** Views that the effect editors place, made ready to show: built in other folders, so that an editor needs
    only this one header. Each returns a new component that the caller owns, or null where that view is not
    available; editors then leave its place empty. Message thread. */

/** The moving wave of a generator (an `XY_Graph` without links), its selector showing the generator's wave. */
juce::Component* createWaveGeneratorGraph (std::shared_ptr<WaveGenerator> generator);

/** The stereo scope over a left and a right sample queue (an `XY_Graph` without links). */
juce::Component* createGoniometer (LockFreeQueue::Ptr left, LockFreeQueue::Ptr right);

/** The oscilloscope over one sample queue. */
juce::Component* createOscScope (LockFreeQueue::Ptr queue);

/** The envelope's graph with its four knobs. */
juce::Component* createEnvelopeEditor (ADSRMod& envelope);

/** The browser of a processor's presets as offered by the service, its table showing these columns. */
juce::Component* createPresetSearchPanel (InternalPlugin& processor, const juce::StringArray& columns);

} // namespace tarnwick
