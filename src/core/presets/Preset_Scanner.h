#pragma once

#include "core/processor/InternalPlugin.h"
#include "core/service/API_Adaptor.h"

namespace tarnwick
{

/** The administrator's maintenance of the product's preset catalogue, one job at a time:

    - refreshCurrentJob: refreshes the current preset from the service and repairs its settings;
    - refreshAllJob: the same for the presets named in "broken_to_scan.txt" on the desktop, or else for
      every preset of the list, saving and uploading what changed;
    - downloadPackJob: downloads every preset of the current preset's pack;
    - exportCurrentJob, exportAllPacksJob: copy presets and their media into installer folders on the
      desktop, and pack each folder as an archive that reproduces the user content folder.

    Threads: runs on its own thread ("BM Content RESCANNER") at background priority and calls the owner's
    operations directly; loads go through the owner's load/save thread. Every wait ends on a stop request.
    The owner creates it on first use and stops it before its members go.
*/
class InternalPlugin::Preset_Scanner final : public juce::Thread
{
public:
    enum Job
    {
        refreshCurrentJob = 0,
        refreshAllJob = 1,
        downloadPackJob = 2,
        exportCurrentJob = 3,
        exportAllPacksJob = 4
    };

    explicit Preset_Scanner (InternalPlugin& owner);
    ~Preset_Scanner() override;

    /** Stops a running job, then starts this one. */
    void startJob (int job);

    /** Stops the running job: every wait and every request of the job's thread is cancelled, and the
        thread is waited for until it has ended, never killed. */
    void stopJob();

    /** The desktop folder that receives the installers. */
    const juce::File& getInstallerFolder() const noexcept { return installerFolder; }

    /** Repairs settings that older presets carry; true when any rule changed something. */
    bool fixupPresetSettings();

    /** Packs each product folder below the installer folder as an archive beside it. */
    void zipPackInstallers();

private:
    void run() override;

    void refreshAll();
    void refreshListed (const juce::File& list);
    void downloadPack();
    void exportAllPacks();

    /** Refreshes the loaded preset's description and asset from the service, then repairs it. */
    bool refreshLoadedPreset();

    /** Loads the preset and waits until the load and any download it started have settled; true when the
        preset of that name is then the current one. */
    bool loadPresetAndWait (const juce::String& name);
    void saveAndUpload (bool upload);
    void exportPreset (const juce::String& name);

    /** Sleeps unless asked to stop; false when asked to stop. */
    bool pause (int ms);
    /** Waits until the owner is neither loading nor saving; false when asked to stop. */
    bool waitUntilIdle (int pollMs);
    bool isCurrentPreset (const juce::String& name);
    juce::File getProductInstallerFolder() const;

    InternalPlugin& owner;
    API_Adaptor webClient;
    juce::File installerFolder;
    std::atomic<int> job { refreshCurrentJob };
};

/** The synth's filter type, or -1 for a processor that is not the synth. Defined with the synth. */
int getSynthFilterType (InternalPlugin& processor);

/** Sets the synth's filter type and order; nothing for another processor. Defined with the synth. */
void setSynthFilterType (InternalPlugin& processor, int type, int order);

} // namespace tarnwick
