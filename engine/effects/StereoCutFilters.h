#pragma once

#include "engine/effects/QUOXEffectSignal.h"

#include <cmath>

// The low cut and then the high cut of a stereo effect, run ahead over a block of samples while
// both rest: both channels side by side in double-precision lanes where the two channels' sections
// share their coefficients (as they do when one setting drives both), each channel alone
// otherwise. Either way every sample is what runBiQuad gives, the low cut's output rounded to
// single precision before it enters the high cut. The outputs may be the inputs. Effects call
// runStereoCutsAhead (below), which gives a block of one sample the same steps inline.
void runStereoCutsAheadOverBlock (CQUOXBiQuad& lowcutL, CQUOXBiQuad& lowcutR, CQUOXBiQuad& highcutL, CQUOXBiQuad& highcutR,
                                  const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept;

// One step of runBiQuad, with the usual sample (a finite input, an output neither below the tiny
// limit nor beyond the output limit, which its rules leave as it is) told by one test; any other
// sample takes runBiQuad itself, which works the same output out again and applies the rules.
#if defined(__GNUC__) || defined(__clang__)
__attribute__ ((always_inline))
#endif
inline double stereoCutUsualStep (CQUOXBiQuad& s, double x) noexcept
{
    const double y = s.m_f_a0 * x + s.m_f_a1 * s.m_f_Xz_1 + s.m_f_a2 * s.m_f_Xz_2 - s.m_f_b1 * s.m_f_Yz_1 - s.m_f_b2 * s.m_f_Yz_2;
    const double magnitude = std::abs (y);
    if (! (magnitude >= 1.0e-8 && magnitude <= 2.0 && std::isfinite (x))) [[unlikely]]
        return runBiQuad (s, x);
    s.m_f_Xz_2 = s.m_f_Xz_1;
    s.m_f_Xz_1 = x;
    s.m_f_Yz_2 = s.m_f_Yz_1;
    s.m_f_Yz_1 = y;
    return y;
}

// The low cut and then the high cut of one channel's sample.
inline float stereoCutChannelStep (CQUOXBiQuad& lowcut, CQUOXBiQuad& highcut, float x) noexcept
{
    return (float) stereoCutUsualStep (highcut, (double) (float) stereoCutUsualStep (lowcut, (double) x));
}

// A block of one sample (the smallest host block) is cut here, inlined into the effect's block: the
// call to the block loop and its set-up cost about as much as the four steps. The left channel and
// then the right, as the block loop runs a run this short.
inline void runStereoCutsAhead (CQUOXBiQuad& lowcutL, CQUOXBiQuad& lowcutR, CQUOXBiQuad& highcutL, CQUOXBiQuad& highcutR,
                                const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
{
    if (numSamples == 1)
    {
        outL[0] = stereoCutChannelStep (lowcutL, highcutL, inL[0]);
        outR[0] = stereoCutChannelStep (lowcutR, highcutR, inR[0]);
        return;
    }
    runStereoCutsAheadOverBlock (lowcutL, lowcutR, highcutL, highcutR, inL, inR, outL, outR, numSamples);
}
