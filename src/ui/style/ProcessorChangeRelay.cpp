#include "ui/style/ProcessorChangeRelay.h"

#include <atomic>
#include <vector>

namespace tarnwick
{

namespace
{
constexpr juce::uint32 removedListenerGraceMs = 2000; // far longer than any call already under way
}

/** What a posted change reaches, on the message thread; the relay holds the only strong reference. */
struct ProcessorChangeRelay::Target
{
    Callback onChange;
};

class ProcessorChangeRelay::Listener final : public juce::AudioProcessorListener
{
public:
    explicit Listener (std::weak_ptr<Target> targetToTell) : target (std::move (targetToTell)) {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (! listening.load (std::memory_order_acquire))
            return;

        juce::MessageManager::callAsync (
            [weakTarget = target, details]
            {
                if (auto t = weakTarget.lock())
                    t->onChange (details);
            });
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    std::atomic<bool> listening { true };

private:
    const std::weak_ptr<Target> target;
};

namespace
{
/** Listeners let go of by their relays, deleted once no call that picked one up before its removal can still
    be running. Message thread. */
class RemovedListeners
{
public:
    static void keep (std::unique_ptr<juce::AudioProcessorListener> listener)
    {
        static RemovedListeners instance;
        instance.add (std::move (listener));
    }

private:
    struct Entry
    {
        std::unique_ptr<juce::AudioProcessorListener> listener;
        juce::uint32 removedAt;
    };

    void add (std::unique_ptr<juce::AudioProcessorListener> listener)
    {
        const auto now = juce::Time::getMillisecondCounter();
        std::erase_if (entries, [now] (const Entry& e) { return now - e.removedAt >= removedListenerGraceMs; });
        entries.push_back ({ std::move (listener), now });
    }

    std::vector<Entry> entries;
};
} // namespace

ProcessorChangeRelay::ProcessorChangeRelay (juce::AudioProcessor& processorToHear, Callback onChange,
                                            std::function<bool()> stillThere)
    : processor (processorToHear),
      processorStillThere (std::move (stillThere)),
      target (std::make_shared<Target> (Target { std::move (onChange) })),
      listener (std::make_unique<Listener> (target))
{
    processor.addListener (listener.get());
}

ProcessorChangeRelay::~ProcessorChangeRelay()
{
    // Changes already posted find no target once it has gone, here on the message thread that runs them.
    listener->listening.store (false, std::memory_order_release);
    target.reset();

    if (! processorStillThere || processorStillThere())
        processor.removeListener (listener.get());

    RemovedListeners::keep (std::move (listener));
}

} // namespace tarnwick
