#include "engine/filters/FilterLaneDecimator.h"

#include "engine/dsp/CDecimator.h"
#include "engine/dsp/QUOXCpuFeatures.h"

#include <algorithm>
#include <cstddef>

#if defined(__GNUC__) && defined(__x86_64__)
 #include <immintrin.h>
 #define QUOX_FILTER_DECIMATOR_AVX 1
#endif

namespace
{
constexpr int kStages = FilterLaneDecimator::kNumStages;
constexpr int kChunk = 32;        // outputs per pass: one sub-block of the bank
constexpr int kRow = 8;           // floats per row: the four lanes of a pair's first group, then its second's
constexpr int kChainsPerPair = 4; // [channel][branch A (odd inputs), B (even inputs)]
constexpr int kMaxChains = FilterLaneDecimator::kMaxGroups / 2 * kChainsPerPair;
constexpr int kRows = kChunk + 1; // rows 1 to n hold the chunk; row 0 is left alone (the chains hold the previous input)
constexpr int kChainFloats = kRows * kRow;

struct Coefficients
{
    float a[kStages], b[kStages];
};

// Taken from a CDecimator, so the two can never drift apart.
const Coefficients& coefficients() noexcept
{
    static const Coefficients c = [] {
        Coefficients r;
        const CDecimator reference;
        for (int j = 0; j < kStages; ++j)
        {
            r.a[j] = reference.stageCoefficient[j].lane (0);
            r.b[j] = reference.stageCoefficient[j].lane (1);
        }
        return r;
    }();
    return c;
}

using ChainState = FilterLaneDecimator::ChainState;
static_assert (sizeof (ChainState::x1) == sizeof (float) * kStages * kMaxChains * kRow);

// The four floats of group g's lanes in a row, and its pair's first chain.
inline int halfOffset (int g) noexcept { return (g & 1) * 4; }
inline int firstChain (int g) noexcept { return (g >> 1) * kChainsPerPair; }

// A voice's x1 (and y1) are 24 floats in the order [channel][branch][stage], and the four chains of
// a group are [channel][branch] too: float f of the voices' records is stage f % 6 of chain f / 6.
// Four voices' records are moved four floats at a time through a transposition. Load: records to
// the chains of group g (a voice without a state reads zeros); save: the chains back to the records.
template <bool Load> void moveStates (FilterLaneDecimator::VoiceState* const* states, ChainState& chains, int g) noexcept
{
    constexpr int kFloats = 4 * kStages;
    alignas (16) static const float silence[kFloats] {};
    float sink[kFloats];
    const int q = firstChain (g), h = halfOffset (g);
#pragma GCC unroll 2
    for (int which = 0; which < 2; ++which)
    {
        float* records[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            FilterLaneDecimator::VoiceState* v = states[lane];
            records[lane] = v == nullptr ? (Load ? const_cast<float*> (silence) : sink) : (which == 0 ? &v->x1[0][0][0] : &v->y1[0][0][0]);
        }
        // The array is chosen as a pointer: GCC 12 with AddressSanitizer miscompiles a conditional
        // whose operands are arrays when it is subscripted.
        float (*const rows)[kMaxChains][kRow] = which == 0 ? chains.x1 : chains.y1;
        auto at = [rows, q, h] (int f) -> float* { return rows[f % kStages][q + f / kStages] + h; };
        // Unrolled, so that the positions are constants.
#pragma GCC unroll 6
        for (int f = 0; f < kFloats; f += 4)
        {
            if constexpr (Load)
            {
                QUOXSimd a = QUOXSimd::loadUnaligned (records[0] + f), b = QUOXSimd::loadUnaligned (records[1] + f);
                QUOXSimd c = QUOXSimd::loadUnaligned (records[2] + f), d = QUOXSimd::loadUnaligned (records[3] + f);
                QUOXSimd::transpose4 (a, b, c, d);
                a.store (at (f));
                b.store (at (f + 1));
                c.store (at (f + 2));
                d.store (at (f + 3));
            }
            else
            {
                QUOXSimd a = QUOXSimd::load (at (f)), b = QUOXSimd::load (at (f + 1));
                QUOXSimd c = QUOXSimd::load (at (f + 2)), d = QUOXSimd::load (at (f + 3));
                QUOXSimd::transpose4 (a, b, c, d);
                a.storeUnaligned (records[0] + f);
                b.storeUnaligned (records[1] + f);
                c.storeUnaligned (records[2] + f);
                d.storeUnaligned (records[3] + f);
            }
        }
    }
}

// One step of one all-pass stage, y = x[m - 1] + a (x[m] - y[m - 1]) as CDecimator computes it:
// prev points at the chain's input x[m - 1], cur at x[m].
inline QUOXSimd stepFour (const float* prev, const float* cur, QUOXSimd y, QUOXSimd a) noexcept
{
    return QUOXSimd::load (prev) + a * (QUOXSimd::load (cur) - y);
}

// One stage over n (at least 1) samples of the four chains of one pair of groups, four lanes at a
// time; Halves is how many of the pair's groups are in use. The chains' recurrences are independent
// of each other, so they overlap instead of each waiting out its own latency; each has a variable
// of its own, since an array of them would be kept in memory and every step would wait on a store.
// The stage's previous inputs are read from x1 (the chains' rows, kRow apart) and its last inputs
// are left there: the work rows hold only the new samples, so nothing is copied in and out of them.
// The last stage writes no rows: it adds the branches into the outputs, out[channel][m], and turns
// check[channel] NaN where an output is not finite (x times 0 is 0 only for finite x).
template <int Halves, bool Last>
void stageFour (const float* src, float* dst, float* x1, float* y1, int n, QUOXSimd aA, QUOXSimd aB, float* out,
                float* check) noexcept
{
    constexpr int c1 = kChainFloats, c2 = 2 * kChainFloats, c3 = 3 * kChainFloats, h = Halves == 2 ? 4 : 0;
    constexpr int kOut = kChunk * kRow; // from one channel's outputs to the next
    QUOXSimd y0 = QUOXSimd::load (y1), y1a = QUOXSimd::load (y1 + kRow);
    QUOXSimd y2 = QUOXSimd::load (y1 + 2 * kRow), y3 = QUOXSimd::load (y1 + 3 * kRow);
    QUOXSimd y4 = QUOXSimd::load (y1 + h), y5 = QUOXSimd::load (y1 + kRow + h);
    QUOXSimd y6 = QUOXSimd::load (y1 + 2 * kRow + h), y7 = QUOXSimd::load (y1 + 3 * kRow + h);
    const QUOXSimd half (0.5f), zero;
    QUOXSimd check0, check1, check2, check3;
    // Sample m from its previous inputs at prev (chains ps apart) and its inputs at s.
    auto row = [&] (int m, const float* prev, int ps, const float* s) __attribute__ ((always_inline)) {
        float* d = dst + (m + 1) * kRow;
        y0 = stepFour (prev, s, y0, aA);
        y1a = stepFour (prev + ps, s + c1, y1a, aB);
        y2 = stepFour (prev + 2 * ps, s + c2, y2, aA);
        y3 = stepFour (prev + 3 * ps, s + c3, y3, aB);
        if constexpr (Halves == 2)
        {
            y4 = stepFour (prev + 4, s + 4, y4, aA);
            y5 = stepFour (prev + ps + 4, s + c1 + 4, y5, aB);
            y6 = stepFour (prev + 2 * ps + 4, s + c2 + 4, y6, aA);
            y7 = stepFour (prev + 3 * ps + 4, s + c3 + 4, y7, aB);
        }
        if constexpr (Last)
        {
            float* o = out + m * kRow;
            const QUOXSimd l = half * (y0 + y1a), r = half * (y2 + y3);
            l.store (o);
            r.store (o + kOut);
            check0 += l * zero;
            check1 += r * zero;
            if constexpr (Halves == 2)
            {
                const QUOXSimd l2 = half * (y4 + y5), r2 = half * (y6 + y7);
                l2.store (o + 4);
                r2.store (o + kOut + 4);
                check2 += l2 * zero;
                check3 += r2 * zero;
            }
        }
        else
        {
            y0.store (d);
            y1a.store (d + c1);
            y2.store (d + c2);
            y3.store (d + c3);
            if constexpr (Halves == 2)
            {
                y4.store (d + 4);
                y5.store (d + c1 + 4);
                y6.store (d + c2 + 4);
                y7.store (d + c3 + 4);
            }
        }
    };
    row (0, x1, kRow, src + kRow);
    for (int m = 1; m < n; ++m)
        row (m, src + m * kRow, kChainFloats, src + (m + 1) * kRow);
    for (int chain = 0; chain < kChainsPerPair; ++chain)
        for (int k = 0; k < 4 * Halves; k += 4)
            QUOXSimd::load (src + chain * kChainFloats + n * kRow + k).store (x1 + chain * kRow + k);
    y0.store (y1);
    y1a.store (y1 + kRow);
    y2.store (y1 + 2 * kRow);
    y3.store (y1 + 3 * kRow);
    if constexpr (Halves == 2)
    {
        y4.store (y1 + 4);
        y5.store (y1 + kRow + 4);
        y6.store (y1 + 2 * kRow + 4);
        y7.store (y1 + 3 * kRow + 4);
    }
    if constexpr (Last)
    {
        check0.store (check);
        check1.store (check + kRow);
        check2.store (check + 4);
        check3.store (check + kRow + 4);
    }
}

#if QUOX_FILTER_DECIMATOR_AVX
// The same stage eight lanes at a time, for all NP pairs at once. The build targets the SSE2
// baseline, so this is compiled for AVX on its own and chosen at run time. A subtract, a multiply
// and an add in the four-lane path's order (no fused multiply-add): each lane rounds as there.
__attribute__ ((target ("avx"), always_inline)) inline __m256 stepEight (const float* prev, const float* cur, __m256 y,
                                                                         __m256 a) noexcept
{
    return _mm256_add_ps (_mm256_load_ps (prev), _mm256_mul_ps (a, _mm256_sub_ps (_mm256_load_ps (cur), y)));
}

// The last stage's outputs of one pair and channel from its two branches, and their check.
__attribute__ ((target ("avx"), always_inline)) inline __m256 outputEight (float* o, __m256 yA, __m256 yB,
                                                                          __m256 check) noexcept
{
    const __m256 y = _mm256_mul_ps (_mm256_set1_ps (0.5f), _mm256_add_ps (yA, yB));
    _mm256_store_ps (o, y);
    return _mm256_add_ps (check, _mm256_mul_ps (y, _mm256_setzero_ps()));
}

// As stageFour, with the previous inputs in x1 and the last ones left there.
template <int NP, bool Last>
__attribute__ ((target ("avx"))) void stageEight (const float* src, float* dst, float* x1, float* y1, int n, float a,
                                                  float b, float* out, float* check) noexcept
{
    constexpr int c1 = kChainFloats, c2 = 2 * kChainFloats, c3 = 3 * kChainFloats, c4 = 4 * kChainFloats;
    constexpr int c5 = 5 * kChainFloats, c6 = 6 * kChainFloats, c7 = 7 * kChainFloats;
    constexpr int kSecond = NP == 2 ? 4 : 0; // the second pair's chains, or the first's again
    constexpr int kOut = kChunk * kRow;
    const __m256 aA = _mm256_set1_ps (a), aB = _mm256_set1_ps (b);
    __m256 y0 = _mm256_load_ps (y1), y1a = _mm256_load_ps (y1 + kRow);
    __m256 y2 = _mm256_load_ps (y1 + 2 * kRow), y3 = _mm256_load_ps (y1 + 3 * kRow);
    __m256 y4 = _mm256_load_ps (y1 + kSecond * kRow), y5 = _mm256_load_ps (y1 + (kSecond + 1) * kRow);
    __m256 y6 = _mm256_load_ps (y1 + (kSecond + 2) * kRow), y7 = _mm256_load_ps (y1 + (kSecond + 3) * kRow);
    __m256 check0 = _mm256_setzero_ps(), check1 = check0, check2 = check0, check3 = check0;
    // Sample m from its previous inputs at prev (chains ps apart) and its inputs at s.
    auto row = [&] (int m, const float* prev, int ps, const float* s) __attribute__ ((target ("avx"), always_inline)) {
        float* d = dst + (m + 1) * kRow;
        y0 = stepEight (prev, s, y0, aA);
        y1a = stepEight (prev + ps, s + c1, y1a, aB);
        y2 = stepEight (prev + 2 * ps, s + c2, y2, aA);
        y3 = stepEight (prev + 3 * ps, s + c3, y3, aB);
        if constexpr (NP == 2)
        {
            y4 = stepEight (prev + 4 * ps, s + c4, y4, aA);
            y5 = stepEight (prev + 5 * ps, s + c5, y5, aB);
            y6 = stepEight (prev + 6 * ps, s + c6, y6, aA);
            y7 = stepEight (prev + 7 * ps, s + c7, y7, aB);
        }
        if constexpr (Last)
        {
            float* o = out + m * kRow;
            check0 = outputEight (o, y0, y1a, check0);
            check1 = outputEight (o + kOut, y2, y3, check1);
            if constexpr (NP == 2)
            {
                check2 = outputEight (o + 2 * kOut, y4, y5, check2);
                check3 = outputEight (o + 3 * kOut, y6, y7, check3);
            }
        }
        else
        {
            _mm256_store_ps (d, y0);
            _mm256_store_ps (d + c1, y1a);
            _mm256_store_ps (d + c2, y2);
            _mm256_store_ps (d + c3, y3);
            if constexpr (NP == 2)
            {
                _mm256_store_ps (d + c4, y4);
                _mm256_store_ps (d + c5, y5);
                _mm256_store_ps (d + c6, y6);
                _mm256_store_ps (d + c7, y7);
            }
        }
    };
    row (0, x1, kRow, src + kRow);
    for (int m = 1; m < n; ++m)
        row (m, src + m * kRow, kChainFloats, src + (m + 1) * kRow);
    for (int chain = 0; chain < NP * kChainsPerPair; ++chain)
        _mm256_store_ps (x1 + chain * kRow, _mm256_load_ps (src + chain * kChainFloats + n * kRow));
    _mm256_store_ps (y1, y0);
    _mm256_store_ps (y1 + kRow, y1a);
    _mm256_store_ps (y1 + 2 * kRow, y2);
    _mm256_store_ps (y1 + 3 * kRow, y3);
    if constexpr (NP == 2)
    {
        _mm256_store_ps (y1 + 4 * kRow, y4);
        _mm256_store_ps (y1 + 5 * kRow, y5);
        _mm256_store_ps (y1 + 6 * kRow, y6);
        _mm256_store_ps (y1 + 7 * kRow, y7);
    }
    if constexpr (Last)
    {
        _mm256_store_ps (check, check0);
        _mm256_store_ps (check + kRow, check1);
        if constexpr (NP == 2)
        {
            _mm256_store_ps (check + 2 * kRow, check2);
            _mm256_store_ps (check + 3 * kRow, check3);
        }
    }
}
#endif
} // namespace

bool FilterLaneDecimator::widePathAvailable() noexcept
{
#if QUOX_FILTER_DECIMATOR_AVX
    return quoxcpu::runsAvx();
#else
    return false;
#endif
}

template <int NG>
void FilterLaneDecimator::processGroups (Resident* resident, VoiceState* const* states, const QUOXSimd* inL,
                                         const QUOXSimd* inR, int count, float* const* outL, float* const* outR,
                                         bool wide) noexcept
{
    constexpr int NP = (NG + 1) / 2;
    constexpr bool oddLast = (NG & 1) != 0;
    const Coefficients& c = coefficients();
    // An odd last group shares its pair with a silent one, so that every row the eight-lane path
    // reads is defined; the four-lane path leaves that half out. Kept chains of a silent half stay
    // zero: zeros in, zeros out.
    const int numGroups = wide ? 2 * NP : NG;
    VoiceState* const none[4] {};
    ChainState localChains;
    ChainState& chains = resident != nullptr ? resident->chains : localChains;
    bool loaded = false;
    if (resident != nullptr)
    {
        loaded = resident->numGroups == NG && resident->wide == wide
                 && std::equal (states, states + 4 * NG, resident->lanes);
        if (! loaded)
        {
            flush (*resident);
            std::copy (states, states + 4 * NG, resident->lanes);
            resident->numGroups = NG;
            resident->wide = wide;
        }
    }
    if (! loaded)
        for (int g = 0; g < numGroups; ++g)
            moveStates<true> (g < NG ? states + 4 * g : none, chains, g);

    const int numOutputs = count / 2;
    // Two work areas, each stage's input and output in turn; [pair][channel][output][row] for the
    // outputs, [pair][channel][row] for their checks. Raw floats: a vector array would be zeroed on
    // every call for nothing.
    alignas (32) float work[2][(std::size_t) (NP * kChainsPerPair)][kRows][kRow];
    alignas (32) float result[(std::size_t) NP][2][kChunk][kRow];
    alignas (32) float check[(std::size_t) NP][2][kRow];
    float discard[kChunk];
    const QUOXSimd zero;
    for (int start = 0; start < numOutputs; start += kChunk)
    {
        const int n = numOutputs - start < kChunk ? numOutputs - start : kChunk;
        for (int g = 0; g < numGroups; ++g)
            for (int ch = 0; ch < 2; ++ch)
            {
                float (*odd)[kRow] = work[0][firstChain (g) + ch * 2];
                float (*even)[kRow] = work[0][firstChain (g) + ch * 2 + 1];
                const int h = halfOffset (g);
                if (g >= NG)
                    for (int m = 0; m < n; ++m)
                    {
                        zero.store (odd[m + 1] + h);
                        zero.store (even[m + 1] + h);
                    }
                else
                {
                    const QUOXSimd* in = (ch == 0 ? inL : inR) + g * count + 2 * start;
                    for (int m = 0; m < n; ++m)
                    {
                        in[2 * m + 1].store (odd[m + 1] + h);
                        in[2 * m].store (even[m + 1] + h);
                    }
                }
            }
        for (int j = 0; j < kStages; ++j)
        {
            const float* src = &work[j & 1][0][0][0];
            float* dst = &work[(j + 1) & 1][0][0][0];
            const bool last = j == kStages - 1;
#if QUOX_FILTER_DECIMATOR_AVX
            if (wide)
            {
                if (last)
                    stageEight<NP, true> (src, dst, chains.x1[j][0], chains.y1[j][0], n, c.a[j], c.b[j], result[0][0][0],
                                          check[0][0]);
                else
                    stageEight<NP, false> (src, dst, chains.x1[j][0], chains.y1[j][0], n, c.a[j], c.b[j], nullptr, nullptr);
            }
            else
#endif
                for (int p = 0; p < NP; ++p)
                {
                    const int offset = p * kChainsPerPair * kChainFloats;
                    const QUOXSimd aA (c.a[j]), aB (c.b[j]);
                    float* x1 = chains.x1[j][p * kChainsPerPair];
                    float* y1 = chains.y1[j][p * kChainsPerPair];
                    if (oddLast && p == NP - 1)
                    {
                        if (last)
                            stageFour<1, true> (src + offset, dst + offset, x1, y1, n, aA, aB, result[p][0][0], check[p][0]);
                        else
                            stageFour<1, false> (src + offset, dst + offset, x1, y1, n, aA, aB, nullptr, nullptr);
                    }
                    else if (last)
                        stageFour<2, true> (src + offset, dst + offset, x1, y1, n, aA, aB, result[p][0][0], check[p][0]);
                    else
                        stageFour<2, false> (src + offset, dst + offset, x1, y1, n, aA, aB, nullptr, nullptr);
                }
        }

        for (int g = 0; g < NG; ++g)
        {
            const int p = g >> 1, h = halfOffset (g);
            auto row = [&result, p, h] (int ch, int m) -> float* { return result[p][ch][m] + h; };
            if (! (QUOXSimd::load (check[p][0] + h) + QUOXSimd::load (check[p][1] + h)).allFinite())
            {
                // As CDecimator: from its first output that is not finite on, a lane's state is
                // cleared and it writes 0. The stages ran ahead, so its later outputs of this
                // chunk are silenced as well.
                QUOXSimd keep = QUOXSimd::equal (zero, zero);
                for (int m = 0; m < n; ++m)
                {
                    QUOXSimd yL = QUOXSimd::load (row (0, m)) & keep;
                    QUOXSimd yR = QUOXSimd::load (row (1, m)) & keep;
                    if (! (yL.allFinite() && yR.allFinite()))
                    {
                        keep = keep & QUOXSimd::lessThan (QUOXSimd::abs (yL), QUOXSimd (3.0e38f))
                               & QUOXSimd::lessThan (QUOXSimd::abs (yR), QUOXSimd (3.0e38f));
                        yL = yL & keep;
                        yR = yR & keep;
                    }
                    yL.store (row (0, m));
                    yR.store (row (1, m));
                }
                for (int j = 0; j < kStages; ++j)
                    for (int chain = firstChain (g); chain < firstChain (g) + kChainsPerPair; ++chain)
                    {
                        (QUOXSimd::load (chains.x1[j][chain] + h) & keep).store (chains.x1[j][chain] + h);
                        (QUOXSimd::load (chains.y1[j][chain] + h) & keep).store (chains.y1[j][chain] + h);
                    }
            }
            for (int ch = 0; ch < 2; ++ch)
            {
                float* const* outs = (ch == 0 ? outL : outR) + g * 4;
                if (n < 4)
                {
                    // Too few outputs for a transposition: each voice's few are written as they are.
                    for (int lane = 0; lane < 4; ++lane)
                        if (states[g * 4 + lane] != nullptr)
                            for (int m = 0; m < n; ++m)
                                outs[lane][start + m] = row (ch, m)[lane];
                    continue;
                }
                float* dst[4];
                for (int lane = 0; lane < 4; ++lane)
                    dst[lane] = states[g * 4 + lane] == nullptr ? discard : outs[lane] + start;
                int m = 0;
                for (; m + 4 <= n; m += 4)
                {
                    // Four outputs of the four voices become four outputs per voice.
                    QUOXSimd a = QUOXSimd::load (row (ch, m)), b = QUOXSimd::load (row (ch, m + 1));
                    QUOXSimd cc = QUOXSimd::load (row (ch, m + 2)), d = QUOXSimd::load (row (ch, m + 3));
                    QUOXSimd::transpose4 (a, b, cc, d);
                    a.storeUnaligned (dst[0] + m);
                    b.storeUnaligned (dst[1] + m);
                    cc.storeUnaligned (dst[2] + m);
                    d.storeUnaligned (dst[3] + m);
                }
                for (; m < n; ++m)
                    for (int lane = 0; lane < 4; ++lane)
                        dst[lane][m] = row (ch, m)[lane];
            }
        }
    }

    if (resident == nullptr)
        for (int g = 0; g < NG; ++g)
            moveStates<false> (states + 4 * g, chains, g);
}

void FilterLaneDecimator::flush (Resident& resident) noexcept
{
    for (int g = 0; g < resident.numGroups; ++g)
        moveStates<false> (resident.lanes + 4 * g, resident.chains, g);
    resident.numGroups = 0;
}

void FilterLaneDecimator::process (VoiceState* const* states, const QUOXSimd* inL, const QUOXSimd* inR, int count,
                                   float* const* outL, float* const* outR, int numGroups, bool allowWide) noexcept
{
    run (nullptr, states, inL, inR, count, outL, outR, numGroups, allowWide && widePathAvailable());
}

void FilterLaneDecimator::process (Resident& resident, VoiceState* const* states, const QUOXSimd* inL,
                                   const QUOXSimd* inR, int count, float* const* outL, float* const* outR,
                                   int numGroups, bool allowWide) noexcept
{
    run (&resident, states, inL, inR, count, outL, outR, numGroups, allowWide && widePathAvailable());
}

void FilterLaneDecimator::run (Resident* resident, VoiceState* const* states, const QUOXSimd* inL, const QUOXSimd* inR,
                               int count, float* const* outL, float* const* outR, int numGroups, bool wide) noexcept
{
    switch (numGroups)
    {
        case 4: processGroups<4> (resident, states, inL, inR, count, outL, outR, wide); break;
        case 3: processGroups<3> (resident, states, inL, inR, count, outL, outR, wide); break;
        case 2: processGroups<2> (resident, states, inL, inR, count, outL, outR, wide); break;
        default: processGroups<1> (resident, states, inL, inR, count, outL, outR, wide); break;
    }
}
