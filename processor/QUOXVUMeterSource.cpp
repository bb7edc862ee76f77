#include "processor/QUOXVUMeterSource.h"

#include <chrono>
#include <cmath>

int64_t QUOXVUMeterSource::nowMs() noexcept
{
    return (int64_t) std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

double QUOXVUMeterSource::ChannelLevel::getRMSSum() const noexcept
{
    double sum = 0.0;
    for (const auto& entry : rmsHistory)
        sum += entry.load (std::memory_order_relaxed);
    return juce::jlimit (0.0, (double) kRMSHistory, sum);
}

void QUOXVUMeterSource::pushRMS (ChannelLevel& level, double squaredRMS) noexcept
{
    // Reduced on every use, so an interleaved push never leaves the window.
    const int position = (int) ((unsigned) level.rmsIndex.load (std::memory_order_relaxed) % (unsigned) kRMSHistory);
    level.rmsHistory[(size_t) position].store (squaredRMS, std::memory_order_relaxed);
    level.rmsIndex.store ((position + 1) % kRMSHistory, std::memory_order_relaxed);
}

void QUOXVUMeterSource::measureBlock (const juce::AudioBuffer<float>& buffer, int numSamples, int64_t timeMs)
{
    lastMeasurement = timeMs;
    const int count = juce::jmin (buffer.getNumChannels(), kMaxChannels);
    const int previous = numChannels.load (std::memory_order_relaxed);
    for (int c = previous; c < count; ++c)
    {
        // A channel that appears starts from the initial values.
        auto& fresh = channels[(size_t) c];
        fresh.peak = 0.0f;
        fresh.overallPeak = 0.0f;
        fresh.clip = false;
        fresh.reduction = 1.0f;
        fresh.holdUntil = 0;
        for (auto& entry : fresh.rmsHistory)
            entry.store (0.0, std::memory_order_relaxed);
        fresh.rmsIndex.store (0, std::memory_order_relaxed);
    }
    numChannels.store (count, std::memory_order_release);

    numSamples = juce::jlimit (0, buffer.getNumSamples(), numSamples);
    const bool silent = buffer.hasBeenCleared();
    for (int c = 0; c < count; ++c)
    {
        auto& level = channels[(size_t) c];
        float peak = 0.0f;
        float rms = 0.0f;
        if (! silent && numSamples > 0)
        {
            peak = buffer.getMagnitude (c, 0, numSamples);
            rms = buffer.getRMSLevel (c, 0, numSamples);
        }
        if (! std::isfinite (peak) || ! std::isfinite (rms))
        {
            peak = 0.0f;
            rms = 0.0f;
        }
        if (peak > 1.0f || rms > 1.0f)
            level.clip = true;
        level.overallPeak = juce::jmax (level.overallPeak.load(), peak);
        if (peak >= level.peak.load())
        {
            level.peak = juce::jmin (peak, 1.0f);
            level.holdUntil = timeMs + kHoldTimeMs;
        }
        else if (level.holdUntil.load() < timeMs)
        {
            level.peak = juce::jmin (peak, 1.0f);
        }
        const double limited = (double) juce::jmin (rms, 1.0f);
        pushRMS (level, limited * limited);
    }
}

bool QUOXVUMeterSource::decayIfIdle (int64_t timeMs)
{
    auto last = lastMeasurement.load();
    if (timeMs - last <= kIdleDecayAfterMs)
        return false;
    // A block measured meanwhile wins: there is nothing to decay then.
    if (! lastMeasurement.compare_exchange_strong (last, timeMs))
        return false;
    const int count = getNumChannels();
    for (int c = 0; c < count; ++c)
    {
        auto& level = channels[(size_t) c];
        if (level.peak.load() <= 0.0f)
        {
            level.peak = 0.0f;
            level.holdUntil = timeMs + kHoldTimeMs;
        }
        else if (level.holdUntil.load() < timeMs)
        {
            level.peak = 0.0f;
        }
        pushRMS (level, 0.0);
    }
    return true;
}

float QUOXVUMeterSource::getRMSLevel (int channel) const
{
    return (float) std::sqrt (getChannel (channel).getRMSSum() / kRMSHistory);
}
