#include "browser/account/LoginLayout.h"
#include "browser/BrowserFixture.h"
#include "browser/account/AccountUI.h"
#include "browser/account/UserProfile.h"

namespace tarnwick::test
{
namespace
{
// Looks at each file below the folder twice: its bytes taken as UTF-8, and JUCE's own text
// loading, which also decodes UTF-16 with a byte-order mark. A folder without files gives false,
// so a caller must make sure something was written first.
bool anyFileHolds (const juce::File& folder, const juce::String& text)
{
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);

        if (bytes.toString().contains (text) || file.loadFileAsString().contains (text))
            return true;
    }

    return false;
}

// The tab comes first because the same form also serves sign-up. In login mode the email address
// goes into userField; emailField is left alone.
void logInThrough (LoginLayout& form, const juce::String& email, const juce::String& secret)
{
    form.buttonClicked (&form.loginTab);
    type (form.userField, email);
    type (form.passwordField, secret);
    form.buttonClicked (&form.submitButton);
}
} // namespace

TEST_F (BrowserTest, LoggingInMasksTheSecretSendsItOnceInTheBodyAndKeepsItNowhere)
{
    StandInService service;
    service.addAccount ({ 21, "ann@example.org", "mypassword1", "Ann" });
    LoginLayout form;
    form.setSize (200, 200);

    form.buttonClicked (&form.loginTab);
    type (form.userField, "ann@example.org");
    type (form.passwordField, "mypassword1");
    // One asterisk per character: "mypassword1" has 11.
    EXPECT_EQ (form.passwordField.getShownText(), "***********");

    // A screen reader hears what the eye sees: the field's hint and the masked text.
    const auto reader = form.passwordField.createAccessibilityHandler();
    ASSERT_NE (reader->getValueInterface(), nullptr);
    EXPECT_EQ (reader->getTitle(), "password");
    EXPECT_EQ (reader->getValueInterface()->getCurrentValueAsString(), "***********");
    form.buttonClicked (&form.submitButton);

    const auto logins = service.requestsTo ("/customer/login/");
    ASSERT_EQ (logins.size(), 1u);
    EXPECT_EQ (logins[0].method, "POST");
    // With an empty query, the two fields below can only have travelled in the request body.
    EXPECT_EQ (logins[0].query, "");
    EXPECT_EQ (logins[0].fieldOrder, (juce::StringArray { "email", "password" }));
    EXPECT_EQ (logins[0].fields["password"], "mypassword1");
    EXPECT_EQ (service.countRequests ("/registration/get_user_info/"), 1);
    EXPECT_EQ (shared->getUserId(), 21);
    EXPECT_TRUE (shownMessages().contains ("Success!!"));
    EXPECT_TRUE (form.passwordField.isShowingHint()) << "the typed secret leaves the form";

    // Writes the user data out now, so that the file search below examines what a real session
    // would leave behind.
    shared->saveUserData();
    EXPECT_FALSE (shared->getUserData().hasProperty ("password"));
    EXPECT_FALSE (anyFileHolds (userContentFolder(), "mypassword1"));
}

TEST_F (BrowserTest, AnUnreachableOrUntrustedServiceIsANetworkErrorAndNoAccount)
{
    for (const bool useTls : { false, true })
    {
        // Declared outside the branch so that the service still runs while the form submits; it
        // ends with its round of the loop.
        std::unique_ptr<StandInService> service;

        if (useTls)
        {
            service = std::make_unique<StandInService> (StandInService::Options { true, true, 0 });
            service->addAccount ({ 21, "ann@example.org", "mypassword1", "Ann" });
        }
        else
        {
            // Port 1 on the loopback address normally has no listener, so the connection fails
            // without leaving this machine.
            setenv ("TARNWICK_SERVICE_URL", "http://127.0.0.1:1/", 1);
        }

        LoginLayout form;
        logInThrough (form, "ann@example.org", "mypassword1");

        EXPECT_TRUE (shownMessages().contains ("Network Error")) << useTls;
        EXPECT_FALSE (shownMessages().contains ("Success!!")) << useTls;
        EXPECT_EQ (shared->getUserId(), -1) << useTls;
        EXPECT_EQ (shared->getUserData().getNumProperties(), 0) << "nothing was merged";
        // Without this, the first round's "Network Error" would still be listed and could satisfy
        // the second round's check.
        closeMessages();
    }

    // The variable belongs to the whole process and would reach later tests. The loop uses EXPECT
    // throughout, so a failed check still gets here; an ASSERT would return early.
    unsetenv ("TARNWICK_SERVICE_URL");
}

TEST_F (BrowserTest, TheFormsNoticesLeaveTheSubmitButtonsLabelInSight)
{
    BrowsedProcessor processor;
    AccountUI account (&processor);
    ScreenMouse mouse (account, { 100, 100, 640, 422 });
    auto& form = account.getLoginForm();
    ASSERT_TRUE (form.isShowing());

    for (auto* tab : { &form.signUpTab, &form.loginTab })
    {
        mouse.click (*tab, { 5.0f, 5.0f });
        mouse.click (form.submitButton, { 5.0f, 5.0f });
        ASSERT_TRUE (form.getNoticeText().isNotEmpty());

        // Found by its component name; if no child carries it, the null result stops the test
        // before it is dereferenced.
        const auto* notice = [&form]() -> juce::Component*
        {
            for (auto* child : form.getChildren())
                if (child->getName() == "notice")
                    return child;

            return nullptr;
        }();

        ASSERT_NE (notice, nullptr);
        EXPECT_FALSE (notice->getBounds().intersects (form.submitButton.getBounds()))
            << form.submitButton.getButtonText();
        // The overlap check alone would also pass for a notice placed outside the form, where
        // nobody could see it.
        EXPECT_TRUE (form.getLocalBounds().contains (notice->getBounds()));
    }
}

TEST_F (BrowserTest, HintsAreNoInputAndEveryTypedPasswordIsMasked)
{
    StandInService service;
    LoginLayout form;

    // An untouched form sends nothing in either mode.
    form.buttonClicked (&form.loginTab);
    form.buttonClicked (&form.submitButton);
    EXPECT_EQ (form.getNoticeText(), "User Name Invalid");
    form.buttonClicked (&form.signUpTab);
    form.buttonClicked (&form.submitButton);
    EXPECT_EQ (form.getNoticeText(), "Invalid Email");

    // Typed text is drawn plainly, unlike the faint italic hint beside it.
    const auto looksLikeHint = [] (const FormField& field) { return field.getFont().isItalic(); };
    const auto alphaOf = [] (const FormField& field)
    { return field.findColour (juce::Label::textColourId).getAlpha(); };
    type (form.emailField, "new@example.org");
    EXPECT_FALSE (looksLikeHint (form.emailField));
    EXPECT_TRUE (looksLikeHint (form.userField));
    EXPECT_GT (alphaOf (form.emailField), alphaOf (form.userField));
    form.buttonClicked (&form.submitButton);
    // The email now passes, so the check moves on to the user field, whose hint must not count as
    // a name.
    EXPECT_EQ (form.getNoticeText(), "User Name Invalid");

    const struct
    {
        const char* name;
        const char* notice;
    } names[] { { "bad-name", "User Name Invalid" }, { "no space", "User Name Invalid" } };

    for (const auto& n : names)
    {
        type (form.userField, n.name);
        form.buttonClicked (&form.submitButton);
        EXPECT_EQ (form.getNoticeText(), n.notice) << n.name;
    }

    // A good name with no password: nothing goes out, and no account is made.
    type (form.userField, "new_user1");
    form.buttonClicked (&form.submitButton);
    // The log is never cleared in this test, so zero covers every submit so far.
    EXPECT_EQ (service.getRequests().size(), 0u);

    type (form.passwordField, "password");
    EXPECT_EQ (form.passwordField.getShownText(), "********");
    // As long as "password", so both fields show eight asterisks and only the notice reveals the
    // difference.
    type (form.confirmField, "passwort");
    form.buttonClicked (&form.submitButton);
    EXPECT_EQ (form.getNoticeText(), "Passwords Don't Match");
    EXPECT_EQ (form.confirmField.getShownText(), "********");

    type (form.passwordField, "");
    EXPECT_EQ (form.passwordField.getShownText(), "password") << "an emptied field shows its hint";
    EXPECT_TRUE (looksLikeHint (form.passwordField));
    EXPECT_EQ (service.getRequests().size(), 0u);
}

TEST_F (BrowserTest, TheAccountPanelFollowsLoginAndLogout)
{
    StandInService service;
    service.addAccount ({ 21, "ann@example.org", "mypassword1", "Ann" });
    AccountUI panel (nullptr);
    // The panel is in no window here, so its layout is run by hand.
    panel.resized();
    EXPECT_EQ (panel.getWidth(), 640);
    EXPECT_TRUE (panel.getLoginForm().isVisible());

    logInThrough (panel.getLoginForm(), "ann@example.org", "mypassword1");
    turn (100);
    EXPECT_FALSE (panel.getLoginForm().isVisible());
    EXPECT_TRUE (panel.getSelector().isVisible());
    EXPECT_EQ (panel.getViewport().getViewedComponent(), panel.getSection (0)) << "the news come first";

    auto* profile = dynamic_cast<UserProfileLayout*> (panel.getSection (1));
    ASSERT_NE (profile, nullptr);
    // With a user logged in, this same button logs out.
    profile->buttonClicked (&profile->loginButton);
    turn (100);
    EXPECT_TRUE (panel.getLoginForm().isVisible());
    EXPECT_FALSE (panel.getSelector().isVisible());
}

} // namespace tarnwick::test
