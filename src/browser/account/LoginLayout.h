#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarnwick
{

class MySharedData;

/** One field of the sign-in form. While the user has typed nothing it shows its hint, which counts as no
    input; a password field draws every typed character as "*", whatever the text. */
class FormField final : public juce::Label
{
public:
    FormField (const juce::String& fieldName, const juce::String& hintText, bool isPassword);

    /** What the user typed; empty while the hint shows. */
    juce::String getValue() const;
    void setValue (const juce::String& value);
    bool isShowingHint() const noexcept { return showingHint; }

    /** What the field draws: the hint, plain text, or one "*" for each typed character of a password. */
    juce::String getShownText() const;

    /** Shows another hint (the user field's differs between the two modes) and, when empty, puts it in. */
    void setHint (const juce::String& newHint);
    const juce::String& getHint() const noexcept { return hint; }
    void clear();

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void textWasEdited() override;
    void editorShown (juce::TextEditor*) override;
    void editorAboutToBeHidden (juce::TextEditor*) override;

    /** Called whenever the field starts or stops showing its hint, so that the form can restyle it. */
    std::function<void()> onHintShownChanged;

private:
    void setShowingHint (bool);

    juce::String hint;
    bool password = false;
    bool showingHint = true;
};

/** The login and sign-up form of the account panel. Login sends the typed name or e-mail and password;
    sign-up checks the typed fields first and registers a new customer. After either succeeds the profile
    record is fetched into the shared user data and a change message is sent. A typed password goes to the
    service only: it is never stored, and the fields are emptied once the user is in.

    Message thread; the requests are synchronous.
*/
class LoginLayout final : public juce::Component, public juce::ChangeBroadcaster, public juce::Button::Listener
{
public:
    LoginLayout();
    ~LoginLayout() override;

    void updateMode();
    void updateHintStyle();
    void showNotice (const juce::String& text);

    juce::String getNoticeText() const;

    void buttonClicked (juce::Button*) override;
    void visibilityChanged() override;
    void resized() override;

    FormField emailField { {}, "email", false };
    FormField userField { {}, "username or email", false };
    FormField passwordField { "password", "password", true };
    FormField confirmField { "password2", "password (confirm)", true };
    juce::TextButton signUpTab { "Sign Up" }, loginTab { "Login" }, submitButton { "Login" };

private:
    void submit();
    bool acceptReply (const juce::ValueTree& reply);
    void fetchProfile();

    std::shared_ptr<MySharedData> sharedData;
    std::unique_ptr<juce::Label> notice;
    juce::ComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoginLayout)
};

} // namespace tarnwick
