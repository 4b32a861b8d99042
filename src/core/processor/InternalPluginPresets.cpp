#include "core/presets/PresetFiles.h"
#include "core/processor/InternalPlugin.h"
#include "core/service/API_Adaptor.h"
#include "core/shared/MySharedData.h"

namespace tarnwick
{

namespace
{
const juce::Identifier nameKey ("name"), presetNameKey ("preset_name"), pathKey ("path"), fileKey ("file"),
    ownedKey ("owned"), assetKey ("asset"), stateKey ("state"), pluginVersionKey ("plugin_version"), packKey ("pack");
} // namespace

juce::String InternalPlugin::getPresetName() const
{
    return meta[nameKey].toString();
}

bool InternalPlugin::loadPreset (const juce::String& requestedName, bool force)
{
    stateLoaded = true;
    const auto name = toDisplayName (requestedName);
    const auto file = findPresetFile (getName(), name);

    if (! force && getPresetName().equalsIgnoreCase (name))
        return false;

    if (isLoading() && loadSave->isThreadRunning())
        loadSave->stopThread (3000);

    pendingPresetName = name;

    if (! file.existsAsFile())
    {
        // Not here yet: ask the content service for it; without an answer the present sound stays.
        webClient->downloadPreset (name, getName(), presets.getChildWithProperty (nameKey, name)[packKey].toString());
        return false;
    }

    meta = juce::ValueTree ("meta");
    meta.setProperty (nameKey, name, nullptr);
    meta.setProperty (presetNameKey, name, nullptr);
    meta.setProperty (pathKey, file.getFullPathName(), nullptr);
    meta.setProperty (fileKey, file.getRelativePathFrom (getUserPresetFolder (getName())), nullptr);
    {
        const juce::ScopedLock sl (stateLock);
        state = juce::ValueTree ("state");
    }

    auto tree = readPresetFile (file);

    if (! tree.isValid())
        return false;

    juce::MemoryBlock bytes;
    bytes.loadFromHexString (tree[stateKey].toString());

    if (bytes.isEmpty())
    {
        file.deleteFile();
        return false;
    }

    setStateFromData (bytes.getData(), (int) bytes.getSize(), false);
    tree.removeProperty (stateKey, nullptr);
    applyPresetInfo (tree);
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
    sendChangeMessage();
    return true;
}

void InternalPlugin::loadNextPreset()
{
    const int n = presetNames.size();

    if (n > 0)
        loadPreset (presetNames[(presetNames.indexOf (getPresetName(), true) + 1) % n], false);
}

void InternalPlugin::loadPreviousPreset()
{
    const int n = presetNames.size();

    if (n > 0)
        loadPreset (presetNames[(n + presetNames.indexOf (getPresetName(), true) - 1) % n], false);
}

void InternalPlugin::applyPresetInfo (juce::ValueTree info)
{
    if (! info.isValid())
        return;

    // The preset's description, without its state and without keys that describe another copy of it.
    for (int i = 0; i < info.getNumProperties(); ++i)
    {
        const auto key = info.getPropertyName (i);

        if (key != stateKey)
            meta.setProperty (key, info[key], nullptr);
    }
}

void InternalPlugin::setAssetInfo (juce::ValueTree asset, bool)
{
    if (! asset.isValid())
        return;

    meta.removeChild (meta.getChildWithName (assetKey), nullptr);
    meta.addChild (asset.createCopy(), 0, nullptr);
}

void InternalPlugin::requestPresetUpdate (bool synchronous)
{
    if (getPresetName().isNotEmpty())
        webClient->getPresetByName (getName(), getPresetName(), synchronous);
}

void InternalPlugin::handleApiResponses()
{
    webClient->discardResponses();
}

void InternalPlugin::saveUserPreset() {}

bool InternalPlugin::isCurrentPresetAccessible()
{
    return (bool) meta.getProperty (ownedKey, true);
}

void InternalPlugin::setOwned (bool owned)
{
    if ((bool) meta[ownedKey] != owned || ! meta.hasProperty (ownedKey))
        meta.setProperty (ownedKey, owned, nullptr);
}

bool InternalPlugin::refreshAssetOwned()
{
    return (bool) meta.getOrCreateChildWithName (assetKey, nullptr)[ownedKey];
}

void InternalPlugin::setAssetOwned (bool owned)
{
    auto asset = meta.getOrCreateChildWithName (assetKey, nullptr);

    if ((bool) asset[ownedKey] != owned || ! asset.hasProperty (ownedKey))
        asset.setProperty (ownedKey, owned, nullptr);
}

juce::String InternalPlugin::getVersionText()
{
    const auto asset = meta.getOrCreateChildWithName (assetKey, nullptr);
    return meta.getProperty (pluginVersionKey, 0).toString() + " " + asset.getProperty (pluginVersionKey, 0).toString();
}

void InternalPlugin::reloadCurrentPreset()
{
    const auto name = getPresetName();

    if (name.isEmpty())
        return;

    findPresetFile (getName(), name).deleteFile();
    resetMetaAndState();
    loadPreset (name, true);
}

void InternalPlugin::setMetaFrom (juce::ValueTree tree)
{
    const juce::ScopedTryLock tryLock (loadLock);

    if (! tryLock.isLocked())
        return;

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

} // namespace tarnwick
