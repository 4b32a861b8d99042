#include "browser/search/SearchLayout.h"
#include "core/library/LibraryManager.h"
#include "core/shared/MySharedData.h"
#include "support/ProcessorRig.h"
#include "support/StandInService.h"
#include "synth/TarnwickSynthAP.h"

#include <benchmark/benchmark.h>

namespace tarnwick
{
namespace
{

using namespace std::chrono_literals;

constexpr int numResults = 400;

/** The browser's search panel of a synth, holding 400 results of the stand-in service. */
struct FullResultList
{
    explicit FullResultList (bool wide)
    {
        service.setPresetPageSize (20);

        for (int i = 1; i <= numResults; ++i)
            service.addPreset ({ i,
                                 "Preset " + juce::String (i),
                                 synth.getName(),
                                 1 + i % 4,
                                 "Pack " + juce::String (1 + i % 4),
                                 {},
                                 -1,
                                 0.99 });

        panel = std::make_unique<SearchLayout> (&synth);
        panel->setSize (wide ? 1000 : 300, 500); // wide shows the table, narrow the pack and item columns
        auto& client = getSharedData()->getLibraryManager()->getWebClient();
        filled = waitUntil (
            [&]
            {
                return all().getNumChildren() == numResults && ! panel->isLocalSearchRunning()
                       && ! client.isThreadRunning() && client.getNumQueuedRequests() == 0;
            });
        ProcessorRig::runMessageLoop (300ms);
        list = wide ? static_cast<juce::Component*> (&panel->getTable()) : &panel->getColumns();
        viewport = wide ? panel->getTable().getListBox().getViewport() : &panel->getColumns().getItemViewport();
    }

    juce::ValueTree all() const
    {
        return panel->getResults()
            .getChildWithName ("packs")
            .getChildWithProperty ("name", "All")
            .getChildWithName ("presets");
    }

    StandInService service;
    TarnwickSynthAP synth;
    std::unique_ptr<SearchLayout> panel;
    juce::Component* list = nullptr;
    juce::Viewport* viewport = nullptr;
    bool filled = false;
};

/** Scrolls a list of 400 results from the top to near its end and back, 7 pixels a frame as a wheel or a
    drag does, and paints every frame as the screen would. Reports the time per frame (the scroll and
    the paint) and the requests that the service saw meanwhile, which must be none: the page that scrolling
    past the end asks for is not reached. */
void resultListScrolls (benchmark::State& state)
{
    FullResultList results (state.range (0) != 0);

    if (! results.filled || results.viewport == nullptr)
    {
        state.SkipWithError ("the 400 results did not arrive");
        return;
    }

    auto* list = results.list;
    juce::Image frame (juce::Image::RGB, list->getWidth(), list->getHeight(), true);
    const int travel = results.viewport->getViewedComponent()->getHeight() - results.viewport->getHeight() - 100;
    int y = 0, step = 7;
    std::int64_t frames = 0;
    std::chrono::duration<double> busy {};
    results.service.clearRequests();

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();

        for (int i = 0; i < 100; ++i, ++frames)
        {
            y += step;

            if (y <= 0 || y >= travel)
                step = -step;

            results.viewport->setViewPosition (0, juce::jlimit (0, travel, y));
            juce::Graphics g (frame);
            list->paintEntireComponent (g, false);
        }

        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        busy += taken;
        state.SetIterationTime (taken.count());
        ProcessorRig::dispatchPendingMessages();
    }

    state.counters["ms/frame"] = frames > 0 ? 1000.0 * busy.count() / (double) frames : 0.0;
    state.counters["requests"] = results.service.countRequests();
    state.counters["scrolled px"] = travel;
}

} // namespace

BENCHMARK (resultListScrolls)->ArgName ("table")->Arg (1)->Arg (0)->UseManualTime()->Unit (benchmark::kMillisecond);

} // namespace tarnwick
