#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// A mono ring of the most recent output samples: the audio thread appends every block, the output
// scope reads behind the write position without a lock (a partly written block only shows as a
// slightly torn picture).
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

    const int length;
    const int numChannels = 1;

private:
    juce::AudioBuffer<float> ringBuffer;
    std::atomic<int> writePosition { 0 };

    JUCE_DECLARE_NON_COPYABLE (OutputRingBuffer)
};
