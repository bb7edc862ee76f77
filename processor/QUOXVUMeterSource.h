#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

// Output levels for the level meter: filled by the audio callback, read by the meter's timer and
// paint without a lock. The records are preallocated, so measuring never allocates.
//
// Two threads push into a channel's RMS window: the audio thread with every block, and the
// meter's idle decay on the message thread once blocks stop arriving. The window entries and its
// position are relaxed atomics (a display tolerates an interleaved push), and the RMS is always
// taken from the window itself: no running sum exists that one writer could leave stale for good.
class QUOXVUMeterSource
{
public:
    static constexpr int kMaxChannels = 16;
    static constexpr int kRMSHistory = 8;
    static constexpr int64_t kHoldTimeMs = 500;
    // The idle decay starts after this long without a measured block.
    static constexpr int64_t kIdleDecayAfterMs = 100;

    struct ChannelLevel
    {
        std::atomic<float> peak { 0.0f };
        std::atomic<float> overallPeak { 0.0f };
        std::atomic<bool> clip { false };
        std::atomic<float> reduction { 1.0f };
        std::atomic<int64_t> holdUntil { 0 };
        // Squared RMS values (each at most 1) of the last blocks, and the next entry to overwrite.
        std::array<std::atomic<double>, kRMSHistory> rmsHistory {};
        std::atomic<int> rmsIndex { 0 };

        // The sum of the window, 0 to kRMSHistory.
        double getRMSSum() const noexcept;
    };

    // Empties every weak reference (the level meter's) before the records go.
    ~QUOXVUMeterSource() { masterReference.clear(); }

    // The meter's clock: monotonic milliseconds, unmoved by changes of the wall-clock time.
    static int64_t nowMs() noexcept;

    // Audio thread: measures one output block at time `timeMs` of the meter's clock.
    void measureBlock (const juce::AudioBuffer<float>& buffer, int numSamples, int64_t timeMs);
    void measureBlock (const juce::AudioBuffer<float>& buffer, int numSamples) { measureBlock (buffer, numSamples, nowMs()); }

    // Message thread (the meter's paint): when more than kIdleDecayAfterMs have passed since the
    // last measured block or the last decay, pushes silence into every channel: the RMS falls to 0
    // after kRMSHistory such steps, a held peak drops once its hold has run out, clip stays. True
    // when it decayed.
    bool decayIfIdle (int64_t timeMs);

    int getNumChannels() const noexcept { return numChannels.load (std::memory_order_acquire); }
    const ChannelLevel& getChannel (int channel) const { return channels[(size_t) juce::jlimit (0, kMaxChannels - 1, channel)]; }
    // Root mean square over the last eight blocks.
    float getRMSLevel (int channel) const;
    int64_t getLastMeasurement() const noexcept { return lastMeasurement.load(); }

    juce::WeakReference<QUOXVUMeterSource>::Master masterReference;

private:
    friend class juce::WeakReference<QUOXVUMeterSource>;

    static void pushRMS (ChannelLevel& level, double squaredRMS) noexcept;

    std::array<ChannelLevel, kMaxChannels> channels;
    std::atomic<int> numChannels { 0 };
    std::atomic<int64_t> lastMeasurement { 0 };
};
