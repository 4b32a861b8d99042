#pragma once

#include "ui/style/ColorShiftingComponent.h"
#include "ui/style/SyncRepaintComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tarnwick
{

class ADSRMod;
class BM_Slider;
class TarnwickSynthAP;

/** The curve of one envelope, drawn from its parameters, with a marker that follows the running stage.
    Dragging a segment up or down bends its slope, or moves the sustain level.

    Without an envelope it draws its background only and ignores the mouse. Message thread; the envelope's
    stage, time and level come from the audio thread and are read without locks, for display only.
*/
class ADSR_GenGraph : public SyncRepaintComponent, public juce::ChangeListener
{
public:
    enum Segment
    {
        noSegment = 0,
        attackSegment = 1,
        decaySegment = 2,
        sustainSegment = 3,
        releaseSegment = 4
    };

    explicit ADSR_GenGraph (ADSRMod* envelopeToShow);
    ~ADSR_GenGraph() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { repaint(); }

    bool hasNewPicture() override { return pictureOf (envelope) != painted; }

    int getHoveredSegment() const noexcept { return hovered; }
    ADSRMod* getEnvelope() const noexcept { return envelope; }

protected:
    /** Points the graph at another envelope without listening to it. */
    void showEnvelope (ADSRMod* e) noexcept { envelope = e; }

    /** Everything of an envelope that the graph draws: two paints of equal pictures draw the same. */
    struct Picture
    {
        const ADSRMod* envelope = nullptr;
        int width = 0, height = 0;
        float attackMs = 0.0f, decayMs = 0.0f, releaseMs = 0.0f;
        bool decayOn = false;
        float sustain = 0.0f, attackSlope = 0.0f, decaySlope = 0.0f, releaseSlope = 0.0f;
        int stage = 0;
        float markerMs = 0.0f, markerLevel = 0.0f; // only while the marker runs along a segment
        int hovered = noSegment;
        bool mouseOver = false;
        bool operator== (const Picture&) const = default;
    };

    Picture pictureOf (const ADSRMod* e) const;

    Picture painted; // what the last paint drew

private:
    /** Works out the segment widths; false when the envelope has no length at all. */
    bool updateFractions();
    void paintMarker (juce::Graphics& g, const juce::Path& curve, const std::array<float, 4>& ends);
    void paintHover (juce::Graphics& g);

    ADSRMod* envelope;
    float attack = 0.0f, decay = 0.0f, sustain = 0.0f, release = 0.0f; // fractions of the width
    float startAttackSlope = 0.0f, startDecaySlope = 0.0f, startSustain = 0.0f, startReleaseSlope = 0.0f;
    int hovered = noSegment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ADSR_GenGraph)
};

/** An envelope graph above its Attack, Decay, Sustain and Release sliders. Message thread. */
class ADSR_ControlUI : public ColorShiftingComponent, public juce::ChangeListener
{
public:
    explicit ADSR_ControlUI (ADSRMod* envelopeToEdit);
    ~ADSR_ControlUI() override;

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    ADSR_GenGraph& getGraph() noexcept { return graph; }
    BM_Slider& getSlider (int index) const { return *sliders[(size_t) index]; }

private:
    ADSRMod* envelope;
    ADSR_GenGraph graph;
    std::array<std::unique_ptr<BM_Slider>, 4> sliders;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ADSR_ControlUI)
};

/** The synth editor's envelope graph: shows the amplitude (kind 0) or filter (kind 1) envelope of the voice
    on display, and copies each edit to the synth's own parameters, which pass it on to every voice. */
class Add_Synth_ADSR_UI final : public ADSR_GenGraph
{
public:
    enum Kind
    {
        amplitudeEnvelope = 0,
        filterEnvelope = 1
    };

    Add_Synth_ADSR_UI (TarnwickSynthAP* synth, int kind);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    bool hasNewPicture() override { return pictureOf (voiceEnvelope()) != painted; }

private:
    /** The envelope of the display voice, or voice 0; null without voices. */
    ADSRMod* voiceEnvelope() const;

    TarnwickSynthAP* processor;
    int kind;
};

} // namespace tarnwick
