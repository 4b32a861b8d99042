/*
 * Checks the account data held by the shared object: how it is loaded, queried, merged with
 * replies, cleared and saved. getUserData returns a handle to the live tree, so a property set on
 * it is at once visible to getUserId, getUserEmail and the other queries. Releasing the last
 * handle writes the tree to the user file, which is why several tests open a block and read the
 * file after it. Files placed by hand are written while no shared object is alive.
 */
#include "SharedDataFixture.h"

#include "core/shared/UserData.h"

namespace tarnwick
{

using UserData = SharedDataTest;

TEST_F (UserData, WithoutAFileStartsEmptyApartFromTheProductVersion)
{
    const auto shared = getSharedData();
    const auto tree = shared->getUserData();

    EXPECT_TRUE (userFile().existsAsFile());
    EXPECT_EQ (tree.getType().toString(), "userData");
    EXPECT_EQ (tree.getNumProperties(), 0);
    ASSERT_EQ (tree.getNumChildren(), 1);
    EXPECT_EQ (tree.getChild (0).getType().toString(), "TarnwickSynth");
    // This is 9.09 rounded to a float and widened to double. A comparison with the double 9.09
    // would fail.
    EXPECT_EQ ((double) tree.getChild (0)["version"], 9.09000015258789);
    // Trees compare equal when they refer to the same node, so this rules out a copy.
    EXPECT_EQ (shared->getProductUserData(), tree.getChild (0));
}

TEST_F (UserData, TellsWhoIsLoggedIn)
{
    struct Case
    {
        std::vector<std::pair<const char*, juce::var>> properties;
        int id;
        juce::String email, name;
    };

    // A missing id reads as -1 and means logged out, while 0 is a valid account. Text such as "17"
    // is converted, and 1e30 stops at the largest int. "name" wins over "user_name", and without
    // an email the logged-out address is reported even when an id is present.
    const Case cases[] = {
        { {}, -1, loggedOutEmail, {} },
        { { { "id", 0 } }, 0, loggedOutEmail, {} },
        { { { "id", "17" }, { "email", "a@example.invalid" }, { "user_name", "ann" } },
          17,
          "a@example.invalid",
          "ann" },
        { { { "id", 5 }, { "name", "Ann A." }, { "user_name", "ann" } }, 5, loggedOutEmail, "Ann A." },
        { { { "id", 1e30 } }, std::numeric_limits<int>::max(), loggedOutEmail, {} },
    };

    const auto shared = getSharedData();

    for (const auto& c : cases)
    {
        // Removes the properties of the case before, which would otherwise show through where this
        // case sets none.
        shared->clearUserData();

        for (const auto& [key, value] : c.properties)
            shared->getUserData().setProperty (key, value, nullptr);

        EXPECT_EQ (shared->getUserId(), c.id);
        EXPECT_EQ (shared->isLoggedIn(), c.id != -1);
        EXPECT_EQ (shared->getUserEmail(), c.email);
        EXPECT_EQ (shared->getUserName(), c.name);
        EXPECT_FALSE (shared->isAdminUser()) << "nobody is an administrator while the list is empty";
    }
}

TEST_F (UserData, AdministratorsAreWholeAddressesOrWholeDomains)
{
    // An entry that begins with @ matches a whole domain, any other entry a whole address, and
    // case counts. The empty entry must match nobody: taken as an ending, it would fit every
    // address.
    const juce::StringArray identifiers { "boss@example.invalid", "@staff.example.invalid", "" };

    const std::pair<const char*, bool> cases[] = {
        { "boss@example.invalid", true },
        { "ann@staff.example.invalid", true },
        { "xboss@example.invalid", false },
        { "boss@example.invalid.evil", false },
        { "ann@notstaff.example.invalid", false },
        { "Boss@example.invalid", false },
        { "", false },
    };

    for (const auto& [email, admin] : cases)
        EXPECT_EQ (isAdminAddress (email, identifiers), admin) << email;

    EXPECT_FALSE (isAdminAddress (loggedOutEmail, {}));
}

TEST_F (UserData, MergesRepliesWithoutEverKeepingAPassword)
{
    const auto shared = getSharedData();
    shared->getUserData().setProperty ("email", "old@example.invalid", nullptr);

    juce::ValueTree reply ("response");
    reply.setProperty ("email", "new@example.invalid", nullptr);
    reply.setProperty ("password", "hunter2", nullptr);
    juce::ValueTree profile ("profile");
    profile.setProperty ("password", "hunter2", nullptr);
    // The password now sits at three depths, so removing it from the top level alone would not be
    // enough.
    profile.appendChild (juce::ValueTree ("inner").setProperty ("password", "hunter2", nullptr), nullptr);
    reply.appendChild (profile, nullptr);

    shared->mergeUserData (reply);
    // Merging the same reply again replaces its properties but appends its children once more,
    // since children are not matched by type.
    shared->mergeUserData (reply);

    const auto tree = shared->getUserData();
    EXPECT_EQ (shared->getUserEmail(), "new@example.invalid");
    EXPECT_EQ (tree.getNumChildren(), 3); // the product child and two copies of "profile"
    EXPECT_TRUE (reply.hasProperty ("password")) << "the reply itself is left alone";

    shared->saveUserData();
    EXPECT_FALSE (userFile().loadFileAsString().contains ("hunter2"));

    juce::ValueTree flat ("response");
    flat.setProperty ("balance", 3, nullptr);
    // A reply without children leaves the number of children as it was.
    shared->mergeUserData (flat);
    EXPECT_EQ (shared->getUserData().getNumChildren(), 3);
}

TEST_F (UserData, SavesAtOnceAndWhole)
{
    {
        const auto shared = getSharedData();
        shared->getUserData().setProperty ("email", "a@example.invalid", nullptr);
        shared->setBalance (7);
    } // the last handle saves, however soon after the system started

    auto stored = readStoredTree (userFile());
    EXPECT_EQ (stored["email"].toString(), "a@example.invalid");
    EXPECT_EQ ((int) stored["balance"], 7);
    EXPECT_EQ (userSettingsFolder().findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "no leftovers";

    {
        const auto shared = getSharedData();
        // Clearing also drops the product child. What is stored afterwards is the content
        // directory alone.
        shared->clearUserData();
        shared->saveUserData();
    }

    stored = readStoredTree (userFile());
    ASSERT_EQ (stored.getNumProperties(), 1);
    EXPECT_EQ (stored.getPropertyName (0).toString(), "directory");
    EXPECT_EQ (stored.getNumChildren(), 0);
}

TEST_F (UserData, ADamagedFileGivesAnEmptyAccountAndIsRewrittenWhole)
{
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    juce::Random random (99);

    for (const int size : { 1, 7, 300 })
    {
        juce::MemoryBlock noise ((size_t) size);
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        // The fixture has deleted the content folder, so the parent must exist before the file can
        // be written.
        userFile().getParentDirectory().createDirectory();
        userFile().replaceWithData (noise.getData(), noise.getSize());

        {
            const auto shared = getSharedData();
            EXPECT_EQ (shared->getUserData().getType().toString(), "userData");
            EXPECT_EQ (shared->getUserData().getNumProperties(), 0);
            EXPECT_FALSE (shared->isLoggedIn());
        }

        // The object released above has replaced the noise with a tree that can be read again.
        EXPECT_TRUE (readStoredTree (userFile()).isValid());
    }
}

TEST_F (UserData, KeepsTheChosenContentFolderOnlyWhileItExists)
{
    const auto chosen = userContentFolder().getSiblingFile ("My Samples");
    chosen.createDirectory();
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);

    // An existing folder is kept. A full path to a missing folder and a bare name that is not a
    // full path both fall back to the desktop.
    for (const auto& [stored, expected] : { std::pair { chosen.getFullPathName(), chosen },
                                            { chosen.getFullPathName() + " (gone)", desktop },
                                            { juce::String ("My Samples"), desktop } })
    {
        juce::ValueTree tree ("userData");
        tree.setProperty ("directory", stored, nullptr);
        // Written anew in each pass, because releasing the object of the pass before saves its own
        // directory to this file.
        writeStoredTree (userFile(), tree);

        EXPECT_EQ (getSharedData()->contentDirectory, expected) << stored;
    }

    // The folder lies outside the content folder, so the fixture would leave it behind.
    chosen.deleteRecursively();
}

} // namespace tarnwick
