#pragma once

#include "core/processor/InternalPlugin.h"

#include <map>

namespace tarnwick
{

/** Keeps a processor's preset list in step with the preset files and the content library.

    A scan walks the common and then the user preset folder, gives every file its display name and enters
    it in the library's preset list of the product, which then becomes the processor's. Once per process
    life of a top-level processor, an upkeep pass completes entries from their files and drops broken and
    duplicate ones.

    Threads: runs on its own thread ("Preset Searching"); its timer runs on the message thread. Every
    access to the preset list holds the library lock briefly, after the processor's load lock where both
    are needed. The processor owns it and stops it before its members go.
*/
class InternalPlugin::PresetSearcher final : public juce::Thread, private juce::Timer
{
public:
    explicit PresetSearcher (InternalPlugin& owner);
    ~PresetSearcher() override;

    /** Starts a folder scan unless the thread is already running. */
    void startScan();

    enum Mode
    {
        scanMode = 1,
        upkeepMode = 2
    };

private:
    void run() override;
    void timerCallback() override;

    void scan();
    /** The library's entries by name, so that each file is found in constant time; remade whenever another
        thread has added or removed entries. Guarded by the library lock. */
    struct EntryIndex
    {
        std::map<juce::String, juce::ValueTree> byName;
        int count = -1;
    };

    void scanFolder (const juce::File& folder, juce::ValueTree library, EntryIndex& index);
    juce::File giveDisplayName (const juce::File& file);
    void registerFile (const juce::File& file, juce::ValueTree library, EntryIndex& index);
    void upkeep();
    void completeFromFile (juce::ValueTree entry);
    void tidy (juce::ValueTree library);

    juce::WeakReference<InternalPlugin> owner;
    std::shared_ptr<MySharedData> sharedData;
    std::atomic<int> mode { scanMode };
    std::atomic<bool> upkeepDone { false };
    juce::CriticalSection startLock;
};

} // namespace tarnwick
