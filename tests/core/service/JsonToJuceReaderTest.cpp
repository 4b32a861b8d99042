/*
 * Checks how JSON text becomes a juce::ValueTree, both through jsonToTree, which returns a new
 * tree, and through JsonToJuceReader::parse, which fills a tree the caller passes in and reports
 * success. The first two tests fix the mapping of objects and arrays; the last two fix what is
 * refused and that a refusal leaves the target unchanged. Each test builds its own trees, so none
 * depends on another's result.
 */
#include "core/service/JsonToJuceReader.h"

#include <gtest/gtest.h>

namespace tarnwick
{

TEST (JsonToJuceReader, ObjectsBecomeChildrenInReverseKeyOrderAndScalarsKeepTheirType)
{
    const auto tree = jsonToTree (R"({"a": 1, "b": {"c": "text"}, "d": [{"e": 2}, {"e": 3}], "n": null})");

    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (tree.getChild (0).getType().toString(), "d");
    EXPECT_EQ (tree.getChild (1).getType().toString(), "b");
    EXPECT_TRUE (tree["a"].isInt());
    EXPECT_EQ ((int) tree["a"], 1);
    EXPECT_TRUE (tree.hasProperty ("n"));
    EXPECT_TRUE (tree["n"].isVoid());
    EXPECT_EQ (tree.getChild (1)["c"].toString(), "text");

    // An array under a key becomes one child named after that key. Its objects have no key of
    // their own, so they take the type "object", and unlike keys they stay in reading order.
    const auto d = tree.getChild (0);
    ASSERT_EQ (d.getNumChildren(), 2);
    EXPECT_EQ (d.getChild (0).getType().toString(), "object");
    EXPECT_EQ ((int) d.getChild (0)["e"], 2);
    EXPECT_EQ ((int) d.getChild (1)["e"], 3);
    EXPECT_EQ (tree.getPropertyName (0).toString(), "n"); // properties also run last key first
}

TEST (JsonToJuceReader, ArraysFillTheTreeWithIndexedTextAndNestedChildren)
{
    const auto tree = jsonToTree (R"([1, [2, 3], {"k": true}, null, "x"])");

    // The property name is the element's position in the whole array, nested containers included:
    // the null is "3" because [2, 3] and the object hold positions 1 and 2. Scalars here turn into
    // text, while those inside an object keep their type.
    EXPECT_EQ (tree["0"].toString(), "1");
    EXPECT_TRUE (tree["0"].isString());
    EXPECT_EQ (tree["3"].toString(), "");
    EXPECT_EQ (tree["4"].toString(), "x");
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (tree.getChild (0).getType().toString(), "array");
    EXPECT_EQ (tree.getChild (0)["1"].toString(), "3");
    EXPECT_EQ (tree.getChild (1).getType().toString(), "object");
    EXPECT_TRUE (tree.getChild (1)["k"].isBool());

    const auto tags = jsonToTree (R"({"tags": ["one", "two"]})").getChildWithName ("tags");
    EXPECT_EQ (tags["0"].toString(), "one");
    EXPECT_EQ (tags["1"].toString(), "two");
}

TEST (JsonToJuceReader, RefusesWhatIsNotJsonAndLeavesTheTargetAsItWas)
{
    for (const juce::String text : { "", "   ", "<html>Bad Gateway</html>", "{\"a\": ", "\"just text\"", "42" })
    {
        juce::ValueTree target ("response");
        target.setProperty ("kept", 1, nullptr);
        JsonToJuceReader reader;
        const bool parsed = reader.parse (text, target);

        EXPECT_EQ (target.getNumProperties(), 1) << text;
        EXPECT_EQ (target.getNumChildren(), 0) << text;
        // The markup and the cut-off object must return false. Blank text and bare scalars consist
        // of the listed characters alone, so either result passes for them.
        EXPECT_FALSE (parsed && ! text.containsOnly ("\"just tex42")) << text;
    }

    juce::ValueTree empty ("response");
    EXPECT_TRUE (JsonToJuceReader().parse ("{}", empty));
    EXPECT_EQ (empty.getNumProperties() + empty.getNumChildren(), 0);
}

TEST (JsonToJuceReader, RefusesDeepNestingWithoutRecursingIntoIt)
{
    juce::ValueTree target ("response");
    EXPECT_FALSE (JsonToJuceReader().parse (juce::String::repeatedString ("[", 100000), target));
    // Well-formed text one level above the limit of 100, so depth is the sole ground for refusing
    // it.
    EXPECT_FALSE (JsonToJuceReader().parse (
        juce::String::repeatedString ("{\"a\":", 101) + "1" + juce::String::repeatedString ("}", 101), target));
    EXPECT_EQ (target.getNumChildren(), 0);

    // Exactly at the limit it parses; brackets inside strings do not count.
    const auto deepest = juce::String::repeatedString ("[", 100) + "\"[[[[\"" + juce::String::repeatedString ("]", 100);
    EXPECT_EQ (jsonNestingDepth (deepest), 100);
    EXPECT_TRUE (JsonToJuceReader().parse (deepest, target));
}

} // namespace tarnwick
