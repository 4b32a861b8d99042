#pragma once

#include "core/service/API_Adaptor.h"
#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

/** The product name reduced to letters, digits and "_": the name of its entry in the user data. */
juce::String getProductKey (const juce::String& productName);

/** The installer that a download address names: a plain file name directly in the "Updates" folder, or none
    (an empty File) for an address without one or with a name that would leave the folder. */
juce::File getInstallerFile (const juce::URL& download);

/** Deletes installers ("*.pkg", "*.exe") in "Updates" and its sub-folders last changed more than three days ago. */
void removeOldInstallers();

/** Lists the maker's products with their installed and available versions and leads the user to each one's
    web page. Asks the service again until it answers. Message thread. */
class UpdatePanel final : public ColorShiftingComponent,
                          public juce::Button::Listener,
                          public juce::DeletedAtShutdown,
                          public juce::ChangeListener,
                          public juce::Timer
{
public:
    explicit UpdatePanel (juce::ValueTree installedVersions);
    ~UpdatePanel() override;

    /** The version of a product on this machine; the running product is always installed, at its own version. */
    float getInstalledVersion (const juce::String& productName) const;
    bool isInstalled (const juce::String& productName) const;

    int getNumRows() const { return currentVersions.getNumChildren(); }
    juce::TextButton* getStateButton (int row) const { return stateButtons[row]; }
    API_Adaptor& getWebClient() noexcept { return adaptor; }

    void paint (juce::Graphics&) override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;

private:
    void refreshRows();
    float columnWidth() const { return ((float) getWidth() - 40.0f) * 0.25f; }

    juce::ValueTree installedVersions, currentVersions;
    juce::OwnedArray<juce::HyperlinkButton> productLinks;
    juce::OwnedArray<juce::TextButton> stateButtons;
    API_Adaptor adaptor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdatePanel)
};

} // namespace tarnwick
