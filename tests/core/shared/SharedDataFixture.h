#pragma once

#include "core/platform/Folders.h"
#include "core/platform/StoredTree.h"
#include "core/shared/MySharedData.h"

#include <gtest/gtest.h>

namespace tarnwick
{

/** Each test starts and ends with an empty content folder; every test releases its shared data. */
class SharedDataTest : public testing::Test
{
protected:
    void SetUp() override { userContentFolder().deleteRecursively(); }
    void TearDown() override { userContentFolder().deleteRecursively(); }

    static void turnMessageLoop (int milliseconds = 50)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    static juce::File userFile() { return userSettingsFolder().getChildFile ("user"); }
};

} // namespace tarnwick
