/*
 * Works the modulation editor by presses, clicks and slider moves, and compares what it shows with
 * the plug-in's modulators, depths and saved state. The first test renders audio through a
 * SynthRig, because a type change there passes through the audio thread; the others use a
 * ModulatedPlugin. After a change to the modulator list the tests call settle or poll before they
 * look at the tabs. Depths are fractions from the plug-in's side and percentages on the slider, so
 * 0.5 appears as 50.
 */
#include "ui/editor/modulation/AutoModLayout.h"

#include "ModulationFixtures.h"
#include "core/modulation/ADSRMod.h"
#include "core/modulation/WaveGenMod.h"
#include "core/shared/MySharedData.h"
#include "support/StandInService.h"
#include "synth/SynthRig.h"
#include "ui/editor/modulation/ADSRModUI.h"
#include "ui/editor/modulation/BlankModUI.h"
#include "ui/editor/modulation/WaveGenModUI.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::ModulatedPlugin;
using tarnwick::testing::press;
using tarnwick::testing::settle;

namespace
{
// Searches depth first, starting with the tree itself, and returns the first match. Without one it
// returns an invalid tree, whose properties read as void, so a missing node shows up as a failed
// comparison.
juce::ValueTree findChild (const juce::ValueTree& tree, const juce::Identifier& name)
{
    if (tree.hasType (name))
        return tree;

    for (const auto& child : tree)
        if (auto found = findChild (child, name); found.isValid())
            return found;

    return {};
}

// Compares the whole button text, case included, and returns null when no tile has it.
BlankModUI::AutoTypeSelect* tileNamed (BlankModUI& blank, const juce::String& text)
{
    for (int i = 0; i < blank.getNumTiles(); ++i)
        if (blank.getTile (i).getButtonText() == text)
            return &blank.getTile (i);

    return nullptr;
}

// triggerClick only posts a message and returns; settle lets it arrive, so that the effect can be
// checked right after this call.
void click (juce::Button& button)
{
    button.triggerClick();
    settle();
}

/** Presses the left (power) or right (clear) square of a tab. */
void pressSquare (AutoModLayout& layout, int tab, bool right)
{
    // The press lands 2 pixels inside the chosen edge: on a tab 60 wide, at x = 2 or x = 58.
    auto& t = *layout.getTab (tab);
    press (layout, t, { right ? (float) t.getWidth() - 2.0f : 2.0f, 5.0f });
}
} // namespace

TEST (ModulationEditor, TurnsAnAddedSlotIntoAnEnvelopeAndSetsItsDepthWhileAudioRuns)
{
    SynthRig s;
    auto& synth = s.synth;
    auto* res = synth.getParam (11);
    // The index 11 is fixed, so the name is checked first: a changed parameter order stops the
    // test here instead of testing another parameter.
    ASSERT_EQ (res->getName (20), "Filter Res");

    AutoModLayout layout (&synth, 11);
    settle();
    ASSERT_EQ (synth.getNumModulators(), 1);
    ASSERT_EQ (layout.getNumTabs(), 1);

    click (layout.getAddButton());
    ASSERT_EQ (synth.getNumModulators(), 2);
    ASSERT_EQ (layout.getNumTabs(), 2);
    EXPECT_EQ (layout.getSelectedModulator(), 1) << "the new slot is shown";

    auto* blank = dynamic_cast<BlankModUI*> (layout.getEditor (1));
    ASSERT_NE (blank, nullptr);
    ASSERT_TRUE (blank->isVisible());
    click (*tileNamed (*blank, "adsr"));

    // The audio thread announces the request; the editor's rebuild makes the envelope and its editor.
    for (int i = 0; i < 50 && dynamic_cast<ADSRModUI*> (layout.getEditor (1)) == nullptr; ++i)
        s.rig.render (std::chrono::milliseconds (20));

    ASSERT_NE (dynamic_cast<ADSRModUI*> (layout.getEditor (1)), nullptr);
    EXPECT_EQ (synth.getModulator (1)->modType.load(), AutoMod::envelopeType);

    // The synchronous notification runs the listeners within this call, so the state below already
    // holds the new depth.
    layout.getDepthSlider().setValue (50.0, juce::sendNotificationSync);

    const auto state = s.getState();
    EXPECT_EQ ((int) state["numOfMods"], 2);
    // The state stores the type as a number. The literal makes this fail if envelopes are ever
    // saved under another one.
    EXPECT_EQ ((int) findChild (state, "mod1")["modType"], 3);
    const auto depths = findChild (state, res->getIdentifier())["mod_scalars"];
    ASSERT_TRUE (depths.isArray());
    // The depths are indexed by modulator slot, and 50 % on the slider becomes 0.5.
    EXPECT_DOUBLE_EQ ((double) depths[1], 0.5);
}

TEST (ModulationEditor, ReachesTheLastTabAndAddWithSevenModulatorsAndClampsTheScroll)
{
    ModulatedPlugin plugin;
    plugin.setNumModulators (7);
    AutoModLayout layout (&plugin, 0);
    settle();
    ASSERT_EQ (layout.getNumTabs(), 7);
    ASSERT_EQ (layout.getNumVisibleSlots(), 4);

    // With 7 tabs and 4 visible slots the offset can reach 7 - 4 = 3, which shows tabs 3 to 6. Ten
    // clicks go well past that to test the limit.
    for (int i = 0; i < 10; ++i)
        click (layout.getScrollRightButton());

    EXPECT_EQ (layout.getScrollOffset(), 3);
    EXPECT_TRUE (layout.getTab (6)->isVisible());
    EXPECT_FALSE (layout.getTab (2)->isVisible());
    EXPECT_FALSE (layout.getScrollRightButton().isVisible());
    EXPECT_TRUE (layout.getAddButton().isVisible());
    EXPECT_LT (layout.getAddButton().getRight(), layout.getParameterBox().getX()) << "\"+\" stays in the tab row";

    // Three tabs fit into four slots. If the offset stayed at 3, all of them would be scrolled out
    // of view.
    plugin.setNumModulators (3);
    settle();
    EXPECT_EQ (layout.getScrollOffset(), 0);

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (layout.getTab (i)->isVisible()) << i;

    EXPECT_FALSE (layout.getScrollLeftButton().isVisible());
    EXPECT_FALSE (layout.getScrollRightButton().isVisible());
}

TEST (ModulationEditor, SquaresOfTheSelectedTabSwitchClearAndDeleteSlots)
{
    ModulatedPlugin plugin;
    plugin.setModulatorType (0, AutoMod::waveGeneratorType);
    plugin.addModulator (AutoMod::waveGeneratorType);
    plugin.addModulator (AutoMod::envelopeType);
    // The depth marks the envelope in slot 2, so the end of the test can tell whether it moved
    // along when a slot was deleted.
    plugin.cutoff.getValueObject()->setModScalar (2, 0.7f);

    AutoModLayout layout (&plugin, plugin.indexOf (plugin.cutoff));
    settle();
    layout.selectModulator (1);
    auto lfo = plugin.getModulator (1);

    pressSquare (layout, 0, false);
    EXPECT_TRUE (plugin.getModulator (0)->enabled.load()) << "a tab that is not selected only selects";

    pressSquare (layout, 1, false);
    EXPECT_FALSE (lfo->enabled.load());
    pressSquare (layout, 1, false);
    EXPECT_TRUE (lfo->enabled.load());

    pressSquare (layout, 1, true);
    EXPECT_EQ (plugin.getModulator (1), lfo) << "an active modulator is not cleared";

    // Once the modulator is off, the right square puts a plain one in its place. The slot itself
    // stays, so the count is still 3.
    pressSquare (layout, 1, false);
    pressSquare (layout, 1, true);
    settle();
    ASSERT_EQ (plugin.getNumModulators(), 3);
    EXPECT_EQ (plugin.getModulator (1)->modType.load(), AutoMod::plainType) << "switched off, then cleared";
    // The tab has to point to the new modulator, not to the one that was cleared.
    EXPECT_EQ (layout.getTab (1)->getModulator(), plugin.getModulator (1).get());

    pressSquare (layout, 1, false);
    EXPECT_TRUE (plugin.getModulator (1)->enabled.load()) << "an empty slot is only marked enabled";
    // On a slot that is already plain the right square removes the slot, even when it is marked
    // enabled. The envelope moves from slot 2 to slot 1.
    pressSquare (layout, 1, true);
    settle();
    ASSERT_EQ (plugin.getNumModulators(), 2);
    ASSERT_EQ (layout.getNumTabs(), 2);
    EXPECT_FLOAT_EQ (plugin.depth (plugin.cutoff, 1), 0.7f) << "the envelope's depth moved down with it";
    EXPECT_EQ (layout.getTab (1)->getModulator()->modType.load(), AutoMod::envelopeType);
}

TEST (ModulationEditor, AfterALoadWhileBusyItsKnobsEditTheLoadedModulators)
{
    ModulatedPlugin plugin;
    plugin.setModulatorType (0, AutoMod::waveGeneratorType);
    AutoModLayout layout (&plugin, 0);
    settle();
    // Kept for its address: the replacement is of the same kind, so only the identity tells old
    // from new.
    auto* shown = layout.getTab (0)->getModulator();

    // A load replaces the modulator by a new one of the same kind, announcing it while the plug-in is busy.
    plugin.busy = true;
    plugin.setModulatorType (0, AutoMod::waveGeneratorType);
    // The wait gives a wrong rebuild time to happen; without it the check could pass too early.
    settle (150);
    EXPECT_EQ (layout.getTab (0)->getModulator(), shown) << "nothing is rebuilt while the plug-in is busy";

    plugin.busy = false;
    ASSERT_TRUE (waitUntil ([&] { return layout.getTab (0)->getModulator() == plugin.getModulator (0).get(); }));
    auto* editor = dynamic_cast<WaveGenModUI*> (layout.getEditor (0));
    ASSERT_NE (editor, nullptr);

    auto* lfo = dynamic_cast<WaveGenMod*> (plugin.getModulator (0).get());
    auto* freq = editor->getKnob (WaveGenModUI::freqKnob).getParameter();
    // A knob still bound to the replaced modulator would move on screen without changing the one
    // in the plug-in.
    ASSERT_EQ (freq, &lfo->freq);
    freq->setPlainValue (5.0f);

    const auto state = plugin.createStateTree (false);
    // Searching below "mod0" first makes sure that the value found belongs to this slot.
    EXPECT_NEAR ((double) findChild (findChild (state, "mod0"), lfo->freq.getIdentifier())["value"], 5.0, 1e-3);
}

TEST (ModulationEditor, ShowsNothingWithoutModulatorsAndKeepsOneSlotWhenNarrow)
{
    ModulatedPlugin plugin;
    plugin.setNumModulators (0);
    AutoModLayout layout (&plugin, 0);
    layout.setSize (100, 120);
    settle();

    EXPECT_EQ (layout.getNumTabs(), 0);
    // The selection reads 0 even without tabs, so it does not prove that a tab exists.
    EXPECT_EQ (layout.getSelectedModulator(), 0);
    // However narrow the layout, one slot remains; with none, the tab added below could not be
    // shown.
    EXPECT_EQ (layout.getNumVisibleSlots(), 1);
    EXPECT_EQ (layout.getAddButton().getBounds(), juce::Rectangle<int> (2, 0, 20, 20));
    (void) tarnwick::testing::snapshot (layout);

    click (layout.getAddButton());
    EXPECT_EQ (layout.getNumTabs(), 1);
    EXPECT_TRUE (layout.getTab (0)->isVisible());
}

TEST (ModulationEditor, TargetsTheLastPressedParameterAndStandsInForAMissingOne)
{
    ModulatedPlugin plugin;
    // No parameter has the index 1000, so the layout shows a placeholder called "none".
    AutoModLayout layout (&plugin, 1000);
    settle();
    EXPECT_EQ (layout.getTargetSlider().getParameter()->getName (10), "none");

    layout.getDepthSlider().setValue (40.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plugin.depth (plugin.cutoff, 0), 0.0f) << "depth edits without a target change nothing";

    // This field is shared, and the layout picks the change up by itself some time later, hence
    // the polling.
    getSharedData()->lastTouchedParameter = &plugin.cutoff;
    ASSERT_TRUE (waitUntil ([&] { return layout.getTargetIndex() == plugin.indexOf (plugin.cutoff); }));
    EXPECT_EQ (layout.getTargetSlider().getParameter(), &plugin.cutoff);
    // Item ids are the parameter index plus 1, because a ComboBox uses id 0 for "nothing
    // selected". getItemText below takes the plain index.
    EXPECT_EQ (layout.getParameterBox().getSelectedId(), plugin.indexOf (plugin.cutoff) + 1);
    EXPECT_EQ (layout.getParameterBox().getItemText (plugin.indexOf (plugin.cutoff)), "Cutoff fre") << "10 characters";

    plugin.cutoff.getValueObject()->setModScalar (0, -0.25f);
    // The depth was set directly on the parameter, so the slider has to fetch it: -0.25 becomes
    // -25.
    layout.refreshUI();
    EXPECT_DOUBLE_EQ (layout.getDepthSlider().getValue(), -25.0);
    EXPECT_FLOAT_EQ (plugin.depth (plugin.cutoff, 0), -0.25f) << "showing the depth writes nothing";
}
