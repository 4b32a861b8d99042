#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <span>

namespace tarnwick
{

/** The numeric type ids of the built-in processors. A type id is also the unique id of the processor's
    plug-in description, and saved effects chains refer to it, so the values never change. */
namespace InternalPluginType
{
enum : int
{
    envelopeFollower = 1,
    autoFilter = 2,
    multibandCompressor = 3,
    delay = 4,
    multiBandEQ = 5,
    osselEQ = 6,
    flanger = 8,
    lfo = 9,
    reverb = 10,
    glitch = 11,
    fft = 12,
    chorus = 15,
    limiter = 16, // listed in the menus, but no processor exists for it
    bitCrusher = 17,
    overdrive = 18,
    talvine = 19,
    audioVisual = 21,
    vocoder = 31,
    chanceGate = 32,
    synth = 34,
    ringMod = 35,
    impulseTester = 36,
    tremolo = 37,
    vibrato = 38,
    rookvale = 39,
    compressor = 40,
    dorsk = 41,
    graphicEQ = 42,
    gain = 43,
    stutter = 52,
    stereoizer = 54
};
} // namespace InternalPluginType

/** One row of the catalogue of built-in processors. */
struct InternalPluginTypeInfo
{
    int typeId;
    const char* ownName;  // what the processor's getName returns; empty when no processor exists
    const char* listName; // the name the menus show; empty when the type is not offered in menus
    int listPosition;     // 1-based order in the menus; 0 when not listed
    bool madeByFactory;   // createInternalPlugin makes it (the others only live inside other processors)
};

/** Every type id in use, in ascending order. */
std::span<const InternalPluginTypeInfo> getInternalPluginTypes();

/** The catalogue row of a type id, or null for an id that is not in use. */
const InternalPluginTypeInfo* findInternalPluginType (int typeId);

/** The description that the menus offer for a listed type.

    Its file-or-identifier field is the processor's own name, because that field and the unique id are
    what a saved chain's identifier is matched against: the multi-band equaliser is listed as
    "Multi Band EQ" but names itself "MultiBand EQ", and must still be found again when a chain is loaded.
*/
juce::PluginDescription makeInternalPluginDescription (const InternalPluginTypeInfo& type);

/** The manufacturer name of every built-in description. */
inline constexpr const char* builtInManufacturer = "Bellmoor Software";

/** The format name and category of every built-in description. */
inline constexpr const char* builtInFormatName = "custom";
inline constexpr const char* builtInCategory = "Native";

} // namespace tarnwick
