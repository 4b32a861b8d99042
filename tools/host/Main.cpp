// A small stand-in for a DAW: loads the built VST3 bundle, gives it a running transport, audio out and
// MIDI in, and shows its editor; or, with --render, plays MIDI through it offline into a WAV file.

#include "HostWindow.h"
#include "LivePlayer.h"
#include "OfflineRender.h"
#include "Options.h"
#include "PluginLoader.h"

#include <cstdlib>
#include <iostream>

namespace tarnwick::host
{
namespace
{

/** The one-line report of every failure, and the host's exit code for it. */
int fail (const juce::String& message, int exitCode = 1)
{
    std::cerr << "TarnwickHost: " << message << std::endl;
    return exitCode;
}

/** Whether a window can be shown. JUCE itself does not survive an X display that is named but cannot
    be reached, so the host tries it first, through the same library that JUCE loads. */
bool hasDisplay()
{
    const auto* display = std::getenv ("DISPLAY");

    if (display == nullptr || *display == 0)
        return false;

#if JUCE_LINUX || JUCE_BSD
    juce::DynamicLibrary x11;

    if (! x11.open ("libX11.so.6"))
        return false;

    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    auto openDisplay = reinterpret_cast<OpenDisplay> (x11.getFunction ("XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<CloseDisplay> (x11.getFunction ("XCloseDisplay"));
    auto* connection = openDisplay != nullptr && closeDisplay != nullptr ? openDisplay (display) : nullptr;

    if (connection == nullptr)
        return false;

    closeDisplay (connection);
#endif

    return true;
}

int render (juce::AudioPluginInstance& plugin, const Options& options)
{
    juce::MidiMessageSequence events;

    if (options.midiFile == juce::File())
        events = builtInPhrase();
    else if (auto problem = readMidiFile (options.midiFile, events); problem.isNotEmpty())
        return fail (problem);

    juce::String summary;

    if (auto problem = renderToWav (plugin, events, options.renderTo, summary); problem.isNotEmpty())
        return fail (problem);

    std::cout << summary << std::endl;
    return 0;
}

int playLive (juce::AudioPluginInstance& plugin)
{
    LivePlayer player { plugin };
    player.start();
    std::cout << plugin.getName() << " is playing; " << player.describeDevices() << ". Close the window to stop."
              << std::endl;

    {
        HostWindow window { plugin, player };
        juce::MessageManager::getInstance()->runDispatchLoop();
    }

    return 0;
}

int run (const Options& options)
{
    juce::String error;
    auto plugin = loadPlugin (options.bundle, renderSampleRate, renderBlockSize, error);

    if (plugin == nullptr)
        return fail (error);

    if (options.stateIn != juce::File())
        if (auto problem = restoreState (*plugin, options.stateIn); problem.isNotEmpty())
            return fail (problem);

    const auto result = options.isRendering() ? render (*plugin, options) : playLive (*plugin);

    if (result == 0 && options.stateOut != juce::File())
        if (auto problem = saveState (*plugin, options.stateOut); problem.isNotEmpty())
            return fail (problem);

    return result;
}

} // namespace
} // namespace tarnwick::host

int main (int argc, char* argv[])
{
    using namespace tarnwick::host;

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = parseOptions (arguments, juce::File (TARNWICK_VST3_BUNDLE));

    if (const auto* problem = std::get_if<juce::String> (&parsed))
        return fail (*problem, 2);

    const auto& options = std::get<Options> (parsed);

    if (options.showUsage)
    {
        std::cout << usage << std::endl;
        return 0;
    }

    if (! options.isRendering() && ! hasDisplay())
        return fail ("no display to show the plug-in on (DISPLAY is \""
                         + juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}) + "\"): use --render OUT.wav",
                     2);

    juce::ScopedJuceInitialiser_GUI juce;
    return run (options);
}
