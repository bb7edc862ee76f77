#pragma once

#include <juce_core/juce_core.h>

// The state block a host stores: the magic bytes "VC2!", the 32-bit length of the text, the patch
// document on one line after the XML declaration and a zero byte.
class QUOXHostStateChunk
{
public:
    static constexpr juce::uint32 kMagic = 0x21324356;

    static void write (const juce::XmlElement& root, juce::MemoryBlock& destination);

    // The document text of a block of any size and content. The stored length is trusted only as
    // far as the block reaches; the magic number is not required.
    static juce::String readText (const void* data, int sizeInBytes);
};
