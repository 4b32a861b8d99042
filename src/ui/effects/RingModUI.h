#pragma once

#include "ui/effects/EffectKnobs.h"
#include "ui/style/XY_Graph.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tarnwick
{

class RingModProcessor;

/** The ring modulator's editor: a large animated scope of the output, on which dragging sets the carrier's
    frequency (across) and the mix (up), the carrier's wave and shape knobs, and a switch with three knobs for
    each of the flanger, chorus and filter sections. Small, it shows only the scope. Message thread. */
class RingModUI : public ColorShiftingComponent, private juce::ChangeListener
{
public:
    /** The output as a trace that circles the centre, while older traces fade, turn and grow. */
    class CircleScope : public XY_Graph
    {
    public:
        explicit CircleScope (RingModProcessor* processor);
        void renderGraph() override;

        /** Samples taken from the queue at the last frame. */
        int getLastBatchSize() const noexcept { return lastBatch; }
        float getFade() const noexcept { return fade; }
        const juce::Image& getPicture() const noexcept { return image; }

    private:
        void drift (float x, float y);

        RingModProcessor* processor;
        juce::Array<float> samples;
        float angle = 0.0f;
        juce::Point<float> lastPoint;
        juce::Colour traceColour { 0xff00008b };
        juce::AffineTransform feedback;
        juce::Image lastFrame; // the faded picture, drawn back turned and grown; kept to spare an image a frame
        float hueDrift = 0.0f, saturation = 0.3f, rotation = 0.03f, fade = 0.75f, zoom = 0.03f, angleStep = 0.2f;
        int lastBatch = 0;
    };

    explicit RingModUI (RingModProcessor* processor);
    ~RingModUI() override;

    void resized() override;
    void refreshFromProcessor();

    CircleScope& getScope() noexcept { return scope; }
    juce::TextButton& getSectionButton (int section) noexcept { return *sections[(size_t) section].button; }
    EffectKnobs& getKnobs() noexcept { return knobs; }

private:
    struct Section
    {
        juce::TextButton* button;
        int enableIndex;
        std::array<int, 3> knobIndices;
    };

    void changeListenerCallback (juce::ChangeBroadcaster*) override { refreshFromProcessor(); }
    void sectionClicked (const Section& section);

    RingModProcessor* processor;
    std::unique_ptr<juce::Component> waveGraph;
    CircleScope scope;
    juce::TextButton flangerButton { "Flanger" }, chorusButton { "Chorus" }, filterButton { "Filter" };
    EffectKnobs knobs;
    std::array<Section, 3> sections;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RingModUI)
};

} // namespace tarnwick
