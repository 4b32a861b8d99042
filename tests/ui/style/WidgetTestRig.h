#pragma once

#include "core/parameters/MidiParam.h"
#include "core/parameters/ParameterTestProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick::test
{

/** A host-registered parameter with an ear on what the host hears of it. */
struct HostedParam
{
    explicit HostedParam (const juce::String& name, juce::NormalisableRange<float> range = { 0.0f, 1.0f })
        : param (processor.add (new MidiParam (name, range)))
    {
        param.setRange (range.start, range.end);
        param.addListener (&ear);
    }

    ~HostedParam() { param.removeListener (&ear); }

    int begins() const { return (int) std::count (ear.gestures.begin(), ear.gestures.end(), true); }
    int ends() const { return (int) std::count (ear.gestures.begin(), ear.gestures.end(), false); }

    /** The host heard exactly one begin and then one end since the last call. */
    ::testing::AssertionResult heardOneGesturePair()
    {
        const auto gestures = std::exchange (ear.gestures, {});

        if (gestures == std::vector<bool> { true, false })
            return ::testing::AssertionSuccess();

        auto failure = ::testing::AssertionFailure() << "gestures:";

        for (auto starting : gestures)
            failure << (starting ? " begin" : " end");

        return failure;
    }

    ParameterTestProcessor processor;
    MidiParam& param;
    HostEar ear;
};

/** A component on the desktop for as long as the fixture lives, so that editors and focus work. */
struct OnScreen
{
    OnScreen (juce::Component& c, juce::Rectangle<int> bounds) : component (c)
    {
        component.setBounds (bounds);
        component.addToDesktop (0);
        component.setVisible (true);
    }

    ~OnScreen() { component.removeFromDesktop(); }

    juce::Component& component;
};

/** A transparent layer laid over a component on the desktop that counts the paints reaching it: whatever
    repaints beneath it, within its bounds, paints the layer too. */
struct PaintCounter final : juce::Component
{
    explicit PaintCounter (juce::Component& over)
    {
        setInterceptsMouseClicks (false, false);
        over.addAndMakeVisible (*this);
        setBounds (over.getLocalBounds());
    }

    ~PaintCounter() override
    {
        if (auto* parent = getParentComponent())
            parent->removeChildComponent (this);
    }

    void paint (juce::Graphics& g) override
    {
        ++paints;
        painted = painted.getUnion (g.getClipBounds());
    }

    void reset()
    {
        paints = 0;
        painted = {};
    }

    int paints = 0;
    juce::Rectangle<int> painted; // the bounds of every area painted since the last reset
};

/** Synthesised mouse events for one press on a component, positions in its own coordinates. */
class Press
{
public:
    Press (juce::Component& target, juce::Point<float> at,
           juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
        : component (target), down (at), modifiers (mods)
    {
        component.mouseDown (event (at, false, 1));
    }

    void dragTo (juce::Point<float> to, juce::ModifierKeys extra = {})
    {
        dragged = true;
        last = to;
        component.mouseDrag (event (to, true, 1, extra));
    }

    void release() { component.mouseUp (event (last.value_or (down), dragged, 1)); }

    void doubleClick() { component.mouseDoubleClick (event (down, false, 2)); }

private:
    juce::MouseEvent event (juce::Point<float> at, bool wasDragged, int clicks, juce::ModifierKeys extra = {}) const
    {
        const auto mods = juce::ModifierKeys (modifiers.getRawFlags() | extra.getRawFlags());
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &component, &component, now, down, now, clicks,
                                 wasDragged);
    }

    juce::Component& component;
    juce::Point<float> down;
    juce::ModifierKeys modifiers;
    std::optional<juce::Point<float>> last;
    bool dragged = false;
};

inline bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

/** Closes any popup menu; true when one was open. */
inline bool closeMenus()
{
    return juce::PopupMenu::dismissAllActiveMenus();
}

} // namespace tarnwick::test
