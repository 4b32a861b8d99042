#pragma once

#include "core/modulation/AutoMod.h"
#include "ui/style/ColorShiftingComponent.h"

namespace tarnwick
{

/** The base of the modulator editors. It keeps its modulator alive for as long as it is shown, so an editor
    can outlive the modulator's slot; destroying the editor releases it. Message thread only. */
class AutoModUI : public ColorShiftingComponent
{
public:
    explicit AutoModUI (AutoMod::Ptr modulatorToEdit);
    ~AutoModUI() override;

    AutoMod* getModulator() const noexcept { return modulator.get(); }

protected:
    AutoMod::Ptr modulator;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoModUI)
};

} // namespace tarnwick
