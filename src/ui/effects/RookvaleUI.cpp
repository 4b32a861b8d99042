/*
 * Builds the impulse-response reverb's editor and keeps it in step with its processor. The two
 * toggle buttons hold the view state: a click only calls resized(), which reads them and decides
 * what is visible. A chosen file goes through chooseFile() to its handler, and only a response the
 * processor accepts renames the preset, which administrators also save and upload. A change
 * message from the processor runs refreshPicture(). Feedback is found by polling the processor's
 * flag on a timer, and the alert tells the editor through onShown.
 */
#include "ui/effects/RookvaleUI.h"

#include "core/parameters/MidiParam.h"
#include "core/platform/Folders.h"
#include "core/platform/SafePath.h"
#include "core/service/API_Adaptor.h"
#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"
#include "effects/time/RookvaleProcessor.h"
#include "ui/graphs/SharedViews.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{

juce::Component* RookvaleProcessor::createUI()
{
    return new RookvaleUI (this);
}

namespace
{
enum RookvaleIcon : int
{
    loadIcon = 60,
    browserIcon = 67,
    imageIcon = 69,
    controlsIcon = 74
};

const juce::StringArray impulseExtensions { "wav", "aif", "mp3", "aiff" };
const juce::StringArray pictureExtensions { "png", "jpg", "jpeg" };

// The extension comes with its dot, so each word is looked for inside it: ".WAV" contains "wav"
// when case is ignored. A file with no extension matches nothing.
bool extensionContainsAny (const juce::File& file, const juce::StringArray& words)
{
    const auto extension = file.getFileExtension();

    for (const auto& word : words)
        if (extension.containsIgnoreCase (word))
            return true;

    return false;
}

/** The first value of a property anywhere in a reply, nearest the top first. */
juce::var findInReply (const juce::ValueTree& tree, const juce::Identifier& name)
{
    if (tree.hasProperty (name))
        return tree[name];

    for (const auto& child : tree)
        if (auto found = findInReply (child, name); ! found.isVoid())
            return found;

    return {};
}

void setIcon (juce::DrawableButton& button, juce::Component& owner, int iconNumber)
{
    std::unique_ptr<juce::Drawable> icon;

    if (auto* style = dynamic_cast<StyleSheet*> (&owner.getLookAndFeel()))
        icon = style->getIcon ((theme::IconId) iconNumber).createCopy();
    else
        icon = makeOutlinedIcon (iconNumber, owner.findColour (theme::textColourId), 1.0f);

    // The button copies the drawables it is given, so icon may be freed on return. The fifth
    // argument is the toggled-on picture; it is the same one, so a toggle keeps its icon in both
    // states.
    button.setImages (icon.get(), nullptr, nullptr, nullptr, icon.get());
    button.setEdgeIndent (3);
}
} // namespace

//==================================================================================================
// The knob panel

RookvaleUI::ParamPanel::ParamPanel (RookvaleProcessor* p) : knobs (*this, *p)
{
    // The bars too are dragged from where they stand, so a press never makes the reverb jump.
    knobs.forceRotary (0, knobs.size() - 1);
}

// Stacks three bars over a column of squares. With eight knobs and a height of 423, b is 415 / 6 =
// 69.2, so the bars are 65 high at 0, 69 and 138. The third ends at 203, d is 207 and e is 52,
// which puts four squares at 207, 259, 311 and 363, ending at 415.
void RookvaleUI::ParamPanel::resized()
{
    const int w = getWidth(), h = getHeight(), n = knobs.size();

    if (n < 3)
        return;

    const float b = (float) (h - 8) / (float) juce::jmax (1, n - 2);
    const int barHeight = (int) (b - 4.0f);

    for (int i = 0; i < 3; ++i)
        knobs.place (i, { 4, (int) (b * (float) i), w - 8, barHeight });

    // Read back from the placed bar, so the bars must be placed before the squares are measured.
    const int d = knobs[2]->getBottom() + 4;
    const float e = (float) (h - d - 8) * 0.25f;

    // The last knob, the output, is the meter's fader.
    for (int i = 3; i < n - 1; ++i)
        knobs.place (
            i, { (int) ((float) w / 2.0f - e / 2.0f), (int) ((float) d + (float) (i - 3) * e), (int) e, (int) e });
}

void RookvaleUI::ParamPanel::paint (juce::Graphics& g)
{
    updateShiftedColours();
    paintPanel (g, findColour (theme::backgroundColourId).withAlpha (0.9f));
}

void RookvaleUI::ParamPanel::paintPanel (juce::Graphics& g, juce::Colour colour)
{
    // The hue shift depends on the panel's position in its parent, so the colours drift slightly
    // with x; at x = 150 the first colour turns by 0.01 of the colour circle.
    const float x = (float) getX(), w = (float) getWidth(), h = (float) getHeight();
    const auto area = juce::Rectangle<float> (w, h);

    g.setColour (colour);
    g.fillRoundedRectangle (area.reduced (1.0f), 4.0f);

    const auto c1 = colour.withMultipliedBrightness (1.35f).withRotatedHue (x / 15000.0f);
    const auto c2 = colour.withMultipliedBrightness (0.75f).withRotatedHue ((x + w) / 15000.0f);
    g.setGradientFill ({ c1, 0.2f * w, 0.2f * h, c2, 0.9f * w, 0.9f * h, true });

    for (float by : { 1.5f, 0.75f })
    {
        const auto rim =
            juce::Rectangle<float> (by, by, juce::jmax (0.0f, w - 2.0f * by), juce::jmax (0.0f, h - 2.0f * by));
        g.drawRoundedRectangle (rim, 4.0f, 1.5f);
    }
}

//==================================================================================================
// The feedback alert

RookvaleUI::FeedbackAlert::FeedbackAlert (RookvaleProcessor* p) : processor (p)
{
    // Polls about three times a second, whether or not the alert is visible, so whoever sets the
    // flag need not call into the UI.
    startTimer (333);
}

RookvaleUI::FeedbackAlert::~FeedbackAlert()
{
    stopTimer();
}

void RookvaleUI::FeedbackAlert::timerCallback()
{
    const bool detected = processor->feedbackDetected.load();

    // Acts only when the flag and the visibility differ, so onShown runs once for each change and
    // not on every tick.
    if (detected != isVisible())
        show (detected);
}

void RookvaleUI::FeedbackAlert::show (bool shouldShow)
{
    setVisible (shouldShow);

    if (shouldShow)
        repaint();

    if (onShown)
        onShown (shouldShow);
}

void RookvaleUI::FeedbackAlert::paint (juce::Graphics& g)
{
    g.fillAll (findColour (theme::backgroundColourId).withAlpha (0.7f));
    g.setColour (juce::Colours::darkorange);
    g.setFont (juce::FontOptions (22.0f));
    g.drawText ("-= Feedback Detected =-", getLocalBounds(), juce::Justification::centred, false);
}

void RookvaleUI::FeedbackAlert::mouseDown (const juce::MouseEvent&)
{
    // The flag is cleared before hiding; left set, the next tick would bring the alert back. If
    // the processor sets it again, the alert returns within about a third of a second.
    processor->feedbackDetected = false;
    show (false);
}

//==================================================================================================
// The editor

RookvaleUI::RookvaleUI (RookvaleProcessor* p)
    : processor (p), sharedData (getSharedData()), meter (&p->outputNode, "Volume"), feedbackAlert (p), panel (p)
{
    // These two views exist only for an administrator and are decided once, here; resized()
    // therefore tests them for null.
    if (sharedData->isAdminUser())
    {
        compressorCurve.reset (p->compressor.createDynamicsCurveGraph());
        equaliserEditor.reset (p->equaliser.createUI());
        addIfPresent (*this, compressorCurve.get());
        addIfPresent (*this, equaliserEditor.get());
    }

    addAndMakeVisible (meter);
    meter.setParameter (&p->out, false);

    if (auto* fader = meter.getFader())
        fader->setDisplayName ("V");

    meter.setSliderVisible (true);

    panel.setAlpha (0.85f);
    addAndMakeVisible (panel);
    addAndMakeVisible (picture);
    picture.setDownloadFolder (userDownloadsFolder().getFullPathName());
    picture.drawHighlight = true;

    browser.reset (createPresetSearchPanel (*p, { "name", "user_name", "pack_name" }));

    if (browser != nullptr)
    {
        browser->setAlpha (0.9f);
        addAndMakeVisible (*browser);
    }

    setIcon (loadButton, *this, loadIcon);
    loadButton.setColour (juce::TextButton::buttonColourId, juce::Colours::black);
    loadButton.setTooltip ("Load IR\nLoad your own impulse responses!");
    loadButton.onClick = [this]
    { chooseFile ("*.wav;*.aif;*.aiff;*.mp3", true, [this] (const juce::File& f) { onImpulseResponsePicked (f); }); };

    setIcon (imageButton, *this, imageIcon);
    imageButton.setColour (juce::TextButton::buttonColourId, juce::Colours::green);
    imageButton.setTooltip ("Image\nAdd an image of the space");
    imageButton.onClick = [this]
    { chooseFile ("*.png;*.jpeg;*.jpg", false, [this] (const juce::File& f) { onImagePicked (f); }); };

    for (auto [button, icon, tip] : { std::tuple { &controlsButton, (int) controlsIcon, "Show Controls" },
                                      std::tuple { &browserButton, (int) browserIcon, "Show Browser" } })
    {
        setIcon (*button, *this, icon);
        button->setTooltip (tip);
        button->setClickingTogglesState (true);
        button->onClick = [this] { resized(); };
    }

    for (auto* button : { &loadButton, &imageButton, &controlsButton, &browserButton })
        addChildComponent (*button);

    controlsButton.setVisible (true);
    browserButton.setVisible (true);

    // While feedback is reported the meter shows, glowing, whatever the controls toggle says.
    meterGlow.setGlowProperties (3.0f, juce::Colours::orange);
    feedbackAlert.onShown = [this] (bool shown)
    {
        meter.setComponentEffect (shown ? &meterGlow : nullptr);
        // The same rule stands in resized(), so a new layout during an alert does not hide the
        // meter.
        meter.setVisible (shown || controlsButton.getToggleState());
        repaint();
    };

    addChildComponent (feedbackAlert);
    refreshPicture();
    // setSize() runs resized() at once, so the children must be in place by now. Listening starts
    // last, so a change message finds a complete editor.
    setSize (920, 460);
    processor->addChangeListener (this);
}

RookvaleUI::~RookvaleUI()
{
    // Without this the processor would keep a pointer to a deleted listener. The chooser's
    // callback captures this, so an open dialog goes too, before the members it uses.
    processor->removeChangeListener (this);
    chooser.reset();
}

void RookvaleUI::chooseFile (const juce::String& patterns, bool foldersToo,
                             std::function<void (const juce::File&)> then)
{
    // The chooser is a member because the dialog runs asynchronously and must outlive this call;
    // opening another replaces it. A cancelled dialog gives an empty File, which both handlers
    // turn away.
    chooser = std::make_unique<juce::FileChooser> ("Load Impulse Response", juce::File(), patterns, true);
    const int chooserFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                             | (foldersToo ? juce::FileBrowserComponent::canSelectDirectories : 0);
    chooser->launchAsync (chooserFlags, [then] (const juce::FileChooser& fc) { then (fc.getResult()); });
}

void RookvaleUI::onImpulseResponsePicked (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile() || ! extensionContainsAny (file, impulseExtensions))
        return;

    // A folder or a file that does not decode leaves the preset, its name and the service alone.
    if (! processor->setImpulseResponseFile (file))
        return;

    picture.setImageSource ({});
    processor->clearLoadedPreset();

    auto meta = processor->getMetaTree();
    // For "Stone Hall.wav" both name and preset_name become "Stone Hall". The id is removed
    // because it belongs to the earlier preset, and onImagePicked() sends a picture only when one
    // is present.
    const auto name = file.getFileNameWithoutExtension();
    meta.setProperty ("product_name", processor->getName(), nullptr);
    meta.setProperty ("product_version", getProductVersion(), nullptr);
    meta.setProperty ("name", name, nullptr);
    meta.setProperty ("preset_name", name, nullptr);
    meta.removeProperty ("id", nullptr);

    if (! sharedData->isAdminUser())
        return;

    // Saved first, because the upload needs the preset as a file and findPresetFile() looks for it
    // on disk by this same name.
    processor->saveUserPreset();

    if (const auto preset = findPresetFile (name); preset != juce::File())
        processor->getWebClient().uploadPreset (meta, preset, false);
}

juce::File RookvaleUI::findPresetFile (const juce::String& name) const
{
    const auto folder = userPresetsFolder().getChildFile (processor->getName());

    // Searches the subfolders too and takes an exact, case-sensitive match; with the same name in
    // two subfolders, the one the iterator meets first wins.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*.fx", juce::File::findFiles))
        if (entry.getFile().getFileNameWithoutExtension() == name)
            return entry.getFile();

    return {};
}

void RookvaleUI::onImagePicked (const juce::File& file)
{
    if (file == juce::File() || ! extensionContainsAny (file, pictureExtensions))
        return;

    picture.setImageFile (file); // the user's own choice, wherever it lies

    // The service gets the picture only when the preset has both an id property and an asset id
    // other than -1. Otherwise the picture is just shown here.
    if (const int id = processor->getAssetId(); processor->getMetaTree().hasProperty ("id") && id != -1)
        picture.getWebClient().setClipThumbnail (id, file, true);
}

void RookvaleUI::showPictureFile (const juce::File& file)
{
    picture.setImageFile (file);
}

// Tries its sources in order and stops at the first that applies: the downloaded copy, the
// service's link, then the media folder. Without an asset id it sets an empty source and tries
// none of them.
void RookvaleUI::refreshPicture()
{
    const int id = processor->getAssetId();

    if (id == -1)
    {
        picture.setImageSource ({});
        return;
    }

    auto& client = picture.getWebClient();
    client.requestClipInfo (id, true, false);
    const auto reply = client.findResponse (API_Adaptor::endpoint ("clip/get_audio_info/"));
    const auto link = findInReply (reply.tree, "thumb_link").toString();
    auto meta = processor->getMetaTree();

    if (link.isNotEmpty())
    {
        // The copy of a downloaded picture lies inside the downloads folder, or it is not used.
        const auto local = resolveInside (userDownloadsFolder(), juce::URL (link).getSubPath());

        if (local.has_value() && local->existsAsFile())
        {
            showPictureFile (*local);
            meta.setProperty ("thumb_fileName", local->getFileName(), nullptr);
        }
        else
        {
            picture.setImageSource (link);
        }

        return;
    }

    // A preset's own picture in the media folder, named after the preset: one plain file name.
    const auto name = meta.getProperty ("preset_name").toString().removeCharacters (" ");

    // For the preset "Stone Hall v1.2", name is "StoneHallv1.2"; the text after the last dot is
    // dropped like an extension, so the first file tried is "StoneHallv1.png". A name without a
    // dot is used whole.
    if (isPlainName (name))
    {
        const auto folder = userMediaFolder().getChildFile ("30").getChildFile ("Rookvale");

        for (const auto* extension : { ".png", ".jpeg", ".jpg", ".JPG" })
        {
            if (const auto candidate =
                    resolveInside (folder, name.upToLastOccurrenceOf (".", false, false) + extension);
                candidate && candidate->existsAsFile())
            {
                showPictureFile (*candidate);
                return;
            }
        }
    }

    picture.setImageSource ({});
}

void RookvaleUI::paint (juce::Graphics& g)
{
    g.setColour (findColour (theme::backgroundColourId).withAlpha (0.5f));
    g.fillRect (0, 0, 70, getHeight());

    if (processor->feedbackDetected.load() && meter.isVisible())
    {
        g.setColour (juce::Colours::orange);
        g.drawText ("Volume lowered", meter.getRight() + 4, meter.getBottom() - 20, 100, 20,
                    juce::Justification::centredLeft, false);
    }
}

void RookvaleUI::paintOverChildren (juce::Graphics& g)
{
    const auto path = processor->convolution.impulseResponsePath;

    // An empty path shows no message. A path that is not absolute counts as not loaded, and that
    // is tested first because juce::File expects an absolute path.
    if (path.isEmpty() || (juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile()))
        return;

    picture.setImageSource ({});
    const juce::Rectangle<int> box (getWidth() / 2 - 200, getHeight() / 2 - 20, 400, 40);
    g.setColour (findColour (theme::backgroundColourId).withAlpha (0.7f));
    g.fillRect (box);
    g.setColour (juce::Colours::darkorange);
    g.setFont (juce::FontOptions (22.0f));
    g.drawText ("-= Not Loaded =-", box, juce::Justification::centred, false);
}

// Applies the toggles and the debug switch as well as the sizes. At 920 by 460 the panel is 115 by
// 423 at (4, 33), the browser covers 644 to 920, and the meter stands at (123, 306), 25 by 149.
void RookvaleUI::resized()
{
    const int w = getWidth(), h = getHeight();
    picture.setBounds (0, 0, w, h);
    picture.toBack();
    picture.setOpaque (true);

    controlsButton.setBounds (4, 4, 25, 25);
    const bool controls = controlsButton.getToggleState();
    panel.setVisible (controls);
    meter.setVisible (controls || feedbackAlert.isVisible());
    panel.setBounds (4, 33, w / 8, h - 37);

    browserButton.setBounds (w - 24, 4, 20, 20);
    browserButton.setAlwaysOnTop (true);
    const bool browsing = browserButton.getToggleState();
    const juce::Rectangle<int> browserArea ((int) (0.7f * (float) w), 28, (int) (0.3f * (float) w), h - 32);
    setBoundsIfPresent (browser.get(), browserArea);

    if (browser != nullptr)
        browser->setVisible (browsing);

    loadButton.setBounds (browserArea.getX(), browserArea.getY() - 24, 20, 20);
    loadButton.setAlwaysOnTop (true);
    loadButton.setVisible (browsing);

    // Read only during a layout, so a changed debug setting shows at the next resized().
    const bool debugging = sharedData->isAdminUser() && sharedData->showDebugControl.load();
    imageButton.setBounds (w / 2 - 140, h - 34, 30, 30);
    imageButton.setVisible (debugging);

    if (debugging)
        imageButton.toFront (false);

    if (compressorCurve != nullptr)
    {
        compressorCurve->setBounds (100, h - 100, 100, 100);
        compressorCurve->setVisible (debugging);
    }

    if (equaliserEditor != nullptr)
    {
        equaliserEditor->setBounds (300, 50, 300, 300);
        equaliserEditor->setVisible (debugging);
    }

    feedbackAlert.setBounds (0, 0, w, h);
    // Placed from the panel's right edge, so the panel's bounds must be set first. The meter then
    // goes in front of the alert, which covers the whole editor, so its fader stays in reach
    // during feedback.
    meter.setBounds (panel.getRight() + 4, 2 * h / 3, 25, h / 3 - 4);
    meter.toFront (false);
}

} // namespace tarnwick
