/*
 * Switches between a login form and three account sections, all inside one panel of fixed size.
 * The selector, the login form and the profile broadcast their changes to one callback, which runs
 * resized(); that reads the shared login state and decides what is visible and which section the
 * viewport shows. The sections are made once and stay owned by this panel while the viewport
 * merely displays them.
 */
#include "browser/account/AccountUI.h"

#include "browser/account/NewsList.h"
#include "browser/account/UserProfile.h"
#include "browser/search/SearchLayout.h"
#include "core/shared/MySharedData.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{
namespace
{
// The order must match the order in which the constructor adds the sections, as selectedIndex is
// used for both.
const char* const sectionNames[] { "NEWS", "MY ACCOUNT", "LATEST PRESETS" };
constexpr int numSections = 3;
} // namespace

AccountUI::AccountUI (InternalPlugin* plugin)
    : selector (std::make_unique<SectionSelector>()), sharedData (getSharedData())
{
    sections.add (new NewsList());
    profile = new UserProfileLayout();
    sections.add (profile.getComponent());
    sections.add (new SearchLayout (plugin));
    profile->addChangeListener (this);

    addAndMakeVisible (*selector);
    addAndMakeVisible (login);
    addAndMakeVisible (viewport);
    viewport.setScrollBarsShown (true, false, false, false);
    selector->addChangeListener (this);
    login.addChangeListener (this);
    setRepaintsOnMouseActivity (true);
    // This size is not kept: resized() replaces it with 640 by 422, and that second pass does the
    // first layout. The sections and the selector must exist by now.
    setSize (400, 300);
}

AccountUI::~AccountUI()
{
    selector->removeChangeListener (this);
    login.removeChangeListener (this);

    // The profile is made after this panel, so when nothing else deletes the panel first, the shutdown deletes
    // the profile before it: then it is no longer ours to delete.
    if (profile != nullptr)
        profile->removeChangeListener (this);
    else
        sections.set (1, nullptr, false);

    // The viewport lets go of its section before the array deletes it.
    viewport.setViewedComponent (nullptr, false);
    sections.clear();
}

void AccountUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    resized();
    repaint();
    selector->repaint();
}

void AccountUI::paint (juce::Graphics& g)
{
    g.fillAll (findColour (StyleSheet::backgroundColourId));
}

void AccountUI::resized()
{
    if (getWidth() != 640 || getHeight() != 422)
    {
        // Setting the size calls resized() again with the right bounds, so this outer call has
        // nothing left to lay out.
        setSize (640, 422);
        return;
    }

    const bool loggedIn = sharedData->isLoggedIn();
    login.setVisible (! loggedIn);
    selector->setVisible (loggedIn);
    viewport.setVisible (loggedIn);

    login.setBounds (20, 140, 200, getHeight() - 100);
    selector->setBounds (20, 50, 200, getHeight() - 70);

    if (! loggedIn)
        return;

    // The array gives null for an index out of range, in which case the view keeps the section it
    // has.
    if (auto* section = sections[selector->selectedIndex])
    {
        // Passing false leaves ownership with the array; otherwise the viewport would delete a
        // section on switching to the next.
        if (viewport.getViewedComponent() != section)
            viewport.setViewedComponent (section, false);

        section->setBounds (0, 0, getWidth() - 260, getHeight() - 40);
        section->setVisible (true);
    }

    viewport.setBounds (250, 40, getWidth() - 260, getHeight() - 50);
}

void AccountUI::SectionSelector::mouseDown (const juce::MouseEvent& e)
{
    const int entryHeight = getHeight() / numSections;

    if (entryHeight <= 0)
        return;

    // At a height of 352 each entry is 117 pixels high, so a click at y = 240 selects index 2.
    selectedIndex = e.y / entryHeight;
    repaint();
    sendChangeMessage();
}

void AccountUI::SectionSelector::paint (juce::Graphics& g)
{
    g.setFont (juce::FontOptions (17.0f));
    const int h = getHeight() / numSections;

    for (int i = 0; i < numSections; ++i)
    {
        const int y = i * h;
        const bool chosen = i == selectedIndex;

        if (chosen)
        {
            g.setColour (findColour (StyleSheet::shade2ColourId).withAlpha (0.5f));
            g.fillRect (4, y, getWidth(), h);
            g.setColour (findColour (StyleSheet::highlightColourId));
            g.drawLine (4.0f, (float) y, 4.0f, (float) (y + h), 10.0f);
        }

        g.setColour (findColour (chosen ? StyleSheet::highlightColourId : StyleSheet::textColourId));
        g.drawText (sectionNames[i], 24, y, getWidth(), h, juce::Justification::centredLeft, true);
    }
}

} // namespace tarnwick
