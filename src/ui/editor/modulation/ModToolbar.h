#pragma once

#include "core/modulation/AutoMod.h"
#include "ui/editor/modulation/AutomationRecorder.h"
#include "ui/editor/modulation/ModulatorLook.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/ColorShiftingComponent.h"
#include "ui/style/SyncRepaintComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

class InternalPlugin;
class MySharedData;

/** Opens the full modulation editor of the plug-in shown by the editor shell that encloses the component, on
    a parameter with one modulator selected. Defined with the editor shell; false when no shell encloses it. */
bool openModulationEditorFrom (juce::Component& component, MidiParam* parameter, int modulatorIndex);

/** The modulation strip of the editor shell: the automation recorder, one tab per modulator with a thin depth
    bar, scroll and add buttons, and "Focused", the slider of the parameter that the user pressed last. Each
    bar sets how deeply its modulator drives the focused parameter.

    On any tab the top-left corner switches the modulator on and off, the top-right corner opens the full
    editor on an active one, clears a switched-off one and deletes an empty slot, and the centre of an empty
    slot offers the kinds. A kind is never made here: the slot asks for it and a later rebuild makes it.
    Message thread only; the plug-in is held weakly and its list read one modulator at a time under its lock.
*/
class ModToolbar final : public ColorShiftingComponent, public juce::ChangeListener, private juce::Timer
{
public:
    /** The items of the kind menu, in the menu's order. */
    enum KindItem
    {
        lfoItem = AutoMod::waveGeneratorType,
        adsrItem = AutoMod::envelopeType,
        stepItem = AutoMod::sequencerType,
        metaItem = AutoMod::metaType,
        envelopeFollowerItem = AutoMod::envelopeFollowerType
    };

    /** One tab: the kind's label, marks for power, editor and empty slot, and the output's history. */
    class ModSelector final : public juce::TextButton
    {
    public:
        explicit ModSelector (AutoMod::Ptr modulator);
        ~ModSelector() override;

        AutoMod* getModulator() const noexcept { return modulator.get(); }
        void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    private:
        AutoMod::Ptr modulator;
        juce::DrawablePath powerMark, emptyMark, editorMark;
        SyncRepaintProxy liveRepaint { *this };
    };

    explicit ModToolbar (InternalPlugin* plugin);
    ~ModToolbar() override;

    void rebuildEditors();
    void refreshUI();

    /** The kind menu of an empty slot, and what a choice from it does: a new kind is asked of the slot. */
    static juce::PopupMenu makeKindMenu();
    static void onKindChosen (int result, AutoMod::Ptr slot);

    int getNumTabs() const noexcept { return toolbarTabs.size(); }
    ModSelector* getTab (int index) const noexcept { return toolbarTabs[index]; }
    juce::Slider* getDepthBar (int index) const noexcept { return depthBars[index]; }
    int getScrollOffset() const noexcept { return tabScroll.offset; }
    int getNumVisibleSlots() const noexcept { return tabScroll.visibleSlots; }
    int getSelectedModulator() const noexcept { return selectedModulator; }
    AutomationRecorder& getRecorder() noexcept { return recorder; }
    BM_Slider& getTargetSlider() noexcept { return targetSlider; }
    juce::TextButton& getScrollRightButton() noexcept { return tabScroll.scrollRight; }
    juce::TextButton& getScrollLeftButton() noexcept { return tabScroll.scrollLeft; }
    juce::TextButton& getAddButton() noexcept { return tabScroll.add; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Acts on a press at a position in a tab, as a mouse press there does. */
    void pressTab (ModSelector& tab, juce::Point<int> position);

private:
    void timerCallback() override;
    bool isBusy() const;
    void addDepthBar();

    std::shared_ptr<MySharedData> sharedData;
    juce::WeakReference<InternalPlugin> plugin;
    AutomationRecorder recorder;
    BM_Slider targetSlider { nullptr };
    modulatorLook::TabScroll tabScroll;
    int selectedModulator = 0;
    juce::OwnedArray<ModSelector> toolbarTabs;
    juce::CriticalSection tabsLock;
    juce::OwnedArray<juce::Slider> depthBars; // one per tab index; only ever grows
    juce::Array<bool> barWanted;              // whether each bar has a depth to show, from the last refresh
    bool catchUpPending = false;              // a rebuild was skipped while the plug-in was busy

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModToolbar)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModToolbar)
};

} // namespace tarnwick
