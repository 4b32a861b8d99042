#pragma once

#include "ui/style/SyncRepaintComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

class SimpleLimiter;

/** A narrow strip for one output limiter: a power button, a threshold fader with the present gain reduction
    as a gold bar behind it, and attack and release knobs that show when the strip is wider than 50 px.

    Showing the strip never writes to the limiter: `refreshFromLimiter` sets the controls without
    notification, so only a user's move changes a loaded setting. Attack and release travel to the limiter
    in samples of the shared processing rate.

    Message thread only; the limiter's values are plain atomics that the audio thread reads. The limiter
    must outlive the strip.
*/
class LimiterControl final : public SyncRepaintComponent, public juce::ChangeListener
{
public:
    explicit LimiterControl (SimpleLimiter* limiterToControl);
    ~LimiterControl() override;

    /** Shows the limiter's present settings, clamped to the controls' ranges, without writing them back. */
    void refreshFromLimiter();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { refreshFromLimiter(); }

    juce::DrawableButton& getEnableButton() noexcept { return enableButton; }
    juce::Slider& getThresholdSlider() noexcept { return thresholdSlider; }
    juce::Slider& getAttackSlider() noexcept { return attackSlider; }
    juce::Slider& getReleaseSlider() noexcept { return releaseSlider; }

    /** 0 without gain reduction, 1 from 24 dB of reduction on. */
    static float reductionShare (float gain);
    /** The height of the gain-reduction bar for a linear gain and a fader of this height. */
    static float reductionBarHeight (float gain, float faderHeight);

private:
    double processingRate() const;

    SimpleLimiter* limiter;
    juce::DrawableButton enableButton { "enable", juce::DrawableButton::ImageFitted };
    juce::Slider thresholdSlider, attackSlider, releaseSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LimiterControl)
};

} // namespace tarnwick
