#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

/** Base of nearly every own component: copies the style-sheet colours of its parent into its own colour table,
    rotated in hue, with the saturation and brightness scaled.

    The hue rotation grows with the distance of the component from the centre of its display, so nested panels
    drift slightly against their parents and the whole interface shifts colour as the window moves. Nothing is
    recomputed by itself: a subclass that wants the shift calls `updateShiftedColours` at the start of its
    `paint`. Each child shifts from what its parent holds when the child paints, so the shifts accumulate down
    the hierarchy.

    Message thread only.
*/
class ColorShiftingComponent : public juce::Component
{
public:
    ColorShiftingComponent() = default;
    ~ColorShiftingComponent() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** Stores the constant part of the hue rotation and the saturation factor; takes effect at the next
        `updateShiftedColours`. */
    void setColourShift (float newHueOffset, float newSaturationMultiplier);

    /** Recomputes `hueShift` from the position on screen and, when the parent's shifted base colour differs
        from this component's, writes the shifted own and widget colours. Costs one comparison when nothing
        moved. */
    void updateShiftedColours();

    float getHueShift() const noexcept { return hueShift; }

    /** A parent colour as this component would hold it after the shift. */
    juce::Colour shiftColour (juce::Colour parentColour) const;

protected:
    /** Copies the shifted JUCE widget colours of the parent; the second half of `updateShiftedColours`. */
    void applyShiftedWidgetColours();

private:
    float hueShift = 0.01f;             // fraction of the colour wheel used by the last update
    float saturationMultiplier = 1.01f; // applied to the saturation of every copied colour
    float brightnessMultiplier = 0.95f; // applied to the brightness of every copied colour
    float hueOffset = 0.02f;            // constant part of the hue rotation

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorShiftingComponent)
};

} // namespace tarnwick
