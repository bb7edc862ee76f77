#pragma once

#include <cmath>
#include <vector>

// How far a render is from a reference render: the energy of their difference relative to the
// reference's, in dB (minus infinity when they are equal, plus infinity against a silent reference
// that is not matched).
inline double quoxDifferenceDb (const std::vector<float>& rendered, const std::vector<float>& reference)
{
    double error = 0.0, energy = 0.0;
    for (size_t i = 0; i < reference.size() && i < rendered.size(); ++i)
    {
        const double d = (double) rendered[i] - (double) reference[i];
        error += d * d;
        energy += (double) reference[i] * reference[i];
    }
    if (error == 0.0)
        return -HUGE_VAL;
    return energy > 0.0 ? 10.0 * std::log10 (error / energy) : HUGE_VAL;
}
