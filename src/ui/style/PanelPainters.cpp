/*
 * Paints panels, frames and lights for editors, and supplies faster pixel loops for gradient fills
 * and fading pictures. The panel painters take their colours from the component or a base colour
 * and do not restore the context, so later drawing has to set its own colour and font. drawSheen
 * builds a gradient from the component's place on the screen and passes it to
 * fillWithCachedGradient, whose static list of pictures is the one state kept between calls. The
 * image functions work directly on premultiplied pixels; copyPixelsInto can supply the separate
 * source that drawFeedbackImage needs for its own loop.
 */
#include "PanelPainters.h"

#include "ui/style/StyleSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tarnwick
{

// The text is measured again after each step, since its width need not shrink in proportion to the
// height. From 10 down to 7 that is at most six steps. A font already at or below the minimum
// comes back unchanged, and at the minimum the text may still be wider than asked.
juce::Font shrinkFontToFit (juce::Font font, const juce::String& text, float width, float minimumHeight)
{
    while (font.getHeight() > minimumHeight && juce::GlyphArrangement::getStringWidth (font, text) > width)
        font = font.withHeight (juce::jmax (minimumHeight, font.getHeight() - 0.5f));

    return font;
}

void drawTitledPanel (juce::Graphics& g, juce::Component& component, const juce::String& title,
                      juce::Rectangle<float> area)
{
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();

    // The second point is the top left corner, so the radius is half the width: shade2 at the
    // middle of the top edge, reaching shade1 at both upper corners and everywhere further away.
    g.setGradientFill (juce::ColourGradient (component.findColour (StyleSheet::shade2ColourId), x + w / 2.0f, y,
                                             component.findColour (StyleSheet::shade1ColourId), x, y, true));
    g.fillRect (area);

    g.setColour (component.findColour (StyleSheet::titleTextColourId));
    g.setFont (juce::Font (juce::FontOptions (10.0f, juce::Font::italic)));
    g.drawText (title.toUpperCase(), area.toType<int>(), juce::Justification::centred, true);

    g.setColour (component.findColour (StyleSheet::textColourId).withAlpha (0.5f));
    // The line is centred on the bottom edge, so half its thickness falls below the area.
    g.drawLine (x, y + h, x + w, y + h);
}

void drawGroupPanel (juce::Graphics& g, juce::Component& component, const juce::String& title,
                     juce::Rectangle<float> area)
{
    g.setColour (component.findColour (StyleSheet::groupBackgroundColourId));
    g.fillRoundedRectangle (area, 4.0f);

    g.setFont (juce::Font (juce::FontOptions (10.0f, juce::Font::italic)));
    g.setColour (component.findColour (StyleSheet::groupTextColourId));
    // The clamps keep a narrow plate from giving a negative width: an area 15 wide would otherwise
    // give -5. The last argument turns the ellipsis off, so a long title is cut.
    g.drawText (title.toUpperCase(),
                juce::Rectangle<float> (area.getX() + 10.0f, area.getY(), juce::jmax (area.getWidth() - 20.0f, 0.0f),
                                        juce::jmax (area.getHeight(), 0.0f)),
                juce::Justification::centred, false);
}

// The result depends on the component's size, colour and screen position alone, so an unmoved
// component gives an equal gradient each time. That equality is what lets the picture cache find
// it again.
juce::ColourGradient makeSheenGradient (juce::Component& component)
{
    const int w = component.getWidth();
    const int h = component.getHeight();
    const auto c = component.findColour (StyleSheet::shade2ColourId).interpolatedWith (juce::Colours::white, 0.33f);

    const auto screen = component.getScreenBounds();
    const auto monitor = component.getParentMonitorArea();
    const auto dx =
        (float) screen.getX() + (float) screen.getWidth() * 0.5f - (float) (monitor.getX() + monitor.getWidth() / 2);
    const auto dy = -((float) screen.getY() + (float) screen.getHeight() * 0.5f);
    // The arguments are swapped against the usual y, x order, so the angle is counted from the
    // vertical; adding pi turns it towards the light. A component straight below the monitor's
    // centre has dx 0 and a negative dy, which gives a full turn: sine 0, cosine 1, light straight
    // up. One to the right of the centre gets its light from the upper left.
    const float angle = std::atan2 (dx, dy) + juce::MathConstants<float>::pi;

    // A quarter more than half the shorter side can put the light outside the component. At 200 x
    // 100, r is 62.5, so a light straight above sits at y = -12.5, and a spread of 90 each way
    // makes a radius of about 127.
    const float r = (float) juce::jmin (h / 2, w / 2) * 1.25f;
    const float spread = (float) juce::jmax (h / 2, w / 2) * 0.9f;
    const juce::Point<float> light ((float) (w / 2) + std::sin (angle) * r, (float) (h / 2) - std::cos (angle) * r);

    juce::ColourGradient glow (c.withAlpha (0.05f), light,
                               c.withAlpha (0.05f).withBrightness (0.0f).withRotatedHue (0.2f),
                               light + juce::Point<float> (spread, spread), true);
    // Between these two stops the gradient is clear. Nearer than 40% of the radius it lightens the
    // component, beyond 60% it darkens it towards black at 5%.
    glow.addColour (0.4, c.withAlpha (0.0f).withRotatedHue (0.1f));
    glow.addColour (0.6, c.withAlpha (0.0f).withRotatedHue (0.15f));
    return glow;
}

void drawSheen (juce::Graphics& g, juce::Component& component)
{
    // The gradient is worked out on every call, which is cheap; only a gradient or size not yet in
    // the cache costs a rendering.
    fillWithCachedGradient (g, component.getWidth(), component.getHeight(), makeSheenGradient (component));
}

void fillWithVerticalGradientOver (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour,
                                   const juce::ColourGradient& gradient)
{
    // Only the y coordinates of the two points are used below, so a slanted or radial gradient
    // would come out wrong.
    jassert (std::abs (gradient.point1.x - gradient.point2.x) < 0.001f && ! gradient.isRadial);

    // Rows of physical pixels, so that a scaled display gets as many colours as a direct fill would give it.
    const double scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    juce::HeapBlock<juce::PixelARGB> table;
    const int entries = gradient.createLookupTable (juce::AffineTransform::scale ((float) scale), table);
    const double length = (gradient.point2.y - gradient.point1.y) * scale;
    const int top = juce::roundToInt (area.getY() * scale), rows = juce::roundToInt (area.getHeight() * scale);
    const auto under = colour.getPixelARGB();

    // The renderer's own steps to a row's entry: positions in 1/4096 of an entry, from the gradient moved up half
    // a pixel so that each row takes the colour at its centre.
    constexpr int bits = 12;
    // With 256 entries over 100 physical pixels the step is 255 * 4096 / 100, rounded to 10445. A
    // gradient starting at 0 then has start -5222, so row 0 reads entry 1 and row 99 entry 253. A
    // gradient whose ends share one y gets step 0 and shows its first entry throughout; one that
    // runs upwards gets a negative step.
    const int step =
        std::abs (length) > 0.0 ? juce::roundToInt ((double) ((juce::int64) (entries - 1) << bits) / length) : 0;
    const int start = juce::roundToInt ((float) (gradient.point1.y * scale - 0.5) * (float) step);

    for (int row = 0; row < rows; ++row)
    {
        const int y = top + row;
        // Rows outside the gradient would index beyond the table, so the limit is also what holds
        // the end colours there.
        const int index = juce::jlimit (0, entries - 1, (y * step - start) >> bits);
        auto pixel = under;
        pixel.blend (table[index]);
        // Blending needs premultiplied components, while a Colour holds plain ones, so the result
        // is converted back before it is used.
        pixel.unpremultiply();
        g.setColour (juce::Colour (pixel));
        // Back to logical units: at scale 2 an area 20 high becomes 40 rows, each 0.5 high.
        g.fillRect (juce::Rectangle<float> ((float) area.getX(), (float) (y / scale), (float) area.getWidth(),
                                            (float) (1.0 / scale)));
    }
}

void multiplyAlphas (juce::Image& image, float amount)
{
    if (! image.isValid())
        return;

    if (image.getFormat() != juce::Image::ARGB)
    {
        // The loop below assumes four premultiplied components in each pixel, so other formats go
        // to JUCE.
        image.multiplyAllAlphas (amount);
        return;
    }

    // JUCE's own step for a premultiplied pixel: each component times one more than the multiplier in 8 bits,
    // over 256. Taken a byte at a time, the loop runs on vector registers.
    const auto multiplier = (unsigned) juce::jlimit (0, 256, (int) (amount * 255.0f) + 1);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    // Rows can be padded in memory, so the length comes from the pixels and each row's start is
    // asked for separately. Alpha and colours shrink by the same factor, which keeps every colour
    // no larger than its alpha.
    const auto rowBytes = data.width * data.pixelStride;

    for (int y = 0; y < data.height; ++y)
    {
        auto* bytes = data.getLinePointer (y);

        for (int i = 0; i < rowBytes; ++i)
            bytes[i] = (juce::uint8) ((bytes[i] * multiplier) >> 8);
    }
}

void copyPixelsInto (const juce::Image& source, juce::Image& copy)
{
    if (! source.isValid())
    {
        copy = {};
        return;
    }

    // An Image is a handle to shared pixels. If both handles name the same storage, a row copy
    // would leave them joined and later drawing into one would change the other, so that case gets
    // new storage too.
    if (! copy.isValid() || copy.getBounds() != source.getBounds() || copy.getFormat() != source.getFormat()
        || copy.getPixelData() == source.getPixelData())
    {
        copy = source.createCopy();
        return;
    }

    const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
    // Writing goes straight into the existing storage, so any other Image handle sharing it sees
    // the new pixels as well.
    juce::Image::BitmapData to (copy, juce::Image::BitmapData::writeOnly);
    const auto rowBytes = (size_t) (from.width * from.pixelStride);

    for (int y = 0; y < from.height; ++y)
        std::memcpy (to.getLinePointer (y), from.getLinePointer (y), rowBytes);
}

namespace
{
// Picks every second byte of a pixel, leaving 8 clear bits above each. Two components can then be
// multiplied in one 32-bit word without running into each other.
constexpr juce::uint32 evenBytes = 0x00ff00ffu;

/** A premultiplied pixel's components times multiplier / 256, rounded down, as JUCE fades a pixel. */
inline juce::uint32 scaledPixel (juce::uint32 p, juce::uint32 multiplier) noexcept
{
    // The multiplier may be 0 to 256: 255 * 256 is 65280 and still fits in 16 bits. The second
    // pair is shifted down before the product and not after it, since the product already leaves
    // it in its own place.
    return (((p & evenBytes) * multiplier >> 8) & evenBytes) | ((((p >> 8) & evenBytes) * multiplier) & ~evenBytes);
}

/** Both pairs of 8-bit components of two premultiplied pixels, mixed by t / 256 and rounded. */
inline juce::uint32 mixPixels (juce::uint32 a, juce::uint32 b, juce::uint32 t) noexcept
{
    const auto u = 256u - t;
    // t runs from 0 to 255, and 0x80 in each half adds one half before the shift. Mixing 10 and 20
    // at t = 64 gives 1920 + 1280 + 128 = 3328, over 256 is 13.
    const auto even = (((a & evenBytes) * u + (b & evenBytes) * t + 0x00800080u) >> 8) & evenBytes;
    const auto odd = ((((a >> 8) & evenBytes) * u + ((b >> 8) & evenBytes) * t + 0x00800080u) >> 8) & evenBytes;
    return even | (odd << 8);
}

/** A premultiplied pixel over another. */
inline juce::uint32 overPixel (juce::uint32 source, juce::uint32 destination) noexcept
{
    // An opaque source leaves a multiplier of 1, which rounds the destination away; a clear one
    // leaves 256 and the destination whole. The sum stays within 255 as long as no source
    // component exceeds its alpha, otherwise it would carry into the next component.
    return source + scaledPixel (destination, 256u - (source >> 24));
}
} // namespace

void drawFeedbackImage (juce::Image& target, const juce::Image& source, const juce::AffineTransform& transform,
                        float opacity)
{
    const bool argb = target.getFormat() == juce::Image::ARGB && source.getFormat() == juce::Image::ARGB;

    // Shared storage is kept out of the fast loop because it would sample pixels it has already
    // overwritten. A singular transform has no inverse to walk the source with.
    if (! argb || transform.isSingularity() || target.getPixelData() == source.getPixelData() || source.getWidth() < 2
        || source.getHeight() < 2)
    {
        juce::Graphics g (target);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setOpacity (opacity);
        g.drawImageTransformed (source, transform);
        return;
    }

    // A context's fainter drawing: the sample's components times the opacity in 8 bits, over 256.
    const auto alpha = (juce::uint32) juce::jlimit (0, 255, juce::roundToInt (opacity * 255.0f));

    const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (target, juce::Image::BitmapData::readWrite);
    // The loop visits target pixels and asks where each comes from, so every target pixel is
    // written at most once and enlarging leaves no holes.
    const auto inverse = transform.inverted();
    const int lastX = from.width - 1, lastY = from.height - 1;

    const auto pixelAt = [&from] (int x, int y)
    { return *reinterpret_cast<const juce::uint32*> (from.getPixelPointer (x, y)); };

    // Source positions in 1/65536 of a pixel from the centre of its first pixel, stepped along each row.
    constexpr float one = 65536.0f;
    // The steps are cut to whole units, so the position drifts by less than 1/65536 of a pixel per
    // step: under 0.016 of a pixel over a row of 1000. Each row starts afresh, so the drift does
    // not build up down the picture.
    const auto stepX = (int) (inverse.mat00 * one), stepY = (int) (inverse.mat10 * one);

    for (int y = 0; y < to.height; ++y)
    {
        auto* out = reinterpret_cast<juce::uint32*> (to.getLinePointer (y));
        const float cy = (float) y + 0.5f;
        // The target pixel's centre is transformed, and the last 0.5 makes whole numbers fall on
        // source pixel centres. With the identity, column 0 gives exactly 0, so the picture is
        // copied without blur.
        auto sx = (int) ((inverse.mat00 * 0.5f + inverse.mat01 * cy + inverse.mat02 - 0.5f) * one);
        auto sy = (int) ((inverse.mat10 * 0.5f + inverse.mat11 * cy + inverse.mat12 - 0.5f) * one);

        for (int x = 0; x < to.width; ++x, sx += stepX, sy += stepY)
        {
            // The shift rounds down for negative positions too, so -0.25 belongs to pixel -1. A
            // position of 2.25 is 147456, which gives pixel 2 and a weight of 64 out of 256
            // towards pixel 3.
            const int ix = sx >> 16, iy = sy >> 16;
            const auto tx = (juce::uint32) (sx >> 8) & 255u, ty = (juce::uint32) (sy >> 8) & 255u;
            juce::uint32 sample;

            // As unsigned numbers, negative positions become huge, so one comparison covers both
            // ends. Staying below the last index guarantees that the neighbour to the right and
            // the one below exist.
            if ((unsigned) ix < (unsigned) lastX && (unsigned) iy < (unsigned) lastY)
            {
                const auto* row = reinterpret_cast<const juce::uint32*> (from.getPixelPointer (ix, iy));
                const auto* below = reinterpret_cast<const juce::uint32*> (from.getPixelPointer (ix, iy + 1));

                // Most of a fading picture is clear, and a clear sample leaves the pixel as it is.
                if ((row[0] | row[1] | below[0] | below[1]) == 0)
                    continue;

                sample = mixPixels (mixPixels (row[0], row[1], tx), mixPixels (below[0], below[1], tx), ty);
            }
            else
            {
                // Within half a pixel of the source's edge its outermost pixels carry on; beyond, nothing.
                if (sx < -32768 || sy < -32768 || sx >= lastX * 65536 + 32768 || sy >= lastY * 65536 + 32768)
                    continue;

                const int x0 = juce::jlimit (0, lastX, ix), x1 = juce::jlimit (0, lastX, ix + 1);
                const int y0 = juce::jlimit (0, lastY, iy), y1 = juce::jlimit (0, lastY, iy + 1);
                sample = mixPixels (mixPixels (pixelAt (x0, y0), pixelAt (x1, y0), tx),
                                    mixPixels (pixelAt (x0, y1), pixelAt (x1, y1), tx), ty);
            }

            // Full opacity skips the scaling, as 255 / 256 would darken the sample by up to a
            // level.
            out[x] = overPixel (alpha < 255 ? scaledPixel (sample, alpha) : sample, out[x]);
        }
    }
}

void fillWithCachedGradient (juce::Graphics& g, int w, int h, const juce::ColourGradient& gradient)
{
    if (w <= 0 || h <= 0)
        return;

    // The picture is rendered at the physical resolution, so that a scaled context shows it unresampled.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // At least one pixel, since a small scale could round a thin area to 0 and leave nothing to
    // draw.
    const int imageW = juce::jmax (1, juce::roundToInt ((float) w * scale));
    const int imageH = juce::jmax (1, juce::roundToInt ((float) h * scale));

    const auto show = [&g, w, h] (const juce::Image& image)
    {
        if (image.getWidth() == w && image.getHeight() == h)
            g.drawImageAt (image, 0, 0);
        else
            g.drawImage (image, juce::Rectangle<float> ((float) w, (float) h));
    };

    struct Picture
    {
        int w, h, imageW, imageH;
        juce::ColourGradient gradient;
        juce::Image image;
        std::uint32_t lastUse;
    };

    // A few pictures cover the views of open editors; the one used least recently makes room.
    constexpr size_t maxPictures = 32;
    // Shared by all callers and not locked, which is why the function belongs to one thread.
    static std::vector<Picture> pictures;
    static std::uint32_t clock = 0;
    ++clock;

    for (auto& picture : pictures)
    {
        // Both sizes are part of the key: the same view at another display scale needs a picture
        // of its own.
        if (picture.w == w && picture.h == h && picture.imageW == imageW && picture.imageH == imageH
            && picture.gradient == gradient)
        {
            picture.lastUse = clock;
            show (picture.image);
            return;
        }
    }

    // The image starts clear, so a partly transparent gradient is stored as it is and blends with
    // what lies beneath when shown.
    juce::Image image (juce::Image::ARGB, imageW, imageH, true);
    {
        juce::Graphics painter (image);
        // The ratio uses the rounded size, so the gradient fills the picture exactly: 101 wide at
        // scale 1.25 becomes 126 pixels, a factor of 126 / 101.
        painter.addTransform (juce::AffineTransform::scale ((float) imageW / (float) w, (float) imageH / (float) h));
        painter.setGradientFill (gradient);
        painter.fillAll();
    }

    // Room is made before adding, so the list never holds more than maxPictures.
    if (pictures.size() >= maxPictures)
    {
        auto oldest = std::min_element (pictures.begin(), pictures.end(),
                                        [] (const Picture& a, const Picture& b) { return a.lastUse < b.lastUse; });
        pictures.erase (oldest);
    }

    pictures.push_back ({ w, h, imageW, imageH, gradient, image, clock });
    show (image);
}

void paintRaisedPanel (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour baseColour)
{
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    // Insets can exceed a tiny area, so sizes stop at 0 instead of going negative.
    const auto size = [] (float v) { return juce::jmax (0.0f, v); };

    g.setColour (baseColour);
    g.fillRoundedRectangle (x + 1.0f, y + 1.0f, size (w - 2.0f), size (h - 2.0f), 4.0f);

    // The hue turns slightly with the position, so panels side by side differ a little: x = 300
    // turns it by 0.02 of a circle, about 7 degrees.
    const auto lit = baseColour.withMultipliedBrightness (1.35f).withRotatedHue (x / 15000.0f);
    const auto shaded = baseColour.withMultipliedBrightness (0.75f).withRotatedHue ((x + w) / 15000.0f);
    const juce::Point<float> near (0.2f * w, 0.2f * h);
    const juce::Point<float> far (0.9f * w, 0.9f * h);

    g.setGradientFill (juce::ColourGradient (lit, near, shaded, far, true));
    g.drawRoundedRectangle (x + 1.5f, y + 1.5f, size (w - 3.0f), size (h - 3.0f), 4.0f, 1.5f);

    // The same two colours swapped, for the outer rim. It covers 0 to 1.5 px from the edge and the
    // inner one 0.75 to 2.25, so drawing it last decides the overlap.
    g.setGradientFill (juce::ColourGradient (shaded, near, lit, far, true));
    g.drawRoundedRectangle (x + 0.75f, y + 0.75f, size (w - 1.5f), size (h - 1.5f), 4.0f, 1.5f);
}

void paintPanelBorder (juce::Graphics& g, juce::Component& component)
{
    // The true arguments include child components: a press on a child, or focus in one, brightens
    // the frame too.
    paintGradientFrame (g, component, component.isMouseButtonDown (true), component.hasKeyboardFocus (true));
}

void paintGradientFrame (juce::Graphics& g, juce::Component& component, bool brightened, bool focused)
{
    const auto w = (float) component.getWidth();
    const auto h = (float) component.getHeight();

    if (w < 8.0f || h < 8.0f)
        return;

    const auto background = component.findColour (StyleSheet::backgroundColourId);
    auto dark = background.withMultipliedBrightness (0.5f);
    auto light = background.withRotatedHue (w / 15000.0f);

    if (brightened)
    {
        dark = dark.withMultipliedBrightness (1.2f);
        light = light.withMultipliedBrightness (1.25f);
    }

    // The two states multiply: pressed and focused together take the dark end from 0.5 to about
    // 0.84 of the background's brightness.
    if (focused)
    {
        dark = dark.withMultipliedBrightness (1.4f);
        light = light.withMultipliedBrightness (1.5f);
    }

    // The radial centre is the top left corner, and the light end is reached at the distance of
    // the point two thirds down the right side.
    g.setGradientFill (juce::ColourGradient (dark, 0.0f, 0.0f, light, w, h * 2.0f / 3.0f, true));
    g.drawRect (juce::Rectangle<float> (0.5f, 0.5f, w - 1.0f, h - 1.0f), 1.0f);
}

} // namespace tarnwick
