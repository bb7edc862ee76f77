#include "engine/dsp/CModDelayModule.h"

#include "engine/modulation/CQUOXSettings.h"

#include "DspTestSignals.h"

#include <gtest/gtest.h>

#include <ostream>

#include <limits>

namespace
{
// A module set up the way the chorus does it: init, the owner's fields, then update.
struct Module
{
    Module (int rate, int type, float depth, float feedback, float lfoRate = 1.0f)
    {
        settings.m_iSampleRate = (int) rate;
        m.init (&settings);
        m.m_uModType = type;
        m.m_fModDepth_pct = depth;
        m.m_fFeedback_pct = feedback;
        m.m_fModFrequency_Hz = lfoRate;
        m.update (rate);
    }

    float process (float x)
    {
        float y = 0.0f;
        m.processSample (&x, &y);
        return y;
    }

    std::vector<float> impulseResponse (size_t length)
    {
        std::vector<float> y (length);
        for (size_t i = 0; i < length; ++i)
            y[i] = process (i == 0 ? 1.0f : 0.0f);
        return y;
    }

    CQUOXSettings settings { nullptr };
    CModDelayModule m;
};

// Depth 0 in the chorus type: a fixed 5 ms delay at half level on top of the full dry signal.
TEST (CModDelayModuleDelay, ChorusAtDepthZeroIsAFixedFiveMillisecondEcho)
{
    for (int rate : dsptest::hostRates())
    {
        Module mod (rate, CModDelayModule::kChorus, 0.0f, 0.0f);
        const double d = 0.005 * rate;
        const auto whole = (size_t) d;
        const double fraction = d - (double) whole;
        const auto y = mod.impulseResponse (whole + 10);
        EXPECT_FLOAT_EQ (y[0], 1.0f);
        for (size_t i = 1; i < y.size(); ++i)
        {
            const double expected = i == whole ? 0.5 * (1.0 - fraction) : (i == whole + 1 ? 0.5 * fraction : 0.0);
            EXPECT_NEAR (y[i], expected, 1e-6) << rate << " sample " << i;
        }
    }
}

// With feedback the echo repeats every 5 ms, each repeat scaled by the feedback.
TEST (CModDelayModuleDelay, FeedbackRepeatsTheEcho)
{
    Module mod (48000, CModDelayModule::kChorus, 0.0f, 50.0f);
    const auto y = mod.impulseResponse (240 * 4 + 1);
    EXPECT_NEAR (y[240], 0.5f, 1e-6f);
    EXPECT_NEAR (y[480], 0.25f, 1e-6f);
    EXPECT_NEAR (y[720], 0.125f, 1e-6f);
}

// Type 1 ignores the feedback field and adds the delayed signal at full level; at depth 0 its delay
// is 0, so the output is input + 1.0 x input and nothing comes back later.
TEST (CModDelayModuleDelay, VibratoTypeIgnoresFeedbackAndZeroDelayDoublesTheInput)
{
    Module mod (44100, CModDelayModule::kVibrato, 0.0f, 90.0f);
    EXPECT_EQ (mod.m.m_DDLModule.m_fFeedback_pct, 0.0f);
    const auto y = mod.impulseResponse (2000);
    EXPECT_FLOAT_EQ (y[0], 2.0f);
    for (size_t i = 1; i < y.size(); ++i)
        ASSERT_EQ (y[i], 0.0f) << i;
}

TEST (CModDelayModuleDelay, TypesSetTheirSweepRange)
{
    Module chorus (48000, CModDelayModule::kChorus, 50.0f, 20.0f);
    EXPECT_EQ (chorus.m.m_fMinDelay_mSec, 5.0f);
    EXPECT_EQ (chorus.m.m_fMaxDelay_mSec, 30.0f);
    EXPECT_EQ (chorus.m.m_DDLModule.m_fWetLevel_pct, 50.0f);
    EXPECT_EQ (chorus.m.m_DDLModule.m_fFeedback_pct, 20.0f);
    Module flanger (48000, CModDelayModule::kFlanger, 50.0f, 20.0f);
    EXPECT_FLOAT_EQ (flanger.m.m_fMinDelay_mSec, 0.1f);
    EXPECT_EQ (flanger.m.m_fMaxDelay_mSec, 7.0f);
    EXPECT_EQ (flanger.m.m_DDLModule.m_fFeedback_pct, 20.0f);
}

// Full depth, a fast sweep, heavy feedback and noise: every output finite, every delay inside the
// 5..30 ms range of the type, and the sweep really covers that range.
TEST (CModDelayModuleSweep, StaysFiniteAndInsideItsDelayRange)
{
    for (int rate : dsptest::hostRates())
    {
        Module mod (rate, CModDelayModule::kChorus, 100.0f, 90.0f, 5.0f);
        dsptest::Noise noise;
        float lowest = 1e9f, highest = -1e9f;
        for (int i = 0; i < rate; ++i)
        {
            const float y = mod.process (noise.next());
            ASSERT_TRUE (std::isfinite (y)) << rate << " " << i;
            const float ms = mod.m.m_DDLModule.m_fDelay_ms;
            lowest = std::min (lowest, ms);
            highest = std::max (highest, ms);
            ASSERT_GE (ms, 5.0f);
            ASSERT_LE (ms, 30.0f);
            ASSERT_LE (mod.m.m_DDLModule.m_fDelayInSamples, 0.030f * (float) rate + 1e-3f);
        }
        EXPECT_NEAR (lowest, 5.0f, 0.05f) << rate;
        EXPECT_NEAR (highest, 30.0f, 0.05f) << rate;
    }
}

// Depth and offset are written by the owner unchecked; wild values must not read outside the line.
TEST (CModDelayModuleSweep, WildOwnerValuesStayInsideTheLine)
{
    for (float depth : { -500.0f, 1.0e9f, std::numeric_limits<float>::quiet_NaN() })
    {
        Module mod (48000, CModDelayModule::kChorus, depth, 30.0f, 3.0f);
        mod.m.m_fChorusOffset_ms = -1000.0f;
        for (int i = 0; i < 2000; ++i)
        {
            ASSERT_TRUE (std::isfinite (mod.process (0.5f)));
            ASSERT_GE (mod.m.m_DDLModule.m_nReadIndex, 0);
            ASSERT_LT (mod.m.m_DDLModule.m_nReadIndex, mod.m.m_DDLModule.getBufferLength());
        }
    }
}

TEST (CModDelayModuleSweep, InvertedLFOMirrorsTheSweep)
{
    Module plain (48000, CModDelayModule::kChorus, 100.0f, 0.0f, 2.0f);
    Module inverted (48000, CModDelayModule::kChorus, 100.0f, 0.0f, 2.0f);
    inverted.m.m_LFO.invertOutput = true;
    for (int i = 0; i < 48000; ++i)
    {
        plain.process (0.0f);
        inverted.process (0.0f);
        ASSERT_NEAR (plain.m.m_LFO.lastValue + inverted.m.m_LFO.lastValue, 1.0f, 1e-6f);
        ASSERT_GE (plain.m.m_LFO.lastValue, 0.0f);
        ASSERT_LE (plain.m.m_LFO.lastValue, 1.0f);
    }
}

struct GuardCase
{
    float stored;
    bool trips;
};

std::ostream& operator<< (std::ostream& os, const GuardCase& c) { return os << "stored " << c.stored; }

class ModDelayGuard : public ::testing::TestWithParam<GuardCase>
{
};

// A runaway stored value (or NaN) clears the line: that call outputs only the dry input, and the
// line then delays normally again.
TEST_P (ModDelayGuard, RunawayValueClearsTheLineAndItRecovers)
{
    Module mod (48000, CModDelayModule::kChorus, 0.0f, 0.0f);
    for (int i = 0; i < 1000; ++i)
        mod.process (0.25f);
    auto& line = mod.m.m_DDLModule;
    const int readAt = (line.m_nWriteIndex - 240 + line.getBufferLength()) % line.getBufferLength();
    line.m_pBuffer->getWritePointer (0)[readAt] = GetParam().stored;

    const float y = mod.process (0.25f);
    if (! GetParam().trips)
    {
        EXPECT_FLOAT_EQ (y, 0.25f + 0.5f * GetParam().stored);
        return;
    }
    EXPECT_FLOAT_EQ (y, 0.25f);
    int nonZero = 0;
    for (int i = 0; i < line.getBufferLength(); ++i)
        nonZero += line.m_pBuffer->getReadPointer (0)[i] != 0.0f ? 1 : 0;
    EXPECT_EQ (nonZero, 1); // only the input written by the same call

    const auto after = mod.impulseResponse (300);
    EXPECT_NEAR (after[240], 0.5f, 1e-6f);
    EXPECT_TRUE (dsptest::allFinite (after));
}

INSTANTIATE_TEST_SUITE_P (Values, ModDelayGuard,
                          ::testing::Values (GuardCase { 10.0f, false }, GuardCase { 10.5f, true },
                                             GuardCase { -10.0f, true },
                                             GuardCase { std::numeric_limits<float>::quiet_NaN(), true },
                                             GuardCase { -std::numeric_limits<float>::infinity(), true }));

// Feedback above 100 % grows until the guard trips; the output stays bounded and finite.
TEST (CModDelayModuleGuard, RunawayFeedbackIsContained)
{
    Module mod (48000, CModDelayModule::kChorus, 40.0f, 150.0f, 0.5f);
    dsptest::Noise noise;
    for (int i = 0; i < 96000; ++i)
    {
        const float y = mod.process (noise.next());
        ASSERT_TRUE (std::isfinite (y));
        ASSERT_LE (std::abs (y), 1.0f + 0.5f * 10.0f);
    }
}

TEST (CModDelayModuleGuard, NonFiniteInputIsTakenAsSilence)
{
    Module mod (48000, CModDelayModule::kChorus, 0.0f, 50.0f);
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        EXPECT_EQ (mod.process (bad), 0.0f);
    const auto y = mod.impulseResponse (500);
    EXPECT_TRUE (dsptest::allFinite (y));
    EXPECT_NEAR (y[240], 0.5f, 1e-6f);
}

// update re-sizes the line to eight seconds of the engine's rate and empties it.
TEST (CModDelayModuleLifecycle, UpdateResizesAndEmptiesTheLine)
{
    Module mod (48000, CModDelayModule::kChorus, 0.0f, 0.0f);
    EXPECT_EQ (mod.m.m_DDLModule.getBufferLength(), 8 * 48000);
    for (int i = 0; i < 100; ++i)
        mod.process (0.5f);
    mod.settings.m_iSampleRate = 96000;
    mod.m.update (96000);
    EXPECT_EQ (mod.m.m_DDLModule.getBufferLength(), 8 * 96000);
    EXPECT_EQ (mod.m.m_fLastOutput, 0.0f);
    EXPECT_EQ (mod.process (0.0f), 0.0f);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (mod.process (0.0f), 0.0f);
}

TEST (CModDelayModuleLifecycle, ConstructionAllocatesOnlyAPlaceholder)
{
    CModDelayModule m;
    EXPECT_EQ (m.m_DDLModule.getBufferLength(), CDDLModule::kInitialBufferLength);
    EXPECT_EQ (m.m_nSampleRate, 44100);
    EXPECT_EQ (m.m_fModFrequency_Hz, 1.0f);
}
} // namespace

namespace
{
// The sample step of the modulated delay written out plainly, one sample at a time with its own
// copy of the line and the LFO, as the reference for the stretch-wise block form.
struct ReferenceDelay
{
    explicit ReferenceDelay (const CModDelayModule& m)
        : lfo (m.m_LFO), line (m.m_DDLModule.m_pBuffer->getReadPointer (0),
                               m.m_DDLModule.m_pBuffer->getReadPointer (0) + m.m_DDLModule.getBufferLength()),
          writeIndex (m.m_DDLModule.m_nWriteIndex), module (m)
    {
    }

    float process (float x)
    {
        const float input = std::isfinite (x) ? x : 0.0f;
        const float v = lfo.getLFOValue (nullptr);
        const float sweep = module.m_fModDepth_pct * 0.01f * (module.m_fMaxDelay_mSec - module.m_fMinDelay_mSec) * v;
        float delayMs = 0.0f;
        if (module.m_uModType == CModDelayModule::kFlanger || module.m_uModType == CModDelayModule::kVibrato)
            delayMs = module.m_fMinDelay_mSec + sweep;
        else if (module.m_uModType == CModDelayModule::kChorus)
            delayMs = module.m_fMinDelay_mSec + module.m_fChorusOffset_ms + sweep;
        const int length = (int) line.size();
        double d = (double) delayMs * 0.001 * (double) module.m_DDLModule.getSampleRate();
        d = ! (d > 0.0) ? 0.0 : std::min (d, (double) (length - 1));
        const int whole = (int) d;
        int readIndex = (writeIndex - whole + length) % length;
        float yn = line[(size_t) readIndex];
        const auto blown = [] (float s) { return ! (s > -10.0f && s <= 10.0f); };
        const auto clear = [&] {
            std::fill (line.begin(), line.end(), 0.0f);
            writeIndex = 0;
            readIndex = (length - whole) % length;
        };
        if (blown (yn))
        {
            clear();
            yn = 0.0f;
        }
        if (readIndex == writeIndex && d < 1.0)
            yn = input;
        float yn1 = line[(size_t) (readIndex == 0 ? length - 1 : readIndex - 1)];
        if (blown (yn1))
        {
            clear();
            yn = yn1 = 0.0f;
        }
        yn = yn + (float) (d - (double) whole) * (yn1 - yn);
        line[(size_t) writeIndex] = input + module.m_DDLModule.m_fFeedback_pct * 0.01f * yn;
        writeIndex = (writeIndex + 1) % length;
        const float result = input + module.m_DDLModule.m_fWetLevel_pct * 0.01f * yn;
        return std::isfinite (result) ? result : 0.0f;
    }

    CModDelayLFO lfo;
    std::vector<float> line;
    int writeIndex;
    const CModDelayModule& module;
};

// The block form gives what the plain sample step gives, bit for bit, at every stretch length, in
// place, through the zero delay, runaways at the read position and just before it, non-finite
// input and delays beyond the line.
TEST (CModDelayModuleBlock, MatchesThePlainSampleStep)
{
    struct Case
    {
        int type;
        float depth, feedback, lfoRate;
        int zeroMinimum;
    };
    const Case cases[] = {
        { CModDelayModule::kChorus, 100.0f, 50.0f, 0.7f, 0 },    { CModDelayModule::kChorus, 0.0f, 33.0f, 3.0f, 0 },
        { CModDelayModule::kFlanger, 100.0f, 60.0f, 9.0f, 1 },   { CModDelayModule::kFlanger, 40.0f, 180.0f, 2.0f, 0 },
        { CModDelayModule::kVibrato, 100.0f, 0.0f, 5.0f, 0 },    { CModDelayModule::kChorus, 5000.0f, 90.0f, 1.0f, 0 },
        { CModDelayModule::kFlanger, 0.0f, 50.0f, 1.0f, 1 },     { 7, 50.0f, 50.0f, 1.0f, 0 },
    };
    for (const auto& c : cases)
        for (int block : { 1, 7, 128, 129, 500 })
        {
            CQUOXSettings settings { nullptr };
            settings.m_iSampleRate = 48000;
            CModDelayModule m;
            m.init (&settings);
            m.m_DDLModule.setMaximumDelay_ms (40.0f);
            m.m_uModType = c.type;
            m.m_nLFOZeroMinimum = c.zeroMinimum;
            m.m_fModDepth_pct = c.depth;
            m.m_fFeedback_pct = c.feedback;
            m.m_fModFrequency_Hz = c.lfoRate;
            m.update (48000);
            ReferenceDelay reference (m);

            std::vector<float> x (6000);
            for (size_t i = 0; i < x.size(); ++i)
                x[i] = 0.7f * std::sin (0.01f * (float) i) + 0.2f * std::sin (0.37f * (float) i);
            x[1000] = std::numeric_limits<float>::quiet_NaN();
            x[1500] = std::numeric_limits<float>::infinity();
            x[2000] = 8.0f; // with feedback and no delay, a runaway just before the next read
            std::vector<float> y = x;
            size_t k = 0;
            for (size_t start = 0; start < y.size(); start += (size_t) block)
            {
                const int n = (int) std::min<size_t> ((size_t) block, y.size() - start);
                if (start >= 3000 && start < 3000 + (size_t) block)
                {
                    // Runaways planted where the sweeps read, and just before the fixed 5 ms read.
                    const int length = m.m_DDLModule.getBufferLength();
                    for (int behind : { 200, 241 })
                    {
                        const int at = (m.m_DDLModule.m_nWriteIndex - behind + length) % length;
                        m.m_DDLModule.m_pBuffer->getWritePointer (0)[at] = 30.0f;
                        reference.line[(size_t) at] = 30.0f;
                    }
                }
                m.processBlock (y.data() + start, y.data() + start, n); // in place
                for (; k < start + (size_t) n; ++k)
                    ASSERT_EQ (y[k], reference.process (x[k])) << "type " << c.type << " depth " << c.depth
                                                               << " block " << block << " sample " << k;
            }
            EXPECT_EQ (m.m_DDLModule.m_nWriteIndex, reference.writeIndex);
            EXPECT_EQ (m.m_LFO.phase[0], reference.lfo.phase[0]);
        }
}
} // namespace
