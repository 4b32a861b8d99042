#pragma once

#include "core/service/API_Adaptor.h"
#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

class MySharedData;

/** The file that keeps the logged-in user's own picture. */
juce::File getProfileImageFile();

/** Ends the account's session: the user data is emptied and saved at once, so a killed host does not come
    back logged in, and the user's picture goes with it, so the next account is never shown it. */
void logOut (MySharedData& shared);

/** The centred square of a picture, at 80 x 80: what a chosen profile picture becomes. */
juce::Image cropProfileImage (const juce::Image& picture);

/** A user's profile picture, downloaded from the profile record's "profile_image". The logged-in user's
    own picture opens a file chooser; the chosen picture is cropped, kept as a JPEG and uploaded.
    Message thread. */
class UserImageBox final : public juce::Component, public juce::ChangeListener, public juce::ValueTree::Listener
{
public:
    UserImageBox();
    ~UserImageBox() override;

    void setUserId (int id);
    int getUserId() const noexcept { return userId; }
    const juce::Image& getImage() const noexcept { return image; }

    /** Shows a picture file as it is. */
    void showFile (const juce::File& file);

    /** Crops, stores and uploads a chosen picture; false when no image format reads the file. */
    bool takePicture (const juce::File& file);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    std::shared_ptr<MySharedData> sharedData;
    API_Adaptor adaptor;
    juce::Image image { juce::Image::ARGB, 200, 200, true };
    juce::File profileFile;
    int userId = -1;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserImageBox)
};

/** Shows a profile value in an editor and remembers it as the unedited text. */
void showProfileText (juce::TextEditor& editor, const juce::String& text);

/** Writes an edited profile field into the user data, under the key it is shown from and the key it is
    sent as, and to the service. Nothing happens when the text is what the editor was given. */
void storeProfileField (MySharedData& shared, API_Adaptor& client, juce::TextEditor& editor);

/** A compact card of any user: picture, name, headline and web site; editable only for the logged-in
    user. Message thread. */
class UserInfoBox final : public ColorShiftingComponent, public juce::TextEditor::Listener, public juce::ChangeListener
{
public:
    explicit UserInfoBox (int userId);
    ~UserInfoBox() override;

    void setInfo (juce::ValueTree record);
    void requestUserInfo (int userId);
    void updateEditable();

    UserImageBox& getImageBox() noexcept { return imageBox; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    juce::TextEditor nameEditor { "userName" }, headlineEditor { "userHeadline" }, urlEditor { "userURL" };

private:
    API_Adaptor adaptor;
    std::shared_ptr<MySharedData> sharedData;
    juce::ValueTree info;
    UserImageBox imageBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserInfoBox)
};

/** The "MY ACCOUNT" section: the logged-in user's picture and name and a Logout button. It follows the
    shared user data, and sends a change message after logging out. Message thread. */
class UserProfileLayout final : public ColorShiftingComponent,
                                public juce::TextEditor::Listener,
                                public juce::Button::Listener,
                                public juce::ChangeListener,
                                public juce::ValueTree::Listener,
                                public juce::ChangeBroadcaster,
                                public juce::DeletedAtShutdown
{
public:
    UserProfileLayout();
    ~UserProfileLayout() override;

    void refresh();
    UserImageBox& getImageBox() noexcept { return imageBox; }
    API_Adaptor& getWebClient() noexcept { return adaptor; }

    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton loginButton { "Login" };
    juce::TextEditor nameEditor { "userName" }, headlineEditor { "userHeadline" }, urlEditor { "userURL" };

private:
    API_Adaptor adaptor;
    std::shared_ptr<MySharedData> sharedData;
    UserImageBox imageBox;
    juce::ValueTree userData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserProfileLayout)
};

} // namespace tarnwick
