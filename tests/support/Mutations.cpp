/*
 * Turns valid data into damaged data by drawing each choice from one seeded generator. Byte damage
 * applies one to three random steps, each to the result of the last; text damage either goes
 * through that same byte path or makes a few edits on characters. Since every draw moves the
 * shared generator on, adding, removing or reordering one changes all the damage that follows for
 * a given seed. Two independent helpers read the number of cases from the environment and the
 * process's peak memory from the system.
 */
#include "Mutations.h"

#include <array>
#include <cstdlib>

namespace tarnwick
{

namespace
{
// Counts and sizes that make a careless reader allocate, loop or index without limit.
constexpr std::array<juce::uint32, 6> hugeValues { 0xffffffffu, 0x7fffffffu, 0x80000000u,
                                                   0x40000000u, 0xfffffffeu, 0x00ffffffu };

// What replaces a number or a string in text: other types, and values out of every range.
const std::array<const char*, 14> foreignValues { "-1",          "1e309",      "-1e309", "NaN",
                                                  "nan",         "inf",        "true",   "null",
                                                  "\"\"",        "[]",         "{}",     "99999999999999999999",
                                                  "-2147483649", "\"\\u0000\"" };
} // namespace

juce::MemoryBlock Mutations::damage (const juce::MemoryBlock& original, const std::vector<juce::MemoryBlock>& others)
{
    juce::MemoryBlock bytes (original);
    const int numSteps = 1 + random.nextInt (3);

    for (int step = 0; step < numSteps; ++step)
    {
        // Read afresh in each step, because the step before may have changed the size. An empty
        // block, which a truncation at 0 leaves, gets position 0 and can only take the splice, as
        // the other kinds need at least one byte to work on.
        const auto size = bytes.getSize();
        const auto at = size > 0 ? (size_t) random.nextInt ((int) size) : 0;

        switch (random.nextInt (size > 0 ? 7 : 1))
        {
            case 0: // a splice with other data, or with the start of itself
            {
                const auto& source = ! others.empty() && random.nextBool()
                                         ? others[(size_t) random.nextInt ((int) others.size())]
                                         : original;

                // Leaves the switch, so this step changes nothing; nextInt needs a bound above
                // zero.
                if (source.getSize() == 0)
                    break;

                const auto from = (size_t) random.nextInt ((int) source.getSize());
                // Capped at what the source has left: from offset 90 of 100 bytes, at most 10 are
                // taken.
                const auto length = juce::jmin (source.getSize() - from, (size_t) 1 + (size_t) random.nextInt (256));
                bytes.insert (static_cast<const char*> (source.getData()) + from, length, at);
                break;
            }
            case 1: // truncation
                bytes.setSize (at);
                break;
            case 2: // bit flips
                // The limit is drawn again before each pass, so there are one to eight flips and
                // the high counts are rare. Two flips can hit the same bit and cancel out.
                for (int i = 0; i < 1 + random.nextInt (8); ++i)
                    bytes[(int) ((size_t) random.nextInt ((int) size))] ^= (char) (1 << random.nextInt (8));
                break;
            case 3: // a huge count or size, written little- or big-endian
            {
                auto value = hugeValues[(size_t) random.nextInt ((int) hugeValues.size())];

                if (random.nextBool())
                    value = juce::ByteOrder::swap (value);

                // Near the end only the bytes that fit are overwritten, so the block keeps its
                // size: at two bytes before the end, half the value is written.
                bytes.copyFrom (&value, (int) at, juce::jmin ((size_t) 4, size - at));
                break;
            }
            case 4: // a stretch removed
                bytes.removeSection (at, (size_t) 1 + (size_t) random.nextInt (64));
                break;
            case 5: // a stretch repeated
            {
                const auto length = juce::jmin (size - at, (size_t) 1 + (size_t) random.nextInt (64));
                // A copy of its own, since insert may move the block's memory while it is being
                // read. With one to four insertions the stretch then stands two to five times in a
                // row.
                const juce::MemoryBlock stretch (static_cast<const char*> (bytes.getData()) + at, length);

                for (int i = 0; i < 1 + random.nextInt (4); ++i)
                    bytes.insert (stretch.getData(), stretch.getSize(), at);
                break;
            }
            default: // a stretch of one byte value
            {
                const auto length = juce::jmin (size - at, (size_t) 1 + (size_t) random.nextInt (32));
                memset (static_cast<char*> (bytes.getData()) + at, random.nextBool() ? 0 : 0xff, length);
                break;
            }
        }
    }

    return bytes;
}

juce::String Mutations::damageText (const juce::String& original)
{
    // One text in three is damaged as UTF-8 bytes, which can split a character; no other data is
    // passed, so splices come from the text itself.
    if (random.nextInt (3) == 0)
    {
        const juce::MemoryBlock bytes (original.toRawUTF8(), original.getNumBytesAsUTF8());
        return damage (bytes).toString();
    }

    auto text = original;

    // The limit is redrawn each pass: the second edit happens two times in three, and a third
    // follows in 2 of 9 texts.
    for (int i = 0; i < 1 + random.nextInt (3); ++i)
        text = editText (text);

    return text;
}

juce::String Mutations::editText (juce::String text)
{
    const int length = text.length();
    const int at = length > 0 ? random.nextInt (length) : 0;

    switch (random.nextInt (5))
    {
        case 0: // a number, or the value after a separator, becomes something of another type
        {
            int start = at;

            // Searches forward from the random position for a digit or a quote. In {"gain":0.5} a
            // start at the colon finds 0.5, which may become null; a start at the brace takes the
            // opening quote with gain and leaves the closing quote alone.
            while (start < length && ! juce::CharacterFunctions::isDigit (text[start]) && text[start] != '"')
                ++start;

            int end = start + 1;

            while (end < length && (juce::CharacterFunctions::isLetterOrDigit (text[end]) || text[end] == '.'))
                ++end;

            // Nothing to replace from here to the end, as also in an empty text, so this edit
            // leaves the text as it is.
            if (start >= length)
                return text;

            return text.replaceSection (start, end - start,
                                        foreignValues[(size_t) random.nextInt ((int) foreignValues.size())]);
        }
        case 1: // brackets, quotes and angle brackets that no longer pair
        {
            static const juce::String breakers ("[]{}\"<>/=&;:,\\");
            return text.replaceSection (at, 0,
                                        juce::String::charToString (breakers[random.nextInt (breakers.length())]));
        }
        case 2: // deep nesting
            // Between 200 and 2199 openers and no closers, so a recursive parser has to go that
            // deep before it meets the mismatch.
            return text.replaceSection (
                at, 0, juce::String::repeatedString (random.nextBool() ? "[" : "{\"a\":", 200 + random.nextInt (2000)));
        case 3: // a long run of one character
            return text.replaceSection (at, 0, juce::String::repeatedString ("A", 1 + random.nextInt (100000)));
        default: // a stretch removed
            return text.replaceSection (at, 1 + random.nextInt (64), {});
    }
}

int Mutations::numberOfCases (int inCI)
{
    // Text that is not a number reads as 0 and is raised to 1, so a set variable always gives at
    // least one case.
    if (const char* cases = std::getenv ("TARNWICK_MUTATIONS"))
        return juce::jmax (1, juce::String (cases).getIntValue());

    return inCI;
}

double peakMemoryMegabytes()
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();

    // The kernel gives this high-water mark in kB, and the number parser stops at the unit: 51200
    // kB becomes 50.0. Where the file or the line does not exist, the result is 0, which means
    // unknown rather than small.
    for (const auto& line : juce::StringArray::fromLines (status))
        if (line.startsWith ("VmHWM:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue() / 1024.0;

    return 0.0;
}

} // namespace tarnwick
