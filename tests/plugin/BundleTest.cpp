/*
 * Scans the built VST3 bundle through JUCE's hosting format and checks how it describes itself.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

TEST (Bundle, LoadsAsAVst3Instrument)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, TARNWICK_VST3_BUNDLE);
    // An assertion, as found[0] is null when the scan finds nothing and the lines below
    // dereference it.
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0]->name, "Tarnwick Synth");
    EXPECT_EQ (found[0]->manufacturerName, "Bellmoor Software");
    EXPECT_TRUE (found[0]->isInstrument);
    EXPECT_EQ (found[0]->category, "Instrument|Synth");
    EXPECT_EQ (found[0]->version, "9.0.9");
}
