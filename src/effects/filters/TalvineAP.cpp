/*
 * Runs a curve-driven dynamics processor on one frequency band and keeps two banks of curve points
 * with their saved state. A block goes to the analyser, is pre-gained and is split by splitBands;
 * computeGains turns the driven band's level into one gain per sample. The band then rejoins the
 * outside signal, is recorded for the graphs, output-gained and limited. Points do not feed the
 * gain directly: evaluateBank reads them under the bank's lock, and rebuildCurveTable writes the
 * results to an atomic table that gainForLevel reads. A change of points is therefore heard only
 * after that bank's table is rebuilt.
 */
#include "effects/filters/TalvineAP.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/modulation/ModulatorSupport.h"
#include "core/shared/MySharedData.h"
#include "core/shared/ProgramConstants.h"
#include "dsp/BlockBuffer.h"
#include "dsp/StoredValue.h"

namespace tarnwick
{

namespace
{
constexpr float silenceDb = -100.0f;
constexpr float crossoverQ = 0.70710677f;
constexpr int crossoverOrder = 4;
// Measured on the crossovers' own normalised scale, not in Hz, so the same gap covers a different
// number of Hz at each end of the spectrum.
constexpr float crossoverGap = 0.01f;    // normalised distance the crossovers keep
constexpr float rulePrecision = 1.0e-5f; // normalised values closer than this count as equal
constexpr double gainRampSeconds = 0.2;
constexpr double detectorWindowRate = 10000.0; // the detector window is the rate / this, in samples
constexpr int dotDecimation = 20;
constexpr float historyCeilingDb = 20.0f;
// The gain is an output level minus an input level, both within -60..0 dB, so +60 dB is the most a
// curve can ask for.
constexpr float gainCeilingDb = 60.0f;
constexpr float shortestAutoReleaseMs = 0.005f, longestAutoReleaseMs = 5000.0f;

namespace key
{
// These strings are the saved format: after a rename, states stored under the old name no longer
// supply that value.
const juce::Identifier midCompBy { "midCompBy" }, sideCompBy { "sideCompBy" }, useMidSideMode { "useMidSideMode" },
    bandOnly { "bandOnly" }, bankB { "bankB" }, morphEnabled { "morphEnabled" }, active { "active" },
    curveX { "curve_x" }, curveY { "curve_y" }, curveType { "curveType" };

juce::Identifier pointCount (int bank)
{
    return bank == TalvineAP::bankA ? "numCntlPoints" : "numCntlPointsB";
}

// Bank A's names carry no letter: index 3 gives "cntl3" in bank A and "cntlB3" in bank B. saveBank
// and loadBank both build names here, so the two stay matched.
juce::Identifier point (int bank, int index)
{
    return juce::String (bank == TalvineAP::bankA ? "cntl" : "cntlB") + juce::String (index);
}
} // namespace key

/** Decibels of a gain, never below -100; -100 for nothing at all. */
float toDb (float x)
{
    // The test comes before the logarithm, so zero, negative and NaN inputs all give -100 rather
    // than reaching log10.
    return x > 0.0f ? juce::jmax (silenceDb, 20.0f * std::log10 (x)) : silenceDb;
}

// The counterpart of toDb: -20 dB gives 0.1, while -100 dB and below gives exactly 0, so silence
// survives the round trip.
float fromDb (float dB)
{
    return dB > silenceDb ? std::pow (10.0f, dB / 20.0f) : 0.0f;
}

/** exp (-1000 / (ms x rate)): the one-pole coefficient of a time constant; 0 (no smoothing) for a time of 0. */
double coefficientFor (double ms, double rate)
{
    // For 10 ms at 48 kHz this is exp (-1000 / 480000), about 0.9979, which leaves 1/e of the
    // distance after 480 samples. The rate is tested too, so an unset device rate means no
    // smoothing instead of a division by zero.
    return ms > 0.0 && rate > 0.0 ? std::exp (-1000.0 / (ms * rate)) : 0.0;
}

// Flags are read as numbers, and any value other than 0 counts as true; the fallback goes through
// the same conversion.
bool readFlag (const juce::ValueTree& tree, const juce::Identifier& name, bool fallback)
{
    return readNumber<int> (tree, name, fallback ? 1 : 0) != 0;
}

struct Setup
{
    float min, max, start;
    const char* units;
};

// The parameter is stored as 0..1 and shown in plain units. The range has to be set before the
// start value, which is given in those units.
MidiParam* makeParameter (const juce::String& id, Setup setup)
{
    auto* param = new MidiParam (id, juce::NormalisableRange<float> { 0.0f, 1.0f });
    param->setCurrentRange (setup.min, setup.max);
    param->setUnits (setup.units);
    param->setPlainValue (setup.start);
    return param;
}

MidiParam* makeCrossover (const juce::String& id, float hz)
{
    auto* param = new MidiParam (id, spectrumMelRange);
    param->setCurrentRange (20.0f, 20000.0f);
    param->setUnits ("Hz");
    param->setPlainValue (hz);
    param->setDefaultValue (hz, false);
    return param;
}

// A toggle starts at 0 whatever resetValue says; resetValue only sets the default. "Use Peak" thus
// starts off, in RMS detection, with a default of 1.
MidiParam* makeToggle (const juce::String& id, const juce::String& shownName, juce::uint32 colour, float resetValue)
{
    auto* param = new MidiParam (id, juce::NormalisableRange<float> { 0.0f, 1.0f });
    param->buttonMode = MidiParam::toggleButton;
    param->setIntegerValues (true);
    param->setDisplayName (shownName);
    param->setColour (juce::Colour (colour), false);
    param->setPlainValue (0.0f);
    param->setDefaultValue (resetValue, false);
    return param;
}
} // namespace

float bendCurve (float t, float bend)
{
    return bezierCurve (juce::jlimit (0.0f, 1.0f, t), bend);
}

//==================================================================================================

ControlPoint::ControlPoint() : in_dB ("none", { 0.0f, 1.0f }), out_dB ("none", { 0.0f, 1.0f })
{
    // Both levels start at 0 dB, the top of the range. A point whose child is absent from a saved
    // state therefore sits at 0 dB in, 0 dB out.
    for (auto* param : { &in_dB, &out_dB })
    {
        param->setDisplayName (param == &in_dB ? "in_dB" : "out_dB");
        param->setCurrentRange (TalvineAP::levelFloor, 0.0f);
        param->setUnits ("dB");
        param->setPlainValue (0.0f);
    }
}

// A ValueTree is a handle to shared data, so writing to this by-value copy writes to the caller's
// tree.
void ControlPoint::saveState (juce::ValueTree child)
{
    in_dB.saveState (child);
    out_dB.saveState (child);
    child.setProperty (key::active, active, nullptr);
    child.setProperty (key::curveX, curve_x, nullptr);
    child.setProperty (key::curveY, curve_y, nullptr);
    child.setProperty (key::curveType, curveType, nullptr);
}

void ControlPoint::loadState (juce::ValueTree child)
{
    in_dB.loadState (child);
    out_dB.loadState (child);
    active = readFlag (child, key::active, active);
    curve_x = readNumber<float> (child, key::curveX, curve_x);
    curve_y = readNumber<float> (child, key::curveY, curve_y);
    curveType = readNumber<int> (child, key::curveType, curveType);
}

//==================================================================================================

TalvineAP::TalvineAP()
    : BuiltInEffect(),
      enabledProxy (appendProxy (enabledParam)),
      mixProxy (appendProxy (mixParam)),
      preGain (appendParameter (makeParameter ("PreGain", { -60.0f, 12.0f, 0.0f, "dB" }))),
      loCrossover (appendParameter (makeCrossover ("Lo Crossover", 20.0f))),
      hiCrossover (appendParameter (makeCrossover ("Hi Crossover", 20000.0f))),
      morph (appendParameter (makeParameter ("Morph", { 0.0f, 100.0f, 0.0f, "%" }))),
      drive (appendParameter (makeParameter ("Drive", { -48.0f, 48.0f, 0.0f, "dB" }))),
      attack (appendParameter (makeParameter ("Attack", { 0.0f, 400.0f, 1.0f, "ms" }))),
      release (appendParameter (makeParameter ("Release", { 0.0f, 5000.0f, 10.0f, "ms" }))),
      smooth (appendParameter (makeParameter ("Smooth", { 0.0f, 10.0f, 1.0f, "ms" }))),
      postGain (appendParameter (makeParameter ("PostGain", { -80.0f, 24.0f, 0.0f, "dB" }))),
      autoMakeup (appendParameter (makeToggle ("AutoMakeup", "Auto", 0xff800080, 0.0f))),
      autoRelease (appendParameter (makeToggle ("AutoRelease", "Auto", 0xff800080, 0.0f))),
      usePeak (appendParameter (makeToggle ("Use Peak", "Peak", 0xfff5f5f5, 1.0f)))
{
    // The reference members are initialised in the order the class declares them, not in the order
    // the list above is written. That order has to stay in step with ParameterIndex, which
    // parameterValueChanged uses to recognise the crossovers.
    typeId = InternalPluginType::talvine;
    mixParam.setNormalisedValue (1.0f, true, 0.0);

    preGain.setDefaultValue (0.5f, true);
    drive.setDefaultValue (0.5f, true);
    // Each plain value is set again after its skew, because the skew changes which normalised
    // position stands for it; makeParameter had placed it on the unskewed scale. A skew for centre
    // puts that value mid-travel, such as 50 ms for a release of 0..5000 ms.
    attack.setSkewFactor (0.1);
    attack.setPlainValue (1.0f);
    release.setSkewForCentre (50.0f);
    release.setPlainValue (10.0f);
    release.setDefaultValue (50.0f, false);
    smooth.setSkewForCentre (1.0f);
    smooth.setPlainValue (1.0f);
    postGain.setSkewForCentre (0.0f);
    postGain.setPlainValue (0.0f);
    postGain.setDefaultValue (0.0f, false);
    postGain.setDisplayName ("Post");

    // A new instance plays its default curves at once rather than an all-zero table.
    for (int bank : { bankA, bankB })
    {
        makeDefaultBank (bank);
        rebuildCurveTable (bank);
    }

    // The audio code dereferences these without a check, so they have to exist before the first
    // block.
    for (auto* queue :
         { &inputHistoryQueue, &outputHistoryQueue, &outputLevelQueue, &gainQueue, &detectorDotQueue, &outputDotQueue })
        *queue = new LockFreeQueue();

    registerParameters();
}

TalvineAP::~TalvineAP()
{
    // Called in the destructor's body because the members are still alive here; they are destroyed
    // once it ends.
    stopWorkers();
}

void TalvineAP::makeDefaultBank (int bank)
{
    struct DefaultPoint
    {
        float inDb, outDb;
    };

    // In gain terms: 0 dB at the floor, +20 dB at -40 dB and -3 dB at full level, so quiet
    // material is lifted and loud material held slightly down. The entries rise in input level, as
    // evaluateBank's search needs.
    static constexpr DefaultPoint defaults[] = { { -60.0f, -60.0f }, { -40.0f, -20.0f }, { 0.0f, -3.0f } };

    auto& points = banks[(size_t) bank];
    // clear() deletes the points, so it must not run while evaluateBank holds raw pointers to
    // them; both take this lock.
    const juce::ScopedLock sl (points.lock);
    points.points.clear();
    ++points.generation;

    for (const auto& p : defaults)
    {
        auto* point = points.points.add (new ControlPoint());
        point->in_dB.setPlainValue (p.inDb);
        point->out_dB.setPlainValue (p.outDb);
    }
}

// The device's rate, which may be 0 before a device is set up. Callers guard for that:
// parameterValueChanged returns early, coefficientFor gives 0, and the history steps come out as 0
// and are skipped.
double TalvineAP::getSharedSampleRate() const
{
    return sharedData->deviceSetup.sampleRate;
}

// The analyser is a processor of its own inside this one, so it has to be handed the play head
// separately.
void TalvineAP::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    InternalPlugin::setPlayHead (newPlayHead);
    spectrum.setPlayHead (newPlayHead);
}

// The atomic is what the audio thread reads; the state property is what saveCustomState later
// copies into the saved tree. Setting only one would leave sound and saved state disagreeing.
void TalvineAP::setBankB (bool useBankB)
{
    bankBSelected = useBankB;
    setStateProperty (key::bankB.toString(), useBankB);
}

void TalvineAP::setMorphEnabled (bool enabled)
{
    morph.setActive (enabled);
    setStateProperty (key::morphEnabled.toString(), enabled);
}

// Keeps "Lo Crossover" at least crossoverGap below "Hi Crossover" by pulling back whichever one
// moved. With Hi at 0.50, moving Lo to 0.60 sets it to 0.49; the announcement that follows is
// within rulePrecision of the limit and goes no further.
void TalvineAP::parameterValueChanged (int parameterIndex, float newValue)
{
    if (! (getSharedSampleRate() > 0.0))
        return;

    // A crossover that already sits at its limit is left alone: setting it again would announce the change
    // again, and the rounding of the stored value would keep the two announcing for ever.
    if (parameterIndex == loCrossoverIndex)
    {
        if (const float limit = hiCrossover.getValue() - crossoverGap; newValue > limit + rulePrecision)
            loCrossover.setNormalisedValue (limit, true, 0.0);
    }
    else if (parameterIndex == hiCrossoverIndex)
    {
        if (const float limit = loCrossover.getValue() + crossoverGap; newValue < limit - rulePrecision)
            hiCrossover.setNormalisedValue (limit, true, 0.0);
    }

    sendChangeMessage();
}

//==================================================================================================
// Curves

float TalvineAP::gainForLevel (float level, float morphAmount) const
{
    // The level held within the floor and 0 dB keeps the position within the table, so nothing wraps.
    const float levelDb = juce::jlimit (levelFloor, 0.0f, toDb (level));
    // Maps -60..0 dB onto entries 0..999: -60 dB gives 0, -40 dB gives 333 and 0 dB gives 999. At
    // a whole position both indices are the same entry and the fraction is 0.
    const float position = (float) (curveTableSize - 1) * (1.0f - levelDb / levelFloor);
    const int i0 = (int) std::floor (position), i1 = (int) std::ceil (position);
    const float fraction = position - (float) i0;

    const auto outputDb = [&] (const CurveTable& table)
    {
        const auto entry = [&] (int i) {
            return juce::isPositiveAndBelow (i, curveTableSize) ? table[(size_t) i].load (std::memory_order_relaxed)
                                                                : 0.0f;
        };
        return -std::lerp (entry (i0), entry (i1), fraction);
    };

    // The tables give output levels, so the input level is subtracted to get a gain. The default
    // curve answers -40 dB with -20 dB, a gain of +20 dB. A level above 0 dB is held at 0 and gets
    // the gain for 0 dB.
    return (1.0f - morphAmount) * outputDb (curveTable[bankA]) + morphAmount * outputDb (curveTable[bankB]) - levelDb;
}

// Expects points in rising order of input level and does not sort them. Outside the outermost
// points the curve is flat, and an empty bank answers 1, which is 0 dB. The lock is held
// throughout because the points are used through raw pointers.
float TalvineAP::evaluateBank (float x, int bank)
{
    auto& points = banks[(size_t) bank];
    const juce::ScopedLock sl (points.lock);
    const int count = points.points.size();

    if (count == 0)
        return 1.0f;

    const auto* first = points.points.getUnchecked (0);
    const auto* last = points.points.getUnchecked (count - 1);

    if (first->in_dB.getValue() >= x)
        return first->out_dB.getValue();

    if (last->in_dB.getValue() <= x)
        return last->out_dB.getValue();

    // Finds the first point above x, so the segment runs from the point before it. The two early
    // returns guarantee that x lies strictly between the outer points, which is why a single point
    // never gets this far. Where two inner points share an input level the later one is the
    // segment's start, giving a vertical step.
    int i = 1;

    while (i < count - 1 && points.points.getUnchecked (i)->in_dB.getValue() <= x)
        ++i;

    const auto* from = points.points.getUnchecked (i - 1);
    const auto* to = points.points.getUnchecked (i);
    const float inFrom = from->in_dB.getValue(), outFrom = from->out_dB.getValue();
    const float inTo = to->in_dB.getValue(), outTo = to->out_dB.getValue();
    // The else branch keeps a segment of no width from dividing by zero and takes its end level.
    const float t = inTo > inFrom ? (x - inFrom) / (inTo - inFrom) : 1.0f;

    // The bend belongs to the point the segment starts at, so the last point's curve type and bend
    // have no effect.
    switch (from->curveType)
    {
        // Between (-40, -20) and (0, -3) dB, an input of -20 dB has t = 0.5 and gives -20 + 0.5 x
        // 17 = -11.5 dB.
        case 0: return outFrom + t * (outTo - outFrom);
        case 1: return outFrom + bendCurve (t, from->curve_y) * (outTo - outFrom);
        default: return 1.0f;
    }
}

void TalvineAP::rebuildCurveTable (int bank)
{
    {
        // The lock is released before the loop, and evaluateBank takes it again for each entry, so
        // an editor waiting for the bank is not held up for all 1000 evaluations.
        const juce::ScopedLock sl (banks[(size_t) bank].lock);

        if (banks[(size_t) bank].points.isEmpty())
            return;
    }

    auto& table = curveTable[(size_t) bank];

    for (int i = 0; i < curveTableSize; ++i)
    {
        const float v = evaluateBank ((float) i / (float) (curveTableSize - 1), bank);
        // Turns a normalised level into minus its dB, that is 60 - 60v: v = 1 stores 0, v = 2/3
        // stores 20 for -20 dB, and v = 0 stores 60. gainForLevel undoes the sign, so the two must
        // change together.
        table[(size_t) i].store (-(-levelFloor * v + levelFloor), std::memory_order_relaxed);
    }
}

//==================================================================================================
// State

void TalvineAP::saveBank (juce::ValueTree tree, int bank)
{
    auto& points = banks[(size_t) bank];
    const juce::ScopedLock sl (points.lock);
    // The count decides how many children loadBank reads. getOrCreateChildWithName reuses or adds
    // children but removes none, so a tree that once held five points keeps its "cntl4" after
    // three are saved over it.
    tree.setProperty (key::pointCount (bank), points.points.size(), nullptr);

    for (int i = 0; i < points.points.size(); ++i)
        points.points.getUnchecked (i)->saveState (tree.getOrCreateChildWithName (key::point (bank, i), nullptr));
}

void TalvineAP::loadBank (const juce::ValueTree& tree, int bank)
{
    // A missing or negative count keeps the bank; a count is never believed beyond the children there are.
    const int stored = readNumber<int> (tree, key::pointCount (bank), -1);

    if (stored < 0)
        return;

    // A stored count of 1000000 in a tree with 6 children creates 6 points at most. The children
    // of both banks are counted, so this is an upper bound, not the bank's exact size.
    const int count = juce::jmin (stored, tree.getNumChildren());
    auto& points = banks[(size_t) bank];
    const juce::ScopedLock sl (points.lock);
    points.points.clear();
    ++points.generation;

    for (int i = 0; i < count; ++i)
    {
        // The point is added even when its child is missing, so the later indices keep their
        // places; it then stays at the constructor's 0 dB in and out.
        auto* point = points.points.add (new ControlPoint());

        if (auto child = tree.getChildWithName (key::point (bank, i)); child.isValid())
            point->loadState (child);
    }
}

void TalvineAP::saveCustomState (juce::ValueTree tree)
{
    tree.setProperty (key::midCompBy, midCompBy, nullptr);
    tree.setProperty (key::sideCompBy, sideCompBy, nullptr);
    tree.setProperty (key::useMidSideMode, useMidSideMode, nullptr);
    tree.setProperty (key::bandOnly, bandOnly.load(), nullptr);

    // The editor's switch lives in the processor's state; an instance that never loaded one still keeps it.
    for (const auto& name : { key::bankB, key::morphEnabled })
        if (const auto value = getStateProperty (name.toString(), {}); ! value.isVoid())
            tree.setProperty (name, value, nullptr);

    for (int bank : { bankA, bankB })
        saveBank (tree, bank);

    limiter.saveState (tree);
}

void TalvineAP::loadCustomState (juce::ValueTree tree)
{
    midCompBy = readNumber<int> (tree, key::midCompBy, 0);
    sideCompBy = readNumber<int> (tree, key::sideCompBy, 0);
    useMidSideMode = readFlag (tree, key::useMidSideMode, false);
    bandOnly = readFlag (tree, key::bandOnly, false);
    bankBSelected = readFlag (tree, key::bankB, false);

    // Unlike the flags above, a missing key here leaves the morph switch as it is.
    if (tree.hasProperty (key::morphEnabled))
        morph.setActive (readFlag (tree, key::morphEnabled, true));

    for (int bank : { bankA, bankB })
        loadBank (tree, bank);

    // Loading changes the points only; the audio thread reads just the tables, so without this the
    // old curves would go on sounding.
    for (int bank : { bankA, bankB })
        rebuildCurveTable (bank);

    limiter.loadState (tree);
}

//==================================================================================================
// Audio

void TalvineAP::prepare (double rate, int samplesPerBlock)
{
    spectrum.prepareToPlay (rate, samplesPerBlock);

    // Gives each buffer two channels of the announced block length ahead of the first block;
    // processInternal fits them again to the block it actually gets.
    for (auto* buffer : { &outsideBand, &work, &preGained, &analyserCopy })
        prepareBlockBuffer (*buffer, 2, samplesPerBlock);

    // A gain change takes 0.2 s, which is 9600 samples at 48 kHz. reset also ends a ramp under way
    // by jumping to its target.
    for (auto* ramp : { &preGainRamp, &driveRamp, &postGainRamp })
        ramp->reset (rate, gainRampSeconds);

    for (auto& values : gains)
        if ((int) values.size() < samplesPerBlock)
            values.resize ((size_t) samplesPerBlock, 0.0f);

    historyScratch.resize ((size_t) juce::jmax ((int) historyScratch.size(), samplesPerBlock));
    analyserMidi.ensureSize (256);

    // Sized here so that the audio thread finds them ready; it resizes them only when the rates change.
    const int window = juce::jmax (1, (int) (rate / detectorWindowRate));

    for (auto& detector : detectors)
        detector.setSize (window);

    if (const int h = (int) (2.0 * getSharedSampleRate() / historyResolution.load()); h > 0)
        for (auto& meter : historyMeters)
            meter.setSize (2 * h);

    updateCrossovers();
}

// Records the frequencies it applies, so that processInternal can tell when a crossover has moved
// and recompute the filters only then.
void TalvineAP::updateCrossovers()
{
    appliedLoHz = loCrossover.getPlainValue();
    appliedHiHz = hiCrossover.getPlainValue();
    const double rate = getProcessingRate();

    const auto setUp = [rate] (FilterBand& section, int type, double hz)
    {
        section.type = type;
        section.order = crossoverOrder;
        section.setParameters (rate, (float) hz, crossoverQ, 1.0f);
    };

    // Each edge is used twice: Lo ends the section below and starts the middle one, Hi ends the
    // middle one and starts the section above. Both users of an edge have to get the same
    // frequency, or the bands would overlap or leave a gap.
    setUp (crossover[0].lowPass, FilterBand::lowPass, appliedLoHz);
    setUp (crossover[1].lowPass, FilterBand::lowPass, appliedHiHz);
    setUp (crossover[1].highPass, FilterBand::highPass, appliedLoHz);
    setUp (crossover[2].highPass, FilterBand::highPass, appliedHiHz);
}

// Has to run before splitBands, which fills outsideBand with copyFrom and addFrom; those do not
// resize their destination.
void TalvineAP::fitBuffers (int numChannels, int numSamples)
{
    for (auto* buffer : { &work, &preGained, &outsideBand })
        fitBlockBuffer (*buffer, numChannels, numSamples);
}

void TalvineAP::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // While disabled, the block passes untouched, and the envelopes, ramps and counters stay where
    // they were.
    if (juce::exactlyEqual (enabledParam.getPlainValue(), 0.0f))
        return;

    const int numChannels = buffer.getNumChannels(), n = buffer.getNumSamples();

    if (numChannels == 0)
        return;

    const auto position = sharedData->sharedPlayHead.getPosition();
    const bool playing = position && position->getIsPlaying();

    // The analyser sees the raw block; its own channel strips work on a copy, so the audio is not touched.
    analyserCopy.setSize (2, n, false, false, true);

    // A mono block fills both analyser channels: for c = 1 the source index is held at 0.
    for (int c = 0; c < 2; ++c)
        analyserCopy.copyFrom (c, 0, buffer, juce::jmin (c, numChannels - 1), 0, n);

    analyserMidi.clear();
    spectrum.processBlock (analyserCopy, analyserMidi);
    fitBuffers (numChannels, n);

    // An exact comparison is enough, because updateCrossovers stores the same float values widened
    // to double; an unmoved crossover compares equal on the next block.
    if (! juce::exactlyEqual ((double) loCrossover.getPlainValue(), appliedLoHz)
        || ! juce::exactlyEqual ((double) hiCrossover.getPlainValue(), appliedHiHz))
    {
        if (loCrossover.getPlainValue() >= hiCrossover.getPlainValue())
            loCrossover.setPlainValue (hiCrossover.getPlainValue());

        updateCrossovers();
    }

    // The ramp is advanced by the whole block and its end value applied to all of it, so the gain
    // moves in one step per block. At 48 kHz with 480-sample blocks a change is spread over 20
    // steps. Drive and output gain work the same way.
    preGainRamp.setTargetValue (fromDb (preGain.getPlainValue()));
    preGainRamp.skip (n);
    buffer.applyGain (preGainRamp.getCurrentValue());

    // Taken after the pre-gain and before the split, as the reference that automatic make-up
    // compares the processed block with.
    for (int c = 0; c < 2; ++c)
        inputRms[(size_t) c] = c < numChannels && n > 0 ? buffer.getRMSLevel (c, 0, n) : 0.0f;

    // Kept for pushHistory, because buffer is overwritten with the processed signal before the
    // history is taken.
    preGained.makeCopyOf (buffer, true);
    splitBands (buffer);

    // Drive reaches only the band. It moves the level along the curve and is not taken back
    // afterwards, so it also remains in the output.
    driveRamp.setTargetValue (fromDb (drive.getPlainValue()));
    driveRamp.skip (n);
    work.applyGain (driveRamp.getCurrentValue());

    computeGains (work, playing);

    // Gains exist for two channels; further ones borrow by parity, so channel 2 uses channel 0's
    // gain and channel 3 uses channel 1's.
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::multiply (work.getWritePointer (c), gains[(size_t) (c % 2)].data(), n);

    for (int c = 0; c < numChannels; ++c)
        buffer.copyFrom (c, 0, work, c, 0, n);

    if (! bandOnly)
        for (int c = 0; c < juce::jmin (2, numChannels); ++c)
            buffer.addFrom (c, 0, outsideBand, c, 0, n);

    // Taken before the output gain and the limiter, so the output graph shows the work of the
    // curve without either.
    pushHistory (buffer, playing);
    applyOutputGain (buffer);
    limiter.process (buffer);
}

// Uses work as scratch for the low and then the high part, which are summed in outsideBand. The
// middle band has to come last, because computeGains and the mix expect to find it in work.
void TalvineAP::splitBands (juce::AudioBuffer<float>& buffer)
{
    const int numChannels = juce::jmin (2, buffer.getNumChannels()), n = buffer.getNumSamples();

    work.makeCopyOf (buffer, true);
    crossover[0].lowPass.process (work);

    for (int c = 0; c < numChannels; ++c)
        outsideBand.copyFrom (c, 0, work, c, 0, n);

    work.makeCopyOf (buffer, true);
    crossover[2].highPass.process (work);

    for (int c = 0; c < numChannels; ++c)
        outsideBand.addFrom (c, 0, work, c, 0, n);

    work.makeCopyOf (buffer, true);
    crossover[1].lowPass.process (work);
    crossover[1].highPass.process (work);
}

void TalvineAP::computeGains (juce::AudioBuffer<float>& band, bool playing)
{
    juce::ScopedNoDenormals noDenormals;

    const int n = band.getNumSamples();
    // At 48 kHz this is 4 samples (4.8 cut down); below 10 kHz the minimum of 1 applies.
    const int window = juce::jmax (1, (int) (getProcessingRate() / detectorWindowRate));
    const double sharedRate = getSharedSampleRate();
    const int dotStep = (int) (sharedRate / historyResolution.load());

    // The heard value, with its modulation, not the host's.
    const bool morphActive = morph.isActive() || morph.isGestureInProgress();
    // While "Morph" is inactive the bank switch decides, as all of A or all of B. A gesture under
    // way counts as active, so dragging the control is heard at once.
    const float morphAmount = morphActive ? morph.getNormalisedValue() : (isBankB() ? 1.0f : 0.0f);

    const double attackCoefficient = coefficientFor (attack.getPlainValue(), sharedRate);
    double releaseCoefficient = coefficientFor (release.getPlainValue(), sharedRate);
    const double smoothCoefficient = coefficientFor (smooth.getPlainValue(), sharedRate);
    const bool peakDetection = ! juce::exactlyEqual (usePeak.getPlainValue(), 0.0f);
    const bool releaseFollowsPeaks = ! juce::exactlyEqual (autoRelease.getPlainValue(), 0.0f);

    for (int c = 0; c < juce::jmin (2, band.getNumChannels()); ++c)
    {
        auto& detector = detectors[(size_t) c];

        if (detector.getWindow() != window)
            detector.setSize (window);

        auto& channelGains = gains[(size_t) c];

        if ((int) channelGains.size() < n)
            channelGains.resize ((size_t) n, 0.0f);

        const float* samples = band.getReadPointer (c);
        float& env = envelope[(size_t) c];
        float& gain = smoothedGain[(size_t) c];

        for (int j = 0; j < n; ++j)
        {
            float peak = 0.0f, rms = 0.0f;
            detector.takeDirect (samples[j], peak, rms);
            const float level = peakDetection ? peak : rms;

            // The release follows the crest factor: 20 ms while peak and RMS agree, longer as peaks stand out.
            if (releaseFollowsPeaks && rms > 0.0f)
                releaseCoefficient = coefficientFor (
                    juce::jlimit (shortestAutoReleaseMs, longestAutoReleaseMs, 20.0f * peak / rms), sharedRate);

            // A rising level uses the attack time, a falling or equal one the release. The
            // envelope keeps that share of its distance to the level; a time of 0 gives a
            // coefficient of 0, and it lands on the level immediately.
            const float coefficient = (float) (level > env ? attackCoefficient : releaseCoefficient);
            env = (env - level) * coefficient + level;

            // The curve works in dB, but the smoothing runs on the linear gain. It is a second
            // stage after attack and release, rounding off changes of the gain itself.
            const float target = fromDb (gainForLevel (env, morphAmount));
            gain = (float) (((double) gain - target) * smoothCoefficient + target);
            channelGains[(size_t) j] = gain;

            // Only the first channel feeds the graphs, so the counter advances once per sample
            // frame. Leaving on a step of 0 or less also protects the remainder below.
            if (c != 0 || dotStep <= 0)
                continue;

            detectorCounter = (detectorCounter + 1) % dotStep;

            if (detectorCounter == 0 && playing)
            {
                outputLevelQueue->pushSample (juce::jlimit (levelFloor, 0.0f, toDb (env * gain)));
                gainQueue->pushSample (juce::jlimit (levelFloor, gainCeilingDb, toDb (gain)));
            }

            // With a device rate of 48 kHz and a resolution of 600 the step is 80, so a dot is
            // sent every 20 samples, playing or not, while the two level graphs get one point per
            // 80 and only during playback.
            if (detectorCounter % dotDecimation == 0)
            {
                detectorDotQueue->pushSample (env);
                outputDotQueue->pushSample (env * gain);
            }
        }
    }
}

void TalvineAP::pushHistory (const juce::AudioBuffer<float>& buffer, bool playing)
{
    const int step = (int) (2.0 * getSharedSampleRate() / historyResolution.load());
    const int n = buffer.getNumSamples();

    if (! playing || step <= 0 || n == 0)
        return;

    // Each reading covers two steps, so neighbouring readings share half their samples.
    for (auto& meter : historyMeters)
        meter.setSize (2 * step);

    if ((int) historyScratch.size() < n)
        historyScratch.resize ((size_t) n);

    // Averages the magnitudes, not the samples, so opposite-phase channels do not cancel. For a
    // mono buffer both pointers are the same channel and the mean is its own magnitude.
    const auto meanMagnitude = [&] (const juce::AudioBuffer<float>& source, LevelHistory& meter, int start, int count)
    {
        const float* a = source.getReadPointer (0, start);
        const float* b = source.getReadPointer (juce::jmin (1, source.getNumChannels() - 1), start);

        for (int j = 0; j < count; ++j)
            historyScratch[(size_t) j] = (std::abs (a[j]) + std::abs (b[j])) * 0.5f;

        meter.push (historyScratch.data(), count);
    };

    // The meters take the samples up to each point where the counter comes round, and are read there.
    for (int start = 0; start < n;)
    {
        // A reading falls on the sample that meets a counter of 0. With a step of 160 and the
        // counter at 0, a block of 480 is taken as 1, 160, 160 and 159 samples: the first three
        // pieces end in a reading, the last returns the counter to 0, and the next block reads
        // after its first sample.
        const int untilRead = historyCounter == 0 ? 0 : step - historyCounter;
        const int count = juce::jmin (n - start, untilRead + 1);

        meanMagnitude (preGained, historyMeters[0], start, count);
        meanMagnitude (buffer, historyMeters[1], start, count);

        if (count == untilRead + 1)
        {
            inputHistoryQueue->pushSample (
                juce::jlimit (levelFloor, historyCeilingDb, toDb (historyMeters[0].getRMS())));
            outputHistoryQueue->pushSample (
                juce::jlimit (levelFloor, historyCeilingDb, toDb (historyMeters[1].getRMS())));
        }

        historyCounter = (historyCounter + count) % step;
        start += count;
    }
}

void TalvineAP::applyOutputGain (juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();

    if (! juce::exactlyEqual (autoMakeup.getPlainValue(), 1.0f))
    {
        postGainRamp.setTargetValue (fromDb (postGain.getPlainValue()));
    }
    else if (n > 0 && ! buffer.hasBeenCleared())
    {
        // Make-up restores half the loss in dB; a silent output keeps the gain it had.
        for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
        {
            double sum = 0.0;
            const float* samples = buffer.getReadPointer (c);

            for (int j = 0; j < n; ++j)
                sum += (double) samples[j] * samples[j];

            // With 0.4 in and 0.1 out the loss is 12 dB and q is sqrt (4) = 2, or 6 dB. The test
            // for r > 0 also prevents a division by zero.
            if (const double r = std::sqrt (sum / n); r > 0.0)
                if (const auto q = (float) std::sqrt (inputRms[(size_t) c] / r);
                    ! juce::approximatelyEqual (q, postGainRamp.getTargetValue()))
                    postGainRamp.setTargetValue (q);
        }
    }

    // Both modes drive the same ramp, so switching between manual and automatic gain glides from
    // the present value.
    postGainRamp.skip (n);
    buffer.applyGain (postGainRamp.getCurrentValue());
}

} // namespace tarnwick
