#include "SynthRig.h"

#include "core/hosting/EffectsHost.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/parameters/ParameterTestProcessor.h"
#include "core/shared/MySharedData.h"
#include "effects/filters/AutoFilterProcessor.h"
#include "support/ApplyState.h"
#include "support/StandInService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

using namespace tarnwick;
using namespace std::chrono_literals;
using P = TarnwickSynthAP;

namespace
{
/** Threads stopped for good by a lock-order deadlock cannot be joined: while it lives, this ends the process
    with a message once the counter has not moved for 20 s, instead of hanging. */
class DeadlockWatchdog
{
public:
    DeadlockWatchdog (const std::atomic<int>& progressToWatch, const char* whatStopped)
        : watcher (
            [this, &progressToWatch, whatStopped]
            {
                int last = -1;

                for (int quiet = 0; ! done; std::this_thread::sleep_for (100ms))
                {
                    quiet = progressToWatch == last ? quiet + 1 : 0;
                    last = progressToWatch;

                    if (quiet > 200)
                    {
                        std::fprintf (stderr, "%s\n", whatStopped);
                        std::abort();
                    }
                }
            })
    {}

    ~DeadlockWatchdog()
    {
        done = true;
        watcher.join();
    }

private:
    std::atomic<bool> done { false };
    std::thread watcher;
};
} // namespace

TEST (SynthProcessor, OffersItsParametersUnderTheirNamesAndGroups)
{
    TarnwickSynthAP synth;

    ASSERT_EQ (synth.getNumParams(), 68);
    EXPECT_EQ (synth.getName(), "Tarnwick Synth");
    EXPECT_EQ (synth.getTypeId(), 34);
    EXPECT_EQ (synth.getEffectsHost()->getNumSlots(), 4);
    EXPECT_EQ (synth.getEffectsHost()->displayName, "Synth Effects");

    for (int s = 0; s < 4; ++s)
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ (synth.getParam (25 + 4 * s + p)->getIdentifier().toString(),
                       "synthFX" + juce::String (s) + juce::String (p));

    const std::pair<int, const char*> shown[] = { { 1, "Voice Gain" },     { 13, "LFO Freq" },
                                                  { 14, "LFO %" },         { 17, "Filter Attack" },
                                                  { 21, "Filter Amount" }, { 41, "Detune Amount" },
                                                  { 45, "OSC3 Volume" },   { 65, "Mod Wheel" },
                                                  { 66, "Bend Amount" },   { 67, "Slide" } };

    for (const auto& [index, name] : shown)
        EXPECT_EQ (synth.getParam (index)->getName (100), name) << index;

    const std::tuple<int, float, juce::String> starts[] = {
        { P::volumeParam, 0.0f, "dB" },    { P::attackParam, 50.0f, "ms" },       { P::sustainParam, -6.0f, "dB" },
        { P::releaseParam, 300.0f, "ms" }, { P::filterFreqParam, 8000.1f, "Hz" }, { P::filterResParam, 1.0f, "" },
        { P::bendAmountParam, 2.0f, "" },  { P::portamentoParam, 500.0f, "" }
    };

    for (const auto& [index, plain, units] : starts)
    {
        EXPECT_NEAR (synth.getParam (index)->getPlainValue(), plain, 0.01f * std::abs (plain) + 1e-3f) << index;
        EXPECT_EQ (synth.getParam (index)->getUnits(), units) << index;
    }

    EXPECT_EQ (synth.getGroupName (3), "Envelope");
    EXPECT_EQ (synth.getGroupName (40), "Effects");
    EXPECT_EQ (synth.getGroupName (67), "Synth - Advanced");

    // "Mod Wheel" is "Filter Freq" under another name.
    synth.getParam (P::modWheelParam)->setNormalisedValue (0.25f, true, 0.0);
    EXPECT_NEAR (synth.getParam (P::filterFreqParam)->getValue(), 0.25f, 1e-5f);

    // The filter LFO is the first modulator, locked, driving "Filter Freq" at half depth.
    auto lfo = synth.getFilterLfo();
    ASSERT_NE (lfo, nullptr);
    EXPECT_EQ (lfo->modType.load(), (int) AutoMod::waveGeneratorType);
    EXPECT_TRUE (lfo->locked.load());
    EXPECT_FLOAT_EQ (synth.getParam (P::filterFreqParam)->getValueObject()->getModScalar (0), 0.5f);
}

TEST (SynthProcessor, TheHostSeesModWheelAndFilterFreqMoveTogetherUnderTheLfo)
{
    TarnwickSynthAP synth;
    auto& filterFreq = *synth.getParam (P::filterFreqParam);
    auto& modWheel = *synth.getParam (P::modWheelParam);
    ASSERT_TRUE (filterFreq.isModulated());
    test::HostEar filterEar, wheelEar;
    filterFreq.addListener (&filterEar);
    modWheel.addListener (&wheelEar);

    const auto heard = [] (const test::HostEar& ear, float value)
    { return waitUntil ([&] { return ! ear.values.empty() && std::abs (ear.values.back() - value) < 1e-6f; }); };

    filterFreq.setNormalisedValue (0.3f, true, 0.0); // the editor's filter knob
    EXPECT_TRUE (heard (wheelEar, 0.3f));

    modWheel.setNormalisedValue (0.7f, true, 0.0); // the editor's mod wheel
    EXPECT_TRUE (heard (filterEar, 0.7f));
    EXPECT_TRUE (filterEar.onMessageThread && wheelEar.onMessageThread);

    filterFreq.removeListener (&filterEar);
    modWheel.removeListener (&wheelEar);
}

TEST (SynthProcessor, AHostsWriteToAValueThatHostParametersShareIsHeardByEachOfTheOthers)
{
    TarnwickSynthAP synth;
    std::map<ParameterValueObject*, std::vector<MidiParam*>> sharing;

    for (auto* parameter : synth.getParameters())
        if (auto* midiParam = dynamic_cast<MidiParam*> (parameter))
            sharing[midiParam->getValueObject()].push_back (midiParam);

    int pairs = 0;
    float value = 0.1f;

    for (const auto& [valueObject, group] : sharing)
        for (auto* writer : group)
            for (auto* other : group)
            {
                if (other == writer)
                    continue;

                SCOPED_TRACE (writer->getName (64) + " written, " + other->getName (64) + " heard");
                test::HostEar ear;
                other->addListener (&ear);
                value += 0.1f;

                {
                    // As a host's audio thread writes it.
                    const MidiParam::AudioCallbackScope inAudioCallback;
                    writer->setValue (value);
                }

                EXPECT_TRUE (
                    waitUntil ([&] { return ! ear.values.empty() && std::abs (ear.values.back() - value) < 1e-6f; }));
                EXPECT_TRUE (ear.onMessageThread);
                other->removeListener (&ear);
                ++pairs;
            }

    EXPECT_GE (pairs, 2); // "Filter Freq" and "Mod Wheel", each way
}

TEST (SynthProcessor, VoicesStartWithTheProcessorsRangesAndValues)
{
    TarnwickSynthAP synth;
    ASSERT_EQ (synth.getNumVoices(), 12);

    for (int v = 0; v < 12; ++v)
    {
        auto& voice = *synth.getVoice (v);
        auto& volume = *voice.getParam (AddSynthVoice::volumeParam);
        EXPECT_NEAR (volume.getPlainValue(), 0.0f, 1e-3f) << v; // "Voice Gain" 0 dB, not -10.6 dB
        EXPECT_FLOAT_EQ (volume.getRange().end, 6.0f);
        EXPECT_NEAR (voice.getParam (AddSynthVoice::releaseParam)->getPlainValue(), 300.0f, 0.5f);
        EXPECT_NEAR (voice.filterEnvAmount.load(), 0.5f, 1e-5f);
        EXPECT_NEAR (voice.glideSpeed.load(), 500.0f, 0.1f);
    }
}

TEST (SynthProcessor, ForwardsChangesToTheMatchingVoiceParameterOnly)
{
    TarnwickSynthAP synth; // no play head yet: changes still reach the voices
    auto set = [&] (int index, float plain)
    {
        auto* p = synth.getParam (index);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
        ProcessorRig::dispatchPendingMessages();
    };

    set (P::releaseParam, 1200.0f);
    set (P::filterEnvStrParam, 0.8f);
    set (P::portamentoParam, 20.0f);
    set (P::oscVolumeParam + 1, -79.0f);
    const float toneBefore = synth.getVoice (0)->getParam (AddSynthVoice::oscToneParam)->getPlainValue();
    set (P::pitchBendParam, 1.0f);

    for (int v = 0; v < 12; ++v)
    {
        auto& voice = *synth.getVoice (v);
        voice.followSettings(); // as at the start of each block
        EXPECT_NEAR (voice.getParam (5)->getPlainValue(), 1200.0f, 1.0f) << v;
        EXPECT_NEAR (voice.filterEnvAmount.load(), synth.getParam (P::filterEnvStrParam)->getValue(), 1e-6f);
        EXPECT_NEAR (voice.glideSpeed.load(), 20.0f, 0.01f);
        EXPECT_NEAR (voice.getOscillator (1)->volume.load(), 0.000112f, 0.000002f);
        EXPECT_FLOAT_EQ (voice.getParam (AddSynthVoice::oscToneParam)->getPlainValue(), toneBefore);
    }
}

TEST (SynthProcessor, AHostChangeOnTheAudioThreadReachesTheVoicesWhileAnotherThreadForwardsItsOwn)
{
    // The audio thread only tries for the lock under which changes reach the voices. A host's change that
    // found it held by another thread's forward was lost for the voices until the value moved again.
    SynthRig rig;
    auto* release = rig.synth.getParam (P::releaseParam);
    auto* cutoff = rig.synth.getParam (P::filterFreqParam);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    for (int round = 0; round < 40; ++round)
    {
        std::atomic<bool> done { false };
        std::thread other (
            [&]
            {
                for (int i = 0; ! done; ++i)
                    cutoff->setValueNotifyingHost ((float) (i % 100) / 100.0f);
            });

        std::thread audio (
            [&]
            {
                for (int i = 0; i < 200; ++i)
                {
                    {
                        const juce::ScopedLock lock (rig.synth.getCallbackLock());
                        rig.synth.processBlock (buffer, midi);
                    }

                    // As a host's wrapper hands the processor a parameter change in its block.
                    release->setValueNotifyingHost ((float) ((round * 200 + i) % 997) / 997.0f);
                }

                done = true;
            });

        audio.join();
        other.join();

        // The next block, with nothing in its way, brings what the host set last.
        std::thread last (
            [&]
            {
                const juce::ScopedLock lock (rig.synth.getCallbackLock());
                rig.synth.processBlock (buffer, midi);
            });
        last.join();

        for (int v = 0; v < rig.synth.getNumVoices(); ++v)
            ASSERT_FLOAT_EQ (rig.synth.getVoice (v)->getParam (AddSynthVoice::releaseParam)->getValue(),
                             release->getValue())
                << "round " << round << ", voice " << v;
    }
}

TEST (SynthProcessor, KeepsWholeTonesWhole)
{
    TarnwickSynthAP synth;

    for (float tone : { 1.0f, 3.0f, 7.0f, 23.0f })
    {
        auto* p = synth.getParam (P::oscToneParam + 1);
        p->setValueNotifyingHost (p->convertTo0to1 (tone));
        ProcessorRig::dispatchPendingMessages();
        EXPECT_FLOAT_EQ (p->getPlainValue(), tone);
        synth.getVoice (3)->followSettings(); // as at the start of each block
        EXPECT_NEAR (synth.getVoice (3)->getOscillator (1)->getToneOffset(), tone, 1e-3f);
    }
}

TEST (SynthProcessor, TurnsFilterGainOnOnlyForTypesThatUseIt)
{
    TarnwickSynthAP synth;

    for (const auto& [type, active] : { std::pair { 1, false }, { 2, false }, { 3, true }, { 7, true }, { 8, true } })
    {
        synth.setFilterType (type, 2);
        EXPECT_EQ (synth.getParam (P::filterGainParam)->isActive(), active) << type;
        EXPECT_EQ (synth.getVoice (5)->filter.getFilterType(), type);
        EXPECT_EQ (synth.getVoice (5)->filter.getOrder(), 2);

        // The voices keep the processor's resonance range, whatever range the filter type has.
        EXPECT_FLOAT_EQ (synth.getVoice (5)->getParam (AddSynthVoice::filterResParam)->getCurrentRange().end, 24.0f);
    }
}

TEST (SynthProcessor, ALoadedFilterTypeDecidesWhetherFilterGainIsActive)
{
    for (const auto& [type, active] : { std::pair { 5, true }, { 1, false }, { 2, false }, { 7, true } })
    {
        SynthRig saved;
        saved.synth.setFilterType (type, 2);
        const auto state = saved.getState();

        // A new instance, and one whose own type says the opposite, both follow the state.
        SynthRig fresh, other;
        other.synth.setFilterType (active ? 1 : 3, 1);

        for (auto* s : { &fresh, &other })
        {
            s->setState (state);
            EXPECT_EQ (s->synth.getFilterType(), type);
            EXPECT_EQ (s->synth.getParam (P::filterGainParam)->isActive(), active) << type;
        }
    }
}

TEST (SynthProcessor, SetsBendRangesForEachMode)
{
    struct Case
    {
        bool mpe;
        float amount;
        int master; // MPE master range, or the legacy range
    };

    // The stored 2 is not truncated to 1; in MPE mode the master range doubles on switching on only.
    for (const auto& c : { Case { false, 2.0f, 2 }, Case { true, 2.0f, 4 }, Case { false, 2.9f, 3 },
                           Case { true, 2.9f, 2 }, Case { false, 12.0f, 12 } })
    {
        TarnwickSynthAP synth;
        synth.setMPEEnabled (c.mpe);
        auto* amount = synth.getParam (P::bendAmountParam);

        if (! juce::exactlyEqual (c.amount, 2.0f))
            amount->setValueNotifyingHost (amount->convertTo0to1 (c.amount));

        auto& instrument = synth.getInstrument();

        if (c.mpe)
        {
            const auto zone = instrument.getZoneLayout().getLowerZone();
            EXPECT_EQ (zone.numMemberChannels, 15);
            EXPECT_EQ (zone.perNotePitchbendRange, 48);
            EXPECT_EQ (zone.masterPitchbendRange, c.master) << c.amount;
        }
        else
        {
            EXPECT_TRUE (instrument.isLegacyModeEnabled());
            EXPECT_EQ (instrument.getLegacyModePitchbendRange(), c.master) << c.amount;
        }
    }
}

TEST (SynthProcessor, RenamesEffectProxiesAfterTheSlotsEffect)
{
    TarnwickSynthAP synth;
    auto* effect = synth.getEffectsHost()->getEffect (1);
    ASSERT_NE (effect, nullptr);
    effect->installInternalPlugin (std::make_unique<AutoFilterProcessor>());
    effect->getParam (0)->setDisplayName ("Mix Of The Filter");
    static_cast<InternalPlugin&> (synth).changeListenerCallback (synth.getEffectsHost());

    // The effect's name, then at most ten characters of its parameter's.
    EXPECT_EQ (synth.getParam (29)->getName (100), "(AutoFilter) Mix Of The");
    EXPECT_EQ (synth.getParam (30)->getName (100), "(AutoFilter) Freq");
    EXPECT_EQ (synth.getParam (29)->getIdentifier().toString(), "synthFX10");
    EXPECT_EQ (synth.getParam (25)->getName (100), "(Effect) p0");

    // The proxy shares the value of the slot's parameter.
    EXPECT_EQ (synth.getParam (30)->getValueObject(),
               synth.getEffectsHost()->getSlot (1)->getOrCreateParam (1)->getValueObject());
}

TEST (SynthState, AnEmptySlotOfARestoredStateGivesItsProxiesTheSavedValuesOnceTheEffectThereHasGone)
{
    const float saved[] = { 1.0f, 0.4f, 0.6f, 0.8f };
    juce::ValueTree state;

    {
        SynthRig empty { 48000.0, 512 };

        for (int p = 0; p < 4; ++p)
            empty.synth.getParam (P::firstEffectParam + p)->setValueNotifyingHost (saved[p]);

        state = empty.getState();
    }

    // The slot holds a delay when the state comes: its proxies stand for the delay's parameters until the
    // apply has emptied the slot, and then take what the state holds for them.
    SynthRig s { 48000.0, 512 };
    auto* host = s.synth.getEffectsHost();
    host->getSlot (0)->setPluginDescription (
        makeInternalPluginDescription (*findInternalPluginType (InternalPluginType::delay)), true);
    ASSERT_TRUE (waitUntil ([&] { return host->getPluginInstance (0) != nullptr && ! host->isLoading(); }));
    SynthRig::waitUntilIdle (s.synth);

    s.setState (state);
    ASSERT_TRUE (waitUntil ([&] { return host->getPluginInstance (0) == nullptr && ! host->isSettling(); }));
    ProcessorRig::runMessageLoop (50ms);

    for (int p = 0; p < 4; ++p)
        EXPECT_NEAR (s.synth.getParam (P::firstEffectParam + p)->getValue(), saved[p], 1.0e-4f) << p;
}

TEST (SynthProcessor, NamesASlotsParametersForTheHostAfterItsEffect)
{
    TarnwickSynthAP synth;
    auto* host = synth.getEffectsHost();
    auto* effect = host->getEffect (2);
    ASSERT_NE (effect, nullptr);
    effect->installInternalPlugin (std::make_unique<AutoFilterProcessor>());
    effect->getParam (0)->setDisplayName ("Mix Of The Filter");
    static_cast<InternalPlugin&> (synth).changeListenerCallback (host);
    auto& processor = static_cast<InternalPlugin&> (synth);

    // Slot 2 holds the filter: its parameters carry its name, then ten characters of their own.
    EXPECT_EQ (processor.getParameterName (33), "(AutoFilter) Mix Of The");
    EXPECT_EQ (processor.getParameterName (34), "(AutoFilter) Freq");

    // An empty slot and the synth's own parameters keep their plain names, cut to ten characters.
    EXPECT_EQ (processor.getParameterName (25), "(Effect) p");
    EXPECT_EQ (processor.getParameterName (P::filterFreqParam), "Filter Fre");
    EXPECT_EQ (processor.getParameterName (synth.getNumParams()), "");
}

TEST (SynthProcessor, AcceptsOnlyStereoInAndOut)
{
    TarnwickSynthAP synth;
    juce::AudioProcessor::BusesLayout stereo, noInput, mono;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    noInput.outputBuses.add (juce::AudioChannelSet::stereo());
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::stereo());

    EXPECT_TRUE (synth.isBusesLayoutSupported (stereo));
    EXPECT_FALSE (synth.isBusesLayoutSupported (noInput));
    EXPECT_FALSE (synth.isBusesLayoutSupported (mono));
}

//==================================================================================================
// Per-note source lists

TEST (SynthSources, ListsHoldEachParameterOnceAndReachTheVoicesAtTheirDepth)
{
    TarnwickSynthAP synth;
    auto& velocity = *synth.getModSourceList (velocitySource);
    const int before = velocity.size();

    synth.addModSourceTarget (velocitySource, P::releaseParam);
    synth.addModSourceTarget (velocitySource, P::releaseParam);
    EXPECT_EQ (velocity.size(), before + 1);

    // A new target drives the voices at the processor parameter's own depth, not 0.
    auto& voiceList = *synth.getVoice (4)->getModSourceList (velocitySource);
    ASSERT_EQ (voiceList.size(), 1);
    EXPECT_EQ (voiceList.get (0), synth.getVoice (4)->getParam (5));
    EXPECT_FLOAT_EQ (voiceList.get (0)->perNoteDepth, synth.getParam (P::releaseParam)->perNoteDepth);

    synth.setModSourceAmount (velocitySource, before, 0.7f);
    EXPECT_FLOAT_EQ (synth.getVoice (11)->getParam (5)->perNoteDepth, 0.7f);
    synth.setModSourceAmount (velocitySource, before + 5, 0.1f); // out of range: ignored

    // Parameters that no voice mirrors are listed at processor level only.
    synth.addModSourceTarget (aftertouchSource, P::pitchBendParam);
    synth.addModSourceTarget (aftertouchSource, 30);
    EXPECT_EQ (synth.getModSourceList (aftertouchSource)->size(), 2);
    EXPECT_EQ (synth.getVoice (0)->getModSourceList (aftertouchSource)->size(), 0);

    synth.removeModSourceTarget (velocitySource, before);
    EXPECT_EQ (velocity.size(), before);
    EXPECT_EQ (voiceList.size(), 0);
}

TEST (SynthSources, LoadedListsMatchByIdentifierAndKeepEachAmount)
{
    TarnwickSynthAP synth;
    juce::ValueTree list ("VelocityMods");

    const std::pair<const char*, float> entries[] = {
        { "Release", 0.3f }, { "NoSuchParameter", 0.9f }, { "Attack", 0.6f }, { "Release", 0.4f }
    };

    for (const auto& [name, amount] : entries)
    {
        juce::ValueTree item ("paramMod");
        item.setProperty ("name", name, nullptr);
        item.setProperty ("amount", amount, nullptr);
        list.appendChild (item, nullptr);
    }

    synth.loadModSourceList (list, velocitySource);
    auto& velocity = *synth.getModSourceList (velocitySource);

    ASSERT_EQ (velocity.size(), 2);
    EXPECT_EQ (velocity.get (0), synth.getParam (P::releaseParam));
    EXPECT_EQ (velocity.get (1), synth.getParam (P::attackParam));
    EXPECT_FLOAT_EQ (synth.getParam (P::releaseParam)->perNoteDepth, 0.4f); // the duplicate sets its own entry
    EXPECT_FLOAT_EQ (synth.getParam (P::attackParam)->perNoteDepth, 0.6f);
    EXPECT_FLOAT_EQ (synth.getVoice (2)->getParam (2)->perNoteDepth, 0.6f);
}

//==================================================================================================
// State

TEST (SynthState, RoundTripsModesListsAndTheVoiceTemplate)
{
    juce::ValueTree saved;

    {
        SynthRig s;
        s.synth.addModSourceTarget (aftertouchSource, P::filterFreqParam);
        s.synth.setModSourceAmount (aftertouchSource, 0, 0.25f);
        s.synth.setOscWaveType (2, 3);
        s.setPlain (P::volumeParam, 0.0f);
        s.synth.setPolyMode (false);
        saved = s.getState();
    }

    ASSERT_TRUE (saved.isValid());
    EXPECT_FALSE ((bool) saved["poly"]);
    EXPECT_TRUE (saved.getChildWithName ("voiceTree").getChildWithName ("waveType2").isValid());
    EXPECT_EQ (saved.getChildWithName ("AftertouchMods").getChild (0)["name"].toString(), "FilterFreq");

    SynthRig s;
    s.setState (saved);
    s.setState (saved); // twice: no list grows

    EXPECT_FALSE (s.synth.isPolyMode());
    EXPECT_EQ (s.synth.getOscWaveType (2), 3);
    EXPECT_EQ (s.synth.getModSourceList (aftertouchSource)->size(), 1);
    EXPECT_FLOAT_EQ (s.synth.getParam (P::filterFreqParam)->perNoteDepth, 0.25f);
    EXPECT_EQ (s.synth.getVoice (7)->getModSourceList (aftertouchSource)->size(), 1);
    EXPECT_NEAR (s.synth.getParam (P::volumeParam)->getPlainValue(), 0.0f, 0.01f); // not +3 dB

    // The saved velocity list is empty, and stays so.
    EXPECT_EQ (s.synth.getModSourceList (velocitySource)->size(), 0);

    // Without a velocity list, "Voice Gain" follows velocity at half depth.
    auto older = saved.createCopy();
    older.removeChild (older.getChildWithName ("VelocityMods"), nullptr);
    s.setState (older);
    auto& velocity = *s.synth.getModSourceList (velocitySource);
    ASSERT_EQ (velocity.size(), 1);
    EXPECT_EQ (velocity.get (0), s.synth.getParam (P::voiceGainParam));
    EXPECT_FLOAT_EQ (s.synth.getParam (P::voiceGainParam)->perNoteDepth, 0.5f);
    EXPECT_EQ (s.synth.getVoice (7)->getModSourceList (velocitySource)->size(), 1);

    // Saved again, the state names the same entries.
    auto again = s.getState();
    EXPECT_EQ (again.getChildWithName ("VelocityMods").getNumChildren(), 1);
    EXPECT_EQ (again.getChildWithName ("AftertouchMods").getNumChildren(), 1);
}

TEST (SynthState, ALoadedStateReachesTheVoicesEnvelopesAndOscillators)
{
    juce::ValueTree saved;

    {
        SynthRig s;
        s.setPlain (P::filterEnvAttackParam, 800.0f);
        s.setPlain (P::releaseParam, 1500.0f);
        s.setPlain (P::oscPitchParam + 1, -12.0f);
        s.setPlain (P::filterEnvStrParam, 0.9f);
        s.setPlain (P::portamentoParam, 40.0f);
        saved = s.getState();
    }

    SynthRig s;
    s.setState (saved);

    // The copy into the voices sends no notifications: the envelopes and oscillators must follow anyway.
    for (int v = 0; v < 12; ++v)
    {
        auto& voice = *s.synth.getVoice (v);
        EXPECT_NEAR (voice.filterEnv->attackMs.load(), 800.0f, 1.0f) << v;
        EXPECT_NEAR (voice.ampEnv->releaseMs.load(), 1500.0f, 1.0f) << v;
        EXPECT_NEAR (voice.getOscillator (1)->getMasterPitchOffset(), 0.5f, 1e-4f) << v;
        EXPECT_NEAR (voice.filterEnvAmount.load(), s.synth.getParam (P::filterEnvStrParam)->getValue(), 1e-6f);
        EXPECT_NEAR (voice.glideSpeed.load(), 40.0f, 0.05f);
    }
}

TEST (SynthState, ScalesAnOldResonanceAndKeepsTheFilterLfoWave)
{
    SynthRig s;
    auto tree = s.getState();

    auto res = tree.getChildWithName ("FilterRes");
    ASSERT_TRUE (res.isValid());
    res.setProperty ("UnQ_Prop_CurrentRange_max", 2.0, nullptr);
    res.setProperty ("value", 1.5, nullptr);

    auto lfoState = tree.getChildWithName ("mod0");
    ASSERT_TRUE (lfoState.isValid());
    lfoState.setProperty ("waveType", 1, nullptr);

    s.setState (tree);

    EXPECT_NEAR (s.synth.getParam (P::filterResParam)->getPlainValue(), 18.0f, 0.01f);
    EXPECT_FLOAT_EQ (s.synth.getParam (P::filterResParam)->getCurrentRange().end, 24.0f);

    // The LFO's restored wave is not reset by a missing "LFO" child.
    auto* lfo = dynamic_cast<WaveGenMod*> (s.synth.getFilterLfo().get());
    ASSERT_NE (lfo, nullptr);
    EXPECT_EQ (lfo->generator->waveType.load(), 1);
    EXPECT_FALSE (s.getState().getChildWithName ("voiceTree").getChildWithName ("LFO").isValid());
}

TEST (SynthState, AModulatorOfAKindItDoesNotKnowStaysAsItWas)
{
    SynthRig s;
    ASSERT_NE (s.synth.addModulator (AutoMod::envelopeType), nullptr);
    const int index = s.synth.getNumModulators() - 1;
    auto kept = s.synth.getModulator (index);
    const auto state = s.getState();

    for (const juce::var& damaged : { juce::var (99), juce::var (6), juce::var (-1) })
    {
        auto tree = state.createCopy();
        auto child = tree.getChildWithName ("mod" + juce::String (index));
        ASSERT_TRUE (child.isValid());
        child.setProperty ("modType", damaged, nullptr);
        s.setState (tree);

        EXPECT_EQ (s.synth.getModulator (index).get(), kept.get()) << damaged.toString();
        EXPECT_EQ (s.synth.getModulator (index)->modType.load(), AutoMod::envelopeType) << damaged.toString();
        EXPECT_EQ (s.synth.getModulator (0)->modType.load(), AutoMod::waveGeneratorType) << "the others load";
    }
}

TEST (SynthState, OnlyTheMessageThreadChangesThePluginsSettings)
{
    // Every change of the shared settings tree, wherever in it, tells its listeners on the changing thread.
    struct Recorder final : juce::ValueTree::Listener
    {
        void note()
        {
            ++changes;

            if (! juce::MessageManager::existsAndIsCurrentThread())
                ++offMessageThread;
        }

        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { note(); }
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { note(); }
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { note(); }

        std::atomic<int> changes { 0 }, offMessageThread { 0 };
    } recorder;

    auto shared = getSharedData();
    auto settings = shared->getPluginSettings ("Tarnwick Synth");
    settings.addListener (&recorder);

    {
        SynthRig s;
        SynthRig::waitUntilIdle (s.synth);
        ASSERT_TRUE (s.synth.getSettingsTree().hasProperty ("pluginName"));

        // A state straight after creation, and one later; a MIDI map learnt meanwhile.
        SynthRig other;
        other.setState (s.getState());
        s.synth.getParam (P::filterFreqParam)
            ->addMapping (MidiMapEntry (juce::MidiMessage::controllerEvent (1, 74, 0), juce::String()));
        s.setState (other.getState());
    }

    settings.removeListener (&recorder);
    EXPECT_GT (recorder.changes.load(), 0);
    EXPECT_EQ (recorder.offMessageThread.load(), 0);
}

TEST (SynthScope, FeedsEveryTenthSampleAndCarriesItsPhase)
{
    SynthRig s (44100.0, 256); // the synth runs at twice the host rate: blocks of 512
    auto& queue = *s.synth.scopeQueue;
    float drain[1024];

    s.rig.render (0.2s);
    while (queue.read (drain, 1024) > 0)
    {}

    s.rig.renderSamples (256);
    const int first = queue.read (drain, 1024);
    s.rig.renderSamples (256);
    const int second = queue.read (drain, 1024);

    // 51 or 52 samples per block of 512, depending on where the uneven step stands.
    EXPECT_GE (first, 51);
    EXPECT_LE (first, 52);
    EXPECT_GE (second, 51);
    EXPECT_LE (second, 52);
}

TEST (SynthState, SavingAndReloadingKeepsEveryHostValue)
{
    for (bool edited : { false, true })
    {
        SynthRig first;

        if (edited)
            for (const auto& [index, plain] : { std::pair { P::volumeParam, -6.0f },
                                                { P::sustainParam, -30.0f },
                                                { P::releaseParam, 800.0f },
                                                { P::oscVolumeParam, -12.0f } })
                first.setPlain (index, plain);

        const auto before = hostValuesOf (first.synth);
        SynthRig second;
        applyState (second.synth, first.getState());
        EXPECT_THAT (hostValuesOf (second.synth), ::testing::Pointwise (::testing::FloatNear (1e-6f), before))
            << edited;

        // A second round trip, from the reloaded synth, lands in the same place.
        SynthRig third;
        applyState (third.synth, second.getState());
        EXPECT_THAT (hostValuesOf (third.synth), ::testing::Pointwise (::testing::FloatNear (1e-6f), before)) << edited;
    }
}

TEST (SynthProcessor, ChangingBendRangeModeAndPolyphonyWhileNotesPlayNeverDeadlocksTheAudioThread)
{
    // The message thread's changes reach the instrument, which calls back into the voices; the audio thread
    // hands MIDI to the instrument with the voices held. Taken in opposite orders the two stopped for good.
    SynthRig rig;
    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;

            for (int i = 0; ! done; ++i)
            {
                midi.clear();
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + i % 24, (juce::uint8) 100), 0);
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, i % 2 == 0 ? 127 : 0), 10);
                midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (i + 12) % 24), 20);
                const juce::ScopedLock lock (rig.synth.getCallbackLock());
                rig.synth.processBlock (buffer, midi);
                ++blocks;
            }
        });

    const DeadlockWatchdog watchdog (blocks, "the audio thread stopped: a lock-order deadlock");

    auto* bend = rig.synth.getParam (P::bendAmountParam);

    for (int i = 0; i < 300; ++i)
    {
        bend->setValueNotifyingHost ((float) (i % 7) / 7.0f);

        if (i % 50 == 0)
            rig.synth.setMPEEnabled (i % 100 == 0);

        if (i % 75 == 0)
            rig.synth.setPolyMode (i % 150 == 0);

        ProcessorRig::dispatchPendingMessages();
    }

    done = true;
    audio.join();
    EXPECT_GT (blocks.load(), 0);
}

TEST (SynthProcessor, ChangingPolyphonyWhileAStateRebuildsTheVoicesNeverDeadlocks)
{
    // A poly change saves the first voice into the template and rebuilds the voices; a state rebuilds them on
    // the load thread. The two took the voices' lock and the template's lock in opposite orders.
    SynthRig rig;
    std::atomic<bool> done { false };
    std::atomic<int> progress { 0 };

    std::thread load (
        [&]
        {
            // A breath between rebuilds: locks are not fair, and a thread that takes them back at once can
            // keep the poly changes out for minutes under a slow build.
            while (! done)
            {
                rig.synth.buildVoices();
                ++progress;
                std::this_thread::sleep_for (1ms);
            }
        });

    const DeadlockWatchdog watchdog (progress, "a poly change and a rebuild of the voices stopped each other");

    // The messages the rebuilds post are handed out once both threads have finished: JUCE empties its whole
    // queue in one go, and under a slow build the load thread would refill it faster than it empties.
    for (int i = 0; i < 40; ++i)
    {
        rig.synth.setPolyMode (i % 2 == 0);
        ++progress;
    }

    done = true;
    load.join();
    ProcessorRig::dispatchPendingMessages();
    EXPECT_FALSE (rig.synth.isPolyMode());
}
