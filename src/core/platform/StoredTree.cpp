#include "core/platform/StoredTree.h"

#include "core/platform/AtomicFile.h"

namespace tarnwick
{
namespace
{
/** Walks the layout that ValueTree::writeToStream and var::writeToStream produce, consuming exactly what
    their readers would, and fails on the first count that the remaining bytes cannot hold. */
class TreeStreamChecker
{
public:
    TreeStreamChecker (const void* data, size_t numBytes)
        : bytes (static_cast<const juce::uint8*> (data)), end (numBytes)
    {}

    bool isOneWholeTree() { return tree (0) && position == end; }

    /** The length of the whole tree that the bytes start with, or 0. */
    size_t lengthOfLeadingTree() { return tree (0) ? position : 0; }

private:
    // A settings or account tree is a few levels deep; this leaves ample room without risking the stack.
    static constexpr int deepestNesting = 200;

    // Each property needs at least a one-character name, its terminator and a value size; each child a
    // one-character type, its terminator and two counts; each array element a size.
    static constexpr size_t smallestProperty = 3, smallestChild = 4, smallestElement = 1;

    const juce::uint8* bytes;
    size_t end, position = 0;

    size_t remaining() const { return end - position; }

    bool skip (size_t numBytes)
    {
        if (numBytes > remaining())
            return false;

        position += numBytes;
        return true;
    }

    bool nonEmptyString()
    {
        const auto start = position;

        while (position < end)
            if (bytes[position++] == 0)
                return position - start > 1;

        return false;
    }

    bool compressedInt (int& value)
    {
        if (remaining() < 1)
            return false;

        const auto sizeByte = bytes[position++];
        const auto numBytes = (size_t) (sizeByte & 0x7f);

        if (numBytes > 4 || numBytes > remaining())
            return false;

        juce::uint32 magnitude = 0;

        for (size_t i = 0; i < numBytes; ++i)
            magnitude |= (juce::uint32) bytes[position++] << (8 * i);

        if (magnitude > (juce::uint32) std::numeric_limits<int>::max())
            return false;

        value = (sizeByte & 0x80) != 0 ? -(int) magnitude : (int) magnitude;
        return true;
    }

    bool count (int& value, size_t smallestItem)
    {
        return compressedInt (value) && value >= 0 && (size_t) value <= remaining() / smallestItem;
    }

    bool value (int depth)
    {
        int numBytes = 0;

        if (depth > deepestNesting || ! compressedInt (numBytes))
            return false;

        if (numBytes <= 0)
            return true; // a void: nothing follows

        if ((size_t) numBytes > remaining())
            return false;

        const auto marker = bytes[position++];
        const auto payload = (size_t) numBytes - 1;

        switch (marker)
        {
            case 1: return skip (4); // int
            case 2:
            case 3: return true;     // true, false
            case 4: return skip (8); // double
            case 6: return skip (8); // int64
            case 7:                  // array
            {
                int numElements = 0;

                if (! count (numElements, smallestElement))
                    return false;

                for (int i = 0; i < numElements; ++i)
                    if (! value (depth + 1))
                        return false;

                return true;
            }
            default: return skip (payload); // string, binary block, and anything the reader skips
        }
    }

    bool tree (int depth)
    {
        int numProperties = 0, numChildren = 0;

        if (depth > deepestNesting || ! nonEmptyString() || ! count (numProperties, smallestProperty))
            return false;

        for (int i = 0; i < numProperties; ++i)
            if (! nonEmptyString() || ! value (depth + 1))
                return false;

        if (! count (numChildren, smallestChild))
            return false;

        for (int i = 0; i < numChildren; ++i)
            if (! tree (depth + 1))
                return false;

        return true;
    }
};
} // namespace

juce::ValueTree readStoredTree (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0 || ! TreeStreamChecker (data, numBytes).isOneWholeTree())
        return {};

    return juce::ValueTree::readFromData (data, numBytes);
}

juce::ValueTree readStoredState (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return {};

    const auto length = TreeStreamChecker (data, numBytes).lengthOfLeadingTree();
    return length > 0 ? juce::ValueTree::readFromData (data, length) : juce::ValueTree();
}

juce::ValueTree readStoredTree (const juce::File& file)
{
    juce::MemoryBlock content;

    if (! file.existsAsFile() || ! file.loadFileAsData (content))
        return {};

    return readStoredTree (content.getData(), content.getSize());
}

bool writeStoredTree (const juce::File& file, const juce::ValueTree& tree)
{
    juce::MemoryOutputStream content;
    tree.writeToStream (content);
    return writeFileAtomically (file, content.getData(), content.getDataSize());
}

} // namespace tarnwick
