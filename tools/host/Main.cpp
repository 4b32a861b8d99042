// A small stand-in for a DAW: loads the built VST3 bundle, gives it a running transport, audio out and
// MIDI in, and shows its editor; or, with --render, plays MIDI through it offline into a WAV file.

#include "HostWindow.h"
#include "LivePlayer.h"
#include "OfflineRender.h"
#include "Options.h"
#include "PluginLoader.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <unistd.h>
#include <utility>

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

/** Turns SIGTERM and SIGINT into a request to quit on the message thread, so that a signal ends the host as
    closing its window does. The handler only writes a byte to a pipe, which is all a handler may safely do;
    a second signal while the host winds down acts as it would have without this. */
class QuitOnSignals
{
public:
    explicit QuitOnSignals (std::function<void()> onSignal)
    {
        int ends[2];

        if (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
            return;

        readEnd = ends[0];
        writeEnd = ends[1];
        juce::LinuxEventLoop::registerFdCallback (readEnd,
                                                  [quit = std::move (onSignal)] (int fd)
                                                  {
                                                      char bytes[16];

                                                      while (::read (fd, bytes, sizeof (bytes)) > 0)
                                                      {}

                                                      quit();
                                                  });

        struct sigaction action
        {
        };
        action.sa_handler = handle;
        action.sa_flags = (int) SA_RESETHAND;
        sigemptyset (&action.sa_mask);

        for (int signal : { SIGTERM, SIGINT })
            ::sigaction (signal, &action, nullptr);
    }

    ~QuitOnSignals()
    {
        if (readEnd < 0)
            return;

        for (int signal : { SIGTERM, SIGINT })
            std::signal (signal, SIG_DFL);

        juce::LinuxEventLoop::unregisterFdCallback (readEnd);
        ::close (std::exchange (writeEnd, -1));
        ::close (readEnd);
    }

private:
    static void handle (int)
    {
        const auto savedErrno = errno;
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (writeEnd, &byte, 1);
        errno = savedErrno;
    }

    static inline volatile int writeEnd = -1;
    int readEnd = -1;
};

/** Plays the plug-in live in a window, as an application: the window's close button, the desktop and a
    signal all ask it to quit in the same way, and it then closes the editor first, stops the audio and lets
    the plug-in go last, so that the editor stores its size and colours and the state is saved. */
class LiveHost final : public juce::JUCEApplication
{
public:
    static inline const Options* options = nullptr;

    const juce::String getApplicationName() override { return "Tarnwick Host"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        juce::String error;
        plugin = loadPlugin (options->bundle, renderSampleRate, renderBlockSize, error);

        if (plugin == nullptr)
            return stop (fail (error));

        if (options->stateIn != juce::File())
            if (auto problem = restoreState (*plugin, options->stateIn); problem.isNotEmpty())
                return stop (fail (problem));

        player = std::make_unique<LivePlayer> (*plugin);
        player->start();
        window = std::make_unique<HostWindow> (*plugin, *player);
        signals = std::make_unique<QuitOnSignals> ([this] { systemRequestedQuit(); });
        std::cout << plugin->getName() << " is playing; " << player->describeDevices() << ". Close the window to stop."
                  << std::endl;
    }

    void shutdown() override
    {
        signals.reset();
        window.reset();
        player.reset();

        if (plugin != nullptr && options->stateOut != juce::File())
            if (auto problem = saveState (*plugin, options->stateOut); problem.isNotEmpty())
                setApplicationReturnValue (fail (problem));

        plugin.reset();
    }

private:
    void stop (int exitCode)
    {
        setApplicationReturnValue (exitCode);
        quit();
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<LivePlayer> player;
    std::unique_ptr<HostWindow> window;
    std::unique_ptr<QuitOnSignals> signals;
};

juce::JUCEApplicationBase* createLiveHost()
{
    return new LiveHost();
}

int renderOffline (const Options& options)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::String error;
    auto plugin = loadPlugin (options.bundle, renderSampleRate, renderBlockSize, error);

    if (plugin == nullptr)
        return fail (error);

    if (options.stateIn != juce::File())
        if (auto problem = restoreState (*plugin, options.stateIn); problem.isNotEmpty())
            return fail (problem);

    const auto result = render (*plugin, options);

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

    if (options.isRendering())
        return renderOffline (options);

    LiveHost::options = &options;
    juce::JUCEApplicationBase::createInstance = &createLiveHost;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
