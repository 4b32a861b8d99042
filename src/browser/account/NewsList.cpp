#include "browser/account/NewsList.h"

#include "browser/BrowserSupport.h"
#include "core/library/LibraryManager.h"
#include "core/platform/LinkOpener.h"
#include "core/shared/MySharedData.h"
#include "ui/style/PanelPainters.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{

NewsAction classifyNewsAction (const juce::String& actionUrl)
{
    const juce::URL url (actionUrl);
    const auto scheme = url.getScheme().toLowerCase();

    if ((scheme != "http" && scheme != "https") || url.getDomain().isEmpty())
        return NewsAction::refuse;

    return actionUrl.endsWith (".zip") ? NewsAction::installPack : NewsAction::openPage;
}

//==================================================================================================
NewsList::NewsList()
{
    adaptor.addChangeListener (this);
    adaptor.sendRequest (API_Adaptor::endpoint ("marketing/get_news/").withParameter ("OS", "Windows"), false);
}

NewsList::~NewsList()
{
    adaptor.removeChangeListener (this);
}

void NewsList::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (adaptor.getNumResponses() > 9)
        adaptor.purgeStaleResponses();

    for (const auto& reply : adaptor.copyResponses())
    {
        if (! isReplyTo (reply, "marketing/get_news/"))
            continue;

        removeAllChildren();
        items.clear();

        for (const auto& entry : reply.tree)
            addAndMakeVisible (items.add (std::make_unique<NewsItem> (entry.createCopy())));

        resized();
        return;
    }
}

void NewsList::paint (juce::Graphics& g)
{
    g.fillAll (findColour (StyleSheet::backgroundColourId));
}

void NewsList::resized()
{
    if (items.isEmpty())
        return;

    const auto c = (int) ((float) getWidth() / 2.5f);

    for (int i = 0; i < items.size(); ++i)
        items[i]->setBounds (2, 2 + i * c, getWidth() - 14, c - 2);

    const int bottom = items.getLast()->getBottom() + 4;

    if (getHeight() < bottom)
        setSize (getWidth(), bottom);
}

//==================================================================================================
NewsList::NewsItem::NewsItem (juce::ValueTree entryTree) : entry (entryTree), sharedData (getSharedData())
{
    addAndMakeVisible (imageBox);

    if (entry.hasProperty ("news_image"))
        imageBox.setImageSource (entry["news_image"].toString());

    actionButton.setButtonText (entry["action"].toString());
    actionButton.addListener (this);
    addChildComponent (actionButton);
}

NewsList::NewsItem::~NewsItem()
{
    actionButton.removeListener (this);
}

void NewsList::NewsItem::paint (juce::Graphics& g)
{
    updateShiftedColours();
    paintRaisedPanel (g, getLocalBounds().toFloat(), findColour (StyleSheet::shade1ColourId));
    const auto h = (float) getHeight(), w = (float) getWidth();
    g.setColour (findColour (StyleSheet::textColourId));
    g.setFont (juce::FontOptions (15.0f));
    g.drawText (entry["headline"].toString(), juce::Rectangle<float> (h + 8.0f, 4.0f, w - h - 24.0f, h / 3.0f - 4.0f),
                juce::Justification::centredLeft, true);
    g.setFont (juce::FontOptions (12.5f));
    g.drawFittedText (
        entry["body"].toString(),
        juce::Rectangle<float> (h + 8.0f, h / 3.0f + 4.0f, w - h - 24.0f, 2.0f * h / 3.0f - 8.0f).toNearestInt(),
        juce::Justification::topLeft, 5);
}

void NewsList::NewsItem::resized()
{
    const int h = getHeight();
    imageBox.setBounds (8, 8, h - 16, h - 16);
    actionButton.setBounds (getWidth() - 110, getHeight() - 30, 100, 25);
    actionButton.setVisible (entry["action"].toString().isNotEmpty());
}

void NewsList::NewsItem::buttonClicked (juce::Button*)
{
    const auto url = entry["action_url"].toString();

    switch (classifyNewsAction (url))
    {
        case NewsAction::installPack:
            if (auto* library = sharedData->getLibraryManager())
                library->downloadUrl (juce::URL (url));
            break;

        case NewsAction::openPage: openLink (juce::URL (url)); break;
        case NewsAction::refuse: break;
    }
}

} // namespace tarnwick
