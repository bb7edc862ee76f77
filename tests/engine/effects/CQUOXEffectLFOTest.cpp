#include "engine/effects/CQUOXEffectLFO.h"

#include "EffectSignalRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
std::vector<float> runLFO (int wave, float hz, int rate, size_t length)
{
    CQUOXEffectLFO lfo;
    lfo.init (nullptr);
    lfo.setUp (rate, wave, hz);
    std::vector<float> values (length);
    for (auto& v : values)
        v = lfo.getLFOValue();
    return values;
}
} // namespace

// The unipolar shapes over one period of a 1 Hz LFO at 1000 samples per second, read at quarter
// periods: value = 0.5 + 0.5 x the bipolar wave.
TEST (CQUOXEffectLFO, UnipolarWavesFromPhaseZero)
{
    struct Case
    {
        int wave;
        float at0, at250, at500, at750;
    };
    const Case cases[] = {
        { CQUOXEffectLFO::kSine, 0.5f, 1.0f, 0.5f, 0.0f },
        { CQUOXEffectLFO::kSaw, 0.5f, 0.75f, 1.0f, 0.25f },
        { CQUOXEffectLFO::kTriangle, 0.5f, 1.0f, 0.5f, 0.0f },
        { CQUOXEffectLFO::kPulse, 1.0f, 1.0f, 1.0f, 0.0f },
        { CQUOXEffectLFO::kSawSine, 0.5f, 0.75f, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto v = runLFO (c.wave, 1.0f, 1000, 1000);
        // 1e-3: the phase is accumulated in single precision.
        EXPECT_NEAR (v[0], c.at0, 1.0e-3f) << c.wave;
        EXPECT_NEAR (v[250], c.at250, 1.0e-3f) << c.wave;
        EXPECT_NEAR (v[500], c.at500, 1.0e-3f) << c.wave;
        EXPECT_NEAR (v[750], c.at750, 1.0e-3f) << c.wave;
        for (float x : v)
            ASSERT_TRUE (x >= 0.0f && x <= 1.0f);
    }
}

TEST (CQUOXEffectLFO, RandomWavesStayInRangeAndHoldForOnePeriod)
{
    const auto noise = runLFO (CQUOXEffectLFO::kNoise, 1.0f, 48000, 48000);
    const auto [lo, hi] = std::minmax_element (noise.begin(), noise.end());
    EXPECT_GE (*lo, 0.0f);
    EXPECT_LE (*hi, 1.0f);
    EXPECT_LT (*lo, 0.01f);
    EXPECT_GT (*hi, 0.99f);
    EXPECT_NEAR (dsptest::rms (noise, 0, noise.size()), std::sqrt (1.0 / 3.0), 0.01) << "uniform over 0..1";

    // Sample and hold at 2 Hz and 48 kHz: a new value at once, then one every 24000 samples.
    const auto held = runLFO (CQUOXEffectLFO::kSampleAndHold, 2.0f, 48000, 96000);
    int changes = 0;
    for (size_t i = 1; i < held.size(); ++i)
        if (held[i] != held[i - 1])
        {
            ++changes;
            EXPECT_EQ (i % 24000, 1u) << i;
        }
    EXPECT_EQ (changes, 3);

    // A rate of 0 Hz holds the first value for ever.
    const auto frozen = runLFO (CQUOXEffectLFO::kSampleAndHold, 0.0f, 48000, 10000);
    EXPECT_EQ (std::count (frozen.begin(), frozen.end(), frozen[0]), (long) frozen.size());
}

TEST (CQUOXEffectLFO, TempoSyncedRates)
{
    struct Case
    {
        double bpm;
        int timeBeats;
        float expected; // Hz; 1.0 = left at the glide's start
    };
    const Case cases[] = {
        { 120.0, 10, 999.99994f / 500.0f },   // "1" at 120 bpm: 500 ms
        { 120.0, 0, 999.99994f / 1.953125f }, // "1/256": 1.95 ms
        { 60.0, 18, 999.99994f / 64000.0f },  // "64" beats at 60 bpm: 64 s
        { 2.0, 10, 999.99994f / 500.0f },     // below 3 bpm a beat counts 500 ms
        { 0.001, 18, 999.99994f / 32000.0f }, // and so for a crawling tempo
        { 120.0, 25, 999.99994f / 0.1f },     // no such division: the shortest period, 0.1 ms
    };
    for (const auto& c : cases)
    {
        CQUOXEffectLFO::Ramp ramp;
        ramp.reset (10);
        ramp.setCurrentAndTargetValue (0.3f);
        CQUOXEffectLFO::retimeRateRamp (ramp, true, 0.3f, c.timeBeats, c.bpm);
        EXPECT_EQ (ramp.getCurrentValue(), 1.0f) << "every re-timing glides from 1 Hz";
        EXPECT_EQ (ramp.getTargetValue(), c.expected) << c.bpm << " bpm, division " << c.timeBeats;
    }

    // No tempo: nothing changes; free: the target is the free rate.
    CQUOXEffectLFO::Ramp ramp;
    ramp.reset (10);
    ramp.setCurrentAndTargetValue (0.3f);
    CQUOXEffectLFO::retimeRateRamp (ramp, true, 0.7f, 10, 0.0);
    EXPECT_EQ (ramp.getTargetValue(), 0.3f);
    CQUOXEffectLFO::retimeRateRamp (ramp, false, 0.7f, 10, 120.0);
    EXPECT_EQ (ramp.getTargetValue(), 0.7f);
}

// The block fill and the skipping step give what value-by-value reading gives: the same values bit
// for bit, the same phase afterwards, and for the random waves the same draws (a skipped sample
// still draws its value). Each run mixes stretches of the three forms.
TEST (CQUOXEffectLFO, FillAndSkipFollowTheValueByValueSequence)
{
    for (int wave = CQUOXEffectLFO::kSine; wave <= CQUOXEffectLFO::kSampleAndHold; ++wave)
        for (float hz : { 0.0f, 2.5f, 700.0f })
        {
            CQUOXEffectLFO reference, mixed;
            for (auto* lfo : { &reference, &mixed })
            {
                lfo->init (nullptr);
                lfo->seedRandom (99);
                lfo->setUp (48000, wave, hz);
            }
            std::vector<float> got (2000, -1.0f);
            size_t i = 0;
            for (int stretch : { 1, 255, 37, 512, 3, 1000 })
            {
                mixed.fillValues (got.data() + i, stretch);
                i += (size_t) stretch;
                for (int k = 0; k < 17; ++k)
                    mixed.skip();
                i += 17;
                got[i] = mixed.getLFOValue();
                ++i;
            }
            // A skipped sample keeps the -1 it was filled with (no LFO value is negative).
            for (size_t k = 0; k < i; ++k)
            {
                const float expected = reference.getLFOValue();
                if (got[k] != -1.0f)
                {
                    ASSERT_EQ (got[k], expected) << "wave " << wave << " at " << hz << " Hz, sample " << k;
                }
            }
            EXPECT_EQ (mixed.getPhase(), reference.getPhase()) << "wave " << wave;
            EXPECT_EQ (mixed.getLFOValue(), reference.getLFOValue()) << "wave " << wave;
        }
}
