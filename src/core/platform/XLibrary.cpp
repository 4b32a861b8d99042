/*
 * On Linux and BSD this opens a display connection of its own and closes it on destruction;
 * elsewhere the display stays null.
 */
#include "core/platform/XLibrary.h"

namespace tarnwick
{

XLibrary::XLibrary()
{
#if JUCE_LINUX || JUCE_BSD
    if (library.open ("libX11.so.6"))
        if (auto openDisplay = reinterpret_cast<void* (*) (const char*)> (library.getFunction ("XOpenDisplay")))
            display = openDisplay (nullptr);
#endif
}

XLibrary::~XLibrary()
{
    // The library member is destroyed after this body, so XCloseDisplay can still be looked up.
    if (display != nullptr)
        if (auto closeDisplay = reinterpret_cast<int (*) (void*)> (library.getFunction ("XCloseDisplay")))
            closeDisplay (display);
}

} // namespace tarnwick
