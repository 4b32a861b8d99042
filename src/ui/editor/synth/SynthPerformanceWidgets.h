#pragma once

#include "ui/style/BM_Slider.h"
#include "ui/style/ColorShiftingComponent.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tarnwick
{

class BM_MidiKeyboardComponent;
class Tarnwick_MPEInstrument;
class Tarnwick_Synthesiser;

/** The modulation wheel: a fader whose value follows the pointer's height. Message thread. */
class ModWheel : public BM_Slider
{
public:
    ModWheel (const juce::String& unusedName, MidiParam* param);

    void paint (juce::Graphics&) override;
};

/** The pitch wheel: sends its value to the synthesiser as pitch-wheel messages every 50 ms from a press until
    it has sprung back to rest after the release. Message thread; the value waits for the next block without a
    lock, and the block plays it among its MIDI. */
class PitchWheel final : public ModWheel
{
public:
    PitchWheel (const juce::String& unusedName, MidiParam* param, Tarnwick_Synthesiser* synthesiser);
    ~PitchWheel() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Sends the wheel's value, rounded to 0..16383 (8192 at rest), to every channel in legacy mode, else to the
        lower zone's master channel. Nothing without a synthesiser. */
    void sendPitchBend();

    /** One 50 ms step: springs back while no button is down, then sends. */
    void springStep();

    static constexpr int springIntervalMs = 50;

private:
    struct Spring final : juce::Timer
    {
        explicit Spring (PitchWheel& w) : wheel (w) {}
        void timerCallback() override { wheel.springStep(); }
        PitchWheel& wheel;
    };

    Tarnwick_Synthesiser* synth;
    Spring spring { *this };
};

/** A transparent layer over the keyboard that draws each sounding MPE note as a disc: across at its bent
    pitch, up by its timbre, as large as its pressure. Message thread: it paints from a copy of the notes
    taken under the instrument's lock. */
class MPE_NoteDisplay final : public ColorShiftingComponent, private juce::Timer
{
public:
    MPE_NoteDisplay (Tarnwick_MPEInstrument& instrument, BM_MidiKeyboardComponent& keyboard);
    ~MPE_NoteDisplay() override;

    void paint (juce::Graphics&) override;

    /** Where a note is drawn, or nothing when it lies outside the keyboard's visible range. */
    std::optional<juce::Rectangle<float>> discFor (const juce::MPENote& note) const;

private:
    void timerCallback() override;

    Tarnwick_MPEInstrument& instrument;
    BM_MidiKeyboardComponent& keyboard;
    int lastNumPlaying = 0;
};

/** A tab-like button that chooses the oscillator shown by the oscillator panel. Message thread. */
class OscButton final : public juce::TextButton
{
public:
    explicit OscButton (const juce::String& buttonText);

    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
};

} // namespace tarnwick
