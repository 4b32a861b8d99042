/*
 * Measures how long a processor takes to scan its user preset folder. A processor with empty audio
 * callbacks is created, a tree of preset files is written under the folder that belongs to its
 * name, and the benchmark loop then starts a scan and waits for it to end. The files are written
 * before the loop, so their cost stays out of the result, and the folder is deleted both before
 * and after the run so that no leftovers change the count.
 */
#include "core/platform/Folders.h"
#include "core/presets/PresetFiles.h"
#include "core/processor/InternalPlugin.h"

#include <benchmark/benchmark.h>

namespace tarnwick
{
namespace
{

class ScannedProcessor final : public InternalPlugin
{
public:
    ScannedProcessor()
        : InternalPlugin (BusesProperties()
                              .withInput ("In", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Out", juce::AudioChannelSet::stereo(), true))
    {
        loadDefaultPresetOnStart = false;
    }

    // Stops the workers while this class is still whole; once the base destructor runs, virtual
    // calls no longer reach the overrides here.
    ~ScannedProcessor() override { stopWorkers(); }

    const juce::String getName() const override { return "Scan Benchmark"; }
    void prepare (double, int) override {}
    void processInternal (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::Component* createUI() override { return nullptr; }
};

/** A folder scan of n presets in ten packs, each file holding a real state, off the message thread. The
    time per preset should stay flat as n grows. */
void scanPresetFolders (benchmark::State& state)
{
    const auto count = (int) state.range (0);
    ScannedProcessor processor;
    const auto folder = getUserPresetFolder (processor.getName());
    folder.deleteRecursively();

    juce::MemoryBlock blob;
    // One state is captured and reused for all files, which then differ in name and pack alone.
    processor.getStateInformation (blob);
    juce::ValueTree preset ("Preset");
    preset.setProperty ("product_name", processor.getName(), nullptr);
    preset.setProperty ("product_version", "9.09", nullptr);
    preset.setProperty ("state", stateToHex (blob), nullptr);
    preset.appendChild (juce::ValueTree ("asset"), nullptr);

    for (int i = 0; i < count; ++i)
    {
        const auto name = "Preset " + juce::String (i);
        preset.setProperty ("name", name, nullptr);
        // Presets 0, 10, 20 and so on share "Pack 0", so 500 presets make ten packs of 50.
        const auto file = folder.getChildFile ("Pack " + juce::String (i % 10)).getChildFile (name + ".fx");
        file.getParentDirectory().createDirectory();
        file.replaceWithText (presetFileText (preset));
    }

    for (auto _ : state)
    {
        processor.startPresetScan();

        while (processor.isPresetScanRunning())
            juce::Thread::sleep (1);
    }

    // Gives the linear fit requested at registration its N.
    state.SetComplexityN (count);
    state.counters["presets"] = count;
    folder.deleteRecursively();
}

BENCHMARK (scanPresetFolders)->Arg (500)->Arg (2000)->Unit (benchmark::kMillisecond)->Complexity (benchmark::oN);

} // namespace
} // namespace tarnwick
