#include "core/library/LibraryThreads.h"

#include "core/library/LibraryManager.h"

namespace tarnwick
{

AudioScanner::AudioScanner (LibraryManager& manager, const juce::StringArray& folders)
    : juce::Thread ("Audio Scanner"), library (manager), folderList (folders)
{}

AudioScanner::~AudioScanner()
{
    stopThread (1000);
}
void AudioScanner::run() {}

LibraryReader::LibraryReader (juce::ValueTree libraryTree, LibraryManager& owner)
    : juce::Thread ("Library Reader"), library (libraryTree), manager (owner)
{}

LibraryReader::~LibraryReader()
{
    stopThread (2000);
}
void LibraryReader::run() {}

PackDownloader::PackDownloader (LibraryManager& manager) : juce::Thread ("Pack Downloader"), library (manager) {}
PackDownloader::~PackDownloader()
{
    stopThread (1000);
}
void PackDownloader::run() {}
void PackDownloader::changeListenerCallback (juce::ChangeBroadcaster*) {}
bool PackDownloader::waitWhileBusy (bool)
{
    return false;
}

} // namespace tarnwick
