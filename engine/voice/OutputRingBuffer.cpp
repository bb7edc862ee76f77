#include "engine/voice/OutputRingBuffer.h"

OutputRingBuffer::OutputRingBuffer (int lengthToUse)
    : length (juce::jmax (1, lengthToUse)),
      ringBuffer (1, juce::jmax (1, lengthToUse))
{
    ringBuffer.clear();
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
        position = (position + offset) % length;
        numSamples = length;
    }

    const bool silent = block.hasBeenCleared();
    auto* ring = ringBuffer.getWritePointer (0);
    const float* source = block.getReadPointer (0) + offset;
    const int first = juce::jmin (numSamples, length - position);
    const int second = numSamples - first;
    if (silent)
    {
        juce::FloatVectorOperations::clear (ring + position, first);
        juce::FloatVectorOperations::clear (ring, second);
    }
    else
    {
        juce::FloatVectorOperations::copy (ring + position, source, first);
        juce::FloatVectorOperations::copy (ring, source + first, second);
    }
    writePosition.store ((position + numSamples) % length, std::memory_order_release);
}

void OutputRingBuffer::readLatest (float* destination, int count) const
{
    count = juce::jlimit (0, length, count);
    const int end = getWritePosition();
    const int start = (end - count + length) % length;
    const auto* ring = ringBuffer.getReadPointer (0);
    const int first = juce::jmin (count, length - start);
    juce::FloatVectorOperations::copy (destination, ring + start, first);
    juce::FloatVectorOperations::copy (destination + first, ring, count - first);
}
