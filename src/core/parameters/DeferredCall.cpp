#include "core/parameters/DeferredCall.h"

#include <mutex>
#include <vector>

namespace tarnwick
{

namespace
{
/** Every deferred call there is. Recursive: a call may make or destroy deferred calls itself. */
struct Registry
{
    std::recursive_mutex lock;
    std::vector<DeferredCall*> calls;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}
} // namespace

DeferredCall::DeferredCall (std::function<void()> callOnMessageThread) : call (std::move (callOnMessageThread))
{
    auto& r = registry();
    const std::scoped_lock lock (r.lock);
    r.calls.push_back (this);
}

DeferredCall::~DeferredCall()
{
    cancel();
}

void DeferredCall::cancel()
{
    auto& r = registry();
    const std::scoped_lock lock (r.lock);
    std::erase (r.calls, this);
}

void DeferredCall::deliverRequested()
{
    auto& r = registry();
    const std::scoped_lock lock (r.lock);

    // By index: a call may add to the list or take itself or others out of it, and then the walk starts again.
    size_t i = 0;

    while (i < r.calls.size())
    {
        auto* deferred = r.calls[i];

        if (! deferred->requested.exchange (false, std::memory_order_acq_rel) || ! deferred->call)
        {
            ++i;
            continue;
        }

        deferred->call();
        i = i < r.calls.size() && r.calls[i] == deferred ? i + 1 : 0;
    }
}

} // namespace tarnwick
