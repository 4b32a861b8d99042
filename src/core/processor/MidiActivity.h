#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnwick
{

/** The decaying 0..1 level of a MIDI stream that drives the editors' MIDI lights, updated once a block. */
inline float updateMidiActivity (float level, const juce::MidiBuffer& midi)
{
    if (midi.isEmpty())
    {
        if (level > 0.0f)
            level *= 0.9f;

        return level < 0.1f ? 0.0f : level;
    }

    float v = 0.0f;

    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();

        if (message.isNoteOn())
            v = message.getFloatVelocity();
        else if (message.isController())
            v = (float) message.getControllerValue() / 127.0f;
        else if (message.isPitchWheel())
            v = (float) message.getPitchWheelValue() / 16129.0f; // the pitch-wheel divisor of the whole program
        else if (message.isAftertouch())
            v = (float) message.getAfterTouchValue() / 127.0f;
    }

    level = v > level ? v : level * 0.9f + v * 0.1f;
    return level < 0.05f ? 0.0f : level;
}

} // namespace tarnwick
