/*
 * Starts, glides and steals the synth's voices as MIDI arrives, and passes what the notes do on to
 * the processor's modulation sources. handleMidiEvent hands each message to JUCE first, whose
 * instrument tracks the notes and calls back noteAdded, noteReleased and the change methods. In
 * poly mode noteAdded asks for a free voice, with findVoiceToSteal as the fallback; in mono mode
 * it reuses voices[0]. addQueuedWheelBend has to run before the block's MIDI is rendered, or its
 * events come too late for that block.
 */
#include "synth/Tarnwick_Synthesiser.h"

#include "synth/AddSynthVoice.h"
#include "synth/TarnwickSynthAP.h"
#include "synth/Tarnwick_MPEInstrument.h"

namespace tarnwick
{

namespace
{
constexpr float wheelSteps = 16383.0f;
constexpr int allNotesOffController = 123;
constexpr int allSoundOffController = 120;
} // namespace

Tarnwick_Synthesiser::Tarnwick_Synthesiser (TarnwickSynthAP& owner, Tarnwick_MPEInstrument& instrumentToUse)
    : juce::MPESynthesiser (instrumentToUse), processor (owner), mpeInstrument (instrumentToUse)
{
    // findVoiceToSteal pushes one entry per voice, so this room keeps it off the heap for up to
    // numVoices voices.
    stealOrder.reserve ((size_t) TarnwickSynthAP::numVoices);
}

Tarnwick_Synthesiser::~Tarnwick_Synthesiser() = default;

void Tarnwick_Synthesiser::addQueuedWheelBend (juce::MidiBuffer& midi)
{
    // Taking the value and leaving -1 is one atomic step, so a queued value is sent once, and one
    // stored a moment later waits for the next call. Of several values queued between two calls,
    // the last wins.
    const int bend = queuedWheelBend.exchange (-1);

    if (bend < 0)
        return;

    if (isLegacyModeEnabled())
    {
        for (int channel = 1; channel <= 16; ++channel)
            midi.addEvent (juce::MidiMessage::pitchWheel (channel, bend), 0);
    }
    else
    {
        midi.addEvent (juce::MidiMessage::pitchWheel (getZoneLayout().getLowerZone().getMasterChannel(), bend), 0);
    }
}

void Tarnwick_Synthesiser::handleMidiEvent (const juce::MidiMessage& message)
{
    juce::MPESynthesiser::handleMidiEvent (message);

    if (message.isPitchWheel())
    {
        // In an MPE zone a bend on a member channel belongs to that channel's notes, so it must
        // not move the shared parameter.
        if (instrument.isLegacyModeEnabled() || instrument.isMasterChannel (message.getChannel()))
        {
            const float v = (float) message.getPitchWheelValue() / wheelSteps;
            auto* bend = processor.getParam (TarnwickSynthAP::pitchBendParam);

            // A change below one wheel step, about 0.00006, is ignored, so a message that repeats
            // the parameter's value does not set it again.
            if (bend != nullptr && std::abs (v - bend->getValue()) >= 1.0f / wheelSteps)
                bend->setNormalisedValue (v, false, 0.0);
        }
    }
    else if (message.isControllerOfType (allNotesOffController) || message.isControllerOfType (allSoundOffController))
    {
        // No held key survives: a later release must not bring a note back.
        mpeInstrument.releaseEverything();
    }
}

void Tarnwick_Synthesiser::noteAdded (juce::MPENote newNote)
{
    const juce::ScopedLock sl (voicesLock);

    processor.getModSourceList (velocitySource)->applyToAll (newNote.noteOnVelocity.asUnsignedFloat());

    if (mpeInstrument.polyFlag)
    {
        auto* voice = dynamic_cast<AddSynthVoice*> (findFreeVoice (newNote, true));

        if (voice == nullptr)
            return;

        voice->releaseParamMods();
        voice->resetOscillatorPhases();
        startVoice (voice, newNote);
        processor.displayVoice = voice;
        return;
    }

    auto* voice = dynamic_cast<AddSynthVoice*> (voices[0]);

    if (voice == nullptr)
        return;

    // A voice without a note holds JUCE's default note, whose number is 0, so the glide is for a
    // voice that still has a note to leave. The check must precede startVoice, which overwrites
    // that note.
    if (voice->getCurrentlyPlayingNote().initialNote != 0)
        voice->startGlideTo ((float) newNote.initialNote);
    else
        voice->resetPitchFactors();

    startVoice (voice, newNote);

    if (voice->isActive())
        processor.displayVoice = voice;
}

juce::MPESynthesiserVoice* Tarnwick_Synthesiser::findVoiceToSteal (juce::MPENote noteToStealVoiceFor) const
{
    // JUCE's own choice clears its list with the storage, and so takes the heap on the audio thread.
    const juce::ScopedLock sl (voicesLock);

    if (voices.isEmpty())
        return nullptr;

    // The lowest and the highest sounding notes that are still held are kept for as long as possible.
    juce::MPESynthesiserVoice *low = nullptr, *top = nullptr;
    stealOrder.clear();

    for (auto* voice : voices)
    {
        stealOrder.push_back (voice);

        // A note kept on by the sustain pedal counts as held here too. With 40, 52 and 67 held,
        // low ends at 40 and top at 67, which leaves 52 open to stealing.
        if (! voice->isPlayingButReleased())
        {
            const auto note = voice->getCurrentlyPlayingNote().initialNote;

            if (low == nullptr || note < low->getCurrentlyPlayingNote().initialNote)
                low = voice;

            if (top == nullptr || note > top->getCurrentlyPlayingNote().initialNote)
                top = voice;
        }
    }

    // Start counts are unique, so one sort gives the order that sorting after each voice gives.
    std::sort (stealOrder.begin(), stealOrder.end(),
               [] (const auto* a, const auto* b) { return a->noteOnTime < b->noteOnTime; });

    // A single held note would be both; dropping top lets the last return give low.
    if (top == low)
        top = nullptr;

    const auto unprotected = [low, top] (const juce::MPESynthesiserVoice* v) { return v != low && v != top; };
    const auto firstWhere = [this] (auto&& condition) -> juce::MPESynthesiserVoice*
    {
        for (auto* voice : stealOrder)
            if (condition (voice))
                return voice;

        return nullptr;
    };

    if (noteToStealVoiceFor.isValid())
        if (auto* v = firstWhere (
                [&] (auto* voice)
                { return voice->getCurrentlyPlayingNote().initialNote == noteToStealVoiceFor.initialNote; }))
            return v;

    if (auto* v = firstWhere ([&] (auto* voice) { return unprotected (voice) && voice->isPlayingButReleased(); }))
        return v;

    // Released voices were tried just above, so this finds notes that sound on through the pedal
    // alone.
    if (auto* v = firstWhere (
            [&] (auto* voice)
            {
                const auto keyState = voice->getCurrentlyPlayingNote().keyState;
                return unprotected (voice) && keyState != juce::MPENote::keyDown
                       && keyState != juce::MPENote::keyDownAndSustained;
            }))
        return v;

    if (auto* v = firstWhere (unprotected))
        return v;

    return top != nullptr ? top : low;
}

void Tarnwick_Synthesiser::noteReleased (juce::MPENote finishedNote)
{
    juce::MPESynthesiser::noteReleased (finishedNote);

    processor.getModSourceList (noteOffSource)->applyToAll (finishedNote.noteOffVelocity.asUnsignedFloat());
    processor.getModSourceList (velocitySource)->releaseAll (true);
}

void Tarnwick_Synthesiser::notePressureChanged (juce::MPENote changedNote)
{
    juce::MPESynthesiser::notePressureChanged (changedNote);
    processor.getModSourceList (aftertouchSource)->applyToAll (changedNote.pressure.asUnsignedFloat());
}

void Tarnwick_Synthesiser::notePitchbendChanged (juce::MPENote changedNote)
{
    juce::MPESynthesiser::notePitchbendChanged (changedNote);
    processor.getModSourceList (mpeXSource)->applyToAll (changedNote.pitchbend.asSignedFloat());
}

void Tarnwick_Synthesiser::noteTimbreChanged (juce::MPENote changedNote)
{
    juce::MPESynthesiser::noteTimbreChanged (changedNote);
    // Timbre runs 0..1 with its rest in the middle, so it is spread over -1..1: 0.5 gives 0 and
    // 0.75 gives 0.5.
    processor.getModSourceList (mpeYSource)->applyToAll ((changedNote.timbre.asUnsignedFloat() - 0.5f) * 2.0f);
}

} // namespace tarnwick
