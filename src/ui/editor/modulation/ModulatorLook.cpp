#include "ModulatorLook.h"

#include "core/parameters/MidiParam.h"
#include "core/processor/InternalPlugin.h"

namespace tarnwick::modulatorLook
{

namespace
{
constexpr int nameLength = 10;
constexpr float historyStroke = 1.33f;
} // namespace

bool isActive (const AutoMod& modulator)
{
    return modulator.enabled.load() && modulator.modType.load() != AutoMod::plainType;
}

juce::String kindLabel (int modType)
{
    switch (modType)
    {
        case AutoMod::waveGeneratorType: return "LFO";
        case AutoMod::envelopeFollowerType: return "ENV";
        case AutoMod::envelopeType: return "ADSR";
        case AutoMod::sequencerType: return "SEQ";
        case AutoMod::metaType: return "META";
        default: return {};
    }
}

juce::String shortName (const MidiParam& parameter)
{
    // The parameter's own shortening ignores the length asked for.
    return parameter.getName (nameLength).substring (0, nameLength);
}

void paintHistory (juce::Graphics& g, const juce::Array<float>& history, int firstValue, juce::Rectangle<float> area,
                   juce::Colour colour)
{
    juce::Path line;
    bool started = false;

    for (int i = juce::jmax (0, firstValue); i < history.size(); ++i)
    {
        const juce::Point<float> point ((float) (i - firstValue), -history.getUnchecked (i));

        if (started)
            line.lineTo (point);
        else
            line.startNewSubPath (point);

        started = true;
    }

    if (! started)
        return;

    // Two lone points keep the scale at -1..1 however little the output moved.
    line.startNewSubPath (0.0f, 1.0f);
    line.startNewSubPath (0.0f, -1.0f);

    const auto bounds = line.getBounds();

    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f || area.isEmpty())
        return;

    line.applyTransform (juce::AffineTransform::fromTargetPoints (bounds.getTopLeft(), area.getTopLeft(),
                                                                  bounds.getTopRight(), area.getTopRight(),
                                                                  bounds.getBottomLeft(), area.getBottomLeft()));
    g.setColour (colour);
    g.strokePath (line, juce::PathStrokeType (historyStroke));
}

void followModulatorList (InternalPlugin& plugin, const TabList& tabs)
{
    for (int i = 0; i < plugin.getNumModulators(); ++i)
    {
        auto modulator = plugin.getModulator (i);

        if (modulator == nullptr)
            break;

        if (modulator->removed.load())
        {
            // A fixed part of an effect keeps its modulator; the request is dropped so that it is not made
            // again on every block.
            if (modulator->locked.load())
                modulator->removed = false;
            else
                plugin.setModulatorType (i, modulator->modType.load());
        }

        const int found = tabs.indexOf (modulator.get());

        if (found < 0)
            tabs.insert (i, modulator);
        else if (found != i)
            tabs.move (found, i);
    }

    while (tabs.size() > juce::jmax (0, plugin.getNumModulators()))
        tabs.removeLast();
}

} // namespace tarnwick::modulatorLook
