#include "ScreenPixels.h"

#include "core/platform/XLibrary.h"

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tarnwick
{

namespace
{
/** The calls these need, on a connection of their own. */
struct ScreenCalls
{
    XLibrary x;
    Display* display = static_cast<Display*> (x.getDisplay());
    Window (*rootWindow) (Display*) = x.find<Window (*) (Display*)> ("XDefaultRootWindow");
    XImage* (*getImage) (Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int) =
        x.find<XImage* (*) (Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int)> (
            "XGetImage");
    Status (*getAttributes) (Display*, Window, XWindowAttributes*) =
        x.find<Status (*) (Display*, Window, XWindowAttributes*)> ("XGetWindowAttributes");
    Bool (*translate) (Display*, Window, Window, int, int, int*, int*, Window*) =
        x.find<Bool (*) (Display*, Window, Window, int, int, int*, int*, Window*)> ("XTranslateCoordinates");

    bool isUsable() const
    {
        return rootWindow != nullptr && getImage != nullptr && getAttributes != nullptr && translate != nullptr;
    }
};
} // namespace

juce::Image screenArea (juce::Rectangle<int> area)
{
    const ScreenCalls calls;

    if (! calls.isUsable())
        return {};

    juce::Image picture;

    if (auto* image =
            calls.getImage (calls.display, calls.rootWindow (calls.display), area.getX(), area.getY(),
                            (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap))
    {
        if (image->bits_per_pixel == 32)
        {
            picture = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                    picture.setPixelAt (x, y, juce::Colour ((juce::uint32) XGetPixel (image, x, y)).withAlpha (1.0f));
        }

        XDestroyImage (image);
    }

    return picture;
}

juce::Rectangle<int> shownWindowNamed (const juce::String& name)
{
    // xdotool finds windows by the names that window managers show, which the X library alone does not read.
    juce::ChildProcess search;

    if (! search.start (juce::StringArray { "xdotool", "search", "--onlyvisible", "--name", "^" + name + "$" }))
        return {};

    const auto window =
        (Window) search.readAllProcessOutput().trim().upToFirstOccurrenceOf ("\n", false, false).getLargeIntValue();
    const ScreenCalls calls;
    XWindowAttributes attributes {};
    int x = 0, y = 0;
    Window child = 0;

    if (! calls.isUsable() || window == 0 || calls.getAttributes (calls.display, window, &attributes) == 0
        || ! calls.translate (calls.display, window, calls.rootWindow (calls.display), 0, 0, &x, &y, &child))
        return {};

    return { x, y, attributes.width, attributes.height };
}

} // namespace tarnwick
