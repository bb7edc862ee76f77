#include "EffectTestRig.h"

#include <gtest/gtest.h>

using fxtest::EffectRig;

namespace
{
constexpr int kBlock = 256;
constexpr int kRate = 48000;

std::vector<float> tone (double frequency, double amplitude, size_t length)
{
    std::vector<float> x (length);
    for (size_t i = 0; i < length; ++i)
        x[i] = (float) (amplitude * std::sin (2.0 * 3.141592653589793 * frequency * (double) i / kRate));
    return x;
}

double levelDB (const std::vector<float>& x, size_t start, size_t end)
{
    return 20.0 * std::log10 (fxtest::peak (x, start, end));
}

// Low band only: a 100 Hz tone sits 24 dB below the 1500 Hz crossover, where the fourth-order
// low-pass passes it at 0 dB and the mid band holds less than -90 dB of it.
struct CompressorRig
{
    explicit CompressorRig (std::vector<std::pair<const char*, float>> settings)
    {
        for (const auto& id : { "m_fMultibandCompressorGainLB", "m_fMultibandCompressorGainMB", "m_fMultibandCompressorGainHB" })
            rig.set (id, 0.0f);
        rig.set ("m_fMultibandCompressorAttackLB", 0.1f);
        rig.set ("m_fMultibandCompressorReleaseLB", 1000.0f);
        for (const auto& [id, value] : settings)
            rig.set (id, value);
        rig.prepare (kRate, kBlock);
        fxtest::switchOnFully (rig, "m_bMultibandCompressorOffOn", compressor(), kBlock);
    }

    CQUOXMultibandCompressor& compressor() { return rig.bus (0).multibandCompressor; }

    // Gain in dB of the steady state for a 100 Hz tone of the given peak level.
    double gainAt (double inputDB)
    {
        const double amplitude = std::pow (10.0, inputDB / 20.0);
        auto l = tone (100.0, amplitude, kRate);
        auto r = l;
        fxtest::runEffect (compressor(), l, r, kBlock);
        return levelDB (l, kRate / 2, (size_t) kRate) - inputDB;
    }

    EffectRig rig;
};
} // namespace

TEST (CQUOXMultibandCompressor, ReducesGainAboveTheThresholdByTheRatio)
{
    // Peak detection with a 0.1 ms attack and a 1 s release holds the reduction of the peaks:
    // (L - T) (1 - 1 / R). Tolerance 0.3 dB: the release lets the reduction sag by about 0.1 dB
    // per 100 Hz cycle, and the crossover's ripple at 100 Hz is below 0.01 dB.
    struct Case
    {
        float threshold, ratio, makeUp;
        double input, expectedGain;
    };
    const Case cases[] = {
        { -20.0f, 4.0f, 0.0f, -6.0, -(14.0 * 0.75) },
        { -30.0f, 10.0f, 0.0f, -10.0, -(20.0 * 0.9) },
        { -20.0f, 4.0f, 6.0f, -6.0, 6.0 - 14.0 * 0.75 },
        { -20.0f, 4.0f, 0.0f, -26.0, 0.0 },  // below the threshold: no reduction
        { -40.0f, 1.0f, 0.0f, -6.0, 0.0 },   // ratio 1: no reduction at any level
        { -20.0f, 4.0f, 10.0f, -30.0, 10.0 }, // the make-up gain applies without compression too
    };
    for (const auto& c : cases)
    {
        CompressorRig rig ({ { "m_fMultibandCompressorThresholdLB", c.threshold },
                             { "m_fMultibandCompressorRatioLB", c.ratio },
                             { "m_fMultibandCompressorGainLB", c.makeUp } });
        EXPECT_NEAR (rig.gainAt (c.input), c.expectedGain, 0.3)
            << "threshold " << c.threshold << ", ratio " << c.ratio << ", make-up " << c.makeUp << ", input " << c.input;
    }
}

TEST (CQUOXMultibandCompressor, AParameterChangeGlidesToTheNewReduction)
{
    // Towards more reduction, so the fast attack follows the 20 ms ramp at once.
    CompressorRig rig ({ { "m_fMultibandCompressorThresholdLB", -20.0f }, { "m_fMultibandCompressorRatioLB", 1.0f } });
    EXPECT_NEAR (rig.gainAt (-6.0), 0.0, 0.3);
    rig.rig.set ("m_fMultibandCompressorRatioLB", 4.0f);
    EXPECT_NEAR (rig.gainAt (-6.0), -10.5, 0.3);
    rig.rig.set ("m_fMultibandCompressorThresholdLB", -30.0f);
    EXPECT_NEAR (rig.gainAt (-6.0), -18.0, 0.3);
}

TEST (CQUOXMultibandCompressor, OffPassesTheInputAndTheFirstSwitchOnFadesInOver2000Samples)
{
    EffectRig rig;
    rig.prepare (kRate, kBlock);
    auto& compressor = rig.bus (0).multibandCompressor;
    auto l = tone (440.0, 0.5, 4096);
    auto r = l;
    const auto input = l;
    fxtest::runEffect (compressor, l, r, kBlock);
    EXPECT_EQ (l, input) << "off by default: sample for sample";

    rig.set ("m_bMultibandCompressorOffOn", 1.0f);
    std::vector<float> silence (1000), silenceR (1000);
    fxtest::runEffect (compressor, silence, silenceR, 1000);
    EXPECT_EQ (compressor.m_iSoftFadeCounter, 1000);
    EXPECT_TRUE (compressor.m_bIsOff.load());
    std::vector<float> more (1000), moreR (1000);
    fxtest::runEffect (compressor, more, moreR, 1000);
    EXPECT_EQ (compressor.m_iSoftFadeCounter, 2000);
    fxtest::runEffect (compressor, more, moreR, 10);
    EXPECT_FALSE (compressor.m_bIsOff.load()) << "fully on after 2000 samples";

    // Switching off passes the input at once; switching on again is immediate too.
    rig.set ("m_bMultibandCompressorOffOn", 0.0f);
    l = input;
    r = input;
    fxtest::runEffect (compressor, l, r, kBlock);
    EXPECT_EQ (l, input);
    rig.set ("m_bMultibandCompressorOffOn", 1.0f);
    l = input;
    r = input;
    fxtest::runEffect (compressor, l, r, kBlock);
    EXPECT_GT (std::abs (l[100] - input[100]), 1.0e-3f) << "compressing again at once";
}

TEST (CQUOXMultibandCompressor, StaysFiniteAtEveryRateWithTheHighCrossoverNearNyquist)
{
    for (int rate : { 44100, 48000, 96000, 192000 })
    {
        EffectRig rig;
        rig.set ("m_fMultibandCompressorFcHigh", 10000.0f);
        rig.prepare (rate, kBlock);
        auto& compressor = rig.bus (0).multibandCompressor;
        fxtest::switchOnFully (rig, "m_bMultibandCompressorOffOn", compressor, kBlock);
        std::vector<float> l ((size_t) rate), r (l.size());
        uint32_t seed = 3;
        for (size_t i = 0; i < l.size(); ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            l[i] = (float) ((double) (seed >> 8) / 16777216.0 - 0.5);
            r[i] = -l[i];
        }
        fxtest::runEffect (compressor, l, r, kBlock);
        EXPECT_TRUE (fxtest::allFinite (l) && fxtest::allFinite (r)) << rate;
        // Defaults: make-up gains up to +14 dB on a signal of peak 0.5.
        EXPECT_LT (fxtest::peak (l, 0, l.size()), 8.0) << rate;
    }
}

TEST (CQUOXMultibandCompressor, CrossoversStartAtTheirSetCornersAfterTheFirstPrepare)
{
    // Not gliding up from 0 Hz over the first 20 ms, which would push the lows through the mid
    // and high bands' make-up gains.
    EffectRig rig;
    rig.set ("m_fMultibandCompressorFcLow", 900.0f);
    rig.prepare (kRate, kBlock);
    auto& compressor = rig.bus (0).multibandCompressor;
    EXPECT_EQ (compressor.m_lowCrossoverRamp.getCurrentValue(), 900.0f);
    EXPECT_EQ (compressor.m_highCrossoverRamp.getCurrentValue(), 6700.0f);
    EXPECT_FALSE (compressor.m_lowCrossoverRamp.isSmoothing() || compressor.m_highCrossoverRamp.isSmoothing());
}
