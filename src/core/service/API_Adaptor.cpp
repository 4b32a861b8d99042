#include "core/service/API_Adaptor.h"

namespace tarnwick
{

// Not connected yet: every request fails as an unreachable service would.

class API_Adaptor::Download
{
};

juce::ValueTree API_Adaptor::userData { "userData" };

API_Adaptor::API_Adaptor() : juce::Thread ("API connection") {}

API_Adaptor::~API_Adaptor()
{
    stopTimer();
    stopThread (100000);
    masterReference.clear();
}

void API_Adaptor::threadStopped() {}
void API_Adaptor::addRequest (const juce::URL&, APIRequestKind, const juce::String&) {}
void API_Adaptor::storeResponse (const juce::URL&, const juce::String&) {}
bool API_Adaptor::stopThread (int timeOutMs)
{
    return juce::Thread::stopThread (timeOutMs);
}
int API_Adaptor::getNumQueuedRequests() const
{
    return requests.size();
}
APIResponseArray API_Adaptor::copyResponses()
{
    return responses;
}
APIResponse API_Adaptor::getLastResponse() const
{
    return {};
}
APIResponse API_Adaptor::getResponse (int) const
{
    return {};
}
APIResponse API_Adaptor::findResponse (const juce::URL&) const
{
    return {};
}
void API_Adaptor::removeResponse (const APIResponse&) {}
void API_Adaptor::removeResponseAt (int) {}
void API_Adaptor::purgeStaleResponses() {}
int API_Adaptor::getNumResponses() const
{
    return responses.size();
}
void API_Adaptor::clearAll() {}
void API_Adaptor::discardResponses() {}
APIResponse API_Adaptor::sendRequest (const juce::URL&, bool)
{
    return {};
}
void API_Adaptor::downloadToFile (const juce::URL&, const juce::String&) {}
bool API_Adaptor::isDownloading (const juce::String&) const
{
    return false;
}
int API_Adaptor::getNumDownloads() const
{
    return 0;
}
void API_Adaptor::search (SearchQuery, bool) {}
void API_Adaptor::loadNextPage() {}
void API_Adaptor::setUserData (juce::ValueTree userDataToUse)
{
    userData = userDataToUse;
}
void API_Adaptor::sendCrashLog() {}
void API_Adaptor::startUsageSession() {}
juce::ValueTree API_Adaptor::registerCustomer (const juce::String&, const juce::String&, const juce::String&)
{
    return juce::ValueTree ("response");
}
juce::ValueTree API_Adaptor::login (const juce::String&, const juce::String&)
{
    return juce::ValueTree ("response");
}
juce::ValueTree API_Adaptor::getUserInfo (int, bool)
{
    return {};
}
juce::ValueTree API_Adaptor::getUserInfoByEmail (const juce::String&, bool)
{
    return {};
}
void API_Adaptor::setUserInfo (const juce::ValueTree&) {}
void API_Adaptor::uploadProfileImage (const juce::File&) {}
void API_Adaptor::sendErrorEmail (const juce::String&, const juce::String&) {}
void API_Adaptor::requestCurrentVersions() {}
void API_Adaptor::searchPresets (SearchQuery) {}
void API_Adaptor::requestPackPresets (int) {}
void API_Adaptor::searchPresetPacks (SearchQuery) {}
void API_Adaptor::listPacks (const juce::String&, bool) {}
void API_Adaptor::requestPack (int) {}
void API_Adaptor::requestPackByName (const juce::String&, const juce::String&) {}
APIResponse API_Adaptor::getPreset (int, bool)
{
    return {};
}
APIResponse API_Adaptor::getPresetByName (const juce::String&, const juce::String&, bool)
{
    return {};
}
void API_Adaptor::downloadPreset (const juce::String&, const juce::String&, const juce::String&) {}
void API_Adaptor::addPresetToPack (int, int) {}
bool API_Adaptor::purchasePreset (int)
{
    return false;
}
bool API_Adaptor::purchasePack (int)
{
    return false;
}
APIResponse API_Adaptor::uploadPreset (juce::ValueTree, const juce::File&, bool)
{
    return {};
}
void API_Adaptor::searchClips (SearchQuery) {}
void API_Adaptor::requestPackClips (int, int) {}
void API_Adaptor::searchPacks (SearchQuery) {}
void API_Adaptor::requestClipPackInfo (int) {}
void API_Adaptor::requestClipPackInfoByName (const juce::String&) {}
void API_Adaptor::requestClipInfo (int, bool, bool) {}
juce::ValueTree API_Adaptor::getClipInfoByFilename (const juce::String&, bool, const juce::String&)
{
    return {};
}
void API_Adaptor::downloadClip (int, const juce::String&, bool) {}
void API_Adaptor::downloadClipByFile (const juce::String&, const juce::String&) {}
void API_Adaptor::purchaseClip (int) {}
juce::ValueTree API_Adaptor::uploadClip (const juce::File&, const juce::String&, bool)
{
    return {};
}
void API_Adaptor::setClipThumbnail (int, const juce::File&, bool) {}
void API_Adaptor::downloadMedia (const juce::URL&) {}
void API_Adaptor::downloadMediaUrl (const juce::String&) {}
juce::URL API_Adaptor::endpoint (const juce::String& path)
{
    return juce::URL (path);
}
bool API_Adaptor::isServiceAddressAllowed (const juce::URL&)
{
    return false;
}
void API_Adaptor::run() {}
void API_Adaptor::timerCallback() {}

void API_Adaptor_Deleting::threadStopped() {}

} // namespace tarnwick
