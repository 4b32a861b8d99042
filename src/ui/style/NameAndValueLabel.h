#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

class BM_Slider;
class MidiParam;

/** The label of a `BM_Slider`: shows the parameter's name and, for a moment after each change or when the
    pointer enters the slider, the parameter's value as text. Its text rules (bar fractions, triplets and dotted
    values, ratios, kilo and seconds, note names, value names) are how the program shows parameter values.
    Clicks go through to the slider; the slider opens the label's editor for typing a value.

    Message thread only.
*/
class NameAndValueLabel : public juce::Label, public juce::Timer, public juce::ChangeListener
{
public:
    static constexpr int valueShownAfterChangeMs = 1000;
    static constexpr int valueShownOnHoverMs = 500;

    NameAndValueLabel (BM_Slider* ownerSlider, const juce::String& name);
    ~NameAndValueLabel() override;

    void setName (const juce::String& newName) override;

    /** The owner's parameter value as text; empty when it has none. */
    juce::String getValueText();

    /** The text of a parameter's value, by the program's rules. */
    static juce::String formatValue (const MidiParam& p);

    /** Listens to this parameter (the owner's) from now on; null stops listening. */
    void watchParameter (MidiParam* p);

    /** Shows the value text for the given time, then the name again. */
    void showValueFor (int milliseconds);

    /** Shows the text, unless the value editor is open: replacing the text closes the editor and commits what
        has been typed so far. */
    void showText (const juce::String& text);

    void enablementChanged() override { repaint(); }
    void paint (juce::Graphics&) override;
    void colourChanged() override { repaint(); }
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    void drawKnobText (juce::Graphics& g, juce::Colour colour);

    juce::String nameText;
    BM_Slider* owner;
    juce::WeakReference<MidiParam> watched;
    float lastShownValue = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NameAndValueLabel)
};

} // namespace tarnwick
