#include "engine/dsp/CDDLModule.h"

#include "engine/effects/EffectTestRig.h"
#include "engine/modulation/CQUOXSettings.h"

#include "DspTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Eight seconds at the engine's rate: 384,000 samples at 48 kHz.
TEST (CDDLModuleReset, SizesTheLineToEightSecondsOfTheEngineRate)
{
    for (int rate : dsptest::hostRates())
    {
        CQUOXSettings settings { nullptr };
        settings.m_iSampleRate = (int) rate;
        CDDLModule line;
        line.m_settings = &settings;
        line.reset();
        EXPECT_EQ (line.getBufferLength(), 8 * rate);
    }
}

TEST (CDDLModuleReset, ConstructionAllocatesOnlyAPlaceholder)
{
    CDDLModule line;
    EXPECT_EQ (line.getBufferLength(), CDDLModule::kInitialBufferLength);
    EXPECT_EQ (line.m_nReadIndex, 0);
    EXPECT_EQ (line.m_nWriteIndex, 0);
}

// Without settings, or with a rate no host delivers, the line falls back to 44.1 kHz instead of
// becoming empty or enormous.
TEST (CDDLModuleReset, UnusableRatesFallBack)
{
    CDDLModule line;
    line.reset();
    EXPECT_EQ (line.getBufferLength(), 8 * CDDLModule::kFallbackSampleRate);
    CQUOXSettings settings { nullptr };
    line.m_settings = &settings;
    for (double rate : { 0.0, -48000.0, 1.0e12, std::numeric_limits<double>::quiet_NaN() })
    {
        settings.m_iSampleRate = (int) rate;
        line.reset();
        EXPECT_EQ (line.getBufferLength(), 8 * CDDLModule::kFallbackSampleRate) << rate;
    }
}

TEST (CDDLModuleReset, ResetEmptiesAndDerivesTheValues)
{
    CQUOXSettings settings { nullptr };
    settings.m_iSampleRate = 48000;
    CDDLModule line;
    line.m_settings = &settings;
    line.reset();
    line.m_pBuffer->getWritePointer (0)[123] = 0.7f;
    line.m_nWriteIndex = 500;
    line.m_fLastDelayedSample = 0.3f;
    line.m_fDelay_ms = 10.0f;
    line.m_fFeedback_pct = 40.0f;
    line.m_fWetLevel_pct = 50.0f;
    line.reset();
    EXPECT_EQ (line.m_pBuffer->getReadPointer (0)[123], 0.0f);
    EXPECT_EQ (line.m_nWriteIndex, 0);
    EXPECT_EQ (line.m_fLastDelayedSample, 0.0f);
    EXPECT_FLOAT_EQ (line.m_fFeedback, 0.4f);
    EXPECT_FLOAT_EQ (line.m_fWetLevel, 0.5f);
    EXPECT_FLOAT_EQ (line.m_fDelayInSamples, 480.0f);
    EXPECT_EQ (line.m_nReadIndex, 8 * 48000 - 480);

    line.m_fDelay_ms = 0.0f;
    line.updateDerivedValues();
    EXPECT_EQ (line.m_nReadIndex, 0);

    line.m_fDelay_ms = 1.0e7f; // longer than the line
    line.updateDerivedValues();
    EXPECT_EQ (line.m_fDelayInSamples, (float) (8 * 48000 - 1));
    EXPECT_GE (line.m_nReadIndex, 0);
    EXPECT_LT (line.m_nReadIndex, line.getBufferLength());
}

TEST (CDDLModuleReset, ClearLineKeepsTheSize)
{
    CQUOXSettings settings { nullptr };
    settings.m_iSampleRate = 96000;
    CDDLModule line;
    line.m_settings = &settings;
    line.reset();
    settings.m_iSampleRate = 44100; // a clear on the audio thread must not reallocate
    line.m_pBuffer->getWritePointer (0)[5] = 1.0f;
    line.clearLine();
    EXPECT_EQ (line.getBufferLength(), 8 * 96000);
    EXPECT_EQ (line.m_pBuffer->getReadPointer (0)[5], 0.0f);
}
} // namespace

namespace
{
// An owner's maximum sizes the line at the next reset to that delay at the engine's rate plus two
// samples, and a delay of exactly the maximum is still produced unclamped.
TEST (CDDLModuleMaximum, SizesTheLineToTheLongestDelayAtTheEngineRate)
{
    for (int rate : dsptest::hostRates())
    {
        CQUOXSettings settings { nullptr };
        settings.m_iSampleRate = rate;
        CDDLModule line;
        line.m_settings = &settings;
        line.setMaximumDelay_ms (40.0f);
        EXPECT_EQ (line.getBufferLength(), CDDLModule::kInitialBufferLength) << "only reset sizes";
        line.reset();
        const int expected = (int) std::ceil (0.04 * rate) + 2;
        EXPECT_EQ (line.getBufferLength(), expected) << rate;
        line.m_fDelay_ms = 40.0f;
        line.updateDerivedValues();
        EXPECT_FLOAT_EQ (line.m_fDelayInSamples, (float) (0.04 * rate)) << rate;
        EXPECT_EQ (line.m_nReadIndex, expected - (int) line.m_fDelayInSamples) << rate;
    }
}

// 0 (the default), nonsense and anything from eight seconds up keep the eight-second line; a tiny
// maximum still leaves a usable line.
TEST (CDDLModuleMaximum, DefaultAndUnusableMaximaKeepEightSeconds)
{
    CQUOXSettings settings { nullptr };
    settings.m_iSampleRate = 48000;
    CDDLModule line;
    line.m_settings = &settings;
    EXPECT_EQ (line.getMaximumDelay_ms(), 0.0f);
    for (float maximum : { 0.0f, -5.0f, 8000.0f, 1.0e9f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity() })
    {
        line.setMaximumDelay_ms (maximum);
        line.reset();
        EXPECT_EQ (line.getBufferLength(), 8 * 48000) << maximum;
    }
    line.setMaximumDelay_ms (1.0e-6f);
    line.reset();
    EXPECT_EQ (line.getBufferLength(), CDDLModule::kInitialBufferLength);
}

// The nine chorus lines of the three buses hold the chorus's longest sweep (30 ms) and not much
// more: about 280 KB at 192 kHz for all nine instead of 55 MB.
TEST (CDDLModuleMaximum, ChorusLinesAreBoundedByTheirLongestSweep)
{
    for (int rate : dsptest::hostRates())
    {
        fxtest::EffectRig rig;
        rig.prepare (rate, 512);
        size_t bytes = 0;
        for (int b = 0; b < 3; ++b)
        {
            auto& chorus = rig.bus (b).chorus;
            for (auto* delay : { &chorus.m_modDelayLeft, &chorus.m_modDelayMid, &chorus.m_modDelayRight })
            {
                const int length = delay->m_DDLModule.getBufferLength();
                EXPECT_GE (length, (int) (0.030 * rate) + 2) << rate;
                EXPECT_LE (length, (int) (0.045 * rate)) << rate;
                bytes += (size_t) length * sizeof (float);
            }
        }
        EXPECT_LT (bytes, (size_t) (9 * 0.045 * rate * sizeof (float))) << rate;
    }
}
} // namespace
