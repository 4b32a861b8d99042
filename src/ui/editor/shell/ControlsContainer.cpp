/*
 * Shows either a grid of buttons, one per control name of the host, or the one control picked from
 * it, with shownControl as the switch between the two. A click on an entry asks the host for a new
 * control and passes it to showControl(); the load button or the Delete key goes back through
 * clearControl(). Both change the state first and then call resized(), which places what is shown
 * and hides the entries behind a control. resized() may call setSize() and so run itself again.
 */
#include "ui/editor/shell/ControlsContainer.h"

#include "ui/style/IconButtons.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{

ControlsContainer::ControlsContainer (EffectsHost* host) : DynamicControl ("Controls", host)
{
    setName ("Control");
    setColourShift (0.03f, 1.06f);
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    setIconImages (loadButton, theme::IconId::close, theme::IconId::close);
    loadButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                                  | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    loadButton.addListener (this);
    loadButton.setWantsKeyboardFocus (false);
    addAndMakeVisible (loadButton);
    loadButton.toFront (false);
    corner.setVisible (false);
    addKeyListener (this);
    expandedWidth = 120;

    auto base = (getParentComponent() != nullptr ? getParentComponent()->findColour (StyleSheet::shade2ColourId)
                                                 : findColour (StyleSheet::shade2ColourId))
                    .withSaturation (0.2f);
    const auto names = host != nullptr ? host->getControlNames() : juce::StringArray();

    for (int i = 0; i < names.size(); ++i)
    {
        // The place of a button in entries is the index that buttonClicked() passes to
        // createControl(), so the order of getControlNames() must be kept.
        auto* entry = entries.add (new juce::TextButton (names[i]));
        entry->setConnectedEdges (juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
        entry->addListener (this);
        entry->setWantsKeyboardFocus (false);
        const auto colour = base.withRotatedHue ((float) i * 0.02f);
        entry->setColour (juce::TextButton::buttonColourId, colour.withMultipliedBrightness (0.8f));
        entry->setColour (juce::TextButton::buttonOnColourId, colour);
        addAndMakeVisible (entry);
    }

    referencer->addChangeListener (this);
    setSize (120, 150);
}

ControlsContainer::~ControlsContainer()
{
    referencer->removeChangeListener (this);
    removeKeyListener (this);
    shownControl.reset();
}

void ControlsContainer::resized()
{
    DynamicControl::resized();
    const int w = getWidth(), h = getHeight();

    if (shownControl == nullptr)
    {
        if (entries.isEmpty())
            return;

        loadButton.setSize (0, 0);
        // Entries fill the grid column by column. Twelve entries at a height of 150 give cells of
        // 20, so 126 / 20 = 6 rows, and the cells then stretch to 126 / 6 = 21; entry 7 lands in
        // column 1, row 1, at (90, 41).
        int cellHeight = juce::jlimit (20, 25, h / entries.size());
        const int rows = (h - 24) / cellHeight;

        // Too low for one row of entries: none is laid out.
        if (rows < 1)
        {
            for (auto* entry : entries)
                entry->setVisible (false);

            return;
        }

        cellHeight = (h - 24) / rows;

        for (int i = 0; i < entries.size(); ++i)
        {
            entries[i]->setBounds (i / rows * 70 + 20, i % rows * cellHeight + 20, 70, cellHeight);
            entries[i]->setVisible (w >= 51);
        }

        // Fits the width to the last column, 180 in that example. The nested resized() finds the
        // width right and stops there, since the number of columns depends on the height and not
        // on the width.
        if (w >= 26 && getWidth() != entries.getLast()->getRight() + 20)
            setSize (entries.getLast()->getRight() + 20, h);

        return;
    }

    loadButton.setBounds (w - 17, 2, 15, 15);
    shownControl->setBounds (20, 20, w - 30, h - 25);

    if (w > 50 && w < shownControl->getWidth() + 25)
        setSize (shownControl->getWidth() + 20, h);

    for (auto* entry : entries)
        entry->setVisible (false);
}

// Takes ownership of the control and deletes the one shown before. Null leaves the plate as it is.
void ControlsContainer::showControl (juce::Component* control)
{
    if (control == nullptr)
        return;

    control->setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    control->setWantsKeyboardFocus (true);
    setComponentID (control->getName());
    setName (control->getName());
    shownControl.reset (control);
    addAndMakeVisible (*shownControl);
    setSize (control->getWidth() + 25, getHeight());
    copyAllExplicitColoursTo (*shownControl);
    // setSize() lays nothing out when the size is already right, so the layout is asked for again.
    resized();
}

void ControlsContainer::clearControl()
{
    shownControl.reset();
    setName ("Control");
    resized();
    repaint();
}

void ControlsContainer::buttonClicked (juce::Button* button)
{
    if (button == &loadButton)
    {
        clearControl();
        return;
    }

    if (const int index = entries.indexOf (dynamic_cast<juce::TextButton*> (button)); index >= 0)
        if (auto* host = getControlledObject())
            showControl (host->createControl (index));
}

bool ControlsContainer::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    if (! isDeleteKey (key) || origin != this)
        return false;

    // The first Delete closes the shown control, the next one removes the plate. The base returns
    // false even when it acted, so the key is marked as used here.
    if (shownControl != nullptr)
        clearControl();
    else
        DynamicControl::keyPressed (key, origin);

    return true;
}

juce::String ControlsContainer::getTooltip()
{
    if (auto* client = dynamic_cast<juce::TooltipClient*> (shownControl.get()))
        return client->getTooltip();

    return DynamicControl::getTooltip();
}

} // namespace tarnwick
