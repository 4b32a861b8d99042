/*
 * Loads the built bundle into this process and checks how its instances end: several play side by
 * side while others are destroyed, and a complete load and unload leaves the process as it was.
 * Each instance lives in a rig that renders audio and feeds it notes. For the unload check, the
 * helpers count threads and X windows and record the signal handlers once before the first load,
 * and every later count is compared with that baseline, which therefore has to be taken while no
 * instance exists.
 */
#include "support/Measures.h"
#include "support/ProcessorRig.h"
#include "support/Vst3Bundle.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <unistd.h>

using namespace tarnwick;
using namespace std::chrono_literals;

namespace
{

// Gives null when the bundle does not load. The instance moves into the rig, so resetting the rig
// is what takes the instance away.
std::unique_ptr<ProcessorRig> loadInstance()
{
    auto instance = loadVst3Bundle (TARNWICK_VST3_BUNDLE, 48000.0, 512);
    return instance != nullptr ? std::make_unique<ProcessorRig> (std::move (instance)) : nullptr;
}

// Checked beside the level, since an infinite sample could still pass a test that only asks for a
// minimum loudness.
bool isFinite (const Signal& signal)
{
    for (int c = 0; c < signal.getNumChannels(); ++c)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            if (! std::isfinite (signal.buffer.getSample (c, i)))
                return false;

    return true;
}

int threadsOfThisProcess()
{
    int count = 0;

    // Linux keeps one entry here per live thread, the main thread included.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator ("/proc/self/task"))
        ++count;

    return count;
}

/** The few calls of libX11 that the window count needs. */
struct XLib
{
    using Display = void;
    using Window = unsigned long;
    using Atom = unsigned long;

    // Declared before the function pointers and so opened before the constructor's body looks them
    // up.
    juce::DynamicLibrary library { "libX11.so.6" };
    Display* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (Display*) = nullptr;
    Window (*defaultRoot) (Display*) = nullptr;
    int (*queryTree) (Display*, Window, Window*, Window*, Window**, unsigned int*) = nullptr;
    Atom (*internAtom) (Display*, const char*, int) = nullptr;
    int (*getProperty) (Display*, Window, Atom, long, long, int, Atom, Atom*, int*, unsigned long*, unsigned long*,
                        unsigned char**) = nullptr;
    int (*release) (void*) = nullptr;

    // The pointer type is deduced from the member passed in, so each lookup is cast to the
    // signature declared above.
    template <typename Function>
    void find (Function& function, const char* name)
    {
        function = reinterpret_cast<Function> (library.getFunction (name));
    }

    XLib()
    {
        find (openDisplay, "XOpenDisplay");
        find (closeDisplay, "XCloseDisplay");
        find (defaultRoot, "XDefaultRootWindow");
        find (queryTree, "XQueryTree");
        find (internAtom, "XInternAtom");
        find (getProperty, "XGetWindowProperty");
        find (release, "XFree");
    }
};

/** The X windows at the top of the screen that belong to this process, told by the process id that JUCE
    sets on each of its windows. Read through the library that JUCE itself loads. */
int topLevelWindowsOfThisProcess()
{
    static XLib x;

    // With no library every lookup gives null, this one too. The -1 keeps "cannot tell" apart from
    // a true count of 0.
    if (x.release == nullptr)
        return -1;

    auto* display = x.openDisplay (nullptr);

    if (display == nullptr)
        return -1;

    // The 0 has the atom created if no client has named it yet.
    const auto pidAtom = x.internAtom (display, "_NET_WM_PID", 0);
    constexpr XLib::Atom anyType = 0, cardinalType = 6;
    XLib::Window root = 0, parent = 0, *children = nullptr;
    unsigned int numChildren = 0;
    int count = 0;
    x.queryTree (display, x.defaultRoot (display), &root, &parent, &children, &numChildren);

    for (unsigned int i = 0; i < numChildren; ++i)
    {
        XLib::Atom type = 0;
        int format = 0;
        unsigned long numItems = 0, bytesLeft = 0;
        unsigned char* data = nullptr;

        // A window without the property still reports success, with no data, hence both
        // conditions. The call reads one item from offset 0 and leaves the property in place.
        if (x.getProperty (display, children[i], pidAtom, 0, 1, 0, anyType, &type, &format, &numItems, &bytesLeft,
                           &data)
                == 0
            && data != nullptr)
        {
            // Xlib hands 32-bit property items over as longs, 8 bytes each on 64-bit Linux, so the
            // id is read as an unsigned long and then narrowed.
            if (type == cardinalType && numItems == 1 && (pid_t) * reinterpret_cast<unsigned long*> (data) == getpid())
                ++count;

            x.release (data);
        }
    }

    if (children != nullptr)
        x.release (children);

    x.closeDisplay (display);
    return count;
}

// A snapshot taken on construction, in the fixed order of the signal list, so that two snapshots
// compare element by element.
struct SignalHandlers
{
    static constexpr int signals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGTERM, SIGINT, SIGPIPE };
    std::vector<void*> handlers;

    SignalHandlers()
    {
        for (auto signal : signals)
        {
            struct sigaction current
            {
            };
            // With a null new action the call only reports the current one and changes nothing.
            sigaction (signal, nullptr, &current);
            // The flag tells which of the two handler fields is in use.
            handlers.push_back ((current.sa_flags & SA_SIGINFO) != 0 ? reinterpret_cast<void*> (current.sa_sigaction)
                                                                     : reinterpret_cast<void*> (current.sa_handler));
        }
    }
};

/** The plug-in's editor in a window of the host's own, as a DAW shows it. */
void showAndCloseEditor (juce::AudioProcessor& processor)
{
    juce::DocumentWindow window ("Tarnwick Synth", juce::Colours::black, juce::DocumentWindow::closeButton);
    window.setContentOwned (processor.createEditorIfNeeded(), true);
    window.setVisible (true);
    ProcessorRig::runMessageLoop (300ms);
    // Deletes the editor, which the window owns, while its processor still exists.
    window.clearContentComponent();
    ProcessorRig::dispatchPendingMessages();
}

} // namespace

TEST (BundleLifetime, EightInstancesPlayTogetherAndGoInAnyOrder)
{
    // Destroyed last to first, first to last, and inside out.
    const std::vector<std::vector<int>> orders { { 7, 6, 5, 4, 3, 2, 1, 0 },
                                                 { 0, 1, 2, 3, 4, 5, 6, 7 },
                                                 { 3, 4, 2, 5, 1, 6, 0, 7 } };

    for (const auto& order : orders)
    {
        std::vector<std::unique_ptr<ProcessorRig>> rigs;

        for (int i = 0; i < 8; ++i)
        {
            rigs.push_back (loadInstance());
            ASSERT_NE (rigs.back(), nullptr);
            rigs.back()->render (100ms);
        }

        // A note that comes while an instance still loads its sound is not played, by design.
        ProcessorRig::runMessageLoop (bundleSettleTime);

        // Notes three semitones apart, from 48 to 69. No note-off follows, so they still sound
        // while instances go.
        for (int i = 0; i < 8; ++i)
            rigs[(size_t) i]->noteOn (48 + 3 * i);

        for (int i = 0; i < 8; ++i)
        {
            const auto heard = rigs[(size_t) i]->render (400ms);
            EXPECT_TRUE (isFinite (heard)) << i;
            // Measured from 0.2 s in, past the onset of the note.
            EXPECT_GT (rmsDb (heard.section (0.2)), -40.0) << i;
        }

        // In the third order, instance 3 goes first and the other seven must play on; after the
        // last one no rig is left to render.
        for (size_t gone = 0; gone < order.size(); ++gone)
        {
            rigs[(size_t) order[gone]].reset();

            // The others go on playing their held notes.
            for (auto& rig : rigs)
                if (rig != nullptr)
                {
                    const auto heard = rig->render (50ms);
                    EXPECT_TRUE (isFinite (heard));
                    EXPECT_GT (rmsDb (heard), -40.0) << "after instance " << order[gone] << " went";
                }
        }
    }
}

TEST (BundleLifetime, UnloadingTheModuleLeavesNoThreadWindowOrSignalHandler)
{
    // The host's own message loop and windows exist before the plug-in comes, as in a DAW.
    {
        juce::DocumentWindow window ("Host", juce::Colours::black, juce::DocumentWindow::closeButton);
        window.setVisible (true);
        ProcessorRig::runMessageLoop (100ms);
    }

    ProcessorRig::runMessageLoop (100ms);
    const SignalHandlers handlersBefore;
    const int threadsBefore = threadsOfThisProcess();
    const int windowsBefore = topLevelWindowsOfThisProcess();
    // Without this, a failed count of -1 before and after would compare as equal.
    ASSERT_GE (windowsBefore, 0) << "cannot read the display's windows";

    // All cycles compare with the same baseline, so something left once shows as well as something
    // that piles up. Cycles 1 and 3 also open the editor.
    for (int cycle = 0; cycle < 4; ++cycle)
    {
        SCOPED_TRACE (cycle);

        {
            // The inner scope destroys the rig before anything is counted.
            auto rig = loadInstance();
            ASSERT_NE (rig, nullptr);
            rig->render (100ms);
            ProcessorRig::runMessageLoop (bundleSettleTime / 3);
            rig->noteOn (60);
            EXPECT_GT (rmsDb (rig->render (300ms).section (0.1)), -40.0);

            if (cycle % 2 == 1)
                showAndCloseEditor (rig->getProcessor());
        }

        // The module's threads end as it goes; give a slow machine a moment for them to be reaped.
        for (int i = 0; i < 100 && threadsOfThisProcess() > threadsBefore; ++i)
            ProcessorRig::runMessageLoop (20ms);

        // The wait gives up after 100 rounds of 20 ms, about 2 s, so a thread that stays fails
        // here instead of hanging the test.
        EXPECT_EQ (threadsOfThisProcess(), threadsBefore);
        EXPECT_EQ (topLevelWindowsOfThisProcess(), windowsBefore);
        EXPECT_EQ (SignalHandlers().handlers, handlersBefore.handlers);
    }
}
