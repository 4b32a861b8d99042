/*
 * Checks the gain processor's levels by sending blocks of ones through its own step, so that the
 * output reads as the gain, and checks which types the factory can make. Processors come from
 * createInternalPlugin(), which gives null for a type it has no processor for. A change of gain is
 * ramped over one block, so the tests throw away or inspect the first block and measure the next.
 */
#include "core/processor/GainProcessor.h"
#include "core/hosting/InternalPluginFactory.h"
#include "core/hosting/InternalPluginTypes.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
/** One block of ones through the processor's own step. */
juce::AudioBuffer<float> stepOnOnes (InternalPlugin& processor, int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, numSamples);

    juce::MidiBuffer midi;
    // Calls the step directly, without prepareToPlay() and without the mix and fades of a whole
    // processBlock().
    processor.processInternal (buffer, midi);
    return buffer;
}
} // namespace

TEST (GainProcessor, StartsAtZeroDecibelsAfterFadingInFromSilence)
{
    auto processor = createInternalPlugin (InternalPluginType::gain);
    ASSERT_NE (processor, nullptr);
    auto& gain = dynamic_cast<GainProcessor&> (*processor).gain;
    EXPECT_NEAR (gain.getPlainValue(), 0.0f, 1e-4f);
    // The default is the place of 0 dB on a straight line from -100 to 24 dB, (0 + 100) / 124 =
    // 0.806. The current value follows the parameter's curve instead, so the two numbers differ
    // for the same 0 dB.
    EXPECT_NEAR (gain.getDefaultValue(), 100.0f / 124.0f, 1e-6f);
    EXPECT_NEAR (gain.getValue(), 0.5f, 1e-4f); // 0 dB sits at the middle of the travel
    EXPECT_EQ (gain.getUnits(), "dB");

    const auto first = stepOnOnes (*processor, 100);
    EXPECT_EQ (first.getSample (0, 0), 0.0f);
    // The fade covers the whole block: sample 50 of 100 stands at 50 / 100 = 0.5, and the next
    // block starts at full gain.
    EXPECT_NEAR (first.getSample (1, 50), 0.5f, 1e-6f);
    EXPECT_NEAR (stepOnOnes (*processor, 100).getSample (0, 0), 1.0f, 1e-6f);
}

TEST (GainProcessor, FollowsItsGainInDecibelsAndIsSilentFromMinusOneHundred)
{
    auto processor = createInternalPlugin (InternalPluginType::gain);
    auto& gain = dynamic_cast<GainProcessor&> (*processor).gain;

    for (const auto& [gainDb, expected] : { std::pair { 24.0f, 15.8489f }, { -6.0f, 0.501187f }, { -100.0f, 0.0f } })
    {
        gain.setPlainValue (gainDb);
        // This block carries the ramp from the previous gain, so its result is dropped and the
        // next one is measured.
        stepOnOnes (*processor, 64);
        const auto settled = stepOnOnes (*processor, 64);
        // 24 dB is 10^(24 / 20) = 15.8489. For -100 dB the tolerance shrinks to 1e-9, so the
        // computed 0.00001 would fail and the output has to be really silent.
        EXPECT_NEAR (settled.getSample (0, 10), expected, expected * 1e-4f + 1e-9f) << gainDb;
        EXPECT_NEAR (settled.getSample (1, 63), expected, expected * 1e-4f + 1e-9f) << gainDb;
    }
}

TEST (InternalPluginFactory, MakesOnlyTypesWithAProcessorOfTheirOwn)
{
    for (int typeId : { 0, -1, 7, 9, 16, 34, 36, 53, 1000 })
        EXPECT_EQ (createInternalPlugin (typeId), nullptr) << typeId;

    auto processor = createInternalPlugin (InternalPluginType::gain);
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->getName(), "Gain");
    EXPECT_EQ (processor->getTypeId(), 43);

    // Every parameter of its list is registered once, and registering again adds nothing.
    ASSERT_EQ (processor->getParameters().size(), processor->getNumParams());
    processor->registerParameters();
    EXPECT_EQ (processor->getParameters().size(), processor->getNumParams());

    juce::PluginDescription description;
    processor->fillInPluginDescription (description);
    // The last part is the type id in hexadecimal: 43 is 2b.
    EXPECT_EQ (description.createIdentifierString(),
               "custom-Gain-" + juce::String::toHexString (juce::String ("Gain").hashCode()) + "-2b");
}
