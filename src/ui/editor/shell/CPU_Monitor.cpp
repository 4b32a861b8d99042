/*
 * Shows a processor's CPU load as a bar with a percentage, checked ten times a second. The timer
 * works out the next level and the picture it would give, and asks for a repaint only if that
 * differs from the last one drawn. Both the timer and the painting use followLoad and pictureFor,
 * so the prediction matches what a paint would draw.
 */
#include "ui/editor/shell/CPU_Monitor.h"

#include "core/processor/InternalPlugin.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{

namespace
{
const juce::Colour meterLow { 0xff008000 }, meterHigh { 0xffff0000 };
} // namespace

CPU_Monitor::CPU_Monitor (InternalPlugin* pluginToShow) : plugin (pluginToShow)
{
    startTimer (100);
}

CPU_Monitor::Picture CPU_Monitor::pictureFor (float shownLevel, float load) const
{
    auto colour = meterLow;

    // The colour follows the measured load, not the shown level: a load of 0.75 is halfway from
    // green to red, and at 0.5 or less the bar is green even while the level is still falling from
    // above.
    if (shownLevel > 0.5f)
        colour = meterLow.interpolatedWith (meterHigh, juce::jlimit (0.0f, 1.0f, (load - 0.5f) * 2.0f));

    return { juce::roundToInt ((float) getWidth() * shownLevel * 256.0f), // the renderer's finest step
             colour.withAlpha (shownLevel), colour.withBrightness (1.0f - shownLevel).withBrightness (0.95f),
             juce::String ((int) (shownLevel * 100.0f)) + "%" };
}

void CPU_Monitor::timerCallback()
{
    if (plugin == nullptr)
        return;

    const float load = plugin->getCpuLoad();

    if (std::isnan (load))
        return;

    const float next = followLoad (level, load);

    // The same bar and figure as on screen: no repaint, but the level falls as that paint would have let it.
    if (painted.has_value() && pictureFor (next, load) == *painted)
    {
        level = next;
        return;
    }

    // `level` is left alone here because paint() takes the step itself; storing it as well would
    // make the level fall twice.
    repaint();
}

void CPU_Monitor::paint (juce::Graphics& g)
{
    g.fillAll (findColour (StyleSheet::graphBackgroundColourId));

    if (plugin == nullptr)
        return;

    const float load = plugin->getCpuLoad();

    if (std::isnan (load))
        return;

    level = followLoad (level, load);
    const auto picture = pictureFor (level, load);

    g.setColour (picture.bar);
    g.fillRect (0.0f, 0.0f, (float) getWidth() * level, (float) getHeight());

    g.setColour (picture.text);
    g.drawText (picture.figure, getLocalBounds(), juce::Justification::centred, true);
    painted = picture;
}

float CPU_Monitor::followLoad (float shown, float load) noexcept
{
    // With 0.8 shown and a load of 0.4, the result is 0.76 + 0.02 = 0.78. A load above 1 is shown
    // as 1.
    return juce::jlimit (0.0f, 1.0f, load > shown ? load : shown * 0.95f + load * 0.05f);
}

} // namespace tarnwick
