#pragma once

#include "ui/style/WaveformComboBox.h"
#include "ui/style/XY_Graph.h"

#include <memory>

namespace tarnwick
{

class WaveGenerator;

/** The moving trace of one wave generator, centred on its current phase: each pixel covers 100 samples of its
    output, the part already played drawn in the palette's highlight and the part to come dark. The drawn
    amplitude follows the Y parameter when the owner links one. A small "wave" picker, shown while the mouse is
    over the graph, reads and sets the generator's wave type.

    The graph has no plug-in; whoever makes it links X and Y (an LFO's graph links "Freq" and "Amp", so a drag
    changes rate and depth). It keeps its generator alive. Message thread only; it reads the generator's phase
    and increment as plain values that the audio thread writes, where a torn value only affects one frame.
*/
class WaveGeneratorGraph final : public XY_Graph, private juce::ChangeListener
{
public:
    explicit WaveGeneratorGraph (std::shared_ptr<WaveGenerator> generatorToShow);
    ~WaveGeneratorGraph() override;

    /** Brings the picker up to date with the generator's wave type; owners call it after linking the graph. */
    void refreshWaveType();

    WaveformComboBox& getWaveSelector() noexcept { return waveSelector; }
    WaveGenerator* getGenerator() const noexcept { return generator.get(); }
    const juce::Image& getRenderedImage() const noexcept { return image; }

    /** The trace's points, one per pixel of the last width, in curve units (x = pixel, y = -value). */
    juce::Path makeTrace() const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void resized() override;
    void renderGraph() override;

    static constexpr int samplesPerPixel = 100;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    std::shared_ptr<WaveGenerator> generator;
    WaveformComboBox waveSelector { "wave" };
    int numPoints = 0; // the width at the last resize

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveGeneratorGraph)
};

} // namespace tarnwick
