#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <string>

#if JUCE_LINUX
    #include <dlfcn.h>
#endif

namespace
{

/** Settings, user files, caches and the shared content folder go under HOME: every test process gets a fresh
    one, removed at the end. */
class PrivateHome
{
public:
    PrivateHome()
    {
        std::string pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("tarnwick-test-XXXXXX")
                                  .getFullPathName()
                                  .toStdString();

        if (mkdtemp (pattern.data()) != nullptr)
        {
            folder = juce::File (pattern);
            setenv ("HOME", pattern.c_str(), 1);
            setenv ("TARNWICK_COMMON_CONTENT", (pattern + "/common").c_str(), 1);
        }
    }

    ~PrivateHome()
    {
        if (folder != juce::File() && std::getenv ("TARNWICK_KEEP_HOME") == nullptr)
            folder.deleteRecursively();
    }

private:
    juce::File folder;
};

/** JUCE installs its forgiving X error handler only in applications, so a test process keeps Xlib's, which
    ends the process on the BadWindow that a query about a window destroyed meanwhile brings back (focus
    changes while windows close do this now and then). A host has a handler of its own; tests get one too. */
void forgiveXErrors()
{
#if JUCE_LINUX
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
        if (auto* set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
#endif
}

/** A test that ends with a message box still open has it dismissed, as its user would, before JUCE shuts down:
    an open asynchronous box holds on to itself, and would be reported as a leak. */
void dismissOpenMessageBoxes()
{
    auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating();

    if (modal == nullptr || modal->getNumModalComponents() == 0)
        return;

    modal->cancelAllModalComponents();

    // The boxes go once their dismissal has been delivered.
    for (int i = 0; i < 200 && modal->getNumModalComponents() > 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

bool isListingOnly (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string (argv[i]).rfind ("--gtest_list_tests", 0) == 0)
            return true;

    return false;
}

} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    if (isListingOnly (argc, argv))
        return RUN_ALL_TESTS();

    PrivateHome home;
    forgiveXErrors();
    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
        dismissOpenMessageBoxes();
    }

    return result;
}
