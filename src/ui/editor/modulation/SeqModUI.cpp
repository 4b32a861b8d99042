/*
 * Shows a step sequencer's pattern and lets the mouse draw into it. A press or drag goes through
 * stepAt, which turns the mouse position into a pattern position and a value for the sequencer.
 * Painting reads the curve back from the sequencer, so the graph holds no copy that could get out
 * of step. The surrounding editor binds the knobs to the sequencer's parameters and also listens
 * to its children, so that a press on any of them reaches its own mouseDown.
 */
#include "SeqModUI.h"

#include "core/modulation/SeqMod.h"
#include "core/shared/MySharedData.h"
#include "ui/editor/modulation/ModulatorLook.h"
#include "ui/graphs/GraphPainters.h"
#include "ui/style/BM_Slider.h"

namespace tarnwick
{

namespace
{
constexpr float curveMarginPx = 4.0f;
constexpr int curveStepPx = 2;
constexpr int rowHeight = 28;
constexpr float controlSize = 20.0f;

/** The last grid point: a drag at or beyond the right edge writes the last step, not the first. */
constexpr float lastPosition = (float) (SeqMod::gridSize - 1) / (float) SeqMod::gridSize;
} // namespace

juce::Component* SeqMod::createUI()
{
    return new SeqModUI (*this);
}

//==============================================================================
SeqModUI::ModGraph::ModGraph (SeqMod& sequencerToShow) : sequencer (sequencerToShow)
{
    startTimer (50);
}

SeqModUI::ModGraph::~ModGraph() = default;

std::pair<float, float> SeqModUI::ModGraph::stepAt (juce::Point<float> mouse, int width, int height)
{
    // A drag goes on outside the view, so both axes are clamped, and the size is taken as at least
    // 1 to avoid a division by zero. In a view of 200 by 100 the mouse at (50, 25) gives position
    // 0.25 and value 0.75 * 2 - 1 = 0.5.
    const float position = juce::jlimit (0.0f, lastPosition, mouse.x / (float) juce::jmax (1, width));
    const float value = juce::jlimit (0.0f, 1.0f, 1.0f - mouse.y / (float) juce::jmax (1, height)) * 2.0f - 1.0f;
    return { position, value };
}

void SeqModUI::ModGraph::draw (const juce::MouseEvent& e)
{
    const auto [position, value] = stepAt (e.position, getWidth(), getHeight());
    // Raised on the press and again on every drag; mouseUp lowers it.
    sequencer.setDrawing (true);
    sequencer.drawStep (position, value);
    repaint();
}

void SeqModUI::ModGraph::mouseDown (const juce::MouseEvent& e)
{
    draw (e);
}

void SeqModUI::ModGraph::mouseDrag (const juce::MouseEvent& e)
{
    draw (e);
}

void SeqModUI::ModGraph::mouseUp (const juce::MouseEvent&)
{
    sequencer.setDrawing (false); // the next stroke starts afresh
}

void SeqModUI::ModGraph::paint (juce::Graphics& g)
{
    updateShiftedColours();

    const int w = getWidth();
    const int h = getHeight();

    if (w <= 0 || h <= 0)
        return;

    juce::Path curve;

    // Samples every second pixel. The position stays below 1, as x stays below w: a width of 100
    // ends at 98 / 100. Values are negated because y grows downwards.
    for (int x = 0; x < w; x += curveStepPx)
    {
        const juce::Point<float> point ((float) x, -sequencer.getValueAt ((float) x / (float) w));
        x == 0 ? curve.startNewSubPath (point) : curve.lineTo (point);
    }

    paintCurveGraph (g, *this, curve, { -1.0f, 1.0f }, 0.0f, curveMarginPx);

    // An inactive sequencer shows its curve alone, without the play dot, the step bars and the
    // lighting.
    if (! modulatorLook::isActive (sequencer))
        return;

    const float p = sequencer.getPlayPosition();
    const float v = sequencer.getValueAt (p);
    // Orange while not recording, red while recording with a stroke in progress, and orange-red
    // while recording otherwise.
    const juce::Colour marker = ! sequencer.recording.load() ? juce::Colour (0xffffa500).withAlpha (0.55f)
                                : sequencer.drawing.load()   ? juce::Colour (0xffff0000).withAlpha (0.75f)
                                                             : juce::Colour (0xffff4500).withAlpha (0.66f);
    // The 4 pixel dot is kept inside the view: at a width of 208 a position of 0.5 puts its left
    // edge at 200 * 0.5 + 2 = 102. A value of 1 puts its top at 6, a value of -1 at h - 10.
    const juce::Rectangle<float> dot ((float) (w - 8) * p + 2.0f, (0.5f - 0.5f * v) * (float) (h - 16) + 6.0f, 4.0f,
                                      4.0f);
    g.setColour (marker);
    g.fillEllipse (dot);
    g.setColour (marker.withAlpha (1.0f));
    g.drawEllipse (dot, 1.0f);

    if (isMouseOver (true))
    {
        // At least one step, since the step width divides by it.
        const int n = juce::jmax (1, (int) sequencer.steps.getPlainValue());
        const float stepWidth = (float) w / (float) n;
        const float mouseX = (float) getMouseXYRelative().x;

        for (int m = 0; m < n; ++m)
        {
            const float t = (float) m / (float) n;
            const float left = t * (float) w;
            const float top = (0.5f - 0.5f * sequencer.getValueAt (t)) * (float) h;
            // With 4 steps over 200 pixels each bar is 50 wide, so a mouse at 120 brightens the
            // third, from 100 to 150. Bars rise from the bottom edge, which makes the bar of a
            // value of -1 empty.
            const bool underMouse = mouseX >= left && mouseX < left + stepWidth;
            g.setColour (juce::Colours::white.withAlpha (underMouse ? 0.3f : 0.15f));
            g.fillRect (left, top, stepWidth, (float) h - top);
        }
    }

    paintBackgroundGlow (g, *this);
    paintEdgeLighting (g, *this);
}

//==============================================================================
SeqModUI::SeqModUI (SeqMod& sequencerToEdit)
    : AutoModUI (AutoMod::Ptr (&sequencerToEdit)),
      sharedData (getSharedData()),
      sequencer (sequencerToEdit),
      graph (sequencerToEdit)
{
    // In the order of the Knob enum, since getKnob and resized use its values as indices; a new
    // knob has to go into both at the same place.
    MidiParam* params[numKnobs] { &sequencer.steps, &sequencer.shape, &sequencer.amt,  &sequencer.dest,
                                  &sequencer.len,   &sequencer.skew,  &sequencer.sync, &sequencer.range };

    for (int k = 0; k < numKnobs; ++k)
    {
        knobs[(size_t) k] = std::make_unique<BM_Slider> (params[k]);
        addAndMakeVisible (*knobs[(size_t) k]);
    }

    // Zero is the middle of the -1..1 range, so clearing gives a flat line at half height.
    clearButton.onClick = [this] { sequencer.fillSteps (0.0f); };
    addAndMakeVisible (clearButton);
    addAndMakeVisible (graph);
    addMouseListener (this, true);
}

SeqModUI::~SeqModUI()
{
    removeMouseListener (this);
}

void SeqModUI::mouseDown (const juce::MouseEvent&)
{
    // The user has taken the pattern over: it no longer records automation.
    sequencer.setRecordEnabled (false);
}

void SeqModUI::paint (juce::Graphics&)
{
    updateShiftedColours();
}

void SeqModUI::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    graph.setBounds (0, 0, w, h - rowHeight);

    const float d = controlSize;
    // The 20 pixel knobs sit in the 28 pixel row with 4 pixels above and below.
    const int y = h - 24;
    // The knobs stand in pairs, len and steps at 0 and 22, the next pair from 70 on. This order
    // differs from the enum's, hence the lookup by name.
    const std::pair<Knob, float> row[] { { lenKnob, 0.0f },
                                         { stepsKnob, 1.1f * d },
                                         { destKnob, 3.0f * d + 10.0f },
                                         { amtKnob, 4.1f * d + 10.0f },
                                         { shapeKnob, 6.0f * d + 10.0f },
                                         { skewKnob, 7.1f * d + 10.0f },
                                         { syncKnob, 9.1f * d + 10.0f },
                                         { rangeKnob, 10.2f * d + 10.0f } };

    for (auto [knob, x] : row)
        knobs[(size_t) knob]->setBounds ((int) x, y, (int) d, (int) d);

    // Tied to the right edge. The range knob ends at about 234, so the two stay apart from a width
    // of 254 on.
    clearButton.setBounds (w - (int) d, y, (int) d, (int) d);
}

} // namespace tarnwick
