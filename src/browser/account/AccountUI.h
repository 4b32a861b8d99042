#pragma once

#include "browser/account/LoginLayout.h"
#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

class InternalPlugin;
class MySharedData;
class UserProfileLayout;

/** The "My Account" panel: the login form while nobody is logged in; otherwise a list of three sections
    ("NEWS", "MY ACCOUNT", "LATEST PRESETS") and the chosen one in a scrolling view. It follows the login
    form and the profile, so logging in or out switches at once. Message thread. */
class AccountUI final : public ColorShiftingComponent, public juce::ChangeListener, public juce::DeletedAtShutdown
{
public:
    class SectionSelector;

    explicit AccountUI (InternalPlugin* plugin);
    ~AccountUI() override;

    LoginLayout& getLoginForm() noexcept { return login; }
    SectionSelector& getSelector() noexcept { return *selector; }
    juce::Component* getSection (int index) const { return sections[index]; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::OwnedArray<juce::Component> sections;
    juce::Component::SafePointer<UserProfileLayout> profile; ///< the second section; the shutdown may delete it first
    juce::Viewport viewport;
    std::unique_ptr<SectionSelector> selector;
    LoginLayout login;
    std::shared_ptr<MySharedData> sharedData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AccountUI)
};

class AccountUI::SectionSelector final : public juce::Component, public juce::ChangeBroadcaster
{
public:
    int selectedIndex = 0;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
};

} // namespace tarnwick
