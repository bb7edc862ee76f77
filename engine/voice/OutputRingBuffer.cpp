/*
 * Keeps recent mono output in a ring of atomics: append fills the slots and then publishes the
 * write position, from which readLatest counts back.
 */
#include "engine/voice/OutputRingBuffer.h"

OutputRingBuffer::OutputRingBuffer (int lengthToUse)
    : length (juce::jmax (1, lengthToUse)),
      samples (new std::atomic<float>[(size_t) juce::jmax (1, lengthToUse)])
{
    for (int i = 0; i < length; ++i)
        samples[(size_t) i].store (0.0f, std::memory_order_relaxed);
}

void OutputRingBuffer::append (const juce::AudioBuffer<float>& block, int numSamples)
{
    numSamples = juce::jmin (numSamples, block.getNumSamples());
    if (numSamples <= 0 || block.getNumChannels() < 1)
        return;

    int position = writePosition.load (std::memory_order_relaxed);
    // Only the newest `length` samples of an over-long block can be kept.
    int offset = 0;
    if (numSamples > length)
    {
        offset = numSamples - length;
        // Skipping ahead leaves the end where the whole block would have put it: length 4,
        // position 1 and 6 samples give offset 2, start 3 and end 3, as (1 + 6) % 4 does.
        position = (position + offset) % length;
        numSamples = length;
    }

    const bool silent = block.hasBeenCleared();
    const float* source = block.getReadPointer (0) + offset;
    for (int i = 0, at = position; i < numSamples; ++i)
    {
        samples[(size_t) at].store (silent ? 0.0f : source[i], std::memory_order_relaxed);
        if (++at == length)
            at = 0;
    }
    if (! silent)
        clear.store (false, std::memory_order_relaxed);
    // Released after the samples, so a reader that acquires this position also sees the samples
    // stored before it.
    writePosition.store ((position + numSamples) % length, std::memory_order_release);
}

void OutputRingBuffer::readLatest (float* destination, int count) const
{
    count = juce::jlimit (0, length, count);
    const int end = getWritePosition();
    // Adding length keeps the dividend from going negative: end 1, count 3, length 4 starts at 2
    // and reads slots 2, 3, 0.
    for (int i = 0, at = (end - count + length) % length; i < count; ++i)
    {
        destination[i] = samples[(size_t) at].load (std::memory_order_relaxed);
        if (++at == length)
            at = 0;
    }
}
