#include "core/library/LibraryManager.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/OutsideXml.h"
#include "core/platform/StoredTree.h"
#include "core/presets/PresetFiles.h"
#include "core/processor/InternalPlugin.h"
#include "core/processor/InternalPluginWorkers.h"
#include "core/service/API_Adaptor.h"
#include "core/shared/MySharedData.h"

namespace tarnwick
{

namespace
{
const juce::Identifier nameKey ("name"), presetNameKey ("preset_name"), pathKey ("path"), fileKey ("file"),
    ownedKey ("owned"), assetKey ("asset"), stateKey ("state"), packKey ("pack"), productNameKey ("product_name"),
    productVersionKey ("product_version"), loadedPresetKey ("loaded_preset"), presetsKey ("presets");

const juce::String userPack ("User"), adminDefaultPack ("Core"), presetExtension (".fx");

/** The last preset name whose download was asked for, for the whole process. */
struct LastDownloadRequest
{
    juce::SpinLock lock;
    juce::String name;
};

LastDownloadRequest& lastDownloadRequest()
{
    static LastDownloadRequest last;
    return last;
}

} // namespace

//==================================================================================================

const juce::CriticalSection& InternalPlugin::getPresetListLock() const
{
    if (auto* library = sharedData->getLibraryManager())
        return library->libraryLock;

    return presetListFallbackLock;
}

juce::String InternalPlugin::getPresetName() const
{
    const juce::ScopedLock sl (getPresetListLock());
    const auto name = meta[nameKey].toString();
    return name.isNotEmpty() ? name : getStateProperty (loadedPresetKey.toString(), {}).toString();
}

juce::ValueTree InternalPlugin::getPresetEntry (const juce::String& presetName)
{
    auto name = toDisplayName (presetName);
    const juce::ScopedLock sl (getPresetListLock());
    const auto current = meta[nameKey].toString();

    if (current.isNotEmpty() && current.equalsIgnoreCase (name))
        name = toDisplayName (current);

    for (auto entry : presets)
        if (entry[nameKey].toString() == name)
            return entry;

    juce::ValueTree entry ("Preset");
    entry.setProperty (nameKey, name, nullptr);
    presets.appendChild (entry, nullptr);
    return entry;
}

juce::StringArray InternalPlugin::copyPresetNames() const
{
    const juce::ScopedLock sl (getPresetListLock());
    return presetNames;
}

juce::StringArray InternalPlugin::getPresetNames()
{
    startPresetScan();
    return copyPresetNames();
}

//==================================================================================================
// Saving and registering

bool InternalPlugin::saveUserPreset()
{
    if (isLoading())
        return false;

    const juce::ScopedLock sl (loadLock);

    juce::MemoryBlock blob;
    getStateInformation (blob);
    const auto hex = stateToHex (blob);

    juce::ValueTree file ("Preset");
    {
        const juce::ScopedLock listLock (getPresetListLock());
        meta.setProperty (productNameKey, getName(), nullptr);
        meta.setProperty (productVersionKey, juce::String (getProductVersion(), 2), nullptr);
        file.appendChild (meta.getOrCreateChildWithName (assetKey, nullptr).createCopy(), nullptr);

        for (int i = 0; i < meta.getNumProperties(); ++i)
        {
            const auto key = meta.getPropertyName (i);

            if (! key.toString().equalsIgnoreCase (ownedKey.toString())
                && ! key.toString().equalsIgnoreCase (stateKey.toString()))
                file.setProperty (key, meta[key].toString(), nullptr);
        }
    }

    if (hex.isEmpty())
        return false;

    file.setProperty (stateKey, hex, nullptr);

    auto name = file[nameKey].toString();

    if (name.isEmpty())
        name = file[presetNameKey].toString();

    if (name.isEmpty())
        return false;

    file.setProperty (presetNameKey, name, nullptr);

    const auto processorFolder = getUserPresetFolder (getName());
    const auto folder =
        sharedData->isAdminUser()
            ? getPackFolder (processorFolder, file.getProperty (packKey, adminDefaultPack), adminDefaultPack)
            : getPackFolder (processorFolder, userPack, userPack);
    const auto target = childNamed (folder, name + presetExtension);

    if (! target || ! writeFileAtomically (*target, presetFileText (file)))
        return false;

    // The name is the preset's identity: once the new file stands, its namesakes in other packs go.
    for (auto& other : findFilesNamed (processorFolder, target->getFileName()))
        if (other != *target && other.getParentDirectory().getFileNameWithoutExtension() != folder.getFileName())
            other.deleteFile();

    sendChangeMessage();
    return true;
}

bool InternalPlugin::registerPresetFile (const juce::File& presetFile)
{
    juce::FileInputStream stream (presetFile);

    if (! stream.openedOk())
        return false;

    auto xml = parseOutsideXml (stream.readEntireStreamAsString());

    if (xml == nullptr)
    {
        {
            const juce::ScopedLock sl (getPresetListLock());
            presets.removeChild (presets.getChildWithProperty (nameKey, presetFile.getFileNameWithoutExtension()),
                                 nullptr);
        }

        setAsideDamagedPreset (presetFile);
        return false;
    }

    if (xml->getNumAttributes() == 0)
        return false;

    const auto tree = juce::ValueTree::fromXml (*xml);

    if (tree.getNumProperties() == 0)
    {
        setAsideDamagedPreset (presetFile);
        return false;
    }

    const auto placed =
        movePresetIntoPackFolder (presetFile, getUserPresetFolder (getName()), tree[packKey].toString());
    const auto name = toDisplayName (tree[nameKey].toString());

    const juce::ScopedLock sl (getPresetListLock());
    auto entry = getPresetEntry (name);

    for (int i = 0; i < tree.getNumProperties(); ++i)
        entry.setProperty (tree.getPropertyName (i), tree.getProperty (tree.getPropertyName (i)), nullptr);

    for (const auto& child : tree)
    {
        entry.removeChild (entry.getChildWithName (child.getType()), nullptr);
        entry.appendChild (child.createCopy(), nullptr);
    }

    entry.setProperty (pathKey, placed.getFullPathName(), nullptr);
    entry.setProperty (packKey, placed.getParentDirectory().getFileName(), nullptr);

    if (! presetNames.contains (entry[nameKey].toString()))
    {
        presetNames.add (entry[nameKey].toString());
        presetNames.sortNatural();
    }

    return true;
}

//==================================================================================================
// Loading and stepping

bool InternalPlugin::loadPreset (const juce::String& requestedName, bool force)
{
    stateLoaded = true;
    const auto name = toDisplayName (requestedName);
    const auto file = findPresetFile (getName(), name);

    if (! force && getPresetName().equalsIgnoreCase (name))
        return false;

    if (isLoading() && loadSave->isThreadRunning())
        loadSave->stopThread (3000);

    if (force)
    {
        const juce::SpinLock::ScopedLockType sl (lastDownloadRequest().lock);
        lastDownloadRequest().name.clear();
    }

    setPendingPreset (name);

    // Only this preset's own download is waited for; its reply loads pendingPresetName.
    const auto expected = file != juce::File() ? file : presetDownloadTarget (name);

    if (expected != juce::File() && webClient->isDownloading (expected.getFullPathName()))
        return false;

    if (! file.existsAsFile())
    {
        requestPresetDownload (name);
        return false;
    }

    // Read and decode first: a preset that cannot be used leaves the current sound and its name alone.
    auto tree = readPresetFile (file);

    if (! tree.isValid())
        return false;

    const auto bytes = stateFromHex (tree[stateKey].toString());

    if (! isApplicableState (bytes))
    {
        setAsideDamagedPreset (file);
        return false;
    }

    auto entry = getPresetEntry (name);
    {
        const juce::ScopedLock sl (getPresetListLock());
        meta = entry;
        meta.setProperty (nameKey, name, nullptr);
        meta.setProperty (presetNameKey, name, nullptr);
        meta.setProperty (pathKey, file.getFullPathName(), nullptr);
        meta.setProperty (fileKey, file.getRelativePathFrom (getUserPresetFolder (getName())), nullptr);
    }

    const float fileVersion = tree.hasProperty (productVersionKey) ? (float) tree[productVersionKey] : -1.0f;

    if (juce::exactlyEqual (fileVersion, -1.0f) || getProductVersion() > fileVersion)
        requestPresetUpdate (false);

    const float knownVersion = entry[productVersionKey];

    if (knownVersion > fileVersion && ! juce::exactlyEqual (knownVersion, 0.0f))
        requestPresetDownload (name); // the service has a newer file; meanwhile the local one plays

    setStateFromData (bytes.getData(), (int) bytes.getSize(), false);

    if (auto loaded = readStoredState (bytes.getData(), bytes.getSize()); loaded.isValid())
    {
        const juce::ScopedLock sl (stateLock);
        preset = loaded;
    }

    {
        // The state names its preset, which makes the state step describe it with a copy: the loaded
        // preset's description is its entry in the list.
        const juce::ScopedLock sl (getPresetListLock());
        meta = entry;
    }

    tree.removeProperty (stateKey, nullptr);
    applyPresetInfo (tree);
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
    sendChangeMessage();
    return true;
}

juce::File InternalPlugin::presetDownloadTarget (const juce::String& presetName)
{
    const auto pack = getPresetEntry (presetName)[packKey].toString();
    const auto processorFolder = getUserPresetFolder (getName());
    const auto folder =
        pack.isEmpty() ? std::optional<juce::File> (processorFolder) : childNamed (processorFolder, pack);

    if (! folder)
        return {};

    return childNamed (*folder, toDisplayName (presetName) + presetExtension).value_or (juce::File());
}

void InternalPlugin::loadPresetAt (int index)
{
    loadPreset (copyPresetNames()[index], false);
}

void InternalPlugin::loadNextPreset()
{
    const auto names = copyPresetNames();
    const int n = names.size();

    if (n > 0)
        loadPreset (names[(names.indexOf (getPresetName(), true) + 1) % n], false);
}

void InternalPlugin::loadPreviousPreset()
{
    const auto names = copyPresetNames();
    const int n = names.size();

    if (n > 0)
        loadPreset (names[(n + names.indexOf (getPresetName(), true) - 1) % n], false);
}

void InternalPlugin::requestPresetDownload (const juce::String& presetName)
{
    {
        auto& last = lastDownloadRequest();
        const juce::SpinLock::ScopedLockType sl (last.lock);

        if (last.name == presetName)
        {
            last.name.clear();
            return;
        }

        last.name = presetName;
    }

    auto pack = getPresetEntry (presetName)[packKey].toString();

    if (! childNamed (getUserPresetFolder (getName()), pack))
        pack.clear();

    webClient->downloadPreset (presetName, getName(), pack);
}

void InternalPlugin::reloadCurrentPreset()
{
    const auto name = getPresetName();

    if (name.isEmpty())
        return;

    // The local file and the description stay until a readable replacement has arrived (see
    // handleApiResponses): a refresh without the service loses nothing.
    {
        const juce::SpinLock::ScopedLockType sl (lastDownloadRequest().lock);
        lastDownloadRequest().name.clear();
    }

    setPendingPreset (toDisplayName (name));
    refreshPresetFile (name);
    startPresetScan();
}

void InternalPlugin::setPendingPreset (const juce::String& name)
{
    pendingPresetName = name;
    pendingPresetSince = hostStatesReceived.load();
}

bool InternalPlugin::claimPendingPreset (const juce::String& name)
{
    if (pendingPresetName.isEmpty() || toDisplayName (pendingPresetName) != name)
        return false;

    pendingPresetName.clear();
    return pendingPresetSince == hostStatesReceived.load();
}

void InternalPlugin::clearLoadedPreset()
{
    const bool hadMeta = meta.isValid();
    resetMetaAndState();

    if (hadMeta)
        sendChangeMessage();

    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

//==================================================================================================
// Lists, packs and favourites

juce::StringArray InternalPlugin::getPresetPackNames()
{
    if (auto* library = sharedData->getLibraryManager())
        return library->getLocalPackNames (getName());

    return {};
}

juce::StringArray InternalPlugin::getPresetFileNamesInPack (const juce::String& pack)
{
    if (auto* library = sharedData->getLibraryManager())
        return library->getLocalPresetNames (getName(), pack);

    return {};
}

juce::ValueTree InternalPlugin::getPacksTree()
{
    auto* library = sharedData->getLibraryManager();

    if (library == nullptr)
        return juce::ValueTree ("packs");

    juce::StringArray packNames;
    {
        const juce::ScopedLock sl (getPresetListLock());

        for (const auto& entry : presets)
            packNames.addIfNotAlreadyThere (entry[packKey].toString());
    }

    for (const auto& pack : packNames)
    {
        if (pack.isEmpty())
            continue;

        auto packTree = library->getPack (getName(), pack);
        const juce::ScopedLock sl (library->libraryLock);

        if (packTree.isValid())
            packTree.getOrCreateChildWithName (presetsKey, nullptr);
    }

    return library->copyPacks (getName());
}

juce::String InternalPlugin::getFavourite (int index)
{
    if (! juce::isPositiveAndBelow (index, favourites.size()))
        return {};

    const auto name = favourites[index];
    return name.isNotEmpty() ? name : getProgramName (index);
}

void InternalPlugin::setFavourite (int index, const juce::String& name)
{
    if (index < 0)
        return;

    if (index < favourites.size())
        favourites.set (index, name);
    else
        favourites.add (name);
}

bool InternalPlugin::isPresetEdited()
{
    juce::ValueTree loaded;
    {
        const juce::ScopedLock sl (stateLock);
        loaded = preset.createCopy();
    }

    if (loaded.getNumChildren() == 0)
        return false;

    juce::ValueTree now (loaded.getType());

    for (int i = 0; i < getNumParams(); ++i)
    {
        auto* param = getParam (i);

        if (param == nullptr || param->saveMode != 0)
            continue;

        param->saveState (now);
        const auto id = param->getIdentifier();

        const auto saved = loaded.getChildWithName (id);

        if (saved.isValid() && ! now.getChildWithName (id).isEquivalentTo (saved))
            return true;
    }

    return false;
}

//==================================================================================================
// The workers

void InternalPlugin::startPresetScan()
{
    if (! workersStopped)
        presetSearcher->startScan();
}

bool InternalPlugin::isPresetScanRunning() const
{
    return presetSearcher->isThreadRunning();
}

void InternalPlugin::startContentRescan (int job)
{
    if (workersStopped)
        return;

    if (contentRescanner == nullptr)
        contentRescanner = std::make_unique<Preset_Scanner> (*this);

    contentRescanner->startJob (job);
}

} // namespace tarnwick
