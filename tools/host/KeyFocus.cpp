/*
 * Asks the X server over a private connection which window holds the keyboard focus, and hands
 * that focus to a given window. The windows belong to other code and can vanish between two calls,
 * so both methods make their requests under a scoped error handler. If the connection could not be
 * opened, the display stays null and they answer 0 or false.
 */
#include "KeyFocus.h"

#include <X11/Xlib.h>

namespace tarnwick::host
{

namespace
{
/** Ignores the errors of the calls made while it lives, such as a window that has gone in the meantime, which
    would otherwise end the process. */
class IgnoredErrors
{
public:
    explicit IgnoredErrors (Display* d) : display (d)
    {
        // Errors arrive asynchronously and the handler is process-wide. Syncing first delivers
        // earlier errors to the previous handler.
        XSync (display, False);
        previous = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    }

    ~IgnoredErrors()
    {
        // XSetInputFocus gets no reply, so its error may still be on the way; it must arrive
        // before the old handler returns.
        XSync (display, False);
        XSetErrorHandler (previous);
    }

    IgnoredErrors (const IgnoredErrors&) = delete;
    IgnoredErrors& operator= (const IgnoredErrors&) = delete;

private:
    Display* display;
    XErrorHandler previous = nullptr;
};

Display* asDisplay (void* display)
{
    return static_cast<Display*> (display);
}
} // namespace

KeyFocus::KeyFocus() : display (XOpenDisplay (nullptr)) {}

KeyFocus::~KeyFocus()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

unsigned long KeyFocus::windowOfOthersWithKeys (unsigned long topWindow) const
{
    auto* d = asDisplay (display);

    if (d == nullptr || topWindow == 0)
        return 0;

    const IgnoredErrors ignored (d);
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus (d, &focus, &revertTo);

    if (focus == None || focus == PointerRoot || focus == topWindow)
        return 0;

    // Up from the focused window to the child of the top window that holds it.
    Window inside = focus;

    // With focus on C, nested as top > A > B > C, inside goes C, B, A and stops there. Reaching
    // the root first means the focus lies outside topWindow.
    for (;;)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int numChildren = 0;

        if (XQueryTree (d, inside, &root, &parent, &children, &numChildren) == 0)
            return 0;

        if (children != nullptr)
            XFree (children);

        if (parent == topWindow)
            break;

        if (parent == 0 || parent == root)
            return 0;

        inside = parent;
    }

    XWindowAttributes attributes {};

    if (XGetWindowAttributes (d, inside, &attributes) == 0 || attributes.c_class == InputOnly)
        return 0;

    return focus;
}

bool KeyFocus::giveKeysTo (unsigned long window) const
{
    auto* d = asDisplay (display);

    if (d == nullptr || window == 0)
        return false;

    const IgnoredErrors ignored (d);
    XWindowAttributes attributes {};

    if (XGetWindowAttributes (d, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return false;

    XSetInputFocus (d, window, RevertToParent, CurrentTime);
    return true;
}

} // namespace tarnwick::host
