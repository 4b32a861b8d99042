#pragma once

#include "LivePlayer.h"

namespace tarnwick::host
{

/** The host's one window: the plug-in's editor (or a generic one, or a note that there is none), a
    line about the transport and devices, and a keyboard to play on with the mouse or the computer's
    keys. Closing it asks the host to quit. */
class HostWindow final : public juce::DocumentWindow
{
public:
    HostWindow (juce::AudioProcessor&, LivePlayer&);
    ~HostWindow() override;

    void closeButtonPressed() override;
    void activeWindowStatusChanged() override;

private:
    class Content;
    std::unique_ptr<Content> content;
};

} // namespace tarnwick::host
