#pragma once

#include "ui/effects/EffectKnobs.h"
#include "ui/style/AudioLevelIndicator.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

class MidiParam;
class StutterProcessor;

/** The stutter's editor: the recorded measure with the grain on top, which a press engages, the grain knobs,
    the "Gate" and "Dynamics" switches and the meters of the two strips. Message thread. */
class StutterUI : public ColorShiftingComponent
{
public:
    /** The measure drawn column by column as it is recorded, the grain and its grid over it. A press engages
        the stutter and picks the grain's position (across) and length (up); in Live mode the release
        disengages it again. Reads only the processor's capture picture, never its rings. */
    class MeasureViewer : public ColorShiftingComponent, private juce::Timer, private juce::ChangeListener
    {
    public:
        explicit MeasureViewer (StutterProcessor* processor);
        ~MeasureViewer() override;

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        void resized() override;

        /** Draws what was recorded since the last tick into the picture. */
        void timerCallback() override;

        const juce::Image& getPicture() const noexcept { return picture; }
        int getDrawnUpTo() const noexcept { return drawnUpTo; }

    private:
        void changeListenerCallback (juce::ChangeBroadcaster*) override { repaint(); }
        bool isLive() const;

        StutterProcessor* processor;
        int drawnUpTo = 0;
        juce::Image picture;
        juce::Point<float> lastPoint;
        juce::WeakReference<MidiParam> positionParam, lengthParam, engageParam;
    };

    explicit StutterUI (StutterProcessor* processor);
    ~StutterUI() override;

    void resized() override;

    MeasureViewer& getViewer() noexcept { return viewer; }
    juce::TextButton& getGateButton() noexcept { return gateButton; }
    juce::TextButton& getDynamicsButton() noexcept { return dynamicsButton; }

private:
    StutterProcessor* processor;
    EffectKnobs knobs;
    AudioLevelIndicator thruMeter, stuttersMeter;
    MeasureViewer viewer;
    juce::TextButton gateButton { "Gate", "Gate" }, dynamicsButton { "Dynamics", "Dynamics" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StutterUI)
};

} // namespace tarnwick
