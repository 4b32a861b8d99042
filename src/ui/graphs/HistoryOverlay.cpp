#include "ui/graphs/HistoryOverlay.h"

#include "core/shared/Theme.h"

namespace tarnwick
{

HistoryZoomButton::HistoryZoomButton (std::atomic<float>& historyRate, float ratePerPixel)
    : rate (historyRate), perPixel (ratePerPixel)
{}

void HistoryZoomButton::mouseDown (const juce::MouseEvent&)
{
    rateAtStart = rate.load();
}

void HistoryZoomButton::mouseDrag (const juce::MouseEvent& e)
{
    const auto distance = e.getOffsetFromDragStart().toFloat();
    rate = juce::jlimit (20.0f, 2000.0f, rateAtStart + perPixel * (distance.x - distance.y));
    repaint();
}

void HistoryZoomButton::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float a = w * 0.25f + w * 0.23f * (rate.load() - 100.0f) / 2000.0f;
    const auto square = juce::Rectangle<float> (2.0f * a, 2.0f * a).withCentre (getLocalBounds().toFloat().getCentre());
    juce::DrawablePath icon;
    icon.setPath (theme::getIconPath (theme::IconId::zoomIn));
    icon.setFill (findColour (theme::textColourId));
    icon.drawWithin (g, square, juce::RectanglePlacement::stretchToFit, 1.0f);
}

void paintSeparatorGrip (juce::Graphics& g, float width, float s, juce::Colour background)
{
    g.setColour (background);
    g.drawLine (0.0f, s, width, s, 6.0f);
    g.setColour (juce::Colours::lightblue.withAlpha (0.7f));

    for (auto [x1, y1, x2, y2] : { std::array { 2.0f, s - 2.0f, 10.0f, s - 3.0f },
                                   { 2.0f, s + 2.0f, 10.0f, s + 3.0f },
                                   { 2.0f, s, 18.0f, s },
                                   { 10.0f, s - 3.0f, 18.0f, s - 2.0f },
                                   { 10.0f, s + 3.0f, 18.0f, s + 2.0f } })
        g.drawLine (x1, y1, x2, y2, 1.0f);
}

void paintHistoryReadout (juce::Graphics& g, juce::Component& graph, const juce::String& label, float value, float x,
                          float y, juce::Colour dotColour)
{
    const juce::Rectangle<float> box (x + 3.0f, y, 80.0f, 20.0f);
    g.setColour (graph.findColour (theme::backgroundColourId).withAlpha (0.6f));
    g.fillRoundedRectangle (box, 6.0f);
    g.setColour (dotColour.withMultipliedBrightness (1.2f));
    g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre ({ x, y }));
    g.setFont (juce::FontOptions (12.0f));
    g.drawText (label + juce::String (value, 1) + " dB", box, juce::Justification::centred);
}

} // namespace tarnwick
