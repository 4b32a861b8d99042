#pragma once

#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

class InternalPlugin;

/** Stays up over the whole shell while the plug-in loads or downloads, and dims it and frames a status message
    with cycling dots while it saves, uploads or reports a status text. Takes no clicks. */
class NotificationScreen final : public ColorShiftingComponent, private juce::Timer
{
public:
    explicit NotificationScreen (InternalPlugin* plugin);

    /** The text shown now, dots included; empty when nothing is drawn. */
    juce::String getMessage() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

private:
    bool isDownloading() const;

    juce::WeakReference<InternalPlugin> plugin;
    int dots = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationScreen)
};

} // namespace tarnwick
