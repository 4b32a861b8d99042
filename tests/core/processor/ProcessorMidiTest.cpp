/*
 * Drives a top-level processor block by block and checks two results of incoming MIDI: which
 * preset a program change selects, and how an activity value rises and fades. A rig saves three
 * presets to disk, hands their names to the processor as a list and prepares it for playing. The
 * tests then push buffers through it and read its state back. A program change can start a load
 * that outlasts its block, so that path also waits for the processor to settle.
 */
#include "../presets/PresetFixture.h"

#include "core/shared/MySharedData.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace
{
using ProcessorMidi = PresetTest;

/** A host's transport that stands still at bar one. */
class StillPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        position.setBpm (120.0);
        position.setPpqPosition (0.0);
        return position;
    }
};

/** A top-level processor with three saved presets, driven block by block as a host drives it. */
struct TopLevelRig
{
    TopLevelRig()
    {
        processor.setTopLevel (true);
        juce::ValueTree list ("presets");

        for (const auto* name : { "A", "B", "C" })
        {
            writePresetFile (
                getUserPresetFolder (processor.getName()).getChildFile (juce::String ("User/") + name + ".fx"),
                makePresetTree (processor, name));
            list.appendChild (juce::ValueTree ("Preset").setProperty ("name", name, nullptr), nullptr);
        }

        processor.setPresetsForTest (list);
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (48000.0, 256);
    }

    void block (juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        processor.processBlock (buffer, midi);
        runMessageLoop (5);
    }

    void programChange (int number)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::programChange (1, number), 0);
        block (midi);
        waitUntilSettled (processor);
    }

    PresetTestProcessor processor;
    StillPlayHead playHead;
};
} // namespace

TEST_F (ProcessorMidi, ProgramChangesStepThroughPresetsByNearbyNumbersOnly)
{
    TopLevelRig rig;
    ASSERT_TRUE (rig.processor.loadPreset ("A", false));
    ASSERT_TRUE (waitUntilSettled (rig.processor));

    struct Step
    {
        int program;
        const char* expected;
    };

    // The first only records its number; up or down by at most ten steps once; a bigger jump only records.
    for (const auto& [program, expected] : { Step { 5, "A" }, Step { 6, "B" }, Step { 7, "C" }, Step { 3, "B" },
                                             Step { 30, "B" }, Step { 20, "A" }, Step { 21, "B" } })
    {
        // Numbers are compared with the last one received, not with the preset's place in the
        // list: 7 to 3 is four down yet moves a single preset, C to B. 3 to 30 is 27 up, so B
        // stays; 30 to 20 is exactly ten and still steps.
        rig.programChange (program);
        EXPECT_EQ (rig.processor.getPresetName(), expected) << program;
    }
}

TEST_F (ProcessorMidi, TheMidiLightJumpsToTheLoudestEventAndDecaysToDark)
{
    TopLevelRig rig;
    juce::MidiBuffer loud;
    loud.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    rig.block (loud);
    EXPECT_FLOAT_EQ (rig.processor.getMidiInActivity(), 1.0f);

    for (int i = 0; i < 10; ++i)
        rig.block();

    EXPECT_NEAR (rig.processor.getMidiInActivity(), std::pow (0.9f, 10.0f), 1e-4f);

    for (int i = 0; i < 12; ++i)
        rig.block();

    // By now 22 silent blocks have passed, each scaling the value by 0.9. After 21 it would be
    // about 0.109, after 22 about 0.098, so this is the first block under the limit.
    EXPECT_EQ (rig.processor.getMidiInActivity(), 0.0f) << "below 0.1 the light goes out";
}
