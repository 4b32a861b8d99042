/*
 * Shows one effect slot and lets the user edit it: a name that opens a menu, a pad over two
 * parameters, and a panel that holds both along with buttons and sliders. The slot is the shared
 * state: the selector and the panel both listen to it and read it afresh after a change message.
 * In the panel, binding controls to the slot comes first; refreshFromSlot then sets names and
 * enablement and runs the layout. The layout creates sliders as room appears and then calls the
 * refresh again, a loop that ends once no slider is new.
 */
#include "EffectPanel.h"

#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"
#include "ui/editor/shell/ShellPanels.h"
#include "ui/style/IconButtons.h"
#include "ui/windows/SettingsWindow.h"

namespace tarnwick
{

namespace
{
// Upper limit of the slider stack. Slider k stands for slot parameter k, so only parameters 0 to 3
// can get one.
constexpr int maxSliders = 4;
// Component property that the drag callbacks write and paint reads to draw the outline.
const juce::Identifier dragActive { "dragActive" };

// A method's value is added to firstSortItem to form its menu id, and handleMenuResult subtracts
// it again, so the values must lie between 0 and 100 to stay within the sort range.
const std::pair<int, const char*> sortItems[] = {
    { juce::KnownPluginList::sortAlphabetically, "ABC" },
    { juce::KnownPluginList::sortByCategory, "Category" },
    { juce::KnownPluginList::sortByManufacturer, "Manufacturer" },
    { juce::KnownPluginList::sortByFileSystemLocation, "Folder" },
};
} // namespace

//==================================================================================================
EffectSelector::EffectSelector (PluginReferencer::Ptr slotToShow) : sharedData (getSharedData())
{
    // The slot member is still null here, so setSlot has no old slot to leave.
    setSlot (std::move (slotToShow));
}

EffectSelector::~EffectSelector()
{
    // The slot is shared and can outlive the selector, so it must not be left with a pointer to
    // it.
    if (slot != nullptr)
        slot->removeChangeListener (this);
}

void EffectSelector::setSlot (PluginReferencer::Ptr newSlot)
{
    // Leave the old slot while its pointer is still held; otherwise it would go on notifying a
    // selector that shows something else.
    if (slot != nullptr)
        slot->removeChangeListener (this);

    slot = std::move (newSlot);

    if (slot != nullptr)
        slot->addChangeListener (this);

    repaint();
}

juce::PopupMenu EffectSelector::makeMenu() const
{
    juce::PopupMenu menu;
    const auto sort = PluginEffect::getSortMethod();
    juce::KnownPluginList::addToMenu (menu, sharedData->getEffectPluginList(),
                                      (juce::KnownPluginList::SortMethod) sort);
    menu.addSeparator();
    menu.addCommandItem (&sharedData->commandManager, MySharedData::managePluginsCommand);

    juce::PopupMenu sortMenu;

    for (const auto& [method, name] : sortItems)
        sortMenu.addItem (firstSortItem + method, name, true, sort == method);

    menu.addSubMenu ("Sort By", sortMenu);
    return menu;
}

// A dismissed menu gives 0, and the command manager carries out its own item, so neither needs
// work here. Without a slot nothing is done, sort choices included. The sort range is tested
// first, and what remains is taken as an effect: 1000 + method comes back as method.
void EffectSelector::handleMenuResult (int result)
{
    if (result == 0 || result == MySharedData::managePluginsCommand || slot == nullptr)
        return;

    if (result >= firstSortItem && result <= lastSortItem)
        PluginEffect::setSortMethod (result - firstSortItem);
    else
        // The menu lists the effects alone, so the choice is looked up among them.
        slot->choosePluginFromMenu (result, true, false);
}

void EffectSelector::mouseDown (const juce::MouseEvent&)
{
    // The menu returns at once and answers later, when the selector may already be deleted. The
    // SafePointer turns null in that case, where a captured this would dangle.
    makeMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                              [safe = juce::Component::SafePointer<EffectSelector> (this)] (int result)
                              {
                                  if (safe != nullptr)
                                      safe->handleMenuResult (result);
                              });
}

juce::String EffectSelector::getShownText() const
{
    if (slot == nullptr)
        return " - ";

    if (! slot->hasPlugin())
        return "<load>";

    return slot->getEffect().getName();
}

void EffectSelector::paint (juce::Graphics& g)
{
    updateShiftedColours();
    const int w = getWidth(), h = getHeight();
    g.setColour (findColour (theme::backgroundColourId));
    g.fillRect (1, 1, w - 2, h - 2);

    const auto textColour = findColour (theme::textColourId);
    g.setColour (textColour);
    g.setFont (juce::FontOptions ((float) juce::jmax (1, h - 3)));
    // The width stops h pixels short of the right edge to leave a square for the arrow: a 46 by 15
    // selector gives the text 31 pixels.
    const juce::Rectangle<int> textArea (3, 2, w - h, h - 4);
    const auto text = getShownText();

    if (slot != nullptr && slot->hasPlugin() && text != "Effect")
    {
        g.setFont (juce::FontOptions (12.0f, juce::Font::italic));
        g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1, 0.5f);
    }
    else
    {
        g.drawText (text, textArea, juce::Justification::centredLeft, true);
    }

    // The arrow sits in a square of side m at the right edge, e being that square's left side. For
    // 46 by 15, m is 15 and e is 31, so the tip points down at (38.5, 9.75) below a base from 35.5
    // to 41.5.
    const auto m = (float) juce::jmin (w, h);
    const auto e = (float) w - m;
    juce::Path arrow;
    arrow.addTriangle (0.5f * m + e, 0.65f * m, 0.7f * m + e, 0.45f * m, 0.3f * m + e, 0.45f * m);
    g.setColour (textColour.withAlpha (0.15f * (isEnabled() ? 1.0f : 0.3f)));
    g.fillPath (arrow);
}

//==================================================================================================
void XY_EffectPad::renderGraph()
{
    const auto w = (float) image.getWidth(), h = (float) image.getHeight();
    juce::Graphics g (image);
    g.fillAll (findColour (theme::graphBackgroundColourId));

    const float xValue = xParam != nullptr ? xParam->getNormalisedValue() : 0.0f;
    const float yValue = yParam != nullptr ? yParam->getNormalisedValue() : 0.0f;
    // Image rows run downwards, so y is turned over: in an image 100 pixels high, a value of 0.25
    // lands at row 75. A missing parameter counts as 0, which puts the point of an unbound pad at
    // the bottom left.
    const float x = xValue * w, y = (1.0f - yValue) * h;
    const auto c = findColour (theme::highlightColourId).withRotatedHue (0.3f + 0.2f * xValue + 0.1f * yValue);

    // The last argument makes the gradient radial: full colour at the point, fading to a tenth of
    // the opacity at the distance of the top left corner.
    g.setGradientFill (juce::ColourGradient (c, x, y, c.withAlpha (0.1f), 0.0f, 0.0f, true));
    g.fillAll();
    g.setColour (c.withAlpha (0.5f));
    g.fillEllipse (x - 2.0f, y - 2.0f, 4.0f, 4.0f);
    g.setColour (c);
    g.drawEllipse (x - 2.0f, y - 2.0f, 4.0f, 4.0f, 1.0f);
}

//==================================================================================================
EffectPanel::EffectPanel (PluginReferencer::Ptr slotToShow)
    : selector (slotToShow), slot (std::move (slotToShow)), sharedData (getSharedData())
{
    // The class declares selector before slot, so the selector copies the pointer before slot
    // takes it by move. Swapping the two members would hand the selector an emptied pointer. From
    // here on only slot may be used, not slotToShow.
    bindPowerButton();
    bindPad();

    setName ("Effects");
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    setWantsKeyboardFocus (true);
    setInterceptsMouseClicks (true, true);
    setMouseClickGrabsKeyboardFocus (true);
    setRepaintsOnMouseActivity (true);
    addAndMakeVisible (selector);
    addAndMakeVisible (pad);

    viewButton.setButtonText ("viewPlugin");
    viewButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    viewButton.setAlwaysOnTop (true);
    viewButton.setWantsKeyboardFocus (false);
    setIconImages (viewButton, theme::IconId::viewPlugin, theme::IconId::viewPlugin);
    viewButton.setTooltip ("View plugin controls and UI");
    viewButton.setColour (theme::shade2ColourId, juce::Colours::transparentBlack);
    // The slot is looked up at the click, so this button needs no rebinding when setReferencer
    // changes it.
    viewButton.onClick = [this]
    {
        if (slot != nullptr)
            slot->showEditor();
    };
    addAndMakeVisible (viewButton);

    setIconImages (browseButton, theme::IconId::search, theme::IconId::search);
    browseButton.setTooltip ("browse presets");
    browseButton.setConnectedEdges (juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    browseButton.setColour (theme::shade2ColourId, juce::Colours::transparentBlack);
    browseButton.onClick = [this] { openPresetBrowser(); };
    addAndMakeVisible (browseButton);

    if (slot != nullptr)
        slot->addChangeListener (this);

    addMouseListener (this, true);
    // Growing from zero size runs the first layout, which creates the first sliders if there is a
    // slot. Without one the layout returns at once, and the refresh below is what disables the
    // buttons.
    setSize (50, 200);
    refreshFromSlot();
}

EffectPanel::~EffectPanel()
{
    removeMouseListener (this);

    if (slot != nullptr)
        slot->removeChangeListener (this);
}

void EffectPanel::bindPowerButton()
{
    // The button holds its parameter for life: a new slot gets a new button, placed by the next layout.
    powerButton = std::make_unique<BM_Button> (slot != nullptr ? &slot->getEffect().enabledParam : nullptr);
    powerButton->showsOffWhileDisabled = true; // an empty slot's switch is not lit
    addAndMakeVisible (*powerButton);
}

// Null parameters are accepted here, since renderGraph draws them as 0.
void EffectPanel::bindPad()
{
    pad.xParam = slot != nullptr ? slot->getParam (0) : nullptr;
    pad.yParam = slot != nullptr ? slot->getParam (1) : nullptr;
    pad.repaint();
}

// The selector, power button, pad and sliders must all move to the new slot together, or some
// would go on editing the old one. Setting the same slot again returns early and so keeps the
// existing power button. The refresh comes last because the new button has no bounds until a
// layout runs.
void EffectPanel::setReferencer (PluginReferencer* newSlot)
{
    if (newSlot == nullptr || newSlot == slot.get())
        return;

    if (slot != nullptr)
        slot->removeChangeListener (this);

    slot = newSlot;
    slot->addChangeListener (this);

    selector.setSlot (slot);
    bindPowerButton();
    bindPad();

    for (int i = 0; i < sliders.size(); ++i)
        sliders[i]->setParameter (slot->getParam (i), true);

    refreshFromSlot();
}

void EffectPanel::refreshFromSlot()
{
    const bool loaded = slot != nullptr && slot->hasPlugin();

    for (auto* slider : sliders)
    {
        // An empty slot's sliders keep the name "-": without an owner they take no name from the parameter.
        slider->owner = loaded ? &slot->getEffect() : nullptr;
        // The owner has to be set before this call, as it decides whether the slider takes its
        // name from the parameter.
        slider->refreshFromParameter();

        if (! loaded && slider->getName() != "-")
        {
            slider->setName ("-");
            slider->setDisplayName ("-");
            slider->updateNameLabel();
        }
    }

    for (juce::Component* c :
         { (juce::Component*) powerButton.get(), (juce::Component*) &viewButton, (juce::Component*) &browseButton })
        c->setEnabled (loaded);

    resized();
    repaint();
}

// The slot can now hold a different plug-in, so the sliders are rebound to the parameters at their
// own indices before the refresh reads names from them.
void EffectPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (slot != nullptr)
        for (int i = 0; i < sliders.size(); ++i)
            sliders[i]->setParameter (slot->getParam (i), true);

    refreshFromSlot();
}

void EffectPanel::resized()
{
    // The layouts below ask the slot for parameters, so they must not run without one.
    if (slot == nullptr)
        return;

    const int w = getWidth(), h = getHeight();

    // A low panel keeps only the selector and one square slider. Indexing an OwnedArray out of
    // range gives null, which covers a panel that has no sliders yet. The padShown flag keeps its
    // last value.
    if (h < 100)
    {
        selector.setBounds (2, 0, w - 4, 15);
        powerButton->setVisible (false);
        browseButton.setVisible (false);
        viewButton.setVisible (false);
        pad.setVisible (false);

        for (int i = 1; i < sliders.size(); ++i)
            sliders[i]->setVisible (false);

        if (auto* first = sliders[0])
        {
            first->setBounds (0, selector.getBottom(), w, w);
            first->setVisible (true);
        }

        return;
    }

    // Automatic mode picks the pad for roughly square panels: 50 by 200 gives 0.25 and the stack,
    // 200 by 200 gives 1 and the pad. A ratio of exactly 0.5, as for 100 by 200, meets neither
    // test and keeps the current shape.
    const float r = (float) w / (float) h;

    if (layoutMode == sliderLayout || (layoutMode == automaticLayout && (r < 0.5f || r > 1.5f)))
        padShown = false;
    else if (layoutMode == padLayout || (layoutMode == automaticLayout && r > 0.5f && r < 1.5f))
        padShown = true;

    if (padShown)
        layOutPad();
    else
        layOutSliders();
}

// Fits as many sliders as the height allows, then stretches them to fill it. At 50 by 200 the
// buttons end at 32, so top is 36 and room 164. A cell is 37.5 + 4 = 41.5, and 160 / 41.5 gives
// three sliders. Each is (164 - 12) / 3 = 50 high, at 36, 90 and 144.
void EffectPanel::layOutSliders()
{
    const int w = getWidth(), h = getHeight();
    pad.setVisible (false);
    selector.setBounds (2, 4, w - 4, 15);

    const int y = selector.getBottom() + 2;
    const int bw = (w - 8) / 3, bh = selector.getWidth() / 4;
    powerButton->setBounds (4, y, bw, bh);
    browseButton.setBounds (bw + 4, y, bw, bh);
    viewButton.setBounds (2 * bw + 4, y, bw, bh);

    for (juce::Component* c :
         { (juce::Component*) powerButton.get(), (juce::Component*) &viewButton, (juce::Component*) &browseButton })
        c->setVisible (true);

    const int top = powerButton->getBottom() + 4;
    const int room = h - top;
    const float cell = juce::jlimit (20.0f, 45.0f, 0.75f * (float) w) + 4.0f;
    const int n = juce::jlimit (0, maxSliders, (int) ((float) (room - 4) / cell));

    if (n < 1)
    {
        for (auto* slider : sliders)
            slider->setVisible (false);

        return;
    }

    const int sliderHeight = (room - 4 * n) / n;
    bool created = false;

    for (int k = 0; k < n; ++k)
    {
        // Sliders are made on demand and afterwards only hidden, so a panel that shrinks and grows
        // again reuses them.
        if (k >= sliders.size())
        {
            addChildComponent (sliders.add (new BM_Slider (slot->getParam (k))));
            created = true;
        }

        sliders[k]->setBounds (8, top + k * (sliderHeight + 4), w - 16, sliderHeight);
        sliders[k]->setVisible (true);
    }

    for (int k = n; k < sliders.size(); ++k)
        sliders[k]->setVisible (false);

    // New sliders still need their owner and name. The refresh runs the layout again, but with the
    // same size every slider already exists, so created stays false and the recursion stops.
    if (created)
        refreshFromSlot();
}

// Frames the pad with the first slider below it and the second at its left, matching the pad's x
// and y parameters. It creates no sliders itself and places only those the stack layout has
// already made.
void EffectPanel::layOutPad()
{
    const int w = getWidth(), h = getHeight();
    powerButton->setBounds (0, 0, 17, 17);
    powerButton->setVisible (true);
    selector.setBounds (21, 0, w / 2, 17);
    viewButton.setBounds (w - 17, 0, 17, 17);
    viewButton.setVisible (true);
    browseButton.setBounds (w - 34, 0, 17, 17);
    browseButton.setVisible (true);

    for (auto* slider : sliders)
        slider->setVisible (false);

    pad.setBounds (19, 22, w - 23, h - 41);
    pad.setVisible (true);

    if (auto* first = sliders[0])
    {
        first->setBounds (19, h - 15, w - 23, 15);
        first->setVisible (true);
    }

    if (auto* second = sliders[1])
    {
        second->setBounds (0, pad.getY(), 15, h - pad.getY() - 19);
        second->setVisible (true);
    }
}

void EffectPanel::paint (juce::Graphics& g)
{
    updateShiftedColours();
    const int w = getWidth(), h = getHeight();

    if (! padShown && h > 100)
    {
        const float brightness = isMouseButtonDown (true) ? 1.5f : isMouseOver (true) ? 1.3f : 1.0f;
        g.setColour (findColour (theme::shade1ColourId).withMultipliedBrightness (brightness));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f);
        g.setColour (findColour (theme::shade3ColourId).withMultipliedBrightness (brightness));
        g.drawRoundedRectangle (1.0f, 1.0f, (float) w - 2.0f, (float) h - 2.0f, 4.0f, 1.0f);
    }

    if ((bool) getProperties()[dragActive])
    {
        g.setColour (findColour (theme::highlightColourId));
        g.drawRoundedRectangle (1.0f, 1.0f, (float) w - 2.0f, (float) h - 2.0f, 6.0f, 2.0f);
    }
}

// Only internal effects have a preset browser here; for others the click does nothing.
void EffectPanel::openPresetBrowser()
{
    if (slot == nullptr || ! slot->getEffect().isInternal())
        return;

    if (auto* plugin = slot->getEffect().getInternalPlugin())
        showPanelWindow (plugin->getName() + " Presets", createPresetBrowser (*plugin), plugin);
}

std::optional<juce::PluginDescription> EffectPanel::knownPluginFor (const SourceDetails& details) const
{
    // The drag description is read as a plug-in identifier string. The description found is copied
    // into the result, because the pointer that holds it ends with this statement.
    if (auto type = sharedData->knownPluginList.getTypeForIdentifierString (details.description.toString()))
        return *type;

    return std::nullopt;
}

bool EffectPanel::isInterestedInDragSource (const SourceDetails& details)
{
    return knownPluginFor (details).has_value();
}

void EffectPanel::itemDragEnter (const SourceDetails&)
{
    getProperties().set (dragActive, true);
    repaint();
}

void EffectPanel::itemDragExit (const SourceDetails&)
{
    getProperties().set (dragActive, false);
    repaint();
}

void EffectPanel::itemDropped (const SourceDetails& details)
{
    if (const auto type = knownPluginFor (details); type.has_value() && slot != nullptr)
        slot->setPluginDescription (*type, false);

    // The highlight is cleared even when nothing was loaded, or the outline would stay after the
    // drop.
    getProperties().set (dragActive, false);
    repaint();
}

} // namespace tarnwick
