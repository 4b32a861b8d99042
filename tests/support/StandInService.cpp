#include "StandInService.h"

#include <httplib.h>

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace tarnwick
{
namespace
{
using Object = juce::DynamicObject;

juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* result = new Object();

    for (const auto& [key, value] : members)
        result->setProperty (key, value);

    return juce::var (result);
}

juce::String toJson (const juce::var& value)
{
    return juce::JSON::toString (value, true);
}

juce::String str (const std::string& s)
{
    return juce::String::fromUTF8 (s.data(), (int) s.size());
}

juce::String decodeFormPart (const juce::String& text)
{
    return juce::URL::removeEscapeChars (text.replaceCharacter ('+', ' '));
}
} // namespace

//==================================================================================================
struct StandInService::Impl
{
    struct Behaviour
    {
        juce::String prefix;
        enum Kind
        {
            status,
            cut,
            rubbish,
            redirect
        } kind;
        int code = 0;
        juce::String text;
    };

    Options options;
    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    int port = 0;
    juce::File certificateFolder;
    juce::String previousAddress;
    bool hadPreviousAddress = false;

    mutable std::mutex lock;
    std::vector<Account> accounts;
    std::vector<Preset> presets;
    std::vector<Pack> packs;
    std::vector<Clip> clips;
    std::vector<std::pair<int, juce::String>> purchases; ///< user id and "preset:3", "pack:2", "clip:7"
    juce::var news { juce::Array<juce::var>() };
    juce::var versions;
    std::map<juce::String, std::pair<juce::MemoryBlock, juce::String>> files;
    std::vector<Behaviour> behaviours;
    std::map<juce::String, std::pair<juce::String, juce::String>> onceAnswers;
    std::vector<Request> requests;
    std::atomic<int> delayMs { 0 }, active { 0 }, peak { 0 };
    std::atomic<bool> stopping { false };
    int nextId = 1000;
    int presetPageSize = 0;
    int sessionUser = -1; ///< the account that last logged in or signed up: downloads are its

    //==============================================================================
    void start()
    {
        if (options.useTls)
        {
            certificateFolder = juce::File::createTempFile ("stand-in-certificate");
            certificateFolder.createDirectory();
            const auto key = certificateFolder.getChildFile ("key.pem");
            const auto certificate = certificateFolder.getChildFile ("certificate.pem");
            juce::ChildProcess openssl;
            const juce::StringArray command { "openssl",  "req",
                                              "-x509",    "-newkey",
                                              "rsa:2048", "-nodes",
                                              "-keyout",  key.getFullPathName(),
                                              "-out",     certificate.getFullPathName(),
                                              "-days",    "2",
                                              "-subj",    "/CN=localhost" };

            if (openssl.start (command, 0))
                openssl.waitForProcessToFinish (60000);

            server = std::make_unique<httplib::SSLServer> (certificate.getFullPathName().toRawUTF8(),
                                                           key.getFullPathName().toRawUTF8());
        }
        else
        {
            server = std::make_unique<httplib::Server>();
        }

        auto handler = [this] (const httplib::Request& request, httplib::Response& response)
        { handle (request, response); };
        server->Get (".*", handler);
        server->Post (".*", handler);
        server->set_keep_alive_max_count (1);
        server->new_task_queue = [] { return new httplib::ThreadPool (32); }; // room for every transfer at once

        port = options.port > 0 && server->bind_to_port ("127.0.0.1", options.port)
                   ? options.port
                   : server->bind_to_any_port ("127.0.0.1");
        listener = std::thread ([this] { server->listen_after_bind(); });

        // Stopping before it listens would leave it listening for ever.
        while (! server->is_running())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        if (options.pointClientsHere)
        {
            if (const auto* previous = std::getenv ("TARNWICK_SERVICE_URL"))
            {
                hadPreviousAddress = true;
                previousAddress = previous;
            }

            setenv ("TARNWICK_SERVICE_URL", baseAddress().toRawUTF8(), 1);
        }
    }

    void stop()
    {
        stopping = true;
        server->stop();

        if (listener.joinable())
            listener.join();

        if (options.pointClientsHere)
        {
            if (hadPreviousAddress)
                setenv ("TARNWICK_SERVICE_URL", previousAddress.toRawUTF8(), 1);
            else
                unsetenv ("TARNWICK_SERVICE_URL");
        }

        if (certificateFolder != juce::File())
            certificateFolder.deleteRecursively();
    }

    juce::String baseAddress() const
    {
        return juce::String (options.useTls ? "https" : "http") + "://127.0.0.1:" + juce::String (port) + "/";
    }

    //==============================================================================
    Request record (const httplib::Request& in)
    {
        Request out;
        out.method = str (in.method);
        out.path = str (in.path);
        out.query = str (in.target).fromFirstOccurrenceOf ("?", false, false);

        const auto type = str (in.get_header_value ("Content-Type"));

        if (type.startsWith ("application/x-www-form-urlencoded"))
        {
            for (const auto& pair : juce::StringArray::fromTokens (str (in.body), "&", {}))
            {
                const auto name = decodeFormPart (pair.upToFirstOccurrenceOf ("=", false, false));
                out.fields.set (name, decodeFormPart (pair.fromFirstOccurrenceOf ("=", false, false)));
                out.fieldOrder.add (name);
            }
        }

        for (const auto& [name, value] : in.params)
            if (! out.fieldOrder.contains (str (name)))
            {
                out.fields.set (str (name), str (value));
                out.fieldOrder.add (str (name));
            }

        for (const auto& [name, part] : in.files)
        {
            if (part.filename.empty())
            {
                out.fields.set (str (name), str (part.content));
                out.fieldOrder.add (str (name));
            }
            else
            {
                out.files[str (name)] = juce::MemoryBlock (part.content.data(), part.content.size());
                out.fileTypes[str (name)] = str (part.content_type);
            }
        }

        return out;
    }

    void handle (const httplib::Request& in, httplib::Response& response)
    {
        const int now = ++active;

        for (int seen = peak; now > seen && ! peak.compare_exchange_weak (seen, now);)
        {}

        const auto request = record (in);
        {
            const std::lock_guard<std::mutex> sl (lock);
            requests.push_back (request);
        }

        for (int waited = 0; waited < delayMs && ! stopping; waited += 10)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

        answer (request, response);
        --active;
    }

    void answer (const Request& request, httplib::Response& response)
    {
        std::optional<Behaviour> behaviour;
        std::optional<std::pair<juce::String, juce::String>> once;
        {
            const std::lock_guard<std::mutex> sl (lock);

            for (const auto& b : behaviours)
                if (request.path.startsWith (b.prefix))
                    behaviour = b;

            if (auto it = onceAnswers.find (request.path); it != onceAnswers.end())
            {
                once = it->second;
                onceAnswers.erase (it);
            }
        }

        if (once)
        {
            response.set_content (once->first.toStdString(), once->second.toStdString());
            return;
        }

        if (behaviour)
        {
            switch (behaviour->kind)
            {
                case Behaviour::status:
                    response.status = behaviour->code;
                    response.set_content ("{\"error_message\":\"Not Found\"}", "application/json");
                    return;

                case Behaviour::rubbish: response.set_content (behaviour->text.toStdString(), "text/html"); return;

                case Behaviour::redirect:
                    response.set_redirect (behaviour->text.toStdString(), behaviour->code);
                    return;

                case Behaviour::cut:
                {
                    // Promises 64 kB, sends 1 kB, then drops the connection.
                    auto half = std::make_shared<std::string> (1024, 'x');
                    response.set_content_provider (65536, "application/octet-stream",
                                                   [half] (size_t offset, size_t, httplib::DataSink& sink)
                                                   {
                                                       if (offset > 0)
                                                           return false;

                                                       sink.write (half->data(), half->size());
                                                       return true;
                                                   });
                    return;
                }
            }
        }

        if (request.method == "GET")
        {
            if (request.path == "/presets/download_preset/")
                return servePresetFile (request, response);

            const std::lock_guard<std::mutex> sl (lock);

            if (auto it = files.find (request.path); it != files.end())
            {
                response.set_content (static_cast<const char*> (it->second.first.getData()), it->second.first.getSize(),
                                      it->second.second.isEmpty() ? "application/octet-stream"
                                                                  : it->second.second.toStdString());
                return;
            }

            response.status = 404;
            return;
        }

        const auto reply = answerPost (request);

        if (reply.isVoid())
        {
            response.status = 404;
            response.set_content ("{\"error_message\":\"Unknown\"}", "application/json");
            return;
        }

        response.set_content (toJson (reply).toStdString(), "application/json");
    }

    void servePresetFile (const Request& request, httplib::Response& response)
    {
        const std::lock_guard<std::mutex> sl (lock);

        for (const auto& preset : presets)
        {
            if (preset.name == request.fields["preset_name"] && preset.product == request.fields["product_name"])
            {
                // A priced preset is served only to a customer who bought it, or its pack.
                if (preset.price > 0.0 && ! ownedBy (sessionUser, "preset:" + juce::String (preset.id))
                    && ! ownedBy (sessionUser, "pack:" + juce::String (preset.packId)))
                {
                    response.status = 403;
                    response.set_content ("{\"error_message\":\"Not Owned\"}", "application/json");
                    return;
                }

                response.set_content (static_cast<const char*> (preset.file.getData()), preset.file.getSize(),
                                      "text/plain");
                return;
            }
        }

        response.status = 404;
    }

    //==============================================================================
    juce::var presetInfo (const Preset& preset) const
    {
        auto info = object ({ { "id", preset.id },
                              { "name", preset.name },
                              { "product", preset.product },
                              { "pack", preset.pack },
                              { "pack_id", preset.packId },
                              { "price", preset.price } });

        if (preset.assetId != -1)
            info.getDynamicObject()->setProperty ("asset_id", preset.assetId);

        if (auto* extra = preset.extra.getDynamicObject())
            for (const auto& [key, value] : extra->getProperties())
                info.getDynamicObject()->setProperty (key, value);

        return info;
    }

    juce::var packInfo (const Pack& pack) const
    {
        juce::Array<juce::var> names;

        for (const auto& preset : presets)
            if (preset.packId == pack.id)
                names.add (preset.name);

        auto info = object ({ { "id", pack.id },
                              { "name", pack.name },
                              { "plugin", pack.product },
                              { "price", pack.price },
                              { "presets", names } });

        if (auto* extra = pack.extra.getDynamicObject())
            for (const auto& [key, value] : extra->getProperties())
                info.getDynamicObject()->setProperty (key, value);

        return info;
    }

    juce::var clipInfo (const Clip& clip) const
    {
        return object ({ { "id", clip.id },
                         { "name", clip.name },
                         { "download_link", clip.downloadLink },
                         { "preview_link", clip.previewLink },
                         { "price", clip.price } });
    }

    const Account* accountById (int id) const
    {
        for (const auto& account : accounts)
            if (account.id == id)
                return &account;

        return nullptr;
    }

    Account* accountByEmail (const juce::String& email)
    {
        for (auto& account : accounts)
            if (account.email == email)
                return &account;

        return nullptr;
    }

    juce::var userInfo (const Account& account) const
    {
        return object ({ { "userId", account.id },
                         { "id", account.id },
                         { "email", account.email },
                         { "name", account.name },
                         { "user_name", account.name },
                         { "userHeadline", account.headline },
                         { "userURL", account.url },
                         { "profile_image", account.profileImage },
                         { "balance", account.balance } });
    }

    bool ownedBy (int userIdValue, const juce::String& item) const
    {
        for (const auto& [owner, owned] : purchases)
            if (owner == userIdValue && owned == item)
                return true;

        return false;
    }

    juce::var purchase (const Request& request, const juce::String& kind, double price, const juce::String& idKey)
    {
        const int userIdValue = request.fields["user_id"].getIntValue();
        const int itemId = request.fields[idKey].getIntValue();

        for (auto& account : accounts)
        {
            if (account.id != userIdValue)
                continue;

            const auto item = kind + ":" + juce::String (itemId);

            if (ownedBy (userIdValue, item))
                return object ({ { "error_message", "Already Owned" } });

            if (account.balance + 1.0e-9 < price)
                return object ({ { "error_message", "Insufficient Balance" } });

            account.balance -= price;
            purchases.emplace_back (userIdValue, item);
            return object ({ { "balance", account.balance }, { idKey.toRawUTF8(), itemId } });
        }

        return object ({ { "error_message", "Unknown User" } });
    }

    juce::var answerPost (const Request& request)
    {
        const std::lock_guard<std::mutex> sl (lock);
        const auto& f = request.fields;
        const auto path = request.path.substring (1);
        const auto ok = object ({ { "status", "ok" } });

        if (path == "customer/login/")
        {
            if (auto* account = accountByEmail (f["email"]); account != nullptr && account->password == f["password"])
            {
                sessionUser = account->id;
                return object ({ { "id", account->id }, { "email", account->email } });
            }

            return object ({ { "error_message", "Wrong e-mail or password" } });
        }

        if (path == "customer/register/")
        {
            if (accountByEmail (f["email"]) != nullptr)
                return object ({ { "error_message", "Already Registered" } });

            // A new customer starts with a little credit, enough to buy a preset right after signing up.
            accounts.push_back ({ ++nextId, f["email"], f["password"], f["user_name"], 5.0 });
            sessionUser = nextId;
            return object ({ { "id", nextId }, { "email", f["email"] } });
        }

        if (path == "registration/get_user_info/")
        {
            const Account* account =
                f.containsKey ("user_id") ? accountById (f["user_id"].getIntValue()) : accountByEmail (f["user_email"]);
            return account != nullptr ? userInfo (*account) : object ({ { "error_message", "Unknown User" } });
        }

        // The profile keeps what the panel changes, and serves the uploaded picture back.
        if (path == "registration/set_user_info/")
        {
            if (auto* account = accountByEmail (f["user_email"]))
            {
                account->name = f.containsKey ("name") ? f["name"] : account->name;
                account->headline = f.containsKey ("headline") ? f["headline"] : account->headline;
                account->url = f.containsKey ("url") ? f["url"] : account->url;
            }

            return ok;
        }

        if (path == "registration/upload_profile_image/")
        {
            auto* account = accountByEmail (f["user_email"]);
            const auto picture = request.files.find ("profile_image");

            if (account == nullptr || picture == request.files.end())
                return object ({ { "error_message", "No Picture" } });

            const auto imagePath = "/media/profile-" + juce::String (account->id) + ".jpg";
            files[imagePath] = { picture->second, "image/jpeg" };
            account->profileImage = baseAddress() + imagePath.substring (1);
            return ok;
        }

        if (path == "usage/start_session/" || path == "crashlogs/report_crash/" || path == "send_error_email/"
            || path == "presets/add_preset_to_pack/" || path == "presets/delete/" || path == "clip/set_audio_thumbnail/"
            || path == "presets/pack/update/" || path == "clips/pack/update/")
            return ok;

        if (path == "updates/get_all_current_versions/")
            return versions.isVoid() ? object ({}) : versions;

        if (path == "marketing/get_news/")
            return news;

        if (path == "presets/get_presets/")
        {
            juce::Array<juce::var> found;

            // Each product sees its own presets; a pack's request names the pack alone.
            for (const auto& preset : presets)
                if ((! f.containsKey ("pack_id") || preset.packId == f["pack_id"].getIntValue())
                    && (! f.containsKey ("product_name") || preset.product == f["product_name"])
                    && (f["search"].isEmpty() || preset.name.containsIgnoreCase (f["search"])))
                    found.add (presetInfo (preset));

            if (presetPageSize <= 0)
                return object ({ { "presets", found }, { "pagination", object ({ { "page", 1 }, { "pages", 1 } }) } });

            const int pages = juce::jmax (1, (found.size() + presetPageSize - 1) / presetPageSize);
            const int page = juce::jlimit (1, pages, f["page"].getIntValue());
            juce::Array<juce::var> onPage;

            for (int i = (page - 1) * presetPageSize; i < juce::jmin (found.size(), page * presetPageSize); ++i)
                onPage.add (found[i]);

            return object (
                { { "presets", onPage }, { "pagination", object ({ { "page", page }, { "pages", pages } }) } });
        }

        if (path == "presets/search_packs/" || path == "presets/list_packs/" || path == "pack/search/")
        {
            const bool clipPacks = path == "pack/search/";
            juce::Array<juce::var> found;

            for (const auto& pack : packs)
                if (pack.clipPack == clipPacks && (! f.containsKey ("product") || pack.product == f["product"])
                    && (f["search"].isEmpty() || pack.name.containsIgnoreCase (f["search"])))
                    found.add (packInfo (pack));

            return object ({ { "packs", found }, { "pagination", object ({ { "page", 1 }, { "pages", 1 } }) } });
        }

        if (path == "presets/get_pack/" || path == "clip/get_pack_info/")
        {
            for (const auto& pack : packs)
                if ((f.containsKey ("id") && pack.id == f["id"].getIntValue())
                    || (f.containsKey ("pack_name") && pack.name == f["pack_name"] && pack.product == f["product_name"])
                    || (f.containsKey ("name") && pack.name == f["name"]))
                    return packInfo (pack);

            return object ({ { "error_message", "Unknown Pack" } });
        }

        if (path == "presets/get_preset/")
        {
            for (const auto& preset : presets)
                if ((f.containsKey ("preset_id") && preset.id == f["preset_id"].getIntValue())
                    || (preset.name == f["preset_name"] && preset.product == f["product_name"]))
                    return object ({ { "preset", presetInfo (preset) } });

            return object ({ { "error_message", "Unknown Preset" } });
        }

        if (path == "presets/upload_preset/")
        {
            Preset preset (++nextId, f["name"], f["product"].isNotEmpty() ? f["product"] : f["product_name"]);

            if (auto it = request.files.find ("preset_file"); it != request.files.end())
                preset.file = it->second;

            presets.push_back (preset);
            return object ({ { "preset", presetInfo (preset) } });
        }

        if (path == "presets/purchase/" || path == "presets/purchase_pack/" || path == "clip/purchase/")
        {
            const bool pack = path == "presets/purchase_pack/", clip = path == "clip/purchase/";
            const auto idKey = pack ? "pack_id" : clip ? "clip_id" : "preset_id";
            const int itemId = f[idKey].getIntValue();
            double price = 0.0;

            if (pack)
                for (const auto& p : packs)
                    price = p.id == itemId ? p.price : price;
            else if (clip)
                for (const auto& c : clips)
                    price = c.id == itemId ? c.price : price;
            else
                for (const auto& p : presets)
                    price = p.id == itemId ? p.price : price;

            return purchase (request, pack ? "pack" : clip ? "clip" : "preset", price, idKey);
        }

        if (path == "audioclip/search_audio/")
        {
            juce::Array<juce::var> found;

            for (const auto& clip : clips)
                if (f["search"].isEmpty() || clip.name.containsIgnoreCase (f["search"]))
                    found.add (clipInfo (clip));

            return object ({ { "clips", found }, { "pagination", object ({ { "page", 1 }, { "pages", 1 } }) } });
        }

        if (path == "clip/get_audio_info/")
        {
            for (const auto& clip : clips)
                if ((f.containsKey ("id") && clip.id == f["id"].getIntValue())
                    || (f.containsKey ("filename") && clip.name == f["filename"])
                    || (f.containsKey ("file") && clip.name == f["file"]))
                    return clipInfo (clip);

            return object ({ { "error_message", "Unknown Clip" } });
        }

        if (path == "clip/upload_audio/")
        {
            clips.push_back ({ ++nextId, f["title"] });
            return object ({ { "id", nextId }, { "name", f["title"] } });
        }

        return {};
    }
};

//==================================================================================================
StandInService::StandInService() : StandInService (Options {}) {}

StandInService::StandInService (Options options) : impl (std::make_unique<Impl>())
{
    impl->options = options;
    impl->start();
}

StandInService::~StandInService()
{
    impl->stop();
}

juce::String StandInService::getBaseAddress() const
{
    return impl->baseAddress();
}

juce::String StandInService::addressOf (const juce::String& path) const
{
    return impl->baseAddress() + path.trimCharactersAtStart ("/");
}

void StandInService::addAccount (const Account& account)
{
    const std::lock_guard<std::mutex> sl (impl->lock);
    impl->accounts.push_back (account);
}

void StandInService::addPreset (const Preset& preset)
{
    const std::lock_guard<std::mutex> sl (impl->lock);
    impl->presets.push_back (preset);
}

void StandInService::addPack (const Pack& pack)
{
    const std::lock_guard<std::mutex> sl (impl->lock);
    impl->packs.push_back (pack);
}

void StandInService::addClip (const Clip& clip)
{
    const std::lock_guard<std::mutex> sl (impl->lock);
    impl->clips.push_back (clip);
}

void StandInService::setNews (const juce::var& items)
{
    const std::lock_guard<std::mutex> sl (impl->lock);
    impl->news = items;
}

void StandInService::setPresetPageSize (int presetsPerPage)
{
    const std::lock_guard<std::mutex> sl (impl->lock);
    impl->presetPageSize = presetsPerPage;
}

void StandInService::setVersions (const juce::var& products)
{
    const std::lock_guard<std::mutex> sl (impl->lock);
    impl->versions = products;
}

void StandInService::addFile (const juce::String& path, const juce::MemoryBlock& content,
                              const juce::String& contentType)
{
    const std::lock_guard<std::mutex> sl (impl->lock);
    impl->files[path] = { content, contentType };
}

bool StandInService::owns (int userId, const juce::String& kind, int itemId) const
{
    const std::lock_guard<std::mutex> sl (impl->lock);
    return impl->ownedBy (userId, kind + ":" + juce::String (itemId));
}

std::optional<StandInService::Account> StandInService::findAccount (const juce::String& email) const
{
    const std::lock_guard<std::mutex> sl (impl->lock);

    if (const auto* account = impl->accountByEmail (email))
        return *account;

    return std::nullopt;
}

void StandInService::setDelay (std::chrono::milliseconds delay)
{
    impl->delayMs = (int) delay.count();
}

void StandInService::answerWithStatus (const juce::String& pathPrefix, int status)
{
    const std::lock_guard<std::mutex> sl (impl->lock);
    impl->behaviours.push_back ({ pathPrefix, Impl::Behaviour::status, status, {} });
}

void StandInService::cutConnections (const juce::String& pathPrefix)
{
    const std::lock_guard<std::mutex> sl (impl->lock);
    impl->behaviours.push_back ({ pathPrefix, Impl::Behaviour::cut, 0, {} });
}

void StandInService::answerRubbish (const juce::String& pathPrefix, const juce::String& body)
{
    const std::lock_guard<std::mutex> sl (impl->lock);
    impl->behaviours.push_back ({ pathPrefix, Impl::Behaviour::rubbish, 0, body });
}

void StandInService::answerOnceWith (const juce::String& path, const juce::String& body,
                                     const juce::String& contentType)
{
    const std::lock_guard<std::mutex> sl (impl->lock);
    impl->onceAnswers[path] = { body, contentType };
}

void StandInService::redirect (const juce::String& pathPrefix, const juce::String& location, int status)
{
    const std::lock_guard<std::mutex> sl (impl->lock);
    impl->behaviours.push_back ({ pathPrefix, Impl::Behaviour::redirect, status, location });
}

void StandInService::resetBehaviour()
{
    const std::lock_guard<std::mutex> sl (impl->lock);
    impl->behaviours.clear();
    impl->onceAnswers.clear();
    impl->delayMs = 0;
}

std::vector<StandInService::Request> StandInService::getRequests() const
{
    const std::lock_guard<std::mutex> sl (impl->lock);
    return impl->requests;
}

std::vector<StandInService::Request> StandInService::requestsTo (const juce::String& path) const
{
    std::vector<Request> found;

    for (auto& request : getRequests())
        if (request.path == path)
            found.push_back (request);

    return found;
}

int StandInService::countRequests (const juce::String& path) const
{
    return path.isEmpty() ? (int) getRequests().size() : (int) requestsTo (path).size();
}

void StandInService::clearRequests()
{
    const std::lock_guard<std::mutex> sl (impl->lock);
    impl->requests.clear();
    impl->peak = 0;
}

int StandInService::getPeakConcurrentRequests() const
{
    return impl->peak;
}

//==================================================================================================
bool waitUntil (const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                std::chrono::milliseconds poll)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + (double) timeout.count();

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) poll.count());
    }

    return true;
}

juce::MemoryBlock makePng (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), juce::Colours::orange);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

} // namespace tarnwick
