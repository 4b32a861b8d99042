/*
 * Builds the synth's parameters, voices and effects chain, and keeps the voices in step with the
 * processor. The parameter array holds the master values, and its order is the contract: indices
 * from Param select parameters throughout, and voiceIndexFor turns them into voice indices. A
 * change enters at parameterValueChanged, passes through forwardToVoices and ends in
 * setVoiceValue, under voiceSettingsLock; what the audio thread cannot forward is flagged and made
 * good by catchUpMissedVoiceChanges. Bulk work goes through buildVoices, followed by
 * copySettingsToVoices, since a rebuild alone does not bring the master values. When the effects
 * host reports a change, renameEffectProxies ties the proxy parameters to whatever the slots now
 * hold.
 */
#include "synth/TarnwickSynthAP.h"

#include "core/hosting/EffectsHost.h"
#include "core/service/API_Adaptor.h"
#include "core/shared/MySharedData.h"
#include "core/shared/ProgramConstants.h"
#include "core/shared/Theme.h"
#include "synth/AddSynthVoice.h"

#include <atomic>
#include <optional>

namespace tarnwick
{

namespace
{
constexpr int scopeQueueStartSize = 1000;
constexpr int scopeQueueSize = 512;
constexpr int minimumSubBlock = 32;
constexpr int proxyNameLength = 10;

/** Sets up one parameter in the order the settings depend on each other: the range first, then units and
    skew, then the start value, which keeps its plain value through the later steps. */
class Setup
{
public:
    explicit Setup (MidiParam& p) : param (p) {}

    Setup& range (float min, float max)
    {
        param.setCurrentRange (min, max);
        param.setRange (min, max);
        return *this;
    }

    Setup& units (const juce::String& text)
    {
        param.setUnits (text);
        return *this;
    }

    Setup& centre (float centreValue)
    {
        param.setSkewForCentre (centreValue);
        return *this;
    }

    Setup& skew (double factor)
    {
        param.setSkewFactor (factor);
        return *this;
    }

    Setup& value (float plain)
    {
        param.setPlainValue (plain);
        return *this;
    }

    // The flag separates two kinds of default. This one is in the parameter's own units, so 0 on
    // "Voice Gain" means 0 dB; defaultNorm takes a position from 0 to 1, so 0.95 on "Sustain" lies
    // near the top of its range and is not 0.95 dB.
    Setup& defaultPlain (float plain)
    {
        param.setDefaultValue (plain, false);
        return *this;
    }

    Setup& defaultNorm (float proportion)
    {
        param.setDefaultValue (proportion, true);
        return *this;
    }

    Setup& display (const juce::String& name)
    {
        param.setDisplayName (name);
        return *this;
    }

private:
    MidiParam& param;
};
} // namespace

// The voices lack the processor's volume, so their indices start one lower: "Attack" is 3 here and
// 2 in a voice. Filter attack to release slope, 22 to 24, become 21 to 23. Voice indices 1 and 20
// have no processor parameter driving them.
int TarnwickSynthAP::voiceIndexFor (int i) noexcept
{
    // "Pan" is the output node's and pans once, there: the voices' own pan stays centred.
    if (i == voiceGainParam || (i >= attackParam && i <= filterEnvReleaseParam)
        || (i >= filterAttackSlopeParam && i <= filterReleaseSlopeParam))
        return i - 1;

    // The 16 effect proxies sit before this block and have no counterpart in a voice, so the
    // offset grows from 1 to 17: 41 becomes 24, the first oscillator volume 43 becomes 26, and the
    // last overtones parameter 63 becomes 46.
    if (i >= detuneEnvParam && i <= oscOvertonesParam + 2)
        return i - 17;

    // Volume, pan, filter envelope strength, the effect proxies and indices 64 to 67 end here, as
    // does -1 itself, which a failed indexOf hands in. Strength, bend amount and slide reach the
    // voices by other routes in parameterValueChanged.
    return -1;
}

TarnwickSynthAP::TarnwickSynthAP()
    : InternalPlugin (BusesProperties()
                          .withInput ("In", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Out", juce::AudioChannelSet::stereo(), true))
{
    typeId = typeIdOfSynth;
    setTopLevel (true);

    // Worked out once, so that the catch-up on the audio thread walks 45 ready pairs instead of
    // testing 68 indices.
    for (int j = 0; j < numParams; ++j)
        if (const int k = voiceIndexFor (j); k >= 0)
            voiceLinks.push_back ({ j, k });

    oversamplingFactor = 2;
    skipModulationPass = true;

    // The synthesiser is given a reference to the instrument, so the instrument is made first and
    // destroyed last.
    instrument = std::make_unique<Tarnwick_MPEInstrument>();
    synthesiser = std::make_unique<Tarnwick_Synthesiser> (*this, *instrument);
    synthesiser->setMinimumRenderingSubdivisionSize (minimumSubBlock, false);

    // The synth's own chain, in place of the plain one that every top-level processor gets.
    effectsHost = std::make_unique<EffectsHost>();
    effectsHost->setName ("TarnwickSynthFXHost");
    effectsHost->displayName = "Synth Effects";

    // Stops as soon as a slot is refused, since the count would then stay below four and the loop
    // would not end. The proxies are built even for a slot that is absent.
    while (effectsHost->getNumSlots() < numEffectSlots)
        if (! effectsHost->addSlot())
            break;

    // Needs the effects host and its slots, because the effect proxies look up their sources while
    // the parameters are being built.
    buildParameters();
    registerParameters();

    scopeQueue = new LockFreeQueue();
    scopeQueue->setSize (scopeQueueStartSize);
    scopeQueue->setSize (scopeQueueSize);

    // Listening starts after the start values are set; the voices receive those together from
    // copySettingsToVoices below.
    for (auto* param : getParams())
        if (param != nullptr)
            param->addListener (this);

    polyMode = true;
    // The order matters: copying needs voices to copy into, and followFilterType reads the filter
    // type from a voice.
    buildVoices();
    copySettingsToVoices();
    followFilterType();
    setMPEEnabled (false);
    effectsHost->addChangeListener (this);

    loadDefaultPresetOnStart = true;
    defaultPresetName = "Groovewell";
}

TarnwickSynthAP::~TarnwickSynthAP()
{
    stopWorkers();

    // Both registrations made in the constructor are undone before the members go, so that no
    // callback meets a half-destroyed synth.
    if (effectsHost != nullptr)
        effectsHost->removeChangeListener (this);

    for (auto* param : getParams())
        if (param != nullptr)
            param->removeListener (this);

    synthesiser.reset();
    instrument.reset();

    for (auto& list : sourceLists)
        list.clear();
}

//==================================================================================================

MidiParam* TarnwickSynthAP::addOwnParameter (const juce::String& name)
{
    // The processor's registration hands each parameter to the host processor, which owns it from then on.
    auto* param = new MidiParam (name, { 0.0f, 1.0f });
    params.add (param);
    return param;
}

// Adds the parameters in exactly the order of Param, as the position in the array is the index
// used everywhere else. Inserting or moving one here means changing the enum, the offsets in
// voiceIndexFor and the group bounds at the end.
void TarnwickSynthAP::buildParameters()
{
    // The start value and the default are separate: "Attack" starts at 50 ms, while its default is
    // the point 5 % along the range.
    const auto envelopeTime = [this] (const juce::String& name, float value, float defaultProportion)
    {
        Setup (*addOwnParameter (name))
            .range (1.0f, 6000.0f)
            .units ("ms")
            .skew (0.3)
            .value (value)
            .defaultNorm (defaultProportion);
    };
    const auto slope = [this] (const juce::String& name)
    { Setup (*addOwnParameter (name)).range (-100.0f, 100.0f).units ("%"); };

    // Built directly on the output node's volume, as "Pan" is on its pan below, so these two act
    // after the voices and need no forwarding to them.
    auto* volume = new MidiParam (&outputNode.volume);
    params.add (volume);
    Setup (*volume).range (-100.0f, 6.0f).units ("dB").centre (-20.0f).value (0.0f).defaultPlain (0.0f);

    Setup (*addOwnParameter ("Voice Gain"))
        .range (-80.0f, 6.0f)
        .units ("dB")
        .skew (3.0)
        .defaultPlain (0.0f)
        .value (0.0f);

    params.add (new MidiParam (&outputNode.pan));

    envelopeTime ("Attack", 50.0f, 0.05f);
    envelopeTime ("Decay", 50.0f, 0.05f);
    Setup (*addOwnParameter ("Sustain"))
        .range (-120.0f, 0.0f)
        .units ("dB")
        .centre (-12.0f)
        .value (-6.0f)
        .defaultNorm (0.95f);
    envelopeTime ("Release", 300.0f, 0.05f);
    slope ("Attack Slope");
    slope ("Decay Slope");
    slope ("Release Slope");

    // "Filter Freq" runs on the program's mel scale; its filter LFO is the first modulator, locked to it.
    auto* filterFreq = new MidiParam ("Filter Freq", spectrumMelRange);
    params.add (filterFreq);
    Setup (*filterFreq).centre (600.0f).units ("Hz").value (8000.1f).defaultNorm (0.5f);

    auto lfo = findOrAddModulator (AutoMod::waveGeneratorType, filterFreq);
    // Null when there is no modulator or it is of another type; the four LFO proxies are then made
    // without a source.
    auto* waveLfo = dynamic_cast<WaveGenMod*> (lfo.get());

    if (lfo != nullptr)
        lfo->locked = true;

    filterFreq->getValueObject()->setModScalar (0, 0.5f);

    Setup (*addOwnParameter ("Filter Res")).range (0.001f, 24.0f).centre (4.0f).value (1.0f).defaultNorm (0.5f);
    Setup (*addOwnParameter ("Filter Gain"))
        .range (-24.0f, 24.0f)
        .centre (-6.0f)
        .units ("dB")
        .defaultPlain (0.0f)
        .value (0.0f);

    // The proxy is added to the array with or without a source. Leaving it out would shift the
    // following indices, and with them the mapping to the voices.
    const auto lfoProxy = [this, waveLfo] (const juce::String& name, MidiParam* source, const juce::String& display)
    {
        auto* proxy = new MidiParam (name, waveLfo != nullptr ? source : nullptr);
        params.add (proxy);
        proxy->setDisplayName (display);
        return proxy;
    };

    lfoProxy ("Filter LFO Freq", waveLfo != nullptr ? &waveLfo->freq : nullptr, "LFO Freq");
    Setup (*lfoProxy ("Filter LFO Amp", waveLfo != nullptr ? &waveLfo->amp : nullptr, "LFO %"))
        .range (0.0f, 100.0f)
        .units ("%");
    Setup (*lfoProxy ("Filter LFO Warp", waveLfo != nullptr ? &waveLfo->skew : nullptr, "LFO Warp")).defaultNorm (0.5f);
    Setup (*lfoProxy ("Filter LFO Phase", waveLfo != nullptr ? &waveLfo->phase : nullptr, "LFO Phase"))
        .defaultNorm (0.05f);

    Setup (*addOwnParameter ("Filter Env Attack"))
        .defaultNorm (0.2f)
        .units ("ms")
        .range (1.0f, 6000.0f)
        .skew (0.3)
        .value (50.0f)
        .display ("Filter Attack");
    Setup (*addOwnParameter ("Filter Env Decay"))
        .units ("ms")
        .range (1.0f, 6000.0f)
        .skew (0.3)
        .value (50.0f)
        .defaultNorm (0.0f)
        .display ("Filter Decay");
    Setup (*addOwnParameter ("Filter Env Sustain"))
        .defaultNorm (1.0f)
        .units ("%")
        .range (0.0f, 100.0f)
        .display ("Filter Sustain");
    Setup (*addOwnParameter ("Filter Env Release"))
        .units ("ms")
        .range (1.0f, 6000.0f)
        .skew (0.3)
        .value (300.0f)
        .defaultNorm (0.05f)
        .display ("Filter Release");
    Setup (*addOwnParameter ("Filter Env Str"))
        .range (0.0f, 1.0f)
        .value (0.5f)
        .defaultNorm (0.5f)
        .display ("Filter Amount");
    slope ("Filter Attack Slope");
    slope ("Filter Decay Slope");
    slope ("Filter Release Slope");

    // Has to stand exactly here: the proxies fill indices 25 to 40, between the filter slopes and
    // the detune parameters.
    buildEffectProxies();

    Setup (*addOwnParameter ("Detune Env"))
        .units ("cents")
        .range (-100.0f, 100.0f)
        .defaultNorm (0.5f)
        .display ("Detune Amount");
    Setup (*addOwnParameter ("Detune Decay")).units ("ms").range (5.0f, 500.0f);

    // Adds one setting for the three oscillators in a row, not one oscillator after another: the
    // pitches of OSC1, OSC2 and OSC3 are 49, 50 and 51. The number o counts from 1 for the names,
    // whereas the oscillator setters count from 0.
    const auto oscFamily = [this] (const char* stem, const char* displayStem, auto&& configure)
    {
        for (int o = 1; o <= AddSynthVoice::numOscillators; ++o)
        {
            auto* param = addOwnParameter ("V" + juce::String (o) + " " + stem);
            param->setDisplayName ("OSC" + juce::String (o) + " " + displayStem);
            configure (*param, o);
        }
    };

    oscFamily ("Volume", "Volume",
               [] (MidiParam& p, int)
               { Setup (p).range (-100.0f, 0.0f).value (0.0f).skew (5.0).units ("dB").defaultNorm (1.0f); });
    oscFamily ("Pan", "Pan",
               [] (MidiParam& p, int)
               { Setup (p).units ("%").range (-100.0f, 100.0f).value (0.0f).defaultNorm (0.5f); });
    oscFamily ("Pitch", "Pitch",
               [] (MidiParam& p, int) { Setup (p).range (-36.0f, 36.0f).value (0.0f).defaultNorm (0.5f); });
    oscFamily ("Tone", "Tone",
               [] (MidiParam& p, int)
               {
                   Setup (p).range (0.0f, 24.0f).value (0.0f).defaultNorm (0.0f);
                   p.setModeRange (ParameterValueObject::pitchQuantisedMode, { 0.0f, 24.0f }, 0,
                                   ParameterValueObject::allSemitonesMask);
                   p.setPitchQuantisation (ParameterValueObject::allSemitonesMask);
               });
    oscFamily ("Skew", "Skew",
               [] (MidiParam& p, int)
               { Setup (p).range (-100.0f, 100.0f).value (0.0f).units ("%").defaultNorm (0.5f); });
    oscFamily ("Phase", "Phase",
               [] (MidiParam& p, int) {
                   Setup (p)
                       .range (-180.0f, 180.0f)
                       .value (0.0f)
                       .units (juce::String::fromUTF8 ("\xc2\xb0"))
                       .defaultNorm (0.5f);
               });
    oscFamily ("Overtones", "Overtones",
               [] (MidiParam& p, int o)
               {
                   Setup setup (p);
                   setup.range (4.0f, 128.0f).defaultNorm (0.5f);

                   if (o == 1)
                       setup.centre (32.0f);
                   else
                       setup.skew (0.5);
               });

    Setup (*addOwnParameter ("Pitch Bend")).range (-1.0f, 1.0f).value (0.0f).defaultNorm (0.5f);

    // Made from the "Filter Freq" parameter instead of a name and range of its own. It has no
    // voice index, so a change reported for index 65 is not forwarded to the voices.
    auto* modWheel = new MidiParam (filterFreq);
    params.add (modWheel);
    Setup (*modWheel).display ("Mod Wheel").defaultNorm (0.5f);

    Setup (*addOwnParameter ("Pitch Bend Amount"))
        .range (0.0f, 24.0f)
        .centre (5.0f)
        .value (2.0f)
        .defaultNorm (2.0f / 24.0f)
        .display ("Bend Amount");
    Setup (*addOwnParameter ("Portamento Speed"))
        .range (1.0f, 500.0f)
        .skew (0.3)
        .value (500.0f)
        .defaultNorm (0.5f)
        .display ("Slide");

    // Checks the count only, and only in debug builds: two parameters swapped above would pass
    // unnoticed.
    jassert (getNumParams() == numParams);

    addParamGroup (3, 9, "Envelope");
    addParamGroup (10, 16, "Filter");
    addParamGroup (17, 24, "Filter Envelope");
    addParamGroup (25, 40, "Effects");
    addParamGroup (41, 42, "Detune");
    addParamGroup (43, 63, "Oscillators");
    addParamGroup (64, 67, "Synth - Advanced");
}

// Makes the 16 parameters through which a host reaches the effects, four per slot. Their number is
// fixed, so the host's list keeps its length whatever the slots hold.
void TarnwickSynthAP::buildEffectProxies()
{
    for (int s = 0; s < numEffectSlots; ++s)
    {
        // A slot may be missing, in which case its four proxies still get their places, with no
        // source and the name "invalid".
        auto slot = effectsHost->getSlot (s);

        for (int p = 0; p < paramsPerEffectSlot; ++p)
        {
            auto* source = slot != nullptr ? slot->getOrCreateParam (p) : nullptr;
            const auto sourceId = source != nullptr ? source->getIdentifier().toString() : juce::String();
            auto* proxy = new MidiParam (sourceId.isNotEmpty() ? sourceId : juce::String ("invalid"), source);
            params.add (proxy);

            // While a state is applied the slot may still hold another effect, or none, whose range would turn
            // the saved value into a different one; the slot's effect brings its own values.
            proxy->restoredBySource = true;

            const auto text = "synthFX" + juce::String (s) + " " + juce::String (p);
            // The identifier comes from slot and position alone, such as slot 2 and parameter 1,
            // so it stays the same when another effect moves into the slot.
            proxy->setIdentifier (MidiLearner::toIdentifierText (text));

            if (proxy->getDisplayName().isEmpty())
                proxy->setDisplayName (text);
        }
    }
}

// Links the proxies to the parameters the slots have now and renames them to match. It runs on
// each change the effects host reports, so it must be harmless to repeat with the slots unchanged.
void TarnwickSynthAP::renameEffectProxies()
{
    for (int s = 0; s < numEffectSlots; ++s)
    {
        auto slot = effectsHost->getSlot (s);
        auto* effect = effectsHost->getEffect (s);
        const auto label = "(" + (effect != nullptr ? effect->getName() : juce::String ("Effect")) + ") ";

        for (int p = 0; p < paramsPerEffectSlot; ++p)
        {
            auto* proxy = getParam (firstEffectParam + paramsPerEffectSlot * s + p);
            // The same layout as in buildEffectProxies: slot 2, parameter 1 is 25 + 4 * 2 + 1 =
            // 34.
            auto* source = slot != nullptr ? slot->getOrCreateParam (p) : nullptr;

            if (proxy == nullptr || source == nullptr)
                continue;

            // Linking comes before naming and before the host is told, so the value sent out is
            // already that of the new source.
            proxy->linkTo (source, true);

            // Names are cut here: a parameter's own name ignores the length it is asked for.
            const auto effectParamName = effect != nullptr && effect->getParam (p) != nullptr
                                             ? effect->getParam (p)->getName (proxyNameLength)
                                             : source->getName (proxyNameLength);
            // An effect "Delay" with a parameter "Feedback Level" shows as "(Delay) Feedback L":
            // the label is kept whole and only the parameter's name is cut to ten characters.
            proxy->setDisplayName (label + effectParamName.substring (0, proxyNameLength));

            // The host still holds the value of what the proxy stood for before: a host that sends it back
            // would set the new effect's parameter with it.
            proxy->notifyHost();
        }

        // After the links are made, so that waiting values are applied to what the proxies stand
        // for now.
        loadPendingProxyValues (s);
    }

    // Once for all the slots, as a host may reread its whole parameter list in response.
    updateHostDisplay (ChangeDetails().withParameterInfoChanged (true));
}

//==================================================================================================

juce::AudioProcessorEditor* TarnwickSynthAP::createEditor()
{
    auto* content = createUI();

    // The usage session is reported once per process, by an adaptor that deletes itself when it is done.
    static std::atomic<bool> usageReported { false };

    // exchange returns the previous value, so only the first caller sees false, even if two
    // instances open editors together.
    if (! usageReported.exchange (true))
        (new API_Adaptor_Deleting())->startUsageSession();

    theme::setBaseColour (juce::Colours::green.withBrightness (0.2f));
    return createPluginEditor (*this, content);
}

void TarnwickSynthAP::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    InternalPlugin::setPlayHead (newPlayHead);

    if (newPlayHead == nullptr)
        return;

    if (effectsHost != nullptr)
        effectsHost->setPlayHead (newPlayHead);

    analyser.setPlayHead (newPlayHead);

    for (int i = 0; i < getNumVoices(); ++i)
        getVoice (i)->filter.setPlayHead (newPlayHead);
}

bool TarnwickSynthAP::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Counts channels and does not compare layouts by name. An input bus is required too, although
    // the notes come from MIDI.
    return ! layouts.inputBuses.isEmpty() && ! layouts.outputBuses.isEmpty()
           && layouts.getMainInputChannelSet().size() == 2 && layouts.getMainOutputChannelSet().size() == 2;
}

AutoMod::Ptr TarnwickSynthAP::getFilterLfo() const
{
    // Index 0 holds because buildParameters adds this modulator before any other.
    return getModulator (0);
}

//==================================================================================================

AddSynthVoice* TarnwickSynthAP::getVoice (int index) const
{
    // The cast gives null for a voice of another type. The loops in this file use the result
    // unchecked, relying on buildVoices adding nothing but AddSynthVoice objects.
    return dynamic_cast<AddSynthVoice*> (synthesiser->voices[index]);
}

int TarnwickSynthAP::getNumVoices() const
{
    return synthesiser->getNumVoices();
}

// The pointer is empty until the first build ends and again during a rebuild; voice 0 stands in
// meanwhile. Before any voice exists the result can be null, which getFilterType allows for.
AddSynthVoice* TarnwickSynthAP::getDisplayVoice() const
{
    if (auto* voice = displayVoice.load())
        return voice;

    return getVoice (0);
}

const juce::CriticalSection& TarnwickSynthAP::instrumentChangeLock() const
{
    // The voices' lock itself, not a separate one. A juce::CriticalSection is re-entrant, so a
    // thread already holding it can take it again.
    return synthesiser->getVoicesLock();
}

void TarnwickSynthAP::buildVoices()
{
    auto sr = sharedData->deviceSetup.sampleRate.load();

    // No device rate is known yet, for instance when the synth is constructed before audio has
    // started; the voices still need a valid rate to prepare with.
    if (sr <= 0.0)
        sr = 44100.0;

    {
        // Every voice takes the template under one hold of its lock, so a save in between never replaces it
        // with a voice that is only partly rebuilt, and all the voices come out alike. The template's lock
        // comes first: a state's load holds it while it calls this. The audio thread stays out while the
        // voices are re-prepared (it skips its block meanwhile).
        const juce::ScopedLock templateLock (voiceTemplateLock);
        const juce::ScopedLock sl (synthesiser->getVoicesLock());

        displayVoice = nullptr;
        instrument->polyFlag = polyMode.load();
        synthesiser->setCurrentPlaybackSampleRate (sr);

        for (int i = 0; i < numVoices; ++i)
        {
            // True only while voices are missing. In the first build the count equals i at each
            // step, so twelve are added; later the count is 12, which i does not reach, and the
            // existing voices are prepared again in place. Pointers to them therefore stay valid.
            if (synthesiser->getNumVoices() == i)
                synthesiser->addVoice (new AddSynthVoice());

            auto* voice = getVoice (i);
            voice->clearParamMods();
            voice->setCurrentSampleRate (sr);
            voice->filter.setPlayHead (&sharedData->sharedPlayHead);
            voice->filter.reset();

            // The template starts as a bare "voice" tree without children or properties, and
            // loading that is skipped: a fresh synth keeps the voices' own defaults.
            if (voiceTemplate.isValid() && voiceTemplate.getNumChildren() + voiceTemplate.getNumProperties() > 0)
                voice->loadState (voiceTemplate);
        }

        displayVoice = getVoice (0);
        synthesiser->setVoiceStealingEnabled (true);
        synthesiser->setCurrentPlaybackSampleRate (sr);
        instrument->keepNoteStorage(); // a new rate freed it
    }

    // Sent after both locks are released.
    sendChangeMessage();
}

// Brings ranges, modes and values to the voices in one pass. It is needed after anything that may
// have altered a voice's own parameters, such as a rebuild or a new filter type. The lock is held
// to the end, through the two calls at the bottom.
void TarnwickSynthAP::copySettingsToVoices()
{
    const juce::ScopedLock sl (voiceSettingsLock);

    for (int j = 0; j < getNumParams(); ++j)
    {
        const int k = voiceIndexFor (j);
        auto* source = getParam (j);

        if (k < 0 || source == nullptr)
            continue;

        auto* sourceValue = source->getValueObject();

        for (int v = 0; v < getNumVoices(); ++v)
        {
            auto* target = getVoice (v)->getParam (k);

            if (target == nullptr || target->getValueObject() == nullptr)
                continue;

            // Range and mode go before the value, because the value is passed on as a proportion.
            // For "Attack Slope", 0.5 means 0 % on -100 to 100, but would mean something else on a
            // range left over in the voice.
            target->getValueObject()->copyModeSettingsFrom (*sourceValue);

            if (source->isQuantised() && sourceValue->getActiveMode() == ParameterValueObject::beatQuantisedMode)
                target->setBeatQuantisation (sourceValue->getBeatMode());

            target->setValue (source->getValue());
        }
    }

    copyDepthsToVoices();
    refreshVoiceSettings();
}

// Visits only parameters that are in a source list, so the depth of one that is in none of them is
// left as it is.
void TarnwickSynthAP::copyDepthsToVoices()
{
    for (auto& list : sourceLists)
    {
        list.forEach (
            [this] (MidiParam& p)
            {
                const int k = voiceIndexFor (getParams().indexOf (&p));

                if (k < 0)
                    return;

                for (int v = 0; v < getNumVoices(); ++v)
                    if (auto* target = getVoice (v)->getParam (k))
                        target->perNoteDepth = p.perNoteDepth.load();
            });
    }
}

void TarnwickSynthAP::refreshVoiceSettings()
{
    // Neither parameter has a counterpart in a voice, so both are written to plain fields. The
    // strength goes over as a proportion, the slide as its plain value from 1 to 500.
    const float envAmount = getParam (filterEnvStrParam)->getValue();
    const float glide = getParam (portamentoParam)->getPlainValue();

    for (int v = 0; v < getNumVoices(); ++v)
    {
        auto* voice = getVoice (v);
        voice->filterEnvAmount = envAmount;
        voice->glideSpeed = glide;
        voice->refreshSettings();
    }
}

// The value is a proportion from 0 to 1. Other threads wait for the settings lock; the audio
// thread never does, and leaves a flag instead.
void TarnwickSynthAP::forwardToVoices (int index, float value)
{
    const int k = voiceIndexFor (index);

    if (k < 0)
        return;

    // The stored id starts as null, which matches no running thread, so until it is set a caller
    // counts as being off the audio thread.
    const bool onAudioThread = juce::Thread::getCurrentThreadId() == audioThread.load();
    // The audio thread may only try, so the try comes first for everyone. A waiting lock is taken
    // only if it failed, and the optional keeps that lock alive until the function returns.
    const juce::GenericScopedTryLock<juce::CriticalSection> tried (voiceSettingsLock);
    std::optional<juce::ScopedLock> held;

    if (! onAudioThread && ! tried.isLocked())
    {
        held.emplace (voiceSettingsLock);
    }
    else if (! tried.isLocked())
    {
        // A copy that has passed this parameter already would leave the voices at the old value: the next
        // block brings them every value once it gets the lock.
        voicesMissedAChange = true;
        return;
    }

    // From here on the lock is held in one of the two forms, as setVoiceValue requires.
    setVoiceValue (index, k, value);

    // Off the audio thread the voices take an oscillator setting at once as well, so that the editor's views
    // follow it with no audio running; the audio thread takes it at the start of its next block in any case.
    if (onAudioThread || k < AddSynthVoice::oscVolumeParam)
        return;

    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();

    for (int v = 0; v < getNumVoices(); ++v)
    {
        auto* voice = getVoice (v);
        voice->followSettings();

        if (onMessageThread)
            voice->startAskedRenders(); // new tables at once, rather than with the next delivery
    }
}

// Call with voiceSettingsLock held and a valid voice index. Only value and beat mode are passed
// on; ranges and other mode settings travel with copySettingsToVoices.
void TarnwickSynthAP::setVoiceValue (int index, int voiceIndex, float value)
{
    auto* source = getParam (index);
    auto* sourceValue = source->getValueObject();
    const bool beat = source->isQuantised() && sourceValue->getActiveMode() == ParameterValueObject::beatQuantisedMode;

    for (int v = 0; v < getNumVoices(); ++v)
    {
        if (auto* target = getVoice (v)->getParam (voiceIndex))
        {
            if (beat)
                target->setBeatQuantisation (sourceValue->getBeatMode());

            // Quietly: the voices follow their parameters at the start of each block, so a change message
            // for each of twelve voices would only flood the message thread.
            target->setNormalisedValue (value, false, 0.0);
        }
    }
}

void TarnwickSynthAP::catchUpMissedVoiceChanges()
{
    // Runs for each block, so the usual case costs a single relaxed read and no lock.
    if (! voicesMissedAChange.load (std::memory_order_relaxed))
        return;

    const juce::ScopedTryLock tried (voiceSettingsLock);

    // The flag stays up, so the next block tries again.
    if (! tried.isLocked())
        return;

    voicesMissedAChange = false;

    // The flag does not say which parameter was missed, so all the linked ones are sent. Filter
    // strength and slide need no catching up, as parameterValueChanged writes them to the voices
    // without this lock.
    for (const auto& link : voiceLinks)
        setVoiceValue (link.processorIndex, link.voiceIndex, getParam (link.processorIndex)->getValue());
}

void TarnwickSynthAP::parameterValueChanged (int index, float value)
{
    // Forwarded whether or not a host has set a play head: a change made before would otherwise be lost.
    forwardToVoices (index, value);

    // The three cases below have no voice index, so the forwarding above did nothing for them.
    if (index == filterEnvStrParam)
    {
        for (int v = 0; v < getNumVoices(); ++v)
            getVoice (v)->filterEnvAmount = value;
    }
    else if (index == bendAmountParam)
    {
        // Setting the range waits for the voices' lock and renews the note storage, so other
        // threads only ask for it. The parameter is read when the call runs, which means several
        // requests in a row settle on the latest value.
        if (juce::MessageManager::existsAndIsCurrentThread())
            setVoiceBendRange();
        else
            bendRangeLater.request();
    }
    else if (index == portamentoParam)
    {
        // The plain value is read back because the value handed in is a proportion: the voices
        // expect the same 1 to 500 that refreshVoiceSettings gives them.
        const float glide = getParam (portamentoParam)->getPlainValue();

        for (int v = 0; v < getNumVoices(); ++v)
            getVoice (v)->glideSpeed = glide;
    }
}

void TarnwickSynthAP::setVoiceBendRange()
{
    // The stored 2 may come back as 1.9999999: a small lift keeps whole numbers whole when truncated.
    const float bend = getParam (bendAmountParam)->getPlainValue();
    const juce::ScopedLock sl (instrumentChangeLock());

    if (mpeEnabled)
    {
        // A new layout holds no zones, so the lower zone is the only one. Its 15 member channels
        // and one master take up all 16 MIDI channels. The parameter sets the master's bend range,
        // while single notes keep 48 semitones.
        juce::MPEZoneLayout layout;
        layout.setLowerZone (15, 48, (int) (bend + 0.001f));
        synthesiser->setZoneLayout (layout);
    }
    else
    {
        // Rounds to the nearest semitone where the zone layout truncates: 2.6 becomes 3 here and 2
        // there.
        synthesiser->setLegacyModePitchbendRange ((int) std::round (bend));
    }

    instrument->keepNoteStorage(); // the new range freed it
}

//==================================================================================================

void TarnwickSynthAP::setFilterType (int type, int order)
{
    for (int v = 0; v < getNumVoices(); ++v)
    {
        auto& filter = getVoice (v)->filter;
        filter.setFilterType (type);
        filter.setOrder (order);
    }

    // Has to follow the loop, because it reads the type back from a voice.
    followFilterType();

    // The filter narrows the voices' resonance range to its own: the processor's range holds.
    copySettingsToVoices();
}

int TarnwickSynthAP::getFilterType() const
{
    auto* voice = getDisplayVoice();
    // Low pass is the answer while there is no voice to ask.
    return voice != nullptr ? voice->filter.getFilterType() : FilterBand::lowPass;
}

void TarnwickSynthAP::followFilterType()
{
    const int type = getFilterType();
    getParam (filterGainParam)->setActive (type != FilterBand::lowPass && type != FilterBand::highPass);
}

void TarnwickSynthAP::setOscWaveType (int oscillator, int type)
{
    if (oscillator < 0 || oscillator >= AddSynthVoice::numOscillators)
        return;

    for (int v = 0; v < getNumVoices(); ++v)
    {
        if (auto* osc = getVoice (v)->getOscillator (oscillator))
        {
            // The type is stored before the render is requested, so the new tables are made from
            // it.
            osc->waveType = type;
            osc->requestRender();
        }
    }
}

int TarnwickSynthAP::getOscWaveType (int oscillator) const
{
    if (oscillator < 0 || oscillator >= AddSynthVoice::numOscillators || getNumVoices() == 0)
        return -1;

    // Voice 0 speaks for the rest, as the setter gives the same type to each voice.
    auto* osc = getVoice (0)->getOscillator (oscillator);
    return osc != nullptr ? (int) osc->waveType : -1;
}

void TarnwickSynthAP::setOscStereo (int oscillator, bool on)
{
    if (oscillator < 0 || oscillator >= AddSynthVoice::numOscillators)
        return;

    // Unlike a new wave type, this requests no render: only the flag changes.
    for (int v = 0; v < getNumVoices(); ++v)
        if (auto* osc = getVoice (v)->getOscillator (oscillator))
            osc->stereo = on;
}

bool TarnwickSynthAP::getOscStereo (int oscillator) const
{
    if (oscillator < 0 || oscillator >= AddSynthVoice::numOscillators || getNumVoices() == 0)
        return false;

    auto* osc = getVoice (0)->getOscillator (oscillator);
    return osc != nullptr && osc->stereo;
}

//==================================================================================================

void TarnwickSynthAP::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The base class gets the message in either case, since it may listen to other sources and to
    // this one as well.
    if (effectsHost != nullptr && source == effectsHost.get())
        renameEffectProxies();

    InternalPlugin::changeListenerCallback (source);
}

} // namespace tarnwick
