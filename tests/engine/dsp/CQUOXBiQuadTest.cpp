/*
 * Checks the coefficients a design call writes into a section by evaluating its transfer function
 * and comparing that with the analogue formula it should follow. Most tests run one path: design a
 * section, read its five public coefficients, turn them into a complex response or a gain in dB,
 * and compare at chosen frequencies for each host rate. Other tests feed bad or extreme arguments
 * to the design call, or run samples through the section and look at its output and history. A
 * section must be designed before its response means anything, and nearly every case builds a new
 * one so that no state carries over.
 */
#include "engine/dsp/CQUOXBiQuad.h"

#include "DspTestSignals.h"

#include <gtest/gtest.h>

#include <ostream>

#include <complex>
#include <limits>

namespace
{
using cplx = std::complex<double>;
using dsptest::kPi;
using dsptest::toDB;

// The section's response at f, straight from its coefficients.
cplx digitalResponse (const CQUOXBiQuad& s, double f, double fs)
{
    // The negative angle makes this a delay of one sample at f: at f = fs / 4 it is -pi / 2, so z1
    // is -j and z2 is -1.
    const cplx z1 = std::polar (1.0, -2.0 * kPi * f / fs); // z^-1
    const cplx z2 = z1 * z1;
    // The a terms are the feedforward side and the b terms the feedback side, with the leading
    // feedback coefficient taken as 1. The plus signs fix the convention: a section with these b
    // values subtracts its past outputs.
    return (s.m_f_a0 + s.m_f_a1 * z1 + s.m_f_a2 * z2) / (1.0 + s.m_f_b1 * z1 + s.m_f_b2 * z2);
}

// The analogue prototype each type is designed from, at the prewarped frequency
// Omega = tan (pi f / fs) / tan (pi fc / fs) (the bilinear transform maps it exactly onto f).
cplx analogResponse (int type, double omega, double q, double gainDB)
{
    // Frequency is normalised to the corner, so omega = 1 is the cutoff for every type and rate.
    const cplx s (0.0, omega);
    // The absolute value keeps V at 1 or more; a cut is formed by swapping numerator and
    // denominator, not by V below 1. Both +9 and -9 dB give V = 2.818, and the two responses are
    // exact reciprocals.
    const double V = std::pow (10.0, std::abs (gainDB) / 20.0);
    const bool boost = gainDB >= 0.0;
    const cplx unit = s * s + s / q + 1.0;
    // The shelves use this fixed Butterworth damping, so q has no effect on their expected
    // response.
    const cplx shelf = s * s + std::sqrt (2.0) * s + 1.0;
    switch (type)
    {
        case CQUOXBiQuad::kLowPass: return 1.0 / unit;
        case CQUOXBiQuad::kHighPass: return s * s / unit;
        case CQUOXBiQuad::kBandPass: return (s / q) / unit;
        case CQUOXBiQuad::kNotch: return (s * s + 1.0) / unit;
        case CQUOXBiQuad::kPeak:
        {
            // At omega = 1 the terms s * s and 1 cancel, leaving V * j / q over j / q, which is
            // exactly V. Far from the centre both polynomials agree and the gain returns to 1.
            const cplx boosted = s * s + V * s / q + 1.0;
            return boost ? boosted / unit : unit / boosted;
        }
        case CQUOXBiQuad::kLowShelf:
        {
            // At omega = 0 the ratio is V / 1, and at very high omega the s * s terms dominate and
            // it tends to 1.
            const cplx boosted = s * s + std::sqrt (2.0 * V) * s + V;
            return boost ? boosted / shelf : shelf / boosted;
        }
        case CQUOXBiQuad::kHighShelf:
        {
            // Mirror of the low shelf: V multiplies s * s, so the gain is 1 at DC and tends to V
            // towards Nyquist.
            const cplx boosted = V * s * s + std::sqrt (2.0 * V) * s + 1.0;
            return boost ? boosted / shelf : shelf / boosted;
        }
        default: return 0.0;
    }
}

double gainDBAt (const CQUOXBiQuad& s, double f, double fs) { return toDB (std::abs (digitalResponse (s, f, fs))); }

// The comparisons are strict, so a pole on the circle fails, and a NaN in either b coefficient
// fails too.
bool isStable (const CQUOXBiQuad& s)
{
    // Both poles inside the unit circle (the stability triangle of 1 + b1 z^-1 + b2 z^-2).
    return std::abs (s.m_f_b2) < 1.0 && std::abs (s.m_f_b1) < 1.0 + s.m_f_b2;
}

// Needed beside isStable, which looks only at the b coefficients and would miss a bad a0, a1 or
// a2.
bool coefficientsFinite (const CQUOXBiQuad& s)
{
    return std::isfinite (s.m_f_a0) && std::isfinite (s.m_f_a1) && std::isfinite (s.m_f_a2)
           && std::isfinite (s.m_f_b1) && std::isfinite (s.m_f_b2);
}

struct DesignCase
{
    int type;
    double cutoffHz;
    double q;
    double gainDB;
};

// GoogleTest prints a failing parameter through this operator; it must stay in the same namespace
// as the struct to be found.
std::ostream& operator<< (std::ostream& os, const DesignCase& c)
{
    return os << "type " << c.type << " fc " << c.cutoffHz << " q " << c.q << " gain " << c.gainDB;
}

class BiQuadDesign : public ::testing::TestWithParam<DesignCase>
{
};

TEST_P (BiQuadDesign, MatchesAnaloguePrototypeAtAllRates)
{
    const auto c = GetParam();
    for (int rate : dsptest::hostRates())
    {
        const double fs = rate;
        CQUOXBiQuad s;
        s.calculateCoefficients (c.type, c.cutoffHz, fs, c.q, c.gainDB);
        // Stops here because the response of an unstable section can still be computed but
        // describes no settled output.
        ASSERT_TRUE (isStable (s)) << "rate " << rate;

        const double K = std::tan (kPi * c.cutoffHz / fs);
        for (double ratio : { 0.05, 0.3, 0.7, 0.95, 1.0, 1.05, 1.5, 3.0, 8.0 })
        {
            const double f = c.cutoffHz * ratio;
            // The tangent grows without bound towards Nyquist, so points near it are skipped. For
            // a corner of 12000 at a rate of 48000 the limit is 21600: ratio 1.5 (18000) is
            // checked, 3.0 (36000) is not.
            if (f >= 0.45 * fs)
                continue;
            const cplx expected = analogResponse (c.type, std::tan (kPi * f / fs) / K, c.q, c.gainDB);
            const cplx actual = digitalResponse (s, f, fs);
            // The boost factor V is formed in single precision (relative error < 1e-7), which bounds
            // the difference; everything else is exact up to double rounding.
            EXPECT_LE (std::abs (actual - expected), 1.0e-6 * std::max (1.0, std::abs (expected)))
                << "type " << c.type << " rate " << rate << " f " << f;
        }
    }
}

// Peaks and shelves appear with both signs of gain so that the boost and the cut branches are both
// compared. The other types have gain 0 because their prototypes ignore it.
INSTANTIATE_TEST_SUITE_P (
    Types, BiQuadDesign,
    ::testing::Values (DesignCase { CQUOXBiQuad::kLowPass, 1000.0, 0.7071, 0.0 },
                       DesignCase { CQUOXBiQuad::kLowPass, 12000.0, 4.0, 0.0 },
                       DesignCase { CQUOXBiQuad::kHighPass, 200.0, 0.7071, 0.0 },
                       DesignCase { CQUOXBiQuad::kHighPass, 15000.0, 1.5, 0.0 },
                       DesignCase { CQUOXBiQuad::kBandPass, 2500.0, 2.0, 0.0 },
                       DesignCase { CQUOXBiQuad::kNotch, 800.0, 5.0, 0.0 },
                       DesignCase { CQUOXBiQuad::kPeak, 3000.0, 1.2, 9.0 },
                       DesignCase { CQUOXBiQuad::kPeak, 3000.0, 1.2, -9.0 },
                       DesignCase { CQUOXBiQuad::kLowShelf, 150.0, 1.0, 6.0 },
                       DesignCase { CQUOXBiQuad::kLowShelf, 150.0, 1.0, -12.0 },
                       DesignCase { CQUOXBiQuad::kHighShelf, 8000.0, 1.0, 4.5 },
                       DesignCase { CQUOXBiQuad::kHighShelf, 8000.0, 1.0, -18.0 }));

// The -3 dB point of a Butterworth low-pass and high-pass lies on the cutoff at every rate.
TEST (CQUOXBiQuadCutoff, ButterworthCornersSitOnTheCutoff)
{
    // At the corner both prototypes have magnitude q, and 20 log10 (0.7071) is -3.0103 dB.
    const double q = 1.0 / std::sqrt (2.0);
    for (int rate : dsptest::hostRates())
    {
        for (double fc : { 50.0, 1000.0, 10000.0, 20000.0 })
        {
            for (int type : { CQUOXBiQuad::kLowPass, CQUOXBiQuad::kHighPass })
            {
                CQUOXBiQuad s;
                s.calculateCoefficients (type, fc, rate, q, 0.0);
                EXPECT_NEAR (gainDBAt (s, fc, rate), -3.0103, 0.001) << rate << " " << fc;

                // Find the -3.0103 dB crossing by bisection; it must sit within 0.1 % of fc.
                double lo = fc * 0.5, hi = std::min (fc * 2.0, 0.499 * rate);
                // The bracket starts at most 1.5 fc wide, so 60 halvings take it down to double
                // rounding. Its upper end stays below Nyquist: for fc = 20000 at 44100 it is about
                // 22006, not 40000.
                for (int i = 0; i < 60; ++i)
                {
                    const double mid = 0.5 * (lo + hi);
                    const bool above = gainDBAt (s, mid, rate) > -3.0103;
                    // A low-pass falls with frequency, so a gain above the target means the
                    // crossing lies higher and lo moves up. A high-pass rises, so the same result
                    // moves hi down.
                    if ((type == CQUOXBiQuad::kLowPass) == above)
                        lo = mid;
                    else
                        hi = mid;
                }
                EXPECT_NEAR (0.5 * (lo + hi), fc, fc * 0.001) << rate << " " << fc;
            }
        }
    }
}

struct GainCase
{
    int type;
    double gainDB;
};

std::ostream& operator<< (std::ostream& os, const GainCase& c) { return os << "type " << c.type << " gain " << c.gainDB; }

class BiQuadGain : public ::testing::TestWithParam<GainCase>
{
};

// Peaks reach their gain at the centre; shelves reach it at DC (low) or Nyquist (high) and leave
// the other end at 0 dB. Tolerance 0.001 dB (the single-precision boost factor is far finer).
TEST_P (BiQuadGain, ReachesTheSetGain)
{
    const auto c = GetParam();
    for (int rate : dsptest::hostRates())
    {
        CQUOXBiQuad s;
        // One corner and q serve all types; the ends of the band and the centre must hit their
        // gains whatever the q.
        s.calculateCoefficients (c.type, 1000.0, rate, 2.0, c.gainDB);
        ASSERT_TRUE (isStable (s));
        const double nyquist = 0.5 * rate;
        switch (c.type)
        {
            case CQUOXBiQuad::kPeak:
                EXPECT_NEAR (gainDBAt (s, 1000.0, rate), c.gainDB, 0.001);
                EXPECT_NEAR (gainDBAt (s, 0.0, rate), 0.0, 0.001);
                EXPECT_NEAR (gainDBAt (s, nyquist, rate), 0.0, 0.001);
                break;
            case CQUOXBiQuad::kLowShelf:
                EXPECT_NEAR (gainDBAt (s, 0.0, rate), c.gainDB, 0.001);
                EXPECT_NEAR (gainDBAt (s, nyquist, rate), 0.0, 0.001);
                break;
            case CQUOXBiQuad::kHighShelf:
                EXPECT_NEAR (gainDBAt (s, 0.0, rate), 0.0, 0.001);
                EXPECT_NEAR (gainDBAt (s, nyquist, rate), c.gainDB, 0.001);
                break;
            // A type without a gain expectation fails loudly instead of passing with nothing
            // checked.
            default: FAIL();
        }
    }
}

INSTANTIATE_TEST_SUITE_P (PeaksAndShelves, BiQuadGain,
                          ::testing::Values (GainCase { CQUOXBiQuad::kPeak, 6.0 }, GainCase { CQUOXBiQuad::kPeak, -6.0 },
                                             GainCase { CQUOXBiQuad::kPeak, 18.0 }, GainCase { CQUOXBiQuad::kPeak, -24.0 },
                                             GainCase { CQUOXBiQuad::kLowShelf, 12.0 },
                                             GainCase { CQUOXBiQuad::kLowShelf, -12.0 },
                                             GainCase { CQUOXBiQuad::kHighShelf, 3.0 },
                                             GainCase { CQUOXBiQuad::kHighShelf, -15.0 }));

TEST (CQUOXBiQuadEdges, BandPassPeaksAtUnityAndNotchRejectsTheCentre)
{
    for (int rate : dsptest::hostRates())
    {
        CQUOXBiQuad bp, notch;
        bp.calculateCoefficients (CQUOXBiQuad::kBandPass, 2000.0, rate, 3.0, 0.0);
        notch.calculateCoefficients (CQUOXBiQuad::kNotch, 2000.0, rate, 3.0, 0.0);
        EXPECT_NEAR (gainDBAt (bp, 2000.0, rate), 0.0, 0.001);
        // The numerator s * s + 1 is zero at the centre, but rounded coefficients leave a tiny
        // remainder, so the test asks for a deep null and not for exactly 0.
        EXPECT_LT (gainDBAt (notch, 2000.0, rate), -120.0);
        EXPECT_NEAR (gainDBAt (notch, 20.0, rate), 0.0, 0.01);
    }
}

TEST (CQUOXBiQuadEdges, ZeroGainMakesPeakAndShelvesIdentity)
{
    for (int type : { CQUOXBiQuad::kPeak, CQUOXBiQuad::kLowShelf, CQUOXBiQuad::kHighShelf })
    {
        CQUOXBiQuad s;
        s.calculateCoefficients (type, 1234.0, 48000.0, 0.9, 0.0);
        // At 0 dB V is 1, so numerator and denominator become the same polynomial: a0 equals the
        // implied 1, and a1 and a2 equal b1 and b2. The section then passes its input through.
        EXPECT_NEAR (s.m_f_a0, 1.0, 1e-12);
        EXPECT_NEAR (s.m_f_a1, s.m_f_b1, 1e-12);
        EXPECT_NEAR (s.m_f_a2, s.m_f_b2, 1e-12);
        for (double f : { 10.0, 1234.0, 20000.0 })
            EXPECT_NEAR (gainDBAt (s, f, 48000.0), 0.0, 1e-9);
    }
}

TEST (CQUOXBiQuadEdges, UnknownTypeOrBadArgumentsChangeNothing)
{
    CQUOXBiQuad s;
    // Five different values, so that a partial write or a swap between coefficients shows up.
    s.m_f_a0 = 0.1;
    s.m_f_a1 = 0.2;
    s.m_f_a2 = 0.3;
    s.m_f_b1 = 0.4;
    s.m_f_b2 = 0.5;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Args
    {
        int type;
        double fc, fs, q, gain;
    };
    // Unknown types come first, then known types with a zero, negative or non-finite argument. The
    // same section goes through all of them, so each call must leave the marks intact. A
    // non-finite corner is rejected, unlike a finite one that is merely too high, which is
    // limited.
    for (const Args& a : { Args { 7, 1000, 48000, 1, 0 }, Args { -1, 1000, 48000, 1, 0 }, Args { 99, 1000, 48000, 1, 0 },
                           Args { 0, 1000, 0, 1, 0 }, Args { 0, 1000, -48000, 1, 0 }, Args { 0, nan, 48000, 1, 0 },
                           Args { 0, inf, 48000, 1, 0 }, Args { 4, 1000, 48000, 1, nan },
                           Args { 4, 1000, 48000, nan, 3 }, Args { 0, 1000, nan, 1, 0 } })
    {
        s.calculateCoefficients (a.type, a.fc, a.fs, a.q, a.gain);
        EXPECT_EQ (s.m_f_a0, 0.1);
        EXPECT_EQ (s.m_f_a1, 0.2);
        EXPECT_EQ (s.m_f_a2, 0.3);
        EXPECT_EQ (s.m_f_b1, 0.4);
        EXPECT_EQ (s.m_f_b2, 0.5);
    }
}

TEST (CQUOXBiQuadEdges, DesignLeavesTheHistoryAlone)
{
    CQUOXBiQuad s;
    // Changing coefficients while a signal runs must keep the past samples, or the output would
    // jump. These values are exact in binary, so equality is a fair check.
    s.m_f_Xz_1 = 0.25;
    s.m_f_Xz_2 = -0.5;
    s.m_f_Yz_1 = 0.125;
    s.m_f_Yz_2 = 0.75;
    s.calculateCoefficients (CQUOXBiQuad::kPeak, 500.0, 44100.0, 1.0, 6.0);
    EXPECT_EQ (s.m_f_Xz_1, 0.25);
    EXPECT_EQ (s.m_f_Xz_2, -0.5);
    EXPECT_EQ (s.m_f_Yz_1, 0.125);
    EXPECT_EQ (s.m_f_Yz_2, 0.75);
}

// Corners at or beyond Nyquist (and non-positive corners or q) must still give a finite, stable
// section: the corner is limited to just below Nyquist before the prewarp.
TEST (CQUOXBiQuadEdges, CornersAtOrAboveNyquistAreLimited)
{
    for (int rate : dsptest::hostRates())
    {
        for (int type = 0; type <= 6; ++type)
        {
            CQUOXBiQuad limited;
            // The reference is designed exactly at the limit; any corner above it must give
            // identical coefficients, hence the exact comparisons below.
            limited.calculateCoefficients (type, CQUOXBiQuad::kMaxCutoffFraction * rate, rate, 0.7, 6.0);
            for (double fc : { 0.5 * rate, 0.75 * rate, 10.0 * rate })
            {
                CQUOXBiQuad s;
                s.calculateCoefficients (type, fc, rate, 0.7, 6.0);
                EXPECT_TRUE (coefficientsFinite (s)) << type << " " << fc;
                EXPECT_TRUE (isStable (s)) << type << " " << fc;
                EXPECT_EQ (s.m_f_a0, limited.m_f_a0);
                EXPECT_EQ (s.m_f_b1, limited.m_f_b1);
                EXPECT_EQ (s.m_f_b2, limited.m_f_b2);
            }
            // The gain is negative here, so the low corners also go through the cut side of peaks
            // and shelves.
            for (double fc : { 0.0, -100.0 })
            {
                CQUOXBiQuad s;
                s.calculateCoefficients (type, fc, rate, 0.7, -6.0);
                EXPECT_TRUE (coefficientsFinite (s)) << type << " " << fc;
                EXPECT_TRUE (isStable (s)) << type << " " << fc;
            }
            for (double q : { 0.0, -1.0 })
            {
                CQUOXBiQuad s;
                s.calculateCoefficients (type, 1000.0, rate, q, 3.0);
                EXPECT_TRUE (coefficientsFinite (s)) << type << " q " << q;
                EXPECT_TRUE (isStable (s)) << type << " q " << q;
            }
            CQUOXBiQuad huge;
            // Taken literally, 1.0e6 dB is a factor of 10^50000, far beyond the range of a double,
            // so the coefficients stay finite only if the design bounds it.
            huge.calculateCoefficients (type, 1000.0, rate, 1.0, 1.0e6);
            EXPECT_TRUE (coefficientsFinite (huge)) << type;
        }
    }
}

// The owners' per-sample step: a sine through it comes out at the level the coefficients predict.
TEST (CQUOXBiQuadProcess, SineLevelMatchesTheResponse)
{
    for (int rate : dsptest::hostRates())
    {
        CQUOXBiQuad s;
        s.calculateCoefficients (CQUOXBiQuad::kPeak, 2000.0, rate, 1.0, 6.0);
        // Off the centre on purpose: at 2600 the gain is on the slope of the peak, so the test
        // depends on the whole response and not just the 6 dB maximum.
        const double f = 2000.0 * 1.3;
        // The first tenth of a second lets the start-up transient die away and is left out of both
        // RMS readings. At 48000 that is 4800 samples, then 9600 measured.
        const size_t settle = (size_t) rate / 10, measure = (size_t) rate / 5;
        const auto x = dsptest::sine (settle + measure, f / rate, 0.5);
        std::vector<float> y (x.size());
        for (size_t i = 0; i < x.size(); ++i)
            y[i] = (float) s.processSample (x[i]);
        const double measured = toDB (dsptest::rms (y, settle, measure) / dsptest::rms (x, settle, measure));
        // 0.01 dB: the window is not a whole number of periods, which moves an RMS reading slightly.
        EXPECT_NEAR (measured, gainDBAt (s, f, rate), 0.01) << rate;
    }
}

TEST (CQUOXBiQuadProcess, FlushesTinyOutputsAndLimitsLargeOnes)
{
    CQUOXBiQuad s;
    s.calculateCoefficients (CQUOXBiQuad::kLowPass, 1000.0, 48000.0, 0.7071, 0.0);
    // With a0 near 0.0039 the plain result would be about 4e-12, not 0, so this sees the flush
    // itself.
    EXPECT_EQ (s.processSample (1.0e-9), 0.0);
    // The low-pass has unity gain at DC and would climb towards 1000 without the limit.
    for (int i = 0; i < 100; ++i)
        EXPECT_LE (std::abs (s.processSample (1000.0)), 2.0);
}

TEST (CQUOXBiQuadProcess, NonFiniteSampleResetsAndRecovers)
{
    CQUOXBiQuad s;
    s.calculateCoefficients (CQUOXBiQuad::kLowPass, 1000.0, 48000.0, 0.7071, 0.0);
    // Fills the history first, so that the zeros checked after a bad sample prove a reset.
    for (int i = 0; i < 50; ++i)
        s.processSample (0.5);
    for (double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity() })
    {
        EXPECT_EQ (s.processSample (bad), 0.0);
        EXPECT_EQ (s.m_f_Yz_1, 0.0);
        EXPECT_EQ (s.m_f_Xz_1, 0.0);
        double y = 0.0;
        // A tenth of a second of constant input is ample for settling at this corner, and it
        // leaves the history filled again for the next bad value.
        for (int i = 0; i < 4800; ++i)
        {
            y = s.processSample (0.5);
            ASSERT_TRUE (std::isfinite (y));
        }
        EXPECT_NEAR (y, 0.5, 1e-6); // the low-pass settles on the DC input again
    }
}
} // namespace
