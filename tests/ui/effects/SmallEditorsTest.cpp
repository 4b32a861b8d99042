/*
 * Checks the editors of several small effects against processors made by the plugin factory: where
 * knobs and graphs sit, which switches are on, and what is drawn from the samples the processors
 * queue. openEditor gets each editor from the processor's own createUI, and the tests declare the
 * processor first, so that the editor is destroyed before it. Expected rectangles are pixels
 * inside the parent, at the opening size or at one the test sets. The scope tests push samples and
 * call renderGraph themselves, so frames do not depend on a timer, while the chorus test needs a
 * real audio thread to obtain a current delay.
 */
#include "ui/effects/ChorusUI.h"
#include "ui/effects/EnvFollowerUI.h"
#include "ui/effects/FlangerUI.h"
#include "ui/effects/RingModUI.h"
#include "ui/effects/TremoloUI.h"
#include "ui/effects/VibratoUI.h"
#include "ui/effects/VocoderUI.h"

#include "RunningAudio.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/shared/Theme.h"
#include "effects/filters/EnvFollowerProcessor.h"
#include "effects/filters/Vocoder.h"
#include "effects/time/ChorusProcessor.h"
#include "effects/time/FlangerProcessor.h"
#include "effects/time/RingModProcessor.h"
#include "effects/time/TremoloProcessor.h"
#include "effects/time/VibratoProcessor.h"
#include "support/StandInService.h"
#include "ui/graphs/GraphFixtures.h"
#include "ui/style/WidgetRig.h"
#include "ui/style/WidgetTestRig.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::makeEffectOfType;

namespace
{
// Takes the editor from createUI as its concrete class. The result is null when the effect opens
// some other class, which is why callers assert on it before they use it.
template <typename Editor, typename Effect>
std::unique_ptr<Editor> openEditor (Effect& effect)
{
    std::unique_ptr<juce::Component> made (effect.createUI());
    auto* editor = dynamic_cast<Editor*> (made.get());
    // Ownership moves to the returned pointer. Without the release both pointers would delete the
    // same component.
    made.release();
    return std::unique_ptr<Editor> (editor);
}

using Bounds = juce::Rectangle<int>;

// Compares the bounds of the listed knobs, so a test can name just those it cares about. The
// checks are not fatal: one misplaced knob does not hide the rest, and the message gives the
// effect and the index.
void expectKnobs (EffectKnobs& knobs, std::initializer_list<std::pair<int, Bounds>> expected, const char* what)
{
    for (const auto& [index, bounds] : expected)
        EXPECT_EQ (knobs[index]->getBounds(), bounds) << what << " knob " << index;
}
} // namespace

TEST (SmallEffectEditors, PlaceTheirKnobsRoundTheGraphs)
{
    auto vibrato = makeEffectOfType<VibratoProcessor> (InternalPluginType::vibrato);
    auto vibratoUI = openEditor<VibratoUI> (*vibrato);
    ASSERT_NE (vibratoUI, nullptr);
    EXPECT_EQ (vibratoUI->getBounds(), Bounds (0, 0, 450, 200));
    // Five equal columns of 450 / 5 = 90 px, so the knob in column 3 starts at 3 * 90 = 270. The
    // row ends at 104 + 92 = 196, 4 px above the bottom edge.
    expectKnobs (vibratoUI->getKnobs(),
                 { { VibratoProcessor::mixIndex, { 0, 104, 90, 92 } },
                   { VibratoProcessor::freqIndex, { 90, 104, 90, 92 } },
                   { VibratoProcessor::delayIndex, { 180, 104, 90, 92 } },
                   { VibratoProcessor::depthIndex, { 270, 104, 90, 92 } },
                   { VibratoProcessor::warpIndex, { 360, 104, 90, 92 } } },
                 "vibrato");

    auto tremolo = makeEffectOfType<TremoloProcessor> (InternalPluginType::tremolo);
    auto tremoloUI = openEditor<TremoloUI> (*tremolo);
    ASSERT_NE (tremoloUI, nullptr);
    // The tremolo's controls are bars round the graph: two along the top, the depth upright at the
    // left, the frequency along the bottom. The depth bar ends at 25 + 155 = 180, where the
    // frequency bar begins.
    expectKnobs (tremoloUI->getKnobs(),
                 { { TremoloProcessor::warpIndex, { 20, 0, 200, 20 } },
                   { TremoloProcessor::mixIndex, { 250, 0, 200, 20 } },
                   { TremoloProcessor::depthIndex, { 0, 25, 20, 155 } },
                   { TremoloProcessor::freqIndex, { 20, 180, 425, 20 } } },
                 "tremolo");
    EXPECT_TRUE (tremoloUI->getTooltip().startsWith ("Tremolo\n"));

    auto vocoder = makeEffectOfType<Vocoder> (InternalPluginType::vocoder);
    auto vocoderUI = openEditor<VocoderUI> (*vocoder);
    ASSERT_NE (vocoderUI, nullptr);

    // The vocoder's knobs keep their places at both sizes. At a width of 200 the third one, at x =
    // 240, lies wholly outside the editor and is still expected there.
    for (auto size : { juce::Point<int> (600, 250), juce::Point<int> (200, 90) })
    {
        vocoderUI->setSize (size.x, size.y);
        expectKnobs (vocoderUI->getKnobs(),
                     { { 0, { 10, 10, 80, 80 } }, { 1, { 120, 10, 80, 80 } }, { 2, { 240, 10, 80, 80 } } }, "vocoder");
    }

    // A short flanger shrinks its square knobs to the height left under the frequency bar.
    auto flanger = makeEffectOfType<FlangerProcessor> (InternalPluginType::flanger);
    auto flangerUI = openEditor<FlangerUI> (*flanger);
    ASSERT_NE (flangerUI, nullptr);
    EXPECT_EQ (flangerUI->getKnobs()[FlangerProcessor::mixIndex]->getBounds(), Bounds (15, 129, 57, 57));
    flangerUI->setSize (500, 120);
    // The knob starts at y = 85, and 120 - 85 leaves 35 px of height, which becomes the width too.
    EXPECT_EQ (flangerUI->getKnobs()[FlangerProcessor::warpIndex]->getBounds(), Bounds (50, 85, 35, 35));
}

TEST (SmallEffectEditors, AnEnvelopeFollowerWithoutQueuesDrawsFlatHistoriesAtItsOwnSize)
{
    auto follower = makeEffectOfType<EnvFollowerProcessor> (InternalPluginType::envelopeFollower);
    auto editor = openEditor<EnvFollowerUI> (*follower);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds(), Bounds (0, 0, 450, 200)) << "the frame divides by the content's size";
    EXPECT_EQ (editor->getGraph().getBounds(), Bounds (0, 0, 450, 100));
    // Eight columns of 450 / 8 = 56 whole pixels put the last knob at 7 * 56 = 392. The row takes
    // the lower half, under the graph.
    EXPECT_EQ (editor->getKnobs()[7]->getBounds(), Bounds (392, 100, 56, 100));

    // A ring of zeros reads as 0 dB: the level line runs along the top of the lower two thirds, the envelope
    // line along the top of the upper third. Nothing else is drawn across the middle of the graph.
    auto& graph = editor->getGraph();
    const auto picture = tarnwick::testing::snapshot (graph);
    // The colour is looked up through the graph, so the test follows the theme in use instead of
    // fixing a value.
    const auto background = graph.findColour (theme::graphBackgroundColourId);
    // Sum of the red, green and blue differences, from 0 to 765. The channels are promoted to int
    // before the subtraction, so a negative difference does not wrap round; alpha is ignored.
    const auto distance = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
               + std::abs (a.getBlue() - b.getBlue());
    };
    // Looks at the middle column of the 450 px graph. A difference of up to 12 still counts as
    // background.
    const auto rowDiffers = [&] (int y) { return distance (picture.getPixelAt (225, y), background) > 12; };
    EXPECT_TRUE (rowDiffers (8) || rowDiffers (9)) << "envelope line";
    // The lower two thirds of a 100 px graph start at 33.3, so the line may land on row 33 or 34
    // and either is accepted.
    EXPECT_TRUE (rowDiffers (33) || rowDiffers (34)) << "level line";
    EXPECT_FALSE (rowDiffers (60));
}

TEST (ChorusUI, MarksThePresentDelayLeftOfTheCentre)
{
    auto chorus = makeEffectOfType<ChorusProcessor> (InternalPluginType::chorus);
    auto editor = openEditor<ChorusUI> (*chorus);
    ASSERT_NE (editor, nullptr);
    // Columns are 450 / 4 = 112 whole pixels wide, so the depth knob in the last one starts at 3 *
    // 112 = 336. The empty rectangle says that the stereo knob is given no place in this layout.
    expectKnobs (editor->getKnobs(),
                 { { ChorusProcessor::mixIndex, { 0, 104, 112, 92 } },
                   { ChorusProcessor::depthIndex, { 336, 104, 112, 92 } },
                   { ChorusProcessor::stereoIndex, {} } },
                 "chorus");

    chorus->delayMs.setPlainValue (100.0f);
    {
        // Leaving this block destroys the player, which stops its thread, so the delay read below
        // no longer changes under the test. More than 40 blocks of 512 samples at 48 kHz is over
        // 0.4 s of sound.
        tarnwick::testing::RunningAudio audio ({ chorus.get() }, 120.0);
        ASSERT_TRUE (tarnwick::waitUntil ([&] { return audio.getBlocksPlayed() > 40; }));
    }

    const float ring = (float) chorus->getDelayRingLength();
    // The ring length is a divisor below, so a zero has to end the test here.
    ASSERT_GT (ring, 0.0f);
    const float delay = chorus->getCurrentDelaySamples();
    EXPECT_GT (delay, 0.0f);
    // No delay would sit at the centre, 225, and a quarter of the ring at the left edge. With a
    // ring of 48000 and a delay of 4800 samples the mark is at (0.5 - 4800 / 24000) * 450 = 135.
    EXPECT_NEAR (editor->delayMarkX(), (0.5f - delay / (ring * 0.5f)) * 450.0f, 1e-3f);
    EXPECT_LT (editor->delayMarkX(), 225.0f);
}

TEST (RingModUI, SwitchesSectionsAndShowsOnlyTheScopeWhenSmall)
{
    auto ringMod = makeEffectOfType<RingModProcessor> (InternalPluginType::ringMod);
    auto editor = openEditor<RingModUI> (*ringMod);
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE ((bool) editor->getProperties()["miniview"]);
    EXPECT_EQ (editor->getScope().getBounds(), Bounds (13, 0, 413, 387));

    auto& flanger = editor->getSectionButton (0);
    // The state before the click is remembered, so the checks hold whichever way the section
    // starts.
    const bool wasOn = flanger.getToggleState();
    flanger.triggerClick();
    // triggerClick posts the click as a message, so the parameter changes only once the message
    // loop has run.
    tarnwick::testing::runMessageLoop (30);
    EXPECT_EQ (ringMod->getParam (RingModProcessor::flangerEnableIndex)->getPlainValue(), wasOn ? 0.0f : 1.0f);

    for (int index : { RingModProcessor::flangerMixIndex, RingModProcessor::flangerFeedbackIndex })
        EXPECT_EQ (editor->getKnobs()[index]->isEnabled(), ! wasOn) << index;

    // A loaded state that switches the chorus on reaches the button through the change message.
    ringMod->getParam (RingModProcessor::chorusEnableIndex)->setPlainValue (1.0f);
    // The listeners are called before this returns, so the button can be read at once without
    // running the message loop.
    ringMod->sendSynchronousChangeMessage();
    EXPECT_TRUE (editor->getSectionButton (1).getToggleState());
    EXPECT_TRUE (editor->getKnobs()[RingModProcessor::chorusDepthIndex]->isEnabled());

    // The small view gives the whole editor to the scope but is expected to leave the knobs'
    // bounds as they were.
    const auto knobBounds = editor->getKnobs()[RingModProcessor::filterResIndex]->getBounds();
    editor->setSize (619, 400);
    EXPECT_EQ (editor->getScope().getBounds(), Bounds (0, 0, 619, 400));
    EXPECT_EQ (editor->getKnobs()[RingModProcessor::filterResIndex]->getBounds(), knobBounds);
}

TEST (RingModUI, TheScopeDrawsNoTraceFromFewerThanTenSamplesButStillFades)
{
    auto ringMod = makeEffectOfType<RingModProcessor> (InternalPluginType::ringMod);
    RingModUI::CircleScope scope (ringMod.get());
    scope.setSize (200, 200);

    // Nine samples are one short of what a trace needs.
    for (int i = 0; i < 9; ++i)
        ringMod->scopeQueue->pushSample (0.9f);

    scope.renderGraph();
    EXPECT_EQ (scope.getLastBatchSize(), 9);
    // The short batch is taken from the queue even though it draws nothing, so its samples do not
    // join the next batch.
    EXPECT_EQ (ringMod->scopeQueue->getNumReady(), 0);

    // Reads the scope's present picture on each call, at every second row and column. The result
    // is therefore the strongest of the sampled pixels, a quarter of them all.
    const auto strongestAlpha = [&scope]
    {
        juce::uint8 strongest = 0;
        const auto& picture = scope.getPicture();

        for (int y = 0; y < picture.getHeight(); y += 2)
            for (int x = 0; x < picture.getWidth(); x += 2)
                strongest = juce::jmax (strongest, picture.getPixelAt (x, y).getAlpha());

        return strongest;
    };
    EXPECT_EQ (strongestAlpha(), 0) << "no trace yet";

    for (int i = 0; i < 400; ++i)
        ringMod->scopeQueue->pushSample (i % 2 == 0 ? 0.9f : -0.9f);

    scope.renderGraph();
    const auto traced = strongestAlpha();
    EXPECT_GT (traced, 200);

    // Five samples are again too few for a trace, so this frame can only dim the old one. One
    // frame must weaken it without wiping it out.
    for (int i = 0; i < 5; ++i)
        ringMod->scopeQueue->pushSample (0.9f);

    scope.renderGraph();
    EXPECT_LT (strongestAlpha(), traced) << "the old trace fades";
    EXPECT_GT (strongestAlpha(), 0);
}

TEST (SmallEffectEditors, TheEnvelopeFollowersModeSwitchShowsWhetherItIsOn)
{
    auto follower = makeEffectOfType<EnvFollowerProcessor> (InternalPluginType::envelopeFollower);
    auto editor = openEditor<EnvFollowerUI> (*follower);
    ASSERT_NE (editor, nullptr);

    // The switch is found by its parameter's name, so the test does not depend on its index.
    // Places without a knob and knobs without a parameter are passed over.
    BM_Slider* mode = nullptr;

    for (int i = 0; i < editor->getKnobs().size(); ++i)
        if (auto* knob = editor->getKnobs()[i];
            knob != nullptr && knob->getParameter() != nullptr && knob->getParameter()->getName (10) == "Mode")
            mode = knob;

    ASSERT_NE (mode, nullptr);
    ASSERT_TRUE (mode->isVisible());
    // A height of at least 26 leaves 12 rows or more once the 14 for the caption are cut off.
    ASSERT_GT (mode->getHeight(), 25);

    // Below its caption the switch draws something, and something else once a click has switched it on.
    const auto below = [&] (const juce::Image& picture) {
        return tarnwick::testing::visiblePixels (picture, { 0, 14, mode->getWidth(), mode->getHeight() - 14 });
    };
    const auto off = tarnwick::testing::snapshot (*mode);
    EXPECT_GT (below (off), 20);

    test::Press (*mode, { mode->getWidth() / 2.0f, mode->getHeight() / 2.0f }).release();
    // Asserted before the pictures are compared, so that a click that missed is not taken for a
    // drawing fault.
    ASSERT_GT (mode->getParameter()->getPlainValue(), 0.5f);
    const auto on = tarnwick::testing::snapshot (*mode);
    EXPECT_FALSE (tarnwick::testing::samePictures (off, on));
}

TEST (RingModUI, TheScopeKeepsShowingTheTraceAsItPlaysAndFadesOnceItStops)
{
    // Ten seconds of a playing ring modulator at sixty frames a second.
    auto ringMod = makeEffectOfType<RingModProcessor> (InternalPluginType::ringMod);
    RingModUI::CircleScope scope (ringMod.get());
    scope.setSize (413, 387);

    // Returns how many sampled pixels are more than about half opaque, and the strongest alpha
    // among them.
    const auto alphas = [&scope]
    {
        std::pair<int, juce::uint8> litAndStrongest {};
        const auto& picture = scope.getPicture();

        for (int y = 0; y < picture.getHeight(); y += 2)
            for (int x = 0; x < picture.getWidth(); x += 2)
            {
                const auto alpha = picture.getPixelAt (x, y).getAlpha();
                litAndStrongest.first += alpha > 128 ? 1 : 0;
                litAndStrongest.second = juce::jmax (litAndStrongest.second, alpha);
            }

        return litAndStrongest;
    };

    float phase = 0.0f;

    for (int frame = 0; frame < 600; ++frame)
    {
        // 800 samples a frame at sixty frames a second make 48000 a second. The phase runs on from
        // frame to frame, so the wave has no jumps, and the second, much slower sine swells and
        // shrinks it.
        for (int i = 0; i < 800; ++i, phase += 0.05f)
            ringMod->scopeQueue->pushSample (0.8f * std::sin (phase) * std::sin (phase * 0.013f));

        scope.renderGraph();
    }

    // The newest trace stands out against a picture that stays mostly clear.
    const auto [lit, strongest] = alphas();
    // The halves are rounded up because the loops start at 0: 207 columns by 194 rows give 40158
    // looks, so fewer than 4015 may be lit.
    const int sampled = ((413 + 1) / 2) * ((387 + 1) / 2);
    EXPECT_GT (strongest, 200);
    EXPECT_LT (lit, sampled / 10) << "the old traces have filled the picture";

    // Without a signal nothing new is drawn and what was there fades away.
    for (int frame = 0; frame < 60; ++frame)
        scope.renderGraph();

    // Sixty frames are one second at this rate. The limit is just above 0, which leaves room for a
    // faint remainder.
    EXPECT_LT (alphas().second, 5);
}
