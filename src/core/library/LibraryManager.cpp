#include "core/library/LibraryManager.h"

#include "core/shared/MySharedData.h"

namespace tarnwick
{

LibraryManager::LibraryManager() : packDownloader (*this) {}
LibraryManager::~LibraryManager() = default;

void LibraryManager::addOrUpdateSample (juce::ValueTree) {}
juce::ValueTree LibraryManager::addSampleFile (const juce::File&)
{
    return {};
}
juce::ValueTree LibraryManager::addTrackFile (const juce::File&)
{
    return {};
}
void LibraryManager::readAudioMetadata (juce::ValueTree) {}
juce::ValueTree LibraryManager::getSample (int)
{
    return {};
}
bool LibraryManager::isSampleOwned (int)
{
    return false;
}
juce::ValueTree LibraryManager::getPresetsTree (const juce::String&)
{
    return {};
}
juce::ValueTree LibraryManager::getPack (const juce::String&, const juce::String&)
{
    return {};
}
juce::ValueTree LibraryManager::getPackById (const juce::String&, int)
{
    return {};
}
void LibraryManager::addPack (const juce::String&, juce::ValueTree) {}
juce::ValueTree LibraryManager::copyPacks (const juce::String&)
{
    return {};
}
juce::StringArray LibraryManager::getLocalPackNames (const juce::String&)
{
    return {};
}
juce::StringArray LibraryManager::getLocalPresetNames (const juce::String&, const juce::String&)
{
    return {};
}
void LibraryManager::downloadUrl (const juce::URL&) {}
void LibraryManager::downloadPack (const juce::String&, int) {}
void LibraryManager::stopPackDownload() {}
bool LibraryManager::isDownloadingPack (int) const
{
    return false;
}
float LibraryManager::getPackDownloadProgress() const
{
    return 0.0f;
}
void LibraryManager::scanFolder (const juce::String&) {}
bool LibraryManager::isScanning() const
{
    return false;
}
bool LibraryManager::isLibraryRead() const
{
    return libraryRead;
}
void LibraryManager::loadSettings (juce::ValueTree) {}
void LibraryManager::saveSettings (juce::ValueTree) {}
void LibraryManager::changeListenerCallback (juce::ChangeBroadcaster*) {}
void LibraryManager::libraryWasRead() {}
void LibraryManager::startScan() {}
void LibraryManager::installArchive (const juce::File&) {}
void LibraryManager::writeLibraryFiles() {}
juce::ValueTree LibraryManager::productChild (juce::ValueTree, const juce::String&)
{
    return {};
}

ValueTreeComparator::ValueTreeComparator (juce::Identifier primaryProperty, juce::Identifier secondaryProperty)
    : primary (primaryProperty), secondary (secondaryProperty)
{}

int ValueTreeComparator::compareElements (const juce::ValueTree&, const juce::ValueTree&) const
{
    return 0;
}

LibraryManager* MySharedData::makeLibraryManager()
{
    return new LibraryManager();
}

void MySharedData::LibraryManagerDeleter::operator() (LibraryManager* library) const noexcept
{
    delete library;
}

} // namespace tarnwick
