#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Replaces a file only once its new content is complete on disk: the content goes into a
// temporary file in the same folder, is flushed to the disk and then renamed over the old file in
// one step. A write that fails at any point leaves the old file as it was and no temporary file.
// Only a regular file (or a name still free) is replaced, also through a link: a pipe or a device
// in the file's place makes the write fail.
class QUOXSafeFileWriter
{
public:
    // Fills the stream with the new content; false abandons the write.
    using ContentWriter = std::function<bool (juce::OutputStream&)>;

    // On failure prints "open failure: " and the reason to standard error and returns false with
    // the reason in errorText.
    static bool write (const juce::File& target, const ContentWriter& writeContent, juce::String& errorText);
    static bool writeText (const juce::File& target, const juce::String& text, juce::String& errorText);
};
