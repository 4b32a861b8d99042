#pragma once

#include "core/service/API_Adaptor.h"
#include "ui/style/ColorShiftingComponent.h"
#include "ui/style/ImageBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

class MySharedData;

/** What a news entry's action does: a pack archive is installed, a web page opened, anything else refused. */
enum class NewsAction
{
    installPack,
    openPage,
    refuse
};

NewsAction classifyNewsAction (const juce::String& actionUrl);

/** The news of the service as cards, each with a picture, a headline, a body and an optional action
    button that installs a pack or opens a web page. Only http and https addresses are ever opened, and
    never through a shell. Message thread. */
class NewsList final : public ColorShiftingComponent, public juce::ChangeListener
{
public:
    class NewsItem;

    NewsList();
    ~NewsList() override;

    int getNumItems() const { return items.size(); }
    NewsItem* getItem (int index) const { return items[index]; }

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    API_Adaptor adaptor;
    juce::OwnedArray<NewsItem> items;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewsList)
};

class NewsList::NewsItem final : public ColorShiftingComponent, public juce::Button::Listener
{
public:
    explicit NewsItem (juce::ValueTree entry);
    ~NewsItem() override;

    juce::TextButton& getActionButton() noexcept { return actionButton; }
    ImageBox& getImageBox() noexcept { return imageBox; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    juce::ValueTree entry;
    ImageBox imageBox;
    juce::TextButton actionButton;
    std::shared_ptr<MySharedData> sharedData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewsItem)
};

} // namespace tarnwick
