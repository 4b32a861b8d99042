/*
 * Draws a strip of buttons that can each hold the name of a favourite preset. The strip reads the
 * names from the plug-in and hands them to the buttons; a click then stores, loads or clears, and
 * a stored or cleared name goes back through setFavourite under the button's slot number. Buttons
 * that do not fit the width are hidden but keep their names.
 */
#include "ui/editor/shell/PresetQuickLaunch.h"

#include "core/processor/InternalPlugin.h"
#include "ui/graphs/GraphPainters.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{

PresetQuickLaunch::PresetButton::PresetButton (InternalPlugin* pluginToUse, int slotIndex)
    : plugin (pluginToUse), slot (slotIndex), presetIndex (slotIndex)
{
    // A processor change repaints the button, since paint compares its name with the plug-in's
    // current preset to choose the text colour.
    if (plugin != nullptr)
        changes = std::make_unique<ProcessorChangeRelay> (*plugin, [this] (const auto&) { repaint(); });

    setRepaintsOnMouseActivity (true);
}

PresetQuickLaunch::PresetButton::~PresetButton() = default;

void PresetQuickLaunch::PresetButton::setPresetName (const juce::String& name)
{
    if (name != presetName)
    {
        presetName = name;
        repaint();
    }
}

void PresetQuickLaunch::PresetButton::mouseDown (const juce::MouseEvent& e)
{
    if (plugin == nullptr)
        return;

    if (presetName.isNotEmpty())
    {
        // The right-hand 25 pixels of a set slot clear it and the rest loads the preset: in a
        // button 120 wide, x = 96 clears and x = 95 loads.
        if (e.x > getWidth() - 25)
        {
            presetName = {};
            presetIndex = -1;
            plugin->setFavourite (slot, presetName);
        }
        else
        {
            plugin->loadPreset (presetName, false);
        }
    }
    else
    {
        // An unset slot takes the plug-in's current preset wherever it is clicked. presetIndex
        // becomes -1 if that name is not in the list.
        presetName = plugin->getPresetName();
        presetIndex = plugin->getPresetNames().indexOf (presetName);
        plugin->setFavourite (slot, presetName);
    }

    repaint();
}

void PresetQuickLaunch::PresetButton::paint (juce::Graphics& g)
{
    updateShiftedColours();
    const float w = (float) getWidth(), h = (float) getHeight();
    const bool named = presetName.isNotEmpty();

    auto base = findColour (StyleSheet::shade2ColourId);

    if (isMouseOver (true))
    {
        base = base.withMultipliedBrightness (1.5f);

        if (named)
            base = base.withMultipliedBrightness (1.2f);
    }

    g.setColour (base);
    g.fillRoundedRectangle (2.0f, 2.0f, w - 4.0f, h - 4.0f, h / 4.0f);

    const bool current = plugin != nullptr && named && presetName == plugin->getPresetName();
    g.setColour (findColour (current ? StyleSheet::highlightColourId : StyleSheet::textColourId));
    g.setFont (juce::FontOptions (15.0f));
    g.drawText (named ? presetName : juce::String (" - set - "),
                juce::Rectangle<float> (10.0f, 4.0f, w - 39.0f, h - 8.0f), juce::Justification::centredLeft, true);

    auto markColour = juce::Colour (0xffd3d3d3);

    // Tests the same 25 pixel strip as mouseDown, so the mark turns red where a click would clear;
    // change the two together.
    if (named && isMouseOver (true) && juce::Desktop::getMousePosition().x > getScreenBounds().getRight() - 25)
        markColour = juce::Colour (0xff8b0000);

    g.setColour (markColour);
    g.drawText (named ? "x" : "+", juce::Rectangle<float> (w - 23.0f, h / 2.0f - 7.5f, 15.0f, 15.0f),
                juce::Justification::centred, false);

    paintBackgroundGlow (g, *this);
}

PresetQuickLaunch::PresetQuickLaunch (InternalPlugin* pluginToUse) : plugin (pluginToUse)
{
    for (int i = 0; i < numSlots; ++i)
    {
        slots[(size_t) i] = std::make_unique<PresetButton> (plugin, i);
        addAndMakeVisible (*slots[(size_t) i]);
    }

    readFavourites();

    if (plugin != nullptr)
        plugin->addChangeListener (this);
}

PresetQuickLaunch::~PresetQuickLaunch()
{
    // The broadcaster keeps a bare pointer to its listener, so this one must leave before it is
    // destroyed.
    if (plugin != nullptr)
        plugin->removeChangeListener (this);
}

void PresetQuickLaunch::readFavourites()
{
    if (plugin == nullptr)
        return;

    for (int i = 0; i < numSlots; ++i)
        slots[(size_t) i]->setPresetName (plugin->getFavourite (i));
}

void PresetQuickLaunch::paint (juce::Graphics& g)
{
    updateShiftedColours();
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (findColour (StyleSheet::shade1ColourId));
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (findColour (StyleSheet::shade2ColourId));
    g.drawRoundedRectangle (bounds, 4.0f, 1.0f);
}

void PresetQuickLaunch::resized()
{
    // One slot per 100 pixels, but at least 4: at width 300, 300 / 100 = 3 is raised to 4 and each
    // cell is (300 - 8) / 4 = 73 wide. numSlots must not be below 4, or the limits would cross.
    const int shown = juce::jlimit (4, numSlots, getWidth() / 100);
    const int cell = (getWidth() - 8) / shown;

    for (int i = 0; i < numSlots; ++i)
    {
        slots[(size_t) i]->setVisible (i < shown);

        if (i < shown)
            slots[(size_t) i]->setBounds (4 + i * cell, 4, cell, getHeight() - 8);
    }
}

} // namespace tarnwick
