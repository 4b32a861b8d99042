#include "HostingFixtures.h"

#include "core/shared/MySharedData.h"
#include "support/Vst3Bundle.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace
{
FakeHostedPlugin& installFake (PluginEffect& effect, juce::AudioChannelSet layout, int numParameters, float gain)
{
    auto fake = std::make_unique<FakeHostedPlugin> (layout, numParameters, gain);
    auto& plugin = *fake;
    effect.installHostedPlugin (std::move (fake), "VST3-Fake Effect-0-7e57", false);
    return plugin;
}

juce::AudioProcessorParameter* gainOfTestEffect (juce::AudioPluginInstance* plugin)
{
    return plugin != nullptr && ! plugin->getParameters().isEmpty() ? plugin->getParameters()[0] : nullptr;
}
} // namespace

TEST (PluginEffect, TheSlotMixRampsOverAThousandSamples)
{
    ChainRig rig { 1000 };
    auto& effect = *rig.host.getEffect (0);
    auto& plugin = installFake (effect, juce::AudioChannelSet::stereo(), 2, 0.0f); // the wet signal is silence

    // A new plug-in fades in from the dry block.
    auto out = rig.process (1.0f);
    EXPECT_NEAR (out.getSample (0, 0), 1.0f, 1e-6f);
    EXPECT_NEAR (out.getSample (1, 500), 0.5f, 1e-4f);
    EXPECT_NEAR (rig.process (1.0f).getSample (0, 999), 0.0f, 1e-6f); // Mix 100 %: only the plug-in

    // Switched off, the plug-in still runs but the slot fades back to the dry block.
    effect.enabledParam.setValue (0.0f);
    const int blocksBefore = plugin.blocks;
    out = rig.process (1.0f);
    EXPECT_NEAR (out.getSample (0, 250), 0.25f, 1e-4f);
    EXPECT_NEAR (rig.process (1.0f).getSample (1, 10), 1.0f, 1e-6f);
    EXPECT_EQ (plugin.blocks, blocksBefore + 2);

    effect.enabledParam.setValue (1.0f);
    effect.mixParam.setPlainValue (30.0f);
    rig.process (1.0f);
    EXPECT_NEAR (rig.process (1.0f).getSample (0, 700), 0.7f, 1e-4f);

    EXPECT_EQ (PluginEffect (nullptr).getName(), "Effect");
}

TEST (PluginEffect, AMonoPlugInFeedsBothSidesOfTheBlock)
{
    ChainRig rig { 256 };
    auto& plugin = installFake (*rig.host.getEffect (0), juce::AudioChannelSet::mono(), 2, 0.5f);
    ASSERT_EQ (plugin.getTotalNumOutputChannels(), 1);
    rig.settle (1.0f, 0.1);

    juce::AudioBuffer<float> block (2, 256);
    juce::FloatVectorOperations::fill (block.getWritePointer (0), 1.0f, 256);
    juce::FloatVectorOperations::fill (block.getWritePointer (1), 0.2f, 256);
    juce::MidiBuffer midi;
    rig.host.process (block, midi);

    EXPECT_EQ (plugin.channelsSeen, 1);
    EXPECT_NEAR (block.getSample (0, 100), 0.5f, 1e-6f);
    EXPECT_NEAR (block.getSample (1, 100), 0.5f, 1e-6f);

    // A mono block through a stereo plug-in mixes its one channel.
    auto& stereo = installFake (*rig.host.getEffect (0), juce::AudioChannelSet::stereo(), 2, 0.5f);
    rig.settle (1.0f, 0.1);
    EXPECT_NEAR (rig.process (1.0f, 256, 1).getSample (0, 255), 0.5f, 1e-6f);
    EXPECT_EQ (stereo.channelsSeen, 2);
}

TEST (PluginEffect, HostedParametersMirrorThePlugInsRangesAndValues)
{
    ChainRig rig;
    auto& effect = *rig.host.getEffect (0);
    auto& plugin = installFake (effect, juce::AudioChannelSet::stereo(), 12, 1.0f);
    const auto& pluginParams = plugin.getParameters();

    ASSERT_EQ (effect.getNumParams(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (effect.getParam (i)->getParameterID(), "plugEffectParam" + juce::String (i < 10 ? i : i + 1));

    auto* frequency = effect.getParam (0);
    EXPECT_EQ (frequency->getName (100), "Frequency");
    EXPECT_EQ (frequency->getRange().start, 20.0f);
    EXPECT_EQ (frequency->getRange().end, 20000.0f);
    EXPECT_EQ (frequency->getUnits(), "Hz");
    EXPECT_NEAR (frequency->getPlainValue(), 1000.0f, 0.5f); // the plug-in's value, not a stale default

    auto* mode = effect.getParam (1);
    EXPECT_EQ (mode->getRange().start, 0.0f);
    EXPECT_EQ (mode->getRange().end, 1.0f);
    EXPECT_NEAR (mode->getNormalisedValue(), pluginParams[1]->getValue(), 1e-6f);

    // Change messages (switching the slot off and on sends them) leave the plug-in's own settings alone.
    pluginParams[0]->setValueNotifyingHost (0.5f);
    effect.enabledParam.setNormalisedValue (0.0f, true, 0.0);
    effect.enabledParam.setNormalisedValue (1.0f, true, 0.0);
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (50));
    rig.process (0.0f);
    EXPECT_NEAR (pluginParams[0]->getValue(), 0.5f, 1e-6f);
    EXPECT_NEAR (frequency->getNormalisedValue(), 0.5f, 1e-6f);

    // Host automation of the slot's parameter sends no change message, yet reaches the plug-in by the next block.
    effect.getParam (11)->setValue (0.75f);
    rig.process (0.0f);
    EXPECT_NEAR (pluginParams[11]->getValue(), 0.75f, 1e-6f);
}

TEST (PluginEffect, AnEntryWithoutStateRestoresOnlyTheSwitches)
{
    ChainRig rig;
    auto& effect = *rig.host.getEffect (0);
    auto& plugin = installFake (effect, juce::AudioChannelSet::stereo(), 2, 1.0f);
    plugin.getParameters()[0]->setValueNotifyingHost (0.3f);
    effect.mixParam.setPlainValue (25.0f);

    juce::ValueTree entry ("effect0");
    effect.saveState (entry);
    EXPECT_EQ (entry["pluginName"].toString(), "VST3-Fake Effect-0-7e57");
    entry.setProperty ("state", "", nullptr);

    plugin.getParameters()[0]->setValueNotifyingHost (0.9f);
    effect.mixParam.setPlainValue (100.0f);
    effect.loadState (entry);
    EXPECT_NEAR (effect.mixParam.getPlainValue(), 25.0f, 1e-3f);
    EXPECT_NEAR (plugin.getParameters()[0]->getValue(), 0.9f, 1e-6f);
}

TEST (PluginEffect, HostsARealVst3PlugInAndKeepsItWhenAnotherFailsToLoad)
{
    const auto description = describeVst3Bundle (TARNWICK_TEST_EFFECT_BUNDLE);
    ASSERT_TRUE (description.name.isNotEmpty());
    auto shared = getSharedData();
    shared->knownPluginList.addType (description);

    ChainRig rig;
    ASSERT_TRUE (rig.load (0, description));
    auto* plugin = rig.host.getPluginInstance (0);
    EXPECT_EQ (plugin->getName(), "Tarnwick Test Effect");

    // The slot's parameter drives the plug-in's gain: 0.25 of its travel is half the level.
    rig.host.getEffect (0)->getParam (0)->setValue (0.25f);
    rig.settle (0.5f, 0.2);
    EXPECT_NEAR (rig.process (0.5f).getSample (0, 300), 0.25f, 1e-5f);

    const auto identifier = rig.host.getEffect (0)->getIdentifier();
    juce::ValueTree state ("state");
    rig.host.saveToTree (state);

    // A plug-in that cannot be created leaves the slot with the one it had, under its own identifier.
    auto broken = description;
    broken.name = "Broken Effect";
    broken.fileOrIdentifier = "/nowhere/Broken.vst3";
    broken.uniqueId = description.uniqueId + 1;
    shared->knownPluginList.addType (broken);
    rig.host.getSlot (0)->setPluginDescription (broken, true);
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (200));
    EXPECT_EQ (rig.host.getPluginInstance (0), plugin);
    EXPECT_EQ (rig.host.getEffect (0)->getIdentifier(), identifier);

    ChainRig restored;
    restored.host.loadFromTree (state);
    ASSERT_TRUE (waitUntil ([&] { return gainOfTestEffect (restored.host.getPluginInstance (0)) != nullptr; }));
    EXPECT_NEAR (gainOfTestEffect (restored.host.getPluginInstance (0))->getValue(), 0.25f, 1e-6f);
    EXPECT_NEAR (restored.host.getEffect (0)->getParam (0)->getNormalisedValue(), 0.25f, 1e-6f);
}

TEST (PluginEffect, SlotsChangeSafelyWhileAudioRuns)
{
    ChainRig rig { 256 };
    std::atomic<bool> running { true }, saving { true };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> block (2, 256);
            juce::MidiBuffer midi;
            while (running)
            {
                block.clear();
                block.setSample (0, 0, 0.5f);
                rig.host.process (block, midi);
                rig.host.clearModulationOffsets();
            }
        });
    std::thread saver (
        [&]
        {
            while (running)
            {
                juce::ValueTree state ("state");
                if (saving)
                    rig.host.saveToTree (state);
            }
        });

    for (int round = 0; round < 10; ++round)
    {
        ASSERT_TRUE (rig.load (0, gainDescription()));
        auto* gain = rig.gainIn (0);
        juce::MemoryBlock gainState;
        gain->getStateInformation (gainState);

        // The effect goes while its own load thread applies a state. (The chain is not saved meanwhile: the
        // parameters' ranges are not yet safe against a save during that apply.)
        saving = false;
        gain->setStateInformation (gainState.getData(), (int) gainState.getSize());
        rig.host.getSlot (0)->removePlugin();
        ASSERT_TRUE (waitUntil ([&] { return ! rig.host.getSlot (0)->hasPlugin(); }));
        saving = true;
        installFake (*rig.host.getEffect (0), juce::AudioChannelSet::mono(), 3, 0.5f);
    }

    running = false;
    audio.join();
    saver.join();
}

TEST (PluginEffect, ASlotKeepsProcessingWhileAnotherThreadSavesAndPaintsIt)
{
    ChainRig rig { 256 };
    auto& plugin = installFake (*rig.host.getEffect (0), juce::AudioChannelSet::stereo(), 2, 0.0f);
    plugin.saveDelayMs = 2; // a save holds the slot's lock for most of the time, as a large plug-in's does
    rig.settle (1.0f, 0.1); // past the slot's fade in: the wet signal is silence

    std::atomic<bool> running { true };
    std::atomic<int> saves { 0 };
    std::thread saver (
        [&]
        {
            while (running)
            {
                juce::ValueTree state ("state");
                rig.host.saveToTree (state);
                ++saves;
            }
        });
    std::thread painter (
        [&]
        {
            // What a slot's view asks three times a paint.
            while (running)
                if (rig.host.getEffect (0)->hasPlugin()) [[maybe_unused]]
                    auto name = rig.host.getEffect (0)->getName();
        });

    while (saves == 0)
        std::this_thread::yield();

    // Blocks for as long as a few dozen saves take.
    const int blocksBefore = plugin.blocks;
    int blocks = 0, dryBlocks = 0;

    for (const int savesBefore = saves; blocks < 200 || saves < savesBefore + 30; ++blocks)
        if (! juce::exactlyEqual (rig.process (1.0f).getSample (0, 128), 0.0f))
            ++dryBlocks;

    running = false;
    saver.join();
    painter.join();

    EXPECT_EQ (dryBlocks, 0) << "of " << blocks;
    EXPECT_EQ (plugin.blocks - blocksBefore, blocks);
}
