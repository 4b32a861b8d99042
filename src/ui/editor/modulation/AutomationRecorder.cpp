/*
 * Shows and switches the plug-in's automation recording and deletes the sequencers armed for it.
 * The flag lives in the plug-in: a click writes it there, and a 100 ms timer reads it back into
 * the toggle, so changes made elsewhere show up too. The same timer repaints the ring, whose sweep
 * is worked out anew in each paint. After construction the plug-in is reached through weak
 * references, which turn null once it is deleted.
 */
#include "AutomationRecorder.h"

#include "core/modulation/SeqMod.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"
#include "ui/style/BM_Slider.h"

#include <cmath>

namespace tarnwick
{

namespace
{
constexpr float ringInner = 0.66f;
constexpr int rowStartX = 12;

juce::DrawablePath iconImage (theme::IconId icon)
{
    juce::DrawablePath image;
    image.setPath (theme::getIconPath (icon));
    image.setFill (juce::Colours::lightgrey);
    return image;
}
} // namespace

//==============================================================================
AutomationRecorder::RecButton::RecButton (InternalPlugin* owner)
    : juce::DrawableButton ("Rec", juce::DrawableButton::ImageFitted), plugin (owner)
{
    const auto off = iconImage (theme::IconId::recordOff);
    const auto on = iconImage (theme::IconId::recordOn);
    // The button keeps its own copies of the drawables, so these locals may end with the
    // constructor.
    setImages (&off, nullptr, nullptr, nullptr, &on);
    setClickingTogglesState (true);
    followPlugin();
    startTimer (100);
}

AutomationRecorder::RecButton::~RecButton() = default;

void AutomationRecorder::RecButton::followPlugin()
{
    // Sending no notification keeps this from running clicked(), which would write the value just
    // read back to the plug-in.
    if (auto* owner = plugin.get())
        setToggleState (owner->isAutomationRecording(), juce::dontSendNotification);
}

void AutomationRecorder::RecButton::timerCallback()
{
    followPlugin();
    repaint();
}

void AutomationRecorder::RecButton::clicked()
{
    // The toggle has already flipped when this runs, so its state is the one the user asked for.
    if (auto* owner = plugin.get())
        owner->setAutomationRecording (getToggleState());
}

float AutomationRecorder::RecButton::getBarPhase() const
{
    auto* owner = plugin.get();

    if (owner == nullptr)
        return -1.0f;

    for (int i = 0; i < owner->getNumModulators(); ++i)
    {
        auto modulator = owner->getModulator (i);

        if (modulator == nullptr || modulator->modType.load() != AutoMod::sequencerType)
            continue;

        const auto position = modulator->playHead.getPosition();

        // The first slot with the sequencer type decides: if it has no position, later ones are
        // not tried.
        if (! position.hasValue())
            return -1.0f;

        // Four beats make one turn: beat 6 is 1.5 bars, which leaves 0.5, a half ring. A position
        // without a beat count is taken as beat 0, and a negative count leaves a negative
        // remainder, for which no ring is drawn.
        const double beats = position->getPpqPosition().orFallback (0.0);
        return (float) std::fmod (beats * 0.25, 1.0);
    }

    return -1.0f;
}

void AutomationRecorder::RecButton::paintOverChildren (juce::Graphics& g)
{
    const float phase = getBarPhase();
    auto* owner = plugin.get();

    if (phase < 0.0f || owner == nullptr)
        return;

    juce::Path ring;
    ring.addPieSegment (getLocalBounds().toFloat(), 0.0f, phase * juce::MathConstants<float>::twoPi, ringInner);

    const bool recording = owner->isAutomationRecording();
    // While recording, the ring brightens from 0.4 towards 0.8 through the bar and drops back at
    // the next one.
    g.setColour (recording ? juce::Colour (0xffffa500).withBrightness (0.4f + 0.4f * phase)
                           : juce::Colour (0xff808080).withBrightness (0.4f));
    g.fillPath (ring);
}

//==============================================================================
AutomationRecorder::AutomationRecorder (InternalPlugin* owner)
    : sharedData (getSharedData()), plugin (owner), recordButton (owner)
{
    // Both sliders are made even without a plug-in, because resized() dereferences them unchecked.
    lengthSlider = std::make_unique<BM_Slider> (owner != nullptr ? &owner->recordLength : nullptr);
    syncSlider = std::make_unique<BM_Slider> (owner != nullptr ? &owner->recordSync : nullptr);
    lengthSlider->setDisplayName ("Len");
    syncSlider->setDisplayName ("sync");

    clearButton.onClick = [this] { clearRecordedModulators(); };

    addAndMakeVisible (clearButton);
    addAndMakeVisible (*lengthSlider);
    addAndMakeVisible (*syncSlider);
    addAndMakeVisible (recordButton);
}

AutomationRecorder::~AutomationRecorder() = default;

void AutomationRecorder::clearRecordedModulators()
{
    auto* owner = plugin.get();

    if (owner == nullptr)
        return;

    // Counting down means that a removal can renumber only slots already visited.
    for (int i = owner->getNumModulators(); --i >= 0;)
    {
        auto modulator = owner->getModulator (i);

        // An empty slot carries the step sequencer's type until its replacement is made: only a real one counts.
        auto* sequencer = dynamic_cast<SeqMod*> (modulator.get());

        // A null modulator also casts to null, so the first test keeps modType from being read
        // through it.
        if (sequencer == nullptr || modulator->modType.load() != AutoMod::sequencerType)
            continue;

        if (sequencer->recordEnabled.load())
            owner->removeModulator (i);

        owner->sendChangeMessage();
    }
}

void AutomationRecorder::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    if (h > w)
    {
        // Two rows of two, each cell half the height.
        const int s = h / 2;
        recordButton.setBounds (0, 0, s, s);
        clearButton.setBounds (s, 0, s, s);
        lengthSlider->setBounds (0, s, s, s);
        syncSlider->setBounds (s, s, s, s);
        return;
    }

    // Four squares after the 12 px lead, shrunk where a narrow strip would cut the last one off.
    const int c = juce::jmax (0, juce::jmin (h - 2, (w - rowStartX - 2) / 4));
    // With w = 110 and h = 30, c is min (28, 96 / 4) = 24: the squares start at 12, 36, 61 and 86,
    // and the last ends exactly at 110. The 2 taken off the width pays for the two 1 px gaps.
    recordButton.setBounds (rowStartX, 1, c, c);
    clearButton.setBounds (recordButton.getRight(), 1, c, c);
    lengthSlider->setBounds (clearButton.getRight() + 1, 1, c, c);
    syncSlider->setBounds (lengthSlider->getRight() + 1, 1, c, c);
}

} // namespace tarnwick
