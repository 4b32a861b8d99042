#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick
{

/** A content service of our own on loopback, for tests and for trying the online panels: real HTTP (or
    HTTPS with a freshly made self-signed certificate) on a free port, answering the endpoints that the
    client speaks from content kept in memory. As the real service does, it lists each product only its own
    presets, and serves a priced preset's file only to the customer who last logged in or signed up, once
    that customer has bought it or its pack. It records every request, and can be told to answer slowly,
    to cut a connection half way, to answer with rubbish or with a status of choice.

    While it lives, the process's TARNWICK_SERVICE_URL points at it (unless told otherwise), so every
    client in the process talks to it. All of it is safe from any thread.
*/
class StandInService
{
public:
    struct Options
    {
        bool useTls = false;
        bool pointClientsHere = true;
        int port = 0; ///< 0 picks a free one
    };

    StandInService();
    explicit StandInService (Options);
    ~StandInService();

    /** "http://127.0.0.1:port/" (or https). */
    juce::String getBaseAddress() const;

    //==============================================================================
    // Content

    struct Account
    {
        Account() = default;
        Account (int idToUse, juce::String address, juce::String secret, juce::String userName = {}, double money = 0.0)
            : id (idToUse), email (address), password (secret), name (userName), balance (money)
        {}

        int id = 0;
        juce::String email, password, name;
        double balance = 0.0;
        juce::String headline, url, profileImage; ///< what the profile panel changes; the picture's address
    };

    struct Preset
    {
        Preset() = default;
        Preset (int idToUse, juce::String presetName, juce::String productName, int packIdToUse = -1,
                juce::String packName = {}, juce::MemoryBlock content = {}, int asset = -1, double cost = 0.0)
            : id (idToUse),
              name (presetName),
              product (productName),
              packId (packIdToUse),
              pack (packName),
              file (content),
              assetId (asset),
              price (cost)
        {}

        int id = 0;
        juce::String name, product;
        int packId = -1;
        juce::String pack;
        juce::MemoryBlock file; ///< what presets/download_preset/ serves
        int assetId = -1;
        double price = 0.0;
        juce::var extra; ///< further fields of its information, an object or void
    };

    struct Pack
    {
        Pack() = default;
        Pack (int idToUse, juce::String packName, juce::String productName, double cost = 0.0, bool ofClips = false)
            : id (idToUse), name (packName), product (productName), price (cost), clipPack (ofClips)
        {}

        int id = 0;
        juce::String name, product;
        double price = 0.0;
        bool clipPack = false;
        juce::var extra;
    };

    struct Clip
    {
        Clip() = default;
        Clip (int idToUse, juce::String clipName, juce::String download = {}, juce::String preview = {},
              double cost = 0.0)
            : id (idToUse), name (clipName), downloadLink (download), previewLink (preview), price (cost)
        {}

        int id = 0;
        juce::String name, downloadLink, previewLink;
        double price = 0.0;
    };

    void addAccount (const Account&);
    void addPreset (const Preset&);
    void addPack (const Pack&);
    void addClip (const Clip&);
    void setNews (const juce::var& items);

    /** Answers preset searches a page at a time, that many to a page, with their page count; 0 (the default)
        answers every match as one page. */
    void setPresetPageSize (int presetsPerPage);
    void setVersions (const juce::var& products);

    /** A file served by GET at that path ("/media/a.png"). */
    void addFile (const juce::String& path, const juce::MemoryBlock& content, const juce::String& contentType = {});

    /** The full address of a path on this service. */
    juce::String addressOf (const juce::String& path) const;

    bool owns (int userId, const juce::String& kind, int itemId) const;
    std::optional<Account> findAccount (const juce::String& email) const;

    //==============================================================================
    // Behaviour

    /** Every answer waits this long first. */
    void setDelay (std::chrono::milliseconds);

    /** Answers to paths beginning with the prefix: a status, a cut connection or rubbish. */
    void answerWithStatus (const juce::String& pathPrefix, int status);
    void cutConnections (const juce::String& pathPrefix);
    void answerRubbish (const juce::String& pathPrefix, const juce::String& body = "<html>Service unavailable</html>");

    /** The next request to that path answers with this body and content type instead, once. */
    void answerOnceWith (const juce::String& path, const juce::String& body,
                         const juce::String& contentType = "application/json");

    /** Redirects requests beginning with the prefix to that address. */
    void redirect (const juce::String& pathPrefix, const juce::String& location, int status = 302);

    void resetBehaviour();

    //==============================================================================
    // Records

    struct Request
    {
        juce::String method, path;
        juce::String query;                              ///< the address's query string, without "?"
        juce::StringPairArray fields;                    ///< form fields, query parameters and plain multipart parts
        juce::StringArray fieldOrder;                    ///< names as they came
        std::map<juce::String, juce::MemoryBlock> files; ///< multipart parts with a file name, by part name
        std::map<juce::String, juce::String> fileTypes;  ///< their MIME types
    };

    std::vector<Request> getRequests() const;
    std::vector<Request> requestsTo (const juce::String& path) const;
    int countRequests (const juce::String& path = {}) const;
    void clearRequests();

    /** The most transfers that were in progress at once. */
    int getPeakConcurrentRequests() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

/** Turns the message loop until the condition holds or the time is up, looking again after each poll; gives the
    condition's last value. */
bool waitUntil (const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds (20),
                std::chrono::milliseconds poll = std::chrono::milliseconds (10));

/** A PNG picture of that size, in one colour. */
juce::MemoryBlock makePng (int width, int height);

} // namespace tarnwick
