#include "synth/AddSynthVoice.h"
#include "synth/TarnwickSynthAP.h"

#include "core/hosting/EffectsHost.h"
#include "dsp/StoredValue.h"

namespace tarnwick
{

namespace
{
const juce::Identifier polyKey ("poly"), voiceTreeKey ("voiceTree"), lfoKey ("LFO"), waveGenKey ("WaveGenProcessor"),
    nameKey ("name"), amountKey ("amount"), effectsChainKey ("effectsChain"), pluginNameKey ("pluginName");

/** The state key of each source list, in the order in which they are loaded. */
struct ListKey
{
    int type;
    const char* key;
};

constexpr ListKey listKeys[] = { { velocitySource, "VelocityMods" },
                                 { aftertouchSource, "AftertouchMods" },
                                 { noteOffSource, "NoteOffMods" },
                                 { mpeXSource, "MPE_X" },
                                 { mpeYSource, "MPE_Y" } };

constexpr float defaultVelocityAmount = 0.5f;
constexpr float oldResonanceTop = 2.0f;
constexpr float oldResonanceScale = 12.0f;
} // namespace

void TarnwickSynthAP::saveCustomState (juce::ValueTree tree)
{
    effectsHost->saveToTree (tree);
    tree.setProperty (polyKey, polyMode.load(), nullptr);

    auto voiceTree = tree.getOrCreateChildWithName (voiceTreeKey, nullptr);

    {
        // A host may save on a thread of its own while the voices are rebuilt from the template: under the
        // template's lock the first voice is saved either before or after its rebuild, never halfway.
        const juce::ScopedLock sl (voiceTemplateLock);

        if (auto* voice = getVoice (0))
            voice->saveState (voiceTree);

        // An "LFO" child that an older state brought along is not saved again: the modulator saves itself.
        voiceTree.removeChild (voiceTree.getChildWithName (lfoKey), nullptr);
        voiceTemplate = voiceTree.createCopy();
    }

    for (const auto& entry : listKeys)
    {
        auto child = tree.getOrCreateChildWithName (entry.key, nullptr);
        child.removeAllChildren (nullptr);

        auto& list = sourceLists[(size_t) entry.type];
        const int n = list.size();

        for (int i = 0; i < n; ++i)
        {
            auto* param = list.get (i);

            if (param == nullptr)
                continue;

            const auto id = param->getIdentifier().toString();
            juce::ValueTree item ("paramMod" + juce::String (i));
            item.setProperty (nameKey, id.isNotEmpty() ? id : juce::String ("invalid"), nullptr);
            item.setProperty (amountKey, param->perNoteDepth.load(), nullptr);
            child.addChild (item, i, nullptr);
        }
    }
}

void TarnwickSynthAP::loadCustomState (juce::ValueTree tree)
{
    effectsHost->loadFromTree (tree);

    polyMode = readNumber<int> (tree, polyKey, 1) != 0;

    {
        const juce::ScopedLock sl (instrumentChangeLock());
        instrument->releaseEverything();
    }

    juce::ValueTree olderLfoTree;

    {
        // Held from taking the state's voice until every voice has it: a host's save in between would put the
        // voice as it was into the template, and the voices would be rebuilt without the state's sound.
        const juce::ScopedLock sl (voiceTemplateLock);

        // An older state's "LFO" child goes to the filter LFO once, not again with this tree.
        auto voiceTree = tree.getOrCreateChildWithName (voiceTreeKey, nullptr);
        voiceTemplate = voiceTree.createCopy();
        voiceTree.removeChild (voiceTree.getChildWithName (lfoKey), nullptr);

        buildVoices();

        olderLfoTree = voiceTemplate.getChildWithName (lfoKey);
        voiceTemplate.removeChild (olderLfoTree, nullptr);
    }

    loadFilterLfo (olderLfoTree);
    applyFixedSettings();
    copySettingsToVoices();
    followFilterType();

    // The filter LFO drives "Filter Freq" at half depth unless the state says how deep: a depth the user set
    // comes back as it was saved.
    if (auto* freq = getParam (filterFreqParam); ! freq->hasStoredDepths (tree))
        freq->getValueObject()->setModScalar (0, 0.5f);
    keyboardState.allNotesOff (0);
    setMPEEnabled (mpeEnabled);

    for (const auto& entry : listKeys)
    {
        sourceLists[(size_t) entry.type].clear();

        for (int v = 0; v < getNumVoices(); ++v)
            getVoice (v)->getModSourceList (entry.type)->clear();

        // Only a state without a velocity list, an older or partial one, has "Voice Gain" follow velocity: a
        // saved list, an empty one too, plays as it did when it was saved.
        const bool listSaved = tree.getChildWithName (entry.key).isValid();
        loadModSourceList (tree.getOrCreateChildWithName (entry.key, nullptr), entry.type);

        if (entry.type == velocitySource && ! listSaved)
        {
            addModSourceTarget (velocitySource, voiceGainParam);
            setModSourceAmount (velocitySource, 0, defaultVelocityAmount);
        }
    }

    sendChangeMessage();
}

void TarnwickSynthAP::loadCustomHostValues (juce::ValueTree tree)
{
    // Where the apply leaves the fixed ranges, and the older resonance range scaled: it then moves none of them.
    applyFixedSettings();
    loadEffectProxyValues (tree);
}

void TarnwickSynthAP::loadEffectProxyValues (juce::ValueTree tree)
{
    const auto chain = tree.getChildWithName (effectsChainKey);

    for (int s = 0; s < numEffectSlots; ++s)
    {
        const auto named = chain.getChildWithName ("effect" + juce::String (s))[pluginNameKey].toString();
        auto slot = effectsHost->getSlot (s);
        auto* effect = effectsHost->getEffect (s);

        {
            const juce::ScopedLock sl (pendingProxyLock);
            pendingProxyStates[(size_t) s] = {};
        }

        if (slot == nullptr || effect == nullptr)
            continue;

        const bool holds = effect->hasPlugin();

        if (! slot->isReloadPending()
            && (holds ? named.isNotEmpty() && effect->getIdentifier() == named : named.isEmpty()))
        {
            for (int p = 0; p < paramsPerEffectSlot; ++p)
            {
                if (auto* proxy = getParam (firstEffectParam + paramsPerEffectSlot * s + p))
                {
                    proxy->loadHostValue (tree);
                    proxy->hostReadsValueNow();
                }
            }
        }
        else if (named.isEmpty())
        {
            const juce::ScopedLock sl (pendingProxyLock);
            pendingProxyStates[(size_t) s] = tree;
        }
    }
}

void TarnwickSynthAP::loadPendingProxyValues (int s)
{
    juce::ValueTree pending;

    {
        const juce::ScopedLock sl (pendingProxyLock);
        pending = pendingProxyStates[(size_t) s];
    }

    auto slot = effectsHost->getSlot (s);

    if (! pending.isValid() || slot == nullptr || slot->isReloadPending() || slot->hasPlugin())
        return;

    for (int p = 0; p < paramsPerEffectSlot; ++p)
        if (auto* proxy = getParam (firstEffectParam + paramsPerEffectSlot * s + p))
            proxy->loadHostValue (pending);

    const juce::ScopedLock sl (pendingProxyLock);

    if (pendingProxyStates[(size_t) s] == pending)
        pendingProxyStates[(size_t) s] = {};
}

void TarnwickSynthAP::loadFilterLfo (juce::ValueTree lfoTree)
{
    // Saving never writes this child (the modulator saves itself with the others); older states may hold it.
    if (! lfoTree.isValid())
        return;

    auto lfo = getModulator (0);

    if (auto* wave = dynamic_cast<WaveGenMod*> (lfo.get()); wave != nullptr && lfo->locked)
        if (wave->generator != nullptr)
            wave->generator->loadState (lfoTree.getChildWithName (waveGenKey));
}

void TarnwickSynthAP::applyFixedSettings()
{
    // Each setter keeps the plain value it finds, so a loaded value survives a change of range or skew. The
    // ranges and skews are those the parameters are built with: any other would move their host values, and
    // so the host's automation, at every load.
    auto* volume = getParam (volumeParam);
    volume->setRange (-100.0f, 6.0f);
    volume->setUnits ("dB");
    volume->setSkewForCentre (-20.0f);

    auto* pan = getParam (panParam);
    pan->setRange (-100.0f, 100.0f);
    pan->setCurrentRange (-100.0f, 100.0f);
    pan->setUnits ("%");
    pan->textPrefix = {};

    for (int o = 0; o < AddSynthVoice::numOscillators; ++o)
    {
        auto* oscVolume = getParam (oscVolumeParam + o);
        oscVolume->setRange (-100.0f, 0.0f);
        oscVolume->setUnits ("dB");
        oscVolume->setSkewFactor (5.0);

        auto* pitch = getParam (oscPitchParam + o);
        const float pitchValue = pitch->getPlainValue();
        pitch->setBeatQuantisation (ParameterValueObject::beatOff);
        pitch->setRange (-36.0f, 36.0f);
        pitch->setPlainValue (pitchValue);

        getParam (oscPhaseParam + o)->setUnits (juce::String::fromUTF8 ("\xc2\xb0"));

        auto* tone = getParam (oscToneParam + o);
        const float toneValue = tone->getPlainValue();
        tone->setPitchQuantisation (ParameterValueObject::allSemitonesMask);
        tone->setPlainValue (toneValue);
    }

    // Older states kept the resonance on 0..2: such a value is scaled onto today's range.
    auto* res = getParam (filterResParam);

    if (juce::exactlyEqual (res->getCurrentRange().end, oldResonanceTop))
    {
        const float old = res->getPlainValue();
        res->getValueObject()->resetCurrentRange();
        res->setPlainValue (old * oldResonanceScale);
    }

    auto* lfoAmp = getParam (filterLfoAmpParam);
    lfoAmp->setRange (0.0f, 100.0f);
    lfoAmp->setCurrentRange (0.0f, 100.0f);

    getParam (attackParam)->setRange (1.0f, 6000.0f);
    getParam (decayParam)->setRange (1.0f, 6000.0f);
    getParam (releaseParam)->setRange (1.0f, 6000.0f);

    auto* sustain = getParam (sustainParam);
    sustain->setRange (-120.0f, 0.0f);
    sustain->setSkewForCentre (-12.0f);
    sustain->setUnits ("dB");

    auto* filterSustain = getParam (filterEnvSustainParam);
    filterSustain->setRange (0.0f, 100.0f);
    filterSustain->setCurrentRange (0.0f, 100.0f);
    filterSustain->setUnits ("%");

    auto* bendAmount = getParam (bendAmountParam);
    bendAmount->setRange (0.0f, 24.0f);
    bendAmount->setCurrentRange (0.0f, 24.0f);
}

} // namespace tarnwick
