/*
 * Draws the shell's status widgets and turns clicks, taps and typed text into preset or tempo
 * changes. The CPU meter, busy overlay and tempo widgets poll on timers and repaint from what they
 * read, so nothing has to notify them. The favourites bar is driven by change messages instead:
 * each one makes it read the stored names again and hand them to its slots. Tempo edits go one way
 * round: a tap or typed number is written to the shared play head, and the label follows when the
 * timer next reads the tempo back.
 */
#include "ui/editor/shell/ShellWidgets.h"

#include "core/processor/InternalPlugin.h"
#include "core/service/API_Adaptor.h"
#include "core/shared/MySharedData.h"
#include "ui/graphs/GraphPainters.h"
#include "ui/style/PanelPainters.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{

namespace
{
// Limits for both tapped and typed tempos. Two taps can be at most 2000 ms apart, which is 30 BPM,
// so the lower limit is only met by typing; taps closer than 200 ms meet the upper one.
constexpr float minTempo = 20.0f, maxTempo = 300.0f;
const juce::Colour meterLow { 0xff008000 }, meterHigh { 0xffff0000 };
const juce::Colour tapPending { 0xffffd700 };
} // namespace

//==================================================================================================
// CPU meter

CPU_Monitor::CPU_Monitor (InternalPlugin* pluginToShow) : plugin (pluginToShow)
{
    // The level falls by a step per paint and not per unit of time, so this interval also sets how
    // fast the bar sinks.
    startTimer (100);
}

void CPU_Monitor::paint (juce::Graphics& g)
{
    g.fillAll (findColour (StyleSheet::graphBackgroundColourId));

    if (plugin == nullptr)
        return;

    const float load = plugin->getCpuLoad();

    // A NaN must not reach followLoad: it would pass through the sum and the limit into level, and
    // every later value is computed from level, so the meter would never recover. The last level
    // is kept instead.
    if (std::isnan (load))
        return;

    level = followLoad (level, load);

    auto colour = meterLow;

    // The smoothed level decides whether the colour may shift, but the measured load decides how
    // far: a load of 0.75 mixes half way to the high colour. While the bar is still sinking above
    // one half and the load is already below it, the limit holds the mix at 0.
    if (level > 0.5f)
        colour = meterLow.interpolatedWith (meterHigh, juce::jlimit (0.0f, 1.0f, (load - 0.5f) * 2.0f));

    // The level serves as opacity as well as width, so a nearly idle bar is also nearly
    // transparent.
    g.setColour (colour.withAlpha (level));
    g.fillRect (0.0f, 0.0f, (float) getWidth() * level, (float) getHeight());

    g.setColour (colour.withBrightness (1.0f - level).withBrightness (0.95f));
    g.drawText (juce::String ((int) (level * 100.0f)) + "%", getLocalBounds(), juce::Justification::centred, true);
}

float CPU_Monitor::followLoad (float shown, float load) noexcept
{
    // With 0.8 shown and a load of 0.2 the next level is 0.76 + 0.01 = 0.77; with 0.2 shown and a
    // load of 0.8 it is 0.8 at once.
    return juce::jlimit (0.0f, 1.0f, load > shown ? load : shown * 0.95f + load * 0.05f);
}

//==================================================================================================
// Busy overlay

NotificationScreen::NotificationScreen (InternalPlugin* pluginToWatch) : plugin (pluginToWatch)
{
    startTimer (100);
    toBehind (nullptr);
    toFront (false);
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (false, false);
    setSize (10, 10);
}

bool NotificationScreen::isDownloading() const
{
    // The plug-in is held by weak reference and reads as null once it has been deleted, hence the
    // test here and in the other methods.
    return plugin != nullptr && plugin->getWebClient().isDownloading();
}

void NotificationScreen::timerCallback()
{
    if (plugin == nullptr)
        return;

    // The timer keeps running while the overlay is hidden, which is what lets it show itself
    // again.
    setVisible (plugin->isLoading() || isDownloading() || plugin->statusText.isNotEmpty());
    repaint();
    // Runs through 0, 1, 2, 3 and back to 0; getMessage adds one, so the text has between one and
    // four dots on each side.
    dots = (dots + 1) % 4;
}

// The order of the tests is the priority. A download silences everything, an upload is reported
// even during loading, and loading hides both a save and a status text. An empty result makes
// paint draw nothing.
juce::String NotificationScreen::getMessage() const
{
    if (plugin == nullptr || isDownloading())
        return {};

    const auto frame = juce::String::repeatedString (".", dots + 1);

    if (plugin->uploading)
        return frame + " Uploading " + frame;

    if (plugin->isLoading())
        return {};

    if (plugin->isSaving())
        return frame + " Saving " + frame;

    if (plugin->statusText.isNotEmpty())
        return frame + " " + plugin->statusText + " " + frame;

    return {};
}

void NotificationScreen::paint (juce::Graphics& g)
{
    if (plugin == nullptr)
        return;

    updateShiftedColours();

    // While the plug-in loads or downloads the overlay is up but draws nothing; only a status, a save or an
    // upload gets the box.
    const auto message = getMessage();

    if (message.isEmpty())
        return;

    const int w = getWidth(), h = getHeight();
    // The box is 210 by 90 pixels, but never more than half of the overlay in either direction, so
    // it still fits a small window.
    const int bw = juce::jmin (210, w / 2), bh = juce::jmin (90, h / 2);
    const float progress = plugin->statusProgress;

    g.fillAll (findColour (StyleSheet::backgroundColourId).withAlpha (0.5f));
    paintRaisedPanel (g, juce::Rectangle<int> (w / 2 - bw / 2, h / 2 - bh / 2, bw, bh).toFloat(),
                      findColour (StyleSheet::shade1ColourId));

    // The progress is a percentage, and exactly 0 means that there is no bar. When there is one,
    // the text moves up 15 pixels to make room for it.
    const int textY = h / 2 - 10 - (! juce::exactlyEqual (progress, 0.0f) ? 15 : 0);
    g.setColour (findColour (StyleSheet::textColourId));
    g.drawText (message, w / 2 - bw / 2, textY, bw, 20, juce::Justification::centred, true);

    if (! juce::exactlyEqual (progress, 0.0f))
    {
        g.setColour (findColour (StyleSheet::textColourId)
                         .interpolatedWith (findColour (StyleSheet::highlightColourId), progress / 100.0f));
        g.drawRect (
            juce::Rectangle<float> ((float) (w / 2 - bw / 2 + 10), (float) (h / 2 + 13), (float) (bw - 20), 20.0f),
            2.0f);
        // The fill lies 4 pixels inside the frame. In a full-size box of 210 pixels its greatest
        // width is 182, so a progress of 50 fills 91.
        g.fillRect (juce::Rectangle<float> ((float) (w / 2 - bw / 2 + 14), (float) (h / 2 + 17),
                                            progress / 100.0f * (float) (bw - 28), 12.0f));
    }
}

void NotificationScreen::resized()
{
    // Setting the size here calls resized() again, but the second call asks for the size already
    // in place, which changes nothing, so the recursion ends. Without a parent the size from the
    // constructor stays.
    if (auto* parent = getParentComponent())
        setSize (parent->getWidth(), parent->getHeight());
}

//==================================================================================================
// Favourites

PresetQuickLaunch::PresetButton::PresetButton (InternalPlugin* pluginToUse, int slotIndex)
    : plugin (pluginToUse), slot (slotIndex), presetIndex (slotIndex)
{
    if (plugin != nullptr)
        plugin->addListener (this);

    setRepaintsOnMouseActivity (true);
}

PresetQuickLaunch::PresetButton::~PresetButton()
{
    // The plug-in is a plain pointer here, so it must outlive the slot; leaving the listener
    // registered would let it call a deleted slot.
    if (plugin != nullptr)
        plugin->removeListener (this);
}

void PresetQuickLaunch::PresetButton::setPresetName (const juce::String& name)
{
    // readFavourites passes a name to every slot at each change of the plug-in; the comparison
    // keeps unchanged slots from repainting.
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
        // The rightmost 25 pixels are the clear mark: in a slot 120 pixels wide, a click beyond x
        // = 95 clears it and any other click loads the preset. paint uses the same 25 pixels to
        // colour the mark, so the two must change together.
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
        presetName = plugin->getPresetName();
        // indexOf gives -1 when the current name is not in the preset list; the name is stored all
        // the same. If the plug-in reports an empty name, the slot simply remains empty.
        presetIndex = plugin->getPresetNames().indexOf (presetName);
        plugin->setFavourite (slot, presetName);
    }

    repaint();
}

void PresetQuickLaunch::PresetButton::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&)
{
    // Components may only be repainted on the message thread, and this callback can arrive on
    // another one, so the repaint is posted. The slot may be deleted before the message runs; the
    // safe pointer is then null and nothing happens.
    juce::MessageManager::callAsync (
        [safeThis = self]
        {
            if (safeThis != nullptr)
                safeThis->repaint();
        });
}

void PresetQuickLaunch::PresetButton::paint (juce::Graphics& g)
{
    updateShiftedColours();
    const float w = (float) getWidth(), h = (float) getHeight();
    const bool named = presetName.isNotEmpty();

    auto base = findColour (StyleSheet::shade2ColourId);

    if (isMouseOver (true))
    {
        // A filled slot gets both factors when hovered, 1.5 times 1.2 or 1.8 in all, and so lights
        // up more than an empty one.
        base = base.withMultipliedBrightness (1.5f);

        if (named)
            base = base.withMultipliedBrightness (1.2f);
    }

    g.setColour (base);
    g.fillRoundedRectangle (2.0f, 2.0f, w - 4.0f, h - 4.0f, h / 4.0f);

    // The match is by name and not by presetIndex, so a slot is highlighted whenever the loaded
    // preset bears its name.
    const bool current = plugin != nullptr && named && presetName == plugin->getPresetName();
    g.setColour (findColour (current ? StyleSheet::highlightColourId : StyleSheet::textColourId));
    g.setFont (juce::FontOptions (15.0f));
    g.drawText (named ? presetName : juce::String (" - set - "),
                juce::Rectangle<float> (10.0f, 4.0f, w - 39.0f, h - 8.0f), juce::Justification::centredLeft, true);

    auto markColour = juce::Colour (0xffd3d3d3);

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

    // Every slot must exist by now, as this call dereferences each of them. The listener is added
    // only afterwards, so a change message cannot meet a half-built bar.
    readFavourites();

    if (plugin != nullptr)
        plugin->addChangeListener (this);
}

PresetQuickLaunch::~PresetQuickLaunch()
{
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
    // About one slot per 100 pixels, but at least 4 and at most all of them. A width of 650 shows
    // 6 slots of (650 - 8) / 6 = 107 pixels; 300 still shows 4, of 73 pixels.
    const int shown = juce::jlimit (4, numSlots, getWidth() / 100);
    const int cell = (getWidth() - 8) / shown;

    for (int i = 0; i < numSlots; ++i)
    {
        // Slots that do not fit are only hidden: they keep their names and come back when the bar
        // is widened.
        slots[(size_t) i]->setVisible (i < shown);

        if (i < shown)
            slots[(size_t) i]->setBounds (4 + i * cell, 4, cell, getHeight() - 8);
    }
}

//==================================================================================================
// Tempo

MetronomeDisplay::MetronomeDisplay() : sharedData (getSharedData())
{
    startTimer (50);
}

void MetronomeDisplay::paint (juce::Graphics& g)
{
    const auto position = sharedData->sharedPlayHead.getPosition();

    if (! position.hasValue())
        return;

    // A tempo of exactly 0 draws nothing, whereas a position with no tempo at all goes on to the
    // metre.
    if (const auto bpm = position->getBpm(); bpm.hasValue() && juce::exactlyEqual (*bpm, 0.0))
        return;

    // A host may give no metre, or one of 0 beats: then there is nothing to count.
    const auto signature = position->getTimeSignature();

    if (! signature.hasValue() || signature->numerator < 1)
        return;

    const int numerator = signature->numerator;
    // In 4/4 a position of 9.5 quarter notes gives 9 % 4 = 1, so cells 0 and 1 are lit. A missing
    // position counts as 0 and lights the first cell; a negative remainder, possible before the
    // song's start, lights none.
    const int beat = (int) position->getPpqPosition().orFallback (0.0) % numerator;
    const float cellWidth = (float) getWidth() / (float) numerator;
    const bool lightPalette =
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (StyleSheet::baseColourId).getBrightness() >= 0.5f;

    auto colour = findColour (StyleSheet::highlightColourId);

    for (int cell = 0; cell <= beat; ++cell)
    {
        const juce::Rectangle<float> area ((float) cell * cellWidth, 0.0f, cellWidth - 1.0f, (float) getHeight());
        g.setColour (colour);
        g.fillRect (area);

        if (lightPalette)
        {
            g.setColour (colour.withMultipliedBrightness (0.5f));
            g.drawRect (area, 1.0f);
        }

        // Each cell takes its colour from the one before, so the row drifts in hue and darkens
        // towards the right.
        colour = colour.withRotatedHue (0.02f).withMultipliedBrightness (0.95f);
    }
}

MetronomeWidget::MetronomeWidget() : sharedData (getSharedData())
{
    tapButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    tapButton.setColour (juce::TextButton::textColourOffId, findColour (StyleSheet::textColourId));
    tapButton.addListener (this);
    addAndMakeVisible (tapButton);
    addAndMakeVisible (display);

    tempoLabel.setText ("120", juce::dontSendNotification);
    // One click opens the editor, and losing the focus keeps the typed text instead of discarding
    // it.
    tempoLabel.setEditable (true, false, false);
    tempoLabel.addListener (this);
    addAndMakeVisible (tempoLabel);
    startTimer (50);
}

void MetronomeWidget::resized()
{
    // Leaves the first 25 pixels for the "BPM" caption that paint draws; the label and the beat
    // display are then placed from the right edge of their neighbour.
    tapButton.setBounds (25, 2, 30, getHeight() - 4);
    tempoLabel.setBounds (tapButton.getRight(), 3, 40, getHeight() - 6);
    display.setBounds (tempoLabel.getRight(), 4, getWidth() - 3 - tempoLabel.getRight(), getHeight() - 8);
}

void MetronomeWidget::paint (juce::Graphics& g)
{
    g.fillAll (findColour (StyleSheet::backgroundColourId));
    g.setColour (findColour (StyleSheet::shade1ColourId));
    g.drawRect (getLocalBounds(), 1);
    g.setFont (juce::FontOptions (11.0f, juce::Font::italic));
    g.setColour (findColour (StyleSheet::textColourId));
    g.drawText ("BPM", 3, 0, 25, getHeight(), juce::Justification::centredLeft, true);
}

void MetronomeWidget::timerCallback()
{
    const auto position = sharedData->sharedPlayHead.getPosition();
    const auto bpm = position.hasValue() ? position->getBpm() : juce::Optional<double>();

    if (bpm.hasValue())
    {
        // Setting a label's text closes its open editor, so the label is written only when the
        // tempo has really changed and not at every tick. No notification is sent, or the
        // displayed number would return to the play head as if typed, with its fraction cut off:
        // 128.7 is shown as 128.
        if (! juce::exactlyEqual (*bpm, shownTempo))
        {
            shownTempo = *bpm;
            tempoLabel.setText (juce::String ((int) shownTempo), juce::dontSendNotification);
        }
    }
    else
    {
        tempoLabel.setText ("120", juce::dontSendNotification);
    }

    // A firstTapMs of 0 means that no tap is waiting. This drops a first tap whose partner never
    // came, so the button does not keep its pending colours.
    if (firstTapMs > 0.0 && juce::Time::getMillisecondCounterHiRes() - firstTapMs > tapTimeoutMs)
    {
        firstTapMs = 0.0;
        restoreTapColours();
    }
}

void MetronomeWidget::restoreTapColours()
{
    tapButton.setColour (juce::TextButton::buttonOnColourId, findColour (StyleSheet::shade1ColourId));
    tapButton.setColour (juce::TextButton::textColourOffId, findColour (StyleSheet::textColourId));
}

void MetronomeWidget::tap (double nowMs)
{
    // The first tap, or one that comes too late, only starts a pair. The second gives the tempo
    // and ends the pair, so a third tap starts afresh and does not refine the result.
    if (firstTapMs <= 0.0 || nowMs - firstTapMs > tapTimeoutMs)
    {
        firstTapMs = nowMs;
        tapButton.setColour (juce::TextButton::buttonOnColourId, tapPending);
        tapButton.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
        return;
    }

    // Taps 500 ms apart give 60000 / 500 = 120 BPM. Two taps with the same time divide by zero,
    // which gives infinity in floating point, and the limit turns that into the maximum.
    const auto bpm = juce::jlimit (minTempo, maxTempo, (float) (60000.0 / (nowMs - firstTapMs)));
    sharedData->sharedPlayHead.setBpm (bpm);
    firstTapMs = 0.0;
    restoreTapColours();
}

void MetronomeWidget::buttonClicked (juce::Button*)
{
    tap (juce::Time::getMillisecondCounterHiRes());
}

void MetronomeWidget::labelTextChanged (juce::Label*)
{
    // Text that does not start with a number reads as 0 and is therefore raised to the minimum
    // tempo.
    sharedData->sharedPlayHead.setBpm (juce::jlimit (minTempo, maxTempo, tempoLabel.getText().getFloatValue()));
}

} // namespace tarnwick
