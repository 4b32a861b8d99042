/*
 * Runs two jobs on one thread, one at a time: a scan that enters the preset files in the library's
 * list, and an upkeep that fills in and prunes that list. startScan and the timer both start the
 * thread under startLock, setting mode first for run to read. The owner is held weakly and checked
 * again between steps, as it may go while a job runs. The list lock is held while entries are
 * changed.
 */
#include "core/presets/PresetSearcher.h"

#include "core/library/LibraryManager.h"
#include "core/platform/Folders.h"
#include "core/platform/OutsideXml.h"
#include "core/platform/Utf8Check.h"
#include "core/presets/PresetFiles.h"
#include "core/service/API_Adaptor.h"
#include "core/shared/MySharedData.h"

namespace tarnwick
{

namespace
{
const juce::Identifier nameKey ("name"), presetNameKey ("preset_name"), pathKey ("path"), packKey ("pack"),
    idKey ("id"), stateKey ("state"), assetKey ("asset");

constexpr int upkeepPollMs = 400;
constexpr int loadLockPollMs = 100;
constexpr int stopGraceMs = 1000;

/** Holds a lock entered with tryEnter until the end of the scope. */
struct EnteredLock
{
    // Does not enter the lock: the calling thread must already hold it through a successful
    // tryEnter, or the exit in the destructor has no matching entry.
    explicit EnteredLock (const juce::CriticalSection& lockToExit) : lock (lockToExit) {}
    ~EnteredLock() { lock.exit(); }

    const juce::CriticalSection& lock;
    JUCE_DECLARE_NON_COPYABLE (EnteredLock)
};

/** Only the outer element is parsed: the scan needs to know that a file is a document, not its content. */
bool holdsDocument (const juce::String& text)
{
    return isWholeUtf8 (text) && juce::XmlDocument (text).getDocumentElement (true) != nullptr;
}
} // namespace

InternalPlugin::PresetSearcher::PresetSearcher (InternalPlugin& ownerToUse)
    : juce::Thread ("Preset Searching"), owner (&ownerToUse), sharedData (getSharedData())
{
    startTimer (upkeepPollMs);
}

InternalPlugin::PresetSearcher::~PresetSearcher()
{
    // The timer goes first, so that no tick can start the thread again once it was stopped.
    // stopThread wakes a waiting thread, and ends it by force when the 1000 ms have passed.
    stopTimer();
    stopThread (stopGraceMs);
}

// A request made while a scan or the upkeep is running is dropped, not queued.
void InternalPlugin::PresetSearcher::startScan()
{
    const juce::ScopedLock sl (startLock);

    if (owner == nullptr || isThreadRunning())
        return;

    mode = scanMode;
    startThread (juce::Thread::Priority::normal);
}

void InternalPlugin::PresetSearcher::timerCallback()
{
    auto* plugin = owner.get();

    if (plugin == nullptr)
        return;

    if (upkeepDone)
    {
        stopTimer();
        return;
    }

    const juce::ScopedLock sl (startLock);

    // A busy thread or a processor that is not top-level costs only this tick. With a scan running
    // for the first second, the ticks at 400 and 800 ms do nothing and the one at 1200 ms can
    // start the upkeep.
    if (! isThreadRunning() && plugin->isTopLevel() && ! plugin->workersStopped)
    {
        mode = upkeepMode;
        startThread (juce::Thread::Priority::background);
    }
}

void InternalPlugin::PresetSearcher::run()
{
    if (mode == scanMode)
        scan();
    else if (mode == upkeepMode && ! upkeepDone)
        upkeep();
}

//==================================================================================================
// The folder scan

void InternalPlugin::PresetSearcher::scan()
{
    auto* plugin = owner.get();
    auto* library = sharedData->getLibraryManager();

    if (plugin == nullptr || library == nullptr || threadShouldExit())
        return;

    auto presets = library->getPresetsTree (plugin->getName());

    // A plain file occupying the folder's path would make createDirectory fail, so it is removed
    // first.
    if (userPresetsFolder().existsAsFile())
        userPresetsFolder().deleteFile();

    userPresetsFolder().createDirectory();

    EntryIndex index;
    // The user folder comes second: when both hold a "Bass.fx", their common entry ends with the
    // user file's path and pack.
    scanFolder (getCommonPresetFolder (plugin->getName()), presets, index);
    scanFolder (getUserPresetFolder (plugin->getName()), presets, index);

    // An interrupted scan does not hand its partly updated list to the processor.
    if (presets.isValid() && ! threadShouldExit() && owner != nullptr)
        owner->setPresetsTree (presets);
}

void InternalPlugin::PresetSearcher::scanFolder (const juce::File& folder, juce::ValueTree library, EntryIndex& index)
{
    if (! folder.isDirectory())
        return;

    // Listed first and renamed afterwards: renaming while the folder is being read may skip files.
    juce::Array<juce::File> files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*.fx", juce::File::findFiles))
    {
        if (threadShouldExit())
            return;

        files.add (entry.getFile());
    }

    for (const auto& found : files)
    {
        if (threadShouldExit() || owner == nullptr)
            return;

        const auto file = giveDisplayName (found);

        if (file.existsAsFile())
            registerFile (file, library, index);
    }
}

juce::File InternalPlugin::PresetSearcher::giveDisplayName (const juce::File& file)
{
    const auto displayName = toDisplayName (file.getFileNameWithoutExtension());

    if (displayName == file.getFileNameWithoutExtension())
        return file;

    const auto target = childNamed (file.getParentDirectory(), displayName + file.getFileExtension());

    if (! target)
        return file;

    // On a file system that ignores case the "other" file may be this one: then it is renamed in place.
    if (target->existsAsFile() && target->getFileIdentifier() != file.getFileIdentifier())
    {
        // The newer file takes the name, the older is set aside, so a fresh save is never lost; on equal
        // times (file times may count whole seconds) the file arriving under its raw name is the fresh one.
        if (file.getLastModificationTime() < target->getLastModificationTime())
        {
            // If "my_bass.fx" dates from 10:00 and "My Bass.fx" from 10:05, the first becomes
            // "my_bass.fx.bak". With the times swapped or equal, "My Bass.fx" is set aside and the
            // raw file takes its name.
            setAsideDamagedPreset (file);
            return *target;
        }

        setAsideDamagedPreset (*target);
    }

    // A failed rename returns the raw file, which then still gets an entry under its raw name.
    return file.moveFileTo (*target) ? *target : file;
}

void InternalPlugin::PresetSearcher::registerFile (const juce::File& file, juce::ValueTree library, EntryIndex& index)
{
    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return;

    if (! holdsDocument (stream.readEntireStreamAsString()))
    {
        // An incomplete document may be a download still being written, so such a file keeps its
        // name. It gets no entry in either case.
        if (owner != nullptr && ! owner->webClient->isDownloading (file.getFullPathName()))
            setAsideDamagedPreset (file);

        return;
    }

    auto* plugin = owner.get();

    if (plugin == nullptr)
        return;

    // A long state load holds the load lock: the scan waits for it, but ends when asked to.
    while (! plugin->loadLock.tryEnter())
    {
        if (threadShouldExit())
            return;

        wait (loadLockPollMs);
    }

    const EnteredLock loadLock (plugin->loadLock);
    const juce::ScopedLock sl (plugin->getPresetListLock());
    const auto name = file.getFileNameWithoutExtension();

    if (index.count != library.getNumChildren())
    {
        index.byName.clear();

        // Backwards, so that the first of several entries of one name is the one found, as a search finds it.
        for (int i = library.getNumChildren(); --i >= 0;)
            index.byName[library.getChild (i)[nameKey].toString()] = library.getChild (i);
    }

    // An unknown name gets an invalid tree here. As entry is a reference, what is assigned to it
    // below also lands in the index.
    auto& entry = index.byName[name];

    // An equal count does not prove the index current: one entry removed and one added leave 40 at
    // 40. A detached or renamed entry, or an unknown name, is therefore looked up in the list
    // itself.
    if (! entry.isValid() || entry.getParent() != library || entry[nameKey].toString() != name)
        entry = library.getChildWithProperty (nameKey, name);

    if (! entry.isValid())
    {
        entry = juce::ValueTree ("Preset");
        entry.setProperty (nameKey, name, nullptr);
        library.appendChild (entry, nullptr);
    }

    // Counting the entry just appended keeps the next file from rebuilding the whole index.
    index.count = library.getNumChildren();

    if (! entry.hasProperty (presetNameKey))
        entry.setProperty (presetNameKey, name, nullptr);

    entry.setProperty (pathKey, file.getFullPathName(), nullptr);
    entry.setProperty (packKey, file.getParentDirectory().getFileName(), nullptr);
}

//==================================================================================================
// The library upkeep

void InternalPlugin::PresetSearcher::upkeep()
{
    auto* library = sharedData->getLibraryManager();

    if (owner == nullptr || library == nullptr)
        return;

    auto presets = library->getPresetsTree (owner->getName());
    // The entries are gathered under the lock and completed after it, so that the file reads do
    // not hold it. The trees in the array refer to the same nodes, so changes to them reach the
    // list.
    juce::Array<juce::ValueTree> withoutId;
    {
        const juce::ScopedLock sl (library->libraryLock);

        for (const auto& entry : presets)
            if (! entry.hasProperty (idKey))
                withoutId.add (entry);
    }

    for (auto& entry : withoutId)
    {
        if (threadShouldExit() || owner == nullptr)
            return;

        completeFromFile (entry);
    }

    tidy (presets);

    // A pass cut short leaves the flag unset, and the timer starts another.
    if (! threadShouldExit())
        upkeepDone = true;
}

void InternalPlugin::PresetSearcher::completeFromFile (juce::ValueTree entry)
{
    auto* plugin = owner.get();
    juce::String name;
    {
        const juce::ScopedLock sl (plugin->getPresetListLock());
        name = entry[nameKey].toString();
    }

    if (name.isEmpty())
        return;

    const auto file = findPresetFile (plugin->getName(), name);
    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return;

    const auto xml = parseOutsideXml (stream.readEntireStreamAsString());

    if (xml == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    // The folder decides the pack here, not the file's own "pack" text. The loop below passes it
    // on only to an entry that has none.
    tree.setProperty (packKey, file.getParentDirectory().getFileName(), nullptr);
    juce::ValueTree asset;
    {
        const juce::ScopedLock sl (plugin->getPresetListLock());
        // A list entry carries no state blob: an existing one is removed here, and the file's is
        // skipped below.
        entry.removeProperty (stateKey, nullptr);

        for (int i = 0; i < tree.getNumProperties() && ! threadShouldExit(); ++i)
        {
            const auto key = tree.getPropertyName (i);

            if (key != stateKey && ! entry.hasProperty (key))
                entry.setProperty (key, tree[key].toString(), nullptr);
        }

        entry.getOrCreateChildWithName (assetKey, nullptr);
        asset = tree.getChildWithName (assetKey);
    }

    if (asset.isValid())
        plugin->setAssetInfo (asset, false);
}

void InternalPlugin::PresetSearcher::tidy (juce::ValueTree library)
{
    auto* plugin = owner.get();
    const auto processorFolder = getUserPresetFolder (plugin->getName());
    const juce::ScopedLock sl (plugin->getPresetListLock());
    juce::StringArray seen;

    // Walking backwards keeps the remaining indices right after a removal, and makes the last of
    // several duplicates the one that stays.
    for (int i = library.getNumChildren(); --i >= 0 && ! threadShouldExit();)
    {
        auto entry = library.getChild (i);
        const auto displayName = toDisplayName (entry[nameKey].toString());

        if (displayName.isEmpty())
        {
            library.removeChild (i, nullptr);
            continue;
        }

        entry.removeProperty (stateKey, nullptr);

        // A file lying directly in the user's processor folder goes into its pack folder, as registering
        // does. The entry's "path" may come from a file or a reply, so it is only followed inside that folder.
        if (entry[packKey].toString().equalsIgnoreCase (plugin->getName()))
        {
            const auto file = childNamed (processorFolder, juce::File (entry[pathKey].toString()).getFileName());

            if (file && file->existsAsFile() && juce::File (entry[pathKey].toString()) == *file)
            {
                // registerFile stores the parent folder's name as the pack, which here is only the
                // processor's name. The pack is therefore read from the file, and without a usable
                // one the file goes to "User".
                auto fileTree = readPresetFile (*file);
                const auto placed = movePresetIntoPackFolder (*file, processorFolder, fileTree[packKey].toString());
                entry.setProperty (pathKey, placed.getFullPathName(), nullptr);
                entry.setProperty (packKey, placed.getParentDirectory().getFileName(), nullptr);
            }
        }

        if (! entry.hasProperty (idKey) && ! entry.hasProperty (pathKey))
        {
            library.removeChild (i, nullptr);
            continue;
        }

        // Built after the pack was corrected. "myBass" and "My Bass" in pack "Dub" both give "My
        // BassDub", so one goes, while a "My Bass" in another pack stays.
        const auto key = displayName + entry[packKey].toString();

        if (seen.contains (key))
            library.removeChild (i, nullptr);
        else
            seen.add (key);
    }
}

} // namespace tarnwick
