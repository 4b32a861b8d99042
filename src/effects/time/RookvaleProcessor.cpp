#include "effects/time/RookvaleProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/platform/SafePath.h"
#include "core/service/API_Adaptor.h"
#include "core/shared/MySharedData.h"
#include "dsp/BlockBuffer.h"
#include "effects/time/FilterProxies.h"
#include "effects/time/ParameterSpec.h"

namespace tarnwick
{

namespace
{
constexpr float silenceDb = -100.0f;
const juce::Identifier convFileKey { "convFile" }, convFileTokenKey { "convFileToken" }, assetKey { "asset" };

} // namespace

RookvaleProcessor::RookvaleProcessor()
    : BuiltInEffect(),
      mix (appendProxy (mixParam)),
      push (appendParameter (makeProxy (compressor.preGain, "Push"))),
      preDelayMs (appendParameter (makeParameter ({ .id = "PreDelay",
                                                    .shownName = "PreDelay",
                                                    .min = 0.0f,
                                                    .max = (float) (PreDelay::maxDelaySeconds * 1000.0),
                                                    .skewCentre = 15.0f,
                                                    .defaultNormalised = 0.0f,
                                                    .units = "ms" }))),
      hi (appendParameter (makeProxy (equaliser.hi, "Hi"))),
      midHi (appendParameter (makeProxy (equaliser.midHi, "Mid Hi"))),
      mid (appendParameter (makeProxy (equaliser.mid, "Mid"))),
      lo (appendParameter (makeProxy (equaliser.low, "Lo"))),
      out (appendParameter (makeProxy (outputNode.volume, "Out")))
{
    typeId = InternalPluginType::rookvale;
    mixParam.setDefaultValue (0.85f, true);
    out.setDefaultValue (0.0f, false);

    equaliser.loadDefaultPresetOnStart = false;
    compressor.loadDefaultPresetOnStart = false;
    loadDefaultPresetOnStart = false;

    compressor.threshold.setPlainValue (-16.0f);
    compressor.ratio.setNormalisedValue (0.75f, false, 0.0);
    compressor.autoRelease.setPlainValue (1.0f);
    compressor.softClip.setPlainValue (1.0f);
    compressor.postGain.setPlainValue (0.0f);

    registerParameters();

    // Offline, and until the preset and its response have arrived, the reverb passes its input.
    loadPreset (defaultPresetName, false);
}

RookvaleProcessor::~RookvaleProcessor()
{
    stopWorkers();
}

bool RookvaleProcessor::setImpulseResponseFile (const juce::File& file)
{
    if (file == juce::File() || ! convolution.loadImpulseResponse (file))
        return false;

    rememberUserChosenFile (file);
    return true;
}

void RookvaleProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    InternalPlugin::setPlayHead (newPlayHead);
    convolution.setPlayHead (newPlayHead);
    compressor.setPlayHead (newPlayHead);
    equaliser.setPlayHead (newPlayHead);
}

juce::File RookvaleProcessor::localAssetFile()
{
    const auto path = getAssetFile();
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

//==================================================================================================
// State

void RookvaleProcessor::saveCustomState (juce::ValueTree tree)
{
    equaliser.writeNestedState (tree);

    // The user's own response travels with the state, with the token of the user's pick when it was one;
    // with none loaded the keys go.
    const auto& path = convolution.impulseResponsePath;
    const auto token = path.isNotEmpty() ? userChoiceToken (juce::File (path)) : juce::String();

    if (path.isNotEmpty() && juce::File (path).existsAsFile())
        tree.setProperty (convFileKey, path, nullptr);
    else
        tree.removeProperty (convFileKey, nullptr);

    if (tree.hasProperty (convFileKey) && token.isNotEmpty())
        tree.setProperty (convFileTokenKey, token, nullptr);
    else
        tree.removeProperty (convFileTokenKey, nullptr);
}

void RookvaleProcessor::loadCustomState (juce::ValueTree tree)
{
    // A state arriving now replaces whatever preset the constructor was still waiting for.
    if (pendingPresetName == defaultPresetName)
        pendingPresetName.clear();

    // A preset from the service names this file too: only one of the content folders, or one that the
    // user picked, is loaded (and so may later be uploaded). A pick of an earlier process comes back with
    // the user's own state, which carries its token.
    const juce::File ownFile (juce::File::isAbsolutePath (tree[convFileKey].toString()) ? tree[convFileKey].toString()
                                                                                        : juce::String());
    const bool mayUseOwnFile = mayUseLocalFile (ownFile, tree[convFileTokenKey].toString());
    const auto asset = localAssetFile();

    convolution.reset();

    if (! (mayUseOwnFile && ConvolutionProcessor::isImpulseResponseFile (ownFile)
           && convolution.loadImpulseResponse (ownFile))
        && asset.existsAsFile())
        convolution.loadImpulseResponse (asset);

    equaliser.readNestedState (tree);
    mixParam.setIntegerValues (true);

    if (! meta.getChildWithName (assetKey).isValid())
        meta.addChild (juce::ValueTree (assetKey), -1, nullptr);

    sendChangeMessage();
}

void RookvaleProcessor::handleDownloadResponse (const APIResponse& response)
{
    // The current asset's file has arrived: it is the response to hear.
    const auto asset = localAssetFile();

    if (asset != juce::File() && juce::File (response.text) == asset && convolution.loadImpulseResponse (asset))
        sendChangeMessage();
}

void RookvaleProcessor::uploadUserAsset()
{
    const juce::File file (convolution.impulseResponsePath);

    if (convolution.impulseResponsePath.isEmpty() || ! file.existsAsFile() || ! mayUseLocalFile (file))
        return;

    const auto reply = getWebClient().uploadClip (file, "Rookvale", true);

    if (reply.isValid())
        setAssetInfo (reply, false);
}

//==================================================================================================
// The block

void RookvaleProcessor::prepare (double rate, int samplesPerBlock)
{
    setPlayConfigDetails (2, 2, rate, samplesPerBlock);

    prepareBlockBuffer (workBuffer, 2, samplesPerBlock);

    convolution.prepareToPlay (rate, samplesPerBlock);
    compressor.prepareToPlay (rate, samplesPerBlock);
    equaliser.prepareToPlay (rate, samplesPerBlock);
    preDelay.prepare (rate, samplesPerBlock);
    setLatencySamples (convolution.getLatencySamples());
}

void RookvaleProcessor::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();

    if (feedbackDetected)
    {
        buffer.clear();
        return;
    }

    fitBlockBuffer (workBuffer, 2, n);

    for (int c = 0; c < 2; ++c)
    {
        if (c < buffer.getNumChannels())
            workBuffer.copyFrom (c, 0, buffer, c, 0, n);
        else
            workBuffer.clear (c, 0, n);
    }

    convolution.processBlock (workBuffer, midi);

    preDelay.process (workBuffer, (float) (sharedData->deviceSetup.sampleRate / 1000.0 * preDelayMs.getPlainValue()));

    equaliser.processBlock (workBuffer, midi);
    // The compressor's own make-up stays off; set quietly, so the audio thread posts nothing.
    if (! juce::exactlyEqual (compressor.postGain.getPlainValue(), 0.0f))
        compressor.postGain.setNormalisedValue (compressor.postGain.convertTo0to1 (0.0f), false, 0.0);

    compressor.processBlock (workBuffer, midi);

    // The mix acts here and again in the base.
    const float m = mix.getValue();
    const float wet = isBusy() ? 0.0f : m;
    buffer.applyGain (1.0f - m);

    for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
        buffer.addFrom (c, 0, workBuffer, c, 0, n, wet);

    // "Out" is also the output node's volume, so it acts twice.
    const float outDb = out.getPlainValue();
    buffer.applyGain (outDb > silenceDb ? std::pow (10.0f, outDb / 20.0f) : 0.0f);

    if (std::isnan (buffer.getRMSLevel (0, 0, n)))
        buffer.clear();
}

} // namespace tarnwick
