/*
 * Feeds replies to a processor as the service would send them and checks what they change: its
 * preset entry, the shared user data and the messages shown. The reply tests go through answer(),
 * which stores a text under an endpoint and has the processor take it in the same call, so entries
 * can be checked straight afterwards while message windows are waited for. The last test leaves
 * the web client out and hands a tree directly to applyPresetInfo(). LeadRig gives the tests their
 * starting point, a saved and loaded preset with id 7.
 */
#include "PresetFixture.h"

#include "core/shared/MySharedData.h"
#include "support/MessageWindows.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace
{
using PresetReplies = PresetTest;

/** Stores a reply in the processor's client, as if the service had sent it, and lets the processor take it. */
void answer (InternalPlugin& processor, const juce::String& endpoint, const juce::String& json)
{
    processor.getWebClient().storeResponse (API_Adaptor::endpoint (endpoint), json);
    processor.handleApiResponses();
}

bool isShowing (const juce::String& text)
{
    return shownMessages().contains (text);
}

/** A processor playing the preset "Lead", whose entry has the service's id 7. */
struct LeadRig
{
    LeadRig()
    {
        // The name has to stand in the entry before the save, because the next steps save the
        // preset and then load it back by this name.
        processor.getMetaTree().setProperty ("name", "Lead", nullptr);
        EXPECT_TRUE (processor.saveUserPreset());
        EXPECT_TRUE (processor.loadPreset ("Lead", true));
        EXPECT_TRUE (waitUntilSettled (processor));
        // Set only after the load has settled, so that the id goes into the entry the loaded
        // preset ends up with.
        processor.getMetaTree().setProperty ("id", 7, nullptr);
    }

    PresetTestProcessor processor;
};
} // namespace

TEST_F (PresetReplies, APurchaseKeepsTheBalancesFractionAndOwnsOnlyWhatWasBought)
{
    auto shared = getSharedData();
    LeadRig rig;
    auto& processor = rig.processor;
    // A ValueTree is a handle to shared data, so this copy shows what a reply later writes into
    // the library's entry.
    auto other = processor.getPresetEntry ("Bass");
    other.setProperty ("id", 8, nullptr);

    // Id 8 is the entry "Bass", not the preset being played, so ownership has to follow the id in
    // the reply. The fraction in 4.5 would be lost if the balance were read as a whole number.
    answer (processor, "presets/purchase/", R"({ "balance": 4.5, "preset_id": 8 })");
    EXPECT_DOUBLE_EQ ((double) shared->getUserData()["balance"], 4.5);
    EXPECT_FALSE ((bool) processor.getMetaTree().getProperty ("owned", false)) << "another preset was bought";
    EXPECT_TRUE ((bool) other["owned"]);

    answer (processor, "presets/purchase/", R"({ "balance": 0.99, "preset_id": 7 })");
    EXPECT_DOUBLE_EQ ((double) shared->getUserData()["balance"], 0.99);
    EXPECT_TRUE ((bool) processor.getMetaTree()["owned"]);
}

TEST_F (PresetReplies, AFailedOrEmptyReplyChangesNothing)
{
    LeadRig rig;
    auto& processor = rig.processor;

    // Three endpoints times three texts make nine replies: nothing at all, text that is not JSON,
    // and valid JSON that carries only an error.
    for (const auto* endpoint : { "presets/get_preset/", "presets/get_pack/", "clip/get_audio_info/" })
        for (const auto* text : { "", "<html>error</html>", R"({ "error_message": "Not found" })" })
            answer (processor, endpoint, text);

    EXPECT_EQ ((int) processor.getMetaTree()["id"], 7);
    EXPECT_EQ (processor.getPacksTree().getNumChildren(), 0) << "no nameless pack";

    // Without a preset in a real answer the id is dropped, so that the next request goes by name.
    answer (processor, "presets/get_preset/", R"({ "status": "none" })");
    EXPECT_FALSE (processor.getMetaTree().hasProperty ("id"));
}

TEST_F (PresetReplies, AnUploadShowsWhatTheServiceSaid)
{
    LeadRig rig;
    auto& processor = rig.processor;

    answer (processor, "presets/upload_preset/", "");
    // Polled, since the window need not be up yet when answer() returns.
    EXPECT_TRUE (waitFor ([] { return isShowing ("Network Error"); }));

    answer (processor, "presets/upload_preset/", R"({ "error_message": "Quota reached" })");
    EXPECT_TRUE (waitFor ([] { return isShowing ("Quota reached"); }));
    // This has to come before the successful reply below, which does bring up that text.
    EXPECT_FALSE (isShowing ("Preset Saved"));

    answer (
        processor, "presets/upload_preset/",
        R"({ "preset": { "name": "Lead", "product_name": "Preset Tester", "id": 7, "price": 2, "product_version": 9.09 } })");
    EXPECT_TRUE (waitFor ([] { return isShowing ("Preset Saved"); }));
    EXPECT_EQ ((int) processor.getMetaTree()["price"], 2);
}

TEST_F (PresetReplies, MergingKeepsOwnershipAndTheLocalFile)
{
    LeadRig rig;
    auto& processor = rig.processor;
    // The checks below read this same handle after both merges. They hold only while
    // applyPresetInfo() changes the content of this tree instead of putting another tree in its
    // place.
    auto entry = processor.getMetaTree();
    entry.setProperty ("owned", true, nullptr);
    entry.setProperty ("product_version", 2.0, nullptr);
    entry.setProperty ("group", "stale", nullptr);
    const auto file = findPresetFile (processor.getName(), "Lead");

    juce::ValueTree info ("Preset");
    info.setProperty ("name", "Lead", nullptr);
    info.setProperty ("product_name", processor.getName(), nullptr);
    info.setProperty ("id", 7, nullptr);
    info.setProperty ("owned", false, nullptr);
    info.setProperty ("product_version", 9.5, nullptr);
    info.setProperty ("download_link", "https://media.example/Lead.fx", nullptr);
    info.setProperty ("artist", "Someone", nullptr);
    processor.applyPresetInfo (info);

    EXPECT_TRUE ((bool) entry["owned"]) << "a merge never takes ownership away";
    EXPECT_FALSE (entry.hasProperty ("download_link"));
    // The entry had a group and the information has none, so a merge also takes properties away.
    EXPECT_FALSE (entry.hasProperty ("group"));
    EXPECT_EQ (entry["artist"].toString(), "Someone");
    EXPECT_TRUE (file.existsAsFile()) << "the local file stays until a newer one has arrived";

    // Information under another id for the same name replaces the entry whole.
    info.setProperty ("id", 9, nullptr);
    // Differs from "Lead" only in case and still has to find the same entry, so names are matched
    // without regard to case.
    info.setProperty ("name", "LEAD", nullptr);
    processor.applyPresetInfo (info);
    EXPECT_EQ ((int) entry["id"], 9);
    // Passes both when the property is missing and when it is false. The ownership gained under id
    // 7 must not carry over to id 9.
    EXPECT_FALSE (entry.hasProperty ("owned") && (bool) entry["owned"]);
}
