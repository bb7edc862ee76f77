/*
 * Checks delay-line state by setting fields directly, then measures two recursive filters built on
 * that state. The helpers carry the signal path: prepare derives the indices, interpolatedRead
 * takes the delayed value, the test stores a new one at the write index, and advance steps both
 * indices. That order matters, since the stored value depends on the value just read.
 */
#include "engine/dsp/CCombFilter.h"
#include "engine/dsp/CDelay.h"
#include "engine/dsp/CDelayAPF.h"

#include "DspTestSignals.h"

#include <gtest/gtest.h>

#include <complex>
#include <limits>

namespace
{
// Rate, delay and buffer length are in place before reset, which derives the delay in samples and
// the read index from them.
void prepare (CDelay& line, int rate, float delay_ms, int bufferSamples)
{
    line.m_nSampleRate = rate;
    line.m_fDelay_ms = delay_ms;
    line.setBufferLength (bufferSamples);
    line.reset();
}

// The reverb's interpolated read of a CDelay-based element.
float interpolatedRead (const CDelay& line)
{
    const float* buf = line.m_pBuffer->getReadPointer (0);
    const int r = line.m_nReadIndex;
    // The next older sample sits one slot back, which for index 0 is the last slot of the ring.
    const int before = r == 0 ? line.getBufferLength() - 1 : r - 1;
    // The part of the delay lost by the whole-number index: 25 ms at 44100 Hz is 1102.5 samples,
    // so the fraction is 0.5.
    const float fraction = line.m_fDelayInSamples - std::trunc (line.m_fDelayInSamples);
    return buf[r] + fraction * (buf[before] - buf[r]);
}

// Both indices move by one, so their distance, and with it the delay, stays constant.
void advance (CDelay& line)
{
    line.m_nWriteIndex = (line.m_nWriteIndex + 1) % line.getBufferLength();
    line.m_nReadIndex = (line.m_nReadIndex + 1) % line.getBufferLength();
}

TEST (CDelayReset, DerivesGainDelayAndReadPosition)
{
    for (int rate : dsptest::hostRates())
    {
        CDelay line;
        line.m_fOutputAttenuation_dB = -6.0f;
        prepare (line, rate, 25.0f, rate);
        // 10^(-6/20) = 0.501187.
        EXPECT_NEAR (line.m_fOutputAttenuation, 0.501187f, 1e-5f);
        EXPECT_NEAR (line.m_fDelayInSamples, 0.025f * (float) rate, 1e-3f);
        EXPECT_EQ (line.m_nWriteIndex, 0);
        // With the write index at 0, the read index wraps back from the end: at 44100 Hz, 44100 -
        // 1102 = 42998.
        EXPECT_EQ (line.m_nReadIndex, rate - (int) line.m_fDelayInSamples);
    }
}

TEST (CDelayReset, ZeroDelayReadsAtTheWritePosition)
{
    CDelay line;
    prepare (line, 48000, 0.0f, 1000);
    EXPECT_EQ (line.m_nReadIndex, line.m_nWriteIndex);
}

// A delay longer than the buffer would have put the read position before its start.
TEST (CDelayReset, DelayLongerThanTheBufferIsCut)
{
    CDelay line;
    prepare (line, 48000, 1000.0f, 4800); // asks for 48000 samples of a 4800-sample buffer
    // The longest delay is one less than the length, which puts the read index at 4800 - 4799 = 1.
    EXPECT_EQ (line.m_fDelayInSamples, 4799.0f);
    EXPECT_GE (line.m_nReadIndex, 0);
    EXPECT_LT (line.m_nReadIndex, 4800);

    line.m_fDelay_ms = -3.0f;
    line.reset();
    EXPECT_EQ (line.m_fDelayInSamples, 0.0f);
    line.m_fDelay_ms = std::numeric_limits<float>::quiet_NaN();
    line.reset();
    EXPECT_EQ (line.m_fDelayInSamples, 0.0f);
    EXPECT_EQ (line.m_nReadIndex, 0);
}

TEST (CDelayReset, ResizeClearsAndKeepsPositionsInside)
{
    CDelay line;
    prepare (line, 48000, 10.0f, 48000);
    line.m_pBuffer->getWritePointer (0)[100] = 0.5f;
    // Valid in the old buffer but far outside the new one; no reset follows, so the resize itself
    // must bring it back.
    line.m_nWriteIndex = 40000;
    line.setBufferLength (1000);
    EXPECT_EQ (line.getBufferLength(), 1000);
    EXPECT_EQ (line.m_nWriteIndex, 0);
    EXPECT_GE (line.m_nReadIndex, 0);
    EXPECT_LT (line.m_nReadIndex, 1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (line.m_pBuffer->getReadPointer (0)[i], 0.0f);
    line.setBufferLength (0);
    // Two slots still give the interpolated read a separate neighbour.
    EXPECT_EQ (line.getBufferLength(), 2);
}

TEST (CDelayReset, ConstructionAllocatesOnlyAPlaceholder)
{
    CCombFilter comb;
    CDelayAPF apf;
    EXPECT_EQ (comb.getBufferLength(), CDelay::kInitialBufferLength);
    EXPECT_EQ (apf.getBufferLength(), CDelay::kInitialBufferLength);
    EXPECT_EQ (comb.m_fOutputAttenuation, 1.0f);
    EXPECT_EQ (comb.m_nSampleRate, 0);
}

// The reverb's diffuser on a CDelayAPF (v = g d + x, y = d - g v, v stored) is an all-pass: flat
// within 0.001 dB at every rate. 10 ms is a whole number of samples at all four rates.
TEST (CDelayAPFProcess, ReverbDiffuserHasFlatMagnitude)
{
    for (int rate : dsptest::hostRates())
    {
        CDelayAPF apf;
        prepare (apf, rate, 10.0f, rate);
        const float g = 0.7f;
        const size_t length = 32768;
        std::vector<double> h (length);
        for (size_t i = 0; i < length; ++i)
        {
            const float x = i == 0 ? 1.0f : 0.0f;
            const float d = interpolatedRead (apf);
            const float v = g * d + x;
            h[i] = d - g * v;
            apf.m_pBuffer->getWritePointer (0)[apf.m_nWriteIndex] = v;
            advance (apf);
        }
        for (int k = 1; k < 48; ++k)
        {
            // In cycles per sample, from about 0.011 to 0.491, so below Nyquist at 0.5.
            const double f = 0.5 * k / 48.0 + 0.001;
            std::complex<double> H = 0.0;
            for (size_t n = 0; n < length; ++n)
                H += h[n] * std::polar (1.0, -2.0 * dsptest::kPi * f * (double) n);
            EXPECT_NEAR (dsptest::toDB (std::abs (H)), 0.0, 0.001) << rate << " f " << f;
        }
    }
}

// The reverb's comb on a CCombFilter (stored g d + x, output d) decays by g per pass.
TEST (CCombFilterProcess, ReverbCombDecaysByItsCoefficient)
{
    for (int rate : dsptest::hostRates())
    {
        CCombFilter comb;
        prepare (comb, rate, 10.0f, rate);
        const auto period = (size_t) comb.m_fDelayInSamples;
        const float g = 0.84f;
        // The extra element makes the fifth echo, at index period * 5, readable.
        std::vector<float> out (period * 5 + 1);
        for (size_t i = 0; i < out.size(); ++i)
        {
            const float x = i == 0 ? 1.0f : 0.0f;
            const float d = interpolatedRead (comb);
            comb.m_pBuffer->getWritePointer (0)[comb.m_nWriteIndex] = g * d + x;
            advance (comb);
            out[i] = d;
        }
        // The impulse is stored unscaled, so the first echo is 1.0 and the coefficient first shows
        // in the second, 0.84, then 0.7056.
        EXPECT_NEAR (out[period], 1.0f, 1e-6f);
        for (int pass = 2; pass <= 5; ++pass)
            EXPECT_NEAR (dsptest::toDB (out[period * (size_t) pass] / out[period * (size_t) (pass - 1)]),
                         dsptest::toDB (g), 1e-4)
                << rate;
    }
}
} // namespace
