#pragma once

#include "core/modulation/AutoMod.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarnwick
{

class InternalPlugin;
class MidiParam;

/** What the modulation editor, the mixer and the toolbar show of a modulator alike. Message thread. */
namespace modulatorLook
{
/** On and of a real kind: only then does a modulator drive anything. */
bool isActive (const AutoMod& modulator);

/** The tab label of a kind: "LFO", "ENV", "ADSR", "SEQ", "META"; empty for the empty slot. */
juce::String kindLabel (int modType);

/** A parameter's name as the modulation views list it: at most 10 characters. */
juce::String shortName (const MidiParam& parameter);

/** Strokes the history values from `firstValue` on, negated so that positive output rises, stretched into
    the area so that -1..1 always spans its height. Draws nothing when there is nothing to stretch. */
void paintHistory (juce::Graphics& g, const juce::Array<float>& history, int firstValue, juce::Rectangle<float> area,
                   juce::Colour colour);

/** Where a row of modulator tabs goes, with its scroll and add buttons. */
struct TabRow
{
    float startX = 0.0f, width = 0.0f; ///< the row's span
    int slots = 1;                     ///< tabs that fit at once
    int tabHeight = 0, buttonHeight = 0;
    int leftArrowAdvance = 0; ///< how far "<" pushes the tabs to the right
    int rightArrowX = 0;
};

/** The scroll and add buttons of a row of modulator tabs, and how far the row is scrolled. */
struct TabScroll
{
    juce::TextButton scrollRight { ">" }, scrollLeft { "<" }, add { "+" };
    int offset = 0;       ///< the first tab in view
    int visibleSlots = 0; ///< tabs that fit at once, set by the owner's layout

    /** ">" and "<" move the row by one tab within `numTabs()` and then call `relayout`. "+" appends a plain
        modulator to the plug-in, when there still is one, and passes its index to `added`. */
    void connect (std::function<int()> numTabs, std::function<void()> relayout, std::function<InternalPlugin*()> plugin,
                  std::function<void (int index)> added);

    /** Keeps the offset within the tabs, then shows "<" and ">" only where there is something to scroll to
        and "+" wherever ">" is not, and puts the tabs in view side by side, hiding the others. Returns the
        right edge of the last tab shown, -1 for none. */
    int layOut (const TabRow& row, const juce::Array<juce::Component*>& tabs);
};

/** How a view's tabs are found, moved, made and dropped, for `followModulatorList`. */
struct TabList
{
    std::function<int()> size;
    std::function<int (const AutoMod*)> indexOf; ///< the tab that shows the modulator, or -1
    std::function<void (int from, int to)> move;
    std::function<void (int index, AutoMod::Ptr modulator)> insert;
    std::function<void()> removeLast;
};

/** Puts the tabs in the order of the plug-in's modulators by identity, makes the missing ones and drops the
    surplus from the end. A slot whose kind was asked for is replaced first; that replacement is announced and
    a later pass gives it its tab, so this pass still shows the slot as it was. */
void followModulatorList (InternalPlugin& plugin, const TabList& tabs);
} // namespace modulatorLook

} // namespace tarnwick
