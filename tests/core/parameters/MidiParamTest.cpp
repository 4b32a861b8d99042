/*
 * Pins down how a MidiParam and its ParameterValueObject treat ranges, quantisation, modulation,
 * saved state and links, and what hosts and listeners hear. The host's 0 to 1 proportion and the
 * plain value that sounds are checked apart, since inversion and modulation make them differ.
 * Changes made on another thread reach listeners only from the message thread, so those tests make
 * a change, check that nothing was heard yet, then call runMessages or deliverWaitingChanges. The
 * threaded tests race reads or moves against edits of ranges, links and lifetimes, and stop their
 * thread through an atomic flag before joining it.
 */
#include "core/parameters/ParameterTestProcessor.h"
#include "core/shared/ProgramConstants.h"
#include "support/StandInService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

namespace tarnwick
{
namespace
{

using test::runMessages;

// The range has no step and no skew, so proportion and plain value are linear until a test changes
// that.
MidiParam makeParam (const juce::String& name, float start, float end)
{
    return MidiParam (name, juce::NormalisableRange<float> (start, end));
}

TEST (MidiParam, HostAutomationIsSnappedIntoTheCurrentRange)
{
    MidiParam param ("Steps", juce::NormalisableRange<float> (0.0f, 10.0f, 1.0f));
    param.setCurrentRange (2.0f, 8.0f);
    // 0.05 of the full range is 0.5, below the current minimum, so the value lands on 2.
    param.setValue (0.05f);

    EXPECT_EQ (param.getPlainValue(), 2.0f);
    // The proportion is measured on the full range, 2 / 10 = 0.2. Measured on the current range of
    // 2 to 8 it would be 0.
    EXPECT_FLOAT_EQ (param.getValue(), 0.2f);
}

TEST (MidiParam, AnInvertedParameterShowsTheHostTheMirroredValue)
{
    MidiParam param ("Depth", juce::NormalisableRange<float> (0.0f, 100.0f));
    param.setDefaultValue (0.25f, true);
    param.setInverted (true);
    // The host sends 0.2 and the value object holds the mirror, 1 - 0.2 = 0.8, which is 80 on the
    // range of 0 to 100.
    param.setValue (0.2f);

    EXPECT_FLOAT_EQ (param.getValue(), 0.2f);
    EXPECT_FLOAT_EQ (param.getValueObject()->getHostValue(), 0.8f);
    EXPECT_NEAR (param.getPlainValue(), 80.0f, 1e-4f);
    // The default was given as 0.25 before the inversion and is mirrored with it: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ (param.getDefaultValue(), 0.75f);

    // The offset is added on the sounding side, after the mirroring: 0.8 + 0.1 = 0.9, so 90. Added
    // to the host's 0.2 it would have given 70.
    param.setModulationOffset (0.1f);
    EXPECT_FLOAT_EQ (param.getValue(), 0.2f) << "modulation moves the sound, not the host's value";
    EXPECT_NEAR (param.getPlainValue(), 90.0f, 1e-4f);
}

TEST (MidiParam, WholeValuesSurviveTheRoundTripThroughTheHostRange)
{
    // Pitch quantisation and whole-number parameters truncate; a float round trip must not lose a step.
    MidiParam pitch ("Pitch", juce::NormalisableRange<float> (0.0f, 1.0f));
    pitch.setModeRange (ParameterValueObject::pitchQuantisedMode, { 0.0f, 24.0f }, 0,
                        ParameterValueObject::allSemitonesMask);
    pitch.setPitchQuantisation (ParameterValueObject::allSemitonesMask);

    MidiParam whole ("Voices", juce::NormalisableRange<float> (0.0f, 24.0f));
    whole.setIntegerValues (true);

    // Each k is stored as a proportion and scaled back. A result a hair below k would be cut to k
    // - 1, so the comparison is exact and covers every step.
    for (int k = 0; k <= 24; ++k)
    {
        pitch.setPlainValue ((float) k);
        whole.setPlainValue ((float) k);
        EXPECT_EQ (pitch.getPlainValue(), (float) k);
        EXPECT_EQ (whole.getPlainValue(), (float) k);
    }

    MidiParam choice ("Mode", juce::NormalisableRange<float> (0.0f, 4.0f));
    choice.setIntegerValues (true);
    // This is 2.7 in plain terms. It has to become 2, because whole-number parameters cut the
    // fraction off; rounding would give 3.
    choice.setValue (2.7f / 4.0f);
    EXPECT_EQ (choice.getPlainValue(), 2.0f);
}

TEST (MidiParam, MajorScaleQuantisationThroughTheParameter)
{
    MidiParam pitch ("Pitch", juce::NormalisableRange<float> (0.0f, 1.0f));
    // As a mask, 2741 has bits 0, 2, 4, 5, 7, 9 and 11 set: the semitones of a major scale counted
    // from its root.
    pitch.setPitchQuantisation (2741);

    // The results fit cutting to a whole semitone first. 1.5 becomes 1, which is not in the scale,
    // and moves up to 2; 4.9 becomes 4 and stays, although 5 is nearer; 6.2 becomes 6 and moves up
    // to 7.
    for (auto [in, out] : { std::pair { 1.5f, 2.0f }, { 4.9f, 4.0f }, { 6.2f, 7.0f } })
    {
        pitch.setPlainValue (in);
        EXPECT_EQ (pitch.getPlainValue(), out) << in;
    }
}

TEST (MidiParam, ModulatorsMoveTheSoundWhileTheHostValueStays)
{
    auto param = makeParam ("Cutoff", 0.0f, 100.0f);
    param.setPlainValue (50.0f);

    auto& vo = *param.getValueObject();
    vo.setModScalar (0, 0.5f);
    vo.setModScalar (1, 1.0f);
    const float outputs[] = { 0.8f, -0.2f };

    float offset = 0.0f;

    // Sums depth times output: 0.5 * 0.8 + 1.0 * -0.2 = 0.2. On a range of 100 that lifts the
    // sound from 50 to 70, while the host still reads 0.5.
    for (int j = 0; j < 2; ++j)
        offset += vo.getModScalar (j) * outputs[j];

    param.setModulationOffset (offset);
    EXPECT_NEAR (param.getPlainValue(), 70.0f, 0.01f);
    EXPECT_FLOAT_EQ (param.getValue(), 0.5f);
    EXPECT_TRUE (param.isModulated());

    param.setPlainValue (90.0f);
    // 0.9 + 0.3 = 1.2 lies past the end of the range, so the plain value stops at 100.
    param.setModulationOffset (0.3f);
    EXPECT_EQ (param.getPlainValue(), 100.0f) << "the sum stops at the top of the range";

    // A modulator gone wrong, whose output is no number, moves nothing, even on a scale-quantised pitch.
    auto tune = makeParam ("Tune", -24.0f, 24.0f);
    tune.setModeRange (ParameterValueObject::pitchQuantisedMode, { -24.0f, 24.0f }, 0, 2741);
    tune.setPlainValue (4.0f);

    for (const float wrong : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        // A good offset goes in first, so the test can tell dropping the offset from keeping the
        // last good one. Kept, 0.1 of 48 semitones would add 4.8 and the pitch would no longer be
        // 4.
        tune.setModulationOffset (0.1f);
        tune.setModulationOffset (wrong);
        EXPECT_EQ (tune.getPlainValue(), 4.0f) << wrong;
    }
}

TEST (MidiParam, ChangingRangeOrSkewKeepsTheValueThatIsHeardAndSaved)
{
    // A gain set up as the processors do: 0 dB must be both what plays and what is saved.
    MidiParam gain ("Gain", juce::NormalisableRange<float> (0.0f, 1.0f));
    gain.setUnits ("dB");
    gain.setCurrentRange (-100.0f, 24.0f);
    gain.setSkewForCentre (0.0f);
    // The default counts along the unskewed range: -100 + 124 * 100 / 124 = 0 dB. The skew has put
    // 0 dB at the centre, so the proportion read back is 0.5 and not 0.806.
    gain.setDefaultValue (100.0f / 124.0f, true);

    EXPECT_NEAR (gain.getPlainValue(), 0.0f, 1e-4f);
    EXPECT_NEAR (gain.getValue(), 0.5f, 1e-4f);

    juce::ValueTree state ("state");
    gain.saveState (state);
    // The state holds the plain value in dB, not the proportion, which would be 0.5 here.
    EXPECT_NEAR ((double) state.getChildWithName ("Gain")["value"], 0.0, 1e-3);

    auto level = makeParam ("Level", 0.0f, 1.0f);
    level.setPlainValue (0.5f);
    // The plain 0.5 is kept, so its proportion has to move, from 0.5 on the old range to 0.05 on
    // the new one.
    level.setRange (0.0f, 10.0f);
    EXPECT_NEAR (level.getPlainValue(), 0.5f, 1e-5f);
    level.setSkewFactor (0.3);
    EXPECT_NEAR (level.getPlainValue(), 0.5f, 1e-5f);
    // getText is given a proportion, so the text is right only if it converts through the same
    // skewed range as getValue.
    EXPECT_NEAR (level.getText (level.getValue(), 8).getFloatValue(), 0.5f, 1e-4f);
}

TEST (MidiParam, StateRoundTripKeepsRangesModesUnitsValueAndEveryDepth)
{
    // Both parameters get the same setup, so what sets them apart before the load is only what the
    // state has to bring back.
    const auto configure = [] (MidiParam& p)
    {
        p.setModeRange (ParameterValueObject::pitchQuantisedMode, { -24.0f, 24.0f }, 0, 2741);
        p.setUnits ("st");
    };

    auto saved = makeParam ("Tune", -24.0f, 24.0f);
    configure (saved);
    // Set before the pitch mode is switched on, so it narrows the unquantised range. After
    // setPitchQuantisation the value object's setCurrentRange narrows the pitch range instead. The
    // two are saved apart and must come back apart: -12 for one, -5 to 7 for the other.
    saved.setCurrentRange (-12.0f, 12.0f);
    saved.setPitchQuantisation (2741);
    saved.getValueObject()->setCurrentRange (-5.0f, 7.0f); // pitch sub-range
    saved.setPlainValue (4.0f);
    saved.getValueObject()->setModScalar (2, 0.5f);
    saved.getValueObject()->setModScalar (9, -0.75f); // a tenth modulator

    juce::ValueTree state ("state");
    saved.saveState (state);
    const auto child = state.getChildWithName ("Tune");
    ASSERT_TRUE (child.isValid());
    // Setting index 9 makes the list ten long, indexes 0 to 9, with the unset depths in between
    // written as well.
    EXPECT_EQ (child["mod_scalars"].size(), 10);
    EXPECT_TRUE (child.getChildWithName ("Automator").isValid());

    auto loaded = makeParam ("Tune", -24.0f, 24.0f);
    configure (loaded);
    // Loading has to set depths beyond the saved ten back to 0, or a routing from before the load
    // would go on modulating.
    loaded.getValueObject()->setModScalar (11, 1.0f); // a routing the saved state does not have
    loaded.loadState (state);

    const auto& vo = *loaded.getValueObject();
    EXPECT_EQ (vo.getScaleMask(), 2741);
    EXPECT_EQ (vo.getCurrentRange().start, -5.0f);
    EXPECT_EQ (vo.getCurrentRange().end, 7.0f);
    EXPECT_EQ (vo.getUnquantisedSettings().currentRange.start, -12.0f);
    EXPECT_EQ (vo.getUnquantisedSettings().units, "st");
    EXPECT_EQ (loaded.getPlainValue(), 4.0f);
    EXPECT_EQ (vo.getModScalar (2), 0.5f);
    EXPECT_EQ (vo.getModScalar (9), -0.75f);
    EXPECT_EQ (vo.getModScalar (11), 0.0f);
}

TEST (MidiParam, SavingAgainDropsRangeBoundsThatAreBackAtTheFullRange)
{
    auto param = makeParam ("Rate", 0.0f, 10.0f);
    juce::ValueTree state ("state");

    param.setCurrentRange (2.0f, 8.0f);
    param.saveState (state);
    EXPECT_TRUE (state.getChildWithName ("Rate").hasProperty ("UnQ_Prop_CurrentRange_min"));

    param.getValueObject()->resetCurrentRange();
    // Saves into the same tree, where the node from the first save still has the bounds. Leaving
    // them unwritten is not enough; they have to be removed.
    param.saveState (state);
    EXPECT_FALSE (state.getChildWithName ("Rate").hasProperty ("UnQ_Prop_CurrentRange_min"));
    EXPECT_FALSE (state.getChildWithName ("Rate").hasProperty ("UnQ_Prop_CurrentRange_max"));
    EXPECT_EQ (state.getChildWithName ("Rate")["mod_scalars"].size(), 8) << "eight depths, as older versions read";
}

TEST (MidiParam, StoredNumbersThatMakeNoSenseAreIgnored)
{
    struct Case
    {
        const char* key;
        juce::var value;
    };

    // Each case spoils one stored property. Finite but absurd numbers count as much as NaN and
    // infinity, and one entry is text where a number belongs.
    const Case cases[] = {
        { "value", std::numeric_limits<double>::quiet_NaN() },
        { "value", std::numeric_limits<double>::infinity() },
        { "value", 1.0e30 },
        { "Pitch_Prop_CurrentRange_min", -1.0e30 },
        { "Pitch_Prop_CurrentRange_max", std::numeric_limits<double>::quiet_NaN() },
        { "UnQ_Prop_CurrentRange_min", 50.0 }, // above the stored max
        { "pitch_QIndex", "garbage" },
        { "QIndex", 1.0e12 },
    };

    for (const auto& c : cases)
    {
        auto param = makeParam ("Tune", -24.0f, 24.0f);
        param.setModeRange (ParameterValueObject::pitchQuantisedMode, { -24.0f, 24.0f }, 0, 2741);
        param.setPlainValue (3.0f);

        juce::ValueTree state ("state");
        // Starts from a state the parameter wrote itself, so the rest of the tree is well formed
        // apart from the entries changed below.
        param.saveState (state);
        auto child = state.getChildWithName ("Tune");
        child.setProperty ("pitch_QIndex", 2741, nullptr);
        // A bad depth must not cost its neighbours: the 0.5 in front is still loaded, and the NaN
        // becomes 0.
        child.setProperty ("mod_scalars", juce::Array<juce::var> { 0.5, std::numeric_limits<double>::quiet_NaN() },
                           nullptr);
        // Comes last so that it overrides what was set above, as in the case that puts text into
        // pitch_QIndex.
        child.setProperty (c.key, c.value, nullptr);

        param.loadState (state);

        const auto plain = param.getPlainValue();
        EXPECT_TRUE (std::isfinite (plain)) << c.key;
        EXPECT_GE (plain, param.getRange().start) << c.key;
        EXPECT_LE (plain, param.getRange().end) << c.key;
        // A minimum at or above the maximum would leave conversions with nothing to divide by, so
        // the order is checked for the current and the unquantised range.
        EXPECT_LT (param.getCurrentRange().start, param.getCurrentRange().end) << c.key;
        const auto unquantised = param.getValueObject()->getUnquantisedSettings().currentRange;
        EXPECT_LT (unquantised.start, unquantised.end) << c.key;
        EXPECT_EQ (param.getValueObject()->getModScalar (0), 0.5f) << c.key;
        EXPECT_EQ (param.getValueObject()->getModScalar (1), 0.0f) << c.key;
    }
}

// The filters' frequencies are mapped along the mel scale, with 800 Hz at the centre of the knob; a plain
// 20 Hz to 20 kHz range would put about 10 kHz there.
bool keepsMelMapping (const juce::NormalisableRange<float>& range)
{
    // Checks both directions, since a mapped range converts each way on its own and a change could
    // keep one and lose the other.
    return std::abs (range.convertFrom0to1 (0.5f) - 800.0f) < 5.0f
           && std::abs (range.convertTo0to1 (800.0f) - 0.5f) < 0.005f;
}

TEST (MidiParam, AMappedRangeKeepsItsMappingThroughEveryChangeOfRange)
{
    // Built once by calling the lambda on the spot. The state holds the narrowed bounds, and the
    // "loaded" change below applies it to a parameter that still has the full range.
    const auto narrowedState = []
    {
        MidiParam saved ("Freq", spectrumMelRange);
        saved.setCurrentRange (100.0f, 10000.0f);
        juce::ValueTree state ("state");
        saved.saveState (state);
        return state;
    }();

    const std::pair<const char*, std::function<void (MidiParam&)>> changes[] = {
        { "as built", [] (MidiParam&) {} },
        { "narrowed", [] (MidiParam& p) { p.setCurrentRange (100.0f, 10000.0f); } },
        { "ranged again", [] (MidiParam& p) { p.setRange (20.0f, 20000.0f); } },
        { "reset",
          [] (MidiParam& p)
          {
              p.setCurrentRange (100.0f, 10000.0f);
              p.getValueObject()->resetCurrentRange();
          } },
        { "loaded", [&] (MidiParam& p) { p.loadState (narrowedState); } },
        { "copied to a voice",
          [] (MidiParam& p)
          {
              // The source is narrowed to bounds of its own, so the copy really alters the
              // target's range while the curve has to survive.
              MidiParam source ("Freq", spectrumMelRange);
              source.setCurrentRange (200.0f, 5000.0f);
              p.getValueObject()->copyModeSettingsFrom (*source.getValueObject());
          } },
    };

    for (const auto& [what, change] : changes)
    {
        // Each change starts from a fresh parameter, so no case leans on the one before.
        MidiParam param ("Freq", spectrumMelRange);
        change (param);

        EXPECT_TRUE (keepsMelMapping (param.getRange())) << what;
        // Narrowing moves the bounds but not the curve: with bounds of 100 and 10000, the
        // proportion 0.5 still means about 800 Hz.
        EXPECT_TRUE (keepsMelMapping (param.getCurrentRange())) << what;
        EXPECT_TRUE (keepsMelMapping (param.getNormalisableRange())) << what;

        param.setValue (0.5f);
        EXPECT_NEAR (param.getPlainValue(), 800.0f, 5.0f) << what;
    }
}

TEST (MidiParam, RangesChangedWhileTheAudioThreadConvertsThroughThemAreSeenWhole)
{
    // A state load narrows and widens the range, and the synth copies its settings to the voices, while host
    // automation converts through the range on the audio thread.
    MidiParam param ("Freq", spectrumMelRange);
    MidiParam source ("Freq", spectrumMelRange);
    auto& vo = *param.getValueObject();
    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 }, reads { 0 };

    std::thread audio (
        [&]
        {
            // Goes on until at least 1000 reads are done, even when the edits finish first, so a
            // count of 0 torn reads cannot come from a thread that hardly ran.
            for (int i = 0; ! done || reads < 1000; ++i, ++reads)
            {
                param.setValue ((float) (i % 101) / 100.0f);
                const auto current = param.getCurrentRange();
                // Only two pairs of bounds are ever set: 20 to 20000 and 100 to 10000. A mixture
                // such as 100 to 20000 means the range was read in the middle of a change.
                const bool whole =
                    (juce::exactlyEqual (current.start, 20.0f) && juce::exactlyEqual (current.end, 20000.0f))
                    || (juce::exactlyEqual (current.start, 100.0f) && juce::exactlyEqual (current.end, 10000.0f));

                if (! whole || ! keepsMelMapping (current) || ! std::isfinite (param.getPlainValue()))
                    ++torn;
            }
        });

    for (int i = 0; i < 20000; ++i)
    {
        // Rounds go by threes: 0 copies the source's full range, 1 narrows to 100 to 10000, and 2
        // widens to 20 to 20000 again.
        if (i % 3 == 0)
            vo.copyModeSettingsFrom (*source.getValueObject());
        else
            vo.setModeCurrentRange (ParameterValueObject::unquantisedMode, i % 3 == 1 ? 100.0f : 20.0f,
                                    i % 3 == 1 ? 10000.0f : 20000.0f);
    }

    done = true;
    audio.join();
    EXPECT_EQ (torn.load(), 0) << "of " << reads.load() << " reads";
}

TEST (MidiParam, MixAndPanKeepTheirOwnRangesWhateverWasStored)
{
    auto mix = makeParam ("Master FX Mix", 0.0f, 1.0f);
    mix.setUnits ("%");
    // Gives the beat mode a range, so the stored QIndex has a mode it could switch to if the load
    // did not ignore it.
    mix.setModeRange (ParameterValueObject::beatQuantisedMode, { 0.25f, 4.0f }, 0, 1);

    auto pan = makeParam ("pan", 0.0f, 1.0f);

    juce::ValueTree state ("state");
    state.appendChild (juce::ValueTree ("MasterFXMix", { { "value", 40.0 }, { "QIndex", 3 }, { "units", "%" } }),
                       nullptr);
    state.appendChild (juce::ValueTree ("pan", { { "value", -50.0 } }), nullptr);

    mix.loadState (state);
    pan.loadState (state);

    // Built as 0 to 1, the mix reports 0 to 100 after the load, and the stored 40 is read on that
    // scale instead of being cut to 1.
    EXPECT_EQ (mix.getRange().start, 0.0f);
    EXPECT_EQ (mix.getRange().end, 100.0f);
    EXPECT_EQ (mix.getCurrentRange().end, 100.0f);
    EXPECT_FALSE (mix.isQuantised()) << "a stored beat mode is ignored";
    EXPECT_NEAR (mix.getPlainValue(), 40.0f, 1e-3f);

    // The pan is built as 0 to 1 too, but runs from -100 to 100 here, so the stored -50 is a valid
    // value.
    EXPECT_EQ (pan.getRange().start, -100.0f);
    EXPECT_NEAR (pan.getPlainValue(), -50.0f, 1e-3f);
}

TEST (MidiParam, WithoutAStoredValueTheDefaultIsRestored)
{
    MidiParam param ("Freq", juce::NormalisableRange<float> (20.0f, 20000.0f));
    param.setDefaultValue (0.5f, true);
    param.setSkewFactor (0.25);
    param.setPlainValue (20000.0f);

    // The tree has no node for this parameter, which is what sends the load to the default.
    param.loadState (juce::ValueTree ("state"));
    // 0.5 counts along the unskewed range, giving 10010. Sent through the skew of 0.25 as a knob
    // position, it would be about 1269.
    EXPECT_NEAR (param.getPlainValue(), 20.0f + 19980.0f * 0.5f, 0.5f) << "the default proportion, through the skew";

    param.isMeta = true;
    param.setPlainValue (300.0f);
    param.loadState (juce::ValueTree ("state"));
    EXPECT_NEAR (param.getPlainValue(), 300.0f, 0.01f) << "meta parameters are left alone";
}

TEST (MidiParam, TogglesFlipOnEachPressAndGatesHoldWhileAMappingIsDown)
{
    auto toggle = makeParam ("On", 0.0f, 1.0f);
    toggle.buttonMode = MidiParam::toggleButton;

    // Any value above 0 is a press: 0.7 switches on here and 0.3 switches off below, so there is
    // no threshold at the middle.
    toggle.handleMidiValue (0.7f, 0.0);
    EXPECT_EQ (toggle.getPlainValue(), 1.0f);
    toggle.handleMidiValue (0.0f, 0.0);
    EXPECT_EQ (toggle.getPlainValue(), 1.0f) << "a release does nothing";
    toggle.handleMidiValue (0.3f, 0.0);
    EXPECT_EQ (toggle.getPlainValue(), 0.0f);
    // A press opens and closes its gesture within the one call. Left open, it would tell the host
    // that the control is still being touched.
    EXPECT_FALSE (toggle.isGestureInProgress());

    auto gate = makeParam ("Gate", 0.0f, 1.0f);
    gate.buttonMode = MidiParam::gateButton;
    gate.addMapping (MidiMapEntry (juce::MidiMessage::controllerEvent (1, 64, 127), juce::String()));
    gate.addMapping (MidiMapEntry (juce::MidiMessage::noteOn (1, 60, 1.0f), juce::String()));

    juce::MidiBuffer pressed;
    pressed.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    // The press goes through processMidi, not handleMidiValue, so that the mapped note is known to
    // be down when the zero arrives below.
    gate.processMidi (pressed, {}, -1.0f);
    EXPECT_EQ (gate.getPlainValue(), 1.0f);

    gate.handleMidiValue (0.0f, 0.0);
    EXPECT_EQ (gate.getPlainValue(), 1.0f) << "held while the note is down";
}

TEST (MidiParam, PerNoteModulationRidesOnTheHostValueAndRampsBack)
{
    auto param = makeParam ("Bright", 0.0f, 1.0f);
    param.setPlainValue (0.5f);

    param.applyParamMod (-0.3f);
    // The offset comes to half the amount here, -0.15 for -0.3, so the sound goes from 0.5 to
    // 0.35.
    EXPECT_FLOAT_EQ (param.getParamModOffset(), -0.15f);
    EXPECT_NEAR (param.getPlainValue(), 0.35f, 1e-6f);
    EXPECT_TRUE (param.isParamModActive());

    // The sound is back at 0.5 right away, but the modulation counts as active until
    // advanceParamMod has run the ramp out.
    param.releaseParamMod (true);
    EXPECT_NEAR (param.getPlainValue(), 0.5f, 1e-6f);

    param.advanceParamMod (1);
    EXPECT_FALSE (param.isParamModActive()) << "the release ramp has run out";
    EXPECT_NEAR (param.getPlainValue(), 0.5f, 1e-6f);

    // With no modulation active, the first amount applies at once and gives an offset of 0.1. The
    // second starts a ramp, so the offset stays at 0.1 until time is advanced.
    param.applyParamMod (0.2f);
    param.applyParamMod (0.4f); // a second amount ramps
    EXPECT_FLOAT_EQ (param.getParamModOffset(), 0.1f);
    // A step long enough to finish the ramp: the offset arrives at 0.2 and the sound at 0.5 + 0.2
    // = 0.7.
    param.advanceParamMod (48000);
    EXPECT_FLOAT_EQ (param.getParamModOffset(), 0.2f);
    EXPECT_NEAR (param.getPlainValue(), 0.7f, 1e-6f);

    // Unlike a release, clearing leaves no ramp behind and sets the depth to 0 as well.
    param.clearParamMod();
    EXPECT_FALSE (param.isParamModActive());
    EXPECT_EQ (param.perNoteDepth, 0.0f);
    EXPECT_NEAR (param.getPlainValue(), 0.5f, 1e-6f);
}

TEST (MidiParam, LinkedParametersShareOneValue)
{
    auto source = makeParam ("Rate", 0.0f, 10.0f);
    source.textPrefix = "1/";
    source.saveMode = MidiParam::savedForHostOnly;

    // Linking takes over more than the value: identifier, shown name, prefix and save mode come
    // from the source too.
    MidiParam proxy ("", &source);
    EXPECT_EQ (proxy.getIdentifier().toString(), "Rate");
    EXPECT_EQ (proxy.getName (100), "Rate");
    EXPECT_EQ (proxy.textPrefix, "1/");
    EXPECT_EQ (proxy.saveMode.load(), MidiParam::savedForHostOnly);

    proxy.setPlainValue (4.0f);
    EXPECT_EQ (source.getPlainValue(), 4.0f);

    // Linking to nothing gives the proxy a value of its own, so the 0.5 set next leaves the source
    // at 4. The borrowed name goes as well.
    proxy.linkTo (nullptr, false);
    proxy.setPlainValue (0.5f);
    EXPECT_EQ (source.getPlainValue(), 4.0f);
    EXPECT_TRUE (proxy.getName (100).isEmpty());
}

TEST (MidiParam, AValueObjectLetGoByRelinkingOutlivesTheAudioThreadsReads)
{
    auto source = std::make_unique<MidiParam> ("Rate", juce::NormalisableRange<float> (0.0f, 1.0f));
    MidiParam proxy ("Proxy", source.get());
    // A weak reference does not keep the object alive, so it shows whether something else still
    // does.
    juce::WeakReference<ParameterValueObject> shared (proxy.getValueObject());

    std::atomic<bool> done { false };
    std::thread audio (
        [&]
        {
            float sum = 0.0f;

            // Fetches the value object anew on every pass, so a read can fall just before or just
            // after the relinking below.
            while (! done)
                sum += proxy.getPlainValue() + proxy.getValueObject()->getModScalar (0);

            (void) sum;
        });

    // With the source gone, the proxy is still linked to the shared object. linkTo then lets go of
    // it while the audio thread may be in the middle of a read.
    source.reset();
    proxy.linkTo (nullptr, false);

    // Checked while the audio thread is still running; after the join there would be no reader
    // left to protect.
    EXPECT_NE (shared.get(), nullptr) << "still alive for a block that may be reading it";
    done = true;
    audio.join();
}

TEST (MidiParam, TheHostHearsOfChangesOnlyFromTheMessageThread)
{
    test::ParameterTestProcessor processor;
    auto& param = processor.add (new MidiParam ("Cutoff", juce::NormalisableRange<float> (0.0f, 1.0f)));
    test::HostEar ear;
    param.addListener (&ear);

    std::thread audio (
        [&]
        {
            param.handleMidiValue (0.25f, 0.0);
            param.handleMidiValue (0.75f, 0.0);
        });
    // The thread is joined before the ear is read, since the gestures were written on that thread.
    audio.join();

    EXPECT_EQ (ear.gestures, (std::vector<bool> { true, false, true, false })) << "gestures go straight to the host";
    // No message has run yet, so the values are still waiting although the gestures have already
    // arrived.
    EXPECT_TRUE (ear.values.empty());

    runMessages();
    ASSERT_EQ (ear.values.size(), 1u) << "changes before the message arrived ride along";
    EXPECT_FLOAT_EQ (ear.values[0], 0.75f);
    EXPECT_TRUE (ear.onMessageThread);
    // The ear is declared after the processor and so destroyed before it. It has to be taken off
    // while the parameter still exists.
    param.removeListener (&ear);
}

TEST (MidiParam, TheHostSeesAProxyOfAModulatedParameterMoveWithIt)
{
    test::ParameterTestProcessor processor;
    auto& source = processor.add (new MidiParam ("Cutoff", juce::NormalisableRange<float> (0.0f, 1.0f)));
    auto& proxy = processor.add (new MidiParam ("Wheel", &source));
    source.getValueObject()->setModScalar (0, 0.5f); // an LFO drives the cutoff
    test::HostEar sourceEar, proxyEar;
    source.addListener (&sourceEar);
    proxy.addListener (&proxyEar);

    // Runs the work on another thread and waits for its end, so each step is complete before the
    // host's side is checked.
    const auto onAudioThread = [] (auto&& work)
    {
        std::thread audio (work);
        audio.join();
    };
    // Waits for the last value heard to be exactly the one expected, since it arrives by message
    // some time after the change.
    const auto heard = [] (const test::HostEar& ear, float value)
    { return waitUntil ([&] { return ! ear.values.empty() && juce::exactlyEqual (ear.values.back(), value); }); };

    // The editor turns the source: the host hears both.
    source.setNormalisedValue (0.3f, true, 0.0);
    EXPECT_TRUE (heard (sourceEar, 0.3f));
    EXPECT_TRUE (heard (proxyEar, 0.3f));

    // MIDI learn moves the proxy on the audio thread: the host hears the source move too.
    onAudioThread ([&] { proxy.handleMidiValue (0.8f, 0.0); });
    EXPECT_TRUE (heard (sourceEar, 0.8f));
    EXPECT_TRUE (heard (proxyEar, 0.8f));

    // The host's own automation of the source is told to the proxy, once, from the message thread; the host
    // sending the proxy the same value and the LFO moving the sound tell it nothing.
    const auto sourceCount = sourceEar.values.size(), proxyCount = proxyEar.values.size() + 1;
    onAudioThread (
        [&]
        {
            // The host set this value itself, so the source's listener hears nothing back. The
            // proxy shares the value and has to be reported, which is the one extra call counted
            // above.
            source.setValue (0.6f);
            proxy.setValue (0.6f);

            // The offsets rise to 50 / 200 = 0.25 and move the sound only. If one of them were
            // reported, the counts below would be too high.
            for (int block = 1; block <= 50; ++block)
                source.setModulationOffset ((float) block / 200.0f);
        });
    runMessages (100);
    EXPECT_FLOAT_EQ (proxy.getValue(), 0.6f);
    EXPECT_EQ (sourceEar.values.size(), sourceCount);
    ASSERT_EQ (proxyEar.values.size(), proxyCount);
    EXPECT_FLOAT_EQ (proxyEar.values.back(), 0.6f);
    EXPECT_TRUE (sourceEar.onMessageThread && proxyEar.onMessageThread);

    source.removeListener (&sourceEar);
    proxy.removeListener (&proxyEar);
}

TEST (MidiParam, TheHostHandingBackWhatItWasToldDoesNotUndoANewerValue)
{
    // A VST 3 host passes what the editor side told it on to the processor in its next block. Here the host
    // was told 0.2, and a state applied on the load thread moved the value to 0.7 before that block.
    test::ParameterTestProcessor processor;
    auto& param = processor.add (new MidiParam ("Release", juce::NormalisableRange<float> (0.0f, 1.0f)));
    test::HostEar ear;
    param.addListener (&ear);

    param.setNormalisedValue (0.2f, true, 0.0);
    runMessages();
    ASSERT_FALSE (ear.values.empty());
    // Keeps the exact float the host heard, so that handing it back is a true echo.
    const float told = ear.values.back();
    ASSERT_FLOAT_EQ (told, 0.2f);

    std::thread load ([&] { param.setNormalisedValue (0.7f, true, 0.0); });
    // Joined without running messages: the host still knows only 0.2 while the parameter stands at
    // 0.7.
    load.join();
    param.setValue (told);
    EXPECT_FLOAT_EQ (param.getValue(), 0.7f) << "the echo of the old value undid the newer one";

    // Any other value from the host meanwhile is the host's own, and lands.
    param.setValue (0.4f);
    EXPECT_FLOAT_EQ (param.getValue(), 0.4f);

    // Once the host has heard the newer value, what it sends is its own again, the old value too.
    std::thread again ([&] { param.setNormalisedValue (0.7f, true, 0.0); });
    again.join();
    runMessages();
    EXPECT_FLOAT_EQ (ear.values.back(), 0.7f);
    param.setValue (told);
    EXPECT_FLOAT_EQ (param.getValue(), told);

    param.removeListener (&ear);
}

TEST (MidiParam, GesturesCanGoThroughTheMessageThread)
{
    test::ParameterTestProcessor processor;
    auto& param = processor.add (new MidiParam ("Cutoff", juce::NormalisableRange<float> (0.0f, 1.0f)));
    test::HostEar ear;
    param.addListener (&ear);

    // The flag is static and so shared by all parameters. It has to be set back below, or later
    // tests would run with delayed gestures.
    MidiParam::directHostGestures = false;
    param.beginGesture();
    param.setNormalisedValue (0.4f, true, 0.0);
    param.endGesture();
    EXPECT_TRUE (ear.gestures.empty());

    runMessages (300);
    EXPECT_EQ (ear.gestures, (std::vector<bool> { true, false }));

    // A modulator moving the parameter every block is no user's touch: the gesture still ends.
    param.beginGesture();
    param.setNormalisedValue (0.6f, true, 0.0);
    param.endGesture();

    // The offset changes in each of the forty blocks. If that counted as a touch, the end of the
    // gesture would be put off again and again, and the last false would not arrive.
    for (int block = 0; block < 40; ++block)
    {
        param.setModulationOffset (0.001f * (float) (block + 1));
        runMessages (10);
    }

    MidiParam::directHostGestures = true;
    EXPECT_EQ (ear.gestures, (std::vector<bool> { true, false, true, false }));
    param.removeListener (&ear);
}

TEST (MidiParam, ANotificationForADeletedParameterDoesNothing)
{
    // Only a registered parameter tells a host: each lives in a processor of its own, and one goes with it.
    test::HostEar goneEar, keptEar;
    // Held by pointer so that it can be destroyed in mid-test, between the notification and its
    // delivery.
    auto goneProcessor = std::make_unique<test::ParameterTestProcessor>();
    test::ParameterTestProcessor keptProcessor;
    auto& gone = goneProcessor->add (new MidiParam ("Gone", juce::NormalisableRange<float> (0.0f, 1.0f)));
    auto& kept = keptProcessor.add (new MidiParam ("Kept", juce::NormalisableRange<float> (0.0f, 1.0f)));
    gone.addListener (&goneEar);
    kept.addListener (&keptEar);

    gone.notifyHost();
    kept.notifyHost();
    goneProcessor.reset();
    runMessages();

    EXPECT_TRUE (goneEar.values.empty());
    // Shows that messages were really delivered, so the silence of the other ear is not just an
    // empty queue.
    EXPECT_EQ (keptEar.values.size(), 1u);
    kept.removeListener (&keptEar);
}

TEST (MidiParam, ChangesFromAnotherThreadWaitForTheMessageThreadAndGoWithTheirParameter)
{
    struct Heard : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override
        {
            ++count;
            // Once false it stays false, so a single callback on the wrong thread is still seen at
            // the end.
            onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        }

        int count = 0;
        bool onMessageThread = true;
    };

    const juce::NormalisableRange<float> range (0.0f, 1.0f);
    auto gone = std::make_unique<MidiParam> ("Gone", range);
    MidiParam first ("First", range), last ("Last", range);
    Heard firstHeard, lastHeard;
    first.addChangeListener (&firstHeard);
    last.addChangeListener (&lastHeard);

    const auto modulate = [&] (int blocks)
    {
        std::thread audio (
            [&]
            {
                // The offset differs from block to block, so each call is a real change. The null
                // check is for the later run, when the middle parameter is gone.
                for (int block = 1; block <= blocks; ++block)
                    for (auto* param : { &first, gone.get(), &last })
                        if (param != nullptr)
                            param->setModulationOffset ((float) block / 400.0f);
            });
        audio.join();
    };

    // A hundred blocks of modulation wait as one change each until the message thread sends them.
    modulate (100);
    // The audio thread has finished, yet nothing is heard: the changes wait for the message
    // thread.
    EXPECT_EQ (firstHeard.count + lastHeard.count, 0);

    // The one in the middle of the waiting ones goes with its change; the others are still sent.
    gone.reset();
    MidiParam::deliverWaitingChanges();
    runMessages();
    EXPECT_EQ (firstHeard.count, 1);
    EXPECT_EQ (lastHeard.count, 1);

    // Once sent, the next change waits again, and the message thread's own delivery sends it.
    modulate (3);
    // deliverWaitingChanges is not called here, so the second count can only come from the message
    // thread delivering by itself.
    runMessages (100);
    EXPECT_EQ (firstHeard.count, 2);
    EXPECT_EQ (lastHeard.count, 2);
    EXPECT_TRUE (firstHeard.onMessageThread && lastHeard.onMessageThread);

    // A host that runs audio on the message thread: inside the callback the change waits, and is heard.
    {
        // While this object lives, the current thread counts as being in an audio callback, so
        // even a change made on the message thread is put off. The delivery below comes after its
        // scope has ended.
        const MidiParam::AudioCallbackScope inAudioCallback;
        first.setModulationOffset (0.5f);
    }
    MidiParam::deliverWaitingChanges();
    runMessages();
    EXPECT_EQ (firstHeard.count, 3);

    first.removeChangeListener (&firstHeard);
    last.removeChangeListener (&lastHeard);
}

TEST (MidiParam, AParameterGoneWhileALinkedOneMovesOnAnotherThreadIsNeverLeftWaiting)
{
    // Each move of the shared value on the other thread puts the linked parameter among the waiting changes.
    // One that came back in while the parameter was being destroyed would be sent after it had gone: the
    // address and thread sanitizers report that as a use after free.
    MidiParam source ("Source", juce::NormalisableRange<float> (0.0f, 1.0f));
    std::atomic<bool> stop { false };
    std::atomic<int> moves { 0 };

    std::thread mover (
        [&]
        {
            for (int i = 0; ! stop; ++i, ++moves)
                source.setPlainValue ((float) (i % 100) / 100.0f);
        });

    for (int round = 0; round < 2000; ++round)
    {
        auto linked = std::make_unique<MidiParam> ("Linked", &source);

        // Waits until a move has finished since the link was made, so the two threads really
        // overlap in every round.
        for (const int before = moves; moves == before;)
            std::this_thread::yield();

        MidiParam::deliverWaitingChanges(); // sent, so the next move makes it wait again
        // Destroyed while the mover goes on changing the shared value, which is the moment a late
        // entry could slip in.
        linked.reset();
    }

    stop = true;
    mover.join();
    MidiParam::deliverWaitingChanges();
    runMessages();
    // Each round waits for a move, so the count shows that the mover ran beside the whole loop.
    EXPECT_GT (moves.load(), 2000);
}

TEST (MidiParam, ParameterArraysLinkSkippingEnabledAndReleaseTheRest)
{
    struct Owner : ObjectWithParamArray
    {
        // params holds raw pointers, so the owner deletes what is in it.
        ~Owner() override
        {
            for (auto* p : params)
                delete p;
        }
    };

    // slot is declared last and so destroyed first, before the parameters it is linked to.
    Owner first, second, slot;

    for (auto* name : { "Speed", "Width", "Tone" })
        first.params.add (new MidiParam (name, juce::NormalisableRange<float> (0.0f, 1.0f)));

    for (auto* name : { "Enabled", "Rate", "Depth" })
        second.params.add (new MidiParam (name, juce::NormalisableRange<float> (0.0f, 1.0f)));

    slot.linkParams (&first);
    ASSERT_EQ (slot.getNumParams(), 3);
    EXPECT_EQ (slot.getParam (2)->getName (0), "Tone");

    slot.linkParams (&second);
    // "Enabled" at index 0 is skipped, so the slot's index 0 shows "Rate" from index 1, and its
    // index 1 shows "Depth" from index 2.
    EXPECT_EQ (slot.getParam (0)->getValueObject(), second.getParam (1)->getValueObject());
    EXPECT_EQ (slot.getParam (1)->getName (0), "Depth");
    // Only two parameters were left to link, so the slot's third one gets a value of its own
    // instead of keeping "Tone".
    EXPECT_NE (slot.getParam (2)->getValueObject(), first.getParam (2)->getValueObject())
        << "the parameter after the last linked one no longer shows the previous effect's";
    EXPECT_TRUE (slot.getParam (2)->getName (0).isEmpty());

    Owner fresh;
    EXPECT_EQ (fresh.getOrCreateParam (-1), nullptr);
    // Asking for index 2 also fills the gap below it: index 0 exists afterwards under a numbered
    // name.
    EXPECT_EQ (fresh.getOrCreateParam (2)->getName (0), "Parameter2");
    EXPECT_EQ (fresh.getParam (0)->getName (0), "Parameter0");
    // Unlike getOrCreateParam, these two give null past the end and add nothing.
    EXPECT_EQ (fresh.getParam (3), nullptr);
    EXPECT_EQ (fresh.getParamValueObject (3), nullptr);
}

TEST (MidiParam, TheParameterMenuListsRegisteredNamesInTheirGroups)
{
    test::ParameterTestProcessor processor;
    auto& attack = processor.add (new MidiParam ("Attack", juce::NormalisableRange<float> (0.0f, 1.0f)));
    processor.add (new MidiParam ("Release", juce::NormalisableRange<float> (0.0f, 1.0f)));
    processor.add (new MidiParam ("Cutoff", juce::NormalisableRange<float> (0.0f, 1.0f)));
    processor.addParamGroup (0, 1, "Envelope");
    // The knob is registered nowhere itself. It shares Attack's value, and that is how the menu
    // knows which item to tick.
    MidiParam knob ("Knob", &attack);

    struct Item
    {
        int id;
        juce::String text;
        bool ticked, header;
    };

    std::vector<Item> items;

    const auto menu = createParameterMenu (&processor, &knob);

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.itemID, item.text, item.isTicked, item.isSectionHeader });
    }

    // One header and three parameters. The group starts at index 0, so its header comes before
    // Attack.
    ASSERT_EQ (items.size(), 4u);
    EXPECT_TRUE (items[0].header);
    EXPECT_EQ (items[0].text, "Envelope");
    EXPECT_EQ (items[1].id, 30000);
    EXPECT_TRUE (items[1].ticked);
    EXPECT_EQ (items[2].text, "Release");
    EXPECT_FALSE (items[2].ticked);
    // Item ids are 30000 plus the parameter's index, and headers do not count: Cutoff is at index
    // 2 and gets 30002, although it is the fourth item.
    EXPECT_EQ (items[3].id, 30002);
    // Without a processor there is nothing to list, and the result is an empty menu.
    EXPECT_EQ (createParameterMenu (nullptr, nullptr).getNumItems(), 0);
}

} // namespace
} // namespace tarnwick
