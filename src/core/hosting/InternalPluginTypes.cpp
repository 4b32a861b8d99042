/*
 * Keeps the built-in processors in one constant table and derives from it the lookup by type id,
 * the plug-in descriptions for the menus and the entries of the known plug-in list. Rows stand in
 * ascending id order, while the menus follow listPosition, so the two orders are independent. The
 * span and the row pointers handed out refer to the table itself, which lives as long as the
 * program, so callers never free them.
 */
#include "core/hosting/InternalPluginTypes.h"

#include "core/shared/MySharedData.h"

#include <algorithm>
#include <array>

namespace tarnwick
{

namespace
{
using namespace InternalPluginType;

// clang-format off
    constexpr std::array<InternalPluginTypeInfo, 31> catalogue { {
        { envelopeFollower,    "Envelope Follower",    "",                  0,  true  },
        { autoFilter,          "AutoFilter",           "AutoFilter",        1,  true  },
        { multibandCompressor, "Multiband Compressor", "",                  0,  true  },
        { delay,               "Delay",                "Delay",             12, true  },
        { multiBandEQ,         "MultiBand EQ",         "Multi Band EQ",     2,  true  },
        { osselEQ,             "Ossel EQ",             "Ossel EQ",          18, true  },
        { flanger,             "Flanger",              "Flanger",           5,  true  },
        { lfo,                 "LFO",                  "",                  0,  false },
        { reverb,              "Reverb",               "Reverb",            4,  true  },
        { glitch,              "Glitch Machine",       "Glitch Machine",    13, true  },
        { fft,                 "FFT Processor",        "",                  0,  true  },
        { chorus,              "Chorus",               "Chorus",            10, true  },
        { limiter,             "",                     "Limiter",           11, false },
        { bitCrusher,          "BitCrusher",           "BitCrusher",        9,  true  },
        { overdrive,           "Overdrive 5",          "Overdrive 5",       15, true  },
        { talvine,             "Talvine",              "",                  0,  true  },
        { audioVisual,         "AudioVisual",          "",                  0,  true  },
        { vocoder,             "Vocoder",              "",                  0,  true  },
        { chanceGate,          "Chance Gate",          "",                  0,  true  },
        { synth,               "Tarnwick Synth",       "",                  0,  false },
        { ringMod,             "RingMod",              "RingMod",           14, true  },
        { impulseTester,       "Impulse Tester",       "",                  0,  false },
        { tremolo,             "Tremolo",              "Tremolo",           6,  true  },
        { vibrato,             "Vibrato",              "Vibrato",           7,  true  },
        { rookvale,            "Rookvale",             "Rookvale",          8,  true  },
        { compressor,          "Compressor",           "Compressor",        3,  true  },
        { dorsk,               "Dorsk",                "Dorsk",             19, true  },
        { graphicEQ,           "Graphic Equalizer",    "Graphic Equalizer", 17, true  },
        { gain,                "Gain",                 "Gain",              16, true  },
        { stutter,             "Stutter",              "Stutter",           20, true  },
        { stereoizer,          "Stereoizer",           "Stereoizer",        21, true  },
    } };
// clang-format on
} // namespace

std::span<const InternalPluginTypeInfo> getInternalPluginTypes()
{
    return catalogue;
}

const InternalPluginTypeInfo* findInternalPluginType (int typeId)
{
    // Type ids have gaps (7, 13 and 14 are not in use), so an id cannot serve as an index: the
    // flanger has id 8 but stands at index 6.
    const auto found = std::find_if (catalogue.begin(), catalogue.end(),
                                     [typeId] (const auto& type) { return type.typeId == typeId; });
    // An array iterator need not be a plain pointer, hence the dereference and address-of.
    return found != catalogue.end() ? &*found : nullptr;
}

juce::PluginDescription makeInternalPluginDescription (const InternalPluginTypeInfo& type)
{
    juce::PluginDescription description;
    description.name = type.listName;
    description.descriptiveName = type.listName;
    description.pluginFormatName = builtInFormatName;
    description.category = builtInCategory;
    description.manufacturerName = builtInManufacturer;
    // A type without a processor of its own (the limiter) keeps its list name here.
    description.fileOrIdentifier = juce::String (type.ownName).isNotEmpty() ? type.ownName : type.listName;
    // The type id doubles as the unique id, so findInternalPluginType leads from a description
    // back to its row; Delay has 4 in both places.
    description.uniqueId = type.typeId;
    description.deprecatedUid = 0;
    description.isInstrument = false;
    // Every built-in description states stereo in and out, whatever the type.
    description.numInputChannels = 2;
    description.numOutputChannels = 2;
    return description;
}

// Each description is added in menu order; an entry that describes the same plug-in is replaced, so calling
// this again adds nothing.
void MySharedData::addInternalPluginTypes (juce::KnownPluginList& list)
{
    // There is room for every row, but only the first count entries get filled, at present 21 of
    // 31. The rest stay null.
    std::array<const InternalPluginTypeInfo*, catalogue.size()> listed {};
    size_t count = 0;

    for (const auto& type : catalogue)
        if (type.listPosition > 0)
            listed[count++] = &type;

    // The sort must stop at count, because the comparison dereferences both pointers and the tail
    // is null. Delay, the fourth row of the table, has position 12 and so comes twelfth. Positions
    // are unique among the listed rows, so the order is fully determined although std::sort is not
    // stable.
    std::sort (listed.begin(), listed.begin() + (std::ptrdiff_t) count,
               [] (auto* a, auto* b) { return a->listPosition < b->listPosition; });

    for (size_t i = 0; i < count; ++i)
        list.addType (makeInternalPluginDescription (*listed[i]));
}

} // namespace tarnwick
