/*
 * Per-channel gain stage that works block by block. process calls updateGains, which first calls
 * updateSizes so that meter windows and ramp lengths fit the shared device setup, and then moves
 * the two ramp targets when mute, pan or volume has changed. Each ramp is advanced by one block,
 * and applyRamp scales the samples between its start and end values before it feeds them to the
 * meters and visualiser queues. What those show is therefore the signal after volume, pan and
 * mute.
 */
#include "core/processor/AudioNode.h"

#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"
#include "dsp/GainRamp.h"

namespace tarnwick
{

namespace
{
constexpr int visualiserQueueSize = 10000;
constexpr float silenceDb = -100.0f;

// Anything at or below -100 dB becomes exactly 0 rather than a tiny gain, so a side that is panned
// away is truly silent. For example, -20 dB gives 10^(-1) = 0.1.
float gainFromDb (float dB)
{
    return dB > silenceDb ? std::pow (10.0f, dB * 0.05f) : 0.0f;
}

void makeSwitch (MidiParam& param)
{
    param.setRange (0.0f, 1.0f);
    param.setCurrentRange (0.0f, 1.0f);
    param.setDefaultValue (0.0f, true);
    param.setIntegerValues (true);
    param.buttonMode = MidiParam::toggleButton;
    param.setNormalisedValue (0.0f, false, 0.0);
}
} // namespace

AudioNode::AudioNode (const juce::String& nodeName) : sharedData (getSharedData()), name (nodeName)
{
    setUpParameters();

    for (auto& queue : visualiserQueues)
    {
        queue = new LockFreeQueue();
        queue->setSize (visualiserQueueSize);
    }

    MySharedData::ensureStyleSheet();
    mute.setColour (theme::getThemeColour (theme::audioNodeMuteColour));
    mute.setIcon ((int) theme::audioNodeMuteIcon);
    solo.setColour (theme::getThemeColour (theme::audioNodeSoloColour));
}

AudioNode::~AudioNode() = default;

void AudioNode::setUpParameters()
{
    volume.setRange (-80.0f, 6.0f);
    volume.setCurrentRange (-80.0f, 6.0f);
    volume.setSkewForCentre (-12.0f);
    volume.setDefaultValue (0.0f, false);
    volume.setUnits ("dB");
    // Converted only now, because the normalised place of 0 dB depends on both the range and the
    // skew set above.
    volume.setNormalisedValue (volume.convertTo0to1 (0.0f), false, 0.0);

    pan.setRange (-100.0f, 100.0f);
    pan.setCurrentRange (-100.0f, 100.0f);
    pan.setDefaultValue (0.5f, true);
    pan.setUnits ("%");
    // Halfway along -100..100 is 0, the centre.
    pan.setNormalisedValue (0.5f, false, 0.0);

    makeSwitch (mute);
    makeSwitch (solo);
    solo.setDisplayName ("S");
}

void AudioNode::setRampLength (Ramp& ramp, int lengthSamples)
{
    if (! ramp.isSmoothing())
    {
        ramp.reset (lengthSamples); // jumps to the target
        return;
    }

    // A ramp in progress carries on from where it stands, at the new length.
    const float from = ramp.getCurrentValue();
    const float to = ramp.getTargetValue();
    ramp.reset (lengthSamples);
    // reset has thrown away the ramp's place, so both ends are put back in this order: first the
    // value it stood at, then the target, which starts a full ramp of the new length. A ramp from
    // 0 to 1 caught at 0.4 goes on from 0.4 to 1 without a jump.
    ramp.setCurrentAndTargetValue (from);
    ramp.setTargetValue (to);
}

void AudioNode::updateSizes()
{
    const int rate = (int) sharedData->deviceSetup.sampleRate;
    const int blockSize = sharedData->deviceSetup.bufferSize;
    const int window = rate / 10;

    // updateGains comes through here on every call, so the usual case must end at this cheap
    // comparison.
    if (blockSize == lastBlockSize && window == lastWindow)
        return;

    lastBlockSize = blockSize;
    lastWindow = window;

    for (auto& meter : meters)
        meter.setSize (window);

    // 100 ms at 48000 Hz is 4800 samples. A new rampTimeMs takes effect only when the rate or
    // block size next changes, since the test above returns before this line otherwise.
    const int rampLength = (int) std::floor (rampTimeMs / 1000.0f * (float) rate);
    setRampLength (leftGain, rampLength);
    setRampLength (rightGain, rampLength);
}

void AudioNode::updateGains()
{
    updateSizes();

    // The targets follow from these three alone: while none has moved, the ramps already head for them.
    const float muted = mute.getPlainValue(), panned = pan.getNormalisedValue(), volumeDb = volume.getPlainValue();

    // The remembered values start as NaN, which equals nothing, so the first call always gets past
    // this test.
    if (juce::exactlyEqual (muted, lastMute) && juce::exactlyEqual (panned, lastPan)
        && juce::exactlyEqual (volumeDb, lastVolumeDb))
        return;

    // A node that never had targets starts at its first ones: what it first passes sounds as everything later.
    const bool first = std::isnan (lastMute);
    lastMute = muted;
    lastPan = panned;
    lastVolumeDb = volumeDb;

    float left = 0.0f, right = 0.0f;

    if (juce::exactlyEqual (muted, 0.0f))
    {
        // Centre is 0 dB on both sides; the far side falls to silence while the near side rises to +2.97 dB.
        const float position = juce::jlimit (0.01f, 0.99f, panned);
        // At 0.75 the left side gets 6 - 3 / 0.25 = -6 dB and the right 6 - 3 / 0.75 = +2 dB. The
        // limits on position keep both divisors above zero; at 0.01 the right side comes to -294
        // dB, which gainFromDb turns into 0.
        const float leftDb = 6.0f - 3.0f / (1.0f - position);
        const float rightDb = 6.0f - 3.0f / position;
        const float level = gainFromDb (volumeDb);
        left = level * gainFromDb (leftDb);
        right = level * gainFromDb (rightDb);
    }

    if (first)
    {
        leftGain.setCurrentAndTargetValue (left);
        rightGain.setCurrentAndTargetValue (right);
        return;
    }

    leftGain.setTargetValue (left);
    rightGain.setTargetValue (right);
}

void AudioNode::applyRamp (juce::AudioBuffer<float>& buffer, int channel, float startGain, float endGain)
{
    const int n = buffer.getNumSamples();

    tarnwick::applyGainRamp (buffer, channel, n, startGain, endGain);

    // Read after the gain has been applied, so meters and scopes receive the output of the strip.
    const float* samples = buffer.getReadPointer (channel);
    meters[channel].push (samples, n);
    visualiserQueues[channel]->push (samples, n);
}

bool AudioNode::isSteadyAtUnity()
{
    // Parameters may have moved since the last block, so the ramps are judged only after their
    // targets are renewed. Exact comparison works because 0 dB with centred pan gives 10^0, which
    // is exactly 1.
    updateGains();
    return ! leftGain.isSmoothing() && ! rightGain.isSmoothing() && juce::exactlyEqual (leftGain.getTargetValue(), 1.0f)
           && juce::exactlyEqual (rightGain.getTargetValue(), 1.0f);
}

void AudioNode::process (juce::AudioBuffer<float>& buffer)
{
    updateGains();

    // Without a sample rate the block passes through unchanged and the ramps stay where they are.
    if (sharedData->deviceSetup.sampleRate <= 0.0)
        return;

    const int n = buffer.getNumSamples();
    Ramp* ramps[] = { &leftGain, &rightGain };

    for (int channel = 0; channel < 2; ++channel)
    {
        const float start = ramps[channel]->getCurrentValue();
        // The ramp moves on even when the buffer lacks this channel, so both sides keep the same
        // time on a mono buffer. The value reached here is the next block's start, which makes the
        // gains join up between blocks.
        ramps[channel]->skip (n);
        const float end = ramps[channel]->getCurrentValue();

        if (channel < buffer.getNumChannels() && n > 0)
            applyRamp (buffer, channel, start, end);
    }
}

void AudioNode::processMidi (const juce::MidiBuffer& midi)
{
    // Without MIDI no mapping has anything to do.
    if (midi.isEmpty())
        return;

    // A negative current value lets each parameter start from its own, so that a fine mapping moves it from
    // where it stands.
    for (auto* param : { &volume, &pan, &mute, &solo })
        param->processMidi (midi, {}, -1.0f);
}

void AudioNode::saveToTree (juce::ValueTree tree)
{
    for (auto* param : { &volume, &pan, &mute, &solo })
        param->saveState (tree);
}

void AudioNode::loadFromTree (juce::ValueTree tree)
{
    for (auto* param : { &volume, &pan, &mute, &solo })
        param->loadState (tree);
}

float AudioNode::getRMSLevel (int channel)
{
    // Tested before the range check, which would reject -1 and return 0.
    if (channel == -1)
        return 0.5f * (meters[0].getRMS() + meters[1].getRMS());

    return juce::isPositiveAndBelow (channel, 2) ? meters[channel].getRMS() : 0.0f;
}

float AudioNode::getPeakLevel (int channel)
{
    if (channel == -1)
        return 0.5f * (meters[0].getPeak() + meters[1].getPeak());

    return juce::isPositiveAndBelow (channel, 2) ? meters[channel].getPeak() : 0.0f;
}

} // namespace tarnwick
