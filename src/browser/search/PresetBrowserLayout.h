#pragma once

#include "browser/search/SearchLayout.h"
#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

class InternalPlugin;
class UserInfoBox;

/** The details of a selected preset or clip: its name, tags, comments and author card. */
class PropertiesBox final : public ColorShiftingComponent
{
public:
    explicit PropertiesBox (juce::ValueTree item);
    ~PropertiesBox() override;

    void setItem (juce::ValueTree newItem);
    juce::ValueTree getItem() const { return item; }

    /** The chips that the "tags" text gives: split at white space, quoted parts kept together. */
    static juce::StringArray splitTags (const juce::String& tags);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::ValueTree item;
    std::unique_ptr<UserInfoBox> userInfoBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PropertiesBox)
};

/** The content of a processor's preset browser window: its search panel, with a details box and a "Load"
    button that the window's layout keeps hidden. It holds the processor weakly and closes itself when the
    processor goes. Message thread. */
class PresetBrowserLayout final : public ColorShiftingComponent,
                                  public juce::Button::Listener,
                                  public juce::DeletedAtShutdown,
                                  public juce::Timer
{
public:
    explicit PresetBrowserLayout (InternalPlugin* plugin);
    ~PresetBrowserLayout() override;

    SearchLayout& getSearchLayout() noexcept { return *searchLayout; }
    juce::TextButton& getLoadButton() noexcept { return loadButton; }

    /** Loads the current item into the processor: a preset by name, a clip by its local file. */
    void loadCurrentItem();

    void buttonClicked (juce::Button*) override;
    void timerCallback() override;
    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;

private:
    juce::WeakReference<InternalPlugin> plugin;
    juce::ValueTree currentItem { "preset" };
    juce::TextButton loadButton { "Load" };
    std::unique_ptr<SearchLayout> searchLayout;
    std::unique_ptr<PropertiesBox> propertiesBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowserLayout)
};

} // namespace tarnwick
