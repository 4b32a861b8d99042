// Claims that hold for the editor of every effect the factory makes, its own or the generic one. The type ids
// come from the catalogue, so each new editor is covered as soon as its effect's createUI makes it.

#include "core/hosting/InternalPluginFactory.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "support/ApplyState.h"
#include "support/ProcessorRig.h"
#include "support/SharedRate.h"
#include "support/StateDifference.h"
#include "ui/style/BM_Slider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace tarnwick;
using namespace std::chrono_literals;

namespace
{

std::vector<int> factoryIds()
{
    std::vector<int> ids;

    for (const auto& type : getInternalPluginTypes())
        if (type.madeByFactory)
            ids.push_back (type.typeId);

    return ids;
}

class EveryEditor : public ::testing::TestWithParam<int>
{
};

/** The effect playing a sine for a moment, as in a slot. */
std::unique_ptr<ProcessorRig> playSine (InternalPlugin& effect, int blockSize = 512)
{
    auto rig = std::make_unique<ProcessorRig> (effect, 48000.0, blockSize);
    rig->setInput (Signal::sine (440.0, 0.5, 10.0, 48000.0, 2));
    rig->render (50ms);
    return rig;
}

} // namespace

TEST_P (EveryEditor, OpensResizesAndClosesWithAudioRunningAndLeavesTheStateAsItWas)
{
    SharedRate rate { 48000.0 };
    auto effect = createInternalPlugin (GetParam());
    ASSERT_NE (effect, nullptr);
    // Long blocks: the rig delivers messages after each block, and with the editor open that is a repaint of
    // it, which in a sanitizer's build takes a second or more.
    auto rig = playSine (*effect, 4096);

    // A loaded limiter setting outside the limiter strip's ranges must survive being shown.
    auto loaded = effect->createStateTree (false).createCopy();
    loaded.setProperty ("limThreshold", -20.0, nullptr);
    applyState (*effect, loaded);
    rig->render (100ms);
    const auto before = effect->createStateTree (false).createCopy();

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (effect->createEditor());
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        rig->render (400ms);

        const auto size = editor->getBounds();

        for (auto [w, h] : { std::pair { size.getWidth() / 2, size.getHeight() / 2 },
                             { size.getWidth() * 3 / 2, size.getHeight() * 3 / 2 },
                             { 120, 90 },
                             { size.getWidth(), size.getHeight() } })
        {
            editor->setSize (w, h);
            rig->render (150ms);
        }

        editor->removeFromDesktop();
    }

    rig->render (100ms);
    const auto after = effect->createStateTree (false).createCopy();
    EXPECT_EQ (differenceBetween (before, after), juce::String());
}

INSTANTIATE_TEST_SUITE_P (FactoryTypes, EveryEditor, ::testing::ValuesIn (factoryIds()),
                          [] (const ::testing::TestParamInfo<int>& type)
                          { return "Type" + std::to_string (type.param); });

namespace
{
/** A window that counts how often any part of it but a knob is painted: children's repaints reach it too. */
struct PaintCounter final : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        for (auto* c = getComponentAt (g.getClipBounds().getCentre()); c != nullptr && c != this;
             c = c->getParentComponent())
            if (dynamic_cast<BM_Slider*> (c) != nullptr)
                return; // a knob follows its modulation whatever the switch says

        ++paints;
    }

    int paints = 0;
};
} // namespace

TEST_P (EveryEditor, StopsEveryGraphAndMeterWhileGraphPaintingIsOff)
{
    SharedRate rate { 48000.0 };
    auto effect = createInternalPlugin (GetParam());
    ASSERT_NE (effect, nullptr);
    auto rig = playSine (*effect);

    std::unique_ptr<juce::Component> content (effect->createUI());
    ASSERT_NE (content, nullptr);
    PaintCounter window;
    window.setBounds (40, 40, content->getWidth(), content->getHeight());
    window.addAndMakeVisible (*content);
    window.addToDesktop (0);
    window.setVisible (true);

    // Audio at about its real pace, with the message loop turning in between.
    const auto play = [&rig] (std::chrono::milliseconds duration)
    {
        for (auto end = std::chrono::steady_clock::now() + duration; std::chrono::steady_clock::now() < end;)
        {
            rig->render (10ms);
            ProcessorRig::runMessageLoop (10ms);
        }
    };

    auto shared = getSharedData();
    play (300ms);
    shared->noGraphPainting = true;
    play (200ms); // what was asked for before still arrives
    window.paints = 0;
    play (500ms);
    shared->noGraphPainting = false;
    // A view that went on drawing would paint ten times or more; a change message may still repaint once.
    EXPECT_LE (window.paints, 2);

    window.removeFromDesktop();
}
