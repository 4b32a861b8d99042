#pragma once

#include "ui/style/ColorShiftingComponent.h"
#include "ui/style/KnobArtwork.h"
#include "ui/style/NameAndValueLabel.h"
#include "ui/style/ParamLinkableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <optional>

namespace tarnwick
{

class MidiParam;
class MySharedData;

/** The program's knob and fader, bound to one parameter.

    Draws itself (a knob, a bar, a fader or a toggle, chosen by `style`, the aspect ratio and the parameter),
    turns mouse gestures into parameter values, shows the parameter's modulation, and offers MIDI learn,
    quantisation and re-linking through its right-click menu. Each edit reaches the host as one begin/end gesture
    pair. The parameter is held weakly: once it is gone the slider draws a translucent background and ignores the
    mouse. The embedded label shows the name and, briefly, the value.

    Message thread only.
*/
class BM_Slider : public ColorShiftingComponent,
                  public juce::ChangeListener,
                  public juce::SettableTooltipClient,
                  public juce::Timer,
                  public juce::Label::Listener,
                  public ParamLinkableComponent
{
public:
    /** Item ids of the context menu. */
    enum MenuItem
    {
        mixModsItem = 11,
        invertItem = 12,
        parameterEditorItem = 13,
        adminInfoFirstItem = 1111,
        adminInfoLastItem = 1116,
        firstLinkItem = 30000,
        firstPitchItem = 40000,
        firstBeatItem = 50000,
        firstBaseKeyItem = 60000,
        firstMappingLineItem = 70000 // the learn menu's mapping lines: shown only
    };

    explicit BM_Slider (MidiParam* param);
    ~BM_Slider() override;

    //==============================================================================
    void setParameter (MidiParam* p, bool takeName);
    MidiParam* getParameter() const;

    void setDisplayName (const juce::String& name);
    void updateNameLabel();
    void hideNameLabel();
    NameAndValueLabel& getNameLabel() noexcept { return nameLabel; }

    bool isToggle() const;
    void refreshFromParameter();

    /** The colour of the learn glow: orange when the parameter already has a mapping, else green. */
    juce::Colour learnColour() const;

    /** The context menu for a parameter; administrators get six information lines first. */
    static juce::PopupMenu createContextMenu (MidiParam* param, bool administrator, bool offerMixer = true);

    /** Carries out a choice from the context menu. Nothing when the slider or its parameter is gone. */
    static void showMenuResult (int result, BM_Slider* slider);

    /** Sets the parameter from a choice of its value-name list (ids 1 to n). */
    void applyValueNameResult (int result);

    //==============================================================================
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void setVisible (bool shouldBeVisible) override;
    void lookAndFeelChanged() override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    void focusLost (FocusChangeType) override;
    void resized() override;
    void moved() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void labelTextChanged (juce::Label*) override {}
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    //==============================================================================
    int style = juce::Slider::RotaryHorizontalVerticalDrag; // or LinearVertical for a fader
    bool alwaysRotary = false;

    /** Where a knob's ring is drawn; empty when the slider is too small for one. A knob too short for its name
        below carries the name over its top, so there the ring starts under the name. */
    juce::Rectangle<float> getKnobRing() const;

    /** How many times the knob layers have been rendered into their images. */
    int getNumLayerRenders() const noexcept { return layerRenders; }

private:
    struct KnobLayer
    {
        bool dirty = true;
        std::shared_ptr<const juce::Drawable> drawable;
        juce::Image image { juce::Image::ARGB, 50, 50, true };
        juce::Path outline; // layer 0 only
    };

    void dragToValue (const juce::MouseEvent& e);
    void setPlainValueAsUser (float plain);
    void setProportionAsUser (float proportion);
    void showContextMenu();
    void showValueNameList();
    void openValueEditor();

    void rebuildKnobLayers();
    void markLayersDirty (std::initializer_list<int> layers);
    void renderKnobLayer (int layer, juce::Rectangle<float> rect, float angle, float scale);
    bool nameSitsBelowKnob() const;
    void paintKnob (juce::Graphics& g);
    void paintBar (juce::Graphics& g, float length, float thickness);
    void paintFader (juce::Graphics& g);
    void paintToggle (juce::Graphics& g);

    /** What of a modulated parameter the slider draws, as the audio thread moves it. */
    struct ShownModulation
    {
        float value = 0.0f, plain = 0.0f, offset = 0.0f, parameterOffset = 0.0f;
        juce::uint32 colour = 0;
        bool recording = false;
        bool operator== (const ShownModulation&) const = default;
    };

    static ShownModulation shownModulationOf (const MidiParam& p);

    juce::GlowEffect learnGlow;
    std::shared_ptr<MySharedData> sharedData;
    bool showNameLabel = true;
    std::array<KnobLayer, knob::numLayers> knobLayers;
    float lastKnobAngle = 0.0f;
    juce::Rectangle<float> lastKnobRing;
    float lastScreenX = 0.0f;
    float lastImageScale = 1.0f;
    juce::WeakReference<MidiParam> parameter;
    std::optional<ShownModulation> modulationAsked; // as it stood at the last repaint that the timer asked for
    float dragStartValue = 0.0f;
    bool pressBeganGesture = false; // a left press that began a gesture: only then do drags and release act
    int presses = 0; // counts presses, so that a second one (a double-click) cancels the value list of the first
    juce::String editStartText; // the text that the value editor opened with
    NameAndValueLabel nameLabel;
    juce::Colour quarterColour, halfColour, fillColour;
    juce::Colour layerColour, layerWhite; // the colours that the knob layers were parsed for
    int layerRenders = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (BM_Slider)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BM_Slider)
};

/** Opens the modulation mixer of the slider's parameter below the slider, as a temporary desktop window, when an
    editor shell encloses the slider and its plug-in lists the parameter. Defined with the editor shell. */
void showModulationMixer (BM_Slider& slider, MidiParam& parameter);

/** Whether `showModulationMixer` would open a mixer for the parameter from this component. Defined with the
    editor shell. */
bool canShowModulationMixer (juce::Component& from, MidiParam& parameter);

/** Opens the modulation mixer of a parameter with its top-left corner at a screen position, as a temporary
    desktop window, when an editor shell encloses the component and its plug-in lists the parameter. Defined
    with the editor shell. */
void showModulationMixerAt (juce::Component& from, MidiParam& parameter, juce::Point<int> screenTopLeft);

} // namespace tarnwick
