#include "core/hosting/EffectsHost.h"
#include "core/processor/InternalPlugin.h"
#include "core/processor/MidiActivity.h"
#include "core/shared/MySharedData.h"
#include "dsp/GainRamp.h"
#include "dsp/NonFinite.h"

namespace tarnwick
{

namespace
{
constexpr float silenceDb = -100.0f;
constexpr float lowestRate = 44100.0f;
constexpr juce::uint32 longestOfflineStateWaitMs = 10000;
constexpr int offlineStatePollMs = 2;

float decibelsToGain (float dB)
{
    return dB > silenceDb ? std::pow (10.0f, dB * 0.05f) : 0.0f;
}

/** Rounds the top-level output off above full scale: unity below 1, a parabola to 1.25 at 1.5. A sample that
    is not a number or infinite becomes silence: an offset in the host's mix would be far worse. */
float softClip (float x)
{
    if (isNonFinite (x))
        return 0.0f;

    const float a = std::abs (x);
    const float sign = x > 0.0f ? 1.0f : -1.0f;

    if (a < 1.0f)
        return x;

    if (a < 1.5f)
        return sign * (a - (a - 1.0f) * (a - 1.0f));

    return sign * 1.25f;
}

/** Multiplies channel c of dest by a ramp from g0 to g1 and adds source times the complementary ramp. */
void crossfade (juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>& source, float g0, float g1,
                int numSamples, bool scaleDest)
{
    const int channels = juce::jmin (dest.getNumChannels(), source.getNumChannels());

    for (int c = 0; c < channels; ++c)
    {
        if (scaleDest)
            applyGainRamp (dest, c, numSamples, g0, g1);

        addWithGainRamp (dest, c, source.getReadPointer (c), numSamples, 1.0f - g0, 1.0f - g1);
    }
}
} // namespace

float softClipSample (float x)
{
    return softClip (x);
}

void InternalPlugin::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    const juce::ScopedLock sl (getCallbackLock());

    const int blockLength = juce::jmax (1, maximumBlockSize);
    const float rate = juce::jmax (lowestRate, (float) newSampleRate);
    sampleRate = rate;
    preparedBlockSize = blockLength;

    workBuffer.setSize (2, 4 * blockLength);
    setRateAndBufferSizeDetails (rate, blockLength);

    const int factor = topLevel ? juce::jmax (1, oversamplingFactor) : 1;
    const double effectiveRate = (double) rate * factor;
    const int effectiveBlock = blockLength * factor;

    loadRamp.reset ((int) (effectiveRate / 100.0));
    loadRamp.setCurrentAndTargetValue (silenceDb);
    loadRampDb = silenceDb;

    dryBuffer.setSize (2, 2 * effectiveBlock);
    midiCopy.ensureSize (4096);
    midiPiece.ensureSize (4096);

    mixSmoother.reset ((int) std::floor (rate * 0.005));
    mixSmoother.setCurrentAndTargetValue (mixSmoother.getTargetValue());

    if (topLevel)
    {
        if (factor > 1)
        {
            oversampler = std::make_unique<QuietOversampler> (2, (size_t) std::round (std::log2 ((double) factor)));
            oversampler->initProcessing ((size_t) blockLength);
        }
        else
        {
            oversampler.reset();
        }

        if (juce::PluginHostType().isBitwigStudio())
            MidiParam::directHostGestures = false;

        sharedData->deviceSetup.sampleRate = effectiveRate;
        sharedData->deviceSetup.bufferSize = effectiveBlock;

        if (effectsHost == nullptr)
            getEffectsHost();
    }

    inputNode.updateSizes();
    outputNode.updateSizes();

    if (effectsHost != nullptr)
    {
        effectsHost->prepare (effectiveRate, effectiveBlock);
        effectsHost->addChangeListener (this);
    }

    prepare (effectiveRate, effectiveBlock);
}

void InternalPlugin::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (sharedData->noAudioProcessing)
    {
        midi.clear();

        if (! buffer.hasBeenCleared())
            buffer.clear();

        return;
    }

    // Until the host prepares the processor the block passes through as it came.
    if (sampleRate <= 0.0f)
        return;

    if (topLevel && isNonRealtime())
        waitForReceivedState();

    // A block of no samples, which hosts send to hand over parameters, moves no fade: it does not count as
    // audio for the apply's wait.
    if (buffer.getNumSamples() > 0)
        lastBlockTime = juce::Time::getMillisecondCounter();

    juce::ScopedNoDenormals noDenormals;
    const MidiParam::AudioCallbackScope inAudioCallback;

    const int total = buffer.getNumSamples();

    if (total <= preparedBlockSize)
    {
        processPiece (buffer, midi);
        return;
    }

    // A block longer than the host promised is processed in pieces of the prepared size.
    juce::MidiBuffer pieceMidi;

    for (int start = 0; start < total; start += preparedBlockSize)
    {
        const int length = juce::jmin (preparedBlockSize, total - start);
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);

        midiPiece.clear();
        midiPiece.addEvents (midi, start, length, -start);
        processPiece (piece, midiPiece);

        pieceMidi.addEvents (midiPiece, 0, length, start);
    }

    midi.swapWith (pieceMidi);
}

bool InternalPlugin::passesAroundUnchanged()
{
    return ! topLevel && ! nestedInSlot && ! mixWhenNested && effectsHost == nullptr && sampleRate > 0.0f
           && ! sharedData->noAudioProcessing && getPlayHead() != nullptr && ! isLoading() && ! loadRamp.isSmoothing()
           && juce::exactlyEqual (loadRamp.getCurrentValue(), 0.0f) && inputNode.isSteadyAtUnity()
           && outputNode.isSteadyAtUnity();
}

void InternalPlugin::waitForReceivedState()
{
    // A host that exports or bounces may render the moment it has restored a state, far faster than real
    // time: without waiting, the first notes would fall into the load fade, or play the old sound. The wait
    // covers the settings load that follows the apply and the slots' reloads. Those need the message thread:
    // a host that renders on it has its messages delivered here meanwhile, any other thread sleeps. What the
    // effects then build on threads of their own, as a reverb's impulse response, is put in place last.
    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();

    // Nothing of this block has been heard yet, so the fade that the apply waits for is already over.
    if (isApplyingReceivedState())
    {
        loadRamp.setCurrentAndTargetValue (silenceDb);
        loadRampDb = silenceDb;
    }

    const auto busy = [this]
    { return isApplyingReceivedState() || isLoading() || (effectsHost != nullptr && effectsHost->isSettling()); };
    const auto start = juce::Time::getMillisecondCounter();

    while (busy() && juce::Time::getMillisecondCounter() - start < longestOfflineStateWaitMs)
    {
        // No step runs while this block waits: the word the apply waits for.
        ++stepSkippedBlocks;

        if (onMessageThread)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (offlineStatePollMs);
        else
            juce::Thread::sleep (offlineStatePollMs);
    }

    finishLoadsForOfflineBlock();
}

void InternalPlugin::finishLoadsForOfflineBlock()
{
    if (effectsHost != nullptr)
        effectsHost->finishLoadsForOfflineBlock();
}

void InternalPlugin::processPiece (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // A sample that is not a number or infinite, from the host or the slot before, would stay for good in the
    // meters, the oversampler's filters and whatever filter, ring or running sum the processor keeps: it is
    // taken as silence before any of them hears it.
    silenceNonFinite (buffer, buffer.getNumSamples());

    inputNode.process (buffer);

    const bool oversampled = topLevel && oversamplingFactor != 1 && oversampler != nullptr;
    int n = 0;

    if (oversampled)
    {
        juce::dsp::AudioBlock<float> hostBlock (buffer);
        upsampledBlock = oversampler->processSamplesUp (hostBlock);
        float* channels[2] = { upsampledBlock.getChannelPointer (0),
                               upsampledBlock.getChannelPointer (
                                   juce::jmin<size_t> (1, upsampledBlock.getNumChannels() - 1)) };
        n = (int) upsampledBlock.getNumSamples();
        workBuffer.setDataToReferTo (channels, 2, n);
    }
    else
    {
        n = buffer.getNumSamples();
        workBuffer.setSize (buffer.getNumChannels(), n, false, false, true);

        if (buffer.hasBeenCleared())
            workBuffer.clear();
        else
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                workBuffer.copyFrom (c, 0, buffer, c, 0, n);
    }

    if (n == 0)
        return;

    // Every processor measures its own load, the ones that an effect keeps inside it as well.
    const bool measuresLoad = n > 64;
    const auto t0 = measuresLoad ? juce::Time::getHighResolutionTicks() : 0;

    if (getPlayHead() == nullptr)
    {
        workBuffer.clear();
        return;
    }

    renderWorkBuffer (midi, midiCopy, n);

    if (measuresLoad)
    {
        const double effectiveRate = (double) sampleRate * (oversampled ? oversamplingFactor : 1);
        const double elapsed = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - t0);
        cpuLoad.store ((float) (elapsed / (n / effectiveRate)), std::memory_order_relaxed);
    }

    copyBack (buffer, n);
}

void InternalPlugin::renderWorkBuffer (juce::MidiBuffer& midi, juce::MidiBuffer& copy, int n)
{
    const bool oversampled = topLevel && oversamplingFactor != 1 && oversampler != nullptr;
    const float effectiveRate = sampleRate * (float) (oversampled ? oversamplingFactor : 1);

    if (topLevel)
    {
        // The preset's name is asked on the message thread: it takes the content library's lock, which a scan
        // may hold for a while.
        if (loadDefaultPresetOnStart && ! stateLoaded && ! isBusy())
            defaultPresetCheck.request();

        auto& sharedPlayHead = sharedData->sharedPlayHead;

        if (useHostTransport)
            sharedPlayHead.syncToHost (getPlayHead());
        else
            sharedPlayHead.advance (n, effectiveRate);
    }

    copy.clear();
    copy.addEvents (midi, 0, -1, 0);

    if (! skipModulationPass)
        processModulation (workBuffer, copy);

    const int channels = juce::jmin (workBuffer.getNumChannels(), dryBuffer.getNumChannels());
    const int drySamples = juce::jmin (n, dryBuffer.getNumSamples());

    for (int c = 0; c < channels; ++c)
        dryBuffer.copyFrom (c, 0, workBuffer, c, 0, drySamples);

    const bool stepSkipped = isLoading();

    if (stepSkipped)
    {
        loadRamp.setTargetValue (silenceDb);
        workBuffer.clear();
    }
    else
    {
        // Nothing was heard before the first block, so it has nothing to fade in from.
        if (! hasRendered)
            loadRamp.setCurrentAndTargetValue (0.0f);

        ownStepRunning = true;
        loadRamp.setTargetValue (0.0f);
        copy.clear();
        copy.addEvents (midi, 0, -1, 0);
        processInternal (workBuffer, copy);

        if (mixWhenNested || topLevel)
            applyDryWetMix (workBuffer);

        ownStepRunning = false;
    }

    hasRendered = true;
    applyLoadFade (n);

    // After the fade's value: the load/save thread reads this word first.
    if (stepSkipped)
        ++stepSkippedBlocks;

    // Nothing that is not a number leaves a processor, nor reaches its slots: it becomes silence.
    silenceNonFinite (workBuffer, n);

    if (effectsHost != nullptr)
    {
        effectsHost->handleMidiLearn (midi);
        effectsHost->process (workBuffer, midi);
    }

    outputNode.process (workBuffer);

    if (topLevel)
    {
        for (int c = 0; c < workBuffer.getNumChannels(); ++c)
        {
            auto* samples = workBuffer.getWritePointer (c);

            for (int i = 0; i < n; ++i)
                samples[i] = softClip (samples[i]);
        }

        midi.clear();
        midi.addEvents (copy, 0, -1, 0);
        midiOutActivity = updateMidiActivity (midiOutActivity, copy);
    }
}

void InternalPlugin::applyLoadFade (int n)
{
    const float g0 = decibelsToGain (loadRamp.getCurrentValue());
    loadRamp.skip (n);
    const float g1 = decibelsToGain (loadRamp.getCurrentValue());
    loadRampDb = loadRamp.getCurrentValue();

    if (! juce::exactlyEqual (g0, 1.0f) || ! juce::exactlyEqual (g1, 1.0f))
        crossfade (workBuffer, dryBuffer, g0, g1, juce::jmin (n, dryBuffer.getNumSamples()), true);
}

void InternalPlugin::applyDryWetMix (juce::AudioBuffer<float>& work)
{
    if (isLoading() || isSaving() || dryBuffer.getNumChannels() == 0)
        return;

    const bool enabled = ! juce::exactlyEqual (enabledParam.getPlainValue(), 0.0f);
    const float target = enabled ? mixParam.getPlainValue() / 100.0f : 0.0f;
    const int n = juce::jmin (work.getNumSamples(), dryBuffer.getNumSamples());

    // The first block starts at the mix it is set to, as a later change ramps from where the mix stood.
    if (! hasRendered)
        mixSmoother.setCurrentAndTargetValue (target);

    mixSmoother.setTargetValue (target);
    const float m0 = mixSmoother.getCurrentValue();
    mixSmoother.skip (n);
    const float m1 = mixSmoother.getCurrentValue();

    crossfade (work, dryBuffer, m0, m1, n, ! work.hasBeenCleared());
}

void InternalPlugin::copyBack (juce::AudioBuffer<float>& buffer, int n)
{
    const bool oversampled = topLevel && oversamplingFactor != 1 && oversampler != nullptr;

    if (oversampled)
    {
        buffer.clear();
        juce::dsp::AudioBlock<float> hostBlock (buffer);
        oversampler->processSamplesDown (hostBlock);
        return;
    }

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        buffer.copyFrom (c, 0, workBuffer, c % 2 < workBuffer.getNumChannels() ? c % 2 : 0, 0,
                         juce::jmin (n, buffer.getNumSamples()));
}

void InternalPlugin::loadDefaultPresetIfNone()
{
    if (loadDefaultPresetOnStart && ! stateLoaded && ! isBusy() && getPresetName().isEmpty())
        loadPreset (defaultPresetName, false);
}

} // namespace tarnwick
