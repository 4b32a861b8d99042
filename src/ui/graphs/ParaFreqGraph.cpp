/*
 * Draws an equaliser's response and turns mouse actions on it into parameter changes, with live
 * spectra as child views on top. Handling a press selects a band, which links the base class's
 * drag to that band's parameters. A paint first brings the curve image up to date if a frame is
 * due, then composes it with grid and sheen into a kept picture that later paints can reuse.
 * Painting the selected band also recolours the spectra, so rendering and the spectrum options
 * share the views' gradients. The spectrum choices are read from the plug-in settings on
 * construction and written back on destruction.
 */
#include "ui/graphs/ParaFreqGraph.h"

#include "core/parameters/MidiParam.h"
#include "core/shared/MySharedData.h"
#include "core/shared/ProgramConstants.h"
#include "dsp/StoredValue.h"
#include "effects/filters/OsselEQAP.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/PanelPainters.h"
#include "ui/style/StyleSheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarnwick
{

namespace
{
// levelToY, renderGraph and mouseDoubleClick all map levels through these two values, so markers,
// curves and clicks stay aligned only while they share them.
constexpr float topDb = 36.0f, spanDb = 72.0f; // the view spans +36 dB at the top to -36 dB at the bottom
// In pixels and wider than the drawn markers, whose radii are 6 and 4, so a near miss still grabs
// a band.
constexpr float hitRadius = 16.0f;
// Indexed by lengthIndex, in the order of the S, M and L buttons.
constexpr float lengthsMs[] { 50.0f, 100.0f, 250.0f };
// These only tell the two submenus apart in makeParameterMenu; they are not added to any item id.
constexpr int xMenuOffset = 10000, yMenuOffset = 20000;
// Must stay in ascending order: getGridLabels compares each number only with the end of the last
// one it placed.
constexpr int gridFrequencies[] { 50, 200, 500, 1000, 2000, 5000, 10000, 15000 };
constexpr int gridLevelRange = 24, gridLevelStep = 6;
constexpr float gridLabelHeight = 12.0f;

// The names under which the choices are stored. After a rename, earlier settings are no longer
// found and the fallbacks apply.
const juce::Identifier displayKey { "fft_display" }, colourKey { "fft_color" }, lengthKey { "fft_length" };

// The normalised value without modulation, used to place the marker that shows where a band is
// set. A parameter without a value object counts as 0.
float hostValueOf (const MidiParam& p)
{
    auto* vo = p.getValueObject();
    return vo != nullptr ? vo->getHostValue() : 0.0f;
}

// Takes its hue from the style's shade but fixes the brightness at 0.6, so the spectra stay
// visible whether that shade is dark or light.
juce::Colour highlightBase (juce::Component& c)
{
    const auto shade = c.findColour (StyleSheet::shade2ColourId);
    return shade.withSaturation (shade.getSaturation() * 0.66f).withBrightness (0.6f);
}

/** Transparent at both ends, `inner` from 5 % to 95 %. */
juce::ColourGradient edgeFadedGradient (juce::Colour ends, juce::Colour inner)
{
    // The gradient runs from x = 0 to x = 1, so stops are shares of the width. That lets paintBand
    // add stops at a band's x divided by the graph's width.
    juce::ColourGradient gradient (ends.withAlpha (0.0f), 0.0f, 0.0f, ends.withAlpha (0.0f), 1.0f, 0.0f, false);
    gradient.addColour (0.05, inner);
    gradient.addColour (0.95, inner);
    return gradient;
}

// The result is used as a button index and an array index, so it must be 0, 1 or 2. With a
// fallback of 1, a stored 3 or -1 gives 1.
int storedChoice (const juce::ValueTree& settings, const juce::Identifier& key, int fallback)
{
    // A value outside the three choices is treated as never stored.
    const int value = readNumber<int> (settings, key, fallback);
    return juce::isPositiveAndBelow (value, 3) ? value : fallback;
}

juce::Path optionIcon()
{
    // A small spectrum outline with peaks at (3, 0) and (7, 3). Its ends share the baseline y =
    // 10, so the implied closing edge of the fill is flat.
    juce::Path icon;
    icon.startNewSubPath (0.0f, 10.0f);

    for (const auto& [x, y] : { std::pair { 1.0f, 8.0f },
                                { 3.0f, 0.0f },
                                { 5.0f, 8.0f },
                                { 6.0f, 8.0f },
                                { 7.0f, 3.0f },
                                { 8.0f, 8.0f },
                                { 12.0f, 8.0f },
                                { 13.0f, 10.0f } })
        icon.lineTo (x, y);

    return icon;
}
} // namespace

//==================================================================================================

ParaFreqGraph::FFT_Graph_Options::FFT_Graph_Options (OsselEQAP* equaliser)
    : colourButtons { juce::DrawableButton ("Spectrum", juce::DrawableButton::ImageFitted),
                      juce::DrawableButton ("Mono", juce::DrawableButton::ImageFitted),
                      juce::DrawableButton ("Highlight", juce::DrawableButton::ImageFitted) },
      eq (equaliser)
{
    const char* displayNames[] { "Out", "In/Out", "Diff" };
    const char* lengthNames[] { "S", "M", "L" };
    const auto text = findColour (StyleSheet::textColourId);

    for (int i = 0; i < 3; ++i)
    {
        displayButtons[(size_t) i].setButtonText (displayNames[i]);
        displayButtons[(size_t) i].onClick = [this, i]
        {
            // The mode is stored before onChange runs, and the buttons are lit last from the
            // stored values, so all three groups always show the current state.
            displayMode = i;
            if (onChange)
                onChange (displayMode, colourMode);
            updateButtons();
        };

        lengthButtons[(size_t) i].setButtonText (lengthNames[i]);
        lengthButtons[(size_t) i].onClick = [this, i]
        {
            // The length goes straight to the analysers and not through onChange, because it
            // affects neither which views show nor their colours.
            lengthIndex = i;
            applyLength();
            updateButtons();
        };

        juce::DrawablePath icon;
        icon.setPath (optionIcon());

        if (i == 0)
        {
            // Red at both ends with the hue turned by each stop's share between them: 0.2 gives a
            // fifth of the colour circle, 0.8 four fifths.
            juce::ColourGradient rainbow (juce::Colours::red, 0.0f, 0.0f, juce::Colours::red, 10.0f, 0.0f, false);

            for (const float stop : { 0.2f, 0.4f, 0.6f, 0.8f })
                rainbow.addColour (stop, juce::Colours::red.withRotatedHue (stop));

            icon.setFill (rainbow);
        }
        else if (i == 1)
        {
            icon.setFill (text);
        }
        else
        {
            juce::ColourGradient marked (text, 0.0f, 0.0f, text, 10.0f, 0.0f, false);
            marked.addColour (0.5, juce::Colours::orange);
            icon.setFill (marked);
        }

        // setImages takes copies of the drawable, so the local icon may go out of scope at the end
        // of each pass.
        colourButtons[(size_t) i].setImages (&icon);
        colourButtons[(size_t) i].onClick = [this, i]
        {
            colourMode = i;
            if (onChange)
                onChange (displayMode, colourMode);
            updateButtons();
        };

        for (juce::Button* b : std::initializer_list<juce::Button*> {
                 &displayButtons[(size_t) i], &colourButtons[(size_t) i], &lengthButtons[(size_t) i] })
        {
            // A click must not flip the toggle itself: clicking the lit button would turn it off
            // and leave its group with none lit. updateButtons alone decides what is lit.
            b->setClickingTogglesState (false);
            addAndMakeVisible (b);
        }
    }

    updateButtons();
}

ParaFreqGraph::FFT_Graph_Options::~FFT_Graph_Options() = default;

void ParaFreqGraph::FFT_Graph_Options::applyLength()
{
    // The limit keeps the array access in range, since lengthIndex is a public member that can be
    // set from outside.
    for (auto* fft : { &eq->inputFFT, &eq->outputFFT, &eq->differenceFFT })
        fft->setFFTLengthMs (lengthsMs[juce::jlimit (0, 2, lengthIndex)]);
}

void ParaFreqGraph::FFT_Graph_Options::updateButtons()
{
    for (int i = 0; i < 3; ++i)
    {
        // Sent without notification so that lighting a button doesn't run its onClick, which calls
        // back into this method.
        displayButtons[(size_t) i].setToggleState (i == displayMode, juce::dontSendNotification);
        colourButtons[(size_t) i].setToggleState (i == colourMode, juce::dontSendNotification);
        lengthButtons[(size_t) i].setToggleState (i == lengthIndex, juce::dontSendNotification);
    }
}

void ParaFreqGraph::FFT_Graph_Options::paint (juce::Graphics& g)
{
    // Being over a child button counts as being over the panel, so it stays lit while the mouse
    // moves between buttons. On the desktop the factors combine to 1.3 * 1.5 = 1.95.
    float lift = isMouseOverOrDragging (true) ? 1.3f : 1.0f;

    if (isOnDesktop())
        lift *= 1.5f;

    const auto bounds = getLocalBounds().toFloat();
    g.setColour (findColour (StyleSheet::shade1ColourId).withMultipliedBrightness (lift));
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (findColour (StyleSheet::shade3ColourId).withMultipliedBrightness (lift));
    g.drawRoundedRectangle (bounds.reduced (1.0f), 4.0f, 1.0f);

    const auto text = findColour (StyleSheet::textColourId);
    g.setColour (text);
    g.setFont (juce::FontOptions (15.0f).withStyle ("Italic"));
    g.drawText ("Spectrum", 0, 0, getWidth(), 20, juce::Justification::centred);

    g.setColour (text.withAlpha (0.7f));
    g.setFont (juce::FontOptions (13.0f).withStyle ("Italic"));
    const std::pair<const char*, juce::Component*> labels[] { { "type", &displayButtons[0] },
                                                              { "color", &colourButtons[0] },
                                                              { "length", &lengthButtons[0] } };

    // The captions hang on the first button of each row, so they follow whatever layout resized()
    // gives. Each uses the 15 pixels above its row.
    for (const auto& [label, first] : labels)
        g.drawText (label, 0, first->getY() - 15, getWidth(), 15, juce::Justification::centred);
}

void ParaFreqGraph::FFT_Graph_Options::resized()
{
    // Three rows of buttons and the gaps between them share the height in sixths. At 166 x 200,
    // unit is 27 and width 52, the rows start at y = 47, 105 and 163, and the last ends at 190.
    const int unit = (getHeight() - 36) / 6;
    const int width = (getWidth() - 8) / 3;
    int y = unit + 20;

    const auto placeRow = [&] (auto& row)
    {
        for (int i = 0; i < 3; ++i)
            row[(size_t) i].setBounds (4 + i * width, y, width, unit);

        // One unit for the row just placed and one for the gap, which holds the next caption.
        y += 2 * unit + 4;
    };

    placeRow (displayButtons);
    placeRow (colourButtons);
    placeRow (lengthButtons);
}

//==================================================================================================

ParaFreqGraph::ParaFreqGraph (OsselEQAP* equaliser)
    : XY_Graph (equaliser, 1, 2),
      spectrumOptions (equaliser),
      inputView (&equaliser->inputFFT),
      outputView (&equaliser->outputFFT),
      differenceView (&equaliser->differenceFFT),
      eq (equaliser)
{
    drawEnabled = false;
    differenceView.differenceMode = true;
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    infoButton.setTooltip ("info");
    infoButton.setClickingTogglesState (true);
    infoButton.setColour (juce::TextButton::buttonOnColourId, juce::Colours::lightgrey);
    infoButton.setToggleState (true, juce::dontSendNotification);
    infoButton.onClick = [this] { updateSpectrumButton(); };
    addAndMakeVisible (infoButton);

    // The spectra draw with the graph's own frames instead of asking for repaints of their own, each of which
    // would repaint the opaque graph beneath them too.
    for (auto* view : { &inputView, &outputView, &differenceView })
    {
        view->setEnabled (false);
        addAndMakeVisible (view);
    }

    spectrumButton.setTooltip ("info");
    spectrumButton.setClickingTogglesState (true);
    spectrumButton.setColour (juce::TextButton::buttonOnColourId, juce::Colours::lightgrey);
    addAndMakeVisible (spectrumButton);
    addChildComponent (spectrumOptions);

    spectrumButton.onClick = [this]
    {
        // The panel opens to the left of its button with a gap of 4 pixels. On a graph 600 wide
        // the button is at x = 576 and the panel covers 406 to 572. Placing it on each click takes
        // in any resize since the last one.
        spectrumOptions.setBounds (spectrumButton.getX() - 170, spectrumButton.getY(), 166, 200);
        spectrumOptions.setVisible (spectrumButton.getToggleState());
        spectrumOptions.toFront (false);
    };
    spectrumOptions.onChange = [this] (int display, int colour) { applySpectrumOptions (display, colour); };

    // Assigning the three choices directly runs no callback, so the buttons, the analysers and the
    // views are each brought into line by hand below.
    auto settings = sharedData->getPluginSettings (eq->getName());
    spectrumOptions.displayMode = storedChoice (settings, displayKey, 1);
    spectrumOptions.colourMode = storedChoice (settings, colourKey, 2);
    spectrumOptions.lengthIndex = storedChoice (settings, lengthKey, 1);
    spectrumOptions.updateButtons();
    spectrumOptions.applyLength();
    applySpectrumOptions (spectrumOptions.displayMode, spectrumOptions.colourMode);
}

ParaFreqGraph::~ParaFreqGraph()
{
    // getPluginSettings returns a ValueTree, a handle to shared data, so setting properties on
    // this local changes the stored settings. The null undo manager keeps the writes out of any
    // undo history.
    auto settings = sharedData->getPluginSettings (eq->getName());
    settings.setProperty (displayKey, spectrumOptions.displayMode, nullptr);
    settings.setProperty (colourKey, spectrumOptions.colourMode, nullptr);
    settings.setProperty (lengthKey, spectrumOptions.lengthIndex, nullptr);
}

void ParaFreqGraph::applySpectrumOptions (int displayMode, int colourMode)
{
    // Mode 1 is the only one that shows two spectra together, and mode 2 shows the difference
    // alone.
    inputView.setVisible (displayMode == 1);
    outputView.setVisible (displayMode == 0 || displayMode == 1);
    differenceView.setVisible (displayMode == 2);

    if (displayMode == 0)
        outputView.setTrailDecay (0.9f);
    else if (displayMode == 1)
    {
        // With both spectra on screen the input is given no trail and the output a shorter one
        // than the 0.9 it has alone.
        inputView.setTrailDecay (0.0f);
        outputView.setTrailDecay (0.5f);
    }
    else
        differenceView.setTrailDecay (0.85f);

    const auto h = highlightBase (*this);
    const auto g1 = edgeFadedGradient (h, h.withMultipliedBrightness (0.5f));

    if (colourMode == 0)
    {
        const auto rainbow =
            makeSpectrumGradient (juce::Colours::purple.withSaturation (0.7f).withBrightness (0.45f), 1.0f);
        outputView.setCurveGradient (rainbow);
        differenceView.setCurveGradient (rainbow);
    }
    else if (colourMode == 1)
    {
        inputView.setCurveGradient (g1);
        differenceView.setCurveGradient (g1);
        outputView.setCurveGradient (edgeFadedGradient (h, h));
    }
    else
    {
        // This is only the base colouring. While a band is selected, paintBand replaces the
        // gradients of the visible output or difference view at each render; the input keeps this
        // one.
        for (auto* view : { &inputView, &outputView, &differenceView })
            view->setCurveGradient (g1);
    }

    // Any other colour mode stops paintBand from overwriting the gradients set above.
    highlightSelectedBand = colourMode == 2;
}

float ParaFreqGraph::frequencyToX (float hz) const
{
    // The axis follows the shared mel range rather than a linear one. Frequencies beyond the range
    // land on the nearest edge.
    return (float) getWidth() * juce::jlimit (0.0f, 1.0f, spectrumMelRange.convertTo0to1 (hz));
}

float ParaFreqGraph::levelToY (float dB) const
{
    // At a height of 360 each dB takes 5 pixels: +36 dB gives 0, +12 dB gives 120 and 0 dB gives
    // 180. Levels beyond the view are not limited and fall outside the graph.
    return (topDb - dB) / spanDb * (float) getHeight();
}

float ParaFreqGraph::getBandY (int j) const
{
    auto& gain = eq->gainParameter (j);

    // A band whose gain is inactive has no level to show, so its height stands for q instead.
    if (gain.isActive())
        return levelToY (gain.getPlainValue());

    auto& q = eq->qParameter (j);
    // A higher q sits higher up. With a value of 0.25, an offset of 0.1 and a height of 200, y is
    // (1 - 0.35) * 200 = 130. The limit keeps the marker inside when modulation goes past the
    // ends.
    return (float) getHeight() * juce::jlimit (0.0f, 1.0f, 1.0f - q.getValue() - q.getModulationOffset());
}

juce::Point<float> ParaFreqGraph::getBandPosition (int j, bool setPosition) const
{
    auto& freq = eq->frequencyParameter (j);

    if (! setPosition)
        return { frequencyToX (freq.getPlainValue()), getBandY (j) };

    // The set position starts from host values, which are normalised and therefore have to pass
    // through each parameter's range before being placed on the axes.
    auto& gain = eq->gainParameter (j);
    auto& q = eq->qParameter (j);
    const float x = frequencyToX (freq.getRange().convertFrom0to1 (hostValueOf (freq)));
    const float y = gain.isActive() ? levelToY (gain.getRange().convertFrom0to1 (hostValueOf (gain)))
                                    : (float) getHeight() * (1.0f - hostValueOf (q));
    return { x, y };
}

void ParaFreqGraph::selectBand (int j)
{
    // Selecting the same band again does nothing at all, neither relinking nor notifying.
    // mouseDown and mouseDoubleClick reset selectedBand to -1 first so that their selection always
    // goes through.
    if (j == selectedBand)
        return;

    selectedBand = j;
    eq->selectBand (j);

    if (onBandSelected)
        onBandSelected();

    // For -1 there is no parameter to link, so the previous links stay. mouseDrag therefore checks
    // selectedBand itself before it edits anything.
    if (juce::isPositiveAndBelow (j, OsselEQAP::numBands))
    {
        xParam = &eq->frequencyParameter (j);
        auto& gain = eq->gainParameter (j);
        // The vertical drag must change what getBandY displays, so it makes the same choice
        // between gain and q.
        yParam = gain.isActive() ? &gain : &eq->qParameter (j);
    }

    sendChangeMessage();
}

void ParaFreqGraph::resized()
{
    XY_Graph::resized();

    for (auto* view : { &inputView, &outputView, &differenceView })
        view->setBounds (getLocalBounds());

    infoButton.setBounds (getWidth() - 24, 4, 20, 20);
    spectrumButton.setBounds (getWidth() - 24, infoButton.getBottom(), 20, 20);
    // The button's visibility depends on the height, so it has to be decided again after each
    // resize.
    updateSpectrumButton();
}

void ParaFreqGraph::updateSpectrumButton()
{
    // Needs a height of at least 101 as well as the info toggle, so the one switch hides both the
    // grid and the way into the spectrum options.
    spectrumButton.setVisible (infoButton.getToggleState() && getHeight() > 100);
}

void ParaFreqGraph::paint (juce::Graphics& g)
{
    // The spectra over the graph repaint at their own pace and take the graph along: those paints show the
    // picture as it stands, and only the graph's own frames render it anew.
    const bool renderDue = std::exchange (needsRedraw, false) || renderedBounds != getLocalBounds();
    const auto background = findColour (StyleSheet::graphBackgroundColourId);

    // A scaled context, an open debug view or a see-through background is painted as it comes.
    if (! juce::exactlyEqual (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f) || ! background.isOpaque()
        || sharedData->showDebugControl.load())
    {
        // renderGraph returns at once while this flag is false, so a repaint caused by a spectrum
        // reuses the image already rendered.
        renderOnThisPaint = renderDue;
        XY_Graph::paint (g);
        renderOnThisPaint = true;
        // Dropping the kept picture forces the next ordinary paint to compose a new one, because
        // renders made on this path are not compared with lastRendered.
        composite = {};
        return;
    }

    // Everything the graph draws of its own (background, curves, grid and sheen) is kept as one opaque picture,
    // drawn again while the curves, the grid and the light stay as they were: most frames only the spectra move.
    const bool rendering = rendersItsImage();
    bool changed = false;

    if (renderDue && rendering)
    {
        renderGraph();
        // A due frame often produces the same pixels. Comparing them costs less than composing
        // again, and only a real difference makes the kept picture stale.
        changed = ! imagesMatch (image, lastRendered);

        if (changed)
            lastRendered = image.createCopy();
    }

    // Holds what can alter the picture without altering the curve image. Anything new that the
    // composed paint depends on must be added here and to the comparison, or the old picture will
    // stay on screen.
    const CompositeKey key { getLocalBounds(),
                             makeSheenGradient (*this),
                             background,
                             findColour (StyleSheet::textColourId),
                             infoButton.getToggleState(),
                             rendering,
                             isShowing() };

    if (changed || ! composite.isValid() || ! (key == compositeKey))
    {
        // RGB has no alpha channel, which is why a see-through background takes the direct path
        // above.
        composite = juce::Image (juce::Image::RGB, getWidth(), getHeight(), false);
        juce::Graphics cg (composite);
        renderOnThisPaint = false; // rendered above when due
        XY_Graph::paint (cg);
        renderOnThisPaint = true;
        compositeKey = key;
    }

    g.drawImageAt (composite, 0, 0);
}

bool ParaFreqGraph::CompositeKey::operator== (const CompositeKey& other) const
{
    return bounds == other.bounds && sheen == other.sheen && background == other.background && text == other.text
           && gridShown == other.gridShown && rendering == other.rendering && showing == other.showing;
}

bool ParaFreqGraph::imagesMatch (const juce::Image& a, const juce::Image& b)
{
    // An invalid image matches nothing, so the first render counts as a change. So does the first
    // one after a resize that altered the image's size.
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    // Only the visible pixels of each row are compared. Rows may be padded to a longer stride, and
    // the padding can hold arbitrary bytes.
    const auto rowBytes = (size_t) (da.width * da.pixelStride);

    for (int y = 0; y < da.height; ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), rowBytes) != 0)
            return false;

    return true;
}

void ParaFreqGraph::renderGraph()
{
    if (! renderOnThisPaint)
        return;

    // Recorded only when a render really happens, so a skipped one leaves the bounds unequal and
    // paint() tries again.
    renderedBounds = getLocalBounds();
    juce::Graphics g (image);
    g.fillAll (findColour (StyleSheet::graphBackgroundColourId));

    const int w = getWidth();
    // The curves have to be computed for this width before any path is read, both for the total
    // here and for the bands in paintBand.
    eq->computeResponseCurves (w);
    const auto& total = eq->getResponsePath (-1);
    const auto bounds = total.getBounds();

    // Point index across to the full width, +36 dB at the top to -36 dB at the bottom.
    const float across = bounds.getWidth() > 0.0f ? (float) w / bounds.getWidth() : 1.0f;
    const float down = (float) getHeight() / spanDb;
    // Shifts the path's left edge to 0 and stretches it to the full width, while y becomes (topDb
    // - dB) * down, the same mapping as levelToY. At height 360, down is 5 and a point at +12 dB
    // lands on y = 120.
    const juce::AffineTransform toPixels (across, 0.0f, -bounds.getX() * across, 0.0f, -down, topDb * down);

    for (int j = 0; j < OsselEQAP::numBands; ++j)
        if (eq->bands[(size_t) j].set)
            paintBand (g, j, toPixels);

    // Stroked after the bands so the total curve lies over their fills and markers.
    g.setColour (findColour (StyleSheet::textColourId).withAlpha (0.66f));
    g.strokePath (total, juce::PathStrokeType (1.3f), toPixels);
}

void ParaFreqGraph::paintBand (juce::Graphics& g, int j, const juce::AffineTransform& toPixels)
{
    const auto& band = eq->bands[(size_t) j];
    const bool selected = j == selectedBand;
    const auto set = getBandPosition (j, true);
    const auto current = juce::Point<float> (frequencyToX (eq->frequencyParameter (j).getPlainValue()), getBandY (j));

    auto colour = band.colour;

    if (! band.enabled)
        colour = colour.withSaturation (0.0f).withAlpha (0.66f);

    if (! selected)
        colour = colour.withMultipliedAlpha (0.3f).withMultipliedSaturation (0.5f);

    if (selected && highlightSelectedBand)
    {
        auto& gain = eq->gainParameter (j);
        const float qShare = eq->qParameter (j).getValue();
        // The further the gain is from its middle, the stronger the tint: 0.5 gives 0.5, while 0
        // and 1 both give 0.95. Without an active gain, q covers the same span.
        const float saturation =
            gain.isActive() ? std::abs (gain.getValue() - 0.5f) * 0.9f + 0.5f : qShare * 0.45f + 0.5f;
        const auto h = highlightBase (*this);
        const auto tint = colour.withSaturation (saturation);
        // A higher q narrows the highlight, as it does the band: half-widths run from 0.3 of the
        // graph at q = 0 down to 0.03 at q = 1.
        const float halfWidth = 0.3f - qShare * 0.27f;
        const float centre = getWidth() > 0 ? current.x / (float) getWidth() : 0.0f;

        auto gradient = edgeFadedGradient (h, h);

        for (const auto& [at, c] : { std::pair { centre - halfWidth, h }, { centre, tint }, { centre + halfWidth, h } })
            if (at > 0.06f && at < 0.94f)
                gradient.addColour (at, c);

        for (auto* view : { &outputView, &differenceView })
            if (view->isVisible())
                view->setCurveGradient (gradient);
    }

    g.setColour (colour.withMultipliedAlpha (0.5f));
    g.fillEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (current));
    g.setColour (colour);
    g.drawEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (current), 1.6f);

    const auto setColour = colour.withRotatedHue (0.07f).withMultipliedAlpha (0.5f);
    const auto setFill = setColour.withMultipliedAlpha (0.66f);
    g.setColour (setFill);
    g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (set));
    g.setColour (setColour);
    g.drawEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (set), 1.2f);

    const juce::Line<float> link (current, set);

    if (link.getLength() > 14.0f)
    {
        g.setColour (setFill);
        g.drawLine ({ link.getPointAlongLine (6.0f), link.getPointAlongLine (link.getLength() - 14.0f) });
    }

    // A disabled band keeps its grey markers so it can still be found and picked, but it shows no
    // curve.
    if (! band.enabled)
        return;

    auto curveColour = setColour;

    if (! selected)
        curveColour = curveColour.withMultipliedAlpha (0.33f).withMultipliedBrightness (0.66f);

    const auto& curve = eq->getResponsePath (j);

    if (selected)
    {
        g.setColour (curveColour.withAlpha (0.5f));
        g.strokePath (curve, juce::PathStrokeType (1.0f), toPixels);
    }

    g.setColour (curveColour.withAlpha (0.1f));
    g.fillPath (curve, toPixels);
}

void ParaFreqGraph::paintOverlay (juce::Graphics& g)
{
    if (! infoButton.getToggleState())
        return;

    const auto text = findColour (StyleSheet::textColourId);
    const float w = (float) getWidth(), h = (float) getHeight();
    g.setColour (text.withAlpha (0.15f));

    for (const int hz : gridFrequencies)
        g.drawVerticalLine ((int) frequencyToX ((float) hz), 0.0f, h);

    // Gives nine lines, from -24 to +24 dB. Unlike the numbers, lines are never left out.
    for (int dB = -gridLevelRange; dB <= gridLevelRange; dB += gridLevelStep)
        g.drawHorizontalLine ((int) levelToY ((float) dB), 2.0f, w - 2.0f);

    g.setFont (juce::Font (juce::FontOptions (gridLabelHeight)));
    g.setColour (text.withAlpha (0.45f));

    for (const auto& label : getGridLabels())
        g.drawText (label.text, label.box, label.justification);
}

std::vector<ParaFreqGraph::GridLabel> ParaFreqGraph::getGridLabels() const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const juce::Font font { juce::FontOptions (gridLabelHeight) };
    std::vector<GridLabel> labels;

    // A narrow graph puts 10000 and 15000 close together, and the last of them past its edge.
    float labelsEnd = -1.0f;

    for (const int hz : gridFrequencies)
    {
        const float x = frequencyToX ((float) hz);
        const auto label = juce::String (hz);
        const auto labelWidth = juce::GlyphArrangement::getStringWidth (font, label);

        // Leaves at least 4 pixels between numbers. If one is 30 wide and starts from x = 100, it
        // ends at 132 and the next needs x of at least 134. The second test drops a number that
        // would pass the right edge.
        if (x + 2.0f < labelsEnd + 4.0f || x + 3.0f + labelWidth > w)
            continue;

        labels.push_back (
            { label, { x + 2.0f, h - 14.0f, labelWidth + 1.0f, gridLabelHeight }, juce::Justification::centredLeft });
        labelsEnd = x + 2.0f + labelWidth;
    }

    // A low graph puts the levels closer together than a number is high: from 0 dB outwards, a number that
    // would run into one already placed is left out.
    const auto firstLevel = labels.size();

    for (int step = 0; step <= gridLevelRange / gridLevelStep; ++step)
        for (const int sign : { 1, -1 })
        {
            const int dB = sign * step * gridLevelStep;

            // Zero has no negative twin; without this it would be tried twice.
            if (step == 0 && sign < 0)
                continue;

            const juce::Rectangle<float> box { 2.0f, levelToY ((float) dB) - 14.0f, 30.0f, gridLabelHeight };
            const auto runsInto = [&box] (const GridLabel& placed)
            { return placed.box.expanded (0.0f, 1.0f).intersects (box); };

            // At a height of 100, 6 dB is about 8 pixels, less than the 12 of a box, so 0, 12,
            // -12, 24 and -24 remain. At 80, +24 would start at about -0.7 and is dropped for
            // leaving the top.
            if (box.getY() < 0.0f || std::any_of (labels.begin() + (std::ptrdiff_t) firstLevel, labels.end(), runsInto))
                continue;

            labels.push_back ({ juce::String (dB), box, juce::Justification::centredRight });
        }

    return labels;
}

int ParaFreqGraph::bandHitAt (juce::Point<float> position) const
{
    // Either marker of a band can be grabbed. Where several bands overlap, the lowest index wins,
    // not the nearest marker.
    for (int j = 0; j < OsselEQAP::numBands; ++j)
        if (eq->bands[(size_t) j].set
            && (getBandPosition (j, true).getDistanceFrom (position) <= hitRadius
                || getBandPosition (j, false).getDistanceFrom (position) <= hitRadius))
            return j;

    return -1;
}

void ParaFreqGraph::mouseDown (const juce::MouseEvent& e)
{
    spectrumOptions.setVisible (false);
    spectrumButton.setToggleState (false, juce::dontSendNotification);
    // Clearing the selection lets selectBand run in full even for the band that was already
    // selected, so its drag links are renewed.
    selectedBand = -1;
    pressHitBand = false;

    const int hit = bandHitAt (e.position);

    if (hit < 0)
        return;

    selectBand (hit);
    // Set only after a hit, so that a drag begun on empty space edits nothing and its release
    // isn't passed to the base class.
    pressHitBand = true;

    for (auto* p : { xParam.get(), yParam.get() })
        if (p != nullptr)
            p->beginGesture();

    if (e.mods.isPopupMenu())
    {
        makeParameterMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
    }

    sendChangeMessage();
}

void ParaFreqGraph::mouseDrag (const juce::MouseEvent& e)
{
    if (! pressHitBand || selectedBand == -1)
        return;

    XY_Graph::mouseDrag (e);
    sendChangeMessage();
}

void ParaFreqGraph::mouseUp (const juce::MouseEvent& e)
{
    if (pressHitBand)
        XY_Graph::mouseUp (e);

    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    pressHitBand = false;
}

void ParaFreqGraph::mouseDoubleClick (const juce::MouseEvent& e)
{
    selectedBand = -1;
    // The inverse of levelToY for the level: at height 360 a click at y = 120 gives 36 - 120 / 360
    // * 72 = 12 dB. The horizontal share is used directly as a normalised frequency.
    const float f = juce::jlimit (0.0f, 1.0f, e.position.x / (float) getWidth());
    const float g = topDb - e.position.y / (float) getHeight() * spanDb;

    for (int j = 0; j < OsselEQAP::numBands; ++j)
    {
        // A double click close to an existing band selects it instead of stacking a new one on
        // top. Close means within 0.05 of the normalised frequency and 10 pixels in height.
        if (eq->bands[(size_t) j].set && std::abs (eq->frequencyParameter (j).getValue() - f) < 0.05f
            && std::abs (getBandY (j) - e.position.y) < 10.0f)
        {
            selectBand (j);
            return;
        }
    }

    // Takes the first unused slot. When all are in use the loop ends without creating anything.
    for (int j = 0; j < OsselEQAP::numBands; ++j)
    {
        auto& band = eq->bands[(size_t) j];

        if (band.set)
            continue;

        band.set = true;
        band.enabled = true;
        eq->frequencyParameter (j).setNormalisedValue (f, true, 0.0);
        eq->gainParameter (j).setPlainValue (g);
        eq->requestBandDesign (j);
        selectBand (j);
        return;
    }
}

juce::PopupMenu ParaFreqGraph::makeParameterMenu()
{
    juce::PopupMenu menu;
    // The menu is shown asynchronously, so the graph or the parameter may be gone by the time an
    // item is chosen. The safe pointer and the weak reference turn such a late choice into no
    // action.
    juce::Component::SafePointer<ParaFreqGraph> self (this);

    // Every item acts on the parameter of its own submenu, so the ids of both submenus may stay as they are.
    for (const auto& [link, offset] : { std::pair { &xParam, xMenuOffset }, { &yParam, yMenuOffset } })
    {
        auto* parameter = link->get();

        if (parameter == nullptr)
            continue;

        auto sub = BM_Slider::createContextMenu (parameter, false, canShowModulationMixer (*this, *parameter));
        juce::WeakReference<MidiParam> weak (parameter);

        // The iterator also walks nested submenus, and getItem returns a reference, so the actions
        // are attached to the items of sub itself. That must happen before sub is added to the
        // menu.
        for (juce::PopupMenu::MenuItemIterator it (sub, true); it.next();)
        {
            auto& item = it.getItem();

            // Entries that merely open a submenu, and those without a positive id, carry no choice
            // and get no action.
            if (item.subMenu == nullptr && item.itemID > 0)
                item.action = [weak, self, id = item.itemID]
                {
                    if (self != nullptr)
                        handleParameterMenuResult (id, weak.get(), *self);
                };
        }

        menu.addSubMenu (parameter->getName (10), sub, true, nullptr, false, offset == xMenuOffset ? 1 : 2);
    }

    return menu;
}

void ParaFreqGraph::handleParameterMenuResult (int id, MidiParam* parameter, juce::Component& from)
{
    // Zero is what a dismissed menu returns, and the parameter is null if it was deleted while the
    // menu was open.
    if (id <= 0 || parameter == nullptr)
        return;

    // The range tests rely on the pitch, beat, base key and mapping line ids starting in that
    // order. Subtracting a block's first id gives the choice, and base keys wrap by octave: an
    // offset of 14 gives key 2. Ids that match no branch are ignored.
    if (id == MidiLearner::addMidiTriggerItem)
        parameter->startLearning();
    else if (id == MidiLearner::clearShortcutsItem)
        parameter->clearMidiMap();
    else if (id >= BM_Slider::firstPitchItem && id < BM_Slider::firstBeatItem)
        parameter->setPitchQuantisation (id - BM_Slider::firstPitchItem);
    else if (id >= BM_Slider::firstBeatItem && id < BM_Slider::firstBaseKeyItem)
        parameter->setBeatQuantisation (id - BM_Slider::firstBeatItem);
    else if (id >= BM_Slider::firstBaseKeyItem && id < BM_Slider::firstMappingLineItem)
        parameter->setBaseKey ((id - BM_Slider::firstBaseKeyItem) % 12);
    else if (id == BM_Slider::mixModsItem)
        showModulationMixerAt (from, *parameter, juce::Desktop::getMousePosition() + juce::Point<int> (0, 2));
    else if (id == BM_Slider::invertItem)
        parameter->setInverted (! parameter->isInverted());
}

} // namespace tarnwick
