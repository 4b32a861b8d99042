#pragma once

#include "ui/style/ColorShiftingComponent.h"
#include "ui/style/ParamLinkableComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarnwick
{

class MidiParam;
class MySharedData;

/** The program's switch for one parameter: toggles it between 0 and 1 on each press, or holds it at 1 while
    pressed for a momentary (gate) parameter; draws the parameter's icon, or its name, on a button background;
    glows while the parameter learns MIDI or is modulated.

    Holds its parameter weakly: a button whose parameter is null or gone does nothing. Each press that changes
    the value is one gesture, ended on release. Message thread only; host changes reach it asynchronously.
*/
class BM_Button : public ColorShiftingComponent,
                  public juce::ChangeListener,
                  public juce::SettableTooltipClient,
                  public juce::KeyListener,
                  public ParamLinkableComponent,
                  private juce::AudioProcessorParameter::Listener,
                  private juce::AsyncUpdater
{
public:
    explicit BM_Button (MidiParam* param);
    ~BM_Button() override;

    /** The linked parameter; when none is linked (or it was deleted), a private one named "button". */
    MidiParam* getParameter();

    /** Drawn as off while disabled, whatever the value: for a switch of something that is not there, such as
        the power switch of an empty effect slot. */
    bool showsOffWhileDisabled = false;

    /** Sets the component property "square" (drawn as a plain rectangle when non-zero). */
    void setSquare (int s);

    /** Follows the parameter's learn state, modulation and colour. */
    void refreshFromParameter();

    void changeListenerCallback (juce::ChangeBroadcaster*) override { refreshFromParameter(); }
    bool keyPressed (const juce::KeyPress&, juce::Component*) override { return false; }
    bool keyStateChanged (bool, juce::Component*) override { return false; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

    std::function<void()> onClick;

private:
    void parameterValueChanged (int, float) override { triggerAsyncUpdate(); }
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override { repaint(); }
    void linkTo (MidiParam* param);
    void unlink();

    std::shared_ptr<MySharedData> sharedData;
    juce::GlowEffect learnGlow;
    int square = 12;
    juce::WeakReference<MidiParam> parameter;
    std::unique_ptr<MidiParam> ownParameter; // the private "button" parameter, when one was needed
    bool pressBeganGesture = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BM_Button)
};

} // namespace tarnwick
