#pragma once

#include "core/hosting/EffectsHost.h"
#include "ui/editor/synth/EffectPanel.h"
#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tarnwick
{

/** Quick control of an effects chain: four effect panels side by side, one for each of the host's first four
    slots, rebound whenever the followed host changes. The rack owns its panels. Message thread.
*/
class EffectsRack final : public ColorShiftingComponent, public juce::TooltipClient, public juce::ChangeListener
{
public:
    static constexpr int numPanels = 4;

    explicit EffectsRack (EffectsHost* host);
    ~EffectsRack() override;

    /** Binds panel i to slot i of the followed host. */
    void updatePanels();

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    juce::String getTooltip() override { return "Effects Rack\nQuick control of an effects chain"; }

    EffectPanel& getPanel (int index) const { return *panels[(size_t) index]; }
    EffectsReferencer& getReferencer() const { return *referencer; }

private:
    EffectsReferencer::Ptr referencer;
    std::array<std::unique_ptr<EffectPanel>, numPanels> panels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectsRack)
};

} // namespace tarnwick
