#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

// Output levels for the level meter: filled by the audio callback, read by the meter's timer
// without a lock. The records are preallocated, so measuring never allocates.
class QUOXVUMeterSource
{
public:
    static constexpr int kMaxChannels = 16;
    static constexpr int kRMSHistory = 8;
    static constexpr int64_t kHoldTimeMs = 500;

    struct ChannelLevel
    {
        std::atomic<float> peak { 0.0f };
        std::atomic<float> overallPeak { 0.0f };
        std::atomic<bool> clip { false };
        std::atomic<float> reduction { 1.0f };
        std::atomic<int64_t> holdUntil { 0 };
        double rmsHistory[kRMSHistory] {};
        std::atomic<double> rmsSum { 0.0 };
        int rmsIndex = 0;
    };

    // Empties every weak reference (the level meter's) before the records go.
    ~QUOXVUMeterSource() { masterReference.clear(); }

    // Audio thread: measures one output block at wall-clock time `nowMs`.
    void measureBlock (const juce::AudioBuffer<float>& buffer, int numSamples, int64_t nowMs);

    int getNumChannels() const noexcept { return numChannels.load (std::memory_order_acquire); }
    const ChannelLevel& getChannel (int channel) const { return channels[(size_t) juce::jlimit (0, kMaxChannels - 1, channel)]; }
    // Root mean square over the last eight blocks.
    float getRMSLevel (int channel) const;
    int64_t getLastMeasurement() const noexcept { return lastMeasurement.load(); }

    juce::WeakReference<QUOXVUMeterSource>::Master masterReference;

private:
    friend class juce::WeakReference<QUOXVUMeterSource>;

    std::array<ChannelLevel, kMaxChannels> channels;
    std::atomic<int> numChannels { 0 };
    std::atomic<int64_t> lastMeasurement { 0 };
};
