#include "SynthRig.h"

#include "core/hosting/EffectsHost.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/modulation/MetaMod.h"
#include "effects/filters/CompressorProcessor.h"
#include "effects/filters/OsselEQAP.h"
#include "effects/filters/StereoizerProcessor.h"
#include "effects/filters/TalvineAP.h"
#include "effects/time/BitCrusherProcessor.h"
#include "effects/time/ReverbProcessor.h"
#include "support/ApplyState.h"
#include "support/StandInService.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace tarnwick;
using namespace std::chrono_literals;
using P = TarnwickSynthAP;

namespace
{
constexpr double rate = 48000.0;

/** Puts a built-in effect into a slot of the synth, as the rack's menu does, and waits until it runs. */
InternalPlugin* insertEffect (SynthRig& s, int typeId, int slot = 0)
{
    auto* host = s.synth.getEffectsHost();
    const auto* type = findInternalPluginType (typeId);
    // A type that the menus do not list goes in as its own description names it.
    auto description = makeInternalPluginDescription (
        type->listPosition > 0 ? *type : *findInternalPluginType (InternalPluginType::gain));

    if (type->listPosition == 0)
    {
        description.uniqueId = typeId;
        description.name = description.descriptiveName = description.fileOrIdentifier = type->ownName;
    }

    host->getSlot (slot)->setPluginDescription (description, true);
    EXPECT_TRUE (tarnwick::waitUntil ([&] { return host->getPluginInstance (slot) != nullptr && ! host->isSettling(); },
                                      std::chrono::seconds (20)))
        << typeId;
    SynthRig::waitUntilIdle (s.synth);
    return host->getEffect (slot)->getInternalPlugin();
}

/** A chord held for 0.6 s and the tail after it. */
Signal playPhrase (SynthRig& s)
{
    // A restore renders the oscillators' tables anew, off the audio thread: the phrase hears the finished ones.
    for (int v = 0; v < s.synth.getNumVoices(); ++v)
        for (int o = 0; o < AddSynthVoice::numOscillators; ++o)
            if (auto* oscillator = s.voice (v).getOscillator (o))
                oscillator->waitForTables (10000);

    for (int note : { 57, 64, 69 })
        s.rig.noteOn (note);

    // The note-offs come at the start of the tail.
    for (int note : { 57, 64, 69 })
        s.rig.noteOff (note, 1, 0.6s);

    return s.rig.render (2.0s);
}

/** RMS in dB over windows of 50 ms. */
std::vector<double> windowLevels (const Signal& signal)
{
    std::vector<double> levels;

    for (double start = 0.0; start + 0.05 <= signal.getLengthSeconds(); start += 0.05)
        levels.push_back (rmsDb (signal.section (start, 0.05)));

    return levels;
}

/** The largest difference of the windows' levels where the reference is above -70 dB, and where it lies. */
std::pair<double, size_t> largestDifferenceDb (const Signal& reference, const Signal& other)
{
    const auto a = windowLevels (reference), b = windowLevels (other);
    std::pair<double, size_t> largest { 0.0, 0 };

    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (a[i] > -70.0 && std::abs (a[i] - b[i]) > largest.first)
            largest = { std::abs (a[i] - b[i]), i };

    return largest;
}

/** Hands the own state of the effect in a slot of a saved synth state to edit, and stores it back there. */
void editSlotState (juce::ValueTree state, int slot, const std::function<void (juce::ValueTree)>& edit)
{
    auto entry = state.getChildWithName ("effectsChain").getChildWithName ("effect" + juce::String (slot));
    juce::MemoryBlock bytes;
    bytes.loadFromHexString (entry["state"].toString());
    auto own = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
    ASSERT_TRUE (own.isValid());
    edit (own);

    juce::MemoryOutputStream stream;
    own.writeToStream (stream);
    entry.setProperty ("state", juce::String::toHexString (stream.getData(), (int) stream.getDataSize(), 1), nullptr);
}

std::vector<int> listedEffects()
{
    std::vector<int> types;

    for (const auto& type : getInternalPluginTypes())
        if (type.listPosition > 0 && type.madeByFactory)
            types.push_back (type.typeId);

    return types;
}
} // namespace

TEST (SynthSlots, EveryBuiltInEffectSoundsTheSameRestoredInANewInstance)
{
    for (const int type : listedEffects())
    {
        SynthRig saving { rate };
        auto* effect = insertEffect (saving, type);
        ASSERT_NE (effect, nullptr) << type;

        // Two effects sound a little different in every instance by design: the bit crusher's noise is drawn
        // afresh, and the stereoizer (also the bit crusher's, for a spread above 100 %) draws its phase table.
        // Without the noise and the widening they are compared too.
        if (auto* crusher = dynamic_cast<BitCrusherProcessor*> (effect))
        {
            crusher->noiseDb.setValueNotifyingHost (0.0f);
            crusher->spread.setValueNotifyingHost (crusher->spread.convertTo0to1 (100.0f));
        }
        else if (auto* stereoizer = dynamic_cast<StereoizerProcessor*> (effect))
            stereoizer->width.setValueNotifyingHost (0.0f);

        const auto reference = playPhrase (saving);
        const auto state = saving.getState();

        SynthRig restored { rate };
        restored.setState (state);
        ASSERT_NE (restored.synth.getEffectsHost()->getPluginInstance (0), nullptr) << type;
        const auto heard = playPhrase (restored);

        const auto [difference, window] = largestDifferenceDb (reference, heard);
        EXPECT_LT (difference, 0.1) << findInternalPluginType (type)->ownName << ", at " << 50 * window << " ms";
        EXPECT_GT (rmsDb (reference), -40.0) << type;
    }
}

TEST (SynthSlots, EachEffectKeepsWhichOfItsParametersAreActiveThroughThePowerSwitch)
{
    // A filter's Gain is inactive for low-pass, high-pass and band-pass, where the editors show and drag Res or
    // Q instead; the Talvine's Morph is active only with morphing on.
    const int checked[] = { InternalPluginType::autoFilter, InternalPluginType::delay, InternalPluginType::bitCrusher,
                            InternalPluginType::osselEQ, InternalPluginType::talvine };

    for (const int type : checked)
    {
        SynthRig s { rate };
        auto* effect = insertEffect (s, type);
        ASSERT_NE (effect, nullptr) << type;

        if (auto* talvine = dynamic_cast<TalvineAP*> (effect))
            talvine->setMorphEnabled (false);

        if (auto* eq = dynamic_cast<OsselEQAP*> (effect))
        {
            eq->bands[0].type = FilterBand::lowPass;
            eq->updateBandRanges (0);
        }

        ProcessorRig::dispatchPendingMessages();

        std::vector<bool> before;

        for (auto* param : effect->getParams())
            before.push_back (param != nullptr && param->isActive());

        ASSERT_NE (std::count (before.begin(), before.end(), false), 0) << type << ": nothing to keep";

        auto& slot = s.synth.getEffectsHost()->getSlot (0)->getEffect();

        for (const float power : { 0.0f, 1.0f, 0.0f, 1.0f })
        {
            slot.enabledParam.setValueNotifyingHost (power);
            effect->sendChangeMessage();
            slot.sendChangeMessage();
            ProcessorRig::runMessageLoop (30ms);
            s.rig.render (0.05s);
        }

        for (int i = 0; i < effect->getNumParams(); ++i)
        {
            if (auto* param = effect->getParam (i))
            {
                EXPECT_EQ (param->isActive(), before[(size_t) i]) << effect->getName() << ", " << param->getName (30);
            }
        }
    }
}

TEST (SynthSlots, TheTalvineFollowsAModulatedMorph)
{
    SynthRig s { rate };
    auto* talvine = dynamic_cast<TalvineAP*> (insertEffect (s, InternalPluginType::talvine));
    ASSERT_NE (talvine, nullptr);

    // Bank B puts every level out at -60 dB; bank A is the default curve.
    auto tree = talvine->createStateTree (false);

    for (int i = 0; i < 3; ++i)
        tree.getChildWithName ("cntlB" + juce::String (i))
            .getOrCreateChildWithName ("out_dB", nullptr)
            .setProperty ("value", -60.0f, nullptr);

    applyState (*talvine, tree);
    talvine->setMorphEnabled (true);
    talvine->morph.setValueNotifyingHost (0.0f);
    const double bankA = rmsDb (s.rig.hold (69, 0.8s).section (0.4));
    s.rig.render (0.5s);

    // A macro at full scale moves Morph from 0 % to 100 %: bank B is heard.
    auto macro = talvine->addModulator (AutoMod::metaType);
    ASSERT_NE (macro, nullptr);
    dynamic_cast<MetaMod&> (*macro).meta.setPlainValue (100.0f);
    talvine->morph.getValueObject()->setModScalar (talvine->getNumModulators() - 1, 1.0f);
    const double modulated = rmsDb (s.rig.hold (69, 0.8s).section (0.4));

    EXPECT_NEAR (talvine->morph.getValue(), 0.0f, 1e-6f) << "the host value stays";
    EXPECT_LT (modulated, bankA - 20.0);
}

TEST (SynthSlots, MasterFxMixAtHalfHalvesATailThatTheSynthRendersNothingUnder)
{
    const auto tail = [] (float mixPercent)
    {
        SynthRig s { rate };
        auto& reverb = dynamic_cast<ReverbProcessor&> (*insertEffect (s, InternalPluginType::reverb));
        reverb.size.setValueNotifyingHost (0.97f); // a long tail
        auto& mix = s.synth.getEffectsHost()->fxMix;
        mix.setValueNotifyingHost (mix.convertTo0to1 (mixPercent));
        s.rig.noteOn (69);
        s.rig.render (0.3s);
        s.rig.noteOff (69);
        s.rig.render (0.5s);

        // While another thread holds the voices (as a state load does), the synth renders nothing: its blocks
        // reach the slots flagged as cleared, and only the reverb's tail is heard.
        juce::WaitableEvent held, done;
        std::thread holder (
            [&]
            {
                const juce::ScopedLock sl (s.synth.getSynthesiser().getVoicesLock());
                held.signal();
                done.wait();
            });
        held.wait();
        const auto heard = s.rig.render (1.0s);
        done.signal();
        holder.join();
        return heard;
    };

    const auto full = tail (100.0f), half = tail (50.0f);
    ASSERT_GT (rmsDb (full), -80.0);

    const auto a = windowLevels (full), b = windowLevels (half);

    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR (b[i] - a[i], toDb (0.5), 0.05) << 50 * i << " ms into the tail";
}

TEST (SynthSlots, AFineMappingOnASlotsProxyMovesOnceAnEvent)
{
    SynthRig s { rate };
    insertEffect (s, InternalPluginType::reverb);
    auto* proxy = s.synth.getEffectsHost()->getSlot (0)->getParams()[2]; // the reverb's Size
    ASSERT_NE (proxy, nullptr);

    // What the same mapping does to a lone parameter at the same value, for one event.
    MidiParam lone ("Lone", { 0.0f, 1.0f });
    auto entry = MidiMapEntry (juce::MidiMessage::controllerEvent (1, 40, 0), juce::String());
    entry.fine = true;
    proxy->addMapping (entry);
    lone.addMapping (entry);

    // The ends of the controller's travel too, where a second pass over the same event moves the value again.
    for (const int controllerValue : { 76, 20, 127, 127, 0, 0, 64, 127, 0, 1 })
    {
        lone.setValue (proxy->getValue());
        const auto event = juce::MidiMessage::controllerEvent (1, 40, controllerValue);
        juce::MidiBuffer midi;
        midi.addEvent (event, 0);
        lone.processMidi (midi, {}, -1.0f);

        s.rig.addMidi (event);
        s.rig.render (0.02s);
        EXPECT_NEAR (proxy->getValue(), lone.getValue(), 1e-6f) << controllerValue;
    }
}

TEST (SynthSlots, TheCompressorsLevelQueuesReadASinesRms)
{
    SynthRig s { rate };
    s.soloOscillator (1);
    auto* compressor = dynamic_cast<CompressorProcessor*> (insertEffect (s, InternalPluginType::compressor));
    ASSERT_NE (compressor, nullptr);

    // No gain change: what goes in comes out.
    compressor->threshold.setValueNotifyingHost (1.0f);
    compressor->knee.setValueNotifyingHost (0.0f);
    s.rig.noteOn (69);
    s.rig.render (0.5s);

    for (auto which : { CompressorProcessor::inputLevelQueue, CompressorProcessor::outputLevelQueue })
    {
        std::vector<float> discard (100000);
        compressor->getQueue (which).read (discard.data(), (int) discard.size());
    }

    const auto heard = s.rig.render (0.5s);
    const double sineDb = rmsDb (heard);
    ASSERT_GT (sineDb, -40.0);

    for (auto which : { CompressorProcessor::inputLevelQueue, CompressorProcessor::outputLevelQueue })
    {
        std::vector<float> levels (10000);
        levels.resize ((size_t) compressor->getQueue (which).read (levels.data(), (int) levels.size()));
        ASSERT_GT (levels.size(), 20u) << which;

        for (size_t i = 2; i < levels.size(); ++i)
            EXPECT_NEAR (levels[i], sineDb, 0.5) << "queue " << which << ", value " << i;
    }
}

TEST (SynthSlots, ACompressorStateWithoutSomeValuesLoadsThemAtTheirDefaults)
{
    SynthRig saving { rate };
    auto* compressor = dynamic_cast<CompressorProcessor*> (insertEffect (saving, InternalPluginType::compressor));
    ASSERT_NE (compressor, nullptr);
    compressor->postGain.setValueNotifyingHost (compressor->postGain.convertTo0to1 (-20.0f));
    compressor->release.setValueNotifyingHost (compressor->release.convertTo0to1 (900.0f));
    compressor->attack.setValueNotifyingHost (compressor->attack.convertTo0to1 (80.0f));

    // The slot's entry holds the compressor's own state: take "PostGain", "Release" and "Attack" out of it.
    auto state = saving.getState();
    editSlotState (state, 0,
                   [] (juce::ValueTree own)
                   {
                       for (const char* name : { "PostGain", "Release", "Attack" })
                       {
                           ASSERT_TRUE (own.getChildWithName (name).isValid()) << name;
                           own.removeChild (own.getChildWithName (name), nullptr);
                       }
                   });

    SynthRig restored { rate };
    restored.setState (state);
    auto* loaded =
        dynamic_cast<CompressorProcessor*> (restored.synth.getEffectsHost()->getEffect (0)->getInternalPlugin());
    ASSERT_NE (loaded, nullptr);
    EXPECT_NEAR (loaded->postGain.getPlainValue(), 0.0f, 0.01f);
    EXPECT_NEAR (loaded->release.getPlainValue(), 50.0f, 0.05f);
    EXPECT_NEAR (loaded->attack.getPlainValue(), 1.0f, 0.01f);

    // And it sounds as a compressor just put in.
    SynthRig fresh { rate };
    insertEffect (fresh, InternalPluginType::compressor);
    EXPECT_NEAR (rmsDb (restored.rig.hold (69, 1.0s).section (0.5)), rmsDb (fresh.rig.hold (69, 1.0s).section (0.5)),
                 0.1);
}

TEST (SynthSlots, AnEqBandOfAStoredTypeItDoesNotKnowPlaysAsAPeak)
{
    // Band 0 a peak at the note played, at 0 dB and at -20 dB, where the fundamental all but goes.
    SynthRig saving { rate };
    auto* eq = dynamic_cast<OsselEQAP*> (insertEffect (saving, InternalPluginType::osselEQ));
    ASSERT_NE (eq, nullptr);
    eq->bands[0].enabled = true;
    eq->bands[0].set = true;
    eq->bands[0].type = FilterBand::peakToo;
    eq->updateBandRanges (0);
    eq->frequencyParameter (0).setPlainValue (440.0f);
    const auto flat = saving.getState();
    eq->gainParameter (0).setPlainValue (-20.0f);
    const auto cut = saving.getState();

    const auto restoredLevel = [] (const juce::ValueTree& state, const juce::var& type)
    {
        auto damaged = state.createCopy();
        editSlotState (damaged, 0, [&] (juce::ValueTree own) { own.setProperty ("filterType0", type, nullptr); });
        SynthRig restored { rate };
        restored.setState (damaged);
        return rmsDb (restored.rig.hold (69, 1.0s).section (0.5));
    };

    const double peak = restoredLevel (cut, FilterBand::peakToo);
    EXPECT_LT (peak, restoredLevel (flat, FilterBand::peakToo) - 3.0) << "the band is heard";

    for (const juce::var& type : { juce::var (0), juce::var (9), juce::var (-2), juce::var ("x") })
        EXPECT_NEAR (restoredLevel (cut, type), peak, 0.1) << type.toString();
}
