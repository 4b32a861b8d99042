#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

/** Painting helpers that editors share for their panels. They read the style sheet's colour ids from the
    component passed in, so a colour-shifting component gets its own tint. Message thread, inside paint. */

/** The font, made smaller in half-point steps (down to `minimumHeight`), at which the text fits the width: for
    labels in narrow controls, which would otherwise be cut. */
juce::Font shrinkFontToFit (juce::Font font, const juce::String& text, float width, float minimumHeight = 7.0f);

/** A title bar: a radial shade from the centre of the top edge, the title in upper case, and an underline. */
void drawTitledPanel (juce::Graphics& g, juce::Component& component, const juce::String& title,
                      juce::Rectangle<float> area);

/** A rounded title plate with the title in upper case, 10 px in from either side. */
void drawGroupPanel (juce::Graphics& g, juce::Component& component, const juce::String& title,
                     juce::Rectangle<float> area);

/** A faint radial light over the whole component, its centre pulled towards the centre of the top of the
    component's monitor, as if the light hung above the screen. Kept as a picture (`fillWithCachedGradient`)
    until the component's size, tint or place on the screen changes. */
void drawSheen (juce::Graphics& g, juce::Component& component);
juce::ColourGradient makeSheenGradient (juce::Component& component);

/** Fills a w x h area from the origin with a gradient. The gradients that are drawn every frame over large
    areas (the editor's light, the graphs' sheen) are rendered once into an image and then only composited,
    which costs a fraction of working out a radial gradient again for every pixel. The picture has the
    context's physical resolution, so a scaled display shows it as sharp as a direct fill. Message thread. */
void fillWithCachedGradient (juce::Graphics& g, int w, int h, const juce::ColourGradient& gradient);

/** Fills an area with a colour and a vertical gradient laid over it, as a fill followed by a gradient fill
    would, row by row: every row of a vertical gradient has one colour, so each row is one plain fill, where
    compositing the gradient would blend every pixel a second time. Above and below the gradient's ends the
    rows take its end colours. Message thread. */
void fillWithVerticalGradientOver (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour,
                                   const juce::ColourGradient& gradient);

/** Makes `copy` hold the same pixels as `source`, reusing its storage when the size and format already match:
    the feedback pictures that draw last frame's picture back onto itself would otherwise allocate a whole
    image every frame. */
void copyPixelsInto (const juce::Image& source, juce::Image& copy);

/** Multiplies every pixel of an image by an alpha from 0 to 1, as `juce::Image::multiplyAllAlphas` does and with
    the same result, in a plain loop over each row: the trails that fade by a step every frame spend most of their
    time there otherwise. Amounts outside that range are taken as its ends. */
void multiplyAlphas (juce::Image& image, float amount);

/** Draws `source` over `target` through the transform, sampling between pixels, as a context at high resampling
    quality does, in a fraction of the time: for the feedback scopes that draw their whole last frame back onto
    themselves every frame. Each colour may differ from a context's by a level or two, and pixels whose centre
    falls outside the transformed source are left as they are rather than given a soft edge. With an opacity
    below 1 the source is drawn fainter, as after a context's `setOpacity`. Both images must be ARGB; anything
    else is handed to a context. */
void drawFeedbackImage (juce::Image& target, const juce::Image& source, const juce::AffineTransform& transform,
                        float opacity = 1.0f);

/** A slightly raised, lit rounded panel in the given colour: a fill and two gradient rims that light the
    top left and shade the bottom right. */
void paintRaisedPanel (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour baseColour);

/** A one-pixel frame shaded from dark at the top left to a hue-turned background colour at the bottom right;
    brighter while a mouse button is down on the component or it holds the keyboard focus. Nothing below
    8 x 8 pixels. */
void paintPanelBorder (juce::Graphics& g, juce::Component& component);
/** The panel border's frame: a 1-pixel outline in a radial gradient of the background colour, brighter while
    brightened, brighter still while focused; nothing below 8 x 8. */
void paintGradientFrame (juce::Graphics& g, juce::Component& component, bool brightened, bool focused);

} // namespace tarnwick
