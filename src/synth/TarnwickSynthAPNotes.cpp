/*
 * Switches the synthesiser between poly and mono play and between MPE and legacy MIDI, and edits
 * the lists of parameters that each per-note source drives. The processor's list is the master;
 * voices keep lists of their own parameters, matched through voiceIndexFor. Each edit changes the
 * processor's side first and then repeats it on the voices. Loading a saved list uses the same add
 * and amount calls, so both sides stay matched.
 */
#include "synth/AddSynthVoice.h"
#include "synth/TarnwickSynthAP.h"

#include "dsp/StoredValue.h"

namespace tarnwick
{

namespace
{
constexpr int mpeMemberChannels = 15;
constexpr int perNoteBendRange = 48;
constexpr int legacyBendRange = 24;
const juce::Identifier nameKey ("name"), amountKey ("amount");
} // namespace

//==================================================================================================
// Modes

void TarnwickSynthAP::setPolyMode (bool poly)
{
    polyMode = poly;

    // The voices are rebuilt from the template, so the first voice's present sound goes into it
    // beforehand; otherwise they would come back with whatever was stored last.
    if (auto* voice = getVoice (0))
    {
        const juce::ScopedLock sl (voiceTemplateLock);
        voice->saveState (voiceTemplate);
    }

    buildVoices();

    // Re-preparing leaves the voices with other ranges and no per-note depths: the processor's hold.
    copySettingsToVoices();

    // Also empties the held-key list that mono play fills: a key left there could sound again at a
    // later note-off.
    const juce::ScopedLock sl (instrumentChangeLock());
    instrument->releaseEverything();
}

void TarnwickSynthAP::setMPEEnabled (bool on)
{
    mpeEnabled = on;
    const float bend = getParam (bendAmountParam)->getPlainValue();
    const juce::ScopedLock sl (instrumentChangeLock());

    if (on)
    {
        juce::MPEZoneLayout layout;
        // The small addition guards the cast, which truncates: a bend of 1.9999 doubles to 3.9998
        // and still gives 4 semitones, not 3.
        layout.setLowerZone (mpeMemberChannels, perNoteBendRange, (int) (2.0f * bend + 0.001f));
        synthesiser->setZoneLayout (layout);
    }
    else
    {
        // The end is exclusive, so this covers channels 1 to 16.
        const juce::Range<int> allChannels (1, 17);
        synthesiser->enableLegacyMode (legacyBendRange, allChannels);
        synthesiser->setLegacyModeChannelRange (allChannels);
        synthesiser->setPressureTrackingMode (juce::MPEInstrument::allNotesOnChannel);
        synthesiser->setPitchbendTrackingMode (juce::MPEInstrument::allNotesOnChannel);
        synthesiser->setTimbreTrackingMode (juce::MPEInstrument::allNotesOnChannel);
        // Replaces the range given to enableLegacyMode above with the user's bend amount.
        synthesiser->setLegacyModePitchbendRange ((int) (bend + 0.001f));
    }

    instrument->releaseEverything();
    instrument->keepNoteStorage(); // the new layout freed it

    for (int v = 0; v < getNumVoices(); ++v)
        getVoice (v)->notePitchbendChanged();

    sendChangeMessage();
}

//==================================================================================================
// Per-note source lists

ModSourceList* TarnwickSynthAP::getModSourceList (int type)
{
    return type >= 0 && type < numModSourceTypes ? &sourceLists[(size_t) type] : nullptr;
}

void TarnwickSynthAP::addModSourceTarget (int type, int parameterIndex)
{
    auto* list = getModSourceList (type);
    auto* param = getParam (parameterIndex);

    if (list == nullptr || param == nullptr || list->contains (param))
        return;

    list->add (param);

    // Negative for a parameter that the voices have no counterpart of; it then stays in the
    // processor's list alone.
    const int k = voiceIndexFor (parameterIndex);

    if (k < 0)
        return;

    for (int v = 0; v < getNumVoices(); ++v)
    {
        if (auto* target = getVoice (v)->getParam (k))
        {
            // A new target drives the voices at the depth the processor's parameter has.
            target->perNoteDepth = param->perNoteDepth.load();
            getVoice (v)->getModSourceList (type)->add (target);
        }
    }
}

void TarnwickSynthAP::removeModSourceTarget (int type, int entryIndex)
{
    auto* list = getModSourceList (type);

    if (list == nullptr)
        return;

    auto* param = list->get (entryIndex);

    if (param == nullptr)
        return;

    param->clearParamMod();
    list->remove (entryIndex);

    const int k = voiceIndexFor (getParams().indexOf (param));

    if (k < 0)
        return;

    for (int v = 0; v < getNumVoices(); ++v)
    {
        auto* voice = getVoice (v);
        auto* voiceList = voice->getModSourceList (type);
        auto* target = voice->getParam (k);
        // Looked up by parameter, because entryIndex counts the processor's list and the voices'
        // lists lack entries without a counterpart. If entry 0 has none, the processor's entry 1
        // is the voice's entry 0.
        const int found = voiceList->indexOf (target);

        if (target != nullptr && found >= 0)
        {
            target->clearParamMod();
            voiceList->remove (found);
        }
    }
}

// The depth is kept on the parameter, not in the list, so a parameter listed under two sources has
// one depth: the last one set.
void TarnwickSynthAP::setModSourceAmount (int type, int entryIndex, float amount)
{
    auto* list = getModSourceList (type);

    if (list == nullptr || entryIndex < 0 || entryIndex >= list->size())
        return;

    auto* param = list->get (entryIndex);

    if (param == nullptr)
        return;

    param->perNoteDepth = amount;
    const int k = voiceIndexFor (getParams().indexOf (param));

    if (k < 0)
        return;

    for (int v = 0; v < getNumVoices(); ++v)
        if (auto* target = getVoice (v)->getParam (k))
            target->perNoteDepth = amount;
}

// Adds to what is already listed, so loadCustomState clears the lists first. A name that matches
// no parameter is skipped.
void TarnwickSynthAP::loadModSourceList (juce::ValueTree tree, int type)
{
    auto* list = getModSourceList (type);

    if (list == nullptr)
        return;

    for (const auto& child : tree)
    {
        const auto name = child.getProperty (nameKey, "none").toString();
        const auto amount = readNumber<float> (child, amountKey, 0.0f);

        for (int i = 0; i < getNumParams(); ++i)
        {
            auto* param = getParam (i);

            if (param == nullptr)
                continue;

            const auto id = param->getIdentifier().toString();

            // Saving writes "invalid" for an empty identifier, so the same word is put in before
            // comparing.
            if ((id.isNotEmpty() ? id : juce::String ("invalid")) != name)
                continue;

            // The amount belongs to the matched parameter, even when it was already listed.
            addModSourceTarget (type, i);
            setModSourceAmount (type, list->indexOf (param), amount);
            break;
        }
    }
}

} // namespace tarnwick
