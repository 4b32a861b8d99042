#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace tarnwick
{

/** The local path where a download of that address is stored, or an empty text when the address maps
    outside the download folders. Defined with the preset files; every download of the client goes there. */
juce::String getLocalFileForURL (const juce::URL& url, bool tryCommonFolder);

/** What the worker does with a queued request. */
enum APIRequestKind
{
    postForm = 1,     ///< POST, 3000 ms, store the reply
    downloadFile = 3, ///< GET into a file
    uploadFile = 4    ///< POST with files, 150000 ms, store the reply
};

/** One queued request. */
struct APIRequest
{
    juce::URL url;
    APIRequestKind kind = postForm;
    juce::String target; ///< the local file of a download
};

/** One stored reply. A finished download has the target's file URL as `url` and its full path as
    `text`. A default one means "none". */
struct APIResponse
{
    int code = 0;
    juce::String text;
    juce::var value;
    juce::ValueTree tree { "response" };
    int timeStamp = 0; ///< the millisecond counter when stored; wraps
    juce::URL url;
};

using APIResponseArray = juce::Array<APIResponse, juce::CriticalSection>;

/** The parameters of one search and its paging. */
struct SearchQuery
{
    juce::String searchText, productName, artistName;
    int artistId = -1;
    juce::String genre, packName;
    int packId = -1;
    float bpmLow = 0.0f, bpmHigh = 0.0f;
    juce::String type;
    bool ownedOnly = false;
    int page = 1;
    int pages = 1;
    int searchType = 0; ///< 0 clips, 1 packs, 2 presets, 3 preset packs
};

/** The client of the content service. Each owner has its own; the owner listens for change messages,
    takes the stored replies with copyResponses and removes those it handled.

    Requests are form posts queued first in, first out and run one at a time on the worker "API
    connection", which ends when the queue is empty; downloads run on threads of their own, at most 10 at once, into a
   temporary file that replaces the target only when complete with a 2xx status. Nothing is sent without an https
   service address (http only on loopback); redirects are followed by hand, never to another scheme.

    Threads: the queue, the stored replies and the download list each have a lock and may be used from any
    thread; change messages arrive on the message thread. Synchronous calls block their caller up to
    their time-out. A stop request cancels the open connection, so the worker ends at once.
*/
class API_Adaptor : public juce::ChangeBroadcaster, public juce::ChangeListener, public juce::Thread, public juce::Timer
{
public:
    API_Adaptor();
    ~API_Adaptor() override;

    /** Called on the message thread once the worker has ended: restarts it while requests remain. */
    virtual void threadStopped();

    //==============================================================================
    // Queue and worker

    void addRequest (const juce::URL& url, APIRequestKind kind = postForm, const juce::String& target = {});

    /** Converts and stores one reply; replaces the stored reply of the same endpoint. */
    void storeResponse (const juce::URL& url, const juce::String& text);

    /** Asks the worker to stop, cancels its open connection and waits. Hides Thread::stopThread so that
        every caller cancels. */
    bool stopThread (int timeOutMs);

    /** Cancels every connection open at the moment, synchronous calls on other threads included. A
        thread that has been asked to exit opens no new one. */
    void cancelOpenRequests();

    /** Removes that reply (the same address and time stamp) once the change message now being delivered
        has reached every listener of this client: a listener that shares the client with others takes
        its replies away without hiding them from the rest. Message thread. */
    void removeResponseOnceDelivered (const APIResponse& response);

    /** Cancels the connections that one thread's synchronous calls have open at the moment. */
    void cancelOpenRequestsOf (const juce::Thread* thread);

    int getNumQueuedRequests() const;

    /** While one lives, every request and download that its thread puts to any adaptor is noted in it, by
        the address its reply will carry (a download's is its target file's). A listener that shares a client
        with others takes by these only the replies to what it asked for itself. */
    class RequestNotes
    {
    public:
        RequestNotes();
        ~RequestNotes();

        juce::StringArray addresses;

        /** Notes the address in the notes open on the calling thread, if any. */
        static void note (const juce::URL& replyAddress);

    private:
        RequestNotes* outer;
        JUCE_DECLARE_NON_COPYABLE (RequestNotes)
    };

    //==============================================================================
    // Stored replies

    APIResponseArray copyResponses();
    APIResponse getLastResponse() const;
    APIResponse getResponse (int index) const;
    APIResponse findResponse (const juce::URL& url) const;
    void removeResponse (const APIResponse& response);
    void removeResponseAt (int index);
    void purgeStaleResponses();
    int getNumResponses() const;

    /** Empties the stored replies and the queue; running downloads and a request already taken go on. */
    void clearAll();

    //==============================================================================
    // Synchronous request

    /** Synchronous: posts with a 5000 ms time-out and returns this request's own reply, which stays stored.
        Otherwise queues it and returns the default response. Sends nothing without a service address. */
    APIResponse sendRequest (const juce::URL& url, bool synchronous);

    //==============================================================================
    // Downloads

    /** Queues a download unless the target exists or a running download writes it. */
    void downloadToFile (const juce::URL& url, const juce::String& targetPath);

    /** True while an unfinished download writes that file; with an empty path, while any runs. */
    bool isDownloading (const juce::String& targetPath = {}) const;

    /** Running or waiting downloads, finished slots not counted. */
    int getNumDownloads() const;

    std::atomic<bool> uploading { false };
    std::atomic<int> downloadPercent { 0 };

    //==============================================================================
    // Search and paging

    void search (SearchQuery searchQuery, bool clearFirst);
    void loadNextPage();

    SearchQuery query;

    //==============================================================================
    // Identity

    /** Makes every adaptor read the identity from that tree (shared, not copied). */
    static void setUserData (juce::ValueTree userDataToUse);
    static juce::ValueTree userData;

    //==============================================================================
    // Once per process

    void sendCrashLog();
    void startUsageSession();

    //==============================================================================
    // Account and identity

    juce::ValueTree registerCustomer (const juce::String& email, const juce::String& userName,
                                      const juce::String& password);
    juce::ValueTree login (const juce::String& email, const juce::String& password);
    juce::ValueTree getUserInfo (int userId, bool synchronous);
    juce::ValueTree getUserInfoByEmail (const juce::String& email, bool synchronous);
    void setUserInfo (const juce::ValueTree& fields);
    void uploadProfileImage (const juce::File& imageFile);

    //==============================================================================
    // Reports, updates and news

    void sendErrorEmail (const juce::String& subject, const juce::String& message);
    void requestCurrentVersions();

    //==============================================================================
    // Presets and preset packs

    void searchPresets (SearchQuery searchQuery);
    void requestPackPresets (int packId);
    void searchPresetPacks (SearchQuery searchQuery);
    void listPacks (const juce::String& productName, bool synchronous);
    void requestPack (int packId);
    void requestPackByName (const juce::String& productName, const juce::String& packName);
    APIResponse getPreset (int presetId, bool synchronous);
    APIResponse getPresetByName (const juce::String& productName, const juce::String& presetName, bool synchronous);
    void downloadPreset (const juce::String& presetName, const juce::String& productName, const juce::String& pack);
    void addPresetToPack (int presetId, int packId);
    bool purchasePreset (int presetId);
    bool purchasePack (int packId);
    APIResponse uploadPreset (juce::ValueTree presetInfo, const juce::File& presetFile, bool synchronous);

    //==============================================================================
    // Clips and clip packs

    void searchClips (SearchQuery searchQuery);
    void requestPackClips (int packId, int page);
    void searchPacks (SearchQuery searchQuery);
    void requestClipPackInfo (int packId);
    void requestClipPackInfoByName (const juce::String& packName);
    void requestClipInfo (int clipId, bool synchronous, bool owned);
    juce::ValueTree getClipInfoByFilename (const juce::String& fileName, bool synchronous, const juce::String& pack);
    void downloadClip (int clipId, const juce::String& pack, bool owned);
    void downloadClipByFile (const juce::String& file, const juce::String& pack);
    void purchaseClip (int clipId);
    juce::ValueTree uploadClip (const juce::File& audioFile, const juce::String& pack, bool synchronous);
    void setClipThumbnail (int clipId, const juce::File& imageFile, bool synchronous);

    //==============================================================================
    // Downloads by address

    void downloadMedia (const juce::URL& url);
    void downloadMediaUrl (const juce::String& url);

    //==============================================================================
    /** The endpoint's full address: the service address followed by the path. */
    static juce::URL endpoint (const juce::String& path);

    /** True when requests may go to that address: https, or http to a loopback host. */
    static bool isServiceAddressAllowed (const juce::URL& url);

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

private:
    class Download;
    struct Reply
    {
        int status = 0;
        juce::String text;
    };

    void run() override;
    void timerCallback() override;

    /** Posts on the calling thread, following up to 5 redirects by hand. A stop request of the worker, when
        called from it, cancels the stream. */
    Reply post (const juce::URL& url, int timeOutMs, bool carriesFiles = false);

    void startDownload (const juce::URL& url, const juce::String& target);
    void finished (Download& download, bool success);
    void progress (Download& download, juce::int64 bytesDownloaded, juce::int64 totalLength);
    void startWaitingDownloads();

    /** Synchronous post whose reply is stored (and returned) or only converted into a tree of that type. */
    APIResponse postAndStore (const juce::URL& url, int timeOutMs, bool broadcast, bool carriesFiles = false);
    juce::ValueTree postAndConvert (const juce::URL& url, int timeOutMs, const juce::Identifier& treeType,
                                    bool carriesFiles = false);

    juce::Array<APIRequest, juce::CriticalSection> requests;
    APIResponseArray responses;
    std::vector<std::unique_ptr<Download>> downloads; ///< guarded by downloadLock; at most 10 running
    juce::Array<APIRequest> waitingDownloads;         ///< guarded by downloadLock
    juce::CriticalSection downloadLock;
    juce::CriticalSection streamLock;
    struct OpenStream
    {
        juce::WebInputStream* stream;
        juce::Thread* thread; ///< the juce::Thread that opened it, or null
    };
    std::vector<OpenStream> openStreams;       ///< guarded by streamLock
    juce::WeakReference<API_Adaptor> weakThis; ///< made on construction, so other threads only copy it

    JUCE_DECLARE_WEAK_REFERENCEABLE (API_Adaptor)
    JUCE_DECLARE_NON_COPYABLE (API_Adaptor)
};

/** Deletes itself once its worker has ended: for one fire-and-forget request. */
class API_Adaptor_Deleting final : public API_Adaptor, public juce::DeletedAtShutdown
{
public:
    void threadStopped() override;
};

} // namespace tarnwick
