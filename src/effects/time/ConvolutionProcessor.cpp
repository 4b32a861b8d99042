#include "effects/time/ConvolutionProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/platform/Folders.h"
#include "core/platform/SafePath.h"
#include "core/service/API_Adaptor.h"
#include "core/shared/MySharedData.h"
#include "dsp/NonFinite.h"

namespace tarnwick
{

namespace
{
const juce::Identifier fileKey { "file" }, presetNameKey { "preset_name" }, presetNameFallbackKey { "presetName" };
constexpr double maxResponseSeconds = 3.0;

/** The state's path with platform separators. */
juce::String statePath (const juce::ValueTree& tree)
{
    return tree.getProperty (fileKey).toString().replace ("/", juce::File::getSeparatorString());
}

/** A leading separator or a drive letter makes a stored path absolute. */
bool isAbsoluteStatePath (const juce::String& path)
{
    return path.startsWith (juce::File::getSeparatorString()) || path.substring (1, 2) == ":";
}

juce::File rookvaleMediaFolder()
{
    return userMediaFolder().getChildFile ("1").getChildFile ("Rookvale");
}
} // namespace

ConvolutionProcessor::ConvolutionProcessor() : BuiltInEffect(), mix (appendProxy (mixParam))
{
    typeId = InternalPluginType::impulseTester;
    registerParameters();
    loadDefaultPresetOnStart = false;
    convolution.reset();
}

ConvolutionProcessor::~ConvolutionProcessor()
{
    stopWorkers();
}

bool ConvolutionProcessor::isImpulseResponseFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    return reader != nullptr && reader->numChannels > 0 && reader->lengthInSamples > 0 && reader->sampleRate > 0.0;
}

bool ConvolutionProcessor::loadImpulseResponse (const juce::File& file)
{
    if (! isImpulseResponseFile (file))
        return false;

    const auto maxSamples = (size_t) (maxResponseSeconds * sharedData->deviceSetup.sampleRate);
    convolution.loadImpulseResponse (file, juce::dsp::Convolution::Stereo::no, juce::dsp::Convolution::Trim::yes,
                                     maxSamples, juce::dsp::Convolution::Normalise::yes);
    impulseResponsePath = file.getFullPathName();
    responseHandedOver = true;
    return true;
}

void ConvolutionProcessor::prepare (double rate, int samplesPerBlock)
{
    setPlayConfigDetails (2, 2, rate, samplesPerBlock);
    // Reported as one block, though the convolution itself adds none.
    setLatencySamples (samplesPerBlock);

    if ((int) rate != lastSampleRate)
    {
        lastSampleRate = (int) rate;

        // The longest response depends on the rate, so the file is read again.
        if (const juce::File current (impulseResponsePath); impulseResponsePath.isNotEmpty() && current.existsAsFile())
            loadImpulseResponse (current);
    }

    preparedSpec = { rate, (juce::uint32) juce::jmax (1, samplesPerBlock), 2 };
    responseHandedOver = false;
    convolution.prepare (preparedSpec);
}

void ConvolutionProcessor::finishLoadsForOfflineBlock()
{
    // Preparing the convolution runs the reads and builds still queued for its thread, waiting for one under
    // way, and builds the response it was handed last; that one then sounds from the next sample on.
    if (preparedSpec.sampleRate > 0.0 && responseHandedOver.exchange (false))
        convolution.prepare (preparedSpec);
}

void ConvolutionProcessor::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::dsp::AudioBlock<float> block (buffer);
    convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
    buffer.setNotClear();

    // Partitions that took a sample beyond the float range would keep it for good: the convolution starts
    // again from silence, with the same response.
    if (holdsNonFinite (buffer, buffer.getNumSamples()))
    {
        convolution.reset();
        buffer.clear();
    }
}

void ConvolutionProcessor::reset()
{
    convolution.reset();
    impulseResponsePath = {};
}

void ConvolutionProcessor::saveCustomState (juce::ValueTree tree)
{
    if (impulseResponsePath.isNotEmpty() && juce::File (impulseResponsePath).existsAsFile())
        tree.setProperty (fileKey, impulseResponsePath, nullptr);
}

juce::File ConvolutionProcessor::findStateFile (const juce::ValueTree& tree)
{
    const auto path = statePath (tree);

    if (path.isEmpty())
        return {};

    if (isAbsoluteStatePath (path))
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

    // Anything else names a file inside the media folder, and may not lead out of it.
    const auto folder = rookvaleMediaFolder();

    if (auto candidate = resolveInside (folder, path); candidate && candidate->existsAsFile())
        return *candidate;

    const auto name = tree.getProperty (presetNameKey).toString().replaceCharacter (' ', '_') + ".wav";
    return resolveInside (folder, name).value_or (juce::File());
}

void ConvolutionProcessor::loadCustomState (juce::ValueTree tree)
{
    const auto path = statePath (tree);

    if (path.isEmpty())
        return;

    if (const auto file = findStateFile (tree); file.existsAsFile() || isAbsoluteStatePath (path))
    {
        // An absolute path may come from a downloaded preset: only a file the program may use is read.
        if (mayUseLocalFile (file))
            loadImpulseResponse (file);

        return;
    }

    // Not here yet: the service is asked for the preset's clip, whose download arrives as a reply.
    if (path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false)
            .upToLastOccurrenceOf (".", false, false)
            .isEmpty())
        return;

    auto name = tree.getProperty (presetNameKey).toString();

    if (name.isEmpty())
        name = tree.getProperty (presetNameFallbackKey).toString();

    getWebClient().downloadClipByFile (name, "Rookvale");
}

void ConvolutionProcessor::handleDownloadResponse (const APIResponse& response)
{
    if (const juce::File file (response.text); response.text.isNotEmpty() && file.existsAsFile())
        loadImpulseResponse (file);
}

} // namespace tarnwick
