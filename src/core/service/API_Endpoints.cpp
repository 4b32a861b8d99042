// The endpoints of the content service: each builds its form and sends it queued or synchronously.

#include "core/platform/CrashLog.h"
#include "core/platform/Folders.h"
#include "core/platform/MessageWindow.h"
#include "core/platform/SafePath.h"
#include "core/presets/PresetFiles.h"
#include "core/service/API_Adaptor.h"
#include "core/service/JsonToJuceReader.h"
#include "core/service/ServiceSettings.h"
#include "core/shared/MySharedData.h"
#include "dsp/StoredValue.h"

#include <cstdio>

namespace tarnwick
{
namespace
{
const juce::Identifier emailKey { "email" }, idKey { "id" }, balanceKey { "balance" },
    errorMessageKey { "error_message" }, errorMessageCamelKey { "errorMessage" };

constexpr juce::int64 largestClipBytes = 200000000;
constexpr juce::int64 largestThumbnailBytes = 20000000;
constexpr int workerStopMs = 10000;

juce::String userEmail()
{
    return API_Adaptor::userData[emailKey].toString();
}

bool hasUserEmail()
{
    return API_Adaptor::userData.hasProperty (emailKey);
}

int userId()
{
    return readNumber (API_Adaptor::userData, idKey, -1);
}

/** The logged-in user's id; with nobody logged in, -1 after the user has been told so. */
int userIdOrWarn()
{
    const auto id = userId();

    if (id == -1)
        showMessageWindow ("Not Logged In!");

    return id;
}

/** A product name as the service knows it: without the "BM " of older names. */
juce::String serviceProductName (const juce::String& name)
{
    return name.startsWith ("BM ") ? name.substring (3) : name;
}

/** Up to 6 significant digits, no trailing zeros: 80 is "80", 9.09 is "9.09". */
juce::String number (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", value);
    return text;
}

juce::String operatingSystem()
{
    return juce::SystemStats::getOperatingSystemName()
           + (juce::SystemStats::isOperatingSystem64Bit() ? " (64)" : " (32)");
}

juce::String productVersionText()
{
    return juce::String (getProductVersion(), 2);
}

/** Form fields in the order they are added. */
class Form
{
public:
    explicit Form (const juce::String& path) : url (API_Adaptor::endpoint (path)) {}

    Form& add (const juce::String& name, const juce::String& value)
    {
        url = url.withParameter (name, value);
        return *this;
    }

    Form& add (const juce::String& name, int value) { return add (name, juce::String (value)); }

    Form& addIf (bool condition, const juce::String& name, const juce::String& value)
    {
        return condition ? add (name, value) : *this;
    }

    Form& addFile (const juce::String& part, const juce::File& file, const juce::String& mimeType)
    {
        url = url.withFileToUpload (part, file, mimeType);
        return *this;
    }

    juce::URL url;
};

/** The clip or preview link of a clip information reply. */
juce::String clipLink (const juce::ValueTree& info)
{
    if (info.hasProperty ("download_link"))
        return info["download_link"].toString();

    return info.hasProperty ("preview_link") ? info["preview_link"].toString() : juce::String();
}

std::atomic<bool> crashLogSent { false }, usageSessionStarted { false };
} // namespace

//==================================================================================================
// Search and paging

void API_Adaptor::search (SearchQuery searchQuery, bool clearFirst)
{
    if (clearFirst)
        clearAll();

    query = searchQuery;

    switch (query.searchType)
    {
        case 0: searchClips (query); break;
        case 1: searchPacks (query); break;
        case 2: searchPresets (query); break;
        case 3: searchPresetPacks (query); break;
        default: break;
    }
}

void API_Adaptor::loadNextPage()
{
    if (query.page >= query.pages)
        return;

    ++query.page;
    search (query, false);
}

//==================================================================================================
// Once per process

void API_Adaptor::sendCrashLog()
{
    if (crashLogSent.exchange (true))
        return;

    const auto email = hasUserEmail() ? userEmail() : loggedOutEmail;
    const auto url = Form ("crashlogs/report_crash/")
                         .add ("product_name", getProductName())
                         .add ("version", productVersionText())
                         .add ("OS", operatingSystem())
                         .add ("user_email", email)
                         .url;

    juce::MessageManager::callAsync (
        [weak = weakThis, url]
        {
            const auto log = crashLogFile();

            // With the adaptor gone, or nowhere to send it, the log waits for a later run.
            if (weak == nullptr || ! isServiceAddressAllowed (url) || ! log.existsAsFile())
                return;

            weak->post (url.withFileToUpload ("crash_file", log, "text/plain"), 4000, true);
            log.deleteFile();
        });
}

void API_Adaptor::startUsageSession()
{
    if (usageSessionStarted.exchange (true))
        return;

    const auto region = juce::SystemStats::getUserRegion();
    addRequest (Form ("usage/start_session/")
                    .add ("user_email", userEmail())
                    .add ("product_name", getProductName())
                    .add ("version", productVersionText())
                    .add ("OS", operatingSystem())
                    .add ("host", juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileName())
                    .add ("region", (region.isEmpty() ? juce::String ("US") : region) + " "
                                        + juce::SystemStats::getDisplayLanguage())
                    .url);
}

//==================================================================================================
// Account and identity

juce::ValueTree API_Adaptor::registerCustomer (const juce::String& email, const juce::String& userName,
                                               const juce::String& password)
{
    return postAndConvert (
        Form ("customer/register/").add ("email", email).add ("password", password).add ("user_name", userName).url,
        6000, "response");
}

juce::ValueTree API_Adaptor::login (const juce::String& email, const juce::String& password)
{
    return postAndConvert (Form ("customer/login/").add ("email", email).add ("password", password).url, 8000,
                           "response");
}

juce::ValueTree API_Adaptor::getUserInfo (int id, bool synchronous)
{
    if (id <= 0)
        return {};

    const auto url = Form ("registration/get_user_info/").add ("user_id", id).url;

    if (! synchronous)
    {
        sendRequest (url, false);
        return {};
    }

    return postAndConvert (url, 5000, "userData");
}

juce::ValueTree API_Adaptor::getUserInfoByEmail (const juce::String& email, bool synchronous)
{
    const auto url = Form ("registration/get_user_info/").add ("user_email", email).url;

    if (! synchronous)
    {
        sendRequest (url, false);
        return {};
    }

    return postAndConvert (url, 6000, "userData");
}

void API_Adaptor::setUserInfo (const juce::ValueTree& fields)
{
    Form form ("registration/set_user_info/");
    form.add ("user_email", userEmail());

    // Emptied fields travel too: left out, the service would keep the old text and send it back.
    for (int i = 0; i < fields.getNumProperties(); ++i)
    {
        const auto name = fields.getPropertyName (i);
        form.add (name.toString(), fields[name].toString());
    }

    postAndConvert (form.url, 3000, "response");
}

void API_Adaptor::uploadProfileImage (const juce::File& imageFile)
{
    const auto url = Form ("registration/upload_profile_image/")
                         .addFile ("profile_image", imageFile, "image/jpeg")
                         .add ("user_email", hasUserEmail() ? userEmail() : juce::String ("none"))
                         .url;

    if (! isServiceAddressAllowed (url))
        return;

    juce::ValueTree reply ("response");

    if (! JsonToJuceReader().parse (post (url, 10000, true).text, reply))
    {
        showMessageWindow ("connection error");
        sendErrorEmail ("ERROR", "connection error trying to upload preset");
        return;
    }

    // The service's usual key is "error_message"; the older spelling means the same refusal.
    for (const auto& key : { errorMessageCamelKey, errorMessageKey })
    {
        if (reply.hasProperty (key))
        {
            showMessageWindow (reply[key].toString());
            sendErrorEmail ("ERROR", "connection error " + reply[key].toString());
            return;
        }
    }

    showMessageWindow ("Profile Updated");
}

//==================================================================================================
// Reports, updates and news

void API_Adaptor::sendErrorEmail (const juce::String& subject, const juce::String& message)
{
    postAndConvert (Form ("send_error_email/").add ("subject", subject).add ("message", message).url, 5000, "response");
}

void API_Adaptor::requestCurrentVersions()
{
    sendRequest (Form ("updates/get_all_current_versions/").add ("OS", "Windows").url, false);
}

//==================================================================================================
// Presets and preset packs

void API_Adaptor::searchPresets (SearchQuery searchQuery)
{
    query = searchQuery;
    sendRequest (Form ("presets/get_presets/")
                     .add ("product_name", serviceProductName (query.productName))
                     .add ("user_email", userEmail())
                     .add ("page", query.page)
                     .addIf (query.packId != -1, "pack_id", juce::String (query.packId))
                     .addIf (query.searchText.isNotEmpty(), "search", query.searchText)
                     .addIf (query.ownedOnly, "owned_only", "1")
                     .url,
                 false);
}

void API_Adaptor::requestPackPresets (int packId)
{
    stopThread (workerStopMs);
    query.packId = packId;
    query.page = 0;
    query.pages = 1;
    query.searchType = 2;
    query.searchText = {};

    const auto email = userEmail();
    sendRequest (Form ("presets/get_presets/")
                     .add ("pack_id", packId)
                     .add ("search", "")
                     .add ("page", "1")
                     .addIf (email.isNotEmpty(), "user_email", email)
                     .url,
                 false);
}

void API_Adaptor::searchPresetPacks (SearchQuery searchQuery)
{
    query = searchQuery;
    const auto email = userEmail();
    sendRequest (Form ("presets/search_packs/")
                     .add ("search", query.searchText)
                     .add ("product_name", serviceProductName (query.productName))
                     .add ("page", query.page)
                     .addIf (email.isNotEmpty(), "email", email)
                     .url,
                 false);
}

void API_Adaptor::listPacks (const juce::String& productName, bool synchronous)
{
    sendRequest (Form ("presets/list_packs/").add ("product", serviceProductName (productName)).url, synchronous);
}

void API_Adaptor::requestPack (int packId)
{
    sendRequest (Form ("presets/get_pack/").add ("id", packId).url, false);
}

void API_Adaptor::requestPackByName (const juce::String& productName, const juce::String& packName)
{
    sendRequest (Form ("presets/get_pack/")
                     .add ("product_name", serviceProductName (productName))
                     .add ("pack_name", packName)
                     .url,
                 false);
}

APIResponse API_Adaptor::getPreset (int presetId, bool synchronous)
{
    const auto email = userEmail();
    return sendRequest (Form ("presets/get_preset/")
                            .add ("preset_id", presetId)
                            .addIf (email.isNotEmpty() && email != loggedOutEmail, "user_email", email)
                            .url,
                        synchronous);
}

APIResponse API_Adaptor::getPresetByName (const juce::String& productName, const juce::String& presetName,
                                          bool synchronous)
{
    const auto email = userEmail();
    return sendRequest (Form ("presets/get_preset/")
                            .add ("preset_name", presetName)
                            .add ("product_name", serviceProductName (productName))
                            .addIf (email.isNotEmpty() && email != loggedOutEmail, "user_email", email)
                            .url,
                        synchronous);
}

void API_Adaptor::downloadPreset (const juce::String& presetName, const juce::String& productName,
                                  const juce::String& pack)
{
    const auto displayName = toDisplayName (presetName);
    const auto product = serviceProductName (productName);

    // Names from the service become folders and a file: each must stay one level deep.
    auto folder = childNamed (userPresetsFolder(), product);

    if (folder && pack.isNotEmpty())
        folder = childNamed (*folder, pack);

    const auto target = folder ? childNamed (*folder, displayName + ".fx") : std::nullopt;

    if (! target)
        return;

    const auto url =
        Form ("presets/download_preset/").add ("preset_name", displayName).add ("product_name", product).url;

    if (isServiceAddressAllowed (url))
        downloadToFile (url, target->getFullPathName());
}

void API_Adaptor::addPresetToPack (int presetId, int packId)
{
    postAndConvert (Form ("presets/add_preset_to_pack/").add ("preset_id", presetId).add ("pack_id", packId).url, 4000,
                    "response");
}

namespace
{
enum class PurchaseOutcome
{
    bought,
    alreadyOwned,
    refused
};

PurchaseOutcome readPurchase (const juce::ValueTree& reply)
{
    if (reply.hasProperty (balanceKey))
    {
        // Kept as a decimal: a balance of 4.5 is not 4.
        API_Adaptor::userData.setProperty (balanceKey, readNumber (reply, balanceKey, 0.0), nullptr);
        showMessageWindow ("Purchase Complete!");
        return PurchaseOutcome::bought;
    }

    if (reply.hasProperty (errorMessageKey))
    {
        if (reply[errorMessageKey].toString() == "Already Owned")
            return PurchaseOutcome::alreadyOwned;

        showMessageWindow (reply[errorMessageKey].toString());
        return PurchaseOutcome::refused;
    }

    showMessageWindow ("Purchase Failed!");
    return PurchaseOutcome::refused;
}
} // namespace

bool API_Adaptor::purchasePreset (int presetId)
{
    const auto id = userIdOrWarn();

    if (id == -1)
        return false;

    const auto url = Form ("presets/purchase/").add ("user_id", id).add ("preset_id", presetId).url;
    const auto outcome = readPurchase (postAndStore (url, 20000, false).tree);

    if (outcome == PurchaseOutcome::bought)
        sendChangeMessage();

    return outcome != PurchaseOutcome::refused;
}

bool API_Adaptor::purchasePack (int packId)
{
    const auto id = userIdOrWarn();

    if (id == -1)
        return false;

    const auto url = Form ("presets/purchase_pack/").add ("user_id", id).add ("pack_id", packId).url;
    const auto reply = postAndStore (url, 20000, false).tree;

    // "Already Owned" is a refusal for a pack: its text is shown.
    if (! reply.hasProperty (balanceKey) && reply.hasProperty (errorMessageKey))
    {
        showMessageWindow (reply[errorMessageKey].toString());
        return false;
    }

    const bool bought = readPurchase (reply) == PurchaseOutcome::bought;

    if (bought)
        sendChangeMessage();

    return bought;
}

APIResponse API_Adaptor::uploadPreset (juce::ValueTree presetInfo, const juce::File& presetFile, bool synchronous)
{
    presetInfo.setProperty ("product_version", productVersionText(), nullptr);

    Form form ("presets/upload_preset/");

    for (int i = 0; i < presetInfo.getNumProperties(); ++i)
    {
        const auto name = presetInfo.getPropertyName (i).toString();

        if (! name.equalsIgnoreCase ("state") && ! name.equalsIgnoreCase ("owned"))
            form.add (name, presetInfo[presetInfo.getPropertyName (i)].toString());
    }

    const auto asset = presetInfo.getChildWithName ("asset");

    if (asset.isValid() && readNumber (asset, idKey, -1) != -1)
        form.add ("asset_id", asset[idKey].toString());

    if (! isServiceAddressAllowed (form.url))
        return {};

    // The bytes go in now: a queued upload is sent later, when the file may have been renamed or moved.
    juce::MemoryBlock content;

    if (! presetFile.loadFileAsData (content))
        return {};

    form.url = form.url.withDataToUpload ("preset_file", presetFile.getFileName(), content, "txt");
    form.add ("user_email", userEmail());

    if (! synchronous)
    {
        addRequest (form.url, uploadFile);
        return {};
    }

    return postAndStore (form.url, 5000, true, true);
}

//==================================================================================================
// Clips and clip packs

void API_Adaptor::searchClips (SearchQuery searchQuery)
{
    query = searchQuery;
    const auto email = userEmail();
    Form form ("audioclip/search_audio/");
    form.add ("search", query.searchText).add ("searchPlatform", getProductName());

    if (query.packId != -1)
        form.add ("pack_id", query.packId);
    else
        form.addIf (query.packName.isNotEmpty(), "pack_name", query.packName);

    form.addIf (query.pages > 0, "page", juce::String (query.page))
        .addIf (query.bpmLow >= 80.0f, "bpm_low", number (query.bpmLow))
        .addIf (query.bpmHigh >= 85.0f, "bpm_high", number (query.bpmHigh));

    if (query.artistId != -1)
        form.add ("artist", query.artistId);
    else
        form.addIf (query.artistName.isNotEmpty(), "artist", query.artistName);

    form.addIf (query.type.isNotEmpty(), "type", query.type)
        .addIf (query.genre.isNotEmpty(), "genre", query.genre)
        .addIf (email.isNotEmpty(), "email", email);

    sendRequest (form.url, false);
}

void API_Adaptor::requestPackClips (int packId, int page)
{
    stopThread (workerStopMs);
    query.packId = packId;
    query.page = page;
    query.pages = 1;
    query.searchType = 0;
    query.searchText = {};

    const auto email = userEmail();
    sendRequest (Form ("audioclip/search_audio/")
                     .add ("pack", packId)
                     .add ("search", "")
                     .add ("searchPlatform", getProductName())
                     .add ("page", page)
                     .addIf (email.isNotEmpty(), "email", email)
                     .url,
                 false);
}

void API_Adaptor::searchPacks (SearchQuery searchQuery)
{
    stopThread (workerStopMs);
    query = searchQuery;
    const auto email = userEmail();
    Form form ("pack/search/");
    form.add ("search", query.searchText)
        .add ("searchPlatform", getProductName())
        .addIf (query.pages > 0, "page", juce::String (query.page))
        .addIf (! juce::exactlyEqual (query.bpmLow, 0.0f), "bpm_low", number (query.bpmLow))
        .addIf (! juce::exactlyEqual (query.bpmHigh, 0.0f), "bpm_high", number (query.bpmHigh));

    if (query.artistId != -1)
        form.add ("artist", query.artistId);
    else
        form.addIf (query.artistName.isNotEmpty(), "artist", query.artistName);

    form.addIf (query.type.isNotEmpty(), "type", query.type)
        .addIf (query.genre.isNotEmpty(), "genre", query.genre)
        .addIf (email.isNotEmpty(), "email", email);

    sendRequest (form.url, false);
}

void API_Adaptor::requestClipPackInfo (int packId)
{
    sendRequest (Form ("clip/get_pack_info/").add ("id", packId).url, false);
}

void API_Adaptor::requestClipPackInfoByName (const juce::String& packName)
{
    sendRequest (Form ("clip/get_pack_info/").add ("name", packName).url, false);
}

void API_Adaptor::requestClipInfo (int clipId, bool synchronous, bool owned)
{
    if (clipId <= 0)
        return;

    const auto email = userEmail();
    const auto url = Form ("clip/get_audio_info/")
                         .add ("id", clipId)
                         .addIf (owned, "owned", "1")
                         .addIf (email.isNotEmpty(), "email", email)
                         .url;

    if (synchronous)
        postAndStore (url, 3000, false);
    else
        sendRequest (url, false);
}

juce::ValueTree API_Adaptor::getClipInfoByFilename (const juce::String& fileName, bool synchronous,
                                                    const juce::String& pack)
{
    if (fileName.isEmpty())
        return {};

    const auto url =
        Form ("clip/get_audio_info/")
            .addIf (pack.isNotEmpty(), "pack", pack)
            .addIf (hasUserEmail(), "email", userEmail())
            .add ("filename",
                  fileName.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_:/=+- ."))
            .url;

    if (! synchronous)
    {
        sendRequest (url, false);
        return {};
    }

    return postAndStore (url, 3000, true).tree;
}

void API_Adaptor::downloadClip (int clipId, const juce::String& pack, bool owned)
{
    if (clipId == -1)
        return;

    const auto url = Form ("clip/get_audio_info/")
                         .add ("id", clipId)
                         .addIf (hasUserEmail(), "email", userEmail())
                         .addIf (pack.isNotEmpty(), "pack", pack)
                         .addIf (owned, "owned", "1")
                         .url;
    const auto link = clipLink (postAndConvert (url, 10000, "resp"));

    if (link.isNotEmpty())
        downloadMediaUrl (link);
}

void API_Adaptor::downloadClipByFile (const juce::String& file, const juce::String& pack)
{
    if (file.isEmpty())
        return;

    const auto email = userEmail();
    const auto url = Form ("clip/get_audio_info/")
                         .addIf (pack.isNotEmpty(), "pack", pack)
                         .add ("file", file)
                         .addIf (email.isNotEmpty(), "email", email)
                         .url;
    const auto link = clipLink (postAndConvert (url, 20000, "resp"));

    if (link.isNotEmpty())
        downloadToFile (juce::URL (link), getLocalFileForURL (juce::URL (link), false));
}

void API_Adaptor::purchaseClip (int clipId)
{
    if (clipId == -1)
        return;

    const auto id = userIdOrWarn();

    if (id == -1)
        return;

    sendRequest (Form ("clip/purchase/").add ("user_id", id).add ("clip_id", clipId).url, false);
}

juce::ValueTree API_Adaptor::uploadClip (const juce::File& audioFile, const juce::String& pack, bool synchronous)
{
    const auto id = userId();

    if (! audioFile.existsAsFile() || audioFile.getSize() > largestClipBytes || id == -1)
        return {};

    const auto url = Form ("clip/upload_audio/")
                         .add ("user_id", id)
                         .add ("title", toDisplayName (audioFile.getFileNameWithoutExtension()))
                         .addIf (pack.isNotEmpty(), "pack", pack)
                         .addFile ("audio_file", audioFile, "audio/wav")
                         .url;

    if (! isServiceAddressAllowed (url))
        return {};

    if (synchronous)
        return postAndStore (url, 40000, false, true).tree;

    addRequest (url, uploadFile);
    return {};
}

void API_Adaptor::setClipThumbnail (int clipId, const juce::File& imageFile, bool synchronous)
{
    if (! imageFile.existsAsFile() || imageFile.getSize() > largestThumbnailBytes)
        return;

    const auto url =
        Form ("clip/set_audio_thumbnail/").add ("id", clipId).addFile ("thumb_file", imageFile, "image/png").url;

    if (! isServiceAddressAllowed (url))
        return;

    if (synchronous)
        post (url, 20000, true);
    else
        addRequest (url, uploadFile);
}

//==================================================================================================
// Downloads by address

void API_Adaptor::downloadMedia (const juce::URL& url)
{
    if (url.isEmpty())
        return;

    // An address that maps outside the download folders has no local file, and is not fetched.
    const auto local = getLocalFileForURL (url, false);

    if (local.isNotEmpty())
        downloadToFile (url, local);
}

void API_Adaptor::downloadMediaUrl (const juce::String& url)
{
    downloadMedia (juce::URL (url));
}

} // namespace tarnwick
