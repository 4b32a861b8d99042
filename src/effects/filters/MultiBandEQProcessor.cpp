/*
 * Cuts the signal at three fixed crossovers, scales the four bands by smoothed gains and replaces
 * the buffer with their sum, which then goes to the FFT. The audio path and the drawn response
 * both take their frequencies from crossoverFrequencies, so they agree on where the bands meet.
 * prepare places the sections and publishes the rate; processInternal follows the gain parameters
 * and publishes the gain reached in each block. updateResponse works from those atomics and
 * designs its own coefficients, without touching the running filters.
 */
#include "effects/filters/MultiBandEQProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/shared/ProgramConstants.h"
#include "dsp/BlockBuffer.h"
#include "effects/filters/PlainDefault.h"

namespace tarnwick
{

namespace
{
constexpr float silenceDb = -100.0f;
constexpr float butterworthQ = 0.70710677f;
constexpr int sectionsPerSlope = 2; // two identical sections make a fourth-order slope
constexpr double gainRampSeconds = 0.01;
constexpr float negligibleGain = 1.0e-8f;

// The range comes first because the skew centre, the default and the value after it are given in
// dB.
MidiParam* makeBandGain (const juce::String& name)
{
    auto* param = new MidiParam (name, juce::NormalisableRange<float> { 0.0f, 1.0f });
    param->setCurrentRange (-80.0f, 6.0f);
    param->setSkewForCentre (0.0f);
    param->setUnits ("dB");
    setPlainDefault (*param, 0.0f);
    param->setPlainValue (0.0f);
    return param;
}

/** Stored and shown, but the crossovers do not follow it. */
MidiParam* makeEdge (const juce::String& name, float hz)
{
    auto* param = new MidiParam (name, spectrumMelRange);
    param->setCurrentRange (20.0f, 20000.0f);
    param->setSkewFactor (0.3);
    param->setUnits ("Hz");
    setPlainDefault (*param, hz);
    param->setPlainValue (hz);
    return param;
}

// A Butterworth section passes 0.7071 at its cutoff, so two in a row pass 0.5. The low and high
// sides of a crossover therefore have magnitudes that add up to 1 there.
void configure (FilterBand& section, int type, double rate, double hz)
{
    section.type = type;
    section.order = sectionsPerSlope;
    section.setParameters (rate, (float) hz, butterworthQ, 1.0f);
}

// Gains of 1e-8 (-160 dB) or less become exactly zero, so a fade to silence leaves no tiny residue
// in the ramps.
float negligibleAsZero (float gain)
{
    return std::abs (gain) > negligibleGain ? gain : 0.0f;
}
} // namespace

// The references are initialised in the order the header declares them, which fixes the order in
// which the parameters are appended.
MultiBandEQProcessor::MultiBandEQProcessor()
    : BuiltInEffect(),
      mixProxy (appendProxy (mixParam)),
      low (appendParameter (makeBandGain ("Low"))),
      mid (appendParameter (makeBandGain ("Mid"))),
      midHi (appendParameter (makeBandGain ("Mid Hi"))),
      hi (appendParameter (makeBandGain ("Hi"))),
      freqLo (appendParameter (makeEdge ("Freq Lo", 200.0f))),
      freqHi (appendParameter (makeEdge ("Freq Hi", 8000.0f)))
{
    typeId = InternalPluginType::multiBandEQ;
    loadDefaultPresetOnStart = false;

    // Unity matches the 0 dB defaults until prepare reads the parameters.
    for (auto& reached : reachedGains)
        reached = 1.0f;

    for (auto& gain : gains)
        gain.setCurrentAndTargetValue (1.0f);

    registerParameters();
}

MultiBandEQProcessor::~MultiBandEQProcessor()
{
    // Called here because the bands and the FFT are destroyed once this body ends.
    stopWorkers();
}

std::array<double, MultiBandEQProcessor::numBands - 1> MultiBandEQProcessor::crossoverFrequencies()
{
    std::array<double, numBands - 1> hz {};

    for (size_t i = 0; i < hz.size(); ++i)
    {
        // A point of the mel-scaled axis, then the mel-to-Hz formula applied to that value once more.
        const double v = convertSpectrumFullRange_Mel (20.0f, 20000.0f, 0.25f * (float) (i + 1));
        // A v of 800 gives 700 * (10^0.3083 - 1), about 723.6 Hz.
        hz[i] = 700.0 * (std::pow (10.0, v / 2595.0) - 1.0);
    }

    return hz;
}

// The index must be 0 to 3, low to high, in the same order as bands; it is not checked.
MidiParam& MultiBandEQProcessor::gainParameter (int band) const
{
    MidiParam* const byBand[] = { &low, &mid, &midHi, &hi };
    return *byBand[band];
}

// 6 dB gives about 1.995, 0 dB gives 1, and the range's lowest value, -80 dB, gives 0.0001.
float MultiBandEQProcessor::targetGain (int band) const
{
    const float dB = gainParameter (band).getPlainValue();
    return dB > silenceDb ? std::pow (10.0f, 0.05f * dB) : 0.0f;
}

void MultiBandEQProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    InternalPlugin::setPlayHead (newPlayHead);
    fft.setPlayHead (newPlayHead);
}

void MultiBandEQProcessor::configureSections (double rate)
{
    const auto hz = crossoverFrequencies();

    // The lowest band has no high-pass and the highest no low-pass: those sections stay unplaced.
    configure (bands[0].lowPass, FilterBand::lowPass, rate, hz[0]);
    // Neighbouring bands share a crossover: the low-pass of one and the high-pass of the next use
    // the same frequency. updateResponse applies the same pairing, so a change here must be made
    // there too.
    configure (bands[1].lowPass, FilterBand::lowPass, rate, hz[1]);
    configure (bands[1].highPass, FilterBand::highPass, rate, hz[0]);
    configure (bands[2].lowPass, FilterBand::lowPass, rate, hz[2]);
    configure (bands[2].highPass, FilterBand::highPass, rate, hz[1]);
    configure (bands[3].highPass, FilterBand::highPass, rate, hz[2]);
    // Tells updateResponse which rate to design for; it is 0 until the first prepare.
    designRate = rate;
}

void MultiBandEQProcessor::prepare (double rate, int samplesPerBlock)
{
    // The sections keep the coefficient glide they were made with.
    configureSections (rate);

    for (int b = 0; b < numBands; ++b)
    {
        auto& gain = gains[(size_t) b];
        // At 48 kHz a gain change takes 480 samples. The current value is then set to the target,
        // so playback begins at the parameter's gain without a ramp.
        gain.reset ((int) std::floor (rate * gainRampSeconds));
        gain.setCurrentAndTargetValue (targetGain (b));
        reachedGains[(size_t) b] = gain.getCurrentValue();
    }

    responseDirty = true;
    prepareBlockBuffer (bandCopy, 2, samplesPerBlock);
    prepareBlockBuffer (sum, 2, samplesPerBlock);
    fft.prepareToPlay (rate, samplesPerBlock);
}

void MultiBandEQProcessor::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    const int channels = juce::jmin (2, buffer.getNumChannels());

    if (n == 0 || channels == 0)
        return;

    // Reuses the prepared memory when the block fits. The sum must be cleared because the bands
    // accumulate into it.
    sum.setSize (2, n, false, false, true);
    bandCopy.setSize (2, n, false, false, true);
    sum.clear();

    for (int b = 0; b < numBands; ++b)
    {
        auto& gain = gains[(size_t) b];
        const float target = targetGain (b);

        // Without this test the response would be marked dirty in every block, even with the gains
        // at rest.
        if (! juce::approximatelyEqual (target, gain.getTargetValue()))
        {
            gain.setTargetValue (target);
            responseDirty = true;
        }

        // The gain is sampled at both ends of the block and the samples between follow a straight
        // line. A 480-sample ramp that ends inside a 512-sample block is thus spread over all 512.
        const float g0 = negligibleAsZero (gain.getCurrentValue());
        gain.skip (n);
        const float g1 = negligibleAsZero (gain.getCurrentValue());
        reachedGains[(size_t) b] = g1;

        for (int c = 0; c < 2; ++c)
        {
            // A missing second channel or a cleared input becomes silence, but the filters still
            // run on it, so their tails keep decaying.
            if (c < channels && ! buffer.hasBeenCleared())
                bandCopy.copyFrom (c, 0, buffer, c, 0, n);
            else
                bandCopy.clear (c, 0, n);
        }

        bands[(size_t) b].process (bandCopy);

        for (int c = 0; c < 2; ++c)
            sum.addFromWithRamp (c, 0, bandCopy.getReadPointer (c), n, g0, g1);
    }

    // Replaces the input rather than adding to it. Channels beyond the second are left as they
    // came.
    for (int c = 0; c < channels; ++c)
        buffer.copyFrom (c, 0, sum, c, 0, n);

    fft.processBlock (buffer, midi);
}

void MultiBandEQProcessor::updateResponse()
{
    // Cleared before the work starts, so a gain change during the calculation marks the response
    // dirty again and is not lost.
    responseDirty = false;
    response.resize (responsePoints);
    response.fill (0.0f);

    const double rate = designRate;

    // Before the first prepare the response stays at zero. Written this way, the test rejects a
    // NaN rate as well.
    if (! (rate > 0.0))
        return;

    const auto hz = crossoverFrequencies();

    struct Section
    {
        int type;
        double hz;
    };

    // Band b's low-pass sits at crossover b and its high-pass at crossover b - 1, where they exist.
    std::array<std::array<FilterBand::Coefficients, 2>, numBands> designs {};
    std::array<std::array<bool, 2>, numBands> placed {};

    for (int b = 0; b < numBands; ++b)
    {
        const Section sections[] = { { FilterBand::lowPass, b < numBands - 1 ? hz[(size_t) b] : 0.0 },
                                     { FilterBand::highPass, b > 0 ? hz[(size_t) b - 1] : 0.0 } };

        for (size_t s = 0; s < 2; ++s)
        {
            FilterBand::Coefficients allpass {};
            // A section that does not exist or cannot be designed stays unplaced and counts as a
            // factor of 1 below.
            placed[(size_t) b][s] = sections[s].hz > 0.0
                                    && FilterBand::design (sections[s].type, rate, sections[s].hz, butterworthQ, 1.0,
                                                           designs[(size_t) b][s], allpass);
        }
    }

    for (int k = 0; k < responsePoints; ++k)
    {
        // The points run from 1/256 to 1, so the last lies at 20 kHz and the first just above 20
        // Hz.
        const double f =
            convertSpectrumFullRange_Mel (20.0f, 20000.0f, juce::jlimit (0.0f, 1.0f, (float) (k + 1) / responsePoints));
        float value = 0.0f;

        for (int b = 0; b < numBands; ++b)
        {
            double m = 1.0;

            // Each slope is two identical sections, hence the square: 0.7071 at a cutoff becomes
            // 0.5.
            for (size_t s = 0; s < 2; ++s)
                if (placed[(size_t) b][s])
                    m *=
                        std::pow (FilterBand::magnitudeOf (designs[(size_t) b][s], f, rate), (double) sectionsPerSlope);

            // Magnitudes are added without regard to phase.
            value += (float) m * reachedGains[(size_t) b].load();
        }

        response.set (k, value);
    }
}

} // namespace tarnwick
