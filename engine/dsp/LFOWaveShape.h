#pragma once

#include "engine/dsp/QUOXSine.h"

// The deterministic LFO waves over one cycle (phase p in [0, 1)), by the wave numbers the engine's
// oscillator core and the effect LFOs share: 0 sine, 1 saw, 2 triangle, 3 pulse, 5 saw-sine (a
// rising saw for the first half, then the sine). One definition, so that a modulation LFO and an
// effect's sweep of the same wave give the same values. The sine is that of the angle rounded to a
// float, QUOXSine's, whose runs give the same values in vectors (lfoWaveShapeRun).
template <int Wave>
inline float lfoWaveShape (float p) noexcept
{
    if constexpr (Wave == 0)
        return QUOXSine::ofTurns (p);
    else if constexpr (Wave == 1)
        return p <= 0.5f ? 2.0f * p : 2.0f * p - 2.0f;
    else if constexpr (Wave == 2)
        return p < 0.25f ? 4.0f * p : (p >= 0.75f ? 4.0f * p - 4.0f : 2.0f - 4.0f * p);
    else if constexpr (Wave == 3)
        return p <= 0.5f ? 1.0f : -1.0f;
    else if constexpr (Wave == 5)
        return p <= 0.5f ? 2.0f * p : QUOXSine::ofTurns (p);
    else
        return 0.0f;
}

// lfoWaveShape<Wave> of each phase p[0 .. n) in place, the same values: the sines of the run in
// vectors, the other waves one by one.
template <int Wave>
inline void lfoWaveShapeRun (float* p, int n) noexcept
{
    if constexpr (Wave == 0)
        QUOXSine::ofTurnsMany (p, p, n);
    else if constexpr (Wave == 5)
    {
        // The sines of a stretch at once from a copy of its phases, then the rising saw of the first
        // half of the cycle picked from the copy.
        constexpr int kStretch = 64;
        float phases[kStretch];
        for (int j = 0; j < n; j += kStretch)
        {
            const int m = n - j < kStretch ? n - j : kStretch;
            for (int k = 0; k < m; ++k)
                phases[k] = p[j + k];
            QUOXSine::ofTurnsMany (phases, p + j, m);
            for (int k = 0; k < m; ++k)
                if (phases[k] <= 0.5f)
                    p[j + k] = 2.0f * phases[k];
        }
    }
    else
        for (int j = 0; j < n; ++j)
            p[j] = lfoWaveShape<Wave> (p[j]);
}
