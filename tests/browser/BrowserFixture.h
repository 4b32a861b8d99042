#pragma once

#include "core/library/LibraryManager.h"
#include "core/platform/Folders.h"
#include "core/presets/PresetFixture.h"
#include "core/service/API_Adaptor.h"
#include "core/shared/MySharedData.h"
#include "support/MessageWindows.h"
#include "support/StandInService.h"

#include <gtest/gtest.h>

namespace tarnwick::test
{

/** A processor that keeps what the browser hands it. */
class BrowsedProcessor final : public PresetTestProcessor
{
public:
    using PresetTestProcessor::PresetTestProcessor;
    ~BrowsedProcessor() override { stopWorkers(); }

    void onPresetFileReady (juce::String path) override { filesOpened.add (path); }
    void uploadUserAsset() override { ++assetUploads; }

    juce::StringArray filesOpened;
    int assetUploads = 0;
};

/** Types into a label as a user does: through its editor. */
inline void type (juce::Label& field, const juce::String& text)
{
    field.showEditor();

    if (auto* editor = field.getCurrentTextEditor())
        editor->setText (text, true);

    field.hideEditor (false);
}

/** A panel in a window of its own on the desktop, clicked through that window as the mouse does: JUCE finds
    the component under the point, and a second click soon after on the same spot is a double-click. */
class ScreenMouse
{
public:
    ScreenMouse (juce::Component& panel, juce::Rectangle<int> bounds) : window (panel)
    {
        window.setBounds (bounds);
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window.setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    }

    ~ScreenMouse() { window.removeFromDesktop(); }

    /** One click, or two in quick succession, at that point of a component inside the window. */
    void click (juce::Component& target, juce::Point<float> at, int clicks = 1)
    {
        const auto inWindow = window.getLocalPoint (&target, at);

        for (int i = 0; i < clicks; ++i)
        {
            send (inWindow, juce::ModifierKeys::leftButtonModifier);
            send (inWindow, {});
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

private:
    void send (juce::Point<float> at, juce::ModifierKeys mods)
    {
        time += 40;

        if (auto* peer = window.getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    time);
    }

    juce::Component& window;
    juce::int64 time = juce::Time::currentTimeMillis();
};

/** A fresh content folder, the shared data, and a few ways to fake the service's replies. */
class BrowserTest : public testing::Test
{
protected:
    void SetUp() override
    {
        userContentFolder().deleteRecursively();
        API_Adaptor::setUserData (shared->getUserData()); // as every processor does
    }

    void TearDown() override
    {
        closeMessages();
        shared->clearUserData();
    }

    API_Adaptor& libraryClient() { return shared->getLibraryManager()->getWebClient(); }

    void logIn (int id, const juce::String& email)
    {
        auto user = shared->getUserData();
        user.setProperty ("id", id, nullptr);
        user.setProperty ("userId", id, nullptr);
        user.setProperty ("email", email, nullptr);
    }

    /** Stores a reply as the client's worker would, and announces it. */
    static void arrive (API_Adaptor& client, const juce::URL& request, const juce::var& reply)
    {
        client.storeResponse (request, juce::JSON::toString (reply));
    }

    static juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
    {
        auto* result = new juce::DynamicObject();

        for (const auto& [key, value] : members)
            result->setProperty (key, value);

        return juce::var (result);
    }

    static void turn (int ms = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    std::shared_ptr<MySharedData> shared = getSharedData();
};

} // namespace tarnwick::test
