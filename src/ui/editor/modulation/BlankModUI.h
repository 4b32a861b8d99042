#pragma once

#include "core/modulation/AutoMod.h"
#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

/** The editor of an empty modulator slot: five tiles, one per kind. Picking one asks for the slot to be
    rebuilt as that kind; the modulation editor then replaces the slot and this editor. Message thread only. */
class BlankModUI final : public ColorShiftingComponent
{
public:
    /** One tile: the kind's name over its icon. */
    class AutoTypeSelect final : public juce::TextButton
    {
    public:
        AutoTypeSelect (const juce::String& caption, int iconNumber, int modTypeToRequest);

        int getRequestedType() const noexcept { return requestedType; }

        void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    private:
        juce::DrawablePath icon;
        int requestedType;
    };

    explicit BlankModUI (AutoMod::Ptr slot);
    ~BlankModUI() override;

    void resized() override;

    int getNumTiles() const noexcept { return tiles.size(); }
    AutoTypeSelect& getTile (int index) const { return *tiles.getUnchecked (index); }

private:
    AutoMod::Ptr modulator;
    juce::OwnedArray<AutoTypeSelect> tiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlankModUI)
};

} // namespace tarnwick
