/*
 * Measures what audio processing costs, as time spent over the length of the audio rendered. A
 * meter hands blocks one at a time to its own audio thread, through a mutex and two condition
 * variables, and turns the message loop before it waits for the result. An effect in a slot is
 * processed on the calling thread instead, through a host or, if the slot stays empty, on its own.
 * Its settings are changed first, then it is settled, then measured, which keeps start-up work out
 * of the figures.
 */
#include "BenchSupport.h"

#include "core/hosting/HostingFixtures.h"
#include "core/hosting/InternalPluginFactory.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tarnwick::bench
{

std::int64_t heapCallsOnThisThread()
{
    return testing::HeapCalls::onThisThread().allocations;
}

AudioThreadMeter::AudioThreadMeter (ProcessorRig& rigToDrive) : rig (rigToDrive)
{
    auto& processor = rig.getProcessor();
    // Blocks are processed in place, so the buffer takes the larger count: 0 inputs and 2 outputs
    // need 2 channels.
    const auto channels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    buffer.setSize (channels, rig.getBlockSize());
    midiBuffer.ensureSize (4096);
    // Started last, once the buffers that the thread reads have their size.
    audioThread = std::thread ([this] { runAudioThread(); });
}

AudioThreadMeter::~AudioThreadMeter()
{
    {
        // Setting the flag under the lock keeps the audio thread from missing it between testing
        // its condition and falling asleep.
        const std::scoped_lock lock (handOver);
        finished = true;
    }

    blockWaiting.notify_one();
    audioThread.join();
}

void AudioThreadMeter::runAudioThread()
{
    auto& processor = rig.getProcessor();

    for (;;)
    {
        {
            std::unique_lock lock (handOver);
            blockWaiting.wait (lock, [this] { return waiting || finished; });

            // Tested before a block is taken, so a stop ends the thread without rendering again.
            if (finished)
                return;

            // Cleared while the lock is held; left set, it would let the next pass render the same
            // block again unasked.
            waiting = false;
        }

        // The count is kept per thread, so both readings have to be taken here and not in
        // renderBlock.
        const auto before = heapCallsOnThisThread();
        const auto start = std::chrono::steady_clock::now();

        {
            const testing::HeapCounting counting;
            const juce::ScopedLock callbackLock (processor.getCallbackLock());
            processor.processBlock (buffer, midiBuffer);
        }

        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;

        {
            const std::scoped_lock lock (handOver);
            took = seconds;
            blockHeapCalls = heapCallsOnThisThread() - before;
            done = true;
        }

        blockDone.notify_one();
    }
}

double AudioThreadMeter::renderBlock (const juce::MidiBuffer& midi)
{
    // The buffers are filled outside the lock: the previous call returned after the audio thread
    // was done, and that thread leaves them alone until waiting is set.
    buffer.clear();
    midiBuffer.clear();
    midiBuffer.addEvents (midi, 0, -1, 0);

    {
        const std::scoped_lock lock (handOver);
        waiting = true;
        done = false;
    }

    blockWaiting.notify_one();
    ProcessorRig::dispatchPendingMessages();

    std::unique_lock lock (handOver);
    blockDone.wait (lock, [this] { return done; });

    heapCalls += blockHeapCalls;
    busy += took;
    ++blocks;

    // The position moves on after the block is done, so it stays put while the processor renders.
    rig.getPlayHead().advance (buffer.getNumSamples());
    return took.count();
}

void AudioThreadMeter::renderIteration (benchmark::State& state)
{
    // Rounded up: 48000 / 512 = 93.75 gives 94 blocks, slightly more than a second.
    const auto blocksPerSecond = (int) std::ceil (rig.getSampleRate() / rig.getBlockSize());
    double seconds = 0.0;

    for (int i = 0; i < blocksPerSecond; ++i)
        seconds += renderBlock();

    state.SetIterationTime (seconds);
}

void AudioThreadMeter::report (benchmark::State& state) const
{
    // For example, 75 blocks of 512 at 48 kHz last 0.8 s, so 0.04 s of processing is 5 %. With no
    // blocks rendered the share is 0.
    const auto audioSeconds = (double) blocks * rig.getBlockSize() / rig.getSampleRate();
    state.counters["core%"] = audioSeconds > 0.0 ? 100.0 * busy.count() / audioSeconds : 0.0;
    state.counters["heap calls"] = (double) heapCalls;
}

std::int64_t residentBytes()
{
    // The second field holds the resident pages. If the file cannot be read, both numbers stay 0
    // and so does the result.
    std::ifstream statm ("/proc/self/statm");
    std::int64_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (std::int64_t) sysconf (_SC_PAGESIZE);
}

int threadCount()
{
    int count = 0;

    // The kernel lists one directory per thread here, the main thread included.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator ("/proc/self/task"))
        ++count;

    return count;
}

// The rate is declared before the host, so it is in place when the host is built. The type has to
// be a listed one, as the lookup's result is dereferenced at once.
EffectInSlot::EffectInSlot (int typeId) : rate (slotRate, slotBlock)
{
    host.prepare (slotRate, slotBlock);
    host.getSlot (0)->setPluginDescription (makeInternalPluginDescription (*findInternalPluginType (typeId)), true);

    // Effects that only others embed are not offered to a slot: those run on their own, as a slot would.
    if (! testing::waitUntil ([this] { return host.getPluginInstance (0) != nullptr; }, 2000))
    {
        direct = createInternalPlugin (typeId);
        direct->nestedInSlot = true;
        direct->setPlayHead (&getSharedData()->sharedPlayHead);
        direct->setRateAndBufferSizeDetails (slotRate, slotBlock);
        direct->prepareToPlay (slotRate, slotBlock);
    }

    // A fixed seed gives each run the same noise, from -0.25 to just under 0.25.
    juce::Random random (1);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < slotBlock; ++i)
            noise.setSample (c, i, 0.5f * (random.nextFloat() - 0.5f));

    // Effects that start switched off (the distortions) are measured switched on.
    if (auto* plugin = effect())
        plugin->enabledParam.setPlainValue (1.0f);
}

InternalPlugin* EffectInSlot::effect()
{
    // Null when the slot holds nothing or a plug-in of another class, so callers test the result.
    return direct != nullptr ? direct.get() : dynamic_cast<InternalPlugin*> (host.getPluginInstance (0));
}

void EffectInSlot::settle()
{
    // Past the first second, which settles glides and first designs and sizes what follows the tempo.
    for (int i = 0; i < (int) (slotRate / slotBlock); ++i)
        processBlock();
}

EffectInSlot::~EffectInSlot()
{
    if (direct != nullptr)
    {
        direct->releaseResources();
        direct->setPlayHead (nullptr);
    }
}

double EffectInSlot::processBlock (int length)
{
    // Keeps the storage when a block is shorter. The length may not exceed slotBlock, which is all
    // the noise there is.
    block.setSize (2, length, false, false, true);

    for (int c = 0; c < 2; ++c)
        block.copyFrom (c, 0, noise, c, 0, length);

    midi.clear();
    // The clock starts after the input is copied, which has to be redone per block because the
    // effect overwrites it.
    const auto start = std::chrono::steady_clock::now();

    {
        const testing::HeapCounting counting;

        if (direct != nullptr)
            direct->processBlock (block, midi);
        else
            host.process (block, midi);
    }

    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

void runEffectInSlot (benchmark::State& state, SlotRun run, const std::function<void (EffectInSlot&)>& setUp)
{
    const int typeId = (int) state.range (0);
    EffectInSlot effect (typeId);

    // Changes come before settling, so that what they set off is over before the count starts.
    if (setUp)
        setUp (effect);

    effect.settle();
    auto& transport = getSharedData()->sharedPlayHead;
    const int blocksPerSecond = (int) (EffectInSlot::slotRate / EffectInSlot::slotBlock);
    // Full, short, single-sample and odd lengths in turn; 93 blocks of them make 53775 samples,
    // against 95232 at full length.
    constexpr int raggedLengths[] = { EffectInSlot::slotBlock, 100, 1, 777, EffectInSlot::slotBlock - 1 };
    double busy = 0.0;
    std::int64_t samples = 0;
    const auto heapCallsBefore = heapCallsOnThisThread();

    for (auto _ : state)
    {
        double seconds = 0.0;

        for (int b = 0; b < blocksPerSecond; ++b)
        {
            // A ramp from 120 down to 60 bpm over the second, as a ritardando would give.
            if (run == SlotRun::tempoRamp)
                transport.setBpm (120.0f - 60.0f * (float) b / (float) blocksPerSecond);

            const int length = run == SlotRun::raggedBlocks ? raggedLengths[b % 5] : EffectInSlot::slotBlock;
            seconds += effect.processBlock (length);
            samples += length;
        }

        // Undoes the ramp, whose last block is at about 60.6 bpm, as the play head is shared
        // beyond this effect.
        transport.setBpm (120.0f);
        state.SetIterationTime (seconds);
        busy += seconds;
    }

    // Divides by the samples really rendered, so ragged and full blocks give comparable shares.
    state.counters["core%"] = samples > 0 ? 100.0 * busy * EffectInSlot::slotRate / (double) samples : 0.0;
    state.counters["heap calls"] = (double) (heapCallsOnThisThread() - heapCallsBefore) / (double) state.iterations();

    if (state.range (1) > 0)
        state.counters["target%"] = (double) state.range (1);

    state.SetLabel (findInternalPluginType (typeId)->ownName);
}

void effectCases (benchmark::internal::Benchmark* bench, std::initializer_list<std::pair<int, int>> typesAndTargets)
{
    // The two arguments become state.range (0) and state.range (1) in runEffectInSlot; a target of
    // 0 leaves out "target%".
    bench->ArgNames ({ "type", "target" });

    for (const auto& [type, target] : typesAndTargets)
        bench->Args ({ type, target });

    bench->UseManualTime()->Unit (benchmark::kMillisecond);
}

} // namespace tarnwick::bench
