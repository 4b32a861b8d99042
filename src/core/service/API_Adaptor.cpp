#include "core/service/API_Adaptor.h"

#include "core/platform/AtomicFile.h"
#include "core/platform/CrashLog.h"
#include "core/service/JsonToJuceReader.h"
#include "core/service/ServiceSettings.h"

namespace tarnwick
{
namespace
{
constexpr int maxRedirects = 5;
constexpr int maxRunningDownloads = 10;
constexpr int staleAfterMs = 5000;
constexpr int restartIntervalMs = 100;

bool isLoopbackHost (const juce::String& host)
{
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

juce::String hostOf (const juce::URL& url)
{
    return url.getDomain().upToLastOccurrenceOf (":", false, false).toLowerCase();
}

/** Every hop of a request, redirects included, is held to the rule of the first: an allowed address (https,
    or http to a loopback host written as such) in the scheme that the first hop used. */
bool isAllowedHop (const juce::URL& first, const juce::URL& hop)
{
    return API_Adaptor::isServiceAddressAllowed (hop) && hop.getScheme().equalsIgnoreCase (first.getScheme());
}

bool isRedirect (int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

/** The address a redirect names, resolved against the one that answered; the same form fields travel on. */
std::optional<juce::URL> redirectTarget (const juce::URL& from, const juce::String& location)
{
    if (location.isEmpty())
        return std::nullopt;

    auto text = location;

    if (location.startsWith ("//"))
        text = from.getScheme() + ":" + location;
    else if (location.startsWithChar ('/'))
        text = from.getScheme() + "://" + from.getDomain() + location;
    else if (! location.containsChar (':'))
        return std::nullopt;

    juce::URL next (text);
    const auto names = from.getParameterNames();
    const auto values = from.getParameterValues();

    for (int i = 0; i < names.size(); ++i)
        next = next.withParameter (names[i], values[i]);

    return next;
}

} // namespace

//==================================================================================================
/** One file transfer on a thread of its own: a GET into a temporary file beside the target, which
    replaces the target only when the transfer is complete with a 2xx status. */
class API_Adaptor::Download final : public juce::Thread
{
public:
    Download (API_Adaptor& owner, const juce::URL& address, const juce::File& targetFile)
        : juce::Thread ("API download"), target (targetFile), adaptor (owner), url (address)
    {}

    ~Download() override
    {
        signalThreadShouldExit();
        cancel();
        stopThread (10000);
    }

    void cancel()
    {
        const juce::ScopedLock sl (streamLock);

        if (stream != nullptr)
            stream->cancel();
    }

    bool isDone() const { return done; }
    void markDone() { done = true; }

    const juce::File target;

private:
    void run() override
    {
        const bool success = transfer();
        adaptor.finished (*this, success);
    }

    bool transfer()
    {
        std::optional<juce::URL> address (url);

        for (int hop = 0; hop <= maxRedirects; ++hop)
        {
            if (! isAllowedHop (url, *address) || threadShouldExit())
                return false;

            juce::WebInputStream web (*address, false);
            web.withConnectionTimeout (30000).withNumRedirectsToFollow (0);

            if (! open (web))
                return false;

            const juce::ScopeGuard closeStream { [this] { close(); } };
            const int status = web.getStatusCode();

            if (isRedirect (status))
            {
                auto next = redirectTarget (*address, web.getResponseHeaders()["Location"]);

                if (! next)
                    return false;

                // Rebuilt, not assigned: assigning a URL copies an empty body through a null pointer.
                address.reset();
                address.emplace (*next);
                continue;
            }

            return status >= 200 && status < 300 && receive (web);
        }

        return false;
    }

    bool open (juce::WebInputStream& web)
    {
        {
            const juce::ScopedLock sl (streamLock);

            if (threadShouldExit())
                return false;

            stream = &web;
        }

        if (web.connect (nullptr))
            return true;

        close();
        return false;
    }

    void close()
    {
        const juce::ScopedLock sl (streamLock);
        stream = nullptr;
    }

    bool receive (juce::WebInputStream& web)
    {
        const auto total = web.getTotalLength();

        // The target is replaced only by a whole reply: a cut connection or a cancel leaves it as it was.
        return writeFileAtomically (target,
                                    [&] (juce::OutputStream& out)
                                    {
                                        juce::HeapBlock<char> buffer (16384);
                                        juce::int64 received = 0;

                                        while (! web.isExhausted() && ! threadShouldExit())
                                        {
                                            const int n = web.read (buffer, 16384);

                                            if (n <= 0)
                                                break;

                                            if (! out.write (buffer, (size_t) n))
                                                return false;

                                            received += n;
                                            adaptor.progress (*this, received, total);
                                        }

                                        return ! threadShouldExit() && ! web.isError()
                                               && (total < 0 || received == total);
                                    });
    }

    API_Adaptor& adaptor;
    const juce::URL url;
    juce::CriticalSection streamLock;
    juce::WebInputStream* stream = nullptr;
    std::atomic<bool> done { false };
};

//==================================================================================================
juce::ValueTree API_Adaptor::userData { "userData" };

API_Adaptor::API_Adaptor() : juce::Thread ("API connection")
{
    weakThis = this;
    responses.ensureStorageAllocated (4);

    if (crashLogFile().existsAsFile())
        sendCrashLog();
}

API_Adaptor::~API_Adaptor()
{
    stopTimer();

    // Every open connection is cancelled before any is waited for, so the waits overlap.
    std::vector<std::unique_ptr<Download>> ending;
    {
        const juce::ScopedLock sl (downloadLock);
        waitingDownloads.clear();
        ending.swap (downloads);
    }

    for (auto& download : ending)
    {
        download->signalThreadShouldExit();
        download->cancel();
    }

    stopThread (100000);
    ending.clear();
    masterReference.clear();
}

void API_Adaptor::setUserData (juce::ValueTree userDataToUse)
{
    userData = userDataToUse;
}

juce::URL API_Adaptor::endpoint (const juce::String& path)
{
    const auto base = getServiceBaseAddress();

    if (base.isEmpty())
        return {};

    return juce::URL (base.endsWithChar ('/') ? base + path : base + "/" + path);
}

bool API_Adaptor::isServiceAddressAllowed (const juce::URL& url)
{
    const auto scheme = url.getScheme().toLowerCase();

    if (hostOf (url).isEmpty())
        return false;

    return scheme == "https" || (scheme == "http" && isLoopbackHost (hostOf (url)));
}

//==================================================================================================
// Queue and worker

namespace
{
thread_local API_Adaptor::RequestNotes* openNotes = nullptr;
}

API_Adaptor::RequestNotes::RequestNotes() : outer (openNotes)
{
    openNotes = this;
}

API_Adaptor::RequestNotes::~RequestNotes()
{
    openNotes = outer;
}

void API_Adaptor::RequestNotes::note (const juce::URL& replyAddress)
{
    if (openNotes != nullptr)
        openNotes->addresses.addIfNotAlreadyThere (replyAddress.toString (true));
}

void API_Adaptor::addRequest (const juce::URL& url, APIRequestKind kind, const juce::String& target)
{
    const auto address = url.toString (true);

    // Noted before the duplicate test: the reply to the request already queued answers this one too.
    RequestNotes::note (kind == downloadFile ? juce::URL (juce::File (target)) : url);

    {
        const juce::ScopedLock sl (requests.getLock());

        // A request carrying files is never a duplicate: the same address may upload a different file.
        if (kind != uploadFile)
            for (int i = requests.size(); --i >= 0;)
                if (requests.getReference (i).kind == kind && requests.getReference (i).url.toString (true) == address)
                    return;

        requests.add ({ url, kind, target });
    }

    if (! isThreadRunning())
        startThread();

    // The timer notices when the worker has ended, and picks up a request that came as it did.
    if (juce::MessageManager::existsAndIsCurrentThread())
        startTimer (restartIntervalMs);
    else
        juce::MessageManager::callAsync (
            [weak = weakThis]
            {
                if (auto* adaptor = weak.get())
                    adaptor->startTimer (restartIntervalMs);
            });
}

int API_Adaptor::getNumQueuedRequests() const
{
    return requests.size();
}

void API_Adaptor::run()
{
    while (! threadShouldExit())
    {
        APIRequest request;
        {
            const juce::ScopedLock sl (requests.getLock());

            if (requests.isEmpty())
                return;

            // A download stays queued until it is handed on, so that it is always seen as under way.
            request = requests.getReference (0);

            if (request.kind != downloadFile)
                requests.remove (0);
        }

        if (request.kind == downloadFile)
        {
            startDownload (request.url, request.target);

            const juce::ScopedLock sl (requests.getLock());

            if (! requests.isEmpty() && requests.getReference (0).kind == downloadFile
                && requests.getReference (0).target == request.target
                && requests.getReference (0).url.toString (true) == request.url.toString (true))
                requests.remove (0);
        }

        switch (request.kind)
        {
            case postForm:
            case uploadFile:
            {
                const bool upload = request.kind == uploadFile;
                uploading = upload;
                const auto reply = post (request.url, upload ? 150000 : 3000, upload);
                uploading = false;

                if (threadShouldExit())
                    return;

                storeResponse (request.url, reply.text);
                break;
            }

            case downloadFile: break;
        }

        sendChangeMessage();
    }
}

bool API_Adaptor::stopThread (int timeOutMs)
{
    signalThreadShouldExit();
    {
        const juce::ScopedLock sl (streamLock);

        for (const auto& open : openStreams)
            if (open.thread == this)
                open.stream->cancel();
    }

    return juce::Thread::stopThread (timeOutMs);
}

void API_Adaptor::cancelOpenRequests()
{
    const juce::ScopedLock sl (streamLock);

    for (const auto& open : openStreams)
        open.stream->cancel();
}

void API_Adaptor::cancelOpenRequestsOf (const juce::Thread* thread)
{
    const juce::ScopedLock sl (streamLock);

    for (const auto& open : openStreams)
        if (open.thread == thread)
            open.stream->cancel();
}

void API_Adaptor::timerCallback()
{
    if (isThreadRunning())
        return;

    stopTimer();
    threadStopped();
}

void API_Adaptor::threadStopped()
{
    if (getNumQueuedRequests() > 0)
    {
        startThread();
        startTimer (restartIntervalMs);
    }

    purgeStaleResponses();
}

void API_Adaptor_Deleting::threadStopped()
{
    delete this;
}

API_Adaptor::Reply API_Adaptor::post (const juce::URL& url, int timeOutMs, bool carriesFiles)
{
    auto* const caller = juce::Thread::getCurrentThread();
    std::optional<juce::URL> address (url);

    for (int hop = 0; hop <= maxRedirects; ++hop)
    {
        if (! isAllowedHop (url, *address))
            return {};

        juce::WebInputStream web (*address, true);
        web.withConnectionTimeout (timeOutMs).withNumRedirectsToFollow (0);

        {
            const juce::ScopedLock sl (streamLock);

            if (caller != nullptr && caller->threadShouldExit())
                return {};

            openStreams.push_back ({ &web, caller });
        }

        Reply reply;

        if (web.connect (nullptr))
        {
            reply.status = web.getStatusCode();

            if (! isRedirect (reply.status))
                reply.text = web.readEntireStreamAsString();
        }

        {
            const juce::ScopedLock sl (streamLock);
            openStreams.erase (std::remove_if (openStreams.begin(), openStreams.end(),
                                               [&web] (const OpenStream& open) { return open.stream == &web; }),
                               openStreams.end());
        }

        if (! isRedirect (reply.status))
            return reply;

        // A redirected upload would lose its files: it ends here.
        auto next = redirectTarget (*address, web.getResponseHeaders()["Location"]);

        if (carriesFiles || ! next)
            return {};

        address.reset();
        address.emplace (*next);
    }

    return {};
}

//==================================================================================================
// Stored replies

void API_Adaptor::storeResponse (const juce::URL& url, const juce::String& text)
{
    if (threadShouldExit() || text.startsWith ("file"))
        return;

    // Built whole, as assigning a URL would copy its empty body through a null pointer.
    APIResponse response { 0, text, {}, juce::ValueTree ("response"), (int) juce::Time::getMillisecondCounter(), url };
    JsonToJuceReader().parse (text, response.tree);

    const auto endpointAddress = url.toString (false);
    const juce::ScopedLock sl (responses.getLock());

    for (int i = responses.size(); --i >= 0;)
        if (responses.getReference (i).url.toString (false) == endpointAddress)
            responses.remove (i);

    responses.add (response);
}

APIResponseArray API_Adaptor::copyResponses()
{
    if (responses.size() >= 10)
        purgeStaleResponses();

    return responses;
}

APIResponse API_Adaptor::getLastResponse() const
{
    const juce::ScopedLock sl (responses.getLock());
    return responses.isEmpty() ? APIResponse() : responses.getLast();
}

APIResponse API_Adaptor::getResponse (int index) const
{
    const juce::ScopedLock sl (responses.getLock());
    return juce::isPositiveAndBelow (index, responses.size()) ? responses.getReference (index) : APIResponse();
}

APIResponse API_Adaptor::findResponse (const juce::URL& url) const
{
    const auto address = url.toString (false);
    const juce::ScopedLock sl (responses.getLock());

    for (int i = responses.size(); --i >= 0;)
        if (responses.getReference (i).url.toString (false) == address)
            return responses.getReference (i);

    return {};
}

void API_Adaptor::removeResponse (const APIResponse& response)
{
    const auto address = response.url.toString (true);
    const juce::ScopedLock sl (responses.getLock());

    for (int i = responses.size(); --i >= 0;)
        if (responses.getReference (i).url.toString (true).equalsIgnoreCase (address))
            responses.remove (i);
}

void API_Adaptor::removeResponseOnceDelivered (const APIResponse& response)
{
    // A change message reaches all listeners in one delivery; what is posted now runs after it.
    juce::MessageManager::callAsync (
        [weak = weakThis, address = response.url.toString (true), stamp = response.timeStamp]
        {
            if (auto* adaptor = weak.get())
            {
                const juce::ScopedLock sl (adaptor->responses.getLock());

                for (int i = adaptor->responses.size(); --i >= 0;)
                    if (const auto& stored = adaptor->responses.getReference (i);
                        stored.timeStamp == stamp && stored.url.toString (true).equalsIgnoreCase (address))
                        adaptor->responses.remove (i);
            }
        });
}

void API_Adaptor::removeResponseAt (int index)
{
    responses.remove (index);
}

void API_Adaptor::purgeStaleResponses()
{
    const auto now = juce::Time::getMillisecondCounter();
    const juce::ScopedLock sl (responses.getLock());

    // Unsigned difference, so a wrap of the counter still counts as elapsed time.
    for (int i = responses.size(); --i >= 0;)
        if (now - (juce::uint32) responses.getReference (i).timeStamp > (juce::uint32) staleAfterMs)
            responses.remove (i);
}

int API_Adaptor::getNumResponses() const
{
    return responses.size();
}

void API_Adaptor::clearAll()
{
    responses.clear();
    requests.clear();
}

//==================================================================================================
// Synchronous requests

APIResponse API_Adaptor::sendRequest (const juce::URL& url, bool synchronous)
{
    if (! isServiceAddressAllowed (url))
        return {};

    if (! synchronous)
    {
        addRequest (url, postForm);
        return {};
    }

    return postAndStore (url, 5000, true);
}

APIResponse API_Adaptor::postAndStore (const juce::URL& url, int timeOutMs, bool broadcast, bool carriesFiles)
{
    if (! isServiceAddressAllowed (url))
        return {};

    RequestNotes::note (url);
    const auto reply = post (url, timeOutMs, carriesFiles);

    // This request's own reply, whatever else is stored meanwhile.
    APIResponse response { 0, reply.text, {}, juce::ValueTree ("response"), 0, url };
    JsonToJuceReader().parse (reply.text, response.tree);
    storeResponse (url, reply.text);

    if (broadcast)
        sendChangeMessage();

    return response;
}

juce::ValueTree API_Adaptor::postAndConvert (const juce::URL& url, int timeOutMs, const juce::Identifier& treeType,
                                             bool carriesFiles)
{
    juce::ValueTree tree (treeType);

    if (isServiceAddressAllowed (url))
        JsonToJuceReader().parse (post (url, timeOutMs, carriesFiles).text, tree);

    return tree;
}

//==================================================================================================
// Downloads

void API_Adaptor::downloadToFile (const juce::URL& url, const juce::String& targetPath)
{
    if (targetPath.isEmpty() || ! juce::File::isAbsolutePath (targetPath) || ! isServiceAddressAllowed (url))
        return;

    const juce::File target (targetPath);

    if (isDownloading (targetPath))
        RequestNotes::note (juce::URL (target)); // the running download's reply answers this one too

    if (isDownloading (targetPath) || target.exists())
        return;

    target.getParentDirectory().createDirectory();
    addRequest (url, downloadFile, targetPath);
}

void API_Adaptor::startDownload (const juce::URL& url, const juce::String& target)
{
    {
        const juce::ScopedLock sl (downloadLock);
        waitingDownloads.add ({ url, downloadFile, target });
    }

    startWaitingDownloads();
}

void API_Adaptor::startWaitingDownloads()
{
    std::vector<std::unique_ptr<Download>> ended;
    {
        const juce::ScopedLock sl (downloadLock);

        // A download that has ended leaves its slot; one still inside its last callback stays until later.
        for (auto it = downloads.begin(); it != downloads.end();)
        {
            if ((*it)->isDone() && ! (*it)->isThreadRunning())
            {
                ended.push_back (std::move (*it));
                it = downloads.erase (it);
            }
            else
            {
                ++it;
            }
        }

        int running = 0;

        for (auto& download : downloads)
            running += download->isDone() ? 0 : 1;

        // An eleventh download waits for a free slot instead of being lost.
        while (running < maxRunningDownloads && ! waitingDownloads.isEmpty())
        {
            const auto next = waitingDownloads.removeAndReturn (0);
            downloads.push_back (std::make_unique<Download> (*this, next.url, juce::File (next.target)));
            downloads.back()->startThread();
            ++running;
        }
    }
}

bool API_Adaptor::isDownloading (const juce::String& targetPath) const
{
    // The queue first: a download leaves it only once it is among the waiting or running ones below.
    {
        const juce::ScopedLock sl (requests.getLock());

        for (const auto& queued : requests)
            if (queued.kind == downloadFile
                && (targetPath.isEmpty() || juce::File (queued.target) == juce::File (targetPath)))
                return true;
    }

    const juce::ScopedLock sl (downloadLock);

    for (const auto& waiting : waitingDownloads)
        if (targetPath.isEmpty() || juce::File (waiting.target) == juce::File (targetPath))
            return true;

    for (const auto& download : downloads)
        if (! download->isDone() && (targetPath.isEmpty() || download->target == juce::File (targetPath)))
            return true;

    return false;
}

int API_Adaptor::getNumDownloads() const
{
    int count = 0;
    {
        const juce::ScopedLock sl (requests.getLock());

        for (const auto& queued : requests)
            count += queued.kind == downloadFile ? 1 : 0;
    }

    const juce::ScopedLock sl (downloadLock);
    count += waitingDownloads.size();

    for (const auto& download : downloads)
        count += download->isDone() ? 0 : 1;

    return count;
}

void API_Adaptor::progress (Download&, juce::int64 bytesDownloaded, juce::int64 totalLength)
{
    downloadPercent = totalLength > 0 ? (int) ((double) bytesDownloaded * 100.0 / (double) totalLength) : 100;
}

void API_Adaptor::finished (Download& download, bool)
{
    // Stored whether or not it succeeded: owners look at the file, which exists only when complete.
    storeResponse (juce::URL (download.target), download.target.getFullPathName());
    downloadPercent = 0;
    download.markDone();
    sendChangeMessage();

    // Started from here, so a waiting download does not depend on the message thread.
    startWaitingDownloads();
}

} // namespace tarnwick
