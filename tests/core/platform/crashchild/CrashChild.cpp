// A stand-in host for the crash-log test: it may install a fault handler of its own, then either takes
// the plug-in's shared data in-process or loads the built bundle, and then touches memory it does not own.
//
// Usage: TarnwickCrashChild shared|overflow|bundle own|none <marker file> [bundle]
// With "own", its handler writes "ran" to the marker file and exits with status 42. "overflow" takes the shared
// data and then runs out of stack instead.

#include "core/shared/MySharedData.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
const char* markerPath = nullptr;
volatile std::uintptr_t faultAddress = 16; // read at run time, so the compiler cannot see the fault coming

volatile int depth = 0;

/** Calls itself until the stack runs out; the volatile array keeps each frame large and its own. */
int recurse (int n)
{
    volatile char frame[4096];
    frame[0] = (char) n;
    depth = depth + 1;
    return depth > 0 ? recurse (n + 1) + frame[0] : 0;
}

void earlierHandler (int)
{
    const int fd = ::open (markerPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);

    if (fd >= 0)
    {
        [[maybe_unused]] const auto written = ::write (fd, "ran", 3);
        ::close (fd);
    }

    _exit (42);
}

std::unique_ptr<juce::AudioPluginInstance> loadBundle (const char* path)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, path);

    juce::String error;
    return found.isEmpty() ? nullptr : format.createInstanceFromDescription (*found[0], 44100.0, 512, error);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 4)
        return 2;

    markerPath = argv[3];

    const rlimit noCoreFile {};
    ::setrlimit (RLIMIT_CORE, &noCoreFile);

    if (std::strcmp (argv[2], "own") == 0)
    {
        struct sigaction earlier
        {
        };
        earlier.sa_handler = earlierHandler;
        sigemptyset (&earlier.sa_mask);
        ::sigaction (SIGSEGV, &earlier, nullptr);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    std::shared_ptr<tarnwick::MySharedData> shared;
    std::unique_ptr<juce::AudioPluginInstance> plugin;

    if (std::strcmp (argv[1], "bundle") == 0)
    {
        if (argc < 5 || (plugin = loadBundle (argv[4])) == nullptr)
            return 3;
    }
    else
    {
        shared = tarnwick::getSharedData();
    }

    if (std::strcmp (argv[1], "overflow") == 0)
        return recurse (0);

    *reinterpret_cast<volatile int*> (faultAddress) = 1;
    return 5;
}
