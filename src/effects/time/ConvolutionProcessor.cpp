#include "effects/time/ConvolutionProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/platform/Folders.h"
#include "core/platform/SafePath.h"
#include "core/shared/MySharedData.h"

namespace tarnwick
{

namespace
{
const juce::Identifier fileKey { "file" }, presetNameKey { "preset_name" };
constexpr double maxResponseSeconds = 3.0;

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

    convolution.prepare ({ rate, (juce::uint32) juce::jmax (1, samplesPerBlock), 2 });
}

void ConvolutionProcessor::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::dsp::AudioBlock<float> block (buffer);
    convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
    buffer.setNotClear();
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
    const auto separator = juce::File::getSeparatorString();
    auto path = tree.getProperty (fileKey).toString().replace ("/", separator);

    if (path.isEmpty())
        return {};

    // A leading separator or a drive letter makes the path absolute.
    if (path.startsWith (separator) || path.substring (1, 2) == ":")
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
    const auto file = findStateFile (tree);

    if (file.existsAsFile())
        loadImpulseResponse (file);
}

} // namespace tarnwick
