#include "EffectTestSignals.h"

namespace
{
using namespace fxtest;

CQUOXCompressorExpander& preparedLimiter (EffectRig& rig, std::initializer_list<std::pair<const char*, float>> settings,
                                          int rate)
{
    auto& limiter = rig.bus().limiterGate;
    for (const auto& [id, value] : settings)
        rig.set (id, value);
    rig.prepare (limiter, rate, false);
    EffectRig::switchFullyOn (limiter, rig);
    return limiter;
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
