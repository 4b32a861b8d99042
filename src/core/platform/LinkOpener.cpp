#include "core/platform/LinkOpener.h"

#if ! JUCE_WINDOWS
    #include <sys/wait.h>
    #include <unistd.h>
#endif

namespace tarnwick
{
namespace
{
bool isWebAddress (const juce::URL& address)
{
    const auto scheme = address.getScheme();
    return (scheme.equalsIgnoreCase ("https") || scheme.equalsIgnoreCase ("http")) && address.getDomain().isNotEmpty();
}

#if JUCE_WINDOWS
bool launchBrowser (const juce::String& address)
{
    return juce::URL (address).launchInDefaultBrowser();
}
#else
/** Starts the desktop's opener with the address as its only argument. The opener is started by a child
    that exits at once, so it belongs to no one and leaves no zombie behind. */
bool launchBrowser (const juce::String& address)
{
    const juce::CharPointer_UTF8 text = address.toUTF8();
    char opener[] = "xdg-open";
    char* const arguments[] = { opener, const_cast<char*> (text.getAddress()), nullptr };

    const auto child = fork();

    if (child < 0)
        return false;

    if (child == 0)
    {
        if (fork() == 0)
        {
            setsid();
            execvp (opener, arguments);
        }

        _exit (0);
    }

    int status = 0;
    return waitpid (child, &status, 0) == child;
}
#endif
} // namespace

bool openLink (const juce::URL& address)
{
    return isWebAddress (address) && launchBrowser (address.toString (true));
}

} // namespace tarnwick
