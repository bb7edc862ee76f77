#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

// A mono ring of the most recent output samples: the audio thread appends every block, the output
// scope reads behind the write position on its own thread without a lock. The samples are relaxed
// atomics (plain moves on this platform), so a reader racing a write sees old or new samples, never
// a data race; a partly written block only shows as a slightly torn picture.
class OutputRingBuffer
{
public:
    explicit OutputRingBuffer (int length);

    // Audio thread. Writes channel 0 of `block`; a block flagged clear zeroes the range instead.
    void append (const juce::AudioBuffer<float>& block, int numSamples);

    // Any thread. Copies the `count` samples that end just before the write position.
    void readLatest (float* destination, int count) const;

    int getLength() const noexcept { return length; }
    int getWritePosition() const noexcept { return writePosition.load (std::memory_order_acquire); }
    // True from construction until the first block that is not flagged clear is appended.
    bool isClear() const noexcept { return clear.load (std::memory_order_relaxed); }

    const int length;
    const int numChannels = 1;

private:
    std::unique_ptr<std::atomic<float>[]> samples;
    std::atomic<int> writePosition { 0 };
    std::atomic<bool> clear { true };

    JUCE_DECLARE_NON_COPYABLE (OutputRingBuffer)
};
