#pragma once

namespace tarnwick
{

/** Whether the X server sends the computer's keys to another window inside the same top-level window as this
    one (an X window id), such as the host's own window around a plug-in's: not to this window or one inside
    it, nor to another program's window. False without an X display. Message thread.
*/
bool keysAreElsewhereInTopWindowOf (void* nativeWindow);

} // namespace tarnwick
