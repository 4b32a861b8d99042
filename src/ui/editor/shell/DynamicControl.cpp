/*
 * Draws and sizes a plate that can be wide or collapsed, and links it to an effects host through a
 * counted referencer. resized() remembers the last expanded size, and paint() picks the layout by
 * width: a plate of 20 pixels or less shows its title and no more. Delete takes the plate off its
 * parent at once but deletes it later, from the message loop. PluginRow adds a slot: the slot's
 * change messages reach refreshRow(), which derived rows fill in, and paint() gives instruments a
 * tinted gradient.
 */
#include "ui/editor/shell/DynamicControl.h"

#include "core/hosting/MessageThreadHold.h"
#include "ui/style/BM_Button.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{

void DynamicControl::setUpCommon (const juce::String& name)
{
    setName (name);
    setComponentID (name);
    // Removed first so that the registration with nested children takes effect; adding a listener
    // that is already there does nothing. Clicks on child components then reach mouseDown() too.
    removeMouseListener (this);
    addMouseListener (this, true);
    setRepaintsOnMouseActivity (true);
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    setWantsKeyboardFocus (true);
    addAndMakeVisible (corner);
    corner.setWantsKeyboardFocus (false);
}

DynamicControl::DynamicControl (const juce::String& name) : referencer (new EffectsReferencer (nullptr))
{
    const MessageThreadHold hold;
    setUpCommon (name);
    // Clicks go to the plate and not to its children; PluginRow turns the children's clicks on
    // again.
    setInterceptsMouseClicks (true, false);
    addKeyListener (this);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    // The limits hold for drags of the corner. setSize() passes them by, which is how PluginRow
    // can start 20 wide.
    constrainer.setSizeLimits (200, 100, 500, 300);
    setSize (400, 100);
    setColourShift (-0.05f, 1.05f);
}

// Adds no key listener: Delete reaches keyPressed() once a derived class registers itself, as
// ControlsContainer does.
DynamicControl::DynamicControl (const juce::String& name, EffectsHost* host) : referencer (new EffectsReferencer (host))
{
    setUpCommon (name);
    constrainer.setSizeLimits (200, 120, 600, 400);
    setInterceptsMouseClicks (true, true);
    setSize (400, 100);
    setColourShift (-0.05f, 1.01f);
}

DynamicControl::~DynamicControl()
{
    removeKeyListener (this);
    animator.cancelAllAnimations (false);
}

EffectsHost* DynamicControl::getControlledObject()
{
    return referencer != nullptr ? referencer->getHost() : nullptr;
}

bool DynamicControl::isDeleteKey (const juce::KeyPress& key)
{
    return key == juce::KeyPress::deleteKey || key == juce::KeyPress::backspaceKey;
}

bool DynamicControl::isAnimated() const
{
    return animator.isAnimating (const_cast<DynamicControl*> (this));
}

void DynamicControl::resized()
{
    const bool large = getWidth() >= 50 && getHeight() >= 50;

    // The size that the control returns to when it is expanded again.
    if (large && ! isAnimated())
    {
        // Collapsing from 400 to 20 wide fails the size test, so 400 is kept; the in-between
        // widths of an animation are left out as well.
        expandedWidth = getWidth();
        expandedHeight = getHeight();
    }

    corner.setVisible (large);
    corner.setBounds (getWidth() - 12, getHeight() - 12, 12, 12);

    if (powerButton != nullptr)
        powerButton->setBounds (2, 2, 16, 16);

    repaint();
}

void DynamicControl::paint (juce::Graphics& g)
{
    updateShiftedColours();
    auto fill = findColour (StyleSheet::shade1ColourId);
    auto outline = findColour (StyleSheet::shade3ColourId);

    if (isMouseButtonDown (true))
    {
        fill = fill.withMultipliedBrightness (1.3f);
        outline = outline.withMultipliedBrightness (1.3f);
    }

    if (isOnDesktop())
    {
        fill = fill.withMultipliedBrightness (1.5f);
        outline = outline.withMultipliedBrightness (1.5f);
    }

    const float w = (float) getWidth(), h = (float) getHeight();
    g.setColour (fill);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, 4.0f, 1.0f);

    if (isAnimated())
        return;

    g.setColour (findColour (StyleSheet::titleTextColourId));
    // Turns text a quarter left about (10, h - 10), so that a wide, low box becomes an upright
    // strip at the left edge. With h = 150 the box at (2, 130), 130 by 20, lands on x 0 to 20 and
    // y 18 to 148, read from bottom to top.
    const auto rotated = juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 10.0f, h - 10.0f);

    if (getWidth() <= 20)
    {
        const auto text = getName().isNotEmpty() ? getName() : referencer->value.toString();
        g.setFont (juce::FontOptions (12.0f));

        if (getHeight() > 20)
        {
            juce::Graphics::ScopedSaveState save (g);
            g.addTransform (rotated);
            g.drawText (text, juce::Rectangle<float> (2.0f, h - 20.0f, h - 20.0f, 20.0f), juce::Justification::centred);
        }
        else
        {
            g.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, w, 20.0f), juce::Justification::centred);
        }

        return;
    }

    g.setFont (juce::FontOptions (12.0f, juce::Font::italic));
    g.drawText (getName(), 20, 4, 100, 15, juce::Justification::centredLeft);

    if (referencer->getHost() != nullptr)
    {
        juce::Graphics::ScopedSaveState save (g);
        g.setFont (juce::FontOptions (12.0f));
        g.addTransform (rotated);
        g.drawText (referencer->getHostName(), juce::Rectangle<float> (2.0f, h - 20.0f, h - 20.0f, 20.0f),
                    juce::Justification::centred);
    }
}

void DynamicControl::mouseDown (const juce::MouseEvent&)
{
    if (auto* host = getControlledObject())
        host->controlClicked();
}

bool DynamicControl::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    if (isDeleteKey (key) && origin == this)
    {
        if (auto* parent = getParentComponent())
            parent->removeChildComponent (this);

        // The key event is still passing through this object, so it can't be deleted here. The
        // SafePointer turns null if something else deletes the plate first, and deleting null does
        // nothing.
        juce::MessageManager::callAsync ([safeThis = SafePointer<DynamicControl> (this)]
                                         { delete safeThis.getComponent(); });
    }

    return false;
}

juce::String DynamicControl::getTooltip()
{
    return "Dynamic Control\n select a control to view";
}

//==================================================================================================

PluginRow::PluginRow (const juce::String& name, PluginReferencer::Ptr slot)
    : DynamicControl (name), rowName (name), slotReference (std::move (slot))
{
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    setSize (20, 150);
    setColourShift (-0.02f, 1.0f);

    if (slotReference != nullptr)
        slotReference->addChangeListener (this);
}

PluginRow::~PluginRow()
{
    // Unregisters while the reference still keeps the slot alive; afterwards the slot may go with
    // it.
    if (slotReference != nullptr)
        slotReference->removeChangeListener (this);

    slotReference = nullptr;
}

EffectsHost* PluginRow::getControlledObject()
{
    // The host that owns the slot's effect.
    return DynamicControl::getControlledObject();
}

void PluginRow::paint (juce::Graphics& g)
{
    if (isAnimated())
        return;

    if (slotReference == nullptr || ! slotReference->hasPlugin() || ! slotReference->getDescription().isInstrument)
    {
        DynamicControl::paint (g);
        return;
    }

    updateShiftedColours();
    const float w = (float) getWidth(), h = (float) getHeight();
    // The tint grows with the width: at 250 pixels the hue turns by 250 / 15000 of the circle,
    // which is 6 degrees.
    const float hue = w / 15000.0f;
    const auto fill = findColour (StyleSheet::shade1ColourId);
    g.setGradientFill (
        juce::ColourGradient::horizontal (fill, 0.0f, fill.withMultipliedBrightness (0.75f).withRotatedHue (hue), w));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);

    const auto frame = findColour (StyleSheet::shade3ColourId);
    g.setGradientFill (juce::ColourGradient::horizontal (frame, 0.0f, frame.withRotatedHue (hue), w));
    g.drawRoundedRectangle (0.0f, 0.0f, w, h, 4.0f, 1.0f);
}

} // namespace tarnwick
