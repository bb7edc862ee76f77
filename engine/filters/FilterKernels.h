#pragma once

#include "engine/filters/FilterGlobalTables.h"
#include "engine/filters/FilterVoiceGroup.h"

#include <cstddef>

// The per-sample filter units and drive waveshapers, written once against the lane type V
// (QUOXSimd: four voices; QUOXScalarLane: the one-voice reference). Each kernel advances the
// coefficients it uses by their per-sample deltas, updates its registers and returns its output;
// it keeps no state of its own.
// The kernels run once per unit, channel and sample inside the chain routines; a call per run
// would cost more than most kernels themselves, so they are always inlined.
#if defined(__GNUC__) || defined(__clang__)
 #define QUOX_KERNEL_INLINE __attribute__ ((always_inline)) inline
#else
 #define QUOX_KERNEL_INLINE __forceinline
#endif

namespace quox::filterkernels
{
template <typename V> QUOX_KERNEL_INLINE V clampLanes (V v, float lo, float hi) noexcept { return V::min (V::max (v, V (lo)), V (hi)); }

// A resonance-limiting factor that the quad kernels multiply into their states on the next sample.
template <typename V> QUOX_KERNEL_INLINE V sat (V v, V amount) noexcept { return V::max (V (1.0f) - v * v * amount, V (0.1f)); }

// x - (4/27) x^3 on [-1.5, 1.5]: maps 1.5 to 1 with zero slope.
template <typename V> QUOX_KERNEL_INLINE V softClip (V v) noexcept
{
    v = clampLanes (v, -1.5f, 1.5f);
    return v + V (-0.14814815f) * v * v * v;
}

// Glide is false when every delta of the sub-block is too small to move its coefficient (c + d
// rounds back to c), so that skipping the additions changes no bit.
template <bool Glide, typename V> QUOX_KERNEL_INLINE void advance (FilterUnitLaneStateT<V>& s, int first, int last) noexcept
{
    if constexpr (Glide)
        for (int k = first; k <= last; ++k)
            s.coef[k] += s.delta[k];
}

// Zero in every lane that is not finite (or absurdly large), the value elsewhere.
template <typename V> QUOX_KERNEL_INLINE V finiteOrZero (V v) noexcept { return v & V::lessThan (V::abs (v), V (1.0e30f)); }

struct Biquad
{
    template <bool Glide, typename V> QUOX_KERNEL_INLINE static V run (FilterUnitLaneStateT<V>& s, V x) noexcept
    {
        advance<Glide> (s, 0, 4);
        // A runaway lane is cut to 0 before it reaches the registers, so it cannot poison them.
        const V y = finiteOrZero (s.coef[0] * x + s.reg[0]);
        s.reg[0] = s.coef[1] * x + s.reg[1] - s.coef[3] * y;
        s.reg[1] = s.coef[2] * x - s.coef[4] * y;
        return y;
    }
};

template <int Output> // 0 low pass, 1 high pass, 2 band pass
struct StateVariable
{
    template <bool Glide, typename V> QUOX_KERNEL_INLINE static V run (FilterUnitLaneStateT<V>& s, V x) noexcept
    {
        advance<Glide> (s, 0, 2);
        const V g = s.coef[0];
        const V hp = (x - s.reg[1] - (s.coef[1] + g) * s.reg[0]) * s.coef[2];
        const V bp = g * hp + s.reg[0];
        const V lp = g * bp + s.reg[1];
        s.reg[0] = bp + g * hp;
        s.reg[1] = lp + g * bp;
        s.reg[2] = lp;
        s.reg[3] = bp;
        s.reg[4] = hp;
        if constexpr (Output == 0)
            return lp;
        else if constexpr (Output == 1)
            return hp;
        else
            return s.reg[0];
    }
};

struct Ladder
{
    template <bool Glide, typename V> QUOX_KERNEL_INLINE static V run (FilterUnitLaneStateT<V>& s, V x) noexcept
    {
        advance<Glide> (s, 0, 7);
        const V p = s.coef[0];
        const V u = x - V (4.0f) * s.coef[1] * (s.reg[4] - s.coef[2] * x);
        const V a = V (0.7692307829856873f) * (V (1.0f) - p);
        const V b = V (0.23076923191547394f) * (V (1.0f) - p);
        const V s1 = p * s.reg[1] + b * s.reg[0] + a * u;
        const V s2 = p * s.reg[2] + b * s.reg[1] + a * s1;
        const V s3 = p * s.reg[3] + b * s.reg[2] + a * s2;
        const V s4 = p * s.reg[4] + b * s.reg[3] + a * s3;
        s.reg[0] = u;
        s.reg[1] = s1;
        s.reg[2] = s2;
        s.reg[3] = s3;
        s.reg[4] = s4;
        return s.coef[3] * u + s.coef[4] * s1 + s.coef[5] * s2 + s.coef[6] * s3 + s.coef[7] * s4;
    }
};

template <int Output> // 0 low pass, 1 high pass, 2 band pass
struct Quad12
{
    template <bool Glide, typename V> QUOX_KERNEL_INLINE static V run (FilterUnitLaneStateT<V>& s, V x) noexcept
    {
        advance<Glide> (s, 0, 3);
        const V g = s.coef[0], k = s.coef[1], satFactor = s.reg[2];
        const V p = g * s.reg[0] + s.reg[1];
        const V bp = g * (x - k * s.reg[0] - p) + s.reg[0];
        if constexpr (Output == 0)
        {
            const V lp = g * bp + p;
            s.reg[0] = (g * (x - k * bp - lp) + bp) * satFactor;
            s.reg[1] = lp * satFactor;
            s.reg[2] = sat (bp, s.coef[2]);
            return s.coef[3] * lp;
        }
        else
        {
            const V lp = g * bp + p;
            const V hp = x - k * bp - lp;
            s.reg[1] = lp * satFactor;
            s.reg[2] = sat (bp, s.coef[2]);
            if constexpr (Output == 1)
            {
                s.reg[0] = (g * hp + bp) * satFactor;
                return s.coef[3] * hp;
            }
            else
            {
                const V band = g * hp + bp;
                s.reg[0] = band * satFactor;
                return s.coef[3] * band;
            }
        }
    }
};

struct Quad24
{
    template <bool Glide, typename V> QUOX_KERNEL_INLINE static V run (FilterUnitLaneStateT<V>& s, V x) noexcept
    {
        advance<Glide> (s, 0, 3);
        const V g = s.coef[0], k = s.coef[1], satFactor = s.reg[2];
        const V p = g * s.reg[0] + s.reg[1];
        const V bp = g * (x - k * s.reg[0] - p) + s.reg[0];
        const V lp1 = g * bp + p;
        s.reg[0] = (g * (x - k * bp - lp1) + bp) * satFactor;
        s.reg[1] = lp1 * satFactor;
        const V q = g * s.reg[3] + s.reg[4];
        const V w = g * (lp1 - k * s.reg[3] - q) + s.reg[3];
        const V lp2 = g * w + q;
        const V st = g * (lp1 - k * w - lp2) + w;
        s.reg[3] = st * satFactor;
        s.reg[4] = lp2 * satFactor;
        s.reg[2] = sat (st, s.coef[2]);
        return s.coef[3] * lp2;
    }
};

struct QuadCoupled2
{
    template <bool Glide, typename V> QUOX_KERNEL_INLINE static V run (FilterUnitLaneStateT<V>& s, V x) noexcept
    {
        const V A = s.coef[3] * x - s.coef[1] * s.reg[1];
        advance<Glide> (s, 1, 1);
        advance<Glide> (s, 3, 3);
        const V B = s.coef[1] * x + s.coef[3] * s.reg[1];
        const V C = s.coef[2] * A - s.coef[0] * s.reg[0];
        advance<Glide> (s, 0, 0);
        advance<Glide> (s, 2, 2);
        const V D = s.coef[0] * A + s.coef[2] * s.reg[0];
        advance<Glide> (s, 4, 6);
        const V y = s.coef[4] * C + s.coef[5] * D + s.coef[6] * B;
        s.reg[0] = s.reg[2] * C;
        s.reg[1] = s.reg[2] * D;
        advance<Glide> (s, 7, 7);
        s.reg[2] = sat (y, s.coef[7]);
        return y;
    }
};

struct LadderTap
{
    template <bool Glide, typename V> QUOX_KERNEL_INLINE static V run (FilterUnitLaneStateT<V>& s, V x) noexcept
    {
        advance<Glide> (s, 0, 2);
        const V g = s.coef[1];
        V u = s.reg[0] + g * (s.coef[0] * x - s.reg[0] - s.coef[2] * (s.reg[3] + s.reg[4]));
        u = clampLanes (u, -12.0f, 12.0f);
        u = u - V (0.00028935185f) * u * u * u;
        s.reg[0] = u;
        s.reg[1] = s.reg[1] + g * (u - s.reg[1]);
        s.reg[2] = s.reg[2] + g * (s.reg[1] - s.reg[2]);
        s.reg[4] = s.reg[3];
        s.reg[3] = s.reg[3] + g * (s.reg[2] - s.reg[3]);
        // The tap is fixed for the whole call: constant indices let the registers stay registers,
        // where an indexed read would keep them in memory.
        switch (s.combWriteIndex[0] & 3)
        {
            case 0: return s.reg[0];
            case 1: return s.reg[1];
            case 2: return s.reg[2];
            default: return s.reg[3];
        }
    }
};

struct Comb
{
    template <bool Glide, typename V> QUOX_KERNEL_INLINE static V run (FilterUnitLaneStateT<V>& s, V x) noexcept
    {
        advance<Glide> (s, 0, 1);
        constexpr std::size_t L = (std::size_t) V::kLanes;
        const auto& sinc = filterGlobalTables().sincInterpolation;
        alignas (16) float delayLanes[L], feedbackLanes[L], xLanes[L], mLanes[L];
        alignas (16) int32_t pos[L];
        s.coef[0].store (delayLanes);
        s.coef[1].store (feedbackLanes);
        x.store (xLanes);
        (s.coef[0] * V (256.0f)).roundToInts (pos);
        for (std::size_t lane = 0; lane < L; ++lane)
        {
            mLanes[lane] = 0.0f;
            if (s.laneActive[lane] == 0 || s.combLine[lane] == nullptr)
                continue;
            float* line = s.combLine[lane];
            const int w = s.combWriteIndex[lane] & (kCombLineLength - 1);
            const int d = pos[lane] >> 8;
            const int phase = 255 - (pos[lane] & 255);
            // The delay coefficient is one period less the interpolator's 6-sample centre, so the
            // read starts 12 samples behind the delay: the taps' centre then sits one whole period
            // back. (A start only 6 behind would take the centre off twice and ring sharp, more so
            // at low rates and high cutoffs.) The longest delay, 2036, reads back to the oldest
            // sample of the line.
            const int start = (w - d - 2 * FilterGlobalTables::kSincCentre) & (kCombLineLength - 1);
            const float* taps = sinc[phase];
            float m = 0.0f;
            for (int k = 0; k < FilterGlobalTables::kSincTaps; ++k)
                m += taps[k] * line[start + k];
            mLanes[lane] = m;
            float v = feedbackLanes[lane] * m + xLanes[lane];
            v = v < -1.5f ? -1.5f : (v > 1.5f ? 1.5f : v);
            if (! (v == v))
                v = 0.0f;
            v = v - 0.14814815f * v * v * v;
            line[w] = v;
            if (w < kCombLineGuard)
                line[w + kCombLineLength] = v;
            s.combWriteIndex[lane] = (w + 1) & (kCombLineLength - 1);
        }
        return s.coef[2] * x + s.coef[3] * V::load (mLanes);
    }
};

// Waveshapers: stateless, input x and drive g.
struct NoShaper
{
};

struct PadeTanh
{
    template <typename V> QUOX_KERNEL_INLINE static V run (V x, V g) noexcept
    {
        const V u = g * x;
        const V u2 = u * u;
        // The approximate reciprocal is enough here: the result is clamped and never fed back raw.
        const V y = u * (u2 + V (27.0f)) * (V (9.0f) * u2 + V (27.0f)).reciprocalApprox();
        return clampLanes (y, -1.0f, 1.0f);
    }
};

struct SineFold
{
    template <typename V> QUOX_KERNEL_INLINE static V run (V x, V g) noexcept
    {
        constexpr std::size_t L = (std::size_t) V::kLanes;
        const float* table = filterGlobalTables().waveshaperSine;
        // Saturating to the 16-bit range first keeps the index wrap exact for any drive or input.
        const V p = clampLanes (V (256.0f) * g * x + V (512.0f), -32768.0f, 32767.0f);
        const V n = p.roundNearest();
        alignas (16) int32_t index[L];
        alignas (16) float lo[L], hi[L];
        n.roundToInts (index);
        for (std::size_t lane = 0; lane < L; ++lane)
        {
            const int i = index[lane] & 1023;
            lo[lane] = table[i];
            hi[lane] = table[(i + 1) & 1023];
        }
        const V a = V::load (lo);
        return a + (V::load (hi) - a) * (p - n);
    }
};

struct NoUnit
{
};
} // namespace quox::filterkernels
