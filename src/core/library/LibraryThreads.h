#pragma once

#include "core/service/API_Adaptor.h"

namespace tarnwick
{

class LibraryManager;

/** Walks folders for audio files and enters each as a sample (under 60 s) or a track. Takes the library
    lock per entry, not for its run. */
class AudioScanner final : public juce::Thread
{
public:
    AudioScanner (LibraryManager& manager, const juce::StringArray& folders);
    ~AudioScanner() override;

    void run() override;

private:
    LibraryManager& library;
    juce::StringArray folderList;
};

/** Loads the library files once at start, each under the library lock. A file that cannot be opened is
    kept, and shutdown never overwrites it. */
class LibraryReader final : public juce::Thread
{
public:
    LibraryReader (juce::ValueTree libraryTree, LibraryManager& manager);
    ~LibraryReader() override;

    void run() override;

    /** The files read, or absent, and so safe to write back; set at the end of the run. */
    juce::StringArray namesRead;

private:
    juce::ValueTree library;
    LibraryManager& manager;
};

/** Downloads every preset of one pack with its sound, at most 10 transfers at once, through its own web
    client. Every wait ends on a stop request. */
class PackDownloader final : public juce::Thread, public juce::ChangeListener
{
public:
    explicit PackDownloader (LibraryManager& manager);
    ~PackDownloader() override;

    void run() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Also cancels the request the run is waiting for. Hides Thread::stopThread. */
    bool stopThread (int timeOutMs);

    /** Set only while the thread is stopped. */
    void setPack (juce::ValueTree packToDownload) { pack = packToDownload; }
    juce::ValueTree getPack() const { return pack; }

    API_Adaptor adaptor;
    juce::ValueTree pack;
    std::atomic<float> progress { 0.0f };

private:
    bool waitWhileBusy (bool untilIdle);

    LibraryManager& library;
};

} // namespace tarnwick
