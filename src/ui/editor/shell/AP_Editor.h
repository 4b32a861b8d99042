#pragma once

#include "ui/editor/shell/AP_Layout.h"
#include "ui/editor/shell/ClickedFocus.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tarnwick
{

class InternalPlugin;
class MySharedData;

/** The editor of every own processor: the shell around the processor's content, scaled to the window with a
    fixed aspect ratio, in the size and base colour stored for the plug-in. A content that sets the property
    "miniview" may shrink below its size, and then shows alone, unscaled. In "Live" mode a click anywhere is a
    momentary on-switch of the plug-in. On close the size and colours are stored again.

    Message thread only.
*/
class AP_Editor final : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    /** Takes the content over; a null content shows the generic parameter editor. */
    AP_Editor (juce::Component* content, InternalPlugin* plugin);
    ~AP_Editor() override;

    AP_Layout& getShell() noexcept { return shell; }
    /** What keeps the keys with what a click, or the editor itself, gave them to. */
    ClickedFocus& getClickedFocus() noexcept { return clickedFocus; }
    juce::TextButton& getDebugButton() noexcept { return d2dButton; }

    void resized() override;
    void childBoundsChanged (juce::Component* child) override;
    void paintOverChildren (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void timerCallback() override;

    /** The alpha of the outer colour of the light over the editor at that width. */
    static float getLightOuterAlpha (int width);

    // Keys of the plug-in's settings tree.
    static inline const juce::Identifier seedColourKey { "UISeedColor" }, contrastKey { "contrast" },
        saturationKey { "sat" }, widthKey { "width" }, heightKey { "height" };

private:
    bool isLive() const;

    AP_Layout shell;
    std::shared_ptr<MySharedData> sharedData;
    juce::TextButton d2dButton { "D2D" };
    InternalPlugin* plugin;
    juce::Point<int> lastScreenPosition;
    ClickedFocus clickedFocus { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AP_Editor)
};

} // namespace tarnwick
