/*
 * Frames a processor's content with a top bar, a favourites bar, a modulation toolbar and an
 * overlay. Layout comes together in resized: the bar toggles call it, a change in the content's or
 * favourites' bounds leads to it, and it finally sizes the shell around the content. The
 * parameters are shared with the host and MIDI, so a timer polls them and asks for a repaint when
 * the state changes, while painting reads them afresh. Preset, save and menu clicks arrive in
 * buttonClicked; the toggles and the refresh button carry their own handlers.
 */
#include "ui/editor/shell/AP_Layout.h"

#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "ui/editor/shell/ColorShifter.h"
#include "ui/editor/shell/ShellPanels.h"
#include "ui/style/BM_Button.h"
#include "ui/style/PresetsComboBox.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{

namespace
{
constexpr int barButtonSize = 21, barY = 2;
constexpr int contentTop = 25;
constexpr int favouritesBarHeight = 35;
constexpr int toolbarY = 29, toolbarHeight = 45;
constexpr int cpuMeterWidth = 50;

const juce::Colour automationColour { 0xff800080 };
const juce::Colour menuOnColour { 0xffffd700 };
const juce::Colour debugColour { 0xffffa500 };

void setIcon (juce::DrawableButton& button, theme::IconId icon)
{
    // The same drawable serves as the normal and the toggled-on image. When the style has no such
    // icon the button is left as it is.
    if (auto* drawable = findStyleIcon (icon))
        button.setImages (drawable, nullptr, nullptr, nullptr, drawable);
}

/** The favourites toggle's own mark: an outlined yellow five-pointed star. */
std::unique_ptr<juce::DrawablePath> makeStar()
{
    juce::Path star;
    star.addStar ({ 10.0f, 10.0f }, 5, 5.0f, 10.0f, 0.0f);
    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (star);
    drawable->setFill (juce::Colours::transparentBlack);
    drawable->setStrokeFill (juce::Colour (0xffffff00));
    drawable->setStrokeThickness (2.0f);
    return drawable;
}
} // namespace

// Without a parent the tooltip is a desktop window of its own, shown after 700 ms. The shells hold
// it through a SharedResourcePointer, so one window serves them all.
AP_Layout::SharedTooltip::SharedTooltip() : window (nullptr, 700)
{
    window.setWantsKeyboardFocus (false);
    window.setOpaque (false);
}

AP_Layout::AP_Layout (juce::Component* contentToOwn, InternalPlugin* pluginToShow)
    : sharedData (getSharedData()), plugin (pluginToShow), content (contentToOwn)
{
    // The content now belongs to the shell and is deleted with it. The plug-in is only referenced
    // and has to outlive the shell, as the timer and painting read its parameters.
    jassert (content != nullptr && plugin != nullptr);

    // May come back null, so each later use checks it.
    modToolbar.reset (createModToolbar (*plugin));
    busyOverlay = std::make_unique<NotificationScreen> (plugin);
    addChildComponent (*busyOverlay);

    if (modToolbar != nullptr)
        addChildComponent (*modToolbar);

    powerSwitch = std::make_unique<BM_Button> (&plugin->enabledParam);
    // A click is what disables the content; the timer only ever enables it again.
    powerSwitch->onClick = [this]
    {
        if (content != nullptr)
            content->setEnabled (! juce::exactlyEqual (plugin->enabledParam.getValue(), 0.0f));
    };
    addAndMakeVisible (*powerSwitch);
    liveSwitch = std::make_unique<BM_Button> (&plugin->liveParam);
    addAndMakeVisible (*liveSwitch);

    setIcon (automationToggle, theme::IconId::modMix);
    automationToggle.setClickingTogglesState (true);
    automationToggle.setColour (juce::TextButton::buttonOnColourId, automationColour);
    automationToggle.setColour (juce::TextButton::textColourOffId, automationColour);
    automationToggle.setColour (juce::TextButton::textColourOnId, automationColour.withMultipliedLightness (2.0f));
    automationToggle.setTooltip ("Automation & Mods");
    // The handler just lays out again, since resized reads the toggle's state and shows or hides
    // the toolbar by it. The favourites toggle works the same way.
    automationToggle.onClick = [this] { resized(); };
    addAndMakeVisible (automationToggle);

    cpuMeter = std::make_unique<CPU_Monitor> (plugin);
    addAndMakeVisible (*cpuMeter);
    addChildComponent (metronome);
    tooltipWindow = std::make_unique<juce::SharedResourcePointer<SharedTooltip>>();

    // The button keeps its own copy of the drawable, so the star may go at the end of the
    // constructor.
    const auto star = makeStar();
    favouritesToggle.setImages (star.get());
    favouritesToggle.setClickingTogglesState (true);
    favouritesToggle.onClick = [this] { resized(); };
    addAndMakeVisible (favouritesToggle);
    favourites = std::make_unique<PresetQuickLaunch> (plugin);
    addChildComponent (*favourites);

    setRepaintsOnMouseActivity (true);
    addAndMakeVisible (*content);
    presetChooser = std::make_unique<PresetsComboBox> (plugin);
    addAndMakeVisible (*presetChooser);

    nextButton.addListener (this);
    nextButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    nextButton.setTooltip ("Next Preset");
    nextButton.setToggleState (true, juce::dontSendNotification);
    previousButton.addListener (this);
    previousButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    previousButton.setTooltip ("Previous Preset");
    previousButton.setToggleState (true, juce::dontSendNotification);
    addAndMakeVisible (nextButton);
    addAndMakeVisible (previousButton);

    constexpr int leftAndRight = juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight;
    setIcon (saveButton, theme::IconId::newFolder);
    saveButton.addListener (this);
    saveButton.setConnectedEdges (leftAndRight);
    saveButton.setTooltip ("Save preset");
    saveButton.setToggleState (true, juce::dontSendNotification);
    addAndMakeVisible (saveButton);

    setIcon (refreshButton, theme::IconId::reload);
    refreshButton.setWantsKeyboardFocus (false);
    refreshButton.setConnectedEdges (leftAndRight);
    refreshButton.setTooltip ("Refresh\nRefresh this preset from the server");
    refreshButton.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    refreshButton.onClick = [this] { plugin->reloadCurrentPreset(); };
    addAndMakeVisible (refreshButton);

    setIcon (menuButton, theme::IconId::menu);
    menuButton.addListener (this);
    menuButton.setConnectedEdges (leftAndRight);
    menuButton.setColour (juce::TextButton::buttonOnColourId, menuOnColour.withAlpha (0.0f));
    menuButton.setToggleState (true, juce::dontSendNotification);
    addAndMakeVisible (menuButton);

    setIcon (browseButton, theme::IconId::search);
    browseButton.addListener (this);
    browseButton.setConnectedEdges (juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    browseButton.setTooltip ("Browse presets");
    browseButton.setToggleState (true, juce::dontSendNotification);
    addAndMakeVisible (browseButton);

    // Not added to the shell here; resized does that once the debug controls are switched on.
    debugButton.addListener (this);
    debugButton.setColour (juce::TextButton::buttonColourId, debugColour);
    debugButton.setColour (juce::TextButton::buttonOnColourId, debugColour);

    // Needs the preset chooser to exist, as it goes through the pointers of the whole preset
    // group.
    setPresetControlsVisible (true);
    setWantsKeyboardFocus (true);
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    startTimer (100);

    // The base size has to be taken before setSize, which runs resized: that gives the content
    // this size, and zeros would collapse it. A content of 600 by 300 starts the shell at 600 by
    // 300, and the layout then grows it to 608 by 329.
    baseWidth = (float) content->getWidth();
    baseHeight = (float) content->getHeight();
    setSize (content->getWidth(), content->getHeight());
}

AP_Layout::~AP_Layout()
{
    // No tick may come once the members it reads are being released.
    stopTimer();
    // The pointer turns null when the panel has already been deleted elsewhere, so it is not
    // deleted twice.
    if (colourPanel != nullptr)
        delete colourPanel.getComponent();

    // Released in a chosen order: the bars, switches and overlay first, then the content, and the
    // shared data last.
    tooltipWindow.reset();
    presetChooser.reset();
    favourites.reset();
    modToolbar.reset();
    liveSwitch.reset();
    powerSwitch.reset();
    cpuMeter.reset();
    busyOverlay.reset();
    content.reset();
    sharedData.reset();
}

void AP_Layout::setPresetControlsVisible (bool shouldBeVisible)
{
    // Keeps the wish apart from the actual visibility, because layOutTopBar may hide the group for
    // lack of room and has to know whether to bring it back.
    presetControlsVisible = shouldBeVisible;

    for (auto* c : getPresetControls())
        c->setVisible (shouldBeVisible);
}

std::array<juce::Component*, 7> AP_Layout::getPresetControls() noexcept
{
    // The pointers are borrowed from the members. Whatever joins the preset group belongs in here,
    // as hiding, showing and the mini view go through this list.
    return { presetChooser.get(), &nextButton, &previousButton,  &refreshButton,
             &browseButton,       &saveButton, &favouritesToggle };
}

void AP_Layout::layOutTopBar()
{
    const int w = getWidth();

    powerSwitch->setBounds (4, barY, barButtonSize, barButtonSize);
    liveSwitch->setBounds (25, barY, barButtonSize, barButtonSize);
    automationToggle.setBounds (liveSwitch->getRight() + 16, barY, barButtonSize, barButtonSize);
    menuButton.setBounds (w - 25, barY, barButtonSize, barButtonSize);
    cpuMeter->setBounds (menuButton.getX() - cpuMeterWidth, 5, cpuMeterWidth, 15);

    // The preset group sits in the middle; a narrow shell moves it left, never over the automation toggle, so
    // that the favourites star stays clear of the CPU meter.
    const int groupLeftOfCentre = 50 + barButtonSize;
    // From the shell's centre: half the chooser and the next button make 71, then a gap of 4,
    // three buttons, a gap of 8 and the star, 167 in all. Changing a gap below means changing it
    // here too.
    const int groupRightOfCentre = 50 + barButtonSize + 4 + 3 * barButtonSize + 8 + barButtonSize;
    // How far the group may reach before it meets the meter, less 4 pixels; negative when it has
    // to move left.
    const int room = cpuMeter->getX() - 4 - (w / 2 + groupRightOfCentre);
    // The shift that puts the group 4 pixels right of the automation toggle, its leftmost place.
    const int lowest = automationToggle.getRight() + 4 - (w / 2 - groupLeftOfCentre);
    // At a width of 600 there is room and the shift is 0. At 440 it is -26, which leaves the star
    // 4 pixels short of the meter. At 400 the room asks for -46, but the toggle allows -42.
    const int shift = juce::jmax (lowest, juce::jmin (0, room));
    const int chooserX = w / 2 - 50 + shift;

    presetChooser->setBounds (chooserX, barY, 100, barButtonSize);
    previousButton.setBounds (chooserX - barButtonSize, barY, barButtonSize, barButtonSize);
    nextButton.setBounds (presetChooser->getRight(), barY, barButtonSize, barButtonSize);
    browseButton.setBounds (nextButton.getRight() + 4, barY, barButtonSize, barButtonSize);
    saveButton.setBounds (browseButton.getRight(), barY, barButtonSize, barButtonSize);
    refreshButton.setBounds (saveButton.getRight(), barY, barButtonSize, barButtonSize);
    favouritesToggle.setBounds (refreshButton.getRight() + 8, barY, barButtonSize, barButtonSize);

    // Where even that leaves no room, the meter gives way, and on a shell too narrow for the group at all
    // (a small effect's) the group gives way to the menu.
    const bool groupFits = favouritesToggle.getRight() + 4 <= menuButton.getX();

    // Pushed fully left, the group starts at 87 and its star ends at 325, so with the gap of 4 it
    // fits from a shell width of 354 on.
    for (auto* c : getPresetControls())
        c->setVisible (presetControlsVisible && groupFits);

    // The meter stays when the group is hidden, and otherwise when the star ends at least 4 pixels
    // before it, which is the case from a width of 404 on.
    cpuMeter->setVisible (! (presetControlsVisible && groupFits)
                          || favouritesToggle.getRight() + 4 <= cpuMeter->getX());

    if (metronome.isVisible())
        metronome.setBounds (cpuMeter->getX() - 130, barY, 130, barButtonSize);
}

void AP_Layout::resized()
{
    // The content's size decides the whole layout, so without it there is nothing to do.
    if (content == nullptr)
        return;

    const std::initializer_list<juce::Component*> barControls { powerSwitch.get(), liveSwitch.get(), &automationToggle,
                                                                &menuButton };

    if (miniView)
    {
        // The content alone: the bar's controls would otherwise float over its own labels.
        for (auto* c : barControls)
            c->setVisible (false);

        for (auto* c : getPresetControls())
            c->setVisible (false);

        for (juce::Component* c : { (juce::Component*) cpuMeter.get(), (juce::Component*) favourites.get(),
                                    (juce::Component*) &debugButton, modToolbar.get() })
            if (c != nullptr)
                c->setVisible (false);

        // The content takes the editor's size here, not its base size. The change does not lead
        // back into this method, because childBoundsChanged ignores it in the mini view.
        if (auto* parent = getParentComponent())
            content->setBounds (0, 0, parent->getWidth(), parent->getHeight());

        content->toFront (false);
        return;
    }

    // Undoes what the mini view hid. The preset group and the meter come back in layOutTopBar, the
    // two bars below by their toggles.
    for (auto* c : barControls)
        c->setVisible (true);

    layOutTopBar();

    if (sharedData->showDebugControl)
    {
        addAndMakeVisible (debugButton);
        debugButton.setBounds (getWidth() - 40, 30, 35, 21);
        debugButton.setAlwaysOnTop (true);
        content->resized();
    }

    const int w = getWidth();
    // The content starts at 25 with no bar open, at 62 below the favourites bar and at 78 below
    // the modulation toolbar.
    int top = contentTop;

    favourites->setVisible (favouritesToggle.getToggleState());

    if (favourites->isVisible())
    {
        favourites->setBounds (4, contentTop, w - 8, favouritesBarHeight);
        top = favourites->getBottom() + 2;
    }

    if (modToolbar != nullptr)
    {
        modToolbar->setVisible (automationToggle.getToggleState());

        if (modToolbar->isVisible())
        {
            modToolbar->setBounds (4, toolbarY, w - 8, toolbarHeight);
            top = modToolbar->getBottom() + 4;
        }
    }

    // Back to the base size on each pass, which also restores it after the mini view. Enlarging is
    // left to the transform that the editor sets on the shell.
    content->setBounds (4, top, (int) baseWidth, (int) baseHeight);
    busyOverlay->setBounds (getLocalBounds());

    // Margins of 4 pixels at the sides and the bottom: a content 600 wide that ends at 325 asks
    // for a shell of 608 by 329.
    const int wantedWidth = content->getWidth() + 8, wantedHeight = content->getBottom() + 4;

    // setSize runs this method once more; the second pass finds the wanted size and stops.
    if (getWidth() != wantedWidth || getHeight() != wantedHeight)
        setSize (wantedWidth, wantedHeight);
}

void AP_Layout::childBoundsChanged (juce::Component* child)
{
    // A content that changes its own size is put back in place here. In the mini view resized sets
    // the bounds itself, and reacting to that would call it again from within.
    if (child != nullptr && (child == content.get() || child == favourites.get()) && ! miniView)
        resized();
}

void AP_Layout::paint (juce::Graphics& g)
{
    updateShiftedColours();
    g.fillAll (findColour (StyleSheet::backgroundColourId));
}

void AP_Layout::paintOverChildren (juce::Graphics& g)
{
    const bool live = ! juce::exactlyEqual (plugin->liveParam.getValue(), 0.0f);
    const float enabled = plugin->enabledParam.getValue();

    if (juce::exactlyEqual (enabled, 0.0f))
    {
        g.setColour (findColour (StyleSheet::graphBackgroundColourId).withAlpha (0.33f));
        // The veil starts below the top bar, so the switches stay clear while the plug-in is off.
        g.fillRect (0, 24, getWidth(), getHeight() - 24);
    }

    juce::Colour glow = juce::Colours::transparentBlack;

    // "Live" wins over the off state. With neither, the glow is transparent and the band and its
    // gradient leave no trace.
    if (live)
        glow = plugin->liveParam.getColour();
    else if (juce::exactlyEqual (enabled, 0.0f))
        glow = plugin->enabledParam.getColour();

    const float bandTop = (float) liveSwitch->getBottom() + 1.0f;
    // The gradient runs from the top of the shell to the bottom of the band, but only the band is
    // filled. With the switch ending at 23 the band covers 24 to 34 of 34 pixels, from about 0.71
    // on, so it shows just the fade after the last stop.
    juce::ColourGradient gradient (glow.withAlpha (0.25f), 0.0f, 0.0f, glow.withAlpha (0.0f), 0.0f, bandTop + 10.0f,
                                   false);
    gradient.addColour (0.5, glow);
    gradient.addColour (0.7, glow);
    g.setGradientFill (gradient);
    g.fillRect (0.0f, bandTop, (float) getWidth(), 10.0f);

    juce::Rectangle<int> outline;

    // Around both switches in "Live" mode, around the power switch alone when off. No new colour
    // is set, so the outline is drawn with the gradient above.
    if (live)
        outline = powerSwitch->getBounds().withRight (liveSwitch->getRight());
    else if (juce::exactlyEqual (enabled, 0.0f))
        outline = powerSwitch->getBounds();

    if (! outline.isEmpty())
    {
        const auto grown = outline.toFloat().expanded (2.0f);
        g.drawRoundedRectangle (
            grown.withWidth (juce::jmax (0.0f, grown.getWidth())).withHeight (juce::jmax (0.0f, grown.getHeight())),
            8.0f, 2.25f);
    }
}

void AP_Layout::timerCallback()
{
    const bool live = juce::exactlyEqual (plugin->liveParam.getPlainValue(), 1.0f);
    const bool disabled = juce::exactlyEqual (plugin->enabledParam.getPlainValue(), 0.0f);

    // MIDI, the host or "Live" may switch the plug-in on again: the content follows.
    if (! disabled && content != nullptr && ! content->isEnabled())
        content->setEnabled (true);

    // The order of the tests is the order of precedence: a plug-in that is off and in "Live" mode
    // counts as live, and recording matters only when it is on and not live.
    int state = normalState;

    if (live)
        state = liveState;
    else if (disabled)
        state = disabledState;
    else if (plugin->isAutomationRecording())
        state = recordingState;

    // Repaints on a change of state, not on each of the ten ticks a second.
    if (state != displayState)
    {
        displayState = state;
        repaint();
    }
}

void AP_Layout::buttonClicked (juce::Button* button)
{
    // The menu returns at once and answers later, perhaps after the shell has been deleted. Its
    // callback therefore holds a SafePointer, and handleMenuResult may be given a null shell.
    if (button == &nextButton)
        plugin->loadNextPreset();
    else if (button == &previousButton)
        plugin->loadPreviousPreset();
    else if (button == &menuButton)
        createMainMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&menuButton),
                                        [safeShell = SafePointer<AP_Layout> (this)] (int result)
                                        { handleMenuResult (result, safeShell.getComponent()); });
    else if (button == &saveButton)
        openSavePanel();
    else if (button == &browseButton)
        openPresetBrowser();

    repaint();
}

} // namespace tarnwick
