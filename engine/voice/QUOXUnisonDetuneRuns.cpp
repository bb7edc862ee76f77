#include "engine/voice/QUOXUnisonDetuneRuns.h"

#include "engine/dsp/QUOXCpuFeatures.h"
#include "engine/dsp/QUOXSimd.h"
#include "engine/voice/QUOXUnisonSpread.h"

#include <algorithm>

#if defined(__GNUC__) && defined(__x86_64__)
 #include <immintrin.h>
 #define QUOX_DETUNE_WIDE 1
#endif

namespace
{
using Run = QUOXPitchIncrementKernels::Run;

constexpr int kMaxSlots = 24;
constexpr int kGroup = 4;

// The constants of QUOXUnisonSpread::factor: the semitones of a spread step, and the float whose
// upper 32 bits the fraction of a semitone sets.
constexpr double kSemitonesPerStep = 0.6945, kFractionScale = 123152.0, kFractionBase = 1072632447.0;

// One update as the voice works it out alone: the reference every group below matches.
void oneUpdate (const float* table, int n, float detune, const Run& run, float* out, int stride) noexcept
{
    QUOXUnisonSpread::eachFactor (table, n, detune, [&] (int k, float factor) {
        out[k * stride] = QUOXPitchIncrementKernels::incrementOfBase (run, factor);
    });
}

// incrementOfBase for four factors: the product in its order, + 0 (a -0 becomes +0), + offset,
// times the rate's reciprocal, 0 where that is not finite. The base's x (1 + 0) of the one-update
// form is left out: a multiplication by 1 changes no bits, and a NaN it would keep ends as 0.
QUOXSimd incrementsOfFactors (QUOXSimd factor, const Run& r) noexcept
{
    const QUOXSimd zero (0.0f);
    const QUOXSimd hz = factor * QUOXSimd (r.ratio) * QUOXSimd (r.detune) * QUOXSimd (r.bend) * QUOXSimd (r.globalBend) + zero
                        + QUOXSimd (r.offset);
    const QUOXSimd inc = hz * QUOXSimd (r.inverseRate);
    return QUOXSimd::select (QUOXSimd::equal (inc - inc, zero), inc, zero);
}

// The factor of two spread steps c (QUOXUnisonSpread::factor lane by lane) where both lie in the
// semitone table; false where one does not (it takes the one-update form then).
bool factorsOfPair (QUOXSimdPair c, QUOXSimdPair& raw) noexcept
{
    const QUOXSimdPair s = c * QUOXSimdPair (kSemitonesPerStep);
    if (! (QUOXSimdPair::greaterOrEqual (s, QUOXSimdPair (0.0))
           & QUOXSimdPair::lessThan (s, QUOXSimdPair ((double) QUOXUnisonSpread::kPowerCount)))
              .allLanes())
        return false;
    // Whole semitones from 0 to 127 and a fraction's float of at most 1072755599: both convert
    // through 32 bits as the one-update form's int and int64 conversions do.
    const __m128i whole = _mm_cvttpd_epi32 (s.raw());
    const double* powers = QUOXUnisonSpread::powerTable();
    const QUOXSimdPair power (powers[_mm_cvtsi128_si32 (whole)], powers[_mm_cvtsi128_si32 (_mm_srli_si128 (whole, 4))]);
    const QUOXSimdPair t = (s - QUOXSimdPair (_mm_cvtepi32_pd (whole))) * QUOXSimdPair (kFractionScale) + QUOXSimdPair (kFractionBase);
    const QUOXSimdPair fraction (_mm_castsi128_pd (_mm_unpacklo_epi32 (_mm_setzero_si128(), _mm_cvttpd_epi32 (t.raw()))));
    raw = power * fraction;
    return true;
}

// Four updates as two pairs of double lanes; false (nothing written) where a factor leaves the table.
bool groupOfPairs (const double* steps, int n, QUOXSimd d, const Run& r, float* out, int stride) noexcept
{
    const QUOXSimdPair dLow = QUOXSimdPair::fromLowLanes (d), dHigh = QUOXSimdPair::fromHighLanes (d);
    QUOXSimdPair rawLow[kMaxSlots], rawHigh[kMaxSlots];
    QUOXSimdPair sumLow (0.0), sumHigh (0.0);
    for (int i = 0; i < n; ++i)
    {
        const QUOXSimdPair step (steps[i]);
        if (! factorsOfPair (step * dLow, rawLow[i]) || ! factorsOfPair (step * dHigh, rawHigh[i]))
            return false;
        sumLow = sumLow + rawLow[i];
        sumHigh = sumHigh + rawHigh[i];
    }
    const __m128d one = _mm_set1_pd (1.0), count = _mm_set1_pd ((double) n);
    const QUOXSimdPair shiftLow (_mm_sub_pd (one, _mm_div_pd (sumLow.raw(), count)));
    const QUOXSimdPair shiftHigh (_mm_sub_pd (one, _mm_div_pd (sumHigh.raw(), count)));
    for (int i = 0; i < n; ++i)
        incrementsOfFactors (QUOXSimd::fromPairs (rawLow[i] + shiftLow, rawHigh[i] + shiftHigh), r).storeUnaligned (out + i * stride);
    return true;
}

#if QUOX_DETUNE_WIDE
 #define QUOX_AVX2 __attribute__ ((target ("avx2")))

// groupOfPairs in four double lanes.
QUOX_AVX2 bool groupOfFour (const double* steps, int n, QUOXSimd detunes, const Run& r, float* out, int stride) noexcept
{
    const __m256d d = _mm256_cvtps_pd (detunes.raw());
    const __m256d perStep = _mm256_set1_pd (kSemitonesPerStep), zero = _mm256_setzero_pd(),
                  limit = _mm256_set1_pd ((double) QUOXUnisonSpread::kPowerCount), scale = _mm256_set1_pd (kFractionScale),
                  base = _mm256_set1_pd (kFractionBase);
    const double* powers = QUOXUnisonSpread::powerTable();
    __m256d raw[kMaxSlots];
    __m256d sum = zero;
    for (int i = 0; i < n; ++i)
    {
        const __m256d s = _mm256_mul_pd (_mm256_mul_pd (_mm256_set1_pd (steps[i]), d), perStep);
        const __m256d inside = _mm256_and_pd (_mm256_cmp_pd (s, zero, _CMP_GE_OQ), _mm256_cmp_pd (s, limit, _CMP_LT_OQ));
        if (_mm256_movemask_pd (inside) != 0xF)
            return false;
        const __m128i whole = _mm256_cvttpd_epi32 (s);
        const __m256d power = _mm256_i32gather_pd (powers, whole, 8);
        const __m256d t = _mm256_add_pd (_mm256_mul_pd (_mm256_sub_pd (s, _mm256_cvtepi32_pd (whole)), scale), base);
        const __m256d fraction = _mm256_castsi256_pd (_mm256_slli_epi64 (_mm256_cvtepu32_epi64 (_mm256_cvttpd_epi32 (t)), 32));
        raw[i] = _mm256_mul_pd (power, fraction);
        sum = _mm256_add_pd (sum, raw[i]);
    }
    const __m256d shift = _mm256_sub_pd (_mm256_set1_pd (1.0), _mm256_div_pd (sum, _mm256_set1_pd ((double) n)));
    for (int i = 0; i < n; ++i)
        incrementsOfFactors (QUOXSimd (_mm256_cvtpd_ps (_mm256_add_pd (raw[i], shift))), r).storeUnaligned (out + i * stride);
    return true;
}

// holdEach in eight lanes, for K of 8 or more: whole vectors, the last one ending at the stretch's
// end (over samples the one before it wrote already).
__attribute__ ((target ("avx"))) void holdEachEight (float* d, int K, const float* values, int count) noexcept
{
    for (int u = 0; u < count; ++u, d += K)
    {
        const __m256 v = _mm256_set1_ps (values[u]);
        for (int j = 0; j + 8 < K; j += 8)
            _mm256_storeu_ps (d + j, v);
        _mm256_storeu_ps (d + K - 8, v);
    }
}
#endif

bool group (const double* steps, int n, QUOXSimd detunes, const Run& run, float* out, int stride) noexcept
{
#if QUOX_DETUNE_WIDE
    if (quoxcpu::runsAvx2())
        return groupOfFour (steps, n, detunes, run, out, stride);
#endif
    return groupOfPairs (steps, n, detunes, run, out, stride);
}
} // namespace

void QUOXUnisonDetuneRuns::increments (const float* table, int n, const float* detunes, int detuneStride, int count, const Run& run,
                                       float* increments, int stride) noexcept
{
    n = std::clamp (n, 2, kMaxSlots);
    // The spread steps as the one-update form widens them.
    double steps[kMaxSlots];
    for (int i = 0; i < n; ++i)
        steps[i] = (double) (table[i + 1] - table[i]);
    auto detuneAt = [&] (int u) { return detunes[u * detuneStride]; };
    int u = 0;
    for (; u + kGroup <= count; u += kGroup)
    {
        const QUOXSimd d (detuneAt (u), detuneAt (u + 1), detuneAt (u + 2), detuneAt (u + 3));
        if (! group (steps, n, d, run, increments + u, stride))
            for (int k = u; k < u + kGroup; ++k)
                oneUpdate (table, n, detuneAt (k), run, increments + k, stride);
    }
    // The last few as a group whose spare lanes repeat the last detune: cheaper than one at a time.
    const int left = count - u;
    if (left <= 0)
        return;
    float lanes[kGroup];
    for (int j = 0; j < kGroup; ++j)
        lanes[j] = detuneAt (u + std::min (j, left - 1));
    float rows[kMaxSlots * kGroup];
    if (group (steps, n, QUOXSimd::loadUnaligned (lanes), run, rows, kGroup))
    {
        for (int k = 0; k < n; ++k)
            std::copy (rows + k * kGroup, rows + k * kGroup + left, increments + k * stride + u);
        return;
    }
    for (; u < count; ++u)
        oneUpdate (table, n, detuneAt (u), run, increments + u, stride);
}

void QUOXUnisonDetuneRuns::holdEach (float* d, int K, const float* values, int count) noexcept
{
#if QUOX_DETUNE_WIDE
    if (K >= 8 && quoxcpu::runsAvx())
    {
        holdEachEight (d, K, values, count);
        return;
    }
#endif
    for (int u = 0; u < count; ++u, d += K)
    {
        const QUOXSimd v (values[u]);
        for (int j = 0; j + QUOXSimd::kLanes < K; j += QUOXSimd::kLanes)
            v.storeUnaligned (d + j);
        v.storeUnaligned (d + K - QUOXSimd::kLanes);
    }
}
