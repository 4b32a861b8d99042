#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tarnwick
{

class InternalPlugin;

/** The processor's CPU load as a bar and a percentage: rises at once, falls by 5 % of the difference at each
    repaint. */
class CPU_Monitor final : public juce::Component, private juce::Timer
{
public:
    explicit CPU_Monitor (InternalPlugin* plugin);

    void paint (juce::Graphics& g) override;
    float getShownLevel() const noexcept { return level; }

    /** The level shown after `shown` for a measured load: a rise shows at once, a fall 5 % of the way per
        repaint; always 0..1. */
    static float followLoad (float shown, float load) noexcept;

private:
    /** What a paint draws: the bar's width in 1/256 of a pixel, its colour, and the figure. */
    struct Picture
    {
        int barWidth = 0;
        juce::Colour bar, text;
        juce::String figure;
        bool operator== (const Picture&) const = default;
    };

    Picture pictureFor (float shownLevel, float load) const;

    /** Repaints when the bar or the figure would change. */
    void timerCallback() override;

    InternalPlugin* plugin;
    float level = 0.0f;
    std::optional<Picture> painted; // what the last paint drew

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CPU_Monitor)
};

} // namespace tarnwick
