#pragma once

#include "engine/parameters/QUOXConstants.h"

#include <emmintrin.h>

#include <cstdint>

// Four single-precision lanes as one value. Every 4-lane kernel of the engine (the half-band
// decimator, the FIR dot products, the voice filters) is written against this type, so the SSE2
// intrinsics live here and nowhere else, and a kernel reads as plain arithmetic that can be checked
// lane by lane against a scalar version of the same code.
//
// Comparisons return masks (all bits of a lane set for true), which feed select().
class QUOXSimdPair;

class QUOXSimd
{
public:
    static constexpr int kLanes = 4;

    QUOXSimd() noexcept : v (_mm_setzero_ps()) {}
    explicit QUOXSimd (float all) noexcept : v (_mm_set1_ps (all)) {}
    QUOXSimd (float lane0, float lane1, float lane2, float lane3) noexcept
        : v (_mm_setr_ps (lane0, lane1, lane2, lane3)) {}
    QUOXSimd (const QUOXVectorConstant& constant) noexcept : v (_mm_load_ps (constant.lanes)) {}
    explicit QUOXSimd (__m128 raw) noexcept : v (raw) {}

    // p must be 16-byte aligned.
    static QUOXSimd load (const float* p) noexcept { return QUOXSimd (_mm_load_ps (p)); }
    static QUOXSimd loadUnaligned (const float* p) noexcept { return QUOXSimd (_mm_loadu_ps (p)); }
    void store (float* p) const noexcept { _mm_store_ps (p, v); }
    void storeUnaligned (float* p) const noexcept { _mm_storeu_ps (p, v); }

    // {p[0], 0, 0, 0} and {p[0], p[1], 0, 0}: one sample, or a stereo pair (left, right) kept as
    // interleaved floats, read straight into the low lanes. p needs no alignment.
    static QUOXSimd loadLane (const float* p) noexcept { return QUOXSimd (_mm_load_ss (p)); }
    static QUOXSimd loadPair (const float* p) noexcept
    {
        // An unaligned 64-bit integer load: a double load would claim an alignment p lacks.
        return QUOXSimd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i_u*> (p))));
    }

    // Lane index (0..3) alone written to *p, without the store-and-reload of lane().
    template <int index>
    void storeLane (float* p) const noexcept
    {
        static_assert (index >= 0 && index < kLanes);
        if constexpr (index == 0)
            _mm_store_ss (p, v);
        else
            _mm_store_ss (p, _mm_shuffle_ps (v, v, index));
    }

    // Two samples of two channels in one vector: {left[0], right[0], left[1], right[1]}, the layout
    // of stereo pairs; and the reverse, lanes 0 and 2 to left[0..1], lanes 1 and 3 to right[0..1].
    // Neither pointer needs alignment.
    static QUOXSimd loadChannelPairs (const float* left, const float* right) noexcept
    {
        return interleaveLow (loadPair (left), loadPair (right));
    }
    void storeChannelPairs (float* left, float* right) const noexcept
    {
        const __m128 byChannel = _mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 1, 2, 0));
        _mm_storel_pi (reinterpret_cast<__m64*> (left), byChannel);
        _mm_storeh_pi (reinterpret_cast<__m64*> (right), byChannel);
    }

    // {a0, b0, a1, b1} and {a2, b2, a3, b3}: the lanes of two vectors taken in turns.
    static QUOXSimd interleaveLow (QUOXSimd a, QUOXSimd b) noexcept { return QUOXSimd (_mm_unpacklo_ps (a.v, b.v)); }
    static QUOXSimd interleaveHigh (QUOXSimd a, QUOXSimd b) noexcept { return QUOXSimd (_mm_unpackhi_ps (a.v, b.v)); }

    // Four left and four right samples as eight stereo pairs (left, right, left, right...) at p,
    // and back. p must be 16-byte aligned.
    static void interleave (QUOXSimd left, QUOXSimd right, float* p) noexcept
    {
        interleaveLow (left, right).store (p);
        interleaveHigh (left, right).store (p + 4);
    }
    static void deinterleave (const float* p, QUOXSimd& left, QUOXSimd& right) noexcept
    {
        const QUOXSimd a = load (p), b = load (p + 4);
        left = evenLanes (a, b);
        right = oddLanes (a, b);
    }

    // {a0, a2, b0, b2} and {a1, a3, b1, b3}: the even and the odd lanes of eight values, the
    // inverse of interleaveLow and interleaveHigh.
    static QUOXSimd evenLanes (QUOXSimd a, QUOXSimd b) noexcept { return QUOXSimd (_mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (2, 0, 2, 0))); }
    static QUOXSimd oddLanes (QUOXSimd a, QUOXSimd b) noexcept { return QUOXSimd (_mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (3, 1, 3, 1))); }

    // Four floats from two pairs of doubles, each lane rounded to single precision as (float) x
    // rounds: low gives lanes 0 and 1, high lanes 2 and 3.
    static QUOXSimd fromPairs (QUOXSimdPair low, QUOXSimdPair high) noexcept;

    // One lane in place, for code that fills or reads records lane by lane: a scalar access to the
    // vector's memory, without the store-and-reload of lane() or of a rebuilt vector.
    float& laneRef (int index) noexcept { return reinterpret_cast<float*> (&v)[index & 3]; }

    float lane (int index) const noexcept
    {
        alignas (16) float lanes[4];
        store (lanes);
        return lanes[index & 3];
    }

    QUOXSimd operator+ (QUOXSimd other) const noexcept { return QUOXSimd (_mm_add_ps (v, other.v)); }
    QUOXSimd operator- (QUOXSimd other) const noexcept { return QUOXSimd (_mm_sub_ps (v, other.v)); }
    QUOXSimd operator* (QUOXSimd other) const noexcept { return QUOXSimd (_mm_mul_ps (v, other.v)); }
    QUOXSimd operator/ (QUOXSimd other) const noexcept { return QUOXSimd (_mm_div_ps (v, other.v)); }
    QUOXSimd operator-() const noexcept { return QUOXSimd (_mm_xor_ps (v, _mm_set1_ps (-0.0f))); }
    QUOXSimd& operator+= (QUOXSimd other) noexcept { v = _mm_add_ps (v, other.v); return *this; }
    QUOXSimd& operator-= (QUOXSimd other) noexcept { v = _mm_sub_ps (v, other.v); return *this; }
    QUOXSimd& operator*= (QUOXSimd other) noexcept { v = _mm_mul_ps (v, other.v); return *this; }
    QUOXSimd& operator/= (QUOXSimd other) noexcept { v = _mm_div_ps (v, other.v); return *this; }

    // Bitwise operations, meant for masks.
    QUOXSimd operator& (QUOXSimd other) const noexcept { return QUOXSimd (_mm_and_ps (v, other.v)); }
    QUOXSimd operator| (QUOXSimd other) const noexcept { return QUOXSimd (_mm_or_ps (v, other.v)); }

    static QUOXSimd min (QUOXSimd a, QUOXSimd b) noexcept { return QUOXSimd (_mm_min_ps (a.v, b.v)); }
    static QUOXSimd max (QUOXSimd a, QUOXSimd b) noexcept { return QUOXSimd (_mm_max_ps (a.v, b.v)); }
    static QUOXSimd abs (QUOXSimd a) noexcept { return QUOXSimd (_mm_andnot_ps (_mm_set1_ps (-0.0f), a.v)); }

    // Lane by lane: mask ? ifTrue : ifFalse.
    static QUOXSimd select (QUOXSimd mask, QUOXSimd ifTrue, QUOXSimd ifFalse) noexcept
    {
        return QUOXSimd (_mm_or_ps (_mm_and_ps (mask.v, ifTrue.v), _mm_andnot_ps (mask.v, ifFalse.v)));
    }

    static QUOXSimd lessThan (QUOXSimd a, QUOXSimd b) noexcept { return QUOXSimd (_mm_cmplt_ps (a.v, b.v)); }
    static QUOXSimd lessOrEqual (QUOXSimd a, QUOXSimd b) noexcept { return QUOXSimd (_mm_cmple_ps (a.v, b.v)); }
    static QUOXSimd greaterThan (QUOXSimd a, QUOXSimd b) noexcept { return QUOXSimd (_mm_cmpgt_ps (a.v, b.v)); }
    static QUOXSimd greaterOrEqual (QUOXSimd a, QUOXSimd b) noexcept { return QUOXSimd (_mm_cmpge_ps (a.v, b.v)); }
    static QUOXSimd equal (QUOXSimd a, QUOXSimd b) noexcept { return QUOXSimd (_mm_cmpeq_ps (a.v, b.v)); }
    // True where a != b, and so wherever either lane is NaN.
    static QUOXSimd notEqual (QUOXSimd a, QUOXSimd b) noexcept { return QUOXSimd (_mm_cmpneq_ps (a.v, b.v)); }

    // About 12 bits of precision: enough for gain normalisation inside saturating kernels; use
    // reciprocal() where a division result is fed back.
    QUOXSimd reciprocalApprox() const noexcept { return QUOXSimd (_mm_rcp_ps (v)); }

    // The same approximation for one float, bit for bit what a lane of reciprocalApprox() gives,
    // so that one-lane reference code reproduces the vector kernels exactly.
    static float reciprocalApproxScalar (float x) noexcept { return _mm_cvtss_f32 (_mm_rcp_ss (_mm_set_ss (x))); }

    // The approximation refined by one Newton step, about 23 bits.
    QUOXSimd reciprocal() const noexcept
    {
        const __m128 r = _mm_rcp_ps (v);
        return QUOXSimd (_mm_sub_ps (_mm_add_ps (r, r), _mm_mul_ps (v, _mm_mul_ps (r, r))));
    }

    // {lane1, lane0, lane3, lane2}: moves the partner of each interleaved pair next to it.
    QUOXSimd swapPairs() const noexcept { return QUOXSimd (_mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 3, 0, 1))); }

    // {lane2, lane3, lane0, lane1}: two interleaved pairs swapped as wholes.
    QUOXSimd swapHalves() const noexcept { return QUOXSimd (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 0, 3, 2))); }

    // The correctly rounded square root of each lane (NaN for negative lanes).
    QUOXSimd sqrt() const noexcept { return QUOXSimd (_mm_sqrt_ps (v)); }

    // {lane3, lane2, lane1, lane0}: four samples in the opposite order.
    QUOXSimd reversed() const noexcept { return QUOXSimd (_mm_shuffle_ps (v, v, _MM_SHUFFLE (0, 1, 2, 3))); }

    float sum() const noexcept
    {
        const __m128 pairs = _mm_add_ps (v, _mm_movehl_ps (v, v));
        return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_shuffle_ps (pairs, pairs, 1)));
    }

    // {a.sum(), b.sum(), c.sum(), d.sum()} in one transpose: four dot products that ran in
    // parallel accumulators come out as one vector. Each lane adds (lane0 + lane2) + (lane1 + lane3).
    static QUOXSimd sumsOf (QUOXSimd a, QUOXSimd b, QUOXSimd c, QUOXSimd d) noexcept
    {
        const __m128 ab = _mm_add_ps (_mm_unpacklo_ps (a.v, b.v), _mm_unpackhi_ps (a.v, b.v));
        const __m128 cd = _mm_add_ps (_mm_unpacklo_ps (c.v, d.v), _mm_unpackhi_ps (c.v, d.v));
        return QUOXSimd (_mm_add_ps (_mm_movelh_ps (ab, cd), _mm_movehl_ps (cd, ab)));
    }

    // True when no lane is NaN or infinite (x - x is 0 only for finite x).
    bool allFinite() const noexcept
    {
        return _mm_movemask_ps (_mm_cmpeq_ps (_mm_sub_ps (v, v), _mm_setzero_ps())) == 0xF;
    }

    // The sign bit of each lane as one bit of the result (bit i for lane i): for a mask, which
    // lanes are true. A lane of -0.0 or of a NaN with its sign set counts as set.
    int laneMask() const noexcept { return _mm_movemask_ps (v); }

    // True when any lane, or when every lane, of a mask is set.
    bool anyLane() const noexcept { return laneMask() != 0; }
    bool allLanes() const noexcept { return laneMask() == 0xF; }

    // Four 32-bit masks (all bits set or clear) reinterpreted as a vector, for select() and &.
    // p must be 16-byte aligned.
    static QUOXSimd loadMask (const int32_t* p) noexcept
    {
        return QUOXSimd (_mm_castsi128_ps (_mm_load_si128 (reinterpret_cast<const __m128i*> (p))));
    }

    // Each lane rounded toward zero, as (float) (int32_t) x rounds it: exact wherever |x| < 2^31
    // (from 2^23 on every float is whole already and comes back unchanged). A zero result is +0,
    // even for -0.5. Lanes of 2^31 and beyond, and NaN, give -2^31: callers that may meet them
    // select the lane itself there.
    QUOXSimd truncated() const noexcept { return QUOXSimd (_mm_cvtepi32_ps (_mm_cvttps_epi32 (v))); }

    // Each lane rounded toward zero as an int, as (int32_t) x gives it for |x| < 2^31; out must be
    // 16-byte aligned.
    void truncateToInts (int32_t* out) const noexcept
    {
        _mm_store_si128 (reinterpret_cast<__m128i*> (out), _mm_cvttps_epi32 (v));
    }

    // Rounds each lane to the nearest integer (ties to even), as floats and as ints.
    QUOXSimd roundNearest() const noexcept { return QUOXSimd (_mm_cvtepi32_ps (_mm_cvtps_epi32 (v))); }
    void roundToInts (int32_t* out) const noexcept
    {
        alignas (16) int32_t lanes[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (lanes), _mm_cvtps_epi32 (v));
        for (int i = 0; i < 4; ++i)
            out[i] = lanes[i];
    }

    // Transposes the 4 x 4 matrix whose rows are a, b, c and d: afterwards a holds the first lanes
    // of the four, b the second lanes, and so on. Turns four samples of four voices into four
    // samples per voice.
    static void transpose4 (QUOXSimd& a, QUOXSimd& b, QUOXSimd& c, QUOXSimd& d) noexcept
    {
        const __m128 t0 = _mm_unpacklo_ps (a.v, b.v), t1 = _mm_unpacklo_ps (c.v, d.v);
        const __m128 t2 = _mm_unpackhi_ps (a.v, b.v), t3 = _mm_unpackhi_ps (c.v, d.v);
        a.v = _mm_movelh_ps (t0, t1);
        b.v = _mm_movehl_ps (t1, t0);
        c.v = _mm_movelh_ps (t2, t3);
        d.v = _mm_movehl_ps (t3, t2);
    }

    // e^x lane by lane, within 1 unit in the last place of the library's expf over the whole
    // float range: the exponent split off as a power of two, the rest by a degree-6 polynomial.
    // Beyond 88.7 a lane gives about 2^128 (no infinity), below -87.3 about 2^-126; NaN stays NaN.
    static QUOXSimd exp (QUOXSimd x) noexcept
    {
        // The bounds come first: min and max give their second operand for a NaN, which keeps it.
        const __m128 t = _mm_min_ps (_mm_set1_ps (88.7228f), _mm_max_ps (_mm_set1_ps (-87.3365f), x.v));
        const __m128 fx = expRoundingPoint (t);
        // n = floor (fx): the truncation, one less where it rounded a negative fx up.
        __m128 whole = _mm_cvtepi32_ps (_mm_cvttps_epi32 (fx));
        whole = _mm_sub_ps (whole, _mm_and_ps (_mm_cmpgt_ps (whole, fx), _mm_set1_ps (1.0f)));
        const __m128 y = expOfRemainder (t, whole);
        // n lies in -126..128 after the bounds, and 2^128 is made as 2^127 x 2.
        const __m128i n = _mm_cvttps_epi32 (whole);
        const __m128i high = _mm_srai_epi32 (_mm_add_epi32 (n, _mm_set1_epi32 (1)), 1);
        return QUOXSimd (_mm_mul_ps (_mm_mul_ps (y, powerOfTwo (high)), powerOfTwo (_mm_sub_epi32 (n, high))));
    }

    // e^x for 0 <= x <= 88, bit for bit what exp gives there, in fewer steps: such a lane needs
    // neither the bounds, nor the floor's correction (the rounding point is positive, so the
    // truncation is the floor), nor the power of two in two halves (n is at most 127). Lanes
    // outside that range, and NaN, give meaningless values.
    static QUOXSimd expOfNonNegative (QUOXSimd x) noexcept
    {
        const __m128i n = _mm_cvttps_epi32 (expRoundingPoint (x.v));
        return QUOXSimd (_mm_mul_ps (expOfRemainder (x.v, _mm_cvtepi32_ps (n)), powerOfTwo (n)));
    }

    // ln x lane by lane for positive finite x, within a few units in the last place of the
    // library's logf: x split into 2^e m with m in [sqrt(1/2), sqrt(2)), ln m by a degree-9
    // polynomial in m - 1, e ln 2 added in two parts. Zero, negative, infinite and NaN lanes give
    // meaningless values; the caller selects what those lanes stand for.
    static QUOXSimd log (QUOXSimd x) noexcept
    {
        const __m128i bits = _mm_castps_si128 (x.v);
        __m128 e = _mm_cvtepi32_ps (_mm_sub_epi32 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (126)));
        // The mantissa as a number in [0.5, 1).
        __m128 m = _mm_or_ps (_mm_and_ps (x.v, _mm_castsi128_ps (_mm_set1_epi32 (0x007fffff))), _mm_set1_ps (0.5f));
        // Below sqrt(1/2) the mantissa is doubled and the exponent lowered, so that m - 1 stays small.
        const __m128 small = _mm_cmplt_ps (m, _mm_set1_ps (0.707106781186547524f));
        e = _mm_sub_ps (e, _mm_and_ps (small, _mm_set1_ps (1.0f)));
        m = _mm_sub_ps (_mm_add_ps (m, _mm_and_ps (small, m)), _mm_set1_ps (1.0f));
        const __m128 z = _mm_mul_ps (m, m);
        __m128 y = _mm_set1_ps (7.0376836292e-2f);
        y = _mm_add_ps (_mm_mul_ps (y, m), _mm_set1_ps (-1.1514610310e-1f));
        y = _mm_add_ps (_mm_mul_ps (y, m), _mm_set1_ps (1.1676998740e-1f));
        y = _mm_add_ps (_mm_mul_ps (y, m), _mm_set1_ps (-1.2420140846e-1f));
        y = _mm_add_ps (_mm_mul_ps (y, m), _mm_set1_ps (1.4249322787e-1f));
        y = _mm_add_ps (_mm_mul_ps (y, m), _mm_set1_ps (-1.6668057665e-1f));
        y = _mm_add_ps (_mm_mul_ps (y, m), _mm_set1_ps (2.0000714765e-1f));
        y = _mm_add_ps (_mm_mul_ps (y, m), _mm_set1_ps (-2.4999993993e-1f));
        y = _mm_add_ps (_mm_mul_ps (y, m), _mm_set1_ps (3.3333331174e-1f));
        y = _mm_mul_ps (_mm_mul_ps (y, m), z);
        y = _mm_add_ps (y, _mm_mul_ps (e, _mm_set1_ps (-2.12194440e-4f)));
        y = _mm_sub_ps (y, _mm_mul_ps (z, _mm_set1_ps (0.5f)));
        __m128 r = _mm_add_ps (m, y);
        r = _mm_add_ps (r, _mm_mul_ps (e, _mm_set1_ps (0.693359375f)));
        return QUOXSimd (r);
    }

    __m128 raw() const noexcept { return v; }

private:
    // The steps exp and expOfNonNegative share, written once so that the two agree bit for bit.
    // t log2 e + 1/2, whose floor is the power of two n split off t.
    static __m128 expRoundingPoint (__m128 t) noexcept
    {
        return _mm_add_ps (_mm_mul_ps (t, _mm_set1_ps (1.44269504088896341f)), _mm_set1_ps (0.5f));
    }

    // e^(t - n ln 2) for the floor n held as a float in whole: the rest taken off with ln 2 in two
    // parts for precision, then the degree-6 polynomial.
    static __m128 expOfRemainder (__m128 t, __m128 whole) noexcept
    {
        t = _mm_sub_ps (t, _mm_mul_ps (whole, _mm_set1_ps (0.693359375f)));
        t = _mm_sub_ps (t, _mm_mul_ps (whole, _mm_set1_ps (-2.12194440e-4f)));
        const __m128 t2 = _mm_mul_ps (t, t);
        __m128 y = _mm_set1_ps (1.9875691500e-4f);
        y = _mm_add_ps (_mm_mul_ps (y, t), _mm_set1_ps (1.3981999507e-3f));
        y = _mm_add_ps (_mm_mul_ps (y, t), _mm_set1_ps (8.3334519073e-3f));
        y = _mm_add_ps (_mm_mul_ps (y, t), _mm_set1_ps (4.1665795894e-2f));
        y = _mm_add_ps (_mm_mul_ps (y, t), _mm_set1_ps (1.6666665459e-1f));
        y = _mm_add_ps (_mm_mul_ps (y, t), _mm_set1_ps (5.0000001201e-1f));
        return _mm_add_ps (_mm_add_ps (_mm_mul_ps (y, t2), t), _mm_set1_ps (1.0f));
    }

    // 2^n lane by lane, built in the exponent bits, for n in -126..127.
    static __m128 powerOfTwo (__m128i n) noexcept
    {
        return _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (n, _mm_set1_epi32 (127)), 23));
    }

    __m128 v;
};

// Two double-precision lanes as one value: the left and right channel of a stereo pair run through
// double-precision sections side by side. The same plain-arithmetic style as QUOXSimd; each lane
// gives bit for bit what the scalar double expression gives.
class QUOXSimdPair
{
public:
    QUOXSimdPair() noexcept : v (_mm_setzero_pd()) {}
    explicit QUOXSimdPair (double both) noexcept : v (_mm_set1_pd (both)) {}
    QUOXSimdPair (double lane0, double lane1) noexcept : v (_mm_setr_pd (lane0, lane1)) {}
    explicit QUOXSimdPair (__m128d raw) noexcept : v (raw) {}

    static QUOXSimdPair fromFloats (float lane0, float lane1) noexcept
    {
        return QUOXSimdPair (_mm_cvtps_pd (_mm_setr_ps (lane0, lane1, 0.0f, 0.0f)));
    }
    // Lanes 0 and 1, or lanes 2 and 3, of four floats, widened exactly.
    static QUOXSimdPair fromLowLanes (QUOXSimd x) noexcept { return QUOXSimdPair (_mm_cvtps_pd (x.raw())); }
    static QUOXSimdPair fromHighLanes (QUOXSimd x) noexcept
    {
        return QUOXSimdPair (_mm_cvtps_pd (_mm_movehl_ps (x.raw(), x.raw())));
    }

    // A stereo pair kept as two interleaved floats at p (p[0] left, p[1] right; no alignment
    // needed), widened as fromFloats widens; and the pair rounded to single precision as
    // floatLane0 and floatLane1 round it, stored the same way.
    static QUOXSimdPair loadFloats (const float* p) noexcept { return fromLowLanes (QUOXSimd::loadPair (p)); }
    void storeFloats (float* p) const noexcept { _mm_storel_pi (reinterpret_cast<__m64*> (p), _mm_cvtpd_ps (v)); }
    // Each lane rounded to single precision and widened again: (double) (float) x lane by lane.
    QUOXSimdPair roundedToFloat() const noexcept { return QUOXSimdPair (_mm_cvtps_pd (_mm_cvtpd_ps (v))); }
    float floatLane0() const noexcept { return (float) lane0(); }
    float floatLane1() const noexcept { return (float) lane1(); }

    double lane0() const noexcept { return _mm_cvtsd_f64 (v); }
    double lane1() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    QUOXSimdPair operator+ (QUOXSimdPair other) const noexcept { return QUOXSimdPair (_mm_add_pd (v, other.v)); }
    QUOXSimdPair operator- (QUOXSimdPair other) const noexcept { return QUOXSimdPair (_mm_sub_pd (v, other.v)); }
    QUOXSimdPair operator* (QUOXSimdPair other) const noexcept { return QUOXSimdPair (_mm_mul_pd (v, other.v)); }
    QUOXSimdPair operator& (QUOXSimdPair other) const noexcept { return QUOXSimdPair (_mm_and_pd (v, other.v)); }
    QUOXSimdPair operator^ (QUOXSimdPair other) const noexcept { return QUOXSimdPair (_mm_xor_pd (v, other.v)); }

    // The lowest bit of each lane's 64 moved to the sign's place, all others clear: for a whole
    // number n held as 1.5 x 2^52 + n, a mask that flips a sign (by ^) where n is odd.
    QUOXSimdPair lowBitAsSign() const noexcept
    {
        return QUOXSimdPair (_mm_castsi128_pd (_mm_slli_epi64 (_mm_castpd_si128 (v), 63)));
    }

    static QUOXSimdPair min (QUOXSimdPair a, QUOXSimdPair b) noexcept { return QUOXSimdPair (_mm_min_pd (a.v, b.v)); }
    static QUOXSimdPair max (QUOXSimdPair a, QUOXSimdPair b) noexcept { return QUOXSimdPair (_mm_max_pd (a.v, b.v)); }
    static QUOXSimdPair abs (QUOXSimdPair a) noexcept { return QUOXSimdPair (_mm_andnot_pd (_mm_set1_pd (-0.0), a.v)); }

    // Lane by lane: mask ? ifTrue : ifFalse.
    static QUOXSimdPair select (QUOXSimdPair mask, QUOXSimdPair ifTrue, QUOXSimdPair ifFalse) noexcept
    {
        return QUOXSimdPair (_mm_or_pd (_mm_and_pd (mask.v, ifTrue.v), _mm_andnot_pd (mask.v, ifFalse.v)));
    }
    static QUOXSimdPair lessThan (QUOXSimdPair a, QUOXSimdPair b) noexcept { return QUOXSimdPair (_mm_cmplt_pd (a.v, b.v)); }
    static QUOXSimdPair lessOrEqual (QUOXSimdPair a, QUOXSimdPair b) noexcept { return QUOXSimdPair (_mm_cmple_pd (a.v, b.v)); }
    static QUOXSimdPair greaterOrEqual (QUOXSimdPair a, QUOXSimdPair b) noexcept { return QUOXSimdPair (_mm_cmpge_pd (a.v, b.v)); }

    // True when both lanes of a mask are set.
    bool allLanes() const noexcept { return _mm_movemask_pd (v) == 0x3; }

    // True when both lanes are finite (x - x is 0 only for finite x).
    bool allFinite() const noexcept
    {
        return _mm_movemask_pd (_mm_cmpeq_pd (_mm_sub_pd (v, v), _mm_setzero_pd())) == 0x3;
    }

    __m128d raw() const noexcept { return v; }

private:
    __m128d v;
};

inline QUOXSimd QUOXSimd::fromPairs (QUOXSimdPair low, QUOXSimdPair high) noexcept
{
    return QUOXSimd (_mm_movelh_ps (_mm_cvtpd_ps (low.raw()), _mm_cvtpd_ps (high.raw())));
}
