#pragma once

#include "engine/dsp/QUOXSimd.h"

// The distortion's curve on four samples of a steady piece, where every driven sample is finite
// and at most 1 and the fuzz is finite and not negative. Lane by lane bit for bit the general
// curve (CQUOXDistortion::shapeFour), apart from the sign of an exact zero, in about two thirds
// of its operations:
// - the exponent k |d| is held to 2.9 at most: the curve is at its limit of 1 from ln (1 + 1/0.06)
//   = 2.87 on, so beyond 2.9 both give the limit;
// - on 0..2.9 QUOXSimd::expOfNonNegative gives what QUOXSimd::exp gives, in fewer steps;
// - 0.06 (1 - e) is never positive, so the limit and the sign reduce to a maximum, an absolute
//   value and the sign bit of the positive samples.
namespace distortionshaper
{
inline QUOXSimd shapeSteady (QUOXSimd d, QUOXSimd k) noexcept
{
    const QUOXSimd e = QUOXSimd::expOfNonNegative (QUOXSimd::min (k * QUOXSimd::abs (d), QUOXSimd (2.9f)));
    const QUOXSimd limited = QUOXSimd::abs (QUOXSimd::max (QUOXSimd (0.06f) * (QUOXSimd (1.0f) - e), QUOXSimd (-1.0f)));
    // The curve inverts the sign: negative for positive samples.
    return limited | (QUOXSimd::greaterThan (d, QUOXSimd()) & QUOXSimd (-0.0f));
}
} // namespace distortionshaper
