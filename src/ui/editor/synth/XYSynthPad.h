#pragma once

#include "core/parameters/MidiParam.h"
#include "ui/style/BM_ComboBox.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/ColorShiftingComponent.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

/** The synth's "XY Player": a surface that plays notes through the on-screen keyboard's state. Across is
    pitch within a range around middle C plus the key, snapped upwards to a scale, or with the "none" scale
    the fraction left over becomes pitch bend; up is a parameter that the editor links to "Mod Wheel".

    A press starts its note at once; moving on to another note while pressed starts that one; release, and
    the pad's destruction, end the sounding note. Message thread; the keyboard state has its own lock.
*/
class XYSynthPad final : public ColorShiftingComponent,
                         public juce::ComboBox::Listener,
                         public juce::Button::Listener,
                         public juce::ChangeListener,
                         public juce::Timer
{
public:
    /** Scale masks: twelve bits of pitch classes counted from the key; "none" (1) does not snap. */
    enum Scale
    {
        noScale = 1,
        semitones = 4095,
        major = 2741,
        minor = 1453,
        majorPentatonic = 661,
        minorPentatonic = 1193,
        majorBlues = 669,
        minorBlues = 1257
    };

    explicit XYSynthPad (juce::MidiKeyboardState& state);
    ~XYSynthPad() override;

    /** The pitch that a position across (0..1) plays, for a key (0..11), range and scale id. */
    static float pitchFor (float position, int key, int range, int scale);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void comboBoxChanged (juce::ComboBox*) override {}
    void buttonClicked (juce::Button*) override {}
    void timerCallback() override {}

    MidiParam yParam { "- set -", { 0.0f, 1.0f } };
    MidiParam xParam { "- set -", { 0.0f, 1.0f } };
    MidiParam* pitchBendTarget = nullptr;

    BM_ComboBox keySelector { "key" }, scaleSelector { "scale" }, rangeSelector { "range" };
    juce::DrawableButton automateToggle { "auto", juce::DrawableButton::ImageFitted };
    BM_Slider ySlider { &yParam };

    /** The note sounding now, or -1. */
    int getSoundingNote() const noexcept { return soundingNote; }

private:
    void setPosition (juce::Point<float> position);
    /** Plays the pitch of the X parameter; a new press plays it even when it is the last note played. */
    void playPosition (bool newPress);
    void stopSoundingNote();

    juce::MidiKeyboardState& keyboardState;
    bool mouseIsDown = false;
    int currentNote = 0;
    int soundingNote = -1;
    float shownX = 0.0f, shownY = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XYSynthPad)
};

} // namespace tarnwick
