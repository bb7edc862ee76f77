#include "engine/modulation/ModMatrixWideKernels.h"

#include "engine/dsp/QUOXCpuFeatures.h"
#include "engine/modulation/ModMatrixPlacement.h"
#include "engine/modulation/ModMatrixSlotShape.h"

#include <cstddef>

#if defined(__GNUC__) && defined(__x86_64__)
 #include <immintrin.h>
 #define QUOX_MOD_MATRIX_AVX2 1
#endif

namespace
{
#if QUOX_MOD_MATRIX_AVX2
// Lambdas would not inherit the target, so every step is a function of its own.
#define QUOX_AVX2 __attribute__ ((target ("avx2")))

// x limited to -1 .. 1 as the four-lane forms limit it (NaN stays NaN).
QUOX_AVX2 inline __m256 limited (__m256 x) noexcept
{
    const __m256 minusOne = _mm256_set1_ps (-1.0f), one = _mm256_set1_ps (1.0f);
    const __m256 belowTop = _mm256_blendv_ps (x, one, _mm256_cmp_ps (one, x, _CMP_LT_OS));
    return _mm256_blendv_ps (belowTop, minusOne, _mm256_cmp_ps (x, minusOne, _CMP_LT_OS));
}

QUOX_AVX2 inline __m256d lowHalf (__m256 x) noexcept { return _mm256_cvtps_pd (_mm256_castps256_ps128 (x)); }
QUOX_AVX2 inline __m256d highHalf (__m256 x) noexcept { return _mm256_cvtps_pd (_mm256_extractf128_ps (x, 1)); }
QUOX_AVX2 inline __m256 rounded (__m256d low, __m256d high) noexcept
{
    return _mm256_set_m128 (_mm256_cvtpd_ps (high), _mm256_cvtpd_ps (low));
}

// K vectors limited to -1 .. 1 and widened exactly: lanes 0 to 3 of vector j in d[2 j], lanes 4
// to 7 in d[2 j + 1].
template <size_t K>
QUOX_AVX2 inline void limitedAndWidened (const __m256 (&x)[K], __m256d (&d)[2 * K]) noexcept
{
    for (size_t j = 0; j < K; ++j)
    {
        const __m256 l = limited (x[j]);
        d[2 * j] = lowHalf (l);
        d[2 * j + 1] = highHalf (l);
    }
}

struct FirstOrder
{
    __m256d half, whole, pull, margin, halfPull, twoMargins;
};

QUOX_AVX2 inline FirstOrder firstOrderOf (const ModMatrixSlotShape& shape) noexcept
{
    return { _mm256_set1_pd (0.5), _mm256_set1_pd (1.0), _mm256_set1_pd (shape.pull()),
             _mm256_set1_pd (ModMatrixSlotShape::kRoundingMargin), _mm256_set1_pd (shape.halfPull()),
             _mm256_set1_pd (2.0 * ModMatrixSlotShape::kRoundingMargin) };
}

// The ends of the margin around the first-order value (see ModMatrixSlotShape::nearlyStraightFour).
template <bool Bipolar>
QUOX_AVX2 inline void ends (const FirstOrder& f, __m256d v, __m256d& low, __m256d& high) noexcept
{
    if constexpr (Bipolar)
    {
        const __m256d b = _mm256_sub_pd (v, _mm256_mul_pd (f.halfPull, _mm256_sub_pd (f.whole, _mm256_mul_pd (v, v))));
        low = _mm256_sub_pd (b, f.twoMargins);
        high = _mm256_add_pd (b, f.twoMargins);
        return;
    }
    const __m256d u = _mm256_add_pd (_mm256_mul_pd (v, f.half), f.half);
    const __m256d a = _mm256_sub_pd (u, _mm256_mul_pd (f.pull, _mm256_mul_pd (u, _mm256_sub_pd (f.whole, u))));
    low = _mm256_sub_pd (a, f.margin);
    high = _mm256_add_pd (a, f.margin);
}

// K vectors' first-order values (the ends' lower one, rounded) and, lane by lane, whether the ends
// round apart (or are NaN); returns the lanes apart of all K together. The steps of one vector
// depend on each other, and K chains side by side keep the processor busy.
template <bool Bipolar, size_t K>
QUOX_AVX2 inline __m256 firstOrderValues (const FirstOrder& f, const __m256 (&x)[K], __m256 (&w)[K], __m256 (&apart)[K]) noexcept
{
    __m256d low[2 * K], high[2 * K];
    limitedAndWidened (x, low);
    for (size_t j = 0; j < 2 * K; ++j)
        ends<Bipolar> (f, low[j], low[j], high[j]);
    __m256 anyApart = _mm256_setzero_ps();
    for (size_t j = 0; j < K; ++j)
    {
        w[j] = rounded (low[2 * j], low[2 * j + 1]);
        apart[j] = _mm256_cmp_ps (w[j], rounded (high[2 * j], high[2 * j + 1]), _CMP_NEQ_UQ);
        anyApart = _mm256_or_ps (anyApart, apart[j]);
    }
    return anyApart;
}

// The K vectors again from their sources in memory (the group's output is stored after this, so
// they are in place even where the output overwrites them), the lanes whose ends round apart (and
// NaN) through the five steps. Rare, so out of line: the loop keeps its values in registers.
template <bool Bipolar, size_t K>
__attribute__ ((noinline)) QUOX_AVX2 void nearlyStraightWithLanesApart (const ModMatrixSlotShape& shape, const FirstOrder& f,
                                                                       const float* in, __m256 (&w)[K]) noexcept
{
    __m256 x[K], apart[K];
    for (size_t j = 0; j < K; ++j)
        x[j] = _mm256_loadu_ps (in + 8 * j);
    firstOrderValues<Bipolar, K> (f, x, w, apart);
    for (size_t j = 0; j < K; ++j)
    {
        const int lanesApart = _mm256_movemask_ps (apart[j]);
        if (lanesApart == 0)
            continue;
        alignas (32) float lanes[8];
        _mm256_store_ps (lanes, w[j]);
        for (int i = 0; i < 8; ++i)
            if ((lanesApart >> i) & 1)
                lanes[i] = shape (in[8 * j + (size_t) i]);
        w[j] = _mm256_load_ps (lanes);
    }
}

// K vectors by the first-order form; in holds their sources.
template <bool Bipolar, size_t K>
QUOX_AVX2 inline void nearlyStraight (const ModMatrixSlotShape& shape, const FirstOrder& f, const float* in, const __m256 (&x)[K],
                                      __m256 (&w)[K]) noexcept
{
    __m256 apart[K];
    if (_mm256_movemask_ps (firstOrderValues<Bipolar, K> (f, x, w, apart)) == 0)
        return;
    __m256 worked[K];
    nearlyStraightWithLanesApart<Bipolar, K> (shape, f, in, worked);
    for (size_t j = 0; j < K; ++j)
        w[j] = worked[j];
}

template <bool Curved, bool Bipolar>
struct Steps
{
    __m256d zero, half, whole, two, bendK;

    // Four limited values through unit(), the curve's five steps and the polarity.
    QUOX_AVX2 __m256d operator() (__m256d v) const noexcept
    {
        const __m256d halved = _mm256_add_pd (_mm256_mul_pd (v, half), half);
        __m256d u = _mm256_blendv_pd (halved, whole, _mm256_cmp_pd (whole, halved, _CMP_LT_OS));
        u = _mm256_blendv_pd (u, zero, _mm256_cmp_pd (halved, zero, _CMP_LT_OS));
        if constexpr (Curved)
            for (int r = 0; r < 5; ++r)
                u = _mm256_mul_pd (_mm256_add_pd (_mm256_mul_pd (_mm256_mul_pd (_mm256_sub_pd (whole, u), two), bendK), u), u);
        if constexpr (Bipolar)
            u = _mm256_sub_pd (_mm256_mul_pd (u, two), whole);
        return u;
    }
};

template <bool Curved, bool Bipolar>
QUOX_AVX2 inline Steps<Curved, Bipolar> stepsOf (const ModMatrixSlotShape& shape) noexcept
{
    return { _mm256_setzero_pd(), _mm256_set1_pd (0.5), _mm256_set1_pd (1.0), _mm256_set1_pd (2.0), _mm256_set1_pd (shape.k) };
}

// K vectors limited, widened, taken through perHalf four lanes at a time in double, and rounded back.
template <size_t K, typename PerHalf>
QUOX_AVX2 inline void throughDoubles (const PerHalf& perHalf, const __m256 (&x)[K], __m256 (&w)[K]) noexcept
{
    __m256d u[2 * K];
    limitedAndWidened (x, u);
    for (size_t j = 0; j < 2 * K; ++j)
        u[j] = perHalf (u[j]);
    for (size_t j = 0; j < K; ++j)
        w[j] = rounded (u[2 * j], u[2 * j + 1]);
}

// Negated: the first slot's amount is below 0, so that a centred placement takes -t where the
// four-lane form takes t x -1. Where it takes t x 1 that product is t itself (a NaN, quieted by
// it, is quieted by the add that follows all the same), so the step is left out.
template <bool Centred, bool Negated>
struct Placing
{
    __m256 raw;
    __m256d start, span, from, width, sign, whole, half;

    // Four limited values placed in the destination's range.
    QUOX_AVX2 __m256d operator() (__m256d t) const noexcept
    {
        if constexpr (Centred)
            t = _mm256_mul_pd (_mm256_add_pd (Negated ? _mm256_mul_pd (t, sign) : t, whole), half);
        return _mm256_add_pd (start, _mm256_mul_pd (span, _mm256_add_pd (from, _mm256_mul_pd (t, width))));
    }

    template <size_t K>
    QUOX_AVX2 void vectors (const float*, const __m256 (&c)[K], __m256 (&out)[K]) const noexcept
    {
        throughDoubles (*this, c, out);
        // Finite lanes are those where x - x is 0; the others keep the raw value.
        for (size_t j = 0; j < K; ++j)
            out[j] = _mm256_blendv_ps (raw, out[j], _mm256_cmp_ps (_mm256_sub_ps (out[j], out[j]), _mm256_setzero_ps(), _CMP_EQ_OQ));
    }
};

template <bool Centred, bool Negated>
QUOX_AVX2 inline Placing<Centred, Negated> placingOf (const ModMatrixPlacement& p) noexcept
{
    return { _mm256_set1_ps (p.raw), _mm256_set1_pd ((double) p.start), _mm256_set1_pd ((double) p.span), _mm256_set1_pd (p.from),
             _mm256_set1_pd (p.to - p.from), _mm256_set1_pd (p.d < 0.0f ? -1.0 : 1.0), _mm256_set1_pd (1.0), _mm256_set1_pd (0.5) };
}

// A shape's kernels, K vectors at a time (Placing is the placement's): the first-order form and
// the five steps, each for its polarity (and the steps with or without the curve), so that the
// loop over a run holds the one form's steps alone.
template <bool Bipolar>
struct NearlyStraightShaping
{
    const ModMatrixSlotShape& shape;
    FirstOrder f;

    template <size_t K>
    QUOX_AVX2 void vectors (const float* in, const __m256 (&x)[K], __m256 (&y)[K]) const noexcept
    {
        nearlyStraight<Bipolar, K> (shape, f, in, x, y);
    }
};

template <bool Curved, bool Bipolar>
struct FiveStepShaping
{
    Steps<Curved, Bipolar> c;

    template <size_t K>
    QUOX_AVX2 void vectors (const float*, const __m256 (&x)[K], __m256 (&y)[K]) const noexcept
    {
        throughDoubles (c, x, y);
    }
};

template <size_t K, typename Kernel>
QUOX_AVX2 inline void group (const Kernel& kernel, const float* in, float* out) noexcept
{
    __m256 x[K], y[K];
    for (size_t j = 0; j < K; ++j)
        x[j] = _mm256_loadu_ps (in + 8 * j);
    kernel.template vectors<K> (in, x, y);
    for (size_t j = 0; j < K; ++j)
        _mm256_storeu_ps (out + 8 * j, y[j]);
}

// The run four vectors at a time, then single vectors; returns how many values were done.
template <typename Kernel>
QUOX_AVX2 int run (const Kernel& kernel, const float* in, float* out, int n) noexcept
{
    constexpr size_t kGroup = 4;
    int s = 0;
    for (; s + 8 * (int) kGroup <= n; s += 8 * (int) kGroup)
        group<kGroup> (kernel, in + s, out + s);
    for (; s + 8 <= n; s += 8)
        group<1> (kernel, in + s, out + s);
    return s;
}

template <bool Curved, bool Bipolar>
QUOX_AVX2 int fiveStepRun (const ModMatrixSlotShape& shape, const float* h, float* w, int n) noexcept
{
    return run (FiveStepShaping<Curved, Bipolar> { stepsOf<Curved, Bipolar> (shape) }, h, w, n);
}

QUOX_AVX2 int shapeRun (const ModMatrixSlotShape& shape, const float* h, float* w, int n) noexcept
{
    const bool bipolar = shape.polarity == 1;
    if (shape.form() == ModMatrixSlotShape::Form::nearlyStraight)
        return bipolar ? run (NearlyStraightShaping<true> { shape, firstOrderOf (shape) }, h, w, n)
                       : run (NearlyStraightShaping<false> { shape, firstOrderOf (shape) }, h, w, n);
    if (shape.curved)
        return bipolar ? fiveStepRun<true, true> (shape, h, w, n) : fiveStepRun<true, false> (shape, h, w, n);
    return bipolar ? fiveStepRun<false, true> (shape, h, w, n) : fiveStepRun<false, false> (shape, h, w, n);
}

QUOX_AVX2 int placeRun (const ModMatrixPlacement& place, const float* c, float* out, int n) noexcept
{
    if (place.e != 1)
        return run (placingOf<false, false> (place), c, out, n);
    return place.d < 0.0f ? run (placingOf<true, true> (place), c, out, n) : run (placingOf<true, false> (place), c, out, n);
}
#endif
} // namespace

bool ModMatrixWideKernels::available() noexcept
{
#if QUOX_MOD_MATRIX_AVX2
    return quoxcpu::runsAvx2();
#else
    return false;
#endif
}

int ModMatrixWideKernels::shapeEight (const ModMatrixSlotShape& shape, const float* h, float* w, int n) noexcept
{
#if QUOX_MOD_MATRIX_AVX2
    if (available() && shape.form() != ModMatrixSlotShape::Form::constant)
        return shapeRun (shape, h, w, n);
#endif
    juce::ignoreUnused (shape, h, w, n);
    return 0;
}

int ModMatrixWideKernels::placeEight (const ModMatrixPlacement& place, const float* c, float* out, int n) noexcept
{
#if QUOX_MOD_MATRIX_AVX2
    if (available())
        return placeRun (place, c, out, n);
#endif
    juce::ignoreUnused (place, c, out, n);
    return 0;
}
