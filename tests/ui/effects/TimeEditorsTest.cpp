/*
 * Opens the editors of four effects through createUI() and checks that opening leaves the
 * modulators alone, that knobs land on exact pixels and that the layout follows the filter's
 * state. Processor changes are announced with sendSynchronousChangeMessage(), which calls its
 * listeners before it returns, so the expectations can follow directly. A simulated button click
 * is only posted and needs the message loop. Each editor is declared after its processor and
 * therefore destroyed before it.
 */
#include "ui/effects/BitCrusherUI.h"
#include "ui/effects/DelayUI.h"
#include "ui/effects/ReverbEditor.h"

#include "RunningAudio.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/modulation/AutoMod.h"
#include "effects/filters/FilterBand.h"
#include "effects/time/BitCrusherProcessor.h"
#include "effects/time/ConvolutionProcessor.h"
#include "effects/time/DelayProcessor.h"
#include "effects/time/ReverbProcessor.h"
#include "support/StandInService.h"
#include "ui/style/BM_Button.h"
#include "ui/style/WidgetRig.h"
#include "ui/style/XY_Graph.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::makeEffectOfType;
using Bounds = juce::Rectangle<int>;

namespace
{
/** Every modulator's depth on every parameter, and the modulators' kinds. */
std::vector<float> modulationOf (InternalPlugin& p)
{
    // The length counts as well as the values: each modulator adds its kind plus one depth per
    // parameter. With 10 parameters, one modulator gives 11 entries and a second makes 22, so an
    // added modulator breaks equality even if all its depths are 0.
    std::vector<float> depths;

    for (int m = 0; m < p.getNumModulators(); ++m)
    {
        depths.push_back ((float) p.getModulator (m)->modType.load());

        for (int i = 0; i < p.getNumParams(); ++i)
            depths.push_back (p.getParam (i)->getValueObject()->getModScalar (m));
    }

    return depths;
}
} // namespace

TEST (BitCrusherUI, OpeningNeverAddsAModulatorAndTheFilterTypePicksTheGraphsAxis)
{
    auto crusher = makeEffectOfType<BitCrusherProcessor> (InternalPluginType::bitCrusher);

    // The built-in LFO drives only other parameters: the editor must still show it and add nothing.
    const int freq = BitCrusherProcessor::filterFreqIndex;
    crusher->getParam (freq)->getValueObject()->setModScalar (0, 0.0f);
    crusher->getParam (BitCrusherProcessor::noiseIndex)->getValueObject()->setModScalar (0, 0.5f);
    // Taken after both depths are set and before the editor exists, so a difference can only come
    // from opening the editor.
    const auto before = modulationOf (*crusher);

    auto editor = std::unique_ptr<BitCrusherUI> (dynamic_cast<BitCrusherUI*> (crusher->createUI()));
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (modulationOf (*crusher), before) << "opening the editor changed the sound";
    // A property that was never set reads as a void var, which converts to false, so this also
    // fails when the editor sets no such property.
    EXPECT_TRUE ((bool) editor->getProperties()["miniview"]);

    auto* graph = dynamic_cast<XY_Graph*> (editor->getFilterGraph());
    ASSERT_NE (graph, nullptr);
    EXPECT_EQ (graph->getPlugin(), crusher.get()) << "the noise filter's curve follows the crusher's switch";

    auto& knobs = editor->getKnobs();
    // Relies on resonance and gain directly following the frequency in the parameter order, and on
    // knobs being indexed like parameters.
    const int res = freq + 1, gain = freq + 2;

    // Peak comes first, so the pass with type 0 also has to undo the layout and the button state
    // left by the pass before.
    for (int type : { (int) FilterBand::peak, 0 })
    {
        // Type and mode are both set before the message, so the editor refreshes once, from a
        // state that fits together.
        crusher->noiseFilter.setFilterType (type);
        crusher->noiseMode.setPlainValue (type == 0 ? 0.0f : 1.0f);
        crusher->sendSynchronousChangeMessage();

        // Read from the processor rather than assumed per type. The comparisons below are
        // equalities with this flag, so each checks both layouts: with a gain the resonance must
        // not be 15 wide and must share the frequency's row, without one the reverse.
        const bool withGain = crusher->getParam (gain)->isActive();
        EXPECT_EQ (editor->getNoiseButton().getToggleState(), type != 0) << type;
        EXPECT_EQ (knobs[gain]->isVisible(), withGain) << type;
        EXPECT_EQ (knobs[res]->getWidth() == 15, ! withGain) << "without a gain the resonance stands beside the graph";
        EXPECT_EQ (knobs[res]->getY() == knobs[freq]->getY(), withGain)
            << "with a gain, frequency and resonance share the row under the graph";
    }

    // The loop ended with type 0, so the mode is 0 here and one click has to bring it to 1.
    // triggerClick() works asynchronously, hence the message loop before the check.
    editor->getNoiseButton().triggerClick();
    tarnwick::testing::runMessageLoop (30);
    EXPECT_EQ (crusher->noiseMode.getPlainValue(), 1.0f);
}

TEST (DelayUI, ShowsEachTapAndLeavesOutAWaveWhoseModulatorIsGone)
{
    auto delay = makeEffectOfType<DelayProcessor> (InternalPluginType::delay);
    // Must happen before the editor opens: with modulator 0 alone left, tap two finds none for its
    // wave.
    delay->setNumModulators (1);
    ASSERT_EQ (delay->getNumModulators(), 1);

    auto editor = std::unique_ptr<DelayUI> (dynamic_cast<DelayUI*> (delay->createUI()));
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds(), Bounds (0, 0, 750, 400));
    EXPECT_EQ (editor->getWaveGraph (1), nullptr) << "tap two has no modulator";
    EXPECT_EQ (delay->getNumModulators(), 1) << "the editor adds none";

    auto& knobs = editor->getKnobs();
    // Taps count from 0, so t = 1 is tap two, whose parameters start one whole block of
    // parametersPerTap after the first tap's.
    const auto tap = [] (int t, int which)
    { return DelayProcessor::firstTapIndex + DelayProcessor::parametersPerTap * t + which; };

    // 750 x 400: rows of 20, graphs 280 high, columns 175 wide; tap two starts at 354.
    EXPECT_EQ (knobs[tap (0, DelayProcessor::gainOffset)]->getBounds(), Bounds (0, 0, 175, 20));
    // Second column of tap two, 354 + 175 = 529, and second row, y = 20.
    EXPECT_EQ (knobs[tap (1, DelayProcessor::timeOffset)]->getBounds(), Bounds (529, 20, 175, 20));
    // Starts below two rows of 20 and is as high as the graphs, so it ends at 40 + 280 = 320,
    // where the sweep's row begins.
    EXPECT_EQ (knobs[DelayProcessor::wetIndex]->getBounds(), Bounds (728, 40, 20, 280));
    // The knob exists, since it is indexed here, but the layout gives it no area.
    EXPECT_TRUE (knobs[tap (0, DelayProcessor::offsetOffset)]->getBounds().isEmpty());

    const auto sweep = knobs[tap (0, DelayProcessor::sweepOffset)]->getBounds();
    EXPECT_EQ (sweep, Bounds (0, 320, 175, 20));

    delay->getTapFilter (0).setFilterType (FilterBand::peak);
    delay->sendSynchronousChangeMessage();
    const bool withGain = delay->tapParam (0, DelayProcessor::filterGainOffset).isActive();
    EXPECT_EQ (knobs[tap (0, DelayProcessor::filterGainOffset)]->isVisible(), withGain);
    // Two thirds of the 175 column, rounded down, is 116: the sweep gives up a third of its width
    // while the gain knob shows.
    EXPECT_EQ (knobs[tap (0, DelayProcessor::sweepOffset)]->getWidth(), withGain ? 116 : 175);

    editor->setSize (90, 150);
    // 175 is wider than the new window of 90, so these bounds can only stem from the earlier
    // layout.
    EXPECT_EQ (knobs[tap (0, DelayProcessor::gainOffset)]->getBounds(), Bounds (0, 0, 175, 20))
        << "a small window keeps the last layout";
}

TEST (Reverb_Editor, PlacesTheRoomAndFilterKnobsAndGreysTheGraphsWithTheFilterOff)
{
    auto reverb = makeEffectOfType<ReverbProcessor> (InternalPluginType::reverb);
    // Counted before the editor is made, to expose a modulator added by opening it.
    const int modulators = reverb->getNumModulators();
    reverb->getParam (ReverbProcessor::filterFreqIndex)->getValueObject()->setModScalar (0, 0.0f);

    auto editor = std::unique_ptr<Reverb_Editor> (dynamic_cast<Reverb_Editor*> (reverb->createUI()));
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (reverb->getNumModulators(), modulators) << "a sweep of depth 0 still finds the reverb's own LFO";
    // One parameter has no knob, so a valid parameter index is not automatically a valid knob
    // index.
    EXPECT_EQ (editor->getKnobs().size(), reverb->getNumParams() - 1);

    auto& knobs = editor->getKnobs();
    EXPECT_EQ (knobs[ReverbProcessor::mixIndex]->getBounds(), Bounds (33, 0, 66, 66));
    EXPECT_EQ (knobs[ReverbProcessor::preDelayIndex]->getBounds(), Bounds (132, 59, 66, 66));
    EXPECT_EQ (knobs[ReverbProcessor::filterLfoAmpIndex]->getBounds(), Bounds (150, 150, 50, 50));
    EXPECT_TRUE (knobs[ReverbProcessor::freezeIndex]->getBounds().isEmpty());
    EXPECT_EQ (editor->getFilterButton().getBounds(), Bounds (0, 135, 15, 15));

    // Off comes before on, so the second pass shows that the graphs wake up again and do not just
    // stay grey.
    for (float enabled : { 0.0f, 1.0f })
    {
        reverb->filter.enabledParam.setValueNotifyingHost (enabled);
        reverb->sendSynchronousChangeMessage();

        for (auto* graph : { editor->getFilterGraph(), editor->getWaveGraph() })
        {
            // Either getter may give null; the comparison applies to the graphs that are there.
            if (graph == nullptr)
                continue;

            EXPECT_EQ (graph->isEnabled(), enabled > 0.5f);
        }
    }
}

TEST (FIRImpulseFilterUI, PutsTheMixFaderOverTheStrip)
{
    ConvolutionProcessor convolution;
    // Ownership is taken before the cast, so the component is deleted even if the cast gives null
    // and the test stops.
    std::unique_ptr<juce::Component> made (convolution.createUI());
    auto* editor = dynamic_cast<FIRImpulseFilterUI*> (made.get());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds(), Bounds (0, 0, 300, 120));
    // The fader covers x 10 to 30 and y 10 to 110, the histogram x 10 to 290 and y 48 to 118. They
    // overlap on purpose between y 48 and 110.
    EXPECT_EQ (editor->getKnobs()[0]->getBounds(), Bounds (10, 10, 20, 100));
    EXPECT_EQ (editor->getHistogram().getBounds(), Bounds (10, 48, 280, 70));
}
