#include "engine/wavetable/QUOXWavetableKernels.h"

#include "engine/dsp/QUOXCpuFeatures.h"
#include "engine/dsp/QUOXSimd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__GNUC__) && defined(__x86_64__)
 #include <immintrin.h>
 #define QUOX_WAVETABLE_AVX2 1
#endif

namespace
{
constexpr int kMask = QUOXWavetableKernels::kCycleLength - 1;
// 1.5 x 2^23: adding it to a float of magnitude below 2^22 rounds it to an integer and leaves that
// integer (plus 2^22, a multiple of the cycle length) in the low mantissa bits.
constexpr float kMagic = 12582912.0f;

// Four interpolated reads of the cycle at four consecutive phases of one slot. A wrapped cycle
// gives both neighbours of a read in one 64-bit load; lanes 0 and 2, 1 and 3 are paired so that
// interleaving the pairs gives the left and the right neighbours in lane order.
template <bool wrapped>
inline QUOXSimd readFourAt (const float* cycle, QUOXSimd phase) noexcept
{
    const QUOXSimd zero (0.0f), one (1.0f), magic (kMagic), scale ((float) QUOXWavetableKernels::kCycleLength);
    // max (p, 0) with p first turns a NaN into 0; min keeps the scaled phase at 2048 at most.
    const QUOXSimd p = QUOXSimd::min (QUOXSimd::max (phase, zero), one);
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
    if constexpr (wrapped)
    {
        const QUOXSimd x = QUOXSimd::interleaveLow (QUOXSimd::loadPair (cycle + i0), QUOXSimd::loadPair (cycle + i2));
        const QUOXSimd y = QUOXSimd::interleaveLow (QUOXSimd::loadPair (cycle + i1), QUOXSimd::loadPair (cycle + i3));
        const QUOXSimd a = QUOXSimd::interleaveLow (x, y);
        return a + fraction * (QUOXSimd::interleaveHigh (x, y) - a);
    }
    const QUOXSimd a (cycle[i0], cycle[i1], cycle[i2], cycle[i3]);
    const QUOXSimd b (cycle[(i0 + 1) & kMask], cycle[(i1 + 1) & kMask], cycle[(i2 + 1) & kMask], cycle[(i3 + 1) & kMask]);
    return a + fraction * (b - a);
}

template <bool wrapped>
inline QUOXSimd readFour (const float* cycle, const float* phase) noexcept
{
    return readFourAt<wrapped> (cycle, QUOXSimd::loadUnaligned (phase));
}

inline float readOne (const float* cycle, float phase) noexcept
{
    // A NaN fails the comparison and reads at 0, as in the vector forms (std::max would keep it,
    // and the sample would come out NaN).
    const float p = std::min (phase > 0.0f ? phase : 0.0f, 1.0f);
    const float g = p * (float) QUOXWavetableKernels::kCycleLength;
    const int whole = (int) g;
    const float fraction = g - (float) whole;
    const float a = cycle[whole & kMask];
    const float b = cycle[(whole + 1) & kMask];
    return a + fraction * (b - a);
}

inline QUOXSimd wrapFour (QUOXSimd p) noexcept
{
    const QUOXSimd one (1.0f), zero (0.0f), below (0.99999994f), magic (kMagic);
    const QUOXSimd rounded = (p + magic) - magic;
    const QUOXSimd whole = rounded - (QUOXSimd::greaterThan (rounded, p) & one);
    return QUOXSimd::min (QUOXSimd::max (p - whole, zero), below);
}

inline float wrapOne (float x) noexcept
{
    const float p = x - std::floor (x);
    return p >= 0.0f ? std::min (p, 0.99999994f) : 0.0f;
}

// The four-lane and single-sample forms of fillWrappedPhases from sample `from` on.
inline void fillWrappedTail (float* d, float base, float increment, int from, int n) noexcept
{
    const QUOXSimd lanes (0.0f, 1.0f, 2.0f, 3.0f), b (base), inc (increment);
    int i = from;
    for (; i + 4 <= n; i += 4)
        wrapFour (b + (lanes + QUOXSimd ((float) i)) * inc).storeUnaligned (d + i);
    for (; i < n; ++i)
        d[i] = wrapOne (base + (float) i * increment);
}

#if QUOX_WAVETABLE_AVX2
// The same reads eight at a time, for processors with AVX2. The build targets the SSE2 baseline, so
// this path is compiled for AVX2 on its own and chosen at run time. It rounds exactly like the
// four-lane path (no fused multiply-add), so a render gives the same samples on either.
//
// The two neighbours of a read are adjacent in the cycle, so one 64-bit load brings both: eight
// loads where two gathers would make sixteen, and a gather is slow on several processors besides.
// Only the cycle's last sample has its neighbour elsewhere (sample 0). A wrapped cycle has it
// after the end as well; in a plain one the pair is loaded one sample earlier, which stays inside
// the cycle, and put right with two blends.
__attribute__ ((target ("avx2"))) inline __m128 loadTwoPairs (const float* cycle, uint64_t twoIndices) noexcept
{
    const __m128 low = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (cycle + (uint32_t) twoIndices));
    return _mm_loadh_pi (low, reinterpret_cast<const __m64*> (cycle + (twoIndices >> 32)));
}

template <bool wrapped>
__attribute__ ((target ("avx2"))) inline __m256 readEightAt (const float* cycle, __m256 first, __m256 phase) noexcept
{
    const __m256 p = _mm256_min_ps (_mm256_max_ps (phase, _mm256_setzero_ps()), _mm256_set1_ps (1.0f));
    const __m256 g = _mm256_mul_ps (p, _mm256_set1_ps ((float) QUOXWavetableKernels::kCycleLength));
    const __m256i whole = _mm256_cvttps_epi32 (g);
    const __m256 fraction = _mm256_sub_ps (g, _mm256_cvtepi32_ps (whole));
    const __m256i i0 = _mm256_and_si256 (whole, _mm256_set1_epi32 (kMask));
    // The indices of lanes 0 and 1 in index[0], 2 and 3 in index[1], and so on. Lanes 0, 1, 4, 5
    // and 2, 3, 6, 7 make the two pair vectors, so that their even and odd floats, taken across
    // both, are the left and right neighbours in lane order.
    alignas (32) uint64_t index[4];
    _mm256_store_si256 (reinterpret_cast<__m256i*> (index), wrapped ? i0 : _mm256_min_epi32 (i0, _mm256_set1_epi32 (kMask - 1)));
    const __m256 pairs0 = _mm256_insertf128_ps (_mm256_castps128_ps256 (loadTwoPairs (cycle, index[0])), loadTwoPairs (cycle, index[2]), 1);
    const __m256 pairs1 = _mm256_insertf128_ps (_mm256_castps128_ps256 (loadTwoPairs (cycle, index[1])), loadTwoPairs (cycle, index[3]), 1);
    __m256 a = _mm256_shuffle_ps (pairs0, pairs1, _MM_SHUFFLE (2, 0, 2, 0));
    __m256 b = _mm256_shuffle_ps (pairs0, pairs1, _MM_SHUFFLE (3, 1, 3, 1));
    if constexpr (! wrapped)
    {
        const __m256 atEnd = _mm256_castsi256_ps (_mm256_cmpeq_epi32 (i0, _mm256_set1_epi32 (kMask)));
        const __m256 left = a;
        a = _mm256_blendv_ps (left, b, atEnd);
        b = _mm256_blendv_ps (b, first, atEnd);
    }
    return _mm256_add_ps (a, _mm256_mul_ps (fraction, _mm256_sub_ps (b, a)));
}

template <bool wrapped>
__attribute__ ((target ("avx2"))) inline __m256 readEight (const float* cycle, __m256 first, const float* phase) noexcept
{
    return readEightAt<wrapped> (cycle, first, _mm256_loadu_ps (phase));
}

// One loop for each cycle and destination form, so neither is tested per group.
template <bool wrapped, bool toBoth>
__attribute__ ((target ("avx2"))) int addEight (const float* cycle, const float* phase, int n, float gain, float* left,
                                                float* right) noexcept
{
    const __m256 g = _mm256_set1_ps (gain);
    const __m256 first = _mm256_set1_ps (cycle[0]);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 y = _mm256_mul_ps (g, readEight<wrapped> (cycle, first, phase + i));
        _mm256_storeu_ps (left + i, _mm256_add_ps (_mm256_loadu_ps (left + i), y));
        if constexpr (toBoth)
            _mm256_storeu_ps (right + i, _mm256_add_ps (_mm256_loadu_ps (right + i), y));
    }
    return i;
}

// Two slots into one channel per pass: out = (out + a) + b, the order of two single passes, with
// one load and one store of the channel for both.
template <bool wrapped>
__attribute__ ((target ("avx2"))) int addTwoEight (const float* cycle, const float* phaseA, float gainA, const float* phaseB, float gainB,
                                                   int n, float* out) noexcept
{
    const __m256 ga = _mm256_set1_ps (gainA), gb = _mm256_set1_ps (gainB);
    const __m256 first = _mm256_set1_ps (cycle[0]);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 a = _mm256_mul_ps (ga, readEight<wrapped> (cycle, first, phaseA + i));
        const __m256 b = _mm256_mul_ps (gb, readEight<wrapped> (cycle, first, phaseB + i));
        _mm256_storeu_ps (out + i, _mm256_add_ps (_mm256_add_ps (_mm256_loadu_ps (out + i), a), b));
    }
    return i;
}

int addInterpolatedEight (const float* cycle, const float* phase, int n, float gain, float* left, float* right, bool wrapped) noexcept
{
    if (wrapped)
        return right != nullptr ? addEight<true, true> (cycle, phase, n, gain, left, right)
                                : addEight<true, false> (cycle, phase, n, gain, left, nullptr);
    return right != nullptr ? addEight<false, true> (cycle, phase, n, gain, left, right)
                            : addEight<false, false> (cycle, phase, n, gain, left, nullptr);
}

// p - floor (p) held in [0, 1) as the four-lane wrap does it, eight phases at a time.
__attribute__ ((target ("avx2"))) inline __m256 wrapEight (__m256 p) noexcept
{
    const __m256 magic = _mm256_set1_ps (kMagic);
    const __m256 rounded = _mm256_sub_ps (_mm256_add_ps (p, magic), magic);
    const __m256 whole = _mm256_sub_ps (rounded, _mm256_and_ps (_mm256_cmp_ps (rounded, p, _CMP_GT_OQ), _mm256_set1_ps (1.0f)));
    return _mm256_min_ps (_mm256_max_ps (_mm256_sub_ps (p, whole), _mm256_setzero_ps()), _mm256_set1_ps (0.99999994f));
}

__attribute__ ((target ("avx2"))) inline int fillWrappedEight (float* d, float base, float increment, int n) noexcept
{
    const __m256 lanes = _mm256_setr_ps (0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
    const __m256 b = _mm256_set1_ps (base), inc = _mm256_set1_ps (increment);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 index = _mm256_add_ps (lanes, _mm256_set1_ps ((float) i));
        _mm256_storeu_ps (d + i, wrapEight (_mm256_add_ps (b, _mm256_mul_ps (index, inc))));
    }
    return i;
}
#endif

// The eight-lane path where the processor has it (QUOX_SSE_ONLY in the environment keeps the
// four-lane path, to compare the two), then four lanes and single samples for the rest; right may
// be null.
template <bool wrapped>
int addFour (const float* cycle, const float* phase, int from, int n, float gain, float* left, float* right) noexcept
{
    const QUOXSimd g (gain);
    int i = from;
    for (; i + 4 <= n; i += 4)
    {
        const QUOXSimd y = g * readFour<wrapped> (cycle, phase + i);
        (QUOXSimd::loadUnaligned (left + i) + y).storeUnaligned (left + i);
        if (right != nullptr)
            (QUOXSimd::loadUnaligned (right + i) + y).storeUnaligned (right + i);
    }
    return i;
}

void addInterpolatedFour (const float* cycle, const float* phase, int n, float gain, float* left, float* right,
                          bool wrapped) noexcept
{
    int i = 0;
#if QUOX_WAVETABLE_AVX2
    if (quoxcpu::runsAvx2())
        i = addInterpolatedEight (cycle, phase, n, gain, left, right, wrapped);
#endif
    i = wrapped ? addFour<true> (cycle, phase, i, n, gain, left, right) : addFour<false> (cycle, phase, i, n, gain, left, right);
    for (; i < n; ++i)
    {
        const float y = gain * readOne (cycle, phase[i]);
        left[i] += y;
        if (right != nullptr)
            right[i] += y;
    }
}

// One pass of a render's slots over a channel, in the order the renderer adds them: slot a alone
// (into out, and into both as well for the centred slot), or slots a and b of one channel, added
// as (out + a) + b.
struct SlotPass
{
    int a, b;
    float gainA, gainB;
    float* out;
    float* both;
};

// The passes of a render: the centred slot first, then each channel's slots in their order, two
// at a time. Only slot 0 inverts. Returns how many.
int placeSlots (int numSlots, bool centreFirst, bool invert, float centreGain, float* left, float* right, SlotPass* passes) noexcept
{
    const auto signOf = [invert] (int k) { return k == 0 && invert ? -1.0f : 1.0f; };
    int count = 0;
    const int firstPlaced = centreFirst ? 1 : 0;
    if (centreFirst)
        passes[count++] = { 0, -1, signOf (0) * centreGain, 0.0f, left, right };
    for (int ch = 0; ch < 2; ++ch)
    {
        float* channel = ch == 0 ? left : right;
        for (int k = firstPlaced + ((firstPlaced % 2) != ch ? 1 : 0); k < numSlots; k += 4)
            passes[count++] = k + 2 < numSlots ? SlotPass { k, k + 2, signOf (k), 1.0f, channel, nullptr }
                                               : SlotPass { k, -1, signOf (k), 0.0f, channel, nullptr };
    }
    return count;
}

// Where one slot's phases come from: its buffer, or its held pitch (first counted in the run).
struct SlotSource
{
    const float* buffer;
    float base, increment;
    int first;
};

template <bool held>
inline SlotSource slotSource (const QUOXWavetableKernels::SlotPhases& phases, int k) noexcept
{
    if constexpr (held)
        return { nullptr, (float) phases.start[k], phases.increment[k], phases.first };
    return { phases.buffers[k] + phases.offset, 0.0f, 0.0f, 0 };
}

// Phase i of a slot, as the scalar form of fillWrappedPhases writes a held pitch's.
template <bool held>
inline float phaseOne (const SlotSource& s, int i) noexcept
{
    if constexpr (held)
        return wrapOne (s.base + (float) (s.first + i) * s.increment);
    return s.buffer[i];
}

template <bool held>
inline QUOXSimd phaseFour (const SlotSource& s, int i) noexcept
{
    if constexpr (held)
        return wrapFour (QUOXSimd (s.base) + (QUOXSimd (0.0f, 1.0f, 2.0f, 3.0f) + QUOXSimd ((float) (s.first + i))) * QUOXSimd (s.increment));
    return QUOXSimd::loadUnaligned (s.buffer + i);
}

// Samples [from, n) of a pass one at a time.
template <bool held>
inline void addPassTail (const float* cycle, const SlotPass& pass, const SlotSource& a, const SlotSource& b, int from, int n) noexcept
{
    for (int i = from; i < n; ++i)
    {
        const float y = pass.gainA * readOne (cycle, phaseOne<held> (a, i));
        pass.out[i] += y;
        if (pass.both != nullptr)
            pass.both[i] += y;
        if (pass.b >= 0)
            pass.out[i] += pass.gainB * readOne (cycle, phaseOne<held> (b, i));
    }
}

// A render of fewer samples than a vector holds, slot after slot: each channel still takes its
// slots in their order, which is all the passes keep for single samples, without laying them out.
template <bool held>
__attribute__ ((always_inline)) inline void addSlotsOneByOne (const float* cycle, const QUOXWavetableKernels::SlotPhases& phases, int numSlots, bool centreFirst,
                       bool invert, float centreGain, int n, float* left, float* right) noexcept
{
    for (int k = 0; k < numSlots; ++k)
    {
        const bool centred = k == 0 && centreFirst;
        const float sign = k == 0 && invert ? -1.0f : 1.0f;
        const float gain = centred ? sign * centreGain : sign;
        float* out = centred || (k % 2) == 0 ? left : right;
        const SlotSource source = slotSource<held> (phases, k);
        for (int i = 0; i < n; ++i)
        {
            const float y = gain * readOne (cycle, phaseOne<held> (source, i));
            out[i] += y;
            if (centred)
                right[i] += y;
        }
    }
}

template <bool held>
void addSlotsFour (const float* cycle, const QUOXWavetableKernels::SlotPhases& phases, const SlotPass* passes, int numPasses,
                   int n) noexcept
{
    for (int q = 0; q < numPasses; ++q)
    {
        const SlotPass& pass = passes[q];
        const SlotSource a = slotSource<held> (phases, pass.a);
        const SlotSource b = slotSource<held> (phases, pass.b >= 0 ? pass.b : pass.a);
        const QUOXSimd ga (pass.gainA), gb (pass.gainB);
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const QUOXSimd y = ga * readFourAt<false> (cycle, phaseFour<held> (a, i));
            QUOXSimd sum = QUOXSimd::loadUnaligned (pass.out + i) + y;
            if (pass.both != nullptr)
                (QUOXSimd::loadUnaligned (pass.both + i) + y).storeUnaligned (pass.both + i);
            if (pass.b >= 0)
                sum = sum + gb * readFourAt<false> (cycle, phaseFour<held> (b, i));
            sum.storeUnaligned (pass.out + i);
        }
        addPassTail<held> (cycle, pass, a, b, i, n);
    }
}
} // namespace

#if QUOX_WAVETABLE_AVX2
namespace
{
template <bool held>
__attribute__ ((target ("avx2"))) inline __m256 phaseEight (const SlotSource& s, int i) noexcept
{
    if constexpr (held)
    {
        // wrapOne's floor in one instruction, and its clamps (max with the value first turns a NaN
        // into 0): the single-sample form exactly, whatever the sum.
        const __m256 index = _mm256_add_ps (_mm256_setr_ps (0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f), _mm256_set1_ps ((float) (s.first + i)));
        const __m256 x = _mm256_add_ps (_mm256_set1_ps (s.base), _mm256_mul_ps (index, _mm256_set1_ps (s.increment)));
        return _mm256_min_ps (_mm256_max_ps (_mm256_sub_ps (x, _mm256_floor_ps (x)), _mm256_setzero_ps()), _mm256_set1_ps (0.99999994f));
    }
    return _mm256_loadu_ps (s.buffer + i);
}

// Phase i of eight slots from slot k0 on, as phaseOne gives each: a held pitch's worked out in the
// lanes (the same conversions, product, sum and floor as the scalar form), a buffer's gathered.
// Lanes from `count` on read nothing and hold phase 0.
template <bool held>
__attribute__ ((target ("avx2"))) inline __m256 slotPhasesEight (const QUOXWavetableKernels::SlotPhases& phases, int k0, int count,
                                                                  int i) noexcept
{
    if constexpr (held)
    {
        const __m256i lane = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i inside = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (count), lane);
        const __m256i insideLow = _mm256_cvtepi32_epi64 (_mm256_castsi256_si128 (inside));
        const __m256i insideHigh = _mm256_cvtepi32_epi64 (_mm256_extracti128_si256 (inside, 1));
        const __m128 startLow = _mm256_cvtpd_ps (_mm256_maskload_pd (phases.start + k0, insideLow));
        const __m128 startHigh = _mm256_cvtpd_ps (_mm256_maskload_pd (phases.start + k0 + 4, insideHigh));
        const __m256 base = _mm256_insertf128_ps (_mm256_castps128_ps256 (startLow), startHigh, 1);
        const __m256 increment = _mm256_maskload_ps (phases.increment + k0, inside);
        const __m256 x = _mm256_add_ps (base, _mm256_mul_ps (_mm256_set1_ps ((float) (phases.first + i)), increment));
        // wrapOne: x - floor (x), kept below 1; what is not at least 0 (a NaN) becomes 0.
        const __m256 p = _mm256_sub_ps (x, _mm256_floor_ps (x));
        const __m256 kept = _mm256_min_ps (p, _mm256_set1_ps (0.99999994f));
        return _mm256_and_ps (_mm256_cmp_ps (p, _mm256_setzero_ps(), _CMP_GE_OQ), kept);
    }
    alignas (32) float gathered[8] {};
    for (int j = 0; j < count; ++j)
        gathered[j] = phases.buffers[k0 + j][phases.offset + i];
    return _mm256_load_ps (gathered);
}

// addSlotsOneByOne for the AVX2 processors: each sample's reads of eight slots side by side in the
// lanes, each lane the very read and gain of its slot, then added into the channels one slot
// after another in slot order, so every channel sample takes the sums the slot-by-slot loop gives.
template <bool held>
__attribute__ ((target ("avx2"))) void addSlotsOneByOneAvx2 (const float* cycle, const QUOXWavetableKernels::SlotPhases& phases,
                                                             int numSlots, bool centreFirst, bool invert, float centreGain, int n,
                                                             float* left, float* right) noexcept
{
    if (numSlots <= 0)
        return;
    const float sign = invert ? -1.0f : 1.0f;
    // Only slot 0 inverts, and only a centred slot 0 takes the centre gain; a gain of 1 keeps a read.
    const __m256 firstGains = _mm256_setr_ps (centreFirst ? sign * centreGain : sign, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    const __m256 first = _mm256_set1_ps (cycle[0]);
    alignas (32) float y[QUOXWavetableKernels::kMaxRenderSlots];
    for (int i = 0; i < n; ++i)
    {
        for (int k0 = 0; k0 < numSlots; k0 += 8)
        {
            const int count = std::min (8, numSlots - k0);
            __m256 read = readEightAt<false> (cycle, first, slotPhasesEight<held> (phases, k0, count, i));
            if (k0 == 0)
                read = _mm256_mul_ps (firstGains, read);
            _mm256_store_ps (y + k0, read);
        }
        float l = left[i], r = right[i];
        int k = 0;
        if (centreFirst)
        {
            l += y[0];
            r += y[0];
            k = 1;
        }
        for (; k < numSlots; ++k)
        {
            if ((k % 2) == 0)
                l += y[k];
            else
                r += y[k];
        }
        left[i] = l;
        right[i] = r;
    }
}

// One sample of up to eight held slots with the slots in the lanes: x holds each slot's unwrapped
// phase; each lane wraps it as wrapOne does, reads and scales its slot, and each channel then sums
// its slots in their order (a centred slot 0 into both, then the even slots left and the odd ones
// right), the two sums side by side. A slot past the count adds -0, which leaves every sum as it
// is (a zero's sign included); a channel that takes no slot is not stored, so not even a denormal
// flushed by the add changes.
__attribute__ ((target ("avx2"), always_inline)) inline void sumSlotsInLanes (__m256 x, const float* cycle, __m256 first, __m256 firstGains,
                                                                              __m256 lanes, bool centreFirst, bool rightTakesASlot,
                                                                              float* left, float* right) noexcept
{
    const __m128 negativeZero = _mm_set1_ps (-0.0f);
    const __m256 p = _mm256_sub_ps (x, _mm256_floor_ps (x));
    const __m256 kept = _mm256_min_ps (p, _mm256_set1_ps (0.99999994f));
    const __m256 wrapped = _mm256_and_ps (_mm256_cmp_ps (p, _mm256_setzero_ps(), _CMP_GE_OQ), kept);
    const __m256 y = _mm256_blendv_ps (_mm256_set1_ps (-0.0f), _mm256_mul_ps (firstGains, readEightAt<false> (cycle, first, wrapped)), lanes);
    const __m128 low = _mm256_castps256_ps128 (y);  // slots 0 to 3
    const __m128 high = _mm256_extractf128_ps (y, 1); // slots 4 to 7
    __m128 sums = _mm_setr_ps (*left, *right, 0.0f, 0.0f);
    sums = _mm_add_ps (sums, _mm_unpacklo_ps (low, centreFirst ? low : negativeZero));                      // 0, 0 or -0
    sums = _mm_add_ps (sums, _mm_shuffle_ps (low, low, _MM_SHUFFLE (0, 0, 1, 2)));                            // 2, 1
    sums = _mm_add_ps (sums, _mm_unpacklo_ps (high, _mm_shuffle_ps (low, low, _MM_SHUFFLE (3, 3, 3, 3))));     // 4, 3
    sums = _mm_add_ps (sums, _mm_unpacklo_ps (_mm_movehl_ps (high, high), _mm_shuffle_ps (high, high, 1)));     // 6, 5
    sums = _mm_add_ps (sums, _mm_unpacklo_ps (negativeZero, _mm_shuffle_ps (high, high, _MM_SHUFFLE (3, 3, 3, 3)))); // -0, 7
    *left = _mm_cvtss_f32 (sums);
    if (rightTakesASlot)
        *right = _mm_cvtss_f32 (_mm_shuffle_ps (sums, sums, _MM_SHUFFLE (1, 1, 1, 1)));
}

// A held run of up to eight slots, a sample at a time with the slots in the lanes: each lane the
// phase slotPhasesEight works out (the bases and increments kept in registers for the run), the
// read and gain of its slot; each channel then sums its slots in their order (a centred slot 0
// into both, then the even slots left and the odd ones right), the two sums side by side. A slot
// past the count adds -0, which leaves every sum as it is; a channel that takes no slot is not
// stored. The sums of addSlotsOneByOneAvx2, bit for bit.
__attribute__ ((target ("avx2"))) void addHeldSlotsInLanes (const float* cycle, const QUOXWavetableKernels::SlotPhases& phases,
                                                            int numSlots, bool centreFirst, bool invert, float centreGain, int n,
                                                            float* left, float* right) noexcept
{
    const __m256i inside = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (numSlots), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i insideLow = _mm256_cvtepi32_epi64 (_mm256_castsi256_si128 (inside));
    const __m256i insideHigh = _mm256_cvtepi32_epi64 (_mm256_extracti128_si256 (inside, 1));
    const __m128 startLow = _mm256_cvtpd_ps (_mm256_maskload_pd (phases.start, insideLow));
    const __m128 startHigh = _mm256_cvtpd_ps (_mm256_maskload_pd (phases.start + 4, insideHigh));
    const __m256 base = _mm256_insertf128_ps (_mm256_castps128_ps256 (startLow), startHigh, 1);
    const __m256 increment = _mm256_maskload_ps (phases.increment, inside);
    const __m256 lanes = _mm256_castsi256_ps (inside);
    const float sign = invert ? -1.0f : 1.0f;
    const __m256 firstGains = _mm256_setr_ps (centreFirst ? sign * centreGain : sign, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    const __m256 first = _mm256_set1_ps (cycle[0]);
    const bool rightTakesASlot = centreFirst || numSlots > 1;
    for (int i = 0; i < n; ++i)
    {
        const __m256 x = _mm256_add_ps (base, _mm256_mul_ps (_mm256_set1_ps ((float) (phases.first + i)), increment));
        sumSlotsInLanes (x, cycle, first, firstGains, lanes, centreFirst, rightTakesASlot, left + i, right + i);
    }
}

// addSlotsFour eight samples at a time. Each pass runs the loop of its form, with what it reads
// held in locals: a store into a channel could otherwise be a store into the pass's gains.
template <bool held>
__attribute__ ((target ("avx2"))) void addSlotsEight (const float* cycle, const QUOXWavetableKernels::SlotPhases& phases,
                                                      const SlotPass* passes, int numPasses, int n) noexcept
{
    const __m256 first = _mm256_set1_ps (cycle[0]);
    for (int q = 0; q < numPasses; ++q)
    {
        const SlotPass pass = passes[q];
        const SlotSource a = slotSource<held> (phases, pass.a);
        const SlotSource b = slotSource<held> (phases, pass.b >= 0 ? pass.b : pass.a);
        const __m256 ga = _mm256_set1_ps (pass.gainA), gb = _mm256_set1_ps (pass.gainB);
        float* const out = pass.out;
        float* const both = pass.both;
        const int groups = n & ~7;
        if (both != nullptr)
            for (int i = 0; i < groups; i += 8)
            {
                const __m256 y = _mm256_mul_ps (ga, readEightAt<false> (cycle, first, phaseEight<held> (a, i)));
                _mm256_storeu_ps (out + i, _mm256_add_ps (_mm256_loadu_ps (out + i), y));
                _mm256_storeu_ps (both + i, _mm256_add_ps (_mm256_loadu_ps (both + i), y));
            }
        else if (pass.b >= 0)
            for (int i = 0; i < groups; i += 8)
            {
                const __m256 ya = _mm256_mul_ps (ga, readEightAt<false> (cycle, first, phaseEight<held> (a, i)));
                const __m256 yb = _mm256_mul_ps (gb, readEightAt<false> (cycle, first, phaseEight<held> (b, i)));
                _mm256_storeu_ps (out + i, _mm256_add_ps (_mm256_add_ps (_mm256_loadu_ps (out + i), ya), yb));
            }
        else
            for (int i = 0; i < groups; i += 8)
            {
                const __m256 y = _mm256_mul_ps (ga, readEightAt<false> (cycle, first, phaseEight<held> (a, i)));
                _mm256_storeu_ps (out + i, _mm256_add_ps (_mm256_loadu_ps (out + i), y));
            }
        addPassTail<held> (cycle, pass, a, b, groups, n);
    }
}
} // namespace
#endif

namespace
{
#if QUOX_WAVETABLE_AVX2
__attribute__ ((target ("avx2"))) bool copyNoticingSilenceEight (float* d, const float* cycle) noexcept
{
    __m256 bits = _mm256_setzero_ps();
    for (int i = 0; i < QUOXWavetableKernels::kCycleLength; i += 8)
    {
        const __m256 x = _mm256_loadu_ps (cycle + i);
        bits = _mm256_or_ps (bits, x);
        if (d != nullptr)
            _mm256_storeu_ps (d + i, x);
    }
    const __m256i magnitude = _mm256_and_si256 (_mm256_castps_si256 (bits), _mm256_set1_epi32 (0x7fffffff));
    return _mm256_testz_si256 (magnitude, magnitude) != 0;
}
#endif

// Copies a cycle into d (unless d is null) and tells whether every sample is a zero of either sign,
// in one pass. Compared as bits: a denormal would compare equal to zero where denormals are flushed.
bool copyNoticingSilence (float* d, const float* cycle) noexcept
{
#if QUOX_WAVETABLE_AVX2
    if (quoxcpu::runsAvx2())
        return copyNoticingSilenceEight (d, cycle);
#endif
    QUOXSimd bits (0.0f);
    for (int i = 0; i < QUOXWavetableKernels::kCycleLength; i += 4)
    {
        const QUOXSimd x = QUOXSimd::loadUnaligned (cycle + i);
        bits = bits | x;
        if (d != nullptr)
            x.store (d + i);
    }
    alignas (16) float lanes[4];
    QUOXSimd::abs (bits).store (lanes);
    uint32_t any[4];
    std::memcpy (any, lanes, sizeof (any));
    return (any[0] | any[1] | any[2] | any[3]) == 0;
}
} // namespace

namespace
{
#if QUOX_WAVETABLE_AVX2
// Groups of eight while the group's next phases are all in the buffer; returns where it stopped.
__attribute__ ((target ("avx2"))) int findPhaseWrapsEight (const float* ph, const float* inc, int n, int* wraps, int& count) noexcept
{
    const __m256 zero = _mm256_setzero_ps(), half = _mm256_set1_ps (0.5f), one = _mm256_set1_ps (1.0f);
    int i = 0;
    for (; i + 8 < n; i += 8)
    {
        const __m256 p = _mm256_loadu_ps (ph + i), next = _mm256_loadu_ps (ph + i + 1), d = _mm256_loadu_ps (inc + i);
        const __m256 far = _mm256_cmp_ps (next, _mm256_sub_ps (p, half), _CMP_LT_OS);
        const __m256 reaches = _mm256_and_ps (_mm256_cmp_ps (d, half, _CMP_GE_OS), _mm256_cmp_ps (_mm256_add_ps (p, d), one, _CMP_GE_OS));
        const __m256 w = _mm256_and_ps (_mm256_cmp_ps (d, zero, _CMP_GT_OS), _mm256_or_ps (far, reaches));
        for (int lanes = _mm256_movemask_ps (w); lanes != 0; lanes &= lanes - 1)
            wraps[count++] = i + __builtin_ctz ((unsigned) lanes);
    }
    return i;
}
#endif
} // namespace

namespace
{
// findPhaseWraps's test for one sample, given the phase after it.
inline bool wrapsAfter (float phase, float next, float increment) noexcept
{
    return increment > 0.0f && (next < phase - 0.5f || (increment >= 0.5f && phase + increment >= 1.0f));
}

// The cycle-end scan of a run whose phases come out in order: each sample waits for the phase
// after it, which the next group (or the next span, or the run's end) gives.
struct PendingWrap
{
    int index = -1;
    float phase = 0.0f, increment = 0.0f;

    void settle (float next, int* wraps, int& count) noexcept
    {
        if (index >= 0 && wrapsAfter (phase, next, increment))
            wraps[count++] = index;
    }
};

// Samples [from, end) of a span from the phase p: groups of four, then single samples. Returns the
// unwrapped phase after them.
template <bool scan>
float integrateSpanPart (const float* inc, float* d, int from, int end, float p, int* wraps, int& count, PendingWrap& pending) noexcept
{
    int j = from;
    for (; j + 4 <= end; j += 4)
    {
        const float i0 = inc[j], i1 = inc[j + 1], i2 = inc[j + 2], i3 = inc[j + 3];
        const float a = i0 + i1;
        wrapFour (QUOXSimd (p, p + i0, p + a, p + (a + i2))).storeUnaligned (d + j);
        p += a + (i2 + i3);
        if constexpr (scan)
            for (int k = j; k < j + 4; ++k)
            {
                pending.settle (d[k], wraps, count);
                pending = { k, d[k], inc[k] };
            }
    }
    for (; j < end; ++j)
    {
        d[j] = wrapOne (p);
        p += inc[j];
        if constexpr (scan)
        {
            pending.settle (d[j], wraps, count);
            pending = { j, d[j], inc[j] };
        }
    }
    return p;
}

#if QUOX_WAVETABLE_AVX2
// Lanes shifted up by `bytes` within each half, zeros coming in: the groups of four stay apart.
template <int bytes>
__attribute__ ((target ("avx2"))) inline __m256 shiftUpInHalves (__m256 x) noexcept
{
    return _mm256_castsi256_ps (_mm256_slli_si256 (_mm256_castps_si256 (x), bytes));
}

// Two groups of four from the phase p, the same sums as the four-sample form: each half holds
// p, p + i0, p + (i0 + i1), p + ((i0 + i1) + i2), the second half from p + ((i0 + i1) + (i2 + i3)).
// Sets `sums` to the eight unwrapped phases; returns the unwrapped phase after them.
__attribute__ ((target ("avx2"))) inline float sumEight (__m256 x, float p, __m256& sums) noexcept
{
    const __m256 s1 = shiftUpInHalves<4> (x);                                // 0, i0, i1, i2
    const __m256 a = _mm256_add_ps (x, s1);                                  // i0, i0 + i1, i1 + i2, i2 + i3
    const __m256 t = _mm256_add_ps (shiftUpInHalves<8> (a), s1);             // lane 3: (i0 + i1) + i2
    const __m256 q = _mm256_blend_ps (_mm256_blend_ps (s1, shiftUpInHalves<4> (a), 0x44), t, 0x88);
    const __m256 groups = _mm256_add_ps (a, _mm256_permute_ps (a, _MM_SHUFFLE (3, 3, 3, 3))); // lane 1: (i0 + i1) + (i2 + i3)
    const float first = _mm_cvtss_f32 (_mm_movehdup_ps (_mm256_castps256_ps128 (groups)));
    const float second = _mm_cvtss_f32 (_mm_movehdup_ps (_mm256_extractf128_ps (groups, 1)));
    const float middle = p + first;
    const __m256 base = _mm256_insertf128_ps (_mm256_set1_ps (p), _mm_set1_ps (middle), 1);
    // Lane 0 of each half is the base itself, not base + 0 (which would turn -0 into +0).
    sums = _mm256_blend_ps (_mm256_add_ps (base, q), base, 0x11);
    return middle + second;
}

// The cycle ends among eight phases w (their increments x, the first at sample `first`), given the
// phase after each: the lanes of `lanes` that findPhaseWraps's test finds.
__attribute__ ((target ("avx2"))) inline void addWrapsEight (__m256 w, __m256 x, __m256 next, int first, int lanes, int* wraps,
                                                           int& count) noexcept
{
    const __m256 zero = _mm256_setzero_ps(), half = _mm256_set1_ps (0.5f), one = _mm256_set1_ps (1.0f);
    const __m256 far = _mm256_cmp_ps (next, _mm256_sub_ps (w, half), _CMP_LT_OS);
    const __m256 reaches = _mm256_and_ps (_mm256_cmp_ps (x, half, _CMP_GE_OS), _mm256_cmp_ps (_mm256_add_ps (w, x), one, _CMP_GE_OS));
    const __m256 hit = _mm256_and_ps (_mm256_cmp_ps (x, zero, _CMP_GT_OS), _mm256_or_ps (far, reaches));
    for (lanes &= _mm256_movemask_ps (hit); lanes != 0; lanes &= lanes - 1)
        wraps[count++] = first + __builtin_ctz ((unsigned) lanes);
}

// Each lane's next phase: the lane above it, and `after` for the last.
__attribute__ ((target ("avx2"))) inline __m256 nextPhases (__m256 w, __m256 after) noexcept
{
    return _mm256_blend_ps (_mm256_permutevar8x32_ps (w, _mm256_setr_epi32 (1, 2, 3, 4, 5, 6, 7, 7)), after, 0x80);
}

// Two groups of four from the phase p when every increment is positive, the same sums as sumEight
// with fewer lanes moved: each half's (i0 + i1) + (i2 + i3) comes out of the add that gives its
// (i0 + i1) + i2, and its i0 + i1 is (i0 + i1) + 0, which is exact for a positive sum. Lane 0 of
// each half is the base + 0, the base itself for a base that is not -0.
__attribute__ ((target ("avx2"))) inline float sumRisingEight (__m256 x, float p, __m256& sums) noexcept
{
    const __m256 s1 = shiftUpInHalves<4> (x);                                // 0, i0, i1, i2
    const __m256 a = _mm256_add_ps (x, s1);                                  // i0, i0 + i1, i1 + i2, i2 + i3
    const __m256 pair = _mm256_permute_ps (a, _MM_SHUFFLE (1, 1, 1, 1));     // i0 + i1 in every lane
    const __m256 rest = _mm256_shuffle_ps (a, s1, _MM_SHUFFLE (3, 0, 0, 3)); // i2 + i3, -, 0, i2
    const __m256 r = _mm256_add_ps (pair, rest);                             // lane 0: the group's sum
    const __m256 q = _mm256_blend_ps (s1, r, 0xcc);                          // 0, i0, i0 + i1, (i0 + i1) + i2
    const float middle = p + _mm256_cvtss_f32 (r);
    const __m256 base = _mm256_insertf128_ps (_mm256_set1_ps (p), _mm_set1_ps (middle), 1);
    sums = _mm256_add_ps (base, q);
    return middle + _mm_cvtss_f32 (_mm256_extractf128_ps (r, 1));
}

// A span of whole groups in the common case: a start in [0, 1), every increment in (0, 0.25] and
// the phase after the span below 2^22. The phases then rise from +0 or more, each wraps as
// p - floor (p), which is exact and so the value wrapPhases gives, and the phase carried on is that
// of wrapCarriedPhase. When the phase after the span is below 2 the phases cross 1 at most once,
// and the span's one cycle end is the sample before its first phase at or above 1, or its last
// sample when the phase after the span reaches 1; a span of higher notes is scanned once written.
// One slot's sums through such a span: the phase so far, the largest increment bits less one and
// how many phases reached 1.
struct RisingSpan
{
    float q;
    __m256i worst;
    int atOrAboveOne;
};

// Not a NaN; a -0 becomes +0 in the sums, which every sum treats alike.
inline bool startsRising (float p) noexcept
{
    return p >= 0.0f && p < 1.0f;
}

template <bool scan>
__attribute__ ((target ("avx2"))) inline void sumRisingGroup (const float* inc, float* d, int j, RisingSpan& s) noexcept
{
    const __m256 x = _mm256_loadu_ps (inc + j);
    __m256 u;
    s.q = sumRisingEight (x, s.q, u);
    _mm256_storeu_ps (d + j, _mm256_sub_ps (u, _mm256_floor_ps (u)));
    if constexpr (scan)
        s.atOrAboveOne += __builtin_popcount ((unsigned) _mm256_movemask_ps (_mm256_cmp_ps (u, _mm256_set1_ps (1.0f), _CMP_GE_OQ)));
    s.worst = _mm256_max_epu32 (s.worst, _mm256_sub_epi32 (_mm256_castps_si256 (x), _mm256_set1_epi32 (1)));
}

// False, having found nothing, when the span was not the common case; it has written its phases
// by then, which the caller rewrites. Otherwise p becomes the wrapped phase after the span.
template <bool scan>
__attribute__ ((target ("avx2"))) inline bool finishRisingSpan (const RisingSpan& s, const float* inc, const float* d, int len, float& p,
                                                              int first, int* wraps, int& count) noexcept
{
    // The bits of a float in (0, 0.25], less one, are at most those of 0.25 less one; those of a
    // zero, a negative, an infinity or a NaN, less one, lie above as unsigned numbers.
    const __m256i limit = _mm256_set1_epi32 (0x3e7fffff);
    const bool inRange = _mm256_movemask_epi8 (_mm256_cmpeq_epi32 (_mm256_max_epu32 (s.worst, limit), limit)) == -1;
    const float q = s.q;
    if (! inRange || ! (q < 4194304.0f))
        return false;
    const float after = q - std::floor (q);
    if constexpr (scan)
    {
        if (! (q < 2.0f))
        {
            // Several cycle ends: the phases are right, so the scan of them finds them.
            const int found = QUOXWavetableKernels::findPhaseWraps (d, inc, len, after, wraps + count);
            for (int k = count; k < count + found; ++k)
                wraps[k] += first;
            count += found;
        }
        else if (s.atOrAboveOne > 0)
            wraps[count++] = first + len - s.atOrAboveOne - 1;
        else if (q >= 1.0f)
            wraps[count++] = first + len - 1;
    }
    p = after;
    return true;
}

// The rising span of `slots` slots in one pass, slot 0's cycle ends scanned where asked: their
// carry chains are independent, so the adds of one overlap those of the other while each slot's
// floats are summed in its own order. done[k] says whether slot k's span was the common case
// (p[k] is then the phase after it).
template <bool scan, int slots>
__attribute__ ((target ("avx2"))) inline void integrateRisingSpans (const float* const* inc, float* const* d, int len, float* p, bool* done,
                                                                  int first, int* wraps, int& count) noexcept
{
    RisingSpan s[(size_t) slots];
    for (int k = 0; k < slots; ++k)
        s[k] = { p[k] + 0.0f, _mm256_setzero_si256(), 0 };
    for (int j = 0; j < len; j += 8)
    {
        sumRisingGroup<scan> (inc[0], d[0], j, s[0]);
        for (int k = 1; k < slots; ++k)
            sumRisingGroup<false> (inc[k], d[k], j, s[k]);
    }
    done[0] = finishRisingSpan<scan> (s[0], inc[0], d[0], len, p[0], first, wraps, count);
    for (int k = 1; k < slots; ++k)
        done[k] = finishRisingSpan<false> (s[k], inc[k], d[k], len, p[k], first, nullptr, count);
}

// Any span: groups of eight, each group's cycle ends found once the group after it gives its last
// lane's next phase, then the rest of the span sample by sample. The span's last sample is left in
// `pending` for the next span's first phase.
template <bool scan>
__attribute__ ((target ("avx2"))) float integrateAnySpan (const float* inc, float* d, int from, int end, float p, int* wraps,
                                                        int& count, PendingWrap& pending) noexcept
{
    bool held = false;
    __m256 heldPhases = _mm256_setzero_ps(), heldIncrements = _mm256_setzero_ps();
    int heldFirst = 0;
    int j = from;
    for (; j + 8 <= end; j += 8)
    {
        const __m256 x = _mm256_loadu_ps (inc + j);
        __m256 u;
        p = sumEight (x, p, u);
        const __m256 w = wrapEight (u);
        _mm256_storeu_ps (d + j, w);
        if constexpr (scan)
        {
            if (held)
                addWrapsEight (heldPhases, heldIncrements, nextPhases (heldPhases, _mm256_broadcastss_ps (_mm256_castps256_ps128 (w))),
                               heldFirst, 0xff, wraps, count);
            held = true;
            heldPhases = w;
            heldIncrements = x;
            heldFirst = j;
        }
    }
    if (scan && held)
    {
        addWrapsEight (heldPhases, heldIncrements, nextPhases (heldPhases, heldPhases), heldFirst, 0x7f, wraps, count);
        pending = { heldFirst + 7, d[heldFirst + 7], inc[heldFirst + 7] };
    }
    return integrateSpanPart<scan> (inc, d, j, end, p, wraps, count, pending);
}
} // namespace

// A steady note's spans: the rising spans of every slot one after another, the phases carried in
// registers from span to span, without the per-span records the general loop keeps for spans
// that are not the common case.
namespace
{
// The full spans from the run's start while every slot's span is the common case; returns where
// they stop (0 for none). p becomes each slot's phase there; the cycle ends of those spans are
// added. The span where they stop goes to the general loop from the phases it starts from: its
// cycle ends found here are taken back, its phases written again there.
template <bool scan, int slots>
__attribute__ ((target ("avx2"))) inline int integrateRisingRun (const float* const* inc, float* const* d, int n, float* p, int span,
                                                               int* wraps, int& count) noexcept
{
    if (span % 8 != 0)
        return 0;
    const float* in[(size_t) slots];
    float* out[(size_t) slots];
    float q[(size_t) slots];
    for (int k = 0; k < slots; ++k)
    {
        in[k] = inc[k];
        out[k] = d[k];
        q[k] = p[k];
    }
    // Only the run's starts need the test: a common span carries on a phase in [0, 1).
    bool rising = true;
    for (int k = 0; k < slots; ++k)
        rising = rising && startsRising (q[k]);
    int s0 = 0;
    for (; rising && s0 + span <= n; s0 += span)
    {
        RisingSpan s[(size_t) slots];
        for (int k = 0; k < slots; ++k)
            s[k] = { q[k] + 0.0f, _mm256_setzero_si256(), 0 };
        for (int j = 0; j < span; j += 8)
        {
            sumRisingGroup<scan> (in[0], out[0], j, s[0]);
            for (int k = 1; k < slots; ++k)
                sumRisingGroup<false> (in[k], out[k], j, s[k]);
        }
        const int before = count;
        float after[(size_t) slots];
        for (int k = 0; k < slots; ++k)
            after[k] = q[k];
        bool common = finishRisingSpan<scan> (s[0], in[0], out[0], span, after[0], s0, wraps, count);
        for (int k = 1; k < slots; ++k)
            common = finishRisingSpan<false> (s[k], in[k], out[k], span, after[k], s0, nullptr, count) && common;
        if (! common)
        {
            count = before;
            break;
        }
        for (int k = 0; k < slots; ++k)
        {
            q[k] = after[k];
            in[k] += span;
            out[k] += span;
        }
    }
    for (int k = 0; k < slots; ++k)
        p[k] = q[k];
    return s0;
}

// A run of one slot whose increments are all one value: the steady spans of a pitch routed but
// standing (a routed detune at one slot, a modulation that stays), taken with no increment read.
// True where the n increments are the same bits and in the rising spans' range (0, 0.25]; the
// first and last vectors are looked at first, so a moving pitch is told at once.
__attribute__ ((target ("avx2"))) inline bool holdsOneRisingIncrement (const float* inc, int n) noexcept
{
    if (n < 8)
        return false;
    uint32_t bits;
    std::memcpy (&bits, inc, sizeof (bits));
    if (bits - 1u > 0x3e7fffffu)
        return false;
    const __m256i first = _mm256_set1_epi32 ((int) bits);
    const auto* rows = reinterpret_cast<const __m256i_u*> (inc);
    __m256i differ = _mm256_or_si256 (_mm256_xor_si256 (_mm256_loadu_si256 (rows), first),
                                      _mm256_xor_si256 (_mm256_loadu_si256 (reinterpret_cast<const __m256i_u*> (inc + n - 8)), first));
    if (! _mm256_testz_si256 (differ, differ))
        return false;
    for (int j = 8; j + 8 < n; j += 8)
        differ = _mm256_or_si256 (differ, _mm256_xor_si256 (_mm256_loadu_si256 (reinterpret_cast<const __m256i_u*> (inc + j)), first));
    return _mm256_testz_si256 (differ, differ);
}

// integrateRisingRun for one slot whose increments are all c (holdsOneRisingIncrement): the same
// spans, phases, cycle ends and stop. With every increment c, sumRisingEight's sums are each
// half's base plus 0, c, (c + c) + 0 and (c + c) + c, and a group's sum is (c + c) + (c + c): the
// same operations on the same values, worked out once for the run.
template <bool scan>
__attribute__ ((target ("avx2"))) inline int integrateOneIncrementRun (const float* inc, float* d, int n, float& p, int span, int* wraps,
                                                                     int& count) noexcept
{
    if (span % 8 != 0 || ! startsRising (p))
        return 0;
    const float c = inc[0], two = c + c, group = two + two;
    const __m256 steps = _mm256_setr_ps (0.0f, c, two + 0.0f, two + c, 0.0f, c, two + 0.0f, two + c);
    const __m256i worst = _mm256_sub_epi32 (_mm256_castps_si256 (_mm256_set1_ps (c)), _mm256_set1_epi32 (1));
    const __m256 one = _mm256_set1_ps (1.0f);
    float q = p;
    int s0 = 0;
    for (; s0 + span <= n; s0 += span)
    {
        float* out = d + s0;
        float sum = q + 0.0f;
        int atOrAboveOne = 0;
        for (int j = 0; j < span; j += 8)
        {
            const float middle = sum + group;
            const __m256 u = _mm256_add_ps (_mm256_insertf128_ps (_mm256_set1_ps (sum), _mm_set1_ps (middle), 1), steps);
            sum = middle + group;
            _mm256_storeu_ps (out + j, _mm256_sub_ps (u, _mm256_floor_ps (u)));
            if constexpr (scan)
                atOrAboveOne += __builtin_popcount ((unsigned) _mm256_movemask_ps (_mm256_cmp_ps (u, one, _CMP_GE_OQ)));
        }
        const int before = count;
        float after = q;
        if (! finishRisingSpan<scan> ({ sum, worst, atOrAboveOne }, inc + s0, out, span, after, s0, wraps, count))
        {
            count = before;
            break;
        }
        q = after;
    }
    p = q;
    return s0;
}

// The spans of `slots` slots side by side (slot 0's cycle ends scanned where asked), each slot's
// phases those of the one-slot integration: the rising spans of all slots in one pass where every
// start allows it, any other span slot by slot, after the steady spans a run starts with
// (integrateRisingRun). inc, d and p hold each slot's increments, phases and start (then the phase
// after the n samples).
template <bool scan, int slots>
__attribute__ ((target ("avx2"))) void integrateSpansEight (const float* const* inc, float* const* d, int n, float* p, int span, int* wraps,
                                                          int& count) noexcept
{
    PendingWrap pending;
    int steady = 0;
    if (slots == 1 && holdsOneRisingIncrement (inc[0], n))
        steady = integrateOneIncrementRun<scan> (inc[0], d[0], n, p[0], span, wraps, count);
    else
        steady = integrateRisingRun<scan, slots> (inc, d, n, p, span, wraps, count);
    for (int s0 = steady; s0 < n; s0 += span)
    {
        const int end = std::min (s0 + span, n);
        // A span's first phase is the carried one (its wrap changes no value in [0, 1)).
        if (scan && pending.index >= 0)
        {
            pending.settle (p[0], wraps, count);
            pending.index = -1;
        }
        bool done[(size_t) slots] {}, rising[(size_t) slots];
        bool allRising = true;
        for (int k = 0; k < slots; ++k)
            allRising = (rising[k] = (end - s0) % 8 == 0 && startsRising (p[k])) && allRising;
        const float* spanInc[(size_t) slots];
        float* spanD[(size_t) slots];
        float q[(size_t) slots];
        for (int k = 0; k < slots; ++k)
        {
            spanInc[k] = inc[k] + s0;
            spanD[k] = d[k] + s0;
            q[k] = p[k];
        }
        if (allRising)
            integrateRisingSpans<scan, slots> (spanInc, spanD, end - s0, q, done, s0, wraps, count);
        else
        {
            // A start outside [0, 1) is rare: each slot on its own, as the one-slot pass takes it.
            if (rising[0])
                integrateRisingSpans<scan, 1> (spanInc, spanD, end - s0, q, done, s0, wraps, count);
            for (int k = 1; k < slots; ++k)
                if (rising[k])
                    integrateRisingSpans<false, 1> (spanInc + k, spanD + k, end - s0, q + k, done + k, s0, nullptr, count);
        }
        for (int k = 0; k < slots; ++k)
            if (done[k])
                p[k] = q[k];
        for (int k = 0; k < slots; ++k)
        {
            if (done[k])
                continue;
            if (k == 0)
                p[0] = QUOXWavetableKernels::wrapCarriedPhase (integrateAnySpan<scan> (inc[0], d[0], s0, end, p[0], wraps, count, pending));
            else
            {
                PendingWrap unused;
                int none = 0;
                p[k] = QUOXWavetableKernels::wrapCarriedPhase (integrateAnySpan<false> (inc[k], d[k], s0, end, p[k], nullptr, none, unused));
            }
        }
    }
    if constexpr (scan)
        pending.settle (p[0], wraps, count);
}
#endif
} // namespace

namespace
{
// How many of the next steps of p += increment (p positive, inside one power of two in [2^-126, 1))
// are a progression of the same number of last-digit units, and that number: while the sum stays
// inside the power of two it rounds to the same unit, unless the step is a half unit off a whole
// one, where rounding alternates. Returns the count of values p + k x stride units (k from 0) that
// lie inside, at most `limit`, with `last` the k past which the next power of two begins; 0 where
// p, or its step, needs a single step instead.
int progressionStretch (uint32_t bits, float increment, int limit, uint32_t& stride, int64_t& last) noexcept
{
    constexpr uint32_t kTopMantissa = 0xffffff;
    // The biased exponent: values in [2^-126, 1) have 1 to 126; zero, denormals and anything
    // outside take a single step.
    const int exponent = (int) (bits >> 23);
    if (exponent < 1 || exponent > 126)
        return 0;
    // The step (positive) in units of the value's last digit, exactly: its whole mantissa shifted
    // by the difference of the exponents (a denormal step counts as exponent 1 without the top bit).
    uint32_t stepBits;
    std::memcpy (&stepBits, &increment, sizeof (stepBits));
    const int stepExponent = (int) (stepBits >> 23);
    if (stepExponent > 254)
        return 0;
    const uint32_t stepMantissa = (stepBits & 0x7fffff) | (stepExponent > 0 ? 0x800000u : 0u);
    const int shift = exponent - std::max (stepExponent, 1);
    // A step of 2^23 units or more (the value's own size) crosses the power of two at once.
    if (shift < 1)
        return 0;
    if (shift > 25)
        stride = 0; // below a quarter unit: the sum rounds back to the value
    else
    {
        const uint32_t whole = stepMantissa >> shift, rest = stepMantissa & ((1u << shift) - 1u), half = 1u << (shift - 1);
        // A step a half unit off a whole one rounds the sums alternately.
        if (rest == half)
            return 0;
        stride = whole + (rest > half ? 1u : 0u);
    }
    const uint32_t mantissa = (bits & 0x7fffff) | 0x800000;
    // A 32-bit division: both fit, and it takes a fraction of the 64-bit one's time.
    last = stride == 0 ? (int64_t) limit : (int64_t) ((uint32_t) (kTopMantissa - mantissa) / stride);
    return (int) std::min<int64_t> (last + 1, (int64_t) limit);
}

#if QUOX_WAVETABLE_AVX2
// A progression's count values eight at a time, the last few through a mask.
__attribute__ ((target ("avx2"))) void writeProgressionEight (float* out, uint32_t bits, uint32_t stride, int count) noexcept
{
    const __m256i lanes = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);
    __m256i v = _mm256_add_epi32 (_mm256_set1_epi32 ((int) bits), _mm256_mullo_epi32 (lanes, _mm256_set1_epi32 ((int) stride)));
    const __m256i eight = _mm256_set1_epi32 ((int) (stride * 8u));
    int k = 0;
    for (; k + 8 <= count; k += 8)
    {
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out + k), v);
        v = _mm256_add_epi32 (v, eight);
    }
    if (k < count)
        _mm256_maskstore_epi32 (reinterpret_cast<int*> (out + k), _mm256_cmpgt_epi32 (_mm256_set1_epi32 (count - k), lanes), v);
}
#endif

// Writes the progression's count values from bits on; returns the bits reached after count
// steps inside the power of two, or those of its last value when the next step leaves it. The
// values are whole numbers of bits, the same however many are worked out at once.
uint32_t writeProgression (float* out, uint32_t bits, uint32_t stride, int count, int64_t last) noexcept
{
#if QUOX_WAVETABLE_AVX2
    if (quoxcpu::runsAvx2())
        writeProgressionEight (out, bits, stride, count);
    else
#endif
        for (int k = 0; k < count; ++k)
        {
            const uint32_t v = bits + (uint32_t) k * stride;
            std::memcpy (out + k, &v, sizeof (v));
        }
    return bits + (uint32_t) (count <= last ? count : count - 1) * stride;
}
} // namespace

float QUOXWavetableKernels::stepPhases (float* out, int n, float p, float increment) noexcept
{
    auto step = [increment] (float x) {
        x += increment;
        if (x >= 1.0f)
            x -= 1.0f;
        return x;
    };
    // Longer steps cross a power of two every few samples: the plain loop is cheaper there.
    int j = 0;
    if (! stepsAsProgressions (increment))
    {
        for (; j < n; ++j)
        {
            out[j] = p;
            p = step (p);
        }
        return p;
    }
    while (j < n)
    {
        uint32_t bits;
        std::memcpy (&bits, &p, sizeof (bits));
        uint32_t stride = 0;
        int64_t last = 0;
        const int count = progressionStretch (bits, increment, n - j, stride, last);
        if (count == 0)
        {
            out[j++] = p;
            p = step (p);
            continue;
        }
        const uint32_t after = writeProgression (out + j, bits, stride, count, last);
        j += count;
        std::memcpy (&p, &after, sizeof (p));
        if (count > last)
            p = step (p);
    }
    return p;
}

void QUOXWavetableKernels::crossfadeWeights (float* out, int n, float w, float step) noexcept
{
    int j = 0;
    auto single = [&] {
        out[j++] = std::clamp (w, 0.0f, 1.0f);
        w += step;
    };
    // A weight that does not rise, or a step that is not finite, takes the plain loop.
    if (! (step > 0.0f) || ! isFinite (step))
    {
        while (j < n)
            single();
        return;
    }
    while (j < n)
    {
        // A rising weight held at 1 stays there: every later sum is at least as large.
        if (w >= 1.0f)
        {
            std::fill (out + j, out + n, 1.0f);
            return;
        }
        uint32_t bits;
        std::memcpy (&bits, &w, sizeof (bits));
        uint32_t stride = 0;
        int64_t last = 0;
        // Inside (0, 1) the held weight is the weight itself.
        const int count = progressionStretch (bits, step, n - j, stride, last);
        if (count < 2)
        {
            single();
            continue;
        }
        const uint32_t after = writeProgression (out + j, bits, stride, count, last);
        j += count;
        std::memcpy (&w, &after, sizeof (w));
        if (count > last)
            w += step;
    }
}

float QUOXWavetableKernels::wrapCarriedPhase (float p) noexcept
{
    if (! isFinite (p))
        return 0.0f;
    if (p >= 1.0f || p < 0.0f)
    {
        p -= std::floor (p);
        // A tiny negative phase rounds to exactly 1 after the subtraction.
        if (p >= 1.0f)
            p = 0.0f;
    }
    return p;
}

float QUOXWavetableKernels::integratePhaseSpans (const float* inc, float* d, int n, float p, int span, int* wraps,
                                                 int& numWraps) noexcept
{
    numWraps = 0;
    if (n <= 0)
        return p;
    span = std::max (1, span);
#if QUOX_WAVETABLE_AVX2
    if (quoxcpu::runsAvx2())
    {
        if (wraps != nullptr)
            integrateSpansEight<true, 1> (&inc, &d, n, &p, span, wraps, numWraps);
        else
            integrateSpansEight<false, 1> (&inc, &d, n, &p, span, nullptr, numWraps);
        return p;
    }
#endif
    PendingWrap unused;
    for (int s0 = 0; s0 < n; s0 += span)
        p = wrapCarriedPhase (integrateSpanPart<false> (inc, d, s0, std::min (s0 + span, n), p, nullptr, numWraps, unused));
    if (wraps != nullptr)
        numWraps = findPhaseWraps (d, inc, n, p, wraps);
    return p;
}

void QUOXWavetableKernels::integrateSlotPhaseSpans (const float* const* inc, float* const* d, int offset, int numSlots, int n,
                                                    float* phases, int span, int* wraps, int& numWraps) noexcept
{
    numWraps = 0;
    int k = 0;
#if QUOX_WAVETABLE_AVX2
    if (quoxcpu::runsAvx2() && n > 0)
    {
        span = std::max (1, span);
        // Two slots a pass, three where three are left (an odd unison leaves none alone): slot 0
        // with its cycle ends and the next, then the rest.
        auto pass = [&] (auto slots) {
            constexpr int count = decltype (slots)::value;
            const float* slotInc[(size_t) count];
            float* slotD[(size_t) count];
            for (int i = 0; i < count; ++i)
            {
                slotInc[i] = inc[k + i] + offset;
                slotD[i] = d[k + i] + offset;
            }
            if (k == 0 && wraps != nullptr)
                integrateSpansEight<true, count> (slotInc, slotD, n, phases + k, span, wraps, numWraps);
            else
            {
                int none = 0;
                integrateSpansEight<false, count> (slotInc, slotD, n, phases + k, span, nullptr, none);
            }
            k += count;
        };
        while (numSlots - k >= 2)
        {
            if (numSlots - k == 3)
                pass (std::integral_constant<int, 3>());
            else
                pass (std::integral_constant<int, 2>());
        }
    }
#endif
    for (; k < numSlots; ++k)
    {
        int count = 0;
        phases[k] = integratePhaseSpans (inc[k] + offset, d[k] + offset, n, phases[k], span, k == 0 ? wraps : nullptr, count);
        if (k == 0)
            numWraps = count;
    }
}

int QUOXWavetableKernels::findPhaseWraps (const float* ph, const float* inc, int n, float after, int* wraps) noexcept
{
    int count = 0, i = 0;
#if QUOX_WAVETABLE_AVX2
    if (quoxcpu::runsAvx2())
        i = findPhaseWrapsEight (ph, inc, n, wraps, count);
#endif
    // Four samples at a time while the next phase is in the buffer; boundaries are rare.
    const QUOXSimd zero (0.0f), half (0.5f), one (1.0f);
    for (; i + QUOXSimd::kLanes < n; i += QUOXSimd::kLanes)
    {
        const QUOXSimd p = QUOXSimd::loadUnaligned (ph + i), next = QUOXSimd::loadUnaligned (ph + i + 1);
        const QUOXSimd d = QUOXSimd::loadUnaligned (inc + i);
        const QUOXSimd w = QUOXSimd::greaterThan (d, zero)
                           & (QUOXSimd::lessThan (next, p - half) | (QUOXSimd::greaterOrEqual (d, half) & QUOXSimd::greaterOrEqual (p + d, one)));
        if (const int lanes = w.laneMask(); lanes != 0)
            for (int k = 0; k < QUOXSimd::kLanes; ++k)
                if ((lanes >> k) & 1)
                    wraps[count++] = i + k;
    }
    for (; i < n; ++i)
    {
        const float next = i + 1 < n ? ph[i + 1] : after;
        const float d = inc[i];
        if (d > 0.0f && (next < ph[i] - 0.5f || (d >= 0.5f && ph[i] + d >= 1.0f)))
            wraps[count++] = i;
    }
    return count;
}

bool QUOXWavetableKernels::wrapCycleForReads (const float* cycle, int numReads, WrappedCycle& scratch) noexcept
{
    if (! readsRepayWrappedCycle (numReads))
        return false;
    scratch.silent = copyNoticingSilence (scratch.samples, cycle);
    std::fill (std::begin (scratch.samples) + kCycleLength, std::end (scratch.samples), cycle[0]);
    return true;
}

bool QUOXWavetableKernels::isSilentCycle (const float* cycle) noexcept
{
    return copyNoticingSilence (nullptr, cycle);
}

void QUOXWavetableKernels::addSignedZero (float* d, int n, bool negative) noexcept
{
    // Read through a volatile: the compiler would drop x + (-0), which is x only where denormals
    // are kept.
    volatile float signedZero = negative ? -0.0f : 0.0f;
    const float z = signedZero;
    const QUOXSimd zero (z);
    int i = 0;
    for (; i + 4 <= n; i += 4)
        (QUOXSimd::loadUnaligned (d + i) + zero).storeUnaligned (d + i);
    for (; i < n; ++i)
        d[i] += z;
}

void QUOXWavetableKernels::addInterpolated (const float* cycle, const float* phase, int n, float gain, float* out, bool wrapped) noexcept
{
    addInterpolatedFour (cycle, phase, n, gain, out, nullptr, wrapped);
}

void QUOXWavetableKernels::addInterpolatedTwo (const float* cycle, const float* phaseA, float gainA, const float* phaseB, float gainB,
                                               int n, float* out, bool wrapped) noexcept
{
    int i = 0;
#if QUOX_WAVETABLE_AVX2
    if (quoxcpu::runsAvx2())
        i = wrapped ? addTwoEight<true> (cycle, phaseA, gainA, phaseB, gainB, n, out)
                    : addTwoEight<false> (cycle, phaseA, gainA, phaseB, gainB, n, out);
#endif
    addInterpolatedFour (cycle, phaseA + i, n - i, gainA, out + i, nullptr, wrapped);
    addInterpolatedFour (cycle, phaseB + i, n - i, gainB, out + i, nullptr, wrapped);
}

namespace
{
// addSlots over samples that lie in one span of a held run (or come from buffers); inlined, so
// that a render from buffers costs no more calls than it did.
__attribute__ ((always_inline)) inline void addSlotsInSpan (const float* cycle, const QUOXWavetableKernels::SlotPhases& phases, int numSlots, bool centreFirst, bool invert,
                     float centreGain, int n, float* left, float* right) noexcept
{
    constexpr int kMaxRenderSlots = QUOXWavetableKernels::kMaxRenderSlots;
    constexpr int kSlotAfterSlotBelow = QUOXWavetableKernels::kSlotAfterSlotBelow;
    const bool held = phases.start != nullptr;
#if QUOX_WAVETABLE_AVX2
    const bool avx2 = quoxcpu::runsAvx2();
    // A few samples of a few held slots side by side in the lanes; past that, the passes take the
    // groups of eight and the lanes the samples after them (cheaper than a pass's single samples).
    const bool heldInLanes = avx2 && held && numSlots > 0 && numSlots <= QUOXWavetableKernels::kHeldSlotsInLanesAtMost;
    if (heldInLanes && n < QUOXWavetableKernels::kHeldSlotsInLanesBelow)
    {
        addHeldSlotsInLanes (cycle, phases, numSlots, centreFirst, invert, centreGain, n, left, right);
        return;
    }
#endif
    if (n < kSlotAfterSlotBelow)
    {
#if QUOX_WAVETABLE_AVX2
        if (avx2)
        {
            if (held)
                addSlotsOneByOneAvx2<true> (cycle, phases, numSlots, centreFirst, invert, centreGain, n, left, right);
            else
                addSlotsOneByOneAvx2<false> (cycle, phases, numSlots, centreFirst, invert, centreGain, n, left, right);
            return;
        }
#endif
        if (held)
            addSlotsOneByOne<true> (cycle, phases, numSlots, centreFirst, invert, centreGain, n, left, right);
        else
            addSlotsOneByOne<false> (cycle, phases, numSlots, centreFirst, invert, centreGain, n, left, right);
        return;
    }
    SlotPass passes[2 * kMaxRenderSlots];
    const int numPasses = placeSlots (numSlots, centreFirst, invert, centreGain, left, right, passes);
#if QUOX_WAVETABLE_AVX2
    if (avx2)
    {
        if (held)
        {
            const int groups = heldInLanes ? n & ~7 : n;
            addSlotsEight<true> (cycle, phases, passes, numPasses, groups);
            if (groups < n)
            {
                QUOXWavetableKernels::SlotPhases tail = phases;
                tail.first += groups;
                addHeldSlotsInLanes (cycle, tail, numSlots, centreFirst, invert, centreGain, n - groups, left + groups, right + groups);
            }
        }
        else
            addSlotsEight<false> (cycle, phases, passes, numPasses, n);
        return;
    }
#endif
    if (held)
        addSlotsFour<true> (cycle, phases, passes, numPasses, n);
    else
        addSlotsFour<false> (cycle, phases, passes, numPasses, n);
}

// A held run across span edges, each span from its own base.
[[gnu::noinline]] void addHeldSlotsSpanBySpan (const float* cycle, const QUOXWavetableKernels::SlotPhases& phases, int numSlots, bool centreFirst,
                             bool invert, float centreGain, int n, float* left, float* right) noexcept;
} // namespace

void QUOXWavetableKernels::addSlots (const float* cycle, const SlotPhases& phases, int numSlots, bool centreFirst, bool invert,
                                     float centreGain, int n, float* left, float* right) noexcept
{
    numSlots = std::clamp (numSlots, 0, kMaxRenderSlots);
    const int span = phases.span;
    if (phases.start == nullptr || span <= 0 || (phases.first < span && phases.first + n <= span))
    {
        addSlotsInSpan (cycle, phases, numSlots, centreFirst, invert, centreGain, n, left, right);
        return;
    }
    addHeldSlotsSpanBySpan (cycle, phases, numSlots, centreFirst, invert, centreGain, n, left, right);
}

namespace
{
[[gnu::noinline]] void addHeldSlotsSpanBySpan (const float* cycle, const QUOXWavetableKernels::SlotPhases& phases, int numSlots,
                                               bool centreFirst, bool invert, float centreGain, int n, float* left,
                                               float* right) noexcept
{
    using K = QUOXWavetableKernels;
    const int span = phases.span;
    // Span by span, each from its base: the bases the fill carries (heldPhasesAfter over whole
    // spans is its recurrence), the samples of a span counted from the span's start. Each sample
    // still takes its slots' reads in pass order, so splitting the samples changes no sum.
    double bases[K::kMaxRenderSlots];
    const int firstSpan = phases.first / span;
    K::heldPhasesAfter (phases.start, phases.increment, numSlots, firstSpan * span, span, bases);
    K::SlotPhases inSpan;
    inSpan.start = bases;
    inSpan.increment = phases.increment;
    int i = 0;
    for (int s0 = firstSpan * span; i < n; s0 += span)
    {
        if (s0 > firstSpan * span)
            K::heldPhasesAfter (bases, phases.increment, numSlots, span, span, bases);
        inSpan.first = phases.first + i - s0;
        const int len = std::min (n - i, span - inSpan.first);
        // A span's samples through addSlots itself (inSpan gives no span): its one copy of the body.
        K::addSlots (cycle, inSpan, numSlots, centreFirst, invert, centreGain, len, left + i, right + i);
        i += len;
    }
}
} // namespace

bool QUOXWavetableKernels::heldPhasesAlikeInEveryForm (const float* increment, int numSlots, int span) noexcept
{
    for (int k = 0; k < numSlots; ++k)
        if (! (std::abs (increment[k]) * (float) span <= kHeldStepsAlikeInEveryForm))
            return false;
    return true;
}

void QUOXWavetableKernels::addInterpolatedToBoth (const float* cycle, const float* phase, int n, float gain,
                                                  float* left, float* right, bool wrapped) noexcept
{
    addInterpolatedFour (cycle, phase, n, gain, left, right, wrapped);
}

#if QUOX_WAVETABLE_AVX2
namespace
{
__attribute__ ((target ("avx2"))) int wrapPhasesEight (float* d, int n) noexcept
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps (d + i, wrapEight (_mm256_loadu_ps (d + i)));
    return i;
}
} // namespace
#endif

void QUOXWavetableKernels::wrapPhases (float* d, int n) noexcept
{
    // max with the value first turns NaN into 0; min keeps a rounded-up 1 inside.
    int i = 0;
#if QUOX_WAVETABLE_AVX2
    if (quoxcpu::runsAvx2())
        i = wrapPhasesEight (d, n);
#endif
    for (; i + 4 <= n; i += 4)
        wrapFour (QUOXSimd::loadUnaligned (d + i)).storeUnaligned (d + i);
    for (; i < n; ++i)
        d[i] = wrapOne (d[i]);
}

#if QUOX_WAVETABLE_AVX2
namespace
{
__attribute__ ((target ("avx2"))) int addScaledAndWrapEight (float* d, const float* s, float scale, int n) noexcept
{
    const __m256 k = _mm256_set1_ps (scale);
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps (d + i, wrapEight (_mm256_add_ps (_mm256_loadu_ps (d + i), _mm256_mul_ps (_mm256_loadu_ps (s + i), k))));
    return i;
}
} // namespace
#endif

void QUOXWavetableKernels::addScaledAndWrap (float* d, const float* s, float scale, int n) noexcept
{
    // The samples wrapPhases takes eight, four or one at a time are taken so here too.
    int i = 0;
#if QUOX_WAVETABLE_AVX2
    if (quoxcpu::runsAvx2())
        i = addScaledAndWrapEight (d, s, scale, n);
#endif
    const QUOXSimd k (scale);
    for (; i + 4 <= n; i += 4)
        wrapFour (QUOXSimd::loadUnaligned (d + i) + QUOXSimd::loadUnaligned (s + i) * k).storeUnaligned (d + i);
    for (; i < n; ++i)
    {
        const float offset = s[i] * scale;
        d[i] = wrapOne (d[i] + offset);
    }
}

void QUOXWavetableKernels::fillWrappedPhases (float* d, float base, float increment, int n) noexcept
{
    int i = 0;
#if QUOX_WAVETABLE_AVX2
    if (quoxcpu::runsAvx2())
        i = fillWrappedEight (d, base, increment, n);
#endif
    fillWrappedTail (d, base, increment, i, n);
}

namespace
{
// The longest span whose steps the span fills keep at hand.
constexpr int kMaxTabledSpan = 256;

// The span by span fill of fillWrappedPhaseSpans in four lanes; the steps j x increment are the
// same in every span of a slot, so they are multiplied once. The same values as fillWrappedPhases.
double fillSpansFour (float* d, double start, float increment, int n, int span) noexcept
{
    double base = start;
    if (span > kMaxTabledSpan)
    {
        for (int s0 = 0; s0 < n; s0 += span)
        {
            const int len = std::min (span, n - s0);
            QUOXWavetableKernels::fillWrappedPhases (d + s0, (float) base, increment, len);
            base = QUOXWavetableKernels::wrapPhaseExact (base + (double) len * (double) increment);
        }
        return base;
    }
    alignas (16) float steps[kMaxTabledSpan];
    const QUOXSimd lanes (0.0f, 1.0f, 2.0f, 3.0f), inc (increment);
    for (int i = 0; i + 4 <= std::min (span, n); i += 4)
        ((lanes + QUOXSimd ((float) i)) * inc).store (steps + i);
    for (int s0 = 0; s0 < n; s0 += span)
    {
        const int len = std::min (span, n - s0);
        float* out = d + s0;
        const float b = (float) base;
        const QUOXSimd bv (b);
        int i = 0;
        for (; i + 4 <= len; i += 4)
            wrapFour (bv + QUOXSimd::load (steps + i)).storeUnaligned (out + i);
        for (; i < len; ++i)
            out[i] = wrapOne (b + (float) i * increment);
        base = QUOXWavetableKernels::wrapPhaseExact (base + (double) len * (double) increment);
    }
    return base;
}
} // namespace

#if QUOX_WAVETABLE_AVX2
namespace
{
// Phases below 2^22 in magnitude are where the magic-number floor is exact; a span whose steps
// stay below 2^21 keeps every phase inside that (its start is below 1).
constexpr float kExactFloorSteps = 2097152.0f;

// fillWrappedPhaseSpans in one function compiled for AVX2: the calls per span, the processor check
// and the double floor (a library call in the SSE2 baseline, one instruction here) cost more than
// the 64 phases of a span themselves. Each sample takes the form it takes in fillWrappedPhases,
// and gets the same value: the steps j x increment are the same in every span of a slot, so they
// are multiplied once; and where the phases stay in the range of the exact floor, the processor's
// floor instruction stands for the four operations of the magic-number one.
__attribute__ ((target ("avx2"))) double fillSpansEight (float* d, double start, float increment, int n, int span) noexcept
{
    double base = start;
    if (span > kMaxTabledSpan || ! (std::abs (increment) * (float) span <= kExactFloorSteps))
    {
        for (int s0 = 0; s0 < n; s0 += span)
        {
            const int len = std::min (span, n - s0);
            const float b = (float) base;
            fillWrappedTail (d + s0, b, increment, fillWrappedEight (d + s0, b, increment, len), len);
            base = QUOXWavetableKernels::wrapPhaseExact (base + (double) len * (double) increment);
        }
        return base;
    }

    alignas (32) float steps[kMaxTabledSpan];
    const __m256 lanes = _mm256_setr_ps (0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
    const __m256 inc = _mm256_set1_ps (increment);
    for (int i = 0; i + 8 <= std::min (span, n); i += 8)
        _mm256_store_ps (steps + i, _mm256_mul_ps (_mm256_add_ps (lanes, _mm256_set1_ps ((float) i)), inc));
    const __m256 zero = _mm256_setzero_ps(), below = _mm256_set1_ps (0.99999994f);
    for (int s0 = 0; s0 < n; s0 += span)
    {
        const int len = std::min (span, n - s0);
        float* out = d + s0;
        const float b = (float) base;
        const __m256 b8 = _mm256_set1_ps (b);
        int i = 0;
        for (; i + 8 <= len; i += 8)
        {
            const __m256 p = _mm256_add_ps (b8, _mm256_load_ps (steps + i));
            _mm256_storeu_ps (out + i, _mm256_min_ps (_mm256_max_ps (_mm256_sub_ps (p, _mm256_floor_ps (p)), zero), below));
        }
        fillWrappedTail (out, b, increment, i, len);
        base = QUOXWavetableKernels::wrapPhaseExact (base + (double) len * (double) increment);
    }
    return base;
}
} // namespace
#endif

double QUOXWavetableKernels::fillWrappedPhaseSpans (float* d, double start, float increment, int n, int span) noexcept
{
    span = std::max (1, span);
#if QUOX_WAVETABLE_AVX2
    if (quoxcpu::runsAvx2())
        return fillSpansEight (d, start, increment, n, span);
#endif
    return fillSpansFour (d, start, increment, n, span);
}

#if QUOX_WAVETABLE_AVX2
namespace
{
// The one pass of a held pitch under a moving phase offset: the span fill's phases with the scaled
// offsets added and wrapped again while they are in registers.

// The last span's samples after its vectors, all of them past the add's eight-lane ones: the
// fill's tail, then the four-lane and single-sample forms of the add, in the two passes' order.
void addingScaledTail (float* out, float b, float increment, int i, int len, const float* offsets, float scale) noexcept
{
    fillWrappedTail (out, b, increment, i, len);
    const QUOXSimd k4 (scale);
    for (; i + 4 <= len; i += 4)
        wrapFour (QUOXSimd::loadUnaligned (out + i) + QUOXSimd::loadUnaligned (offsets + i) * k4).storeUnaligned (out + i);
    for (; i < len; ++i)
    {
        const float offset = offsets[i] * scale;
        out[i] = wrapOne (out[i] + offset);
    }
}

// The spans of whole vectors, each phase wrapped, offset and wrapped again. ExactFloor is for a
// start below 2^21 in magnitude, which keeps every phase before its first wrap finite (the steps
// stay below 2^21 as well). Its second wrap takes the processor's floor for the magic-number one:
// below 2^22 in magnitude the magic sum rounds to the nearest whole number exactly, so both
// floors agree there, and what is not finite gives 0 either way. The largest magnitude it floored
// is returned as bits (NaN above every finite one) for the caller to check; without ExactFloor, 0.
// Only the last span can end with samples past its vectors, so the loop over the spans calls
// nothing and keeps its constants in registers.
template <bool ExactFloor>
__attribute__ ((target ("avx2"))) uint32_t addingScaledSpans (float* d, double start, float increment, int n, int span,
                                                             const float* s, float scale, double& after) noexcept
{
    alignas (32) float steps[kMaxTabledSpan];
    const __m256 lanes = _mm256_setr_ps (0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
    const __m256 inc = _mm256_set1_ps (increment);
    for (int i = 0; i + 8 <= std::min (span, n); i += 8)
        _mm256_store_ps (steps + i, _mm256_mul_ps (_mm256_add_ps (lanes, _mm256_set1_ps ((float) i)), inc));
    const __m256 zero = _mm256_setzero_ps(), below = _mm256_set1_ps (0.99999994f), k = _mm256_set1_ps (scale);
    const __m256i magnitude = _mm256_set1_epi32 (0x7fffffff);
    __m256i largest = _mm256_setzero_si256();
    double base = start;
    int s0 = 0, len = 0, i = 0;
    for (; s0 < n; s0 += span)
    {
        len = std::min (span, n - s0);
        float* out = d + s0;
        const float* offsets = s + s0;
        const __m256 b8 = _mm256_set1_ps ((float) base);
        for (i = 0; i + 8 <= len; i += 8)
        {
            const __m256 p = _mm256_add_ps (b8, _mm256_load_ps (steps + i));
            // A finite p less its floor is +0 or more: the max that turns a NaN into 0 changes
            // nothing then.
            const __m256 f = _mm256_sub_ps (p, _mm256_floor_ps (p));
            const __m256 w = _mm256_min_ps (ExactFloor ? f : _mm256_max_ps (f, zero), below);
            const __m256 v = _mm256_add_ps (w, _mm256_mul_ps (_mm256_loadu_ps (offsets + i), k));
            if constexpr (ExactFloor)
            {
                largest = _mm256_max_epu32 (largest, _mm256_and_si256 (_mm256_castps_si256 (v), magnitude));
                _mm256_storeu_ps (out + i, _mm256_min_ps (_mm256_max_ps (_mm256_sub_ps (v, _mm256_floor_ps (v)), zero), below));
            }
            else
                _mm256_storeu_ps (out + i, wrapEight (v));
        }
        if (i < len)
            break;
        base = QUOXWavetableKernels::wrapPhaseExact (base + (double) len * (double) increment);
    }
    if (s0 < n)
    {
        addingScaledTail (d + s0, (float) base, increment, i, len, s + s0, scale);
        base = QUOXWavetableKernels::wrapPhaseExact (base + (double) len * (double) increment);
    }
    after = base;
    alignas (32) uint32_t lanesOf[8];
    _mm256_store_si256 (reinterpret_cast<__m256i*> (lanesOf), largest);
    return *std::max_element (lanesOf, lanesOf + 8);
}

// The fast branch of fillSpansEight with addScaledAndWrapEight's step applied to each phase it
// makes: both take the same samples eight at a time when a span is a whole number of vectors
// (the span fill's vectors of the last span end where the add's end, n rounded down to eight).
// The few samples after them take the four-lane and single-sample forms of both passes, in the
// passes' order; a span that is not a whole number of vectors, a long span or large steps (the
// fill's other branch) take the two passes themselves. A sum the processor's floor may not wrap
// as the magic-number floor does (2^22 or more, not finite) sends the run to the magic form from
// its start: s is read again, so it must not overlap d.
__attribute__ ((target ("avx2"))) double fillSpansAddingScaledEight (float* d, double start, float increment, int n, int span,
                                                                      const float* s, float scale) noexcept
{
    if (span % 8 != 0 || span > kMaxTabledSpan || ! (std::abs (increment) * (float) span <= kExactFloorSteps))
    {
        const double after = fillSpansEight (d, start, increment, n, span);
        QUOXWavetableKernels::addScaledAndWrap (d, s, scale, n);
        return after;
    }
    constexpr uint32_t kExactFloorBits = 0x4a800000; // 2^22
    double after = start;
    if (! (std::abs (start) < 2097152.0) || addingScaledSpans<true> (d, start, increment, n, span, s, scale, after) >= kExactFloorBits)
        addingScaledSpans<false> (d, start, increment, n, span, s, scale, after);
    return after;
}
} // namespace
#endif

#if QUOX_WAVETABLE_AVX2
namespace
{
__attribute__ ((target ("avx2"))) int fillIncrementRowEight (float* d, float value, int n) noexcept
{
    const __m256 v = _mm256_set1_ps (value);
    int i = 0;
    for (; i + 32 <= n; i += 32)
    {
        _mm256_storeu_ps (d + i, v);
        _mm256_storeu_ps (d + i + 8, v);
        _mm256_storeu_ps (d + i + 16, v);
        _mm256_storeu_ps (d + i + 24, v);
    }
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps (d + i, v);
    return i;
}
} // namespace
#endif

void QUOXWavetableKernels::fillIncrementRow (float* d, float value, int n) noexcept
{
    int i = 0;
#if QUOX_WAVETABLE_AVX2
    if (quoxcpu::runsAvx2())
        i = fillIncrementRowEight (d, value, n);
#endif
    for (; i < n; ++i)
        d[i] = value;
}

double QUOXWavetableKernels::fillWrappedPhaseSpansAddingScaled (float* d, double start, float increment, int n, int span,
                                                                const float* s, float scale) noexcept
{
    span = std::max (1, span);
#if QUOX_WAVETABLE_AVX2
    if (quoxcpu::runsAvx2())
        return fillSpansAddingScaledEight (d, start, increment, n, span, s, scale);
#endif
    const double after = fillSpansFour (d, start, increment, n, span);
    addScaledAndWrap (d, s, scale, n);
    return after;
}

#if QUOX_WAVETABLE_AVX2
namespace
{
// The span bases in a function compiled for AVX2, where the double floor is one instruction.
__attribute__ ((target ("avx2"))) double heldPhaseAfterEight (double start, float increment, int n, int span) noexcept
{
    double base = start;
    for (int s0 = 0; s0 < n; s0 += span)
        base = QUOXWavetableKernels::wrapPhaseExact (base + (double) std::min (span, n - s0) * (double) increment);
    return base;
}

// wrapPhaseExact of four phases: the same difference and the same tests (p - p is 0 only for a
// finite p), so each lane gets the scalar form's value.
__attribute__ ((target ("avx2"))) inline __m256d wrapExactFour (__m256d p) noexcept
{
    const __m256d finite = _mm256_cmp_pd (_mm256_sub_pd (p, p), _mm256_setzero_pd(), _CMP_EQ_OQ);
    const __m256d wrapped = _mm256_sub_pd (p, _mm256_floor_pd (p));
    return _mm256_and_pd (_mm256_and_pd (finite, _mm256_cmp_pd (wrapped, _mm256_set1_pd (1.0), _CMP_LT_OQ)), wrapped);
}

// The span bases of four held pitches from their starts after n steps.
__attribute__ ((target ("avx2"))) inline __m256d spanBasesAfter (__m256d base, __m256d inc, int n, int span) noexcept
{
    for (int s0 = 0; s0 < n; s0 += span)
        base = wrapExactFour (_mm256_add_pd (base, _mm256_mul_pd (_mm256_set1_pd ((double) std::min (span, n - s0)), inc)));
    return base;
}

// heldPhaseAfter for four slots in the lanes of one vector: the same sums and the same wrap
// (p - p is 0 only for a finite p), so each lane gets the scalar form's value. The recurrence of
// one slot waits on each floor; four side by side hide it.
__attribute__ ((target ("avx2"))) int heldPhasesAfterEight (const double* start, const float* increment, int numSlots, int n, int span,
                                                            double* end) noexcept
{
    int k = 0;
    for (; k + 4 <= numSlots; k += 4)
        _mm256_storeu_pd (end + k, spanBasesAfter (_mm256_loadu_pd (start + k), _mm256_cvtps_pd (_mm_loadu_ps (increment + k)), n, span));
    return k;
}

// The last one to three slots the same way, through a vector of four on the stack: nothing past
// numSlots is read or written, and each lane's value is the one a whole vector gives it. (Masked
// stores would say the same in one instruction, but a slow one on several processors.)
__attribute__ ((target ("avx2"))) void heldPhasesAfterRest (const double* start, const float* increment, int k, int numSlots, int n,
                                                           int span, double* end) noexcept
{
    const int rest = numSlots - k;
    if (rest <= 0)
        return;
    alignas (32) double starts[4] {};
    alignas (16) float increments[4] {};
    for (int j = 0; j < rest; ++j)
    {
        starts[j] = start[k + j];
        increments[j] = increment[k + j];
    }
    alignas (32) double ends[4];
    _mm256_store_pd (ends, spanBasesAfter (_mm256_load_pd (starts), _mm256_cvtps_pd (_mm_load_ps (increments)), n, span));
    for (int j = 0; j < rest; ++j)
        end[k + j] = ends[j];
}

// holdSlotPhases for four slots from the vectors of their phases and increments.
__attribute__ ((target ("avx2"))) inline __m256d holdFour (__m256d phase, __m128 increment, int n, int span, double* start,
                                                           float* heldIncrement) noexcept
{
    const __m256d wrapped = wrapExactFour (phase);
    _mm256_storeu_pd (start, wrapped);
    _mm_storeu_ps (heldIncrement, increment);
    return spanBasesAfter (wrapped, _mm256_cvtps_pd (increment), n, span);
}

__attribute__ ((target ("avx2"))) void holdSlotPhasesEight (double* phase, const float* increment, int numSlots, int n, int span,
                                                           double* start, float* heldIncrement) noexcept
{
    int k = 0;
    for (; k + 4 <= numSlots; k += 4)
        _mm256_storeu_pd (phase + k, holdFour (_mm256_loadu_pd (phase + k), _mm_loadu_ps (increment + k), n, span, start + k,
                                               heldIncrement + k));
    // The last one to three slots: masked loads read nothing past numSlots, and the lanes are
    // stored one by one (masked stores are slow on several processors, and loops of copies
    // through the stack would become library calls).
    const int rest = numSlots - k;
    if (rest <= 0)
        return;
    const __m128i inside = _mm_cmpgt_epi32 (_mm_set1_epi32 (rest), _mm_setr_epi32 (0, 1, 2, 3));
    alignas (32) double starts[4];
    alignas (16) float increments[4];
    const __m256d end = holdFour (_mm256_maskload_pd (phase + k, _mm256_cvtepi32_epi64 (inside)), _mm_maskload_ps (increment + k, inside),
                                  n, span, starts, increments);
    const __m128d endLow = _mm256_castpd256_pd128 (end);
    _mm_store_sd (phase + k, endLow);
    start[k] = starts[0];
    heldIncrement[k] = increment[k];
    if (rest > 1)
    {
        _mm_storeh_pd (phase + k + 1, endLow);
        start[k + 1] = starts[1];
        heldIncrement[k + 1] = increment[k + 1];
    }
    if (rest > 2)
    {
        _mm_store_sd (phase + k + 2, _mm256_extractf128_pd (end, 1));
        start[k + 2] = starts[2];
        heldIncrement[k + 2] = increment[k + 2];
    }
}
// holdSlotPhasesOfWholeArrays: every group of four slots whole; the last group keeps the phases
// of the lanes past numSlots, blended back in before its store.
__attribute__ ((target ("avx2"))) void holdSlotPhasesWholeEight (double* phase, const float* increment, int numSlots, int n, int span,
                                                                double* start, float* heldIncrement) noexcept
{
    for (int k = 0; k < numSlots; k += 4)
    {
        const __m256d before = _mm256_loadu_pd (phase + k);
        const __m256d end = holdFour (before, _mm_loadu_ps (increment + k), n, span, start + k, heldIncrement + k);
        const int rest = numSlots - k;
        if (rest >= 4)
            _mm256_storeu_pd (phase + k, end);
        else
        {
            const __m256i inside = _mm256_cvtepi32_epi64 (_mm_cmpgt_epi32 (_mm_set1_epi32 (rest), _mm_setr_epi32 (0, 1, 2, 3)));
            _mm256_storeu_pd (phase + k, _mm256_blendv_pd (before, end, _mm256_castsi256_pd (inside)));
        }
    }
}

// holdSlotPhasesWholeEight and addSlotsOneByOneAvx2<true> of the run it holds, for up to eight
// slots: the wrapped starts stay in the lanes instead of a store and the masked loads that read
// them back. Each lane takes the very operations of those two (holdFour's wrap and step,
// slotPhasesEight's phases with the lanes past numSlots at 0, the reads, gains and sums in slot
// order), so phases and samples are theirs.
__attribute__ ((target ("avx2"))) void holdAndAddSlotsEight (double* phase, const float* increment, int numSlots, int n,
                                                            const float* cycle, bool centreFirst, bool invert, float centreGain,
                                                            float* left, float* right) noexcept
{
    const __m256i inside = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (numSlots), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
    const __m256d insideLow = _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (_mm256_castsi256_si128 (inside)));
    const __m256d insideHigh = _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (_mm256_extracti128_si256 (inside, 1)));
    const __m128 incrementLow = _mm_loadu_ps (increment);
    const __m128 incrementHigh = _mm_loadu_ps (increment + 4);
    const __m256d beforeLow = _mm256_loadu_pd (phase);
    const __m256d beforeHigh = _mm256_loadu_pd (phase + 4);
    const __m256d startLow = wrapExactFour (beforeLow);
    const __m256d startHigh = wrapExactFour (beforeHigh);
    // A run shorter than a span steps once, by all its samples.
    const __m256d steps = _mm256_set1_pd ((double) n);
    const __m256d endLow = wrapExactFour (_mm256_add_pd (startLow, _mm256_mul_pd (steps, _mm256_cvtps_pd (incrementLow))));
    const __m256d endHigh = wrapExactFour (_mm256_add_pd (startHigh, _mm256_mul_pd (steps, _mm256_cvtps_pd (incrementHigh))));
    _mm256_storeu_pd (phase, _mm256_blendv_pd (beforeLow, endLow, insideLow));
    _mm256_storeu_pd (phase + 4, _mm256_blendv_pd (beforeHigh, endHigh, insideHigh));

    const __m256 lanes = _mm256_castsi256_ps (inside);
    const __m256 base = _mm256_and_ps (lanes, _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm256_cvtpd_ps (startLow)),
                                                                    _mm256_cvtpd_ps (startHigh), 1));
    const __m256 heldIncrement = _mm256_and_ps (lanes, _mm256_insertf128_ps (_mm256_castps128_ps256 (incrementLow), incrementHigh, 1));
    const float sign = invert ? -1.0f : 1.0f;
    const __m256 firstGains = _mm256_setr_ps (centreFirst ? sign * centreGain : sign, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    const __m256 first = _mm256_set1_ps (cycle[0]);
    const bool rightTakesASlot = centreFirst || numSlots > 1;
    for (int i = 0; i < n; ++i)
    {
        const __m256 x = _mm256_add_ps (base, _mm256_mul_ps (_mm256_set1_ps ((float) i), heldIncrement));
        sumSlotsInLanes (x, cycle, first, firstGains, lanes, centreFirst, rightTakesASlot, left + i, right + i);
    }
}
} // namespace
#endif

void QUOXWavetableKernels::holdSlotPhasesOfWholeArrays (double* phase, const float* increment, int numSlots, int n, int span,
                                                        double* start, float* heldIncrement) noexcept
{
    numSlots = std::clamp (numSlots, 0, (int) kMaxRenderSlots);
#if QUOX_WAVETABLE_AVX2
    if (quoxcpu::runsAvx2())
    {
        holdSlotPhasesWholeEight (phase, increment, numSlots, n, std::max (1, span), start, heldIncrement);
        return;
    }
#endif
    holdSlotPhases (phase, increment, numSlots, n, span, start, heldIncrement);
}

void QUOXWavetableKernels::heldPhasesAfter (const double* start, const float* increment, int numSlots, int n, int span,
                                            double* end) noexcept
{
    int k = 0;
#if QUOX_WAVETABLE_AVX2
    if (quoxcpu::runsAvx2())
    {
        heldPhasesAfterRest (start, increment, heldPhasesAfterEight (start, increment, numSlots, n, std::max (1, span), end), numSlots, n,
                             std::max (1, span), end);
        return;
    }
#endif
    for (; k < numSlots; ++k)
        end[k] = heldPhaseAfter (start[k], increment[k], n, span);
}

void QUOXWavetableKernels::holdSlotPhases (double* phase, const float* increment, int numSlots, int n, int span, double* start,
                                           float* heldIncrement) noexcept
{
#if QUOX_WAVETABLE_AVX2
    if (quoxcpu::runsAvx2())
    {
        holdSlotPhasesEight (phase, increment, numSlots, n, std::max (1, span), start, heldIncrement);
        return;
    }
#endif
    for (int k = 0; k < numSlots; ++k)
    {
        // A carried phase is wrapped already (p + 0 is what the wrap gives it), and the floor is a
        // library call without the rounding instruction.
        const double p = phase[k];
        start[k] = p >= 0.0 && p < 1.0 ? p + 0.0 : wrapPhaseExact (p);
        heldIncrement[k] = increment[k];
        phase[k] = heldPhaseAfter (start[k], increment[k], n, span);
    }
}

bool QUOXWavetableKernels::holdAndAddSlots (double* phase, const float* increment, int numSlots, int n, const float* cycle,
                                            bool centreFirst, bool invert, float centreGain, float* left, float* right) noexcept
{
    if (numSlots < 1 || numSlots > kHoldAndAddSlotsAtMost || n < 1 || n >= kHeldPhasesWorkedOutBelow)
        return false;
#if QUOX_WAVETABLE_AVX2
    if (quoxcpu::runsAvx2())
    {
        holdAndAddSlotsEight (phase, increment, numSlots, n, cycle, centreFirst, invert, centreGain, left, right);
        return true;
    }
#endif
    (void) phase, (void) increment, (void) cycle, (void) centreFirst, (void) invert, (void) centreGain, (void) left, (void) right;
    return false;
}

QUOXWavetableKernels::HoldAndAddSlotsPass QUOXWavetableKernels::holdAndAddSlotsPass() noexcept
{
#if QUOX_WAVETABLE_AVX2
    if (quoxcpu::runsAvx2())
        return &holdAndAddSlotsEight;
#endif
    return nullptr;
}

double QUOXWavetableKernels::heldPhaseAfter (double start, float increment, int n, int span) noexcept
{
    span = std::max (1, span);
#if QUOX_WAVETABLE_AVX2
    if (quoxcpu::runsAvx2())
        return heldPhaseAfterEight (start, increment, n, span);
#endif
    double base = start;
    for (int s0 = 0; s0 < n; s0 += span)
        base = wrapPhaseExact (base + (double) std::min (span, n - s0) * (double) increment);
    return base;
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

#if QUOX_WAVETABLE_AVX2
namespace
{
// Eight samples of addMorphs at a time, each lane the four-lane form's products and sums.
template <bool hasStartNext, bool hasEnd, bool hasEndNext>
__attribute__ ((target ("avx2"))) int addMorphsEight (float* out, const float* start, const float* startNext, float sa, float sb,
                                                      const float* end, const float* endNext, float ea, float eb, const float* g,
                                                      int n) noexcept
{
    const __m256 sav = _mm256_set1_ps (sa), sbv = _mm256_set1_ps (sb), eav = _mm256_set1_ps (ea), ebv = _mm256_set1_ps (eb);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        __m256 d = _mm256_loadu_ps (start + i);
        if constexpr (hasStartNext)
            d = _mm256_add_ps (_mm256_mul_ps (sav, d), _mm256_mul_ps (sbv, _mm256_loadu_ps (startNext + i)));
        if constexpr (hasEnd)
        {
            __m256 e = _mm256_loadu_ps (end + i);
            if constexpr (hasEndNext)
                e = _mm256_add_ps (_mm256_mul_ps (eav, e), _mm256_mul_ps (ebv, _mm256_loadu_ps (endNext + i)));
            const __m256 gv = _mm256_loadu_ps (g + i);
            d = _mm256_add_ps (_mm256_sub_ps (d, _mm256_mul_ps (gv, d)), _mm256_mul_ps (gv, e));
        }
        _mm256_storeu_ps (out + i, _mm256_add_ps (_mm256_loadu_ps (out + i), d));
    }
    return i;
}

int addMorphsWide (float* out, const float* start, const float* startNext, float sa, float sb, const float* end,
                   const float* endNext, float ea, float eb, const float* g, int n) noexcept
{
    if (end == nullptr)
        return startNext != nullptr ? addMorphsEight<true, false, false> (out, start, startNext, sa, sb, end, endNext, ea, eb, g, n)
                                    : addMorphsEight<false, false, false> (out, start, startNext, sa, sb, end, endNext, ea, eb, g, n);
    if (endNext == nullptr)
        return startNext != nullptr ? addMorphsEight<true, true, false> (out, start, startNext, sa, sb, end, endNext, ea, eb, g, n)
                                    : addMorphsEight<false, true, false> (out, start, startNext, sa, sb, end, endNext, ea, eb, g, n);
    return startNext != nullptr ? addMorphsEight<true, true, true> (out, start, startNext, sa, sb, end, endNext, ea, eb, g, n)
                                : addMorphsEight<false, true, true> (out, start, startNext, sa, sb, end, endNext, ea, eb, g, n);
}
} // namespace
#endif

void QUOXWavetableKernels::addMorphs (float* out, const float* start, const float* startNext, float startFraction,
                                      const float* end, const float* endNext, float endFraction, const float* g, int n) noexcept
{
    // Per sample the floats of copy, mix, crossfade and add in turn, none of them fused.
    const float sa = 1.0f - startFraction, ea = 1.0f - endFraction;
    auto one = [&] (int i) {
        float d = startNext != nullptr ? sa * start[i] + startFraction * startNext[i] : start[i];
        if (end != nullptr)
        {
            const float e = endNext != nullptr ? ea * end[i] + endFraction * endNext[i] : end[i];
            d = d - g[i] * d + g[i] * e;
        }
        out[i] += d;
    };
    const QUOXSimd sav (sa), sbv (startFraction), eav (ea), ebv (endFraction);
    int i = 0;
#if QUOX_WAVETABLE_AVX2
    if (quoxcpu::runsAvx2())
        i = addMorphsWide (out, start, startNext, sa, startFraction, end, endNext, ea, endFraction, g, n);
#endif
    for (; i + 4 <= n; i += 4)
    {
        QUOXSimd d = QUOXSimd::loadUnaligned (start + i);
        if (startNext != nullptr)
            d = sav * d + sbv * QUOXSimd::loadUnaligned (startNext + i);
        if (end != nullptr)
        {
            QUOXSimd e = QUOXSimd::loadUnaligned (end + i);
            if (endNext != nullptr)
                e = eav * e + ebv * QUOXSimd::loadUnaligned (endNext + i);
            const QUOXSimd gv = QUOXSimd::loadUnaligned (g + i);
            d = d - gv * d + gv * e;
        }
        (QUOXSimd::loadUnaligned (out + i) + d).storeUnaligned (out + i);
    }
    for (; i < n; ++i)
        one (i);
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

namespace
{
// How the end morph of addMorphedSlot finds its reads: none, the start's own (end is start, and
// endNext startNext or none), or copies of its own.
enum class EndReads
{
    none,
    start,
    own,
    // The eight-lane form's own shares, where the morph has crossed into the next pair of
    // positions: the end is the start's neighbour (a morph that moved up), or the end's neighbour
    // is the start (one that moved down). The copy read for the start serves the end too.
    startNext,
    startBelow
};

EndReads endReadsOf (const QUOXWavetableKernels::MorphCopies& c) noexcept
{
    if (c.end == nullptr)
        return EndReads::none;
    if (c.end == c.start && (c.endNext == nullptr || (c.startNext != nullptr && c.endNext == c.startNext)))
        return EndReads::start;
    return EndReads::own;
}

// One sample of addMorphedSlot: each copy's read as its render leaves it in a cleared channel
// (+0 plus the slot's product), then the floats of addMorphs.
inline float morphedSlotOne (const QUOXWavetableKernels::MorphCopies& c, EndReads endReads, float sa, float ea, float gain,
                             float phase, float weight) noexcept
{
    const float ra = 0.0f + gain * readOne (c.start, phase);
    float rb = 0.0f;
    float d = ra;
    if (c.startNext != nullptr)
    {
        rb = 0.0f + gain * readOne (c.startNext, phase);
        d = sa * ra + c.startFraction * rb;
    }
    if (endReads == EndReads::none)
        return d;
    float e;
    if (endReads == EndReads::start)
        e = c.endNext != nullptr ? ea * ra + c.endFraction * rb : ra;
    else
    {
        const float rc = 0.0f + gain * readOne (c.end, phase);
        e = c.endNext != nullptr ? ea * rc + c.endFraction * (0.0f + gain * readOne (c.endNext, phase)) : rc;
    }
    return d - weight * d + weight * e;
}

// The same four samples at a time, each lane the read and sums of its sample.
int addMorphedSlotFour (const QUOXWavetableKernels::MorphCopies& c, EndReads endReads, float sa, float ea, float gain,
                        const float* phase, const float* g, int from, int n, float* left, float* right) noexcept
{
    const QUOXSimd zero (0.0f), gv (gain), sav (sa), sbv (c.startFraction), eav (ea), ebv (c.endFraction);
    int i = from;
    for (; i + 4 <= n; i += 4)
    {
        const QUOXSimd p = QUOXSimd::loadUnaligned (phase + i);
        const QUOXSimd ra = zero + gv * readFourAt<false> (c.start, p);
        QUOXSimd rb = zero;
        QUOXSimd d = ra;
        if (c.startNext != nullptr)
        {
            rb = zero + gv * readFourAt<false> (c.startNext, p);
            d = sav * ra + sbv * rb;
        }
        if (endReads != EndReads::none)
        {
            QUOXSimd e = ra;
            if (endReads == EndReads::start)
            {
                if (c.endNext != nullptr)
                    e = eav * ra + ebv * rb;
            }
            else
            {
                e = zero + gv * readFourAt<false> (c.end, p);
                if (c.endNext != nullptr)
                    e = eav * e + ebv * (zero + gv * readFourAt<false> (c.endNext, p));
            }
            const QUOXSimd w = QUOXSimd::loadUnaligned (g + i);
            d = d - w * d + w * e;
        }
        (QUOXSimd::loadUnaligned (left + i) + d).storeUnaligned (left + i);
        (QUOXSimd::loadUnaligned (right + i) + d).storeUnaligned (right + i);
    }
    return i;
}
} // namespace

#if QUOX_WAVETABLE_AVX2
namespace
{
// Where eight phases read a plain cycle, as readEightAt<false> finds it: the fractions, the pair
// indices (held below the cycle's last sample) and the lanes that read the last sample.
struct EightPlaces
{
    alignas (32) uint64_t index[4];
    __m256 fraction;
    __m256 atEnd;
};

__attribute__ ((target ("avx2"), always_inline)) inline void placeEight (__m256 phase, EightPlaces& places) noexcept
{
    const __m256 p = _mm256_min_ps (_mm256_max_ps (phase, _mm256_setzero_ps()), _mm256_set1_ps (1.0f));
    const __m256 g = _mm256_mul_ps (p, _mm256_set1_ps ((float) QUOXWavetableKernels::kCycleLength));
    const __m256i whole = _mm256_cvttps_epi32 (g);
    places.fraction = _mm256_sub_ps (g, _mm256_cvtepi32_ps (whole));
    const __m256i i0 = _mm256_and_si256 (whole, _mm256_set1_epi32 (kMask));
    _mm256_store_si256 (reinterpret_cast<__m256i*> (places.index), _mm256_min_epi32 (i0, _mm256_set1_epi32 (kMask - 1)));
    places.atEnd = _mm256_castsi256_ps (_mm256_cmpeq_epi32 (i0, _mm256_set1_epi32 (kMask)));
}

// readEightAt<false> of a cycle at placed phases (first its sample 0 in every lane): the same
// loads, blends and interpolation. These steps are inlined by force: in the loops that read three
// copies the compiler left the read out of line, a call and its spills for every eight samples.
__attribute__ ((target ("avx2"), always_inline)) inline __m256 readEightPlaced (const float* cycle, __m256 first, const EightPlaces& places) noexcept
{
    const __m256 pairs0 = _mm256_insertf128_ps (_mm256_castps128_ps256 (loadTwoPairs (cycle, places.index[0])),
                                                loadTwoPairs (cycle, places.index[2]), 1);
    const __m256 pairs1 = _mm256_insertf128_ps (_mm256_castps128_ps256 (loadTwoPairs (cycle, places.index[1])),
                                                loadTwoPairs (cycle, places.index[3]), 1);
    const __m256 left = _mm256_shuffle_ps (pairs0, pairs1, _MM_SHUFFLE (2, 0, 2, 0));
    const __m256 right = _mm256_shuffle_ps (pairs0, pairs1, _MM_SHUFFLE (3, 1, 3, 1));
    const __m256 a = _mm256_blendv_ps (left, right, places.atEnd);
    const __m256 b = _mm256_blendv_ps (right, first, places.atEnd);
    return _mm256_add_ps (a, _mm256_mul_ps (places.fraction, _mm256_sub_ps (b, a)));
}

// A copy's read as its render leaves it in a cleared channel: +0 plus the slot's product.
__attribute__ ((target ("avx2"), always_inline)) inline __m256 renderedEight (const float* cycle, __m256 first, const EightPlaces& places,
                                                                __m256 gain) noexcept
{
    return _mm256_add_ps (_mm256_setzero_ps(), _mm256_mul_ps (gain, readEightPlaced (cycle, first, places)));
}

// Sample 0 of each copy of a morph in every lane, as readEightAt takes it, read once for a pass.
struct FirstSamples
{
    __m256 start, startNext, end, endNext;
};

// Eight samples of addMorphedSlot from the phases given (g read where the morph has an end).
template <bool hasStartNext, EndReads endReads, bool hasEndNext>
__attribute__ ((target ("avx2"), always_inline)) inline __m256 morphedSlotEight (const QUOXWavetableKernels::MorphCopies& c, __m256 sav, __m256 sbv,
                                                                   __m256 eav, __m256 ebv, __m256 gv, const FirstSamples& first,
                                                                   __m256 phase, __m256 w) noexcept
{
    EightPlaces places;
    placeEight (phase, places);
    const __m256 ra = renderedEight (c.start, first.start, places, gv);
    __m256 d = ra;
    __m256 rb = _mm256_setzero_ps();
    if constexpr (hasStartNext)
    {
        rb = renderedEight (c.startNext, first.startNext, places, gv);
        d = _mm256_add_ps (_mm256_mul_ps (sav, ra), _mm256_mul_ps (sbv, rb));
    }
    if constexpr (endReads != EndReads::none)
    {
        __m256 e = ra;
        if constexpr (endReads == EndReads::start)
        {
            if constexpr (hasEndNext)
                e = _mm256_add_ps (_mm256_mul_ps (eav, ra), _mm256_mul_ps (ebv, rb));
        }
        else if constexpr (endReads == EndReads::startNext)
        {
            e = rb;
            if constexpr (hasEndNext)
                e = _mm256_add_ps (_mm256_mul_ps (eav, e), _mm256_mul_ps (ebv, renderedEight (c.endNext, first.endNext, places, gv)));
        }
        else if constexpr (endReads == EndReads::startBelow)
        {
            static_assert (hasEndNext);
            e = renderedEight (c.end, first.end, places, gv);
            e = _mm256_add_ps (_mm256_mul_ps (eav, e), _mm256_mul_ps (ebv, ra));
        }
        else
        {
            e = renderedEight (c.end, first.end, places, gv);
            if constexpr (hasEndNext)
                e = _mm256_add_ps (_mm256_mul_ps (eav, e), _mm256_mul_ps (ebv, renderedEight (c.endNext, first.endNext, places, gv)));
        }
        d = _mm256_add_ps (_mm256_sub_ps (d, _mm256_mul_ps (w, d)), _mm256_mul_ps (w, e));
    }
    return d;
}

// addMorphedSlot eight samples at a time, one loop for each form of the morph. The last few
// samples are a group of their own, loaded and stored through a mask: each lane is its sample's
// read and sums whatever group it falls in, and the masked lanes touch no memory.
template <bool hasStartNext, EndReads endReads, bool hasEndNext>
__attribute__ ((target ("avx2"))) int addMorphedSlotEight (const QUOXWavetableKernels::MorphCopies& c, float sa, float ea, float gain,
                                                           const float* phase, const float* g, int n, float* left,
                                                           float* right) noexcept
{
    const __m256 gv = _mm256_set1_ps (gain);
    const __m256 sav = _mm256_set1_ps (sa), sbv = _mm256_set1_ps (c.startFraction), eav = _mm256_set1_ps (ea),
                 ebv = _mm256_set1_ps (c.endFraction);
    constexpr bool weighs = endReads != EndReads::none;
    // A copy of the copies in locals: a store into a channel could otherwise be one into them.
    const QUOXWavetableKernels::MorphCopies copies = c;
    auto firstOf = [] (const float* cycle) { return cycle != nullptr ? cycle[0] : 0.0f; };
    FirstSamples first;
    first.start = _mm256_set1_ps (c.start[0]);
    first.startNext = _mm256_set1_ps (firstOf (c.startNext));
    first.end = _mm256_set1_ps (firstOf (c.end));
    first.endNext = _mm256_set1_ps (firstOf (c.endNext));
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 w = weighs ? _mm256_loadu_ps (g + i) : _mm256_setzero_ps();
        const __m256 d = morphedSlotEight<hasStartNext, endReads, hasEndNext> (copies, sav, sbv, eav, ebv, gv, first, _mm256_loadu_ps (phase + i), w);
        _mm256_storeu_ps (left + i, _mm256_add_ps (_mm256_loadu_ps (left + i), d));
        _mm256_storeu_ps (right + i, _mm256_add_ps (_mm256_loadu_ps (right + i), d));
    }
    if (i < n)
    {
        const __m256i mask = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (n - i), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
        const __m256 w = weighs ? _mm256_maskload_ps (g + i, mask) : _mm256_setzero_ps();
        const __m256 d = morphedSlotEight<hasStartNext, endReads, hasEndNext> (copies, sav, sbv, eav, ebv, gv, first, _mm256_maskload_ps (phase + i, mask), w);
        _mm256_maskstore_ps (left + i, mask, _mm256_add_ps (_mm256_maskload_ps (left + i, mask), d));
        _mm256_maskstore_ps (right + i, mask, _mm256_add_ps (_mm256_maskload_ps (right + i, mask), d));
        i = n;
    }
    return i;
}

int addMorphedSlotWide (const QUOXWavetableKernels::MorphCopies& c, EndReads endReads, float sa, float ea, float gain,
                        const float* phase, const float* g, int n, float* left, float* right) noexcept
{
    const bool startNext = c.startNext != nullptr, endNext = c.endNext != nullptr;
    switch (endReads)
    {
        case EndReads::none:
            return startNext ? addMorphedSlotEight<true, EndReads::none, false> (c, sa, ea, gain, phase, g, n, left, right)
                             : addMorphedSlotEight<false, EndReads::none, false> (c, sa, ea, gain, phase, g, n, left, right);
        case EndReads::start:
            if (! startNext)
                return addMorphedSlotEight<false, EndReads::start, false> (c, sa, ea, gain, phase, g, n, left, right);
            return endNext ? addMorphedSlotEight<true, EndReads::start, true> (c, sa, ea, gain, phase, g, n, left, right)
                           : addMorphedSlotEight<true, EndReads::start, false> (c, sa, ea, gain, phase, g, n, left, right);
        case EndReads::own:
        case EndReads::startNext:
        case EndReads::startBelow:
            break;
    }
    // A copy read for the start is the same read for the end: the same loads and floats, once.
    if (startNext && c.end == c.startNext)
        return endNext ? addMorphedSlotEight<true, EndReads::startNext, true> (c, sa, ea, gain, phase, g, n, left, right)
                       : addMorphedSlotEight<true, EndReads::startNext, false> (c, sa, ea, gain, phase, g, n, left, right);
    if (endNext && c.endNext == c.start)
        return startNext ? addMorphedSlotEight<true, EndReads::startBelow, true> (c, sa, ea, gain, phase, g, n, left, right)
                         : addMorphedSlotEight<false, EndReads::startBelow, true> (c, sa, ea, gain, phase, g, n, left, right);
    if (startNext)
        return endNext ? addMorphedSlotEight<true, EndReads::own, true> (c, sa, ea, gain, phase, g, n, left, right)
                       : addMorphedSlotEight<true, EndReads::own, false> (c, sa, ea, gain, phase, g, n, left, right);
    return endNext ? addMorphedSlotEight<false, EndReads::own, true> (c, sa, ea, gain, phase, g, n, left, right)
                   : addMorphedSlotEight<false, EndReads::own, false> (c, sa, ea, gain, phase, g, n, left, right);
}
} // namespace
#endif

void QUOXWavetableKernels::addMorphedSlot (const MorphCopies& copies, const float* phase, float gain, const float* g, int n,
                                           float* left, float* right) noexcept
{
    if (copies.start == nullptr || n <= 0)
        return;
    const EndReads endReads = endReadsOf (copies);
    const float sa = 1.0f - copies.startFraction, ea = 1.0f - copies.endFraction;
    int i = 0;
#if QUOX_WAVETABLE_AVX2
    // The eight-lane form ends in a masked group: it leaves nothing over.
    if (quoxcpu::runsAvx2())
    {
        addMorphedSlotWide (copies, endReads, sa, ea, gain, phase, g, n, left, right);
        return;
    }
#endif
    i = addMorphedSlotFour (copies, endReads, sa, ea, gain, phase, g, i, n, left, right);
    for (; i < n; ++i)
    {
        const float d = morphedSlotOne (copies, endReads, sa, ea, gain, phase[i], endReads == EndReads::none ? 0.0f : g[i]);
        left[i] += d;
        right[i] += d;
    }
}
