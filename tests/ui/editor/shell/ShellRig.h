#pragma once

#include "synth/TarnwickSynthAP.h"
#include "ui/editor/shell/AP_Editor.h"

#include "../../../support/ProcessorRig.h"

#include <memory>

namespace tarnwick
{

/** A top-level synth as the plug-in entry makes it, once its settings have loaded. */
inline std::unique_ptr<TarnwickSynthAP> makeTopLevelSynth()
{
    auto synth = std::make_unique<TarnwickSynthAP>();
    synth->setTopLevel (true);
    synth->registerParameters();

    for (int i = 0; i < 500 && synth->isBusy(); ++i)
        ProcessorRig::runMessageLoop (std::chrono::milliseconds (10));

    ProcessorRig::dispatchPendingMessages();
    return synth;
}

/** A content of a given size that counts how often it is laid out. */
struct SizedContent final : juce::Component
{
    SizedContent (int width, int height) { setSize (width, height); }
    void resized() override { ++layouts; }
    int layouts = 0;
};

/** The synth editor's own size: the editor opens 8 wider and 29 taller. */
constexpr int synthContentWidth = 1078, synthContentHeight = 715;

} // namespace tarnwick
