#include "browser/BrowserFixture.h"
#include "browser/account/AccountUI.h"
#include "browser/search/PresetBrowserLayout.h"
#include "synth/TarnwickSynthAP.h"
#include "ui/style/WidgetRig.h"

namespace tarnwick::test
{
namespace
{
float presetValue = 0.0f;

/** The filter's resonance: a sound parameter that every preset stores. */
juce::AudioProcessorParameter& resonance (juce::AudioProcessor& synth)
{
    for (auto* parameter : synth.getParameters())
        if (parameter->getName (100) == "Filter Res")
            return *parameter;

    return *synth.getParameters()[0];
}

/** A preset of the synth whose one change from the start-up sound is one parameter; remembers the value that
    the parameter then holds. */
juce::MemoryBlock makeSynthPreset (const juce::String& name)
{
    TarnwickSynthAP synth;
    resonance (synth).setValueNotifyingHost (0.8125f);
    presetValue = resonance (synth).getValue();
    const auto text = presetFileText (makePresetTree (synth, name));
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}
} // namespace

TEST_F (BrowserTest, ANewCustomerSignsUpBuysAPresetAndHearsIt)
{
    StandInService service;
    TarnwickSynthAP synth;
    service.addPreset ({ 21, "Glass Pad", synth.getName(), 2, "Deep Pads", makeSynthPreset ("Glass Pad"), -1, 0.99 });
    ASSERT_NE (resonance (synth).getValue(), presetValue);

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

    // Find the preset in the browser.
    PresetBrowserLayout browser (&synth);
    browser.setSize (450, 600);
    auto& search = browser.getSearchLayout();
    auto item = [&search]
    {
        return search.getResults()
            .getChildWithName ("packs")
            .getChildWithProperty ("name", "All")
            .getChildWithName ("presets")
            .getChildWithProperty ("name", "Glass Pad");
    };
    ASSERT_TRUE (waitUntil ([&] { return item().isValid() && search.getColumns().getItemColumn().rows.size() > 0; }));

    // Buy it from its price cell.
    CellComponent price (&search.getTable(), item(), "price");
    price.setSize (80, 20);
    price.createComponentSnapshot (price.getLocalBounds());
    ASSERT_TRUE (price.getBuyButton().isEnabled());
    price.buttonClicked (&price.getBuyButton());
    EXPECT_TRUE ((bool) item()["owned"]);
    EXPECT_TRUE (shownMessages().contains ("Purchase Complete!")) << shownMessages().joinIntoString (" | ");
    EXPECT_NEAR ((double) shared->getUserData()["balance"], 4.01, 1.0e-6);

    // Open it: it is downloaded and sounds.
    SearchCols::PresetColumn::PresetItem* row = nullptr;

    for (auto* r : search.getColumns().getItemColumn().rows)
        if (r->item["name"].toString() == "Glass Pad")
            row = r;

    ASSERT_NE (row, nullptr);
    search.getColumns().mouseDoubleClick (tarnwick::testing::mouseAt (*row, { 10.0f, 10.0f }, {}, 2));
    EXPECT_TRUE (waitUntil ([&] { return std::abs (resonance (synth).getValue() - presetValue) < 1.0e-4f; }));
    EXPECT_EQ (synth.getPresetName(), "Glass Pad");
    EXPECT_EQ (service.countRequests ("/presets/download_preset/"), 1);
}

} // namespace tarnwick::test
