#include "core/library/LibraryManager.h"
#include "core/platform/MessageWindow.h"
#include "core/presets/PresetAssets.h"
#include "core/presets/PresetFiles.h"
#include "core/processor/InternalPlugin.h"
#include "core/service/API_Adaptor.h"
#include "core/shared/MySharedData.h"

namespace tarnwick
{

namespace
{
const juce::Identifier nameKey ("name"), presetNameKey ("preset_name"), idKey ("id"), ownedKey ("owned"),
    assetKey ("asset"), stateKey ("state"), dirtyKey ("dirty"), productNameKey ("product_name"),
    productVersionKey ("product_version"), pluginVersionKey ("plugin_version"), assetIdKey ("asset_id"),
    assetClipKey ("asset_clip"), sampleBankKey ("SampleBankName"), downloadLinkKey ("download_link"),
    audioLinkKey ("audio_link"), previewLinkKey ("preview_link"), emailKey ("email"), balanceKey ("balance"),
    clipIdKey ("clip_id"), presetIdKey ("preset_id"), errorMessageKey ("error_message"), packKey ("pack");

/** Keys that describe another copy of a preset; a merge removes them from the entry. */
const juce::StringArray foreignKeys {
    "presetGroup", "preset_group", "group", "userEmail", "pluginVersion", "quayline_asset_id", "quayline_producer_name"
};

bool isNamed (const juce::Identifier& key, const juce::Identifier& name)
{
    return key.toString().equalsIgnoreCase (name.toString());
}

bool isEndpoint (const APIResponse& response, const juce::String& path)
{
    const auto address = API_Adaptor::endpoint (path);
    return ! address.isEmpty() && response.url.toString (false) == address.toString (false);
}

/** A reply that never arrived, or was no JSON, converts to an empty tree. */
bool isEmptyReply (const juce::ValueTree& tree)
{
    return tree.getNumProperties() == 0 && tree.getNumChildren() == 0;
}
} // namespace

//==================================================================================================
// Access and ownership

juce::ValueTree InternalPlugin::getMetaTree() const
{
    const juce::ScopedLock sl (getPresetListLock());
    return meta;
}

bool InternalPlugin::isCurrentPresetAccessible()
{
    const juce::ScopedLock sl (getPresetListLock());
    return isPresetAccessible (meta, sharedData->getUserId());
}

void InternalPlugin::setOwned (bool owned)
{
    const juce::ScopedLock sl (getPresetListLock());

    if (! meta.hasProperty (ownedKey) || (bool) meta[ownedKey] != owned)
        meta.setProperty (ownedKey, owned, nullptr);
}

void InternalPlugin::setAssetOwned (bool owned)
{
    const juce::ScopedLock sl (getPresetListLock());
    auto asset = meta.getOrCreateChildWithName (assetKey, nullptr);

    if (! asset.hasProperty (ownedKey) || (bool) asset[ownedKey] != owned)
        asset.setProperty (ownedKey, owned, nullptr);
}

bool InternalPlugin::refreshAssetOwned()
{
    const int id = getAssetId();

    if (id == -1)
        return true;

    auto* library = sharedData->getLibraryManager();
    bool inMeta = false;
    {
        const juce::ScopedLock sl (getPresetListLock());
        inMeta = meta.getOrCreateChildWithName (assetKey, nullptr).getProperty (ownedKey, false);
    }
    const bool inLibrary = library != nullptr && library->isSampleOwned (id);

    if (! inMeta && ! inLibrary)
        return false;

    if (! inMeta)
        setAssetOwned (true);

    if (! inLibrary && library != nullptr)
    {
        auto sample = library->getSample (id);
        const juce::ScopedLock sl (library->libraryLock);

        if (sample.isValid())
            sample.setProperty (ownedKey, true, nullptr);
    }

    return true;
}

juce::String InternalPlugin::getVersionText()
{
    const juce::ScopedLock sl (getPresetListLock());
    const auto asset = meta.getOrCreateChildWithName (assetKey, nullptr);
    return meta.getProperty (pluginVersionKey, 0).toString() + " " + asset.getProperty (pluginVersionKey, 0).toString();
}

//==================================================================================================
// The asset

int InternalPlugin::getAssetId()
{
    const juce::ScopedLock sl (getPresetListLock());
    const int fromAsset = meta.getOrCreateChildWithName (assetKey, nullptr).getProperty (idKey, -1);

    if (fromAsset != -1)
        return fromAsset;

    const int assetId = meta.getProperty (assetIdKey, -1);
    return assetId != -1 ? assetId : (int) meta.getProperty (assetClipKey, -1);
}

juce::URL InternalPlugin::getAssetURL()
{
    juce::String text;
    bool askAgain = false;
    {
        const juce::ScopedLock sl (getPresetListLock());
        const auto asset = meta.getOrCreateChildWithName (assetKey, nullptr);

        for (const auto& key : { downloadLinkKey, audioLinkKey, previewLinkKey })
            if (text.isEmpty())
                text = asset[key].toString();

        text = text.replace ("/API/Media/5462/", "/API/Media/1/");

        // A link of the old market is asked about again, once per link: a reply that still holds one must
        // not start the next request.
        askAgain = text.contains ("audio-market") && text != lastMarketLink;

        if (askAgain)
            lastMarketLink = text;
    }

    if (askAgain)
    {
        juce::WeakReference<InternalPlugin> weak (this);
        juce::MessageManager::callAsync (
            [weak]
            {
                if (auto* plugin = weak.get())
                    plugin->refreshAsset (false);
            });
    }

    return juce::URL (text);
}

juce::String InternalPlugin::getAssetFile()
{
    const auto url = getAssetURL();
    return url.isEmpty() ? juce::String() : getLocalFileForURL (url, false);
}

void InternalPlugin::setAssetInfo (juce::ValueTree asset, bool force)
{
    const juce::ScopedTryLock tryLock (loadLock);

    if (! tryLock.isLocked() || ! asset.isValid())
        return;

    if (auto* library = sharedData->getLibraryManager())
        library->addOrUpdateSample (asset.createCopy());

    if (! asset.hasProperty (idKey))
        return;

    const int newId = asset.getProperty (idKey, -1);
    const bool accessible = isCurrentPresetAccessible();
    {
        const juce::ScopedLock sl (getPresetListLock());
        auto current = meta.getOrCreateChildWithName (assetKey, nullptr);
        const int currentId = current.getProperty (idKey, -1);

        if (newId == -1 || ! (force || currentId == -1 || newId == currentId))
            return;

        for (int i = 0; i < asset.getNumProperties(); ++i)
        {
            const auto key = asset.getPropertyName (i);

            if (key != ownedKey)
                current.setProperty (key, asset[key], nullptr);
            else if ((bool) asset[key] || accessible)
                current.setProperty (ownedKey, true, nullptr);
        }

        if (! asset.hasProperty (ownedKey) && accessible)
            current.setProperty (ownedKey, true, nullptr);
    }

    const auto url = getAssetURL();
    const auto local = url.isEmpty() ? juce::String() : getLocalFileForURL (url, false);

    if (local.isNotEmpty() && ! juce::File (local).existsAsFile())
        webClient->downloadMedia (url);

    sendChangeMessage();
}

void InternalPlugin::refreshAsset (bool synchronous)
{
    juce::String sampleBank;
    bool hasAssetIdKey = false;
    int assetIdValue = -1;
    {
        const juce::ScopedLock sl (getPresetListLock());

        if (! meta.isValid())
            return;

        hasAssetIdKey = meta.hasProperty (assetIdKey);
        assetIdValue = meta.getProperty (assetIdKey, -1);
        sampleBank = meta[sampleBankKey].toString();
    }

    const int id = getAssetId();

    if (id == -1)
    {
        if (hasAssetIdKey)
        {
            if (assetIdValue != 0)
            {
                webClient->requestClipInfo (assetIdValue, true, false);
                const auto reply = webClient->findResponse (API_Adaptor::endpoint ("clip/get_audio_info/"));

                if ((int) reply.tree.getProperty (idKey, -1) == assetIdValue)
                    setAssetInfo (reply.tree, false);
            }
        }
        else if (sampleBank.isNotEmpty())
        {
            const auto tree = webClient->getClipInfoByFilename (sampleBank + "_sample.flac", true, {});

            if (tree.isValid() && ! isEmptyReply (tree))
                setAssetInfo (tree, false);
        }

        return;
    }

    // The record stays as it is until a reply with its id replaces it: a failed request loses nothing.
    webClient->requestClipInfo (id, synchronous, isCurrentPresetAccessible());

    if (synchronous)
    {
        const auto reply = webClient->findResponse (API_Adaptor::endpoint ("clip/get_audio_info/"));

        if ((int) reply.tree.getProperty (idKey, -1) == id)
            setAssetInfo (reply.tree, false);
    }
}

//==================================================================================================
// Merging descriptions

void InternalPlugin::applyPresetInfo (juce::ValueTree info)
{
    mergePresetInfo (info, false);
}

void InternalPlugin::mergePresetInfo (juce::ValueTree info, bool fromService)
{
    const juce::ScopedTryLock tryLock (loadLock);

    if (! tryLock.isLocked() || ! info.isValid())
        return;

    const auto name = info[nameKey].toString();

    if (name.isEmpty() || info[productNameKey].toString() != getName())
        return;

    bool newerOnService = false;
    {
        const juce::ScopedLock sl (getPresetListLock());
        auto entry = getPresetEntry (name);

        if (entry == info)
            return;

        const int entryId = entry.getProperty (idKey, -1);
        const int infoId = info.getProperty (idKey, -1);

        if (entryId != -1 && entryId != infoId)
        {
            if (entry[nameKey].toString().equalsIgnoreCase (name))
                entry.copyPropertiesAndChildrenFrom (info, nullptr);

            return;
        }

        if (info.getType().toString().equalsIgnoreCase ("asset"))
            return;

        const float entryVersion = entry.getProperty (productVersionKey, 0.0f);
        const float infoVersion = info.getProperty (productVersionKey, 0.0f);

        if (entryVersion > infoVersion && entryVersion > 1.0f)
            return;

        newerOnService = fromService && infoVersion > entryVersion && entryVersion > 1.0f;

        for (int i = 0; i < info.getNumProperties(); ++i)
        {
            const auto key = info.getPropertyName (i);
            const auto value = info[key];

            if (isNamed (key, stateKey) || isNamed (key, dirtyKey))
                continue;

            if ((isNamed (key, nameKey) || isNamed (key, presetNameKey)) && value.toString().isEmpty())
                continue;

            if (isNamed (key, idKey))
            {
                if (! entry.hasProperty (idKey))
                    entry.setProperty (key, value, nullptr);
            }
            else if (isNamed (key, ownedKey))
            {
                if (! (bool) entry.getProperty (ownedKey, false) && (bool) value)
                    entry.setProperty (ownedKey, true, nullptr);
            }
            else if (key == downloadLinkKey && value.toString().endsWith ("fx"))
            {
                continue;
            }
            else if (entry[key].toString() != value.toString())
            {
                entry.setProperty (key, value, nullptr);
            }
        }

        for (const auto& foreign : foreignKeys)
            entry.removeProperty (foreign, nullptr);
    }

    // The service has a newer file: it is fetched beside the local one, which stays until it has arrived.
    if (newerOnService)
        refreshPresetFile (toDisplayName (name));

    sendChangeMessage();
}

void InternalPlugin::setMetaFrom (juce::ValueTree tree)
{
    const juce::ScopedTryLock tryLock (loadLock);

    if (! tryLock.isLocked())
        return;

    const juce::ScopedLock sl (getPresetListLock());
    meta.removeAllProperties (nullptr);
    meta.copyPropertiesFrom (tree, nullptr);

    auto asset = tree.getChildWithName (assetKey);

    if (asset.isValid())
        meta.addChild (asset.createCopy(), 0, nullptr);

    meta.removeChild (meta.getChildWithName (stateKey), nullptr);
}

void setMetaFromTree (InternalPlugin& plugin, juce::ValueTree tree)
{
    plugin.setMetaFrom (tree);
}

void InternalPlugin::requestPresetUpdate (bool synchronous)
{
    if (! topLevel)
        return;

    const juce::ScopedTryLock tryLock (loadLock);

    if (! tryLock.isLocked())
        return;

    int id = -1;
    juce::String name;
    {
        const juce::ScopedLock sl (getPresetListLock());

        if (! meta.isValid())
            return;

        id = meta.getProperty (idKey, -1);
        name = meta[nameKey].toString();

        if (name.isEmpty())
            name = meta[presetNameKey].toString();

        if (! meta.hasProperty (idKey))
            id = -1;
    }

    if (id != -1)
        webClient->getPreset (id, synchronous);
    else if (name.isNotEmpty())
        webClient->getPresetByName (getName(), name, synchronous);
}

//==================================================================================================
// Replies of the processor's own web client

void InternalPlugin::handleApiResponses()
{
    if (webClient->getNumResponses() > 9)
        webClient->purgeStaleResponses();

    auto replies = webClient->copyResponses();

    for (int i = replies.size(); --i >= 0;)
    {
        const auto reply = replies[i];
        const auto& tree = reply.tree;

        if (reply.url.toString (false).startsWith ("file"))
            handlePresetDownload (reply);
        else if (isEndpoint (reply, "presets/update/") || isEndpoint (reply, "presets/upload_preset/"))
            handleUploadReply (reply);
        else if (tree.hasProperty (errorMessageKey) || isEmptyReply (tree))
            ; // refused or failed: nothing changes
        else if (isEndpoint (reply, "registration/get_user_info/"))
        {
            if (tree.hasProperty (emailKey))
                sharedData->mergeUserData (tree);
        }
        else if (isEndpoint (reply, "presets/get_pack/"))
            handlePackReply (reply);
        else if (isEndpoint (reply, "presets/get_preset/"))
            handlePresetReply (reply);
        else if (isEndpoint (reply, "clip/get_audio_info/"))
        {
            if ((int) tree.getProperty (idKey, -1) == getAssetId())
                setAssetInfo (tree, false);

            handleApiResponse (reply);
        }
        else if (isEndpoint (reply, "presets/purchase/") || isEndpoint (reply, "clip/purchase/"))
            handlePurchaseReply (reply, isEndpoint (reply, "presets/purchase/"));

        webClient->removeResponse (reply);
    }
}

void InternalPlugin::handlePackReply (const APIResponse& reply)
{
    const auto& tree = reply.tree;
    const auto name = tree[nameKey].toString();

    if (name.isEmpty())
        return;

    {
        const juce::ScopedLock sl (getPresetListLock());
        auto pack = packs.getOrCreateChildWithName (name, nullptr);

        if ((int) tree.getProperty (idKey, -1) == -1)
            pack.setProperty (idKey, -1, nullptr);
        else
            pack.copyPropertiesAndChildrenFrom (tree, nullptr);
    }

    handleApiResponse (reply);
}

void InternalPlugin::handlePresetReply (const APIResponse& reply)
{
    const auto info = reply.tree.getChild (0);

    if (info.isValid())
    {
        mergePresetInfo (info.createCopy(), true);
        handleApiResponse (reply);
        return;
    }

    bool hadId = false;
    {
        const juce::ScopedLock sl (getPresetListLock());
        hadId = meta.hasProperty (idKey);

        if (hadId)
            meta.removeProperty (idKey, nullptr);
    }

    // Asked by an id the service no longer knows: the next request goes by name.
    if (hadId)
        requestPresetUpdate (false);
}

void InternalPlugin::handlePurchaseReply (const APIResponse& reply, bool presetPurchase)
{
    const auto& tree = reply.tree;

    if (tree.hasProperty (balanceKey))
        sharedData->setBalance ((double) tree[balanceKey]);

    if (tree.hasProperty (clipIdKey) && (int) tree[clipIdKey] == getAssetId())
        setAssetOwned (true);

    // Only the preset that was bought becomes owned.
    if (presetPurchase && tree.hasProperty (presetIdKey))
    {
        const int bought = tree[presetIdKey];
        bool isCurrent = false;
        {
            const juce::ScopedLock sl (getPresetListLock());
            isCurrent = meta.hasProperty (idKey) && (int) meta[idKey] == bought;

            for (auto entry : presets)
                if (entry.hasProperty (idKey) && (int) entry[idKey] == bought)
                    entry.setProperty (ownedKey, true, nullptr);
        }

        if (isCurrent)
            setOwned (true);
    }

    handleApiResponse (reply);
}

void InternalPlugin::handleUploadReply (const APIResponse& reply)
{
    const auto& tree = reply.tree;
    const auto info = tree.getChild (0);

    if (tree.hasProperty (errorMessageKey))
    {
        showMessageWindow (tree[errorMessageKey].toString());
        return;
    }

    if (! info.isValid())
    {
        showMessageWindow ("Network Error");
        return;
    }

    mergePresetInfo (info.createCopy(), true);
    showMessageWindow ("Preset Saved");
}

void InternalPlugin::handlePresetDownload (const APIResponse& reply)
{
    const juce::File file (reply.text);

    if (file.getFileExtension() == ".fx")
    {
        const auto refreshFolder = getPresetRefreshFolder (getName());

        if (refreshFolder != juce::File() && file.isAChildOf (refreshFolder))
            takeRefreshedPreset (file);
        else if (file.getParentDirectory().getParentDirectory().getFileName() == getName()
                 || file.getParentDirectory().getFileName() == getName())
            takeDownloadedPreset (file);
    }

    handleDownloadResponse (reply);
}

void InternalPlugin::takeDownloadedPreset (const juce::File& file)
{
    const auto name = toDisplayName (file.getFileNameWithoutExtension());
    const auto found = findPresetFile (getName(), name);

    if (found.existsAsFile())
    {
        registerPresetFile (found);
        sendChangeMessage();
    }

    if (claimPendingPreset (name))
    {
        const auto again = findPresetFile (getName(), name);

        if (again.existsAsFile())
            loadPreset (name, true);
    }
}

void InternalPlugin::takeRefreshedPreset (const juce::File& file)
{
    const auto tree = readPresetFile (file);

    // Only a preset whose state a load can apply replaces the local copy; anything else costs nothing.
    if (! tree.isValid() || ! isApplicableState (stateFromHex (tree[stateKey].toString())))
    {
        file.deleteFile();
        return;
    }

    // It replaces the local copy, or goes where a save would put it.
    const auto name = toDisplayName (file.getFileNameWithoutExtension());
    auto target = std::optional<juce::File> (findPresetFile (getName(), name));

    if (! target->existsAsFile() || ! target->isAChildOf (getUserPresetFolder (getName())))
        target = childNamed (getPackFolder (getUserPresetFolder (getName()), tree[packKey].toString(), "User"),
                             file.getFileName());

    if (! target || ! target->getParentDirectory().createDirectory() || ! file.moveFileTo (*target))
        return;

    registerPresetFile (*target);
    sendChangeMessage();

    if (claimPendingPreset (name))
        loadPreset (name, true);
}

void InternalPlugin::refreshPresetFile (const juce::String& name)
{
    const auto folder = getPresetRefreshFolder (getName());
    const auto target = childNamed (folder, toDisplayName (name) + ".fx");

    if (! target)
        return;

    target->deleteFile();
    folder.createDirectory();
    const auto url = API_Adaptor::endpoint ("presets/download_preset/")
                         .withParameter ("preset_name", toDisplayName (name))
                         .withParameter ("product_name", getName());
    if (API_Adaptor::isServiceAddressAllowed (url))
        webClient->downloadToFile (url, target->getFullPathName());
}

} // namespace tarnwick
