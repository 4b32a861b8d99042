#pragma once

#include "core/hosting/PluginReferencer.h"
#include "ui/style/BM_Button.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/ColorShiftingComponent.h"
#include "ui/style/XY_Graph.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

class MySharedData;

/** The name of a slot's effect, which opens the menu of effects to load into the slot. Message thread. */
class EffectSelector final : public ColorShiftingComponent, public juce::ChangeListener
{
public:
    explicit EffectSelector (PluginReferencer::Ptr slotToShow);
    ~EffectSelector() override;

    void setSlot (PluginReferencer::Ptr newSlot);

    /** The known effects in the process's sort order, the plug-in list command and the sort choices. */
    juce::PopupMenu makeMenu() const;
    /** Carries out a menu choice: a sort order, or an effect to load into the slot. */
    void handleMenuResult (int result);

    /** What the selector shows: " - " without a slot, "<load>" for an empty one, else the effect's name. */
    juce::String getShownText() const;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { repaint(); }

    static constexpr int firstSortItem = 1000, lastSortItem = 1100;

private:
    PluginReferencer::Ptr slot;
    std::shared_ptr<MySharedData> sharedData;
};

/** A pad over a slot's first two parameters. Message thread. */
class XY_EffectPad final : public XY_Graph
{
public:
    XY_EffectPad() : XY_Graph (nullptr, -1, -1) {}
    void renderGraph() override;
};

/** One slot of an effects chain as a compact column: the effect's name and menu, power, plug-in window and
    preset browser buttons, and a stack of up to four parameter sliders, or a pad, by the panel's shape.
    Known plug-ins dropped on it load into the slot. Message thread.
*/
class EffectPanel final : public ColorShiftingComponent, public juce::ChangeListener, public juce::DragAndDropTarget
{
public:
    enum LayoutMode
    {
        automaticLayout = 1,
        sliderLayout = 2,
        padLayout = 3
    };

    explicit EffectPanel (PluginReferencer::Ptr slotToShow);
    ~EffectPanel() override;

    /** Shows another slot: every control is bound to it afresh. Null is ignored. */
    void setReferencer (PluginReferencer* newSlot);
    PluginReferencer* getReferencer() const noexcept { return slot.get(); }

    void refreshFromSlot();

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    /** The shape the last layout chose: slider stack or pad. */
    bool showsPad() const noexcept { return padShown; }
    int getNumSliders() const noexcept { return sliders.size(); }
    BM_Slider* getSlider (int index) const { return sliders[index]; }

    EffectSelector selector;
    std::unique_ptr<BM_Button> powerButton;
    juce::DrawableButton viewButton { "viewPlugin", juce::DrawableButton::ImageFitted };
    juce::DrawableButton browseButton { "browse presets", juce::DrawableButton::ImageFitted };
    XY_EffectPad pad;
    int layoutMode = automaticLayout;

private:
    void bindPowerButton();
    void bindPad();
    void layOutSliders();
    void layOutPad();
    void openPresetBrowser();
    std::optional<juce::PluginDescription> knownPluginFor (const SourceDetails&) const;

    PluginReferencer::Ptr slot;
    juce::OwnedArray<BM_Slider> sliders;
    std::shared_ptr<MySharedData> sharedData;
    bool padShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectPanel)
};

} // namespace tarnwick
