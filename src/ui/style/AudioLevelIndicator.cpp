/*
 * Shows a node's RMS and peak levels as two bars with falling markers, and lays a fader for its
 * volume on top. For each frame hasNewPicture works out the next levels and compares the picture
 * they would give with the one last painted, so that a still meter costs no repaint. The markers'
 * positions live in leftHold and rightHold: levelsNow only computes their next step, and either
 * paint or a hasNewPicture that returns false stores it.
 */
#include "AudioLevelIndicator.h"

#include "core/parameters/MidiParam.h"
#include "core/processor/AudioNode.h"
#include "ui/style/BM_Slider.h"

#include <cmath>

namespace tarnwick
{

AudioLevelIndicator::AudioLevelIndicator (AudioNode* audioNode, const juce::String& name) : node (audioNode)
{
    setName (name);
    setParameter (node != nullptr ? &node->volume : nullptr, true);
    setWantsKeyboardFocus (false);
}

AudioLevelIndicator::~AudioLevelIndicator() = default;

void AudioLevelIndicator::setParameter (MidiParam* p, bool takeRange)
{
    if (fader != nullptr)
        removeChildComponent (fader.get());

    fader.reset();

    if (p == nullptr)
        return;

    fader = std::make_unique<BM_Slider> (p);
    addChildComponent (*fader);

    if (getName().isEmpty())
        setName (p->getName (10));

    fader->setDisplayName (getName());
    fader->style = juce::Slider::LinearVertical;

    // The fader's reset goes to 0 dB: its linear position in the full range.
    const auto& range = p->getRange();
    // For a range of -60 to 12 dB this is 60 / 72, about 0.83. The range must not be empty, and
    // must contain 0 dB for the position to lie within 0 to 1.
    p->setDefaultValue ((0.0f - range.start) / (range.end - range.start), true);

    if (takeRange)
    {
        minDb = range.start;
        maxDb = range.end;
    }

    // A new parameter brings the fader back, so a caller that wants it hidden must call
    // setSliderVisible (false) after this or after setNode.
    sliderVisible = true;
    resized();
}

void AudioLevelIndicator::setNode (AudioNode* newNode)
{
    node = newNode;
    setParameter (node != nullptr ? &node->volume : nullptr, true);
}

void AudioLevelIndicator::setSliderVisible (bool shouldBeVisible)
{
    sliderVisible = shouldBeVisible;
    resized();
}

void AudioLevelIndicator::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    if (fader != nullptr)
    {
        fader->setBounds (0, 0, w, h);
        fader->setVisible (sliderVisible && w >= 11 && h >= 31);
    }

    const auto stop = [] (juce::Colour c) { return c.withBrightness (0.9f).withSaturation (0.9f); };
    // Runs from the bottom (0) to the top (1), so a level's fraction of the height is also its
    // position in the gradient. It depends on the height and is rebuilt with each resize.
    meterGradient = juce::ColourGradient (juce::Colours::darkgreen.withAlpha (0.0f).withSaturation (0.9f), 0.0f,
                                          (float) h, juce::Colours::red, 0.0f, 0.0f, false);
    meterGradient.addColour (0.45, stop (juce::Colours::green));
    meterGradient.addColour (0.6, stop (juce::Colours::yellow));
    meterGradient.addColour (0.8, stop (juce::Colours::orange));
}

// Needs a node; both callers check for one first. A level of 0.1 is -20 dB, which in a range of
// -80 to 0 gives 60 / 80 = 0.75 of the height, and silence counts as -100 dB. A marker at 0.8 over
// a peak of 0.4 falls to 0.76 + 0.02 = 0.78.
AudioLevelIndicator::Levels AudioLevelIndicator::levelsNow() const
{
    const float span = maxDb - minDb;
    const auto toDb = [] (float level)
    { return juce::jmax (-100.0f, level > 0.0f ? 20.0f * std::log10 (level) : -100.0f); };

    Levels levels;

    for (int channel = 0; channel < 2; ++channel)
    {
        auto& shown = levels[(size_t) channel];
        shown.rms = juce::jlimit (0.0f, 1.0f, (toDb (node->getRMSLevel (channel)) - minDb) / span);
        shown.peak = juce::jlimit (0.0f, 1.0f, (toDb (node->getPeakLevel (channel)) - minDb) / span);

        const float hold = getHold (channel);
        shown.hold = shown.peak > hold ? shown.peak : hold * 0.95f + shown.peak * 0.05f; // falls a little a frame
    }

    return levels;
}

AudioLevelIndicator::Picture AudioLevelIndicator::pictureOf (const Levels& levels) const
{
    // Heights in the renderer's finest step, 1/256 of a pixel: a marker that moves by less draws the same.
    const auto h = (float) getHeight();
    const auto steps = [h] (float fraction) { return juce::roundToInt (fraction * h * 256.0f); };
    // Size and range belong to the picture too, so a change of either counts as new even at equal
    // levels.
    Picture picture { getWidth(), getHeight(), minDb, maxDb, {} };

    for (size_t channel = 0; channel < 2; ++channel)
    {
        const auto& shown = levels[channel];
        picture.channels[channel] = { steps (shown.rms), steps (shown.hold), peakColour (shown.peak).getARGB(),
                                      overloadColour (shown.peak).getARGB() };
    }

    return picture;
}

juce::Colour AudioLevelIndicator::peakColour (float peak) const
{
    return meterGradient.getColourAtPosition (peak).withMultipliedBrightness (1.25f);
}

juce::Colour AudioLevelIndicator::overloadColour (float peak)
{
    // Starts from nothing at 0.85 and grows to an alpha of 0.33 at full height, so the red comes
    // in without a jump.
    return peak > 0.85f ? juce::Colours::red.withAlpha (juce::jlimit (0.0f, 1.0f, (peak - 0.85f) * 0.33f / 0.15f))
                        : juce::Colours::transparentBlack;
}

bool AudioLevelIndicator::hasNewPicture()
{
    if (! isShowing() || node == nullptr)
        return false;

    const auto next = levelsNow();

    // The holds are left alone here, because the paint that follows stores them; doing both would
    // make the markers fall twice in one frame.
    if (pictureOf (next) != painted)
        return true;

    // Nothing that shows has moved; the markers still fall as they would have in the frame's paint.
    leftHold = next[0].hold;
    rightHold = next[1].hold;
    return false;
}

void AudioLevelIndicator::paint (juce::Graphics& g)
{
    if (! isShowing() || node == nullptr)
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // At a width of 20 each bar is 9 wide, centred on 5 and 15, which leaves a gap of 1 between
    // them.
    const float thickness = w / 2.0f - 1.0f;
    const auto levels = levelsNow();

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto& shown = levels[(size_t) channel];
        const float x = channel == 0 ? 0.25f * w : 0.75f * w;

        g.setGradientFill (meterGradient);
        g.drawLine (x, h, x, (1.0f - shown.rms) * h, thickness);

        (channel == 0 ? leftHold : rightHold) = shown.hold;
        g.setColour (peakColour (shown.peak));
        g.drawLine (x, (1.0f - shown.hold) * h, x, (1.0f - shown.hold) * h + 2.0f, thickness);

        if (shown.peak > 0.85f)
        {
            g.setColour (overloadColour (shown.peak));
            g.drawLine (x, h, x, (1.0f - shown.rms) * h, thickness);
        }
    }

    // Made from the very levels drawn above; reading the node again could record a picture that is
    // not on screen.
    painted = pictureOf (levels);
}

} // namespace tarnwick
