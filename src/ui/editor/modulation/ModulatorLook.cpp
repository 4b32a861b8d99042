/*
 * Shared pieces for views that show modulators: short labels, the stroked output history and the
 * upkeep of a row of tabs. followModulatorList brings a view's tabs into the plug-in's order
 * through the callbacks of a TabList, and TabScroll::layOut then decides which of them are in
 * view. The arrow buttons change the same offset that layOut clamps, so a click changes the state
 * first and then leaves the new layout to the owner's callback.
 */
#include "ModulatorLook.h"

#include "core/parameters/MidiParam.h"
#include "core/processor/InternalPlugin.h"

namespace tarnwick::modulatorLook
{

namespace
{
constexpr int nameLength = 10;
constexpr float historyStroke = 1.33f;
constexpr int arrowWidth = 15;
constexpr int addWidth = 22;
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
    // The path is built in raw units, x counted from firstValue and y the negated value, and is
    // stretched in one go at the end.
    juce::Path line;
    bool started = false;

    // A negative firstValue leaves a gap on the left: at -3 the first value gets x = 3, while the
    // two points added below hold the left edge at 0.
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

    // A lone value at x = 0 has no width, and a transform cannot be formed from corners that fall
    // together.
    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f || area.isEmpty())
        return;

    // With three values x runs from 0 to 2 and is spread over the area's width; an output of 1
    // sits at y = -1 and lands on the top edge.
    line.applyTransform (juce::AffineTransform::fromTargetPoints (bounds.getTopLeft(), area.getTopLeft(),
                                                                  bounds.getTopRight(), area.getTopRight(),
                                                                  bounds.getBottomLeft(), area.getBottomLeft()));
    g.setColour (colour);
    g.strokePath (line, juce::PathStrokeType (historyStroke));
}

void TabScroll::connect (std::function<int()> numTabs, std::function<void()> relayout,
                         std::function<InternalPlugin*()> plugin, std::function<void (int)> added)
{
    scrollRight.onClick = [this, numTabs, relayout]
    {
        // With 6 tabs and 4 slots the offset stops at 2, where the last tab is in view.
        if (offset + visibleSlots < numTabs())
            ++offset;

        relayout();
    };

    scrollLeft.onClick = [this, relayout]
    {
        if (offset > 0)
            --offset;

        relayout();
    };

    add.onClick = [plugin, added]
    {
        // The plug-in is asked for at the click, not at connect time, because it may have gone by
        // then.
        if (auto* p = plugin())
        {
            p->addModulator (AutoMod::plainType);
            added (p->getNumModulators() - 1);
        }
    };
}

int TabScroll::layOut (const TabRow& row, const juce::Array<juce::Component*>& tabs)
{
    const int numTabs = tabs.size();
    // Tabs may have been removed since the last layout: an offset of 3 with 5 tabs left and 4
    // slots falls back to 1, and to 0 once they all fit.
    offset = juce::jlimit (0, juce::jmax (0, numTabs - row.slots), offset);
    const int scrollOffset = offset;
    const auto slots = (float) row.slots;
    float x0 = row.startX;
    // The width of one tab, reduced below by its share of each button. A width of 400 with 4 slots
    // starts at 100; a left advance of 16 makes it 96, and the add button's 22 leave 90.5. The
    // slots must be at least 1.
    float e = row.width / slots;
    const bool scrolls = numTabs > row.slots;

    scrollLeft.setVisible (scrolls && scrollOffset != 0);
    scrollRight.setVisible (scrolls && scrollOffset + row.slots < numTabs);
    add.setVisible (! scrollRight.isVisible());

    if (scrollLeft.isVisible())
    {
        scrollLeft.setBounds ((int) x0, 0, arrowWidth, row.buttonHeight);
        e -= (float) row.leftArrowAdvance / slots;
        x0 += (float) row.leftArrowAdvance;
    }

    if (scrollRight.isVisible())
        scrollRight.setBounds (row.rightArrowX, 0, arrowWidth, row.buttonHeight);

    e -= (float) (scrollRight.isVisible() ? arrowWidth : addWidth) / slots;
    int lastRight = -1;

    for (int i = 0; i < numTabs; ++i)
    {
        const bool shown = i >= scrollOffset && i < scrollOffset + row.slots;
        tabs[i]->setVisible (shown);
        tabs[i]->setBounds ((int) ((float) (i - scrollOffset) * e + x0), 0, (int) (e - 1.0f), row.tabHeight);

        if (shown)
            lastRight = tabs[i]->getRight();
    }

    // The 2 pixel gap and the 20 pixel button make up the addWidth taken from the tabs above.
    add.setBounds (lastRight >= 0 ? lastRight + 2 : 2, 0, 20, row.buttonHeight);
    return lastRight;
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

        // After each step the tabs up to i match the modulators. With tabs A B C and modulators A
        // C B, step 1 finds C at 2 and moves it to 1. Tabs without a modulator are pushed to the
        // end, where the trimming below drops them.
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
