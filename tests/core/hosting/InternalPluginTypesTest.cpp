/*
 * Checks that the table of built-in effect types and the plug-in list filled from it agree. A type
 * can have two names, the one its processor reports and the one the menus show. The tests build
 * the processor's own description, turn it into an identifier string as a saved chain would hold
 * it, and look that up in the list.
 */
#include "core/hosting/InternalPluginTypes.h"
#include "core/shared/MySharedData.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
/** The description a processor reports for itself: its own name everywhere, its type id as unique id. */
juce::PluginDescription ownDescriptionOf (int typeId)
{
    // The type id must be in the built-in table, as the result is used without a null check.
    const auto* type = findInternalPluginType (typeId);
    juce::PluginDescription description;
    description.name = description.descriptiveName = description.fileOrIdentifier = type->ownName;
    description.pluginFormatName = builtInFormatName;
    description.category = builtInCategory;
    description.uniqueId = typeId;
    return description;
}
} // namespace

TEST (InternalPluginTypes, MenusListTwentyOneBuiltInEffectsInOrderWithoutDuplicates)
{
    juce::KnownPluginList list;
    MySharedData::addInternalPluginTypes (list);
    // Added a second time on purpose: the size check below holds only if no type is listed twice.
    MySharedData::addInternalPluginTypes (list);

    const juce::StringArray expectedOrder { "AutoFilter",        "Multi Band EQ", "Compressor",  "Reverb",
                                            "Flanger",           "Tremolo",       "Vibrato",     "Rookvale",
                                            "BitCrusher",        "Chorus",        "Limiter",     "Delay",
                                            "Glitch Machine",    "RingMod",       "Overdrive 5", "Gain",
                                            "Graphic Equalizer", "Ossel EQ",      "Dorsk",       "Stutter",
                                            "Stereoizer" };
    // The list puts each entry it is given in front of the others, so it holds them last added first.
    auto types = list.getTypes();
    std::reverse (types.begin(), types.end());
    // Stops the test on a mismatch, since the loop indexes both arrays by the same position.
    ASSERT_EQ (types.size(), expectedOrder.size());

    for (int i = 0; i < types.size(); ++i)
    {
        EXPECT_EQ (types[i].name, expectedOrder[i]);
        EXPECT_EQ (types[i].pluginFormatName, "custom");
        EXPECT_EQ (types[i].category, "Native");
        EXPECT_EQ (types[i].manufacturerName, "Bellmoor Software");
        EXPECT_EQ (types[i].numInputChannels, 2);
        EXPECT_EQ (types[i].numOutputChannels, 2);
        EXPECT_FALSE (types[i].isInstrument);
    }
}

TEST (InternalPluginTypes, ASavedBuiltInEffectFindsItsListEntryAgain)
{
    juce::KnownPluginList list;
    MySharedData::addInternalPluginTypes (list);

    for (const auto& type : getInternalPluginTypes())
    {
        if (type.listPosition == 0 || juce::String (type.ownName).isEmpty())
            continue;

        const auto saved = ownDescriptionOf (type.typeId).createIdentifierString();
        // JUCE compares only the end of the string, the hash of fileOrIdentifier and the id, so a
        // differing name in front does no harm.
        const auto found = list.getTypeForIdentifierString (saved);
        ASSERT_NE (found, nullptr) << saved;
        EXPECT_EQ (found->uniqueId, type.typeId);
        // The entry found carries the menu name, even where the saved string had the processor's
        // own.
        EXPECT_EQ (found->name, type.listName);
    }

    // The multi-band equaliser keeps both of its names.
    EXPECT_EQ (ownDescriptionOf (InternalPluginType::multiBandEQ).name, "MultiBand EQ");
    // Ids are written in hexadecimal: 2 stays "2", while "27" stands for 39.
    EXPECT_TRUE (ownDescriptionOf (InternalPluginType::autoFilter).createIdentifierString().endsWith ("-2"));
    EXPECT_TRUE (ownDescriptionOf (InternalPluginType::rookvale).createIdentifierString().endsWith ("-27"));
}

TEST (InternalPluginTypes, UnlistedTypesAreNotRestoredFromAChain)
{
    juce::KnownPluginList list;
    MySharedData::addInternalPluginTypes (list);

    // These ids are in the table, so a description can be built, but they are not put in the list
    // and the lookup gives null.
    for (int typeId : { 1, 3, 12, 19, 21, 31, 32 })
        EXPECT_EQ (list.getTypeForIdentifierString (ownDescriptionOf (typeId).createIdentifierString()), nullptr)
            << typeId;
}
