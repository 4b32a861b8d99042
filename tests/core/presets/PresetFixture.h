#pragma once

#include "core/platform/Folders.h"
#include "core/presets/PresetFiles.h"
#include "core/processor/InternalPlugin.h"
#include "core/service/API_Adaptor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace tarnwick::test
{

/** A processor with the parameters that preset repairs look for, and one plain "Level". */
class PresetTestProcessor : public InternalPlugin
{
public:
    explicit PresetTestProcessor (juce::String nameToUse = "Preset Tester")
        : InternalPlugin (BusesProperties()
                              .withInput ("In", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
          name (std::move (nameToUse))
    {
        loadDefaultPresetOnStart = false;

        for (auto* param : { &level, &v1, &v2, &v3, &filterFreq })
            params.add (param);

        level.setRange (0.0f, 100.0f);
        level.setPlainValue (50.0f);
        filterFreq.setRange (0.0f, 1.0f);
        registerParameters();
    }

    ~PresetTestProcessor() override { stopWorkers(); }

    const juce::String getName() const override { return name; }
    void prepare (double, int) override {}
    void processInternal (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::Component* createUI() override { return nullptr; }

    void setPresetsForTest (juce::ValueTree tree) { setPresetsTree (tree); }

    juce::String name;
    MidiParam& level = *new MidiParam ("Level", { 0.0f, 1.0f });
    MidiParam& v1 = *new MidiParam ("V1 Volume", { 0.0f, 1.0f });
    MidiParam& v2 = *new MidiParam ("V2 Volume", { 0.0f, 1.0f });
    MidiParam& v3 = *new MidiParam ("V3 Volume", { 0.0f, 1.0f });
    MidiParam& filterFreq = *new MidiParam ("Filter Freq", { 0.0f, 1.0f });
};

inline void runMessageLoop (int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Turns the message loop until the condition holds, for at most twenty seconds; returns the condition. */
template <typename Condition>
bool waitFor (Condition condition, int timeoutMs = 20000)
{
    for (int waited = 0; ! condition() && waited < timeoutMs; waited += 20)
        runMessageLoop (20);

    return condition();
}

/** Waits until the processor has applied what it was given and no preset scan runs. */
inline bool waitUntilSettled (InternalPlugin& processor)
{
    runMessageLoop (50);
    return waitFor ([&] { return ! processor.isBusy() && ! processor.isPresetScanRunning(); });
}

/** A preset document written by hand, with a valid state taken from the processor. */
inline juce::ValueTree makePresetTree (InternalPlugin& processor, const juce::String& presetName)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    juce::ValueTree tree ("Preset");
    tree.setProperty ("name", presetName, nullptr);
    tree.setProperty ("product_name", processor.getName(), nullptr);
    tree.setProperty ("product_version", "9.09", nullptr);
    tree.setProperty ("state", stateToHex (blob), nullptr);
    tree.appendChild (juce::ValueTree ("asset"), nullptr);
    return tree;
}

inline juce::File writePresetFile (const juce::File& file, const juce::ValueTree& tree)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (presetFileText (tree));
    return file;
}

/** Every test starts and ends with empty content folders. */
class PresetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An address that never answers: replies are given to the processors by hand.
        setenv ("TARNWICK_SERVICE_URL", "https://service.invalid/", 1);
        userContentFolder().deleteRecursively();
        juce::File::getSpecialLocation (juce::File::userDesktopDirectory).deleteRecursively();
    }

    void TearDown() override
    {
        userContentFolder().deleteRecursively();
        unsetenv ("TARNWICK_SERVICE_URL");
    }

    static juce::Array<juce::File> presetFilesBelow (const juce::File& folder)
    {
        return folder.findChildFiles (juce::File::findFiles, true, "*.fx");
    }
};

} // namespace tarnwick::test
