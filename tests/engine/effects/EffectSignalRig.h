#pragma once

// The effect rig as the swept and modulation effect tests use it: an effect prepared at a rate the
// way its bus does (at 4 x rate when oversampled), switched on by running silence through the
// fade-in, signals run in cycled block sizes, and the measures and guard checks those tests share.

#include "EffectTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace effecttest
{
using fxtest::allFinite;
using fxtest::both;
using fxtest::Stereo;

class Rig : public fxtest::EffectRig
{
public:
    // What the bus does for an effect before its first block; the effect then runs at rate
    // (4 x rate when oversampled).
    static void prepare (CQUOXEffect& effect, int rate, bool oversample = false, int blockSize = 512)
    {
        effect.setOversampling (rate, oversample);
        effect.prepareToPlay (effect.m_iSampleRate, blockSize);
    }

    // Switches on and runs silence until the fade-in is complete.
    void switchOnAndSettle (CQUOXEffect& effect, int settleSamples = 4096)
    {
        set (effect.m_onOffParameterID, 1.0f);
        run (effect, both (std::vector<float> ((size_t) settleSamples, 0.0f)));
        ASSERT_FALSE (effect.m_bIsOff.load());
    }

    // Runs the signal through the effect in blocks of blockSize (or the given block sizes, cycled).
    static Stereo run (CQUOXEffect& effect, const Stereo& input, std::vector<int> blockSizes = { 512 })
    {
        Stereo output = input;
        fxtest::runEffect (effect, output.left, output.right, blockSizes);
        return output;
    }
};

inline std::vector<float> impulse (size_t length, size_t at = 0, float height = 1.0f)
{
    std::vector<float> x (length, 0.0f);
    x[at] = height;
    return x;
}

// Response of x[start .. start + count) at a frequency in Hz, by direct summation in double.
inline std::complex<double> dft (const std::vector<float>& x, size_t start, size_t count, double hz, double rate)
{
    std::complex<double> sum (0.0, 0.0);
    const std::complex<double> step = std::polar (1.0, -2.0 * dsptest::kPi * hz / rate);
    std::complex<double> phasor (1.0, 0.0);
    for (size_t i = 0; i < count; ++i)
    {
        sum += (double) x[start + i] * phasor;
        phasor *= step;
        if ((i & 1023) == 1023)
            phasor /= std::abs (phasor); // keeps the recurrence on the unit circle
    }
    return sum;
}

inline double magnitude (const std::vector<float>& x, size_t start, size_t count, double hz, double rate)
{
    return std::abs (dft (x, start, count, hz, rate));
}


inline float peak (const Stereo& s)
{
    float p = 0.0f;
    for (float v : s.left)
        p = std::max (p, std::abs (v));
    for (float v : s.right)
        p = std::max (p, std::abs (v));
    return p;
}

// Noise of the given level plus a full-scale sine: a loud, broadband test input.
inline Stereo loudInput (size_t length, double cyclesPerSample)
{
    Stereo s { dsptest::sine (length, cyclesPerSample), dsptest::sine (length, cyclesPerSample * 1.01) };
    dsptest::Noise noise;
    for (size_t i = 0; i < length; ++i)
    {
        s.left[i] = 0.7f * s.left[i] + 0.3f * noise.next();
        s.right[i] = 0.7f * s.right[i] + 0.3f * noise.next();
    }
    return s;
}
} // namespace effecttest

namespace effecttest
{
struct Setting
{
    const char* id;
    float value;
};
using Settings = std::vector<Setting>;

inline void apply (Rig& rig, const Settings& settings)
{
    for (const auto& s : settings)
        rig.set (s.id, s.value);
}

// Runs the signal in blocks of 64 and reports the loudest output sample and whether the fade-in
// restarted (the effect's guard tripped) at any block boundary.
struct GuardWatch
{
    float loudest = 0.0f;
    bool restarted = false;
    bool finite = true;
};

inline GuardWatch runWatchingTheGuard (CQUOXEffect& effect, const Stereo& input)
{
    GuardWatch watch;
    for (size_t start = 0; start + 64 <= input.left.size(); start += 64)
    {
        Stereo block { { input.left.begin() + (long) start, input.left.begin() + (long) start + 64 },
                       { input.right.begin() + (long) start, input.right.begin() + (long) start + 64 } };
        const auto out = Rig::run (effect, block);
        watch.finite = watch.finite && allFinite (out);
        watch.loudest = std::max (watch.loudest, peak (out));
        watch.restarted = watch.restarted || effect.m_bIsOff.load();
    }
    return watch;
}

// Every case at every host rate: a loud broadband input gives finite output below `bound`.
inline void expectFiniteEverywhere (Rig& rig, CQUOXEffect& effect, const std::vector<Settings>& cases, bool oversample,
                                    float bound)
{
    for (int rate : dsptest::hostRates())
        for (size_t c = 0; c < cases.size(); ++c)
        {
            apply (rig, cases[c]);
            Rig::prepare (effect, rate, oversample);
            rig.switchOnAndSettle (effect);
            const auto out = Rig::run (effect, loudInput ((size_t) effect.m_iSampleRate / 4, 997.0 / effect.m_iSampleRate));
            EXPECT_TRUE (allFinite (out)) << "rate " << rate << " case " << c;
            EXPECT_LT (peak (out), bound) << "rate " << rate << " case " << c;
        }
}

// A NaN in one channel and an infinity in the other never leave the effect, and the effect goes
// on sounding afterwards.
inline void expectRecoversFromNaN (Rig& rig, CQUOXEffect& effect, int rate, bool oversample)
{
    Rig::prepare (effect, rate, oversample);
    rig.switchOnAndSettle (effect);
    const size_t length = 40000;
    Stereo in { std::vector<float> (length), std::vector<float> (length) };
    dsptest::Noise noise;
    for (size_t i = 0; i < length; ++i)
    {
        in.left[i] = 0.25f * noise.next();
        in.right[i] = 0.25f * noise.next();
    }
    in.left[5000] = std::numeric_limits<float>::quiet_NaN();
    in.right[5001] = std::numeric_limits<float>::infinity();
    const auto out = Rig::run (effect, in);
    EXPECT_TRUE (allFinite (out));
    EXPECT_LT (peak (out), 10.0f);
    // Still sounding once the effect has started afresh (noise at -12 dBFS peak, rms about -17 dB).
    EXPECT_GT (dsptest::rms (out.left, 30000, 10000), 0.03);
    EXPECT_GT (dsptest::rms (out.right, 30000, 10000), 0.03);
}
} // namespace effecttest
