#pragma once

#include "core/modulation/AutoMod.h"
#include "ui/editor/modulation/ModSlider.h"
#include "ui/editor/modulation/ModulatorLook.h"
#include "ui/style/BM_ComboBox.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/ColorShiftingComponent.h"
#include "ui/style/SyncRepaintComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

class InternalPlugin;
class MidiParam;
class MySharedData;

/** The editor of all modulators of one plug-in, seen from one target parameter.

    A row of tabs selects a modulator, whose own editor is shown below; on the right a box chooses the target,
    a vertical slider sets how deeply the selected modulator drives it, and the target's own slider sits
    beside it. On the selected tab the left square switches the modulator on and off and the right square of a
    switched-off one clears it, then deletes the empty slot. "+" appends an empty slot.

    Tabs and editors follow the plug-in's modulator list by identity. A new kind is never made here from a
    click: the slot asks for it, the audio thread announces it, and the next rebuild makes it. While the
    plug-in loads or saves, refreshes and rebuilds wait for the next timer tick. Message thread only; the list
    is read one modulator at a time under the plug-in's lock, and the plug-in is held weakly.
*/
class AutoModLayout final : public ColorShiftingComponent, public juce::ChangeListener, private juce::Timer
{
public:
    /** One tab: the kind's label, a power mark and the newest half of the output's history. */
    class ModSelector final : public juce::TextButton
    {
    public:
        explicit ModSelector (AutoMod::Ptr modulator);
        ~ModSelector() override;

        AutoMod* getModulator() const noexcept { return modulator.get(); }
        void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    private:
        AutoMod::Ptr modulator;
        juce::DrawablePath powerMark;
        SyncRepaintProxy liveRepaint { *this };
    };

    AutoModLayout (InternalPlugin* plugin, int targetIndex);
    ~AutoModLayout() override;

    void refreshUI();
    void rebuildEditors();

    /** Selects a modulator and shows it, as a caller does after construction. */
    void selectModulator (int index);

    int getSelectedModulator() const noexcept { return selectedModulator; }
    int getTargetIndex() const noexcept { return targetIndex; }
    int getScrollOffset() const noexcept { return tabScroll.offset; }
    int getNumVisibleSlots() const noexcept { return tabScroll.visibleSlots; }
    int getNumTabs() const noexcept { return selectorButtons.size(); }
    ModSelector* getTab (int index) const noexcept { return selectorButtons[index]; }
    juce::Component* getEditor (int index) const noexcept { return modEditors[index]; }

    BM_Slider& getTargetSlider() noexcept { return targetSlider; }
    BM_ComboBox& getParameterBox() noexcept { return parameterBox; }
    ModSlider& getDepthSlider() noexcept { return depthSlider; }
    juce::TextButton& getScrollRightButton() noexcept { return tabScroll.scrollRight; }
    juce::TextButton& getScrollLeftButton() noexcept { return tabScroll.scrollLeft; }
    juce::TextButton& getAddButton() noexcept { return tabScroll.add; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;
    bool isBusy() const;
    int numModulators() const;
    MidiParam* getTarget() const;
    void chooseTarget (int index);
    void pressTab (ModSelector& tab, juce::Point<int> position);

    std::shared_ptr<MySharedData> sharedData;
    juce::WeakReference<InternalPlugin> plugin;
    juce::OwnedArray<ModSelector> selectorButtons;
    juce::CriticalSection selectorLock;
    juce::OwnedArray<juce::Component> modEditors;
    std::unique_ptr<MidiParam> noTarget; // the stand-in target while the index is outside the list
    BM_Slider targetSlider { nullptr };
    BM_ComboBox parameterBox { "parameters" };
    ModSlider depthSlider;
    int selectedModulator = 0;
    int targetIndex;
    modulatorLook::TabScroll tabScroll;
    bool catchUpPending = false; // a rebuild was skipped while the plug-in was busy

    JUCE_DECLARE_WEAK_REFERENCEABLE (AutoModLayout)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoModLayout)
};

} // namespace tarnwick
