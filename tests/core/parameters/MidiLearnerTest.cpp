/*
 * Checks how a parameter learns, stores and follows MIDI mappings. Most tests build a MidiParam,
 * give it mappings from a hand-made settings tree or through addMapping, then pass one block to
 * processMidi and check the returned flag and the value. Learning needs a fixed order:
 * startLearning, a block holding the event, then runMessages, because the mapping is stored only
 * once the message thread runs. The stored side is read back through mapOf, which follows the
 * nesting that settingsWithMap builds. One test races map edits against a second thread, and the
 * last paints the glow into an image.
 */
#include "core/parameters/ParameterTestProcessor.h"

#include <gtest/gtest.h>

#include <thread>

namespace tarnwick
{
namespace
{

using test::runMessages;

// The positions rise by one, so the messages keep the order of the list. The learning test relies
// on this when it expects the first of two controllers to win.
juce::MidiBuffer blockOf (std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer midi;
    int position = 0;

    for (const auto& m : messages)
        midi.addEvent (m, position++);

    return midi;
}

// The value is the raw 0 to 127 of the message, which is why the tests expect value / 127 as the
// proportion.
juce::MidiMessage cc (int channel, int number, int value)
{
    return juce::MidiMessage::controllerEvent (channel, number, value);
}

// The number goes in twice, as number and controllerNumber, whatever the type, so a NoteOn entry
// carries its note number in both.
juce::ValueTree mapEntry (const juce::String& type, int channel, int number, bool fine = false)
{
    return juce::ValueTree ("mapEntry", { { "device", "" },
                                          { "type", type },
                                          { "channel", channel },
                                          { "number", number },
                                          { "midiValueNormalized", 0.0 },
                                          { "deviceMode", 0 },
                                          { "fine", fine },
                                          { "controllerNumber", number },
                                          { "controllerValue", 0 } });
}

/** The per-plug-in settings tree with one parameter's map in it. */
juce::ValueTree settingsWithMap (const juce::String& identifier, std::initializer_list<juce::ValueTree> entries)
{
    juce::ValueTree settings ("TarnwickSynth");
    // Two nested nodes bear the identifier: root, outer, inner, midiMap. mapOf takes one step by
    // identifier before midiMap, so for such a tree it starts from the outer node, not the root.
    juce::ValueTree entry (identifier), own (identifier), map ("midiMap");

    for (const auto& e : entries)
        map.appendChild (e, nullptr);

    own.appendChild (map, nullptr);
    entry.appendChild (own, nullptr);
    settings.appendChild (entry, nullptr);
    return settings;
}

juce::ValueTree mapOf (const MidiLearner& learner)
{
    return learner.getSettings().getChildWithName (learner.getIdentifier()).getChildWithName ("midiMap");
}

TEST (MidiLearn, AMappedControllerOnItsChannelSetsTheParameter)
{
    MidiParam pan ("Pan", juce::NormalisableRange<float> (0.0f, 1.0f));
    const auto settings = settingsWithMap ("Pan", { mapEntry ("Control", 2, 7) });
    pan.loadFromSettings (settings);
    ASSERT_TRUE (pan.hasMidiMapping());

    EXPECT_FALSE (pan.processMidi (blockOf ({ cc (1, 7, 100) }), {}, pan.getValue()));
    EXPECT_EQ (pan.getValue(), 0.0f) << "another channel does nothing";

    EXPECT_TRUE (pan.processMidi (blockOf ({ cc (2, 7, 32) }), {}, pan.getValue()));
    EXPECT_NEAR (pan.getValue(), 32.0f / 127.0f, 0.001f);
    // Walks root, outer node, inner node and map. ValueTree copies share their data, so an entry
    // taken out of the tree while loading would show here as a count of 0.
    EXPECT_EQ (settings.getChild (0).getChild (0).getChild (0).getNumChildren(), 1) << "the map stays in the settings";
}

TEST (MidiLearn, LearningStoresTheControllerAndThenFollowsIt)
{
    MidiParam param ("Cutoff", juce::NormalisableRange<float> (0.0f, 1.0f));
    // This tree has no map, so a mapping found later can only come from learning.
    param.loadFromSettings (juce::ValueTree ("settings"));
    param.startLearning();
    EXPECT_TRUE (param.isLearning());

    // A note-on with velocity 0 is a release in MIDI, so learning passes over it and waits for the
    // next event.
    const auto ignored = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0);
    // The first controller message, 50, is the one learnt. The 90 behind it in the same block
    // neither replaces it nor moves the parameter.
    EXPECT_FALSE (param.processMidi (blockOf ({ ignored, cc (2, 7, 50), cc (2, 7, 90) }), {}, param.getValue()));
    EXPECT_FALSE (param.isLearning());
    EXPECT_EQ (param.getValue(), 0.0f) << "the learned event does not set the parameter";

    runMessages(); // the mapping is stored on the message thread
    ASSERT_TRUE (param.hasMidiMapping());

    const auto stored = mapOf (param).getChild (0);
    EXPECT_EQ (stored["type"].toString(), "Control");
    EXPECT_EQ ((int) stored["channel"], 2);
    EXPECT_EQ ((int) stored["number"], 7);
    EXPECT_EQ ((int) stored["controllerNumber"], 7);
    EXPECT_EQ ((int) stored["controllerValue"], 50);

    EXPECT_TRUE (param.processMidi (blockOf ({ cc (2, 7, 64) }), {}, param.getValue()));
    EXPECT_NEAR (param.getValue(), 64.0f / 127.0f, 1e-6f);
}

TEST (MidiLearn, ALearnedNoteMatchesAnyVelocityButNotAReleasedNote)
{
    MidiParam param ("Trigger", juce::NormalisableRange<float> (0.0f, 1.0f));
    // Learnt at velocity 100 on channel 3. The blocks below differ from it in velocity or channel,
    // to show which of the two has to match.
    param.addMapping (MidiMapEntry (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100), juce::String()));

    EXPECT_FALSE (param.processMidi (blockOf ({ juce::MidiMessage::noteOn (3, 60, (juce::uint8) 0) }), {}, 0.0f));
    EXPECT_FALSE (param.processMidi (blockOf ({ juce::MidiMessage::noteOn (4, 60, (juce::uint8) 20) }), {}, 0.0f));
    // Velocity 20 is not the learnt 100 but still matches, and it sets the value: 20 / 127, about
    // 0.157.
    EXPECT_TRUE (param.processMidi (blockOf ({ juce::MidiMessage::noteOn (3, 60, (juce::uint8) 20) }), {}, 0.0f));
    EXPECT_NEAR (param.getValue(), 20.0f / 127.0f, 1e-6f);
}

TEST (MidiLearn, FineMappingsAdjustWithinOneStepOfTheValue)
{
    struct Case
    {
        float currentValue;
        int controllerValue;
        // 0.3 * 127 = 38.1, cut to 38 whole steps. Controller value 0 adds nothing, giving 38/127,
        // and 127 adds one full step, giving 39/127.
        float expected;
    };

    // The value passed in, cut to whole 1/127 steps, plus the fine controller as a fraction of a step. Nodes
    // and slots pass -1: the parameter's own value (0.3 here) is used, not the bottom of the range.
    const Case cases[] = { { 0.3f, 0, 38.0f / 127.0f }, { 0.3f, 127, 39.0f / 127.0f }, { -1.0f, 0, 38.0f / 127.0f } };

    for (const auto& c : cases)
    {
        MidiParam param ("Level", juce::NormalisableRange<float> (0.0f, 1.0f));
        // Gives the case that passes -1 an own value to fall back on.
        param.setValue (0.3f);
        auto entry = MidiMapEntry (cc (1, 39, 0), juce::String());
        entry.fine = true;
        param.addMapping (entry);

        EXPECT_TRUE (param.processMidi (blockOf ({ cc (1, 39, c.controllerValue) }), {}, c.currentValue));
        EXPECT_NEAR (param.getValue(), c.expected, 1e-6f) << c.currentValue << " " << c.controllerValue;
    }
}

TEST (MidiLearn, SettingFineMarksEveryStoredEntryOfThatControl)
{
    MidiParam param ("Level", juce::NormalisableRange<float> (0.0f, 1.0f));
    param.loadFromSettings (settingsWithMap ("Level", { mapEntry ("Control", 1, 7), mapEntry ("Control", 2, 7),
                                                        mapEntry ("NoteOn", 1, 7), mapEntry ("Control", 1, 8) }));

    // No stored entry is on channel 5, yet both entries for controller 7 change: type and number
    // choose the entries, the channel does not.
    param.setMappingFine (cc (5, 7, 0), true);

    const auto map = mapOf (param);
    EXPECT_TRUE ((bool) map.getChild (0)["fine"]);
    EXPECT_TRUE ((bool) map.getChild (1)["fine"]);
    EXPECT_FALSE ((bool) map.getChild (2)["fine"]) << "a note of the same number is another control";
    EXPECT_FALSE ((bool) map.getChild (3)["fine"]);

    // The live list must agree with the stored tree, in the same order, or the flag would hold
    // only until or only after a reload.
    const auto mappings = param.getMappings();
    ASSERT_EQ (mappings.size(), 4);
    EXPECT_TRUE (mappings[0].fine && mappings[1].fine);
    EXPECT_FALSE (mappings[2].fine || mappings[3].fine);
}

TEST (MidiLearn, ADuplicateStoredMappingIsSkippedAndTheRestStillLoad)
{
    MidiParam param ("Level", juce::NormalisableRange<float> (0.0f, 1.0f));
    param.loadFromSettings (settingsWithMap (
        "Level", { mapEntry ("Control", 1, 7), mapEntry ("Control", 1, 7), mapEntry ("Control", 1, 9) }));

    const auto mappings = param.getMappings();
    // Three entries with one duplicate leave two. The second being controller 9 shows that loading
    // goes on past the duplicate instead of stopping there.
    ASSERT_EQ (mappings.size(), 2);
    EXPECT_EQ (mappings[1].message.getControllerNumber(), 9);
}

TEST (MidiLearn, ProgramChangesAndPitchWheelsAreStoredButNeverApplied)
{
    MidiParam param ("Level", juce::NormalisableRange<float> (0.0f, 1.0f));
    // Const covers only the handle: the tree's data is shared, so what param stores here is what
    // reloaded reads below.
    const juce::ValueTree settings ("settings");
    param.loadFromSettings (settings);
    param.addMapping (MidiMapEntry (juce::MidiMessage::programChange (1, 5), juce::String()));
    param.addMapping (MidiMapEntry (juce::MidiMessage::pitchWheel (1, 12000), juce::String()));

    const auto map = mapOf (param);
    EXPECT_EQ (map.getChild (0)["type"].toString(), "PitchWheel") << "the newest first";
    EXPECT_EQ (map.getChild (1)["type"].toString(), "Program");

    MidiParam reloaded ("Level", juce::NormalisableRange<float> (0.0f, 1.0f));
    reloaded.loadFromSettings (settings);
    const auto mappings = reloaded.getMappings();
    ASSERT_EQ (mappings.size(), 2);
    EXPECT_EQ (mappings[0].message.getPitchWheelValue(), 12000);
    EXPECT_EQ (mappings[1].message.getProgramChangeNumber(), 5);

    // These are the very messages the mappings were made from, so a refusal here comes from their
    // type and not from a mismatch.
    EXPECT_FALSE (reloaded.processMidi (
        blockOf ({ juce::MidiMessage::programChange (1, 5), juce::MidiMessage::pitchWheel (1, 12000) }), {}, 0.0f));
    EXPECT_EQ (reloaded.getValue(), 0.0f);
}

TEST (MidiLearn, ClearingAnEmptyMapLeavesAnEmptyMapInTheSettings)
{
    MidiParam param ("Level", juce::NormalisableRange<float> (0.0f, 1.0f));
    param.clearMidiMap();
    const auto map = mapOf (param);
    // An invalid tree also reports 0 children, so the count below means something only when the
    // map node exists.
    EXPECT_TRUE (map.isValid());
    EXPECT_EQ (map.getNumChildren(), 0);
}

TEST (MidiLearn, TheFirstDisplayNameNamesAParameterWithoutIdentifier)
{
    MidiLearner learner;
    learner.setDisplayName ("Master FX Mix");
    EXPECT_EQ (learner.getIdentifier().toString(), "MasterFXMix");
    // The identifier is the key under which the map is found in the settings, so a later rename
    // changes only the shown name.
    learner.setDisplayName ("Other");
    EXPECT_EQ (learner.getIdentifier().toString(), "MasterFXMix");
    EXPECT_EQ (learner.getDisplayName(), "Other");
}

TEST (MidiLearn, TheAudioThreadNeverSeesAHalfChangedMap)
{
    MidiParam param ("Level", juce::NormalisableRange<float> (0.0f, 1.0f));
    const auto settings = settingsWithMap ("Level", { mapEntry ("Control", 1, 7), mapEntry ("Control", 1, 9) });
    std::atomic<bool> done { false };

    std::thread audio (
        [&]
        {
            // Controllers 7 and 9 come from the loaded tree and 11 from addMapping, so the block
            // has a message for each mapping the other thread puts in.
            const auto block = blockOf ({ cc (1, 7, 10), cc (1, 9, 20), cc (1, 11, 30) });

            while (! done)
                param.processMidi (block, {}, param.getValue());
        });

    for (int i = 0; i < 2000; ++i)
    {
        param.loadFromSettings (settings);
        param.addMapping (MidiMapEntry (cc (1, 11, 0), juce::String()));
        param.setMappingFine (cc (1, 9, 0), (i % 2) == 0);
        param.clearMidiMap();
    }

    // Must come before the join, as the audio loop ends only on this flag.
    done = true;
    audio.join();
    // The last edit of the last round is a clear, so no mapping may be left.
    EXPECT_FALSE (param.hasMidiMapping());
}

TEST (MidiLearn, TheGlowTintsAMappedControlFaintlyInItsColour)
{
    const auto paint = [] (juce::Colour colour)
    {
        MidiGlowEffect glow;
        glow.setGlowProperties (3.0f, colour);
        // Both images start fully transparent, so whatever shows on the canvas was drawn by the
        // effect.
        juce::Image control (juce::Image::ARGB, 20, 20, true), canvas (juce::Image::ARGB, 20, 20, true);
        {
            // The inner block ends the Graphics before the pixel is read, as drawing may reach the
            // image only when its context is gone.
            juce::Graphics g (canvas);
            glow.applyEffect (control, g, 1.0f, 1.0f);
        }
        return canvas.getPixelAt (10, 10);
    };

    const auto tinted = paint (juce::Colours::red.withAlpha (0.5f));
    EXPECT_NEAR (tinted.getFloatAlpha(), 0.2f, 0.01f) << "the wash is never stronger than 0.2";
    // The pixel's colour comes back without its alpha multiplied in, so red stays high although
    // the tint is faint.
    EXPECT_GT (tinted.getRed(), 200);
    EXPECT_EQ (paint (juce::Colours::transparentBlack).getAlpha(), 0) << "an idle control is left as it is";
}

} // namespace
} // namespace tarnwick
