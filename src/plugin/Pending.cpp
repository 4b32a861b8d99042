// Plain stand-ins for what higher layers, or parts of the core still to come, will define. Each group
// names its future owner; an entry goes when the real definition arrives.

#include "core/modulation/AutoMod.h"
#include "core/shared/MySharedData.h"

#include <juce_core/juce_core.h>

namespace tarnwick
{

//==================================================================================================
// Message window (used by MIDI learn)

void showMessageWindow (const juce::String& text)
{
    juce::Logger::writeToLog (text.trim());
}

//==============================================================================
// ui/style: the style sheet. Until it exists JUCE's own look-and-feel stays the default.
void MySharedData::ensureStyleSheet() {}

//==============================================================================
// ui/windows: the plug-in list window. Meanwhile JUCE's own list component, in a plain dialog.
void openPluginListWindow (juce::AudioPluginFormatManager& formats, juce::KnownPluginList& plugins)
{
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (new juce::PluginListComponent (formats, plugins, {}, nullptr));
    options.content->setSize (600, 400);
    options.dialogTitle = "Manage Plugins";
    options.resizable = true;
    options.launchAsync();
}

//==============================================================================
// core/hosting: the built-in plug-in types. Meanwhile the list holds hosted plug-ins only.
void MySharedData::addInternalPluginTypes (juce::KnownPluginList&) {}

//==============================================================================
// core/library: the content library. Meanwhile an empty one.
class LibraryManager
{
};

LibraryManager* MySharedData::makeLibraryManager()
{
    return new LibraryManager();
}

void MySharedData::LibraryManagerDeleter::operator() (LibraryManager* library) const noexcept
{
    delete library;
}

//==============================================================================
// ui/editor: the modulation editors. Meanwhile an empty slot shows an empty component.
juce::Component* AutoMod::createUI()
{
    return new juce::Component ("Modulator");
}

} // namespace tarnwick
