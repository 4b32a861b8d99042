// Claims that hold for the editor of every effect the factory makes, its own or the generic one. The type ids
// come from the catalogue, so each new editor is covered as soon as its effect's createUI makes it.

#include "core/hosting/InternalPluginFactory.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/processor/InternalPlugin.h"
#include "support/ApplyState.h"
#include "support/ProcessorRig.h"
#include "support/SharedRate.h"
#include "support/StateDifference.h"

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

} // namespace

TEST_P (EveryEditor, OpensResizesAndClosesWithAudioRunningAndLeavesTheStateAsItWas)
{
    SharedRate rate { 48000.0 };
    auto effect = createInternalPlugin (GetParam());
    ASSERT_NE (effect, nullptr);

    ProcessorRig rig { *effect, 48000.0, 512 };
    rig.setInput (Signal::sine (440.0, 0.5, 10.0, 48000.0, 2));
    rig.render (50ms);

    // A loaded limiter setting outside the limiter strip's ranges must survive being shown.
    auto loaded = effect->createStateTree (false).createCopy();
    loaded.setProperty ("limThreshold", -20.0, nullptr);
    applyState (*effect, loaded);
    rig.render (100ms);
    const auto before = effect->createStateTree (false).createCopy();

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (effect->createEditor());
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        rig.render (400ms);

        const auto size = editor->getBounds();

        for (auto [w, h] : { std::pair { size.getWidth() / 2, size.getHeight() / 2 },
                             { size.getWidth() * 3 / 2, size.getHeight() * 3 / 2 },
                             { 120, 90 },
                             { size.getWidth(), size.getHeight() } })
        {
            editor->setSize (w, h);
            rig.render (150ms);
        }

        editor->removeFromDesktop();
    }

    rig.render (100ms);
    const auto after = effect->createStateTree (false).createCopy();
    EXPECT_EQ (differenceBetween (before, after), juce::String());
}

INSTANTIATE_TEST_SUITE_P (FactoryTypes, EveryEditor, ::testing::ValuesIn (factoryIds()),
                          [] (const ::testing::TestParamInfo<int>& type)
                          { return "Type" + std::to_string (type.param); });
