#pragma once

#include "engine/dsp/QUOXSimd.h"

// The distortion's curve on four samples of a steady piece, where every driven sample is finite
// and at most 1 and the fuzz is finite and not negative. Lane by lane bit for bit the general
// curve (CQUOXDistortion::shapeFour), apart from the sign of an exact zero, in about two thirds
// of its operations:
// - the exponent k |d| is held to 2.9 at most: the curve is at its limit of 1 from ln (1 + 1/0.06)
//   = 2.87 on, so beyond 2.9 both give the limit;
// - on 0..2.9 the exponential of QUOXSimd::exp needs neither its range bounds, nor its floor
//   correction (the rounding point is positive, so truncation is the floor), nor its scale in two
//   halves (2^n stays below 2^5); what is left is its arithmetic, step for step;
// - 0.06 (1 - e) is never positive, so the limit and the sign reduce to a maximum, an absolute
//   value and the sign bit of the positive samples.
namespace distortionshaper
{
// e^x for 0 <= x <= 88 (and not NaN), bit for bit QUOXSimd::exp there. It works on the raw
// register because QUOXSimd offers no truncating conversion; it belongs next to QUOXSimd::exp.
inline QUOXSimd expOfNonNegative (QUOXSimd x) noexcept
{
    __m128 t = x.raw();
    const __m128 fx = _mm_add_ps (_mm_mul_ps (t, _mm_set1_ps (1.44269504088896341f)), _mm_set1_ps (0.5f));
    const __m128i n = _mm_cvttps_epi32 (fx);
    const __m128 whole = _mm_cvtepi32_ps (n);
    t = _mm_sub_ps (t, _mm_mul_ps (whole, _mm_set1_ps (0.693359375f)));
    t = _mm_sub_ps (t, _mm_mul_ps (whole, _mm_set1_ps (-2.12194440e-4f)));
    const __m128 t2 = _mm_mul_ps (t, t);
    __m128 y = _mm_set1_ps (1.9875691500e-4f);
    y = _mm_add_ps (_mm_mul_ps (y, t), _mm_set1_ps (1.3981999507e-3f));
    y = _mm_add_ps (_mm_mul_ps (y, t), _mm_set1_ps (8.3334519073e-3f));
    y = _mm_add_ps (_mm_mul_ps (y, t), _mm_set1_ps (4.1665795894e-2f));
    y = _mm_add_ps (_mm_mul_ps (y, t), _mm_set1_ps (1.6666665459e-1f));
    y = _mm_add_ps (_mm_mul_ps (y, t), _mm_set1_ps (5.0000001201e-1f));
    y = _mm_add_ps (_mm_add_ps (_mm_mul_ps (y, t2), t), _mm_set1_ps (1.0f));
    const __m128 scale = _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (n, _mm_set1_epi32 (127)), 23));
    return QUOXSimd (_mm_mul_ps (y, scale));
}

inline QUOXSimd shapeSteady (QUOXSimd d, QUOXSimd k) noexcept
{
    const QUOXSimd e = expOfNonNegative (QUOXSimd::min (k * QUOXSimd::abs (d), QUOXSimd (2.9f)));
    const QUOXSimd limited = QUOXSimd::abs (QUOXSimd::max (QUOXSimd (0.06f) * (QUOXSimd (1.0f) - e), QUOXSimd (-1.0f)));
    // The curve inverts the sign: negative for positive samples.
    return limited | (QUOXSimd::greaterThan (d, QUOXSimd()) & QUOXSimd (-0.0f));
}
} // namespace distortionshaper
