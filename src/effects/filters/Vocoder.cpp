/*
 * Shifts the pitch of up to two channels in the frequency domain. Input of whatever block length
 * is gathered into hops; each full hop slides the analysis frame on, and processFrames transforms
 * both channels together, moves their bins in shiftSpectrum and passes the result to overlapAdd,
 * which stores finished samples in a ring. readOutput then plays from that ring, some samples
 * behind the input. Positions are input times counted from prepare, so the counters and the delay
 * have to be reset together there. Until prepare has set the hop, audio passes through
 * unprocessed.
 */
#include "effects/filters/Vocoder.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/shared/MySharedData.h"

namespace tarnwick
{

namespace
{
constexpr int smallestFrame = 4; // a hop of at least one sample
constexpr int smallestRing = 32768;
constexpr float silentBin = 0.00001f;
// A ratio this close to 1 is less than 2 cents of shift, and the bins are then copied instead of
// resynthesised.
constexpr float unshiftedTolerance = 0.001f;
constexpr float synthesisScale = 2.0f / 3.0f; // two Hann windows at a quarter-frame hop sum to 1.5
constexpr float twoPi = juce::MathConstants<float>::twoPi;

/** Wraps a phase into -pi .. pi. */
float wrapPhase (float phase)
{
    // Takes out the nearest whole number of turns: 3.5 is 0.557 of a turn, which rounds to 1 and
    // gives 3.5 - 6.283 = -2.783. Exactly pi comes out as -pi.
    return phase - std::floor (phase / twoPi + 0.5f) * twoPi;
}

// The normalised default of 0.5 is the middle of -24 .. 24, so default and starting value both
// mean no shift.
MidiParam* makePitchParameter (const juce::String& id)
{
    auto* param = new MidiParam (id, juce::NormalisableRange<float> { 0.0f, 1.0f });
    param->setCurrentRange (-24.0f, 24.0f);
    param->setUnits ("semis");
    param->setDefaultValue (0.5f, true);
    param->setPlainValue (0.0f);
    return param;
}
} // namespace

// Zeroes the arrays as well as sizing them, so no phase history or half-summed overlap survives a
// new prepare. hopInput is one hop long, and outputRing is left to prepare.
void Vocoder::Channel::resize (int size, int hopLength)
{
    for (auto* values : { &frame, &outputFrame, &accumulator, &magnitude, &phase, &lastPhase, &trueFrequency,
                          &synthMagnitude, &synthFrequency, &synthPhase })
        values->assign ((size_t) size, 0.0f);

    hopInput.assign ((size_t) hopLength, 0.0f);
    spectrum.assign ((size_t) size, {});
    synthSpectrum.assign ((size_t) size, {});
}

// Members are initialised in the order the header declares them, and that order of appending has
// to match ParameterIndex.
Vocoder::Vocoder()
    : BuiltInEffect(),
      mixProxy (appendProxy (mixParam)),
      pitchShift (appendParameter (makePitchParameter ("Pitch Shift"))),
      pitchShift2 (appendParameter (makePitchParameter ("Pitch Shift 2")))
{
    typeId = InternalPluginType::vocoder;
    registerParameters();
}

Vocoder::~Vocoder()
{
    // Has to happen here, while the members still exist; by the time the base destructor runs they
    // are gone.
    stopWorkers();
}

void Vocoder::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    InternalPlugin::setPlayHead (newPlayHead);
    analyser.setPlayHead (newPlayHead);
}

void Vocoder::parameterValueChanged (int, float)
{
    if (sharedData->deviceSetup.sampleRate > 0.0)
        sendChangeMessage();
}

void Vocoder::prepare (double rate, int samplesPerBlock)
{
    analyser.prepareToPlay (rate, samplesPerBlock);
    analyser.setFFTSize (juce::jmax (smallestFrame, samplesPerBlock));

    // The analyser decides the final size, so it is read back: a block of 480 gives a frame of
    // 512, a hop of 128 and a starting delay of 384.
    frameSize = analyser.getFFTSize();
    hop = frameSize / 4;

    // The ring holds the finished samples from a frame behind the block's start to its end.
    ringSize = juce::jmax (smallestRing, juce::nextPowerOfTwo (juce::jmax (1, samplesPerBlock) + 2 * frameSize));

    for (auto& channel : channels)
    {
        channel.resize (frameSize, hop);
        channel.outputRing.assign ((size_t) ringSize, 0.0f);
    }

    packed.assign ((size_t) frameSize, {});
    packedSpectrum.assign ((size_t) frameSize, {});

    // Kept when the size is unchanged. The constructor takes the order, not the size: 512 becomes
    // 9.
    if (transform == nullptr || transform->getSize() != frameSize)
        transform = std::make_unique<juce::dsp::FFT> (juce::roundToInt (std::log2 ((double) frameSize)));

    hopFill = 0;
    inputCount = framesDone = 0;
    // Makes input time 0 the first one that may be played.
    lastPlayed = -1;
    delay = frameSize - hop;
}

void Vocoder::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int n = buffer.getNumSamples();
    const int numChannels = juce::jmin (2, buffer.getNumChannels());

    if (hop <= 0 || n == 0)
        return;

    // Twelve semitones up give 2, twelve down 0.5. The ratio is read once, so all frames of a
    // block share it.
    const float ratio = std::pow (2.0f, pitchShift.getPlainValue() / 12.0f);
    const bool silent = buffer.hasBeenCleared();

    for (int done = 0; done < n;)
    {
        // Stops at whichever ends first, the hop or the block. With a hop of 128, a block of 200
        // is taken as 128 + 72, and the next block starts by adding the missing 56.
        const int count = juce::jmin (hop - hopFill, n - done);

        for (int c = 0; c < numChannels; ++c)
        {
            float* gathered = channels[(size_t) c].hopInput.data() + hopFill;

            if (silent)
                juce::FloatVectorOperations::clear (gathered, count);
            else
                juce::FloatVectorOperations::copy (gathered, buffer.getReadPointer (c, done), count);
        }

        hopFill += count;
        done += count;
        inputCount += count;

        if (hopFill == hop)
        {
            // framesDone still excludes this frame here, and overlapAdd derives the frame's start
            // time from that, so the increment must stay after the call.
            processFrames (numChannels, ratio);

            ++framesDone;
            hopFill = 0;
        }
    }

    readOutput (buffer, numChannels);
}

void Vocoder::processFrames (int numChannels, float ratio)
{
    const int size = frameSize;
    const float* window = analyser.getWindow().data();
    auto& left = channels[0];
    auto& right = channels[1];

    for (int c = 0; c < numChannels; ++c)
    {
        auto& channel = channels[(size_t) c];
        // Moves the frame one hop into the past. Copying forwards is correct for this overlap
        // because the destination lies before the source.
        std::copy (channel.frame.begin() + hop, channel.frame.end(), channel.frame.begin());
        std::copy (channel.hopInput.begin(), channel.hopInput.end(), channel.frame.end() - hop);
    }

    // Both channels are real, so one complex transform of left + j right serves the two: its bins k and N - k
    // part again into each channel's spectrum, and one inverse of both syntheses gives left as the real part
    // and right as the imaginary part.
    for (int n = 0; n < size; ++n)
        packed[(size_t) n] =
            Complex (left.frame[(size_t) n], numChannels > 1 ? right.frame[(size_t) n] : 0.0f) * window[n];

    transform->perform (packed.data(), packedSpectrum.data(), false);

    for (int k = 0; k < size; ++k)
    {
        // The modulo maps k = 0 onto itself, where size - k would be past the end.
        const auto z = packedSpectrum[(size_t) k], mirrored = std::conj (packedSpectrum[(size_t) ((size - k) % size)]);
        left.spectrum[(size_t) k] = 0.5f * (z + mirrored);
        right.spectrum[(size_t) k] = Complex (0.0f, -0.5f) * (z - mirrored);
    }

    for (int c = 0; c < numChannels; ++c)
        shiftSpectrum (channels[(size_t) c], ratio);

    // Relies on shiftSpectrum having stored the conjugate of bin k at size - k; without it, part
    // of one channel would come out in the other.
    for (int k = 0; k < size; ++k)
        packedSpectrum[(size_t) k] =
            left.synthSpectrum[(size_t) k]
            + (numChannels > 1 ? Complex (0.0f, 1.0f) * right.synthSpectrum[(size_t) k] : Complex {});

    transform->perform (packedSpectrum.data(), packed.data(), true);

    for (int n = 0; n < size; ++n)
    {
        // The window is applied a second time, after the one before the transform, to fade the
        // edges of the altered frame. The squared windows of four overlapping frames then add up
        // to the 1.5 that the scale undoes.
        const float scale = window[n] * synthesisScale;
        left.outputFrame[(size_t) n] = packed[(size_t) n].real() * scale;
        right.outputFrame[(size_t) n] = packed[(size_t) n].imag() * scale;
    }

    for (int c = 0; c < numChannels; ++c)
        overlapAdd (channels[(size_t) c]);
}

// Adds the new frame to the running sum, stores the oldest hop, which no later frame will touch,
// and slides the sum along. With a frame of 512 and a hop of 128 the first frame starts at time
// -384, so the first three hops lie before the input began and are dropped.
void Vocoder::overlapAdd (Channel& channel)
{
    const int size = frameSize;
    float* sum = channel.accumulator.data();
    juce::FloatVectorOperations::add (sum, channel.outputFrame.data(), size);

    // The oldest hop of the sum is finished; it belongs to the input times this frame started at.
    const juce::int64 firstTime = (framesDone + 1) * hop - size;

    for (int i = 0; i < hop; ++i)
        if (const auto time = firstTime + i; time >= 0)
            channel.outputRing[(size_t) (time % ringSize)] = sum[i];

    std::copy (sum + hop, sum + size, sum);
    // The freed end must be zero, as the next frame is added onto it.
    juce::FloatVectorOperations::clear (sum + size - hop, hop);
}

// Measures each bin's frequency from its phase change since the last frame, then rebuilds the
// spectrum at the new pitch. lastPhase and synthPhase carry over between frames, so this has to
// run exactly once per hop and channel, in order.
void Vocoder::shiftSpectrum (Channel& channel, float ratio)
{
    const int size = frameSize, half = size / 2;
    const bool unshifted = std::abs (ratio - 1.0f) < unshiftedTolerance;
    // With a quarter-frame hop this is pi / 2, and binsPerRadian is its reciprocal, 0.637.
    const float expectedAdvance = twoPi * (float) hop / (float) size; // per bin, over one hop
    const float binsPerRadian = (float) size / (float) hop / twoPi;

    std::fill (channel.synthMagnitude.begin(), channel.synthMagnitude.end(), 0.0f);
    std::fill (channel.synthFrequency.begin(), channel.synthFrequency.end(), 0.0f);
    std::fill (channel.synthSpectrum.begin(), channel.synthSpectrum.end(), Complex {});

    // Only the lower half is analysed, as the upper half mirrors it. The bin at exactly half is
    // left out and stays zero in the output.
    for (int k = 0; k < half; ++k)
    {
        const auto bin = channel.spectrum[(size_t) k];
        const float m = std::sqrt (std::norm (bin)); // as |bin|, without the care for overflow that costs here

        if (m < silentBin)
        {
            // A bin that falls silent forgets its phase history.
            channel.magnitude[(size_t) k] = channel.phase[(size_t) k] = channel.lastPhase[(size_t) k] = 0.0f;
            channel.trueFrequency[(size_t) k] = (float) k;
            continue;
        }

        const float phi = std::atan2 (bin.imag(), bin.real());
        channel.magnitude[(size_t) k] = m;
        channel.phase[(size_t) k] = phi;

        // What remains after the advance of a tone centred on the bin tells how far off centre the
        // tone is: 0.5 rad at bin 10 gives 10 + 0.5 * 0.637 = 10.32 bins.
        const float deviation = wrapPhase (phi - channel.lastPhase[(size_t) k] - (float) k * expectedAdvance);
        const float frequency = deviation * binsPerRadian + (float) k;
        channel.trueFrequency[(size_t) k] = frequency;
        channel.lastPhase[(size_t) k] = phi;

        if (unshifted)
        {
            channel.synthMagnitude[(size_t) k] = m;
            channel.synthFrequency[(size_t) k] = frequency;
            // Keeps the accumulator at the measured phase, so a shift that starts later continues
            // from there.
            channel.synthPhase[(size_t) k] = phi;
            channel.synthSpectrum[(size_t) k] = bin;

            if (k > 0)
                channel.synthSpectrum[(size_t) (size - k)] = std::conj (bin);

            continue;
        }

        // Rounds to the nearest bin. At ratio 0.5, bins 3 and 4 both land on 2 and their
        // magnitudes add; at ratio 2, bins 1 and 2 land on 2 and 4, leaving 3 empty.
        const int target = (int) std::floor ((float) k * ratio + 0.5f);

        // Upward shifts can send a bin beyond the arrays. Targets from half up to size are stored,
        // but the loop below never reads them, so they drop out instead of folding back.
        if (target >= 0 && target < size)
        {
            auto& summed = channel.synthMagnitude[(size_t) target];
            summed += m;

            if (summed < silentBin)
                channel.synthPhase[(size_t) target] = 0.0f;

            channel.synthFrequency[(size_t) target] = frequency * ratio; // the last source bin wins
        }
    }

    if (unshifted)
        return;

    for (int k = 0; k < half; ++k)
    {
        const float m = channel.synthMagnitude[(size_t) k];

        // No source bin landed here; the spectrum stays zero and the accumulated phase waits
        // unchanged.
        if (juce::exactlyEqual (m, 0.0f))
            continue;

        auto& accumulated = channel.synthPhase[(size_t) k];
        // Advances the phase by what the shifted frequency covers in one hop, so successive frames
        // join up. Wrapping keeps the value small and the float precise.
        accumulated = wrapPhase (accumulated + expectedAdvance * channel.synthFrequency[(size_t) k]);
        const auto bin = std::polar (m, accumulated);
        channel.synthSpectrum[(size_t) k] = bin;

        // Bin 0 has no mirror, and size - 0 would write past the end.
        if (k > 0)
            channel.synthSpectrum[(size_t) (size - k)] = std::conj (bin);
    }
}

// Plays the input times from blockStart - delay on, as far as they are finished. With a frame of
// 512, a first block of 512 needs times up to 127 and 128 are done; a first block of 100 has no
// frame done yet, so the delay grows from 384 to 511.
void Vocoder::readOutput (juce::AudioBuffer<float>& buffer, int numChannels)
{
    const int n = buffer.getNumSamples();
    const juce::int64 blockStart = inputCount - n;
    const juce::int64 finishedEnd = (framesDone + 1) * hop - frameSize; // input times before this are done

    // A block that ends past the finished samples lengthens the delay once, for good, to the frame less one
    // sample, which every block length keeps.
    if (blockStart + n - 1 - delay >= finishedEnd)
        delay = frameSize - 1;

    // The input is already in hopInput, so the block can be overwritten; whatever is not filled
    // below stays silent.
    buffer.clear();

    // Samples that a longer delay would play a second time stay silent.
    const juce::int64 first = juce::jmax (blockStart - delay, lastPlayed + 1, (juce::int64) 0);
    const juce::int64 end = juce::jmin (blockStart + n - delay, finishedEnd);

    // Happens at the start, while the delay still points before time 0.
    if (end <= first)
        return;

    // Skipped times keep their place as silence, so the first sample lands where its time belongs
    // in the block.
    const int offset = (int) (first - (blockStart - delay));
    const int count = (int) (end - first);
    const int start = (int) (first % ringSize);
    // A run may cross the ring's end: from 32700 in a ring of 32768, a count of 512 splits into 68
    // and 444.
    const int firstRun = juce::jmin (count, ringSize - start);

    for (int c = 0; c < numChannels; ++c)
    {
        const float* ring = channels[(size_t) c].outputRing.data();
        float* out = buffer.getWritePointer (c, offset);
        juce::FloatVectorOperations::copy (out, ring + start, firstRun);
        juce::FloatVectorOperations::copy (out + firstRun, ring, count - firstRun);
    }

    lastPlayed = end - 1;
}

} // namespace tarnwick
