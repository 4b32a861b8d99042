// Renders the parameter widgets in their states onto one sheet, at scales 1 and 2, on a saturated and a pale
// light base colour and a dark one.
// Set TARNWICK_WIDGET_SHEET to a folder to have the sheets written there as PNG files for viewing.

#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/ColorShiftingComponent.h"
#include "ui/style/ParameterEditor.h"
#include "ui/style/StyleSheet.h"
#include "ui/style/WidgetTestRig.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace
{

/** A panel that draws its background and captions, as editors do. */
struct SheetPanel final : ColorShiftingComponent
{
    void paint (juce::Graphics& g) override
    {
        // Colours are looked up at paint time, not stored, so the panel follows whatever base
        // colour its look-and-feel has by then.
        g.fillAll (findColour (theme::backgroundColourId));
        g.setColour (findColour (theme::textColourId));
        g.setFont (juce::Font (juce::FontOptions (11.0f)));

        // The captions belong to the panel and not to the widgets, so they are painted beneath the
        // children and outside their bounds. Text too long for its area ends in an ellipsis.
        for (const auto& [area, text] : captions)
            g.drawText (text, area, juce::Justification::centredTop, true);
    }

    std::vector<std::pair<juce::Rectangle<int>, juce::String>> captions;
};

// One panel of widgets with the style and the parameters they draw from. Widgets are added through
// param() and slider(), then render() may be called as often as needed. The sheet must outlive the
// references both helpers return.
struct Sheet
{
    explicit Sheet (juce::Colour base)
    {
        style.setBaseColour (base);
        panel.setLookAndFeel (&style);
        panel.setBounds (0, 0, 780, 720);
    }

    ~Sheet()
    {
        // The widgets were made with new and a JUCE parent does not delete its children, so they
        // go here, while the parameters and the style they use still exist. A child added to the
        // panel by any other route must be heap-allocated too.
        panel.deleteAllChildren();
        panel.setLookAndFeel (nullptr);
    }

    // Gives the processor a new parameter and returns it for further set-up. Just the two ends of
    // the range go to setRange, so a skew is set on the returned parameter, as for "Cutoff".
    MidiParam& param (const juce::String& name, juce::NormalisableRange<float> range = { 0.0f, 1.0f })
    {
        auto& p = processor.add (new MidiParam (name, range));
        p.setRange (range.start, range.end);
        return p;
    }

    // Adds a slider and a caption for it; p may be null, which gives the unlinked widget. The
    // slider is deleted by ~Sheet.
    BM_Slider& slider (MidiParam* p, juce::Rectangle<int> bounds, const juce::String& caption)
    {
        auto* s = new BM_Slider (p);
        panel.addAndMakeVisible (s);
        s->setBounds (bounds);
        // The caption area starts 2 pixels below the slider and sticks out 20 on either side: a
        // slider at { 20, 20, 60, 70 } gets its caption in { 0, 92, 100, 14 }.
        panel.captions.push_back (
            { juce::Rectangle<int> (bounds.getX() - 20, bounds.getBottom() + 2, bounds.getWidth() + 40, 14), caption });
        return *s;
    }

    juce::Image render (float scale)
    {
        // The image grows with the scale, 1560 by 1440 at scale 2, and the transform below makes
        // the widgets draw at that size instead of being enlarged afterwards.
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) panel.getWidth() * scale),
                           juce::roundToInt ((float) panel.getHeight() * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));

        // Twice: the first paint lets each child take its shifted colours from the painted parent.
        panel.paintEntireComponent (g, false);
        panel.paintEntireComponent (g, false);
        return image;
    }

    // Members are destroyed in reverse order, so the panel goes before the processor and the
    // style. Keep it last.
    StyleSheet style;
    ParameterTestProcessor processor;
    SheetPanel panel;
};

// Puts one widget per state on the sheet. Bounds are in unscaled panel pixels, within 780 by 720.
void fillSheet (Sheet& s)
{
    auto& cutoff = s.param ("Cutoff", { 20.0f, 20000.0f });
    cutoff.setSkewForCentre (1000.0f);
    cutoff.setUnits ("Hz");
    cutoff.setPlainValue (1500.0f);
    s.slider (&cutoff, { 20, 20, 60, 70 }, "knob");

    auto& zero = s.param ("Drive");
    s.slider (&zero, { 100, 20, 60, 70 }, "at zero");

    auto& modulated = s.param ("Depth");
    modulated.setNormalisedValue (0.35f, true, 0.0);
    modulated.getValueObject()->setModScalar (0, 0.5f);
    modulated.getValueObject()->setModulationOffset (0.3f);
    modulated.getValueObject()->modulationColour = juce::Colours::deepskyblue;
    s.slider (&modulated, { 180, 20, 60, 70 }, "modulated");

    auto& narrowed = s.param ("Range");
    narrowed.getValueObject()->setCurrentRange (0.2f, 0.6f);
    // 0.5 lies inside the narrowed range of 0.2 to 0.6, so the value does not sit on either limit.
    narrowed.setNormalisedValue (0.5f, true, 0.0);
    s.slider (&narrowed, { 260, 20, 60, 70 }, "narrowed");

    auto& learning = s.param ("Learn");
    learning.setNormalisedValue (0.6f, true, 0.0);
    learning.startLearning();
    s.slider (&learning, { 340, 20, 60, 70 }, "learning");

    auto& coloured = s.param ("Colour");
    coloured.setColour (juce::Colour (0xffc04020));
    coloured.setNormalisedValue (0.8f, true, 0.0);
    s.slider (&coloured, { 420, 20, 60, 70 }, "coloured");

    auto& disabled = s.param ("Off");
    disabled.setNormalisedValue (0.5f, true, 0.0);
    disabled.setActive (false);
    s.slider (&disabled, { 500, 20, 60, 70 }, "disabled");

    auto& big = s.param ("Master", { -80.0f, 6.0f });
    big.setUnits ("dB");
    big.setPlainValue (-6.0f);
    s.slider (&big, { 560, 190, 110, 120 }, "large");

    auto& small = s.param ("Fine");
    small.setNormalisedValue (0.4f, true, 0.0);
    s.slider (&small, { 30, 130, 24, 24 }, "small");

    auto& shown = s.param ("Time", { 0.0f, 5000.0f });
    shown.setUnits ("ms");
    shown.setPlainValue (2500.0f);
    auto& showing = s.slider (&shown, { 100, 120, 60, 70 }, "value shown");
    // The value has to stay up until render() has painted it at both scales, hence the large
    // argument.
    showing.getNameLabel().showValueFor (100000);

    auto& beats = s.param ("Sync", { 0.0f, 4.0f });
    beats.setModeRange (ParameterValueObject::beatQuantisedMode, { 0.0f, 4.0f }, 0, 1);
    beats.setBeatQuantisation (ParameterValueObject::beatCommon);
    // 0.375 is 3/8, so the label has a true fraction to show.
    beats.setPlainValue (0.375f);
    auto& beatKnob = s.slider (&beats, { 180, 120, 60, 70 }, "bar fraction");
    beatKnob.getNameLabel().showValueFor (100000);

    auto& bar = s.param ("Mix");
    bar.setNormalisedValue (0.65f, true, 0.0);
    // No style is set for the bars; what differs from the knobs is the shape of the bounds, 200 by
    // 16 here against 60 by 70.
    s.slider (&bar, { 280, 140, 200, 16 }, "bar");

    auto& modBar = s.param ("Pan");
    modBar.setNormalisedValue (0.3f, true, 0.0);
    modBar.getValueObject()->setModulationOffset (0.25f);
    modBar.getValueObject()->modulationColour = juce::Colours::orange;
    s.slider (&modBar, { 500, 140, 200, 16 }, "modulated bar");

    auto& tall = s.param ("Level");
    tall.setNormalisedValue (0.7f, true, 0.0);
    s.slider (&tall, { 40, 220, 16, 120 }, "tall bar");

    auto& fader = s.param ("Gain");
    fader.setNormalisedValue (0.6f, true, 0.0);
    // A negative offset, so that modulation below the value is drawn too; "Depth" and "Pan" have
    // positive ones.
    fader.getValueObject()->setModulationOffset (-0.2f);
    auto& faderSlider = s.slider (&fader, { 100, 210, 40, 140 }, "fader");
    faderSlider.style = juce::Slider::LinearVertical;
    // slider() has already set the bounds, and assigning the style lays nothing out again, so the
    // layout is redone by hand. The flat fader below needs the same.
    faderSlider.resized();

    auto& wideFader = s.param ("Balance");
    wideFader.setNormalisedValue (0.3f, true, 0.0);
    auto& wide = s.slider (&wideFader, { 170, 240, 120, 22 }, "flat fader");
    wide.style = juce::Slider::LinearVertical;
    wide.resized();

    // The same toggle twice: off at x 320, named "Bypass", and on at x 380, named "Power".
    for (auto [x, on] : { std::pair { 320, false }, std::pair { 380, true } })
    {
        auto& toggle = s.param (on ? "Power" : "Bypass");
        toggle.setIntegerValues (true);
        toggle.setIcon ((int) theme::IconId::powerOff);
        toggle.setSecondIcon ((int) theme::IconId::powerOn);
        toggle.setColour (juce::Colours::gold);
        toggle.setNormalisedValue (on ? 1.0f : 0.0f, true, 0.0);
        s.slider (&toggle, { x, 220, 40, 40 }, on ? "toggle on" : "toggle off");
    }

    s.slider (nullptr, { 450, 220, 60, 70 }, "unlinked");

    auto& mapped = s.param ("Filter");
    for (int cc : { 7, 74 })
        mapped.addMapping (
            MidiMapEntry (juce::MidiMessage::controllerEvent (1, cc, 10), static_cast<juce::MidiInput*> (nullptr)));
    // Of the two mappings just the one for controller 74 is made fine, so the editor has both
    // kinds to draw.
    mapped.setMappingFine (juce::MidiMessage::controllerEvent (1, 74, 10), true);

    auto shared = getSharedData();
    // Records controllers 70 to 75 with the values 0, 20, 40, 60, 80 and 100, all within the MIDI
    // limit of 127.
    for (int i = 0; i < 6; ++i)
        shared->recordRecentMidi (juce::MidiMessage::controllerEvent (1, 70 + i, 20 * i));

    // The panel's destructor path deletes the editor along with the sliders. Its bounds end at y
    // 720, the very bottom of the panel, so a taller editor needs a taller panel.
    auto* editor = new ParameterEditor (&mapped);
    s.panel.addAndMakeVisible (editor);
    editor->setBounds (340, 320, 420, 400);
    // Controller 73 is among the six recorded above, though there it has the value 60 and not 1.
    editor->getMonitor().selectedMessage = juce::MidiMessage::controllerEvent (1, 73, 1);
}

/** Counts the pixels that differ visibly from the background colour. */
int inkedPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    int inked = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Only brightness is compared, so another hue of equal brightness does not count.
            // Against a background of brightness 0.50, a pixel of 0.55 is ignored and one of 0.60
            // counts.
            inked += std::abs (p.getBrightness() - background.getBrightness()) > 0.08f ? 1 : 0;
        }

    return inked;
}

} // namespace

TEST (WidgetSheet, EveryParameterWidgetDrawsSomethingAtBothScalesOnDarkAndLightBases)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    // Null when the variable is unset; the checks run either way and just the writing is skipped.
    const auto* folder = std::getenv ("TARNWICK_WIDGET_SHEET");

    for (auto [base, name] :
         { std::pair { juce::Colour (0xff3366cc), "blue" }, std::pair { juce::Colour (0xff7a3d2a), "rust" },
           std::pair { juce::Colour (0xfff2ecdf), "paper" } })
    {
        Sheet sheet (base);
        fillSheet (sheet);

        for (float scale : { 1.0f, 2.0f })
        {
            const auto image = sheet.render (scale);
            // Asked of the panel rather than taken from the base colour, because this is the
            // colour its paint() fills with.
            const auto background = sheet.panel.findColour (theme::backgroundColourId);

            for (auto* child : sheet.panel.getChildren())
            {
                const auto area = (child->getBounds().toFloat() * scale).toNearestInt();
                // More than one pixel in 40 must be inked. A knob of 60 by 70 needs over 105 of
                // its 4200 pixels at scale 1, and over 420 of 16800 at scale 2. Captions lie below
                // the bounds and do not help a blank widget pass.
                EXPECT_GT (inkedPixels (image, area, background), area.getWidth() * area.getHeight() / 40)
                    << name << " x" << scale << " " << child->getName() << " at " << child->getBounds().toString();
            }

            if (folder != nullptr)
            {
                const auto file = juce::File (folder).getChildFile (juce::String ("parameters-") + name + "-x"
                                                                    + juce::String ((int) scale) + ".png");
                // A JUCE file stream opens an existing file at its end, so without this a second
                // run would append its PNG to the old one.
                file.deleteFile();
                juce::FileOutputStream out (file);
                juce::PNGImageFormat().writeImageToStream (image, out);
            }
        }
    }
}
