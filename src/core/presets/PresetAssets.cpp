/*
 * Decides whether a user may use a preset, and maps URLs to local file paths. A preset download is
 * located by its query parameters, any other URL by its decoded sub-path below a downloads folder.
 * A name that is refused on either route ends as an empty string, while a path that is returned
 * need not exist yet.
 */
#include "core/presets/PresetAssets.h"

#include "core/platform/Folders.h"
#include "core/platform/SafePath.h"
#include "core/presets/PresetFiles.h"
#include "core/service/API_Adaptor.h"
#include "core/shared/ProgramConstants.h"

namespace tarnwick
{

namespace
{
const juce::Identifier dirtyKey ("dirty"), priceKey ("price"), packKey ("pack"), ownedKey ("owned"), assetKey ("asset"),
    producerIdKey ("producer_id");

const juce::String previewEnding ("_p.mp3");

juce::String parameter (const juce::URL& url, const juce::String& name)
{
    const int index = url.getParameterNames().indexOf (name);
    return index >= 0 ? url.getParameterValues()[index] : juce::String();
}

/** A preview stands for its full file when that has been downloaded beside it. */
juce::File preferFullFile (const juce::File& preview)
{
    const auto name = preview.getFileNameWithoutExtension();
    // Callers pass only names ending in "_p.mp3", so the two characters dropped are "_p":
    // "loop_p.mp3" gives "loop", which is tried with each extension in list order.
    const auto base = name.dropLastCharacters (2);

    for (const auto& extension : audioFileExtensions)
        if (const auto full = preview.getSiblingFile (base + extension); full.existsAsFile())
            return full;

    return preview;
}
} // namespace

bool isPresetAccessible (const juce::ValueTree& preset, int userId)
{
    // Missing properties count against access: no dirty flag reads as dirty, and no price reads as
    // 1, not free.
    const bool dirty = preset.getProperty (dirtyKey, true);
    const auto asset = preset.getChildWithName (assetKey);

    if (! dirty && juce::exactlyEqual ((double) preset.getProperty (priceKey, 1), 0.0))
        return true;

    if (! dirty && preset.getProperty (packKey, {}).toString() == "Core")
        return true;

    // Ownership is tested without the dirty flag, so an owned preset stays accessible while dirty.
    if ((bool) preset.getProperty (ownedKey, false) || (bool) asset.getProperty (ownedKey, false))
        return true;

    // A missing asset or producer id reads as -11, so a userId of 0 or -1 does not match by
    // default.
    return (int) asset.getProperty (producerIdKey, -11) == userId;
}

juce::File getPresetRefreshFolder (const juce::String& processorName)
{
    return childNamed (userDownloadsFolder().getChildFile ("Preset Refresh"), processorName).value_or (juce::File());
}

juce::String getLocalFileForURL (const juce::URL& url, bool tryCommonFolder)
{
    if (url.isEmpty())
        return {};

    // A preset download is named by its parameters, each of which must be one plain name.
    if (const auto download = API_Adaptor::endpoint ("presets/download_preset/");
        ! download.isEmpty() && url.toString (false) == download.toString (false))
    {
        const auto product = childNamed (userPresetsFolder(), parameter (url, "product_name"));

        if (! product)
            return {};

        const auto file = childNamed (*product, parameter (url, "preset_name") + ".fx");
        return file ? file->getFullPathName() : juce::String();
    }

    // Decoded before it is checked, so that "%2e%2e%2f" counts as the ".." it names.
    const auto path =
        toNativePath (juce::URL::removeEscapeChars (url.getSubPath (false))).trimCharactersAtStart ("/\\");
    auto file = resolveInside (userDownloadsFolder(), path);

    // The common path replaces the user's whenever the user's file is absent, even if the common
    // file does not exist either.
    if (tryCommonFolder && ! (file && file->existsAsFile()))
        if (auto common = resolveInside (commonDownloadsFolder(), path))
            file = common;

    if (! file)
        return {};

    if (file->getFullPathName().endsWith (previewEnding))
        return preferFullFile (*file).getFullPathName();

    return file->getFullPathName();
}

} // namespace tarnwick
