/*
 * Checks how modulators are made by type, how they live and die across threads, how a project
 * stores them and how a gesture is recorded into one. The test's own thread plays the message
 * thread: parameter changes and calls posted from other threads arrive when ProcessorRig
 * dispatches messages or runs the loop. Tests therefore pump messages between making a modulator,
 * changing it and looking at the result.
 */
#include "ModulatorFixtures.h"
#include "core/modulation/ADSRMod.h"
#include "core/modulation/EnvFollMod.h"
#include "core/modulation/MetaMod.h"
#include "core/modulation/SeqMod.h"
#include "core/modulation/WaveGenMod.h"
#include "support/ProcessorRig.h"
#include "support/StandInService.h"

#include <gtest/gtest.h>

#include <thread>

namespace tarnwick
{
using namespace testing;

namespace
{
/** A top-level processor with one parameter for the host to automate. */
class AutomatedProcessor final : public InternalPlugin
{
public:
    AutomatedProcessor()
        : InternalPlugin (BusesProperties()
                              .withInput ("In", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Out", juce::AudioChannelSet::stereo(), true))
    {
        // The member's initialiser has already run when this body starts, so the reference is
        // valid here. The parameter is added and given its value before registration.
        params.add (&cutoff);
        cutoff.setValue (0.5f);
        oversamplingFactor = 2;
        setTopLevel (true);
        registerParameters();
    }

    // Stops the workers while this class is still whole; once the base destructor runs, virtual
    // calls no longer reach the overrides below.
    ~AutomatedProcessor() override { stopWorkers(); }

    void prepare (double, int) override {}
    void processInternal (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::Component* createUI() override { return nullptr; }

    MidiParam& cutoff = *new MidiParam ("Cutoff", { 0.0f, 1.0f }); // owned by the host once registered
};

/** Hears a parameter's change message just before the modulator that owns the parameter does, and meanwhile
    lets the last hold on the modulator go on another thread, as a state applied on the load thread replaces a
    modulator while the message thread tells it of a change. Notes whether the modulator is still whole once
    that thread is done: the message goes on to it next. */
template <typename Kind, typename Holder>
class LetGoDuringDelivery final : public juce::ChangeListener
{
public:
    LetGoDuringDelivery (Holder& heldToLetGo, Kind& kind) : held (heldToLetGo), watched (&kind) {}

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        // Joining makes sure the hold is gone before the next lines run. A modulator deleted
        // directly by that thread would already have cleared the weak reference.
        std::thread ([this] { held = nullptr; }).join();
        heard = true;
        wholeAfterwards = watched.get() != nullptr;
    }

    // Refers to the caller's own holder, so clearing it here drops the caller's hold.
    Holder& held;
    // Becomes null when the modulator is deleted, and does not keep it alive.
    const juce::WeakReference<Kind> watched;
    bool heard = false, wholeAfterwards = false;
};

/** Makes the kind on another thread, so that it starts to listen to the parameter after the probe does. */
template <typename Kind, typename Holder>
void expectToOutliveTheDeliveryOfItsOwnChangeMessage (MidiParam Kind::*parameter)
{
    Holder held;
    std::thread ([&held] { held = new Kind(); }).join();

    auto& kind = dynamic_cast<Kind&> (*held);
    auto& param = kind.*parameter;
    // Copied now because the parameter is a member of the kind and is gone by the time the
    // messages below print the name.
    const auto name = param.getName (20);
    LetGoDuringDelivery<Kind, Holder> probe (held, kind);
    param.addChangeListener (&probe);
    ProcessorRig::dispatchPendingMessages(); // the kind's call to listen arrives, after the probe

    // This only queues the change message; the dispatch below delivers it to the probe first and
    // then to the kind.
    param.setNormalisedValue (0.75f, true, 0.0);
    ProcessorRig::dispatchPendingMessages();

    EXPECT_TRUE (probe.heard) << name;
    EXPECT_TRUE (probe.wholeAfterwards) << name << ": deleted on the thread that let it go";
    // Deletion may come some time after the last hold goes, so it is waited for rather than
    // expected at once.
    EXPECT_TRUE (tarnwick::waitUntil ([&probe] { return probe.watched.get() == nullptr; }))
        << name << ": never deleted";
}

void waitUntilIdle (InternalPlugin& processor)
{
    // Gives work that has only been posted a chance to start, so that the first look at isBusy
    // does not come too early. The loop then waits for up to 200 x 20 ms = 4 s and returns without
    // failing if the processor is still busy.
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (50));

    for (int i = 0; i < 200 && processor.isBusy(); ++i)
        ProcessorRig::runMessageLoop (std::chrono::milliseconds (20));
}
} // namespace

TEST (ModulatorList, MakesEachKindByItsType)
{
    // Running up to numberOfTypes brings a type added before it into the test without a change
    // here.
    for (int type = AutoMod::plainType; type < AutoMod::numberOfTypes; ++type)
    {
        auto modulator = makeModulator (type);
        ASSERT_NE (modulator, nullptr) << type;
        EXPECT_EQ (modulator->modType, type);
        EXPECT_FALSE (modulator->getIcon().isEmpty()) << type;
        // createUI hands over a raw pointer, which the test has to delete.
        std::unique_ptr<juce::Component> editor (modulator->createUI());
        EXPECT_NE (editor, nullptr) << type;
    }

    // The modulator made here lives only until the end of the statement, so the cast pointer is
    // compared and not kept.
    EXPECT_NE (dynamic_cast<EnvFollMod*> (makeModulator (AutoMod::envelopeFollowerType).get()), nullptr);
    EXPECT_NE (dynamic_cast<ADSRMod*> (makeModulator (AutoMod::envelopeType).get()), nullptr);
    EXPECT_NE (dynamic_cast<SeqMod*> (makeModulator (AutoMod::sequencerType).get()), nullptr);
    EXPECT_NE (dynamic_cast<MetaMod*> (makeModulator (AutoMod::metaType).get()), nullptr);
}

TEST (ModulatorList, AKindMadeOnAnotherThreadHearsItsParametersOnceMessagesTurn)
{
    AutoMod::Ptr made;

    std::thread loadThread (
        [&made]
        {
            made = makeModulator (AutoMod::envelopeType);
            makeModulator (AutoMod::sequencerType); // gone before its call to the message thread arrives
        });
    loadThread.join();

    // Two rounds of messages are needed: this one lets the envelope start to listen, and the one
    // after the change lets it hear the new attack and update attackMs.
    ProcessorRig::dispatchPendingMessages();
    auto& envelope = dynamic_cast<ADSRMod&> (*made);
    envelope.attack.setPlainValue (300.0f);
    ProcessorRig::dispatchPendingMessages();
    EXPECT_NEAR (envelope.attackMs, 300.0f, 0.01f);
}

TEST (ModulatorList, AKindLetGoOnAnotherThreadIsNeverTakenApartWhileItHearsItsParameters)
{
    // Processors hold their modulators as modulators, voices their envelopes and LFO as their own kinds.
    expectToOutliveTheDeliveryOfItsOwnChangeMessage<SeqMod, AutoMod::Ptr> (&SeqMod::steps);
    expectToOutliveTheDeliveryOfItsOwnChangeMessage<ADSRMod, juce::ReferenceCountedObjectPtr<ADSRMod>> (
        &ADSRMod::attack);
    expectToOutliveTheDeliveryOfItsOwnChangeMessage<WaveGenMod, juce::ReferenceCountedObjectPtr<WaveGenMod>> (
        &WaveGenMod::freq);
}

TEST (ModulatorList, AProjectKeepsEveryKindWithItsSettings)
{
    // The first processor is destroyed before the second is made, so what the second one holds can
    // come only from the blob.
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
    // The modulators are looked at only once the processor has finished its work, as applying a
    // state may go on after the call returns.
    waitUntilIdle (restored);
    ASSERT_EQ (restored.getNumModulators(), 4);

    auto* follower = dynamic_cast<EnvFollMod*> (restored.getModulator (0).get());
    auto* envelope = dynamic_cast<ADSRMod*> (restored.getModulator (1).get());
    auto* sequencer = dynamic_cast<SeqMod*> (restored.getModulator (2).get());
    auto* macro = dynamic_cast<MetaMod*> (restored.getModulator (3).get());
    ASSERT_TRUE (follower != nullptr && envelope != nullptr && sequencer != nullptr && macro != nullptr);

    EXPECT_EQ (follower->rangeMinDb, -30.0f);
    EXPECT_NEAR (envelope->attack.getPlainValue(), 42.0f, 0.01f);
    // The whole pattern was filled with 0.5, so the position asked for does not matter.
    EXPECT_EQ (sequencer->getValueAt (0.3f), 0.5f);
    EXPECT_NEAR (macro->meta.getPlainValue(), 40.0f, 1.0e-3f) << "the macro's knob comes back with the project";
}

TEST (ModulatorList, AMovementRecordedDuringAGesturePlaysBackAfterIt)
{
    AutomatedProcessor processor;
    waitUntilIdle (processor);
    // Recording has to be on before the gesture begins, since it is the start of the gesture that
    // arms the sequencer. No modulator exists yet, so the first free slot is 0.
    processor.setAutomationRecording (true);
    ProcessorRig rig (processor, 44100.0, 512);
    rig.render (std::chrono::milliseconds (100));

    processor.cutoff.beginGesture();
    auto* sequencer = dynamic_cast<SeqMod*> (processor.getModulator (0).get());
    ASSERT_NE (sequencer, nullptr) << "the gesture arms a step sequencer in the first free slot";
    EXPECT_TRUE (sequencer->hasRecordTarget());

    // The gesture began at 0.5, so the distance to record is 0.8 - 0.5 = 0.3.
    processor.cutoff.setNormalisedValue (0.8f, true, 0.0);
    // One 4/4 measure at 120 bpm lasts 2 s; the extra 0.2 s carries the recording past the
    // pattern's end.
    rig.render (std::chrono::milliseconds (2200)); // a whole pattern of one measure at 120 bpm
    EXPECT_NEAR (processor.cutoff.getPlainValue(), 0.8f, 1.0e-4f) << "the moving parameter is not modulated";

    processor.cutoff.endGesture();
    rig.render (std::chrono::milliseconds (100));
    // getValue gives the host's value and getPlainValue the modulated one: 0.5 plus the recorded
    // 0.3 makes 0.8. The parameter's range is 0..1, so both are on the same scale.
    EXPECT_NEAR (processor.cutoff.getValue(), 0.5f, 1.0e-4f) << "the host value goes back";
    EXPECT_NEAR (processor.cutoff.getPlainValue(), 0.8f, 0.01f) << "the recorded movement plays";
}

} // namespace tarnwick
