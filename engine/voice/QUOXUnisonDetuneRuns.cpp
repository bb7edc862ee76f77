#include "engine/voice/QUOXUnisonDetuneRuns.h"

#include "engine/dsp/QUOXCpuFeatures.h"
#include "engine/dsp/QUOXFloatBits.h"
#include "engine/dsp/QUOXSimd.h"
#include "engine/voice/QUOXUnisonSpread.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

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
// With the run's other factors at 1 and no offset (Plain), their products and the offset's + 0
// change no bits either and are left out as well.
template <bool Plain>
QUOXSimd incrementsOfFactors (QUOXSimd factor, const Run& r) noexcept
{
    const QUOXSimd zero (0.0f);
    QUOXSimd hz;
    if constexpr (Plain)
        hz = factor * QUOXSimd (r.ratio) + zero;
    else
        hz = factor * QUOXSimd (r.ratio) * QUOXSimd (r.detune) * QUOXSimd (r.bend) * QUOXSimd (r.globalBend) + zero + QUOXSimd (r.offset);
    const QUOXSimd inc = hz * QUOXSimd (r.inverseRate);
    return QUOXSimd::select (QUOXSimd::equal (inc - inc, zero), inc, zero);
}

// QUOXUnisonSpread::factor lane by lane for two spread steps of the semitone table (s from 0 up
// to 128): whole semitones from 0 to 127 and a fraction's float of at most 1072755599 convert
// through 32 bits as the one-update form's int and int64 conversions do.
QUOXSimdPair factorsOfPair (QUOXSimdPair c) noexcept
{
    const QUOXSimdPair s = c * QUOXSimdPair (kSemitonesPerStep);
    const __m128i whole = _mm_cvttpd_epi32 (s.raw());
    const double* powers = QUOXUnisonSpread::powerTable();
    const QUOXSimdPair power (powers[_mm_cvtsi128_si32 (whole)], powers[_mm_cvtsi128_si32 (_mm_srli_si128 (whole, 4))]);
    const QUOXSimdPair t = (s - QUOXSimdPair (_mm_cvtepi32_pd (whole))) * QUOXSimdPair (kFractionScale) + QUOXSimdPair (kFractionBase);
    const QUOXSimdPair fraction (_mm_castsi128_pd (_mm_unpacklo_epi32 (_mm_setzero_si128(), _mm_cvttpd_epi32 (t.raw()))));
    return power * fraction;
}

// True where the four detunes d are 0 or more and the largest spread step stays in the semitone
// table at each: the spread steps are above 0 (the table rises), so every slot's step is in it
// then (the roundings keep the order).
bool inTable (QUOXSimdPair dLow, QUOXSimdPair dHigh, double largest) noexcept
{
    const QUOXSimdPair zero (0.0), limit ((double) QUOXUnisonSpread::kPowerCount), step (largest), perStep (kSemitonesPerStep);
    auto inside = [&] (QUOXSimdPair d) {
        return (QUOXSimdPair::greaterOrEqual (d, zero) & QUOXSimdPair::lessThan (step * d * perStep, limit)).allLanes();
    };
    return inside (dLow) && inside (dHigh);
}

// Four updates as two pairs of double lanes; false (nothing written) where a detune fails the
// range test. The mean's division by a power of two is a multiplication by its reciprocal: both
// round the same exact quotient.
template <bool Plain>
bool groupOfPairs (const double* steps, double largest, int n, QUOXSimd d, const Run& r, float* out, int stride,
                   float* factors = nullptr) noexcept
{
    const QUOXSimdPair dLow = QUOXSimdPair::fromLowLanes (d), dHigh = QUOXSimdPair::fromHighLanes (d);
    if (! inTable (dLow, dHigh, largest))
        return false;
    QUOXSimdPair rawLow[kMaxSlots], rawHigh[kMaxSlots];
    QUOXSimdPair sumLow (0.0), sumHigh (0.0);
    for (int i = 0; i < n; ++i)
    {
        const QUOXSimdPair step (steps[i]);
        rawLow[i] = factorsOfPair (step * dLow);
        rawHigh[i] = factorsOfPair (step * dHigh);
        sumLow = sumLow + rawLow[i];
        sumHigh = sumHigh + rawHigh[i];
    }
    const bool powerOfTwo = (n & (n - 1)) == 0;
    const __m128d one = _mm_set1_pd (1.0), count = _mm_set1_pd ((double) n), perSlot = _mm_set1_pd (1.0 / (double) n);
    auto mean = [&] (QUOXSimdPair sum) { return powerOfTwo ? _mm_mul_pd (sum.raw(), perSlot) : _mm_div_pd (sum.raw(), count); };
    const QUOXSimdPair shiftLow (_mm_sub_pd (one, mean (sumLow))), shiftHigh (_mm_sub_pd (one, mean (sumHigh)));
    for (int i = 0; i < n; ++i)
    {
        const QUOXSimd factor = QUOXSimd::fromPairs (rawLow[i] + shiftLow, rawHigh[i] + shiftHigh);
        incrementsOfFactors<Plain> (factor, r).storeUnaligned (out + i * stride);
        if (factors != nullptr)
            factor.storeUnaligned (factors + i * kGroup);
    }
    return true;
}

// The pairs over a run: whole groups, then the last few as a group whose spare lanes repeat the
// last detune (cheaper than one at a time), stored through a copy; a group that fails the range
// test one update at a time.
template <bool Plain>
void groupsOfPairs (const float* table, const double* steps, double largest, int n, const float* detunes, int detuneStride, int count,
                    const Run& run, float* out, int stride, float* lastFactors) noexcept
{
    auto detuneAt = [&] (int u) { return detunes[u * detuneStride]; };
    const int lastGroup = (count - 1) / kGroup * kGroup;
    int u = 0;
    for (; u < lastGroup; u += kGroup)
    {
        const QUOXSimd d (detuneAt (u), detuneAt (u + 1), detuneAt (u + 2), detuneAt (u + 3));
        if (! groupOfPairs<Plain> (steps, largest, n, d, run, out + u, stride))
            for (int k = u; k < u + kGroup; ++k)
                oneUpdate (table, n, detuneAt (k), run, out + k, stride);
    }
    const int left = count - u;
    float rows[kMaxSlots * kGroup], factors[kMaxSlots * kGroup];
    const QUOXSimd d (detuneAt (u), detuneAt (u + std::min (1, left - 1)), detuneAt (u + std::min (2, left - 1)),
                      detuneAt (u + std::min (3, left - 1)));
    if (groupOfPairs<Plain> (steps, largest, n, d, run, rows, kGroup, factors))
    {
        for (int k = 0; k < n; ++k)
        {
            for (int j = 0; j < left; ++j)
                out[k * stride + u + j] = rows[k * kGroup + j];
            lastFactors[k] = factors[k * kGroup + left - 1];
        }
        return;
    }
    for (; u < count; ++u)
        oneUpdate (table, n, detuneAt (u), run, out + u, stride);
    QUOXUnisonSpread::factors (table, n, detuneAt (count - 1), lastFactors);
}

// The spread steps as the one-update form widens them, and the largest; false where the table does
// not rise (a step of 0 or less, or not finite): the groups' range test relies on every step being
// above 0, and such a table is worked out one update at a time.
bool spreadSteps (const float* table, int n, double* steps, double& largest) noexcept
{
    bool rising = true;
    largest = 0.0;
    for (int i = 0; i < n; ++i)
    {
        steps[i] = (double) (table[i + 1] - table[i]);
        rising = rising && steps[i] > 0.0 && steps[i] < std::numeric_limits<double>::infinity();
        largest = std::max (largest, steps[i]);
    }
    return rising;
}

// The run's other factors at 1 and no offset: their products and the offset's + 0 change no bits.
bool plainRun (const Run& run) noexcept
{
    return quoxBitsOf (run.detune) == quoxBitsOf (1.0f) && quoxBitsOf (run.bend) == quoxBitsOf (1.0f)
           && quoxBitsOf (run.globalBend) == quoxBitsOf (1.0f) && quoxBitsOf (run.offset) == 0;
}

// Updates from to to one at a time, and the last factors where the last update is among them:
// the groups' way out, kept apart so that it does not weigh on their code.
__attribute__ ((noinline)) void oneByOne (const float* table, int n, const float* detunes, int detuneStride, int from, int to, int count,
                                          const Run& run, float* out, int stride, float* lastFactors) noexcept
{
    for (int u = from; u < to; ++u)
        oneUpdate (table, n, detunes[u * detuneStride], run, out + u, stride);
    if (to >= count)
        QUOXUnisonSpread::factors (table, n, detunes[(count - 1) * detuneStride], lastFactors);
}

#if QUOX_DETUNE_WIDE
 #define QUOX_AVX2 __attribute__ ((target ("avx2")))

// True where every increment of a plain run is finite and no factor's product with the ratio is -0.
// A factor the groups work out lies within +-4096 (a raw factor below 2 x 1.0595^127, the mean at 1
// or more), so a ratio up to 2^100 and a rate's reciprocal within 2^10 keep the increment below
// 2^122, far from the float's end. The factor is never -0 and, where it is not 0, at least 2^-53
// (the sum of a raw factor of 1 or more and a shift that cancels it is a multiple of 2^-53), so a
// ratio of 2^-60 or more gives a product of at least 2^-113, or +0: never the -0 that the + 0
// would turn into +0.
bool boundedRun (const Run& r) noexcept
{
    return r.ratio >= 0x1p-60f && r.ratio <= 0x1p100f && std::abs (r.inverseRate) <= 0x1p10f;
}

// Where holdIncrements puts each slot's increments: slot k's update u held at d[k] + u * K for K
// samples, the last update's increment in last[k].
struct HeldOutput
{
    float* const* d;
    int K;
    float* last;
};

// How the groups hold their increments: not at all (rows of increments), stretches of 8 to 16
// samples (unison 2's eleven: two stores each), or any stretch of 8 or more.
enum class Hold
{
    none,
    upToSixteen,
    any
};

// One increment held for the K samples (8 or more) from d, in eight lanes: two stores up to 16
// samples, four up to 32, eight up to 64 (unison 5 to 7), four a step beyond, the last ones ending
// at the stretch's end.
template <Hold H>
__attribute__ ((target ("avx"))) inline void holdStretch (float* d, int K, __m256 v) noexcept
{
    if (H == Hold::upToSixteen || K <= 16)
    {
        _mm256_storeu_ps (d, v);
        _mm256_storeu_ps (d + K - 8, v);
        return;
    }
    if (K <= 32)
    {
        _mm256_storeu_ps (d, v);
        _mm256_storeu_ps (d + 8, v);
        _mm256_storeu_ps (d + K - 16, v);
        _mm256_storeu_ps (d + K - 8, v);
        return;
    }
    int j = 0;
    if (K <= 64)
    {
        _mm256_storeu_ps (d, v);
        _mm256_storeu_ps (d + 8, v);
        _mm256_storeu_ps (d + 16, v);
        _mm256_storeu_ps (d + 24, v);
    }
    else
        for (; j + 32 < K; j += 32)
        {
            _mm256_storeu_ps (d + j, v);
            _mm256_storeu_ps (d + j + 8, v);
            _mm256_storeu_ps (d + j + 16, v);
            _mm256_storeu_ps (d + j + 24, v);
        }
    _mm256_storeu_ps (d + K - 32, v);
    _mm256_storeu_ps (d + K - 24, v);
    _mm256_storeu_ps (d + K - 16, v);
    _mm256_storeu_ps (d + K - 8, v);
}

// Four updates' increments (lane l the increment of update l) held one after another from d.
template <Hold H>
__attribute__ ((target ("avx"))) inline void holdFour (float* d, int K, __m128 four) noexcept
{
    const __m256 both = _mm256_insertf128_ps (_mm256_castps128_ps256 (four), four, 1);
    holdStretch<H> (d, K, _mm256_permute_ps (both, 0x00));
    holdStretch<H> (d + K, K, _mm256_permute_ps (both, 0x55));
    holdStretch<H> (d + 2 * K, K, _mm256_permute_ps (both, 0xaa));
    holdStretch<H> (d + 3 * K, K, _mm256_permute_ps (both, 0xff));
}

// The first `held` (0 to 4) of four updates' increments held one after another from d.
template <Hold H>
__attribute__ ((target ("avx"))) inline void holdFirst (float* d, int K, __m128 four, int held) noexcept
{
    alignas (16) float lanes[kGroup];
    _mm_store_ps (lanes, four);
    for (int l = 0; l < held; ++l, d += K)
        holdStretch<H> (d, K, _mm256_set1_ps (lanes[l]));
}

// A group of four updates worked out one at a time (a detune out of the semitone table), held as
// the groups hold theirs; the last update's factors where it is among them.
__attribute__ ((noinline, target ("avx2"))) void holdOneByOne (const float* table, int n, const float* detunes, int detuneStride, int from,
                                                             int count, const Run& run, const HeldOutput& held, float* lastFactors) noexcept
{
    float rows[kMaxSlots * kGroup] {};
    const int to = std::min (count, from + kGroup);
    for (int u = from; u < to; ++u)
        oneUpdate (table, n, detunes[u * detuneStride], run, rows + (u - from), kGroup);
    const bool final = to >= count;
    for (int k = 0; k < n; ++k)
    {
        holdFirst<Hold::any> (held.d[k] + from * held.K, held.K, _mm_loadu_ps (rows + k * kGroup), final ? count - 1 - from : kGroup);
        if (final)
            held.last[k] = rows[k * kGroup + count - 1 - from];
    }
    if (final)
        QUOXUnisonSpread::factors (table, n, detunes[(count - 1) * detuneStride], lastFactors);
}

// wide[j] = detunes[min (u + j, last) x stride] widened to double, for j from 0 up to `widened`
// (a multiple of 4, at most 64) and on to the next multiple of 8: eight detunes a gather, every
// index inside the run, each value converted exactly.
QUOX_AVX2 inline void widenDetunes (const float* detunes, int stride, int u, int last, int widened, double* wide) noexcept
{
    const __m256i lanes = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7), lastIndex = _mm256_set1_epi32 (last),
                  strideOf = _mm256_set1_epi32 (stride);
    for (int j = 0; j < widened; j += 8)
    {
        const __m256i index = _mm256_mullo_epi32 (_mm256_min_epi32 (_mm256_add_epi32 (_mm256_set1_epi32 (u + j), lanes), lastIndex), strideOf);
        const __m256 v = _mm256_i32gather_ps (detunes, index, 4);
        _mm256_store_pd (wide + j, _mm256_cvtps_pd (_mm256_castps256_ps128 (v)));
        _mm256_store_pd (wide + j + 4, _mm256_cvtps_pd (_mm256_extractf128_ps (v, 1)));
    }
}

// The run's updates four to a vector of double lanes; the last vector's spare lanes repeat the
// last detune and are not stored. The spread steps are above 0 (the table rises), so a detune of
// 0 or more whose largest step stays in the semitone table keeps every slot's step there (the
// roundings keep the order): one test a vector. A vector that fails it is worked out one update at a time. With the run's other
// factors at 1 and no offset, their products and the offset's + 0 change no bits and are left
// out (Plain). A width known when compiled (Width above 0, for n = Width) keeps the slots' factors
// in registers, with no loop over them: the narrow unisons' groups are mostly that loop otherwise.
// Bounded: the run's ratio and rate are such that every increment is finite and every product of a
// factor and the ratio other than -0 (see boundedRun), so the test that turns what is not finite
// into 0 and the + 0 change nothing and are left out.
// Holding (holdIncrements): each group's increments go straight to the slots' held stretches, with no
// rows stored and read again.
template <bool Plain, int Width = 0, bool Bounded = false, Hold H = Hold::none>
QUOX_AVX2 void groupsOfFour (const float* table, const double* steps, double largest, int runtimeWidth, const float* detunes,
                             int detuneStride, int count, const Run& run, float* out, int stride, float* lastFactors,
                             const HeldOutput* heldOutput = nullptr) noexcept
{
    const int n = Width > 0 ? Width : runtimeWidth;
    const Run r = run; // a copy: the stores cannot be taken to change its fields
    const __m256d perStep = _mm256_set1_pd (kSemitonesPerStep), zero = _mm256_setzero_pd(),
                  limit = _mm256_set1_pd ((double) QUOXUnisonSpread::kPowerCount), scale = _mm256_set1_pd (kFractionScale),
                  base = _mm256_set1_pd (kFractionBase), one = _mm256_set1_pd (1.0), slots = _mm256_set1_pd ((double) n),
                  largestStep = _mm256_set1_pd (largest), twoTo52 = _mm256_set1_pd (4503599627370496.0);
    // The mean's division by a power of two is a multiplication by its reciprocal: both round the
    // same exact quotient, and the multiplication does not hold up the group's last steps.
    const bool powerOfTwo = (n & (n - 1)) == 0;
    const __m256d perSlot = _mm256_set1_pd (1.0 / (double) n);
    const __m128 ratio = _mm_set1_ps (r.ratio), detuneFactor = _mm_set1_ps (r.detune), bend = _mm_set1_ps (r.bend),
                 globalBend = _mm_set1_ps (r.globalBend), offset = _mm_set1_ps (r.offset), perSample = _mm_set1_ps (r.inverseRate),
                 zeroF = _mm_setzero_ps();
    const double* powers = QUOXUnisonSpread::powerTable();
    const int last = count - 1;
    // The detunes of up to kWide updates widened ahead, side by side (the last vector's spare lanes
    // the last): each group then starts from one load instead of four loads put together.
    constexpr int kWide = 64;
    alignas (32) double wide[kWide];
    for (int u = 0; u < count; u += kGroup)
    {
        const int at = u % kWide;
        if (at == 0)
            widenDetunes (detunes, detuneStride, u, last, std::min (kWide, (count - u + kGroup - 1) / kGroup * kGroup), wide);
        const __m256d d = _mm256_load_pd (wide + at);
        const __m256d top = _mm256_mul_pd (_mm256_mul_pd (largestStep, d), perStep);
        if (_mm256_movemask_pd (_mm256_and_pd (_mm256_cmp_pd (d, zero, _CMP_GE_OQ), _mm256_cmp_pd (top, limit, _CMP_LT_OQ))) != 0xF)
        {
            if constexpr (H != Hold::none)
                holdOneByOne (table, n, detunes, detuneStride, u, count, run, *heldOutput, lastFactors);
            else
                oneByOne (table, n, detunes, detuneStride, u, std::min (count, u + kGroup), count, run, out, stride, lastFactors);
            continue;
        }
        __m256d raw[kMaxSlots];
        __m256d sum = zero;
        for (int i = 0; i < n; ++i)
        {
            const __m256d s = _mm256_mul_pd (_mm256_mul_pd (_mm256_set1_pd (steps[i]), d), perStep);
            const __m128i whole = _mm256_cvttpd_epi32 (s);
            // A detune that moves slowly mostly keeps its whole semitones over four updates: one
            // entry read for all instead of a gather.
            const int first = _mm_cvtsi128_si32 (whole);
            const bool oneEntry = _mm_movemask_epi8 (_mm_cmpeq_epi32 (whole, _mm_set1_epi32 (first))) == 0xFFFF;
            const __m256d power = oneEntry ? _mm256_set1_pd (powers[first]) : _mm256_i32gather_pd (powers, whole, 8);
            // s (0 up to 128) and t (1072632447 up to 1072755599) rounded towards 0 are what their
            // conversions to int give. t's whole part plus 2^52 holds it in the low 32 bits of its
            // pattern, which the shift moves to the top: the conversion's and widening's bits in
            // shorter steps, which the group's chain of dependent steps waits for.
            constexpr int kTowardsZero = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
            const __m256d t = _mm256_add_pd (_mm256_mul_pd (_mm256_sub_pd (s, _mm256_round_pd (s, kTowardsZero)), scale), base);
            const __m256d t52 = _mm256_add_pd (_mm256_round_pd (t, kTowardsZero), twoTo52);
            const __m256d fraction = _mm256_castsi256_pd (_mm256_slli_epi64 (_mm256_castpd_si256 (t52), 32));
            raw[i] = _mm256_mul_pd (power, fraction);
            sum = _mm256_add_pd (sum, raw[i]);
        }
        const __m256d shift = _mm256_sub_pd (one, powerOfTwo ? _mm256_mul_pd (sum, perSlot) : _mm256_div_pd (sum, slots));
        const bool final = u + kGroup >= count;
        const __m128i lanes = _mm_cmpgt_epi32 (_mm_set1_epi32 (count - u), _mm_setr_epi32 (0, 1, 2, 3));
        for (int i = 0; i < n; ++i)
        {
            // incrementsOfFactors, the product in its order.
            const __m128 factor = _mm256_cvtpd_ps (_mm256_add_pd (raw[i], shift));
            __m128 hz = Bounded ? _mm_mul_ps (factor, ratio) : _mm_add_ps (_mm_mul_ps (factor, ratio), zeroF);
            if constexpr (! Plain)
                hz = _mm_add_ps (_mm_add_ps (_mm_mul_ps (_mm_mul_ps (_mm_mul_ps (_mm_mul_ps (factor, ratio), detuneFactor), bend), globalBend),
                                             zeroF),
                                 offset);
            const __m128 inc = _mm_mul_ps (hz, perSample);
            const __m128 finite = Bounded ? inc : _mm_and_ps (_mm_cmpeq_ps (_mm_sub_ps (inc, inc), zeroF), inc);
            if constexpr (H != Hold::none)
            {
                float* stretch = heldOutput->d[i] + u * heldOutput->K;
                if (! final)
                    holdFour<H> (stretch, heldOutput->K, finite);
                else
                {
                    holdFirst<H> (stretch, heldOutput->K, finite, last - u);
                    alignas (16) float f[kGroup], x[kGroup];
                    _mm_store_ps (f, factor);
                    _mm_store_ps (x, finite);
                    lastFactors[i] = f[last - u];
                    heldOutput->last[i] = x[last - u];
                }
            }
            else if (! final)
                _mm_storeu_ps (out + i * stride + u, finite);
            else
            {
                _mm_maskstore_ps (out + i * stride + u, lanes, finite);
                alignas (16) float f[kGroup];
                _mm_store_ps (f, factor);
                lastFactors[i] = f[last - u];
            }
        }
    }
}

// holdEach in eight lanes, for K of 8 or more: each stretch held as holdStretch holds it.
__attribute__ ((target ("avx"))) void holdEachEight (float* d, int K, const float* values, int count) noexcept
{
    for (int u = 0; u < count; ++u, d += K)
        holdStretch<Hold::any> (d, K, _mm256_set1_ps (values[u]));
}
#endif

} // namespace

void QUOXUnisonDetuneRuns::increments (const float* table, int n, const float* detunes, int detuneStride, int count, const Run& run,
                                       float* increments, int stride, float* lastFactors) noexcept
{
    if (count <= 0)
        return;
    n = std::clamp (n, 2, kMaxSlots);
    double steps[kMaxSlots], largestStep = 0.0;
    if (! spreadSteps (table, n, steps, largestStep))
    {
        for (int u = 0; u < count; ++u)
            oneUpdate (table, n, detunes[u * detuneStride], run, increments + u, stride);
        QUOXUnisonSpread::factors (table, n, detunes[(count - 1) * detuneStride], lastFactors);
        return;
    }
    const bool plain = plainRun (run);
#if QUOX_DETUNE_WIDE
    if (quoxcpu::runsAvx2())
    {
        if (plain && n == 2 && boundedRun (run))
            groupsOfFour<true, 2, true> (table, steps, largestStep, n, detunes, detuneStride, count, run, increments, stride, lastFactors);
        else if (plain && boundedRun (run))
            groupsOfFour<true, 0, true> (table, steps, largestStep, n, detunes, detuneStride, count, run, increments, stride, lastFactors);
        else if (plain)
            groupsOfFour<true> (table, steps, largestStep, n, detunes, detuneStride, count, run, increments, stride, lastFactors);
        else
            groupsOfFour<false> (table, steps, largestStep, n, detunes, detuneStride, count, run, increments, stride, lastFactors);
        return;
    }
#endif
    if (plain)
        groupsOfPairs<true> (table, steps, largestStep, n, detunes, detuneStride, count, run, increments, stride, lastFactors);
    else
        groupsOfPairs<false> (table, steps, largestStep, n, detunes, detuneStride, count, run, increments, stride, lastFactors);
}

void QUOXUnisonDetuneRuns::holdIncrements (const float* table, int n, const float* detunes, int detuneStride, int count, const Run& run,
                                           float* const* d, int K, float* last, float* lastFactors) noexcept
{
    if (count <= 0)
        return;
    const int slots = std::clamp (n, 2, kMaxSlots);
#if QUOX_DETUNE_WIDE
    double steps[kMaxSlots], largestStep = 0.0;
    if (K >= 8 && quoxcpu::runsAvx2() && plainRun (run) && boundedRun (run) && spreadSteps (table, slots, steps, largestStep))
    {
        const HeldOutput held { d, K, last };
        if (slots == 2 && K <= 16)
            groupsOfFour<true, 2, true, Hold::upToSixteen> (table, steps, largestStep, slots, detunes, detuneStride, count, run, nullptr, 0,
                                                            lastFactors, &held);
        else
            groupsOfFour<true, 0, true, Hold::any> (table, steps, largestStep, slots, detunes, detuneStride, count, run, nullptr, 0,
                                                    lastFactors, &held);
        return;
    }
#endif
    // Otherwise the rows of increments, then each slot's stretches held from them.
    constexpr int kRows = 64;
    float rows[kMaxSlots * kRows];
    for (int u = 0; u < count; u += kRows)
    {
        const int m = std::min (kRows, count - u);
        const bool final = u + m >= count;
        increments (table, slots, detunes + (ptrdiff_t) u * detuneStride, detuneStride, m, run, rows, kRows, lastFactors);
        for (int k = 0; k < slots; ++k)
        {
            holdEach (d[k] + (ptrdiff_t) u * K, K, rows + k * kRows, final ? m - 1 : m);
            if (final)
                last[k] = rows[k * kRows + m - 1];
        }
    }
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
