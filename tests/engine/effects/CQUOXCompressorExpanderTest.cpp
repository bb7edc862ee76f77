#include "EffectTestSignals.h"

namespace
{
using namespace fxtest;

CQUOXCompressorExpander& preparedLimiter (EffectRig& rig, std::initializer_list<std::pair<const char*, float>> settings,
                                          int rate)
{
    return preparedFullyOn (rig, rig.bus().limiterGate, settings, rate, false);
}

// A square wave: its level is the same on every sample, so a detector without smoothing sees one
// steady level.
std::vector<float> square (size_t length, float amplitude, size_t halfPeriod = 50)
{
    std::vector<float> x (length);
    for (size_t i = 0; i < length; ++i)
        x[i] = ((i / halfPeriod) % 2 == 0) ? amplitude : -amplitude;
    return x;
}

double levelDB (float amplitude) { return toDB ((double) amplitude); }
} // namespace

TEST (CQUOXCompressorExpander, LimiterGainReductionAtAKnownLevel)
{
    struct Case
    {
        float amplitude, threshold, ratio, makeup;
        double expectedDB;
    };
    const Case cases[] = {
        { 0.5f, -24.0f, 50.0f, 0.0f, -24.0 + (levelDB (0.5f) + 24.0) / 50.0 }, // -23.64 dB
        { 0.5f, -12.0f, 4.0f, 0.0f, -12.0 + (levelDB (0.5f) + 12.0) / 4.0 },
        { 0.5f, -24.0f, 50.0f, 6.0f, -24.0 + (levelDB (0.5f) + 24.0) / 50.0 + 6.0 },
        { 0.05f, -24.0f, 50.0f, 0.0f, levelDB (0.05f) },                          // below: unchanged
        { 0.05f, -24.0f, 50.0f, -12.0f, levelDB (0.05f) - 12.0 },
    };
    for (int rate : { 48000, 192000 })
        for (const auto& c : cases)
        {
            EffectRig rig;
            auto& limiter = preparedLimiter (rig, { { "m_fLimiterThreshold", c.threshold }, { "m_fLimiterRatio", c.ratio },
                                                    { "m_fLimiterMakeupGain", c.makeup } }, rate);
            const size_t length = (size_t) rate / 2;
            const auto out = run (limiter, both (square (length, c.amplitude)));
            // After 0.4 s the 2 ms attack has long settled on the steady level.
            EXPECT_NEAR (toDB (std::abs (out.left.back())), c.expectedDB, 0.01)
                << c.amplitude << " into threshold " << c.threshold << ", ratio " << c.ratio << " at " << rate;
        }
}

TEST (CQUOXCompressorExpander, GateClosesBelowTheThresholdAndOpensAbove)
{
    const int rate = 48000;
    EffectRig rig;
    auto& gate = preparedLimiter (rig, { { "m_uLimiterMode", 1 }, { "m_fLimiterThreshold", -24 }, { "m_fLimiterRatio", 50 } }, rate);
    const size_t second = (size_t) rate;
    // Loud for 1.5 s, then 40 dB quieter (16 dB under the threshold) for 2 s.
    auto in = square (second * 3 / 2, 0.5f);
    const auto quiet = square (2 * second, 0.005f);
    in.insert (in.end(), quiet.begin(), quiet.end());
    const auto out = run (gate, both (in));

    const size_t loudEnd = second * 3 / 2;
    EXPECT_NEAR (rms (out.left, loudEnd - second / 4, second / 4), 0.5, 0.005) << "open: the loud part passes";
    // The smoothed power falls under the threshold about a second after the drop; the 300 ms
    // release then takes the level down by hundreds of dB.
    EXPECT_LT (rms (out.left, in.size() - second / 4, second / 4), 1.0e-8) << "closed";
}

TEST (CQUOXCompressorExpander, GateTimingIsTheSameAtEveryRate)
{
    // Seconds from a drop below the threshold until the gate has taken 20 dB off.
    const auto closingTime = [] (int rate) {
        EffectRig rig;
        auto& gate = preparedLimiter (rig, { { "m_uLimiterMode", 1 }, { "m_fLimiterThreshold", -24 }, { "m_fLimiterRatio", 50 } }, rate);
        auto in = square ((size_t) rate, 0.5f);
        const auto quiet = square ((size_t) (2 * rate), 0.005f);
        in.insert (in.end(), quiet.begin(), quiet.end());
        const auto out = run (gate, both (in));
        for (size_t i = (size_t) rate; i < out.left.size(); ++i)
            if (std::abs (out.left[i]) < 0.0005f)
                return (double) (i - (size_t) rate) / rate;
        return -1.0;
    };
    const double at48 = closingTime (48000);
    ASSERT_GT (at48, 0.1);
    for (int rate : { 44100, 96000, 192000 })
        EXPECT_NEAR (closingTime (rate), at48, 0.02 * at48) << rate << " Hz";
}

TEST (CQUOXCompressorExpander, DryWetZeroPassesTheInput)
{
    EffectRig rig;
    auto& limiter = preparedLimiter (rig, { { "m_fLimiterDryWet", 0 }, { "m_fLimiterMakeupGain", 12 } }, 48000);
    const auto in = both (sineHz (4096, 500.0, 48000, 0.9));
    const auto out = run (limiter, in);
    for (size_t i = 0; i < in.left.size(); ++i)
        ASSERT_FLOAT_EQ (out.left[i], in.left[i]);
}

namespace
{
// The effect's algorithm sample by sample with the library's log10 and exp, fully faded in and with
// values at rest: the reference the four-lane level and gain are held to.
Stereo limiterReference (const Stereo& in, bool gate, float threshold, float ratio, float makeup, float dryWet,
                         float attack, float release, float detector)
{
    Stereo out = in;
    float power[2] {}, previous[2] {};
    std::vector<float>* channels[2] = { &out.left, &out.right };
    const float m = dryWet * 5.0e-6f * 2000.0f;
    for (int c = 0; c < 2; ++c)
        for (auto& x : *channels[c])
        {
            float p = gate ? detector * power[c] + (1.0f - detector) * x * x : x * x;
            power[c] = std::isfinite (p) ? p : 0.0f;
            p = power[c];
            const float level = p > 1.0e-6f ? 10.0f * std::log10 (p) : -60.0f;
            float computed = level;
            if (gate && ! (level > threshold))
                computed = threshold + (level - threshold) * ratio;
            else if (! gate && level >= threshold)
                computed = threshold + (level - threshold) / ratio;
            const float r = level - computed;
            const float k = (gate ? r < previous[c] : r > previous[c]) ? attack : release;
            previous[c] = k * (previous[c] - r) + r;
            const float g = std::exp ((makeup - previous[c]) * (0.05f * 2.30258509f));
            x = x * ((1.0f - m) + m * g);
        }
    return out;
}
} // namespace

// The level (10 log10 of the power) and the gain (10^(dB / 20)) are taken four samples at a time
// through the vector log and exp instead of the library's, which they follow within a few float
// steps (levels within about 60 dB x 3e-7 = 2e-5 dB). Through the gain computer a level error of
// e dB becomes at most ratio x e dB of gain, and the gate with a ratio of 50 is the worst case: its
// error reaches about 1e-6 of the peak where the gate is half shut. Held to -100 dB (1e-5) of the
// input's peak on every sample, which leaves room for that and still fails on any wrong threshold,
// ratio, mode or time constant, each of which is off by whole dB.
TEST (CQUOXCompressorExpander, FourLaneLevelsAndGainsFollowTheLibraryForms)
{
    const int rate = 48000;
    struct Case
    {
        bool gate;
        float threshold, ratio, makeup, dryWet, attack, release;
    };
    const Case cases[] = {
        { false, -24.0f, 50.0f, 0.0f, 100.0f, 2.0f, 300.0f },
        { false, -12.0f, 4.0f, 6.0f, 70.0f, 0.5f, 40.0f },
        { true, -24.0f, 50.0f, 0.0f, 100.0f, 2.0f, 300.0f },
        { true, -30.0f, 3.0f, -6.0f, 60.0f, 10.0f, 100.0f },
    };
    // A tone whose level swells and falls by 50 dB (through every part of the gain computer),
    // with noise and a stretch of silence, on two different channels.
    Stereo in;
    uint32_t seed = 11;
    for (int i = 0; i < rate; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const double t = (double) i / rate;
        const double envelope = std::pow (10.0, -2.5 * (1.0 - std::cos (2.0 * 3.14159265 * 3.0 * t)) / 2.0);
        const float noise = 0.01f * ((float) (seed >> 8) / 16777216.0f - 0.5f);
        const bool silent = i > rate * 3 / 4 && i < rate * 4 / 5;
        in.left.push_back (silent ? 0.0f : (float) (0.8 * envelope * std::sin (2.0 * 3.14159265 * 220.0 * t)) + noise);
        in.right.push_back (silent ? 0.0f : (float) (0.5 * envelope * std::sin (2.0 * 3.14159265 * 331.0 * t + 1.0)));
    }
    for (const auto& c : cases)
    {
        EffectRig rig;
        auto& limiter = preparedLimiter (rig, { { "m_uLimiterMode", c.gate ? 1.0f : 0.0f }, { "m_fLimiterThreshold", c.threshold },
                                                { "m_fLimiterRatio", c.ratio }, { "m_fLimiterMakeupGain", c.makeup },
                                                { "m_fLimiterDryWet", c.dryWet }, { "m_fLimiterAttack", c.attack },
                                                { "m_fLimiterRelease", c.release } }, rate);
        const auto out = run (limiter, in, 100); // blocks that end inside a four-sample group
        const auto expected = limiterReference (in, c.gate, c.threshold, c.ratio, c.makeup, c.dryWet,
                                                limiter.timeCoefficient (c.attack), limiter.timeCoefficient (c.release),
                                                limiter.m_fGateDetectorCoefficient);
        double worst = 0.0;
        for (size_t i = 0; i < in.left.size(); ++i)
            worst = std::max ({ worst, std::abs ((double) out.left[i] - expected.left[i]) / 0.81,
                                std::abs ((double) out.right[i] - expected.right[i]) / 0.5 });
        EXPECT_LT (worst, 1.0e-5) << (c.gate ? "gate" : "limiter") << " threshold " << c.threshold << " ratio " << c.ratio;
    }
}
