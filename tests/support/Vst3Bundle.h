#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>

namespace tarnwick
{

/** Loads the first plug-in of a VST3 bundle through JUCE's VST3 hosting, as a DAW would: for tests
    of the built plug-in (TARNWICK_VST3_BUNDLE) and of hosting (TARNWICK_TEST_EFFECT_BUNDLE). Returns
    nothing, and fails the running test, when it cannot. */
std::unique_ptr<juce::AudioPluginInstance> loadVst3Bundle (const juce::String& bundlePath, double sampleRate = 48000.0,
                                                           int blockSize = 512);

/** The description of a VST3 bundle's first plug-in, as a host's scan finds it; empty when it holds none. */
juce::PluginDescription describeVst3Bundle (const juce::String& bundlePath);

/** A state as JUCE's VST3 hosting stores it (the plug-in's own blob inside the host's record) from the
    plug-in's own blob, and back; back gives an empty block when the record holds none. */
juce::MemoryBlock toVst3HostState (const juce::MemoryBlock& pluginState);
juce::MemoryBlock fromVst3HostState (const juce::MemoryBlock& hostState);

/** Real time in which a bundle just loaded or given a state settles in the background (its start-up
    loads, a state's apply, its slots' reloads, its oscillators' tables): longer under the sanitizers. */
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr std::chrono::milliseconds bundleSettleTime { 6000 };
#else
inline constexpr std::chrono::milliseconds bundleSettleTime { 1500 };
#endif

/** The processor's parameter of that name, or nullptr. */
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor&, const juce::String& name);

} // namespace tarnwick
