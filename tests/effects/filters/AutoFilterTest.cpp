/*
 * Checks the filter effect from three sides: the values its parameters report, the state it saves
 * and loads, and the audio it renders. Every test builds its own filters through the factory, so
 * no settings carry over from one to the next. Changes go in through setters, parameters or a
 * state tree, and the results are read back from the parameters, the band's smoothed values, the
 * response curve or a measured signal. Where a test sets a shared rate, it does so before making
 * the filter, so the rate outlives the filter.
 */
#include "effects/filters/AutoFilterProcessor.h"

#include "FilterFixtures.h"
#include "core/hosting/InternalPluginFactory.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/modulation/WaveGenMod.h"
#include "core/shared/ProgramConstants.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
std::unique_ptr<AutoFilterProcessor> makeFilter()
{
    auto made = createInternalPlugin (InternalPluginType::autoFilter);
    // The factory's pointer gives up ownership here and the typed pointer takes it over. A plug-in
    // of another class would come back as null.
    return std::unique_ptr<AutoFilterProcessor> (dynamic_cast<AutoFilterProcessor*> (made.release()));
}
} // namespace

TEST (AutoFilter, StartsAsAOneSectionLowPassWithItsParametersInOrder)
{
    auto filter = makeFilter();
    ASSERT_NE (filter, nullptr);
    EXPECT_EQ (filter->getName(), "AutoFilter");
    EXPECT_EQ (filter->getTypeId(), 2);
    EXPECT_EQ (filter->getFilterType(), FilterBand::lowPass);
    EXPECT_EQ (filter->getOrder(), 1);

    // Stored identifier first, then the name shown. They differ for "LFO Amp" and "LFO Warp", so a
    // renamed label must leave the first column alone or saved states lose their match.
    const std::pair<const char*, const char*> expected[] = {
        { "intPlugEnabled", "Enabled" },
        { "Mix", "Mix" },
        { "Freq", "Freq" },
        { "Res", "Res" },
        { "Gain", "Gain" },
        { "LFO Freq", "LFO Freq" },
        { "LFO Amp", "LFO %" },
        { "LFO Warp", "LFO Skew" },
        { "LFO Phase", "LFO Phase" },
    };

    ASSERT_EQ (filter->getNumParams(), 9);
    ASSERT_EQ (filter->getParameters().size(), 9); // all registered with the host

    for (int i = 0; i < 9; ++i)
    {
        // Stored identifiers carry no blanks.
        EXPECT_EQ (filter->getParam (i)->getIdentifier().toString(),
                   juce::String (expected[i].first).removeCharacters (" "))
            << i;
        EXPECT_EQ (filter->getParam (i)->getName (20), expected[i].second) << i;
    }

    EXPECT_NEAR (filter->freq.getPlainValue(), 8000.1f, 0.5f);
    // The default is a different setting from the starting value: halfway along the range is 800
    // Hz, while a new filter stands at about 8000 Hz.
    EXPECT_NEAR (filter->freq.getDefaultValue(), 0.5f, 1e-6f);
    EXPECT_NEAR (filter->freq.convertFrom0to1 (0.5f), 800.0f, 1.0f);
    EXPECT_NEAR (filter->res.getPlainValue(), 1.0f, 1e-4f);
    EXPECT_NEAR (filter->gainDb.getPlainValue(), 0.0f, 1e-4f);
    EXPECT_FALSE (filter->gainDb.isActive()); // a low-pass has no gain
    EXPECT_NEAR (filter->enabledParam.getPlainValue(), 1.0f, 1e-6f);

    // The enabled and mix proxies are the base's own values.
    filter->mixProxy.setPlainValue (40.0f);
    EXPECT_NEAR (filter->mixParam.getPlainValue(), 40.0f, 1e-3f);
}

TEST (AutoFilter, MagnitudeResponsesAt96kHz)
{
    SharedRate rate { 96000.0 };

    struct Case
    {
        int type, order;
        float res, gainDb;
        double hz, expectedDb;
    };

    // At the cutoff a section's gain equals "Res", so 4 gives 20 log10 (4) = 12 dB. Two octaves
    // above, one section is down by about 20 log10 (sqrt (15² + 4²)) = 23.8 dB, and a second
    // section doubles that. Three peak sections still reach 12 dB in total, not 36, so "Gain" is
    // the gain of the whole cascade.
    for (const auto& c : { Case { FilterBand::lowPass, 1, 1.0f, 0.0f, 1000.0, 0.0 },
                           Case { FilterBand::lowPass, 1, 1.0f, 0.0f, 4000.0, -23.9 },
                           Case { FilterBand::lowPass, 2, 1.0f, 0.0f, 4000.0, -47.8 },
                           Case { FilterBand::lowPass, 1, 4.0f, 0.0f, 1000.0, 12.0 },
                           Case { FilterBand::peak, 3, 1.0f, 12.0f, 1000.0, 12.0 } })
    {
        auto filter = makeFilter();
        filter->setFilterType (c.type);
        filter->setOrder (c.order);
        filter->freq.setPlainValue (1000.0f);
        filter->res.setPlainValue (c.res);
        filter->gainDb.setPlainValue (c.gainDb);

        EXPECT_NEAR (sineGainDb (*filter, c.hz, 96000.0), c.expectedDb, 0.3)
            << "type " << c.type << " order " << c.order << " at " << c.hz << " Hz";
    }
}

TEST (AutoFilter, OrderIsHeldWithinTheCascadeAndNarrowsRes)
{
    auto filter = makeFilter();

    // Held to 1 .. 8: 0 and -3 become 1, 20 becomes 8, and 4 passes unchanged.
    for (const auto& [asked, held] : { std::pair { 0, 1 }, { -3, 1 }, { 4, 4 }, { 20, 8 } })
    {
        filter->setOrder (asked);
        EXPECT_EQ (filter->getOrder(), held) << asked;
    }

    // "Res" at 10, four low-pass sections: the range narrows to 0.1 .. 3 and the value follows it.
    filter->setOrder (1);
    filter->res.setPlainValue (10.0f);
    filter->setOrder (4);
    // The upper end is 12 divided by the number of sections, here 12 / 4 = 3, since resonance
    // multiplies from section to section.
    EXPECT_NEAR (filter->res.getCurrentRange().end, 3.0f, 1e-5f);
    EXPECT_NEAR (filter->res.getPlainValue(), 3.0f, 1e-4f);

    // Peaks keep the whole range; shelves and peaks use "Gain".
    filter->setFilterType (FilterBand::peak);
    EXPECT_NEAR (filter->res.getCurrentRange().end, 12.0f, 1e-5f);
    EXPECT_TRUE (filter->gainDb.isActive());
    filter->setFilterType (FilterBand::lowPass);
    EXPECT_FALSE (filter->gainDb.isActive());
    filter->setFilterType (FilterBand::lowShelf);
    EXPECT_TRUE (filter->gainDb.isActive());
    // 0 is not a usable type and falls back to the low-pass.
    filter->setFilterType (0);
    EXPECT_EQ (filter->getFilterType(), FilterBand::lowPass);

    // Stored orders outside the cascade are held within it, and the filter still plays.
    for (const auto& [stored, held] : { std::pair { 99, 8 }, { -5, 1 }, { 0, 1 } })
    {
        auto loaded = makeFilter();
        auto tree = loaded->createStateTree (false);
        tree.setProperty ("order", stored, nullptr);
        applyState (*loaded, tree);
        EXPECT_EQ (loaded->getOrder(), held) << stored;
        // Eight sections leave exactly 12 / 8 = 1.5. A range worked out from the stored 99 would
        // end near 0.12, so the order has to be held before the range is derived from it.
        EXPECT_GE (loaded->res.getCurrentRange().end, 1.5f) << stored;
    }
}

TEST (AutoFilter, ResSurvivesSaveAndLoadWhateverTheOrderBefore)
{
    auto saved = makeFilter();
    saved->setOrder (1);
    saved->res.setPlainValue (8.0f);
    const auto tree = saved->createStateTree (false);
    EXPECT_EQ ((int) tree["order"], 1);
    EXPECT_EQ ((int) tree["filterType"], 1);

    // Loaded into a filter whose current order would cut "Res" to 0.1 .. 1.5.
    auto loaded = makeFilter();
    loaded->setOrder (8);
    // A copy, because value trees share their data when merely assigned, and the saved state
    // should stay as it was written.
    applyState (*loaded, tree.createCopy());

    EXPECT_EQ (loaded->getOrder(), 1);
    // Holds only if the order is in force before "Res" is set; under the earlier eight sections, 8
    // would be cut to 1.5.
    EXPECT_NEAR (loaded->res.getPlainValue(), 8.0f, 1e-3f);

    // Saving again stores the same number.
    const auto again = loaded->createStateTree (false);
    // The tree keeps the plain value, not its place in the range, so the number means the same
    // whatever range is current.
    EXPECT_NEAR ((double) again.getChildWithName ("Res")["value"], 8.0, 1e-3);
}

TEST (AutoFilter, AStateWithoutTypeOrOrderLoadsAsOneLowPassSection)
{
    auto filter = makeFilter();
    // Both settings start away from their defaults, so the values checked below must come from the
    // load.
    filter->setFilterType (FilterBand::peak);
    filter->setOrder (5);
    auto tree = makeFilter()->createStateTree (false);
    tree.removeProperty ("filterType", nullptr);
    tree.removeProperty ("order", nullptr);
    applyState (*filter, tree);

    EXPECT_EQ (filter->getFilterType(), FilterBand::lowPass);
    EXPECT_EQ (filter->getOrder(), 1);
}

TEST (AutoFilter, ResponseCurveShowsWhereTheFilterIsHeadingAndIsComputedOncePerChange)
{
    auto filter = makeFilter();
    filter->freq.setPlainValue (1000.0f);
    filter->res.setPlainValue (4.0f);

    ProcessorRig rig { *filter, 44100.0, 512 };
    // 12 ms into a glide of 50 ms, so the smoothed values are still well short of their targets.
    rig.render (Seconds (0.012)); // a glide is under way

    constexpr int points = 200;
    filter->updateResponseCurve (points);
    // Copied, as later updates rewrite the band's own array.
    const auto duringGlide = filter->band.response;
    ASSERT_EQ (duringGlide.size(), points);

    // A second call with nothing changed returns at once.
    filter->band.response.set (0, 1234.0);
    // The marker 1234 survives only if this call skips the computation.
    filter->updateResponseCurve (points);
    EXPECT_EQ (filter->band.response[0], 1234.0);

    rig.render (Seconds (0.2));
    filter->updateResponseCurve (points);
    // Point 0 is compared below as well, so this update must have computed afresh and overwritten
    // the marker. The match with the earlier curve shows that it is drawn from the targets, not
    // from the gliding values.
    const auto settled = filter->band.response;

    for (int i = 0; i < points; ++i)
        EXPECT_NEAR (duringGlide[i], settled[i], 0.01) << i;

    // Stored negated: the resonant peak of +12 dB near 1 kHz reads as -12.
    const int atCutoff = juce::roundToInt (convertSpectrumNormalized_Mel (20.0f, 20000.0f, 1000.0f) * points) - 1;
    EXPECT_NEAR (settled[atCutoff], -12.0, 0.5);
    EXPECT_GT (settled[points - 1], 20.0); // far above the cutoff the low-pass cuts, stored as positive

    // The path is built from the stored points.
    ProcessorRig::dispatchPendingMessages();
    const auto& path = filter->getResponsePath();
    EXPECT_FALSE (path.isEmpty());
    // Points are laid out by index, so 200 of them end at x = 199.
    EXPECT_NEAR (path.getBounds().getRight(), points - 1, 1e-3);
}

TEST (AutoFilter, DrySignalOfANestedMixGoesThroughTheMatchingAllpass)
{
    SharedRate rate { 44100.0 };
    auto filter = makeFilter();
    filter->mixWhenNested = true;
    filter->mixParam.setPlainValue (0.0f);
    filter->freq.setPlainValue (1000.0f);

    // All dry: at the cutoff the second-order all-pass turns the phase by half a cycle at unity gain.
    ProcessorRig rig { *filter, 44100.0, 512 };
    const auto input = Signal::sine (1000.0, 0.5, 1.0, 44100.0, 2);
    rig.setInput (input);
    // The first 0.6 s are left out, which keeps the opening glide out of the measurement.
    const auto output = rig.render (Seconds (1.0)).section (0.6);
    const auto reference = input.section (0.6);

    EXPECT_NEAR (rmsDb (output, 0) - rmsDb (reference, 0), 0.0, 0.1);
    // Level alone could not tell this from an untouched dry signal, which would correlate at +1;
    // half a cycle of phase gives -1.
    EXPECT_LT (correlationOf (reference.buffer, output.buffer), -0.99);
}

TEST (AutoFilter, ItsLfoIsALockedFirstModulatorThatOnlyAnOlderStateSetsSweeping)
{
    auto filter = makeFilter();
    auto* lfo = dynamic_cast<WaveGenMod*> (filter->getModulator (0).get());
    ASSERT_NE (lfo, nullptr);
    EXPECT_TRUE (lfo->locked.load());
    EXPECT_TRUE (lfo->enabled.load());
    // The modulator is enabled, yet its depth on "Freq" is zero, so it moves nothing until that is
    // raised.
    EXPECT_EQ (filter->freq.getValueObject()->getModScalar (0), 0.0f); // no sweep in a new filter

    // The proxies are the modulator's own parameters under the filter's names.
    filter->lfoAmp.setPlainValue (75.0f);
    filter->lfoWarp.setPlainValue (-20.0f);
    EXPECT_NEAR (lfo->amp.getPlainValue(), 75.0f, 1e-3f);
    EXPECT_NEAR (lfo->skew.getPlainValue(), -20.0f, 1e-3f);
    EXPECT_EQ (filter->lfoWarp.getName (20), "LFO Skew");
    EXPECT_NEAR (filter->lfoPhase.getDefaultValue(), 0.5f, 1e-6f);

    // The user cannot give modulator 0 another kind.
    filter->setModulatorType (0, AutoMod::envelopeType);
    // Comparing pointers shows that the very same modulator is still there, not a fresh one of the
    // same kind.
    EXPECT_EQ (filter->getModulator (0).get(), lfo);

    // An older state keeps the LFO in a child of its own, and then it sweeps "Freq" fully.
    WaveGenMod older;
    older.amp.setPlainValue (80.0f);
    juce::ValueTree lfoState ("LFO");
    older.saveState (lfoState);

    auto loaded = makeFilter();
    auto tree = loaded->createStateTree (false);
    // The rest of the tree is a present-day state; the extra "LFO" child alone makes the
    // difference.
    tree.appendChild (lfoState, nullptr);
    applyState (*loaded, tree);

    // Fetched again after loading instead of relying on a pointer taken before it.
    ASSERT_NE (dynamic_cast<WaveGenMod*> (loaded->getModulator (0).get()), nullptr);
    EXPECT_EQ (loaded->freq.getValueObject()->getModScalar (0), 1.0f);
    // Read through the filter's proxy, which must therefore refer to the modulator in place after
    // the load.
    EXPECT_NEAR (loaded->lfoAmp.getPlainValue(), 80.0f, 1e-3f);
}

TEST (AutoFilter, GlidesUpFromZeroOverFiftyMillisecondsAfterItsFirstPrepare)
{
    SharedRate rate { 44100.0 };
    auto filter = makeFilter();
    ProcessorRig rig { *filter, 44100.0, 512 };

    rig.renderSamples (512);
    EXPECT_TRUE (filter->band.frequency.isSmoothing());
    // 50 ms at 44.1 kHz are 2205 samples. After one block of 512 the linear ramp has covered 23.2
    // %, about 1858 Hz of 8000.1, and the same share of the Q's target of 1.
    EXPECT_NEAR (filter->band.frequency.getCurrentValue(), 8000.1f * 512.0f / 2205.0f, 1.0f);
    EXPECT_NEAR (filter->band.q.getCurrentValue(), 512.0f / 2205.0f, 1e-3f);

    // Five blocks make 2560 samples, past the 2205 of the glide; four would stop at 2048, still
    // gliding.
    rig.renderSamples (4 * 512);
    EXPECT_FALSE (filter->band.frequency.isSmoothing());
    EXPECT_NEAR (filter->band.frequency.getCurrentValue(), 8000.1f, 0.5f);
    // The gain is smoothed as a linear factor, so 0 dB settles at 1.
    EXPECT_NEAR (filter->band.gain.getCurrentValue(), 1.0f, 1e-6f);
}
