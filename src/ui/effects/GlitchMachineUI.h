#pragma once

#include "ui/effects/ChanceSequenceUI.h"
#include "ui/effects/EffectKnobs.h"
#include "ui/style/AudioLevelIndicator.h"
#include "ui/style/SyncRepaintComponent.h"

#include <memory>

namespace tarnwick
{

class GlitchProcessor;
class MySharedData;

/** The glitch machine's editor: the recording with its positions, the step chances, the grain and pitch
    knobs, the filter with its LFO, the envelope, and the dry and wet strips as meters. Message thread. */
class GlitchMachineUI : public ColorShiftingComponent, public juce::SettableTooltipClient
{
public:
    /** The recording ring as levels per column, with the write, read and measure positions. Reads only the
        processor's capture picture, never the ring itself, which a tempo change may reallocate. */
    class StutterViewer : public ColorShiftingComponent, private juce::Timer
    {
    public:
        explicit StutterViewer (GlitchProcessor* processor);
        ~StutterViewer() override;
        void paint (juce::Graphics& g) override;

        /** The drawn height of a column, 0..1, for its RMS. */
        static float levelOf (float rms);

    private:
        void timerCallback() override
        {
            if (! isGraphPaintingOff())
                repaint();
        }
        GlitchProcessor* processor;
        std::shared_ptr<MySharedData> sharedData;
    };

    explicit GlitchMachineUI (GlitchProcessor* processor);
    ~GlitchMachineUI() override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    StutterViewer& getViewer() noexcept { return viewer; }
    EffectKnobs& getKnobs() noexcept { return knobs; }

private:
    GlitchProcessor* processor;
    StutterViewer viewer;
    ChanceSequenceUI sequenceEditor;
    AudioLevelIndicator inputMeter, glitchMeter;
    std::unique_ptr<juce::Component> filterGraph, lfoGraph, envelopeEditor;
    EffectKnobs knobs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlitchMachineUI)
};

} // namespace tarnwick
