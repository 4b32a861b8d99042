/*
 * Puts the shell into a resizable editor window and keeps the two sizes in step. The constructor
 * restores the stored colour and width, and the destructor writes the present ones back. In
 * between, resized picks the shell's scale or its mini view from the window's width and may set
 * the editor's own size; a change in the shell's bounds leads back to it through
 * childBoundsChanged. A timer watches the window's place on the screen, because the light painted
 * over the children depends on it.
 */
#include "ui/editor/shell/AP_Editor.h"
#include "ui/style/PanelPainters.h"

#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{

namespace
{
constexpr int timerMs = 66;
constexpr int frameWidth = 12; // the editor's width beyond the scaled shell's base width
constexpr float maxScale = 2.5f;
constexpr float tallestShare = 0.95f;
const juce::Colour debugGreen { 0xff008000 };

juce::Component* orGenericEditor (juce::Component* content, InternalPlugin& plugin)
{
    if (content != nullptr)
        return content;

    auto* generic = new juce::GenericAudioProcessorEditor (plugin);
    // The shell takes its base size from the content when it is built, so the generic editor needs
    // a usable size by now.
    generic->setSize (juce::jmax (400, generic->getWidth()), juce::jmax (300, generic->getHeight()));
    return generic;
}

// Gives 0 when there are no displays, and the caller then leaves the editor's height alone.
int tallestUserAreaHeight()
{
    int tallest = 0;

    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        tallest = juce::jmax (tallest, display.userArea.getHeight());

    return tallest;
}

bool isMiniViewContent (const juce::Component* content)
{
    return content != nullptr && (bool) content->getProperties().getWithDefault ("miniview", false);
}
} // namespace

// The plug-in must not be null: it is dereferenced before the body runs. The shell is built first
// and takes over the content or its generic replacement.
AP_Editor::AP_Editor (juce::Component* content, InternalPlugin* pluginToEdit)
    : juce::AudioProcessorEditor (*pluginToEdit),
      shell (orGenericEditor (content, *pluginToEdit), pluginToEdit),
      sharedData (getSharedData()),
      plugin (pluginToEdit)
{
    addAndMakeVisible (shell);

    auto settings = sharedData->getPluginSettings (plugin->getName());

    // The base colour goes to the default style sheet, not to this editor alone, so a plug-in that
    // is not top level leaves it as it is.
    if (plugin->isTopLevel())
    {
        if (settings.isValid())
        {
            const auto seed =
                settings.getProperty (seedColourKey, findColour (StyleSheet::baseColourId).toString()).toString();

            if (seed.isNotEmpty())
                if (auto* sheet = findDefaultStyleSheet())
                {
                    sheet->setBaseColour (juce::Colour::fromString (seed));
                    // Sent from the top so that the components outside this editor pick up the new
                    // colour too.
                    getTopLevelComponent()->sendLookAndFeelChange();
                }
        }

        // Added hidden; resized shows it when the debug controls are switched on.
        addChildComponent (d2dButton);
        d2dButton.setColour (juce::TextButton::buttonOnColourId, debugGreen);
        d2dButton.setColour (StyleSheet::shade2ColourId, debugGreen);
        d2dButton.setClickingTogglesState (true);
    }

    // A shell of 800 by 400 may grow to 2000 by 1000. A mini view content may shrink to 200 by
    // 100, others not below the shell's own size.
    const bool mini = isMiniViewContent (shell.getContent());
    const float w = (float) shell.getWidth(), h = (float) shell.getHeight();
    const double ratio = (double) w / (double) h;

    if (mini)
        setResizeLimits ((int) (w / 4.0f), (int) (h / 4.0f), (int) (w * maxScale), (int) (h * maxScale));
    else
        setResizeLimits ((int) w, (int) h, (int) (w * maxScale), (int) (h * maxScale));

    setResizable (true, true);
    getConstrainer()->setFixedAspectRatio (ratio);

    // The stored width alone is used; the height follows from the shell's present ratio.
    const int width =
        settings.isValid() ? (int) settings.getProperty (widthKey, shell.getBaseWidth()) : (int) shell.getBaseWidth();

    if (width > 0)
    {
        setSize (width, (int) (width / ratio));

        // A window higher than the tallest display is brought down to 95 % of that height: with
        // 1000 pixels available and a ratio of 2 it becomes 1900 by 950.
        if (const int tallest = tallestUserAreaHeight(); tallest > 0 && tallest < getHeight())
            setSize ((int) (ratio * tallestShare * tallest), (int) (tallestShare * tallest));

        shell.resized();
    }

    // Presses anywhere in the editor reach mouseDown and mouseUp, for "Live" mode.
    removeMouseListener (this);
    addMouseListener (this, true);
    startTimer (timerMs);
}

AP_Editor::~AP_Editor()
{
    stopTimer();
    auto settings = sharedData->getPluginSettings (plugin->getName());

    if (settings.isValid())
    {
        auto& defaultLook = juce::LookAndFeel::getDefaultLookAndFeel();
        // Stored for every plug-in with valid settings, although the constructor applies it for
        // top level ones only.
        settings.setProperty (seedColourKey, defaultLook.findColour (StyleSheet::baseColourId).toString(), nullptr);

        if (auto* sheet = findDefaultStyleSheet())
        {
            settings.setProperty (contrastKey, (double) sheet->getContrast(), nullptr);
            settings.setProperty (saturationKey, (double) sheet->getSaturation(), nullptr);
        }

        settings.setProperty (widthKey, getWidth(), nullptr);
        settings.setProperty (heightKey, getHeight(), nullptr);
    }
}

void AP_Editor::resized()
{
    // Opening a bar changes the shell's shape, so the ratio set by the constructor has to be
    // renewed.
    if (shell.getHeight() > 0)
        getConstrainer()->setFixedAspectRatio ((double) shell.getWidth() / (double) shell.getHeight());

    // With a base width of 800 a window of 812 gives a scale of 1, and one of 1612 gives 2.
    const float scale = (float) (getWidth() - frameWidth) / shell.getBaseWidth();

    if (scale >= 1.0f)
    {
        shell.setMiniView (false);
        shell.setTransform (juce::AffineTransform::scale (scale));
        shell.resized();
        const int targetHeight = (int) ((float) (shell.getY() + shell.getHeight()) * scale + 4.0f);

        // Setting the height calls this method again with the same width and so the same scale;
        // the comparison ends the loop.
        if (getHeight() != targetHeight)
            setSize (getWidth(), targetHeight);
    }
    else if (isMiniViewContent (shell.getContent()))
    {
        // The flag has to be set before the layout, which reads it. No scaling here, since the
        // content is laid out at the editor's real size.
        shell.setMiniView (true);
        shell.setTransform ({});
        shell.resized();
    }
    else
    {
        shell.setMiniView (false);
        shell.setTransform ({});
        shell.resized();
        // Too narrow for the shell, so the editor takes the shell's size. For a content 800 wide
        // that is 808, a scale of 796 / 800, which comes back to this branch with nothing left to
        // change.
        setSize (shell.getWidth(), shell.getHeight());
    }

    if (sharedData->showDebugControl && plugin->isTopLevel())
    {
        d2dButton.setVisible (true);
        d2dButton.setBounds (15, 40, 60, 30);
        d2dButton.toFront (false);
    }
}

void AP_Editor::childBoundsChanged (juce::Component* child)
{
    if (child == &shell)
        resized();
}

void AP_Editor::timerCallback()
{
    if (auto* top = getTopLevelComponent())
    {
        const auto position = top->getScreenPosition();

        if (position != lastScreenPosition)
        {
            lastScreenPosition = position;
            // The light in paintOverChildren is placed relative to the monitor, so moving the
            // window has to redraw it.
            repaint();
        }
    }
}

bool AP_Editor::isLive() const
{
    return juce::exactlyEqual (plugin->liveParam.getPlainValue(), 1.0f);
}

void AP_Editor::mouseDown (const juce::MouseEvent&)
{
    if (! isLive())
        return;

    // The gesture is opened before the value changes, so that the change falls inside it; mouseUp
    // closes it.
    plugin->enabledParam.beginGesture();
    plugin->enabledParam.setValue (1.0f);
}

void AP_Editor::mouseUp (const juce::MouseEvent&)
{
    if (! isLive())
        return;

    plugin->enabledParam.endGesture();
    plugin->enabledParam.setValue (0.0f);
}

float AP_Editor::getLightOuterAlpha (int width)
{
    if (width >= 800)
        return 0.2f;

    if (width < 500)
        return 0.0f;

    return (float) (width - 500) * 0.5f / 300.0f;
}

void AP_Editor::paintOverChildren (juce::Graphics& g)
{
    const auto b = getBounds();
    const juce::Point<float> c ((float) (b.getX() + b.getWidth() / 2), (float) (b.getY() + b.getHeight() / 2));
    const auto m = getParentMonitorArea().getCentre().toFloat();
    const auto s = getScreenBounds().getCentre().toFloat();
    // The light moves against the window: an editor centred 200 pixels left of the monitor's
    // centre has it 100 pixels right of its own.
    const auto light = c + (m - s) * 0.5f;
    // Sets the radius of the round gradient to the length of c, 500 for an editor of 800 by 600 at
    // the origin.
    const auto second = light + c;

    const auto background = findColour (StyleSheet::backgroundColourId);
    const auto outer =
        background.withAlpha (getLightOuterAlpha (getWidth())).withMultipliedBrightness (0.75f).withRotatedHue (0.05f);

    juce::ColourGradient gradient (juce::Colours::white.withAlpha (0.05f), light, outer, second, true);
    // The white has faded out at 0.35 of the radius; from 0.38 on the tinted background colour
    // rises towards the edge.
    gradient.addColour (0.35, juce::Colours::white.withAlpha (0.0f));
    gradient.addColour (0.38, background.withAlpha (0.0f).withRotatedHue (0.05f));
    fillWithCachedGradient (g, getWidth(), getHeight(), gradient);
}

//==================================================================================================
// What the core calls

juce::AudioProcessorEditor* createPluginEditor (InternalPlugin& processor, juce::Component* content)
{
    return new AP_Editor (content, &processor);
}

} // namespace tarnwick
