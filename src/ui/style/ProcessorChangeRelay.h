#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace tarnwick
{

/** Tells a component on the message thread that a processor reported a change (a preset loaded, its
    parameters renamed). A component is never a processor's listener itself: JUCE calls a processor's
    listeners on whatever thread reports the change, and without its listener lock, so a listener that
    removeListener has let go of may still be called a moment later, when the component has gone. The
    relay's own listener is kept for a grace time after it is removed, and what it posts is dropped once
    the relay has gone.

    Made and destroyed on the message thread; the processor must outlive the relay unless stillThere says
    it has gone. */
class ProcessorChangeRelay
{
public:
    using Callback = std::function<void (const juce::AudioProcessorListener::ChangeDetails&)>;

    ProcessorChangeRelay (juce::AudioProcessor& processor, Callback onChange, std::function<bool()> stillThere = {});
    ~ProcessorChangeRelay();

private:
    struct Target;
    class Listener;

    juce::AudioProcessor& processor;
    std::function<bool()> processorStillThere;
    std::shared_ptr<Target> target;
    std::unique_ptr<Listener> listener;

    JUCE_DECLARE_NON_COPYABLE (ProcessorChangeRelay)
};

} // namespace tarnwick
