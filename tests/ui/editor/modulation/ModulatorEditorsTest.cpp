/*
 * Checks the editors of the single modulator kinds without a plugin or toolbar around them.
 * Modulators are built directly and an editor is laid over each, so a modulator has to outlive its
 * editor and is declared first. Mouse and click handlers are called by hand, which lets the tests
 * read the modulator straight afterwards without running a message loop. The checks cover the
 * choice of editor, the request an empty slot makes, the level arithmetic, the fixed layouts and
 * drawing into the step pattern.
 */
#include "core/modulation/ADSRMod.h"
#include "core/modulation/EnvFollMod.h"
#include "core/modulation/SeqMod.h"
#include "core/modulation/WaveGenMod.h"
#include "ui/editor/modulation/ADSRModUI.h"
#include "ui/editor/modulation/BlankModUI.h"
#include "ui/editor/modulation/EnvFollModUI.h"
#include "ui/editor/modulation/SeqModUI.h"
#include "ui/editor/modulation/WaveGenModUI.h"
#include "ui/graphs/WaveGeneratorGraph.h"
#include "ui/style/BM_Slider.h"

#include "ModulationFixtures.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::mouseAt;

TEST (ModulatorEditors, EachKindMakesItsOwnEditor)
{
    // The second argument only carries a type: its null value is never used, and decltype turns it
    // into the target of the dynamic_cast. The editor is declared after the modulator and so is
    // destroyed before it.
    const auto makes = [] (int type, auto* expected)
    {
        auto modulator = makeModulator (type);
        std::unique_ptr<juce::Component> editor (modulator->createUI());
        return dynamic_cast<decltype (expected)> (editor.get()) != nullptr;
    };

    EXPECT_TRUE (makes (AutoMod::plainType, (BlankModUI*) nullptr));
    EXPECT_TRUE (makes (AutoMod::waveGeneratorType, (WaveGenModUI*) nullptr));
    EXPECT_TRUE (makes (AutoMod::envelopeFollowerType, (EnvFollModUI*) nullptr));
    EXPECT_TRUE (makes (AutoMod::envelopeType, (ADSRModUI*) nullptr));
    EXPECT_TRUE (makes (AutoMod::sequencerType, (SeqModUI*) nullptr));
}

TEST (ModulatorEditors, AnEmptySlotAsksForTheKindPickedEvenWhenItIsTheSame)
{
    AutoMod::Ptr slot (new AutoMod());
    BlankModUI blank (slot);
    blank.setSize (300, 200);

    juce::StringArray texts;

    for (int i = 0; i < blank.getNumTiles(); ++i)
        texts.add (blank.getTile (i).getButtonText());

    EXPECT_EQ (texts, juce::StringArray ({ "meta", "adsr", "lfo", "env fol", "Seq" }));
    // Tile 4 falls in row 4 / 3 = 1 and column 4 % 3 = 1, the middle one: 115 + 70 / 2 = 150 is
    // the centre of the 300-pixel view.
    EXPECT_EQ (blank.getTile (4).getBounds(), juce::Rectangle<int> (115, 80, 70, 70)) << "three to a row";

    blank.getTile (1).onClick();
    EXPECT_EQ (slot->modType.load(), AutoMod::envelopeType);
    EXPECT_TRUE (slot->removed.load());

    // Lowering the flag by hand leaves modType at envelopeType, so the second click changes no
    // type. A tile that reacted only to a different type would leave the flag down.
    slot->removed = false;
    blank.getTile (1).onClick();
    EXPECT_TRUE (slot->removed.load()) << "the same kind still asks for a rebuild";
}

TEST (ModulatorEditors, LevelsMapOverSixtyDecibels)
{
    EXPECT_FLOAT_EQ (ADSRModUI::TriggerLevel::positionToDb (1.0), 0.0f);
    EXPECT_FLOAT_EQ (ADSRModUI::TriggerLevel::positionToDb (0.0), -60.0f);
    EXPECT_FLOAT_EQ (levelToMeterFraction (1.0f), 1.0f);
    // A level of 0.001 is 20 * log10 (0.001) = -60 dB, the bottom of the scale. Zero has no finite
    // decibel value and must still give 0.
    EXPECT_FLOAT_EQ (levelToMeterFraction (0.001f), 0.0f);
    EXPECT_FLOAT_EQ (levelToMeterFraction (0.0f), 0.0f);
    // 0.031623 is about -30 dB, and (-30 + 60) / 60 = 0.5. The constant is rounded, hence the
    // tolerance.
    EXPECT_NEAR (levelToMeterFraction (0.031623f), 0.5f, 1e-4f);

    struct Case
    {
        float lower, upper, lo, hi;
    };

    // Equal or crossed thumbs still give a range 1 dB wide, counted up from the lower thumb: -30
    // and -30 give -30 to -29, and -10 and -40 give -10 to -9. At 0 dB there is no room above, so
    // the lower end moves to -1 instead.
    for (auto c : { Case { 0, 0, -1, 0 }, Case { -60, -60, -60, -59 }, Case { -30, -30, -30, -29 },
                    Case { -40, -10, -40, -10 }, Case { -10, -40, -10, -9 } })
    {
        const auto [lo, hi] = EnvFollModUI::RangeTrigger::rangeFromThumbs (c.lower, c.upper);
        EXPECT_FLOAT_EQ (lo, c.lo) << c.lower << " " << c.upper;
        EXPECT_FLOAT_EQ (hi, c.hi) << c.lower << " " << c.upper;
    }

    // Moving a thumb without the mouse (as a refresh would) stores nothing.
    EnvFollMod follower;
    EnvFollModUI::RangeTrigger range (follower);
    range.setMinValue (-20.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (follower.rangeMinDb.load(), -60.0f);
}

TEST (ModulatorEditors, KnobsSitWhereTheLayoutsPutThem)
{
    // The Ptr holds the modulator while the editor is given a plain reference, so the Ptr has to
    // stay in scope for as long as the editor exists.
    AutoMod::Ptr envelopeSlot (new ADSRMod());
    auto& envelope = static_cast<ADSRMod&> (*envelopeSlot);
    ADSRModUI adsr (envelope);
    adsr.setSize (356, 174);
    const auto& attack = adsr.getKnob (ADSRModUI::attackKnob);
    EXPECT_EQ (attack.getBounds(), juce::Rectangle<int> (40, 91, 50, 50));
    EXPECT_EQ (adsr.getKnob (ADSRModUI::releaseSlopeKnob).getBounds(), juce::Rectangle<int> (203, 145, 24, 24));
    // The graph ends at y = 87, four pixels above the attack knob at 91, and both start at x = 40.
    EXPECT_EQ (adsr.getGraph().getBounds(), juce::Rectangle<int> (40, 0, 292, 87));
    EXPECT_LE (adsr.getKnob (ADSRModUI::releaseSlopeKnob).getBottom(), 174);

    AutoMod::Ptr lfoSlot (new WaveGenMod());
    auto& lfo = static_cast<WaveGenMod&> (*lfoSlot);
    WaveGenModUI wave (lfo);
    wave.setSize (356, 174);
    // Addresses are compared, not values: the graph and the knob must work on the modulator's own
    // generator and parameter, or edits would not reach it.
    EXPECT_EQ (wave.getGraph().getGenerator(), lfo.generator.get());
    EXPECT_EQ (wave.getKnob (WaveGenModUI::ampKnob).getParameter(), &lfo.amp);
    EXPECT_EQ (wave.getKnob (WaveGenModUI::ampKnob).getName(), "%");
    EXPECT_EQ (wave.getKnob (WaveGenModUI::rangeKnob).getBounds(), juce::Rectangle<int> (215, 129, 30, 30));

    AutoMod::Ptr followerSlot (new EnvFollMod());
    auto& follower = static_cast<EnvFollMod&> (*followerSlot);
    EnvFollModUI env (follower);
    env.setSize (356, 174);
    EXPECT_EQ (env.getKnob (EnvFollModUI::holdKnob).getBounds(), juce::Rectangle<int> (143, 91, 50, 50));
    EXPECT_EQ (env.getHistory().getImage().getBounds(), env.getHistory().getLocalBounds()) << "fresh at each resize";
}

TEST (StepModulatorEditor, DrawsStepsClampedToThePatternAndClears)
{
    struct Case
    {
        float x, y, position, value;
    };

    // The position is x / 200, held between 0 and 127/128, so the right edge never yields 1.0. The
    // value falls from 1 at the top to -1 at the bottom: y = 50 of 100 gives 0, and y = 150 stays
    // at -1.
    for (auto c : { Case { 0, 0, 0.0f, 1.0f }, Case { 200, 100, 127.0f / 128.0f, -1.0f },
                    Case { 260, 150, 127.0f / 128.0f, -1.0f }, Case { -5, 50, 0.0f, 0.0f } })
    {
        const auto [position, value] = SeqModUI::ModGraph::stepAt ({ c.x, c.y }, 200, 100);
        EXPECT_FLOAT_EQ (position, c.position) << c.x;
        EXPECT_FLOAT_EQ (value, c.value) << c.y;
    }

    AutoMod::Ptr slot (new SeqMod());
    auto& sequencer = static_cast<SeqMod&> (*slot);
    sequencer.steps.setPlainValue (16.0f);
    SeqModUI editor (sequencer);
    editor.setSize (320, 128);
    auto& graph = editor.getGraph();
    const float w = (float) graph.getWidth();

    // A fast stroke across the view fills every step on the way; beyond the edge writes the last.
    graph.mouseDown (mouseAt (graph, { 0.0f, 0.0f }));

    // With 16 steps these points hit step 4 (0.3 * 16 = 4.8), step 9 (9.6) and the last one. The
    // steps in between get their value only because each drag is joined to the point before it.
    for (float x : { w * 0.3f, w * 0.6f, w + 40.0f })
        graph.mouseDrag (mouseAt (graph, { x, 0.0f }));

    graph.mouseUp (mouseAt (graph, { w + 40.0f, 0.0f }));
    EXPECT_FALSE (sequencer.drawing.load());

    for (int step = 0; step < 16; ++step)
        EXPECT_FLOAT_EQ (sequencer.getValueAt ((float) step / 16.0f), 1.0f) << step;

    // A new stroke elsewhere is not joined to the last one.
    graph.mouseDown (mouseAt (graph, { w * 0.5f + 2.0f, (float) graph.getHeight() }));
    graph.mouseUp (mouseAt (graph, { w * 0.5f + 2.0f, (float) graph.getHeight() }));
    // Two pixels past the middle lies in step 8, which starts at 8/16 = 0.5, and the bottom edge
    // stands for -1.
    EXPECT_FLOAT_EQ (sequencer.getValueAt (0.5f), -1.0f);

    // 0.4375 and 0.5625 are steps 7 and 9, the neighbours of the step just drawn. A line from the
    // end of the earlier stroke would have overwritten step 9.
    for (float t : { 0.25f, 0.4375f, 0.5625f })
        EXPECT_FLOAT_EQ (sequencer.getValueAt (t), 1.0f) << t;

    sequencer.setRecordEnabled (true);
    // The event is aimed at the clear button but handed to the editor, as a parent that listens to
    // its children's mouse events would receive it.
    editor.mouseDown (mouseAt (editor.getClearButton(), { 2.0f, 2.0f }));
    EXPECT_FALSE (sequencer.recordEnabled.load()) << "touching the editor stops it recording";

    editor.getClearButton().onClick();

    for (int step = 0; step < 16; ++step)
        EXPECT_FLOAT_EQ (sequencer.getValueAt ((float) step / 16.0f), 0.0f) << step;
}
