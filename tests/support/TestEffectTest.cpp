#include "support/Measures.h"
#include "support/ProcessorRig.h"
#include "support/Vst3Bundle.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tarnwick
{
namespace
{

std::unique_ptr<juce::AudioPluginInstance> loadTestEffect()
{
    return loadVst3Bundle (TARNWICK_TEST_EFFECT_BUNDLE);
}

juce::AudioProcessorParameter* gainOf (juce::AudioProcessor& effect)
{
    return findParameter (effect, "Gain");
}

TEST (TestEffect, HostsAsAVst3AndScalesEitherLayoutByItsGain)
{
    for (const auto& layout : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        SCOPED_TRACE (layout.getDescription());
        auto effect = loadTestEffect();
        ASSERT_NE (effect, nullptr);
        EXPECT_EQ (effect->getName(), "Tarnwick Test Effect");
        ASSERT_TRUE (effect->setBusesLayout ({ { layout }, { layout } }));

        auto* gain = gainOf (*effect);
        ASSERT_NE (gain, nullptr);
        EXPECT_EQ (gain->getValue(), 0.5f);
        gain->setValueNotifyingHost (0.25f);

        ProcessorRig rig { *effect };
        EXPECT_EQ (effect->getTotalNumOutputChannels(), layout.size());
        const auto in = Signal::sine (440.0, 0.8, 0.5, 48000.0, layout.size());
        rig.setInput (in);
        const auto out = rig.render (0.5s);

        for (int channel = 0; channel < layout.size(); ++channel)
            EXPECT_NEAR (rmsDb (out, channel) - rmsDb (in, channel), toDb (0.5), 0.01) << channel;

        EXPECT_NEAR (out.buffer.getSample (0, 1000), 0.5f * in.buffer.getSample (0, 1000), 1e-6f);
    }
}

TEST (TestEffect, KeepsItsGainThroughTheHostsState)
{
    auto first = loadTestEffect();
    auto second = loadTestEffect();
    ASSERT_TRUE (first != nullptr && second != nullptr);

    gainOf (*first)->setValueNotifyingHost (0.125f);
    juce::MemoryBlock state;
    first->getStateInformation (state);
    second->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (gainOf (*second)->getValue(), 0.125f, 1e-6f);

    // A damaged state is refused and changes nothing.
    second->setStateInformation ("garbage", 7);
    EXPECT_NEAR (gainOf (*second)->getValue(), 0.125f, 1e-6f);
}

} // namespace
} // namespace tarnwick
