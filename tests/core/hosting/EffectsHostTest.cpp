/*
 * Checks how an effects host saves, restores, addresses, mixes and switches off its chain of
 * plug-in slots. State travels as a value tree: a "state" root holds an "effectsChain" child,
 * whose entries are named "effect0", "effect1" and so on. The tests pass a saved tree to a host or
 * build one by hand. A plug-in or its settings may arrive only after the message loop has run, so
 * the tests poll with waitUntil, or turn the loop for 50 ms where the slot should stay as it is.
 * The audio tests send constant input through a ChainRig and compare single samples.
 */
#include "HostingFixtures.h"

#include "core/shared/MySharedData.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace
{
// Returns the root tree, not the chain itself, so that the result can go straight back into
// loadFromTree.
juce::ValueTree savedChain (EffectsHost& host)
{
    juce::ValueTree state ("state");
    host.saveToTree (state);
    return state;
}

/** A chain entry that names a built-in type by the identifier its processor reports. */
juce::ValueTree entryNaming (const juce::String& ownName, int typeId)
{
    juce::PluginDescription own;
    // JUCE builds the identifier from the name, a hash of fileOrIdentifier and the id in
    // hexadecimal, so both text fields must carry the processor's own name.
    own.name = own.fileOrIdentifier = ownName;
    own.pluginFormatName = builtInFormatName;
    own.uniqueId = typeId;
    return juce::ValueTree ("effect0").setProperty ("pluginName", own.createIdentifierString(), nullptr);
}
} // namespace

TEST (EffectsHost, AChainOfGainEffectsComesBackWithItsSettings)
{
    ChainRig rig;
    ASSERT_TRUE (rig.load (0, gainDescription()));
    // Slot 1 is skipped on purpose: the chain still counts three slots, and the gap has to survive
    // the round trip.
    ASSERT_TRUE (rig.load (2, gainDescription()));
    rig.gainIn (0)->gain.setPlainValue (6.0f);
    rig.gainIn (2)->gain.setPlainValue (-12.0f);
    rig.host.getEffect (2)->mixParam.setPlainValue (40.0f);

    const auto state = savedChain (rig.host);
    const auto chain = state.getChildWithName ("effectsChain");
    EXPECT_EQ ((int) chain["numOfEffects"], 3);
    EXPECT_TRUE (chain.getChildWithName ("effect0")["pluginName"].toString().startsWith ("custom-Gain-"));
    // The identifier ends with the type id in hexadecimal: 2b is 43.
    EXPECT_TRUE (chain.getChildWithName ("effect0")["pluginName"].toString().endsWith ("-2b"));
    EXPECT_EQ (chain.getChildWithName ("effect1").getNumProperties(), 0); // an empty slot leaves its entry empty
    EXPECT_TRUE (chain.getChildWithName ("effect2")["state"].toString().containsOnly ("0123456789abcdef "));

    ChainRig restored;
    restored.host.loadFromTree (state);
    ASSERT_TRUE (waitUntil ([&] { return restored.gainIn (0) != nullptr && restored.gainIn (2) != nullptr; }));
    // The gain effect applies its state on a load thread of its own, so the instance can exist
    // before its values are back. Hence a second wait, on the values.
    ASSERT_TRUE (waitUntil (
        [&]
        {
            return std::abs (restored.gainIn (2)->gain.getPlainValue() + 12.0f) < 1e-3f
                   && std::abs (restored.gainIn (0)->gain.getPlainValue() - 6.0f) < 1e-3f;
        }));
    EXPECT_EQ (restored.host.getNumSlots(), 3);
    EXPECT_NEAR (restored.gainIn (0)->gain.getPlainValue(), 6.0f, 1e-3f);
    EXPECT_NEAR (restored.host.getEffect (2)->mixParam.getPlainValue(), 40.0f, 1e-3f);
    EXPECT_FALSE (restored.host.getSlot (1)->hasPlugin());
    EXPECT_TRUE (restored.gainIn (0)->nestedInSlot);
}

TEST (EffectsHost, TheMultiBandEqualiserIsFoundUnderTheNameItSavesItselfWith)
{
    // Its class comes with the equalisers; until then the slot finds its menu entry but stays empty.
    EffectsHost host;
    juce::ValueTree state ("state");
    juce::ValueTree chain ("effectsChain");
    // The saved name "MultiBand EQ" is spelt differently from the menu's "Multi Band EQ", so this
    // entry cannot be found by comparing names.
    chain.appendChild (entryNaming ("MultiBand EQ", InternalPluginType::multiBandEQ), nullptr);
    state.appendChild (chain, nullptr);

    host.loadFromTree (state);
    // No message loop has run yet: the slot must know its description as soon as loadFromTree
    // returns.
    EXPECT_EQ (host.getSlot (0)->getDescription().uniqueId, InternalPluginType::multiBandEQ);
    EXPECT_EQ (host.getSlot (0)->getDescription().name, "Multi Band EQ");
}

TEST (EffectsHost, LoadingAChainNeverShrinksItAndLoadsAtMostTwelveSlots)
{
    struct Case
    {
        // A var, so that one table can hold whole numbers, a NaN and no value at all.
        juce::var numOfEffects;
        int slotsBefore, slotsAfter;
    };

    // A count of 20 stops at 12 slots, and 2 leaves a chain of six at six. Zero, negative, missing
    // and NaN counts add no slot.
    for (const auto& c : { Case { 0, 1, 1 }, Case { -4, 1, 1 }, Case { 20, 1, 12 }, Case { 2, 6, 6 },
                           Case { juce::var(), 3, 3 }, Case { std::numeric_limits<double>::quiet_NaN(), 1, 1 } })
    {
        SCOPED_TRACE (c.numOfEffects.toString());
        ChainRig rig;
        // Loading the last slot grows the chain to slotsBefore slots and leaves a plug-in there
        // for the load to remove.
        ASSERT_TRUE (rig.load (c.slotsBefore - 1, gainDescription()));

        // Without a number the state has no chain at all, which counts as an empty one.
        juce::ValueTree state ("state");
        if (! c.numOfEffects.isVoid())
            state.appendChild (juce::ValueTree ("effectsChain").setProperty ("numOfEffects", c.numOfEffects, nullptr),
                               nullptr);

        rig.host.loadFromTree (state);
        // The slot count is settled when loadFromTree returns, while removing the plug-in may need
        // the message loop.
        EXPECT_EQ (rig.host.getNumSlots(), c.slotsAfter);
        // Every slot is emptied: no entry names a plug-in.
        EXPECT_TRUE (waitUntil ([&] { return ! rig.host.getSlot (c.slotsBefore - 1)->hasPlugin(); }));
    }
}

TEST (EffectsHost, AnEntryForAnUnknownPlugInLeavesTheSlotAsItWas)
{
    ChainRig rig;
    ASSERT_TRUE (rig.load (0, gainDescription()));
    // Compared by address later, to tell the running instance from a newly created gain effect.
    auto* running = rig.gainIn (0);

    juce::ValueTree state ("state");
    juce::ValueTree chain ("effectsChain");
    chain.appendChild (juce::ValueTree ("effect0").setProperty ("pluginName", "VST3-Missing-1234-99", nullptr),
                       nullptr);
    state.appendChild (chain, nullptr);
    rig.host.loadFromTree (state);
    // There is no change to wait for, so the loop simply gets time in which an unwanted reload
    // would show.
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (50));
    EXPECT_EQ (rig.gainIn (0), running);

    // Types that the menus do not offer are not brought back by a chain either.
    chain.getChild (0).setProperty ("pluginName", entryNaming ("Talvine", 19)["pluginName"], nullptr);
    // Value trees share their data, so the new name set through chain is already part of state.
    rig.host.loadFromTree (state);
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (50));
    EXPECT_EQ (rig.gainIn (0), running);
}

TEST (EffectsHost, AnEntryThatCannotBeBroughtBackHereIsSavedAgainAsItCame)
{
    // A project from a machine with a plug-in that this one lacks keeps it, state and all, when saved again.
    ChainRig rig;
    juce::ValueTree state ("state");
    juce::ValueTree chain ("effectsChain");
    chain.setProperty ("numOfEffects", 1, nullptr);
    auto missing = juce::ValueTree ("effect0")
                       .setProperty ("pluginName", "VST3-Missing-1234-99", nullptr)
                       .setProperty ("state", "00 01 02", nullptr);
    chain.appendChild (missing, nullptr);
    state.appendChild (chain, nullptr);
    rig.host.loadFromTree (state);
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (50));
    ASSERT_FALSE (rig.host.getSlot (0)->hasPlugin());

    // The slot runs nothing, so these values can only come from the entry that the host kept when
    // loading.
    auto saved = savedChain (rig.host).getChildWithName ("effectsChain").getChildWithName ("effect0");
    EXPECT_EQ (saved["pluginName"].toString(), "VST3-Missing-1234-99");
    EXPECT_EQ (saved["state"].toString(), "00 01 02");

    // Emptying the slot, or giving it another plug-in, lets the entry go.
    rig.host.getSlot (0)->removePlugin();
    // Saved without turning the message loop: removePlugin has to drop the kept entry at once.
    saved = savedChain (rig.host).getChildWithName ("effectsChain").getChildWithName ("effect0");
    EXPECT_FALSE (saved.hasProperty ("pluginName"));

    // Puts the kept entry back, so that replacing it starts from the same point as emptying did.
    rig.host.loadFromTree (state);
    ASSERT_TRUE (rig.load (0, gainDescription()));
    saved = savedChain (rig.host).getChildWithName ("effectsChain").getChildWithName ("effect0");
    EXPECT_TRUE (saved["pluginName"].toString().startsWith ("custom-Gain-"));
}

TEST (EffectsHost, AnEntryForTheRunningPlugInOnlyAppliesItsSettings)
{
    ChainRig rig;
    ASSERT_TRUE (rig.load (0, gainDescription()));
    rig.gainIn (0)->gain.setPlainValue (3.0f);
    // The snapshot holds a gain of 3. The live value then moves to -20, so only applying the
    // snapshot can bring 3 back.
    const auto state = savedChain (rig.host);
    auto* running = rig.gainIn (0);

    running->gain.setPlainValue (-20.0f);
    rig.host.loadFromTree (state);
    ASSERT_TRUE (waitUntil ([&] { return std::abs (running->gain.getPlainValue() - 3.0f) < 1e-3f; }));
    EXPECT_EQ (rig.gainIn (0), running);
}

TEST (EffectsHost, ChoosingTheLimiterLeavesTheSlotAsItWas)
{
    ChainRig rig;
    ASSERT_TRUE (rig.load (0, gainDescription()));
    auto* running = rig.gainIn (0);
    // Switched off first, so that the value of 1 further down shows that choosing a plug-in
    // switches the slot on again.
    rig.host.getEffect (0)->enabledParam.setValue (0.0f);

    rig.host.getSlot (0)->setPluginDescription (
        makeInternalPluginDescription (*findInternalPluginType (InternalPluginType::limiter)), true);
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (50));
    // The limiter has a menu entry, yet choosing it creates no new instance here; the gain effect
    // runs on.
    EXPECT_EQ (rig.gainIn (0), running);
    EXPECT_EQ (rig.host.getEffect (0)->enabledParam.getPlainValue(), 1.0f);
    EXPECT_FALSE (rig.host.getEffect (0)->savedState.isValid());
}

TEST (EffectsHost, AddressesSlotParametersByNumber)
{
    ChainRig rig;
    ASSERT_TRUE (rig.load (1, gainDescription()));

    auto slot = rig.host.getSlot (0);
    // Slot numbers in parameter IDs count from 1, so slot 0 gives "FX1.0", "FX1.1" and so on. The
    // identifier checked after the loop has no dot: "FX29" is slot 1, parameter 9.
    for (int i = 0; i < PluginReferencer::numProxyParams; ++i)
        EXPECT_EQ (slot->getParam (i)->getParameterID(), "FX1." + juce::String (i));
    EXPECT_EQ (rig.host.getSlot (1)->getParam (9)->getIdentifier().toString(), "FX29");

    // Slot parameters start at 2000 with 50 numbers for each slot: 2053 = 2000 + 50 * 1 + 3, which
    // is slot 1, parameter 3.
    EXPECT_EQ (rig.host.getParam (2053), rig.host.getEffect (1)->getParam (3));
    // 2350 would belong to slot 7, which this chain of two does not have.
    EXPECT_EQ (rig.host.getParam (2000 + 50 * 7), nullptr);
    EXPECT_EQ (rig.host.getParamName (2003), "hmmm");
    EXPECT_EQ (rig.host.getParam (0), &rig.host.fxMix);
    EXPECT_EQ (rig.host.fxMix.getName (100), "Master FX Mix");
}

TEST (EffectsHost, MasterMixBlendsTheChainWithTheDrySignal)
{
    ChainRig rig;
    ASSERT_TRUE (rig.load (0, gainDescription()));
    rig.gainIn (0)->gain.setPlainValue (-100.0f); // the chain's wet signal is silence

    rig.host.fxMix.setPlainValue (50.0f);
    // Half a second is 47 blocks of 512 samples, enough for the gain, the slot's fade in and the
    // master mix to settle. The output is then 0.5 * 0.5 dry plus 0.5 * 0 wet = 0.25.
    rig.settle (0.5f, 0.5);
    auto out = rig.process (0.5f);
    EXPECT_NEAR (out.getSample (0, 100), 0.25f, 1e-4f);
    EXPECT_NEAR (out.getSample (1, 400), 0.25f, 1e-4f);
}

TEST (EffectsHost, SwitchingTheChainOffFadesOutOverFiftyMillisecondsThenRunsNoSlot)
{
    ChainRig rig { 480 };
    auto fake = std::make_unique<FakeHostedPlugin> (juce::AudioChannelSet::stereo(), 2, 0.0f);
    // The effect takes ownership below; this pointer is good only while the slot keeps the
    // plug-in.
    auto* plugin = fake.get();
    rig.host.getEffect (0)->installHostedPlugin (std::move (fake), "VST3-Fake Effect-0-7e57", false);
    rig.settle (1.0f, 0.1); // the slot's own mix ramps in: the chain now outputs silence

    rig.host.fxEnable.setValue (0.0f);
    std::vector<float> firstSamples;
    for (int block = 0; block < 5; ++block) // 2400 samples = 50 ms at 48 kHz
        firstSamples.push_back (rig.process (1.0f).getSample (0, 0));

    // With a silent chain the output equals the dry share, which rises by 480 / 2400 = 0.2 a
    // block. Block 2 therefore starts at 0.4 and block 4 at 0.8.
    EXPECT_NEAR (firstSamples[0], 0.0f, 1e-4f);
    EXPECT_NEAR (firstSamples[2], 0.4f, 1e-3f);
    EXPECT_NEAR (firstSamples[4], 0.8f, 1e-3f);

    // The five blocks have used up the fade, so the next one must be wholly dry and must not reach
    // the plug-in.
    const int blocksBefore = plugin->blocks;
    EXPECT_NEAR (rig.process (1.0f).getSample (0, 479), 1.0f, 1e-6f);
    EXPECT_EQ (plugin->blocks, blocksBefore);
}

TEST (EffectsHost, TheSlotMenuOffersTheBuiltInEffectsAndLoadsTheChosenOne)
{
    auto shared = getSharedData();
    const auto effects = shared->getEffectPluginList();

    juce::PopupMenu menu;
    juce::KnownPluginList::addToMenu (menu, effects, juce::KnownPluginList::sortAlphabetically);

    int gainItem = 0, builtIn = 0;
    // The flag makes the iterator enter submenus as well.
    for (juce::PopupMenu::MenuItemIterator item (menu, true); item.next();)
    {
        // Item IDs map back to positions in the list that built the menu, so the same list must be
        // passed to both calls.
        const auto chosen = juce::KnownPluginList::getIndexChosenByMenu (effects, item.getItem().itemID);

        if (juce::isPositiveAndBelow (chosen, effects.size())
            && effects[chosen].manufacturerName == builtInManufacturer)
        {
            ++builtIn;
            if (effects[chosen].uniqueId == InternalPluginType::gain)
                gainItem = item.getItem().itemID;
        }
    }

    EXPECT_EQ (builtIn, 21);
    ChainRig rig;
    // The slot has to read the ID as this menu does, or another effect would load.
    rig.host.getSlot (0)->choosePluginFromMenu (gainItem, true, false);
    EXPECT_TRUE (waitUntil ([&] { return rig.gainIn (0) != nullptr; }));
}

TEST (EffectsHost, AnEditorsHandleFollowsOneHostAndCanBePointedAtAnother)
{
    struct Counter final : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };

    // Declared before the handle, so that both hosts outlive it.
    EffectsHost first, second;
    first.displayName = "Synth Effects";
    EffectsReferencer::Ptr handle = new EffectsReferencer (nullptr);
    EXPECT_EQ (handle->getHostName(), "none");

    Counter heard;
    handle->addChangeListener (&heard);
    handle->setHost (&first);
    handle->setHost (&first); // the same host again changes nothing
    // Change messages are delivered asynchronously; the listener hears nothing until they are
    // dispatched.
    ProcessorRig::dispatchPendingMessages();
    EXPECT_EQ (handle->getHostName(), "Synth Effects");
    EXPECT_EQ (heard.count, 1);

    second.sendChangeMessage(); // not followed
    first.sendChangeMessage();
    ProcessorRig::dispatchPendingMessages();
    EXPECT_EQ (heard.count, 2);

    handle->setHost (&second);
    ProcessorRig::dispatchPendingMessages();
    EXPECT_EQ (handle->getHost(), &second);
    // The listener is destroyed before the handle, being declared after it, so it must be taken
    // off first.
    handle->removeChangeListener (&heard);
}
