/*
 * Runs each audio-thread heap case and expects no allocations; where heap calls cannot be counted,
 * the test is skipped.
 */
#include "support/HeapCases.h"

#include <gtest/gtest.h>

namespace tarnwick
{
namespace
{

TEST (AudioThread, MakesNoHeapCallFromTheFirstBlockOn)
{
    if (! testing::heapCallsAreCounted())
        GTEST_SKIP() << "this build's allocator cannot be counted";

    for (const auto& heapCase : testing::audioThreadHeapCases())
        EXPECT_EQ (testing::heapCallsOf (heapCase).allocations, 0) << heapCase.name;
}

} // namespace
} // namespace tarnwick
