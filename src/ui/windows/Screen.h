#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarnwick
{

/** A desktop overlay that dims the main display and shows one panel in its centre.

    Dimming needs a display that can show semi-transparent windows (a compositing window manager); on
    one that cannot, a dimmed window would show as solid black, so the screen then covers only the panel
    and follows its size.

    The screen owns the panel and deletes itself (and the panel) when the panel is hidden or shown, when the
    panel is removed from it, or when the panel is deleted elsewhere; its creator keeps no ownership. A screen
    made without a panel is never shown and lives until the framework shuts down. Message thread only.
*/
class Screen final : public juce::Component, private juce::ComponentListener, private juce::DeletedAtShutdown
{
public:
    using CloseCallback = std::function<void (juce::Component*)>;

    Screen (juce::Component* content, CloseCallback onClose,
            bool dimDisplay = juce::Desktop::canUseSemiTransparentWindows());
    ~Screen() override;

    juce::Component* getContent() const noexcept { return content.get(); }
    bool dimsDisplay() const noexcept { return dimming; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void childrenChanged() override;

private:
    void componentVisibilityChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void fitToContent();
    void forgetContent();
    void closeSoon();

    std::unique_ptr<juce::Component> content;
    CloseCallback closeCallback;
    bool dimming = true;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Screen)
};

} // namespace tarnwick
