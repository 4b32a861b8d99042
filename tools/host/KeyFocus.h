#pragma once

namespace tarnwick::host
{

/** Where the X server sends the computer's keys, as far as the host's window is concerned.

    A plug-in's editor is a window of the plug-in's own making inside the host's: when one of its fields takes
    the keys, the X server sends them there, and JUCE's focus in the host does not know it. This asks the
    server itself, over a connection of its own. Windows are X window ids. Message thread.
*/
class KeyFocus
{
public:
    KeyFocus();
    ~KeyFocus();

    /** The window that has the keys when it lies inside topWindow and is not the host's own: inside a window
        that can be drawn, not JUCE's input-only key window. 0 otherwise. */
    unsigned long windowOfOthersWithKeys (unsigned long topWindow) const;

    /** Gives the keys to the window, when it still exists and is shown. */
    bool giveKeysTo (unsigned long window) const;

    KeyFocus (const KeyFocus&) = delete;
    KeyFocus& operator= (const KeyFocus&) = delete;

private:
    void* display = nullptr;
};

} // namespace tarnwick::host
