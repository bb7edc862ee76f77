#pragma once

#include <juce_core/juce_core.h>

// Reads a file only when it is a regular file, and never waits while opening it. A named pipe, a
// socket or a device (or a link to one) standing where a preset, settings or audio file is
// expected would otherwise hold the reader in open() or feed it without end; here it is refused
// before it is opened, and checked again on the open handle in case it was swapped in between.
class QUOXRegularFileInputStream : public juce::InputStream
{
public:
    explicit QUOXRegularFileInputStream (const juce::File& file);
    ~QUOXRegularFileInputStream() override;

    bool openedOk() const noexcept { return fd >= 0; }
    // Why the file was refused or could not be opened; ok when it is open.
    const juce::Result& getStatus() const noexcept { return status; }

    // True when the path, links followed, names a regular file. Opens nothing.
    static bool isRegularFile (const juce::File& file);
    // True when the path, links followed, names a directory. The framework's own test takes a
    // socket or a block device for a directory too (it checks one bit of the file type).
    static bool isRealDirectory (const juce::File& file);
    // The whole of a regular file of at most maxBytes; false (out empty) for anything else.
    static bool readWholeFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& out);

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

private:
    int fd = -1;
    juce::int64 totalLength = 0;
    juce::int64 position = 0;
    juce::Result status = juce::Result::ok();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXRegularFileInputStream)
};
