/*
 * Runs the sign-up and login form, from the text fields with their hints to the exchange with the
 * service. FormField tracks whether it shows its hint or real input, and the layout restyles the
 * fields when that changes. Submitting checks the input, sends it, merges an accepted reply into
 * the shared user data and then fetches the full profile, which is merged and saved. Change
 * messages tell listeners such as the surrounding panel that the login state may have changed.
 */
#include "browser/account/LoginLayout.h"

#include "browser/account/UserProfile.h"

#include "core/platform/MessageWindow.h"
#include "core/service/API_Adaptor.h"
#include "core/service/ServiceSettings.h"
#include "core/shared/MySharedData.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{
namespace
{
const juce::Identifier errorMessageKey { "error_message" }, idKey { "id" }, emailKey { "email" },
    userIdKey { "userId" }, nameKey { "name" };

constexpr int noticeFadeMs = 2500;

// A rough check that looks for the characters anywhere: "a.b@c" passes, while "a@b" fails for want
// of a dot.
bool isValidEmail (const juce::String& text)
{
    return text.isNotEmpty() && text.containsChar ('@') && text.containsChar ('.') && ! text.containsChar (' ');
}

// Applied at registration alone, since the login tab also takes an email address, whose "@" would
// fail here.
bool isValidUserName (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_");
}
} // namespace

//==================================================================================================
FormField::FormField (const juce::String& fieldName, const juce::String& hintText, bool isPassword)
    : juce::Label (fieldName, hintText), hint (hintText), password (isPassword)
{
    // A single click opens the editor, and losing the focus keeps what was typed.
    setEditable (true, false, false);
}

juce::String FormField::getValue() const
{
    // The hint is the label's actual text, so callers must read input through this method and not
    // through getText().
    return showingHint ? juce::String() : getText();
}

void FormField::setValue (const juce::String& value)
{
    // The flag goes first because the next line reads it to choose between hint and value. An
    // empty value therefore puts the hint back.
    setShowingHint (value.isEmpty());
    setText (showingHint ? hint : value, juce::dontSendNotification);
}

void FormField::setShowingHint (bool shown)
{
    // The new state is stored before the callback runs, so a callback that asks isShowingHint()
    // gets the new answer. Setting the same state again calls nothing.
    if (std::exchange (showingHint, shown) != shown && onHintShownChanged)
        onHintShownChanged();
}

void FormField::setHint (const juce::String& newHint)
{
    hint = newHint;

    // Typed input stays untouched, which lets the form change its hints when the user switches
    // tabs.
    if (showingHint)
        setText (hint, juce::dontSendNotification);
}

void FormField::clear()
{
    setValue ({});
}

void FormField::textWasEdited()
{
    if (getText().isEmpty())
        clear();
}

void FormField::editorShown (juce::TextEditor* shownEditor)
{
    if (password)
        shownEditor->setPasswordCharacter ((juce::juce_wchar) '*');

    // The editor opens with the label's text, which is the hint at this point; it is emptied so
    // that the hint does not become input.
    if (showingHint)
        shownEditor->setText ({}, false);
}

void FormField::editorAboutToBeHidden (juce::TextEditor* outgoingEditor)
{
    // Anything typed is input, even the hint's own word; an emptied field shows its hint again.
    const bool empty = outgoingEditor->getText().isEmpty();

    // The label takes over the editor's text after this call, so writing the hint into the editor
    // is what brings it back into the field.
    if (empty)
        outgoingEditor->setText (hint, false);

    setShowingHint (empty);
}

juce::String FormField::getShownText() const
{
    // A typed "abc" gives "***", while a password field's hint stays readable. Both painting and
    // the screen reader's value use this text.
    return password && ! showingHint ? juce::String::repeatedString ("*", getText().length()) : getText();
}

namespace
{
/** What a screen reader hears of a form field: its hint as the title and the shown text as the value, so a
    password reaches it masked, as the eye sees it. */
class FormFieldAccessibility final : public juce::AccessibilityHandler
{
public:
    // Pressing the field through a screen reader opens its editor, which is the way to type into
    // it.
    explicit FormFieldAccessibility (FormField& fieldToWrap)
        : juce::AccessibilityHandler (fieldToWrap, juce::AccessibilityRole::editableText,
                                      juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                              [&fieldToWrap]
                                                                              { fieldToWrap.showEditor(); }),
                                      { std::make_unique<ShownValue> (fieldToWrap) }),
          field (fieldToWrap)
    {}

    juce::String getTitle() const override { return field.getHint(); }
    juce::String getHelp() const override { return field.getTooltip(); }

    juce::AccessibleState getCurrentState() const override
    {
        // While the editor is open, it speaks for the field, masking a password itself.
        return field.isBeingEdited() ? juce::AccessibleState() : juce::AccessibilityHandler::getCurrentState();
    }

private:
    class ShownValue final : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit ShownValue (FormField& f) : field (f) {}

        // The value can be read but not set through this interface; changes go through the editor.
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return field.getShownText(); }
        void setValueAsString (const juce::String&) override {}

    private:
        FormField& field;
    };

    FormField& field;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> FormField::createAccessibilityHandler()
{
    return std::make_unique<FormFieldAccessibility> (*this);
}

void FormField::paint (juce::Graphics& g)
{
    // The label's own painting draws getText() as it is, so it serves only where there is no
    // password to mask.
    if (! password || showingHint)
    {
        juce::Label::paint (g);
        return;
    }

    // Every typed character is hidden, also a password that happens to read like the hint.
    g.fillAll (findColour (juce::Label::backgroundColourId));
    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (getFont());

    // An open editor draws its own masked text; drawing here as well would show the text twice.
    if (! isBeingEdited())
        g.drawFittedText (getShownText(), getLocalBounds().reduced (3), getJustificationType(), 1);

    g.setColour (findColour (juce::Label::outlineColourId));
    g.drawRect (getLocalBounds());
}

//==================================================================================================
LoginLayout::LoginLayout() : sharedData (getSharedData())
{
    // A stored address marks a returning user unless it is empty, the logged-out marker or the
    // bare word "email". Returning users start on the login tab, others on the sign-up tab.
    const auto stored = sharedData->getUserEmail();
    const bool returning = stored.isNotEmpty() && stored != loggedOutEmail && stored != "email";

    if (returning)
        emailField.setValue (stored);

    for (auto* field : { &emailField, &userField, &passwordField, &confirmField })
    {
        field->setColour (juce::TextEditor::textColourId, findColour (StyleSheet::textColourId));
        field->setColour (juce::Label::outlineColourId, findColour (StyleSheet::textColourId));
        // Set after the stored email was filled in, so that step triggers no restyling; the call
        // at the end of the constructor styles all four fields.
        field->onHintShownChanged = [this] { updateHintStyle(); };
        addAndMakeVisible (field);
    }

    for (auto* button : { &signUpTab, &loginTab, &submitButton })
    {
        button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff800080));
        button->addListener (this);
        addAndMakeVisible (button);
    }

    signUpTab.setToggleState (! returning, juce::dontSendNotification);
    loginTab.setToggleState (returning, juce::dontSendNotification);

    updateMode();
    updateHintStyle();
}

LoginLayout::~LoginLayout()
{
    for (auto* button : { &signUpTab, &loginTab, &submitButton })
        button->removeListener (this);
}

void LoginLayout::updateMode()
{
    const auto stored = sharedData->getUserEmail();
    const bool storedEmail = stored.isNotEmpty() && stored != loggedOutEmail;

    // The mode is read from the sign-up tab alone, so both tabs must be set before this method is
    // called.
    if (! sharedData->isLoggedIn() && ! signUpTab.getToggleState())
    {
        emailField.setVisible (false);
        confirmField.setVisible (false);
        userField.setHint ("username or email");

        // The stored address fills the field only in place of a hint, so a name already typed
        // survives a change of tab.
        if (storedEmail && userField.isShowingHint())
            userField.setValue (stored);

        submitButton.setButtonText ("Login");
    }
    else
    {
        emailField.setVisible (true);
        confirmField.setVisible (true);
        userField.setHint ("username");
        submitButton.setButtonText ("Register");
    }

    resized();
}

void LoginLayout::updateHintStyle()
{
    const auto text = findColour (StyleSheet::textColourId);

    for (auto* field : { &emailField, &userField, &passwordField, &confirmField })
    {
        const bool hinting = field->isShowingHint();
        field->setFont (juce::Font (juce::FontOptions (12.0f, hinting ? juce::Font::italic : juce::Font::plain)));
        field->setColour (juce::Label::textColourId, hinting ? text.withAlpha (0.5f) : text);
        field->setColour (StyleSheet::textColourId, hinting ? text.withAlpha (0.5f) : text);
    }
}

void LoginLayout::visibilityChanged()
{
    // The shared user data may have changed while the form was hidden, so the mode is worked out
    // afresh whenever it is shown or hidden.
    updateMode();
    updateHintStyle();
    resized();
}

void LoginLayout::resized()
{
    if (sharedData->isLoggedIn())
        return;

    const int w = getWidth();
    signUpTab.setBounds (0, 0, w / 2, 20);
    loginTab.setBounds (w / 2, 0, w / 2, 20);
    int i = 0;

    // The rows lie at y = 30, 60, 90 and 120. Hidden fields keep their place, so in login mode the
    // first and last rows are blank and the others do not move.
    for (auto* field : { &emailField, &userField, &passwordField, &confirmField })
        field->setBounds (0, 30 + 30 * i++, w, 20);

    submitButton.setVisible (true);
    submitButton.setBounds (0, 150, w, 20);
}

void LoginLayout::buttonClicked (juce::Button* button)
{
    if (button == &signUpTab || button == &loginTab)
    {
        // Both states are set explicitly, so exactly one tab is on, and clicking the active tab
        // leaves it on.
        signUpTab.setToggleState (button == &signUpTab, juce::dontSendNotification);
        loginTab.setToggleState (button == &loginTab, juce::dontSendNotification);
        updateMode();
        updateHintStyle();
    }
    else if (button == &submitButton)
    {
        submit();
    }
}

// Returns true once the reply has been taken as an account and merged into the shared data. An
// error message is looked for first, so a reply that carries one is refused even if it also holds
// an id or email.
bool LoginLayout::acceptReply (const juce::ValueTree& reply)
{
    if (reply.hasProperty (errorMessageKey))
    {
        showMessageWindow (reply[errorMessageKey].toString());
        return false;
    }

    // A failed request answers nothing: that is no account, and nothing is fetched for it.
    if (! reply.hasProperty (idKey) && ! reply.hasProperty (emailKey))
    {
        showMessageWindow ("Network Error");
        return false;
    }

    showMessageWindow ("Success!!");
    sharedData->mergeUserData (reply);
    // The message is delivered later through the message loop, not from within this call, so
    // listeners do not run in the middle of the login.
    sendChangeMessage();
    return true;
}

// The input is checked before a client is made, so a refused form sends nothing. The service calls
// return their reply directly, which means this method waits for the answer before it goes on.
void LoginLayout::submit()
{
    const auto user = userField.getValue();
    const auto secret = passwordField.getValue();

    if (signUpTab.getToggleState())
    {
        const auto email = emailField.getValue();

        if (! isValidEmail (email))
            return showNotice ("Invalid Email");

        if (! isValidUserName (user))
            return showNotice ("User Name Invalid");

        if (confirmField.getValue() != secret)
            return showNotice ("Passwords Don't Match");

        // Two empty passwords match each other and pass the comparison above, so they are caught
        // here, without a notice.
        if (secret.isEmpty())
            return;

        API_Adaptor client;

        if (! acceptReply (client.registerCustomer (email, user, secret)))
            return;
    }
    else
    {
        if (user.isEmpty())
            return showNotice ("User Name Invalid");

        if (secret.isEmpty())
            return;

        // Whoever was logged in goes first, and their picture with them.
        sharedData->clearUserData();
        // This happens before the service is asked, so after a failed login the previous user's
        // data and picture are gone as well.
        getProfileImageFile().deleteFile();
        API_Adaptor client;

        if (! acceptReply (client.login (user, secret)))
            return;
    }

    fetchProfile();
}

void LoginLayout::fetchProfile()
{
    API_Adaptor client;
    // The email comes from the shared data and not from the form, because the login tab hides the
    // email field and its user field may hold a user name.
    auto record = client.getUserInfoByEmail (sharedData->getUserEmail(), true);

    // The typed passwords have done their work.
    passwordField.clear();
    confirmField.clear();

    // A record without a user id is neither merged nor saved, though what acceptReply() merged
    // earlier remains in the shared data.
    if (! record.hasProperty (userIdKey))
    {
        showMessageWindow ("Network Error");
        updateHintStyle();
        return;
    }

    sharedData->mergeUserData (record);

    // An account without a name takes the one typed into the form. It goes into the shared data
    // and into the record, which is then sent back to the service.
    if (record[nameKey].toString().isEmpty())
    {
        sharedData->getUserData().setProperty (nameKey, userField.getValue(), nullptr);
        record.setProperty (nameKey, userField.getValue(), nullptr);
        client.setUserInfo (record);
    }

    // Saved last, so that the stored copy includes a name filled in just above.
    sharedData->saveUserData();
    updateMode();
    updateHintStyle();
    sendChangeMessage();
}

void LoginLayout::showNotice (const juce::String& text)
{
    // The running fade is stopped before its label is replaced; false leaves the label where it is
    // and does not jump to the end of the animation.
    if (notice != nullptr)
        animator.cancelAnimation (notice.get(), false);

    notice = std::make_unique<juce::Label> ("notice", text);
    notice->setJustificationType (juce::Justification::centred);
    notice->setColour (juce::Label::backgroundColourId, juce::Colour (0xff1c1f26));
    notice->setColour (juce::Label::textColourId, juce::Colours::white);
    // Clicks pass through the notice to whatever lies beneath it.
    notice->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*notice);
    // Under the submit button, whose label it would hide; as wide as the form, so the text is never cut.
    notice->setBounds (0, submitButton.getBottom() + 8, getWidth(), 40);

    // The notice shrinks to half its size about its centre while it fades: in a form 200 pixels
    // wide it goes from 200 by 40 to 100 by 20. A start speed of zero keeps it readable at first.
    const auto target = notice->getBounds().withSizeKeepingCentre (notice->getWidth() / 2, notice->getHeight() / 2);
    animator.animateComponent (notice.get(), target, 0.0f, noticeFadeMs, true, 0.0, 1.0);
}

juce::String LoginLayout::getNoticeText() const
{
    // The label is kept after its fade, so this still gives the last notice until another one
    // replaces it.
    return notice != nullptr ? notice->getText() : juce::String();
}

} // namespace tarnwick
