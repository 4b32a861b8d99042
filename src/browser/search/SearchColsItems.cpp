/*
 * Draws the pack tiles and item rows and handles their buttons, drags and dropped files. Each
 * holds a handle to its node in the results tree and reads names, links and counts from it when
 * painting. Disk lookups stay out of painting: loadArtwork and refreshMedia do them and keep the
 * outcome in the image, its path and the missing-media flag, so they must run again after a
 * download. Tiles send most requests through ask, and a timer polls the library manager while a
 * pack downloads. Rows use their timer to fade the hover highlight.
 */
#include "browser/BrowserSupport.h"
#include "browser/search/SearchCols.h"
#include "browser/search/SearchLayout.h"
#include "core/library/LibraryManager.h"
#include "core/platform/Folders.h"
#include "core/presets/PresetFiles.h"
#include "core/shared/MySharedData.h"
#include "core/shared/ProgramConstants.h"
#include "dsp/StoredValue.h"
#include "ui/graphs/GraphPainters.h"
#include "ui/style/IconButtons.h"
#include "ui/style/PanelPainters.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{
namespace
{
using IconId = theme::IconId;

const juce::Identifier idKey { "id" }, nameKey { "name" }, titleKey { "title" }, presetsKey { "presets" },
    producerKey { "producer" }, presetCountKey { "preset_count" }, pluginKey { "plugin" },
    imageLinkKey { "image_link" }, artworkLinkKey { "artwork_link" }, packNameKey { "pack_name" };

// A tile checks its download ten times a second. A row's highlight fades over 50 ticks of 10 ms,
// nominally half a second.
constexpr int tileTimerMs = 100, hoverTimerMs = 10, hoverFadeTicks = 50;

// Goes by the extension alone; whether the content is an image shows only when loadArtwork decodes
// it.
bool isImageFile (const juce::File& file)
{
    return imageFileExtensions.contains (file.getFileExtension().toLowerCase());
}

void drawIcon (juce::Graphics& g, IconId id, juce::Rectangle<float> area, float opacity)
{
    themeIconDrawable (id).drawWithin (
        g, area, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, opacity);
}
} // namespace

//==================================================================================================
// Pack tiles

SearchCols::PackColumn::PackItem::PackItem (juce::ValueTree packTree) : pack (packTree), sharedData (getSharedData())
{
    setIconImages (viewButton, IconId::list, IconId::listActive);
    viewButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    viewButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffb8860b));
    viewButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffffd700));
    viewButton.setColour (StyleSheet::shade2ColourId, juce::Colour (0xffffd700));
    viewButton.setTooltip ("Explore");
    addAndMakeVisible (viewButton);

    setIconImages (buyButton, IconId::lock, IconId::lock, IconId::price);
    buyButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    buyButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff008000));
    buyButton.setColour (StyleSheet::shade2ColourId, juce::Colour (0xff008000));
    buyButton.setTooltip ("Unlock");
    addAndMakeVisible (buyButton);

    setIconImages (downloadButton, IconId::download, IconId::cross);
    downloadButton.setTooltip ("Download");
    addAndMakeVisible (downloadButton);

    if (auto* library = sharedData->getLibraryManager())
        adaptor = &library->getWebClient();

    viewButton.onClick = [this] { viewPack(); };
    downloadButton.onClick = [this] { toggleDownload(); };
    // Comes last because it may already ask for artwork, which needs the adaptor set above.
    refreshButtons();
}

SearchCols::PackColumn::PackItem::~PackItem()
{
    stopTimer();
}

// Asks the library manager on every call instead of keeping a flag, so painting, layout and the
// timer follow its current state.
bool SearchCols::PackColumn::PackItem::isDownloading() const
{
    auto* library = sharedData->getLibraryManager();
    return library != nullptr && library->isDownloadingPack (readNumber (pack, idKey, -1));
}

// Packs with these two names get neither buttons nor an item count.
bool SearchCols::PackColumn::PackItem::isPlainPack() const
{
    const auto name = pack[nameKey].toString();
    return name == "All" || name == "User";
}

// "image_link" wins whenever the property exists, even if its text is empty. With neither property
// the result is an empty string, which the callers test for.
juce::String SearchCols::PackColumn::PackItem::artworkLink() const
{
    return pack.hasProperty (imageLinkKey) ? pack[imageLinkKey].toString() : pack[artworkLinkKey].toString();
}

void SearchCols::PackColumn::PackItem::requestArtwork (const juce::String& link)
{
    // Once per tile and link: a download that fails is not asked for again on every paint.
    if (adaptor == nullptr || link.isEmpty() || artworkAsked.contains (link))
        return;

    const auto local = getLocalFileForURL (juce::URL (link), false);

    // Returns without noting the link, so if the file disappears later, a refresh can still ask
    // for it.
    if (local.isEmpty() || juce::File (local).exists())
        return;

    artworkAsked.add (link);
    adaptor->downloadMedia (juce::URL (link));
}

void SearchCols::PackColumn::PackItem::ask (const std::function<void (API_Adaptor&)>& request)
{
    // A tile outside a search panel falls back to the client itself. With neither, the request is
    // dropped silently.
    if (auto* panel = findParentComponentOfClass<SearchLayout>())
        panel->ask (request, false);
    else if (adaptor != nullptr)
        request (*adaptor);
}

// A "producer" marks a pack of clips; other packs are asked for their presets, provided they have
// an id. PackColumn also calls this to load the selected pack's items.
void SearchCols::PackColumn::PackItem::viewPack()
{
    const int id = readNumber (pack, idKey, -1);

    if (pack.hasProperty (producerKey))
        ask ([id] (API_Adaptor& client) { client.requestPackClips (id, 1); });
    else if (pack.hasProperty (idKey))
        ask ([id] (API_Adaptor& client) { client.requestPackPresets (id); });
}

void SearchCols::PackColumn::PackItem::toggleDownload()
{
    auto* library = sharedData->getLibraryManager();

    if (library == nullptr)
        return;

    const int id = readNumber (pack, idKey, -1);

    if (library->isDownloadingPack (id))
        library->stopPackDownload();
    else
        library->downloadPack (pack[pluginKey].toString(), id);

    // Started after a stop as well: the next tick finds no download, ends the timer and restores
    // the buttons.
    startTimer (tileTimerMs);
}

void SearchCols::PackColumn::PackItem::timerCallback()
{
    // The refresh below still runs on this last tick; without it the tile would keep its
    // "downloading" look.
    if (! isDownloading())
        stopTimer();

    refreshButtons();
    repaint();
}

void SearchCols::PackColumn::PackItem::refreshButtons()
{
    const bool downloading = isDownloading();
    viewButton.setVisible (! downloading);
    buyButton.setVisible (! downloading);
    downloadButton.setToggleState (downloading, juce::dontSendNotification);
    // The request returns before any file arrives, so loadArtwork succeeds here only if the
    // artwork is already on disk. Otherwise SearchCols::refreshMedia tries again later.
    requestArtwork (artworkLink());
    loadArtwork();
    // Runs last because it hides the buttons of "All" and "User" again, which the lines above may
    // just have shown.
    resized();
}

void SearchCols::PackColumn::PackItem::loadArtwork()
{
    const auto link = artworkLink();

    // A stored path means the artwork is loaded, so repeated calls cost no disk access.
    if (imagePath.isNotEmpty() || link.isEmpty())
        return;

    const auto local = getLocalFileForURL (juce::URL (link), false);
    const juce::File file (local);

    if (local.isEmpty() || ! file.existsAsFile() || ! isImageFile (file))
        return;

    image = juce::ImageFileFormat::loadFrom (file);
    // A file that fails to decode leaves the path empty: paint then draws no artwork, and a later
    // call tries the file again.
    imagePath = image.isValid() ? file.getFullPathName() : juce::String();
    repaint();
}

void SearchCols::PackColumn::PackItem::resized()
{
    const int w = getWidth(), h = getHeight();
    const int g = w / 6;
    // Measured from the bottom of a square of side w centred on the tile. At 180 by 180, g is 30
    // and y is 146, inside the tile. At 180 by 90, y is 101, below its edge, so tiles that are not
    // selected show no buttons.
    const int y = w / 2 + h / 2 - g - 4;
    viewButton.setBounds (w / 2 - g - 2, y, g, g);

    if (isDownloading())
        downloadButton.setBounds (w / 2 - 10, y, 20, 20);
    else
        downloadButton.setBounds (w / 2 + 2, y, g, g);

    buyButton.setVisible (false);

    if (isPlainPack())
    {
        viewButton.setVisible (false);
        downloadButton.setVisible (false);
    }
}

void SearchCols::PackColumn::PackItem::paint (juce::Graphics& g)
{
    updateShiftedColours();
    const auto w = (float) getWidth(), h = (float) getHeight();
    auto background = findColour (StyleSheet::shade1ColourId);

    if (selected)
        background = background.withMultipliedLightness (1.25f);
    else if (! isMouseOver (true))
        background = background.withMultipliedLightness (0.66f);

    g.fillAll (background);

    // The image starts as a valid blank bitmap, so only the stored path tells that artwork was
    // loaded.
    if (image.isValid() && imagePath.isNotEmpty())
    {
        g.setOpacity (1.0f);
        // The artwork's square is centred vertically. In a tile 180 by 90 it starts at -45, so the
        // middle half is visible.
        g.drawImageWithin (image, 0, (int) ((h - w) / 2.0f), (int) w, (int) w,
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    }

    const auto shade = findColour (StyleSheet::graphBackgroundColourId);
    // A radial shade over the artwork, densest near the centre, where the name is drawn.
    g.setGradientFill (juce::ColourGradient (shade.withAlpha (0.8f), 0.52f * w, 0.52f * h, shade.withAlpha (0.4f),
                                             0.85f * w, 0.85f * h, true));
    g.fillAll();

    g.setColour (findColour (StyleSheet::textColourId));
    g.setFont (juce::FontOptions (20.0f, juce::Font::bold));
    const auto name = pack.hasProperty (nameKey) ? pack[nameKey].toString() : pack[packNameKey].toString();
    g.drawFittedText (name, getLocalBounds(), juce::Justification::centred, 1);

    if (! isPlainPack())
    {
        g.setFont (juce::FontOptions (14.0f));
        int count = readNumber (pack, presetCountKey, 0);

        // A missing or zero count falls back to the presets present in the tree so far.
        if (count == 0)
            count = pack.getChildWithName (presetsKey).getNumChildren();

        // Placed from the top of the same centred square as the buttons: y is 4 in a tile of 180
        // by 180 but -41 in one of 180 by 90, so the count shows on the selected tile.
        g.drawText (juce::String (count) + " presets",
                    juce::Rectangle<float> (4.0f, h / 2.0f - w / 2.0f + 4.0f, w / 2.0f, 10.0f),
                    juce::Justification::left, true);
    }

    if (isDownloading())
    {
        g.setColour (shade.withAlpha (0.85f));
        g.fillAll();
        g.setColour (findColour (StyleSheet::textColourId));
        g.setFont (juce::FontOptions (14.0f, juce::Font::italic));
        g.drawText ("downloading", getLocalBounds(), juce::Justification::centred, false);

        float progress = 0.0f;

        if (auto* library = sharedData->getLibraryManager())
            progress = juce::jlimit (0.0f, 1.0f, library->getPackDownloadProgress());

        g.setColour (findColour (StyleSheet::textColourId).withBrightness (0.3f + 0.6f * progress));
        g.drawRect (juce::Rectangle<float> (10.0f, h / 2.0f + 10.0f, w - 20.0f, 15.0f), 1.5f);
        // The fill sits 3 pixels inside the frame on each side. At a width of 180 and half
        // progress it is 160 * 0.5 - 6 = 74 wide, and at full progress 154. Very small progress
        // would give a negative width, which jmax turns into 0.
        g.fillRect (13.0f, h / 2.0f + 13.0f, juce::jmax (0.0f, juce::jmax (0.0f, (w - 20.0f) * progress) - 6.0f), 9.0f);
    }

    paintPanelBorder (g, *this);
    paintBackgroundGlow (g, *this);

    if (selected)
    {
        g.setColour (findColour (StyleSheet::textColourId).withAlpha (0.33f));
        g.drawRect (juce::Rectangle<float> (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f)),
                    2.0f);
    }
}

bool SearchCols::PackColumn::PackItem::isInterestedInFileDrag (const juce::StringArray&)
{
    return sharedData->isAdminUser();
}

void SearchCols::PackColumn::PackItem::filesDropped (const juce::StringArray& files, int, int)
{
    if (! sharedData->isAdminUser() || files.isEmpty() || adaptor == nullptr)
        return;

    // Only the first dropped file counts; the emptiness test above makes this index valid.
    const auto& first = files[0];

    if (! first.endsWith ("png") && ! first.endsWith ("jpeg") && ! first.endsWith ("jpg"))
        return;

    const bool clipPack = pack.hasProperty (producerKey);
    const int id = readNumber (pack, idKey, -1);
    const auto url = API_Adaptor::endpoint (clipPack ? "clips/pack/update/" : "presets/pack/update/")
                         .withParameter ("id", juce::String (id))
                         .withFileToUpload ("pack_image", juce::File (first), "image");
    ask (
        [url, clipPack, id] (API_Adaptor& client)
        {
            // The upload is handed over before the pack is asked for again, so the request for its
            // data follows the new image.
            client.addRequest (url, uploadFile);

            if (clipPack)
                client.requestClipPackInfo (id);
            else
                client.requestPack (id);
        });
}

//==================================================================================================
// Item rows

SearchCols::PresetColumn::PresetItem::PresetItem (juce::ValueTree itemTree) : sharedData (getSharedData())
{
    setItem (itemTree);
}

void SearchCols::PresetColumn::PresetItem::setItem (juce::ValueTree itemTree)
{
    item = itemTree;
    refreshMedia();
}

void SearchCols::PresetColumn::PresetItem::refreshMedia()
{
    const auto text = item.hasProperty (titleKey) ? item[titleKey].toString() : item[nameKey].toString();
    const auto url = getItemMediaUrl (item);
    juce::File local;

    if (! url.isEmpty())
    {
        // An empty path means the URL has no local place, and the file then stays unset and counts
        // as not existing.
        if (const auto path = getLocalFileForURL (url, false); path.isNotEmpty())
            local = juce::File (path);
    }
    else if (! (bool) item.getProperty (fromServiceKey, false))
    {
        // There is no early exit, so the last key that names an existing file wins. The
        // absolute-path test comes first because juce::File expects a full path.
        for (const auto* key : { "path", "source", "originalFile" })
            if (const auto path = item[key].toString(); juce::File::isAbsolutePath (path) && juce::File (path).exists())
                local = juce::File (path);
    }

    const auto product = item["product_name"].toString(), packName = item["pack"].toString();

    // Product, pack and title come from a reply: each is one name, resolved inside its folder.
    if (auto folder = childNamed (userPresetsFolder(), product); folder && text.isNotEmpty())
        if (folder = childNamed (*folder, packName); folder)
            if (const auto preset = childNamed (*folder, text + ".fx"); preset && preset->existsAsFile())
                local = *preset;

    // An item without a media URL has nothing to fetch and is never marked. One with a URL is also
    // unmarked when its installed preset file exists.
    const bool missing = ! url.isEmpty() && ! local.existsAsFile();

    // Every row is checked after a download, so only those whose mark changes are repainted.
    if (missing != missingMedia)
    {
        missingMedia = missing;
        repaint();
    }
}

// The lock mark in paint and the purchase in SearchCols::selectRow both rely on this test, so mark
// and click agree. A price that is missing or 0 makes the preset not for sale.
bool SearchCols::PresetColumn::PresetItem::isForSale() const
{
    return (bool) item.getProperty (fromServiceKey, false) && ! item.hasProperty (titleKey) && item.hasProperty (idKey)
           && ! (bool) item.getProperty ("owned", false) && readNumber (item, "price", 0.0) > 0.0;
}

SearchCols::PresetColumn::PresetItem::~PresetItem()
{
    stopTimer();
}

void SearchCols::PresetColumn::PresetItem::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    auto base = findColour (StyleSheet::shade1ColourId).withMultipliedLightness (0.75f);

    if (selected)
        base = base.withMultipliedBrightness (2.0f);
    else if (isMouseOver (false))
    {
        // Painting under the pointer holds the count at 0 while the timer keeps repainting. Once
        // the pointer leaves, the count climbs and the highlight fades.
        hoverTicks = 0;
        startTimer (hoverTimerMs);
        base = base.withMultipliedBrightness (1.5f);
    }
    else if (hoverTicks < hoverFadeTicks)
        base = base.withMultipliedBrightness (1.5f - 0.5f * (float) hoverTicks / (float) hoverFadeTicks);

    g.fillAll (base);

    const auto text = item.hasProperty (titleKey) ? item[titleKey].toString() : item[nameKey].toString();

    // For a row 20 high this is a 16 pixel square starting at w - 20, within the strip that
    // SearchCols treats as the store area.
    const juce::Rectangle<float> storeArea { w - 0.8f * h - 0.2f * h, 0.1f * h, 0.8f * h, 0.8f * h };

    // Missing media takes precedence over the lock, since a click there fetches the file before it
    // can buy.
    if (missingMedia)
        drawIcon (g, IconId::cloud, storeArea, 0.5f);
    else if (isForSale())
        drawIcon (g, IconId::lock, storeArea, 0.8f);

    float x = 2.0f, width = w - 25.0f;

    if (item.hasProperty ("path") || item.hasProperty ("preview_link"))
    {
        width = w - 4.0f;
    }
    else if (item.getChildWithName ("asset").hasProperty ("preview_link"))
    {
        drawIcon (g, IconId::play, { 4.0f, 4.0f, h - 8.0f, h - 8.0f }, 0.5f);
        x = h;
        // Makes room for the play icon and the store area: at 188 by 20 the text starts at 20 and
        // is 188 - 25 - 12 - 8 = 143 wide, ending at 163, ahead of the mark at 168.
        width = w - 25.0f - (h - 8.0f) - 8.0f;
    }

    g.setColour (findColour (StyleSheet::textColourId));
    g.drawText (text, juce::Rectangle<float> (x, 0.0f, width, h), juce::Justification::centredLeft, true);
}

void SearchCols::PresetColumn::PresetItem::timerCallback()
{
    // Ends the timer once the fade is complete, so an idle row causes no repaints.
    if (hoverTicks >= hoverFadeTicks)
    {
        stopTimer();
        return;
    }

    ++hoverTicks;
    repaint();
}

void SearchCols::PresetColumn::PresetItem::mouseDrag (const juce::MouseEvent& e)
{
    // Small movements during a click do not start a drag; it takes 10 pixels.
    if (e.getDistanceFromDragStart() <= 9)
        return;

    const auto title = item.hasProperty (titleKey) ? item[titleKey].toString() : item[nameKey].toString();
    juce::String link;

    // The first non-empty value wins, so a local path is preferred to a download link, and that to
    // a preview link.
    for (const auto* key : { "path", "download_link", "preview_link" })
        if (link.isEmpty())
            link = item[key].toString();

    juce::Image dragImage (juce::Image::RGB, 200, 20, true);
    {
        // The braces end the Graphics object, and with it the drawing, before the image is handed
        // to the drag.
        juce::Graphics g (dragImage);
        paintRaisedPanel (g, dragImage.getBounds().toFloat(), findColour (StyleSheet::shade1ColourId));
        g.setColour (findColour (StyleSheet::textColourId));
        g.drawText (title, 4, 4, 192, 12, juce::Justification::centredLeft, true);
        g.setColour (findColour (StyleSheet::shade2ColourId));
        g.drawRect (0, 0, 200, 20, 1);
    }

    // The row is its own drag container, and the final true lets the drag leave the program's
    // window. The link travels as the drag's description.
    startDragging (link, this, juce::ScaledImage (dragImage, 1.0), true);
}

} // namespace tarnwick
