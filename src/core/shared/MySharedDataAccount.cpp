#include "core/shared/MySharedData.h"

#include "core/platform/Folders.h"
#include "core/platform/StoredTree.h"
#include "core/shared/UserData.h"
#include "dsp/StoredValue.h"

namespace tarnwick
{
namespace
{
const juce::Identifier emailKey { "email" }, idKey { "id" }, nameKey { "name" }, userNameKey { "user_name" },
    balanceKey { "balance" }, directoryKey { "directory" }, versionKey { "version" };

juce::File userFile()
{
    return userSettingsFolder().getChildFile ("user");
}

/** The product child's name: the product name reduced to the characters an identifier may hold. */
juce::Identifier productKey()
{
    return getProductName().retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
}
} // namespace

juce::ValueTree MySharedData::getUserData()
{
    return userData;
}

int MySharedData::getUserId() const
{
    return readNumber (userData, idKey, -1);
}

bool MySharedData::isLoggedIn() const
{
    return getUserId() != -1;
}

juce::String MySharedData::getUserEmail() const
{
    return userData.hasProperty (emailKey) ? userData[emailKey].toString() : loggedOutEmail;
}

juce::String MySharedData::getUserName() const
{
    if (userData.hasProperty (nameKey))
        return userData[nameKey].toString();

    return userData.hasProperty (userNameKey) ? userData[userNameKey].toString() : juce::String();
}

bool MySharedData::isAdminUser() const
{
    return isLoggedIn() && isAdminAddress (getUserEmail(), adminIdentifiers);
}

void MySharedData::setBalance (double balance)
{
    userData.setProperty (balanceKey, balance, nullptr);
}

void MySharedData::mergeUserData (const juce::ValueTree& reply)
{
    const auto safe = withoutPasswords (reply);

    for (int i = 0; i < safe.getNumProperties(); ++i)
    {
        const auto key = safe.getPropertyName (i);
        userData.setProperty (key, safe[key], nullptr);
    }

    // Appended, not matched: the account panels read the latest copy of a child.
    for (const auto& child : safe)
        userData.appendChild (child.createCopy(), nullptr);
}

void MySharedData::clearUserData()
{
    userData.removeAllProperties (nullptr);
    userData.removeAllChildren (nullptr);
}

juce::ValueTree MySharedData::getProductUserData()
{
    return userData.getOrCreateChildWithName (productKey(), nullptr);
}

void MySharedData::loadUserData()
{
    const auto file = userFile();

    if (! file.existsAsFile())
        file.create();

    if (auto stored = readStoredTree (file); stored.isValid())
        userData = stored;
    else
        userData = juce::ValueTree ("userData");

    // Only a real, absolute path counts: the file may be damaged, and a relative one means nothing here.
    if (const auto directory = userData[directoryKey].toString();
        juce::File::isAbsolutePath (directory) && juce::File (directory).exists())
        contentDirectory = juce::File (directory);

    getProductUserData().setProperty (versionKey, (double) getProductVersion(), nullptr);
}

void MySharedData::saveUserData()
{
    userData.setProperty (directoryKey, contentDirectory.getFullPathName(), nullptr);
    writeStoredTree (userFile(), userData);
}

} // namespace tarnwick
