#pragma once

#include "ui/style/ColorShiftingComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tarnwick
{

class InternalPlugin;
class MySharedData;

/** The small status widgets that the editor shell owns and places: the CPU meter, the busy overlay, the
    favourites bar and the tempo widget. They read the plug-in and the shared play head as plain values on
    timers. Message thread only, except where a class says otherwise. */

/** The processor's CPU load as a bar and a percentage: rises at once, falls by 5 % of the difference at each
    repaint. */
class CPU_Monitor final : public juce::Component, private juce::Timer
{
public:
    explicit CPU_Monitor (InternalPlugin* plugin);

    void paint (juce::Graphics& g) override;
    float getShownLevel() const noexcept { return level; }

    /** The level shown after `shown` for a measured load: a rise shows at once, a fall 5 % of the way per
        repaint; always 0..1. */
    static float followLoad (float shown, float load) noexcept;

private:
    void timerCallback() override { repaint(); }

    InternalPlugin* plugin;
    float level = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CPU_Monitor)
};

/** Stays up over the whole shell while the plug-in loads or downloads, and dims it and frames a status message
    with cycling dots while it saves, uploads or reports a status text. Takes no clicks. */
class NotificationScreen final : public ColorShiftingComponent, private juce::Timer
{
public:
    explicit NotificationScreen (InternalPlugin* plugin);

    /** The text shown now, dots included; empty when nothing is drawn. */
    juce::String getMessage() const;
    int getDotCount() const noexcept { return dots; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

private:
    bool isDownloading() const;

    juce::WeakReference<InternalPlugin> plugin;
    int dots = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationScreen)
};

/** Ten favourite-preset slots under the top bar. A slot loads its preset, or takes the current one when empty;
    its "x" clears it. Each change is stored with the plug-in at once, and the slots read the stored names
    again whenever the plug-in announces a change (its settings may load after the bar was made). */
class PresetQuickLaunch final : public ColorShiftingComponent, private juce::ChangeListener
{
public:
    static constexpr int numSlots = 10;

    /** One slot. Its repaint on a processor change may be posted from any thread. */
    class PresetButton final : public ColorShiftingComponent, private juce::AudioProcessorListener
    {
    public:
        PresetButton (InternalPlugin* plugin, int slot);
        ~PresetButton() override;

        const juce::String& getPresetName() const noexcept { return presetName; }
        int getPresetIndex() const noexcept { return presetIndex; }
        void setPresetName (const juce::String& name);

        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

    private:
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        InternalPlugin* plugin;
        int slot;
        juce::String presetName;
        int presetIndex;

        // Made here, on the message thread: a processor's thread only copies it, as making the first weak
        // reference to a component is not safe off that thread.
        const juce::Component::SafePointer<PresetButton> self { this };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetButton)
    };

    explicit PresetQuickLaunch (InternalPlugin* plugin);
    ~PresetQuickLaunch() override;

    PresetButton& getSlot (int index) { return *slots[(size_t) index]; }
    /** Reads every slot's name from the plug-in again. */
    void readFavourites();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { readFavourites(); }

    InternalPlugin* plugin;
    std::array<std::unique_ptr<PresetButton>, numSlots> slots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetQuickLaunch)
};

/** The shared play head's beat in the bar as a row of lit cells. */
class MetronomeDisplay final : public juce::Component, private juce::Timer
{
public:
    MetronomeDisplay();

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override { repaint(); }

    std::shared_ptr<MySharedData> sharedData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeDisplay)
};

/** The shared tempo: shown, typed in, or tapped twice; with the beat display beside it. */
class MetronomeWidget final : public juce::Component,
                              private juce::Timer,
                              private juce::Button::Listener,
                              private juce::Label::Listener
{
public:
    MetronomeWidget();

    juce::Label& getTempoLabel() noexcept { return tempoLabel; }
    juce::TextButton& getTapButton() noexcept { return tapButton; }
    /** A tap at the given time, as the button's click gives it. */
    void tap (double nowMs);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    static constexpr double tapTimeoutMs = 2000.0;

private:
    void buttonClicked (juce::Button*) override;
    void labelTextChanged (juce::Label*) override;
    void restoreTapColours();

    juce::Label tempoLabel;
    juce::TextButton tapButton { "Tap" };
    MetronomeDisplay display;
    std::shared_ptr<MySharedData> sharedData;
    double shownTempo = 120.0;
    double firstTapMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeWidget)
};

} // namespace tarnwick
