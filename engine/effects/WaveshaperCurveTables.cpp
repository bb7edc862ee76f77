/*
 * Fills both curves in one shared constant object, and the two accessors hand out pointers into
 * it.
 */
#include "engine/effects/WaveshaperCurveTables.h"

#include <cmath>

namespace
{
struct Tables
{
    Tables()
    {
        for (int i = 0; i < WaveshaperCurveTables::kSize; ++i)
        {
            const double a = (double) (i - 512) / 32.0 + 0.5;
            // At i = 0, a is -15.5 and the ratio nears -e^3.1, about -22.2, so the negative side
            // is not held to -1.
            const float ratio = (float) ((std::exp (a) - std::exp (-1.2 * a)) / (std::exp (a) + std::exp (-a)));
            asymmetric[i] = (float) ((double) ratio - 0.48771031731465747);
            sine[i] = (float) std::sin (3.141592653589793 * (double) (i - 512) / 512.0);
        }
    }

    float asymmetric[WaveshaperCurveTables::kSize];
    float sine[WaveshaperCurveTables::kSize];
};

const Tables& tables() noexcept
{
    // Concurrent first callers wait here until the constructor has finished.
    static const Tables instance;
    return instance;
}
} // namespace

const float* WaveshaperCurveTables::asymmetric() noexcept
{
    return tables().asymmetric;
}

const float* WaveshaperCurveTables::sine() noexcept
{
    return tables().sine;
}
