#include "core/service/API_Adaptor.h"
#include "core/platform/CrashLog.h"
#include "core/platform/Folders.h"
#include "core/service/ServiceSettings.h"
#include "support/StandInService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/MessageWindows.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{
namespace
{
using namespace std::chrono_literals;

/** Counts the change messages of an adaptor. */
struct ChangeCounter final : juce::ChangeListener
{
    explicit ChangeCounter (juce::ChangeBroadcaster& source) : broadcaster (source)
    {
        broadcaster.addChangeListener (this);
    }
    ~ChangeCounter() override { broadcaster.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    // Must outlive the counter, whose destructor unregisters from it. The tests declare the
    // counter after the client, so it is destroyed first.
    juce::ChangeBroadcaster& broadcaster;
    // JUCE merges change messages that are sent before the pending one is delivered. The tests
    // therefore ask for more than some number, not for one message per reply.
    int count = 0;
};

// Copies into a standard container, which the gmock container matchers need; a StringArray does
// not offer the nested types they rely on.
std::vector<juce::String> names (const juce::StringArray& array)
{
    return { array.begin(), array.end() };
}

class ServiceClient : public testing::Test
{
protected:
    ServiceClient()
    {
        // The user data is static and would otherwise carry a login from one test into the next.
        // Tests that need a user call logIn() themselves.
        API_Adaptor::setUserData (juce::ValueTree ("userData"));
        folder.deleteRecursively();
    }

    ~ServiceClient() override
    {
        closeMessages();
        folder.deleteRecursively();
        userPresetsFolder().deleteRecursively();
    }

    // Writes the login straight into the shared user data instead of calling the service, so no
    // login request appears in the counts and records that the tests compare.
    void logIn (int id, const juce::String& email)
    {
        API_Adaptor::userData.setProperty ("id", id, nullptr);
        API_Adaptor::userData.setProperty ("email", email, nullptr);
    }

    juce::File folder { juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("downloads") };
    StandInService service;
};

juce::URL endpointWith (const juce::String& path, const juce::String& name, const juce::String& value)
{
    return API_Adaptor::endpoint (path).withParameter (name, value);
}
} // namespace

//==================================================================================================
// Queue, replies and synchronous calls

TEST_F (ServiceClient, QueuedRequestsRunInOrderAndDuplicatesOfQueuedOnesAreDropped)
{
    // Holds the first request at the service long enough for the next four calls to meet in the
    // queue. Without the delay the first request for pack 2 might already have left it, and the
    // second would then not be a duplicate.
    service.setDelay (300ms);
    API_Adaptor client;
    ChangeCounter changes (client);

    client.requestPack (1); // taken by the worker at once
    client.requestPack (2);
    client.requestPack (2); // the same address and fields as a queued one
    client.requestPack (3);
    client.requestPackByName ("BM Tarnwick Synth", "Pads");

    // Five calls, four requests: one of the two for pack 2 is gone. An empty queue is part of the
    // condition, so that no fifth request is still waiting when the records are read.
    ASSERT_TRUE (waitUntil (
        [&] { return service.countRequests ("/presets/get_pack/") == 4 && client.getNumQueuedRequests() == 0; }));
    const auto sent = service.requestsTo ("/presets/get_pack/");
    EXPECT_EQ (sent[0].fields["id"], "1");
    EXPECT_EQ (sent[1].fields["id"], "2");
    EXPECT_EQ (sent[2].fields["id"], "3");
    // The client was given "BM Tarnwick Synth"; the leading "BM " is dropped before the name is
    // sent.
    EXPECT_EQ (sent[3].fields["product_name"], "Tarnwick Synth");
    EXPECT_EQ (sent[3].fieldOrder, juce::StringArray ({ "product_name", "pack_name" }));

    // One reply per endpoint survives: the newest.
    ASSERT_TRUE (waitUntil ([&] { return changes.count > 0 && ! client.isThreadRunning(); }));
    // The worker thread has ended by now, so no later reply can replace the one being copied.
    const auto stored = client.copyResponses();
    ASSERT_EQ (stored.size(), 1);
    // The stored address keeps the fields of its request, which shows that the survivor belongs to
    // the fourth request and not to one of the pack numbers.
    EXPECT_TRUE (stored[0].url.toString (true).contains ("pack_name=Pads"));
}

TEST_F (ServiceClient, UploadsOfTheSameAddressAreNeverDroppedAsDuplicates)
{
    service.setDelay (300ms);
    logIn (7, "ann@example.org");
    const auto first = folder.getChildFile ("a.wav"), second = folder.getChildFile ("b.wav");
    // The fixture has deleted the folder, so it has to exist again before the two files can be
    // written.
    folder.createDirectory();
    first.replaceWithText ("first");
    second.replaceWithText ("second");

    API_Adaptor client;
    client.requestPack (1); // keeps the worker busy while the uploads queue
    // Both uploads share the clip number and the address and differ in their file alone. A
    // duplicate check on address and fields, as used for plain requests, would lose the second
    // one.
    client.setClipThumbnail (5, first, false);
    client.setClipThumbnail (5, second, false);

    ASSERT_TRUE (waitUntil ([&] { return service.countRequests ("/clip/set_audio_thumbnail/") == 2; }));
    const auto sent = service.requestsTo ("/clip/set_audio_thumbnail/");
    EXPECT_EQ (sent[0].files.at ("thumb_file").toString(), "first");
    EXPECT_EQ (sent[1].files.at ("thumb_file").toString(), "second");
    // The type belongs to the thumbnail endpoint and is not derived from the file name, which ends
    // in .wav here.
    EXPECT_EQ (sent[1].fileTypes.at ("thumb_file"), "image/png");
}

TEST_F (ServiceClient, SynchronousCallsReturnTheirOwnReplyWhichStaysStored)
{
    service.addPreset ({ 11, "Glass Pad", "Tarnwick Synth", 3, "Pads" });
    service.addPack ({ 3, "Pads", "Tarnwick Synth" });
    API_Adaptor client;

    // The reply is ignored on purpose: it has to remain stored while the next synchronous call
    // brings back its own.
    client.listPacks ("Tarnwick Synth", true);
    const auto preset = client.getPreset (11, true);
    // The lookup uses the bare endpoint without the product field, so replies are matched by path
    // and not by the whole address.
    const auto packs = client.findResponse (API_Adaptor::endpoint ("presets/list_packs/"));

    EXPECT_EQ (preset.tree.getChild (0)["name"].toString(), "Glass Pad");
    EXPECT_EQ (packs.tree.getChildWithName ("packs").getChild (0)["name"].toString(), "Pads");
    // The two calls went to different endpoints, so neither reply replaced the other. The lookup
    // above did not remove the reply it found either.
    EXPECT_EQ (client.getNumResponses(), 2);

    // Another reply stored in between is not taken for this call's own.
    const auto again = client.getPresetByName ("BM Tarnwick Synth", "Glass Pad", true);
    EXPECT_EQ ((int) again.tree.getChild (0)["id"], 11);
}

TEST_F (ServiceClient, AFailedOrRubbishReplyIsStoredAsAnEmptyTreeAndStillAnnounced)
{
    service.answerRubbish ("/presets/get_pack/");
    API_Adaptor client;
    ChangeCounter changes (client);

    client.requestPack (4);
    ASSERT_TRUE (waitUntil ([&] { return changes.count > 0; }));
    // Text and tree are checked apart: the raw text survives for the caller to inspect, while the
    // tree falls back to a "response" node without properties or children. Callers can read
    // properties from it without first testing whether parsing worked.
    auto reply = client.findResponse (API_Adaptor::endpoint ("presets/get_pack/"));
    EXPECT_TRUE (reply.text.startsWith ("<html>"));
    EXPECT_EQ (reply.tree.getType().toString(), "response");
    EXPECT_EQ (reply.tree.getNumProperties() + reply.tree.getNumChildren(), 0);

    // Nothing listens at the next port: an empty reply, announced all the same.
    setenv ("TARNWICK_SERVICE_URL", "http://127.0.0.1:9/", 1);
    // The client was built before the variable changed and still has to use the new address, so
    // the variable is read when a request is made, not just at construction.
    client.requestPack (5);
    ASSERT_TRUE (waitUntil (
        [&] {
            // The change count alone would not tell which reply is stored. The HTML text from the
            // first half stays under this endpoint until the failed request replaces it with an
            // empty one.
            return changes.count > 1
                   && client.findResponse (API_Adaptor::endpoint ("presets/get_pack/")).text.isEmpty();
        }));
    EXPECT_EQ (client.findResponse (API_Adaptor::endpoint ("presets/get_pack/")).tree.getNumProperties(), 0);
}

TEST_F (ServiceClient, RepliesNobodyTakesArePurgedAfterFiveSeconds)
{
    API_Adaptor client;

    // Nine different endpoints are needed because a second reply to the same endpoint would
    // replace the first and the count would not grow.
    for (int id = 1; id <= 9; ++id)
        client.storeResponse (endpointWith ("endpoint" + juce::String (id) + "/", "id", "1"), "{}");

    EXPECT_EQ (client.copyResponses().size(), 9);
    // Just over the five-second limit, so the nine replies are stale while the tenth, stored
    // afterwards, is fresh and survives the purge.
    juce::Thread::sleep (5100);
    EXPECT_EQ (client.copyResponses().size(), 9); // fewer than 10: a snapshot does not purge
    client.storeResponse (endpointWith ("endpoint10/", "id", "1"), "{}");
    EXPECT_EQ (client.copyResponses().size(), 1); // with 10, the stale nine go

    // Finished downloads are never stored as a reply text beginning with "file".
    client.storeResponse (endpointWith ("x/", "a", "b"), "file:///etc/passwd");
    EXPECT_EQ (client.getNumResponses(), 1);
}

//==================================================================================================
// What the client refuses to send

TEST_F (ServiceClient, SendsNothingWithoutAServiceAddressOrOverPlainHttpToAnotherHost)
{
    for (const char* address : { "", "http://example.org/", "ftp://127.0.0.1/", "file:///tmp/" })
    {
        setenv ("TARNWICK_SERVICE_URL", address, 1);
        API_Adaptor client;
        // A refused call yields an empty tree, just like a failed one. Callers see no difference;
        // the request count at the end shows that nothing was sent.
        EXPECT_EQ (client.login ("ann@example.org", "secret").getNumProperties(), 0) << address;
        EXPECT_EQ (client.sendRequest (API_Adaptor::endpoint ("presets/get_pack/"), true).text, "") << address;
        client.requestPack (1);
        // The refusal happens before queueing: the worker is not started and nothing is left
        // behind that could go out once the address changes.
        EXPECT_FALSE (client.isThreadRunning()) << address;
        EXPECT_EQ (client.getNumQueuedRequests(), 0) << address;
    }

    EXPECT_EQ (service.countRequests(), 0);
    EXPECT_TRUE (API_Adaptor::isServiceAddressAllowed (juce::URL ("https://service.example.org/")));
    // Plain HTTP passes here because the host is the local machine; the loop above refuses it for
    // another host. A port in the address makes no difference.
    EXPECT_TRUE (API_Adaptor::isServiceAddressAllowed (juce::URL ("http://localhost:8080/")));
}

TEST_F (ServiceClient, RefusesAServiceWhoseCertificateCannotBeVerified)
{
    StandInService::Options options;
    options.useTls = true;
    // Makes this second service the one that clients talk to, in place of the fixture's plain HTTP
    // one.
    options.pointClientsHere = true;
    StandInService secure (options);
    // The account matches the login below, so wrong credentials are ruled out as the reason for
    // the empty reply.
    secure.addAccount ({ 3, "ann@example.org", "secret", "Ann" });
    API_Adaptor client;

    const auto reply = client.login ("ann@example.org", "secret");
    EXPECT_EQ (reply.getNumProperties(), 0);
    EXPECT_EQ (secure.countRequests(), 0); // the password never reached it
}

TEST_F (ServiceClient, FollowsRedirectsOnlyToAllowedAddresses)
{
    service.addAccount ({ 3, "ann@example.org", "secret", "Ann" });
    API_Adaptor client;

    // The two paths send the client back and forth between two names of the local machine. Both
    // are allowed, so the chain can end by the hop limit alone: one request plus five redirects
    // gives the six allowed below.
    service.redirect ("/customer/login/", service.addressOf ("moved/login/"));
    service.redirect ("/moved/login/", service.addressOf ("customer/login/").replace ("127.0.0.1", "localhost"));
    EXPECT_EQ (client.login ("ann@example.org", "secret").getNumProperties(), 0); // loops end after five
    EXPECT_LE (service.countRequests(), 6);

    service.resetBehaviour();
    service.clearRequests();
    service.redirect ("/customer/login/", "http://example.org/login/");
    EXPECT_EQ (client.login ("ann@example.org", "secret").getNumProperties(), 0);
    // The first request reached the service and was redirected. The account exists, so a login
    // that had gone through would have returned properties.
    EXPECT_EQ (service.countRequests(), 1);

    service.resetBehaviour();
    // Status 307 tells a client to repeat the request with the same method and body. Email and
    // password must therefore arrive at the second address as well, or the login would not return
    // id 3.
    service.redirect ("/old/login/", service.addressOf ("customer/login/"), 307);
    const auto moved = client.sendRequest (API_Adaptor::endpoint ("old/login/")
                                               .withParameter ("email", "ann@example.org")
                                               .withParameter ("password", "secret"),
                                           true);
    EXPECT_EQ ((int) moved.tree["id"], 3);
}

//==================================================================================================
// Downloads

TEST_F (ServiceClient, ASlowPackOfTwentyFiveDownloadsWhole_AtMostTenAtOnce)
{
    API_Adaptor client;
    juce::Array<juce::File> targets;
    std::vector<juce::MemoryBlock> contents;
    // The fixed seed gives the same bytes on each run.
    juce::Random random (25);

    for (int i = 0; i < 25; ++i)
    {
        // Sizes run from 20000 to 44000 bytes in steps of 1000. With different lengths and random
        // contents, a cut file or two swapped targets would show up in the comparison.
        juce::MemoryBlock content ((size_t) (20000 + i * 1000));

        for (size_t b = 0; b < content.getSize(); ++b)
            content[b] = (char) random.nextInt (256);

        service.addFile ("/media/preset" + juce::String (i) + ".fx", content);
        contents.push_back (content);
        targets.add (folder.getChildFile ("preset" + juce::String (i) + ".fx"));
    }

    // Keeps requests open long enough to overlap, otherwise the peak measured below would say
    // little. With ten at once, 25 files need at least three rounds, about 1.2 seconds, well
    // inside the 60 second limit.
    service.setDelay (400ms);

    for (int i = 0; i < 25; ++i)
        client.downloadToFile (juce::URL (service.addressOf ("media/preset" + juce::String (i) + ".fx")),
                               targets[i].getFullPathName());

    ASSERT_TRUE (waitUntil ([&] { return service.countRequests() == 25 && ! client.isDownloading(); }, 60s));

    for (int i = 0; i < 25; ++i)
    {
        juce::MemoryBlock actual;
        ASSERT_TRUE (targets[i].loadFileAsData (actual)) << i;
        EXPECT_EQ (actual, contents[(size_t) i]) << i;
    }

    EXPECT_LE (service.getPeakConcurrentRequests(), 10);
    // The lower bound matters too: a client that fetched the files one after another would pass
    // the upper limit but fail here.
    EXPECT_GE (service.getPeakConcurrentRequests(), 2);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 25); // no temporary file left behind
}

TEST_F (ServiceClient, AFailedDownloadLeavesNoFileAndALaterRequestFetchesIt)
{
    const auto content = makePng (40, 20);
    service.addFile ("/media/picture.png", content, "image/png");
    const auto target = folder.getChildFile ("picture.png");
    const juce::URL address (service.addressOf ("media/picture.png"));

    struct Failure
    {
        const char* what;
        // Prepares the service for this failure. It does nothing for "refused", where the loop
        // picks an address at which nothing listens.
        std::function<void()> arrange;
    };

    const std::vector<Failure> failures {
        { "404", [&] { service.answerWithStatus ("/media/", 404); } },
        { "cut", [&] { service.cutConnections ("/media/"); } },
        { "refused", [] {} },
    };

    for (const auto& failure : failures)
    {
        failure.arrange();
        API_Adaptor client;
        // A new client and counter for each failure, so the count starts at zero and a message
        // from the round before cannot end the wait early.
        ChangeCounter changes (client);
        const auto from = juce::String (failure.what) == juce::String ("refused")
                              ? juce::URL ("http://127.0.0.1:9/media/picture.png")
                              : address;
        client.downloadToFile (from, target.getFullPathName());

        ASSERT_TRUE (waitUntil ([&] { return changes.count > 0 && ! client.isDownloading(); })) << failure.what;
        EXPECT_FALSE (target.exists()) << failure.what;
        // Looks at the whole folder and not just the target, because a partly written temporary
        // file under another name would be missed by the check above.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0) << failure.what;

        // The finished download is still reported, as its file's address.
        const auto finished = client.getLastResponse();
        EXPECT_TRUE (finished.url.toString (false).startsWith ("file")) << failure.what;
        // A failed download is reported with the same target path as a successful one. A listener
        // has to look whether the file exists to tell them apart.
        EXPECT_EQ (finished.text, target.getFullPathName()) << failure.what;
        // Clears this round's behaviour so that failures do not add up; the successful download
        // after the loop depends on it as well.
        service.resetBehaviour();
    }

    API_Adaptor client;
    client.downloadToFile (address, target.getFullPathName());
    ASSERT_TRUE (waitUntil ([&] { return target.existsAsFile() && ! client.isDownloading(); }));
    juce::MemoryBlock arrived;
    target.loadFileAsData (arrived);
    EXPECT_EQ (arrived, content);

    // Once there, it is not fetched again.
    service.clearRequests();
    client.downloadToFile (address, target.getFullPathName());
    // A request that should not happen cannot be waited for, so the test allows 300 ms in which
    // one would have reached the service.
    juce::Thread::sleep (300);
    EXPECT_EQ (service.countRequests(), 0);
}

TEST_F (ServiceClient, DownloadsOnlyWebAddressesAndNeverFollowsARedirectToAnotherScheme)
{
    const auto canary = folder.getChildFile ("canary.txt");
    folder.createDirectory();
    canary.replaceWithText ("canary");
    API_Adaptor client;

    client.downloadToFile (juce::URL::createWithoutParsing ("file://" + canary.getFullPathName()),
                           folder.getChildFile ("copy.txt").getFullPathName());
    client.downloadToFile (juce::URL ("ftp://127.0.0.1/x"), folder.getChildFile ("ftp.txt").getFullPathName());
    // Both addresses are turned down before they enter the queue, so there is nothing to wait for
    // here.
    EXPECT_EQ (client.getNumQueuedRequests() + client.getNumDownloads(), 0);

    service.redirect ("/media/", "file://" + canary.getFullPathName());
    client.downloadToFile (juce::URL (service.addressOf ("media/x.txt")),
                           folder.getChildFile ("x.txt").getFullPathName());
    // One request is expected: the first hop is an ordinary HTTP address and is fetched. The
    // redirect to the file is what must be dropped, leaving no copy at the target.
    ASSERT_TRUE (waitUntil ([&] { return service.countRequests() == 1 && ! client.isDownloading(); }));
    EXPECT_FALSE (folder.getChildFile ("x.txt").exists());
    EXPECT_EQ (canary.loadFileAsString(), "canary");
}

TEST_F (ServiceClient, EveryHopOfADownloadIsHeldToTheRuleOfTheFirst)
{
    service.addFile ("/media/ok.txt", juce::MemoryBlock ("fetched", 7));
    const auto port = juce::String (juce::URL (service.getBaseAddress()).getPort());
    API_Adaptor client;

    const struct
    {
        juce::String location;
        bool followed;
    } hops[] {
        { service.addressOf ("media/ok.txt"), true },
        { "http://localhost:" + port + "/media/ok.txt", true },
        // Loopback written as a number: the client refuses it as a first hop, so as any other.
        { "http://2130706433:" + port + "/media/ok.txt", false },
        { "http://0x7f000001:" + port + "/media/ok.txt", false },
        { "http://127.1:" + port + "/media/ok.txt", false },
        { "http://example.org/media/ok.txt", false },
        // Another scheme than the first hop's: here from plain http to https.
        { "https://127.0.0.1:" + port + "/media/ok.txt", false },
    };

    for (const auto& hop : hops)
    {
        SCOPED_TRACE (hop.location);
        service.resetBehaviour();
        service.clearRequests();
        service.redirect ("/moved/", hop.location);
        const auto target = folder.getChildFile ("moved.txt");
        // The target is shared by the rounds. A file left by a followed hop would stop the next
        // download, since a file that exists is not fetched again, and would also spoil the check
        // of its content.
        target.deleteFile();

        client.downloadToFile (juce::URL (service.addressOf ("moved/ok.txt")), target.getFullPathName());
        ASSERT_TRUE (waitUntil ([&] { return service.countRequests() >= 1 && ! client.isDownloading(); }));
        // Gives a late second request a moment to arrive before the counts are compared.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        // Reading a missing file gives an empty string in JUCE, so this line covers both outcomes.
        EXPECT_EQ (target.loadFileAsString(), hop.followed ? "fetched" : "");
        EXPECT_EQ (service.countRequests ("/media/ok.txt"), hop.followed ? 1 : 0);
    }
}

TEST_F (ServiceClient, ADownloadStillQueuedCountsAsUnderWay)
{
    service.addFile ("/media/late.txt", juce::MemoryBlock ("late", 4));
    // The slow answer keeps the post in flight while the checks below run. They need the download
    // to be still unfinished at that point.
    service.setDelay (600ms);
    API_Adaptor client;
    const auto target = folder.getChildFile ("late.txt");

    // The worker is busy with a slow post, so the download waits in the queue behind it.
    client.sendRequest (API_Adaptor::endpoint ("presets/list_packs/"), false);
    client.downloadToFile (juce::URL (service.addressOf ("media/late.txt")), target.getFullPathName());

    EXPECT_TRUE (client.isDownloading (target.getFullPathName()));
    EXPECT_TRUE (client.isDownloading());
    EXPECT_EQ (client.getNumDownloads(), 1);
    // With a path the question concerns that one target, so a download under way for another file
    // must not answer it.
    EXPECT_FALSE (client.isDownloading (folder.getChildFile ("other.txt").getFullPathName()));

    ASSERT_TRUE (waitUntil ([&] { return ! client.isDownloading(); }));
    EXPECT_EQ (target.loadFileAsString(), "late");
    EXPECT_EQ (client.getNumDownloads(), 0);
}

TEST_F (ServiceClient, DestroyingTheClientInTheMiddleOfASlowRequestEndsAtOnce)
{
    service.setDelay (20s);
    double started = 0.0;
    {
        API_Adaptor client;
        client.downloadToFile (juce::URL (service.addressOf ("media/slow.png")),
                               folder.getChildFile ("slow.png").getFullPathName());
        // Waits until the service has seen the download, and below until it has seen the post.
        // Both kinds of request are then in flight when the client is destroyed, and its
        // destructor has to break off both.
        ASSERT_TRUE (waitUntil ([&] { return service.countRequests() == 1; }));
        client.requestPack (1);
        ASSERT_TRUE (waitUntil ([&] { return service.countRequests() == 2; }));
        // Taken as the last statement of the scope, so the time measured after it is that of the
        // client's destructor.
        started = juce::Time::getMillisecondCounterHiRes();
    }
    const auto destroyMs = juce::Time::getMillisecondCounterHiRes() - started;
    EXPECT_LT (destroyMs, 10000.0); // generous: the request itself would take 20 s
    EXPECT_FALSE (folder.getChildFile ("slow.png").exists());
}

//==================================================================================================
// Endpoints

TEST_F (ServiceClient, APurchaseStoresTheDecimalBalanceAndAnnouncesIt)
{
    service.addAccount ({ 7, "ann@example.org", "secret", "Ann", 5.49 });
    service.addPreset ({ 11, "Glass Pad", "Tarnwick Synth", 3, "Pads", {}, -1, 0.99 });
    service.addPack ({ 3, "Pads", "Tarnwick Synth" });
    logIn (7, "ann@example.org");
    API_Adaptor client;
    ChangeCounter changes (client);

    EXPECT_TRUE (client.purchasePreset (11));
    // 5.49 less the price of 0.99 leaves 4.50. The comparison allows a tiny error because neither
    // amount has an exact binary form; a balance cut to whole numbers would fail.
    EXPECT_NEAR ((double) API_Adaptor::userData["balance"], 4.5, 1e-9);
    EXPECT_TRUE (waitUntil ([&] { return shownMessages().contains ("Purchase Complete!") && changes.count > 0; }));
    EXPECT_TRUE (service.owns (7, "preset", 11));
    EXPECT_EQ (client.findResponse (API_Adaptor::endpoint ("presets/purchase/")).tree["preset_id"].toString(), "11");
    // Clears the first purchase's message so that the count further down covers the later calls
    // alone.
    closeMessages();

    // "Already Owned": fine for a preset, shown and refused for a pack.
    EXPECT_TRUE (client.purchasePreset (11));
    ASSERT_TRUE (client.purchasePack (3));
    EXPECT_FALSE (client.purchasePack (3));
    EXPECT_TRUE (waitUntil ([] { return shownMessages().contains ("Already Owned"); }));
    EXPECT_EQ (shownMessages().size(), 2); // only the pack's purchases spoke

    const auto sent = service.requestsTo ("/presets/purchase/");
    EXPECT_EQ (sent[0].fieldOrder, juce::StringArray ({ "user_id", "preset_id" }));
}

TEST_F (ServiceClient, LoggedOutPurchasesAndUploadsSendNothing)
{
    const auto clip = folder.getChildFile ("take.wav");
    folder.createDirectory();
    clip.replaceWithText ("RIFF");
    API_Adaptor client;

    EXPECT_FALSE (client.purchasePreset (11));
    EXPECT_FALSE (client.purchasePack (3));
    client.purchaseClip (5);
    EXPECT_FALSE (client.uploadClip (clip, {}, true).isValid());
    EXPECT_TRUE (waitUntil ([] { return shownMessages().size() == 3; }));
    // gmock's Each also passes on an empty list, so the wait for three messages has to come first.
    EXPECT_THAT (names (shownMessages()), testing::Each (juce::String ("Not Logged In!")));
    EXPECT_EQ (client.getNumQueuedRequests(), 0);
    // Leaves time for a request sent by mistake to reach the service before the count is read.
    juce::Thread::sleep (200);
    EXPECT_EQ (service.countRequests(), 0);
}

TEST_F (ServiceClient, SearchesSendTheFieldsTheirQueryCallsFor)
{
    logIn (7, "ann@example.org");
    API_Adaptor client;

    // Searching packs first stops the worker, which would abandon a request in flight.
    SearchQuery clips;
    clips.bpmLow = 79.0f;
    clips.bpmHigh = 84.0f;
    clips.artistId = 12;
    clips.artistName = "Someone";
    clips.searchText = "kick";
    client.searchPacks (clips);
    client.searchClips (clips);

    SearchQuery presets;
    presets.productName = "BM Tarnwick Synth"; // an older name of the product
    presets.packId = 3;
    client.searchPresets (presets);
    // Has to follow the searches above, whose requests are expected to carry the email. The last
    // search is made without one and must leave the field out instead of sending it empty.
    API_Adaptor::userData.removeProperty ("email", nullptr);
    client.searchPresetPacks (presets);

    ASSERT_TRUE (waitUntil ([&] { return service.countRequests() == 4; }));
    const auto clipSearch = service.requestsTo ("/audioclip/search_audio/")[0];
    // The tempo limits of the query are absent here though they were set; the pack search is the
    // one that sends them.
    EXPECT_EQ (clipSearch.fieldOrder, juce::StringArray ({ "search", "searchPlatform", "page", "artist", "email" }));
    // The query holds both an artist number and a name; the number is what goes out.
    EXPECT_EQ (clipSearch.fields["artist"], "12");

    const auto packSearch = service.requestsTo ("/pack/search/")[0];
    // The limits are floats in the query but are sent as whole numbers, 79.0 as "79".
    EXPECT_EQ (packSearch.fields["bpm_low"], "79");
    EXPECT_EQ (packSearch.fields["bpm_high"], "84");

    const auto presetSearch = service.requestsTo ("/presets/get_presets/")[0];
    EXPECT_EQ (presetSearch.fieldOrder, juce::StringArray ({ "product_name", "user_email", "page", "pack_id" }));
    EXPECT_EQ (presetSearch.fields["product_name"], "Tarnwick Synth");

    const auto packsOfPresets = service.requestsTo ("/presets/search_packs/")[0];
    EXPECT_FALSE (packsOfPresets.fields.containsKey ("email"));
    EXPECT_EQ (packsOfPresets.fields["product_name"], "Tarnwick Synth");
}

TEST_F (ServiceClient, UploadsAPresetWithoutItsStateAndReportsWhatTheServiceSaid)
{
    logIn (7, "ann@example.org");
    const auto file = folder.getChildFile ("Glass Pad.fx");
    folder.createDirectory();
    file.replaceWithText ("<Preset/>");
    juce::ValueTree info ("meta");
    info.setProperty ("name", "Glass Pad", nullptr);
    // This property and "Owned" below belong to the local copy and must not be uploaded. The exact
    // list of field names further down would fail if either were sent.
    info.setProperty ("state", "00 11", nullptr);
    info.setProperty ("Owned", 1, nullptr);
    juce::ValueTree asset ("asset");
    // The id of the child node is sent as the flat field "asset_id".
    asset.setProperty ("id", 42, nullptr);
    info.appendChild (asset, nullptr);

    API_Adaptor client;
    const auto reply = client.uploadPreset (info, file, true);

    EXPECT_EQ (reply.tree.getChild (0)["name"].toString(), "Glass Pad");
    ASSERT_EQ (service.countRequests ("/presets/upload_preset/"), 1);
    const auto sent = service.requestsTo ("/presets/upload_preset/")[0];
    EXPECT_THAT (names (sent.fieldOrder),
                 testing::UnorderedElementsAre ("name", "product_version", "asset_id", "user_email"));
    EXPECT_EQ (sent.fields["product_version"], "9.09");
    EXPECT_EQ (sent.files.at ("preset_file").toString(), "<Preset/>");
    // A ValueTree is a handle to shared data, so the version that the client adds for the upload
    // also appears in the caller's tree.
    EXPECT_EQ (info["product_version"].toString(), "9.09");

    service.answerRubbish ("/presets/upload_preset/");
    // Also when the call fails, the caller gets a reply whose tree can be read, here without
    // properties.
    EXPECT_EQ (client.uploadPreset (info, file, true).tree.getNumProperties(), 0);
}

TEST_F (ServiceClient, AProfileImageRefusalIsShownUnderEitherKey)
{
    const auto image = folder.getChildFile ("me.jpg");
    folder.createDirectory();
    image.replaceWithText ("jpeg");
    API_Adaptor client;

    const struct
    {
        juce::String reply, shown;
    } cases[] {
        { R"({"error_message": "Image Too Large"})", "Image Too Large" },
        { R"({"errorMessage": "Bad Format"})", "Bad Format" },
        { "<html>down</html>", "connection error" },
        { R"({"status": "ok"})", "Profile Updated" },
    };

    for (const auto& c : cases)
    {
        // Queues one answer for the next upload, so each round meets its own reply from the
        // service.
        service.answerOnceWith ("/registration/upload_profile_image/", c.reply);
        client.uploadProfileImage (image);
        EXPECT_TRUE (waitUntil ([&] { return shownMessages().contains (c.shown); })) << c.shown;
        // One message per upload: a refusal must not be followed by the success text or a second
        // error.
        EXPECT_EQ (shownMessages().size(), 1) << c.shown;
        closeMessages();
    }

    // Three of the four cases end in an error and each sends one report; the successful one sends
    // none.
    EXPECT_EQ (service.countRequests ("/send_error_email/"), 3);
}

TEST_F (ServiceClient, DownloadsAPresetIntoItsPackFolderOnlyWhenEveryNameIsPlain)
{
    service.addPreset ({ 11, "Glass Pad", "Tarnwick Synth", 3, "Pads", juce::MemoryBlock ("<Preset/>", 9) });
    API_Adaptor client;

    // Each row has one unusable part and two ordinary ones, so a check that skipped the name, the
    // product or the pack would let a row through. Besides steps to a parent folder, absolute
    // paths, separators and an empty name are refused.
    for (const auto& [name, product, pack] :
         std::vector<std::tuple<juce::String, juce::String, juce::String>> { { "../../x", "Tarnwick Synth", "Pads" },
                                                                             { "glass_pad", "Tarnwick Synth", "../x" },
                                                                             { "glass_pad", "..", "Pads" },
                                                                             { "glass_pad", "Tarnwick Synth", "/tmp" },
                                                                             { "glass_pad", "Tarnwick Synth", "a/b" },
                                                                             { "glass_pad", "", "Pads" } })
        client.downloadPreset (name, product, pack);

    EXPECT_EQ (client.getNumQueuedRequests() + client.getNumDownloads(), 0);

    // The client turns "glass_pad" into "Glass Pad" and drops the "BM " prefix. The cleaned names
    // are used for the file and folders as well as for the request, as the checks below show.
    client.downloadPreset ("glass_pad", "BM Tarnwick Synth", "Pads");
    const auto target = userPresetsFolder().getChildFile ("Tarnwick Synth/Pads/Glass Pad.fx");
    ASSERT_TRUE (waitUntil ([&] { return target.existsAsFile(); }));
    EXPECT_EQ (target.loadFileAsString(), "<Preset/>");

    const auto sent = service.requestsTo ("/presets/download_preset/")[0];
    EXPECT_EQ (sent.method, "GET");
    EXPECT_EQ (sent.fields["preset_name"], "Glass Pad");
    EXPECT_EQ (sent.fields["product_name"], "Tarnwick Synth");

    // A pack named "~" (or "~user") is a folder of that name, never somebody's home folder.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    for (const auto* pack : { "~", "~root" })
    {
        client.downloadPreset ("glass_pad", "Tarnwick Synth", pack);
        // Joined as text on purpose: getChildFile() takes a name starting with "~" as an absolute
        // path on this platform and would look in a home folder instead of below the presets.
        const auto inside =
            juce::File (userPresetsFolder().getFullPathName() + "/Tarnwick Synth/" + pack + "/Glass Pad.fx");
        ASSERT_TRUE (waitUntil ([&] { return inside.existsAsFile(); })) << pack;
    }

    EXPECT_FALSE (home.getChildFile ("Glass Pad.fx").exists());
    EXPECT_FALSE (juce::File ("/root/Glass Pad.fx").exists());
}

TEST_F (ServiceClient, ClipInfoByFileNameKeepsOnlyTheAllowedCharacters)
{
    logIn (7, "ann@example.org");
    service.addClip ({ 5, "kick 01.wav", "", "" });
    API_Adaptor client;

    const auto info = client.getClipInfoByFilename ("kick (01)<>.wav", true, {});
    // Brackets and angle brackets are removed while letters, digits, the space and the dot stay,
    // so "kick (01)<>.wav" matches the clip stored as "kick 01.wav".
    EXPECT_EQ (service.requestsTo ("/clip/get_audio_info/")[0].fields["filename"], "kick 01.wav");
    EXPECT_EQ ((int) info["id"], 5);
    EXPECT_FALSE (client.getClipInfoByFilename ({}, true, {}).isValid());
    // Still the one request from the first call: without a file name the client returns an invalid
    // tree and does not ask the service.
    EXPECT_EQ (service.countRequests(), 1);
}

TEST_F (ServiceClient, ACrashLogIsUploadedOnceAndThenDeleted)
{
    const auto log = crashLogFile();
    log.getParentDirectory().createDirectory();
    log.replaceWithText ("0: Tarnwick Synth: crash + 0x10");

    // Two clients are built while one log exists. They compete for it, and a single report may
    // come of it.
    API_Adaptor first, second;
    ASSERT_TRUE (waitUntil ([&] { return ! log.exists(); }));
    // The log's disappearance ends the wait, but a second report could still be on its way; these
    // 200 ms let it show up in the count.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    const auto sent = service.requestsTo ("/crashlogs/report_crash/");
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].files.at ("crash_file").toString(), "0: Tarnwick Synth: crash + 0x10");
    EXPECT_EQ (sent[0].fileTypes.at ("crash_file"), "text/plain");
    // Nobody is logged in here, since the fixture resets the user data, so the placeholder address
    // is sent.
    EXPECT_EQ (sent[0].fields["user_email"], loggedOutEmail);

    // Once per process: a later log waits for the next run.
    log.replaceWithText ("again");
    // The limit holds for the process and not for a client, so a new client does not lift it. A
    // further test that expects an upload would therefore need a process of its own.
    API_Adaptor third;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_TRUE (log.existsAsFile());
}

} // namespace tarnwick
