#pragma once

#include <juce_core/juce_core.h>

namespace tarnwick
{

/** The X library as JUCE itself loads it, with a connection of its own to the display, for the few calls that
    JUCE does not offer. Without the library or a display it has no connection, and every call it finds is null.
    One thread at a time. */
class XLibrary
{
public:
    XLibrary();
    ~XLibrary();

    /** The connection (an X Display*), or null. */
    void* getDisplay() const noexcept { return display; }

    /** A function of the library by name, of the given type; null when missing or without a connection. */
    template <typename Function>
    Function find (const char* name) const
    {
        return display != nullptr ? reinterpret_cast<Function> (library.getFunction (name)) : nullptr;
    }

    XLibrary (const XLibrary&) = delete;
    XLibrary& operator= (const XLibrary&) = delete;

private:
    mutable juce::DynamicLibrary library;
    void* display = nullptr;
};

} // namespace tarnwick
