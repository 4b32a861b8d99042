#include "HeapCases.h"

#include "AudioThread.h"
#include "ProcessorRig.h"

#include "core/hosting/EffectsHost.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/parameters/MidiParam.h"
#include "core/processor/InternalPlugin.h"

// createPluginFilter(), the plug-in's entry, is declared by JUCE and defined in src/plugin.

namespace tarnwick::testing
{

namespace
{
using namespace std::chrono_literals;

constexpr int chord[] = { 48, 55, 60, 64 };
constexpr int panIndex = 2, filterFreqIndex = 10;

std::unique_ptr<juce::AudioProcessor> newInstance()
{
    return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
}

void playChord (ProcessorRig& rig, Seconds length)
{
    for (int note : chord)
        rig.noteOn (note, 0.8f);

    rig.render (length);

    for (int note : chord)
        rig.noteOff (note);

    rig.render (500ms);
}

void loadStateThenPlay (ProcessorRig& rig)
{
    auto other = newInstance();
    other->getParameters()[filterFreqIndex]->setValueNotifyingHost (0.3f);
    juce::MemoryBlock state;
    other->getStateInformation (state);

    rig.getProcessor().setStateInformation (state.getData(), (int) state.getSize());
    rig.render (2s); // past the load fade and the apply
    playChord (rig, 1s);
}

void startAndEndNotes (ProcessorRig& rig)
{
    for (int group = 0; group < 40; ++group)
    {
        for (int i = 0; i < 4; ++i)
            rig.noteOn (36 + (group * 4 + i) % 48, 0.8f, 1, Seconds (0.002 * i));

        rig.render (60ms);

        for (int i = 0; i < 4; ++i)
            rig.noteOff (36 + (group * 4 + i) % 48, 1, Seconds (0.002 * i));

        rig.render (40ms);
    }
}

void playAtANewRate (ProcessorRig& rig)
{
    playChord (rig, 300ms);
    rig.prepareAgain (96000.0, 512);
    playChord (rig, 1s);
}

/** Every built-in effect that the menus offer, four at a time in the synth's slots, each set playing a chord
    while the host moves every parameter before each block, as a VST 3 host hands automation over. */
void automateEveryParameterWithEffectsInTheSlots (ProcessorRig& rig)
{
    auto* host = dynamic_cast<InternalPlugin&> (rig.getProcessor()).getEffectsHost();
    std::vector<const InternalPluginTypeInfo*> listed;

    for (const auto& type : getInternalPluginTypes())
        if (type.listPosition > 0 && type.madeByFactory)
            listed.push_back (&type);

    juce::Random random (7);

    const auto slots = (size_t) host->getNumSlots();

    for (size_t first = 0; first < listed.size(); first += slots)
    {
        for (size_t slot = 0; slot < slots; ++slot)
            if (first + slot < listed.size())
                host->getSlot ((int) slot)
                    ->setPluginDescription (makeInternalPluginDescription (*listed[first + slot]), true);

        // The slots load on the message thread, while blocks go on.
        for (int wait = 0; wait < 100 && (host->isLoading() || host->hasPendingReloads()); ++wait)
            rig.render (20ms);

        rig.render (200ms);

        for (int note : chord)
            rig.noteOn (note, 0.8f);

        rig.setHostWrites (
            [&random] (juce::AudioProcessor& synth)
            {
                for (auto* parameter : synth.getParameters())
                    parameter->setValueNotifyingHost (random.nextFloat());
            });
        rig.render (500ms);
        rig.setHostWrites ({});

        for (int note : chord)
            rig.noteOff (note);

        rig.render (300ms);
    }
}
/** A controller mapped to "Pan" turned while a chord holds and automation records: each controller event is a
    gesture that starts and ends on the audio thread. */
void turnAMappedControllerWhileAutomationRecords (ProcessorRig& rig)
{
    auto& synth = dynamic_cast<InternalPlugin&> (rig.getProcessor());
    auto* pan = dynamic_cast<MidiParam*> (synth.getParameters()[panIndex]);
    pan->addMapping (MidiMapEntry (juce::MidiMessage::controllerEvent (1, 10, 0), juce::String()));
    synth.setAutomationRecording (true);

    for (int note : chord)
        rig.noteOn (note, 0.8f);

    for (int step = 0; step < 100; ++step)
    {
        rig.addMidi (juce::MidiMessage::controllerEvent (1, 10, (step * 13) % 128));
        rig.render (10ms);
    }

    for (int note : chord)
        rig.noteOff (note);

    rig.render (300ms);
    synth.setAutomationRecording (false);
}
} // namespace

const std::vector<HeapCase>& audioThreadHeapCases()
{
    static const std::vector<HeapCase> cases {
        { "the first chord of a new instance", [] (ProcessorRig& rig) { playChord (rig, 1s); } },
        { "the first chord after a state is loaded", loadStateThenPlay },
        { "160 notes starting and ending, four at a time", startAndEndNotes },
        { "the first chord after a new sample rate", playAtANewRate },
        { "every parameter automated, with each built-in effect in a slot",
          automateEveryParameterWithEffectsInTheSlots },
        { "a mapped controller turned while automation records", turnAMappedControllerWhileAutomationRecords },
    };

    return cases;
}

HeapCalls heapCallsOf (const HeapCase& heapCase)
{
    ProcessorRig rig { newInstance() };
    const AudioThread audio { rig };
    heapCase.play (rig);
    return audio.heapCalls();
}

} // namespace tarnwick::testing
