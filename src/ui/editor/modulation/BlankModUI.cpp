/*
 * Offers the kinds a blank slot can become and records the choice in the slot itself. A click only
 * sets the wanted type and raises the slot's removed flag; nothing is built or replaced here. The
 * tiles come from one table, which pairs each caption and icon with the type requested.
 */
#include "BlankModUI.h"

#include "core/shared/Theme.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{

namespace
{
constexpr int tileSize = 70;
constexpr int columns = 3;

struct Kind
{
    const char* text;
    theme::IconId icon;
    int modType;
};

constexpr Kind kinds[] {
    { "meta", theme::IconId::powerOn, AutoMod::metaType },
    { "adsr", theme::IconId::adsr, AutoMod::envelopeType },
    { "lfo", theme::IconId::lfo, AutoMod::waveGeneratorType },
    { "env fol", theme::IconId::envelopeFollower, AutoMod::envelopeFollowerType },
    { "Seq", theme::IconId::stepSequencer, AutoMod::sequencerType },
};
} // namespace

juce::Component* AutoMod::createUI()
{
    // The caller must take ownership of the returned editor, which holds its own pointer to this
    // slot.
    return new BlankModUI (this);
}

BlankModUI::AutoTypeSelect::AutoTypeSelect (const juce::String& caption, int iconNumber, int modTypeToRequest)
    : juce::TextButton (caption), requestedType (modTypeToRequest)
{
    icon.setPath (theme::getIconPath ((theme::IconId) iconNumber));
    icon.setFill (juce::Colours::lightgrey);
}

void BlankModUI::AutoTypeSelect::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = getWidth();
    const int h = getHeight();

    g.setColour (findColour (StyleSheet::shade1ColourId));
    g.fillRect (2, 2, juce::jmax (0, w - 4), juce::jmax (0, h - 4));

    g.setColour (findColour (StyleSheet::textColourId));
    g.drawText (getButtonText(), 0, 0, w, h / 3, juce::Justification::centred, true);

    const int top = juce::jmin (h, h / 3);
    // Below the caption's third, the well is inset by 6 px: a 70 px tile gives top = 23 and a well
    // of 58 x 35 at (6, 29). The clamps keep tiny tiles from producing negative sizes.
    const juce::Rectangle<float> well (6.0f, (float) top + 6.0f, (float) juce::jmax (0, w - 12),
                                       (float) juce::jmax (0, h - top - 12));
    g.setColour (juce::Colour (0xff555555));
    g.fillRect (well);

    // Scaled down to fit the well, never up.
    const auto iconBounds = icon.getDrawableBounds();

    if (! iconBounds.isEmpty() && ! well.isEmpty())
    {
        // The tightest of the three limits wins, so the proportions hold: a 100 x 50 icon in a 58
        // x 35 well gets 0.58 and becomes 58 x 29. The emptiness test above rules out dividing by
        // zero.
        const float scale =
            juce::jmin (1.0f, well.getWidth() / iconBounds.getWidth(), well.getHeight() / iconBounds.getHeight());
        const auto placed =
            iconBounds.withSizeKeepingCentre (iconBounds.getWidth() * scale, iconBounds.getHeight() * scale)
                .withCentre (well.getCentre());
        icon.drawWithin (g, placed, juce::RectanglePlacement::centred, 1.0f);
    }

    if (isMouseOver)
    {
        g.setColour (findColour (StyleSheet::highlightColourId));
        g.drawRect (getLocalBounds(), 1);
    }
}

BlankModUI::BlankModUI (AutoMod::Ptr slot) : modulator (std::move (slot))
{
    for (const auto& kind : kinds)
    {
        auto* tile = tiles.add (new AutoTypeSelect (kind.text, (int) kind.icon, kind.modType));
        addAndMakeVisible (tile);

        tile->onClick = [this, type = kind.modType]
        {
            // The same kind again still asks for the slot to be rebuilt.
            if (modulator->modType.load() != type)
                modulator->modType = type;

            // Raised after the type is stored, so that whoever acts on the flag finds the chosen
            // kind in place.
            modulator->removed = true;
        };
    }
}

BlankModUI::~BlankModUI() = default;

void BlankModUI::resized()
{
    // Centres three columns: at width 400, left is 95, and the fifth tile (k = 4) lands in column
    // 1, row 1, at (165, 80).
    const int left = getWidth() / 2 - tileSize * columns / 2;

    for (int k = 0; k < tiles.size(); ++k)
        tiles[k]->setBounds (k % columns * tileSize + left, k / columns * tileSize + 10, tileSize, tileSize);
}

} // namespace tarnwick
