#include "processor/QUOXVUMeterSource.h"

#include <cmath>

void QUOXVUMeterSource::measureBlock (const juce::AudioBuffer<float>& buffer, int numSamples, int64_t nowMs)
{
    lastMeasurement = nowMs;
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
        std::fill (std::begin (fresh.rmsHistory), std::end (fresh.rmsHistory), 0.0);
        fresh.rmsSum = 0.0;
        fresh.rmsIndex = 0;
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
            level.holdUntil = nowMs + kHoldTimeMs;
        }
        else if (level.holdUntil.load() < nowMs)
        {
            level.peak = juce::jmin (peak, 1.0f);
        }
        const double v = (double) juce::jmin (rms, 1.0f) * (double) juce::jmin (rms, 1.0f);
        level.rmsSum = level.rmsSum.load() + v - level.rmsHistory[level.rmsIndex];
        level.rmsHistory[level.rmsIndex] = v;
        level.rmsIndex = (level.rmsIndex + 1) % kRMSHistory;
    }
}

float QUOXVUMeterSource::getRMSLevel (int channel) const
{
    const double mean = juce::jmax (0.0, getChannel (channel).rmsSum.load() / kRMSHistory);
    return (float) std::sqrt (mean);
}
