#include "core/service/API_Adaptor.h"
#include "support/StandInService.h"

#include <benchmark/benchmark.h>

namespace tarnwick
{
namespace
{

/** How long a web client takes to go while a request and a download hang on a service that answers only
    after 20 s: the time a host waits when an instance is removed in the middle of a slow request. */
void destroyDuringASlowRequest (benchmark::State& state)
{
    StandInService service;
    service.setDelay (std::chrono::seconds (20));
    const auto target = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("slow.png");

    for (auto _ : state)
    {
        service.clearRequests();
        auto client = std::make_unique<API_Adaptor>();
        client->requestPack (1);
        client->downloadToFile (juce::URL (service.addressOf ("media/slow.png")), target.getFullPathName());

        if (! waitUntil ([&] { return service.countRequests() >= 2; }, std::chrono::seconds (10)))
        {
            state.SkipWithError ("the requests did not arrive");
            break;
        }

        const auto started = juce::Time::getMillisecondCounterHiRes();
        client.reset();
        state.SetIterationTime ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0);
    }
}

} // namespace

BENCHMARK (destroyDuringASlowRequest)->UseManualTime()->Iterations (5)->Unit (benchmark::kMillisecond);

} // namespace tarnwick
