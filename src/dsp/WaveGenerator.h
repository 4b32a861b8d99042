#pragma once

#include "dsp/MinBlepGenerator.h"
#include "dsp/TableReader.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <limits>
#include <vector>

namespace tarnwick
{

/** A complete set of tables for one wave: one cycle, and copies of an eighth and a sixty-fourth of its length
    for reading at high playback rates. A set never changes once it has been handed out, and it is freed on
    a renderer thread, never by a reader, so a reader may keep one for a whole block without a lock. */
struct WaveTables : juce::ReferenceCountedObject
{
    using Ptr = juce::ReferenceCountedObjectPtr<WaveTables>;

    std::vector<float> table, table8, table64;
};

/** The system's wavetable source: renders one cycle of a basic wave on its own thread, with a hard-sync
    ratio, a phase warp (skew) and minBLEP-smoothed jumps, and hands the result over as a `WaveTables` set.

    Voices read the tables themselves through `getTables`; LFOs and effects play it with `getCurrentValue`,
    `renderToBuffer`, `addToBuffer` and `advancePhase`; graphs draw it through `getTableValue`.

    Threads: the renderer thread renders and hands over sets under a spin lock held for a pointer copy. The
    settings below are atomics that any thread may set; a change reaches the tables with the next
    `requestRender`. The phase, the ramps and the play-out functions belong to the one thread that plays the
    generator (the audio thread once playing).
*/
class WaveGenerator : public juce::ChangeBroadcaster, public juce::ReferenceCountedObject
{
public:
    enum WaveType
    {
        sine = 0,
        sawDown,
        sawUp,
        triangle,
        square,
        noise,
        numWaveTypes
    };

    /** Renders the tables of its generator, once per request. A request made while a render runs is
        remembered, and the tables are rendered once more when that render ends. */
    class WaveRenderer : public juce::Thread, public juce::ChangeBroadcaster
    {
    public:
        explicit WaveRenderer (WaveGenerator& ownerToRender);
        ~WaveRenderer() override;

        /** Abandons a running render and renders again at the new length. Owners set it before they play. */
        void setTableSize (int size);
        int getTableSize() const { return tableSize.load(); }

        /** Starts a render, or, while one runs, makes sure another follows it. */
        void requestRender();

        /** Waits until no render is running or wanted; true when the tables are up to date. */
        bool waitUntilIdle (int timeoutMs);

        /** Ends a running render and accepts no further requests. */
        void shutDown();

    private:
        void run() override;
        void render();
        bool renderTable (int type, int size, float syncRatio, float skewAmount, bool withBleps);
        bool shouldAbandon (int size) const;

        std::atomic<int> tableSize { 1024 };
        MinBlepGenerator minBlep;
        std::array<std::vector<float>, numWaveTypes> tables;
        WaveGenerator& owner;
        juce::Random random;

        juce::CriticalSection requestLock;
        bool renderWanted = false, rendering = false, closed = false;
        juce::WaitableEvent idle { true };
    };

    WaveGenerator();
    ~WaveGenerator() override;

    /** When a change of a rendered setting asks for new tables: now, or later, by renderIfAsked. The audio
        thread leaves it for later: starting the renderer's thread takes the heap. */
    enum class Render
    {
        now,
        later
    };

    /** Asks the renderer for new tables after a change of a rendered setting. */
    void requestRender (Render when = Render::now);
    /** Starts the render that a change left for later, if one waits. Not on the audio thread. */
    void renderIfAsked();
    bool isRenderAsked() const noexcept { return renderAsked.load(); }

    /** The installed tables. A reader takes them once per block and keeps them for the block. */
    WaveTables::Ptr getTables() const;

    /** Waits for the tables of the latest request, so that a voice has its first set before it plays. */
    bool waitForTables (int timeoutMs = 1000) { return renderer.waitUntilIdle (timeoutMs); }

    void setBlepOvertoneDepth (float depth, Render when = Render::now);

    /** Sets the oscillator's pitch in semitones, keeping its tone offset above that pitch, and renders. */
    void setPitchOffset (float semitones, Render when = Render::now);

    /** Sets the tone (hard-sync) offset in semitones above the pitch, and renders. */
    void setToneOffset (float semitones, Render when = Render::now);
    float getToneOffset() const;

    void setPhaseIncrement (float baseRadiansPerSample);
    float getPitchIncrement() const { return pitchFactor.getCurrentValue() * pitchIncrement; }
    float getPeriodInSamples() const;
    float getIncrement() const { return increment; }

    /** The pitch ramp that the voice drives for glides and bends. Advancing returns the new value. */
    void setPitchFactorTarget (float ratio) { pitchFactor.setTargetValue (ratio); }
    float advancePitchFactor (int numSamples);
    float getPitchFactor() const { return pitchFactor.getCurrentValue(); }

    /** The start phase of notes and phase offset of LFOs, in radians; any thread may set it, the playing
        thread's ramp glides to it. */
    void setPhaseTarget (float radians) { phaseTargetRadians.store (radians); }
    float getPhaseTarget() const { return phaseTargetRadians.load(); }
    float advancePhaseTarget (int numSamples);
    float getPhaseTargetValue() const { return phaseTarget.getCurrentValue(); }

    void setPhase (float radians) { phase = radians; }
    float getPhase() const { return phase; }
    float advancePhase (float delta);
    void resetPhase();

    void setSampleRate (float rate);
    float getSampleRate() const { return sampleRate; }

    float getTableValue (float angle) const;
    float getCurrentValue() const;
    void renderToBuffer (juce::AudioBuffer<float>& buffer);
    void addToBuffer (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination);
    bool isSilent() const;

    void saveState (juce::ValueTree tree) const;
    void loadState (const juce::ValueTree& tree);

    float getMasterPitchOffset() const { return masterPitchOffset.load(); }
    float getToneRatio() const { return toneRatio.load(); }

    /** The renderer thread, named "wave renderer". */
    WaveRenderer renderer;

    std::atomic<int> waveType { square };
    std::atomic<float> blepOvertoneDepth { 128.0f };
    std::atomic<bool> blepEnabled { true };
    std::atomic<float> volume { 1.0f };
    std::atomic<float> pan { 0.5f };
    std::atomic<float> skew { 0.0f };
    std::atomic<float> offset { 0.0f };
    std::atomic<bool> stereo { false };

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    /** Builds the set for a rendered table: the table and its two shortened copies, each with zero mean. */
    WaveTables::Ptr makeTables (const std::vector<float>& rendered);

    /** Makes a complete set the installed one; readers holding the old set keep it for their block. */
    void install (WaveTables::Ptr tables);
    float channelGain (int channel);
    float channelSign (int channel) const;
    void takePhaseTarget();
    static float readTable (const WaveTables& tables, float angle);

    WaveTables::Ptr installed;
    mutable juce::SpinLock installLock;
    TableReader copyReader;

    float pitchIncrement = 0.0f;
    std::atomic<float> masterPitchOffset { 1.0f };
    std::atomic<bool> renderAsked { false }; // a change left its render for later
    float toneIncrement = 0.0f;
    std::atomic<float> toneRatio { 1.0f };
    float phase = 0.0f;
    Ramp pitchFactor { 1.0f };
    float increment = 0.1f;
    float sampleRate = 44100.0f;
    std::atomic<float> phaseTargetRadians { 0.0f };
    Ramp phaseTarget { 0.0f };
    Ramp gainLeft { 0.0f }, gainRight { 0.0f };
    // The pan law's two gains for the pan they were computed at (none yet), which seldom moves.
    float pannedAt = std::numeric_limits<float>::quiet_NaN();
    float panGains[2] {};
    bool hardSync = true;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WaveGenerator)
    JUCE_DECLARE_NON_COPYABLE (WaveGenerator)
};

} // namespace tarnwick
