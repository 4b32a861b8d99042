/*
 * Runs the library's three background jobs: finding audio files in folders, reading the stored
 * trees, and fetching the presets of a pack. The reader parses a file without the lock, merges it
 * into the live tree under the lock, and at the end tells the manager on the message thread. The
 * scanner hands its files to the manager one by one. The downloader feeds its own web client, and
 * waitWhileBusy holds it back while too much is under way. Each destructor stops its thread first,
 * because run() uses members that are about to go.
 */
#include "core/library/LibraryThreads.h"

#include "core/library/LibraryManager.h"
#include "core/platform/Folders.h"
#include "core/platform/StoredTree.h"
#include "dsp/StoredValue.h"

namespace tarnwick
{
namespace
{
constexpr int mostTransfers = 10;
constexpr int pollMs = 100;

/** The property that tells two entries of a library tree apart; none for a product's container. */
juce::Identifier entryKey (const juce::ValueTree& entry)
{
    // The order matters: two files called "Kick" in different folders have the same "name", so an
    // entry with a "path" is told apart by that alone.
    for (const auto* key : { "path", "id", "name" })
        if (entry.hasProperty (key))
            return key;

    return {};
}

/** Adds what the stored tree holds and the live one lacks: entries entered since the start stay. */
void mergeInto (juce::ValueTree live, const juce::ValueTree& stored)
{
    // A live value wins over the stored one, since it may have been set while the file was still
    // being read.
    for (int i = 0; i < stored.getNumProperties(); ++i)
        if (const auto name = stored.getPropertyName (i); ! live.hasProperty (name))
            live.setProperty (name, stored[name], nullptr);

    for (const auto& child : stored)
    {
        const auto key = entryKey (child);
        juce::ValueTree match;

        // Without a key the type alone decides, so a keyless container is merged into the first
        // live child of its type instead of being added beside it.
        for (const auto& candidate : live)
            if (candidate.getType() == child.getType() && (key.isNull() || candidate[key] == child[key]))
            {
                match = candidate;
                break;
            }

        if (match.isValid())
            mergeInto (match, child);
        else
            live.appendChild (child.createCopy(), nullptr);
    }
}
} // namespace

//==================================================================================================
AudioScanner::AudioScanner (LibraryManager& manager, const juce::StringArray& folders)
    : juce::Thread ("Audio Scanner"), library (manager), folderList (folders)
{}

AudioScanner::~AudioScanner()
{
    // The run looks for the stop request once per file found, so the wait normally lasts no longer
    // than the file in hand.
    stopThread (1000);
}

void AudioScanner::run()
{
    const auto wildcard = library.audioFormats.getWildcardForAllFormats();

    for (const auto& path : folderList)
    {
        for (const auto& item : juce::RangedDirectoryIterator (juce::File (path), true, wildcard, juce::File::findFiles,
                                                               juce::File::FollowSymlinks::noCycles))
        {
            if (threadShouldExit())
                return;

            const auto file = item.getFile();

            // The synth's own folder of sounds, and the preview copies of clips, are not the user's.
            if (file.getParentDirectory().getFileName() == "Marrowby Synth"
                || file.getFileNameWithoutExtension().endsWith ("_p"))
                continue;

            std::unique_ptr<juce::AudioFormatReader> reader (library.audioFormats.createReaderFor (file));

            if (reader == nullptr || reader->sampleRate <= 0.0)
                continue;

            // The cast drops the fraction: a file of 59.9 s counts as 59 and becomes a sample, one
            // of exactly 60 s becomes a track.
            const auto seconds = (juce::int64) ((double) reader->lengthInSamples / reader->sampleRate);
            // Closes the file before the manager works on it.
            reader.reset();

            if (seconds >= 60)
                library.addTrackFile (file);
            else
                library.addSampleFile (file);
        }
    }
}

//==================================================================================================
LibraryReader::LibraryReader (juce::ValueTree libraryTree, LibraryManager& owner)
    : juce::Thread ("Library Reader"), library (libraryTree), manager (owner)
{}

LibraryReader::~LibraryReader()
{
    stopThread (2000);
}

void LibraryReader::run()
{
    juce::StringArray read;

    for (const auto* name : { "Samples", "Tracks", "Presets", "Packs" })
    {
        // Stopping here leaves namesRead empty and sends no message, so a read cut short does not
        // count any file as safe to write.
        if (threadShouldExit())
            return;

        const auto file = userLibraryFolder().getChildFile (name);

        if (! file.existsAsFile())
        {
            // An absent file has nothing to lose, so it counts as read and may be created later.
            read.add (name);
            continue;
        }

        // A file that cannot be opened is kept, and left unwritten at shutdown.
        juce::MemoryBlock content;
        {
            // The inner scope closes the stream before a damaged file is moved; Windows refuses to
            // rename a file that is open.
            juce::FileInputStream in (file);

            if (! in.openedOk())
                continue;

            in.readIntoMemoryBlock (content);
        }

        if (const auto stored = readStoredTree (content.getData(), content.getSize()); stored.isValid())
        {
            // Held for the merge only; disk access and parsing are already over. A ValueTree
            // refers to shared data, so merging into the returned child changes the live tree
            // itself.
            const juce::ScopedLock sl (manager.libraryLock);
            mergeInto (library.getChildWithName (name), stored);
        }
        else
        {
            // Damaged: set aside, so the next shutdown writes a fresh one without losing this.
            file.moveFileTo (file.withFileExtension ("bak"));
        }

        read.add (name);
    }

    namesRead = read;
    // The manager may be gone by the time the message is delivered, so the call holds a weak
    // reference and its own copy of the names, and nothing of this thread object.
    juce::MessageManager::callAsync (
        [weak = manager.weakThis, read]
        {
            if (auto* owner = weak.get())
                owner->libraryWasRead (read);
        });
}

//==================================================================================================
PackDownloader::PackDownloader (LibraryManager& manager) : juce::Thread ("Pack Downloader"), library (manager) {}

PackDownloader::~PackDownloader()
{
    stopThread (10000);
}

bool PackDownloader::stopThread (int timeOutMs)
{
    // The flag goes up before the requests are cancelled, so that a run woken by the cancelled
    // request finds the stop request at its next check.
    signalThreadShouldExit();
    adaptor.cancelOpenRequests();
    return juce::Thread::stopThread (timeOutMs);
}

bool PackDownloader::waitWhileBusy (bool untilIdle)
{
    // With untilIdle false, 10 transfers let the caller go on and 11 hold it. With true, a single
    // one holds it, and so does a download the client still reports when both counts are 0.
    const auto busy = [this, untilIdle]
    {
        const int transfers = adaptor.getNumQueuedRequests() + adaptor.getNumDownloads();
        return transfers > mostTransfers || (untilIdle && (transfers > 0 || adaptor.isDownloading()));
    };

    // The exit flag is tested after every wait, which lasts at most 100 ms; false tells the caller
    // to drop what is still queued.
    while (busy())
        if (wait (pollMs), threadShouldExit())
            return false;

    return true;
}

void PackDownloader::run()
{
    if (! pack.isValid())
        return;

    const auto product = pack["plugin"].toString();
    const auto packId = readNumber (pack, "id", -1);
    // The loop counts through its own copy, so a change to the live pack cannot shift the indices.
    const auto presets = pack.getChildWithName ("presets").createCopy();
    progress = 0.0f;

    for (int k = 0; k < presets.getNumChildren(); ++k)
    {
        // Counts the presets already handled: before the fourth of four it is 0.75.
        progress = (float) k / (float) presets.getNumChildren();

        if (threadShouldExit())
        {
            adaptor.clearAll();
            return;
        }

        const auto name = presets.getChild (k)["name"].toString();
        const auto info = adaptor.getPresetByName (product, name, true).tree.getChild (0);

        // The two fallbacks differ on purpose: a pack without an "id" (-1) and a preset without a
        // "pack_id" (-2) must not pass for a match. A preset of the same name from another pack is
        // skipped too.
        if (info.isValid() && readNumber (info, "pack_id", -2) == packId)
        {
            adaptor.downloadPreset (name, product, info["pack"].toString());
            adaptor.downloadClip (readNumber (info, "asset_id", -1), {}, false);
        }

        if (! waitWhileBusy (false))
        {
            adaptor.clearAll();
            return;
        }
    }

    // Ends only when nothing is queued and no transfer runs.
    if (waitWhileBusy (true))
        library.sendChangeMessage();
}

void PackDownloader::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const auto replies = adaptor.copyResponses();

    // Works on a copy of the replies, so removing one from the client does not disturb the loop.
    // Replies whose address is not a file are left in the client.
    for (int i = replies.size(); --i >= 0;)
    {
        const auto& reply = replies.getReference (i);

        if (! reply.url.toString (false).startsWith ("file"))
            continue;

        // A sample of an instrument preset brings the preset with it.
        if (const auto name = juce::File (reply.text).getFileName(); name.endsWith ("_sample.flac"))
            adaptor.downloadPreset (name.dropLastCharacters (12), "SFZ", "User");

        adaptor.removeResponse (reply);
    }
}

} // namespace tarnwick
