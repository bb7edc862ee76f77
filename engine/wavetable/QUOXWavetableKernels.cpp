#include "engine/wavetable/QUOXWavetableKernels.h"

#include "engine/dsp/QUOXSimd.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
constexpr int kMask = QUOXWavetableKernels::kCycleLength - 1;
// 2^23: adding it to a float in [0, 2^23) leaves the integer part in the low mantissa bits.
constexpr float kMagic = 8388608.0f;

// Four interpolated reads of the cycle at four consecutive phases of one slot.
inline QUOXSimd readFour (const float* cycle, const float* phase) noexcept
{
    const QUOXSimd zero (0.0f), one (1.0f), magic (kMagic), scale ((float) QUOXWavetableKernels::kCycleLength);
    // max (p, 0) with p first turns a NaN into 0; min keeps the scaled phase at 2048 at most.
    const QUOXSimd p = QUOXSimd::min (QUOXSimd::max (QUOXSimd::loadUnaligned (phase), zero), one);
    const QUOXSimd g = p * scale;
    // floor without a conversion instruction: round to an integer through the magic number, and
    // step back where rounding went up.
    const QUOXSimd rounded = (g + magic) - magic;
    const QUOXSimd whole = rounded - (QUOXSimd::greaterThan (rounded, g) & one);
    const QUOXSimd fraction = g - whole;

    alignas (16) float bitsAsFloat[4];
    (whole + magic).store (bitsAsFloat);
    uint32_t bits[4];
    std::memcpy (bits, bitsAsFloat, sizeof (bits));

    const uint32_t i0 = bits[0] & kMask, i1 = bits[1] & kMask, i2 = bits[2] & kMask, i3 = bits[3] & kMask;
    const QUOXSimd a (cycle[i0], cycle[i1], cycle[i2], cycle[i3]);
    const QUOXSimd b (cycle[(i0 + 1) & kMask], cycle[(i1 + 1) & kMask], cycle[(i2 + 1) & kMask], cycle[(i3 + 1) & kMask]);
    return a + fraction * (b - a);
}

inline float readOne (const float* cycle, float phase) noexcept
{
    const float p = std::min (std::max (phase, 0.0f), 1.0f);
    const float g = p * (float) QUOXWavetableKernels::kCycleLength;
    const int whole = (int) g;
    const float fraction = g - (float) whole;
    const float a = cycle[whole & kMask];
    const float b = cycle[(whole + 1) & kMask];
    return a + fraction * (b - a);
}
} // namespace

void QUOXWavetableKernels::addInterpolated (const float* cycle, const float* phase, int n, float gain, float* out) noexcept
{
    const QUOXSimd g (gain);
    int i = 0;
    for (; i + 4 <= n; i += 4)
        (QUOXSimd::loadUnaligned (out + i) + g * readFour (cycle, phase + i)).storeUnaligned (out + i);
    for (; i < n; ++i)
        out[i] += gain * readOne (cycle, phase[i]);
}

void QUOXWavetableKernels::addInterpolatedToBoth (const float* cycle, const float* phase, int n, float gain,
                                                  float* left, float* right) noexcept
{
    const QUOXSimd g (gain);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const QUOXSimd y = g * readFour (cycle, phase + i);
        (QUOXSimd::loadUnaligned (left + i) + y).storeUnaligned (left + i);
        (QUOXSimd::loadUnaligned (right + i) + y).storeUnaligned (right + i);
    }
    for (; i < n; ++i)
    {
        const float y = gain * readOne (cycle, phase[i]);
        left[i] += y;
        right[i] += y;
    }
}

void QUOXWavetableKernels::clear (float* d, int n) noexcept
{
    if (n > 0)
        std::memset (d, 0, sizeof (float) * (size_t) n);
}

void QUOXWavetableKernels::copy (float* d, const float* s, int n) noexcept
{
    if (n > 0 && d != s)
        std::memmove (d, s, sizeof (float) * (size_t) n);
}

void QUOXWavetableKernels::add (float* d, const float* s, int n) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        (QUOXSimd::loadUnaligned (d + i) + QUOXSimd::loadUnaligned (s + i)).storeUnaligned (d + i);
    for (; i < n; ++i)
        d[i] += s[i];
}

void QUOXWavetableKernels::fill (float* d, float value, int n) noexcept
{
    std::fill (d, d + std::max (0, n), value);
}

void QUOXWavetableKernels::crossfade (float* d, const float* s, const float* g, int n) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const QUOXSimd dv = QUOXSimd::loadUnaligned (d + i);
        const QUOXSimd gv = QUOXSimd::loadUnaligned (g + i);
        (dv - gv * dv + gv * QUOXSimd::loadUnaligned (s + i)).storeUnaligned (d + i);
    }
    for (; i < n; ++i)
        d[i] = d[i] - g[i] * d[i] + g[i] * s[i];
}

void QUOXWavetableKernels::mix (float* d, float a, const float* s, float b, int n) noexcept
{
    const QUOXSimd av (a), bv (b);
    int i = 0;
    for (; i + 4 <= n; i += 4)
        (av * QUOXSimd::loadUnaligned (d + i) + bv * QUOXSimd::loadUnaligned (s + i)).storeUnaligned (d + i);
    for (; i < n; ++i)
        d[i] = a * d[i] + b * s[i];
}

void QUOXWavetableKernels::multiply (float* d, float value, int n) noexcept
{
    const QUOXSimd v (value);
    int i = 0;
    for (; i + 4 <= n; i += 4)
        (QUOXSimd::loadUnaligned (d + i) * v).storeUnaligned (d + i);
    for (; i < n; ++i)
        d[i] *= value;
}
