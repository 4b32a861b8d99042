/*
 * Draws widgets, graphs and panels into images and checks their pixels, either at chosen points or
 * against a second picture made in a plainer way. Tests that need the theme's colours begin with a
 * SheetRig, which makes its StyleSheet the default look and feel for the components created after
 * it. The fast painters are compared with what juce::Graphics or juce::Image gives for the same
 * job, within a stated number of levels per colour.
 */
#include "ui/graphs/GraphPainters.h"
#include "ui/style/PanelPainters.h"
#include "ui/style/StyleSheet.h"

#include "WidgetRig.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::differingPixels;
using tarnwick::testing::largestColourDifference;
using tarnwick::testing::snapshot;

namespace
{

/** A style sheet that widgets made here draw with. */
struct SheetRig
{
    // The sheet member is already built when this body runs, and still exists when the
    // destructor's body clears the default. Make the rig before the widgets, so that they are
    // destroyed before the sheet they draw with.
    SheetRig() { juce::LookAndFeel::setDefaultLookAndFeel (&sheet); }
    ~SheetRig() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    StyleSheet sheet;
};

// The size is the same for each label, so two pictures can be compared pixel by pixel. The name is
// passed on because it decides whether the text is hidden.
juce::Image drawLabel (const juce::String& name, const juce::String& text)
{
    juce::Label label (name, text);
    label.setSize (160, 24);
    return snapshot (label);
}

// Calls the background painter directly, so the button's text is not in the picture and only the
// toggle state, colours and properties can change it.
juce::Image drawButton (juce::TextButton& button)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    StyleSheet::paintButtonBackground (g, button, false, false, button.getToggleState());
    return image;
}

} // namespace

TEST (WidgetDrawing, PasswordFieldsHideEveryTextButTheirHints)
{
    SheetRig rig;

    struct Case
    {
        const char* name;
        const char* text;
        const char* shown;
    };

    // Names that begin with "password" in either case hide their text with one star per character:
    // the 11 characters of "mypassword1" give 11 stars. The exact texts "password" and "password
    // (confirm)" are hints and stay readable, while "Password" with a capital counts as typed text
    // and gives eight stars.
    for (const auto& c : { Case { "password", "abc", "***" }, Case { "Password confirm", "mypassword1", "***********" },
                           Case { "password", "password", "password" },
                           Case { "password2", "password (confirm)", "password (confirm)" },
                           Case { "password", "Password", "********" }, Case { "user", "mypassword1", "mypassword1" } })
    {
        juce::Label label (c.name, c.text);
        EXPECT_EQ (StyleSheet::getShownLabelText (label), c.shown) << c.name << " / " << c.text;
    }

    EXPECT_EQ (differingPixels (drawLabel ("password", "mypassword1"), drawLabel ("plain", "***********")), 0);
    // The counterpart of the check above: under a plain name the same two texts do differ, so a
    // result of zero there means that the text was really replaced.
    EXPECT_GT (differingPixels (drawLabel ("plain", "mypassword1"), drawLabel ("plain", "***********")), 0);
}

TEST (WidgetDrawing, ButtonBackgroundsFollowTheirProperties)
{
    SheetRig rig;
    juce::TextButton button;
    button.setSize (60, 30);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::black);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::red);

    const auto off = drawButton (button);
    button.getProperties().set ("alwaysOn", false); // counts by its presence
    const auto alwaysOn = drawButton (button);
    // The property goes before the toggle state is set, so that each of the two pictures has a
    // single cause for looking switched on.
    button.getProperties().remove ("alwaysOn");
    button.setToggleState (true, juce::dontSendNotification);
    const auto on = drawButton (button);

    EXPECT_EQ (differingPixels (alwaysOn, on), 0);
    EXPECT_GT (differingPixels (off, on), 0);

    // Opaque red is drawn at alpha 0.45 at the top, fading out downwards.
    const auto top = on.getPixelAt (30, 2);
    // At y = 2 of 30 the expected alpha is 0.45 * (1 - 2/30) = 0.42. At y = 27 the same fade
    // leaves 0.045, well under the limit of 0.1.
    EXPECT_NEAR (top.getFloatAlpha(), 0.45f * (1.0f - 2.0f / 30.0f), 0.03f);
    EXPECT_LT (on.getPixelAt (30, 27).getFloatAlpha(), 0.1f);

    // Rounded unless "square" is true.
    EXPECT_EQ (on.getPixelAt (1, 1).getAlpha(), 0);
    // Unlike "alwaysOn", this property is read by its value: present but false, it still leaves
    // the corner pixel empty.
    button.getProperties().set ("square", false);
    EXPECT_EQ (drawButton (button).getPixelAt (1, 1).getAlpha(), 0);
    button.getProperties().set ("square", true);
    EXPECT_GT (drawButton (button).getPixelAt (1, 1).getAlpha(), 0);
}

TEST (WidgetDrawing, ABipolarSliderFillsFromTheCentre)
{
    SheetRig rig;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setRange (-1.0, 1.0);
    slider.setSize (200, 20);
    slider.setColour (juce::Slider::backgroundColourId, juce::Colours::black);
    slider.setColour (juce::Slider::trackColourId, juce::Colours::white);

    // Over 200 px the value -0.5 lies near x = 50 and the centre at x = 100. So x = 80 is inside
    // the fill, 30 is left of the value and 150 is right of the centre.
    slider.setValue (-0.5);
    auto image = snapshot (slider);
    EXPECT_EQ (image.getPixelAt (80, 6), juce::Colours::white) << "between the value and the centre";
    EXPECT_EQ (image.getPixelAt (30, 6), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (150, 6), juce::Colours::black);

    // At zero the value and the centre coincide, so the stretch that was filled before must lose
    // its track colour.
    slider.setValue (0.0);
    image = snapshot (slider);
    EXPECT_NE (image.getPixelAt (80, 6), juce::Colours::white);
}

TEST (WidgetDrawing, RotarySlidersNeverShowATextBox)
{
    SheetRig rig;
    // The slider is made with a box below it, so the final check fails unless the style sheet
    // takes that box away.
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    slider.setSize (60, 60);
    snapshot (slider);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
}

TEST (GraphPainters, CurveGraphFitsTheRangeAndShadesTheFirstSubPath)
{
    SheetRig rig;
    juce::Component c;
    c.setSize (120, 60);
    juce::Image image (juce::Image::ARGB, 120, 60, true);
    juce::Graphics g (image);

    juce::Path curve;
    curve.startNewSubPath (0.0f, 0.0f);
    curve.lineTo (10.0f, -0.5f);

    // This call has to come first: the later ones draw into the same image, and the check that
    // nothing was painted needs it still empty.
    c.setSize (19, 60);
    EXPECT_TRUE (paintCurveGraph (g, c, curve, { -1.0f, 1.0f }, 0.0f, 0.0f).isIdentity());
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0) << "too narrow: not even the background";

    // Both points have x = 3, so the curve has no width, and stretching it across the component
    // would divide by zero. The identity is the expected answer.
    juce::Path flat;
    flat.startNewSubPath (3.0f, 0.0f);
    flat.lineTo (3.0f, 1.0f);
    c.setSize (120, 60);
    EXPECT_TRUE (paintCurveGraph (g, c, flat, { -1.0f, 1.0f }, 0.0f, 0.0f).isIdentity());

    // The range -1..1 spans the whole height, whatever the curve's own extent.
    const auto t = paintCurveGraph (g, c, curve, { -1.0f, 1.0f }, 0.0f, 5.0f);
    // The point (0, 1) is the curve's left end at the upper limit of the range. With a last
    // argument of 5 it lands at x = 5 and y = 60 - 10 = 50. The curve itself only covers y from
    // -0.5 to 0, so a fit to its own extent would give another y.
    float x = 0.0f, y = 1.0f;
    t.transformPoint (x, y);
    EXPECT_NEAR (y, 60.0f - 10.0f, 0.01f);
    EXPECT_NEAR (x, 5.0f, 0.01f);

    // The first part runs at height 1 from x = 0 to 10, the second at height 5 from x = 20 to 30.
    // Closed down to the base line at 0, the first holds (5, 0.5). The point (25, 2) lies under
    // the second and must stay outside, although the bounds still reach x = 30.
    juce::Path twoParts;
    twoParts.startNewSubPath (0.0f, 1.0f);
    twoParts.lineTo (10.0f, 1.0f);
    twoParts.startNewSubPath (20.0f, 5.0f);
    twoParts.lineTo (30.0f, 5.0f);
    const auto area = makeCurveAreaPath (twoParts, 0.0f);
    EXPECT_FALSE (area.contains (25.0f, 2.0f));
    EXPECT_TRUE (area.contains (5.0f, 0.5f));
    EXPECT_FLOAT_EQ (area.getBounds().getRight(), 30.0f);
}

TEST (GraphPainters, EdgeLightingCoversASmallComponent)
{
    SheetRig rig;
    juce::Component c;
    c.setBounds (1700, 600, 3, 3); // right of the display's centre: a lit rim
    c.addToDesktop (0);
    juce::Image image (juce::Image::ARGB, 3, 3, true);
    {
        // The inner scope ends the drawing before the pixels are read.
        juce::Graphics g (image);
        paintEdgeLighting (g, c);
    }

    // In a 3 by 3 component only the middle pixel is off the edge, and it has to be lit as well.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_GT (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;

    c.removeFromDesktop();
}

TEST (PanelPainters, TheKeptSheenLooksLikeTheSheenAfterEveryChange)
{
    SheetRig rig;
    juce::Component c;
    float scale = 1.0f;

    // Draws the sheen twice on the same grey, once as a plain gradient fill and once through
    // drawSheen, and gives the largest difference. It refers to the component and the scale, so
    // each call uses their current values.
    const auto largestDifference = [&c, &scale]
    {
        const auto draw = [&c, &scale] (auto&& painter)
        {
            juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                               juce::roundToInt ((float) c.getHeight() * scale), true);
            juce::Graphics g (image);
            // The image is sized in physical pixels while the painters work in the component's own
            // units: 120 by 300 at a scale of 2 becomes an image of 240 by 600.
            g.addTransform (juce::AffineTransform::scale (scale));
            g.fillAll (juce::Colours::darkgrey);
            painter (g);
            return image;
        };

        const auto direct = draw (
            [&c] (juce::Graphics& g)
            {
                g.setGradientFill (makeSheenGradient (c));
                g.fillAll();
            });
        return largestColourDifference (direct, draw ([&c] (juce::Graphics& g) { drawSheen (g, c); }));
    };

    // The steps share one component and change one thing at a time, so anything that drawSheen
    // keeps from the step before and fails to renew shows up as a difference.
    c.setBounds (0, 0, 300, 120);
    EXPECT_LE (largestDifference(), 1);
    c.setBounds (0, 0, 120, 300);
    EXPECT_LE (largestDifference(), 1) << "resized";
    c.setBounds (900, 400, 120, 300);
    EXPECT_LE (largestDifference(), 1) << "moved under the light";
    c.setColour (StyleSheet::shade2ColourId, juce::Colours::orange);
    EXPECT_LE (largestDifference(), 1) << "tinted";
    scale = 2.0f;
    EXPECT_LE (largestDifference(), 1) << "on a display of twice the density";
}

TEST (PanelPainters, APixelCopyMatchesItsSourceAndKeepsItsStorageWhileTheSizeStays)
{
    juce::Image source (juce::Image::ARGB, 40, 30, true);
    juce::Graphics (source).fillEllipse (5.0f, 5.0f, 20.0f, 12.0f);

    juce::Image copy;
    // The target starts as a null image, so this first call also has to give it storage.
    copyPixelsInto (source, copy);
    EXPECT_EQ (differingPixels (copy, source), 0);
    // Assigning one juce::Image to another would share the pixels. Different pixel data shows that
    // this is a real copy.
    EXPECT_NE (copy.getPixelData(), source.getPixelData());

    // The next frame's picture lands in the same storage, and later drawing on the source leaves it alone.
    const auto* storage = copy.getPixelData().get();
    // Changes the source, so that the second copy has something new to bring over.
    source.multiplyAllAlphas (0.5f);
    copyPixelsInto (source, copy);
    EXPECT_EQ (copy.getPixelData().get(), storage);
    EXPECT_EQ (differingPixels (copy, source), 0);
    juce::Graphics (source).fillAll (juce::Colours::red);
    EXPECT_GT (differingPixels (copy, source), 0);

    // A new size or format takes new storage.
    for (const auto& other :
         { juce::Image (juce::Image::ARGB, 41, 30, true), juce::Image (juce::Image::RGB, 40, 30, true) })
    {
        copyPixelsInto (other, copy);
        EXPECT_EQ (copy.getBounds(), other.getBounds());
        EXPECT_EQ (copy.getFormat(), other.getFormat());
        EXPECT_EQ (differingPixels (copy, other), 0);
    }
}

TEST (PanelPainters, AFeedbackPictureIsDrawnAsAContextDrawsIt)
{
    // A picture of soft, partly transparent blobs over a dark one, as the scopes keep them.
    juce::Image source (juce::Image::ARGB, 120, 90, true), below (juce::Image::ARGB, 120, 90, true);
    // The fixed seed gives the same blobs on each run, so a failure can be repeated.
    juce::Random random (3);

    for (int i = 0; i < 40; ++i)
    {
        juce::Graphics g (source);
        g.setColour (juce::Colour ((juce::uint32) random.nextInt()).withAlpha (random.nextFloat()));
        g.fillEllipse (random.nextFloat() * 120.0f, random.nextFloat() * 90.0f, 25.0f, 15.0f);
    }

    juce::Graphics (below).fillAll (juce::Colour (0x80203040));
    // Both transforms turn about the middle of the picture, (60, 45). The first enlarges it by 8
    // percent; the second shrinks it to 90 percent, which leaves a border where the target must
    // stay as it was.
    const auto turned = juce::AffineTransform::rotation (0.05f, 60.0f, 45.0f)
                            .followedBy (juce::AffineTransform::scale (1.08f, 1.08f, 60.0f, 45.0f));
    const auto shrunk = juce::AffineTransform::rotation (-0.03f, 60.0f, 45.0f)
                            .followedBy (juce::AffineTransform::scale (0.9f, 0.9f, 60.0f, 45.0f));

    for (const auto& [transform, opacity] : { std::pair { turned, 1.0f }, { shrunk, 1.0f }, { turned, 0.7f } })
    {
        // Real copies are needed, as plain juce::Image copies would share pixels and both drawings
        // would land in one picture.
        auto byContext = below.createCopy(), drawn = below.createCopy();
        {
            juce::Graphics g (byContext);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.setOpacity (opacity);
            g.drawImageTransformed (source, transform);
        }
        drawFeedbackImage (drawn, source, transform, opacity);

        // Away from the transformed picture's edge every colour is within a few levels of the context's, with no
        // leaning either way that a feedback loop would pile up; beyond the edge the target is untouched.
        const auto inverse = transform.inverted();
        int largest = 0, compared = 0;
        double leaning = 0.0;

        for (int y = 0; y < 90; ++y)
        {
            for (int x = 0; x < 120; ++x)
            {
                // Takes the middle of the target pixel back into the source picture, to tell
                // whether the pixel lies inside the drawn picture, outside it or near its edge.
                auto p = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f).transformedBy (inverse);
                const auto a = drawn.getPixelAt (x, y), b = byContext.getPixelAt (x, y);

                // More than 1 px outside the source, the target must be unchanged; more than 1.5
                // px inside, the colours are compared. The strip between is left out, because
                // there the two ways may blend the edge differently.
                if (p.x < -1.0f || p.y < -1.0f || p.x > 121.0f || p.y > 91.0f)
                {
                    EXPECT_EQ (a, below.getPixelAt (x, y)) << x << ", " << y;
                }
                else if (p.x > 1.5f && p.y > 1.5f && p.x < 118.5f && p.y < 88.5f)
                {
                    ++compared;

                    for (auto [u, v] : { std::pair { a.getRed(), b.getRed() },
                                         { a.getGreen(), b.getGreen() },
                                         { a.getBlue(), b.getBlue() },
                                         { a.getAlpha(), b.getAlpha() } })
                    {
                        largest = juce::jmax (largest, std::abs ((int) u - (int) v));
                        // The differences keep their signs, so errors that fall both ways cancel
                        // and only a steady shift towards lighter or darker adds up.
                        leaning += (double) ((int) u - (int) v);
                    }
                }
            }
        }

        // Guards against an empty comparison: of the 10800 pixels, more than 5000 must have been
        // inside.
        EXPECT_GT (compared, 5000);
        EXPECT_LE (largest, 4);
        // Four channels are summed per pixel, so this is the mean shift per channel, which must
        // stay under a tenth of a level.
        EXPECT_LT (std::abs (leaning) / (4.0 * compared), 0.1);
    }
}

TEST (PanelPainters, AVerticalGradientOverAColourFilledRowByRowLooksLikeBothFills)
{
    // A band that fades in and out beyond the area's ends, over a colour on a picture below. Over an opaque
    // colour every pixel is the renderer's own; over a see-through one the row's colour is rounded once more.
    juce::ColourGradient glow (juce::Colours::transparentBlack, 0.0f, 30.0f, juce::Colour (0x40ff0000), 0.0f, 170.0f,
                               false);
    glow.addColour (0.5, juce::Colour (0xa8ffd080));
    // At 0.5 and 0.55 of 140 px these two colours sit at y = 100 and y = 107, a steep change
    // within seven rows.
    glow.addColour (0.55, juce::Colour (0x6000ff40));
    const juce::Rectangle<int> area (10, 20, 90, 140);

    for (const auto& [colour, largest] :
         { std::pair { juce::Colour (0xff182030), 0 }, { juce::Colour (0xd0182030), 2 } })
        for (const float scale : { 1.0f, 2.0f })
        {
            const auto draw = [scale] (auto&& painter)
            {
                juce::Image image (juce::Image::ARGB, juce::roundToInt (120 * scale), juce::roundToInt (180 * scale),
                                   true);
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                // The ground changes from left to right, so under a see-through colour the pixels
                // of one row differ, and a row cannot be filled with one finished colour.
                g.setGradientFill ({ juce::Colours::white, 0.0f, 0.0f, juce::Colours::navy, 120.0f, 0.0f, false });
                g.fillAll();
                painter (g);
                return image;
            };

            const auto direct = draw (
                [&] (juce::Graphics& g)
                {
                    g.setColour (colour);
                    g.fillRect (area);
                    g.setGradientFill (glow);
                    g.fillRect (area);
                });
            const auto rows = draw ([&] (juce::Graphics& g) { fillWithVerticalGradientOver (g, area, colour, glow); });
            EXPECT_LE (largestColourDifference (direct, rows), largest)
                << colour.toString() << " at a scale of " << scale;
        }
}

TEST (PanelPainters, FadingAPictureGivesJucesOwnPixels)
{
    // Random premultiplied pixels, a part of the picture on its own, and every strength the trails use.
    juce::Image picture (juce::Image::ARGB, 67, 41, true);
    juce::Random random (11);
    {
        juce::Image::BitmapData data (picture, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < data.height; ++y)
            for (int x = 0; x < data.width; ++x)
            {
                const auto alpha = (juce::uint8) random.nextInt (256);
                // A premultiplied channel may not exceed its alpha. The upper bound of nextInt is
                // exclusive, so an alpha of 100 gives parts from 0 to 100, and an alpha of 0 gives
                // only 0.
                const auto part = [&random, alpha] { return (juce::uint8) random.nextInt (alpha + 1); };
                reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y))
                    ->setARGB (alpha, part(), part(), part());
            }
    }

    // Compares the stored 32-bit pixels. getPixelAt would first undo the premultiplication, and
    // its rounding could hide or distort a difference of one level.
    const auto rawPixelsDiffer = [] (const juce::Image& a, const juce::Image& b)
    {
        const juce::Image::BitmapData p (a, juce::Image::BitmapData::readOnly),
            q (b, juce::Image::BitmapData::readOnly);
        int count = 0;

        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                count += *reinterpret_cast<const juce::uint32*> (p.getPixelPointer (x, y))
                         != *reinterpret_cast<const juce::uint32*> (q.getPixelPointer (x, y));

        return count;
    };

    for (const float amount : { 0.0f, 0.3f, 0.5f, 0.7f, 0.9f, 0.995f, 1.0f })
    {
        auto byJuce = picture.createCopy(), faded = picture.createCopy();
        byJuce.multiplyAllAlphas (amount);
        multiplyAlphas (faded, amount);
        EXPECT_EQ (rawPixelsDiffer (faded, byJuce), 0) << "at " << amount;
    }

    // Beyond the range, its ends.
    for (const auto& [amount, end] : { std::pair { -0.5f, 0.0f }, { 1.5f, 1.0f } })
    {
        // The loop above has already tied the results at 0 and 1 to JUCE's, so comparing with
        // multiplyAlphas itself at the end is enough.
        auto beyond = picture.createCopy(), atTheEnd = picture.createCopy();
        multiplyAlphas (beyond, amount);
        multiplyAlphas (atTheEnd, end);
        EXPECT_EQ (rawPixelsDiffer (beyond, atTheEnd), 0) << "at " << amount;
    }

    // A part shares the picture's rows: only its own pixels change.
    auto whole = picture.createCopy(), byJuce = picture.createCopy();
    // The part is 30 px wide, but its rows lie 67 px apart in memory. Comparing the whole pictures
    // also catches writes that run past the part.
    auto part = whole.getClippedImage ({ 5, 7, 30, 20 });
    multiplyAlphas (part, 0.5f);
    // The clipped image is a temporary, yet its changes stay, because it works on the pixels of
    // byJuce.
    byJuce.getClippedImage ({ 5, 7, 30, 20 }).multiplyAllAlphas (0.5f);
    EXPECT_EQ (rawPixelsDiffer (whole, byJuce), 0);
}

TEST (PanelPainters, EmptyTitlesDrawOnlyTheirPlates)
{
    SheetRig rig;
    juce::Component c;
    c.setSize (100, 30);

    const auto draw = [&c] (bool titled, const juce::String& title)
    {
        juce::Image image (juce::Image::ARGB, 100, 30, true);
        juce::Graphics g (image);

        if (titled)
            drawTitledPanel (g, c, title, { 0.0f, 0.0f, 100.0f, 20.0f });
        else
            drawGroupPanel (g, c, title, { 0.0f, 0.0f, 100.0f, 20.0f });

        return image;
    };

    // An empty title must differ from a written one, which shows that the text is drawn and not
    // just the plate.
    EXPECT_GT (differingPixels (draw (true, ""), draw (true, "Response")), 0);
    EXPECT_EQ (differingPixels (draw (true, "Response"), draw (true, "RESPONSE")), 0) << "always upper case";
    EXPECT_GT (differingPixels (draw (false, ""), draw (false, "Group")), 0);

    // A plate narrower than 20 px is still filled; its title box is empty.
    juce::Image narrow (juce::Image::ARGB, 30, 30, true);
    juce::Graphics g (narrow);
    drawGroupPanel (g, c, "Wide title", { 0.0f, 0.0f, 15.0f, 20.0f });
    // The point (7, 10) is the middle of the plate of 15 by 20.
    EXPECT_GT (narrow.getPixelAt (7, 10).getAlpha(), 0);
}

namespace
{

/** A piece of panel in the palette's background, holding one widget. */
struct Ground final : juce::Component
{
    // The widget is only referred to and must outlive this panel. When the panel is destroyed it
    // lets go of its child without deleting it.
    explicit Ground (juce::Component& widget)
    {
        addAndMakeVisible (widget);
        widget.setBounds (0, 0, 90, 30);
        setSize (90, 30);
    }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (StyleSheet::backgroundColourId)); }
};

/** The largest brightness step that the text makes against the same widget drawn without it. */
float textContrast (juce::Component& withText, juce::Component& withoutText)
{
    Ground a (withText), b (withoutText);
    const auto shown = snapshot (a);
    const auto blank = snapshot (b);
    float largest = 0.0f;

    // Takes the single strongest step rather than a mean, as thin letters cover few pixels and
    // would vanish in an average.
    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
            largest = juce::jmax (
                largest, std::abs (shown.getPixelAt (x, y).getBrightness() - blank.getPixelAt (x, y).getBrightness()));

    return largest;
}

} // namespace

TEST (WidgetDrawing, TextButtonsStayReadableOnOrOffOnDarkAndLightPalettes)
{
    SheetRig rig;

    for (auto base : { getDefaultBaseColour(), juce::Colour (0xff7a3d2a), juce::Colour (0xffd9cbb0),
                       juce::Colour (0xfff2ecdf), juce::Colours::white })
    {
        // The base colour is set before the buttons are made, so that they and the ground behind
        // them take their colours from the new palette.
        rig.sheet.setBaseColour (base);
        const auto palette = base.toDisplayString (false);

        for (bool on : { false, true })
        {
            // The two buttons differ only in their text. With the same toggle state their
            // backgrounds cancel out, and what remains is the mark of the letters.
            juce::TextButton text ("learn"), blank;
            text.setToggleState (on, juce::dontSendNotification);
            blank.setToggleState (on, juce::dontSendNotification);
            EXPECT_GT (textContrast (text, blank), 0.12f) << (on ? "on, " : "off, ") << palette;
        }
    }
}
