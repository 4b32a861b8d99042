#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarnwick
{

/** A desktop overlay that dims the main display and shows one panel in its centre.

    The screen owns the panel and deletes itself (and the panel) when the panel is hidden or shown, when the
    panel is removed from it, or when the panel is deleted elsewhere; its creator keeps no ownership. A screen
    made without a panel is never shown and lives until the framework shuts down. Message thread only.
*/
class Screen final : public juce::Component, private juce::ComponentListener, private juce::DeletedAtShutdown
{
public:
    using CloseCallback = std::function<void (juce::Component*)>;

    Screen (juce::Component* content, CloseCallback onClose);
    ~Screen() override;

    juce::Component* getContent() const noexcept { return content.get(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void childrenChanged() override;

private:
    void componentVisibilityChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;
    void forgetContent();
    void closeSoon();

    std::unique_ptr<juce::Component> content;
    CloseCallback closeCallback;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Screen)
};

} // namespace tarnwick
