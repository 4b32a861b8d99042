#pragma once

#include "ui/style/ColorShiftingComponent.h"
#include "ui/style/SyncRepaintComponent.h"

#include <array>
#include <memory>

namespace tarnwick
{

class BM_Slider;
class MBandCompressorProcessor;

/** The three band compressors' thresholds and ratios as rows, Hi at the top: each row's bar starts at its
    threshold and runs to the right edge, its shade following the ratio. Dragging in a row sets that band's
    threshold. Repaints every 50 ms. Message thread only. */
class BandedAudioLevelIndicators final : public ColorShiftingComponent, private juce::Timer
{
public:
    explicit BandedAudioLevelIndicators (MBandCompressorProcessor* compressor);
    ~BandedAudioLevelIndicators() override;

    void paint (juce::Graphics& g) override;
    void mouseDrag (const juce::MouseEvent& e) override;

private:
    void timerCallback() override
    {
        if (! isGraphPaintingOff())
            repaint();
    }

    MBandCompressorProcessor* processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandedAudioLevelIndicators)
};

/** The multiband compressor's editor: three knobs beside the threshold display. Message thread only; the
    processor outlives it. */
class MBandCompressorUI final : public ColorShiftingComponent
{
public:
    explicit MBandCompressorUI (MBandCompressorProcessor* compressor);
    ~MBandCompressorUI() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    BandedAudioLevelIndicators& getThresholdDisplay() noexcept { return thresholds; }
    BM_Slider& getKnob (int index) const { return *knobs[(size_t) index]; }

private:
    MBandCompressorProcessor* processor;
    BandedAudioLevelIndicators thresholds;
    std::array<std::unique_ptr<BM_Slider>, 3> knobs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MBandCompressorUI)
};

} // namespace tarnwick
