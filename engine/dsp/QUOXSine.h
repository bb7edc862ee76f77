#pragma once

#include "engine/dsp/QUOXSimd.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// The sine of a float, one by one or a run at a time, for the modulation and effect LFOs. Each is
// taken in double precision and rounded once to float: the argument reduced by a multiple of pi
// (split in three, so that the remainder keeps its digits next to a zero of the sine), then an odd
// polynomial of degree 15 on [-pi/2, pi/2], within 2e-16 of the sine's value relative to it.
// Rounded to float that is the correctly rounded sine of the float in all but a vanishing share of
// arguments, and within one float step of the library's sinf everywhere.
//
// Every form runs the same operations in the same order (no fused multiply-add), so the one-value
// form and the runs, in vectors of two doubles (SSE2) or four (AVX2), give the same bits: an LFO's
// run and its per-sample values agree, on every processor. (A run whose arguments are all +0 or
// more, as an LFO's phases are, leaves out the steps of the sign, which change no bit there.)
// Beyond 2^20 in magnitude, and for infinities and NaN, every form gives the library's sinf (NaN
// for the non-finite).
class QUOXSine
{
public:
    // The double nearest 2 pi: the angle of a phase in turns is (float) (kTwoPi * (double) p).
    static constexpr double kTwoPi = 6.283185307179586;
    // Up to this magnitude the reduction keeps every digit it needs.
    static constexpr double kReducedBound = 1048576.0;

    static float of (float x) noexcept
    {
        const double xd = x;
        const double magnitude = std::fabs (xd);
        if (! (magnitude <= kReducedBound))
            return std::sin (x);
        double shifted, s;
        sinesOfMagnitudes<double, 1> (&magnitude, &shifted, &s);
        return (float) withSign (s, shifted, xd);
    }

    // The sine of the angle of p turns, taken as a float first: of ((float) (kTwoPi * (double) p)).
    static float ofTurns (float p) noexcept { return of ((float) (kTwoPi * (double) p)); }

    // out[i] = of (x[i]) and out[i] = ofTurns (p[i]) for i = 0 .. n - 1, in vectors of four doubles
    // where the processor has AVX2, else of two. out may be the input itself. True when every value
    // written is finite (as it is wherever no argument is infinite or NaN), so that a caller which
    // only clears values that are not finite can leave the run as it is.
    static bool ofMany (const float* x, float* out, int n) noexcept;
    static bool ofTurnsMany (const float* p, float* out, int n) noexcept;

    // The same on the SSE2 path alone, whatever the processor runs: to compare the paths.
    static bool ofManyFourLanes (const float* x, float* out, int n) noexcept;
    static bool ofTurnsManyFourLanes (const float* p, float* out, int n) noexcept;

    // The steps every form shares, for magnitudes m[q] up to kReducedBound: s[q] = sin m[q] with the
    // sign of the half-turn count k = round (m / pi) still to apply, and shifted[q] = m / pi +
    // 1.5 x 2^52, whose lowest bit is the parity of k. D is double or QUOXSimdPair; the n values go
    // step by step side by side, so that the processor works on the others while one waits on its
    // last step (each value's own steps, and so its bits, are the same whatever n is).
    template <typename D, int n>
    static void sinesOfMagnitudes (const D* m, D* shifted, D* s) noexcept
    {
        constexpr auto kCount = (size_t) n;
        D r[kCount], z[kCount], z2[kCount], poly[kCount];
        for (int q = 0; q < n; ++q)
        {
            // Adding 1.5 x 2^52 rounds to a whole number (the sum's last bit is worth 1); taking it
            // away again gives that number exactly.
            shifted[q] = m[q] * D (kInversePi) + D (kRoundingShift);
            const D k = shifted[q] - D (kRoundingShift);
            // kPiHigh and kPiMid have 30 significant bits, so k x either is exact for k below 2^23,
            // and m - k kPiHigh is exact too: the remainder keeps what m has next to a multiple of pi.
            r[q] = m[q] - k * D (kPiHigh);
            r[q] = r[q] - k * D (kPiMid);
            r[q] = r[q] - k * D (kPiLow);
        }
        for (int q = 0; q < n; ++q)
        {
            z[q] = r[q] * r[q];
            z2[q] = z[q] * z[q];
        }
        // The polynomial in z = r^2 by pairs of terms (c0 + c1 z) + z^2 (c2 + c3 z) + z^4 (c4 +
        // c5 z + c6 z^2): a third of the chain of steps of one term after another, for the
        // one-value form whose next call waits on it.
        for (int q = 0; q < n; ++q)
        {
            const D z4 = z2[q] * z2[q];
            const D low = (D (kSineCoefficients[0]) + D (kSineCoefficients[1]) * z[q])
                          + (D (kSineCoefficients[2]) + D (kSineCoefficients[3]) * z[q]) * z2[q];
            const D high = (D (kSineCoefficients[4]) + D (kSineCoefficients[5]) * z[q]) + D (kSineCoefficients[6]) * z2[q];
            poly[q] = low + high * z4;
        }
        for (int q = 0; q < n; ++q)
            s[q] = r[q] + (r[q] * z[q]) * poly[q];
    }

    // The constants of those steps, which the eight-lane form spells out with its own intrinsics.
    static constexpr double kInversePi = 0x1.45f306dc9c883p-2;
    static constexpr double kRoundingShift = 0x1.8p52;
    static constexpr double kPiHigh = 0x1.921fb548p+1;
    static constexpr double kPiMid = -0x1.de973dc8p-30;
    static constexpr double kPiLow = -0x1.9d9cceba3f91fp-61;
    // sin r = r + r^3 (c0 + c1 r^2 + ... + c6 r^12), fitted for the least largest relative error
    // over |r| <= pi/2.
    static constexpr int kNumCoefficients = 7;
    static constexpr double kSineCoefficients[kNumCoefficients] = {
        -0.16666666666666186, 0.008333333333285542, -0.00019841269825056278, 2.7557316600555093e-06,
        -2.5051880273999538e-08, 1.6048095408660588e-10, -7.373344572066146e-13,
    };

private:
    // s with its sign flipped where k is odd and again where x is negative (sin is odd): bit
    // operations, exact, the same in every form.
    static double withSign (double s, double shifted, double x) noexcept
    {
        uint64_t sBits, shiftedBits, xBits;
        std::memcpy (&sBits, &s, sizeof (s));
        std::memcpy (&shiftedBits, &shifted, sizeof (shifted));
        std::memcpy (&xBits, &x, sizeof (x));
        sBits ^= (shiftedBits << 63) ^ (xBits & (uint64_t { 1 } << 63));
        std::memcpy (&s, &sBits, sizeof (s));
        return s;
    }
};
