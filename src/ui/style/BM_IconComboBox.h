#pragma once

#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarnwick
{

/** A picker that shows one icon and opens a popup of all its icons. Message thread only; the popup's result
    arrives asynchronously. */
class BM_IconComboBox : public ColorShiftingComponent, public juce::ChangeBroadcaster
{
public:
    explicit BM_IconComboBox (const juce::String& name);
    ~BM_IconComboBox() override;

    /** Appends a copy of the icon; an id of -1 stands for the number of icons after adding. */
    void addItem (const juce::DrawablePath& icon, int id);

    /** Takes a popup result: 0 (dismissed) and the shown item change nothing. */
    void choose (int result);

    /** The popup of all icons, item i with id i + 1. */
    juce::PopupMenu makeMenu() const;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    int selectedIndex = -1; ///< the shown icon; an owner may set it directly and repaint
    juce::OwnedArray<juce::DrawablePath> icons;
    juce::Array<int> itemIds;
    std::function<void()> onChange;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (BM_IconComboBox)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BM_IconComboBox)
};

} // namespace tarnwick
