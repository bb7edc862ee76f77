#include "engine/dsp/CQUOXDelay.h"

#include "DspTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include <limits>

namespace
{
// What the comb owners do per sample: read, write the input, advance both positions.
float step (CQUOXDelay& line, float input)
{
    const float y = line.readDelay();
    const int length = line.getBufferLength();
    line.m_pBuffer->getWritePointer (0)[line.m_nWriteIndex] = input;
    line.m_nWriteIndex = (line.m_nWriteIndex + 1) % length;
    line.m_nReadIndex = (line.m_nReadIndex + 1) % length;
    return y;
}

// A line as the comb owners prepare it: one second of buffer, the delay set without a glide.
void prepare (CQUOXDelay& line, int rate, float delay_ms)
{
    line.m_nSampleRate = rate;
    line.setBufferLength (rate);
    line.m_fDelay_ms = delay_ms;
    // The line forms its target in double precision; start on exactly that value.
    line.m_fDelayInSamples = (float) ((double) delay_ms * 0.001 * (double) rate);
}

std::vector<float> impulseResponse (CQUOXDelay& line, size_t length)
{
    std::vector<float> y (length);
    for (size_t i = 0; i < length; ++i)
        y[i] = step (line, i == 0 ? 1.0f : 0.0f);
    return y;
}

struct DelayCase
{
    float delay_ms;
};

std::ostream& operator<< (std::ostream& os, const DelayCase& c) { return os << c.delay_ms << " ms"; }

class QUOXDelayImpulse : public ::testing::TestWithParam<DelayCase>
{
};

// The impulse lands on the whole part of the delay and its neighbour, split by the fraction.
TEST_P (QUOXDelayImpulse, LandsAtTheDelayAtEveryRate)
{
    for (int rate : dsptest::hostRates())
    {
        CQUOXDelay line;
        prepare (line, rate, GetParam().delay_ms);
        const double d = (double) line.m_fDelayInSamples;
        const auto whole = (size_t) d;
        const double fraction = d - (double) whole;
        const auto y = impulseResponse (line, whole + 8);
        for (size_t i = 0; i < y.size(); ++i)
        {
            double expected = 0.0;
            if (i == whole)
                expected = 1.0 - fraction;
            else if (i == whole + 1)
                expected = fraction;
            EXPECT_NEAR (y[i], expected, 1e-6) << "rate " << rate << " sample " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Delays, QUOXDelayImpulse,
                          ::testing::Values (DelayCase { 1.0f }, DelayCase { 2.5f }, DelayCase { 0.73f },
                                             DelayCase { 20.0f }, DelayCase { 999.0f }));

// Linear interpolation of a sine delayed by a fraction: the error stays inside the interpolation
// bound (omega^2 / 8 for unit amplitude).
TEST (QUOXDelayInterpolation, FractionalDelayOfASineIsAccurate)
{
    CQUOXDelay line;
    const int rate = 48000;
    prepare (line, rate, 10.37f / 48.0f);
    const double d = (double) line.m_fDelayInSamples;
    const double f = 440.0 / rate;
    const double omega = 2.0 * dsptest::kPi * f;
    double worst = 0.0;
    for (int i = 0; i < 4800; ++i)
    {
        const float y = step (line, (float) std::sin (omega * i));
        if (i > 20)
            worst = std::max (worst, std::abs ((double) y - std::sin (omega * (i - d))));
    }
    EXPECT_LE (worst, omega * omega / 8.0 + 1e-6);
}

// The delay glides one sample per read and lands exactly on a fractional target (it does not
// flip between the target's two neighbours).
TEST (QUOXDelayGlide, StepsOneSamplePerReadAndSettlesOnTheTarget)
{
    for (float start : { 0.0f, 40.0f })
    {
        CQUOXDelay line;
        line.m_nSampleRate = 48000;
        line.setBufferLength (48000);
        line.m_fDelayInSamples = start;
        line.m_fDelay_ms = 10.5f / 48.0f; // 10.5 samples
        const float target = 10.5f;
        float previous = start;
        int reads = 0;
        while (line.m_fDelayInSamples != target && reads < 100)
        {
            line.readDelay();
            ++reads;
            const float moved = std::abs (line.m_fDelayInSamples - previous);
            EXPECT_LE (moved, 1.0f + 1e-6f);
            if (line.m_fDelayInSamples != target)
            {
                EXPECT_FLOAT_EQ (moved, 1.0f);
            }
            previous = line.m_fDelayInSamples;
        }
        EXPECT_EQ (reads, (int) std::ceil (std::abs (target - start)));
        for (int i = 0; i < 10; ++i)
        {
            line.readDelay();
            EXPECT_EQ (line.m_fDelayInSamples, target);
        }
    }
}

// A line whose delay was set before its first read (write and read position both 0 from
// construction) still reads at that delay: the read position follows the delay on every read.
TEST (QUOXDelayGlide, ReadPositionFollowsADelaySetBeforeTheFirstRead)
{
    CQUOXDelay line;
    prepare (line, 44100, 1.0f);
    ASSERT_EQ (line.m_nReadIndex, line.m_nWriteIndex); // as constructed: both at 0
    const auto y = impulseResponse (line, 60);
    EXPECT_NEAR (y[44], 0.9f, 1e-5);
    EXPECT_NEAR (y[45], 0.1f, 1e-5);
}

// A feedback comb built on the line (v = x + g x delayed) decays by g per pass: 20 log10 g dB.
TEST (QUOXDelayComb, FeedbackCombDecaysByTheFeedbackPerPass)
{
    for (int rate : dsptest::hostRates())
    {
        CQUOXDelay line;
        prepare (line, rate, 10.0f); // a whole number of samples at all four rates
        const auto period = (size_t) line.m_fDelayInSamples;
        const float g = 0.7f;
        std::vector<float> out (period * 6 + 1);
        for (size_t i = 0; i < out.size(); ++i)
        {
            const float delayed = line.readDelay();
            const float x = i == 0 ? 1.0f : 0.0f;
            line.m_pBuffer->getWritePointer (0)[line.m_nWriteIndex] = x + g * delayed;
            line.m_nWriteIndex = (line.m_nWriteIndex + 1) % line.getBufferLength();
            out[i] = delayed;
        }
        for (int pass = 2; pass <= 6; ++pass)
        {
            const double decay = dsptest::toDB (out[period * (size_t) pass] / out[period * (size_t) (pass - 1)]);
            EXPECT_NEAR (decay, dsptest::toDB (g), 1e-4) << rate;
        }
        EXPECT_NEAR (out[period], 1.0f, 1e-6);
    }
}

struct GuardCase
{
    float stored;
    bool trips;
};

std::ostream& operator<< (std::ostream& os, const GuardCase& c) { return os << "stored " << c.stored; }

class QUOXDelayGuard : public ::testing::TestWithParam<GuardCase>
{
};

// A stored value outside -10 < v <= 10, NaN or infinity, empties the line and reads as 0; the
// line then works normally again.
TEST_P (QUOXDelayGuard, RunawayValuesClearTheLine)
{
    const auto c = GetParam();
    CQUOXDelay line;
    prepare (line, 48000, 0.5f); // 24 samples
    for (int i = 0; i < 100; ++i)
        step (line, 0.25f);
    // Plant the value where the next read looks.
    const int readAt = (line.m_nWriteIndex - 24 + line.getBufferLength()) % line.getBufferLength();
    line.m_pBuffer->getWritePointer (0)[readAt] = c.stored;

    const float y = line.readDelay();
    ASSERT_TRUE (std::isfinite (y));
    if (! c.trips)
    {
        EXPECT_EQ (y, c.stored);
        return;
    }
    EXPECT_EQ (y, 0.0f);
    const float* data = line.m_pBuffer->getReadPointer (0);
    for (int i = 0; i < line.getBufferLength(); ++i)
        ASSERT_EQ (data[i], 0.0f) << i;

    // Recovers: an impulse afterwards comes out 24 samples later at full size.
    line.m_pBuffer->getWritePointer (0)[line.m_nWriteIndex] = 1.0f;
    line.m_nWriteIndex = (line.m_nWriteIndex + 1) % line.getBufferLength();
    std::vector<float> y2;
    for (int i = 0; i < 30; ++i)
        y2.push_back (step (line, 0.0f));
    EXPECT_NEAR (y2[23], 1.0f, 1e-6);
}

INSTANTIATE_TEST_SUITE_P (Values, QUOXDelayGuard,
                          ::testing::Values (GuardCase { 10.0f, false }, GuardCase { -9.999f, false },
                                             GuardCase { 10.0001f, true }, GuardCase { -10.0f, true },
                                             GuardCase { 1.0e30f, true },
                                             GuardCase { std::numeric_limits<float>::quiet_NaN(), true },
                                             GuardCase { std::numeric_limits<float>::infinity(), true },
                                             GuardCase { -std::numeric_limits<float>::infinity(), true }));

// Delays the buffer cannot hold, negative or NaN delays and odd buffer sizes never read outside
// the buffer.
TEST (QUOXDelayLimits, OutOfRangeDelaysAndLengthsStayInsideTheBuffer)
{
    CQUOXDelay line;
    line.m_nSampleRate = 48000;
    line.setBufferLength (480);
    for (float ms : { 1.0e6f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        line.m_fDelay_ms = ms;
        line.m_fDelayInSamples = ms * 48.0f;
        for (int i = 0; i < 5; ++i)
        {
            ASSERT_TRUE (std::isfinite (step (line, 0.5f)));
            ASSERT_GE (line.m_nReadIndex, 0);
            ASSERT_LT (line.m_nReadIndex, 480);
            ASSERT_GE (line.m_fDelayInSamples, 0.0f);
            ASSERT_LE (line.m_fDelayInSamples, 479.0f);
        }
    }
    line.m_nWriteIndex = 100000; // an owner's position from before a shrink
    line.setBufferLength (0);
    EXPECT_EQ (line.getBufferLength(), 2);
    EXPECT_LT (line.m_nWriteIndex, 2);
    line.setBufferLength (std::numeric_limits<int>::max());
    EXPECT_EQ (line.getBufferLength(), CQUOXDelay::kMaxBufferLength);
    line.m_nWriteIndex = -3;
    EXPECT_TRUE (std::isfinite (line.readDelay()));
}

// Construction takes no rate-sized memory; the owner sizes the line in its prepare.
TEST (QUOXDelayLimits, ConstructionAllocatesOnlyAPlaceholder)
{
    CQUOXDelay line;
    EXPECT_EQ (line.getBufferLength(), CQUOXDelay::kInitialBufferLength);
    EXPECT_EQ (line.m_fOutputAttenuation, 1.0f);
    line.setBufferLength (96000);
    EXPECT_EQ (line.getBufferLength(), 96000);
}
// The line read the long way on every sample: one glide step from the fields the owner set, the
// read position from the write position, linear interpolation. The short way for a settled line
// must give exactly these samples, also right after the owner changes any field it may write.
struct ReferenceLine
{
    std::vector<float> data;
    float delayInSamples = 0.0f;
    int writeIndex = 0;

    float read (float delay_ms, int rate)
    {
        const int length = (int) data.size();
        const double target = std::clamp ((double) delay_ms * 0.001 * (double) rate, 0.0, (double) (length - 1));
        double current = std::clamp ((double) delayInSamples, 0.0, (double) (length - 1));
        if (current != target)
            current = std::abs (target - current) <= 1.0 ? target : current + (target > current ? 1.0 : -1.0);
        delayInSamples = (float) current;
        const double delay = (double) delayInSamples;
        const int readIndex = (writeIndex - (int) delay + length) % length;
        const float y0 = data[(size_t) readIndex];
        const float y1 = data[(size_t) (readIndex == 0 ? length - 1 : readIndex - 1)];
        return y0 + (y1 - y0) * (float) (delay - std::trunc (delay));
    }
};

TEST (QUOXDelayShortWay, SettledReadsEqualTheFullStepThroughOwnerChanges)
{
    CQUOXDelay line;
    line.m_nSampleRate = 48000;
    line.setBufferLength (4800);
    line.m_fDelay_ms = 3.3f;
    ReferenceLine ref;
    ref.data.assign (4800, 0.0f);
    int rate = 48000;

    for (int i = 0; i < 6000; ++i)
    {
        // Owner changes at fixed samples: a new target, a new rate, a delay written directly.
        if (i == 1000)
            line.m_fDelay_ms = 7.77f;
        if (i == 2000)
            line.m_nSampleRate = rate = 44100;
        if (i == 3000)
            line.m_fDelayInSamples = ref.delayInSamples = 12.25f;
        if (i == 4000)
            line.m_fDelay_ms = 7.7700005f; // one float step: the target moves by a fraction only

        const float y = line.readDelay();
        const float expected = ref.read (line.m_fDelay_ms, rate);
        ASSERT_EQ (y, expected) << "sample " << i;
        ASSERT_EQ (line.m_fDelayInSamples, ref.delayInSamples) << "sample " << i;

        const float input = 0.5f * std::sin (0.05f * (float) i);
        line.m_pBuffer->getWritePointer (0)[line.m_nWriteIndex] = input + 0.5f * y;
        ref.data[(size_t) ref.writeIndex] = input + 0.5f * expected;
        line.m_nWriteIndex = (line.m_nWriteIndex + 1) % 4800;
        ref.writeIndex = (ref.writeIndex + 1) % 4800;
    }
}

// A shorter buffer under a settled line clamps the delay again instead of reading past the end.
TEST (QUOXDelayShortWay, ResizingASettledLineClampsTheDelay)
{
    CQUOXDelay line;
    line.m_nSampleRate = 48000;
    line.setBufferLength (4800);
    line.m_fDelay_ms = 50.0f;
    line.m_fDelayInSamples = 2400.0f;
    for (int i = 0; i < 10; ++i)
        line.readDelay();
    line.m_pBuffer->setSize (1, 100); // an owner resizing the buffer itself
    line.m_nWriteIndex = 0;
    for (int i = 0; i < 3000; ++i)
    {
        ASSERT_TRUE (std::isfinite (line.readDelay()));
        ASSERT_LT (line.m_nReadIndex, 100);
    }
    EXPECT_EQ (line.m_fDelayInSamples, 99.0f);
}
} // namespace
