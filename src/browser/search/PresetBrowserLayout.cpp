/*
 * Links the preset search to the processor that loads the result. A timer polls the search list
 * for its focused item and passes a new one to the PropertiesBox, which paints its name, tags and
 * comments and requests its user's card. loadCurrentItem() reads the focus again and, depending on
 * the search type, loads by name, opens a local file or starts a download. The processor may go
 * away first, so it is tested before each use after construction.
 */
#include "browser/search/PresetBrowserLayout.h"

#include "browser/account/UserProfile.h"
#include "core/processor/InternalPlugin.h"
#include "dsp/StoredValue.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{
namespace
{
constexpr int timerMs = 100;
}

//==================================================================================================
PropertiesBox::PropertiesBox (juce::ValueTree itemTree) : userInfoBox (std::make_unique<UserInfoBox> (-1))
{
    addAndMakeVisible (*userInfoBox);
    setItem (itemTree);
}

PropertiesBox::~PropertiesBox() = default;

// An invalid tree replaces the item but requests no user. The box keeps a handle to the caller's
// tree, not a copy.
void PropertiesBox::setItem (juce::ValueTree newItem)
{
    item = newItem;

    if (item.isValid())
    {
        userInfoBox->requestUserInfo (readNumber (item, "id", -1));
        userInfoBox->setVisible (true);
        repaint();
    }
}

// Splits at white space but keeps quoted text in one piece, quotes included: warm "big pad" gives
// two chips. Repeated spaces would leave empty chips, which are removed.
juce::StringArray PropertiesBox::splitTags (const juce::String& tags)
{
    juce::StringArray chips;
    chips.addTokens (tags, " \t\r\n", "\"");
    chips.removeEmptyStrings();
    return chips;
}

void PropertiesBox::resized()
{
    // Multiplying before dividing keeps the integer result exact to the pixel. At a height of 300
    // the card starts at 220 and is 72 high.
    const int y = (2 * getHeight()) / 3 + 20;
    userInfoBox->setBounds (4, y, getWidth() - 8, getHeight() - y - 8);
}

void PropertiesBox::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    auto a = findColour (StyleSheet::shade1ColourId), b = findColour (StyleSheet::shade3ColourId);

    // The two brightenings multiply: a box on the desktop with the mouse over it is drawn at 1.3 *
    // 1.5 = 1.95 times the brightness, as far as the colour allows.
    if (isMouseOverOrDragging (true))
    {
        a = a.withMultipliedBrightness (1.3f);
        b = b.withMultipliedBrightness (1.3f);
    }

    if (isOnDesktop())
    {
        a = a.withMultipliedBrightness (1.5f);
        b = b.withMultipliedBrightness (1.5f);
    }

    g.setColour (a);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    g.setColour (b);
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, 4.0f, 1.0f);
    g.setColour (findColour (StyleSheet::textColourId));

    // Covers both an invalid tree and one without properties. The user card hidden here comes back
    // when setItem() gets a valid item.
    if (item.getNumProperties() == 0)
    {
        userInfoBox->setVisible (false);
        g.setFont (juce::FontOptions (16.0f));
        g.drawFittedText (
            "Welcome to the Preset Browser! \n\n Search for the latest presets from Bellmoor users worldwide!\n\n",
            juce::Rectangle<float> (10.0f, 45.0f, w - 20.0f, h).toNearestInt(), juce::Justification::centredTop, 10);
        return;
    }

    g.setFont (juce::FontOptions (22.0f));
    // Goes by the presence of "preset_name", so an empty one is still used; loadCurrentItem() goes
    // by its content instead.
    const auto name = item.hasProperty ("preset_name") ? item["preset_name"].toString() : item["name"].toString();
    g.drawText (name, juce::Rectangle<float> (10.0f, 8.0f, w - 20.0f, 20.0f), juce::Justification::centred, true);

    const auto chips = splitTags (item["tags"].toString());
    const auto font = g.getCurrentFont();
    float sum = 0.0f;

    for (const auto& tag : chips)
        sum += juce::GlyphArrangement::getStringWidth (font, tag) + 10.0f;

    // The chips are measured first to decide where they start. In a box 300 wide, a sum of 100 is
    // below 280 and starts at 150 - 50 = 100; a sum of 290 starts at the left margin of 10 and
    // wraps below.
    auto x = sum < w - 20.0f ? w / 2.0f - sum / 2.0f : 10.0f;
    auto y = 38.0f;
    const auto text = findColour (StyleSheet::textColourId);

    for (const auto& tag : chips)
    {
        const auto tagWidth = juce::GlyphArrangement::getStringWidth (font, tag);

        // Wraps before drawing when the right edge would reach the margin. A tag wider than the
        // box still gets a line to itself and runs over.
        if (x + tagWidth >= w - 10.0f)
        {
            x = 10.0f;
            y += 12.0f;
        }

        g.setColour (text.withAlpha (0.5f));
        g.fillRoundedRectangle (x - 1.0f, y - 1.0f, tagWidth + 2.0f, 15.0f, 2.0f);
        g.setColour (text);
        g.drawText (tag, juce::Rectangle<float> (x, y, tagWidth, 12.0f), juce::Justification::centred, false);
        x += tagWidth + 5.0f;
    }

    const auto comments = item["comments"].toString();

    // "comments" is the placeholder PresetSavePanel puts in its editor when a preset has none, so
    // it is not shown as a real comment.
    if (comments != "comments")
    {
        g.setFont (juce::FontOptions (14.0f));
        g.drawFittedText (comments, juce::Rectangle<float> (10.0f, 100.0f, w - 20.0f, h).toNearestInt(),
                          juce::Justification::centredTop, 10);
    }
}

//==================================================================================================
PresetBrowserLayout::PresetBrowserLayout (InternalPlugin* pluginToBrowse)
    : plugin (pluginToBrowse),
      searchLayout (std::make_unique<SearchLayout> (pluginToBrowse)),
      propertiesBox (std::make_unique<PropertiesBox> (currentItem.createCopy()))
{
    addAndMakeVisible (loadButton);
    loadButton.addListener (this);
    loadButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    // Stays disabled until timerCallback() sees a first item.
    loadButton.setEnabled (false);

    addAndMakeVisible (*searchLayout);
    searchLayout->showTypeButton = false;
    searchLayout->updateTypeButton();
    addAndMakeVisible (*propertiesBox);

    setVisible (true);
    // Sizing runs resized(), which uses both child panels; they already exist, as the initialiser
    // list makes them.
    centreWithSize (450, 600);
    startTimer (timerMs);
    setAlwaysOnTop (true);
    setRepaintsOnMouseActivity (true);
    toFront (true);

    // The browser is made before the window that shows it: once that is up, it comes to the front with the focus.
    juce::MessageManager::callAsync (
        [safe = SafePointer<PresetBrowserLayout> (this)]
        {
            // The call runs later from the message queue, when the browser may have been deleted
            // or not yet shown; the safe pointer is null in the first case.
            if (safe == nullptr || ! safe->isShowing())
                return;

            safe->getTopLevelComponent()->toFront (true);
            safe->toFront (true);
        });
}

PresetBrowserLayout::~PresetBrowserLayout()
{
    stopTimer();
    loadButton.removeListener (this);
}

void PresetBrowserLayout::resized()
{
    const int w = getWidth(), h = getHeight();
    searchLayout->setBounds (4, 30, w - 8, h - 34);
    // The card and the button are hidden at each layout pass, which leaves the panel to the search
    // list. At a height of 600 the list covers 30 to 596.
    propertiesBox->setVisible (false);
    loadButton.setBounds (propertiesBox->getX() + 4, h - 30, propertiesBox->getWidth() - 8, 26);
    loadButton.toFront (false);
    loadButton.setAlwaysOnTop (true);
    loadButton.setVisible (false);
}

void PresetBrowserLayout::mouseDown (const juce::MouseEvent&)
{
    setAlwaysOnTop (true);
    toFront (true);
}

void PresetBrowserLayout::timerCallback()
{
    // The window may outlive the processor it browses for: it closes when the processor is gone.
    if (plugin == nullptr)
    {
        stopTimer();
        setVisible (false);
        return;
    }

    const auto focused = searchLayout->getFocused();
    // The focus may be a tree that holds the item as its first child, or the item itself.
    const auto item = focused.getNumChildren() > 0 ? focused.getChild (0) : focused;

    // Trees are compared by identity, not content, so the user request in setItem() goes out once
    // per newly focused item and not ten times a second.
    if (item != currentItem)
    {
        currentItem = item;
        propertiesBox->setItem (item);
        loadButton.setEnabled (true);
    }
}

void PresetBrowserLayout::loadCurrentItem()
{
    auto* p = plugin.get();

    if (p == nullptr)
        return;

    // Reads the focus afresh, since currentItem can lag behind it by a timer interval.
    const auto focused = searchLayout->getFocused();
    const auto item = focused.getNumChildren() > 0 ? focused.getChild (0) : focused;
    const int type = searchLayout->getSearchType();

    if (type == 2)
    {
        // Takes the first name that is not empty, from "preset_name", then "presetName", then
        // "name". An item without one loads nothing and leaves the browser open.
        auto name = item["preset_name"].toString();

        if (name.isEmpty())
            name = item["presetName"].toString();

        if (name.isEmpty())
            name = item["name"].toString();

        if (name.isEmpty())
            return;

        p->loadPreset (name, false);
        setVisible (false);
    }
    else if (type == 0 && (item.hasProperty ("download_link") || item.hasProperty ("preview_link")))
    {
        // An owned item uses its full download, any other its preview.
        const auto link = (bool) item.getProperty ("owned", false) ? item["download_link"].toString()
                                                                   : item["preview_link"].toString();
        const auto local = getLocalFileForURL (juce::URL (link), false);

        // A copy already on disk goes straight to the processor and saves the download. The
        // browser stays open in both cases, unlike after loading by name.
        if (local.isNotEmpty() && juce::File (local).existsAsFile())
            p->onPresetFileReady (local);
        else
            p->getWebClient().downloadMedia (juce::URL (link));
    }
}

void PresetBrowserLayout::buttonClicked (juce::Button* button)
{
    if (button == &loadButton)
        loadCurrentItem();
}

} // namespace tarnwick
