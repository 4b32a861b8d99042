#pragma once

#include <juce_core/juce_core.h>

namespace tarnwick
{

/** True when the text is whole, well-formed UTF-8: every lead byte is followed by as many continuation bytes
    as it announces, and no sequence is overlong, a surrogate or beyond U+10FFFF.

    A juce::String made from bytes that came from outside (an archive's names, a reply) keeps them raw, and
    JUCE's character pointers step by what a lead byte announces: over a separator, or past the terminator.
    Such text must be refused before it is walked. JUCE's own CharPointer_UTF8::isValidString passes some
    of it (a lead byte followed by a plain character), so this is checked byte by byte. Safe on any thread.
*/
bool isWholeUtf8 (const char* bytes, size_t numBytes);

/** The same for a string's own bytes. */
bool isWholeUtf8 (const juce::String& text);

} // namespace tarnwick
