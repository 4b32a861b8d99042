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

/** A left press, or its release, at a point of the component, as the mouse would send it. */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             juce::ModifierKeys::leftButtonModifier,
             1.0f,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             &component,
             &component,
             now,
             position,
             now,
             1,
             false };
}

/** The synth editor's own size: the editor opens 8 wider and 29 taller. */
constexpr int synthContentWidth = 1078, synthContentHeight = 715;

} // namespace tarnwick
