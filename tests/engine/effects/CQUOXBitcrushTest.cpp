#include "EffectTestSignals.h"

namespace
{
using namespace fxtest;

constexpr int kHostRate = 44100;
constexpr int kEffectRate = 4 * kHostRate; // the bus runs the bitcrush four times oversampled

CQUOXBitcrush& preparedBitcrush (EffectRig& rig, std::initializer_list<std::pair<const char*, float>> settings)
{
    return preparedFullyOn (rig, rig.bus().bitcrush, settings, kHostRate, true);
}

// Lengths of the runs of equal output samples, without the first and the last (cut by the ends).
// Equal means within 1e-6: the float mix factor at full wet is 1 less 6e-8, so a trace of the dry
// input (at most 3e-8 here) rides on the held value; neighbouring noise samples differ by more than that almost always.
std::vector<size_t> runLengths (const std::vector<float>& x)
{
    std::vector<size_t> runs;
    size_t length = 1;
    for (size_t i = 1; i < x.size(); ++i)
    {
        if (std::abs (x[i] - x[i - 1]) < 1.0e-6f)
        {
            ++length;
            continue;
        }
        runs.push_back (length);
        length = 1;
    }
    if (runs.size() > 2)
        return { runs.begin() + 1, runs.end() };
    return {};
}

// Full-resolution wet signal of noise, whose every sample differs from the last (a tone has equal
// neighbours around its peaks), so runs of equal output are the holds.
Stereo heldNoise (CQUOXBitcrush& bitcrush)
{
    std::vector<float> x ((size_t) kEffectRate / 10);
    Noise noise;
    for (auto& v : x)
        v = 0.5f * noise.next();
    return run (bitcrush, both (x));
}
} // namespace

TEST (CQUOXBitcrush, HoldLengthFollowsTheBitRate)
{
    EXPECT_EQ (CQUOXBitcrush::holdLengthFor (kEffectRate, 0.0f), 400) << "100 host samples";
    EXPECT_EQ (CQUOXBitcrush::holdLengthFor (kEffectRate, 100.0f), 0);

    for (float bitRate : { 100.0f, 99.0f, 75.0f, 0.0f })
    {
        EffectRig rig;
        auto& bitcrush = preparedBitcrush (rig, { { "m_fBitcrushDryWet", 100 }, { "m_fBitcrushBitdepth", 32 },
                                                  { "m_fBitcrushLowcut", 5 }, { "m_fBitcrushBitrate", bitRate } });
        const auto runs = runLengths (heldNoise (bitcrush).left);
        ASSERT_FALSE (runs.empty());
        // Every cycle holds its first sample for all of its H + 1 samples; no sample of the cycle
        // slips through unheld.
        const size_t expected = (size_t) std::max (0, CQUOXBitcrush::holdLengthFor (kEffectRate, bitRate)) + 1;
        for (size_t r : runs)
            ASSERT_EQ (r, expected) << "bit rate " << bitRate;
    }
}

TEST (CQUOXBitcrush, JitterVariesEachHoldWithinItsSpan)
{
    EffectRig rig;
    auto& bitcrush = preparedBitcrush (rig, { { "m_fBitcrushDryWet", 100 }, { "m_fBitcrushBitdepth", 32 },
                                              { "m_fBitcrushLowcut", 5 }, { "m_fBitcrushBitrate", 0 },
                                              { "m_fBitcrushJitter", 50 } });
    bitcrush.m_random.setSeed (12345);
    const auto runs = runLengths (heldNoise (bitcrush).left);
    ASSERT_GT (runs.size(), 20u);
    // H = 400 plus r with |r| < n = ceil (176400 x 51 / 44100) = 204.
    const auto [shortest, longest] = std::minmax_element (runs.begin(), runs.end());
    EXPECT_GE (*shortest, 401u - 203u);
    EXPECT_LE (*longest, 401u + 203u);
    EXPECT_GT (*longest - *shortest, 100u) << "the holds do vary";
}

TEST (CQUOXBitcrush, QuantiserLevels)
{
    EXPECT_EQ (CQUOXBitcrush::quantise (0.0f, 4.0f), 0.0f);
    EXPECT_FLOAT_EQ (CQUOXBitcrush::quantise (0.5f, 4.0f), 23.0f / 15.0f - 1.0f); // 22.5 goes to 23
    EXPECT_FLOAT_EQ (CQUOXBitcrush::quantise (-0.5f, 4.0f), 8.0f / 15.0f - 1.0f); // 7.5 goes to 8
    EXPECT_NEAR (CQUOXBitcrush::quantise (0.123456f, 32.0f), 0.123456f, 1.0e-6f);
}

TEST (CQUOXBitcrush, CrushedSignalHasTheDepthsLevelsOnly)
{
    EffectRig rig;
    auto& bitcrush = preparedBitcrush (rig, { { "m_fBitcrushDryWet", 100 }, { "m_fBitcrushBitdepth", 4 } });
    const auto out = heldNoise (bitcrush);
    for (size_t i = out.left.size() / 2; i < out.left.size(); ++i)
    {
        const float level = (out.left[i] + 1.0f) * 15.0f;
        ASSERT_NEAR (level, std::round (level), 1.0e-4f) << "sample " << i << " lies between the 15 steps";
    }
}

TEST (CQUOXBitcrush, RunawayMixIsNotWrittenAtFullScale)
{
    EffectRig rig;
    // Half dry: the wet side alone cannot run away (the high-pass limits it to 2).
    auto& bitcrush = preparedBitcrush (rig, { { "m_fBitcrushDryWet", 50 } });
    auto in = both (sineHz (4000, 300.0, kEffectRate, 0.5));
    in.left[2500] = -30.0f;
    const auto out = run (bitcrush, in);
    EXPECT_EQ (out.left[2500], 0.0f) << "not -10 x gain";
    EXPECT_EQ (bitcrush.m_iSoftFadeCounter, 1499) << "the fade restarted at the runaway sample";
}

TEST (CQUOXBitcrush, LowCutWorksFromTheFirstSampleAtTheRunningRate)
{
    // Prepared at one rate, then again at another: the high-pass must be designed for the second
    // rate and the set corner at once, not ramp up from 0 Hz or keep the first rate's design.
    EffectRig rig;
    auto& bitcrush = preparedBitcrush (rig, { { "m_fBitcrushDryWet", 100 }, { "m_fBitcrushBitdepth", 32 },
                                              { "m_fBitcrushLowcut", 2000 } });
    rig.prepare (bitcrush, 96000, true);
    EffectRig::switchFullyOn (bitcrush, rig);
    const int rate = 4 * 96000;
    const size_t length = 4096; // about 10 ms, well inside the 20 ms ramp a late design would take
    const auto out = run (bitcrush, both (sineHz (length, 200.0, rate, 0.5)));
    // A second-order high-pass at 2 kHz takes a 200 Hz tone down by 40 dB; -35 dB leaves room for
    // the start-up transient inside the window.
    EXPECT_LT (toDB (rms (out.left, length / 2, length / 2) / (0.5 / std::sqrt (2.0))), -35.0);
}

// The quantiser's vector form against the rounding it stands for: the nearest step, halves away
// from zero, for depths whose steps go past 2^23 (where the conversion through integers no longer
// holds) and for values on and next to the halves.
TEST (CQUOXBitcrush, QuantiserRoundsHalvesAwayFromZeroAtEveryDepth)
{
    const auto reference = [] (float x, float n) {
        const float v = (x + 1.0f) * n;
        const float whole = v > 0.0f ? std::floor (v + 0.5f) : std::ceil (v - 0.5f);
        return whole * (1.0f / n) - 1.0f;
    };
    for (float depth : { 2.6f, 4.0f, 7.5f, 16.0f, 21.0f, 23.0f, 24.5f, 32.0f })
    {
        const float n = CQUOXBitcrush::quantiserSteps (depth);
        for (float x : { -2.0f, -1.0f, -0.999f, -0.5f, -1.0e-7f, 0.0f, 1.0e-7f, 0.3f, 0.5f, 1.0f, 1.7f, 2.0f })
            for (float y : { x, std::nextafter (x, 3.0f), std::nextafter (x, -3.0f) })
                ASSERT_EQ (CQUOXBitcrush::quantiseToSteps (y, n), reference (y, n)) << depth << " bits, " << y;
        // Exactly on the halves between two steps.
        for (float k : { 0.5f, 1.5f, 2.5f, 7.5f })
        {
            const float y = k / n - 1.0f;
            ASSERT_EQ (CQUOXBitcrush::quantiseToSteps (y, n), reference (y, n)) << depth << " bits, half " << k;
        }
    }
}

// A steady block runs the high-pass over a piece and then the rest two samples at a time; it must
// give what the sample-by-sample path gives, bit for bit, with and without holds, at a depth whose
// steps pass 2^23, with block lengths that split the pairs, and with a runaway input that trips the
// guard in the second sample of a pair.
TEST (CQUOXBitcrush, SteadyBlocksEqualTheSampleBySamplePathExactly)
{
    struct Case
    {
        float bitDepth;
        float bitRate;
        float jitter;
        int blockSize;
    };
    for (const auto& c : { Case { 4.0f, 100.0f, 0.0f, 509 }, Case { 30.0f, 100.0f, 0.0f, 61 },
                           Case { 6.0f, 90.0f, 30.0f, 512 }, Case { 3.0f, 97.0f, 0.0f, 300 } })
    {
        const auto render = [&] (bool sampleBySample) {
            EffectRig rig;
            auto& bitcrush = preparedBitcrush (rig, { { "m_fBitcrushDryWet", 80 }, { "m_fBitcrushBitdepth", c.bitDepth },
                                                      { "m_fBitcrushBitrate", c.bitRate }, { "m_fBitcrushJitter", c.jitter },
                                                      { "m_fBitcrushLowcut", 120 } });
            bitcrush.m_random.setSeed (99);
            auto in = both (sineHz (9000, 300.0, kEffectRate, 0.4));
            Noise noise;
            for (auto& v : in.right)
                v = 0.3f * noise.next();
            in.left[4001] = 60.0f;
            return runSteadyOrSampleBySample (bitcrush, in, c.blockSize, sampleBySample);
        };
        const auto steady = render (false), careful = render (true);
        EXPECT_EQ (steady.left, careful.left) << c.bitDepth << " bits, bit rate " << c.bitRate;
        EXPECT_EQ (steady.right, careful.right) << c.bitDepth << " bits, bit rate " << c.bitRate;
        EXPECT_EQ (steady.left[4001], 0.0f) << "the guard tripped";
    }
}

TEST (CQUOXBitcrush, JitteredRendersRepeatSampleForSample)
{
    const std::initializer_list<std::pair<const char*, float>> settings = { { "m_fBitcrushDryWet", 100 }, { "m_fBitcrushBitdepth", 32 },
                                                                            { "m_fBitcrushLowcut", 5 }, { "m_fBitcrushBitrate", 0 },
                                                                            { "m_fBitcrushJitter", 80 } };
    EffectRig first, second;
    auto& a = preparedBitcrush (first, settings);
    const auto firstRender = heldNoise (a).left;
    const auto secondRender = heldNoise (preparedBitcrush (second, settings)).left;
    ASSERT_GT (runLengths (firstRender).size(), 20u);
    EXPECT_EQ (firstRender, secondRender) << "two instances jitter alike";

    // A second prepare (a host's prepare before a bounce) starts the same jitter again.
    first.prepare (a, kHostRate, true);
    EffectRig::switchFullyOn (a, first);
    EXPECT_EQ (heldNoise (a).left, firstRender);
}
