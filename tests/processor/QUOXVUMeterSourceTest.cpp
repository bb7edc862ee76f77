#include "processor/QUOXVUMeterSource.h"

#include <gtest/gtest.h>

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
