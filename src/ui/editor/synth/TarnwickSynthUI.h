#pragma once

#include "ui/editor/synth/ADSR_GenGraph.h"
#include "ui/editor/synth/EffectsRack.h"
#include "ui/editor/synth/MidiModSelectUI.h"
#include "ui/editor/synth/SynthPerformanceWidgets.h"
#include "ui/editor/synth/SynthVoiceEditor.h"
#include "ui/editor/synth/XYSynthPad.h"
#include "ui/graphs/FFTGraphView.h"
#include "ui/graphs/FilterGraph.h"
#include "ui/style/AudioLevelIndicator.h"
#include "ui/style/BM_MidiKeyboardComponent.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tarnwick
{

class MySharedData;
class TarnwickSynthAP;

/** The synth's own editor content: oscillators, envelopes, filter graph with the output spectrum, modulation
    editor or preset search, effects rack, XY player, MIDI modulation routing, output scope and meter, wheels
    and keyboard, on one surface of 1078 x 715.

    It reads the processor when it opens and on each of its change messages; only the user's actions write.
    Message thread only.
*/
class TarnwickSynthUI final : public ColorShiftingComponent,
                              public juce::DragAndDropTarget,
                              public juce::Button::Listener,
                              public juce::ChangeListener,
                              public juce::Timer
{
public:
    static constexpr int defaultWidth = 1078, defaultHeight = 715;

    explicit TarnwickSynthUI (TarnwickSynthAP* synth);
    ~TarnwickSynthUI() override;

    /** Brings every control that mirrors the processor up to date, then lays out again. */
    void refreshFromProcessor();

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override {}

    /** The slider of a processor parameter, or null for an index the processor does not have. */
    BM_Slider* sliderFor (int index) const;
    bool isBrowsing() const;

    TarnwickSynthAP* processor;
    std::shared_ptr<MySharedData> shared;
    juce::OwnedArray<BM_Slider> paramSliders;
    std::unique_ptr<SynthOscScope> scope;
    std::unique_ptr<juce::Component> searchPanel;
    juce::TextButton polyButton { "Poly" };
    FilterGraph filterGraph;
    FFTGraphView outputSpectrum;
    XYSynthPad pad;
    std::unique_ptr<BM_MidiKeyboardComponent> keyboard;
    std::unique_ptr<juce::Component> modulationEditor;
    std::unique_ptr<SynthVoiceEditor> oscillatorPanel;
    std::array<OscButton, 3> oscButtons { OscButton ("1"), OscButton ("2"), OscButton ("3") };
    std::unique_ptr<PitchWheel> pitchWheel;
    std::unique_ptr<ModWheel> modWheel;
    std::unique_ptr<EffectsRack> effectsRack;
    std::unique_ptr<MPE_NoteDisplay> noteDisplay;
    std::unique_ptr<Add_Synth_ADSR_UI> ampEnvelope, filterEnvelope;
    std::unique_ptr<AudioLevelIndicator> levelMeter;
    MidiModSelectUI midiMods;
    juce::TextButton waveButton { "Wave" }, filtersButton { "Filters" };
    bool drawsBrowseBackdrop = true;
    std::unique_ptr<juce::TextButton> browseButton, playButton;

private:
    void setUpFilterGraph();
    void setUpSliders();
    void chooseFilter();
    void layOutEnvelopes (float w, float h);
    void layOutCentre (float w, float h);
    void layOutBottom (float w, float h);
    void paintGroup (juce::Graphics& g, const juce::String& title, int left, int right, int top);
    void setSliderBounds (int index, juce::Rectangle<float> bounds);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickSynthUI)
};

} // namespace tarnwick
