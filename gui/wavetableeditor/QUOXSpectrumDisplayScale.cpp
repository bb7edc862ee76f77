/*
 * Converts between a bin's magnitude and the height of its bar, with one function for each
 * direction; the setter uses both.
 */
#include "gui/wavetableeditor/QUOXSpectrumDisplayScale.h"

#include <algorithm>
#include <cmath>

double QUOXSpectrumDisplayScale::binDisplayValue (std::complex<float> bin)
{
    // The log is natural, not base 10. A silent bin gives minus infinity, which the next check
    // turns into the floor.
    double level = 20.0 * std::log ((double) std::abs (bin));
    if (! std::isfinite (level))
        level = -192.0;
    level = std::clamp (level, -192.0, -16.0);
    // Maps -192 to 0 and -16 to 1, then cubes: -104 gives 0.5 and so 0.125.
    const float unit = (float) (level * 0.005681818181818182 + 1.0909090909090908);
    return (double) (unit * unit * unit);
}

float QUOXSpectrumDisplayScale::magnitudeForDisplayValue (double d)
{
    const float t = (float) std::clamp (std::isfinite (d) ? d : 0.0, 0.0, 1.0);
    const float decibels = 176.0f * std::cbrt (t) - 192.0f;
    // Without this, display value 0 would give exp(-9.6), a small but audible-to-the-data
    // remainder, instead of an empty bin.
    if (decibels == -192.0f)
        return 0.0f;
    return (float) std::exp (0.05 * (double) decibels);
}

void QUOXSpectrumDisplayScale::setBinDisplayValue (std::complex<float>& bin, double d)
{
    const double shown = binDisplayValue (bin);
    if (shown == d)
        return;
    const float magnitude = magnitudeForDisplayValue (d);
    const float phase = shown >= (double) 0.001f ? std::atan2 (bin.imag(), bin.real()) : 3.1415927f;
    bin = std::complex<float> (magnitude * std::cos (phase), magnitude * std::sin (phase));
}
