#include "EffectSignalRig.h"

#include <algorithm>
#include <cmath>

using namespace effecttest;

namespace
{
// The sweep the flanger must follow: a unipolar sine LFO from phase 0, its phase accumulated in
// single precision as the LFO does, read once per processed sample.
std::vector<float> sineLFO (size_t length, float hz, int rate)
{
    std::vector<float> values (length);
    const float increment = hz / (float) rate;
    float phase = 0.0f;
    for (size_t t = 0; t < length; ++t)
    {
        values[t] = std::sin ((float) (2.0 * dsptest::kPi * (double) phase)) * 0.5f + 0.5f;
        phase += increment;
        if (phase >= 1.0f)
            phase -= std::trunc (phase);
    }
    return values;
}
} // namespace

TEST (CQUOXFlanger, DelayMemoryHoldsFortyMillisecondsAtEveryRate)
{
    struct Case
    {
        int rate;
        int delayLength;
    };
    const Case cases[] = { { 44100, 1765 }, { 48000, 1921 }, { 96000, 3841 }, { 192000, 7681 } };
    Rig rig;
    auto& flanger = rig.bus().flanger;
    for (const auto& c : cases)
    {
        Rig::prepare (flanger, c.rate);
        EXPECT_EQ (flanger.delayLength, c.delayLength) << c.rate;
        EXPECT_EQ (flanger.delayLine.getNumSamples(), c.delayLength);
        EXPECT_EQ (flanger.writePosition, 0);
    }
}

// An impulse every 4096 samples: each comes back after D + W x lfo ms, the LFO being a unipolar
// sine at 0.2 Hz; the comb of dry plus delayed copy has its first notch at 1 / (2 delay), which
// therefore sweeps with the LFO.
TEST (CQUOXFlanger, CombNotchesMoveWithTheLFO)
{
    for (int rate : { 48000, 192000 })
    {
        Rig rig;
        auto& flanger = rig.bus().flanger;
        rig.set ("m_fFlangerLFOFreq", 0.2f);
        rig.set ("m_fFlangerDelay", 2.5f);
        rig.set ("m_fFlangerWidth", 10.0f);
        Rig::prepare (flanger, rate);
        const size_t settle = 4096;
        rig.switchOnAndSettle (flanger, (int) settle);

        const size_t period = 4096;
        const size_t pulses = (size_t) (5 * rate) / period; // one whole LFO cycle
        std::vector<float> train (pulses * period, 0.0f);
        for (size_t k = 0; k < pulses; ++k)
            train[k * period] = 1.0f;
        const auto out = Rig::run (flanger, both (train));
        const auto lfo = sineLFO (settle + train.size(), 0.2f, rate);

        double shortest = 1.0e9, longest = 0.0;
        for (size_t k = 0; k < pulses; ++k)
        {
            const size_t t0 = k * period;
            EXPECT_NEAR (out.left[t0], 1.0f, 1.0e-5f) << "the dry impulse";

            // The delayed copy's centre: the interpolation kernel sums to 1 and reproduces a
            // ramp, so its first moment is the fractional delay.
            double sum = 0.0, moment = 0.0;
            for (size_t t = t0 + 1; t < t0 + period; ++t)
            {
                sum += out.left[t];
                moment += (double) (t - t0) * out.left[t];
            }
            // A moving delay stretches or squeezes the copy (Doppler): about 0.6 % at 0.2 Hz.
            ASSERT_NEAR (sum, 1.0, 0.01);
            const double measured = moment / sum;

            double expected = 0.0;
            for (int iteration = 0; iteration < 4; ++iteration)
            {
                const size_t at = settle + t0 + (size_t) std::lround (expected);
                expected = (double) ((10.0f * lfo[at] + 2.5f) * 0.001f * (float) rate);
            }
            // 0.05 samples: the delay moves by under 0.01 samples per sample at this rate.
            EXPECT_NEAR (measured, expected, 0.05) << "rate " << rate << " pulse " << k;

            const double notch = rate / (2.0 * measured);
            EXPECT_LT (magnitude (out.left, t0, period, notch, rate), 0.05) << "notch at " << notch << " Hz";
            EXPECT_GT (magnitude (out.left, t0, period, 2.0 * notch, rate), 1.9) << "peak between the notches";
            shortest = std::min (shortest, measured);
            longest = std::max (longest, measured);
        }
        // The delay sweeps 2.5 .. 12.5 ms, the first notch 200 .. 40 Hz.
        EXPECT_LT (shortest, 3.0e-3 * rate);
        EXPECT_GT (longest, 12.0e-3 * rate);
        EXPECT_EQ (out.left, out.right);
    }
}

TEST (CQUOXFlanger, MixAndGainNumbers)
{
    Rig rig;
    auto& flanger = rig.bus().flanger;
    dsptest::Noise noise;
    std::vector<float> x (20000);
    for (auto& v : x)
        v = 0.5f * noise.next();

    // Dry/wet 0 passes the input unchanged; gain 200 doubles it.
    for (float gain : { 100.0f, 200.0f })
    {
        rig.set ("m_fFlangerDryWet", 0.0f);
        rig.set ("m_fFlangerGain", gain);
        Rig::prepare (flanger, 48000);
        rig.switchOnAndSettle (flanger);
        const auto out = Rig::run (flanger, both (x));
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_FLOAT_EQ (out.left[i], x[i] * gain / 100.0f) << i;
    }

    // Switched off: the wet part fades out over 2000 samples, then the input passes untouched
    // (the gain no longer applies).
    rig.set ("m_fFlangerDryWet", 100.0f);
    rig.set ("m_fFlangerGain", 200.0f);
    Rig::prepare (flanger, 48000);
    rig.switchOnAndSettle (flanger);
    rig.set ("m_bFlangerOnOff", 0.0f);
    const auto out = Rig::run (flanger, both (x));
    EXPECT_TRUE (flanger.m_bIsOff.load());
    for (size_t i = 2600; i < x.size(); ++i)
        ASSERT_EQ (out.left[i], x[i]) << i;
}

// Synced at 120 bpm with the division "1": the rate glides from 1 Hz to 1 / 500 ms over the
// 20 ms ramp; changing the wave keeps the synced rate.
TEST (CQUOXFlanger, SyncedRateGlidesToTheTempoAndSurvivesAWaveChange)
{
    // 1 / (500 ms x 0.001) in single precision, about 1.9999999 Hz.
    const float kSyncedRate = 999.99994f / 500.0f;
    Rig rig;
    auto& flanger = rig.bus().flanger;
    rig.settings().m_dBpm = 120.0;
    rig.set ("m_fFlangerLFOFreq", 0.5f);
    Rig::prepare (flanger, 48000);
    rig.switchOnAndSettle (flanger);
    EXPECT_FLOAT_EQ (flanger.flangerLFO.getRate(), 0.5f);

    rig.set ("m_bFlangerSynch", 1.0f);
    rig.set ("m_uFlangerTimeBeats", 10.0f);
    Rig::run (flanger, both (std::vector<float> (1, 0.0f)));
    EXPECT_NEAR (flanger.flangerLFO.getRate(), 1.0f, 0.01f) << "the glide starts at 1 Hz";
    Rig::run (flanger, both (std::vector<float> (960, 0.0f)));
    EXPECT_EQ (flanger.flangerLFO.getRate(), kSyncedRate);

    rig.set ("m_uFlangerLFOWave", 2.0f);
    Rig::run (flanger, both (std::vector<float> (64, 0.0f)));
    EXPECT_EQ (flanger.flangerLFO.getWave(), 2);
    EXPECT_EQ (flanger.flangerLFO.getRate(), kSyncedRate) << "a wave change must not fall back to the free rate";

    // No tempo leaves the rate as it was; below 3 bpm a beat counts 500 ms.
    rig.settings().m_dBpm = 0.0;
    flanger.updateTiming();
    Rig::run (flanger, both (std::vector<float> (960, 0.0f)));
    EXPECT_EQ (flanger.flangerLFO.getRate(), kSyncedRate);
    rig.settings().m_dBpm = 2.0;
    rig.set ("m_uFlangerTimeBeats", 9.0f); // 1/2 beat = 250 ms
    Rig::run (flanger, both (std::vector<float> (961, 0.0f)));
    EXPECT_NEAR (flanger.flangerLFO.getRate(), 4.0f, 1.0e-5f);
}

TEST (CQUOXFlanger, FiniteAtEveryRateWithExtremeSettings)
{
    const std::vector<Settings> cases = {
        { { "m_fFlangerDelay", 20.0f }, { "m_fFlangerWidth", 20.0f }, { "m_fFlangerFeedback", 0.5f },
          { "m_fFlangerLFOFreq", 2.0f }, { "m_fFlangerGain", 200.0f }, { "m_uFlangerLFOWave", 3.0f } },
        { { "m_fFlangerDelay", 1.0f }, { "m_fFlangerWidth", 1.0f }, { "m_fFlangerFeedback", 0.5f },
          { "m_fFlangerLFOFreq", 0.05f }, { "m_uFlangerLFOWave", 4.0f } },
        { { "m_fFlangerDelay", 20.0f }, { "m_fFlangerWidth", 1.0f }, { "m_uFlangerLFOWave", 6.0f },
          { "m_fFlangerLFOFreq", 2.0f }, { "m_fFlangerDryWet", 50.0f } },
    };
    Rig rig;
    // Loud input 1.0, feedback 0.5 (delayed level at most 2), gain 2: at most 6.
    expectFiniteEverywhere (rig, rig.bus().flanger, cases, false, 6.5f);
}

TEST (CQUOXFlanger, NaNInTheInputIsNeverSentOutAndDoesNotStick)
{
    Rig rig;
    rig.set ("m_fFlangerFeedback", 0.5f);
    expectRecoversFromNaN (rig, rig.bus().flanger, 48000, false);
}
