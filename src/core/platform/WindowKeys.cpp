#include "core/platform/WindowKeys.h"

#include "core/platform/XLibrary.h"

namespace tarnwick
{

namespace
{
using XWindow = unsigned long;

/** The calls this needs. A window gone in the meantime is an error that JUCE's own handler reports and passes
    over. */
struct FocusCalls
{
    XLibrary x;
    int (*getInputFocus) (void*, XWindow*, int*) = x.find<int (*) (void*, XWindow*, int*)> ("XGetInputFocus");
    int (*queryTree) (void*, XWindow, XWindow*, XWindow*, XWindow**, unsigned int*) =
        x.find<int (*) (void*, XWindow, XWindow*, XWindow*, XWindow**, unsigned int*)> ("XQueryTree");
    int (*release) (void*) = x.find<int (*) (void*)> ("XFree");

    bool isUsable() const { return getInputFocus != nullptr && queryTree != nullptr && release != nullptr; }

    /** The window and its ancestors below the root, nearest first; empty when it cannot be asked. */
    juce::Array<XWindow> windowAndAncestors (XWindow window) const
    {
        juce::Array<XWindow> chain;

        while (window != 0 && chain.size() < 64)
        {
            XWindow root = 0, parent = 0, *children = nullptr;
            unsigned int numChildren = 0;

            if (queryTree (x.getDisplay(), window, &root, &parent, &children, &numChildren) == 0)
                return {};

            if (children != nullptr)
                release (children);

            if (window == root)
                break;

            chain.add (window);
            window = parent == root ? 0 : parent;
        }

        return chain;
    }
};
} // namespace

bool keysAreElsewhereInTopWindowOf (void* nativeWindow)
{
    static const FocusCalls calls;
    const auto own = (XWindow) (juce::pointer_sized_uint) nativeWindow;

    if (! calls.isUsable() || own == 0)
        return false;

    XWindow focus = 0;
    int revertTo = 0;
    calls.getInputFocus (calls.x.getDisplay(), &focus, &revertTo);

    // 0 and 1 are None and PointerRoot: no window has the keys.
    if (focus <= 1)
        return false;

    const auto focusChain = calls.windowAndAncestors (focus);
    const auto ownChain = calls.windowAndAncestors (own);

    if (focusChain.isEmpty() || ownChain.isEmpty() || focusChain.contains (own))
        return false;

    return focusChain.getLast() == ownChain.getLast();
}

} // namespace tarnwick
