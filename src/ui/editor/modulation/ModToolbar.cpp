/*
 * Keeps a strip of modulator tabs in step with a plug-in and lets the user switch, fill, clear and
 * open the modulators. A change message leads to rebuildEditors(), which matches the tabs to the
 * modulator list and then calls refreshUI(), which fills the depth bars and ends in resized().
 * While the plug-in is busy both only set catchUpPending, and the 100 ms timer does the work
 * later. The timer also follows the last touched parameter, the one that the depth bars act on.
 * Tabs, bars and modulators share one index, so a new order means binding the tabs' click handlers
 * again.
 */
#include "ModToolbar.h"

#include "core/parameters/MidiParam.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"
#include "ui/editor/modulation/ModulatorLook.h"
#include "ui/style/CustomMenuItem.h"
#include "ui/style/StyleSheet.h"

#include <cmath>

namespace tarnwick
{

namespace
{
constexpr int cornerPx = 20;   // the squares in a tab's top corners, and the half-size of its centre
constexpr int slotWidth = 100; // room that one tab needs

struct KindEntry
{
    int id;
    const char* title;
    theme::IconId icon;
    const char* label;
};

// The ids are the modulator types themselves, so a menu result can be stored as a type without a
// lookup. The order here is the order in the menu.
constexpr KindEntry kindEntries[] {
    { ModToolbar::lfoItem, "LFO Mod", theme::IconId::lfo, "LFO" },
    { ModToolbar::adsrItem, "ADSR Mod", theme::IconId::adsr, "ADSR" },
    { ModToolbar::stepItem, "Step Mod", theme::IconId::stepSequencer, "Step Seq" },
    { ModToolbar::metaItem, "Meta Mod", theme::IconId::powerOff, "Meta" },
    { ModToolbar::envelopeFollowerItem, "Envelope Mod", theme::IconId::envelopeFollower, "Env Follower" },
};

void styleButton (juce::TextButton& button)
{
    button.getProperties().set ("square", true);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff555555));
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
}

void setUpMark (juce::DrawablePath& path, theme::IconId icon, juce::Colour fill, juce::PathStrokeType stroke)
{
    path.setPath (theme::getIconPath (icon));
    path.setFill (fill);
    path.setStrokeFill (juce::Colours::transparentBlack);
    path.setStrokeType (stroke);
}
} // namespace

//==============================================================================
ModToolbar::ModSelector::ModSelector (AutoMod::Ptr modulatorToShow)
    : juce::TextButton ("test"), modulator (std::move (modulatorToShow))
{
    const juce::Colour grey (0xff808080);
    setUpMark (powerMark, theme::IconId::powerOff, grey, { 1.3f, juce::PathStrokeType::curved });
    setUpMark (emptyMark, theme::IconId::newFolder, grey, juce::PathStrokeType (2.0f));
    setUpMark (editorMark, theme::IconId::settings, juce::Colours::white,
               { 2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt });
    // The modulator is dereferenced here and when painting, so a tab must never be made without
    // one.
    setColour (juce::TextButton::buttonColourId, modulator->colour.load());
}

ModToolbar::ModSelector::~ModSelector() = default;

void ModToolbar::ModSelector::paintButton (juce::Graphics& g, bool, bool)
{
    const int w = getWidth();
    const int h = getHeight();

    if (h <= 14 || w < 40)
        return;

    const auto c = modulator->colour.load();
    const bool active = modulatorLook::isActive (*modulator);
    const bool empty = modulator->modType.load() == AutoMod::plainType;
    const bool hovered = isMouseOver (true);

    auto body = getToggleState() ? c.withBrightness (0.4f).withSaturation (0.6f)
                                 : c.withBrightness (0.2f).withSaturation (0.3f);

    if (! active)
        body = body.withMultipliedSaturation (0.6f).withMultipliedBrightness (0.6f);

    g.setColour (body);
    g.fillRoundedRectangle (1.0f, 1.0f, (float) w - 2.0f, (float) h - 2.0f, 4.0f);
    const auto light = body.withLightness (0.6f);

    // The marks lie inside the corner zones that pressTab() tests: in a tab 100 px wide the right
    // one spans x = 84 to 96, and its zone starts at 80.
    if (! empty && hovered)
    {
        powerMark.setFill (active ? light : juce::Colours::black.withAlpha (0.66f));
        powerMark.drawWithin (g, { 4.0f, 4.0f, 12.0f, 12.0f }, juce::RectanglePlacement::stretchToFit, 0.6f);

        if (active)
            editorMark.drawWithin (g, { (float) w - 16.0f, 4.0f, 12.0f, 12.0f }, juce::RectanglePlacement::stretchToFit,
                                   0.6f);
    }

    if (empty)
        emptyMark.drawWithin (g, { (float) w / 2.0f - 10.0f, (float) h / 2.0f - 10.0f, 20.0f, 20.0f },
                              juce::RectanglePlacement::centred, 0.8f);

    if (hovered && ! active)
    {
        g.setColour (juce::Colour (empty ? 0xff555555 : 0xffd3d3d3));
        g.setFont (14.0f);
        g.drawText ("X", w - 16, 4, 12, 12, juce::Justification::centred, false);
    }

    g.setColour (active ? light : light.withAlpha (0.5f));
    g.setFont (14.0f);
    g.drawText (modulatorLook::kindLabel (modulator->modType.load()), 0, 4, w, 12, juce::Justification::centred, true);

    if (active)
        modulatorLook::paintHistory (g, modulator->getHistory(), 0,
                                     { 4.0f, (float) h / 2.0f - 6.0f, (float) w - 8.0f, (float) h / 2.0f - 8.0f }, c);
}

//==============================================================================
ModToolbar::ModToolbar (InternalPlugin* owner) : sharedData (getSharedData()), plugin (owner), recorder (owner)
{
    addAndMakeVisible (recorder);
    addAndMakeVisible (targetSlider);

    for (auto* button : { &tabScroll.scrollRight, &tabScroll.scrollLeft, &tabScroll.add })
    {
        styleButton (*button);
        addAndMakeVisible (*button);
    }

    tabScroll.scrollRight.getProperties().set ("alwaysOn", true);
    tabScroll.scrollLeft.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    tabScroll.add.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);

    tabScroll.connect ([this] { return toolbarTabs.size(); }, [this] { resized(); }, [this] { return plugin.get(); },
                       [this] (int index)
                       {
                           selectedModulator = index;
                           refreshUI();
                       });

    // Nested events are needed: presses land on the tabs, and mouseDown() hears of them only
    // through this listener.
    addMouseListener (this, true);

    juce::WeakReference<ModToolbar> self (this);
    juce::MessageManager::callAsync (
        [self]
        {
            if (auto* toolbar = self.get())
                toolbar->rebuildEditors();
        });

    // This already runs resized(). At a height of 210 the recorder and the focused slider take 210
    // px each, which leaves 430 - 420 - 8 = 2 px, so no tab fits until the strip is made wider.
    setSize (430, 210);

    if (owner != nullptr)
    {
        owner->addChangeListener (this);
        owner->modulatorsChanged.addChangeListener (this);
    }

    startTimer (100);
    refreshUI();
}

ModToolbar::~ModToolbar()
{
    stopTimer();
    removeMouseListener (this);

    if (auto* owner = plugin.get())
    {
        owner->removeChangeListener (this);
        owner->modulatorsChanged.removeChangeListener (this);
    }
}

// A vanished plug-in counts as busy, so a caller that gets false may dereference the plug-in
// without a check of its own.
bool ModToolbar::isBusy() const
{
    auto* owner = plugin.get();
    return owner == nullptr || owner->isBusy();
}

void ModToolbar::rebuildEditors()
{
    if (isBusy())
    {
        catchUpPending = true;
        return;
    }

    catchUpPending = false;
    auto& owner = *plugin.get();

    {
        const juce::ScopedLock sl (tabsLock);

        // The callbacks identify a tab by the modulator it holds, not by its position; -1 says
        // that the modulator has no tab yet.
        modulatorLook::followModulatorList (
            owner, { [this] { return toolbarTabs.size(); },
                     [this] (const AutoMod* modulator)
                     {
                         for (int j = 0; j < toolbarTabs.size(); ++j)
                             if (toolbarTabs[j]->getModulator() == modulator)
                                 return j;

                         return -1;
                     },
                     [this] (int from, int to) { toolbarTabs.move (from, to); },
                     [this] (int index, AutoMod::Ptr modulator)
                     { addAndMakeVisible (toolbarTabs.insert (index, new ModSelector (modulator))); },
                     [this] { toolbarTabs.removeLast(); } });

        for (int i = 0; i < toolbarTabs.size(); ++i)
        {
            auto* tab = toolbarTabs[i];
            tab->setColour (juce::TextButton::buttonColourId, tab->getModulator()->colour.load());
            // Bound again on each rebuild, because a tab that has moved would otherwise select its
            // former index.
            tab->onClick = [this, i]
            {
                selectedModulator = i;
                refreshUI();
            };
        }
    }

    refreshUI();
}

void ModToolbar::addDepthBar()
{
    auto* bar = depthBars.add (new juce::Slider());
    // Bars are never removed, so the index holds for the bar's whole life. It names a place in the
    // list, not a modulator: after a reordering the bar serves whichever modulator stands there.
    const int index = depthBars.size() - 1;

    bar->setSliderStyle (juce::Slider::LinearBar);
    bar->setTextBoxStyle (juce::Slider::NoTextBox, false, 1, 1);
    bar->setRange (-100.0, 100.0, 0.0);
    // Tabs can be added to the strip after this bar and would otherwise cover it.
    bar->setAlwaysOnTop (true);
    bar->setColour (juce::Slider::backgroundColourId, juce::Colours::black.withAlpha (0.33f));
    addAndMakeVisible (bar);

    // Only the user's movement writes the depth: refreshes set the bar without notification.
    bar->onValueChange = [this, bar, index]
    {
        if (auto* focused = targetSlider.getParameter(); focused != nullptr && focused->getValueObject() != nullptr)
            focused->getValueObject()->setModScalar (index, (float) bar->getValue() / 100.0f);
    };
}

void ModToolbar::refreshUI()
{
    if (isBusy())
    {
        catchUpPending = true;
        return;
    }

    auto* owner = plugin.get();
    const int count = owner->getNumModulators();

    // rebuildEditors() ends by calling back here. The two stop calling each other only once the
    // tab count equals the modulator count, so a rebuild must not leave a tab too many or too few.
    if (toolbarTabs.size() != count)
    {
        rebuildEditors();
        return;
    }

    // A narrow layout may have hidden these. The resized() call at the end hides them again if
    // there is still no room.
    for (auto* tab : toolbarTabs)
        tab->setVisible (true);

    tabScroll.add.setVisible (true);

    while (depthBars.size() < toolbarTabs.size())
        addDepthBar();

    auto* focused = targetSlider.getParameter();

    for (int i = 0; i < depthBars.size(); ++i)
    {
        auto* bar = depthBars[i];
        // Bars can outnumber modulators after a removal: with 5 bars and 3 modulators, bars 3 and
        // 4 get null here and are hidden.
        auto modulator = i < count ? owner->getModulator (i) : nullptr;
        const bool shown = focused != nullptr && modulator != nullptr && modulatorLook::isActive (*modulator);
        // Kept apart from the bar's own visibility, because resized() hides bars for want of room
        // and must know later which ones to show again. Setting the index just past the end
        // appends, so the array grows with the bars.
        barWanted.set (i, shown);
        bar->setVisible (shown);

        if (! shown)
            continue;

        const auto c = modulator->colour.load();
        bar->setColour (juce::Slider::trackColourId, c.withAlpha (0.66f).withMultipliedLightness (1.2f));

        if (auto* values = focused->getValueObject())
            bar->setValue (values->getModScalar (i) * 100.0f, juce::dontSendNotification);
    }

    for (int i = 0; i < toolbarTabs.size(); ++i)
    {
        auto* tab = toolbarTabs[i];
        tab->setToggleState (i == selectedModulator, juce::dontSendNotification);
        tab->setColour (juce::TextButton::buttonColourId, tab->getModulator()->colour.load());
        tab->repaint();
    }

    resized();
    repaint();
}

void ModToolbar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuildEditors();
}

void ModToolbar::timerCallback()
{
    auto* owner = plugin.get();

    if (owner == nullptr)
        return;

    // The last touched parameter may belong to another plug-in, so it takes the focus only if this
    // plug-in lists it. The comparison with the current one keeps an unchanged focus from causing
    // a refresh on every tick.
    if (auto* touched = sharedData->lastTouchedParameter.get();
        touched != nullptr && touched != targetSlider.getParameter() && owner->getParams().contains (touched))
    {
        targetSlider.setParameter (touched, true);
        targetSlider.setDisplayName (modulatorLook::shortName (*touched));
        refreshUI();
    }

    if (! owner->isBusy() && (catchUpPending || toolbarTabs.size() != owner->getNumModulators()))
        rebuildEditors();
}

juce::PopupMenu ModToolbar::makeKindMenu()
{
    juce::PopupMenu menu;

    for (const auto& entry : kindEntries)
    {
        juce::PopupMenu::Item item (entry.title);
        item.itemID = entry.id;
        juce::DrawablePath icon;
        setUpMark (icon, entry.icon, juce::Colours::lightgrey, juce::PathStrokeType (0.0f));
        item.customComponent = new CustomMenuItem (icon, entry.label, false);
        menu.addItem (std::move (item));
    }

    return menu;
}

// Static and given the slot itself, so a choice still reaches the slot if the toolbar has gone
// while the menu was open. Choosing the kind that the slot already has changes nothing.
void ModToolbar::onKindChosen (int result, AutoMod::Ptr slot)
{
    // A dismissed menu gives 0: nothing is asked.
    if (slot == nullptr || ! juce::isPositiveAndBelow (result, (int) AutoMod::numberOfTypes) || result == 0
        || result == slot->modType.load())
        return;

    // The kind goes in before the flag, so code that reacts to the flag finds the new kind in
    // place.
    slot->modType = result;
    slot->removed = true;
}

void ModToolbar::mouseDown (const juce::MouseEvent& e)
{
    // The listener also hears the recorder, the sliders and the scroll buttons; a press on
    // anything but one of this strip's own tabs is ignored.
    if (auto* tab = dynamic_cast<ModSelector*> (e.eventComponent); tab != nullptr && toolbarTabs.contains (tab))
        pressTab (*tab, e.getEventRelativeTo (tab).getPosition());
}

// In a tab of 100 by 100 px the centre zone spans 30 to 70 on both axes, the top-left zone ends at
// 20 and the top-right zone starts at x = 80. The centre only reacts in an empty slot.
void ModToolbar::pressTab (ModSelector& tab, juce::Point<int> position)
{
    auto* owner = plugin.get();

    if (owner == nullptr)
        return;

    // A strong pointer, because the slot may be cleared or removed below while it is still in use,
    // and because the menu answers after this method has returned.
    AutoMod::Ptr modulator (tab.getModulator());
    const int index = owner->indexOfModulator (modulator);
    const int w = tab.getWidth();
    const int h = tab.getHeight();
    const auto [x, y] = position;
    const bool empty = modulator->modType.load() == AutoMod::plainType;

    if (empty && std::abs (x - w / 2) <= cornerPx && std::abs (y - h / 2) <= cornerPx)
    {
        makeKindMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&tab),
                                      [modulator] (int result) { onKindChosen (result, modulator); });
    }

    // Enabled and with a kind turns off; every other case turns on. An empty slot therefore ends
    // up enabled whatever its state was.
    if (x <= cornerPx && y <= cornerPx)
        modulator->enabled = ! (modulator->enabled.load() && modulator->modType.load() != AutoMod::plainType);

    // A negative index means that the modulator has left the list. Deleting an active one takes
    // three presses: the top-left corner switches it off, then this corner first clears its kind
    // and then removes the slot.
    if (x >= w - cornerPx && y <= cornerPx && index >= 0)
    {
        if (modulatorLook::isActive (*modulator))
            openModulationEditorFrom (*this, targetSlider.getParameter(), index);
        else if (! empty)
            owner->setModulatorType (index, AutoMod::plainType);
        else
            owner->removeModulator (index);
    }

    refreshUI();
}

void ModToolbar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int m = juce::jmax (h, 80);
    const int numTabs = toolbarTabs.size();

    recorder.setBounds (0, h / 2, m, h / 2);
    targetSlider.setBounds (w - m, h / 2, m, h / 2);

    // At 1000 by 100 px this gives 1000 - 200 - 8 = 792, hence 7 slots. A strip that is tall for
    // its width makes it negative, which the lower bound below turns into 0 slots.
    const int usable = w - 2 * m - 8;
    tabScroll.visibleSlots = juce::jmax (0, usable / slotWidth);

    if (tabScroll.visibleSlots == 0)
    {
        // Too narrow for a tab: only the recorder and the focused slider.
        for (auto* tab : toolbarTabs)
            tab->setVisible (false);

        for (auto* bar : depthBars)
            bar->setVisible (false);

        for (auto* button : { &tabScroll.scrollRight, &tabScroll.scrollLeft, &tabScroll.add })
            button->setVisible (false);

        return;
    }

    const int x0 = recorder.getRight() + 4;
    juce::Array<juce::Component*> tabs;

    for (auto* tab : toolbarTabs)
        tabs.add (tab);

    tabScroll.layOut ({ (float) x0, (float) usable, tabScroll.visibleSlots, h, h, 17, usable + x0 - 17 }, tabs);

    for (int i = 0; i < numTabs; ++i)
    {
        // Null when a new tab is laid out before refreshUI() has added its bar.
        if (auto* bar = depthBars[i])
        {
            auto* tab = toolbarTabs[i];
            const int t = juce::jmin (tab->getHeight(), 12);
            // Below 17 px, taking off the two 8 px margins would leave a width of zero or less.
            bar->setBounds (tab->getX() + 8, tab->getBottom() - t - 3, tab->getWidth() < 17 ? 0 : tab->getWidth() - 16,
                            t);
            bar->setVisible (tab->isVisible() && barWanted[i]);
        }
    }
}

void ModToolbar::paint (juce::Graphics& g)
{
    const int h = getHeight();
    const auto shade = findColour (StyleSheet::shade1ColourId);

    g.setGradientFill ({ shade.withAlpha (0.0f), 0.0f, 0.0f, shade, 0.0f, (float) h, false });
    g.fillAll();

    g.setColour (findColour (StyleSheet::textColourId).withAlpha (0.66f));
    g.setFont (juce::Font (juce::FontOptions (11.0f, juce::Font::italic)));
    // The captions use the top half, above the controls that resized() puts in the lower half, and
    // take their position and width from them.
    g.drawText ("Focused", targetSlider.getX(), 0, targetSlider.getWidth(), h / 2, juce::Justification::centred, true);
    g.drawText ("Recorder", recorder.getX(), 0, recorder.getWidth(), h / 2, juce::Justification::centred, true);
}

} // namespace tarnwick
