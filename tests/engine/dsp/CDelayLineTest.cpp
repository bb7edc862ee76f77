#include "engine/dsp/CDelayLine.h"
#include "engine/dsp/CDelayLineAPF.h"

#include "DspTestSignals.h"

#include <gtest/gtest.h>

#include <ostream>

#include <complex>
#include <limits>

namespace
{
// What the stereo delay does per sample: read, write the input, advance both positions.
double step (CDelayLine& line, float input)
{
    const double y = line.readDelay();
    const int length = line.getBufferLength();
    line.m_pBuffer->getWritePointer (0)[line.m_nWriteIndex] = input;
    line.m_nWriteIndex = (line.m_nWriteIndex + 1) % length;
    line.m_nReadIndex = (line.m_nReadIndex + 1) % length;
    return y;
}

void prepare (CDelayLine& line, int rate, double delay_ms, int seconds = 2)
{
    line.m_nSampleRate = rate;
    line.setBufferLength (seconds * rate);
    line.m_dDelay_ms = delay_ms;
    line.readDelay(); // takes the delay over (no crossfade is running)
}

struct DelayCase
{
    double delay_ms;
};

std::ostream& operator<< (std::ostream& os, const DelayCase& c) { return os << c.delay_ms << " ms"; }

class DelayLineImpulse : public ::testing::TestWithParam<DelayCase>
{
};

// Integer and fractional delays, measured by where an impulse comes out.
TEST_P (DelayLineImpulse, LandsAtTheDelayAtEveryRate)
{
    for (int rate : dsptest::hostRates())
    {
        CDelayLine line;
        prepare (line, rate, GetParam().delay_ms);
        const double d = GetParam().delay_ms * 0.001 * rate;
        const auto whole = (size_t) d;
        const double fraction = d - (double) whole;
        std::vector<double> y;
        for (size_t i = 0; i < whole + 8; ++i)
            y.push_back (step (line, i == 0 ? 1.0f : 0.0f));
        for (size_t i = 0; i < y.size(); ++i)
        {
            const double expected = i == whole ? 1.0 - fraction : (i == whole + 1 ? fraction : 0.0);
            EXPECT_NEAR (y[i], expected, 1e-9) << "rate " << rate << " sample " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Delays, DelayLineImpulse,
                          ::testing::Values (DelayCase { 10.0 }, DelayCase { 0.51 }, DelayCase { 123.456 },
                                             DelayCase { 1500.0 }));

// A step reaching the new reading position before the old one shows the fade itself: the output
// climbs by 1/441 per read over exactly 441 reads, then the new delay is used alone.
TEST (DelayLineCrossfade, NewDelayFadesInOverFourHundredFortyOneReads)
{
    for (int rate : dsptest::hostRates())
    {
        CDelayLine line;
        prepare (line, rate, 1000.0);
        const auto newDelay = (size_t) (0.1 * rate); // 100 ms
        // Silence, then a constant 1 that has reached the 100 ms position but not the 1000 ms one.
        for (size_t i = 0; i < newDelay + 10; ++i)
            step (line, 1.0f);
        line.m_dNewDelay_ms = 100.0;

        EXPECT_EQ (step (line, 1.0f), 0.0); // this read still uses the old time and starts the fade
        EXPECT_EQ (line.m_iCrossfadeCounter, CDelayLine::kCrossfadeLength);
        EXPECT_EQ (line.m_dDelay_ms, 100.0);
        EXPECT_EQ (line.m_dNewDelay_ms, 0.0);
        for (int k = 1; k <= CDelayLine::kCrossfadeLength; ++k)
            EXPECT_NEAR (step (line, 1.0f), (double) k / 441.0, 1e-12) << rate << " read " << k;
        EXPECT_EQ (line.m_iCrossfadeCounter, -1);

        // From now on only the 100 ms position is read: an impulse comes out 100 ms later.
        std::vector<double> y;
        for (size_t i = 0; i < newDelay + 2; ++i)
            y.push_back (step (line, i == 0 ? 2.0f : 1.0f));
        EXPECT_NEAR (y[newDelay], 2.0, 1e-12);
        EXPECT_NEAR (y[newDelay - 1], 1.0, 1e-12);
    }
}

TEST (DelayLineCrossfade, RequestsCloserThanFifteenMillisecondsStayPending)
{
    CDelayLine line;
    prepare (line, 48000, 100.0);
    line.m_dNewDelay_ms = 114.0;
    for (int i = 0; i < 2000; ++i)
        step (line, 0.0f);
    EXPECT_EQ (line.m_dDelay_ms, 100.0);
    EXPECT_EQ (line.m_dNewDelay_ms, 114.0);
    EXPECT_EQ (line.m_iCrossfadeCounter, -1);

    line.m_dNewDelay_ms = 85.0; // 15 ms away
    step (line, 0.0f);
    EXPECT_EQ (line.m_dDelay_ms, 85.0);
    EXPECT_EQ (line.m_iCrossfadeCounter, CDelayLine::kCrossfadeLength);
}

// A request made during a fade waits until the fade has finished.
TEST (DelayLineCrossfade, RequestDuringAFadeStartsTheNextFadeAfterIt)
{
    CDelayLine line;
    prepare (line, 44100, 50.0);
    line.m_dNewDelay_ms = 200.0;
    step (line, 0.0f);
    line.m_dNewDelay_ms = 400.0;
    int reads = 0;
    while (line.m_dDelay_ms != 400.0 && reads < 1000)
    {
        step (line, 0.0f);
        ++reads;
    }
    EXPECT_EQ (reads, CDelayLine::kCrossfadeLength);
}

// The stereo delay's all-pass on the line (v = x + g d, y = d - g v, v stored) passes every
// frequency at unity gain. Integer delay, so no interpolation colours it; 0.001 dB tolerance.
TEST (DelayLineAllPass, StereoDelayAllPassHasFlatMagnitude)
{
    for (int rate : dsptest::hostRates())
    {
        CDelayLineAPF line;
        prepare (line, rate, 1.0); // 44.1, 48, 96, 192 samples: whole numbers
        const float g = 0.6f;
        const size_t length = 16384;
        std::vector<double> h (length);
        for (size_t i = 0; i < length; ++i)
        {
            const double d = line.readDelay();
            const double x = i == 0 ? 1.0 : 0.0;
            const double v = x + g * d;
            h[i] = d - g * v;
            line.m_pBuffer->getWritePointer (0)[line.m_nWriteIndex] = (float) v;
            line.m_nWriteIndex = (line.m_nWriteIndex + 1) % line.getBufferLength();
            line.m_nReadIndex = (line.m_nReadIndex + 1) % line.getBufferLength();
        }
        if (rate == 44100)
            continue; // 44.1 samples is fractional; covered by the other rates
        for (int k = 1; k < 64; ++k)
        {
            const double f = 0.5 * k / 64.0;
            std::complex<double> H = 0.0;
            for (size_t n = 0; n < length; ++n)
                H += h[n] * std::polar (1.0, -2.0 * dsptest::kPi * f * (double) n);
            EXPECT_NEAR (dsptest::toDB (std::abs (H)), 0.0, 0.001) << rate << " f " << f;
        }
    }
}

struct GuardCase
{
    float stored;
};

std::ostream& operator<< (std::ostream& os, const GuardCase& c) { return os << "stored " << c.stored; }

class DelayLineGuard : public ::testing::TestWithParam<GuardCase>
{
};

TEST_P (DelayLineGuard, RunawayValueClearsTheLineAndItRecovers)
{
    CDelayLine line;
    prepare (line, 48000, 1.0); // 48 samples
    for (int i = 0; i < 200; ++i)
        step (line, 0.5f);
    line.m_pBuffer->getWritePointer (0)[line.m_nReadIndex] = GetParam().stored;

    const double y = line.readDelay();
    EXPECT_EQ (y, 0.0);
    const float* data = line.m_pBuffer->getReadPointer (0);
    for (int i = 0; i < line.getBufferLength(); ++i)
        ASSERT_EQ (data[i], 0.0f) << i;

    line.m_pBuffer->getWritePointer (0)[line.m_nWriteIndex] = 1.0f;
    line.m_nWriteIndex = (line.m_nWriteIndex + 1) % line.getBufferLength();
    line.m_nReadIndex = (line.m_nReadIndex + 1) % line.getBufferLength();
    std::vector<double> after;
    for (int i = 0; i < 50; ++i)
        after.push_back (step (line, 0.0f));
    EXPECT_NEAR (after[47], 1.0, 1e-9); // the 48th read after the write
    for (double v : after)
        EXPECT_TRUE (std::isfinite (v));
}

INSTANTIATE_TEST_SUITE_P (Values, DelayLineGuard,
                          ::testing::Values (GuardCase { 10.0001f }, GuardCase { -10.0f },
                                             GuardCase { std::numeric_limits<float>::quiet_NaN() },
                                             GuardCase { std::numeric_limits<float>::infinity() }));

TEST (DelayLineGuardEdges, TenItselfPasses)
{
    CDelayLine line;
    prepare (line, 48000, 1.0);
    line.m_pBuffer->getWritePointer (0)[line.m_nReadIndex] = 10.0f;
    EXPECT_EQ (line.readDelay(), 10.0);
}

TEST (DelayLineGuardEdges, TripDuringAFadeRestartsTheFade)
{
    CDelayLine line;
    prepare (line, 48000, 100.0);
    line.m_dNewDelay_ms = 300.0;
    step (line, 0.0f);
    for (int i = 0; i < 100; ++i)
        step (line, 0.0f);
    ASSERT_EQ (line.m_iCrossfadeCounter, 341);
    line.m_pBuffer->getWritePointer (0)[line.m_nReadIndex] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (line.readDelay(), 0.0);
    EXPECT_EQ (line.m_iCrossfadeCounter, CDelayLine::kCrossfadeLength - 1); // restarted, then this read
}

TEST (DelayLineLimits, DelaysBeyondTheBufferAndBadLengthsStayInside)
{
    CDelayLine line;
    line.m_nSampleRate = 48000;
    line.setBufferLength (1000);
    line.m_dDelay_ms = 1.0e9;
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (std::isfinite (step (line, 0.1f)));
        ASSERT_GE (line.m_nReadIndex, 0);
        ASSERT_LT (line.m_nReadIndex, 1000);
    }
    line.m_dNewDelay_ms = -50.0;
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE (std::isfinite (step (line, 0.1f)));
    line.m_nWriteIndex = 5000;
    line.m_nReadIndex = -7;
    EXPECT_TRUE (std::isfinite (line.readDelay()));
    line.setBufferLength (-1);
    EXPECT_EQ (line.getBufferLength(), 2);
    EXPECT_TRUE (std::isfinite (step (line, 0.1f)));
}

TEST (DelayLineLimits, ConstructionAllocatesOnlyAPlaceholder)
{
    CDelayLineAPF line;
    EXPECT_EQ (line.getBufferLength(), CDelayLine::kInitialBufferLength);
    EXPECT_EQ (line.m_iCrossfadeCounter, -1);
    EXPECT_EQ (line.m_dNewDelay_ms, 0.0);
}
} // namespace

// A line reads steadily exactly when no crossfade runs or is due and its read position sits at its
// delay behind the write position (wrapped around the buffer), both inside it: positions off by
// one, outside the buffer on either side, a delay in samples that is not the one its time gives,
// and a pending request at least 15 ms away each rule it out.
TEST (DelayLineSteadyReading, OnlyAPairOfPositionsAtTheDelayWithNoFadeDueReadsSteadily)
{
    struct Case
    {
        const char* what;
        int crossfade;
        double newDelay_ms, delay_ms, delayInSamples;
        int read, write;
        bool steady;
    };
    // 1000 samples a second: a millisecond is a sample; the buffer holds 100.
    const Case cases[] = {
        { "at the delay", -1, 0.0, 10.0, 10.0, 5, 15, true },
        { "at the delay, wrapped", -1, 0.0, 10.0, 10.0, 93, 3, true },
        { "read one behind", -1, 0.0, 10.0, 10.0, 4, 15, false },
        { "read one ahead, wrapped", -1, 0.0, 10.0, 10.0, 94, 3, false },
        { "a crossfade running", 5, 0.0, 10.0, 10.0, 5, 15, false },
        { "a crossfade just started", CDelayLine::kCrossfadeLength, 0.0, 10.0, 10.0, 5, 15, false },
        { "a request 20 ms away", -1, 30.0, 10.0, 10.0, 5, 15, false },
        { "a request 5 ms away stays pending", -1, 15.0, 10.0, 10.0, 5, 15, true },
        { "a request for the time it has", -1, 10.0, 10.0, 10.0, 5, 15, true },
        { "write at the buffer's end", -1, 0.0, 10.0, 10.0, 90, 100, false },
        { "write before the buffer", -1, 0.0, 10.0, 10.0, 89, -1, false },
        { "read beyond the buffer", -1, 0.0, 10.0, 10.0, 105, 15, false },
        { "read before the buffer", -1, 0.0, 10.0, 10.0, -10, 0, false },
        { "a delay in samples off its time", -1, 0.0, 10.0, 10.5, 5, 15, false },
        { "a fractional delay", -1, 0.0, 10.25, 10.25, 5, 15, true },
        { "a time longer than the buffer", -1, 0.0, 500.0, 99.0, 1, 0, true },
        { "a time longer than the buffer, read at its own time", -1, 0.0, 500.0, 500.0, 0, 0, false },
        { "no delay", -1, 0.0, 0.0, 0.0, 7, 7, true },
        { "no delay, read elsewhere", -1, 0.0, 0.0, 0.0, 8, 7, false },
    };
    for (const auto& c : cases)
    {
        CDelayLine line;
        line.m_nSampleRate = 1000;
        line.setBufferLength (100);
        line.m_iCrossfadeCounter = c.crossfade;
        line.m_dNewDelay_ms = c.newDelay_ms;
        line.m_dDelay_ms = c.delay_ms;
        line.m_dDelayInSamples = c.delayInSamples;
        line.m_nReadIndex = c.read;
        line.m_nWriteIndex = c.write;
        EXPECT_EQ (line.readsSteadily(), c.steady) << c.what;
    }
}
