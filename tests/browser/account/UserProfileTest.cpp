#include "browser/account/UserProfile.h"
#include "browser/BrowserFixture.h"
#include "browser/BrowserSupport.h"
#include "browser/account/NewsList.h"
#include "core/platform/StoredTree.h"
#include "ui/style/WidgetTestRig.h"

namespace tarnwick::test
{

// The name has two keys: "user_name" in the shared data and "name" in the request. An edit must
// reach both, and a field that merely loses the focus must reach neither.
TEST_F (BrowserTest, OnlyEditedProfileTextIsStoredAndSentUnderBothKeys)
{
    StandInService service;
    logIn (21, "ann@example.org");
    shared->getUserData().setProperty ("user_name", "Ann", nullptr);
    UserProfileLayout profile;
    UserInfoBox card (-1);
    card.setInfo (shared->getUserData());
    // Lets requests caused by building the two components go out first, so that clearing the log
    // makes the counts below start from zero.
    turn (100);
    service.clearRequests();

    // Leaving fields untouched, the card's "-" placeholders included, sends and stores nothing.
    profile.textEditorFocusLost (profile.nameEditor);
    card.textEditorFocusLost (card.headlineEditor);
    EXPECT_EQ (service.countRequests ("/registration/set_user_info/"), 0);
    EXPECT_FALSE (shared->getUserData().hasProperty ("headline"));

    // Passing false suppresses the editor's change message, which leaves the loss of focus as the
    // only trigger.
    profile.nameEditor.setText ("Ann Lee", false);
    profile.textEditorFocusLost (profile.nameEditor);
    ASSERT_EQ (service.countRequests ("/registration/set_user_info/"), 1);
    EXPECT_EQ (service.requestsTo ("/registration/set_user_info/")[0].fields["name"], "Ann Lee");
    EXPECT_EQ (shared->getUserName(), "Ann Lee") << "the edit stays, whichever key is read";
    EXPECT_EQ (shared->getUserData()["user_name"].toString(), "Ann Lee");

    // An emptied field is sent empty: left out, the service would keep the old text and send it back.
    profile.nameEditor.setText ({}, false);
    profile.textEditorFocusLost (profile.nameEditor);
    ASSERT_EQ (service.countRequests ("/registration/set_user_info/"), 2);
    const auto emptied = service.requestsTo ("/registration/set_user_info/")[1];
    // Reading a missing key also yields an empty string, so the value check alone could not tell
    // an empty field from one left out.
    EXPECT_TRUE (emptied.fields.containsKey ("name"));
    EXPECT_EQ (emptied.fields["name"], "");
}

TEST_F (BrowserTest, LoggingOutIsSavedAtOnceAndTakesTheUsersPictureWithIt)
{
    StandInService service;
    logIn (21, "ann@example.org");
    // Puts the logged-in user on disk first; otherwise the stored file could lack an id simply
    // because nobody was ever saved.
    shared->saveUserData();
    getProfileImageFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (getProfileImageFile().replaceWithData (makePng (8, 8).getData(), makePng (8, 8).getSize()));

    UserProfileLayout profile;
    turn (100);
    // No message loop runs between this click and the reading of the file, so the save has to
    // happen within the click itself.
    profile.buttonClicked (&profile.loginButton);
    EXPECT_FALSE (shared->isLoggedIn());

    // What a killed host reads at its next start: nobody.
    const auto stored = readStoredTree (userSettingsFolder().getChildFile ("user"));
    EXPECT_FALSE (stored.hasProperty ("id"));
    EXPECT_FALSE (stored.hasProperty ("email"));
    EXPECT_FALSE (getProfileImageFile().exists()) << "the next account is never shown this one's picture";

    logIn (22, "bob@example.org");
    UserProfileLayout next;
    // The second user has no picture, so the box shows its plain grey. The point lies inside the 8
    // by 8 picture stored earlier, which would show here if it had been kept.
    EXPECT_EQ (next.getImageBox().getImage().getPixelAt (4, 4), juce::Colour (0xff555555));
}

TEST_F (BrowserTest, AProfileRecordIsTakenOnlyForTheUserStillLoggedInAndNeverItsPassword)
{
    StandInService service;
    logIn (21, "ann@example.org");
    UserProfileLayout profile;
    turn (100);
    auto& client = profile.getWebClient();
    // The reply is stored under the request that asked for it, and that request names user 21.
    // This ties the record to a user even after the login has changed.
    const auto asked = API_Adaptor::endpoint ("registration/get_user_info/").withParameter ("user_id", "21");
    const auto record =
        object ({ { "userId", 21 }, { "user_name", "Ann" }, { "userHeadline", "Hi" }, { "password", "leak" } });

    arrive (client, asked, record);
    profile.changeListenerCallback (&client);
    EXPECT_EQ (shared->getUserData()["userHeadline"].toString(), "Hi");
    EXPECT_FALSE (shared->getUserData().hasProperty ("password"));

    // The same reply now arrives with nobody logged in. Merging it would set "userId" again and
    // leave a half-restored account, hence the check for zero properties.
    shared->clearUserData();
    arrive (client, asked, record);
    profile.changeListenerCallback (&client);
    EXPECT_FALSE (shared->isLoggedIn());
    EXPECT_EQ (shared->getUserData().getNumProperties(), 0) << "a late record brings no account back";
}

TEST_F (BrowserTest, AChosenPictureBecomesAnEightyPixelJpegOfItsCentreAndIsUploaded)
{
    StandInService service;
    logIn (21, "ann@example.org");
    juce::Image picture (juce::Image::RGB, 300, 200, true);
    picture.clear (picture.getBounds(), juce::Colours::blue);
    // The centre square of a 300 by 200 picture starts at x = (300 - 200) / 2 = 50 and is 200
    // wide, exactly the red part. Squeezing the whole width into 80 pixels instead would leave
    // about 50 * 80 / 300 = 13 blue columns on each side, which the samples at x = 1 and x = 78
    // would hit.
    picture.clear ({ 50, 0, 200, 200 }, juce::Colours::red);
    const auto chosen = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("chosen.png");
    {
        // A juce::FileOutputStream appends to an existing file, so a leftover from an earlier run
        // has to go. The enclosing block closes the stream, and so flushes it, before the picture
        // is read.
        chosen.deleteFile();
        juce::FileOutputStream out (chosen);
        juce::PNGImageFormat().writeImageToStream (picture, out);
    }

    UserImageBox box;
    ASSERT_TRUE (box.takePicture (chosen));

    const auto stored = juce::ImageFileFormat::loadFrom (getProfileImageFile());
    ASSERT_TRUE (stored.isValid());
    EXPECT_EQ (stored.getBounds(), juce::Rectangle<int> (80, 80));
    // Judges the file by its content, so a PNG under a JPEG name would fail.
    EXPECT_TRUE (juce::JPEGImageFormat().canUnderstand (*getProfileImageFile().createInputStream()));

    for (const auto& at : { juce::Point<int> (1, 40), juce::Point<int> (40, 40), juce::Point<int> (78, 40) })
        EXPECT_GT (stored.getPixelAt (at.x, at.y).getRed(), 200) << "only the red centre is kept";

    const auto uploads = service.requestsTo ("/registration/upload_profile_image/");
    ASSERT_EQ (uploads.size(), 1u);
    juce::MemoryBlock onDisk;
    getProfileImageFile().loadFileAsData (onDisk);
    // The upload must match the stored file byte for byte: the service gets the cropped JPEG and
    // not the picture that was chosen.
    EXPECT_EQ (uploads[0].files.at ("profile_image"), onDisk);
    chosen.deleteFile();
}

TEST_F (BrowserTest, ThePictureChooserOpensInsideTheAlwaysOnTopPanelWindow)
{
    logIn (21, "ann@example.org");
    juce::Component window;
    window.setAlwaysOnTop (true);
    window.setBounds (100, 100, 808, 559);
    UserImageBox box;
    box.setUserId (21);
    box.setBounds (80, 80, 80, 80);
    window.addAndMakeVisible (box);
    window.addToDesktop (0);
    window.setVisible (true);

    box.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {},
                                     juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &box, &box,
                                     juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false));
    turn (50);

    // A window of its own would open beneath the panel's, out of sight.
    juce::Component* dialog = nullptr;

    for (auto* child : window.getChildren())
        if (dynamic_cast<juce::FileChooserDialogBox*> (child) != nullptr)
            dialog = child;

    // A platform dialog is no child of the window and can't be found here, so its availability is
    // accepted instead. Without one, JUCE's own dialog must be among the window's children.
    const bool native = dialog == nullptr && juce::FileChooser::isPlatformDialogAvailable();
    EXPECT_TRUE (dialog != nullptr || native);

    // Ends the modal state while the window and the box still exist; both are locals that go at
    // the end of the test.
    if (dialog != nullptr)
        dialog->exitModalState (0);

    turn (50);
    window.removeFromDesktop();
}

TEST_F (BrowserTest, ThePicturesFrameLightsUpUnderTheMouse)
{
    juce::Component window;
    window.setBounds (300, 300, 200, 200);
    UserImageBox box;
    box.setBounds (60, 60, 80, 80);
    window.addAndMakeVisible (box);
    window.addToDesktop (0);
    window.setVisible (true);
    turn (50);

    // The frame's left edge, half way down, drawn over the picture's dark grey.
    const auto frame = [&box] { return box.createComponentSnapshot (box.getLocalBounds()).getPixelAt (0, 40); };
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();

    // Parks the pointer far from the window, which starts at (300, 300), so that the first
    // snapshot is certain to show the unlit frame.
    mouse.setScreenPosition ({ 5.0f, 5.0f });
    ASSERT_TRUE (waitUntil ([&] { return ! box.isMouseOver(); }));
    const auto away = frame();

    mouse.setScreenPosition (box.getScreenBounds().getCentre().toFloat());
    ASSERT_TRUE (waitUntil ([&] { return box.isMouseOver(); }));
    EXPECT_GT (frame().getBrightness(), away.getBrightness());

    // The pointer is shared by the whole desktop; left over the box's spot, it could hover over a
    // later test's window.
    mouse.setScreenPosition ({ 5.0f, 5.0f });
    window.removeFromDesktop();
}

TEST_F (BrowserTest, NewsActionsOpenOnlyWebAddressesAndInstallOnlyZipPacks)
{
    const struct
    {
        const char* url;
        NewsAction action;
    } cases[] {
        { "https://example.org/packs/deep.zip", NewsAction::installPack },
        { "https://example.org/packs/deep.ZIP", NewsAction::openPage },
        { "http://example.org/news", NewsAction::openPage },
        { "$(touch x)", NewsAction::refuse },
        { "file:///usr/bin/xterm", NewsAction::refuse },
        { "javascript:alert(1)", NewsAction::refuse },
        { "https://", NewsAction::refuse },
        { "", NewsAction::refuse },
    };

    for (const auto& c : cases)
        EXPECT_EQ (classifyNewsAction (c.url), c.action) << c.url;
}

TEST_F (BrowserTest, ANewsPictureIsReadOnlyFromTheContentFolders)
{
    StandInService service;
    const auto write = [] (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData (makePng (16, 8).getData(), makePng (16, 8).getSize());
        return file;
    };
    const auto elsewhere =
        write (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("private.png"));
    const auto inside = write (userDownloadsFolder().getChildFile ("news/inside.png"));
    // Begins with the downloads folder's own path, so a plain comparison of path beginnings would
    // accept it; the ".." steps have to be resolved first.
    const auto sneaky = userDownloadsFolder().getFullPathName() + "/../../../private.png";
    auto entry = [] (const juce::String& picture) {
        return object ({ { "headline", "News" }, { "news_image", picture } });
    };
    service.setNews (juce::Array<juce::var> { entry (elsewhere.getFullPathName()), entry (sneaky),
                                              entry (inside.getFullPathName()) });

    NewsList news;
    news.setSize (400, 10);
    ASSERT_TRUE (waitUntil ([&] { return news.getNumItems() == 3; }));
    EXPECT_FALSE (news.getItem (0)->getImageBox().getImage().isValid()) << "a file elsewhere on this machine";
    EXPECT_FALSE (news.getItem (1)->getImageBox().getImage().isValid()) << "a way out of the content folder";
    // The control case: it shows that pictures do load, so the two blank ones above were turned
    // down and not just missed.
    EXPECT_TRUE (news.getItem (2)->getImageBox().getImage().isValid());
}

TEST_F (BrowserTest, NewsBecomeCardsAndAShellTextActionStartsNothing)
{
    StandInService service;
    auto entry = [&] (const char* headline, const char* action, const char* url) {
        return object ({ { "headline", headline }, { "body", "text" }, { "action", action }, { "action_url", url } });
    };
    service.setNews (juce::Array<juce::var> { entry ("One", "Run", "$(touch x)"), entry ("Two", "", ""),
                                              entry ("Three", "Open", "file:///bin/sh") });

    // The headline "One" carries a shell command that would create this file in the working
    // directory. An old copy is removed first, since it would look like a command that ran.
    const auto marker = juce::File::getCurrentWorkingDirectory().getChildFile ("x");
    marker.deleteFile();
    NewsList news;
    news.setSize (400, 10);
    ASSERT_TRUE (waitUntil ([&] { return news.getNumItems() == 3; }));
    // The list sets its own height, whatever it was given: three cards of 160 plus 4 make 484, not
    // the 10 set above.
    EXPECT_EQ (news.getHeight(), 3 * 160 + 4);
    EXPECT_TRUE (news.getItem (0)->getActionButton().isVisible());
    EXPECT_FALSE (news.getItem (1)->getActionButton().isVisible());

    news.getItem (0)->buttonClicked (&news.getItem (0)->getActionButton());
    news.getItem (2)->buttonClicked (&news.getItem (2)->getActionButton());
    // A process started by mistake would run beside the test, so it gets time to create the file
    // before the check.
    turn (300);
    EXPECT_FALSE (marker.exists());
}

} // namespace tarnwick::test
