/*
 * Overlays a plug-in's state on the parent component. A 100 ms timer reads the plug-in, sets the
 * visibility, repaints and advances the dots; paint then takes its text from getMessage and draws
 * the box, with a bar when there is progress. The weak reference turns null once the plug-in is
 * deleted, so the methods that read it test it first.
 */
#include "ui/editor/shell/NotificationScreen.h"

#include "core/processor/InternalPlugin.h"
#include "core/service/API_Adaptor.h"
#include "ui/style/PanelPainters.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{

NotificationScreen::NotificationScreen (InternalPlugin* pluginToWatch) : plugin (pluginToWatch)
{
    startTimer (100);
    toBehind (nullptr);
    toFront (false);
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (false, false);
    setSize (10, 10);
}

bool NotificationScreen::isDownloading() const
{
    return plugin != nullptr && plugin->getWebClient().isDownloading();
}

void NotificationScreen::timerCallback()
{
    if (plugin == nullptr)
        return;

    // The timer runs whether or not the component is visible, so a hidden overlay can bring itself
    // back.
    setVisible (plugin->isLoading() || isDownloading() || plugin->statusText.isNotEmpty());
    repaint();
    dots = (dots + 1) % 4;
}

juce::String NotificationScreen::getMessage() const
{
    // The order of the tests is the priority: a download silences everything, an upload is
    // announced even during loading, and loading hides a save or a status text.
    if (plugin == nullptr || isDownloading())
        return {};

    // dots runs from 0 to 3, so each side gets one to four dots.
    const auto frame = juce::String::repeatedString (".", dots + 1);

    if (plugin->uploading)
        return frame + " Uploading " + frame;

    if (plugin->isLoading())
        return {};

    if (plugin->isSaving())
        return frame + " Saving " + frame;

    if (plugin->statusText.isNotEmpty())
        return frame + " " + plugin->statusText + " " + frame;

    return {};
}

void NotificationScreen::paint (juce::Graphics& g)
{
    if (plugin == nullptr)
        return;

    updateShiftedColours();

    // While the plug-in loads or downloads the overlay is up but draws nothing; only a status, a save or an
    // upload gets the box.
    const auto message = getMessage();

    if (message.isEmpty())
        return;

    const int w = getWidth(), h = getHeight();
    const int bw = juce::jmin (210, w / 2), bh = juce::jmin (90, h / 2);
    const float progress = plugin->statusProgress;

    g.fillAll (findColour (StyleSheet::backgroundColourId).withAlpha (0.5f));
    paintRaisedPanel (g, juce::Rectangle<int> (w / 2 - bw / 2, h / 2 - bh / 2, bw, bh).toFloat(),
                      findColour (StyleSheet::shade1ColourId));

    const int textY = h / 2 - 10 - (! juce::exactlyEqual (progress, 0.0f) ? 15 : 0);
    g.setColour (findColour (StyleSheet::textColourId));
    g.drawText (message, w / 2 - bw / 2, textY, bw, 20, juce::Justification::centred, true);

    if (! juce::exactlyEqual (progress, 0.0f))
    {
        g.setColour (findColour (StyleSheet::textColourId)
                         .interpolatedWith (findColour (StyleSheet::highlightColourId), progress / 100.0f));
        g.drawRect (
            juce::Rectangle<float> ((float) (w / 2 - bw / 2 + 10), (float) (h / 2 + 13), (float) (bw - 20), 20.0f),
            2.0f);
        // The progress is a percentage: in a box 210 wide, 50 fills 0.5 * (210 - 28) = 91 pixels,
        // inset 4 from the frame.
        g.fillRect (juce::Rectangle<float> ((float) (w / 2 - bw / 2 + 14), (float) (h / 2 + 17),
                                            progress / 100.0f * (float) (bw - 28), 12.0f));
    }
}

void NotificationScreen::resized()
{
    // setSize leads back into resized, but an unchanged size triggers no further call, so this
    // settles at the parent's size.
    if (auto* parent = getParentComponent())
        setSize (parent->getWidth(), parent->getHeight());
}

} // namespace tarnwick
