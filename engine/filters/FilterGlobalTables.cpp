/*
 * Fills the waveshaper and fractional-delay tables in one pass and hands every caller the same
 * function-local static instance.
 */
#include "engine/filters/FilterGlobalTables.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;

FilterGlobalTables buildTables() noexcept
{
    FilterGlobalTables t {};
    for (int i = 0; i < FilterGlobalTables::kWaveshaperSize; ++i)
    {
        // Entry 512 gives x = 0.5, where the quotient below equals the subtracted constant, so a
        // zero input maps to zero.
        const double x = (double) (i - 512) / 32.0 + 0.5;
        t.waveshaperAsymmetric[i] = (float) ((std::exp (x) - std::exp (-1.2 * x)) / (std::exp (-x) + std::exp (x))
                                             - 0.48771031731465747);
        t.waveshaperSine[i] = (float) std::sin (kPi * (double) (i - 512) / 512.0);
    }
    const double piTimesBandwidth = kPi * (double) 0.455f;
    for (int j = 0; j < FilterGlobalTables::kSincPhases; ++j)
        for (int k = 0; k < FilterGlobalTables::kSincTaps; ++k)
        {
            const double t0 = 6.0 - (double) k + (double) j / 256.0;
            const double u = t0 - 1.0;
            // u is exactly 0 only at j = 0, k = 5, where the division would give NaN; the limit 1
            // is used.
            const double sinc = u == 0.0 ? 1.0 : std::sin (piTimesBandwidth * u) / (piTimesBandwidth * u);
            // The window peaks at 1 where u is 0, so it stays centred on the sinc as j shifts
            // both.
            const double w = 0.42 - 0.5 * std::cos ((t0 - 7.0) * kPi / 6.0) + 0.08 * std::cos ((t0 - 7.0) * kPi / 3.0);
            t.sincInterpolation[j][k] = (float) (0.455 * sinc * w);
        }
    return t;
}
} // namespace

const FilterGlobalTables& filterGlobalTables() noexcept
{
    static const FilterGlobalTables tables = buildTables();
    return tables;
}
