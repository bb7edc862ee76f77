#include "processor/QUOXVUMeterSource.h"

#include "engine/dsp/QUOXSimd.h"

#include <chrono>
#include <cmath>

namespace
{
// The largest magnitude and the sum of squares of n samples in one pass. Each square is taken in
// single precision and summed in double, as a plain loop sums them (in another order, which only
// moves the last digits of a meter's reading). A sample that is not finite makes the sum not finite.
void measureSamples (const float* x, int n, float& peak, double& sumOfSquares) noexcept
{
    if (n == 1)
    {
        // One sample (the smallest host block): what the passes below give it, the largest of zero
        // and its magnitude and zero plus its square, without their set-up and the sums' reduction.
        peak = juce::jmax (0.0f, std::abs (x[0]));
        sumOfSquares = 0.0 + x[0] * x[0];
        return;
    }
    QUOXSimd largest;
    QUOXSimdPair sums[2];
    int i = 0;
    for (; i + QUOXSimd::kLanes <= n; i += QUOXSimd::kLanes)
    {
        const QUOXSimd v = QUOXSimd::loadUnaligned (x + i);
        largest = QUOXSimd::max (largest, QUOXSimd::abs (v));
        const QUOXSimd squares = v * v;
        sums[0] = sums[0] + QUOXSimdPair::fromLowLanes (squares);
        sums[1] = sums[1] + QUOXSimdPair::fromHighLanes (squares);
    }
    float p = juce::jmax (juce::jmax (largest.lane (0), largest.lane (1)), juce::jmax (largest.lane (2), largest.lane (3)));
    alignas (16) double lanes[2][2];
    _mm_store_pd (lanes[0], sums[0].raw());
    _mm_store_pd (lanes[1], sums[1].raw());
    double sum = (lanes[0][0] + lanes[0][1]) + (lanes[1][0] + lanes[1][1]);
    for (; i < n; ++i)
    {
        p = juce::jmax (p, std::abs (x[i]));
        sum += x[i] * x[i];
    }
    peak = p;
    sumOfSquares = sum;
}
} // namespace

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
    // The readers take single values for a display: release stores suffice, and spare the locked
    // instruction that a sequentially consistent store costs, several of them at every block.
    constexpr auto publish = std::memory_order_release;
    lastMeasurement.store (timeMs, publish);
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
            double sumOfSquares = 0.0;
            measureSamples (buffer.getReadPointer (c), numSamples, peak, sumOfSquares);
            rms = (float) std::sqrt (sumOfSquares / numSamples);
        }
        if (! std::isfinite (peak) || ! std::isfinite (rms))
        {
            peak = 0.0f;
            rms = 0.0f;
        }
        if (peak > 1.0f || rms > 1.0f)
            level.clip.store (true, publish);
        level.overallPeak.store (juce::jmax (level.overallPeak.load(), peak), publish);
        if (peak >= level.peak.load())
        {
            level.peak.store (juce::jmin (peak, 1.0f), publish);
            level.holdUntil.store (timeMs + kHoldTimeMs, publish);
        }
        else if (level.holdUntil.load() < timeMs)
        {
            level.peak.store (juce::jmin (peak, 1.0f), publish);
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
