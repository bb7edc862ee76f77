/*
 * Replaces floats in place by their natural logarithm or exponential, eight lanes per step. Both
 * entry points pass through one dispatcher, which asks the processor check on each call before
 * entering code compiled for AVX2. The returned count is the hand-over: elements from that index
 * on are untouched and remain the caller's work.
 */
#include "engine/effects/DetectorWideMath.h"

#include "engine/dsp/QUOXCpuFeatures.h"

#include <initializer_list>

#if defined(__GNUC__) && defined(__x86_64__)
 #include <immintrin.h>
 #define QUOX_DETECTOR_AVX2 1
#endif

namespace
{
#if QUOX_DETECTOR_AVX2
// The polynomials and range reductions of QUOXSimd::exp and QUOXSimd::log, step for step.
__attribute__ ((target ("avx2"))) inline __m256 exp8 (__m256 x) noexcept
{
    // The bound is the first operand on purpose: these instructions return the second one when
    // either is NaN, so a NaN lane stays NaN.
    __m256 t = _mm256_min_ps (_mm256_set1_ps (88.7228f), _mm256_max_ps (_mm256_set1_ps (-87.3365f), x));
    __m256 fx = _mm256_add_ps (_mm256_mul_ps (t, _mm256_set1_ps (1.44269504088896341f)), _mm256_set1_ps (0.5f));
    // Conversion truncates towards zero, so negatives need one taken off to get the floor: x = -2
    // gives fx = -2.385, truncated to -2, corrected to -3, leaving t = 0.079.
    __m256 whole = _mm256_cvtepi32_ps (_mm256_cvttps_epi32 (fx));
    whole = _mm256_sub_ps (whole, _mm256_and_ps (_mm256_cmp_ps (whole, fx, _CMP_GT_OS), _mm256_set1_ps (1.0f)));
    t = _mm256_sub_ps (t, _mm256_mul_ps (whole, _mm256_set1_ps (0.693359375f)));
    t = _mm256_sub_ps (t, _mm256_mul_ps (whole, _mm256_set1_ps (-2.12194440e-4f)));
    const __m256 t2 = _mm256_mul_ps (t, t);
    __m256 y = _mm256_set1_ps (1.9875691500e-4f);
    for (float c : { 1.3981999507e-3f, 8.3334519073e-3f, 4.1665795894e-2f, 1.6666665459e-1f, 5.0000001201e-1f })
        y = _mm256_add_ps (_mm256_mul_ps (y, t), _mm256_set1_ps (c));
    y = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (y, t2), t), _mm256_set1_ps (1.0f));
    const __m256i n = _mm256_cvttps_epi32 (whole);
    // 2^n is applied as two factors because n reaches 128 at the upper clamp, too large for one
    // float exponent; 64 + 64 fits.
    const __m256i high = _mm256_srai_epi32 (_mm256_add_epi32 (n, _mm256_set1_epi32 (1)), 1);
    const __m256i low = _mm256_sub_epi32 (n, high);
    const __m256 scaleHigh = _mm256_castsi256_ps (_mm256_slli_epi32 (_mm256_add_epi32 (high, _mm256_set1_epi32 (127)), 23));
    const __m256 scaleLow = _mm256_castsi256_ps (_mm256_slli_epi32 (_mm256_add_epi32 (low, _mm256_set1_epi32 (127)), 23));
    return _mm256_mul_ps (_mm256_mul_ps (y, scaleHigh), scaleLow);
}

__attribute__ ((target ("avx2"))) inline __m256 log8 (__m256 x) noexcept
{
    const __m256i bits = _mm256_castps_si256 (x);
    // Bias 126 rather than 127 matches a mantissa placed in 0.5..1.
    __m256 e = _mm256_cvtepi32_ps (_mm256_sub_epi32 (_mm256_srli_epi32 (bits, 23), _mm256_set1_epi32 (126)));
    __m256 m = _mm256_or_ps (_mm256_and_ps (x, _mm256_castsi256_ps (_mm256_set1_epi32 (0x007fffff))), _mm256_set1_ps (0.5f));
    // Mantissas below sqrt(1/2) are doubled and e lowered, keeping m near zero for the polynomial:
    // 10 = 0.625 * 2^4 becomes e = 3, m = 0.25.
    const __m256 small = _mm256_cmp_ps (m, _mm256_set1_ps (0.707106781186547524f), _CMP_LT_OS);
    e = _mm256_sub_ps (e, _mm256_and_ps (small, _mm256_set1_ps (1.0f)));
    m = _mm256_sub_ps (_mm256_add_ps (m, _mm256_and_ps (small, m)), _mm256_set1_ps (1.0f));
    const __m256 z = _mm256_mul_ps (m, m);
    __m256 y = _mm256_set1_ps (7.0376836292e-2f);
    for (float c : { -1.1514610310e-1f, 1.1676998740e-1f, -1.2420140846e-1f, 1.4249322787e-1f, -1.6668057665e-1f,
                     2.0000714765e-1f, -2.4999993993e-1f, 3.3333331174e-1f })
        y = _mm256_add_ps (_mm256_mul_ps (y, m), _mm256_set1_ps (c));
    y = _mm256_mul_ps (_mm256_mul_ps (y, m), z);
    // ln 2 is split in two; the tiny part joins the small terms first, the large part comes last
    // to limit rounding loss.
    y = _mm256_add_ps (y, _mm256_mul_ps (e, _mm256_set1_ps (-2.12194440e-4f)));
    y = _mm256_sub_ps (y, _mm256_mul_ps (z, _mm256_set1_ps (0.5f)));
    __m256 r = _mm256_add_ps (m, y);
    return _mm256_add_ps (r, _mm256_mul_ps (e, _mm256_set1_ps (0.693359375f)));
}

// The function over whole groups of eight, in place; the count done.
template <__m256 (*Function) (__m256)>
__attribute__ ((target ("avx2"))) int inPlace (float* x, int n) noexcept
{
    int k = 0;
    // Only full groups are loaded: n = 21 returns 16, and n below 8 returns 0.
    for (; k + 8 <= n; k += 8)
        _mm256_storeu_ps (x + k, Function (_mm256_loadu_ps (x + k)));
    return k;
}
#endif

enum class Function
{
    kLog,
    kExp
};

int runInPlace (Function function, float* x, int n) noexcept
{
#if QUOX_DETECTOR_AVX2
    if (quoxcpu::runsAvx2())
        return function == Function::kLog ? inPlace<log8> (x, n) : inPlace<exp8> (x, n);
#endif
    (void) function;
    (void) x;
    (void) n;
    return 0;
}
} // namespace

bool DetectorWideMath::available() noexcept
{
    return quoxcpu::runsAvx2();
}

int DetectorWideMath::logInPlace (float* x, int n) noexcept
{
    return runInPlace (Function::kLog, x, n);
}

int DetectorWideMath::expInPlace (float* x, int n) noexcept
{
    return runInPlace (Function::kExp, x, n);
}
