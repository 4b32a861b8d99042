#include "ModulatorFixtures.h"
#include "core/modulation/ADSRMod.h"
#include "core/modulation/EnvFollMod.h"
#include "core/modulation/MetaMod.h"
#include "core/modulation/SeqMod.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

namespace tarnwick
{
using namespace testing;

namespace
{
void waitUntilIdle (InternalPlugin& processor)
{
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (50));

    for (int i = 0; i < 200 && processor.isBusy(); ++i)
        ProcessorRig::runMessageLoop (std::chrono::milliseconds (20));
}
} // namespace

TEST (ModulatorList, MakesEachKindByItsType)
{
    for (int type = AutoMod::plainType; type < AutoMod::numberOfTypes; ++type)
    {
        auto modulator = makeModulator (type);
        ASSERT_NE (modulator, nullptr) << type;
        EXPECT_EQ (modulator->modType, type);
        EXPECT_FALSE (modulator->getIcon().isEmpty()) << type;
        std::unique_ptr<juce::Component> editor (modulator->createUI());
        EXPECT_NE (editor, nullptr) << type;
    }

    EXPECT_NE (dynamic_cast<EnvFollMod*> (makeModulator (AutoMod::envelopeFollowerType).get()), nullptr);
    EXPECT_NE (dynamic_cast<ADSRMod*> (makeModulator (AutoMod::envelopeType).get()), nullptr);
    EXPECT_NE (dynamic_cast<SeqMod*> (makeModulator (AutoMod::sequencerType).get()), nullptr);
    EXPECT_NE (dynamic_cast<MetaMod*> (makeModulator (AutoMod::metaType).get()), nullptr);
}

TEST (ModulatorList, AProjectKeepsEveryKindWithItsSettings)
{
    juce::MemoryBlock blob;
    {
        ModulatedProcessor processor;
        processor.setNumModulators (4);
        processor.setModulatorType (0, AutoMod::envelopeFollowerType);
        processor.setModulatorType (1, AutoMod::envelopeType);
        processor.setModulatorType (2, AutoMod::sequencerType);
        processor.setModulatorType (3, AutoMod::metaType);

        dynamic_cast<EnvFollMod&> (*processor.getModulator (0)).rangeMinDb = -30.0f;
        dynamic_cast<ADSRMod&> (*processor.getModulator (1)).attack.setPlainValue (42.0f);
        dynamic_cast<SeqMod&> (*processor.getModulator (2)).fillSteps (0.5f);
        dynamic_cast<MetaMod&> (*processor.getModulator (3)).meta.setPlainValue (40.0f);
        processor.getStateInformation (blob);
    }

    ModulatedProcessor restored;
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    waitUntilIdle (restored);
    ASSERT_EQ (restored.getNumModulators(), 4);

    auto* follower = dynamic_cast<EnvFollMod*> (restored.getModulator (0).get());
    auto* envelope = dynamic_cast<ADSRMod*> (restored.getModulator (1).get());
    auto* sequencer = dynamic_cast<SeqMod*> (restored.getModulator (2).get());
    auto* macro = dynamic_cast<MetaMod*> (restored.getModulator (3).get());
    ASSERT_TRUE (follower != nullptr && envelope != nullptr && sequencer != nullptr && macro != nullptr);

    EXPECT_EQ (follower->rangeMinDb, -30.0f);
    EXPECT_NEAR (envelope->attack.getPlainValue(), 42.0f, 0.01f);
    EXPECT_EQ (sequencer->getValueAt (0.3f), 0.5f);
    EXPECT_NEAR (macro->meta.getPlainValue(), 40.0f, 1.0e-3f) << "the macro's knob comes back with the project";
}

} // namespace tarnwick
