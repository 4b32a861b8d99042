#include "browser/account/UserProfile.h"

#include "browser/BrowserSupport.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Folders.h"
#include "core/service/ServiceSettings.h"
#include "core/shared/MySharedData.h"
#include "core/shared/ProgramConstants.h"
#include "dsp/StoredValue.h"
#include "ui/style/IconButtons.h"
#include "ui/style/PanelPainters.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{
namespace
{
const juce::Identifier userIdKey { "userId" }, idKey { "id" }, nameKey { "name" }, userNameKey { "user_name" },
    headlineKey { "headline" }, userHeadlineKey { "userHeadline" }, urlKey { "url" }, userUrlKey { "userURL" },
    labelNameKey { "label_name" }, profileImageKey { "profile_image" }, passwordKey { "password" },
    shownKey { "shownText" };

constexpr int profileSide = 80;

/** The keys of one profile field: where the user data keeps it for the panels, and what the service calls it. */
struct FieldKeys
{
    juce::Identifier stored, sent;
};

std::optional<FieldKeys> keysOf (const juce::String& editorName)
{
    if (editorName == "userName")
        return FieldKeys { userNameKey, nameKey };

    if (editorName == "userHeadline")
        return FieldKeys { userHeadlineKey, headlineKey };

    if (editorName == "userURL")
        return FieldKeys { userUrlKey, urlKey };

    return std::nullopt;
}

bool isUserInfoReply (const APIResponse& reply)
{
    return isReplyTo (reply, "registration/get_user_info/");
}

/** The user a record request asked for, -1 when it named none by id. */
int askedUserId (const APIResponse& reply)
{
    const auto field = requestField (reply, "user_id");
    return field.isNotEmpty() ? field.getIntValue() : -1;
}
} // namespace

juce::File getProfileImageFile()
{
    return userSettingsFolder().getChildFile ("Profile Image.jpeg");
}

void logOut (MySharedData& shared)
{
    shared.clearUserData();
    shared.saveUserData();
    getProfileImageFile().deleteFile();
}

juce::Image cropProfileImage (const juce::Image& picture)
{
    const int side = juce::jmin (picture.getWidth(), picture.getHeight());
    const auto square =
        picture.getClippedImage (juce::Rectangle<int> (side, side).withCentre (picture.getBounds().getCentre()));
    return square.rescaled (profileSide, profileSide, juce::Graphics::mediumResamplingQuality);
}

void showProfileText (juce::TextEditor& editor, const juce::String& text)
{
    editor.setText (text, false);
    editor.getProperties().set (shownKey, text);
}

void storeProfileField (MySharedData& shared, API_Adaptor& client, juce::TextEditor& editor)
{
    const auto keys = keysOf (editor.getName());
    const auto text = editor.getText();

    // Unedited text, a placeholder included, overwrites nothing.
    if (! keys || text == editor.getProperties()[shownKey].toString())
        return;

    auto userData = shared.getUserData();
    userData.setProperty (keys->stored, text, nullptr);
    userData.setProperty (keys->sent, text, nullptr);
    editor.getProperties().set (shownKey, text);
    shared.saveUserData();

    juce::ValueTree fields ("userInfo");
    fields.setProperty (keys->sent, text, nullptr);
    client.setUserInfo (fields);
}

//==================================================================================================
// The picture

UserImageBox::UserImageBox() : sharedData (getSharedData()), profileFile (getProfileImageFile())
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    adaptor.addChangeListener (this);
    setUserId (sharedData->getUserId());
}

UserImageBox::~UserImageBox()
{
    adaptor.removeChangeListener (this);
}

void UserImageBox::setUserId (int id)
{
    if (id == userId)
        return;

    userId = id;
    image.clear (image.getBounds(), juce::Colour (0xff555555));
    adaptor.getUserInfo (id, false);
    repaint();
}

void UserImageBox::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &adaptor)
    {
        repaint();
        return;
    }

    auto replies = adaptor.copyResponses();

    for (int i = replies.size(); --i >= 0;)
    {
        const auto& reply = replies.getReference (i);

        if (isUserInfoReply (reply))
        {
            // Only the picture of the user this box shows.
            if (askedUserId (reply) != userId)
                continue;

            const auto link = reply.tree[profileImageKey].toString();

            if (link.startsWithIgnoreCase ("http"))
            {
                const auto local = getLocalFileForURL (juce::URL (link), false);

                if (local.isNotEmpty() && juce::File (local).existsAsFile())
                    if (auto loaded = juce::ImageFileFormat::loadFrom (juce::File (local)); loaded.isValid())
                        image = loaded;

                adaptor.downloadMedia (juce::URL (link));
            }
        }
        else if (isDownloadReply (reply))
        {
            const juce::File file (reply.text);

            if (imageFileExtensions.contains (file.getFileExtension().toLowerCase()))
                if (auto loaded = juce::ImageFileFormat::loadFrom (file); loaded.isValid())
                    image = loaded;

            adaptor.removeResponse (reply);
        }
    }

    repaint();
}

void UserImageBox::showFile (const juce::File& file)
{
    if (auto loaded = juce::ImageFileFormat::loadFrom (file); loaded.isValid())
        image = loaded;

    repaint();
}

bool UserImageBox::takePicture (const juce::File& file)
{
    auto* format = juce::ImageFileFormat::findImageFormatForFileExtension (file);

    if (format == nullptr)
        return false;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return false;

    const auto picture = format->decodeImage (in);

    if (! picture.isValid())
        return false;

    image = cropProfileImage (picture);

    juce::MemoryOutputStream bytes;
    juce::JPEGImageFormat jpeg;

    if (! jpeg.writeImageToStream (image, bytes) || ! writeFileAtomically (profileFile, bytes.getMemoryBlock()))
        return false;

    repaint();
    adaptor.uploadProfileImage (profileFile);
    return true;
}

void UserImageBox::mouseDown (const juce::MouseEvent&)
{
    // Only the logged-in user's own picture can be changed.
    if (readNumber (sharedData->getUserData(), userIdKey, 0) != userId || userId <= 0)
        return;

    // The panel's window stays on top of every other, so the chooser opens inside it rather than behind it.
    chooser = std::make_unique<juce::FileChooser> ("Set Profile Image", juce::File(), "*.jpg, *.jpeg, *.png", true,
                                                   false, getTopLevelComponent());
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::canSelectDirectories,
                          [safe = SafePointer<UserImageBox> (this)] (const juce::FileChooser& chosen)
                          {
                              if (safe != nullptr && chosen.getResult() != juce::File())
                                  safe->takePicture (chosen.getResult());
                          });
}

void UserImageBox::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.fillAll (juce::Colour (0xff555555));

    if (userId == -1)
    {
        themeIconDrawable (theme::IconId::user)
            .drawWithin (g, juce::Rectangle<float> (w / 2.0f, w / 2.0f).withCentre ({ w / 2.0f, h / 2.0f }),
                         juce::RectanglePlacement::centred, 1.0f);
    }
    else
    {
        g.drawImageWithin (image, 0, 0, getWidth(), getHeight(), juce::RectanglePlacement::centred);
    }

    // The picture's frame lights up under the mouse, and more while the picture itself has the focus.
    paintGradientFrame (g, *this, isMouseOver(), hasKeyboardFocus (false));
}

//==================================================================================================
// The card

UserInfoBox::UserInfoBox (int userId) : sharedData (getSharedData())
{
    adaptor.addChangeListener (this);
    imageBox.setUserId (userId);
    addAndMakeVisible (imageBox);

    for (auto* editor : { &nameEditor, &headlineEditor, &urlEditor })
    {
        editor->setTextToShowWhenEmpty ({}, findColour (StyleSheet::textColourId).withAlpha (0.5f));
        editor->addListener (this);
        editor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        editor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (editor);
    }

    setRepaintsOnMouseActivity (true);
    setAlwaysOnTop (true);
    toFront (false);
    adaptor.getUserInfo (userId, false);
    setVisible (true);
    updateEditable();
}

UserInfoBox::~UserInfoBox()
{
    adaptor.removeChangeListener (this);
}

void UserInfoBox::setInfo (juce::ValueTree record)
{
    info = record;
    auto text = [&record] (const juce::Identifier& key)
    { return record.hasProperty (key) ? record[key].toString() : juce::String ("-"); };

    showProfileText (nameEditor, text (record.hasProperty (labelNameKey) ? labelNameKey : nameKey));
    showProfileText (headlineEditor, text (headlineKey));
    showProfileText (urlEditor, text (urlKey));
    imageBox.setUserId (readNumber (record, idKey, -1));
    updateEditable();
}

void UserInfoBox::requestUserInfo (int userId)
{
    if (userId >= 0)
        adaptor.getUserInfo (userId, false);
}

void UserInfoBox::updateEditable()
{
    const int own = readNumber (info, userIdKey, -1);
    const bool isOwn = own != -1 && own == sharedData->getUserId();

    for (auto* editor : { &nameEditor, &headlineEditor, &urlEditor })
        editor->setEnabled (isOwn);

    auto holdsText = [] (const juce::TextEditor& editor)
    { return editor.getText().isNotEmpty() && editor.getText() != "-"; };
    headlineEditor.setVisible (isOwn || holdsText (headlineEditor));
    urlEditor.setVisible ((isOwn || holdsText (urlEditor)) && getHeight() < 90);
}

void UserInfoBox::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &adaptor)
    {
        auto replies = adaptor.copyResponses();

        for (int i = replies.size(); --i >= 0;)
            if (isUserInfoReply (replies.getReference (i)))
            {
                setInfo (replies.getReference (i).tree.createCopy());
                return;
            }
    }

    repaint();
}

void UserInfoBox::textEditorFocusLost (juce::TextEditor& editor)
{
    storeProfileField (*sharedData, adaptor, editor);
}

void UserInfoBox::paint (juce::Graphics& g)
{
    g.fillAll (findColour (StyleSheet::shade1ColourId));
}

void UserInfoBox::resized()
{
    const int h = getHeight();

    if (h >= 90)
    {
        imageBox.setBounds (4, 4, h - 8, h - 8);
        const int x = imageBox.getRight() + 4, width = getWidth() - imageBox.getRight() - 9, top = imageBox.getY();
        nameEditor.setBounds (x, top, width, 20);
        headlineEditor.setBounds (x, top + 25, width, 20);
        urlEditor.setBounds (x, top + 50, width, 20);
        urlEditor.setVisible (false);
    }
    else
    {
        imageBox.setBounds (0, 0, h, h);
        nameEditor.setBounds (h + 4, 4, getWidth() - h - 8, h - 8);
    }
}

//==================================================================================================
// The profile section

UserProfileLayout::UserProfileLayout() : sharedData (getSharedData()), userData (sharedData->getUserData())
{
    adaptor.addChangeListener (this);

    if (sharedData->isLoggedIn() && getProfileImageFile().existsAsFile())
        imageBox.showFile (getProfileImageFile());

    addAndMakeVisible (imageBox);
    imageBox.setUserId (sharedData->getUserId());

    const auto email = sharedData->getUserEmail();
    loginButton.setButtonText (email.isNotEmpty() && email != loggedOutEmail ? "Logout" : "Login");
    loginButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    loginButton.addListener (this);
    addAndMakeVisible (loginButton);

    const std::pair<juce::TextEditor*, const char*> editors[] { { &nameEditor, "Your Name" },
                                                                { &headlineEditor, "Your headline!" },
                                                                { &urlEditor, "Your Website!" } };

    for (const auto& [editor, placeholder] : editors)
    {
        editor->setTextToShowWhenEmpty (placeholder, findColour (StyleSheet::textColourId).withAlpha (0.5f));
        editor->addListener (this);
        addAndMakeVisible (editor);
    }

    showProfileText (nameEditor, userData[nameKey].toString());
    showProfileText (headlineEditor, userData[headlineKey].toString());
    showProfileText (urlEditor, userData[urlKey].toString());

    setRepaintsOnMouseActivity (true);
    toFront (false);
    userData.addListener (this);
    adaptor.getUserInfo (sharedData->getUserId(), false);
    refresh();
}

UserProfileLayout::~UserProfileLayout()
{
    userData.removeListener (this);
    adaptor.removeChangeListener (this);
    loginButton.removeListener (this);
}

void UserProfileLayout::refresh()
{
    if (sharedData->isLoggedIn())
    {
        nameEditor.setEnabled (true);

        if (! nameEditor.hasKeyboardFocus (true))
            showProfileText (nameEditor, sharedData->getUserName());

        imageBox.setUserId (sharedData->getUserId());
        loginButton.setButtonText ("Logout");
    }
    else
    {
        showProfileText (nameEditor, {});
        nameEditor.setEnabled (false);
        loginButton.setButtonText ("Login");
        imageBox.setUserId (-1);
    }

    resized();
    repaint();
}

void UserProfileLayout::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    refresh();
}

void UserProfileLayout::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &adaptor)
        return;

    auto replies = adaptor.copyResponses();

    for (int i = replies.size(); --i >= 0;)
    {
        const auto& reply = replies.getReference (i);

        if (! isUserInfoReply (reply))
            continue;

        adaptor.removeResponse (reply);

        // A record that arrives after a logout, or for another user, brings no account back.
        if (! sharedData->isLoggedIn() || askedUserId (reply) != sharedData->getUserId())
            continue;

        for (int p = 0; p < reply.tree.getNumProperties(); ++p)
            if (const auto key = reply.tree.getPropertyName (p); key != passwordKey)
                userData.setProperty (key, reply.tree[key], nullptr);

        showProfileText (nameEditor, userData[userNameKey].toString());
        showProfileText (headlineEditor, userData[userHeadlineKey].toString());
    }

    resized();
    repaint();
}

void UserProfileLayout::buttonClicked (juce::Button* button)
{
    if (button != &loginButton || ! sharedData->isLoggedIn())
        return;

    logOut (*sharedData);
    sendChangeMessage();
}

void UserProfileLayout::textEditorFocusLost (juce::TextEditor& editor)
{
    if (sharedData->isLoggedIn())
        storeProfileField (*sharedData, adaptor, editor);
}

void UserProfileLayout::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const auto picture = imageBox.getBounds();
    const int d = picture.getRight() + 10;
    const auto fill = findColour (StyleSheet::shade2ColourId).withRotatedHue (0.1f).withMultipliedBrightness (0.8f);
    g.setColour (fill);
    g.fillRect (d, picture.getY(), w - d - 10, 20);
    g.fillRect (w / 2, picture.getY(), w / 2 - 10, 20);
    g.setColour (findColour (StyleSheet::textColourId));
    g.drawText ("Username", d + 10, picture.getY(), 100, 20, juce::Justification::centredLeft, true);
}

void UserProfileLayout::resized()
{
    const int w = getWidth();

    if (getHeight() < 200)
    {
        setSize (w, 200);
        return;
    }

    if (! sharedData->isLoggedIn())
        return;

    imageBox.setBounds (10, 20, w / 4, w / 4);
    const int d = imageBox.getRight() + 10;
    nameEditor.setBounds (d + 100, imageBox.getY() + 2, w - d - 120, 16);
    loginButton.setBounds (2 * w / 3, imageBox.getBottom() - 20, w / 3 - 10, 20);
    headlineEditor.setBounds ({});
    urlEditor.setBounds ({});
}

} // namespace tarnwick
