/*
 * Converts spectrum bins to display values from 0 to 1 and back, and compares the results with
 * known numbers. The first test covers reading, including both ends of the scale. The second
 * writes a value and reads it back through the same scale.
 */
#include "gui/wavetableeditor/QUOXSpectrumDisplayScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (QUOXSpectrumDisplayScale, DisplayValuesOfKnownBins)
{
    struct Case
    {
        std::complex<float> bin;
        double expected;
    };
    const Case cases[] = {
        { { 1.0f, 0.0f }, 1.0 },                                  // 0 dB is above the ceiling
        { { 0.0f, 0.0f }, 0.0 },                                  // silence reads the floor
        { { (float) std::exp (-4.8), 0.0f }, std::pow (96.0 / 176.0, 3.0) },
        { { std::numeric_limits<float>::quiet_NaN(), 0.0f }, 0.0 },
    };
    // A NaN result would fail here too, since no comparison with NaN holds. The third case puts a
    // magnitude of about 0.0082 at a display value of about 0.162.
    for (const auto& c : cases)
        EXPECT_NEAR (QUOXSpectrumDisplayScale::binDisplayValue (c.bin), c.expected, 1.0e-5) << c.bin.real();
}

TEST (QUOXSpectrumDisplayScale, SettingADisplayValueKeepsThePhase)
{
    std::complex<float> bin = std::polar (0.01f, 0.7f);
    QUOXSpectrumDisplayScale::setBinDisplayValue (bin, 0.5);
    EXPECT_NEAR (QUOXSpectrumDisplayScale::binDisplayValue (bin), 0.5, 1.0e-4);
    EXPECT_NEAR (std::arg (bin), 0.7f, 1.0e-5f);

    // A bin too small to carry a phase takes the angle pi.
    std::complex<float> tiny { 1.0e-9f, 1.0e-9f };
    QUOXSpectrumDisplayScale::setBinDisplayValue (tiny, 0.25);
    // The bin started at an angle of pi / 4, so its old phase is really replaced. The absolute
    // value accepts both pi and -pi, because the sign of a zero imaginary part decides which one
    // arg returns.
    EXPECT_NEAR (std::abs (std::arg (tiny)), 3.1415927f, 1.0e-5f);

    // Display value 0 clears a bin.
    QUOXSpectrumDisplayScale::setBinDisplayValue (bin, 0.0);
    // The bin still held the value 0.5 from above, so an exact zero shows that it was cleared.
    EXPECT_EQ (bin, std::complex<float> (0.0f, 0.0f));
}
