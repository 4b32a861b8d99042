#pragma once

#include "core/processor/InternalPlugin.h"

namespace tarnwick
{

/** Searches the content library for the processor's presets, off the message thread. */
class InternalPlugin::PresetSearcher final : public juce::Thread
{
public:
    explicit PresetSearcher (InternalPlugin& ownerToUse) : juce::Thread ("Preset Searching"), owner (ownerToUse) {}
    ~PresetSearcher() override { stopThread (3000); }

    void run() override { owner.setPresetsTree (owner.presets); }

private:
    InternalPlugin& owner;
};

/** Refreshes presets and packs from the content service, off the message thread. */
class InternalPlugin::Preset_Scanner final : public juce::Thread
{
public:
    explicit Preset_Scanner (InternalPlugin& ownerToUse) : juce::Thread ("Content Rescan"), owner (ownerToUse) {}
    ~Preset_Scanner() override { stopThread (10000); }

    void run() override {}

private:
    [[maybe_unused]] InternalPlugin& owner;
};

} // namespace tarnwick
