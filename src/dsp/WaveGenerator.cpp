/*
 * Renders one cycle of a basic wave on a background thread, shares equal results between
 * generators and plays them back with phase, pitch and gain ramps. A request passes from
 * requestRender to the renderer's loop, where render gathers the settings into a RenderKey, gets a
 * matching set from the pool or computes it, and swaps it in with install. Playback takes a
 * counted reference with getTables, so a swap in mid-block leaves the set being read alone. The
 * settings cross threads as atomics, while the phase and the ramps have no guard and rely on a
 * single playing thread.
 */
#include "dsp/WaveGenerator.h"

#include "dsp/StoredValue.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace tarnwick
{

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr float pi = juce::MathConstants<float>::pi;

// The pitch and tone settings reach at most a few octaves; stored values are held to ten.
constexpr double widestPitchRatio = 1024.0;
// In semitones: 120 / 12 is ten octaves, the same span as the ratio 1024 = 2^10.
constexpr double widestToneOffset = 120.0;

namespace keys
{
// Property names in saved trees: saveState writes them and loadState looks them up, so renaming
// one loses that setting from states saved earlier.
const juce::Identifier waveType { "waveType" };
const juce::Identifier masterPitchOffset { "masterPitchOffset" };
const juce::Identifier volume { "volume" };
const juce::Identifier pan { "pan" };
const juce::Identifier skew { "skew" };
const juce::Identifier blepOvertoneDepth { "blepOvertoneDepth" };
const juce::Identifier phaseAngleTarget { "phaseAngleTarget" };
const juce::Identifier stereo { "stereo" };
const juce::Identifier hardSync { "hardSync" };
const juce::Identifier toneOffset { "toneOffset" };
} // namespace keys

/** What a rendered set depends on. Generators asking for equal settings share one set. */
struct RenderKey
{
    int size = 0, type = 0;
    // syncRatio is the tone ratio over the pitch ratio. blepRatio is the overtone depth over 256,
    // so the default depth of 128 gives 0.5.
    float syncRatio = 1.0f, skew = 0.0f, blepRatio = 0.5f;
    bool bleps = true;

    // Floats must match exactly, so values a rounding step apart get sets of their own. A new
    // setting that shapes the samples has to be compared here too, or a generator could be handed
    // tables rendered with another value.
    bool operator== (const RenderKey& other) const
    {
        return size == other.size && type == other.type && juce::exactlyEqual (syncRatio, other.syncRatio)
               && juce::exactlyEqual (skew, other.skew) && juce::exactlyEqual (blepRatio, other.blepRatio)
               && bleps == other.bleps;
    }
};

/** Holds every table set in the process, so that a set is freed here, on a renderer thread, once no
    generator or reader holds it, and so that equal sets are rendered once.

    Threads: any renderer; a mutex guards the lists, never held during a render. */
class TablePool
{
public:
    static TablePool& get()
    {
        static TablePool pool;
        return pool;
    }

    /** The set for the key: a held one, or one that make renders. While another renderer makes the same
        set this waits for it, giving up (with nothing) when shouldStop says so. */
    WaveTables::Ptr obtain (const RenderKey& key, const std::function<WaveTables::Ptr()>& make,
                            const std::function<bool()>& shouldStop)
    {
        {
            std::unique_lock lock (mutex);

            // Each turn searches both lists afresh: after a wait the set may have been published,
            // or the other renderer may have given up, and then this one takes the work over.
            for (;;)
            {
                for (auto& entry : shared)
                    if (entry.key == key)
                        return entry.tables;

                if (std::find (inProgress.begin(), inProgress.end(), key) == inProgress.end())
                    break;

                if (shouldStop())
                    return {};

                // The timeout is needed because shouldStop can change its answer without anyone
                // notifying the condition.
                finished.wait_for (lock, std::chrono::milliseconds (10));
            }

            // Marked before the lock is let go, so that a second renderer with an equal key waits
            // instead of rendering the same set.
            inProgress.push_back (key);
        }

        // Runs unlocked, so renderers with other keys carry on meanwhile.
        auto made = make();

        {
            const std::scoped_lock lock (mutex);
            // The mark goes even when make gave up, or renderers waiting for this key would wait
            // until told to stop.
            inProgress.erase (std::find (inProgress.begin(), inProgress.end(), key));

            if (made != nullptr)
                shared.push_back ({ key, made });

            // The new entry survives this sweep because made still holds a second reference.
            sweep();
        }

        finished.notify_all();
        return made;
    }

    /** Keeps a set that is not shared (noise, the silent start) until nobody holds it. */
    void retain (WaveTables::Ptr tables)
    {
        // The caller must keep a reference of its own during this call, or the sweep below frees
        // the set at once.
        const std::scoped_lock lock (mutex);
        loose.push_back (std::move (tables));
        sweep();
    }

private:
    struct Entry
    {
        RenderKey key;
        WaveTables::Ptr tables;
    };

    // Call with the mutex held. A count of 1 means that only the pool still holds the set, and a
    // fresh reference to it could come only through obtain, which needs the same mutex. An unused
    // set stays in memory until the next sweep.
    void sweep()
    {
        std::erase_if (shared, [] (const Entry& e) { return e.tables->getReferenceCount() == 1; });
        std::erase_if (loose, [] (const WaveTables::Ptr& t) { return t->getReferenceCount() == 1; });
    }

    std::mutex mutex;
    std::condition_variable finished;
    std::vector<Entry> shared;
    std::vector<WaveTables::Ptr> loose;
    std::vector<RenderKey> inProgress;
};

float wrapAngle (float angle)
{
    angle = std::fmod (angle, twoPi);
    return angle < 0.0f ? angle + twoPi : angle;
}
} // namespace

//==============================================================================
WaveGenerator::WaveRenderer::WaveRenderer (WaveGenerator& ownerToRender)
    : juce::Thread ("wave renderer"), owner (ownerToRender)
{
    for (auto& t : tables)
        t.assign ((size_t) tableSize.load(), 0.0f);
}

WaveGenerator::WaveRenderer::~WaveRenderer()
{
    // The owning generator has already called this in its own destructor; a second call finds the
    // thread stopped and changes nothing.
    shutDown();
}

void WaveGenerator::WaveRenderer::shutDown()
{
    {
        const juce::ScopedLock sl (requestLock);
        closed = true;
    }

    // Called without requestLock, which run must take before it can leave; holding the lock here
    // would stall both until the timeout.
    stopThread (1000);

    // An interrupted run may leave idle unsignalled, so it is signalled here to release anyone in
    // waitUntilIdle.
    const juce::ScopedLock sl (requestLock);
    rendering = false;
    idle.signal();
}

void WaveGenerator::WaveRenderer::requestRender()
{
    const juce::ScopedLock sl (requestLock);

    if (closed)
        return;

    renderWanted = true;
    // Reset under the lock that run signals it under, so a waiter cannot take the end of an
    // earlier render for the end of this one.
    idle.reset();

    if (rendering)
        return; // the running render sees the request when it ends

    // Waiting with requestLock held cannot deadlock: rendering was false, so run has left its last
    // locked section. Without the wait, startThread would do nothing while the old thread lingers,
    // and rendering would stay true with nobody at work.
    rendering = true;
    waitForThreadToExit (-1); // a thread that has just finished is still on its way out
    startThread();
}

void WaveGenerator::WaveRenderer::setTableSize (int size)
{
    if (size < 1 || size == tableSize.load())
        return;

    // A running render of the old length notices the change at its next sample and gives up; the request
    // renders the new length right after, with no wait here.
    tableSize.store (size);
    requestRender();
}

bool WaveGenerator::WaveRenderer::shouldAbandon (int size) const
{
    // Asked for each sample of a render and during waits in the pool, which keeps shutdown and
    // length changes quick.
    return threadShouldExit() || tableSize.load() != size;
}

bool WaveGenerator::WaveRenderer::waitUntilIdle (int timeoutMs)
{
    return idle.wait ((double) timeoutMs);
}

void WaveGenerator::WaveRenderer::run()
{
    for (;;)
    {
        {
            // Deciding to stop and clearing rendering are one step under the lock: a request
            // either is seen here or finds rendering false and starts the thread again.
            const juce::ScopedLock sl (requestLock);

            if (! renderWanted || threadShouldExit())
            {
                rendering = false;

                if (! renderWanted)
                    idle.signal();

                return;
            }

            // Cleared before the render, not after, so that a request arriving during it sets the
            // flag again and earns another pass.
            renderWanted = false;
        }

        render();
    }
}

void WaveGenerator::WaveRenderer::render()
{
    RenderKey key;
    key.size = tableSize.load();
    // Held to the valid range because it indexes the renderer's tables.
    key.type = juce::jlimit (0, numWaveTypes - 1, owner.waveType.load());
    key.blepRatio = juce::jlimit (0.001f, 1.0f, owner.blepOvertoneDepth.load() / 256.0f);
    // The difference of the two pitches in semitones, turned back into a ratio: a tone ratio of 3
    // over a pitch ratio of 1.5 is 12 semitones, so 2. Moving pitch and tone together leaves it
    // unchanged, apart from rounding.
    key.syncRatio = std::pow (
        2.0f,
        (12.0f * std::log2 (owner.toneRatio.load()) - 12.0f * std::log2 (owner.masterPitchOffset.load())) / 12.0f);
    key.skew = owner.skew.load();
    key.bleps = owner.blepEnabled.load();

    auto make = [this, key]() -> WaveTables::Ptr
    {
        // The second check catches a length change that came after the last sample was written.
        if (! renderTable (key.type, key.size, key.syncRatio, key.skew, key.bleps) || shouldAbandon (key.size))
            return {};

        return owner.makeTables (tables[(size_t) key.type]);
    };

    WaveTables::Ptr made;

    // Noise goes round the sharing, since equal keys would give every noise generator the same
    // samples.
    if (key.type == noise)
    {
        made = make(); // new noise at every render

        if (made != nullptr)
            TablePool::get().retain (made);
    }
    else
    {
        made = TablePool::get().obtain (key, make, [this, size = key.size] { return shouldAbandon (size); });
    }

    if (made == nullptr)
        return; // asked to stop, or the length changed: the previous tables stay

    // Installed before the message goes out, so that listeners who fetch the tables find the new
    // set.
    owner.install (made);
    owner.sendChangeMessage();
}

bool WaveGenerator::WaveRenderer::renderTable (int type, int size, float syncRatio, float skewAmount, bool withBleps)
{
    minBlep.setRatio (juce::jlimit (0.001f, 1.0f, owner.blepOvertoneDepth.load() / 256.0f));
    // An abandoned render returns with its steps still waiting, and they must not reach this one.
    minBlep.clearSteps();

    auto& t = tables[(size_t) type];
    t.resize ((size_t) size, 0.0f);
    float previous = 0.0f;

    for (int j = 0; j < size; ++j)
    {
        if (shouldAbandon (size))
            return false;

        // The sync ratio sets how many turns fit in the table: at 2 and 1024 samples the wave
        // restarts at sample 512; at 1.5 it is cut off half way through its second turn, which is
        // the hard-sync jump.
        auto angle = std::fmod ((float) j / (float) size * twoPi * syncRatio, twoPi);

        // The warp pushes the angle forward by the skew at 0 and back by it at pi, so the result
        // can leave the turn and is wrapped.
        if (! juce::exactlyEqual (skewAmount, 0.0f))
            angle = wrapAngle (angle + skewAmount * std::cos (angle));

        float value = 0.0f;

        switch (type)
        {
            case sine: value = std::sin (angle); break;
            // Both saws are shifted by half a turn, so they start at 0 and jump at pi: the rising
            // one from nearly 1 to -1, the falling one the other way.
            case sawDown: value = -(std::fmod (angle + pi, twoPi) / pi - 1.0f); break;
            case sawUp: value = std::fmod (angle + pi, twoPi) / pi - 1.0f; break;
            case triangle:
            {
                // The quarter-turn shift lines the triangle up with the sine: angle 0 gives m =
                // 0.25 and value 0, pi / 2 gives m = 0.5 and value 1.
                const auto m = std::fmod (angle + pi * 0.5f, twoPi) / twoPi;
                value = ((m < 0.5f ? 2.0f * m : 1.0f - 2.0f * (m - 0.5f)) - 0.5f) * 2.0f;
                break;
            }
            case square: value = angle >= pi ? -1.0f : 1.0f; break;
            default: value = (random.nextFloat() - 0.5f) * 2.0f; break;
        }

        // A change of 0.1 or more between neighbours counts as a jump. At 1024 samples and ratio 1
        // a triangle moves about 0.004 per sample and adds none, while the square's fall from 1 to
        // -1 adds a step of 2. Short tables and high sync ratios steepen the slopes towards that
        // limit. The first sample has no predecessor yet; its jump is handled after the loop.
        if (withBleps && j > 0 && std::abs (previous - value) >= 0.1f)
            minBlep.addStep ({ (float) -j, 0.0f, previous - value });

        t[(size_t) j] = value;
        previous = value;
    }

    if (! withBleps)
        return true;

    // The table is read in a circle, so the join from the last sample to the first can jump too: a
    // plain square ends at -1 and starts at 1, a step of -2.
    if (std::abs (t.back() - t.front()) >= 0.1f)
        minBlep.addStep ({ 0.0f, 0.0f, t.back() - t.front() });

    // Each pass moves the steps on by a table length, so a correction that runs past the end carries on
    // at the start; a correction is shorter than a few passes.
    const auto passes = minBlep.getCorrection().getNumSamples() / size + 2;

    // For example, a 100-sample correction in a 1024-sample table gives 100 / 1024 + 2 = 2 passes;
    // the loop ends sooner once no steps remain.
    for (int pass = 0; pass < passes && ! minBlep.hasNoSteps(); ++pass)
    {
        if (shouldAbandon (size))
            return false;

        minBlep.applySteps (t.data(), size);
    }

    return true;
}

//==============================================================================
WaveGenerator::WaveGenerator() : renderer (*this)
{
    // A silent set stands in until the first render is done, because playback dereferences the
    // installed pointer without a null check.
    WaveTables::Ptr silent = new WaveTables();
    silent->table.assign ((size_t) renderer.getTableSize(), 0.0f);
    silent->table8.assign (silent->table.size() / 8, 0.0f);
    silent->table64.assign (silent->table.size() / 64, 0.0f);
    TablePool::get().retain (silent);
    installed = silent;

    pitchFactor.reset ((int) std::floor (44100.0 * 0.05));
    phaseTarget.reset ((int) std::floor (44100.0 * 0.05));
    // With zero steps a new gain target takes effect at once; setSampleRate gives these ramps
    // their length.
    gainLeft.reset (0);
    gainRight.reset (0);

    // Last, because it starts the thread that reads this object's members.
    requestRender();
}

WaveGenerator::~WaveGenerator()
{
    // The renderer is declared before the installed set and the copy reader, so those are
    // destroyed first; a render still running would use them after their end.
    renderer.shutDown();
    masterReference.clear();
}

// Runs on the renderer thread, which is the only user of copyReader. A table of 1024 samples gets
// copies of 128 and 16.
WaveTables::Ptr WaveGenerator::makeTables (const std::vector<float>& rendered)
{
    WaveTables::Ptr tables = new WaveTables();
    tables->table = rendered;

    const auto n = rendered.size();
    tables->table8.resize (n / 8);
    tables->table64.resize (n / 64);

    copyReader.reset (0.0f);
    copyReader.resampleTable (tables->table8, tables->table);
    // Reset again so that nothing the filters kept from the first copy colours the second.
    copyReader.reset (0.0f);
    copyReader.resampleTable (tables->table64, tables->table);
    return tables;
}

void WaveGenerator::install (WaveTables::Ptr tables)
{
    {
        const juce::SpinLock::ScopedLockType sl (installLock);
        // Swapping leaves the old set in the parameter, so its reference is dropped after the lock
        // is released.
        std::swap (installed, tables);
    }

    // The old set is released here; the pool frees it once no reader holds it.
}

WaveTables::Ptr WaveGenerator::getTables() const
{
    // The copy raises the reference count under the lock, so install cannot drop the set between
    // reading the pointer and counting it.
    const juce::SpinLock::ScopedLockType sl (installLock);
    return installed;
}

void WaveGenerator::requestRender (Render when)
{
    if (when == Render::later)
    {
        renderAsked = true;
        return;
    }

    // This render covers any change left for later. Clearing the flag first means that one left
    // from here on is still remembered.
    renderAsked = false;
    renderer.requestRender();
}

void WaveGenerator::renderIfAsked()
{
    // Tests and clears in one step, so two callers start one render and a change arriving
    // meanwhile is kept.
    if (renderAsked.exchange (false))
        renderer.requestRender();
}

void WaveGenerator::setBlepOvertoneDepth (float depth, Render when)
{
    blepOvertoneDepth.store (depth);
    requestRender (when);
}

void WaveGenerator::setPitchOffset (float semitones, Render when)
{
    // Read before the pitch is stored, since the tone offset is worked out from both ratios. With
    // a tone offset of 7, moving the pitch from 0 to 12 semitones sets the pitch ratio to 2 and
    // the tone ratio to 2^(19/12), about 3.
    const auto toneAbovePitch = getToneOffset();
    masterPitchOffset.store (std::pow (2.0f, semitones / 12.0f));
    toneRatio.store (std::pow (2.0f, (toneAbovePitch + semitones) / 12.0f));
    requestRender (when);
}

void WaveGenerator::setToneOffset (float semitones, Render when)
{
    toneRatio.store (std::pow (2.0f, (12.0f * std::log2 (masterPitchOffset.load()) + semitones) / 12.0f));
    requestRender (when);
}

float WaveGenerator::getToneOffset() const
{
    return 12.0f * std::log2 (toneRatio.load()) - 12.0f * std::log2 (masterPitchOffset.load());
}

void WaveGenerator::setPhaseIncrement (float baseRadiansPerSample)
{
    toneIncrement = baseRadiansPerSample * toneRatio.load();
    pitchIncrement = baseRadiansPerSample * masterPitchOffset.load();
    // Takes the pitch factor as it stands now; moving the ramp with advancePitchFactor does not
    // reach increment until this is called again.
    increment = toneIncrement * pitchFactor.getCurrentValue();
}

float WaveGenerator::getPeriodInSamples() const
{
    // Leaves the pitch factor out, so glides and bends do not change the result.
    return twoPi / toneIncrement;
}

float WaveGenerator::advancePitchFactor (int numSamples)
{
    pitchFactor.skip (numSamples);
    return pitchFactor.getCurrentValue();
}

void WaveGenerator::takePhaseTarget()
{
    phaseTarget.setTargetValue (phaseTargetRadians.load());
}

float WaveGenerator::advancePhaseTarget (int numSamples)
{
    // Any thread may store the target, but only the playing thread may touch the ramp, so the
    // value is carried over here.
    takePhaseTarget();
    phaseTarget.skip (numSamples);
    return phaseTarget.getCurrentValue();
}

float WaveGenerator::advancePhase (float delta)
{
    // A negative delta can leave the phase below zero, which readTable accepts.
    phase = std::fmod (phase + delta, twoPi);
    return phase;
}

void WaveGenerator::resetPhase()
{
    const auto target = phaseTargetRadians.load();
    // The added turn keeps start phases down to -2 pi from going negative: -pi / 2 becomes 3 pi /
    // 2.
    phase = std::fmod (target + twoPi, twoPi);
    phaseTarget.setCurrentAndTargetValue (target);
    // The gains start from zero, so what follows fades in over the ramp.
    gainLeft.setCurrentAndTargetValue (0.0f);
    gainRight.setCurrentAndTargetValue (0.0f);
    pitchFactor.setCurrentAndTargetValue (1.0f);
}

void WaveGenerator::setSampleRate (float rate)
{
    sampleRate = rate;
    // At 48000 this is 2400 steps, and 4800 for the ramps below. Resetting also makes a ramp jump
    // to its target, so a change of rate cuts a running glide short.
    phaseTarget.reset ((int) std::floor (rate * 0.05));
    pitchFactor.reset ((int) std::floor (rate * 0.1));
    gainLeft.reset ((int) std::floor (rate * 0.1));
    gainRight.reset ((int) std::floor (rate * 0.1));
}

float WaveGenerator::readTable (const WaveTables& tables, float angle)
{
    const auto& t = tables.table;

    if (t.empty())
        return 0.0f;

    const auto size = (float) t.size();
    // Turns the angle into a table position: pi / 2 in 1024 samples is 256.
    auto p = std::fmod (angle / twoPi * size, size);

    if (p < 0.0f)
        p += size;

    // An infinite or NaN angle ends up here as NaN, whose conversion to an integer would be
    // undefined.
    if (! std::isfinite (p))
        p = 0.0f;

    auto index = (size_t) p;

    // A tiny negative position plus the size can round to the size itself, one past the end; the
    // weight is then 0, so the first sample is returned unchanged.
    if (index >= t.size())
        index = 0;

    // The last sample blends into the first, since the table is one closed cycle.
    const auto next = index + 1 == t.size() ? 0 : index + 1;
    const auto weight = p - std::floor (p);
    return t[index] + weight * (t[next] - t[index]);
}

float WaveGenerator::getTableValue (float angle) const
{
    // Takes the lock and a reference on each call; loops over a block fetch the set once instead,
    // as renderToBuffer does.
    const auto tables = getTables();
    return readTable (*tables, angle);
}

float WaveGenerator::getCurrentValue() const
{
    auto a = phase;
    const auto skewAmount = skew.load();

    if (! juce::exactlyEqual (skewAmount, 0.0f))
        a += skewAmount * std::cos (phase);

    // With offset 1 and full volume a wave from -1 to 1 comes out as 0 to 1; with offset 0 it
    // spans -0.5 to 0.5.
    return (getTableValue (wrapAngle (a)) + offset.load()) * 0.5f * volume.load();
}

float WaveGenerator::channelGain (int channel)
{
    // The limits keep both divisions below away from zero, and the limited value is written back
    // to the setting.
    const auto p = juce::jlimit (0.01f, 0.99f, pan.load());
    pan.store (p);

    // pannedAt starts as NaN, which equals nothing, so the first call computes the gains.
    if (! juce::exactlyEqual (p, pannedAt))
    {
        pannedAt = p;

        for (int side = 0; side < 2; ++side)
        {
            // Centre gives 6 - 3 / 0.5 = 0 dB on both sides. At 0.01 the left side gets about 3 dB
            // and the right about -294 dB, which counts as zero.
            const auto dB = side == 0 ? 6.0f - 3.0f / (1.0f - p) : 6.0f - 3.0f / p;
            panGains[side] = dB <= -100.0f ? 0.0f : std::pow (10.0f, dB / 20.0f);
        }
    }

    // Volume is applied outside the stored gains, so changing it needs no new powers.
    return panGains[channel % 2 == 0 ? 0 : 1] * volume.load();
}

float WaveGenerator::channelSign (int channel) const
{
    // Stereo inverts the second channel's polarity.
    return channel == 1 && stereo.load() ? -1.0f : 1.0f;
}

void WaveGenerator::renderToBuffer (juce::AudioBuffer<float>& buffer)
{
    const auto tables = getTables();
    const auto channels = std::min (2, buffer.getNumChannels());
    Ramp* ramps[] = { &gainLeft, &gainRight };
    float targets[2] {}, signs[2] {};

    for (int c = 0; c < channels; ++c)
    {
        targets[c] = channelGain (c);
        signs[c] = channelSign (c);
    }

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto v = readTable (*tables, phase);

        for (int c = 0; c < channels; ++c)
        {
            // Setting an unchanged target again does not restart a running ramp.
            ramps[c]->setTargetValue (targets[c]);
            buffer.setSample (c, i, ramps[c]->getNextValue() * signs[c] * v);
        }

        // The added turn keeps the phase from going negative when the increment is negative by up
        // to one turn.
        phase = std::fmod (phase + increment + twoPi, twoPi);
    }
}

void WaveGenerator::addToBuffer (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination)
{
    if (juce::exactlyEqual (volume.load(), 0.0f) || source.getNumChannels() == 0)
        return;

    const auto n = std::min (source.getNumSamples(), destination.getNumSamples());
    Ramp* ramps[] = { &gainLeft, &gainRight };

    for (int c = 0; c < std::min (2, destination.getNumChannels()); ++c)
    {
        ramps[c]->setTargetValue (channelGain (c));
        // The ramp moves on by the whole block and its end value scales every sample, so the gain
        // changes in steps from block to block. Only the source's first channel is used.
        ramps[c]->skip (n);
        destination.addFrom (c, 0, source, 0, 0, n, ramps[c]->getCurrentValue() * channelSign (c));
    }
}

bool WaveGenerator::isSilent() const
{
    auto standsAtZero = [] (const Ramp& r)
    { return ! r.isSmoothing() && juce::exactlyEqual (r.getCurrentValue(), 0.0f); };

    // Zero volume alone is not enough: a gain ramp may still be fading out.
    return juce::exactlyEqual (volume.load(), 0.0f) && standsAtZero (gainLeft) && standsAtZero (gainRight);
}

// A ValueTree is a handle to shared data, so writing to this copy changes the caller's tree.
void WaveGenerator::saveState (juce::ValueTree tree) const
{
    tree.setProperty (keys::waveType, waveType.load(), nullptr);
    tree.setProperty (keys::masterPitchOffset, (double) masterPitchOffset.load(), nullptr);
    tree.setProperty (keys::volume, (double) volume.load(), nullptr);
    tree.setProperty (keys::pan, (double) pan.load(), nullptr);
    tree.setProperty (keys::skew, (double) skew.load(), nullptr);
    tree.setProperty (keys::blepOvertoneDepth, (double) blepOvertoneDepth.load(), nullptr);
    tree.setProperty (keys::phaseAngleTarget, (double) phaseTargetRadians.load(), nullptr);
    tree.setProperty (keys::stereo, stereo.load(), nullptr);
    tree.setProperty (keys::hardSync, hardSync, nullptr);
    // Kept as an offset above the pitch, not as a ratio; loadState rebuilds the tone ratio from
    // both.
    tree.setProperty (keys::toneOffset, (double) getToneOffset(), nullptr);
}

void WaveGenerator::loadState (const juce::ValueTree& tree)
{
    // A type outside the six, or a pitch ratio that is not a positive number, takes the load default.
    const auto type = readNumber<double> (tree, keys::waveType, (double) sine);
    // Compared as a double before the cast, since converting NaN or an out-of-range value to int
    // is undefined.
    waveType.store (type >= 0.0 && type < (double) numWaveTypes ? (int) type : (int) sine);

    auto ratio = readNumber<double> (tree, keys::masterPitchOffset, 1.0);

    // Written as a negation so that NaN fails the test too.
    if (! (ratio > 0.0))
        ratio = 1.0;

    ratio = juce::jlimit (1.0 / widestPitchRatio, widestPitchRatio, ratio);
    masterPitchOffset.store ((float) ratio);

    volume.store (readNumber<float> (tree, keys::volume, volume.load(), 0.0f, 1.0f));
    pan.store (readNumber<float> (tree, keys::pan, pan.load(), 0.0f, 1.0f));
    skew.store (readNumber<float> (tree, keys::skew, skew.load(), -1.0f, 1.0f));
    blepOvertoneDepth.store (readNumber<float> (tree, keys::blepOvertoneDepth, 64.0f));
    setPhaseTarget (readNumber<float> (tree, keys::phaseAngleTarget, phaseTargetRadians.load()));
    stereo.store (readNumber<int> (tree, keys::stereo, 0) != 0);
    hardSync = true;

    const auto tone = readNumber<double> (tree, keys::toneOffset, 0.0, -widestToneOffset, widestToneOffset);
    // Needs the checked pitch ratio from above: ratio 2 with a tone of 12 semitones gives 4.
    toneRatio.store ((float) std::pow (2.0, (12.0 * std::log2 (ratio) + tone) / 12.0));

    // Comes after all the stores, so the render it starts sees the whole loaded state.
    requestRender();
    sendChangeMessage();
}

} // namespace tarnwick
