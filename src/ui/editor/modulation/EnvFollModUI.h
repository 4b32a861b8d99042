#pragma once

#include "ui/editor/modulation/AutoModUI.h"
#include "ui/style/SyncRepaintComponent.h"

#include <array>
#include <memory>

namespace tarnwick
{

class BM_Slider;
class EnvFollMod;

/** The envelope follower's editor: the "Range" meter, whose two thumbs set the level range that the follower
    maps to 0..1, a scrolling history of its output and target, and knobs for its times, slopes and "Sync".
    Message thread only; it reads the follower's levels as plain values. */
class EnvFollModUI final : public AutoModUI
{
public:
    /** Output (highlight colour) and target (second shade) scrolling 2 px to the left on every frame. */
    class HistGraph final : public juce::Component
    {
    public:
        explicit HistGraph (EnvFollMod& follower);

        void resized() override;
        void paint (juce::Graphics& g) override;

        const juce::Image& getImage() const noexcept { return image; }

    private:
        EnvFollMod& follower;
        juce::Image image { juce::Image::RGB, 100, 50, true };
        float previousA = 0.0f, previousB = 0.0f;
        SyncRepaintProxy scrolling { *this };
    };

    /** The input level as a meter and the range as two lines; dragging a thumb sets the range, never narrower
        than 1 dB. The thumbs stay where the user put them. */
    class RangeTrigger final : public juce::Slider, private juce::Timer
    {
    public:
        explicit RangeTrigger (EnvFollMod& follower);
        ~RangeTrigger() override;

        /** Stores a range from two thumb positions in dB, widened to 1 dB when they meet. */
        static std::pair<float, float> rangeFromThumbs (float lowerDb, float upperDb);

        void valueChanged() override;
        void paint (juce::Graphics& g) override;

    private:
        void timerCallback() override { repaint(); }

        EnvFollMod& follower;
    };

    explicit EnvFollModUI (EnvFollMod& follower);
    ~EnvFollModUI() override;

    enum Knob
    {
        attackKnob,
        releaseKnob,
        attackSlopeKnob,
        releaseSlopeKnob,
        syncKnob,
        holdKnob,
        numKnobs
    };

    BM_Slider& getKnob (Knob knob) const { return *knobs[(size_t) knob]; }
    HistGraph& getHistory() noexcept { return history; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    EnvFollMod& follower;
    std::array<std::unique_ptr<BM_Slider>, numKnobs> knobs;
    HistGraph history;
    RangeTrigger rangeTrigger;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvFollModUI)
};

} // namespace tarnwick
