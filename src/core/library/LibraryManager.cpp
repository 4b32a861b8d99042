/*
 * Keeps one tree of tracks, samples, presets and packs, fills it from stored files, folder scans
 * and the web client's replies, and writes it back when the manager is destroyed. A reader thread
 * loads the stored trees first, and a scan asked for before that waits until libraryWasRead.
 * Lookups of single samples and packs answer from the tree and, on a miss, ask the client; the
 * reply arrives later in changeListenerCallback, which enters it for the next lookup. libraryLock
 * guards the trees, so scans read audio files into copies and take the lock only to find and store
 * entries.
 */
#include "core/library/LibraryManager.h"

#include "core/platform/ArchiveUnpacker.h"
#include "core/platform/Folders.h"
#include "core/platform/MessageWindow.h"
#include "core/platform/StoredTree.h"
#include "core/presets/PresetFiles.h"
#include "core/shared/MySharedData.h"
#include "dsp/StoredValue.h"

namespace tarnwick
{
namespace
{
const juce::Identifier idKey { "id" }, nameKey { "name" }, pathKey { "path" }, presetsKey { "presets" },
    ownedKey { "owned" }, titleKey { "title" }, fileNameKey { "filename" }, sourceKey { "source" },
    originalFileKey { "originalFile" }, artistKey { "artist" }, lengthKey { "length" }, durationKey { "duration" },
    directoriesKey { "directories" }, productKey { "product" }, pluginKey { "plugin" };

const juce::String samplePlayer { "Sample Player" };

juce::File settingsFile()
{
    return userLibraryFolder().getChildFile ("Settings");
}

// Sorts a copy in natural order without regard to case, so "Pad 2" comes before "pad 10", where a
// plain text sort would put the 10 first.
juce::StringArray sortedNaturally (juce::StringArray names)
{
    std::sort (names.begin(), names.end(),
               [] (const juce::String& a, const juce::String& b) { return a.compareNatural (b, false) < 0; });
    return names;
}

/** The names (without extension) of what lies directly in a folder of the presets, user and shared: the
    product's folder, or a pack's folder in it. Both names may come from a reply, so each must be one plain
    name inside its folder. */
juce::StringArray namesInPresetFolders (const juce::StringArray& levels, int whatToFind, const juce::String& pattern)
{
    // Collects from both roots into one list, so a pack that exists in the shared and in the user
    // folder is named once.
    juce::StringArray names;

    for (const auto* root : { &commonPresetsFolder(), &userPresetsFolder() })
    {
        // Becomes empty as soon as a level is refused as a child name. The remaining levels are
        // then skipped and this root adds nothing, while the other root is still searched.
        std::optional<juce::File> folder (*root);

        // An empty pack names the product's folder itself, where files without a pack lie.
        for (const auto& level : levels)
            if (folder && level.isNotEmpty())
                folder = childNamed (*folder, level);

        if (! folder || ! folder->isDirectory())
            continue;

        for (const auto& entry : folder->findChildFiles (whatToFind, false, pattern))
            names.addIfNotAlreadyThere (entry.getFileNameWithoutExtension());
    }

    return sortedNaturally (names);
}
} // namespace

//==================================================================================================
LibraryManager::LibraryManager() : packDownloader (*this)
{
    weakThis = this;
    // The downloader has a client of its own and listens to it itself; this manager listens only
    // to its own adaptor, further down.
    packDownloader.adaptor.addChangeListener (&packDownloader);

    const auto samples = userContentFolder().getChildFile ("Samples");
    samples.getChildFile ("Downloads").createDirectory();

    // A ValueTree is a reference to shared data, so the four members and the children of
    // libraryTree are the same nodes: a change through either is seen through both. Each is
    // inserted at index 0, which leaves them in reverse order, packs first and tracks last.
    for (auto* tree : { &tracksTree, &samplesTree, &presetsTree, &packsTree })
        libraryTree.addChild (*tree, 0, nullptr);

    // Started only once the four trees are in place, because the reader is handed libraryTree and
    // may fill it from its own thread at once.
    libraryReader = std::make_unique<LibraryReader> (libraryTree, *this);
    libraryReader->startThread();

    audioFormats.registerBasicFormats();

    if (const auto stored = readStoredTree (settingsFile()); stored.isValid())
        loadSettings (stored);

    {
        const juce::ScopedLock sl (libraryLock); // the reader may be filling the trees already
        libraryTree.addListener (this);
    }

    // Listening begins before the first request, so that the reply to listPacks reaches
    // changeListenerCallback.
    adaptor.addChangeListener (this);
    adaptor.listPacks (getProductName(), false);
    // Normally this only records the folder and sets scanWanted, as the reader has just been
    // started; the scan itself then begins in libraryWasRead.
    scanFolder (samples.getChildFile ("Downloads").getFullPathName());
}

// Stops the threads, detaches the listeners, writes the files and only then clears the weak
// references. The reader and the pack download get up to ten seconds each to finish.
LibraryManager::~LibraryManager()
{
    // The threads go before anything they use, and before the files are written.
    libraryReader->stopThread (10000);
    {
        const juce::ScopedLock sl (libraryLock);
        // Taken from the reader itself, so that the writing below knows which files were read even
        // if libraryWasRead was never called.
        readFiles = libraryReader->namesRead;
    }

    audioScanner.reset();
    packDownloader.stopThread (10000);
    adaptor.removeChangeListener (this);
    libraryTree.removeListener (this);

    writeLibraryFiles();
    // From here on, weak references to this object give null.
    masterReference.clear();
}

// Saves each of the four trees to a file named after the tree's type, and the settings to their
// own file. A tree whose name is not in readFiles is left out, and its file stays as it is on
// disk.
void LibraryManager::writeLibraryFiles()
{
    const auto folder = userLibraryFolder();

    // The library folder must be a directory, as the tree files lie inside it; a plain file of
    // that name would be in the way.
    if (folder.existsAsFile())
        folder.deleteFile();

    // Held to the end of the function, so no other thread that takes the lock can change a tree
    // halfway through its save.
    const juce::ScopedLock sl (libraryLock);

    // A file that exists but could not be read is never replaced: it may hold the user's library.
    for (const auto* tree : { &samplesTree, &tracksTree, &presetsTree, &packsTree })
        if (readFiles.contains (tree->getType().toString()))
            writeStoredTree (folder.getChildFile (tree->getType().toString()), *tree);

    juce::ValueTree settings ("settings");
    saveSettings (settings);
    writeStoredTree (settingsFile(), settings);
}

//==================================================================================================
// Samples and tracks

void LibraryManager::addOrUpdateSample (juce::ValueTree info)
{
    // An id of -1 stands for "none", here as in getSample, so information without an id is not
    // entered.
    const auto id = readNumber (info, idKey, -1);

    if (id == -1)
        return;

    const juce::ScopedLock sl (libraryLock);
    auto entry = samplesTree.getChildWithProperty (idKey, info[idKey]);

    if (! entry.isValid())
    {
        entry = juce::ValueTree ("sample");
        entry.setProperty (idKey, info[idKey], nullptr);
        samplesTree.appendChild (entry, nullptr);
    }

    // Replaces everything the entry held: a property or child that info lacks is gone afterwards.
    // The id survives because info carries it too.
    entry.copyPropertiesAndChildrenFrom (info.createCopy(), nullptr);
}

namespace
{
/** Puts what the scan found into the live entry of the tree, or appends it as a new one, under the lock:
    the live entries are shared with every thread, so the scan works on a copy until here. */
juce::ValueTree storeScannedEntry (const juce::CriticalSection& lock, juce::ValueTree tree, juce::ValueTree live,
                                   const juce::ValueTree& found)
{
    const juce::ScopedLock sl (lock);

    // An entry removed meanwhile comes back as a new one.
    if (live.isValid() && tree.indexOf (live) >= 0)
    {
        // Writes property by property instead of replacing the node, so whatever else was set on
        // the live entry during the scan is kept, and references to it held elsewhere stay valid.
        for (int i = 0; i < found.getNumProperties(); ++i)
            live.setProperty (found.getPropertyName (i), found[found.getPropertyName (i)], nullptr);

        return live;
    }

    // Appends a copy, so the tree's new node is separate from the one the caller still holds, and
    // returns that new node as the live entry.
    auto added = found.createCopy();
    tree.appendChild (added, nullptr);
    return added;
}
} // namespace

// Enters or refreshes the sample for a file and returns its live entry. Entries are matched by
// full path, so scanning a file again updates it and adds no duplicate. A file that no audio
// format can read is still entered, without a length, whereas addTrackFile refuses it.
juce::ValueTree LibraryManager::addSampleFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    juce::ValueTree live, found;
    {
        // The lock covers only the lookup and the copy. The file is read after it is released, so
        // other users of the library need not wait for the disk.
        const juce::ScopedLock sl (libraryLock);
        live = samplesTree.getChildWithProperty (pathKey, file.getFullPathName());
        found = live.isValid() ? live.createCopy() : juce::ValueTree ("Sample");
    }

    // For "Loops/Kick 01.wav" the title becomes "Kick 01" and the artist, set below, "Loops".
    // Characters that are not legal in file names are dropped, and the title is cut at 128
    // characters.
    const auto title = juce::File::createLegalFileName (file.getFileNameWithoutExtension()).substring (0, 128);
    found.setProperty (titleKey, title, nullptr);
    found.setProperty (fileNameKey, title, nullptr);
    found.setProperty (pathKey, file.getFullPathName(), nullptr);
    found.setProperty (sourceKey, file.getFullPathName(), nullptr);
    found.setProperty (originalFileKey, file.getFullPathName(), nullptr);
    found.setProperty (artistKey, file.getParentDirectory().getFileName(), nullptr);
    // Comes after the properties above because it only fills gaps: here it can add the name,
    // length and duration, but does not touch the title.
    readAudioMetadata (found);

    const auto entry = storeScannedEntry (libraryLock, samplesTree, live, found);
    sendChangeMessage();
    return entry;
}

juce::ValueTree LibraryManager::addTrackFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    juce::ValueTree live, found;
    {
        const juce::ScopedLock sl (libraryLock);
        live = tracksTree.getChildWithProperty (pathKey, file.getFullPathName());
        found = live.isValid() ? live.createCopy() : juce::ValueTree ("Track");
    }

    // The reader is made only to learn whether some format can open the file, and is destroyed at
    // once; readAudioMetadata opens its own.
    if (std::unique_ptr<juce::AudioFormatReader> (audioFormats.createReaderFor (file)) == nullptr)
        return {};

    found.setProperty (pathKey, file.getFullPathName(), nullptr);
    found.setProperty (originalFileKey, file.getFullPathName(), nullptr);
    readAudioMetadata (found);
    found.setProperty (artistKey, file.getParentDirectory().getFileName(), nullptr);

    return storeScannedEntry (libraryLock, tracksTree, live, found);
}

// Fills in what can be learnt from the audio file at the entry's path. A missing or unreadable
// file leaves the entry unchanged. addSampleFile and addTrackFile pass a copy that no other thread
// sees, so no lock is taken here.
void LibraryManager::readAudioMetadata (juce::ValueTree entry)
{
    const juce::File file (toNativePath (entry[pathKey].toString()));

    if (! juce::File::isAbsolutePath (file.getFullPathName()) || ! file.exists())
        return;

    std::unique_ptr<juce::AudioFormatReader> reader (audioFormats.createReaderFor (file));

    // A sample rate of zero would make the division below meaningless.
    if (reader == nullptr || reader->sampleRate <= 0.0)
        return;

    // The length in seconds: 441000 samples at 44100 Hz give 10.
    const auto seconds = (double) (float) reader->lengthInSamples / reader->sampleRate;
    const auto name = file.getFileNameWithoutExtension();

    const std::pair<juce::Identifier, juce::var> defaults[] {
        { fileNameKey, name },
        { nameKey, name },
        { titleKey, name },
        { sourceKey, file.getFullPathName() },
        { lengthKey, seconds },
        { durationKey, seconds },
        { artistKey, file.getParentDirectory().getFileName() },
    };

    // Only absent properties are set, so titles or artists already stored survive a rescan, and so
    // does a stored length.
    for (const auto& [key, value] : defaults)
        if (! entry.hasProperty (key))
            entry.setProperty (key, value, nullptr);
}

// Returns the live entry, not a copy, so a property set on it changes the library. For an unknown
// id the result is an invalid tree and the information is requested; it can be found once the
// reply has been entered.
juce::ValueTree LibraryManager::getSample (int id)
{
    if (id == -1)
        return {};

    {
        const juce::ScopedLock sl (libraryLock);

        if (auto entry = samplesTree.getChildWithProperty (idKey, id); entry.isValid())
            return entry;
    }

    adaptor.requestClipInfo (id, false, false);
    return {};
}

// An unknown sample counts as not owned, since a property of an invalid tree is void and converts
// to false. Asking also requests its information, through getSample.
bool LibraryManager::isSampleOwned (int id)
{
    return (bool) getSample (id)[ownedKey];
}

//==================================================================================================
// Presets and packs

juce::ValueTree LibraryManager::productChild (juce::ValueTree parent, const juce::String& product)
{
    // Callers may hold the lock already, as getPack and addPack do; juce::CriticalSection can be
    // entered again by the same thread. The product's name becomes the type of the child node,
    // which must not be empty.
    const juce::ScopedLock sl (libraryLock);
    auto child = parent.getChildWithName (product);

    if (! child.isValid())
    {
        child = juce::ValueTree (product);
        parent.appendChild (child, nullptr);
    }

    return child;
}

juce::ValueTree LibraryManager::getPresetsTree (const juce::String& product)
{
    if (product.isEmpty())
        return {};

    const juce::ScopedLock sl (libraryLock);
    // The sample player has no presets of its own in the tree: its list is the samples tree.
    return product == samplePlayer ? samplesTree : productChild (presetsTree, product);
}

// Finds the pack by name or makes a placeholder, so for a product that is not empty the result is
// a valid entry. A placeholder has no id, and until one is entered each call asks the client
// again.
juce::ValueTree LibraryManager::getPack (const juce::String& product, const juce::String& packName)
{
    if (product.isEmpty())
        return {};

    const auto displayName = toDisplayName (packName);
    juce::ValueTree entry;
    {
        const juce::ScopedLock sl (libraryLock);
        auto products = productChild (packsTree, product);
        // The name is tried as given first, then in its display form. An entry found under the raw
        // name is renamed below, so that both spellings lead to one entry.
        entry = products.getChildWithProperty (nameKey, packName);

        if (! entry.isValid())
            entry = products.getChildWithProperty (nameKey, displayName);

        if (! entry.isValid())
        {
            entry = juce::ValueTree ("pack");
            products.appendChild (entry, nullptr);
        }

        if (entry[nameKey].toString() != displayName)
            entry.setProperty (nameKey, displayName, nullptr);
    }

    if (! entry.hasProperty (idKey))
    {
        if (product == samplePlayer)
            adaptor.requestClipPackInfoByName (packName);
        else
            adaptor.requestPackByName (product, packName);
    }

    return entry;
}

juce::ValueTree LibraryManager::getPackById (const juce::String& product, int id)
{
    if (product.isEmpty())
        return {};

    {
        const juce::ScopedLock sl (libraryLock);

        if (auto entry = productChild (packsTree, product).getChildWithProperty (idKey, id); entry.isValid())
            return entry;
    }

    // Asked outside the lock, which guards only the tree.
    if (product == samplePlayer)
        adaptor.requestClipPackInfo (id);
    else
        adaptor.requestPack (id);

    return {};
}

// Enters or updates a pack from a reply, matched by id. Information without both an id and a name
// is ignored.
void LibraryManager::addPack (const juce::String& product, juce::ValueTree packInfo)
{
    if (product.isEmpty() || ! packInfo.hasProperty (idKey) || ! packInfo.hasProperty (nameKey))
        return;

    const juce::ScopedLock sl (libraryLock);
    auto products = productChild (packsTree, product);
    auto entry = products.getChildWithProperty (idKey, packInfo[idKey]);

    if (! entry.isValid())
    {
        // A placeholder made by getPack has the name but no id, so the search by id misses it; it
        // is removed here so the pack is not listed twice. When there is none, removeChild gets an
        // invalid tree and does nothing. A reference to the placeholder held elsewhere no longer
        // belongs to the library.
        products.removeChild (products.getChildWithProperty (nameKey, packInfo[nameKey]), nullptr);
        entry = juce::ValueTree ("pack");
        products.appendChild (entry, nullptr);
    }

    // Takes over the properties only, dropping those packInfo lacks. The children stay, so presets
    // already listed are kept.
    entry.copyPropertiesFrom (packInfo, nullptr);
    auto presets = entry.getOrCreateChildWithName (presetsKey, nullptr);
    const auto list = packInfo.getOrCreateChildWithName (presetsKey, nullptr);

    // The reply lists presets as properties whose values are the names. Names are merged: with
    // "Warm" present and "Warm" and "Bright" in the list, only "Bright" is appended. Presets the
    // list omits are not removed.
    for (int i = 0; i < list.getNumProperties(); ++i)
    {
        const auto name = list[list.getPropertyName (i)].toString();

        if (! presets.getChildWithProperty (nameKey, name).isValid())
        {
            juce::ValueTree preset ("preset");
            preset.setProperty (nameKey, name, nullptr);
            presets.appendChild (preset, nullptr);
        }
    }
}

// The copy is made under the lock and shares no nodes with the library, so the caller can walk it
// without locking.
juce::ValueTree LibraryManager::copyPacks (const juce::String& product)
{
    const juce::ScopedLock sl (libraryLock);
    return productChild (packsTree, product).createCopy();
}

juce::StringArray LibraryManager::getLocalPackNames (const juce::String& product)
{
    return namesInPresetFolders ({ product }, juce::File::findDirectories, "*");
}

juce::StringArray LibraryManager::getLocalPresetNames (const juce::String& product, const juce::String& pack)
{
    return namesInPresetFolders ({ product, pack }, juce::File::findFiles, "*.fx");
}

//==================================================================================================
// Downloads

void LibraryManager::downloadUrl (const juce::URL& url)
{
    // Only these archives are installed: the address must be one the client may talk to.
    if (! API_Adaptor::isServiceAddressAllowed (url))
        return;

    const auto local = getLocalFileForURL (url, false);

    if (local.isEmpty())
        return;

    // Recorded before the request goes out, as the full path that changeListenerCallback compares
    // with. A finished file that is not in this list is not installed.
    archivesAsked.addIfNotAlreadyThere (juce::File (local).getFullPathName());
    adaptor.downloadMedia (url);
}

void LibraryManager::downloadPack (const juce::String& product, int packId)
{
    // There is one downloader, so a running download is stopped before another pack is set; it
    // gets up to a second to end.
    packDownloader.stopThread (1000);

    if (product.isEmpty())
        return;

    juce::ValueTree pack;
    {
        const juce::ScopedLock sl (libraryLock);
        // The downloader's thread works on a copy, so it needs no library lock, and the plugin
        // property added below does not reach the library's entry.
        pack = productChild (packsTree, product).getChildWithProperty (idKey, packId).createCopy();
    }

    // An unknown pack is only asked for. Nothing is downloaded in this call; once the reply has
    // been entered, a new call can start it.
    if (! pack.isValid())
    {
        if (product == samplePlayer)
            adaptor.requestClipPackInfo (packId);
        else
            adaptor.requestPack (packId);
    }

    adaptor.requestPackByName (product, pack[nameKey].toString());

    if (pack.isValid())
    {
        if (! pack.hasProperty (pluginKey))
            pack.setProperty (pluginKey, product, nullptr);

        packDownloader.setPack (pack);
        packDownloader.startThread();
    }
}

void LibraryManager::stopPackDownload()
{
    packDownloader.stopThread (1000);
}

bool LibraryManager::isDownloadingPack (int id) const
{
    // The downloader keeps its last pack, so the thread must be running too. A pack without an id
    // reads as -1.
    return packDownloader.isThreadRunning() && readNumber (packDownloader.getPack(), idKey, -1) == id;
}

float LibraryManager::getPackDownloadProgress() const
{
    return packDownloader.progress;
}

// Unpacks into the user's content folder and tells the user the outcome, a negative result meaning
// failure. The archive is deleted in either case.
void LibraryManager::installArchive (const juce::File& archive)
{
    const auto written = installContentArchive (archive, userContentFolder());
    showMessageWindow (written >= 0 ? "New Presets Installed" : "Install Failed");
    archive.deleteFile();
}

//==================================================================================================
// Folders and settings

void LibraryManager::scanFolder (const juce::String& path)
{
    {
        const juce::ScopedLock sl (libraryLock);
        auto directories = libraryTree.getOrCreateChildWithName (directoriesKey, nullptr);

        // Each path is recorded once, however often it is scanned.
        if (! directories.getChildWithProperty (pathKey, path).isValid())
        {
            juce::ValueTree dir ("dir");
            dir.setProperty (pathKey, path, nullptr);
            directories.appendChild (dir, nullptr);
        }
    }

    // A scan before the library files are read would be overwritten by them. The flags are handed over under
    // the lock: the library may be made on a host's thread while the message thread hears that it was read.
    bool scanNow = false;
    {
        const juce::ScopedLock sl (libraryLock);
        scanNow = libraryRead;
        // Exactly one of the two flags is set: either the scan starts now, or libraryWasRead
        // starts it later.
        scanWanted = ! scanNow;
    }

    if (scanNow)
        startScan();
}

// Scans all recorded folders and the user's downloads folder, not just the one added last. The
// list is gathered under the lock and handed to the scanner, which so has no need to walk the tree
// for it. Folders that do not exist now are skipped but stay recorded, so a drive that is
// connected later is scanned again.
void LibraryManager::startScan()
{
    juce::StringArray folders;
    {
        const juce::ScopedLock sl (libraryLock);

        for (const auto& dir : libraryTree.getChildWithName (directoriesKey))
            if (juce::File::isAbsolutePath (dir[pathKey].toString()) && juce::File (dir[pathKey].toString()).exists())
                folders.add (dir[pathKey].toString());
    }

    if (userDownloadsFolder().exists())
        folders.add (userDownloadsFolder().getFullPathName());

    auto scanner = std::make_unique<AudioScanner> (*this, folders);
    audioScanner = std::move (scanner); // the previous one stops as it goes
    audioScanner->startThread();
}

bool LibraryManager::isScanning() const
{
    return audioScanner != nullptr && audioScanner->isThreadRunning();
}

bool LibraryManager::isLibraryRead() const
{
    return libraryRead;
}

void LibraryManager::libraryWasRead (const juce::StringArray& namesRead)
{
    bool scanNow = false;
    {
        const juce::ScopedLock sl (libraryLock);
        readFiles = namesRead;
        libraryRead = true;
        // Reads and clears the request in one step under the lock, so several early calls of
        // scanFolder lead to a single scan.
        scanNow = std::exchange (scanWanted, false);
    }

    // Sent after the lock is released, as is the scan below, which takes the lock itself.
    sendChangeMessage();

    if (scanNow)
        startScan();
}

void LibraryManager::loadSettings (juce::ValueTree settings)
{
    settings.getOrCreateChildWithName ("Library", nullptr);

    for (const auto& entry : settings.getOrCreateChildWithName ("PathList", nullptr))
    {
        const auto path = entry[pathKey].toString();

        // Paths that no longer exist are not taken into pathList, so the next saveSettings leaves
        // them out.
        if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).exists())
            pathList.add (path);
    }
}

void LibraryManager::saveSettings (juce::ValueTree settings)
{
    settings.getOrCreateChildWithName ("Library", nullptr);
    auto list = settings.getOrCreateChildWithName ("PathList", nullptr);

    for (const auto& path : pathList)
    {
        juce::ValueTree entry ("pathType");
        entry.setProperty (pathKey, path, nullptr);
        list.appendChild (entry, nullptr);
    }
}

//==================================================================================================
// Replies of the web client

void LibraryManager::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Changes from any other source are just passed on to this object's own listeners.
    if (source != &adaptor)
    {
        sendChangeMessage();
        return;
    }

    // The browser's panels share this client: a reply goes only once they, too, have had it.
    const auto replies = adaptor.copyResponses();
    // Compares addresses without their query parameters, so a request for a particular pack or
    // clip still matches its endpoint.
    const auto isFrom = [] (const APIResponse& reply, const char* path)
    { return reply.url.toString (false) == API_Adaptor::endpoint (path).toString (false); };

    // The list is a copy, so removing replies from the client inside the loop does not shift the
    // indices. The latest entry in the list is handled first.
    for (int i = replies.size(); --i >= 0;)
    {
        const auto& reply = replies.getReference (i);

        if (reply.url.toString (false).startsWith ("file"))
        {
            // For a finished download the reply's text is the path of the local file.
            const juce::File file (reply.text);

            // Only archives asked for through downloadUrl are installed; a picture link is never one.
            if (archivesAsked.contains (file.getFullPathName()))
            {
                // Each request allows one installation; the same reply seen again finds no entry
                // and installs nothing.
                archivesAsked.removeString (file.getFullPathName());

                if (file.hasFileExtension ("zip"))
                    installArchive (file);
                else
                    showMessageWindow ("Install Failed");
            }

            adaptor.removeResponseOnceDelivered (reply);
            adaptor.purgeStaleResponses();
        }
        else if (isFrom (reply, "clip/get_pack_info/"))
        {
            addPack (samplePlayer, reply.tree);
            adaptor.removeResponseOnceDelivered (reply);
        }
        else if (isFrom (reply, "presets/get_pack/"))
        {
            // This reply names its own product in the plugin property; without it there is no
            // product to file the pack under.
            if (reply.tree.hasProperty (pluginKey))
                addPack (reply.tree[pluginKey].toString(), reply.tree);

            adaptor.removeResponseOnceDelivered (reply);
        }
        else if (isFrom (reply, "presets/list_packs/"))
        {
            // The product is read back from the request's own address: "product=Synth" gives
            // "Synth". Without that parameter indexOf gives -1, for which StringArray returns an
            // empty string.
            const auto product = reply.url.getParameterValues()[reply.url.getParameterNames().indexOf ("product")];

            if (product.isEmpty())
                return;

            for (const auto& pack : reply.tree.getChildWithName ("packs"))
                addPack (product, pack);

            adaptor.removeResponseOnceDelivered (reply);
        }
        else if (isFrom (reply, "clip/purchase/"))
        {
            if (reply.tree.hasProperty ("clip_id"))
                if (auto sample = getSample (readNumber (reply.tree, "clip_id", -1)); sample.isValid())
                    sample.setProperty (ownedKey, 1, nullptr);

            adaptor.removeResponseOnceDelivered (reply);
        }
        else if (isFrom (reply, "clip/get_audio_info/"))
        {
            // Nobody else listens to this client: the library enters clip information itself.
            if (reply.tree.hasProperty (idKey))
                addOrUpdateSample (reply.tree);

            adaptor.removeResponseOnceDelivered (reply);
        }
    }

    // One message covers all the replies handled above.
    sendChangeMessage();
}

//==================================================================================================
ValueTreeComparator::ValueTreeComparator (juce::Identifier primaryProperty, juce::Identifier secondaryProperty)
    : primary (primaryProperty), secondary (secondaryProperty)
{}

// Orders two trees by the primary property and, when that ties, by the secondary one if it is set.
// Numbers compare by value and case is ignored, so "Take 9" comes before "take 12". An invalid
// tree or a null primary property counts as a tie.
int ValueTreeComparator::compareElements (const juce::ValueTree& a, const juce::ValueTree& b) const
{
    if (! a.isValid() || ! b.isValid() || primary.isNull() || a.getNumProperties() == 0)
        return 0;

    const auto result = a[primary].toString().compareNatural (b[primary].toString(), false);

    if (result == 0 && ! secondary.isNull())
        return a[secondary].toString().compareNatural (b[secondary].toString(), false);

    return result;
}

//==================================================================================================
LibraryManager* MySharedData::makeLibraryManager()
{
    return new LibraryManager();
}

// Defined here, where LibraryManager is a complete type, so that delete runs its destructor, which
// stops the threads and writes the files.
void MySharedData::LibraryManagerDeleter::operator() (LibraryManager* library) const noexcept
{
    delete library;
}

} // namespace tarnwick
