/*
 * Draws a scrolling display of levels and gain from within paint itself: each paint first lets
 * updateImage pull waiting points from the processor's queues into levels and add their columns to
 * a kept image, then stacks background, glow, image, overlay and sheen. Traces, grid lines and
 * read-outs all take their heights from yForLevel and yForGain, which is what keeps them aligned.
 * Both depend on separator, so a change to it needs a redraw request, as mouseDrag makes. The
 * separator and the info switch are read from the settings at construction and written back at
 * destruction.
 */
#include "ui/effects/HistoryGraph.h"

#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"
#include "effects/filters/TalvineAP.h"
#include "ui/style/PanelPainters.h"

#include <cmath>

namespace tarnwick
{

namespace
{
// The constructor reads under these two keys and the destructor writes under them, so renaming one
// loses the values already stored.
const juce::Identifier infoEnabledKey { "infoEnabled" };
const juce::Identifier separatorKey { "graph_separator_prop" };
constexpr int fewestNewPoints = 10;

juce::ValueTree settingsOf (MySharedData& shared, TalvineAP& processor)
{
    // The lookup goes by the processor's name, so processors with the same name ask for the same
    // settings.
    return shared.getPluginSettings (processor.getName());
}
} // namespace

// The processor must not be null, since the initialiser list already reads its historyResolution.
HistoryGraph::HistoryGraph (TalvineAP* talvine) : processor (talvine), zoomButton (talvine->historyResolution, 50.0f)
{
    auto settings = settingsOf (*sharedData, *processor);
    // A stored value passes the same limits as a drag, so 0.9 in the settings becomes 0.7 and
    // neither band can vanish.
    separator = juce::jlimit (0.1f, 0.7f, (float) (double) settings.getProperty (separatorKey, 0.15));

    addAndMakeVisible (zoomButton);
    addAndMakeVisible (infoButton);
    infoButton.setClickingTogglesState (true);
    infoButton.setToggleState ((bool) settings.getProperty (infoEnabledKey, true), juce::dontSendNotification);
    infoButton.setColour (juce::TextButton::buttonColourId, juce::Colours::lightblue);
    infoButton.setColour (juce::TextButton::buttonOnColourId, juce::Colours::lightblue);
    infoButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    infoButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    setOpaque (true); // every paint fills the whole graph first
}

// A ValueTree is a handle to shared data, so setting properties through this local variable
// changes the stored settings. The null undo manager keeps these view options out of any undo
// history.
HistoryGraph::~HistoryGraph()
{
    auto settings = settingsOf (*sharedData, *processor);
    settings.setProperty (infoEnabledKey, infoButton.getToggleState(), nullptr);
    settings.setProperty (separatorKey, separator, nullptr);
}

float HistoryGraph::yForLevel (float dB) const
{
    const float h = (float) getHeight();
    const float top = h * separator + 10.0f;
    const float c = std::pow (juce::jlimit (0.0f, 1.0f, dB / -60.0f), 2.0f / 3.0f);
    return top + c * (h - top - 10.0f);
}

// Linear from +60 dB at 4 pixels to -60 dB at 16 pixels above the separator. With a height of 400
// and a separator of 0.15 the band is 60 high, so 0 dB lands at 24. A band under 20 pixels makes
// the span negative, and the final clamp then still keeps the result inside the band.
float HistoryGraph::yForGain (float dB) const
{
    const float band = (float) getHeight() * separator;
    const float y = (1.0f - (juce::jlimit (-60.0f, 60.0f, dB) + 60.0f) / 120.0f) * (band - 16.0f - 4.0f) + 4.0f;
    return juce::jlimit (0.0f, juce::jmax (0.0f, band), y);
}

bool HistoryGraph::isPlaying() const
{
    // A host may supply no position at all, which counts as not playing.
    const auto position = sharedData->sharedPlayHead.getPosition();
    return position.hasValue() && position->getIsPlaying();
}

//==================================================================================================
void HistoryGraph::updateImage()
{
    // Passing true includes the child buttons, so the history also stands still while the pointer
    // is on the zoom or info button.
    const bool paused = isMouseOver (true) || ! isPlaying();

    // A pending redraw overrides the pause. Otherwise a dragged separator would leave the old
    // scale on screen until playback resumed.
    if (paused && ! levels.isRedrawDue())
        return;

    // Fewer than ten new input points stay in the queue until a later paint, unless the image has
    // to be redrawn anyway.
    if (processor->inputHistoryQueue->getNumReady() < fewestNewPoints && ! levels.isRedrawDue())
        return;

    drawColumns (
        levels.read (*processor->inputHistoryQueue, *processor->outputHistoryQueue, *processor->gainQueue, paused));
}

void HistoryGraph::drawColumns (int n)
{
    if (n <= 0)
        return;

    const float h = (float) getHeight(), band = h * separator;
    // The lambda turns each value into a height with the scale of its own trace, and the paths
    // that come back are already in pixels.
    const auto [input, output, gain] = levels.scroll (
        n, [this, band] (ScrollingLevels::Trace t, float v)
        { return t == ScrollingLevels::gain ? juce::jlimit (0.0f, band, yForGain (v)) : yForLevel (v); });
    const auto closeDown = [this] (const juce::Path& trace) { return levels.closedDown (trace); };

    const auto shade = findColour (theme::shade1ColourId);
    const auto fill = findColour (theme::shade2ColourId);
    const auto background = findColour (theme::graphBackgroundColourId);

    // The output area's bright band follows the newest output level.
    const float newest = levels.newest (ScrollingLevels::output);
    // The limits keep the bright stop and its neighbours inside the gradient and in rising order.
    // A newest level of -30 dB gives q 0.5 and middle 0.8, with stops at 0.77, 0.8 and 0.83; over
    // the whole range middle stays between 0.72 and 0.898.
    const float q = juce::jlimit (0.1f, 0.99f, (newest + 60.0f) / 60.0f);
    const float middle = 0.2f * q + 0.7f;

    juce::Graphics g (levels.getImage());
    juce::ColourGradient inputFill (shade.withMultipliedBrightness (0.4f), 0.0f, 0.0f, background.withAlpha (0.0f),
                                    0.0f, h, false);
    g.setGradientFill (inputFill);
    g.fillPath (closeDown (input));

    juce::ColourGradient outputFill (fill.withAlpha (0.6f), 0.0f, 0.0f, background.withAlpha (0.0f), 0.0f, h, false);
    outputFill.addColour (middle - 0.03f, fill.withAlpha (0.4f));
    outputFill.addColour (middle, fill.withMultipliedBrightness (1.2f).withAlpha (0.5f));
    outputFill.addColour (middle + 0.03f, fill.withAlpha (0.3f));
    g.setGradientFill (outputFill);
    g.fillPath (closeDown (output));

    // The lines are stroked after both fills so that neither fill tints them, and the gain goes
    // last, on top.
    const juce::PathStrokeType traceStroke (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    g.setColour (shade.withMultipliedBrightness (1.2f));
    g.strokePath (input, traceStroke);
    g.setColour (fill.withBrightness (0.9f));
    g.strokePath (output, traceStroke);
    g.setColour (findColour (theme::highlightColourId));
    g.strokePath (gain, juce::PathStrokeType (0.7f));
}

//==================================================================================================
void HistoryGraph::paint (juce::Graphics& g)
{
    // The image must be brought up to date before it is drawn below, or the newest columns would
    // appear one paint late.
    updateImage();
    updateShiftedColours();
    const float h = (float) getHeight();
    const auto background = findColour (theme::graphBackgroundColourId);

    auto& node = processor->outputNode;
    const float rms = 0.5f * (node.getRMSLevel (0) + node.getRMSLevel (1));
    // Silence would make the logarithm infinite, so it is given -100 dB, which the next line turns
    // into q 0. An averaged RMS of 0.1 is -20 dB and gives q 0.667, which turns the hue further
    // and lightens the glow.
    const float levelDb = rms > 0.0f ? 20.0f * std::log10 (rms) : -100.0f;
    const float q = juce::jlimit (0.0f, 1.0f, (levelDb + 60.0f) / 60.0f);
    const auto clear = juce::Colours::transparentBlack;
    juce::ColourGradient glow (clear, 0.0f, h * separator, clear, 0.0f, h, false);
    glow.addColour (0.5, findColour (theme::shade1ColourId)
                             .withBrightness (0.6f)
                             .withSaturation (0.7f)
                             .withRotatedHue (0.1f * q)
                             .withMultipliedLightness (1.0f + 0.3f * q)
                             .withAlpha (0.66f));
    // Above the gradient's start it is clear, so the gain band is the plain background.
    const int bandTop = juce::jlimit (0, getHeight(), (int) std::floor (h * separator));
    // Both fills share bandTop, so together they cover the whole component, as setOpaque promises.
    // A gap would show stale pixels.
    g.setColour (background);
    g.fillRect (0, 0, getWidth(), bandTop);
    fillWithVerticalGradientOver (g, { 0, bandTop, getWidth(), getHeight() - bandTop }, background, glow);

    g.drawImageAt (levels.getImage(), 0, 0);
    paintOverlay (g);
    drawSheen (g, *this);
}

void HistoryGraph::paintGrids (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const auto grid = findColour (theme::shade2ColourId);

    forEachHistoryGridLevel (60.0f,
                             [&] (int level, bool major)
                             {
                                 g.setColour (grid.withAlpha (major ? 0.2f : 0.1f));
                                 g.drawHorizontalLine ((int) yForLevel ((float) -level), 4.0f, w - 4.0f);
                             });

    g.setColour (findColour (theme::textColourId));
    float lastLabel = -1.0e9f;

    // A label is drawn only if it lies more than 10 pixels below the last one drawn. In a graph
    // 100 high with the separator at 0.15, 0 sits at 25, 1 and 3 at about 29 and 34 are skipped,
    // and 6 at 39 is drawn.
    for (int level : { 0, 1, 3, 6, 12, 24, 48, 60 })
        if (const float y = yForLevel ((float) -level); y - 10.0f > lastLabel + 10.0f)
        {
            g.drawText (juce::String (level), juce::Rectangle<float> (0.0f, y - 10.0f, 20.0f, 20.0f),
                        juce::Justification::centred);
            lastLabel = y - 10.0f;
        }

    for (int level : { 3, 6, 9, 12, 18, 24, 36, 48, 60 })
    {
        g.setColour (grid.withAlpha (level == 3 ? 0.2f : 0.1f));
        g.drawHorizontalLine ((int) yForGain ((float) level), 4.0f, w - 4.0f);
        g.drawHorizontalLine ((int) yForGain ((float) -level), 4.0f, w - 4.0f);
    }

    g.setColour (findColour (theme::highlightColourId).withMultipliedBrightness (1.2f));
    // The labels spread outwards from 0 dB, so each direction remembers its own last position.
    // These starting values let the first label pass the spacing test.
    float lastBelow = -1.0e9f, lastAbove = 1.0e9f;

    for (int level : { 1, 3, 6, 12, 24, 48, 60 })
    {
        if (const float y = yForGain ((float) -level); y > lastBelow + 10.0f)
        {
            g.drawText ("-" + juce::String (level), juce::Rectangle<float> (0.0f, y - 10.0f, 20.0f, 20.0f),
                        juce::Justification::centred);
            lastBelow = y;
        }

        // The second condition drops labels whose box would start at or above the top edge, such
        // as one at 8, whose box would begin at -2.
        if (const float y = yForGain ((float) level); y < lastAbove - 10.0f && y - 10.0f > 0.0f)
        {
            g.drawText (juce::String (level), juce::Rectangle<float> (0.0f, y - 10.0f, 20.0f, 20.0f),
                        juce::Justification::centred);
            lastAbove = y;
        }
    }
}

void HistoryGraph::paintOverlay (juce::Graphics& g)
{
    const bool over = isMouseOver (true);

    if (! infoButton.getToggleState() && ! over)
        return;

    const float w = (float) getWidth(), h = (float) getHeight();
    const auto mouse = getMouseXYRelative().toFloat();

    // The second case covers a drag that has left the graph while playback is stopped, so the
    // read-outs stay during the drag.
    if ((over || (! isPlaying() && isMouseButtonDown())) && mouse.x > 0.1f)
    {
        levels.paintReadouts (g, *this, mouse.x,
                              [this] (ScrollingLevels::Trace t, float v)
                              { return t == ScrollingLevels::gain ? yForGain (v) : yForLevel (v); });
    }

    // This strip comes after the read-outs and covers them at the left edge, giving the 20 pixel
    // wide labels a quiet ground. The font set here is also the one paintGrids writes with.
    g.setColour (findColour (theme::backgroundColourId).withAlpha (0.8f));
    g.fillRect (0.0f, 0.0f, 22.0f, h);
    g.setFont (juce::FontOptions (10.0f));
    paintSeparatorGrip (g, w, h * separator, findColour (theme::graphBackgroundColourId));
    paintGrids (g);
}

//==================================================================================================
bool HistoryGraph::isOnSeparatorGrip (juce::Point<float> p) const
{
    // With the separator line at 60, the grip reaches from just below 50 to just above 70 in y,
    // and only the first 30 pixels in x count.
    return infoButton.getToggleState() && std::abs (p.y - (float) getHeight() * separator) < 10.0f && p.x < 30.0f;
}

void HistoryGraph::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (isOnSeparatorGrip (e.position) ? juce::MouseCursor::UpDownResizeCursor
                                                   : juce::MouseCursor::NormalCursor);
}

void HistoryGraph::mouseDown (const juce::MouseEvent& e)
{
    if (isOnSeparatorGrip (e.position))
    {
        dragging = true;
        separatorDragOffset = e.position.y - (float) getHeight() * separator;
    }
}

void HistoryGraph::mouseDrag (const juce::MouseEvent& e)
{
    // A drag that began off the grip never set the flag and leaves the separator alone.
    if (! dragging)
        return;

    separator = juce::jlimit (0.1f, 0.7f, e.position.y / juce::jmax (1.0f, (float) getHeight()));
    // Columns already in the image were drawn with the old scale, so scrolling alone would mix two
    // scales.
    levels.requestRedraw();

    if (auto* parent = getParentComponent())
        parent->resized(); // the editor places the curve graph by this graph's level scale
}

void HistoryGraph::mouseUp (const juce::MouseEvent&)
{
    separatorDragOffset = -1.0f;
    dragging = false;
}

void HistoryGraph::resized()
{
    layOutHistoryGraph (*this, levels, zoomButton, infoButton);
}

} // namespace tarnwick
