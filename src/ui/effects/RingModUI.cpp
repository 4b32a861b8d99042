/*
 * Draws the ring modulator's scope and wires its section switches and knobs to the parameters. For
 * each frame the scope takes samples from the processor's queue, bends them into a trace, then
 * fades, turns and scales its own last picture and strokes the trace on top. In the editor, the
 * sections table ties each switch to its enable parameter and three knobs. Clicks write through
 * sectionClicked, while change messages from the processor or its carrier come back through
 * refreshFromProcessor, which only updates the display.
 */
#include "ui/effects/RingModUI.h"

#include "core/parameters/MidiParam.h"
#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"
#include "effects/time/RingModProcessor.h"
#include "ui/graphs/SharedViews.h"
#include "ui/style/PanelPainters.h"

namespace tarnwick
{

juce::Component* RingModProcessor::createUI()
{
    return new RingModUI (this);
}

namespace
{
// Both the length of the sample array and the most that one frame reads, since the queue writes
// straight into that array.
constexpr int scopeBufferSize = 512;
// A target, not a limit, because the step is a whole number: 299 samples give step 1 and 299
// points, 300 give step 2 and 150 points.
constexpr int pointsPerFrame = 150;

using RM = RingModProcessor;

// At least 0 and below 1, so 0.5f minus it is a step either way with a mean near zero.
float randomShare()
{
    return juce::Random::getSystemRandom().nextFloat();
}
} // namespace

//==================================================================================================
// The scope

RingModUI::CircleScope::CircleScope (RingModProcessor* p) : XY_Graph (p, RM::freqIndex, RM::mixIndex), processor (p)
{
    samples.insertMultiple (0, 0.0f, scopeBufferSize);
    setOpaque (true);
}

// One step of a random walk for each look setting, clamped so that none can run away. The fade,
// for example, moves by at most 0.005 a call and stays between 0.6 and 0.9.
void RingModUI::CircleScope::drift (float x, float y)
{
    juce::ignoreUnused (x);
    fade = juce::jlimit (0.6f, 0.9f, fade + (0.5f - randomShare()) * 0.01f);
    hueDrift = juce::jlimit (-0.025f, 0.025f, hueDrift + (0.5f - randomShare()) * 0.015f);
    // The mix height y biases this walk: at 1 the saturation gains 0.0125 a call on average, at 0
    // it loses as much, and at 0.5 it has no trend.
    saturation = juce::jlimit (0.0f, 1.0f, saturation + ((y - 0.5f) * 0.25f + 0.5f - randomShare()) * 0.1f);
    zoom = juce::jlimit (-0.02f, 0.1f, zoom + 0.005f - randomShare() * 0.01f);
    rotation = juce::jlimit (-0.04f, 0.04f, rotation + 0.005f - randomShare() * 0.01f);
}

void RingModUI::CircleScope::renderGraph()
{
    const float w = (float) image.getWidth(), h = (float) image.getHeight();
    const float x = xParam != nullptr ? xParam->getNormalisedValue() : 0.0f;
    const float y = yParam != nullptr ? yParam->getNormalisedValue() : 0.0f;

    // The picture drifts only on the first beat of a bar, or all the time while the transport stands.
    const auto& transport = sharedData->sharedPlayHead;
    const auto position = transport.getPosition();

    // A missing position counts as standing still. It is tested first because the next test reads
    // through it.
    if (! position.hasValue() || ! position->getIsPlaying() || transport.getBeatInBar() == 1)
        drift (x, y);

    // Runs on every frame, even when nothing drifts. The hue turn adds up from frame to frame, at
    // most 0.025 of the circle each time, and stops when x is 0.
    traceColour = traceColour.withRotatedHue (x * hueDrift).withSaturation (saturation).withAlpha (1.0f);

    // The clamp cuts the field's starting value of 0.2 to 0.005 on the first frame.
    angleStep = juce::jlimit (-0.005f, 0.005f, angleStep + 0.0005f - randomShare() * 0.001f);

    // Near zero the trace would hardly turn, so the step is flipped and enlarged: 0.00008 becomes
    // -0.0008.
    if (std::abs (angleStep) <= 0.0001f)
        angleStep *= -10.0f;

    // What does not fit stays in the queue for the next frame.
    const int waiting = juce::jmin (scopeBufferSize, processor->scopeQueue->getNumReady());
    const int n = waiting > 0 ? processor->scopeQueue->read (samples.getRawDataPointer(), waiting) : 0;
    lastBatch = n;

    juce::Path trace;
    // Kept before the loop overwrites lastPoint, because the first gradient below runs from the
    // old end to the new one.
    const auto previousPoint = lastPoint;

    // With fewer than ten samples the trace stays empty, but the old picture still fades and
    // turns.
    if (n > 9)
    {
        // A sample of 1 or -1 lands a quarter of the shorter side away from the centre.
        const float radius = juce::jmin (h / 4.0f, w / 4.0f);
        const int step = juce::jmax (n / pointsPerFrame, 1);

        for (int i = 0; i < n; i += step)
        {
            angle += angleStep;
            const float v = samples.getUnchecked (i);
            // The sample is the distance and the angle the direction, so a negative sample falls
            // on the opposite side of the centre. The angle carries on from frame to frame.
            const juce::Point<float> raw (w / 2.0f + v * radius * std::cos (angle),
                                          h / 2.0f + v * radius * std::sin (angle));

            // The first samples of the batch follow the turning picture, the last ones stay put.
            const auto point = raw + (raw.transformedBy (feedback) - raw) * (1.0f - (float) i / (float) n);

            if (i == 0)
                trace.startNewSubPath (point);
            else
                trace.lineTo (point);

            lastPoint = point;
        }
    }

    // The fade must come before the copy, because only the copy is drawn back after the clear. At
    // a fade of 0.75, a trace keeps about 0.32 of its alpha after four frames.
    multiplyAlphas (image, fade);
    copyPixelsInto (image, lastFrame);
    // The trace above was bent with the previous frame's transform; the picture gets this new one.
    // At the limit of 0.04 the rotation is about 3.6 degrees a frame.
    feedback = juce::AffineTransform::rotation (rotation * juce::MathConstants<float>::halfPi, w / 2.0f, h / 2.0f)
                   .followedBy (juce::AffineTransform::scale (1.0f + zoom, 1.0f + zoom, w / 2.0f, h / 2.0f));

    // The faded picture is drawn back in place of itself: laid over itself it would add to what is already
    // there, so that the picture fills up instead of fading.
    image.clear (image.getBounds());
    drawFeedbackImage (image, lastFrame, feedback);
    juce::Graphics g (image);

    if (trace.isEmpty())
        return;

    g.setGradientFill ({ traceColour.withMultipliedAlpha (fade), previousPoint, traceColour, lastPoint, true });
    g.strokePath (trace, juce::PathStrokeType (1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // The second, thinner stroke is clear at the centre and gains colour outwards, so louder
    // samples take on more of the shifted hue.
    g.setGradientFill ({ juce::Colours::transparentBlack, w / 2.0f, h / 2.0f, traceColour.withRotatedHue (0.2f),
                         w / 4.0f, h / 4.0f, true });
    g.strokePath (trace, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==================================================================================================
// The editor

RingModUI::RingModUI (RingModProcessor* p)
    : processor (p),
      waveGraph (createWaveGeneratorGraph (p->carrier.generator)),
      scope (p),
      knobs (*this, *p),
      sections {
          { { &flangerButton,
              RM::flangerEnableIndex,
              { RM::flangerMixIndex, RM::flangerFreqIndex, RM::flangerFeedbackIndex } },
            { &chorusButton, RM::chorusEnableIndex, { RM::chorusMixIndex, RM::chorusFreqIndex, RM::chorusDepthIndex } },
            { &filterButton, RM::filterEnableIndex, { RM::filterMixIndex, RM::filterFreqIndex, RM::filterResIndex } } }
      }
{
    getProperties().set ("miniview", true);

    addIfPresent (*this, waveGraph.get());
    linkGraphAxes (waveGraph.get(), *p, RM::freqIndex, RM::mixIndex);
    addAndMakeVisible (scope);

    // One colour for each entry of sections, in the same order. A further section needs a further
    // colour, or the loop reads past the end.
    const juce::Colour colours[] = { juce::Colour (0xff8b0000), juce::Colour (0xff006400), juce::Colour (0xff00008b) };

    for (size_t s = 0; s < sections.size(); ++s)
    {
        auto& section = sections[s];
        auto& button = *section.button;
        addAndMakeVisible (button);
        button.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        button.setClickingTogglesState (true);
        button.setColour (juce::TextButton::buttonColourId, colours[s]);
        button.setColour (juce::TextButton::buttonOnColourId, colours[s]);
        button.setColour (theme::shade2ColourId, colours[s]);
        // The captured reference points into the member array, not at a loop copy, so it stays
        // valid as long as the editor does.
        button.onClick = [this, &section] { sectionClicked (section); };
    }

    // Beyond the carrier's knobs every control is a knob, whatever its shape.
    knobs.forceRotary (RM::flangerMixIndex, knobs.size() - 1);
    // The short names repeat between sections; the switch above each column tells them apart.
    knobs.setDisplayNames ({ { RM::flangerMixIndex, "Mix" },
                             { RM::flangerFreqIndex, "Freq" },
                             { RM::flangerFeedbackIndex, "Feedback" },
                             { RM::chorusMixIndex, "Mix" },
                             { RM::chorusFreqIndex, "Freq" },
                             { RM::chorusDepthIndex, "Depth" },
                             { RM::filterMixIndex, "Mix" },
                             { RM::filterFreqIndex, "Freq" },
                             { RM::filterResIndex, "Res" } });

    processor->carrier.addChangeListener (this);
    processor->addChangeListener (this);
    // No change message has come yet, so the switches and knobs take their first state here.
    refreshFromProcessor();
    // Exactly the smallest size at which resized shows the full layout.
    setSize (620, 400);
}

RingModUI::~RingModUI()
{
    processor->removeChangeListener (this);
    processor->carrier.removeChangeListener (this);
}

// Runs after the button has toggled, so its state is already the new one. The knobs follow at
// once, without waiting for a change message.
void RingModUI::sectionClicked (const Section& section)
{
    const bool on = section.button->getToggleState();

    if (auto* enable = processor->getParam (section.enableIndex))
        enable->setPlainValue (on ? 1.0f : 0.0f);

    for (int index : section.knobIndices)
        if (auto* knob = knobs[index])
            knob->setEnabled (on);
}

// Sets the switches without notification, so a refresh does not come back as a click and write to
// the parameters. A missing enable parameter shows as off.
void RingModUI::refreshFromProcessor()
{
    for (const auto& section : sections)
    {
        auto* enable = processor->getParam (section.enableIndex);
        const bool on = enable != nullptr && ! juce::exactlyEqual (enable->getPlainValue(), 0.0f);
        section.button->setToggleState (on, juce::dontSendNotification);

        for (int index : section.knobIndices)
            if (auto* knob = knobs[index])
                knob->setEnabled (on);
    }
}

void RingModUI::resized()
{
    const int w = getWidth(), h = getHeight();

    // Small, the scope is all there is; the rest keeps its place behind it.
    if (w < 620 || h < 400)
    {
        scope.setBounds (getLocalBounds());
        // Brings the scope over its siblings without taking the keyboard focus. It may stay in
        // front later, because the full layout leaves its area free.
        scope.toFront (false);
        return;
    }

    using Side = EffectKnobs::Side;
    knobs.place (RM::mixIndex, { 0, 0, 13, h - 13 });
    scope.setBounds (13, 0, 2 * w / 3, h - 13);
    knobs.placeBeside (RM::freqIndex, scope.getBounds(), Side::below, 13);

    // At 620 by 400 the scope ends at 426, so this column starts at 430 and the wave graph is 190
    // by 100.
    const int right = scope.getRight() + 4;
    const juce::Rectangle<int> waveArea (right, 0, w - right, h / 4);
    setBoundsIfPresent (waveGraph.get(), waveArea);

    const int o = (w - scope.getRight() - 8) / 2, m = waveArea.getBottom();
    knobs.placeRow ({ RM::warpIndex, RM::phaseIndex }, (float) right, (float) o, m, { o, 20 });
    knobs.placeRow ({ RM::toneIndex, RM::toneDepthIndex }, (float) right, (float) o, m + 22, { o, 20 });

    // Continuing at that size: each section is 63 wide, the switches sit at 150, the knobs start
    // at 170, and each knob is 76 high, which ends the last row at 398.
    const int g = (w - right) / 3, e = m + 22 + 20 + 8;
    const int top = e + 20, n = (h - top) / 3;

    for (int s = 0; s < 3; ++s)
    {
        const auto& section = sections[(size_t) s];
        section.button->setBounds (right + s * g, e, g, 20);

        for (int k = 0; k < 3; ++k)
            knobs.place (section.knobIndices[(size_t) k], { right + s * g, top + k * n, g, n });
    }
}

} // namespace tarnwick
