#pragma once

#include "core/hosting/EffectsHost.h"
#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

class BM_Button;

/** The rack's plates: one row per effect slot (EffectRowUI) and a container for the host's own controls
    (ControlsContainer) are DynamicControls, resizable plates that follow one effects host. Message thread
    only; slot changes arrive as change messages. */

/** A resizable plate that follows an effects host (or none); Delete or Backspace on it removes it. */
class DynamicControl : public ColorShiftingComponent,
                       public juce::ChangeBroadcaster,
                       public juce::TooltipClient,
                       public juce::KeyListener
{
public:
    explicit DynamicControl (const juce::String& name);
    DynamicControl (const juce::String& name, EffectsHost* host);
    ~DynamicControl() override;

    /** The effects host that the control refers to, or null. */
    virtual EffectsHost* getControlledObject();

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    juce::String getTooltip() override;

    int expandedWidth = 400, expandedHeight = 100;

protected:
    bool isAnimated() const;
    static bool isDeleteKey (const juce::KeyPress& key);

    EffectsReferencer::Ptr referencer;
    juce::ComponentAnimator animator;
    juce::ComponentBoundsConstrainer constrainer;
    juce::ResizableCornerComponent corner { this, &constrainer };
    std::unique_ptr<BM_Button> powerButton;

private:
    void setUpCommon (const juce::String& name);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicControl)
};

/** A DynamicControl for one slot of an effects host; lays itself out again on each change of the slot. */
class PluginRow : public DynamicControl, public juce::ChangeListener
{
public:
    PluginRow (const juce::String& name, PluginReferencer::Ptr slot);
    ~PluginRow() override;

    EffectsHost* getControlledObject() override;
    virtual void refreshRow() {}

    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { refreshRow(); }
    juce::String getTooltip() override { return "Plugin Row"; }

protected:
    juce::String rowName;
    PluginReferencer::Ptr slotReference;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginRow)
};

} // namespace tarnwick
