/*
 * Splits the input into bands with low-pass and high-pass sections at shared edges, scales each
 * band by its gliding gain and adds them up in place of the input. A change of Q leads through an
 * asynchronous update to new designs in `pending`, which the audio side copies into `live` at the
 * start of a block. The spin lock guards `pending` alone, and processing only tries for it, so a
 * block never waits for a design. Band gains need no redesign and are read afresh for each block.
 */
#include "effects/filters/GraphicEQProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/shared/ProgramConstants.h"
#include "dsp/BlockBuffer.h"
#include "effects/filters/PlainDefault.h"

namespace tarnwick
{

namespace
{
// These indices follow the order in which the constructor appends the parameters: mix, Q, then the
// bands. Adding one in between shifts them.
constexpr int qIndex = 1;
constexpr int firstBandIndex = 2;
constexpr float silenceDb = -100.0f;
constexpr float butterworthQ = 0.70710677f;
constexpr float lowestQ = 0.01f, highestQ = 20.0f;
constexpr double gainRampSeconds = 0.01;
constexpr double negligibleState = 1.0e-8;

double pointHz (float proportion)
{
    return convertSpectrumFullRange_Mel (20.0f, 20000.0f, juce::jlimit (0.0f, 1.0f, proportion));
}

// With b0 at 1 and the rest at 0 the output equals the input and both states stay 0, so this can
// fill the place of a missing section.
const FilterBand::Coefficients identitySection { 1.0, 0.0, 0.0, 0.0, 0.0, 0.0 };

void dropDenormal (double& state)
{
    if (std::abs (state) <= negligibleState)
        state = 0.0;
}
} // namespace

/** Two transposed direct-form II sections in series over a block, adding the result into out with a gain
    that moves by step per sample. */
void GraphicEQProcessor::runSections (const FilterBand::Coefficients& first, FilterState& firstState,
                                      const FilterBand::Coefficients& second, FilterState& secondState, const float* in,
                                      float* out, int n, float gain, float step)
{
    // The local names number the slots of the set: 0 to 2 are the feed-forward values b0 b1 b2,
    // while 3 and 4 are the feedback values a1 a2.
    const double a0 = first[0], a1 = first[1], a2 = first[2], a3 = first[3], a4 = first[4];
    const double b0 = second[0], b1 = second[1], b2 = second[2], b3 = second[3], b4 = second[4];
    double s1 = firstState.z1, s2 = firstState.z2, t1 = secondState.z1, t2 = secondState.z2;

    for (int i = 0; i < n; ++i)
    {
        const double x = in[i];
        const double y = a0 * x + s1;
        // As s2 is overwritten on the next line, its old value must be used here first; t1 and t2
        // follow the same order.
        s1 = a1 * x - a3 * y + s2;
        s2 = a2 * x - a4 * y;
        const double z = b0 * y + t1;
        t1 = b1 * y - b3 * z + t2;
        t2 = b2 * y - b4 * z;
        out[i] += (gain + step * (float) i) * (float) z;
    }

    // States of denormal size are dropped, so that a band fading to silence costs nothing extra. A state that is
    // not a number or infinite would never leave: the band starts again from silence.
    if (! std::isfinite (s1 + s2 + t1 + t2))
        s1 = s2 = t1 = t2 = 0.0;

    for (auto* state : { &s1, &s2, &t1, &t2 })
        dropDenormal (*state);

    firstState = { s1, s2 };
    secondState = { t1, t2 };
}

namespace
{
} // namespace

GraphicEQProcessor::GraphicEQProcessor (int bandCount)
    : BuiltInEffect(),
      mixProxy (appendProxy (mixParam)),
      q (appendParameter (new MidiParam ("Q", juce::NormalisableRange<float> { 0.0f, 1.0f }))),
      numBands (juce::jmax (1, bandCount)),
      reachedGains (new std::atomic<float>[(size_t) numBands])
{
    typeId = InternalPluginType::graphicEQ;
    mixProxy.setDefaultValue (1.0f, true);
    mixProxy.setNormalisedValue (1.0f, false, 0.0);

    // The range and skew are set before the default and the value, because those two are given in
    // plain units.
    q.setCurrentRange (0.1f, 20.0f);
    q.setSkewForCentre (butterworthQ);
    setPlainDefault (q, butterworthQ);
    q.setPlainValue (butterworthQ);

    for (int g = 0; g < numBands; ++g)
    {
        const auto upper = juce::String ((int) upperEdgeHz (g));
        auto* param = new MidiParam ("Band " + juce::String (g) + upper, juce::NormalisableRange<float> { 0.0f, 1.0f });
        param->setCurrentRange (-100.0f, 20.0f);
        param->setSkewForCentre (0.0f);
        param->setUnits ("dB");
        param->setDisplayName ("Freq " + upper);
        setPlainDefault (*param, 0.8333333f); // as every stored preset has it: a reset band sits at +0.83 dB
        param->setPlainValue (0.0f);
        bandParams.push_back (&appendParameter (param));
        reachedGains[(size_t) g] = 1.0f;
    }

    gains.resize ((size_t) numBands);

    for (auto& gain : gains)
        gain.setCurrentAndTargetValue (1.0f);

    lowPassState.resize ((size_t) numBands);
    highPassState.resize ((size_t) numBands);
    live.lowPass.resize ((size_t) numBands);
    live.highPass.resize ((size_t) numBands);
    // Both sets have one entry per band from the start, which lets later copies into `live` keep
    // their storage.
    pending = live;

    registerParameters();
}

GraphicEQProcessor::~GraphicEQProcessor()
{
    stopWorkers();
}

// The edges lie at equal steps along the scale of pointHz: with ten bands, band 4 ends at
// proportion 0.5. The last band's edge is the top of the range and serves its label only, as no
// filter is designed there.
double GraphicEQProcessor::upperEdgeHz (int band) const
{
    return pointHz ((float) (band + 1) / (float) numBands);
}

void GraphicEQProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    // The analyser is a member with a play head of its own, so the new one has to be passed on to
    // it as well.
    InternalPlugin::setPlayHead (newPlayHead);
    fft.setPlayHead (newPlayHead);
}

void GraphicEQProcessor::parameterValueChanged (int parameterIndex, float)
{
    // A host may move "Q" on the audio thread: the designs follow on the message thread.
    if (parameterIndex == qIndex)
        triggerAsyncUpdate();
}

void GraphicEQProcessor::handleAsyncUpdate()
{
    // Several changes of Q that arrive before this call lead to a single rebuild.
    rebuildBandFilters();
}

// Builds a fresh set and changes no member, so both the rebuild and the response curve can use it.
// The rate must be above 0, which both callers check.
GraphicEQProcessor::Edges GraphicEQProcessor::designEdges (double rate) const
{
    Edges edges;
    edges.lowPass.resize ((size_t) numBands);
    edges.highPass.resize ((size_t) numBands);
    const double quality = juce::jlimit (lowestQ, highestQ, q.getPlainValue());

    // Edge b is band b's low-pass and band b + 1's high-pass; the lowest band has no high-pass and the
    // highest no low-pass.
    for (int b = 0; b + 1 < numBands; ++b)
    {
        // The design function always delivers an all-pass as well; it is not used here.
        FilterBand::Coefficients allpass {};
        FilterBand::design (FilterBand::lowPass, rate, upperEdgeHz (b), quality, 1.0, edges.lowPass[(size_t) b],
                            allpass);
        FilterBand::design (FilterBand::highPass, rate, upperEdgeHz (b), quality, 1.0, edges.highPass[(size_t) b + 1],
                            allpass);
    }

    // With three bands, edge 0 fills lowPass[0] and highPass[1], and edge 1 fills lowPass[1] and
    // highPass[2]. The entries left over are all zero and would silence a band, so addBand must
    // not run them.
    edges.designed = true;
    return edges;
}

void GraphicEQProcessor::rebuildBandFilters()
{
    const int rate = preparedRate;

    if (rate <= 0)
        return;

    // The design is done before the lock is taken, which keeps the locked part down to a move and
    // a flag.
    auto edges = designEdges (rate);
    const juce::SpinLock::ScopedLockType sl (pendingLock);
    pending = std::move (edges);
    pendingReady = true;
}

void GraphicEQProcessor::takePendingEdges()
{
    const juce::SpinLock::ScopedTryLockType sl (pendingLock);

    // If the lock is busy the block keeps its present filters. The flag stays set, so the next
    // block tries again.
    if (! sl.isLocked() || ! pendingReady)
        return;

    // Equal sizes: the copy reuses the live vectors' storage.
    live.lowPass = pending.lowPass;
    live.highPass = pending.highPass;
    live.designed = pending.designed;
    pendingReady = false;
}

float GraphicEQProcessor::targetGain (int band) const
{
    const float dB = bandGain (band).getPlainValue();
    // 20 dB gives a factor of 10 and 0 dB gives 1. At the bottom of the range the result is
    // exactly 0 rather than 0.00001, which is what lets processInternal skip the band.
    return dB > silenceDb ? std::pow (10.0f, 0.05f * dB) : 0.0f;
}

void GraphicEQProcessor::prepare (double rate, int samplesPerBlock)
{
    setPlayConfigDetails (2, 2, rate, samplesPerBlock);
    // The rate has to be stored first, because rebuildBandFilters reads it and does nothing while
    // it is 0. Taking the result over right away gives the first block the new filters.
    preparedRate = (int) rate;
    rebuildBandFilters();
    takePendingEdges();

    for (int g = 0; g < numBands; ++g)
    {
        auto& gain = gains[(size_t) g];
        // 441 steps at 44100 Hz. The gain then starts at its target, so playback does not begin
        // with a fade.
        gain.reset ((int) std::floor (rate * gainRampSeconds));
        gain.setCurrentAndTargetValue (targetGain (g));
        reachedGains[(size_t) g] = gain.getCurrentValue();
    }

    fft.prepareToPlay (rate, samplesPerBlock);
    prepareBlockBuffer (sum, 2, samplesPerBlock);
}

void GraphicEQProcessor::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    const int channels = juce::jmin (2, buffer.getNumChannels());

    if (n == 0 || channels == 0)
        return;

    takePendingEdges();
    sum.setSize (2, n, false, false, true);
    sum.clear();

    // The input stays untouched until every band has read it; the sum replaces it only after this
    // loop.
    for (int g = 0; g < numBands; ++g)
    {
        auto& gain = gains[(size_t) g];
        gain.setTargetValue (targetGain (g));
        const float g0 = gain.getCurrentValue();
        // The ramp is moved to the block's end in one go, and addBand draws a straight line
        // between the two values. A ramp of 441 steps in a block of 512 is thus spread over all
        // 512 samples.
        gain.skip (n);
        const float g1 = gain.getCurrentValue();
        reachedGains[(size_t) g] = g1;

        // A silent band whose ramp has ended costs nothing.
        if (juce::exactlyEqual (g0, 0.0f) && juce::exactlyEqual (g1, 0.0f))
            continue;

        addBand (g, buffer, channels, g0, g1);
    }

    for (int c = 0; c < channels; ++c)
        buffer.copyFrom (c, 0, sum, c, 0, n);

    // The analyser runs last and so receives the equalised sound.
    fft.processBlock (buffer, midi);
}

void GraphicEQProcessor::addBand (int g, const juce::AudioBuffer<float>& input, int channels, float g0, float g1)
{
    const int n = input.getNumSamples();
    // The outermost bands each lack one section, and a single band has neither, so it only applies
    // its gain.
    const bool hasLowPass = live.designed && g + 1 < numBands;
    const bool hasHighPass = live.designed && g > 0;
    // Dividing by n rather than n - 1 leaves the end value to the next block: from 0 to 1 over
    // four samples the gains are 0, 0.25, 0.5 and 0.75, and the next block starts at 1.
    const float step = (g1 - g0) / (float) n;

    for (int c = 0; c < channels; ++c)
    {
        const float* in = input.getReadPointer (c);
        float* out = sum.getWritePointer (c);
        auto& lowState = lowPassState[(size_t) g][(size_t) c];
        auto& highState = highPassState[(size_t) g][(size_t) c];
        FilterState spareState; // the identity section's, which stays at zero

        // Both sections run sample by sample in one pass: the low-pass's result feeds the high-pass at once.
        if (hasLowPass && hasHighPass)
            runSections (live.lowPass[(size_t) g], lowState, live.highPass[(size_t) g], highState, in, out, n, g0,
                         step);
        else if (hasLowPass)
            runSections (live.lowPass[(size_t) g], lowState, identitySection, spareState, in, out, n, g0, step);
        else if (hasHighPass)
            runSections (identitySection, spareState, live.highPass[(size_t) g], highState, in, out, n, g0, step);
        else
            for (int i = 0; i < n; ++i)
                out[i] += (g0 + step * (float) i) * in[i];
    }
}

void GraphicEQProcessor::updateResponse()
{
    response.resize (responsePoints);
    response.fill (0.0f);
    const int rate = preparedRate;

    if (rate <= 0)
        return;

    // The curve works from its own designs, so it needs no lock and never touches the set that the
    // audio is using.
    const auto edges = designEdges (rate);

    for (int k = 0; k < responsePoints; ++k)
    {
        // Counting from k + 1 puts the last point exactly at the top of the range.
        const double hz = pointHz ((float) (k + 1) / (float) responsePoints);
        float value = 0.0f;

        for (int g = 0; g < numBands; ++g)
        {
            double term = 0.0;

            if (g + 1 < numBands)
                term += juce::square (FilterBand::magnitudeOf (edges.lowPass[(size_t) g], hz, rate));

            if (g > 0)
                term += juce::square (FilterBand::magnitudeOf (edges.highPass[(size_t) g], hz, rate));

            // The gain is the one the audio has reached, not the parameter's value, so the curve
            // follows the glide.
            value += (float) term * reachedGains[(size_t) g].load();
        }

        response.set (k, value);
    }
}

} // namespace tarnwick
