/*
 * Shows one picture, taken from a file or a web address, under an optional border and highlight.
 * `setImageSource` loads a local file at once or starts a download; `adaptor` reports back through
 * `changeListenerCallback`, which loads the file if it is still the awaited one. `image` holds the
 * full picture and `displayImage` a copy scaled to the box, so a change of `image` must be
 * followed by `resized()` before painting. While a download runs, a timer keeps repainting the
 * loading mark.
 */
#include "ui/style/ImageBox.h"

#include "core/platform/Folders.h"
#include "core/platform/SafePath.h"
#include "core/shared/MySharedData.h"
#include "core/shared/ProgramConstants.h"
#include "ui/style/PanelPainters.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{
namespace
{
constexpr int loadingRepaintMs = 100;
constexpr int animationMs = 2000;

bool isWebAddress (const juce::String& text)
{
    return text.startsWithIgnoreCase ("http://") || text.startsWithIgnoreCase ("https://");
}

bool isPicture (const juce::File& file)
{
    for (const auto& extension : imageFileExtensions)
        if (file.getFileExtension().equalsIgnoreCase (extension))
            return true;

    return false;
}
} // namespace

ImageBox::ImageBox() : sharedData (getSharedData())
{
    setInterceptsMouseClicks (false, false);
    adaptor.addChangeListener (this);
}

ImageBox::~ImageBox()
{
    adaptor.removeChangeListener (this);
    animator.cancelAllAnimations (false);
}

void ImageBox::setImageSource (const juce::String& newSource)
{
    // Setting the current source again does nothing, so it does not retry a load that failed.
    if (newSource == source)
        return;

    source = newSource;
    // With this cleared, a download still running for the former source no longer matches in
    // `changeListenerCallback`.
    awaitedFile = {};

    // This comes before `image` changes because the animator works on a snapshot, which has to
    // show the old picture.
    if (animateChanges)
        animateOut();

    if (newSource.isEmpty())
    {
        image = {};
    }
    else if (isWebAddress (newSource))
    {
        const juce::URL url (newSource);
        const auto local = getLocalFileForURL (url, false);

        if (local.isEmpty())
            image = {}; // its copy would lie outside the download folders
        else if (juce::File (local).existsAsFile())
            image = juce::ImageFileFormat::loadFrom (juce::File (local));
        else
        {
            // Set before the download starts, so that the reply can be matched as soon as it
            // arrives.
            awaitedFile = local;
            image = {};
            adaptor.downloadMediaUrl (newSource);
            startTimer (loadingRepaintMs);
        }
    }
    else if (juce::File::isAbsolutePath (newSource) && liesInsideContentFolders (juce::File (newSource)))
    {
        // A source comes from a reply or a preset: only a file of the content folders is shown.
        image = juce::ImageFileFormat::loadFrom (juce::File (newSource));
    }
    else
    {
        image = {};
    }

    resized();
    repaint();
}

void ImageBox::setImageFile (const juce::File& file)
{
    // The path becomes the source, so a later `setImageSource` with the same path returns at once.
    source = file.getFullPathName();
    awaitedFile = {};
    image = juce::ImageFileFormat::loadFrom (file);
    resized();
    repaint();
}

void ImageBox::animateOut()
{
    const auto bounds = getBounds();
    // Adds a tenth of the size on each side: a box of 200 by 100 grows to 240 by 120 while it
    // fades out.
    const auto grown = bounds.expanded (bounds.getWidth() / 10, bounds.getHeight() / 10);
    animator.animateComponent (this, grown, 0.0f, animationMs, true, 0.0, 1.0);
}

void ImageBox::changeListenerCallback (juce::ChangeBroadcaster* broadcaster)
{
    if (broadcaster == &adaptor)
    {
        if (adaptor.getNumResponses() > 9)
            adaptor.purgeStaleResponses();

        for (const auto& response : adaptor.copyResponses())
        {
            if (! response.url.toString (false).startsWith ("file"))
                continue;

            const juce::File file (response.text);

            if (! isPicture (file))
                continue;

            // An earlier source's download that finishes late is dropped unshown.
            if (awaitedFile.isNotEmpty() && file == juce::File (awaitedFile))
            {
                image = juce::ImageFileFormat::loadFrom (file);
                awaitedFile = {};
            }

            // Pictures are removed whether or not they were awaited. Other responses stay in the
            // adaptor, because the loop has moved on before this line.
            adaptor.removeResponse (response);
        }
    }

    resized();
    repaint();
}

void ImageBox::resized()
{
    if (image.isValid() && getWidth() > 0 && getHeight() > 0)
    {
        // The smaller side of the picture meets the smaller side of the box.
        const auto scale =
            (float) juce::jmin (getHeight(), getWidth()) / (float) juce::jmin (image.getHeight(), image.getWidth());
        // For a 400 by 200 picture in a 300 by 100 box, the scale is 100 / 200 = 0.5 and the copy
        // is 200 by 100. The casts drop fractions.
        displayImage =
            image.rescaled ((int) ((float) image.getWidth() * scale), (int) ((float) image.getHeight() * scale),
                            juce::Graphics::mediumResamplingQuality);
    }
    else if (displayImage.isValid())
    {
        displayImage = {};
    }
}

bool ImageBox::isLoading() const
{
    return adaptor.isThreadRunning() || adaptor.isDownloading();
}

void ImageBox::timerCallback()
{
    repaint();

    // The repaint above also runs on the last tick, which clears the loading mark.
    if (! isLoading())
        stopTimer();
}

void ImageBox::paint (juce::Graphics& g)
{
    g.fillAll (findColour (StyleSheet::shade1ColourId));

    if (displayImage.isValid())
    {
        const auto area = getLocalBounds().toFloat();

        // Tiling uses the scaled `displayImage`. The other two modes scale the full `image` while
        // painting and need `displayImage` just as the sign that there is a picture.
        switch (displayMode)
        {
            case tiled:
                g.setTiledImageFill (displayImage, (int) tileOffset, 0, 1.0f);
                g.fillAll();
                break;

            case fill: g.drawImage (image, area, juce::RectanglePlacement::fillDestination); break;
            case stretched: g.drawImage (image, area, juce::RectanglePlacement::stretchToFit); break;
            default: break;
        }
    }
    else if (isLoading())
    {
        paintLoadingMark (g);
    }

    if (drawBorder && getWidth() >= 8 && getHeight() >= 8)
        paintBorder (g);

    if (drawHighlight)
        paintHighlight (g);

    drawSheen (g, *this);
}

void ImageBox::paintLoadingMark (juce::Graphics& g)
{
    // ".." and one more dot for each full third of the current second.
    const int dots = (int) (juce::Time::getCurrentTime().getMilliseconds() / 334);
    const auto colour = findColour (StyleSheet::textColourId);
    // For 0, 1 and 2 extra dots the factor is 0.7, about 0.77 and about 0.83, so the text
    // brightens with each dot.
    g.setColour (colour.withBrightness (colour.getBrightness() * (0.7f + 0.2f * (float) dots / 3.0f)));
    g.setFont (juce::FontOptions (20.0f));
    g.drawText (".." + juce::String::repeatedString (".", dots), 0, 0, getWidth(), 2 * getHeight() / 3,
                juce::Justification::centred, true);
}

void ImageBox::paintBorder (juce::Graphics& g)
{
    const auto base = findColour (StyleSheet::backgroundColourId);
    auto a = base.withBrightness (base.getBrightness() * 0.5f);
    auto b = base.withRotatedHue ((float) getWidth() / 15000.0f);

    if (isMouseOverOrDragging (true))
    {
        a = a.withBrightness (a.getBrightness() * 1.2f);
        b = b.withBrightness (b.getBrightness() * 1.25f);
    }

    // Hover and focus multiply: with both, `a` ends at 0.5 * 1.2 * 1.4 = 0.84 of the base
    // brightness.
    if (hasKeyboardFocus (true))
    {
        b = b.withBrightness (b.getBrightness() * 1.5f);
        a = a.withBrightness (a.getBrightness() * 1.4f);
    }

    g.setGradientFill (
        juce::ColourGradient (a, 0.0f, 0.0f, b, (float) getWidth(), 2.0f * (float) getHeight() / 3.0f, true));
    g.drawRect (juce::Rectangle<float> (0.5f, 0.5f, (float) getWidth() - 1.0f, (float) getHeight() - 1.0f), 1.0f);
}

void ImageBox::paintHighlight (juce::Graphics& g)
{
    // A very dark tone of the hue opposite the text colour. The radial gradient takes it from a
    // quarter opacity in the centre to its full strength further out, so the edges darken most.
    const auto c = findColour (StyleSheet::textColourId).withRotatedHue (0.5f).withBrightness (0.1f);
    const auto centre = getLocalBounds().toFloat().getCentre();
    g.setGradientFill (juce::ColourGradient (c.withAlpha (0.25f), centre.x, centre.y, c,
                                             7.0f * (float) getWidth() / 8.0f, 7.0f * (float) getHeight() / 8.0f,
                                             true));
    g.fillAll();
}

} // namespace tarnwick
