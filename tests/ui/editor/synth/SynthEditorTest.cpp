/*
 * Opens the synth's editor on a SynthRig and checks both directions between them: the editor shows
 * what the processor holds, and writes to it just what the user does. States with known edits are
 * loaded before and during an editor's life and compared with values read before it opened or from
 * a synth without one. Audio is rendered and the message loop run in turns by the test itself,
 * since neither advances alone. Each editor points at its rig's synth, so it is declared after the
 * rig and destroyed first.
 */
#include "synth/SynthRig.h"
#include "ui/style/WidgetTestRig.h"

#include "core/hosting/EffectsHost.h"
#include "ui/editor/synth/TarnwickSynthUI.h"

#include "support/ApplyState.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace std::chrono_literals;
using P = TarnwickSynthAP;

namespace
{
// Compares two lists of host values taken at different times or from different synths, and names
// the parameter that moved.
void expectSameValues (const std::vector<float>& before, const std::vector<float>& after, const char* when)
{
    // A difference in length ends this function, before the loop could read past the shorter list.
    ASSERT_EQ (before.size(), after.size());

    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR (before[i], after[i], 1e-6f) << when << ", host parameter " << i;
}

/** The settings that an open editor could disturb: filter shape and slope, a pitch that the oscillator panel
    splits, and a velocity target whose range the user narrowed. */
juce::ValueTree makeStateWithEdits()
{
    // The rig lives only as long as this function. The returned tree is reference counted, so the
    // state outlives it.
    SynthRig rig;
    rig.synth.setFilterType (2, 4);
    rig.setPlain (P::oscPitchParam, 1.0f);
    rig.synth.addModSourceTarget (velocitySource, P::filterResParam);
    rig.synth.getParam (P::filterResParam)->setCurrentRange (2.0f, 5.0f);
    rig.setPlain (P::volumeParam, -6.0f);
    return rig.getState();
}

// What can be read back of the edits made by makeStateWithEdits, gathered in one place for
// expectEdits.
struct Edits
{
    int type, order;
    float pitch;
    juce::Range<float> range;
};

Edits editsOf (TarnwickSynthAP& synth)
{
    // Filter type and order belong to the voices, not to a parameter; the first voice is read for
    // them.
    auto& filter = synth.getVoice (0)->filter;
    const auto& range = synth.getParam (P::filterResParam)->getCurrentRange();
    return { filter.getFilterType(),
             filter.getOrder(),
             synth.getParam (P::oscPitchParam)->getPlainValue(),
             { range.start, range.end } };
}

void expectEdits (TarnwickSynthAP& synth, const char* when)
{
    // The numbers below repeat those in makeStateWithEdits and have to change with them.
    const auto e = editsOf (synth);
    EXPECT_EQ (e.type, 2) << when;
    EXPECT_EQ (e.order, 4) << when;
    EXPECT_NEAR (e.pitch, 1.0f, 1e-4f) << when;
    EXPECT_NEAR (e.range.getStart(), 2.0f, 1e-4f) << when;
    EXPECT_NEAR (e.range.getEnd(), 5.0f, 1e-4f) << when;
    // The list must hold the one target that was added: 0 would mean that it was lost, 2 that it
    // was added twice.
    EXPECT_EQ (synth.getModSourceList (velocitySource)->size(), 1) << when;
}
} // namespace

TEST (SynthEditor, LaysOutItsGroupsAndSwapsSearchForGraphOnPlay)
{
    SynthRig rig;
    TarnwickSynthUI editor (&rig.synth);
    ASSERT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1078, 715));

    // Bounds are written as "x y width height". The keyboard, for example, ends at 66 + 1012 =
    // 1078 and 578 + 137 = 715, exactly the editor's corner.
    const std::pair<const char*, juce::Component*> expected[] = {
        { "0 13 311 121", editor.scope.get() },         { "0 150 311 134", editor.oscillatorPanel.get() },
        { "0 300 155 66", editor.ampEnvelope.get() },   { "469 3 70 20", editor.browseButton.get() },
        { "539 3 70 20", editor.playButton.get() },     { "323 29 431 501", editor.searchPanel.get() },
        { "760 13 317 381", editor.effectsRack.get() }, { "760 404 317 168", &editor.pad },
        { "0 578 60 20", &editor.polyButton },          { "66 578 1012 137", editor.keyboard.get() },
    };

    for (const auto& [bounds, component] : expected)
        EXPECT_EQ (component->getBounds().toString(), juce::String (bounds)) << bounds;

    EXPECT_EQ (editor.levelMeter->getX(), 277);
    EXPECT_TRUE (editor.searchPanel->isVisible());
    EXPECT_FALSE (editor.filterGraph.isVisible());

    // triggerClick posts the click as a message, so nothing has changed until the messages are
    // dispatched.
    editor.playButton->triggerClick();
    ProcessorRig::dispatchPendingMessages();
    EXPECT_FALSE (editor.browseButton->getToggleState());
    EXPECT_FALSE (editor.searchPanel->isVisible());
    EXPECT_TRUE (editor.filterGraph.isVisible());
    EXPECT_TRUE (editor.modulationEditor->isVisible());

    editor.browseButton->triggerClick();
    ProcessorRig::dispatchPendingMessages();
    EXPECT_TRUE (editor.searchPanel->isVisible());
    EXPECT_FALSE (editor.filterGraph.isVisible());
}

TEST (SynthEditor, SlidersKeepTheirShortCaptionsAsTheirParametersChange)
{
    SynthRig rig;
    TarnwickSynthUI editor (&rig.synth);

    const std::pair<int, const char*> captions[] = {
        { P::attackParam, "A" },         { P::releaseParam, "R" },         { P::filterEnvAttackParam, "A" },
        { P::filterEnvStrParam, "%" },   { P::filterFreqParam, "Freq" },   { P::filterResParam, "Res" },
        { P::detuneEnvParam, "Amount" }, { P::detuneDecayParam, "Decay" }, { P::bendAmountParam, "Bend" },
    };

    for (const auto& [index, caption] : captions)
    {
        // The slider's listeners run inside this call, so a listener that renamed the slider would
        // be caught on the next line.
        rig.synth.getParam (index)->sendSynchronousChangeMessage(); // as every change of its value does
        EXPECT_EQ (editor.sliderFor (index)->getName(), caption) << index;
    }
}

TEST (SynthEditor, OpeningAndClosingLeavesTheSoundAsLoaded)
{
    const auto state = makeStateWithEdits();

    {
        SynthRig rig;
        applyState (rig.synth, state);
        expectEdits (rig.synth, "loaded");
        // Taken before any editor exists, so every later difference is the editor's doing.
        const auto before = hostValuesOf (rig.synth);

        {
            auto editor = std::make_unique<TarnwickSynthUI> (&rig.synth);
            // Declared after the editor, so it is gone from the screen before the editor is
            // deleted at the end of this block.
            test::OnScreen shown (*editor, { 50, 50, 1078, 715 });
            // Audio and messages both run while the editor is open, to give its timers and
            // listeners the chance to write something back.
            rig.rig.render (1s);
            ProcessorRig::runMessageLoop (300ms);
        }

        // Messages that the closing editor left behind are delivered before the values are
        // compared.
        ProcessorRig::runMessageLoop (100ms);
        expectSameValues (before, hostValuesOf (rig.synth), "after the editor closed");
        expectEdits (rig.synth, "after the editor closed");
    }

    // The same state loaded while the editor is open.
    SynthRig rig;
    auto editor = std::make_unique<TarnwickSynthUI> (&rig.synth);
    test::OnScreen shown (*editor, { 50, 50, 1078, 715 });
    applyState (rig.synth, state);
    ProcessorRig::runMessageLoop (300ms);
    expectEdits (rig.synth, "loaded with the editor open");

    // Here the state arrived after the editor opened, so there are no earlier values to compare
    // with. A synth without an editor loads the same state and supplies them.
    SynthRig reference;
    applyState (reference.synth, state);
    expectSameValues (hostValuesOf (reference.synth), hostValuesOf (rig.synth), "loaded with the editor open");
}

TEST (SynthEditor, AHeldNoteChangesTheScopeSoon)
{
    SynthRig rig;
    auto editor = std::make_unique<TarnwickSynthUI> (&rig.synth);
    test::OnScreen shown (*editor, { 50, 50, 1078, 715 });
    ProcessorRig::runMessageLoop (200ms);

    auto snapshot = [&] { return editor->scope->createComponentSnapshot (editor->scope->getLocalBounds()); };

    const auto quiet = snapshot();
    rig.rig.noteOn (60);
    const auto start = juce::Time::getMillisecondCounter();
    bool changed = false;

    // The limit is 200 ms of clock time, tested before each round. The loop ends at the first
    // picture that differs from the silent one.
    while (! changed && juce::Time::getMillisecondCounter() - start < 200)
    {
        rig.rig.render (20ms);
        changed = ! tarnwick::testing::samePictures (quiet, snapshot());
    }

    EXPECT_TRUE (changed);
}

TEST (SynthEditor, AtRestRepaintsNothingYetShowsANoteAndAnEditAtOnce)
{
    SynthRig rig;
    rig.setPlain (P::filterLfoAmpParam, 0.0f); // the filter LFO would move its sliders at every turn
    auto editor = std::make_unique<TarnwickSynthUI> (&rig.synth);
    test::OnScreen shown (*editor, { 50, 50, 1078, 715 });
    test::PaintCounter paints (*editor);

    // Audio runs between the turns of the message loop, as in a host.
    const auto play = [&] (std::chrono::milliseconds duration)
    {
        // The counter starts afresh on each call, so a check after it sees the paints of this
        // stretch alone. 500 ms makes 25 rounds of 20 ms.
        paints.reset();

        for (auto left = duration; left > 0ms; left -= 20ms)
        {
            rig.rig.render (20ms);
            ProcessorRig::runMessageLoop (20ms);
        }
    };
    const auto comesToRest = [&]
    {
        // Fading takes an unknown time, so up to 30 stretches of half a second are tried, 15
        // seconds in all. One whole stretch without a paint counts as rest.
        for (int attempt = 0; attempt < 30; ++attempt)
        {
            play (500ms);

            if (paints.paints == 0)
                return true;
        }

        return false;
    };

    EXPECT_TRUE (comesToRest()) << "silence, once drawn, is not drawn again";

    rig.rig.noteOn (60);
    play (200ms);
    EXPECT_TRUE (paints.painted.intersects (editor->scope->getBounds())) << paints.painted.toString();

    rig.rig.noteOff (60);
    EXPECT_TRUE (comesToRest()) << "the tail, the trail and the meter's markers fade, then nothing moves";
    EXPECT_LT (editor->levelMeter->getHold (0), 1e-3f) << "the markers fell while their frames were skipped";

    const auto slope = rig.synth.getParam (P::attackSlopeParam)->getPlainValue();
    // The new slope has the other sign, so it surely differs from the old one: 20 becomes -50, and
    // 0 or less becomes 50. An equal value might cause no repaint.
    rig.setPlain (P::attackSlopeParam, slope > 0.0f ? -50.0f : 50.0f);
    play (200ms);
    EXPECT_TRUE (paints.painted.contains (editor->ampEnvelope->getBounds().getCentre())) << paints.painted.toString();
}

TEST (SynthEditor, FilterSelectorsWriteOnlyTheUsersChoice)
{
    SynthRig rig;
    // Set before the editor exists, so the selectors meet a value they can't show. Writing back
    // their nearest entry would alter the sound.
    rig.synth.setFilterType (8, 3); // a slope that the box does not list
    TarnwickSynthUI editor (&rig.synth);
    editor.refreshFromProcessor();
    editor.filterGraph.refreshFromProcessor();
    ProcessorRig::runMessageLoop (150ms);
    EXPECT_EQ (rig.synth.getVoice (0)->filter.getFilterType(), 8);
    EXPECT_EQ (rig.synth.getVoice (0)->filter.getOrder(), 3);

    // The user picks a shape: every voice takes it, with the slope it had.
    editor.filterGraph.typeSelector.choose (2);
    for (int v = 0; v < rig.synth.getNumVoices(); ++v)
    {
        EXPECT_EQ (rig.synth.getVoice (v)->filter.getFilterType(), editor.filterGraph.typeSelector.itemIds[1]) << v;
        EXPECT_EQ (rig.synth.getVoice (v)->filter.getOrder(), 3) << v;
    }
}

TEST (SynthEditor, TheFilterGraphAndTheGainSliderFollowALoadedFilterType)
{
    SynthRig rig;
    TarnwickSynthUI editor (&rig.synth);
    editor.playButton->triggerClick();
    ProcessorRig::runMessageLoop (150ms);

    // The graph's vertical axis drags Gain for the shelves and Res for the others, a peak's included.
    for (const auto& [type, usesGain, graphGain] :
         { std::tuple { 5, true, true }, { 1, false, false }, { 7, true, false }, { 2, false, false } })
    {
        // The type is set on a second synth and travels as a saved state, so the editor has to
        // follow a load and not a direct call.
        SynthRig saved;
        saved.synth.setFilterType (type, 1);
        rig.setState (saved.getState());
        ProcessorRig::runMessageLoop (150ms);

        const auto& selector = editor.filterGraph.typeSelector;
        // A selection of -1 would mean that the type was not found; stopping here keeps it from
        // being used as an index below.
        ASSERT_TRUE (juce::isPositiveAndBelow (selector.selectedIndex, selector.itemIds.size())) << type;
        EXPECT_EQ (selector.itemIds[selector.selectedIndex], type);
        EXPECT_EQ (editor.sliderFor (P::filterGainParam)->isEnabled(), usesGain) << type;
        EXPECT_EQ (editor.filterGraph.yParam.get(),
                   rig.synth.getParam (graphGain ? P::filterGainParam : P::filterResParam))
            << type;
    }
}

TEST (SynthEditor, ThePadsVerticalAxisMovesTheFilterOfEveryVoice)
{
    SynthRig rig;
    TarnwickSynthUI editor (&rig.synth);
    auto& pad = editor.pad;

    {
        // y grows downwards while the value grows upwards, so a quarter of the way down gives 1 -
        // 0.25 = 0.75.
        test::Press press (pad, { 0.5f * (float) pad.getWidth(), 0.25f * (float) pad.getHeight() });
        press.release();
    }

    rig.rig.render (100ms);
    EXPECT_NEAR (rig.synth.getParam (P::modWheelParam)->getValue(), 0.75f, 1e-3f);
    EXPECT_NEAR (rig.synth.getParam (P::filterFreqParam)->getValue(), 0.75f, 1e-3f);

    // Each voice has its own filter frequency parameter, so the synth's value alone would not show
    // that the sound follows.
    for (int v = 0; v < rig.synth.getNumVoices(); ++v)
        EXPECT_NEAR (rig.voice (v).getParam (AddSynthVoice::filterFreqParam)->getValue(), 0.75f, 1e-3f) << v;
}
