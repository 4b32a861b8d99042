/*
 * Plays one note of a polyphonic synth: three table oscillators are mixed into a stereo work
 * buffer, shaped by the amplitude envelope, filtered, passed through an output node and added to
 * the caller's buffer. Note events set the envelopes, the pitch offsets and the per-note
 * modulation, and renderNextBlock then advances all of that by one block. Settings reach the
 * oscillators through applyParameterChange, which records what it applied so that followSettings
 * can find later moves by comparison. setCurrentSampleRate has to run before the first block, as
 * it reserves the buffers and waits for the tables.
 */
#include "synth/AddSynthVoice.h"

#include "core/shared/MySharedData.h"

#include <cmath>
#include <limits>

namespace tarnwick
{

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr int oscillatorTableSize = 8192;
constexpr int storedLapLength = oscillatorTableSize / 8; // the shortened copies, which all but the lowest notes read
constexpr int filterBlockSize = 512;
constexpr int reservedBlock = 4096; // samples of the work blocks, beyond any sub-block the synth renders
constexpr int tableWaitMs = 1000;   // the first tables are ready before the voice plays
constexpr float silentOscillatorDb = -80.0f;
constexpr float glideRate = 0.6f; // glide step per second at speed 1, as a share of the remaining glide
constexpr float highestGlideNote = 96.0f;
constexpr int forever = 1 << 28; // samples that finish any ramp at once
const juce::Identifier volEnvKey ("volEnv");

// Names the child that holds an oscillator's stored state, waveType0 for the first. Other text
// here would leave states already stored unread.
juce::String waveTypeKey (int i)
{
    return "waveType" + juce::String (i);
}

/** The own parameters of a voice: name, display name, range, units, start value and default. */
void configure (MidiParam& p, float min, float max, const juce::String& units = {})
{
    p.setCurrentRange (min, max);
    p.setRange (min, max);

    if (units.isNotEmpty())
        p.setUnits (units);
}

float blockRms (const juce::AudioBuffer<float>& buffer, int channel)
{
    return buffer.getRMSLevel (channel, 0, buffer.getNumSamples());
}
} // namespace

AddSynthVoice::AddSynthVoice() : sharedData (getSharedData())
{
    // NaN equals nothing, itself included, so a comparison with an entry that was never set comes
    // out as a change.
    followedOffsets.fill (std::numeric_limits<float>::quiet_NaN());

    // With NaN in every place, the first followSettings applies each oscillator setting, even one
    // whose value is 0.
    for (auto& applied : appliedSettings)
        applied = std::numeric_limits<float>::quiet_NaN();

    ampEnv = new ADSRMod();
    filterEnv = new ADSRMod();
    filterLfo = new WaveGenMod();

    setUpOscillators();
    setUpFilter();
    // Comes last because the proxies are built on parameters of the envelopes, the LFO, the filter
    // and the output node, which have to exist by then.
    buildParameters();
}

AddSynthVoice::~AddSynthVoice()
{
    // Done before anything is taken down, so that a table render asked for earlier does not run on
    // a half-destroyed voice.
    tableRenders.cancel();

    for (auto& list : sourceLists)
        list.clear();

    clearParams();
}

void AddSynthVoice::setUpOscillators()
{
    const int types[numOscillators] = { WaveGenerator::square, WaveGenerator::sine, WaveGenerator::sine };

    for (int i = 0; i < numOscillators; ++i)
    {
        auto osc = juce::ReferenceCountedObjectPtr<WaveGenerator> (new WaveGenerator());
        osc->waveType = types[i];
        osc->requestRender();
        osc->blepEnabled = true;
        osc->requestRender();
        osc->renderer.setTableSize (oscillatorTableSize);
        oscillators[(size_t) i] = osc;
    }
}

void AddSynthVoice::setUpFilter()
{
    filter.enabledParam.setNormalisedValue (1.0f, true, 0.0);

    if (auto lfo = filter.getModulator (0))
        lfo->enabled = true;

    filter.fft.enabledParam.setNormalisedValue (0.0f, true, 0.0);
    filter.loadDefaultPresetOnStart = false;
    filter.startsAtTargets = true;
}

// Gives the parameter of an inner part that stands behind a voice parameter, or null where the
// voice keeps the value itself, as for index 20, the detune pair and the oscillator settings. The
// numbers are positions in the name table of buildParameters, so both have to change together.
MidiParam* AddSynthVoice::linkedSourceFor (int index)
{
    switch (index)
    {
        case volumeParam: return &outputNode.volume;
        case panParam: return &outputNode.pan;
        case attackParam: return &ampEnv->attack;
        case decayParam: return &ampEnv->decay;
        case sustainParam: return &ampEnv->sustain;
        case releaseParam: return &ampEnv->release;
        case 6: return &ampEnv->attackSlope;
        case 7: return &ampEnv->decaySlope;
        case 8: return &ampEnv->releaseSlope;
        case filterFreqParam: return filter.getParam (AutoFilterProcessor::freqIndex);
        case filterResParam: return filter.getParam (AutoFilterProcessor::resIndex);
        case filterGainParam: return filter.getParam (AutoFilterProcessor::gainIndex);
        case 12: return &filterLfo->freq;
        case 13: return &filterLfo->amp;
        case 14: return &filterLfo->skew;
        case 15: return &filterLfo->phase;
        case 16: return &filterEnv->attack;
        case 17: return &filterEnv->decay;
        case 18: return &filterEnv->sustain;
        case 19: return &filterEnv->release;
        case 21: return &filterEnv->attackSlope;
        case 22: return &filterEnv->decaySlope;
        case 23: return &filterEnv->releaseSlope;
        default: return nullptr;
    }
}

void AddSynthVoice::buildParameters()
{
    // Names as they are stored; oscillator 2's pan, pitch, tone and skew keep the two blanks they have
    // always had, so stored states still find them.
    static const char* const names[numParams] = { "Volume",
                                                  "Pan",
                                                  "Attack",
                                                  "Decay",
                                                  "Sustain",
                                                  "Release",
                                                  "Attack Slope",
                                                  "Decay Slope",
                                                  "Release Slope",
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  "Filter LFO Freq",
                                                  "Filter LFO Amp",
                                                  "Filter LFO Warp",
                                                  "Filter LFO Phase",
                                                  "Filter Env Attack",
                                                  "Filter Env Decay",
                                                  "Filter Env Sustain",
                                                  "Filter Env Release",
                                                  "Filter Env Str",
                                                  "Filter Attack Slope",
                                                  "Filter Decay Slope",
                                                  "Filter Release Slope",
                                                  "Detune Env",
                                                  "Detune Decay",
                                                  "OSC1 Volume",
                                                  "OSC2 Volume",
                                                  "OSC3 Volume",
                                                  "OSC1 Pan",
                                                  "OSC2  Pan",
                                                  "OSC3 Pan",
                                                  "OSC1 Pitch",
                                                  "OSC2  Pitch",
                                                  "OSC3 Pitch",
                                                  "OSC1 Tone",
                                                  "OSC2  Tone",
                                                  "OSC3 Tone",
                                                  "OSC1 Skew",
                                                  "OSC2  Skew",
                                                  "OSC3 Skew",
                                                  "OSC1 Phase",
                                                  "OSC2 Phase",
                                                  "OSC3 Phase",
                                                  "OSC1 Overtones",
                                                  "OSC2 Overtones",
                                                  "OSC3 Overtones" };

    // Each index gets a parameter by one of three routes: a proxy that takes the filter's own
    // name, a proxy under a name from the table, or a parameter of the voice's own with a
    // provisional range of 0 to 1 that is replaced further down.
    for (int i = 0; i < numParams; ++i)
    {
        auto* source = linkedSourceFor (i);
        MidiParam* param = nullptr;

        if (i >= filterFreqParam && i <= filterGainParam)
        {
            // Proxies named after the filter's own parameters; an empty place when the filter has fewer.
            if (source != nullptr)
                param = ownedParams.add (new MidiParam (source));
        }
        else if (source != nullptr)
        {
            param = ownedParams.add (new MidiParam (names[i], source));
        }
        else
        {
            param = ownedParams.add (new MidiParam (names[i], { 0.0f, 1.0f }));
        }

        // An empty place is added as well, so that a position in params stays equal to its index.
        // This is why the loops over params test for null.
        params.add (param);
    }

    // Dereferences without a test, so it must not be used for the three filter places, which may
    // be empty.
    const auto at = [this] (int i) -> MidiParam& { return *params.getUnchecked (i); };
    const auto envelopeDefault = [&at] (int i, float proportion) { at (i).setDefaultValue (proportion, true); };

    // The range comes before the value and the default, as both are placed within it.
    configure (at (volumeParam), -100.0f, 0.0f, "dB");
    at (volumeParam).setSkewForCentre (-30.0f);
    at (volumeParam).setPlainValue (0.0f);
    at (volumeParam).setDefaultValue (0.8f, true);

    configure (at (panParam), -100.0f, 100.0f);
    at (panParam).setPlainValue (0.0f);
    at (panParam).setDefaultValue (0.5f, true);

    envelopeDefault (attackParam, 0.2f);
    envelopeDefault (decayParam, 0.1f);
    configure (at (sustainParam), -120.0f, 0.0f, "dB");
    at (sustainParam).setSkewForCentre (-12.0f);
    at (sustainParam).setPlainValue (-6.0f);
    at (sustainParam).setDefaultValue (0.95f, true);
    envelopeDefault (releaseParam, 0.2f);
    at (releaseParam).setDisplayName ("Release");

    for (int i : { 6, 7, 8, 21, 22, 23 })
        configure (at (i), -100.0f, 100.0f, "%");

    for (int i = 12; i <= 15; ++i)
        at (i).setDisplayName (names[i]);

    configure (at (13), 0.0f, 100.0f, "%");
    envelopeDefault (14, 0.5f);
    envelopeDefault (15, 0.5f);

    at (16).setDisplayName ("Attack");
    envelopeDefault (16, 0.2f);
    at (17).setDisplayName ("Decay");
    envelopeDefault (17, 0.5f);
    at (18).setDisplayName ("Sustain");
    configure (at (18), 0.0f, 100.0f, "%");
    envelopeDefault (18, 1.0f);
    at (19).setDisplayName ("Release");
    envelopeDefault (19, 0.2f);

    configure (at (filterEnvStrParam), 0.0f, 1.0f);
    at (filterEnvStrParam).setPlainValue (0.5f);
    at (filterEnvStrParam).setDefaultValue (0.5f, true);

    configure (at (detuneEnvParam), -100.0f, 100.0f, "cents");
    at (detuneEnvParam).setDisplayName ("Detune Amount");
    configure (at (detuneDecayParam), 5.0f, 500.0f, "ms");

    for (int o = 0; o < numOscillators; ++o)
    {
        auto& volume = at (oscVolumeParam + o);
        configure (volume, -100.0f, 0.0f);
        volume.setPlainValue (0.0f);
        // With JUCE's skew rule, a factor of 5 puts the middle of the travel at 0.5^(1/5) = 0.87
        // of the range, about -13 dB here, which leaves most of the travel to the loud end.
        volume.setSkewFactor (5.0);
        volume.setUnits ("dB");
        volume.setDefaultValue (1.0f, true);

        auto& pan = at (oscPanParam + o);
        configure (pan, -100.0f, 100.0f, "%");
        pan.setPlainValue (0.0f);
        pan.setDefaultValue (0.5f, true);

        auto& pitch = at (oscPitchParam + o);
        configure (pitch, -36.0f, 36.0f);
        pitch.setPlainValue (0.0f);
        pitch.setDefaultValue (0.5f, true);

        auto& tone = at (oscToneParam + o);
        configure (tone, 0.0f, 24.0f);
        tone.setPlainValue (0.0f);
        tone.setDefaultValue (0.0f, true);
        tone.setModeRange (ParameterValueObject::pitchQuantisedMode, { 0.0f, 24.0f }, 0,
                           ParameterValueObject::allSemitonesMask);
        tone.setPitchQuantisation (ParameterValueObject::allSemitonesMask);

        auto& skew = at (oscSkewParam + o);
        configure (skew, -100.0f, 100.0f);
        skew.setPlainValue (0.0f);
        skew.setUnits ("%");
        skew.setDefaultValue (0.5f, true);

        auto& phase = at (oscPhaseParam + o);
        configure (phase, -180.0f, 180.0f);
        phase.setPlainValue (0.0f);
        phase.setUnits (juce::String::fromUTF8 ("\xc2\xb0"));
        phase.setDefaultValue (0.5f, true);

        auto& overtones = at (oscOvertonesParam + o);
        configure (overtones, 4.0f, 128.0f);
        overtones.setDefaultValue (0.5f, true);

        // A factor of 0.5 puts the middle at a quarter of the range, 4 + 124 / 4 = 35, so the
        // other two oscillators end up close to the 32 set for the first.
        if (o == 0)
            overtones.setSkewForCentre (32.0f);
        else
            overtones.setSkewFactor (0.5);
    }

    // The bounds are the first and last index of each group, both included. A parameter inserted
    // before index 23 moves these bounds, the numbers in linkedSourceFor and the literal indices
    // above.
    addParamGroup (2, 8, "Envelope");
    addParamGroup (9, 15, "Filter");
    addParamGroup (16, 23, "Filter Envelope");
}

//==================================================================================================

float AddSynthVoice::sharedRate() const
{
    // The device's rate is 0 until it is known; the voice's own rate stands in, so the division in
    // updatePitch stays finite.
    const auto rate = sharedData->deviceSetup.sampleRate.load();
    return rate > 0.0 ? (float) rate : (float) currentRate;
}

// Gives null for an index outside the three oscillators, which setOscillatorTone relies on to
// ignore it.
WaveGenerator* AddSynthVoice::getOscillator (int index) const
{
    return index >= 0 && index < numOscillators ? oscillators[(size_t) index].get() : nullptr;
}

ModSourceList* AddSynthVoice::getModSourceList (int type)
{
    return type >= 0 && type < numModSourceTypes ? &sourceLists[(size_t) type] : nullptr;
}

void AddSynthVoice::setCurrentSampleRate (double rate)
{
    juce::MPESynthesiserVoice::setCurrentSampleRate (rate);
    // A rate of 0 or less becomes 44100, because noteStarted divides by currentRate.
    currentRate = rate > 0.0 ? rate : 44100.0;

    for (auto& osc : oscillators)
        osc->setSampleRate ((float) currentRate);

    ampEnv->setSampleRate ((int) currentRate);
    filterEnv->setSampleRate ((int) currentRate);
    filter.prepareToPlay (currentRate, filterBlockSize);
    outputNode.updateSizes();

    // Reserves the memory here so that the setSize calls of renderNextBlock, which keep an
    // allocation that is large enough, allocate nothing for blocks of up to 4096 samples.
    work.setSize (2, reservedBlock, false, false, true);

    for (auto& buffer : oscBuffers)
        buffer.setSize (1, reservedBlock, false, false, true);

    for (auto& reader : readers)
    {
        reader.reserveLap (storedLapLength);
        reader.reset (0.0f);
    }

    // A voice that plays before its first tables exist would read an empty set.
    for (auto& osc : oscillators)
        osc->waitForTables (tableWaitMs);
}

//==================================================================================================
// Notes

void AddSynthVoice::jumpPitchFactors (float ratio)
{
    // Setting a target alone would start a ramp; advancing it by more samples than any ramp lasts
    // makes the new factor hold at once.
    for (auto& osc : oscillators)
    {
        osc->setPitchFactorTarget (ratio);
        osc->advancePitchFactor (forever);
    }
}

// Expects glideOffset to have been set by startGlideTo if the note is to glide; otherwise it is
// what the last note left. The increment holds the plain pitch of the initial note, 440 Hz for
// note 69, and glide, bend and detune go into the pitch factor on top. A glide offset of 12 with
// no bend or detune starts at factor 2, an octave above, and falls from there.
void AddSynthVoice::noteStarted()
{
    const auto note = getCurrentlyPlayingNote();
    paramModsMayRun = true;
    sourceLists[velocitySource].applyToAll (note.noteOnVelocity.asUnsignedFloat());

    const auto hz = juce::MidiMessage::getMidiNoteInHertz (note.initialNote, 440.0);
    const auto base = (float) (hz / currentRate) * twoPi;

    followNoteBend();
    // The parameter is in cents and the offset in semitones, so 50 becomes 0.5.
    detuneOffset = params[detuneEnvParam] != nullptr ? params[detuneEnvParam]->getPlainValue() / 100.0f : 0.0f;

    for (int i = 0; i < numOscillators; ++i)
    {
        oscillators[(size_t) i]->setPhaseIncrement (base);
        readers[(size_t) i].reset (0.0f);
    }

    // The note starts at the pitch it is heading for: the glide still to go, its bend and its detune.
    jumpPitchFactors (std::exp2 ((glideOffset + bendOffset + detuneOffset) / 12.0f));

    ampEnv->noteOn (false);
    filterEnv->noteOn (false);
}

void AddSynthVoice::noteStopped (bool allowTailOff)
{
    // The note-off sources receive the velocity with which the note was struck.
    const float velocity = getCurrentlyPlayingNote().noteOnVelocity.asUnsignedFloat();

    if (allowTailOff)
    {
        ampEnv->noteOff (true);
        filterEnv->noteOff (true);
    }

    paramModsMayRun = true;
    sourceLists[noteOffSource].applyToAll (velocity);
    sourceLists[aftertouchSource].releaseAll (true);
}

void AddSynthVoice::notePressureChanged()
{
    paramModsMayRun = true;
    sourceLists[aftertouchSource].applyToAll (getCurrentlyPlayingNote().pressure.asUnsignedFloat());
}

void AddSynthVoice::notePitchbendChanged()
{
    followNoteBend();
    paramModsMayRun = true;
    // The unsigned bend runs from 0 to 1, so these sources receive -0.5 to 0.5 with rest near 0.
    sourceLists[mpeXSource].applyToAll (getCurrentlyPlayingNote().pitchbend.asUnsignedFloat() - 0.5f);
}

void AddSynthVoice::noteTimbreChanged()
{
    paramModsMayRun = true;
    // Doubling after the shift gives these sources the full span of -1 to 1.
    sourceLists[mpeYSource].applyToAll ((getCurrentlyPlayingNote().timbre.asUnsignedFloat() - 0.5f) * 2.0f);
}

void AddSynthVoice::followNoteBend()
{
    // Only a note carries a bend: JUCE leaves the bend of "no note" unset, so a voice without a note (before
    // its first, or running the tail of one that has ended) keeps the bend it last had.
    if (! isActive())
        return;

    const auto bend = (float) getCurrentlyPlayingNote().totalPitchbendInSemitones;

    // A NaN kept here would spread through exp2 into the pitch factor of all three oscillators.
    if (std::isfinite (bend))
        bendOffset = bend;
}

// Has to run before noteStarted, which overwrites the increment read here and uses the offset
// worked out here. A voice sounding at note 60 that is sent to 64 gets an offset of -4, which
// updatePitch then brings back to 0.
void AddSynthVoice::startGlideTo (float newNote)
{
    // The present pitch of the note, without oscillator 1's own offset and the bend, which the new note
    // applies again.
    auto* osc = oscillators[0].get();
    // Radians per sample times the rate over two pi gives Hz. The lower bound on the divisor keeps
    // an offset factor of 0 from dividing by zero.
    const double hz = (double) osc->getPitchIncrement() / juce::jmax (1.0e-6, (double) osc->getMasterPitchOffset())
                      * currentRate / (double) twoPi;
    float note = 0.0f;

    // The logarithm needs a positive frequency, so an oscillator whose increment is still 0 skips
    // it. The limits confine the start of the glide to notes 0 to 96.
    if (hz > 0.0)
        note = juce::jlimit (0.0f, highestGlideNote, (float) (12.0 * std::log2 (hz / 440.0) + 69.0) - bendOffset);

    glideOffset = note - newNote;
}

void AddSynthVoice::clearParamMods()
{
    // Raised so that the next updatePitch looks through the parameters again instead of trusting
    // its last scan.
    paramModsMayRun = true;
    for (auto* param : params)
        if (param != nullptr)
            param->clearParamMod();
}

void AddSynthVoice::releaseParamMods()
{
    // A release may take several blocks to run out, and updatePitch advances it only while this
    // flag is up.
    paramModsMayRun = true;
    for (auto* param : params)
        if (param != nullptr)
            param->releaseParamMod (false);
}

void AddSynthVoice::resetOscillatorPhases()
{
    for (auto& osc : oscillators)
        osc->resetPhase();
}

void AddSynthVoice::resetPitchFactors()
{
    // Lasts until the next updatePitch, which builds the factor again from the glide, bend and
    // detune that remain.
    jumpPitchFactors (1.0f);
}

void AddSynthVoice::setOscillatorTone (int oscillator, float semitones)
{
    if (auto* osc = getOscillator (oscillator))
        osc->setToneOffset (semitones);
}

void AddSynthVoice::setAntiAliasing (bool on)
{
    for (auto& reader : readers)
        reader.antiAlias = on;
}

//==================================================================================================
// Audio

void AddSynthVoice::updatePitch (int numSamples)
{
    // The block's length in seconds, which makes the glide and the detune run at the same pace
    // whatever the block size, apart from the glide's rounding into steps.
    const float t = (float) numSamples / sharedRate();

    // The glide shrinks by a share of itself per block and never changes sign.
    const auto x = (float) ((double) t * glideSpeed.load() * glideRate * glideOffset);
    // The step has the sign of the offset and is no larger than it, so the glide stops at 0
    // instead of passing it. With an offset of 12, speed 1 and 512 samples at 48 kHz, x is 0.01067
    // * 0.6 * 12 = 0.0768 and the offset falls to 11.923. A negative speed gives a step of 0,
    // which holds the glide.
    float step = 0.0f;

    if (glideOffset > 0.0f)
        step = x < 0.0f ? 0.0f : juce::jmin (glideOffset, x);
    else
        step = glideOffset > x ? glideOffset : juce::jmin (0.0f, x);

    glideOffset -= step;
    float semitones = glideOffset;

    followNoteBend();
    semitones += bendOffset;

    if (! juce::exactlyEqual (detuneOffset, 0.0f))
    {
        // The detune falls linearly from "Detune Amount" to 0 over "Detune Decay", whichever its sign.
        const float decaySeconds = juce::jmax (0.001f, params[detuneDecayParam]->getPlainValue() / 1000.0f);
        // With 50 cents, a decay of 100 ms and a block of 10 ms this is 0.1 * 0.5 = 0.05
        // semitones, so the detune is gone after ten blocks. The limits in the next step make it
        // land on exactly 0, which ends this branch for the rest of the note.
        const float d = std::abs (t / decaySeconds * params[detuneEnvParam]->getPlainValue() / 100.0f);

        detuneOffset = detuneOffset > 0.0f ? juce::jmax (0.0f, detuneOffset - d) : juce::jmin (0.0f, detuneOffset + d);
        semitones += detuneOffset;
    }

    // Twelve semitones double the pitch. One factor goes to all oscillators; their own pitch
    // offsets are kept apart from it.
    const float ratio = std::exp2 (semitones / 12.0f);

    for (auto& osc : oscillators)
    {
        osc->setPitchFactorTarget (ratio);
        osc->advancePitchFactor (numSamples);
    }

    // Only a note's events start or release per-note modulation: until one comes, a scan that found none
    // running is not repeated.
    if (paramModsMayRun.load (std::memory_order_relaxed))
    {
        bool running = false;

        for (auto* param : params)
        {
            if (param != nullptr && param->isParamModActive())
            {
                param->advanceParamMod (numSamples);
                // Asked again after the advance, since a modulation may end within this very
                // block.
                running = running || param->isParamModActive();
            }
        }

        paramModsMayRun.store (running, std::memory_order_relaxed);
    }
}

void AddSynthVoice::takeModulationOffset (int index, float offset)
{
    // The index goes into the array unchecked, so it has to be a valid one even though an empty
    // parameter place is tolerated.
    followedOffsets[(size_t) index] = offset;

    if (auto* param = getParam (index))
        param->setModulationOffset (offset);
}

void AddSynthVoice::applyFilterEnvelope (int numSamples)
{
    // Moves the envelope on by the block, so a second call for the same samples would run it at
    // double speed.
    const float e = filterEnv->advance (numSamples);
    const float offset = params[filterFreqParam] != nullptr ? params[filterFreqParam]->getModulationOffset() : 0.0f;
    // The envelope is added to the modulation already on the voice's frequency parameter, and the
    // sum is what the filter receives. A level of 1 with an amount of 0.5 and an offset of 0.7
    // makes 1.2, which is held at 1.
    const float m = juce::jlimit (-1.0f, 1.0f, e * filterEnvAmount.load() + offset);

    if (auto* freq = filter.getParam (AutoFilterProcessor::freqIndex))
        freq->setModulationOffset (m);
}

AddSynthVoice::Reading AddSynthVoice::planReading (int index) const
{
    auto* osc = oscillators[(size_t) index].get();

    // The empty reading has a null table, which makes renderOscillators pass over this oscillator.
    if (osc->isSilent())
        return {};

    // Keeps a share of the table set, because the chosen pointer leads into it and a new render
    // may replace the generator's set meanwhile.
    auto tables = osc->getTables();

    if (tables == nullptr || tables->table.empty())
        return {};

    const std::vector<float>* chosen = &tables->table;
    const double increment = (double) osc->getPitchIncrement();
    // Table entries passed per output sample. At 440 Hz and 48 kHz, 8192 entries give 75; a copy
    // of 1024 entries brings this to 9.4, which is still 8 or more, so the next shorter copy is
    // tried as well.
    double rate = (double) chosen->size() * increment / (double) twoPi;

    // Shorter copies keep the reader below eight entries per output sample.
    for (const auto* shorter : { &tables->table8, &tables->table64 })
    {
        if (rate < 8.0 || shorter->empty())
            break;

        // Uses the size of the table chosen so far, so it has to come before chosen is replaced.
        rate *= (double) shorter->size() / (double) chosen->size();
        chosen = shorter;
    }

    const auto length = (double) chosen->size();
    // Phase is kept in radians and independent of table length: pi becomes entry 512 in a table of
    // 1024.
    return { tables, chosen, length * (double) osc->getPhase() / (double) twoPi, (float) rate };
}

bool AddSynthVoice::Reading::sameAs (const Reading& other) const
{
    // Compares the address of the table, not its contents, and refuses a null one, so silent
    // oscillators are not paired. Position and rate have to match exactly, as the samples are
    // shared and not merely similar.
    return table != nullptr && table == other.table && juce::exactlyEqual (position, other.position)
           && juce::exactlyEqual (rate, other.rate);
}

// Runs in two passes: all readings are planned first, while phases and readers still stand where
// the last block left them, and only then is anything read. Planning and reading in one pass would
// compare an oscillator with one that has already moved on.
void AddSynthVoice::renderOscillators (int n)
{
    std::array<Reading, numOscillators> readings;
    std::array<int, numOscillators> twins {};

    for (int i = 0; i < numOscillators; ++i)
    {
        readings[(size_t) i] = planReading (i);
        twins[(size_t) i] = i;

        // Oscillators with the same table, position and rate whose readers stand alike (two equal sines in
        // the default sound) read the same samples: one reading serves both, each with its own gain and pan.
        for (int j = 0; j < i; ++j)
        {
            if (readings[(size_t) i].sameAs (readings[(size_t) j]) && readers[(size_t) i].readsAs (readers[(size_t) j]))
            {
                // The search goes upwards and stops at the first match, the earliest of a matching
                // group. That one reads for itself, so its buffer is filled by the time a later
                // oscillator uses it.
                twins[(size_t) i] = j;
                break;
            }
        }
    }

    for (int i = 0; i < numOscillators; ++i)
    {
        auto& reading = readings[(size_t) i];

        // Nothing is read for this oscillator, and its phase and reader stay where they are.
        if (reading.table == nullptr)
            continue;

        const auto twin = twins[(size_t) i];
        const auto& chosen = *reading.table;
        auto& reader = readers[(size_t) i];

        if (twin == i)
            reading.advance = reader.processAtRate (oscBuffers[(size_t) i].getWritePointer (0), chosen.data(),
                                                    (int) chosen.size(), reading.position, reading.rate, n, true);
        else
        {
            // The reader takes over the state its twin has after the read, so that the two still
            // stand alike in the next block and each could go on alone if their settings part.
            reader.takeReadStateFrom (readers[(size_t) twin]);
            reading.advance = readings[(size_t) twin].advance;
        }

        // The fractional position carries over, so the pitch does not depend on the block size.
        const auto length = (double) chosen.size();
        // From entry 1020 of 1024, an advance of 10 leads to entry 6. The remainder keeps the sign
        // of its input, which is why a negative one has the length added below.
        const double next = std::fmod (reading.position + reading.advance, length);
        auto* osc = oscillators[(size_t) i].get();
        osc->setPhase ((float) ((next < 0.0 ? next + length : next) / length * (double) twoPi));
        osc->addToBuffer (oscBuffers[(size_t) twin], work);
    }

    // A reader may have stored a lap of the table it read last: holding that set until another one is read
    // keeps its address from passing to a different table.
    for (int i = 0; i < numOscillators; ++i)
        if (readings[(size_t) i].table != nullptr)
            heldTables[(size_t) i] = std::move (readings[(size_t) i].tables);
}

// The order matters: the pitch is set before the oscillators plan their reading, the envelope acts
// before the filter, so the filter can ring on after it, and the result is added to the output
// because other voices write there too.
void AddSynthVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    if (numSamples <= 0)
        return;

    work.setSize (2, numSamples, false, false, true);
    work.clear();

    for (auto& buffer : oscBuffers)
    {
        buffer.setSize (1, numSamples, false, false, true);
        buffer.clear();
    }

    updatePitch (numSamples);

    // Once this envelope has ended, the work buffer stays silent, but it still passes through the
    // filter and the output node below.
    if (ampEnv->isActive())
    {
        renderOscillators (numSamples);

        ampEnv->applyToBuffer (work);
    }

    // Only a voice whose envelopes have ended can finish, once its oscillators fall silent too.
    const bool envelopesEnded = ! ampEnv->isActive() && ! filterEnv->isActive() && isActive();
    // The level is measured before the filter, and only once the envelopes have ended. If the
    // envelope ends part way through a block, that block still holds sound and the note goes on;
    // the next one is silent and finishes it.
    const bool audible = envelopesEnded && blockRms (work, 1) + blockRms (work, 0) > 0.0f;

    filter.processBlock (work, noMidi);

    if (envelopesEnded && ! audible)
        finishNote();

    outputNode.process (work);

    for (int c = 0; c < juce::jmin (2, output.getNumChannels()); ++c)
        output.addFrom (c, startSample, work, c, 0, numSamples);
}

// Clearing the note makes isActive false, so the voice does not finish twice and keeps its last
// bend. The glide is zeroed so that a next note without one starts on its own pitch.
void AddSynthVoice::finishNote()
{
    clearCurrentNote();
    glideOffset = 0.0f;
    ampEnv->reset();
    filterEnv->reset();
    filter.reset();
    releaseParamMods();
}

//==================================================================================================
// Settings

float AddSynthVoice::settingValue (int index) const
{
    auto* param = params[index];

    if (param == nullptr)
        return 0.0f;

    // Pan is compared in its normalised form because that is the form applyParameterChange hands
    // to the oscillator; the others are compared as plain values.
    return index >= oscPanParam && index < oscPanParam + numOscillators ? param->getValue() : param->getPlainValue();
}

// Compares each oscillator setting with the value last applied and passes on those that moved.
// Table renders are only marked as wanted, then started through a deferred request, so this call
// does not start one itself. The filter and envelope indices lie below the loop's start and are
// not looked at.
void AddSynthVoice::followSettings()
{
    for (int i = oscVolumeParam; i < numParams; ++i)
        if (! juce::exactlyEqual (settingValue (i), appliedSettings[(size_t) i].load (std::memory_order_relaxed)))
            applyParameterChange (i, WaveGenerator::Render::later);

    for (auto& osc : oscillators)
        if (osc->isRenderAsked())
            tableRenders.request();
}

void AddSynthVoice::startAskedRenders()
{
    for (auto& osc : oscillators)
        osc->renderIfAsked();
}

// Sends one setting to the part that uses it. An index outside the filter pair and the oscillator
// groups is recorded and has no other effect. The when argument reaches only the settings that
// change a table: pitch, tone, skew and overtones.
void AddSynthVoice::applyParameterChange (int index, WaveGenerator::Render when)
{
    auto* param = params[index];

    if (param == nullptr)
        return;

    const float plain = param->getPlainValue();
    appliedSettings[(size_t) index].store (settingValue (index), std::memory_order_relaxed);

    if (index == filterResParam || index == filterGainParam)
    {
        if (auto* target = filter.getParam (index == filterResParam ? AutoFilterProcessor::resIndex
                                                                    : AutoFilterProcessor::gainIndex))
            target->setNormalisedValue (param->getValue(), true, 0.0);
    }
    else if (index >= oscVolumeParam && index < oscVolumeParam + numOscillators)
    {
        // -80 dB comes back from the normalised range as -79.99999: within 0.001 it counts as -80.
        const bool silent = plain <= silentOscillatorDb + 0.001f || ! (plain > -100.0f);
        // Levels up to the threshold are exactly 0 instead of very quiet; above it, -20 dB gives
        // 0.1. The negated comparison makes a NaN silent as well.
        oscillators[(size_t) (index - oscVolumeParam)]->volume = silent ? 0.0f : std::pow (10.0f, plain * 0.05f);
    }
    else if (index >= oscPanParam && index < oscPanParam + numOscillators)
    {
        oscillators[(size_t) (index - oscPanParam)]->pan = param->getValue();
    }
    else if (index >= oscPitchParam && index < oscPitchParam + numOscillators)
    {
        oscillators[(size_t) (index - oscPitchParam)]->setPitchOffset (plain, when);
    }
    else if (index >= oscToneParam && index < oscToneParam + numOscillators)
    {
        oscillators[(size_t) (index - oscToneParam)]->setToneOffset (plain, when);
    }
    else if (index >= oscSkewParam && index < oscSkewParam + numOscillators)
    {
        auto* osc = oscillators[(size_t) (index - oscSkewParam)].get();
        // A percentage becomes -1 to 1. It is stored before the render is requested, so that the
        // render finds the new shape.
        osc->skew = plain / 100.0f;
        osc->requestRender (when);
    }
    else if (index >= oscPhaseParam && index < oscPhaseParam + numOscillators)
    {
        // Degrees become radians, so 180 gives pi.
        oscillators[(size_t) (index - oscPhaseParam)]->setPhaseTarget (plain * juce::MathConstants<float>::pi / 180.0f);
    }
    else if (index >= oscOvertonesParam && index < oscOvertonesParam + numOscillators)
    {
        oscillators[(size_t) (index - oscOvertonesParam)]->setBlepOvertoneDepth (plain, when);
    }
}

// Applies the settings whether or not they have moved, with renders asked for at once. It records
// them on the way, so a followSettings that comes next finds nothing to do unless a value has
// moved since.
void AddSynthVoice::refreshSettings()
{
    ampEnv->updateStageLengths();
    filterEnv->updateStageLengths();

    for (int i : { filterResParam, filterGainParam })
        applyParameterChange (i, WaveGenerator::Render::now);

    for (int i = oscVolumeParam; i < numParams; ++i)
        applyParameterChange (i, WaveGenerator::Render::now);
}

//==================================================================================================
// State

void AddSynthVoice::saveState (juce::ValueTree tree)
{
    // An existing child is reused, so saving twice into one tree leaves a single child of each
    // name. The filter and the parameters write into the tree itself.
    ampEnv->saveState (tree.getOrCreateChildWithName (volEnvKey, nullptr));
    filter.saveCustomState (tree);

    for (auto* param : params)
        if (param != nullptr)
            param->saveState (tree);

    for (int i = 0; i < numOscillators; ++i)
        oscillators[(size_t) i]->saveState (tree.getOrCreateChildWithName (waveTypeKey (i), nullptr));
}

void AddSynthVoice::loadState (juce::ValueTree tree)
{
    // A tree without this child gains an empty one, so the envelope is loaded in either case and
    // the caller's tree may be changed by loading.
    ampEnv->loadState (tree.getOrCreateChildWithName (volEnvKey, nullptr));
    filter.loadCustomState (tree);

    for (int i = 0; i < numOscillators; ++i)
        oscillators[(size_t) i]->loadState (tree.getOrCreateChildWithName (waveTypeKey (i), nullptr));

    clearParamMods();

    // Makes the present factor its own target, so no pitch ramp from before the load goes on
    // running.
    for (auto& osc : oscillators)
        osc->setPitchFactorTarget (osc->getPitchFactor());

    auto& sustain = *params[sustainParam];
    sustain.setRange (-120.0f, 0.0f);
    sustain.setUnits ("dB");
    sustain.setSkewForCentre (-36.0f);

    for (int o = 0; o < numOscillators; ++o)
    {
        auto& pitch = *params[oscPitchParam + o];
        // Whatever the loaded state brought, the pitch returns to the -36 to 36 semitones of
        // buildParameters with no beat grid.
        pitch.setBeatQuantisation (ParameterValueObject::beatOff);
        pitch.setRange (-36.0f, 36.0f);
    }
}

} // namespace tarnwick
