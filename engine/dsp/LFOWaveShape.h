#pragma once

#include "engine/dsp/QUOXSine.h"

// The deterministic LFO waves over one cycle (phase p in [0, 1)), by the wave numbers the engine's
// oscillator core and the effect LFOs share: 0 sine, 1 saw, 2 triangle, 3 pulse, 5 saw-sine (a
// rising saw for the first half, then the sine). One definition, so that a modulation LFO and an
// effect's sweep of the same wave give the same values. The sine is that of the angle rounded to a
// float, QUOXSine's, whose runs (QUOXSine::ofTurnsMany) give these same values four or eight at a
// time.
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
