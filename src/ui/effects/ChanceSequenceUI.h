#pragma once

#include "ui/style/ColorShiftingComponent.h"
#include "ui/style/SyncRepaintComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

struct ChanceSequence;
class MySharedData;

/** The step editor of the chance effects: the sixteen step chances as bars over the four beats of a measure,
    the step that opened last highlighted, the play position of the shared transport as a line, and the
    chances drawn with the mouse.

    Message thread only. It writes single chances in place while the audio thread reads them, and reads the
    current step and the play position as plain values; the sequence must outlive the editor.
*/
class ChanceSequenceUI : public ColorShiftingComponent, private juce::Timer
{
public:
    explicit ChanceSequenceUI (ChanceSequence* sequence);
    ~ChanceSequenceUI() override;

    /** Writes the chance of the step under the mouse: higher up is likelier. */
    void setStepFromMouse (const juce::MouseEvent& e);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override
    {
        if (! isGraphPaintingOff())
            repaint();
    }
    float chanceAt (int stepOnScreen) const;

    ChanceSequence* sequence;
    std::shared_ptr<MySharedData> sharedData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChanceSequenceUI)
};

} // namespace tarnwick
