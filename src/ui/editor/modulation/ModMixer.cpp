/*
 * Builds a floating window of depth controls for one plug-in parameter and keeps a list of the
 * windows that exist. A window enters the list in its constructor and leaves it in its destructor,
 * so the list and the atomic count stay in step. Depths run from the parameter into the sliders
 * when the rows are built, and back when the user moves one. The rows are thrown away and rebuilt
 * when the plug-in reports a change of modulators. Closing hides the window at once and leaves the
 * deletion to a later message, while the sweep for a dying plug-in deletes directly.
 */
#include "ModMixer.h"

#include "core/parameters/MidiParam.h"
#include "core/processor/InternalPlugin.h"
#include "ui/style/StyleSheet.h"

#include <atomic>

namespace tarnwick
{

namespace
{
constexpr int rowPitch = 28;
constexpr int widthPerRow = 30;
constexpr int edge = 10;
constexpr int poppedHeight = 150;
constexpr int buttonHeight = 26;
constexpr int belowAnchorPx = 2;

std::atomic<int> numOpenMixers { 0 }; // read by any thread that destroys a processor

juce::Array<ModMixer*>& openMixers()
{
    static juce::Array<ModMixer*> mixers; // message thread, or a thread holding the message manager's lock
    return mixers;
}

bool mayTouchComponents()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && (mm->isThisTheMessageThread() || mm->currentThreadHasLockedMessageManager());
}
} // namespace

void closeModulationMixersFor (InternalPlugin& plugin)
{
    // The count is atomic so that this early way out works on whatever thread destroys the
    // plug-in; the list has no lock and must wait for the test below.
    if (numOpenMixers.load() == 0)
        return;

    if (! mayTouchComponents())
    {
        // The pop-ups hold their plug-ins weakly, so until the sweep runs they only find them gone.
        juce::MessageManager::callAsync (
            []
            {
                // Runs backwards because each deletion takes its entry out of this same list. It
                // looks for lost plug-ins and captures nothing, since the plug-in may be gone when
                // the message arrives.
                for (int i = openMixers().size(); --i >= 0;)
                    if (auto* mixer = openMixers()[i]; mixer != nullptr && ! mixer->hasPlugin())
                        delete mixer;
            });
        return;
    }

    for (int i = openMixers().size(); --i >= 0;)
        if (auto* mixer = openMixers()[i]; mixer != nullptr && mixer->isFor (plugin))
            delete mixer;
}

ModMixer::ModMixer (InternalPlugin* owner, int index) : plugin (owner), parameterIndex (index)
{
    openMixers().add (this);
    ++numOpenMixers;
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    if (owner != nullptr)
    {
        owner->addChangeListener (this);
        owner->modulatorsChanged.addChangeListener (this);
    }

    refreshUI();
}

ModMixer::~ModMixer()
{
    openMixers().removeFirstMatchingValue (this);
    --numOpenMixers;

    if (auto* owner = plugin.get())
    {
        owner->removeChangeListener (this);
        owner->modulatorsChanged.removeChangeListener (this);
    }
}

const juce::Array<ModMixer*>& ModMixer::getOpenMixers()
{
    return openMixers();
}

bool ModMixer::isFor (const InternalPlugin& other) const
{
    return plugin.get() == &other;
}

void ModMixer::popUpAt (juce::Point<int> screenPosition)
{
    setTopLeftPosition (screenPosition);
    setVisible (true);
    addToDesktop (juce::ComponentPeer::windowIsTemporary);
    toFront (true);

    // Temporary windows get no focus from the window manager: without it the pop-up would never learn that
    // the user has moved on.
    grabKeyboardFocus();
}

ModMixer* ModMixer::popUpBelow (InternalPlugin& owner, MidiParam& parameter, juce::Component& anchor)
{
    const int index = owner.getParams().indexOf (&parameter);

    if (index < 0)
        return nullptr;

    auto* mixer = new ModMixer (&owner, index);
    const auto area = anchor.getScreenBounds();
    // The constructor has already laid the rows out, so the width is known: three rows make it
    // 100, and an anchor centred on x = 400 puts the left edge at 350.
    mixer->popUpAt ({ area.getCentreX() - mixer->getWidth() / 2, area.getBottom() + belowAnchorPx });
    return mixer;
}

void ModMixer::close()
{
    if (closing)
        return;

    // Set before hiding, because giving up the window can take the focus away and bring
    // focusLost() back here.
    closing = true;
    setVisible (false);

    if (isOnDesktop())
        removeFromDesktop();

    // Deletion waits because the caller may be the click handler of a row's own button. The safe
    // pointer makes the message harmless if closeModulationMixersFor() deletes the window first.
    juce::Component::SafePointer<ModMixer> self (this);
    juce::MessageManager::callAsync ([self] { delete self.getComponent(); });
}

MidiParam* ModMixer::getParameter() const
{
    auto* owner = plugin.get();
    return owner != nullptr && juce::isPositiveAndBelow (parameterIndex, owner->getNumParams())
               ? owner->getParam (parameterIndex)
               : nullptr;
}

void ModMixer::refreshUI()
{
    mixerSliders.clear();
    mixerButtons.clear();

    auto* owner = plugin.get();

    if (owner == nullptr)
    {
        close();
        return;
    }

    // A busy plug-in leaves the window without rows. The next change message then finds 0 rows
    // against the real number of modulators and builds them.
    if (! owner->isBusy())
    {
        auto* parameter = getParameter();

        for (int i = 0; i < owner->getNumModulators(); ++i)
            if (auto modulator = owner->getModulator (i))
                addRow (i, modulator, parameter);
    }

    resized();
    repaint();
}

// The index is the modulator's place in the plug-in, not the row number: the two differ once
// refreshUI() has skipped a null entry.
void ModMixer::addRow (int index, AutoMod::Ptr modulator, MidiParam* parameter)
{
    auto* slider = mixerSliders.add (new ModSlider (modulator));
    addAndMakeVisible (slider);

    juce::WeakReference<MidiParam> target (parameter);

    if (parameter != nullptr && parameter->getValueObject() != nullptr)
        slider->setValue (parameter->getValueObject()->getModScalar (index) * 100.0f, juce::dontSendNotification);

    // Only the user's movement writes the depth, and always to the parameter that the row was built for.
    slider->onValueChange = [slider, target, index]
    {
        if (auto* p = target.get(); p != nullptr && p->getValueObject() != nullptr)
            p->getValueObject()->setModScalar (index, (float) slider->getValue() / 100.0f);
    };

    auto* button = mixerButtons.add (
        new juce::DrawableButton ("mod " + juce::String (index + 1), juce::DrawableButton::ImageFitted));
    const auto colour = modulator->colour.load();
    juce::DrawablePath icon;
    icon.setPath (modulator->getIcon());
    icon.setFill (colour);
    icon.setStrokeFill (colour.withAlpha (0.1f));
    icon.setStrokeThickness (1.0f);
    // The button makes its own copy, so the local icon may go out of scope.
    button->setImages (&icon);
    addAndMakeVisible (button);

    button->onClick = [this, target, index]
    {
        if (auto* owner = plugin.get())
            owner->showModulationEditor (target.get(), index);

        close();
    };
}

void ModMixer::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* owner = plugin.get();

    if (owner == nullptr)
    {
        close();
        return;
    }

    if (source == &owner->modulatorsChanged || mixerSliders.size() != owner->getNumModulators())
        refreshUI();
}

void ModMixer::mouseDown (const juce::MouseEvent& e)
{
    dragger.startDraggingComponent (this, e);
}

void ModMixer::mouseDrag (const juce::MouseEvent& e)
{
    dragger.dragComponent (this, e, nullptr);
}

void ModMixer::focusLost (FocusChangeType)
{
    // Children count too, so focus passing to a row's button does not close the window.
    if (! hasKeyboardFocus (true))
        close();
}

void ModMixer::resized()
{
    const int n = mixerSliders.size();
    const int neededWidth = widthPerRow * n + edge;

    // The window grows to fit but never shrinks. Three rows need 30 * 3 + 10 = 100 px; setSize()
    // re-enters this method with enough width, and that inner call places the rows.
    if (getWidth() < neededWidth)
    {
        setSize (neededWidth, poppedHeight); // lays the rows out again
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        // The third row starts at 10 + 28 * 2 = 66. At a height of 150 a slider spans y = 10 to
        // 116 and its button 120 to 146.
        const int x = edge + rowPitch * i;
        mixerSliders[i]->setBounds (x, edge, 21, getHeight() - 44);
        mixerButtons[i]->setBounds (x, mixerSliders[i]->getBottom() + 4, 21, buttonHeight);
    }
}

void ModMixer::paint (juce::Graphics& g)
{
    auto fill = findColour (StyleSheet::shade1ColourId);
    auto outline = findColour (StyleSheet::shade3ColourId);

    const auto brighten = [&] (float factor)
    {
        fill = fill.withMultipliedBrightness (factor);
        outline = outline.withMultipliedBrightness (factor);
    };

    if (isMouseOverOrDragging (true))
        brighten (1.3f);

    // The factors multiply: on the desktop with the mouse over it, the window is painted at 1.3 *
    // 1.5 = 1.95 times the brightness.
    if (isOnDesktop())
        brighten (1.5f);

    g.setColour (fill);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 4.0f, 1.0f);
}

} // namespace tarnwick
