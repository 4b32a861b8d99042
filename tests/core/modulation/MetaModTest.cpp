/*
 * Checks that a macro writes its knob, scaled from percent to -1..1, into whichever state it is
 * given, and that the knob survives saving and loading.
 */
#include "core/modulation/MetaMod.h"
#include "ModulatorFixtures.h"

#include <gtest/gtest.h>

namespace tarnwick
{
using namespace testing;

TEST (MetaMod, OutputsItsKnobInEveryBlockWithoutACurrentState)
{
    MetaMod macro;

    for (auto [percent, expected] : { std::pair { 50.0f, 0.5f }, { -100.0f, -1.0f }, { 0.0f, 0.0f } })
    {
        macro.meta.setPlainValue (percent);
        // An input level that matches none of the expected values shows up an output that follows
        // the input.
        auto state = stateWithLevel (0.3f, 64);

        for (int block = 0; block < 3; ++block)
        {
            macro.process (state);
            EXPECT_FLOAT_EQ (state->value, expected) << percent;
        }
    }

    // The values went only to the states passed in; the macro keeps none of its own.
    EXPECT_EQ (macro.getValue(), 0.0f);
    EXPECT_EQ (macro.states.size(), 0);
    EXPECT_EQ (macro.getCurrentState(), nullptr);
}

TEST (MetaMod, KeepsItsKnobInAState)
{
    MetaMod original;
    original.meta.setPlainValue (-35.0f);

    juce::ValueTree saved ("mod0");
    original.saveState (saved);
    ASSERT_TRUE (saved.getChildWithName ("Meta").isValid());

    MetaMod restored;
    restored.loadState (saved);
    EXPECT_NEAR (restored.meta.getPlainValue(), -35.0f, 1.0e-3f);
}

} // namespace tarnwick
