#pragma once

#include "core/library/LibraryThreads.h"
#include "core/service/API_Adaptor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

/** The user's content library: the samples and tracks found on disk or bought, every product's preset
    list and the packs the service offers, kept as trees in the "Library" folder. It lists pack and preset
    folders, asks the service about packs and clips, installs the packs it downloaded, and downloads whole
    packs in the background. MySharedData owns the one instance.

    Threads: the trees are guarded by libraryLock, which every access takes, briefly; the scanner takes it
    per entry and the reader per file. Replies of the web client arrive on the message thread. The
    destructor stops all three threads before it writes the files.
*/
class LibraryManager final : public juce::ChangeBroadcaster,
                             public juce::ChangeListener,
                             public juce::ValueTree::Listener,
                             public juce::ComponentListener
{
public:
    LibraryManager();
    ~LibraryManager() override;

    //==============================================================================
    // Samples and tracks

    /** Enters or refreshes a bought clip ("sample", keyed by "id") from the service's clip information. */
    void addOrUpdateSample (juce::ValueTree info);

    /** The "Sample" (or "Track") entry of an existing file, made or refreshed; invalid when the file does
        not exist (or, for a track, cannot be read). */
    juce::ValueTree addSampleFile (const juce::File& file);
    juce::ValueTree addTrackFile (const juce::File& file);

    /** Fills the entry's missing "name", "length" and related properties from its file. */
    void readAudioMetadata (juce::ValueTree entry);

    /** The clip of that id; when unknown, asks the service and returns an invalid tree. */
    juce::ValueTree getSample (int id);
    bool isSampleOwned (int id);

    //==============================================================================
    // Presets and packs

    /** The product's preset list, shared; "Sample Player" gives the samples. */
    juce::ValueTree getPresetsTree (const juce::String& product);

    juce::ValueTree getPack (const juce::String& product, const juce::String& packName);
    juce::ValueTree getPackById (const juce::String& product, int id);
    void addPack (const juce::String& product, juce::ValueTree packInfo);

    /** A deep copy of the product's packs, taken under the lock. */
    juce::ValueTree copyPacks (const juce::String& product);

    juce::StringArray getLocalPackNames (const juce::String& product);
    juce::StringArray getLocalPresetNames (const juce::String& product, const juce::String& pack);

    //==============================================================================
    // Downloads

    /** Downloads an archive to install: only https addresses (http on loopback). */
    void downloadUrl (const juce::URL& url);

    void downloadPack (const juce::String& product, int packId);
    void stopPackDownload();
    bool isDownloadingPack (int id) const;
    float getPackDownloadProgress() const;

    //==============================================================================
    // Folders and settings

    /** Records the folder and starts a new scan (after the library files have been read). */
    void scanFolder (const juce::String& path);
    bool isScanning() const;

    /** True once the library files have been read. */
    bool isLibraryRead() const;

    void loadSettings (juce::ValueTree settings);
    void saveSettings (juce::ValueTree settings);

    API_Adaptor& getWebClient() { return adaptor; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    juce::CriticalSection libraryLock;

private:
    friend class AudioScanner;
    friend class LibraryReader;
    friend class PackDownloader;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { sendChangeMessage(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { sendChangeMessage(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { sendChangeMessage(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { sendChangeMessage(); }
    void valueTreeParentChanged (juce::ValueTree&) override { sendChangeMessage(); }
    void valueTreeRedirected (juce::ValueTree&) override { sendChangeMessage(); }

    /** Message thread, once the reader has ended; gives the names of the files read or absent. */
    void libraryWasRead (const juce::StringArray& namesRead);
    void startScan();
    void installArchive (const juce::File& archive);
    void writeLibraryFiles();
    juce::ValueTree productChild (juce::ValueTree parent, const juce::String& product);

    PackDownloader packDownloader;
    juce::StringArray pathList;
    juce::ValueTree libraryTree { "Library" };
    juce::ValueTree samplesTree { "Samples" };
    juce::ValueTree tracksTree { "Tracks" };
    juce::ValueTree presetsTree { "Presets" };
    juce::ValueTree packsTree { "Packs" };
    std::unique_ptr<LibraryReader> libraryReader;
    API_Adaptor adaptor;
    juce::AudioFormatManager audioFormats;
    std::unique_ptr<AudioScanner> audioScanner;
    juce::StringArray archivesAsked; ///< archive files that downloadUrl asked for; message thread
    juce::StringArray readFiles;     ///< library files read, or absent, and so safe to write; under libraryLock
    std::atomic<bool> libraryRead { false };
    bool scanWanted = false; ///< a scan asked for before the files were read; under libraryLock
    juce::WeakReference<LibraryManager> weakThis;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LibraryManager)
    JUCE_DECLARE_NON_COPYABLE (LibraryManager)
};

/** Sorts trees by one property and then another, naturally and ignoring case. */
class ValueTreeComparator
{
public:
    ValueTreeComparator (juce::Identifier primaryProperty, juce::Identifier secondaryProperty = {});

    int compareElements (const juce::ValueTree& a, const juce::ValueTree& b) const;

private:
    juce::Identifier primary, secondary;
};

} // namespace tarnwick
