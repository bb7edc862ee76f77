#pragma once

#include "engine/dsp/QUOXSimd.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// One lane of the filter kernels as a plain float, with the operations of QUOXSimd. The kernels
// are written once against the lane type, so the same source can be run on a single float as the
// per-voice reference that the four-lane version must match. Masks are floats whose bits are all
// set (true) or clear (false), as in the vector type.
class QUOXScalarLane
{
public:
    static constexpr int kLanes = 1;

    QUOXScalarLane() noexcept = default;
    explicit QUOXScalarLane (float value) noexcept : v (value) {}

    static QUOXScalarLane load (const float* p) noexcept { return QUOXScalarLane (*p); }
    void store (float* p) const noexcept { *p = v; }
    float lane (int) const noexcept { return v; }

    QUOXScalarLane operator+ (QUOXScalarLane o) const noexcept { return QUOXScalarLane (v + o.v); }
    QUOXScalarLane operator- (QUOXScalarLane o) const noexcept { return QUOXScalarLane (v - o.v); }
    QUOXScalarLane operator* (QUOXScalarLane o) const noexcept { return QUOXScalarLane (v * o.v); }
    QUOXScalarLane operator/ (QUOXScalarLane o) const noexcept { return QUOXScalarLane (v / o.v); }
    QUOXScalarLane operator-() const noexcept { return QUOXScalarLane (-v); }
    QUOXScalarLane& operator+= (QUOXScalarLane o) noexcept { v += o.v; return *this; }
    QUOXScalarLane& operator-= (QUOXScalarLane o) noexcept { v -= o.v; return *this; }
    QUOXScalarLane& operator*= (QUOXScalarLane o) noexcept { v *= o.v; return *this; }

    QUOXScalarLane operator& (QUOXScalarLane o) const noexcept { return fromBits (bits() & o.bits()); }
    QUOXScalarLane operator| (QUOXScalarLane o) const noexcept { return fromBits (bits() | o.bits()); }

    // The vector unit's min and max return the second operand when either is NaN; so do these.
    static QUOXScalarLane min (QUOXScalarLane a, QUOXScalarLane b) noexcept { return QUOXScalarLane (a.v < b.v ? a.v : b.v); }
    static QUOXScalarLane max (QUOXScalarLane a, QUOXScalarLane b) noexcept { return QUOXScalarLane (a.v > b.v ? a.v : b.v); }
    static QUOXScalarLane abs (QUOXScalarLane a) noexcept { return QUOXScalarLane (std::fabs (a.v)); }

    static QUOXScalarLane select (QUOXScalarLane mask, QUOXScalarLane ifTrue, QUOXScalarLane ifFalse) noexcept
    {
        return fromBits ((mask.bits() & ifTrue.bits()) | (~mask.bits() & ifFalse.bits()));
    }

    static QUOXScalarLane lessThan (QUOXScalarLane a, QUOXScalarLane b) noexcept { return mask (a.v < b.v); }
    static QUOXScalarLane lessOrEqual (QUOXScalarLane a, QUOXScalarLane b) noexcept { return mask (a.v <= b.v); }
    static QUOXScalarLane greaterThan (QUOXScalarLane a, QUOXScalarLane b) noexcept { return mask (a.v > b.v); }
    static QUOXScalarLane greaterOrEqual (QUOXScalarLane a, QUOXScalarLane b) noexcept { return mask (a.v >= b.v); }
    static QUOXScalarLane equal (QUOXScalarLane a, QUOXScalarLane b) noexcept { return mask (a.v == b.v); }

    // The processor's approximate reciprocal, as in a lane of the vector type, so the reference
    // reproduces the vector kernels exactly; how far it is from a true division is tested apart.
    QUOXScalarLane reciprocalApprox() const noexcept { return QUOXScalarLane (QUOXSimd::reciprocalApproxScalar (v)); }
    QUOXScalarLane reciprocal() const noexcept { return QUOXScalarLane (1.0f / v); }

    static QUOXScalarLane loadMask (const int32_t* p) noexcept { return fromBits ((uint32_t) *p); }

    QUOXScalarLane roundNearest() const noexcept { return QUOXScalarLane (std::nearbyint (v)); }
    void roundToInts (int32_t* out) const noexcept { *out = (int32_t) std::lrint (v); }

private:
    uint32_t bits() const noexcept
    {
        uint32_t b;
        std::memcpy (&b, &v, sizeof b);
        return b;
    }
    static QUOXScalarLane fromBits (uint32_t b) noexcept
    {
        QUOXScalarLane r;
        std::memcpy (&r.v, &b, sizeof b);
        return r;
    }
    static QUOXScalarLane mask (bool condition) noexcept { return fromBits (condition ? 0xffffffffu : 0u); }

    float v = 0.0f;
};
