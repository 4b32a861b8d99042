#include "browser/BrowserFixture.h"
#include "browser/account/AccountUI.h"
#include "browser/search/PresetBrowserLayout.h"
#include "synth/SynthRig.h"
#include "synth/TarnwickSynthAP.h"
#include "ui/style/WidgetRig.h"

namespace tarnwick::test
{
namespace
{
using namespace std::chrono_literals;

/** A preset of the synth that plays its second oscillator, a sine, alone: the start-up sound's square, with
    its odd harmonics, is silent in it. */
juce::MemoryBlock makeSynthPreset (const juce::String& name)
{
    SynthRig maker;
    maker.soloOscillator (1);
    const auto text = presetFileText (makePresetTree (maker.synth, name));
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

/** How far the third harmonic of an A held for a second lies below its fundamental, in dB. */
double thirdHarmonicDb (SynthRig& s)
{
    const auto spectrum = Spectrum::of (s.rig.hold (69, 1s).section (0.5, 0.5));
    return spectrum.levelDbAt (3 * 440.0) - spectrum.levelDbAt (440.0);
}

/** The status with which the service answers a plain download of the preset, as anyone could ask for it. */
int downloadStatus (const StandInService& service, const juce::String& presetName, const juce::String& product)
{
    int status = 0;
    juce::URL (service.addressOf ("presets/download_preset/"))
        .withParameter ("preset_name", presetName)
        .withParameter ("product_name", product)
        .createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                .withConnectionTimeoutMs (5000)
                                .withStatusCode (&status));
    return status;
}

int downloadsOf (const StandInService& service, const juce::String& presetName)
{
    int count = 0;

    for (const auto& request : service.requestsTo ("/presets/download_preset/"))
        count += request.fields["preset_name"] == presetName ? 1 : 0;

    return count;
}
} // namespace

TEST_F (BrowserTest, ANewCustomerSignsUpBuysAPresetAndHearsIt)
{
    StandInService service;
    SynthRig s;
    auto& synth = s.synth;
    service.addPreset ({ 21, "Glass Pad", synth.getName(), 2, "Deep Pads", makeSynthPreset ("Glass Pad"), -1, 0.99 });
    service.addPreset ({ 22, "Glass Loop", "Sample Player", 5, "Loops", {}, -1, 0.5 }); // another product's
    ASSERT_GT (thirdHarmonicDb (s), -20.0);                                             // the start-up square

    // Sign up.
    AccountUI account (&synth);
    account.resized();
    auto& form = account.getLoginForm();
    form.buttonClicked (&form.signUpTab);
    type (form.emailField, "new@example.org");
    type (form.userField, "new_user");
    type (form.passwordField, "a long secret");
    type (form.confirmField, "a long secret");
    form.buttonClicked (&form.submitButton);
    ASSERT_TRUE (shared->isLoggedIn());
    turn (100);
    EXPECT_TRUE (account.getSelector().isVisible());

    // Find the preset in the browser, in its window; the service lists only the synth's own.
    PresetBrowserLayout browser (&synth);
    ScreenMouse mouse (browser, { 100, 100, 450, 600 });
    auto& search = browser.getSearchLayout();
    auto item = [&search]
    {
        return search.getResults()
            .getChildWithName ("packs")
            .getChildWithProperty ("name", "All")
            .getChildWithName ("presets")
            .getChildWithProperty ("name", "Glass Pad");
    };
    auto& rows = search.getColumns().getItemColumn().rows;
    ASSERT_TRUE (waitUntil ([&] { return item().isValid() && rows.size() > 0; }));
    turn (300);
    ASSERT_EQ (rows.size(), 1);
    auto* row = rows[0];
    EXPECT_EQ (row->item["name"].toString(), "Glass Pad");
    EXPECT_TRUE (row->isShowing());

    // Not bought yet, the service gives the preset to nobody.
    EXPECT_EQ (downloadStatus (service, "Glass Pad", synth.getName()), 403);
    service.clearRequests();

    // Buy it from the row's store area, where its lock is drawn.
    ASSERT_TRUE (row->isForSale());
    mouse.click (*row, { (float) row->getWidth() - 5.0f, 10.0f });
    EXPECT_TRUE (shownMessages().contains ("Purchase Complete!")) << shownMessages().joinIntoString (" | ");
    EXPECT_TRUE (service.owns (shared->getUserId(), "preset", 21));
    EXPECT_NEAR ((double) shared->getUserData()["balance"], 4.01, 1.0e-6);
    ASSERT_TRUE (waitUntil ([&] { return (bool) item()["owned"]; }));
    EXPECT_FALSE (row->isForSale());

    // Open it with a double-click: it is downloaded, loaded and heard.
    mouse.click (*row, { 10.0f, 10.0f }, 2);
    ASSERT_TRUE (waitUntil ([&] { return synth.getPresetName() == "Glass Pad"; }));
    SynthRig::waitUntilIdle (synth);
    EXPECT_EQ (downloadsOf (service, "Glass Pad"), 1);

    // The same note now sounds as the preset's lone sine: its square's third harmonic is gone.
    // While the preset loads the synth is silent; the load goes ahead once blocks pause, as a host's do.
    ASSERT_TRUE (waitUntil (
        [&]
        {
            ProcessorRig::runMessageLoop (20ms);
            return rmsDb (s.rig.hold (69, 200ms)) > -40.0;
        }));
    EXPECT_LT (thirdHarmonicDb (s), -45.0);
}

} // namespace tarnwick::test
