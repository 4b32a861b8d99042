/*
 * Shows recorded audio as a mirrored level picture and lets the mouse steer the grain over it. A
 * timer turns newly captured samples into columns of an off-screen picture; paint scales that
 * picture twice and draws the grain, the read position and the ticks from the processor's current
 * values. Presses and drags write normalised parameter values, framed by gestures. The enclosing
 * editor adds knobs, two level meters and two switches that write flags straight to the processor.
 * drawnUpTo and lastPoint carry the drawing state from one tick to the next.
 */
#include "ui/effects/StutterUI.h"

#include "core/parameters/MidiParam.h"
#include "core/shared/Theme.h"
#include "effects/time/StutterProcessor.h"
#include "ui/graphs/GraphPainters.h"
#include "ui/style/SyncRepaintComponent.h"

#include <vector>

namespace tarnwick
{

juce::Component* StutterProcessor::createUI()
{
    return new StutterUI (this);
}

namespace
{
const juce::Colour captureLineColour { 0xffffd700 }, grainColour { 0xffe0ffff }, windowTickColour { 0xff808080 },
    lengthTickColour { 0xff87ceeb };

// Each cell is 2 pixels narrower than its spacing: at 20 it fills 1 to 19, then 21 to 39. The
// negated test also turns away NaN, and since zero fails it too, the loop's x always advances.
void drawTicks (juce::Graphics& g, float spacing, float width, float y, float height, juce::Colour colour)
{
    // Ticks closer than 4 pixels would only blur into a bar.
    if (! (spacing > 4.0f))
        return;

    g.setColour (colour);

    for (float x = 0.0f; x < width; x += spacing)
        g.fillRect (juce::Rectangle<float> (x + 1.0f, y, spacing - 2.0f, height));
}
} // namespace

//==================================================================================================
// The measure

StutterUI::MeasureViewer::MeasureViewer (StutterProcessor* p)
    : processor (p),
      picture (juce::Image::RGB, 300, 50, true),
      positionParam (&p->grainPosition),
      lengthParam (&p->grainLength),
      engageParam (&p->engage)
{
    juce::Graphics (picture).fillAll (findColour (theme::graphBackgroundColourId));
    processor->addChangeListener (this);
    startTimer (50);
}

StutterUI::MeasureViewer::~MeasureViewer()
{
    stopTimer();
    processor->removeChangeListener (this);
}

// Only exactly 1 counts as Live; a value in between does not.
bool StutterUI::MeasureViewer::isLive() const
{
    return juce::exactlyEqual (processor->liveParam.getPlainValue(), 1.0f);
}

void StutterUI::MeasureViewer::mouseDown (const juce::MouseEvent& e)
{
    // Engages before the checks below, so a press works even if the position or length parameter
    // is gone.
    if (auto* engage = engageParam.get())
        engage->setNormalisedValue (1.0f, false, 0.0);

    // In Live mode a press also switches enabledParam on; the release takes back only the engage.
    if (isLive())
        processor->enabledParam.setNormalisedValue (1.0f, false, 0.0);

    auto* position = positionParam.get();
    auto* length = lengthParam.get();

    if (position == nullptr || length == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;

    // Both gestures open before the first value, so a host can take press and drag as one edit. In
    // a view of 300 by 200, a press at (75, 50) sets position 0.25 and length 0.75.
    position->beginGesture();
    length->beginGesture();
    position->setNormalisedValue (e.position.x / (float) getWidth(), true, 0.0);
    length->setNormalisedValue (1.0f - e.position.y / (float) getHeight(), true, 0.0);
}

void StutterUI::MeasureViewer::mouseDrag (const juce::MouseEvent& e)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    // A drag can leave the view, so the values are clamped here: 30 pixels past the right edge
    // still gives 1.
    if (auto* position = positionParam.get())
        position->setNormalisedValue (juce::jlimit (0.0f, 1.0f, e.position.x / (float) getWidth()), true, 0.0);

    if (auto* length = lengthParam.get())
        length->setNormalisedValue (juce::jlimit (0.0f, 1.0f, 1.0f - e.position.y / (float) getHeight()), true, 0.0);
}

void StutterUI::MeasureViewer::mouseUp (const juce::MouseEvent&)
{
    // In Live mode the view is a momentary pad; otherwise the stutter stays engaged.
    if (isLive())
        if (auto* engage = engageParam.get())
            engage->setNormalisedValue (0.0f, false, 0.0);

    if (auto* position = positionParam.get())
        position->endGesture();

    if (auto* length = lengthParam.get())
        length->endGesture();
}

void StutterUI::MeasureViewer::resized()
{
    // Scaling the old picture keeps what was drawn. A view of 632 by 117 gets 948 by 87 pixels,
    // half its height times 1.5, as paint uses the picture once for each half. Smaller views keep
    // the previous picture size, and paint stretches it.
    if (getWidth() >= 100 && getHeight() >= 20)
        picture = picture.rescaled ((int) (1.5f * (float) getWidth()), (int) (1.5f * (float) getHeight() * 0.5f),
                                    juce::Graphics::mediumResamplingQuality);
}

void StutterUI::MeasureViewer::timerCallback()
{
    if (isGraphPaintingOff())
        return; // the picture catches up from where it stopped

    const auto& capture = processor->capture;
    const int length = capture.getLength();
    const int writePosition = capture.getWritePosition();

    if (writePosition == drawnUpTo)
        return;

    const int width = picture.getWidth();
    const float height = (float) picture.getHeight();
    // Whole samples per column: 96000 samples over 948 columns give 101. That leaves 252 samples
    // over, which is why last is held to width - 1 below.
    const int perColumn = width > 0 ? length / width : 0;

    // A measure shorter than the picture is wide has nothing to draw in a column.
    if (perColumn < 1)
    {
        drawnUpTo = writePosition;
        return;
    }

    // A capture that has wrapped is drawn to its end first.
    const int end = writePosition < drawnUpTo ? length : writePosition;
    // With 101 per column, going from 10100 to 20200 covers columns 100 to 200. The last one may
    // be only partly recorded, so the next tick starts with it again.
    const int first = drawnUpTo / perColumn, last = juce::jmin (width - 1, end / perColumn);

    if (first < last)
    {
        std::vector<float> levels;

        for (int c = first; c <= last; ++c)
        {
            const int from = c * perColumn, count = juce::jmin (perColumn, length - from);
            levels.push_back ((capture.rmsOf (0, from, count) + capture.rmsOf (1, from, count)) * 0.5f);
        }

        const auto text = findColour (theme::textColourId);
        const auto colourAt = [&] (int c) { return text.withMultipliedBrightness (levels[(size_t) (c - first)]); };

        juce::Graphics g (picture);
        g.setColour (juce::Colours::black);
        g.fillRect (first, 0, last - first, picture.getHeight());

        juce::ColourGradient fill (colourAt (first), (float) first, 0.0f, colourAt (last), (float) last, 0.0f, false);
        juce::Path curve;
        // Starts at the previous tick's end, so the pieces join into one curve.
        curve.startNewSubPath (lastPoint);

        for (int c = first; c <= last; ++c)
        {
            // The level grows downwards from y 0; paint flips one copy for the upper half.
            lastPoint = { (float) c, levels[(size_t) (c - first)] * height };
            curve.lineTo (lastPoint);

            // The enclosing test of first < last rules out a zero divisor, and both ends already
            // have their colour from the constructor.
            if (c > first && c < last && c % 2 == 0)
                fill.addColour ((double) (c - first) / (last - first), colourAt (c));
        }

        auto area = curve;
        area.lineTo ((float) last, 0.0f);
        area.lineTo ((float) first, 0.0f);
        area.closeSubPath();
        g.setGradientFill (fill);
        g.fillPath (area);
        g.setColour (juce::Colours::white);
        g.strokePath (curve, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    drawnUpTo = end;

    // At the end of the measure, or with less than a column of new audio, the next tick starts afresh.
    if (drawnUpTo >= length || first == last)
    {
        // Example: length 1000, drawn to 900, write position 50. This tick draws to 1000 and
        // resets to 0; the next draws 0 to 50.
        drawnUpTo = 0;
        lastPoint.x = 0.0f;
    }

    repaint();
}

void StutterUI::MeasureViewer::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float length = (float) processor->capture.getLength();

    // Mirrored about the centre line: the louder, the further the area reaches out.
    const auto scale =
        juce::AffineTransform::scale (w / (float) picture.getWidth(), h * 0.5f / (float) picture.getHeight());
    g.drawImageTransformed (picture, scale.followedBy (juce::AffineTransform::verticalFlip (h * 0.5f)));
    g.drawImageTransformed (picture, scale.translated (0.0f, h * 0.5f));

    // An empty capture would divide by zero.
    if (length > 0.0f)
    {
        g.setColour (captureLineColour);
        g.drawVerticalLine ((int) ((float) drawnUpTo * w / length), 0.0f, h);

        const float start = (float) processor->getGrainStart() * w / length;
        g.setColour (grainColour.withAlpha (processor->isActive() ? 0.7f : 0.3f));
        g.fillRect (juce::Rectangle<float> (start, 0.0f, w * (float) processor->getGrainSpanSamples() / length, h));
        const float readX = ((float) processor->getGrainStart() + processor->getGrainReadOffset()) * w / length;
        g.drawVerticalLine ((int) readX, 0.0f, h);

        drawTicks (g, w * (float) processor->getGrainWindowSamples() / length, w, 2.0f, 10.0f, windowTickColour);
        drawTicks (g, w * (float) processor->getGrainLengthSamples() / length, w, 14.0f, 5.0f, lengthTickColour);
    }

    paintBackgroundGlow (g, *this);
    paintEdgeLighting (g, *this);
}

//==================================================================================================
// The editor

StutterUI::StutterUI (StutterProcessor* p)
    : processor (p),
      knobs (*this, *p),
      thruMeter (&p->thruNode, "Thru"),
      stuttersMeter (&p->stutterNode, "Stutters"),
      viewer (p)
{
    addAndMakeVisible (thruMeter);
    addAndMakeVisible (stuttersMeter);
    addAndMakeVisible (viewer);

    // The switches are not saved, but a reopened editor shows them as they stand.
    for (auto [button, flag] : { std::pair { &gateButton, &p->gateOn }, std::pair { &dynamicsButton, &p->dynamicsOn } })
    {
        addAndMakeVisible (*button);
        button->setClickingTogglesState (true);
        button->setToggleState (flag->load(), juce::dontSendNotification);
    }

    gateButton.onClick = [this]
    {
        processor->gateOn = gateButton.getToggleState();

        // Only switching the gate on resets the level to 1.
        if (gateButton.getToggleState())
            processor->gateLevel = 1.0f;
    };
    dynamicsButton.onClick = [this] { processor->dynamicsOn = dynamicsButton.getToggleState(); };

    // Comes last, because it runs resized, which places all the children.
    setSize (700, 250);
}

StutterUI::~StutterUI() = default;

void StutterUI::resized()
{
    const int w = getWidth(), h = getHeight();
    // At 700 by 250 the viewer is 632 by 117 and the meters stand at x 640 and 670, 187 high.
    viewer.setBounds (4, 4, w - 68, h / 2 - 8);
    stuttersMeter.setBounds (w - 60, 0, 30, h * 3 / 4);
    thruMeter.setBounds (w - 30, 0, 30, h * 3 / 4);

    const int y = h / 2 + 4;
    gateButton.setBounds (4, y, 100, 25);
    dynamicsButton.setBounds (4, y + 30, 100, 25);
    knobs.placeRow ({ StutterProcessor::grainLengthIndex, StutterProcessor::grainWindowIndex,
                      StutterProcessor::grainFreqIndex, StutterProcessor::grainMoveIndex,
                      StutterProcessor::grainPositionIndex, StutterProcessor::fadeLengthIndex },
                    150.0f, 80.0f, y, { 80, 80 });
}

} // namespace tarnwick
