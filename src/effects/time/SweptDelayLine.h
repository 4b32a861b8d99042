#pragma once

#include "dsp/GrainBuffer.h"
#include "dsp/ResampleReader.h"
#include "effects/time/ReservedRing.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace tarnwick
{

/** A stereo ring whose read head an LFO sweeps behind the write head: the delay line of the chorus, the
    flanger and the vibrato. Per sample the head lies fixedDelay + depth x (1 - lfo) samples behind, the depth
    gliding linearly across a block from the previous block's. A step of the head of more than 64 samples is a
    jump: the reader fades back in from silence and a grain continues the old path meanwhile.

    The ring can be lengthened while playing (the flanger follows the measure); it reserves room ahead, so
    a slowing tempo allocates now and then rather than on every block.

    Threads: one thread at a time, the owner's audio thread once prepared.
*/
class SweptDelayLine
{
public:
    /** Sizes the ring to length samples, cleared, with room for reservedLength, and the rates for blocks of
        blockSize. Allocates. */
    void prepare (double sampleRate, int length, int reservedLength, int blockSize);

    /** Lengthens the ring to at least length, keeping what it holds; never shortens it. */
    void growTo (int length);

    int getLength() const noexcept { return ring.getLength(); }

    /** Writes a block at the write head, which `read` then moves on. */
    void write (const juce::AudioBuffer<float>& block);

    /** Reads numSamples into wet's first numSamples, lfo giving one value in -1..1 per sample. */
    void read (const float* lfo, int numSamples, float fixedDelay, float targetDepth, juce::AudioBuffer<float>& wet);

    double getWritePosition() const noexcept { return writePosition; }
    double getReadPosition() const noexcept { return readPosition; }

private:
    void addGrainsAtJumps (double start);

    ReservedRing ring;
    ResampleReader reader;
    GrainBuffer grains;
    std::vector<float> rates = std::vector<float> (512, 0.0f);

    std::vector<GrainBuffer::Grain> pending = std::vector<GrainBuffer::Grain> (512); // one for each jump of a block

    double writePosition = 0.0, readPosition = 0.0;
    float previousDepth = 0.0f;
    float lastRate = 1.0f; // the previous block's last step, for a jump at a block's first sample
};

} // namespace tarnwick
