#pragma once

#include "core/parameters/MidiParam.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/ColorShiftingComponent.h"
#include "ui/style/SyncRepaintComponent.h"
#include "ui/style/WaveformComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tarnwick
{

class TarnwickSynthAP;

/** The "Oscillators" panel: edits one of the synth's three oscillators at a time: wave type with a preview,
    pitch as octave, semitones and cents, tone, warp, phase, overtone depth, volume, pan and stereo.

    The three pitch sliders always add up to the oscillator's unmodulated pitch (within a cent); they write
    the pitch only when the user moves one of them. Message thread.
*/
class SynthVoiceEditor final : public ColorShiftingComponent, public juce::Button::Listener, public juce::ChangeListener
{
public:
    explicit SynthVoiceEditor (TarnwickSynthAP* synth);
    ~SynthVoiceEditor() override;

    void selectOscillator (int index);
    int getSelectedOscillator() const noexcept { return selected; }

    /** Binds the sliders to the selected oscillator and shows its pitch, wave type and stereo switch. */
    void refresh();

    /** Splits a pitch in semitones into octave, semitones and cents in their ranges, keeping the octave and
        the semitones shown where they still fit. */
    struct PitchSplit
    {
        int octave = 0, semis = 0, cents = 0;
        float pitch() const noexcept { return (float) (12 * octave + semis) + (float) cents / 100.0f; }
        bool operator== (const PitchSplit&) const = default;
    };

    static PitchSplit splitPitch (float semitones, PitchSplit shown);

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    MidiParam octave { "Octave", { -2.0f, 2.0f, 1.0f } };
    MidiParam semis { "Semis", { -11.0f, 11.0f, 1.0f } };
    MidiParam cents { "Cents", { -99.0f, 99.0f, 1.0f } };
    BM_Slider octaveSlider { &octave }, semisSlider { &semis }, centsSlider { &cents };
    WaveformComboBox waveforms { "waveforms" };
    BM_Slider tone { nullptr }, volume { nullptr }, pan { nullptr }, warp { nullptr }, phase { nullptr },
        depth { nullptr };
    juce::TextButton stereo { "stereo" };

private:
    PitchSplit shownSplit() const;
    /** Writes the pitch that the sliders show when it is not what the last refresh put there. */
    void applyPitchEdit();
    MidiParam* oscParam (int first) const;

    int selected = 0;
    TarnwickSynthAP* processor;
    PitchSplit lastShown; // what refresh put on the sliders: a change to anything else is the user's

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthVoiceEditor)
};

/** The "Output" scope: a glowing trace of the synth's output with a fading, slowly zooming trail, fed from the
    processor's scope queue. Message thread; the queue is single-writer (audio) and single-reader (here) and
    keeps the size that the processor gave it. */
class SynthOscScope final : public SyncRepaintComponent
{
public:
    explicit SynthOscScope (TarnwickSynthAP* synth);

    void paint (juce::Graphics&) override;
    void resized() override;

    const juce::Image& getTrace() const noexcept { return trace; }
    int getRingSize() const noexcept { return ring.size(); }

    /** False when no samples came or the trail has settled. */
    bool hasNewPicture() override;

private:
    /** Drains the processor's scope queue into the ring. */
    void takeSamples();
    /** The ring and colour that the last step of the trail was drawn from. */
    bool sameAsLastStep() const;
    void drawTraceStep();

    TarnwickSynthAP* processor;
    juce::Image trace { juce::Image::ARGB, 200, 50, true };
    juce::Image lastTrace; // the faded trace, drawn back grown; kept to spare an image a frame
    juce::Array<float> ring;
    int writePosition = 0;

    // Steps in a row that brought the same trace in the same colour; past this the trail has settled.
    static constexpr int framesToSettle = 12;
    juce::Array<float> lastRing;
    juce::Colour lastShade;
    int settledFrames = 0;
    bool freshSamples = false; // read since the last paint
};

/** The debug view that the editor's "Wave" button opens. Message thread. */
class SynthDebugUI final : public ColorShiftingComponent, private juce::Timer
{
public:
    explicit SynthDebugUI (TarnwickSynthAP* synth);
    ~SynthDebugUI() override;

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override { repaint(); }

    TarnwickSynthAP* processor;
};

} // namespace tarnwick
