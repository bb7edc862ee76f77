#include "processor/QUOXVUMeterSource.h"

#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <utility>

TEST (QUOXVUMeterSource, PeakHoldsForHalfASecondThenFollows)
{
    QUOXVUMeterSource meter;
    juce::AudioBuffer<float> loud (2, 64);
    loud.clear();
    loud.setSample (0, 10, 0.8f);
    loud.setSample (1, 3, -0.5f);
    meter.measureBlock (loud, 64, 1000);
    ASSERT_EQ (meter.getNumChannels(), 2);
    EXPECT_FLOAT_EQ (meter.getChannel (0).peak.load(), 0.8f);
    EXPECT_FLOAT_EQ (meter.getChannel (1).peak.load(), 0.5f);
    EXPECT_FALSE (meter.getChannel (0).clip.load());

    juce::AudioBuffer<float> silent (2, 64);
    silent.clear();
    meter.measureBlock (silent, 64, 1400); // within the hold
    EXPECT_FLOAT_EQ (meter.getChannel (0).peak.load(), 0.8f);
    meter.measureBlock (silent, 64, 1501); // hold over
    EXPECT_FLOAT_EQ (meter.getChannel (0).peak.load(), 0.0f);
    EXPECT_FLOAT_EQ (meter.getChannel (0).overallPeak.load(), 0.8f);
}

TEST (QUOXVUMeterSource, FullScaleSquareClipsAndRmsAveragesEightBlocks)
{
    QUOXVUMeterSource meter;
    juce::AudioBuffer<float> square (1, 64);
    for (int i = 0; i < 64; ++i)
        square.setSample (0, i, (i & 1) ? -1.5f : 1.5f);
    meter.measureBlock (square, 64, 0);
    EXPECT_TRUE (meter.getChannel (0).clip.load());
    EXPECT_FLOAT_EQ (meter.getChannel (0).peak.load(), 1.0f); // held peak is limited to full scale
    EXPECT_FLOAT_EQ (meter.getChannel (0).overallPeak.load(), 1.5f);
    // One block of rms 1 (limited) among eight: mean square 1/8.
    EXPECT_NEAR (meter.getRMSLevel (0), std::sqrt (1.0f / 8.0f), 1.0e-6f);
    for (int i = 0; i < 7; ++i)
        meter.measureBlock (square, 64, 10 + i);
    EXPECT_NEAR (meter.getRMSLevel (0), 1.0f, 1.0e-6f);
}

// The one-pass measurement reads what the buffer's own magnitude and RMS give, for lengths that
// leave a tail beyond the vector lanes and with the peak in that tail; a sample that is not a
// number, or infinite, makes the block read as silence.
TEST (QUOXVUMeterSource, ReadsTheBuffersMagnitudeAndRmsAndTurnsNonFiniteToSilence)
{
    struct Case
    {
        int length, peakAt;
        float peakValue;
    };
    for (const Case c : { Case { 1, 0, -0.7f }, Case { 2, 1, 0.8f }, Case { 3, 0, -0.85f }, Case { 7, 6, 0.9f }, Case { 64, 33, -0.6f },
                          Case { 515, 514, 0.95f } })
    {
        QUOXVUMeterSource meter;
        juce::AudioBuffer<float> block (1, c.length);
        for (int i = 0; i < c.length; ++i)
            block.setSample (0, i, 0.25f * std::sin (0.1f * (float) i));
        block.setSample (0, c.peakAt, c.peakValue);
        meter.measureBlock (block, c.length, 0);
        EXPECT_EQ (meter.getChannel (0).overallPeak.load(), block.getMagnitude (0, 0, c.length)) << c.length;
        const double rms = block.getRMSLevel (0, 0, c.length);
        EXPECT_NEAR (meter.getChannel (0).getRMSSum(), rms * rms, 1.0e-6 * rms * rms) << c.length;
    }
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        for (const auto [length, at] : { std::pair { 64, 0 }, std::pair { 64, 5 }, std::pair { 64, 62 }, std::pair { 1, 0 }, std::pair { 3, 2 } })
        {
            QUOXVUMeterSource meter;
            juce::AudioBuffer<float> block (1, length);
            juce::FloatVectorOperations::fill (block.getWritePointer (0), 0.5f, length);
            block.setSample (0, at, bad);
            meter.measureBlock (block, length, 0);
            EXPECT_EQ (meter.getChannel (0).overallPeak.load(), 0.0f) << bad << " at " << at;
            EXPECT_EQ (meter.getChannel (0).getRMSSum(), 0.0) << bad << " at " << at;
            EXPECT_FALSE (meter.getChannel (0).clip.load()) << bad << " at " << at;
        }
}

namespace
{
juce::AudioBuffer<float> constantBlock (int channels, float value)
{
    juce::AudioBuffer<float> block (channels, 64);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (block.getWritePointer (c), value, 64);
    return block;
}
} // namespace

TEST (QUOXVUMeterSource, IdleDecayLetsTheLevelsFallWithoutBlocks)
{
    QUOXVUMeterSource meter;
    meter.measureBlock (constantBlock (2, 0.5f), 64, 1000);
    const auto& level = meter.getChannel (0);
    EXPECT_NEAR (level.getRMSSum(), 0.25, 1.0e-12);

    EXPECT_FALSE (meter.decayIfIdle (1100)); // not idle for more than 100 ms yet
    struct Step
    {
        int64_t time;
        bool decays;
        float peak;
        double rmsSum;
    };
    // The peak holds until 1500; one zero enters the window per decay, so the one loud block
    // leaves it after eight decays.
    const Step steps[] = {
        { 1101, true, 0.5f, 0.25 }, { 1150, false, 0.5f, 0.25 }, { 1202, true, 0.5f, 0.25 }, { 1303, true, 0.5f, 0.25 },
        { 1404, true, 0.5f, 0.25 }, { 1505, true, 0.0f, 0.25 },  { 1606, true, 0.0f, 0.25 }, { 1707, true, 0.0f, 0.25 },
        { 1808, true, 0.0f, 0.0 },  { 1909, true, 0.0f, 0.0 },
    };
    for (const auto& step : steps)
    {
        EXPECT_EQ (meter.decayIfIdle (step.time), step.decays) << step.time;
        EXPECT_FLOAT_EQ (level.peak.load(), step.peak) << step.time;
        EXPECT_NEAR (level.getRMSSum(), step.rmsSum, 1.0e-12) << step.time;
    }
    EXPECT_EQ (meter.getRMSLevel (1), 0.0f);
    EXPECT_FLOAT_EQ (level.overallPeak.load(), 0.5f);

    // Clip is never cleared by the decay; a block arriving ends the idle state.
    meter.measureBlock (constantBlock (2, 1.5f), 64, 2000);
    EXPECT_TRUE (meter.decayIfIdle (2101));
    EXPECT_TRUE (level.clip.load());
    meter.measureBlock (constantBlock (2, 0.0f), 64, 2150);
    EXPECT_FALSE (meter.decayIfIdle (2200));
}

// The audio thread measures while the meter's decay keeps pushing silence from another thread:
// once both stop, eight silent blocks read exactly silence, whatever the interleaving was.
TEST (QUOXVUMeterSource, TwoWritersNeverLeaveAStaleLevelBehind)
{
    QUOXVUMeterSource meter;
    const auto loud = constantBlock (2, 0.9f);
    const auto quiet = constantBlock (2, 0.0f);
    std::atomic<bool> stop { false };
    std::thread audio ([&] {
        for (int n = 0; ! stop.load(); ++n)
            meter.measureBlock ((n & 1) != 0 ? loud : quiet, 64, QUOXVUMeterSource::nowMs() - 1000);
    });
    int decays = 0;
    for (int n = 0; n < 200000; ++n)
        decays += meter.decayIfIdle (QUOXVUMeterSource::nowMs()) ? 1 : 0;
    stop = true;
    audio.join();
    EXPECT_GT (decays, 0);

    for (int n = 0; n < QUOXVUMeterSource::kRMSHistory; ++n)
        meter.measureBlock (quiet, 64, QUOXVUMeterSource::nowMs());
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (meter.getChannel (c).getRMSSum(), 0.0) << c;
        EXPECT_EQ (meter.getRMSLevel (c), 0.0f) << c;
    }
}

// The processor measures on the meter's own clock, so its idle decay compares like with like.
TEST (QUOXVUMeterSource, TheProcessorMeasuresOnTheMetersClock)
{
    QUOXAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    buffer.clear();
    processor.processBlock (buffer, midi);
    auto& meter = processor.vuMeterSource;
    EXPECT_NEAR ((double) meter.getLastMeasurement(), (double) QUOXVUMeterSource::nowMs(), 1000.0);
    EXPECT_FALSE (meter.decayIfIdle (QUOXVUMeterSource::nowMs()));
    EXPECT_TRUE (meter.decayIfIdle (QUOXVUMeterSource::nowMs() + 2 * QUOXVUMeterSource::kIdleDecayAfterMs));
}
