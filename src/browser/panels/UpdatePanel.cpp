/*
 * Compares the service's product list with the versions on this machine and shows one row per
 * product. A reply reaches changeListenerCallback(), which copies it to currentVersions and has
 * refreshRows() set up the links and buttons; paint() draws the version columns from the same
 * tree. The child index ties it all together: row i of the tree, link i and button i belong to one
 * product. Until a list with rows arrives, the timer keeps asking. A click opens the product's
 * page and hides the panel.
 */
#include "browser/panels/UpdatePanel.h"

#include "core/platform/Folders.h"
#include "core/platform/LinkOpener.h"
#include "core/platform/SafePath.h"
#include "core/presets/PresetFiles.h"
#include "core/service/ServiceSettings.h"
#include "core/shared/MySharedData.h"
#include "dsp/StoredValue.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{
namespace
{
const juce::Identifier productKey { "product" }, versionKey { "version" }, downloadKey { "download" };
// Shared by refreshRows() and paint(), so that the buttons line up with the painted cells. Row i
// starts at 34 + 22 * i, which puts row 2 at 78, and a height of 20 leaves a gap of 2.
constexpr int timerMs = 66, rowTop = 34, rowStep = 22, rowHeight = 20;
constexpr double installerAgeDays = 3.0;

/** Versions agree when they agree to the hundredth that the panel shows. */
int hundredths (float version)
{
    return juce::roundToInt (version * 100.0f);
}

// A missing version, or text that does not start with a number, counts as 0.
float availableVersion (const juce::ValueTree& row)
{
    return row[versionKey].toString().getFloatValue();
}

/** A product link that opens its page through the program's one safe launcher. */
class ProductLink final : public juce::HyperlinkButton
{
public:
    using juce::HyperlinkButton::HyperlinkButton;

    void clicked() override { openLink (getURL()); }
};
} // namespace

// "Synth One 2" becomes "SynthOne2". The result serves as a child name in the user data and as the
// last part of the product page address, so a change to the rule affects both lookups.
juce::String getProductKey (const juce::String& productName)
{
    return productName.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
}

juce::File getInstallerFile (const juce::URL& download)
{
    // Escapes are undone and backslashes turned round before the name is cut out, so a hidden
    // separator counts as one: "files%2FSetup.exe" yields "Setup.exe". The query part of the
    // address is left out.
    const auto path = juce::URL::removeEscapeChars (download.getSubPath (false)).replaceCharacter ('\\', '/');
    const auto name = path.fromLastOccurrenceOf ("/", false, false);

    // The service names the file: it must be one plain name, directly in "Updates".
    if (! isPlainName (name))
        return {};

    const auto file = childNamed (userUpdatesFolder(), name);
    return file ? *file : juce::File();
}

// Age is taken from the modification time: a file changed two days ago stays, one changed four
// days ago goes. A delete that fails is ignored, and the file is tried again on the next call.
void removeOldInstallers()
{
    const auto limit = juce::Time::getCurrentTime() - juce::RelativeTime::days (installerAgeDays);

    for (const auto& entry :
         juce::RangedDirectoryIterator (userUpdatesFolder(), true, "*.pkg;*.exe", juce::File::findFiles))
        if (entry.getModificationTime() < limit)
            entry.getFile().deleteFile();
}

//==================================================================================================
UpdatePanel::UpdatePanel (juce::ValueTree installed) : installedVersions (installed)
{
    // Old installers go first, so refreshRows() judges only what is left. The listener is added
    // before the request, so that its answer cannot be missed.
    removeOldInstallers();
    adaptor.addChangeListener (this);
    adaptor.requestCurrentVersions();
    setSize (500, 550);
    startTimer (timerMs);
}

UpdatePanel::~UpdatePanel()
{
    stopTimer();
    adaptor.removeChangeListener (this);
}

// An entry in the user data is enough, even one without a version. Such a product reads as version
// 0 and is offered an update as soon as the available version is at least 0.01.
bool UpdatePanel::isInstalled (const juce::String& productName) const
{
    const auto key = getProductKey (productName);
    return key == getProductKey (getProductName()) || installedVersions.getChildWithName (key).isValid();
}

float UpdatePanel::getInstalledVersion (const juce::String& productName) const
{
    const auto key = getProductKey (productName);

    // The running product is installed whatever a login or logout did to the user data.
    if (key == getProductKey (getProductName()))
        return getProductVersion();

    // installedVersions is a handle to the tree the caller passed, not a copy, so later changes to
    // that tree are seen here. A product without an entry gives 0, which paint() shows as "0.00".
    const auto child = installedVersions.getChildWithName (key);
    return child.isValid() ? child[versionKey].toString().getFloatValue() : 0.0f;
}

// Asks again only while there are no rows and the adaptor's thread is idle, so a running request
// is left to finish and a failed or empty one is repeated. The repaint also drives the moving dots
// in paint().
void UpdatePanel::timerCallback()
{
    if (currentVersions.getNumChildren() == 0 && ! adaptor.isThreadRunning())
        adaptor.requestCurrentVersions();

    repaint();
}

void UpdatePanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &adaptor)
        return;

    adaptor.purgeStaleResponses();
    const auto reply = adaptor.getLastResponse();

    if (reply.url.isEmpty() || ! reply.tree.isValid())
        return;

    // A reply without rows does not replace the list already shown.
    if (reply.tree.getNumChildren() > 0)
    {
        currentVersions = reply.tree.createCopy();
        refreshRows();
    }
}

// Can run again for a later reply: a link and button are made only for a row that has none yet,
// and the rest are updated in place. Both arrays grow together, which keeps their indices equal,
// as buttonClicked() relies on.
void UpdatePanel::refreshRows()
{
    const auto n = columnWidth();

    for (int i = 0; i < currentVersions.getNumChildren(); ++i)
    {
        const auto row = currentVersions.getChild (i);
        const auto product = row[productKey].toString();
        const auto y = rowTop + rowStep * i;

        if (stateButtons.size() == i)
        {
            auto* link = productLinks.add (
                std::make_unique<ProductLink> (product, juce::URL (productsPageAddress + getProductKey (product))));
            link->setMouseCursor (juce::MouseCursor::PointingHandCursor);
            addAndMakeVisible (link);

            auto* button = stateButtons.add (std::make_unique<juce::TextButton> ("Download"));
            button->setTooltip ("Download");
            button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xffffa500));
            button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffffa500));
            button->setToggleState (true, juce::dontSendNotification);
            button->setConnectedEdges (juce::Button::ConnectedOnLeft);
            button->addListener (this);
            addAndMakeVisible (button);
        }

        auto* link = productLinks[i];
        link->setButtonText (product);
        // Columns are a quarter of the width less 40. At 500 pixels n is 115, so the link starts
        // at 20, the painted version cells at 135 and 250, and the button at 365; each is 113
        // wide.
        link->setBounds ((int) 20.0f, y, (int) (n - 2.0f), rowHeight);

        auto* button = stateButtons[i];
        const auto installer = getInstallerFile (juce::URL (row[downloadKey].toString()));
        const auto installed = getInstalledVersion (product);
        const auto available = availableVersion (row);

        // Installed 1.20 against available 1.25 compares 120 with 125 and offers the update.
        if (isInstalled (product) && hundredths (installed) < hundredths (available))
        {
            button->setButtonText ("Get Update");
            button->setEnabled (true);
            button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff008000));
            button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff008000));
            button->setColour (StyleSheet::shade2ColourId, juce::Colour (0xff9acd32));
            button->setToggleState (true, juce::dontSendNotification);
        }
        else if (isInstalled (product) && hundredths (installed) == hundredths (available))
        {
            button->setButtonText ("Up To Date");
            button->setEnabled (false);
            button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xffd3d3d3));
            button->setColour (StyleSheet::shade2ColourId, juce::Colour (0xffd3d3d3));

            // With the current version installed, its installer has served its purpose. The test
            // skips the empty File that getInstallerFile() returns for an unusable name.
            if (installer != juce::File())
                installer.deleteFile();
        }
        else if (! isInstalled (product))
        {
            // The label depends on whether the installer is already in "Updates".
            const bool present = installer != juce::File() && installer.existsAsFile();
            button->setButtonText (present ? "Install" : "Download");

            if (present)
                button->setColour (juce::TextButton::textColourOffId, findColour (StyleSheet::highlightColourId));
        }

        button->setBounds ((int) (3.0f * n + 20.0f), y, (int) (n - 2.0f), rowHeight);
    }

    // The panel only grows: 21 rows need 541 pixels and fit the initial 550, while 22 rows need
    // 563 and enlarge it.
    const int needed = rowTop + rowStep * currentVersions.getNumChildren() + 45;

    if (needed > getHeight())
        setSize (getWidth(), needed);

    repaint();
}

void UpdatePanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto n = columnWidth();
    const auto text = findColour (StyleSheet::textColourId);

    if (currentVersions.getNumChildren() == 0)
    {
        // Gives one to four dots, one more each quarter second: 620 ms into a second gives 620 /
        // 250 + 1 = 3. The same dots on both sides keep the text centred.
        const auto k = (int) (juce::Time::getMillisecondCounter() % 1000) / 250 + 1;
        const auto dots = juce::String::repeatedString (".", k);
        g.setColour (text);
        g.setFont (juce::FontOptions (15.0f));
        g.drawText (dots + " Checking Online " + dots, getLocalBounds(), juce::Justification::centred, false);
    }

    g.setColour (text);
    g.setFont (juce::FontOptions (12.0f, juce::Font::italic));
    g.drawText ("Software", juce::Rectangle<float> (20.0f, 10.0f, n, 20.0f), juce::Justification::centred, false);
    g.drawText ("Installed", juce::Rectangle<float> (n + 20.0f, 10.0f, n, 20.0f), juce::Justification::centred, false);
    g.drawText ("Available", juce::Rectangle<float> (2.0f * n + 20.0f, 10.0f, n, 20.0f), juce::Justification::centred,
                false);

    for (int i = 0; i < currentVersions.getNumChildren(); ++i)
    {
        const auto row = currentVersions.getChild (i);
        const auto y = (float) (rowTop + rowStep * i);
        // Each row turns the background hue a little further, so neighbouring rows can be told
        // apart.
        const auto cell =
            findColour (StyleSheet::backgroundColourId).withAlpha (0.9f).withRotatedHue (0.02f * (float) i);
        g.setColour (cell);
        g.fillRect (20.0f, y, n - 2.0f, 20.0f);
        g.fillRect (n + 20.0f, y, n - 2.0f, 20.0f);
        g.fillRect (2.0f * n + 20.0f, y, n - 2.0f, 20.0f);

        g.setColour (text);
        g.setFont (juce::FontOptions (15.0f));
        // Two decimals match the precision of hundredths(), so versions treated as equal are not
        // shown as clearly different.
        g.drawText (juce::String (getInstalledVersion (row[productKey].toString()), 2),
                    juce::Rectangle<float> (n + 20.0f, y, n - 2.0f, 20.0f), juce::Justification::centred, false);
        g.drawText (juce::String (availableVersion (row), 2),
                    juce::Rectangle<float> (2.0f * n + 20.0f, y, n - 2.0f, 20.0f), juce::Justification::centred, false);
    }

    juce::ignoreUnused (w);
}

void UpdatePanel::buttonClicked (juce::Button* button)
{
    // A button of another type casts to null, which is not in the array, so the index is -1 and
    // the click is ignored.
    const int index = stateButtons.indexOf (dynamic_cast<juce::TextButton*> (button));

    if (index < 0)
        return;

    openLink (productLinks[index]->getURL());
    setVisible (false);
}

} // namespace tarnwick
