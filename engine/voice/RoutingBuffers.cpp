#include "engine/voice/RoutingBuffers.h"

namespace
{
constexpr int kInitialSamples = 16;

void allocate (juce::AudioBuffer<float>& b, int channels, int samples)
{
    b.setSize (channels, samples, false, true, false);
    b.clear();
}
} // namespace

RoutingBuffers::RoutingBuffers()
    : msegActiveFlags ((size_t) 5 * kNumVoices * kMaxBlockSamples, 0)
{
    const juce::ScopedWriteLock lock (bufferLock);
    for (auto& array : perVoiceMSEGBuffers)
        for (auto& b : array)
            allocate (b, 1, kInitialSamples);
    for (auto& array : perVoiceLFOBuffers)
        for (auto& b : array)
            allocate (b, 1, kInitialSamples);
    for (auto& array : perVoiceOscBuffers)
        for (auto& b : array)
            allocate (b, 2, kInitialSamples);
    for (auto* array : { &perVoiceNoiseBuffers, &perVoiceSamplerBuffers })
        for (auto& b : *array)
            allocate (b, 2, kInitialSamples);
    for (auto* array : { &perVoiceNoteBuffers, &perVoiceVelocityBuffers })
        for (auto& b : *array)
            allocate (b, 1, kInitialSamples);
    for (auto& array : perVoiceFilterBuffers)
        for (auto& b : array)
            allocate (b, 2, kInitialSamples);
    for (auto& b : oscBuffers)
        allocate (b, 2, kInitialSamples);
    for (auto& b : filterBuffers)
        allocate (b, 2, kInitialSamples);
    for (auto& b : fxBusBuffers)
        allocate (b, 2, kInitialSamples);
    for (auto* b : { &masterBuffer, &noiseBuffer, &samplerBuffer })
        allocate (*b, 2, kInitialSamples);
    for (auto& b : lfoBuffers)
        allocate (b, 1, kInitialSamples);
    for (auto& b : stepSeqBuffers)
        allocate (b, 1, kInitialSamples);
    for (auto& b : customModulatorBuffers)
        allocate (b, 1, kInitialSamples);
    allocate (inputWaveBuffer, 1, kInitialSamples);
    allocate (inputEnvelopeBuffer, 1, kInitialSamples);
}

void RoutingBuffers::clearBuffer (juce::AudioBuffer<float>& buffer, int n)
{
    if (buffer.hasBeenCleared())
        return;
    n = juce::jmin (n, buffer.getNumSamples());
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::clear (buffer.getWritePointer (ch), n);
    // Only a clear of the whole buffer may mark it clear; the tail may still hold an older block.
    if (n == buffer.getNumSamples())
        buffer.clear();
}

void RoutingBuffers::addScaled (juce::AudioBuffer<float>& dst, int dstStart, const juce::AudioBuffer<float>& src, int srcStart,
                                int n, float gain)
{
    if (n <= 0 || gain == 0.0f || src.hasBeenCleared())
        return;
    const int channels = juce::jmin (dst.getNumChannels(), src.getNumChannels());
    const bool copy = dst.hasBeenCleared();
    for (int ch = 0; ch < channels; ++ch)
    {
        // getWritePointer clears the flag, so the copy decision is taken once for all channels.
        float* d = dst.getWritePointer (ch, dstStart);
        const float* s = src.getReadPointer (ch, srcStart);
        if (copy)
        {
            if (gain == 1.0f)
                juce::FloatVectorOperations::copy (d, s, n);
            else
                juce::FloatVectorOperations::copyWithMultiply (d, s, gain, n);
        }
        else if (gain == 1.0f)
            juce::FloatVectorOperations::add (d, s, n);
        else
            juce::FloatVectorOperations::addWithMultiply (d, s, gain, n);
    }
}

void RoutingBuffers::resize (int samples, bool avoidReallocating)
{
    const juce::ScopedWriteLock lock (bufferLock);
    samples = juce::jlimit (0, kMaxBlockSamples, samples);
    const bool grow = samples > maxSamples;
    if (grow)
        maxSamples = samples;
    numSamples = samples;

    auto prepare = [&] (juce::AudioBuffer<float>& b, int channels, bool clear) {
        if (grow)
        {
            b.setSize (channels, samples, false, true, avoidReallocating);
            b.clear();
        }
        else if (clear)
            clearBuffer (b, samples);
    };

    for (int m = 0; m < 5; ++m)
        for (int v = 0; v < kNumVoices; ++v)
        {
            prepare (perVoiceMSEGBuffers[(size_t) m][(size_t) v], 1, true);
            if (samples > 0)
                std::fill_n (msegActive (m, v), (size_t) samples, (uint8_t) 0);
        }
    // Modulator and LFO buffers are overwritten by their writers over every sample they use.
    for (auto& array : perVoiceLFOBuffers)
        for (auto& b : array)
            prepare (b, 1, false);
    for (auto& array : perVoiceOscBuffers)
        for (auto& b : array)
            prepare (b, 2, true);
    for (int v = 0; v < kNumVoices; ++v)
    {
        prepare (perVoiceSamplerBuffers[(size_t) v], 2, true);
        prepare (perVoiceNoiseBuffers[(size_t) v], 2, true);
        prepare (perVoiceNoteBuffers[(size_t) v], 1, true);
        prepare (perVoiceVelocityBuffers[(size_t) v], 1, true);
    }
    for (auto& array : perVoiceFilterBuffers)
        for (auto& b : array)
            prepare (b, 2, true);
    for (auto& b : oscBuffers)
        prepare (b, 2, true);
    for (auto& b : filterBuffers)
        prepare (b, 2, true);
    for (auto& b : fxBusBuffers)
        prepare (b, 2, true);
    for (auto* b : { &masterBuffer, &noiseBuffer, &samplerBuffer })
        prepare (*b, 2, true);
    for (auto& b : lfoBuffers)
        prepare (b, 1, false);
    for (auto& b : stepSeqBuffers)
        prepare (b, 1, false);
    for (auto& b : customModulatorBuffers)
        prepare (b, 1, false);
    prepare (inputWaveBuffer, 1, false);
    prepare (inputEnvelopeBuffer, 1, false);
}
