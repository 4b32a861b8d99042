#include "HostWindow.h"

#include "KeyFocus.h"

#include <functional>

namespace tarnwick::host
{

namespace
{
constexpr int statusHeight = 28, keyboardHeight = 90, noEditorWidth = 720, noEditorHeight = 200;
constexpr int statusRefreshHz = 10;

/** Stands in for the editor of a plug-in that has none and no parameters to show either. */
class NoEditor final : public juce::Component
{
public:
    explicit NoEditor (const juce::String& pluginName) : name (pluginName) { setSize (noEditorWidth, noEditorHeight); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::darkslategrey);
        g.setColour (juce::Colours::white);
        g.setFont (juce::FontOptions (18.0f));
        g.drawFittedText (name + " has no editor. Play it on the keyboard below.", getLocalBounds().reduced (20),
                          juce::Justification::centred, 2);
    }

private:
    juce::String name;
};

/** The keyboard that the computer's keys play. It gives way while a window of the plug-in's has the keys: a
    key sent to the host's window then is none of the host's. */
class HostKeyboard final : public juce::MidiKeyboardComponent
{
public:
    HostKeyboard (juce::MidiKeyboardState& keyboardState, std::function<bool()> othersHaveTheKeys)
        : juce::MidiKeyboardComponent (keyboardState, horizontalKeyboard), givesWay (std::move (othersHaveTheKeys))
    {}

    bool keyStateChanged (bool isKeyDown) override
    {
        return ! givesWay() && juce::MidiKeyboardComponent::keyStateChanged (isKeyDown);
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        return ! givesWay() && juce::MidiKeyboardComponent::keyPressed (key);
    }

private:
    std::function<bool()> givesWay;
};
} // namespace

class HostWindow::Content final : public juce::Component, private juce::ComponentListener, private juce::Timer
{
public:
    Content (juce::AudioProcessor& processorToShow, LivePlayer& livePlayer)
        : processor (processorToShow),
          player (livePlayer),
          keyboard (livePlayer.getKeyboardState(), [this] { return othersHaveTheKeys(); })
    {
        editor.reset (processor.createEditorIfNeeded());

        if (editor == nullptr && ! processor.getParameters().isEmpty())
            editor = std::make_unique<juce::GenericAudioProcessorEditor> (processor);

        if (editor == nullptr)
            editor = std::make_unique<NoEditor> (processor.getName());

        // The stand-ins take the window's width. Sizes only flow from the editor to the window, never
        // back, so that a window manager's adjustments cannot shrink the editor.
        if (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor.get()) != nullptr)
            editor->setSize (std::max (editor->getWidth(), noEditorWidth), editor->getHeight());

        addAndMakeVisible (*editor);
        editor->addComponentListener (this);

        status.setFont (juce::FontOptions (14.0f));
        status.setColour (juce::Label::backgroundColourId, juce::Colours::black);
        status.setColour (juce::Label::textColourId, juce::Colours::lightgrey);
        addAndMakeVisible (status);

        keyboard.setAvailableRange (24, 108);
        keyboard.setOctaveForMiddleC (4);
        keyboard.setLowestVisibleKey (48);
        keyboard.setWantsKeyboardFocus (true);
        keyboard.setKeyPressBaseOctave (baseOctave);
        addAndMakeVisible (keyboard);

        fitToEditor();
        refreshStatus();
        startTimerHz (statusRefreshHz);
        addMouseListener (this, true);
    }

    ~Content() override
    {
        removeMouseListener (this);
        stopTimer();
        editor->removeComponentListener (this);
    }

    void focusKeyboard() { keyboard.grabKeyboardFocus(); }

    /** Whether a window of the plug-in's, such as a field of its editor, has the computer's keys. */
    bool othersHaveTheKeys() const { return keyFocus.windowOfOthersWithKeys (ownWindow()) != 0; }

    /** A click on the host's own part of the window, the keyboard or the status line, takes the keys back from
        the plug-in's editor, which JUCE's focus alone does not: to JUCE the keyboard never lost them. The
        editor's own windows send the host no clicks. */
    void mouseDown (const juce::MouseEvent&) override
    {
        if (othersHaveTheKeys())
            keyFocus.giveKeysTo (ownWindow());
    }

    /** The keyboard passes on the keys it does not play: Z and X move its keys an octave down or up. */
    bool keyPressed (const juce::KeyPress& key) override
    {
        const auto character = juce::CharacterFunctions::toLowerCase (key.getTextCharacter());

        if ((character != 'z' && character != 'x') || othersHaveTheKeys())
            return false;

        baseOctave = juce::jlimit (1, 8, baseOctave + (character == 'x' ? 1 : -1));
        keyboard.setKeyPressBaseOctave (baseOctave);
        return true;
    }

    void resized() override
    {
        auto area = getLocalBounds();
        keyboard.setBounds (area.removeFromBottom (keyboardHeight));
        status.setBounds (area.removeFromBottom (statusHeight));
        editor->setTopLeftPosition ((area.getWidth() - editor->getWidth()) / 2, area.getY());
    }

private:
    void fitToEditor()
    {
        setSize (std::max (editor->getWidth(), noEditorWidth), editor->getHeight() + statusHeight + keyboardHeight);
    }

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
            fitToEditor();
    }

    void timerCallback() override { refreshStatus(); }

    unsigned long ownWindow() const
    {
        auto* peer = getPeer();
        return peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
    }

    void refreshStatus()
    {
        const auto& playHead = player.getPlayHead();
        const auto quarters = playHead.getQuarterNotes();
        const auto bar = (int) std::floor (quarters / 4.0) + 1;
        const auto beat = (int) std::floor (std::fmod (quarters, 4.0)) + 1;

        status.setText (juce::String (playHead.getTempo(), 0) + " bpm 4/4, bar " + juce::String (bar) + " beat "
                            + juce::String (beat) + "  |  " + player.describeDevices()
                            + "  |  keys A to K play, Z and X shift octaves",
                        juce::dontSendNotification);
    }

    juce::AudioProcessor& processor;
    LivePlayer& player;
    std::unique_ptr<juce::Component> editor;
    juce::Label status;
    KeyFocus keyFocus;
    HostKeyboard keyboard;
    int baseOctave = 5;
};

HostWindow::HostWindow (juce::AudioProcessor& processor, LivePlayer& player)
    : DocumentWindow (processor.getName() + " - Tarnwick Host", juce::Colours::black, DocumentWindow::closeButton)
{
    content = std::make_unique<Content> (processor, player);
    setUsingNativeTitleBar (true);
    setContentNonOwned (content.get(), true);
    setResizable (false, false);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
    content->focusKeyboard();
}

HostWindow::~HostWindow()
{
    clearContentComponent();
}

void HostWindow::activeWindowStatusChanged()
{
    // The computer's keys play the keyboard until something else, such as a field of the editor, takes them.
    if (isActiveWindow() && content != nullptr && ! content->hasKeyboardFocus (true))
        content->focusKeyboard();
}

void HostWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

} // namespace tarnwick::host
