/*
 * Splits the input into three bands, compresses each one, sums them and crossfades the sum with
 * the input. The crossover member processes no audio here: it supplies the two edge frequencies
 * and the mix, while the filtering is done by the split sections. The constructor exposes the
 * members' parameters as proxies, so a setting has one stored value. prepare must run before
 * processInternal, because it sizes the buffers and places the sections; after that each block
 * moves them if an edge has changed.
 */
#include "effects/filters/MBandCompressorProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "dsp/BlockBuffer.h"

namespace tarnwick
{

namespace
{
constexpr float butterworthQ = 0.70710677f;
constexpr int sectionsPerSlope = 2;
constexpr double mixRampSeconds = 0.01;

// Type and order are set first because setParameters receives neither of them.
void place (FilterBand& section, int type, double rate, float hz)
{
    section.type = type;
    section.order = sectionsPerSlope;
    section.setParameters (rate, hz, butterworthQ, 1.0f);
}
} // namespace

MBandCompressorProcessor::MBandCompressorProcessor() : BuiltInEffect()
{
    typeId = InternalPluginType::multibandCompressor;

    for (auto* member : std::initializer_list<InternalPlugin*> { &high, &mid, &low, &crossover })
        member->loadDefaultPresetOnStart = false;

    // The three mixes are one value, the crossover's; each band's settings keep their ranges and defaults.
    for (const auto* name : { "Lo Mix", "Mid Mix", "Hi Mix" })
    {
        auto& proxy = appendParameter (new MidiParam (name, &crossover.mixProxy));
        proxy.setDisplayName (name);
    }

    appendBandProxies ("Lo", low);
    appendBandProxies ("Mid", mid);
    appendBandProxies ("Hi", high);
    registerParameters();
}

MBandCompressorProcessor::~MBandCompressorProcessor()
{
    // Runs while the member processors still exist; they are destroyed after this body.
    stopWorkers();
}

void MBandCompressorProcessor::appendBandProxies (const juce::String& prefix, CompressorProcessor& band)
{
    const std::pair<const char*, MidiParam*> sources[] = {
        { "Threshold", &band.threshold }, { "Ratio", &band.ratio },         { "Attack", &band.attack },
        { "Release", &band.release },     { "Lookahead", &band.lookahead }, { "Gain", &band.postGain },
        { "Knee", &band.knee },
    };

    // The shown names are the ids too, so the three bands never overwrite each other in the state.
    for (const auto& [suffix, source] : sources)
    {
        const auto name = prefix + " " + suffix;
        auto& proxy = appendParameter (new MidiParam (name, source));
        proxy.setDisplayName (name);
    }
}

void MBandCompressorProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    InternalPlugin::setPlayHead (newPlayHead);

    for (auto* member : std::initializer_list<InternalPlugin*> { &high, &mid, &low, &crossover })
        member->setPlayHead (newPlayHead);
}

// Sorting lets the two edges cross: "Freq Lo" at 5000 and "Freq Hi" at 300 give { 300, 5000 }.
std::pair<float, float> MBandCompressorProcessor::splitFrequencies() const
{
    const float a = crossover.freqLo.getPlainValue(), b = crossover.freqHi.getPlainValue();
    return { juce::jmin (a, b), juce::jmax (a, b) };
}

// The comparison is exact, so unchanged edges cost no redesign. The rate is not compared, so a new
// rate needs placedSplit reset first.
void MBandCompressorProcessor::placeSplit (double rate)
{
    const auto edges = splitFrequencies();

    if (juce::exactlyEqual (edges.first, placedSplit.first) && juce::exactlyEqual (edges.second, placedSplit.second))
        return;

    placedSplit = edges;
    place (split[0].lowPass, FilterBand::lowPass, rate, edges.first);
    place (split[1].lowPass, FilterBand::lowPass, rate, edges.second);
    place (split[1].highPass, FilterBand::highPass, rate, edges.first);
    place (split[2].highPass, FilterBand::highPass, rate, edges.second);
}

void MBandCompressorProcessor::prepare (double rate, int samplesPerBlock)
{
    setPlayConfigDetails (2, 2, rate, samplesPerBlock);
    prepareBlockBuffer (bandBuffer, 2, samplesPerBlock);
    prepareBlockBuffer (sum, 2, samplesPerBlock);
    bandMidi.ensureSize (256);

    for (auto* member : std::initializer_list<InternalPlugin*> { &high, &mid, &low, &crossover })
        member->prepareToPlay (rate, samplesPerBlock);

    // The edges start at 20 Hz, so zeros cannot match them and the sections are placed again at
    // the new rate.
    placedSplit = { 0.0f, 0.0f };
    placeSplit (rate);
    // At 44.1 kHz the ramp lasts 441 samples. Setting current and target together starts playback
    // without a fade.
    mix.reset ((int) std::floor (rate * mixRampSeconds));
    mix.setCurrentAndTargetValue (crossover.mixParam.getPlainValue() / 100.0f);
}

void MBandCompressorProcessor::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int n = buffer.getNumSamples();
    const int channels = juce::jmin (2, buffer.getNumChannels());

    if (n == 0 || channels == 0)
        return;

    placeSplit (getSampleRate());
    // The last argument keeps the existing allocation whenever the block fits into it.
    bandBuffer.setSize (2, n, false, false, true);
    sum.setSize (2, n, false, false, true);
    sum.clear();

    // The order must match split, which runs from low to high, unlike the members' declaration.
    CompressorProcessor* const compressors[] = { &low, &mid, &high };

    for (int b = 0; b < numBands; ++b)
    {
        // Each band starts from the untouched input. A mono input feeds both channels from channel
        // 0.
        for (int c = 0; c < 2; ++c)
            bandBuffer.copyFrom (c, 0, buffer, juce::jmin (c, channels - 1), 0, n);

        split[(size_t) b].process (bandBuffer);
        // Emptied so that one band's events do not reach the next compressor.
        bandMidi.clear();
        compressors[b]->processBlock (bandBuffer, bandMidi);

        for (int c = 0; c < 2; ++c)
            sum.addFrom (c, 0, bandBuffer, c, 0, n);
    }

    // The shared "Mix" blends the compressed bands with the input.
    mix.setTargetValue (crossover.mixParam.getPlainValue() / 100.0f);
    // With a 441-sample ramp from 1 to 0.5 and a block of 256, m0 is 1 and m1 about 0.71.
    const float m0 = mix.getCurrentValue();
    mix.skip (n);
    const float m1 = mix.getCurrentValue();

    for (int c = 0; c < channels; ++c)
    {
        // The input is scaled in place before the bands are added. Both ramps are linear, so the
        // two weights add up to 1 throughout the block.
        buffer.applyGainRamp (c, 0, n, 1.0f - m0, 1.0f - m1);
        buffer.addFromWithRamp (c, 0, sum.getReadPointer (c), n, m0, m1);
    }
}

} // namespace tarnwick
