#pragma once

#include <complex>

// The display scale of a spectrum bin that the frequency-domain view draws and the spectral editing
// operations edit by: 0 at or below -192 dB (natural-log decibels of the bin's magnitude), 1 at or
// above -16, a cube curve between.
struct QUOXSpectrumDisplayScale
{
    // ((clamp (20 ln |bin|, -192, -16) + 192) / 176)^3; a silent or non-finite bin reads 0.
    static double binDisplayValue (std::complex<float> bin);
    // The magnitude whose display value is d (clamped to 0 .. 1); 0 at the bottom of the scale.
    static float magnitudeForDisplayValue (double d);
    // Sets a bin to display value d and keeps its phase (a bin too small to carry one takes the
    // angle pi). A bin that already shows d is left alone, so setting 0 clears a bin unless it
    // already reads 0.
    static void setBinDisplayValue (std::complex<float>& bin, double d);
};
