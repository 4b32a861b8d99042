/*
 * Runs one content job at a time on a background thread: refreshing presets, fetching a pack, or
 * exporting presets to installer folders and archives on the desktop. Starting a job first ends
 * the running one. The jobs share three steps: loadPresetAndWait has the message thread load a
 * preset and polls until it has settled, the repairs adjust its settings, and saveAndUpload stores
 * the result. These steps act on the processor's current preset, so one preset is finished before
 * the next is loaded. Polling through pause lets stopJob end a job early.
 */
#include "core/presets/Preset_Scanner.h"

#include "core/hosting/EffectsHost.h"
#include "core/library/LibraryManager.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Folders.h"
#include "core/platform/MessageWindow.h"
#include "core/platform/SafePath.h"
#include "core/presets/PresetFiles.h"
#include "core/shared/MySharedData.h"

namespace tarnwick
{

namespace
{
const juce::Identifier nameKey ("name"), presetNameKey ("preset_name"), packKey ("pack"), assetKey ("asset"),
    idKey ("id"), downloadLinkKey ("download_link"), productVersionKey ("product_version"), presetsKey ("presets");

constexpr int stopPollMs = 50;
constexpr int pollMs = 100;
constexpr int idlePollMs = 30;
// At 100 ms per check, a load has about 3.1 s to begin, and 25 quiet checks make about 2.5 s
// without activity.
constexpr int loadStartChecks = 31;
constexpr int quietChecks = 25;
constexpr int numberOfSlots = 4;
constexpr int archiveCompression = 9;

/** The installer folder's name ends in U+2069 (pop directional isolate), as existing folders are named. */
const juce::String installerFolderName = juce::String ("pack_installers") + juce::String::charToString (0x2069);

juce::File desktop()
{
    return juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
}

/** Names separated by commas, each maybe in double quotes, blanks around them dropped. */
juce::StringArray readNameList (const juce::File& list)
{
    // Quotes are removed before the split, so they do not protect a comma inside a name. The text
    // "Deep Bass", Lead,, "Pad" gives Deep Bass, Lead and Pad.
    juce::StringArray names;
    names.addTokens (list.loadFileAsString().removeCharacters ("\""), ",", {});
    names.trim();
    names.removeEmptyStrings();
    return names;
}

MidiParam* findParam (InternalPlugin& plugin, const juce::String& name)
{
    for (auto* param : plugin.getParams())
        if (param != nullptr && param->getName (100) == name)
            return param;

    return nullptr;
}

bool repairFilterRange (InternalPlugin& plugin)
{
    auto* freq = findParam (plugin, "Filter Freq");

    // Only an upper end of exactly 1.0 triggers the repair, so a range already reaching to 20000
    // is left alone.
    if (freq == nullptr || ! juce::exactlyEqual (freq->getCurrentRange().end, 1.0f))
        return false;

    freq->setRange (20.0f, 20000.0f);
    freq->setCurrentRange (20.0f, 20000.0f);
    return true;
}

bool repairResonance (InternalPlugin& plugin)
{
    auto* resonance = findParam (plugin, "Filter Res");

    // Needs filter type 1 and a resonance above one half. The value is halved along with the
    // filter change, so 0.8 becomes 0.4, which is below the threshold.
    if (resonance == nullptr || getSynthFilterType (plugin) != 1 || resonance->getValue() <= 0.5f)
        return false;

    setSynthFilterType (plugin, 1, 2);
    resonance->setNormalisedValue (resonance->getValue() * 0.5f, true, 0.0);
    return true;
}

/** Quiet oscillators from older presets are raised by steps of 1.4 until their sum reaches 2. */
bool repairVolumes (InternalPlugin& plugin)
{
    std::array<MidiParam*, 3> volumes { findParam (plugin, "V1 Volume"), findParam (plugin, "V2 Volume"),
                                        findParam (plugin, "V3 Volume") };
    std::array<double, 3> values {};

    for (size_t i = 0; i < volumes.size(); ++i)
    {
        // One missing or louder oscillator calls off the repair before anything is written. Three
        // values below 0.66 add up to less than 2, so the loop below takes at least one step.
        if (volumes[i] == nullptr || volumes[i]->getValue() >= 0.66f)
            return false;

        values[i] = volumes[i]->getValue();
    }

    // All silent: no number of steps reaches the sum, so they stay as they are.
    if (values[0] + values[1] + values[2] <= 0.0)
        return false;

    // The same factor for all three keeps their balance. Three times 0.3 is 0.9, and the sum goes
    // to 1.26, 1.764 and 2.4696, so each ends near 0.823.
    while (values[0] + values[1] + values[2] < 2.0)
        for (auto& value : values)
            value *= 1.4;

    for (size_t i = 0; i < volumes.size(); ++i)
        volumes[i]->setNormalisedValue ((float) values[i], true, 0.0);

    return true;
}

bool repairSlot (PluginEffect& slot)
{
    bool changed = false;
    auto* first = slot.getParam (0);

    // An enabled effect whose first parameter stands at 0 is switched off.
    if (first != nullptr && ! juce::exactlyEqual (slot.enabledParam.getValue(), 0.0f)
        && juce::exactlyEqual (first->getValue(), 0.0f))
    {
        slot.enabledParam.setNormalisedValue (0.0f, true, 0.0);
        changed = true;
    }

    const auto name = slot.getName();
    auto* p0 = slot.getParam (0);

    if (name == "Reverb")
    {
        if (p0 != nullptr && p0->getValue() > 0.33f)
        {
            p0->setNormalisedValue (p0->getValue() * 0.5f, true, 0.0);
            changed = true;
        }

        auto* freq = slot.getParam (8);
        auto* resonance = slot.getParam (9);

        // The limits are exclusive: 3000 with a resonance of 6 is reset to 5000 and 1, while 3000
        // with 5 stays.
        if (freq != nullptr && resonance != nullptr && freq->getPlainValue() > 2000.0f
            && freq->getPlainValue() < 10000.0f && resonance->getPlainValue() > 5.5f)
        {
            freq->setPlainValue (5000.0f);
            resonance->setPlainValue (1.0f);
            changed = true;
        }
    }
    else if (name == "BitCrusher")
    {
        auto* bits = slot.getParam (3);

        if (bits != nullptr && bits->getPlainValue() <= 6.0f)
        {
            bits->setPlainValue (8.0f);

            if (p0 != nullptr)
                p0->setPlainValue (0.0f);

            changed = true;
        }
    }

    return changed;
}
} // namespace

InternalPlugin::Preset_Scanner::Preset_Scanner (InternalPlugin& ownerToUse)
    : juce::Thread ("BM Content RESCANNER"), owner (ownerToUse)
{
    // Each scanner begins with a new, empty list file. The installer folder is only named here,
    // not created.
    const auto brokenClipList = desktop().getChildFile ("broken clip list.txt");
    brokenClipList.deleteFile();
    brokenClipList.create();
    installerFolder = desktop().getChildFile (installerFolderName);
}

InternalPlugin::Preset_Scanner::~Preset_Scanner()
{
    stopJob();
}

// Returns only when the thread has ended, so it must not be called from the job itself, which
// would wait for its own end.
void InternalPlugin::Preset_Scanner::stopJob()
{
    signalThreadShouldExit();

    // A killed thread would leave the locks and files it held as they were: its waits are ended instead,
    // again and again until it has gone (a request may start just after a cancel).
    while (isThreadRunning())
    {
        notify();
        webClient.cancelOpenRequests();
        owner.webClient->cancelOpenRequestsOf (this);
        waitForThreadToExit (stopPollMs);
    }
}

void InternalPlugin::Preset_Scanner::startJob (int newJob)
{
    stopJob();

    // Set while no thread runs, so a job that is just ending or starting cannot pick up the new
    // number. startThread clears the exit signal that stopJob raised.
    job = newJob;
    startThread (juce::Thread::Priority::background);
}

void InternalPlugin::Preset_Scanner::run()
{
    switch (job.load())
    {
        case refreshCurrentJob:
            if (refreshLoadedPreset())
                saveAndUpload (true);
            break;

        case refreshAllJob: refreshAll(); break;
        case downloadPackJob: downloadPack(); break;
        case exportCurrentJob: exportPreset (owner.getPresetName()); break;
        case exportAllPacksJob: exportAllPacks(); break;
        default: break;
    }
}

//==================================================================================================
// Refreshing

bool InternalPlugin::Preset_Scanner::refreshLoadedPreset()
{
    // The result tells only whether a repair changed a setting; the update and the asset refresh
    // do not count.
    owner.requestPresetUpdate (true);
    owner.refreshAsset (true);
    return fixupPresetSettings();
}

void InternalPlugin::Preset_Scanner::refreshAll()
{
    const auto list = desktop().getChildFile ("broken_to_scan.txt");

    // A list on the desktop takes the place of the whole preset list for this run.
    if (list.existsAsFile())
    {
        refreshListed (list);
        return;
    }

    auto* library = owner.sharedData->getLibraryManager();
    const auto& listLock = owner.getPresetListLock();
    juce::StringArray names;
    {
        const juce::ScopedLock sl (listLock);

        struct ByVersion
        {
            static int compareElements (const juce::ValueTree& a, const juce::ValueTree& b)
            {
                return a[productVersionKey].toString().compare (b[productVersionKey].toString());
            }
        } byVersion;

        // This reorders the processor's list itself, not a copy. Versions are compared as text, so
        // entries without one come first, and entries of equal version have no fixed order.
        owner.presets.sort (byVersion, nullptr, false);

        for (auto entry : owner.presets)
        {
            entry.getOrCreateChildWithName (assetKey, nullptr);
            const auto name = entry[nameKey].toString();
            names.add (name.isNotEmpty() ? name : entry[presetNameKey].toString());
        }
    }

    juce::ignoreUnused (library);

    // The names are walked as a copy: loading needs the message thread and the load lock, which must
    // never wait behind a lock held here.
    juce::String previous;

    for (int k = 0; k < names.size() && ! threadShouldExit(); ++k)
    {
        const auto& name = names[k];
        showMessageWindow ("REFRESH - " + name + " " + juce::String ((k + 1) * 100.0 / names.size(), 1));

        if (name == previous)
            continue;

        previous = name;

        if (loadPresetAndWait (name) && refreshLoadedPreset())
            saveAndUpload (true);
    }
}

void InternalPlugin::Preset_Scanner::refreshListed (const juce::File& list)
{
    for (const auto& name : readNameList (list))
    {
        if (threadShouldExit())
            return;

        // A preset that did not become current is skipped: the repair would change another one.
        if (! loadPresetAndWait (name))
            continue;

        // Listed presets are saved and uploaded even when no repair was needed, unlike in
        // refreshAll.
        refreshLoadedPreset();
        saveAndUpload (true);
    }
}

void InternalPlugin::Preset_Scanner::downloadPack()
{
    const auto pack = owner.getMetaTree()[packKey].toString();
    auto url = API_Adaptor::endpoint ("presets/get_pack/")
                   .withParameter ("product_name", owner.getName())
                   .withParameter ("pack_name", pack);
    const auto reply = webClient.sendRequest (url, true);
    // The names are the property values of this child. Without the child the tree is invalid and
    // has no properties, so the loop does not run.
    const auto presetList = reply.tree.getChildWithName (presetsKey);

    for (int i = 0; i < presetList.getNumProperties(); ++i)
    {
        const auto name = presetList[presetList.getPropertyName (i)].toString();

        if (! waitUntilIdle (idlePollMs))
            return;

        const bool loaded = loadPresetAndWait (name);

        // Waits after a failed load as well, since one that began too late for loadPresetAndWait
        // may still be under way.
        if (! waitUntilIdle (idlePollMs))
            return;

        if (loaded && refreshLoadedPreset())
            saveAndUpload (true);

        if (! waitUntilIdle (idlePollMs))
            return;
    }
}

//==================================================================================================
// Loading and saving

bool InternalPlugin::Preset_Scanner::pause (int ms)
{
    // The notify in stopJob ends this wait early, so the pause can be shorter than asked. False
    // means that the job has to end.
    wait (ms);
    return ! threadShouldExit();
}

bool InternalPlugin::Preset_Scanner::waitUntilIdle (int intervalMs)
{
    // There is no time limit; false comes only from a stop request.
    while (owner.isBusy())
        if (! pause (intervalMs))
            return false;

    return ! threadShouldExit();
}

bool InternalPlugin::Preset_Scanner::isCurrentPreset (const juce::String& name)
{
    const auto meta = owner.getMetaTree();
    const juce::ScopedLock sl (owner.getPresetListLock());
    // The first test treats "my_bass" and "My Bass" as the same name, the second compares the
    // stored "preset_name" directly. Both ignore case.
    return toDisplayName (meta[nameKey].toString()).equalsIgnoreCase (toDisplayName (name))
           || meta[presetNameKey].toString().equalsIgnoreCase (name);
}

bool InternalPlugin::Preset_Scanner::loadPresetAndWait (const juce::String& name)
{
    // Loading belongs to the message thread, which the owner's editor and replies also use.
    juce::WeakReference<InternalPlugin> weak (&owner);
    // callAsync only posts the load, so this thread does not block on the message thread, and a
    // stopJob waiting there can still end it. The weak reference covers a processor that has gone
    // before the message arrives.
    juce::MessageManager::callAsync (
        [weak, name]
        {
            if (auto* plugin = weak.get())
                plugin->loadPreset (name, false);
        });

    bool began = false;

    // A load can begin and end between two checks, so the name being current counts as begun too.
    for (int i = 0; i < loadStartChecks && ! began; ++i)
    {
        if (! pause (pollMs))
            return false;

        // A missing preset begins as its download, whose reply then loads it.
        began = owner.isBusy() || isCurrentPreset (name) || owner.webClient->isDownloading();
    }

    if (! began || ! waitUntilIdle (pollMs))
        return false;

    // Settle: downloads that the load started (its file, its media) must finish first.
    for (int quiet = 0; quiet < quietChecks;)
    {
        if (! pause (pollMs))
            return false;

        // Activity starts the count anew. It restarts at 1, so 24 more quiet checks must follow,
        // about 2.4 s.
        if (owner.isBusy() || owner.webClient->isDownloading())
            quiet = 1;
        else
            ++quiet;
    }

    // The wait also ends after a failed load or another selection, so the name is checked once
    // more.
    return isCurrentPreset (name);
}

void InternalPlugin::Preset_Scanner::saveAndUpload (bool upload)
{
    if (threadShouldExit())
        return;

    if (upload)
        owner.uploadUserAsset();

    if (! owner.saveUserPreset() || ! upload)
        return;

    // Looked up after the save, so that a preset saved for the first time can be found.
    const auto path = findUserPresetFile (owner.getName(), owner.getPresetName());

    if (path.isEmpty())
        return;

    juce::ValueTree info;
    {
        const juce::ScopedLock sl (owner.getPresetListLock());
        // The upload gets its own deep copy, which later changes to the list do not touch.
        info = owner.getMetaTree().createCopy();
    }

    owner.webClient->uploadPreset (info, juce::File (path), true);
}

//==================================================================================================
// Repairs

bool InternalPlugin::Preset_Scanner::fixupPresetSettings()
{
    bool changed = repairFilterRange (owner);
    // The repair stands to the left of ||, because with changed first an earlier success would
    // skip the later repairs.
    changed = repairResonance (owner) || changed;
    changed = repairVolumes (owner) || changed;

    if (auto* host = owner.getEffectsHost())
        for (int i = 0; i < juce::jmin (numberOfSlots, host->getNumSlots()); ++i)
            if (auto* slot = host->getEffect (i))
                changed = repairSlot (*slot) || changed;

    return changed;
}

//==================================================================================================
// Exports

juce::File InternalPlugin::Preset_Scanner::getProductInstallerFolder() const
{
    // Blanks become underscores, so "My Synth" gives "My_Synth". A refused name gives an empty
    // File, which zipPackInstallers checks for.
    return childNamed (installerFolder, owner.getName().replaceCharacter (' ', '_')).value_or (juce::File());
}

void InternalPlugin::Preset_Scanner::exportAllPacks()
{
    auto* library = owner.sharedData->getLibraryManager();

    if (library == nullptr)
        return;

    for (const auto& pack : owner.getPacksTree())
    {
        const auto packName = pack[nameKey].toString();

        if (packName == "User")
            continue;

        const auto names = library->getLocalPresetNames (owner.getName(), packName);

        for (int i = 0; i < names.size(); ++i)
        {
            // A stop leaves before zipPackInstallers, so no archives are made from a partial
            // export.
            if (threadShouldExit())
                return;

            showMessageWindow ("EXPORT - " + packName + " : " + names[i] + " "
                               + juce::String (i * 100.0 / names.size(), 1) + "%");
            exportPreset (names[i]);
        }
    }

    zipPackInstallers();
}

void InternalPlugin::Preset_Scanner::exportPreset (const juce::String& name)
{
    if (name.isEmpty() || threadShouldExit())
        return;

    auto file = findPresetFile (owner.getName(), name);
    const auto folder = file.getParentDirectory().getFileName();

    // Only presets in a pack folder are exported. A parent named after the processor means that
    // the file lies directly in its preset folder.
    if (! file.existsAsFile() || folder.isEmpty() || folder == owner.getName() || folder == "User")
        return;

    // Paths inside an installer are taken from the file's own content root, user or common.
    const auto root = file.isAChildOf (userContentFolder()) ? userContentFolder() : commonContentFolder();
    // The pack folder's name, and the names below it, come from installed packs: each is resolved inside.
    const auto packDir = childNamed (getProductInstallerFolder(), folder);
    // The path below the content root is repeated inside the pack's folder: a file at a/b/Bass.fx
    // below the root goes to a/b/Bass.fx there.
    const auto target = packDir ? resolveInside (*packDir, file.getRelativePathFrom (root)) : std::nullopt;

    if (! target)
        return;

    auto entry = owner.getPresetEntry (name);
    juce::String pack;
    {
        const juce::ScopedLock sl (owner.getPresetListLock());
        entry.getOrCreateChildWithName (assetKey, nullptr);
        pack = entry.getProperty (packKey, "User").toString();
    }

    if (! target->existsAsFile())
    {
        // The entry has to name the folder its file lies in. On a mismatch the loaded preset's
        // data is asked next, and if that differs too, the pack is set to the folder and the
        // preset saved.
        if (pack.isEmpty() || pack != folder)
        {
            if (! loadPresetAndWait (name))
                return;

            entry = owner.getMetaTree();
            const juce::ScopedLock sl (owner.getPresetListLock());
            pack = entry[packKey].toString();
        }

        if (pack.isEmpty() || pack != folder)
        {
            {
                const juce::ScopedLock sl (owner.getPresetListLock());
                entry.setProperty (packKey, folder, nullptr);
            }

            saveAndUpload (false);
            // The save may have written the preset to another place, so the file is looked up
            // again; the target stays as computed.
            file = findPresetFile (owner.getName(), name);
        }

        if (! copyFileAtomically (file, *target))
            return;
    }

    // The media go with every exported preset, also one exported before, once their download is done.
    juce::ValueTree asset;
    {
        const juce::ScopedLock sl (owner.getPresetListLock());
        asset = entry.getChildWithName (assetKey).createCopy();
    }

    // An entry that the scan made knows nothing of the media: the file names them.
    if (! asset.hasProperty (downloadLinkKey))
        asset = readPresetFile (file).getChildWithName (assetKey);

    const auto localPath = getLocalFileForURL (juce::URL (asset[downloadLinkKey].toString()), false);

    if (localPath.isEmpty())
        return;

    const juce::File local (localPath);

    if (! local.exists())
    {
        owner.webClient->downloadClip (asset.getProperty (idKey, -1), {}, false);

        while (owner.webClient->isDownloading (localPath) || owner.webClient->isDownloading())
            if (! pause (pollMs))
                return;
    }

    // Outside the user content folder the relative path used below would not lead downwards from
    // it, so such media are left out.
    if (! local.existsAsFile() || ! local.isAChildOf (userContentFolder()))
        return;

    // packDir holds a value here, since target would otherwise have been empty and the method
    // left. Media already in the installer stay as they are.
    if (const auto media = resolveInside (*packDir, local.getRelativePathFrom (userContentFolder()));
        media && ! media->existsAsFile())
        copyFileAtomically (local, *media);
}

void InternalPlugin::Preset_Scanner::zipPackInstallers()
{
    const auto productDir = getProductInstallerFolder();

    if (productDir == juce::File() || ! productDir.createDirectory())
        return;

    // Only folders directly inside are packed, so archives from earlier runs, which are files
    // beside them, are not picked up.
    for (const auto& packEntry : juce::RangedDirectoryIterator (productDir, false, "*", juce::File::findDirectories))
    {
        const auto packDir = packEntry.getFile();
        juce::ZipFile::Builder builder;

        // ZIP entry names use forward slashes, so a\Bass.fx is stored as a/Bass.fx.
        for (const auto& fileEntry : juce::RangedDirectoryIterator (packDir, true, "*", juce::File::findFiles))
            builder.addFile (fileEntry.getFile(), archiveCompression,
                             fileEntry.getFile().getRelativePathFrom (packDir).replaceCharacter ('\\', '/'));

        const auto archive = childNamed (productDir, packDir.getFileName() + ".zip");

        if (! archive)
            continue;

        // The lambda refers to this round's builder, so it must not be kept beyond the round.
        writeFileAtomically (*archive,
                             [&builder] (juce::OutputStream& out) { return builder.writeToStream (out, nullptr); });
    }
}

} // namespace tarnwick
