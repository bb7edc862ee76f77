#include "processor/QUOXHostStateChunk.h"

void QUOXHostStateChunk::write (const juce::XmlElement& root, juce::MemoryBlock& destination)
{
    juce::MemoryOutputStream out (destination, false);
    out.writeInt ((int) kMagic);
    out.writeInt (0);
    out << root.toString (juce::XmlElement::TextFormat().singleLine());
    out.writeByte (0);
    out.flush();
    const auto length = (juce::uint32) (destination.getSize() - 9);
    destination[4] = (char) (length & 0xff);
    destination[5] = (char) ((length >> 8) & 0xff);
    destination[6] = (char) ((length >> 16) & 0xff);
    destination[7] = (char) ((length >> 24) & 0xff);
}

namespace
{
// Text that is not UTF-8 is no patch document; it reads as empty and is refused as unparseable.
juce::String utf8Text (const char* text, int numBytes)
{
    if (numBytes <= 0 || ! juce::CharPointer_UTF8::isValidString (text, numBytes))
        return {};
    return juce::String::fromUTF8 (text, numBytes);
}
} // namespace

juce::String QUOXHostStateChunk::readText (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};
    const auto* bytes = static_cast<const char*> (data);
    const auto stored = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    const int available = sizeInBytes - 8;
    const char* text = bytes + 8;
    if (stored < 0)
    {
        int n = 0;
        while (n < available && text[n] != 0)
            ++n;
        return utf8Text (text, n);
    }
    if (text[0] == 0)
        return {};
    const int n = std::min ((int) stored, available);
    // A zero byte inside the counted text ends it, as the writer's terminator does.
    int end = 0;
    while (end < n && text[end] != 0)
        ++end;
    return utf8Text (text, end);
}
