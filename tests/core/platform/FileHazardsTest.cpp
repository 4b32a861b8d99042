/*
 * Feeds damaged and hostile input to the code that writes files, resolves names, unpacks archives
 * and reads stored trees, using real files in a scratch folder. Most tests check both the result
 * returned and what is left on disk, because a refusal that still wrote something would be a
 * failure. The archive tests build their zips on the spot, and file times decide whether unpacking
 * may replace a file that is already there.
 */
#include "core/platform/ArchiveUnpacker.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/SafePath.h"
#include "core/platform/StoredTree.h"
#include "support/Archives.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tarnwick
{
namespace
{
/** A fresh folder for each test, removed afterwards. */
class FileHazards : public testing::Test
{
protected:
    // TemporaryFile only picks an unused name; SetUp makes a folder of it. TearDown deletes that
    // folder with its contents, which TemporaryFile, meant for a single file, would not do. It
    // must be declared before root, which is initialised from it.
    juce::TemporaryFile scratch;
    juce::File root = scratch.getFile();

    void SetUp() override { ASSERT_TRUE (root.createDirectory()); }
    void TearDown() override { root.deleteRecursively(); }

    juce::File file (const juce::String& path) const { return root.getChildFile (path); }

    // Makes the parent folders first and returns the target, so a call can stand wherever the file
    // itself is needed.
    static juce::File write (const juce::File& target, const juce::String& text)
    {
        target.getParentDirectory().createDirectory();
        target.replaceWithText (text);
        return target;
    }

    // Lists hidden files as well, through the second search, so that a leftover temporary file
    // with a dot name shows up. Hidden folders are not listed. The names are sorted so that they
    // can be compared with a fixed list.
    juce::StringArray namesIn (const juce::File& folder) const
    {
        juce::StringArray names;

        for (const auto& entry :
             folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false))
            names.add (entry.getFileName());

        for (const auto& entry : folder.findChildFiles (juce::File::findFiles, false, ".*"))
            names.add (entry.getFileName());

        names.sort (false);
        return names;
    }
};

} // namespace

//==============================================================================
TEST_F (FileHazards, AtomicWriteReplacesTheWholeFileAndMakesItsFolders)
{
    const auto target = file ("a/b/settings");

    // The first content is longer than the second (21 bytes against 6), so writing over it without
    // cutting the file would leave a tail behind.
    ASSERT_TRUE (writeFileAtomically (target, juce::String ("first, longer content")));
    ASSERT_TRUE (writeFileAtomically (target, juce::String (juce::CharPointer_UTF8 ("zw\xc3\xb6lf"))));

    juce::MemoryBlock bytes;
    target.loadFileAsData (bytes);
    EXPECT_EQ (bytes.toString(), juce::String (juce::CharPointer_UTF8 ("zw\xc3\xb6lf")));
    EXPECT_EQ (bytes.getSize(), 6u); // UTF-8, no byte-order mark
    EXPECT_EQ (namesIn (target.getParentDirectory()), juce::StringArray ("settings"));
}

TEST_F (FileHazards, AFailedAtomicWriteLeavesTheOldFileAndNoLeftovers)
{
    const auto target = write (file ("user"), "old");

    EXPECT_FALSE (writeFileAtomically (target,
                                       [] (juce::OutputStream& out)
                                       {
                                           // Some output exists by the time the writer gives up,
                                           // so returning false has to discard it and leave the
                                           // target untouched.
                                           out.writeString ("half of the new");
                                           return false; // the writer gave up part-way
                                       }));

    // Two targets that cannot be written: one whose parent is a plain file, so its folder cannot
    // be made, and one that is itself a folder.
    const auto blocked = write (file ("plain-file"), "x").getChildFile ("under-a-file");
    EXPECT_FALSE (writeFileAtomically (blocked, juce::String ("new")));
    EXPECT_FALSE (writeFileAtomically (root, juce::String ("new")));

    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_EQ (namesIn (root), juce::StringArray ({ "plain-file", "user" }));
}

//==============================================================================
TEST_F (FileHazards, ResolvesNamesInsideTheFolderAndRefusesTheRest)
{
    const auto folder = file ("content");
    folder.createDirectory();
    file ("outside").createDirectory();
    // The file the call is made on is the link's destination and the argument is the link. One
    // link leads out of the folder and one stays inside, so links are judged by where they land
    // and not refused outright.
    file ("outside").createSymbolicLink (folder.getChildFile ("out-link"), true);
    folder.getChildFile ("sub").createDirectory();
    folder.getChildFile ("sub").createSymbolicLink (folder.getChildFile ("in-link"), true);

    const std::pair<const char*, const char*> accepted[] = {
        { "a.txt", "a.txt" },
        { "sub/b.txt", "sub/b.txt" },
        { "sub\\c.txt", "sub/c.txt" },
        { "./d.txt", "d.txt" },
        { "sub//e.txt", "sub/e.txt" },
        // Names beginning with "~" are names like any other: never the home folder of anybody.
        { "~", "~" },
        { "~x", "~x" },
        { "~user", "~user" },
        { "~/g.txt", "~/g.txt" },
        { "sub/~root/h.fx", "sub/~root/h.fx" },
        { "in-link/f.txt", "in-link/f.txt" },
    };

    for (const auto& [name, expected] : accepted)
    {
        const auto resolved = resolveInside (folder, name);
        ASSERT_TRUE (resolved.has_value()) << name;
        // The expected path is joined as text because getChildFile treats a name starting with "~"
        // as an absolute path. For "in-link/f.txt" the result keeps the link's name and is not
        // rewritten to the folder behind it.
        EXPECT_EQ (resolved->getFullPathName(), folder.getFullPathName() + "/" + expected) << name;
    }

    // Names that lead to the folder itself, such as "", "." and "a/..", are refused along with
    // those that leave it. Backslashes separate levels too, so "..\\x" climbs just as "../x" does.
    for (const auto* name : { "", ".", "./", "/etc/passwd", "\\etc\\passwd", "../x", "a/../../x", "a/..", "sub/../..",
                              "out-link/x", "out-link", "..\\x", "sub\\..\\..\\x" })
        EXPECT_FALSE (resolveInside (folder, name).has_value()) << name;

    EXPECT_FALSE (resolveInside (juce::File(), "a").has_value());

    // Longer than any path or name may be: a damaged archive entry of endless levels once overflowed the stack.
    for (const auto& name : { juce::String::repeatedString ("a/", 200000), juce::String::repeatedString ("b", 256),
                              "sub/" + juce::String::repeatedString ("c", 300) + "/d.txt" })
        EXPECT_FALSE (resolveInside (folder, name).has_value()) << name.length();

    // 255 characters is the longest single name accepted; the list above holds one of 256 that is
    // refused.
    EXPECT_TRUE (resolveInside (folder, juce::String::repeatedString ("e", 255)).has_value());

    // Bytes that are not UTF-8, kept raw as an archive's names are: JUCE's walks over such a path stepped
    // past its separators and its end, and the check of where it lands recursed until the stack ran out.
    for (const std::string raw : { "Pre\xff\xff\xff\xff/Lead.fx", "sub/\xf0", "\xc3(/x", "\xc3/x", "a\x80z" })
        EXPECT_FALSE (resolveInside (folder, juce::String::fromUTF8 (raw.data(), (int) raw.size())).has_value())
            << juce::String::toHexString (raw.data(), (int) raw.size());

    // The byte 0xc3 is refused above when no valid continuation follows. Here 0xb6 completes the
    // character, so it is malformed text that is turned away, not every name beyond ASCII.
    EXPECT_TRUE (resolveInside (folder, juce::String (juce::CharPointer_UTF8 ("sub/zw\xc3\xb6lf.fx"))).has_value());
}

//==============================================================================
TEST_F (FileHazards, UnpacksArchivesButNoLinksNorEntriesOutsideTheFolder)
{
    const auto folder = file ("content");
    const auto work = file ("work");
    work.createDirectory();
    // Only the first two entries belong inside the folder. "sub/../../sneaky.txt" starts in a
    // subfolder but climbs one level too far and would land beside the content folder. Content
    // starting with "-> " makes the entry a symbolic link.
    const auto archive = makeArchive (folder.getChildFile ("pack.zip"),
                                      { { "good.txt", "good" },
                                        { "sub/nested.txt", "nested" },
                                        { "../escape.txt", "escaped" },
                                        { "/tmp/absolute.txt", "absolute" },
                                        { "link", "-> " + work.getFullPathName() },
                                        { "sub/../../sneaky.txt", "sneaky" } },
                                      work);

    EXPECT_EQ (unpackArchive (archive, folder), 2);

    EXPECT_EQ (folder.getChildFile ("good.txt").loadFileAsString(), "good");
    EXPECT_EQ (folder.getChildFile ("sub/nested.txt").loadFileAsString(), "nested");
    EXPECT_FALSE (file ("escape.txt").exists());
    EXPECT_FALSE (file ("sneaky.txt").exists());
    // An absolute name is skipped, not turned into a relative one: dropping its leading slash
    // would have created this folder.
    EXPECT_FALSE (folder.getChildFile ("tmp").exists());
    // exists() follows a link to its destination, so isSymbolicLink is asked as well to catch a
    // link that points nowhere.
    EXPECT_FALSE (folder.getChildFile ("link").exists() || folder.getChildFile ("link").isSymbolicLink());

    // A missing or unreadable archive counts as nothing unpacked and gives 0 here, while
    // installContentArchive answers -1 for both.
    EXPECT_EQ (unpackArchive (file ("missing.zip"), folder), 0);
    EXPECT_EQ (unpackArchive (write (file ("not-a.zip"), "garbage"), folder), 0);
}

TEST_F (FileHazards, UnpackingAgainRefreshesUntouchedFilesAndKeepsEditedOnes)
{
    const auto folder = file ("content");
    const auto work = file ("work");
    work.createDirectory();
    const auto archive = makeArchive (folder.getChildFile ("pack.zip"),
                                      { { "kept.txt", "packed" }, { "refreshed.txt", "packed" } }, work);
    // Dating the archive an hour back makes a file changed now count as newer than it, without the
    // test having to wait.
    archive.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));

    ASSERT_EQ (unpackArchive (archive, folder), 2);

    const auto kept = folder.getChildFile ("kept.txt");
    const auto refreshed = folder.getChildFile ("refreshed.txt");
    kept.replaceWithText ("edited by the user"); // modified now, after the archive
    refreshed.replaceWithText ("damaged");
    // Two hours old against the archive's one, so this file counts as untouched although its
    // content differs. The times decide, not the content.
    refreshed.setLastModificationTime (archive.getLastModificationTime() - juce::RelativeTime::hours (1));

    EXPECT_EQ (unpackArchive (archive, folder), 1);
    EXPECT_EQ (kept.loadFileAsString(), "edited by the user");
    EXPECT_EQ (refreshed.loadFileAsString(), "packed");
    // An unpacked file must not look newer than its archive, or the next unpacking would take it
    // for the user's edit and never refresh it.
    EXPECT_LE (refreshed.getLastModificationTime(), archive.getLastModificationTime());
}

//==============================================================================
namespace
{
juce::MemoryBlock streamOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

// Holds a string, integers of both sizes, a double, a bool, an array, a binary block and two
// levels of children, so the round trip and the cuts below pass through many kinds of stored
// value. The value 1 << 40 does not fit in 32 bits, so a reader that narrowed it would be noticed.
juce::ValueTree sampleTree()
{
    juce::ValueTree tree ("userData");
    tree.setProperty ("email", "someone@example.invalid", nullptr);
    tree.setProperty ("id", 42, nullptr);
    tree.setProperty ("balance", 12.5, nullptr);
    tree.setProperty ("big", (juce::int64) 1 << 40, nullptr);
    tree.setProperty ("flag", true, nullptr);
    juce::var list;
    list.append (1);
    list.append ("two");
    tree.setProperty ("list", list, nullptr);
    tree.setProperty ("blob", juce::var (juce::MemoryBlock ("abc", 3)), nullptr);
    juce::ValueTree child ("TarnwickSynth");
    child.setProperty ("version", 9.09, nullptr);
    child.appendChild (juce::ValueTree ("grandchild"), nullptr);
    tree.appendChild (child, nullptr);
    return tree;
}
} // namespace

TEST_F (FileHazards, StoredTreesRoundTripThroughFiles)
{
    const auto tree = sampleTree();
    const auto target = file ("Settings/user");

    ASSERT_TRUE (writeStoredTree (target, tree));
    EXPECT_TRUE (readStoredTree (target).isEquivalentTo (tree));
    EXPECT_FALSE (readStoredTree (file ("missing")).isValid());
    EXPECT_FALSE (readStoredTree (write (file ("empty"), {})).isValid());
}

TEST_F (FileHazards, DamagedStoredTreesReadAsNothingAndQuickly)
{
    const auto whole = streamOf (sampleTree());
    const auto* bytes = static_cast<const char*> (whole.getData());

    // Tries each proper prefix, from one byte to one short of the whole. Even readStoredState,
    // which puts up with extra bytes, must refuse missing ones.
    for (size_t length = 1; length < whole.getSize(); ++length)
    {
        EXPECT_FALSE (readStoredTree (bytes, length).isValid()) << "cut to " << length;
        EXPECT_FALSE (readStoredState (bytes, length).isValid()) << "cut to " << length;
    }

    juce::MemoryBlock trailing (whole);
    trailing.append ("x", 1);
    // The two readers differ here: a stored file must be used up to its last byte, so a single
    // extra one makes it invalid.
    EXPECT_FALSE (readStoredTree (trailing.getData(), trailing.getSize()).isValid());

    // A host may hand over a stream that runs on past the state saved into it.
    EXPECT_TRUE (readStoredState (trailing.getData(), trailing.getSize()).isEquivalentTo (sampleTree()));

    // Counts that JUCE's reader would trust: two billion children, array elements, or bytes of a block.
    const std::vector<std::vector<unsigned char>> crafted = {
        { 'a', 0, 0, 4, 0xff, 0xff, 0xff, 0x7f },
        { 'a', 0, 1, 1, 'p', 0, 1, 6, 7, 4, 0xff, 0xff, 0xff, 0x7f, 0 },
        { 'a', 0, 1, 1, 'p', 0, 4, 0xff, 0xff, 0xff, 0x7f, 8, 0 },
        { 'a', 0, 4, 0xff, 0xff, 0xff, 0x7f, 'p', 0 },
    };

    for (const auto& data : crafted)
    {
        EXPECT_FALSE (readStoredTree (data.data(), data.size()).isValid());
        EXPECT_FALSE (readStoredState (data.data(), data.size()).isValid());
    }

    std::vector<unsigned char> deep;

    // Each repetition opens one more level inside the last, so a reader that recursed without a
    // depth limit would run out of stack.
    for (int i = 0; i < 100000; ++i)
        deep.insert (deep.end(), { 'n', 0, 0, 1, 1 });

    EXPECT_FALSE (readStoredTree (deep.data(), deep.size()).isValid());

    // The fixed seed gives the same streams on each run, so a failure can be repeated. Lengths run
    // from 1 to 399 bytes.
    juce::Random random (1234);
    const auto started = std::chrono::steady_clock::now();

    for (int i = 0; i < 2000; ++i)
    {
        juce::MemoryBlock noise ((size_t) random.nextInt ({ 1, 400 }));
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        static_cast<char*> (noise.getData())[0] = 'r'; // most random streams would fail at the first byte
        // The result is ignored because noise may happen to form a valid tree; what matters is
        // that the call returns.
        readStoredTree (noise.getData(), noise.getSize());
    }

    // Five seconds for 2000 streams allows 2.5 ms each on average, far less than reserving room
    // for billions of claimed elements would tend to take.
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (5));
}

TEST_F (FileHazards, AContentPackSkipsItsHostileEntriesAndInstallsTheRest)
{
    const auto folder = file ("content");
    const auto work = file ("work");
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    work.createDirectory();
    write (folder.getChildFile ("Settings/user"), "mine");
    const auto homeBefore = namesIn (home);

    // Each case adds one entry to a pack that also holds a good preset. A null landsAt means the
    // entry must be skipped, which leaves one file installed instead of two.
    const struct
    {
        const char* what;
        std::pair<juce::String, juce::String> entry;
        const char* landsAt; ///< inside the content folder, or nullptr when skipped
    } cases[] {
        { "leaves the folder", { "../x", "escaped" }, nullptr },
        { "absolute", { "/tmp/tarnwick-absolute.txt", "escaped" }, nullptr },
        { "the user file", { "Settings/user", "replaced" }, nullptr },
        { "the library", { "library/Packs", "replaced" }, nullptr },
        { "an update", { "Updates/setup.sh", "replaced" }, nullptr },
        { "the plug-in list", { "plugins.xml", "replaced" }, nullptr },
        { "the crash log", { "crashLog", "replaced" }, nullptr },
        { "a link", { "Presets/link", "-> " + work.getFullPathName() }, nullptr },
        { "a home folder name", { "~/tilde.txt", "tilde" }, "~/tilde.txt" },
        { "a user's home", { "~root/tilde.txt", "tilde" }, "~root/tilde.txt" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Without this, the preset left by the previous round could satisfy the check below even
        // if this round installed nothing.
        folder.getChildFile ("Presets").deleteRecursively();
        const auto sources = work.getChildFile (c.what);
        sources.createDirectory();
        const auto archive = makeArchive (file ("pack.zip"), { { "Presets/good.fx", "good" }, c.entry }, sources);

        // The good preset counts in each round: a refused entry is passed over and does not stop
        // the installation.
        EXPECT_EQ (installContentArchive (archive, folder), c.landsAt != nullptr ? 2 : 1);
        EXPECT_EQ (folder.getChildFile ("Presets/good.fx").loadFileAsString(), "good");

        if (c.landsAt != nullptr)
        {
            // Joined as text for the same reason as in the name test: getChildFile would turn
            // "~/tilde.txt" into a path in the real home folder.
            EXPECT_EQ (juce::File (folder.getFullPathName() + "/" + c.landsAt).loadFileAsString(), c.entry.second);
        }
    }

    EXPECT_EQ (folder.getChildFile ("Settings/user").loadFileAsString(), "mine");
    EXPECT_FALSE (file ("x").exists());
    EXPECT_FALSE (juce::File ("/tmp/tarnwick-absolute.txt").exists());
    EXPECT_FALSE (folder.getChildFile ("Presets/link").existsAsFile()
                  || folder.getChildFile ("Presets/link").isSymbolicLink());
    EXPECT_EQ (namesIn (home), homeBefore) << "nothing lands in the home folder";

    EXPECT_EQ (installContentArchive (file ("missing.zip"), folder), -1);
    EXPECT_EQ (installContentArchive (write (file ("empty.zip"), ""), folder), -1);
    EXPECT_EQ (installContentArchive (write (file ("text.zip"), "not an archive"), folder), -1);
}

TEST_F (FileHazards, ADamagedArchiveWritesNothingAndTheFilesItWouldReplaceStayWhole)
{
    const auto folder = file ("content");
    const auto work = file ("work");
    work.createDirectory();
    const auto original = write (folder.getChildFile ("Presets/Pads/Glass.fx"), "the user's glass, whole");
    // Being older than the archive, this file would be replaced by a whole one, as the end of the
    // test shows. It survives the rounds in between only because the archive is damaged.
    original.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (2));
    const auto content = juce::String::repeatedString ("<Preset name=\"Glass\" state=\"00 1a ff\"/> ", 400);

    // Level 9 deflates the content, so damage can surface while decoding. Level 0 stores the bytes
    // as they are: nothing fails to decode, and only the zip entry's checksum can reveal the
    // change.
    const struct
    {
        const char* what;
        int level;
    } damages[] { { "a deflate error", 9 }, { "flipped stored bytes", 0 } };

    for (const auto& d : damages)
    {
        SCOPED_TRACE (d.what);
        const auto archive =
            makeArchive (file (juce::String (d.what) + ".zip"),
                         { { "Presets/Pads/Glass.fx", content }, { "Presets/Pads/New.fx", "new" } }, work, d.level);
        damageFirstEntry (archive);

        EXPECT_EQ (installContentArchive (archive, folder), -1);
        // Unlike a missing archive, which gives 0, an archive that opens but holds damaged content
        // makes unpackArchive return -1.
        EXPECT_EQ (unpackArchive (archive, folder), -1);
        EXPECT_EQ (original.loadFileAsString(), "the user's glass, whole");
        // The damage is in the first entry and New.fx is listed second, so an unpacker that merely
        // skipped the bad entry and carried on would have written it.
        EXPECT_FALSE (folder.getChildFile ("Presets/Pads/New.fx").exists()) << "nothing is written at all";
    }

    // The same archive undamaged replaces the older file.
    const auto whole = makeArchive (
        file ("whole.zip"), { { "Presets/Pads/Glass.fx", content }, { "Presets/Pads/New.fx", "new" } }, work, 9);
    EXPECT_EQ (installContentArchive (whole, folder), 2);
    EXPECT_EQ (original.loadFileAsString(), content);
}

} // namespace tarnwick
