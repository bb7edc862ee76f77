#pragma once

#include "engine/dsp/CBiQuad.h"

#include <algorithm>
#include <cmath>

// One second-order section in direct form I. This object only designs the section: it holds the
// five coefficients and the two-sample input and output history, and its owners run
//     y = a0 x + a1 x1 + a2 x2 - b1 y1 - b2 y2;  x2 = x1; x1 = x; y2 = y1; y1 = y
// themselves per sample, with whatever extra flushing and limiting they need.
//
// Everything is double precision: the low corners of the equaliser put the poles very close to
// the unit circle, where single precision coefficients audibly detune the filter.
class CQUOXBiQuad : public CBiQuad
{
public:
    enum FilterType
    {
        kLowPass = 0,
        kHighPass = 1,
        kBandPass = 2,
        kNotch = 3,
        kPeak = 4,
        kLowShelf = 5,
        kHighShelf = 6
    };

    // Corners are kept below this fraction of the sample rate; at or above Nyquist the bilinear
    // prewarp tan (pi f / fs) goes infinite or negative and the section would blow up.
    static constexpr double kMaxCutoffFraction = 0.499;
    static constexpr double kMinCutoffHz = 0.01;
    static constexpr double kMinQ = 0.001;
    static constexpr double kMaxGainDB = 150.0;

    CQUOXBiQuad() = default;
    ~CQUOXBiQuad() override = default;

    // Writes the five coefficients for the type (see FilterType); the history is not touched. A
    // type outside 0..6, a sample rate that is not positive, or a non-finite argument leaves the
    // coefficients as they were. The shelves ignore q.
    void calculateCoefficients (int type, double cutoffHz, double sampleRate, double q, double gainDB);

    // One step of the difference equation with the rule every effect applies to its sections:
    // outputs smaller than 1e-8 in magnitude become 0 (no denormal tails in the feedback) and the
    // output is limited to -2..2. A NaN or infinite result clears the history and gives 0, so one bad
    // input cannot lock the section up. Owners with other rules run the equation themselves.
    // Inline: every section of every effect runs it per sample.
    double processSample (double x) noexcept
    {
        double y = m_f_a0 * x + m_f_a1 * m_f_Xz_1 + m_f_a2 * m_f_Xz_2 - m_f_b1 * m_f_Yz_1 - m_f_b2 * m_f_Yz_2;

        if (! std::isfinite (y) || ! std::isfinite (x))
        {
            flushHistory();
            return 0.0;
        }
        if (y > -1.0e-8 && y < 1.0e-8)
            y = 0.0;
        y = std::clamp (y, -2.0, 2.0);

        m_f_Xz_2 = m_f_Xz_1;
        m_f_Xz_1 = x;
        m_f_Yz_2 = m_f_Yz_1;
        m_f_Yz_1 = y;
        return y;
    }

    // Clears the sample history only.
    void flushHistory() noexcept { m_f_Xz_1 = m_f_Xz_2 = m_f_Yz_1 = m_f_Yz_2 = 0.0; }

    double m_f_Xz_1 = 0.0;
    double m_f_Xz_2 = 0.0;
    double m_f_Yz_1 = 0.0;
    double m_f_Yz_2 = 0.0;
    double m_f_a0 = 0.0;
    double m_f_a1 = 0.0;
    double m_f_a2 = 0.0;
    double m_f_b1 = 0.0;
    double m_f_b2 = 0.0;
};
