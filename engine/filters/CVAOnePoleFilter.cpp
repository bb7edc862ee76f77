/*
 * Filters one sample at a time with the gain update() last derived, so cutoff or sampleRate
 * changes need update() first.
 */
#include "engine/filters/CVAOnePoleFilter.h"

#include <cmath>

void CVAOnePoleFilter::update() noexcept
{
    const double g = std::tan (3.14159265358979323846 * cutoff / sampleRate);
    alpha = g / (1.0 + g);
}

float CVAOnePoleFilter::doFilter (float x) noexcept
{
    const double v = ((double) x - state) * alpha;
    const double lp = v + state;
    // The old state plus 2v: the trapezoidal integrator's step.
    state = lp + v;
    return (float) (filterType == 1 ? (double) x - lp : lp);
}
