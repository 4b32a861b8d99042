/*
 * Edits three band compressors through knobs and a display of draggable threshold bars. The
 * display has no copy of the values: a drag writes to the processor's parameters, and the next
 * timed repaint reads them back, so changes made elsewhere show up as well. Painting and dragging
 * both pick the band with compressorOfRow, and the fixed 40 pixel row pitch ties bars, pointer
 * rows and knobs together.
 */
#include "ui/effects/MBandCompressorUI.h"

#include "core/shared/Theme.h"
#include "effects/filters/MBandCompressorProcessor.h"
#include "ui/style/BM_Slider.h"

namespace tarnwick
{

namespace
{
constexpr int rowHeight = 30;

/** Top to bottom: the Hi, Mid and Lo compressors. */
CompressorProcessor& compressorOfRow (MBandCompressorProcessor& processor, int row)
{
    // Any row other than 0 or 1 falls through to the low band, so callers must keep row within 0
    // to 2.
    return row == 0 ? processor.high : row == 1 ? processor.mid : processor.low;
}
} // namespace

juce::Component* MBandCompressorProcessor::createUI()
{
    // The caller takes ownership of the returned editor.
    auto* editor = new MBandCompressorUI (this);
    editor->setSize (400, 200);
    return editor;
}

//==================================================================================================
BandedAudioLevelIndicators::BandedAudioLevelIndicators (MBandCompressorProcessor* compressor) : processor (compressor)
{
    startTimer (50);
}

BandedAudioLevelIndicators::~BandedAudioLevelIndicators() = default;

void BandedAudioLevelIndicators::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const auto fill = findColour (theme::shade2ColourId);
    g.setGradientFill (juce::ColourGradient (fill, 0.0f, 0.0f, findColour (theme::backgroundColourId), w, 0.0f, false));
    g.fillAll();

    for (int row = 0; row < 3; ++row)
    {
        const auto& band = compressorOfRow (*processor, row);
        const float y = 5.0f + 40.0f * (float) row;
        // This is the bar's width, measured back from the right edge. A normalised threshold of
        // 0.25 in a display 200 wide gives 150, so the bar starts at 50.
        const float x = (1.0f - band.threshold.getNormalisedValue()) * w;
        const float ratio = band.ratio.getPlainValue();
        // A higher ratio ends the gradient sooner: in that example 0.5 ends it at 126. The extra
        // pixel keeps its two points apart at a ratio of 1.
        g.setGradientFill (juce::ColourGradient (fill, w - x, 0.0f, findColour (theme::graphBackgroundColourId),
                                                 w + 1.0f - ratio * x, 0.0f, false));
        g.fillRect (w - x, y, x, (float) rowHeight);
        g.setColour (fill);
        g.drawRect (w - x, y, x + 1.0f, (float) rowHeight, 1.0f);
    }

    g.setColour (findColour (theme::textColourId));
    g.drawRect (0.0f, 0.0f, w, (float) getHeight() - 1.0f, 1.0f);
}

void BandedAudioLevelIndicators::mouseDrag (const juce::MouseEvent& e)
{
    const int third = getHeight() / 3;

    // Negative heights must go before the cast below, which would round -0.5 to row 0.
    if (third <= 0 || getWidth() <= 0 || e.position.y < 0.0f)
        return;

    const int row = (int) (e.position.y / (float) third);

    // At a height of 120 each row is 40 high, so 120 and beyond gives row 3 and is ignored.
    if (row > 2)
        return;

    // The row is found anew on each event, so a drag that crosses into another row goes on with
    // that band.
    compressorOfRow (*processor, row)
        .threshold.setNormalisedValue (juce::jlimit (0.0f, 1.0f, e.position.x / (float) getWidth()), true, 0.0);
}

//==================================================================================================
MBandCompressorUI::MBandCompressorUI (MBandCompressorProcessor* compressor)
    : processor (compressor),
      thresholds (compressor),
      knobs { std::make_unique<BM_Slider> (compressor->getParam (1)),
              std::make_unique<BM_Slider> (compressor->getParam (2)),
              std::make_unique<BM_Slider> (compressor->getParam (4)) }
{
    addAndMakeVisible (thresholds);

    for (auto& knob : knobs)
        addAndMakeVisible (*knob);
}

MBandCompressorUI::~MBandCompressorUI() = default;

void MBandCompressorUI::resized()
{
    for (int i = 0; i < 3; ++i)
        knobs[(size_t) i]->setBounds (10, 20 + 40 * i, 35, 35);

    thresholds.setBounds (50, 20, getWidth() - 140, 120);
}

void MBandCompressorUI::paint (juce::Graphics& g)
{
    g.fillAll (findColour (theme::backgroundColourId));
    g.setColour (findColour (theme::textColourId));
    g.setFont (juce::FontOptions (12.0f).withStyle ("Italic"));
    g.drawText ("slope", getWidth() - 100, 10, 70, 17, juce::Justification::centred, false);
    g.drawText ("thres", getWidth() - 70, 10, 70, 17, juce::Justification::centred, false);
}

} // namespace tarnwick
