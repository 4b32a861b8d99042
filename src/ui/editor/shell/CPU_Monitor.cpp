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

void CPU_Monitor::paint (juce::Graphics& g)
{
    g.fillAll (findColour (StyleSheet::graphBackgroundColourId));

    if (plugin == nullptr)
        return;

    const float load = plugin->getCpuLoad();

    if (std::isnan (load))
        return;

    level = followLoad (level, load);

    auto colour = meterLow;

    if (level > 0.5f)
        colour = meterLow.interpolatedWith (meterHigh, juce::jlimit (0.0f, 1.0f, (load - 0.5f) * 2.0f));

    g.setColour (colour.withAlpha (level));
    g.fillRect (0.0f, 0.0f, (float) getWidth() * level, (float) getHeight());

    g.setColour (colour.withBrightness (1.0f - level).withBrightness (0.95f));
    g.drawText (juce::String ((int) (level * 100.0f)) + "%", getLocalBounds(), juce::Justification::centred, true);
}

float CPU_Monitor::followLoad (float shown, float load) noexcept
{
    return juce::jlimit (0.0f, 1.0f, load > shown ? load : shown * 0.95f + load * 0.05f);
}

} // namespace tarnwick
