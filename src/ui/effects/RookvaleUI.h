#pragma once

#include "core/parameters/MidiLearner.h"
#include "ui/effects/EffectKnobs.h"
#include "ui/style/AudioLevelIndicator.h"
#include "ui/style/ImageBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarnwick
{

class MySharedData;
class RookvaleProcessor;

/** The impulse-response reverb's editor: a picture of the space behind two toggles, one for the knobs and
    the output meter, one for the browser of responses with a button to load one's own file. Administrators
    can add a picture to a response and, while debugging, see the member compressor and equaliser.
    Message thread; the picture's look-up blocks it for one web request. */
class RookvaleUI : public ColorShiftingComponent, private juce::ChangeListener
{
public:
    /** The processor's knobs in a column: three bars, then squares; the output is the meter's fader. */
    class ParamPanel : public ColorShiftingComponent
    {
    public:
        explicit ParamPanel (RookvaleProcessor* processor);
        void resized() override;
        void paint (juce::Graphics& g) override;
        EffectKnobs& getKnobs() noexcept { return knobs; }

    private:
        void paintPanel (juce::Graphics& g, juce::Colour colour);
        EffectKnobs knobs;
    };

    /** Covers the editor while the processor reports feedback; a click clears the report. */
    class FeedbackAlert : public juce::Component, private juce::Timer
    {
    public:
        explicit FeedbackAlert (RookvaleProcessor* processor);
        ~FeedbackAlert() override;
        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent&) override;

        /** Called when the alert shows (true) or hides (false). */
        std::function<void (bool)> onShown;

    private:
        void timerCallback() override;
        void show (bool shouldShow);
        RookvaleProcessor* processor;
    };

    explicit RookvaleUI (RookvaleProcessor* processor);
    ~RookvaleUI() override;

    /** Takes a chosen impulse response. Only a file that the reverb accepts changes the preset. */
    void onImpulseResponsePicked (const juce::File& file);
    /** Takes a chosen picture of the space, and sends it to the service for a response of its own. */
    void onImagePicked (const juce::File& file);
    /** Shows the picture of the loaded response: the service's, or one in the media folder. */
    void refreshPicture();
    /** The user preset file of that name below this effect's preset folder; empty when there is none. */
    juce::File findPresetFile (const juce::String& name) const;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    ImageBox& getPicture() noexcept { return picture; }
    ParamPanel& getPanel() noexcept { return panel; }
    juce::DrawableButton& getControlsButton() noexcept { return controlsButton; }
    juce::DrawableButton& getBrowserButton() noexcept { return browserButton; }
    juce::DrawableButton& getLoadButton() noexcept { return loadButton; }
    AudioLevelIndicator& getMeter() noexcept { return meter; }
    FeedbackAlert& getFeedbackAlert() noexcept { return feedbackAlert; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { refreshPicture(); }
    void chooseFile (const juce::String& patterns, bool foldersToo, std::function<void (const juce::File&)> then);
    void showPictureFile (const juce::File& file);

    RookvaleProcessor* processor;
    std::shared_ptr<MySharedData> sharedData;
    juce::DrawableButton loadButton { "load", juce::DrawableButton::ImageFitted },
        imageButton { "art", juce::DrawableButton::ImageFitted };
    AudioLevelIndicator meter;
    juce::DrawableButton controlsButton { "controls", juce::DrawableButton::ImageFitted },
        browserButton { "controls", juce::DrawableButton::ImageFitted };
    ImageBox picture;
    std::unique_ptr<juce::Component> browser, compressorCurve, equaliserEditor;
    FeedbackAlert feedbackAlert;
    ParamPanel panel;
    MidiGlowEffect meterGlow; // on the meter while feedback is reported
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RookvaleUI)
};

} // namespace tarnwick
