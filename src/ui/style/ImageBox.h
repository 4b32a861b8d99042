#pragma once

#include "core/service/API_Adaptor.h"
#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

class MySharedData;

/** Shows one picture, from a local file or from the content service. Given a web address it shows the
    downloaded copy at once, or has its own web client fetch it and shows loading dots meanwhile. Only the
    download of the current source is shown; an address whose copy would lie outside the download folders
    is neither read nor fetched, and the box stays empty. Clicks pass through it.

    Message thread only.
*/
class ImageBox : public ColorShiftingComponent, public juce::ChangeListener, private juce::Timer
{
public:
    enum DisplayMode
    {
        fill = 0,
        tiled = 1,
        stretched = 3
    };

    ImageBox();
    ~ImageBox() override;

    /** A web address or an absolute file path, which comes from outside and so is shown only inside the
        content folders; the same source again does nothing, an empty one clears. */
    void setImageSource (const juce::String& source);
    void setImageFile (const juce::File& file);

    /** Remembered only: downloads go where the program keeps every download. */
    void setDownloadFolder (const juce::String& folder) { downloadFolder = folder; }

    const juce::Image& getImage() const { return image; }
    const juce::Image& getDisplayImage() const { return displayImage; }
    API_Adaptor& getWebClient() { return adaptor; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    float tileOffset = 0.0f;
    bool animateChanges = false;
    bool drawBorder = false;
    bool drawHighlight = false;
    int displayMode = tiled;

private:
    void timerCallback() override;
    bool isLoading() const;
    void animateOut();
    void paintLoadingMark (juce::Graphics&);
    void paintBorder (juce::Graphics&);
    void paintHighlight (juce::Graphics&);

    std::shared_ptr<MySharedData> sharedData;
    API_Adaptor adaptor;
    juce::Image image { juce::Image::ARGB, 400, 80, true };
    juce::Image displayImage;
    juce::String source;
    juce::String awaitedFile; ///< the download that belongs to the current source
    juce::String downloadFolder;
    juce::ComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageBox)
};

} // namespace tarnwick
