#include "ui/style/ProcessorChangeRelay.h"

#include "support/BareProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace tarnwick
{
namespace
{

void runMessagesFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

TEST (ProcessorChangeRelay, ReportsChangesOnTheMessageThreadOnlyWhileItLives)
{
    testing::BareProcessor processor;
    int heard = 0;
    bool onMessageThread = true;

    auto relay = std::make_unique<ProcessorChangeRelay> (
        processor,
        [&] (const auto& details)
        {
            heard += details.programChanged ? 1 : 0;
            onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        });

    std::thread loader (
        [&] { processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true)); });
    loader.join();
    EXPECT_EQ (heard, 0) << "heard on the message thread, not the reporting one";
    runMessagesFor (20);
    EXPECT_EQ (heard, 1);
    EXPECT_TRUE (onMessageThread);

    // A change posted before the relay goes is dropped with it.
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
    relay.reset();
    runMessagesFor (20);
    EXPECT_EQ (heard, 1);
}

TEST (ProcessorChangeRelay, RelaysGoneWhileAnotherThreadReportsChangesAreNeverCalled)
{
    // JUCE calls a processor's listeners without its listener lock: one that removeListener had just let go of
    // was still called on the reporting thread. Under the address or thread sanitizer a listener deleted at
    // once shows as a use after free within a few hundred rounds.
    testing::BareProcessor processor;
    std::atomic<bool> stop { false };
    std::atomic<int> reports { 0 };

    std::thread loader (
        [&]
        {
            for (; ! stop; ++reports)
                processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
        });

    int heard = 0;

    for (int round = 0; round < 500; ++round)
    {
        ProcessorChangeRelay relay (processor, [&] (const auto&) { ++heard; });

        for (const int before = reports; reports == before;)
            std::this_thread::yield();
    }

    stop = true;
    loader.join();
    runMessagesFor (50);
    EXPECT_EQ (heard, 0) << "every relay had gone before the message thread ran";
    EXPECT_GT (reports.load(), 500);
}

} // namespace
} // namespace tarnwick
