/*
 * Shows a plugin's modulators as a row of tabs with one editor visible at a time, beside sliders
 * for a chosen target parameter and the depth of its modulation. Tabs and editors are two lists
 * that share one index with the plugin's modulator list. rebuildEditors brings them into step with
 * that list and ends in refreshUI, which wraps the selection and updates colours, sliders and
 * visibility. While the plugin is busy both only set catchUpPending, and the timer does the work
 * later. The timer also follows the parameter last touched elsewhere, through the shared data.
 */
#include "AutoModLayout.h"

#include "core/parameters/MidiParam.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"
#include "ui/editor/modulation/ModulatorLook.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{

namespace
{
constexpr int rightPanelWidth = 74;
constexpr int slotWidth = 80;
constexpr int tabHeight = 21;
constexpr int arrowWidth = 15;

void styleScrollButton (juce::TextButton& button)
{
    button.getProperties().set ("square", true);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff555555));
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
}
} // namespace

//==============================================================================
AutoModLayout::ModSelector::ModSelector (AutoMod::Ptr modulatorToShow)
    : juce::TextButton ("test"), modulator (std::move (modulatorToShow))
{
    powerMark.setPath (theme::getIconPath (theme::IconId::powerOff));
    powerMark.setFill (juce::Colour (0xff808080));
    powerMark.setStrokeFill (juce::Colours::transparentBlack);
    powerMark.setStrokeThickness (2.0f);
    // The colour is read through the member, because the constructor's argument has already been
    // moved from. The modulator must not be null.
    setColour (juce::TextButton::buttonColourId, modulator->colour.load());
}

AutoModLayout::ModSelector::~ModSelector() = default;

void AutoModLayout::ModSelector::paintButton (juce::Graphics& g, bool, bool)
{
    const int w = getWidth();
    const int h = getHeight();

    // A tab squeezed below this size has no room for its icon and label, so it stays blank.
    if (h <= 14 || w < 20)
        return;

    const auto bounds = getLocalBounds().toFloat();
    const auto shade = findColour (StyleSheet::shade1ColourId);
    const bool selected = getToggleState();
    const bool active = modulatorLook::isActive (*modulator);
    const auto colour = modulator->colour.load();

    if (selected)
    {
        g.setGradientFill ({ shade.withMultipliedBrightness (0.5f), 0.0f, 0.0f, shade, 0.0f, (float) h, false });
        g.fillRoundedRectangle (bounds, 4.0f);

        const auto rim = findColour (StyleSheet::shade2ColourId);
        juce::ColourGradient outline (rim, 0.0f, 0.0f, shade, 0.0f, (float) h, false);
        outline.addColour (0.6, rim.withAlpha (0.0f));
        g.setGradientFill (outline);
        g.drawRoundedRectangle (bounds, 4.0f, 1.2f);
    }
    else
    {
        g.setColour (shade.withMultipliedBrightness (0.5f));
        g.fillRoundedRectangle (bounds, 4.0f);
        // Squares off the bottom corners, so an unselected tab sits flat on the panel under it
        // while the selected one keeps its rounded outline.
        g.fillRect (0, h - 4, w, 4);
    }

    // The mark fills the middle half of a square as wide as the tab is high: at a height of 21 it
    // starts at 5.25 and is 10.5 wide. pressTab treats that same left square as the power switch.
    const float q = (float) h / 4.0f;
    powerMark.setFill (active ? colour.withAlpha (0.66f) : juce::Colours::white.withAlpha (0.66f));
    powerMark.drawWithin (g, { q, q, 2.0f * q, 2.0f * q }, juce::RectanglePlacement::stretchToFit, 0.5f);

    auto labelColour = findColour (StyleSheet::textColourId).withAlpha (selected ? 0.66f : 0.33f);

    if (! active)
        labelColour = labelColour.withAlpha (0.5f);

    g.setColour (labelColour);
    g.setFont (12.0f);
    g.drawText (modulatorLook::kindLabel (modulator->modType.load()), h, 0, w - 20, h, juce::Justification::centredLeft,
                true);

    if (active)
    {
        const auto history = modulator->getHistory();
        modulatorLook::paintHistory (g, history, history.size() / 2,
                                     { (float) (2 * w / 3), 2.0f, (float) w / 3.0f - 4.0f, (float) h - 4.0f }, colour);
    }
    else if (selected)
    {
        // The cross is drawn in the right-hand square that pressTab tests. It is dark for an empty
        // slot, where a press removes the slot, and light where a press first clears the kind.
        const bool empty = modulator->modType.load() == AutoMod::plainType;
        g.setColour (juce::Colour (empty ? 0xff555555 : 0xffd3d3d3));
        g.setFont ((float) (h - 6));
        g.drawText ("X", w - h, 0, h, h, juce::Justification::centred, false);
    }
}

//==============================================================================
AutoModLayout::AutoModLayout (InternalPlugin* owner, int target)
    : sharedData (getSharedData()), plugin (owner), targetIndex (target)
{
    addAndMakeVisible (targetSlider);
    targetSlider.setAlwaysOnTop (true);

    addAndMakeVisible (parameterBox);
    parameterBox.setTextWhenNothingSelected ("params");
    parameterBox.setAlwaysOnTop (true);

    // Item ids are the parameter's index plus 1, because JUCE keeps id 0 for "nothing selected".
    if (owner != nullptr)
        for (int i = 0; i < owner->getNumParams(); ++i)
            if (auto* param = owner->getParam (i))
                parameterBox.addItem (modulatorLook::shortName (*param), i + 1);

    parameterBox.onChange = [this] { chooseTarget (parameterBox.getSelectedItemIndex()); };
    // The notification is asynchronous, so chooseTarget runs from the message loop and not in the
    // middle of construction.
    parameterBox.setSelectedId (targetIndex + 1, juce::sendNotificationAsync);

    addAndMakeVisible (depthSlider);
    depthSlider.setModulator (owner != nullptr ? owner->getModulator (0) : nullptr);

    // Only the user's movement writes the depth: refreshes set the slider without notification.
    depthSlider.onValueChange = [this]
    {
        // The slider works in percent and the stored scalar in units, so 50 is written as 0.5;
        // refreshUI multiplies by 100 on the way back.
        if (auto* p = getTarget(); p != nullptr && p->getValueObject() != nullptr)
            p->getValueObject()->setModScalar (selectedModulator, (float) depthSlider.getValue() / 100.0f);

        repaint();
    };

    styleScrollButton (tabScroll.scrollRight);
    tabScroll.scrollRight.getProperties().set ("alwaysOn", true);
    styleScrollButton (tabScroll.scrollLeft);
    tabScroll.add.getProperties().set ("square", true);

    // The tab strip holds no selection of its own: it asks for the tab count and the plugin
    // through these callbacks, and hands a chosen index back, which refreshUI then wraps into
    // range.
    tabScroll.connect ([this] { return selectorButtons.size(); }, [this] { resized(); },
                       [this] { return plugin.get(); },
                       [this] (int index)
                       {
                           selectedModulator = index;
                           refreshUI();
                       });

    addChildComponent (tabScroll.scrollRight);
    addChildComponent (tabScroll.scrollLeft);
    addAndMakeVisible (tabScroll.add);

    // The queued call may run after this component is deleted; the weak reference is null by then
    // and the call does nothing.
    juce::WeakReference<AutoModLayout> self (this);
    juce::MessageManager::callAsync (
        [self]
        {
            if (auto* layout = self.get())
                layout->rebuildEditors();
        });

    refreshUI();
    setSize (430, 210);

    if (owner != nullptr)
    {
        owner->addChangeListener (this);
        owner->modulatorsChanged.addChangeListener (this);
    }

    // Listening to all nested children lets mouseDown see presses on the tabs, which are buttons
    // and would otherwise keep them to themselves.
    addMouseListener (this, true);
    startTimer (100);
    refreshUI();
}

AutoModLayout::~AutoModLayout()
{
    stopTimer();
    removeMouseListener (this);

    // The plugin can be null here, and then there is nothing to unregister from. While it exists,
    // both broadcasters must drop this listener, or they would call a deleted object.
    if (auto* owner = plugin.get())
    {
        owner->removeChangeListener (this);
        owner->modulatorsChanged.removeChangeListener (this);
    }
}

bool AutoModLayout::isBusy() const
{
    auto* owner = plugin.get();
    // No plugin counts as busy. refreshUI and rebuildEditors rely on this: once past their busy
    // check they use the plugin pointer without testing it.
    return owner == nullptr || owner->isBusy();
}

int AutoModLayout::numModulators() const
{
    auto* owner = plugin.get();
    return owner != nullptr ? owner->getNumModulators() : 0;
}

MidiParam* AutoModLayout::getTarget() const
{
    auto* owner = plugin.get();

    if (owner == nullptr || ! juce::isPositiveAndBelow (targetIndex, owner->getNumParams()))
        return nullptr;

    return owner->getParam (targetIndex);
}

void AutoModLayout::chooseTarget (int index)
{
    auto* owner = plugin.get();

    if (owner == nullptr || ! juce::isPositiveAndBelow (index, owner->getNumParams()))
        return;

    // The shared parameter must change together with the target. Otherwise the next timer tick
    // would find the previously touched parameter there and switch the target back to it.
    sharedData->lastTouchedParameter = owner->getParam (index);
    targetIndex = index;
    // Without notification, since a change message would call this method again through the box's
    // onChange.
    parameterBox.setSelectedId (index + 1, juce::dontSendNotification);
    refreshUI();
}

void AutoModLayout::selectModulator (int index)
{
    // Any index will do, as refreshUI wraps it: with 4 modulators, -1 selects 3 and 4 selects 0.
    selectedModulator = index;
    refreshUI();
}

void AutoModLayout::refreshUI()
{
    if (isBusy())
    {
        catchUpPending = true;
        return;
    }

    auto* owner = plugin.get();
    const int count = owner->getNumModulators();

    // Without modulators nothing is selected or shown.
    selectedModulator = count > 0 ? ((selectedModulator % count) + count) % count : 0;
    auto selected = owner->getModulator (selectedModulator);

    if (selected != nullptr)
    {
        const float hueDifference = selected->colour.load().getHue() - findColour (StyleSheet::baseColourId).getHue();
        setColourShift (hueDifference, 1.01f);
        updateShiftedColours();
    }

    // A differing count means the tabs are out of step with the plugin, and the loop below would
    // pair editors with the wrong modulators. rebuildEditors calls back into this method, which
    // gets past this check once the counts agree.
    if (selectorButtons.size() != count)
    {
        rebuildEditors(); // shows the result itself
        return;
    }

    if (auto* target = getTarget())
    {
        targetSlider.setParameter (target, true);
        targetSlider.setDisplayName (modulatorLook::shortName (*target));

        if (auto* values = target->getValueObject())
            depthSlider.setValue (values->getModScalar (selectedModulator) * 100.0f, juce::dontSendNotification);

        depthSlider.setModulator (selected);
    }
    else
    {
        // Without a valid target the slider still needs a parameter to show. This stand-by one is
        // made on first use and kept in a member, so it outlives the call.
        if (noTarget == nullptr)
            noTarget = std::make_unique<MidiParam> ("none", juce::NormalisableRange<float> (0.0f, 1.0f));

        targetSlider.setParameter (noTarget.get(), true);
        targetSlider.setDisplayName ("none");
    }

    for (int i = 0; i < modEditors.size(); ++i)
    {
        auto* editor = modEditors[i];
        auto* tab = selectorButtons[i];
        auto modulator = owner->getModulator (i);

        editor->setVisible (i == selectedModulator);

        // An empty slot's editor always takes the click that gives it a kind.
        if (modulator != nullptr && modulator->modType.load() != AutoMod::plainType)
        {
            const bool active = modulatorLook::isActive (*modulator);

            if (editor->isEnabled() != active)
                editor->setEnabled (active);
        }

        tab->setToggleState (i == selectedModulator, juce::dontSendNotification);
        // Colours go from the editor to its tab, and from the selected editor to the depth slider,
        // so the parts that belong to one modulator share its shifted hue.
        editor->copyAllExplicitColoursTo (*tab);

        if (i == selectedModulator)
            editor->copyAllExplicitColoursTo (depthSlider);

        tab->repaint();
    }

    // The size may be unchanged, but the number of tabs or the selection may not be, so the layout
    // is run by hand.
    resized();
    repaint();
}

void AutoModLayout::rebuildEditors()
{
    if (isBusy())
    {
        catchUpPending = true;
        return;
    }

    // Cleared before the work starts, so a busy spell met by the refreshUI call at the end can set
    // it again for the timer.
    catchUpPending = false;
    auto& owner = *plugin.get();

    {
        const juce::ScopedLock sl (selectorLock);

        // The helper edits the two lists through these callbacks: count, find, move, insert and
        // remove the last. Tabs are matched by the modulator's address, so a modulator that merely
        // changed place can keep its tab and editor. Each callback that changes a list must change
        // both in the same way, or a tab would open another modulator's editor.
        modulatorLook::followModulatorList (owner, { [this] { return selectorButtons.size(); },
                                                     [this] (const AutoMod* modulator)
                                                     {
                                                         for (int j = 0; j < selectorButtons.size(); ++j)
                                                             if (selectorButtons[j]->getModulator() == modulator)
                                                                 return j;

                                                         return -1;
                                                     },
                                                     [this] (int from, int to)
                                                     {
                                                         selectorButtons.move (from, to);
                                                         modEditors.move (from, to);
                                                     },
                                                     [this] (int index, AutoMod::Ptr modulator)
                                                     {
                                                         auto* tab = selectorButtons.insert (
                                                             index, new ModSelector (modulator));
                                                         addAndMakeVisible (tab);

                                                         auto* editor = modulator->createUI();

                                                         // A modulator without an editor gets an empty
                                                         // component, which keeps both lists the same length.
                                                         if (editor == nullptr)
                                                             editor = new juce::Component();

                                                         modEditors.insert (index, editor);
                                                         // Added hidden; refreshUI shows the one that is
                                                         // selected.
                                                         addChildComponent (editor);
                                                     },
                                                     [this]
                                                     {
                                                         selectorButtons.removeLast();
                                                         modEditors.removeLast();
                                                     } });

        for (int i = 0; i < selectorButtons.size(); ++i)
        {
            auto* tab = selectorButtons[i];

            if (tab->getParentComponent() != this)
                addAndMakeVisible (tab);

            tab->setColour (juce::TextButton::buttonColourId, tab->getModulator()->colour.load());
            // The handler captures the tab's index, which goes stale when tabs move, so it is set
            // anew for each tab after every rebuild. If tab 2 moved to place 0 with its old
            // handler, a click on it would select 2.
            tab->onClick = [this, i]
            {
                selectedModulator = i;
                refreshUI();
            };
        }
    }

    refreshUI();
}

void AutoModLayout::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The layout listens to two broadcasters, but just the change of the modulator list calls for
    // new tabs; a message from the plugin itself is passed over here.
    if (auto* owner = plugin.get(); owner != nullptr && source == &owner->modulatorsChanged)
        rebuildEditors();
}

void AutoModLayout::timerCallback()
{
    auto* owner = plugin.get();

    if (owner == nullptr)
        return;

    if (catchUpPending && ! owner->isBusy())
        rebuildEditors();

    auto* touched = sharedData->lastTouchedParameter.get();

    if (touched == nullptr)
        return;

    // The touched parameter may belong to something other than this plugin; indexOf then gives -1
    // and the target stays as it is.
    const int index = owner->getParams().indexOf (touched);

    if (index >= 0 && index != targetIndex)
    {
        targetIndex = index;
        parameterBox.setSelectedId (index + 1, juce::dontSendNotification);
        refreshUI();
    }
}

void AutoModLayout::mouseDown (const juce::MouseEvent& e)
{
    // Events of every child arrive here; only a press on a tab counts.
    if (auto* tab = dynamic_cast<ModSelector*> (e.eventComponent); tab != nullptr && selectorButtons.contains (tab))
        pressTab (*tab, e.getEventRelativeTo (tab).getPosition());
}

void AutoModLayout::pressTab (ModSelector& tab, juce::Point<int> position)
{
    auto* owner = plugin.get();

    // Only the selected tab's squares act; a press on another tab just selects it when it is clicked.
    if (owner == nullptr || ! tab.getToggleState())
        return;

    AutoMod::Ptr modulator (tab.getModulator());
    const int index = owner->indexOfModulator (modulator);
    const int w = tab.getWidth();
    const int h = tab.getHeight();

    // For a modulator with a kind this toggles the power. For an empty slot the inner condition is
    // false whatever the switch says, so a press leaves it enabled, ready for when it gets a kind.
    if (position.x <= h)
        modulator->enabled = ! (modulator->enabled.load() && modulator->modType.load() != AutoMod::plainType);

    // Tested after the power switch above, so it uses the new state. Removal takes two presses:
    // the first turns a switched-off modulator into an empty slot, the second removes the slot. An
    // index of -1 means the plugin no longer lists the modulator.
    if (! modulatorLook::isActive (*modulator) && position.x >= w - h && index >= 0)
    {
        if (modulator->modType.load() != AutoMod::plainType)
            owner->setModulatorType (index, AutoMod::plainType);
        else
            owner->removeModulator (index);
    }

    refreshUI();
}

void AutoModLayout::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // At the starting width of 430 this gives (430 - 70) / 80 = 4 tabs; a very narrow window still
    // gets one.
    tabScroll.visibleSlots = juce::jmax (1, (w - 70) / slotWidth);
    const int usable = w - rightPanelWidth;
    juce::Array<juce::Component*> tabs;

    for (auto* tab : selectorButtons)
        tabs.add (tab);

    tabScroll.layOut ({ 0.0f, (float) usable, tabScroll.visibleSlots, tabHeight, 20, arrowWidth, usable - 19 }, tabs);

    // All editors get the same bounds, hidden ones included, so changing the selection just has to
    // change what is visible.
    for (auto* editor : modEditors)
        editor->setBounds (4, 28, usable - 8, h - 36);

    parameterBox.setBounds (w - 70, 4, 66, 20);
    depthSlider.setBounds (w - 70, 28, 20, h - 32);
    targetSlider.setBounds (w - 24, 28, 20, h - 32);
}

void AutoModLayout::paint (juce::Graphics& g)
{
    g.fillAll (findColour (StyleSheet::backgroundColourId));

    if (selectorButtons.isEmpty())
        return;

    // A repaint can come before refreshUI has wrapped the selection, for instance after tabs were
    // removed, so the index is pulled back to the last editor.
    if (selectedModulator >= modEditors.size())
        selectedModulator = modEditors.size() - 1;

    const int w = getWidth();
    const int h = getHeight();
    auto* editor = modEditors[selectedModulator];
    const auto c = (editor != nullptr ? (juce::Component&) *editor : (juce::Component&) *this)
                       .findColour (StyleSheet::shade1ColourId);

    // The glow begins at the lower edge of the tabs and fades out at half the height, so the tabs
    // must have been laid out first.
    const float top = (float) selectorButtons.getFirst()->getBottom();
    juce::ColourGradient glow (c, 0.0f, top, c.withMultipliedBrightness (0.2f).withAlpha (0.5f), 0.0f, (float) h / 2.0f,
                               false);

    if (auto* first = modEditors.getFirst())
    {
        const auto area = first->getBounds().expanded (8);
        g.setGradientFill (glow);
        g.fillRect (area.withSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight())));
    }

    // Added after the editor area is filled, so that area gets a two-stop gradient and the side
    // panel a three-stop one. recolour depends on this, as it sets stops 0, 1 and 2.
    glow.addColour (0.25, c.withMultipliedBrightness (0.33f));

    const juce::Rectangle<float> panel ((float) (w - rightPanelWidth), 0.0f, (float) rightPanelWidth, (float) h);
    const auto recolour = [&glow] (juce::Colour a, juce::Colour b, juce::Colour d)
    {
        glow.setColour (0, a);
        glow.setColour (1, b);
        glow.setColour (2, d);
    };

    // The stops are in position order: the start, the quarter, the end.
    recolour (c.withMultipliedLightness (1.5f), c.withMultipliedBrightness (0.66f), c.withMultipliedBrightness (0.33f));
    g.setGradientFill (glow);
    g.drawRoundedRectangle (panel, 4.0f, 1.5f);

    recolour (c.withAlpha (0.45f), c.withAlpha (0.35f), c.withAlpha (0.15f));
    // The graphics context took a copy of the gradient for the outline, so the paler colours need
    // to be set again before the panel is filled.
    g.setGradientFill (glow);
    g.fillRoundedRectangle (panel, 4.0f);
}

} // namespace tarnwick
