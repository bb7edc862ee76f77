#include "engine/voice/CQUOXSingleNote.h"

#include "engine/modulation/CQUOXSettings.h"
#include "engine/parameters/CQUOXParamState.h"
#include "engine/voice/CQUOXPoly.h"
#include "engine/voice/QUOXUnisonSpread.h"
#include "engine/voice/QUOXVoiceParameterTables.h"
#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"

#include "engine/dsp/QUOXCpuFeatures.h"
#include "engine/dsp/QUOXFloatBits.h"
#include "engine/dsp/QUOXSimd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__GNUC__) && defined(__x86_64__)
 #include <immintrin.h>
 #define QUOX_PAN_AVX2 1
#endif

using namespace QUOXVoiceParameterTables;

namespace
{
constexpr float kPiOver4 = 0.785398163f;

bool isOn (const std::atomic<float>* p) { return p->load (std::memory_order_relaxed) == 1.0f; }
// The lowest bank of a set of banks (bit b for bank b, not empty).
int lowestBank (unsigned banks) noexcept { return __builtin_ctz (banks); }
int asInt (const std::atomic<float>* p) { return (int) p->load (std::memory_order_relaxed); }
// A ramp that holds its target and takes no step: setting that target again and taking a block
// of it changes nothing, and every sample of the block is the target.
bool standsAt (const QUOXLinearRamp& ramp, float target) noexcept
{
    return ramp.stepsLeft == 0 && ramp.current == ramp.target && ramp.target == target;
}

// A bank's stereo spread of one sample (float) or of four lanes (QUOXSimd): each side keeps
// `spread` of itself and takes the mid's share, m = (l + r) x share with share = 0.5 - 0.5 spread,
// l = l spread + m, r = r spread + m, none of it fused, so every pass that spreads gives the same
// samples.
template <typename T>
inline __attribute__ ((always_inline)) void spreadPair (T& l, T& r, float spread, float share) noexcept
{
    const T m = (l + r) * T (share);
    l = l * T (spread) + m;
    r = r * T (spread) + m;
}

// A bank's stereo spread over a run, in one pass.
inline __attribute__ ((always_inline)) void applySpread (float* left, float* right, int n, float spread) noexcept
{
    const float share = 0.5f - 0.5f * spread;
    int i = 0;
    for (; i + QUOXSimd::kLanes <= n; i += QUOXSimd::kLanes)
    {
        QUOXSimd l = QUOXSimd::loadUnaligned (left + i), r = QUOXSimd::loadUnaligned (right + i);
        spreadPair (l, r, spread, share);
        l.storeUnaligned (left + i);
        r.storeUnaligned (right + i);
    }
    for (; i < n; ++i)
        spreadPair (left[i], right[i], spread, share);
}

// x[i] *= a and x[i] *= y[i], the products FloatVectorOperations::multiply gives, in the voice's own
// passes: at the few samples of a small host block its call costs more than the products.
void multiplyBy (float* x, float a, int n) noexcept
{
    const QUOXSimd av (a);
    int i = 0;
    for (; i + QUOXSimd::kLanes <= n; i += QUOXSimd::kLanes)
        (QUOXSimd::loadUnaligned (x + i) * av).storeUnaligned (x + i);
    for (; i < n; ++i)
        x[i] *= a;
}

void multiplyBy (float* x, const float* y, int n) noexcept
{
    int i = 0;
    for (; i + QUOXSimd::kLanes <= n; i += QUOXSimd::kLanes)
        (QUOXSimd::loadUnaligned (x + i) * QUOXSimd::loadUnaligned (y + i)).storeUnaligned (x + i);
    for (; i < n; ++i)
        x[i] *= y[i];
}

// x[0..n) times a constant gain: cleared at 0, untouched at 1.
void applyConstantGain (float* x, int n, float a) noexcept
{
    if (a == 0.0f)
        std::fill (x, x + n, 0.0f);
    else if (a != 1.0f)
        multiplyBy (x, a, n);
}

// applyConstantGain, then x[i] *= env[i]: the products of the two passes, in one.
inline __attribute__ ((always_inline)) void applyConstantGainAndEnvelope (float* x, int n, float a, const float* env) noexcept
{
    if (a == 0.0f)
        for (int i = 0; i < n; ++i)
            x[i] = 0.0f * env[i];
    else if (a != 1.0f)
    {
        const QUOXSimd av (a);
        int i = 0;
        for (; i + QUOXSimd::kLanes <= n; i += QUOXSimd::kLanes)
            ((QUOXSimd::loadUnaligned (x + i) * av) * QUOXSimd::loadUnaligned (env + i)).storeUnaligned (x + i);
        for (; i < n; ++i)
            x[i] = (x[i] * a) * env[i];
    }
    else
        multiplyBy (x, env, n);
}

// Multiplies x[0..n) by the line from a to b (a + i (b - a) / n), or by a constant; with a voice
// gain, by that first (x g, then the line), in the same pass: the floats of one pass after the other.
void applyGainRamp (float* x, int n, float a, float b, const float* voiceGain = nullptr)
{
    if (n <= 0)
        return;
    if (a != b)
    {
        const float d = (b - a) / (float) n;
        int i = 0;
        if (voiceGain != nullptr)
        {
            const QUOXSimd av (a), dv (d), lanes (0.0f, 1.0f, 2.0f, 3.0f);
            for (; i + QUOXSimd::kLanes <= n; i += QUOXSimd::kLanes)
                ((QUOXSimd::loadUnaligned (x + i) * QUOXSimd::loadUnaligned (voiceGain + i)) * (av + (lanes + QUOXSimd ((float) i)) * dv))
                    .storeUnaligned (x + i);
            for (; i < n; ++i)
                x[i] = (x[i] * voiceGain[i]) * (a + (float) i * d);
        }
        else
            for (; i < n; ++i)
                x[i] *= a + (float) i * d;
    }
    else if (voiceGain == nullptr || a == 0.0f)
        applyConstantGain (x, n, a);
    else if (a != 1.0f)
    {
        const QUOXSimd av (a);
        int i = 0;
        for (; i + QUOXSimd::kLanes <= n; i += QUOXSimd::kLanes)
            ((QUOXSimd::loadUnaligned (x + i) * QUOXSimd::loadUnaligned (voiceGain + i)) * av).storeUnaligned (x + i);
        for (; i < n; ++i)
            x[i] = (x[i] * voiceGain[i]) * a;
    }
    else
        multiplyBy (x, voiceGain, n);
}

#if QUOX_PAN_AVX2
// Eight samples of both lines at a time, each lane the single sample's product and sum; returns
// how many samples it did.
template <bool withVoiceGain>
__attribute__ ((target ("avx2"))) int panGainRampsEight (float* left, float* right, int n, float leftA, float dLeft,
                                                         float rightA, float dRight, const float* voiceGain) noexcept
{
    const __m256 la = _mm256_set1_ps (leftA), ld = _mm256_set1_ps (dLeft);
    const __m256 ra = _mm256_set1_ps (rightA), rd = _mm256_set1_ps (dRight);
    const __m256i step = _mm256_set1_epi32 (8);
    __m256i index = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 at = _mm256_cvtepi32_ps (index);
        __m256 l = _mm256_loadu_ps (left + i), r = _mm256_loadu_ps (right + i);
        if constexpr (withVoiceGain)
        {
            const __m256 g = _mm256_loadu_ps (voiceGain + i);
            l = _mm256_mul_ps (l, g);
            r = _mm256_mul_ps (r, g);
        }
        _mm256_storeu_ps (left + i, _mm256_mul_ps (l, _mm256_add_ps (la, _mm256_mul_ps (at, ld))));
        _mm256_storeu_ps (right + i, _mm256_mul_ps (r, _mm256_add_ps (ra, _mm256_mul_ps (at, rd))));
        index = _mm256_add_epi32 (index, step);
    }
    return i;
}
#endif

// The pan law's two channels: each as applyGainRamp, both lines in one pass when both move (a
// moving pan or gain), which reads the sample index once for the two.
void applyPanGainRamps (float* left, float* right, int n, float leftA, float leftB, float rightA, float rightB,
                        const float* voiceGain = nullptr)
{
    if (n <= 0 || leftA == leftB || rightA == rightB)
    {
        applyGainRamp (left, n, leftA, leftB, voiceGain);
        applyGainRamp (right, n, rightA, rightB, voiceGain);
        return;
    }
    const float dLeft = (leftB - leftA) / (float) n, dRight = (rightB - rightA) / (float) n;
    int i = 0;
#if QUOX_PAN_AVX2
    if (quoxcpu::runsAvx2())
        i = voiceGain != nullptr ? panGainRampsEight<true> (left, right, n, leftA, dLeft, rightA, dRight, voiceGain)
                                 : panGainRampsEight<false> (left, right, n, leftA, dLeft, rightA, dRight, nullptr);
#endif
    for (; i < n; ++i)
    {
        const float at = (float) i;
        const float l = voiceGain != nullptr ? left[i] * voiceGain[i] : left[i];
        const float r = voiceGain != nullptr ? right[i] * voiceGain[i] : right[i];
        left[i] = l * (leftA + at * dLeft);
        right[i] = r * (rightA + at * dRight);
    }
}

// A source's channel gains over n samples (each a line from A to B, as applyPanGainRamps), after the
// voice gain where it is modulated, and then its amplitude envelope where one is given.
inline __attribute__ ((always_inline)) void applySourceGains (float* left, float* right, int n, float leftA, float leftB, float rightA,
                                                              float rightB, const float* voiceGain, const float* env) noexcept
{
    // A pan and gain that stand still and no voice gain: two constant gains, without a call, and
    // with the envelope where it is taken here.
    if (voiceGain == nullptr && leftA == leftB && rightA == rightB)
    {
        if (env != nullptr)
        {
            applyConstantGainAndEnvelope (left, n, leftA, env);
            applyConstantGainAndEnvelope (right, n, rightA, env);
        }
        else
        {
            applyConstantGain (left, n, leftA);
            applyConstantGain (right, n, rightA);
        }
    }
    else
    {
        // The voice gain, where modulated, in the pan law's pass.
        applyPanGainRamps (left, right, n, leftA, leftB, rightA, rightB, voiceGain);
        if (env != nullptr)
        {
            multiplyBy (left, env, n);
            multiplyBy (right, env, n);
        }
    }
}

// x times a constant channel gain, then times the envelope: applyConstantGainAndEnvelope's product
// for one value (and, with QUOXSimd, four), by the gain's kind, which the caller works out once.
enum class ChannelGain
{
    zero,
    unit,
    other
};
// a == 0 (either sign) and a == 1 read from the bits: the same answers without the float compares'
// unordered cases.
ChannelGain kindOf (float a) noexcept
{
    const uint32_t bits = quoxBitsOf (a);
    return (bits & 0x7fffffffu) == 0 ? ChannelGain::zero : (bits != 0x3f800000u ? ChannelGain::other : ChannelGain::unit);
}
template <typename T>
inline __attribute__ ((always_inline)) T gainedByEnvelope (T x, T a, T env, ChannelGain kind) noexcept
{
    if (kind == ChannelGain::zero)
        return T (0.0f) * env;
    if (kind == ChannelGain::other)
        return (x * a) * env;
    return x * env;
}

// One value of a run at i: the float itself, or QUOXSimd's lanes from there.
template <typename T>
inline __attribute__ ((always_inline)) T valueAt (const float* run, int i) noexcept
{
    if constexpr (std::is_same_v<T, float>)
        return run[i];
    else
        return T::loadUnaligned (run + i);
}

// A bank's one pass over its samples: shaped (left, right, i) gives each sample's two channels (four
// lanes at a time, then one by one), which are stored back and added into the banks' sum over all
// voices (a copy where the sum is still clear), as RoutingBuffers::addScaled adds them at gain 1.
// Samples before `from` were taken by a wider pass already.
template <typename Shaped>
inline __attribute__ ((always_inline)) void shapeAndSumPass (float* left, float* right, float* sumLeft, float* sumRight, bool copy, int n,
                                                             Shaped&& shaped, int from = 0) noexcept
{
    int i = from;
    for (; i + QUOXSimd::kLanes <= n; i += QUOXSimd::kLanes)
    {
        QUOXSimd l = QUOXSimd::loadUnaligned (left + i), r = QUOXSimd::loadUnaligned (right + i);
        shaped (l, r, i);
        l.storeUnaligned (left + i);
        r.storeUnaligned (right + i);
        (copy ? l : QUOXSimd::loadUnaligned (sumLeft + i) + l).storeUnaligned (sumLeft + i);
        (copy ? r : QUOXSimd::loadUnaligned (sumRight + i) + r).storeUnaligned (sumRight + i);
    }
    for (; i < n; ++i)
    {
        float l = left[i], r = right[i];
        shaped (l, r, i);
        left[i] = l;
        right[i] = r;
        sumLeft[i] = copy ? l : sumLeft[i] + l;
        sumRight[i] = copy ? r : sumRight[i] + r;
    }
}

// A bank's spread (where it spreads), its constant channel gains with its amplitude envelope and
// its add into the banks' sum, in one pass from sample `from` on, four lanes at a time and then one
// by one: per sample the products and sums of applySpread, applyConstantGainAndEnvelope and
// RoutingBuffers::addScaled, one after the other, so the samples are the same.
inline __attribute__ ((always_inline)) void shapeAndSumBankFrom (float* left, float* right, float* sumLeft, float* sumRight, bool copy,
                                                                 const float* env, int n, float spread, float gainLeft,
                                                                 float gainRight, int from) noexcept
{
    const bool spreads = spread != 1.0f;
    const float share = 0.5f - 0.5f * spread;
    const ChannelGain kindLeft = kindOf (gainLeft), kindRight = kindOf (gainRight);
    shapeAndSumPass (left, right, sumLeft, sumRight, copy, n, [&] (auto& l, auto& r, int i) __attribute__ ((always_inline)) {
        using T = std::decay_t<decltype (l)>;
        if (spreads)
            spreadPair (l, r, spread, share);
        const T e = valueAt<T> (env, i);
        l = gainedByEnvelope (l, T (gainLeft), e, kindLeft);
        r = gainedByEnvelope (r, T (gainRight), e, kindRight);
    }, from);
}

#if QUOX_PAN_AVX2
// applySpread's products and sums for eight samples of both channels.
__attribute__ ((target ("avx2"), always_inline)) inline void spreadEight (__m256& l, __m256& r, __m256 spread, __m256 share) noexcept
{
    const __m256 m = _mm256_mul_ps (_mm256_add_ps (l, r), share);
    l = _mm256_add_ps (_mm256_mul_ps (l, spread), m);
    r = _mm256_add_ps (_mm256_mul_ps (r, spread), m);
}

// Eight shaped samples of both channels stored, and copied into or added onto the banks' sums.
__attribute__ ((target ("avx2"), always_inline)) inline void storeAndSumEight (float* left, float* right, float* sumLeft, float* sumRight,
                                                                              bool copy, __m256 l, __m256 r) noexcept
{
    _mm256_storeu_ps (left, l);
    _mm256_storeu_ps (right, r);
    _mm256_storeu_ps (sumLeft, copy ? l : _mm256_add_ps (_mm256_loadu_ps (sumLeft), l));
    _mm256_storeu_ps (sumRight, copy ? r : _mm256_add_ps (_mm256_loadu_ps (sumRight), r));
}

// gainedByEnvelope for eight samples; `scaled` where the gain is known to be neither 0 nor 1.
template <bool scaled>
__attribute__ ((target ("avx2"), always_inline)) inline __m256 gainedByEnvelopeEight (__m256 x, __m256 a, __m256 env, ChannelGain kind) noexcept
{
    if constexpr (! scaled)
    {
        if (kind == ChannelGain::zero)
            return _mm256_mul_ps (_mm256_setzero_ps(), env);
        if (kind == ChannelGain::unit)
            return _mm256_mul_ps (x, env);
    }
    return _mm256_mul_ps (_mm256_mul_ps (x, a), env);
}

// shapeAndSumBankFrom's pass eight samples at a time, each lane the single sample's products and
// sums in the same order, so both CPU paths give the same samples; returns how many samples it
// did. `scaled`: both gains are neither 0 nor 1 (the usual case), whose products need no test of
// their kind. Half the four-lane pass's instructions, over the same rows.
template <bool spreads, bool scaled>
__attribute__ ((target ("avx2"))) int shapeAndSumEight (float* left, float* right, float* sumLeft, float* sumRight, bool copy,
                                                        const float* env, int n, float spread, float gainLeft, float gainRight,
                                                        ChannelGain kindLeft, ChannelGain kindRight) noexcept
{
    const __m256 s = _mm256_set1_ps (spread), share = _mm256_set1_ps (0.5f - 0.5f * spread);
    const __m256 gl = _mm256_set1_ps (gainLeft), gr = _mm256_set1_ps (gainRight);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        __m256 l = _mm256_loadu_ps (left + i), r = _mm256_loadu_ps (right + i);
        if constexpr (spreads)
            spreadEight (l, r, s, share);
        const __m256 e = _mm256_loadu_ps (env + i);
        l = gainedByEnvelopeEight<scaled> (l, gl, e, kindLeft);
        r = gainedByEnvelopeEight<scaled> (r, gr, e, kindRight);
        storeAndSumEight (left + i, right + i, sumLeft + i, sumRight + i, copy, l, r);
    }
    return i;
}

// shapeAndSumBankFrom on AVX2: eight samples at a time, the four-lane pass taking the rest. A call of
// its own, so that the voice's render keeps nothing across it on the way of a small block, which
// takes the four-lane pass alone.
__attribute__ ((noinline)) void shapeAndSumBankEight (float* left, float* right, float* sumLeft, float* sumRight, bool copy,
                                                      const float* env, int n, float spread, float gainLeft, float gainRight) noexcept
{
    const ChannelGain kindLeft = kindOf (gainLeft), kindRight = kindOf (gainRight);
    const bool scaled = kindLeft == ChannelGain::other && kindRight == ChannelGain::other;
    int from;
    if (spread != 1.0f)
        from = scaled ? shapeAndSumEight<true, true> (left, right, sumLeft, sumRight, copy, env, n, spread, gainLeft, gainRight, kindLeft, kindRight)
                      : shapeAndSumEight<true, false> (left, right, sumLeft, sumRight, copy, env, n, spread, gainLeft, gainRight, kindLeft, kindRight);
    else
        from = scaled ? shapeAndSumEight<false, true> (left, right, sumLeft, sumRight, copy, env, n, spread, gainLeft, gainRight, kindLeft, kindRight)
                      : shapeAndSumEight<false, false> (left, right, sumLeft, sumRight, copy, env, n, spread, gainLeft, gainRight, kindLeft, kindRight);
    shapeAndSumBankFrom (left, right, sumLeft, sumRight, copy, env, n, spread, gainLeft, gainRight, from);
}
#endif

// A channel's gains over a sub-block as applyPanGainRamps takes them: a line from a, d a sample
// (d = (b - a) / n), where it moves (a != b), else a constant of its kind.
struct ChannelRamp
{
    float a = 0.0f, d = 0.0f;
    bool moves = false;
    ChannelGain kind = ChannelGain::unit;
};

ChannelRamp channelRamp (float a, float b, int n) noexcept
{
    ChannelRamp c;
    c.a = a;
    c.moves = a != b;
    c.d = c.moves ? (b - a) / (float) n : 0.0f;
    c.kind = kindOf (a);
    return c;
}

// The sample index of a run at i as a float: i, or QUOXSimd's lanes from i (exact below 2^24).
template <typename T>
inline __attribute__ ((always_inline)) T indexAt (int i) noexcept
{
    if constexpr (std::is_same_v<T, float>)
        return (float) i;
    else
        return T (0.0f, 1.0f, 2.0f, 3.0f) + T ((float) i);
}

// A channel's value after its gains and the envelope: x times the line, then the envelope, where
// it moves; else gainedByEnvelope.
template <typename T>
inline __attribute__ ((always_inline)) T rampedByEnvelope (T x, const ChannelRamp& c, int i, T env) noexcept
{
    if (c.moves)
        return (x * (T (c.a) + indexAt<T> (i) * T (c.d))) * env;
    return gainedByEnvelope (x, T (c.a), env, c.kind);
}

// How a routed bank's one pass takes its channel gains: lines (either may move), two constants of
// any kind, or two constants that are neither 0 nor 1 (a bank off the pan's edges at a gain other
// than the unit), the usual case, whose products need no test of their kind.
enum class GainForm
{
    lines,
    constants,
    scaledConstants
};

// A routed voice's one bank in one pass: its spread (where it spreads), the modulated voice gain
// (withVoiceGain), its channel gains with its amplitude envelope, and its add into the banks' sum.
// Per sample the products and sums of applySpread, applyPanGainRamps (and applyGainRamp for a
// channel that stands, a gain of 0 clearing it first), multiplyBy the envelope and
// RoutingBuffers::addScaled, one after the other, so the samples are the same. The forms are
// compiled apart, so that no sample tests what holds for the pass. Calls of their own: inlined,
// they made the voice's other paths dearer.
#if QUOX_PAN_AVX2
// One channel of routedShapeAndSumEight after its voice gain: rampedByEnvelope, gainedByEnvelope or
// the scaled constant's two products, for eight samples whose indices are `at`.
template <GainForm form>
__attribute__ ((target ("avx2"), always_inline)) inline __m256 channelEight (__m256 x, const ChannelRamp& c, __m256 a, __m256 d, __m256 at,
                                                                            __m256 env) noexcept
{
    if constexpr (form == GainForm::lines)
        if (c.moves)
            return _mm256_mul_ps (_mm256_mul_ps (x, _mm256_add_ps (a, _mm256_mul_ps (at, d))), env);
    if constexpr (form != GainForm::scaledConstants)
    {
        if (c.kind == ChannelGain::zero)
            return _mm256_mul_ps (_mm256_setzero_ps(), env);
        if (c.kind == ChannelGain::unit)
            return _mm256_mul_ps (x, env);
    }
    return _mm256_mul_ps (_mm256_mul_ps (x, a), env);
}

// routedShapeAndSumBank's pass eight samples at a time, each lane the single sample's products and
// sums in the same order; returns how many samples it did. Half the four-lane pass's instructions,
// over the same rows.
template <bool withVoiceGain, GainForm form, bool spreads>
__attribute__ ((target ("avx2"))) int routedShapeAndSumEight (float* left, float* right, float* sumLeft, float* sumRight, bool copy,
                                                              const float* voiceGain, const float* env, int n, float spread,
                                                              const ChannelRamp& gl, const ChannelRamp& gr) noexcept
{
    const __m256 s = _mm256_set1_ps (spread), share = _mm256_set1_ps (0.5f - 0.5f * spread);
    const __m256 la = _mm256_set1_ps (gl.a), ld = _mm256_set1_ps (gl.d), ra = _mm256_set1_ps (gr.a), rd = _mm256_set1_ps (gr.d);
    const __m256 lanes = _mm256_setr_ps (0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        __m256 l = _mm256_loadu_ps (left + i), r = _mm256_loadu_ps (right + i);
        if constexpr (spreads)
            spreadEight (l, r, s, share);
        if constexpr (withVoiceGain)
        {
            const __m256 g = _mm256_loadu_ps (voiceGain + i);
            l = _mm256_mul_ps (l, g);
            r = _mm256_mul_ps (r, g);
        }
        const __m256 e = _mm256_loadu_ps (env + i);
        // The indices as floats, exact below 2^24 as indexAt's.
        const __m256 at = form == GainForm::lines ? _mm256_add_ps (lanes, _mm256_set1_ps ((float) i)) : lanes;
        l = channelEight<form> (l, gl, la, ld, at, e);
        r = channelEight<form> (r, gr, ra, rd, at, e);
        storeAndSumEight (left + i, right + i, sumLeft + i, sumRight + i, copy, l, r);
    }
    return i;
}
#endif

template <bool withVoiceGain, GainForm form, bool spreads>
__attribute__ ((noinline)) void routedShapeAndSumBank (float* left, float* right, float* sumLeft, float* sumRight, bool copy,
                                                       const float* voiceGain, const float* env, int n, float spread,
                                                       ChannelRamp gainLeft, ChannelRamp gainRight) noexcept
{
    const float share = 0.5f - 0.5f * spread;
    const ChannelRamp gl = gainLeft, gr = gainRight;
    int from = 0;
#if QUOX_PAN_AVX2
    if (quoxcpu::runsAvx2())
        from = routedShapeAndSumEight<withVoiceGain, form, spreads> (left, right, sumLeft, sumRight, copy, voiceGain, env, n, spread, gl, gr);
#endif
    shapeAndSumPass (left, right, sumLeft, sumRight, copy, n, [&] (auto& l, auto& r, int i) __attribute__ ((always_inline)) {
        using T = std::decay_t<decltype (l)>;
        if constexpr (spreads)
            spreadPair (l, r, spread, share);
        if constexpr (withVoiceGain)
        {
            const T g = valueAt<T> (voiceGain, i);
            l = l * g;
            r = r * g;
        }
        const T e = valueAt<T> (env, i);
        if constexpr (form == GainForm::lines)
        {
            l = rampedByEnvelope (l, gl, i, e);
            r = rampedByEnvelope (r, gr, i, e);
        }
        else if constexpr (form == GainForm::constants)
        {
            l = gainedByEnvelope (l, T (gl.a), e, gl.kind);
            r = gainedByEnvelope (r, T (gr.a), e, gr.kind);
        }
        else
        {
            l = (l * T (gl.a)) * e;
            r = (r * T (gr.a)) * e;
        }
    }, from);
}

// The form of routedShapeAndSumBank that suits the gains and the spread.
template <bool withVoiceGain>
void routedShapeAndSumBankOfForm (float* left, float* right, float* sumLeft, float* sumRight, bool copy, const float* voiceGain,
                                  const float* env, int n, float spread, ChannelRamp gl, ChannelRamp gr) noexcept
{
    using F = GainForm;
    if (gl.moves || gr.moves)
    {
        // Moving gains pass for a few sub-blocks (or where the matrix moves them): the spread is
        // tested in the pass.
        if (spread != 1.0f)
            routedShapeAndSumBank<withVoiceGain, F::lines, true> (left, right, sumLeft, sumRight, copy, voiceGain, env, n, spread, gl, gr);
        else
            routedShapeAndSumBank<withVoiceGain, F::lines, false> (left, right, sumLeft, sumRight, copy, voiceGain, env, n, spread, gl, gr);
        return;
    }
    const bool scaled = gl.kind == ChannelGain::other && gr.kind == ChannelGain::other;
    if (spread != 1.0f)
        (scaled ? routedShapeAndSumBank<withVoiceGain, F::scaledConstants, true> : routedShapeAndSumBank<withVoiceGain, F::constants, true>) (
            left, right, sumLeft, sumRight, copy, voiceGain, env, n, spread, gl, gr);
    else
        (scaled ? routedShapeAndSumBank<withVoiceGain, F::scaledConstants, false> : routedShapeAndSumBank<withVoiceGain, F::constants, false>) (
            left, right, sumLeft, sumRight, copy, voiceGain, env, n, spread, gl, gr);
}

} // namespace

CQUOXParamState& CQUOXSingleNote::params() const
{
    return *settings->m_paramState;
}

float CQUOXSingleNote::modulated (std::atomic<float>* value, int destination, int sample)
{
    const ModMatrixPosition position { voiceNumber, sample };
    return settings->voiceDestinationValue (value, destination, position, nullptr);
}

//==============================================================================
void CQUOXSingleNote::init (CQUOXSettings* settingsToUse, CQUOXPoly* polyToUse, int voiceNumberToUse)
{
    settings = settingsToUse;
    poly = polyToUse;
    voiceNumber = voiceNumberToUse;
    randomState = 0x2545f491u ^ (uint32_t) (voiceNumber + 1) * 0x9e3779b9u;
    for (int b = 0; b < 4; ++b)
    {
        auto* bank = poly->oscillatorBanks[(size_t) b].get();
        for (auto* osc : { &oscillators[b], &tailOscillators[b] })
        {
            osc->bank = bank;
            osc->init (settings);
            osc->seedRandom (randomState + (uint32_t) b * 7919u);
        }
    }
    noiseOscillator.init (settings);
    noiseOscillator.seedRandom (randomState ^ 0x5bd1e995u);
    for (int n = 0; n < 5; ++n)
    {
        voiceLFOs[n].init (settings);
        voiceLFOs[n].seedRandom (randomState + 104729u * (uint32_t) (n + 1));
    }
    vca.init (settings, voiceNumber);
    for (int s = 0; s < 3; ++s)
        filterStates[s].prepareToPlay (settings, voiceNumber, s);
    resetRamps();
}

void CQUOXSingleNote::dropTable (int bank, std::shared_ptr<CQUOXWaveTable>& table)
{
    // The last reference of a table is never dropped here: the bank frees it on the message thread
    // (with its queue full, the table stays with the voice until a later call).
    retireTable (bank, table);
}

void CQUOXSingleNote::prepare()
{
    resting = false;
    voiceGainBuffer.setSize (1, kRenderChunk);
    tailScratch.setSize (2, kRenderChunk);
    bankScratch.setSize (2, kRenderChunk);
    fadeScratch.setSize (2, kRenderChunk);
    phaseOffsetScratch.setSize (1, kRenderChunk);
    for (int b = 0; b < 4; ++b)
        for (auto* osc : { &oscillators[b], &tailOscillators[b] })
        {
            osc->bank = poly->oscillatorBanks[(size_t) b].get();
            osc->init (settings);
            osc->prepareSlotBuffers (kRenderChunk);
        }
    noiseOscillator.init (settings);
    for (int s = 0; s < 3; ++s)
    {
        filterStates[s].prepareToPlay (settings, voiceNumber, s);
        filterStates[s].reset();
    }
    for (auto& e : vca.envelopes)
        e.reset();
    tail.active = false;
    numSamplerEntries = 0;
    for (auto& f : filterSilent)
        f = true;
    setupOscillators();
    setPortamentoTime (params().m_fPortamento->load());
    resetRamps();
}

void CQUOXSingleNote::setupOscillators()
{
    forgetSteadyVoice();
    auto& P = params();
    int total = isOn (P.m_bNoiseOnOff) ? 1 : 0;
    for (int b = 0; b < 4; ++b)
        total += asInt (P.*numOscs[b]);
    totalOscillatorCount = juce::jmin (24, total);

    for (int b = 0; b < 4; ++b)
    {
        const int n = juce::jlimit (1, 24, asInt (P.*numOscs[b]));
        oscillators[b].updateParameters (settings->m_iSampleRate, CQUOXOscillator::kWaveWavetable, n, P.m_fMasterTune->load(),
                                         asInt (P.*oscOct[b]), (P.*oscCents[b])->load());
        if (! isOn (P.*oscOnOff[b]))
            continue;
        // Square roots of the integers from 2 up that are not squares, normalised to the last one.
        int k = 2;
        for (int j = 0; j <= n; ++j, ++k)
        {
            while ((int) std::lround (std::sqrt ((double) k)) * (int) std::lround (std::sqrt ((double) k)) == k)
                ++k;
            unisonSpreadTable[b][j] = std::sqrt ((float) k);
        }
        const float last = unisonSpreadTable[b][n];
        for (int j = 0; j <= n; ++j)
            unisonSpreadTable[b][j] /= last;
        unisonDetuneSpread (b, (P.*oscDetune[b])->load());
    }
    noiseOscillator.updateParameters (settings->m_iSampleRate, CQUOXOscillator::kWaveNoise, 1, P.m_fMasterTune->load(), 0, 0.0f);
}

void CQUOXSingleNote::unisonDetuneSpread (int bank, float detune)
{
    const int n = juce::jlimit (1, 24, asInt (params().*numOscs[bank]));
    float factors[24];
    if (n == 1)
        factors[0] = 1.0f;
    else
        QUOXUnisonSpread::factors (unisonSpreadTable[bank], n, detune, factors);
    takeUnisonDetune (bank, n, factors);
}

void CQUOXSingleNote::takeUnisonDetune (int bank, int n, const float* factors)
{
    auto& osc = oscillators[bank];
    // The slots from n on play at 1: only those a wider spread left at other factors are written.
    for (int i = n; i < unisonDetuneWidth[bank]; ++i)
        osc.unisonDetune[i] = 1.0f;
    unisonDetuneWidth[bank] = n;
    for (int k = 0; k < n; ++k)
        unisonDetuneFactors[bank][k] = osc.unisonDetune[k] = factors[k];
}

void CQUOXSingleNote::setPortamentoTime (float ms)
{
    forgetSteadyVoice();
    const int sr = settings->m_iSampleRate;
    for (auto& osc : oscillators)
        osc.glide.reset ((int) std::floor ((double) osc.sampleRate * (double) ms * 0.001));
    samplerGlide.length = (int) std::floor ((double) sr * (double) ms * 0.001);
    samplerGlide.jump (samplerGlide.target);
}

void CQUOXSingleNote::glideToNote (int fromNote, bool immediate)
{
    forgetSteadyVoice();
    auto glideRamp = [immediate] (QUOXLinearRamp& ramp, float start) {
        if (immediate)
        {
            ramp.jump (ramp.target);
            return;
        }
        const float previousTarget = ramp.target;
        ramp.jump (start);
        if (start != previousTarget)
        {
            if (ramp.length > 0)
            {
                ramp.target = previousTarget;
                ramp.stepsLeft = ramp.length;
                ramp.step = (previousTarget - start) / (float) ramp.length;
            }
            else
                ramp.jump (previousTarget);
        }
    };

    for (auto& osc : oscillators)
    {
        auto& g = osc.glide;
        float start;
        if (g.stepsLeft > 0)
            start = g.getNextValue();
        else
            start = fromNote < 0 ? 0.0f
                                 : juce::jmin (osc.baseFrequency * std::exp2 ((float) fromNote / 12.0f - 5.75f), (float) osc.sampleRate - 1.0f);
        glideRamp (g, start);
    }

    auto* sample = poly->synthesiser.sounds.empty() ? nullptr : poly->synthesiser.sounds.front()->playingSound();
    if (sample != nullptr && sample->hasSamples())
    {
        float start;
        if (samplerGlide.stepsLeft > 0)
        {
            samplerGlide.next();
            start = samplerGlide.current;
        }
        else
            start = (float) (fromNote - sample->midiRootNote.load()) / 12.0f;
        glideRamp (samplerGlide, start);
    }
}

void CQUOXSingleNote::resetRamps()
{
    forgetSteadyVoice();
    const double fs = settings->m_iSampleRate;
    auto steps = [fs] (double seconds) { return (int) std::floor (seconds * fs); };
    auto reset = [] (QUOXLinearRamp& r, int length) {
        r.length = length;
        r.jump (r.target);
    };
    reset (voiceGainRamp, steps (0.002));
    for (int b = 0; b < 4; ++b)
    {
        reset (bankGainRamp[b], steps (0.002));
        reset (bankPanRamp[b], steps (0.03));
        reset (centsRamp[b], steps (0.00002));
        reset (phaseRamp[b], steps (0.0001));
        reset (wtfxRamp[b], steps (0.0001));
        if (settings->m_paramState != nullptr)
            setMorphRampLength (b, juce::jmax (0, morphRampLength ((params().*oscMorph[b])->load())));
    }
    reset (noiseGainRamp, steps (0.002));
    reset (samplerGainRamp, steps (0.002));
    reset (noisePanRamp, steps (0.03));
    reset (samplerPanRamp, steps (0.03));
    reset (pitchModRamp, steps (0.00002));
    reset (samplerPitchModRamp, steps (0.002));
    reset (samplerCentsRamp, steps (0.002));
    firstBlock = true;
}

//==============================================================================
bool CQUOXSingleNote::canPlaySound (QUOXSynthesiserSound*)
{
    const bool legato = params().m_bLegatoMode->load() != 0.0f;
    if (legato && settings->m_iPolyVoices.load() <= 1)
        return voiceNumber == 0;
    return true;
}

void CQUOXSingleNote::captureTail()
{
    forgetSteadyVoice();
    auto& P = params();
    tail.active = false;
    for (int b = 0; b < 4; ++b)
    {
        tail.count[b] = bankOscCount[b];
        tail.level[b] = 0.0f;
        if (bankOscCount[b] <= 0)
            continue;
        const auto& env = vca.envelopes[juce::jlimit (0, 4, asInt (P.*oscVCAEnv[b]))];
        if (! env.active || env.level <= 0.0)
            continue;
        auto& t = tailOscillators[b];
        std::copy (std::begin (oscillators[b].phase), std::end (oscillators[b].phase), std::begin (t.phase));
        std::copy (std::begin (oscillators[b].phaseIncrement), std::end (oscillators[b].phaseIncrement), std::begin (t.phaseIncrement));
        t.numOscillators = oscillators[b].numOscillators;
        dropTable (b, tailWaveTable[b]);
        tailWaveTable[b] = bankWaveTable[b];
        tail.gainLeft[b] = lastPanGainLeft[b];
        tail.gainRight[b] = lastPanGainRight[b];
        tail.level[b] = (float) env.level;
        tail.active = true;
    }
}

void CQUOXSingleNote::startNote (int note, QUOXSynthesiserSound* sound, int pitchWheel, bool legato, float velocity)
{
    resting = false;
    forgetSteadyVoice();
    auto& P = params();
    bool legatoStart = legato;
    if (legato && settings->m_iPolyVoices.load() == 1 && vca.anyNeededFastReleasing() && ! vca.released)
        legatoStart = false;

    for (int n = 0; n < 5; ++n)
        if (isOn (P.*lfoRetrig[n]) && isOn (P.*lfoPerVoice[n]))
            voiceLFOs[n].resetPhaseForNote (0, true);

    modNote = note;
    modVelocity = (int) velocity;
    startTimeMs = settings->nowMs();
    settings->m_iAftertouch[(size_t) voiceNumber] = -1;
    settings->m_iAftertouchNote[(size_t) voiceNumber] = -1;

    const auto& needed = settings->m_routingBuffers.msegNeeded;
    if (! legatoStart)
    {
        // A voice restarted while it still sounds (stolen, retriggered) keeps its old note fading.
        bool sounding = false;
        for (int n = 0; n < 5; ++n)
            sounding = sounding || (needed[n] && vca.envelopes[n].active && vca.envelopes[n].level > 0.0);
        if (sounding)
            captureTail();
        resetRamps();
        for (int b = 0; b < 4; ++b)
        {
            oscillators[b].setMIDINote (modNote);
            for (int slot = 0; slot < CQUOXOscillator::kNumSlots; ++slot)
                oscillators[b].resetPhaseForNote (slot, false);
            // The bank's table as it is now, or the one it is fading in; a later change fades into
            // the sounding note at a cycle boundary.
            if (auto* bank = poly->oscillatorBanks[(size_t) b].get())
            {
                clearBankFade (b);
                auto current = bank->fadeRunning.load() ? bank->getPendingWaveTable() : nullptr;
                if (current == nullptr)
                    current = bank->getCurrentWaveTable();
                if (current != bankWaveTable[b])
                {
                    dropTable (b, bankWaveTable[b]);
                    bankWaveTable[b] = std::move (current);
                }
            }
        }
        noiseOscillator.setMIDINote (modNote);
        noiseOscillator.resetPhaseForNote (0, false);
        for (auto& filter : filterStates)
            filter.reset();
    }
    else
    {
        for (auto& osc : oscillators)
            osc.setMIDINote (modNote);
        noiseOscillator.setMIDINote (modNote);
    }
    noiseReceived = true;

    vca.startTimeMs = startTimeMs;
    for (int n = 0; n < 5; ++n)
    {
        if (! needed[n])
            continue;
        auto& env = vca.envelopes[n];
        if (! legatoStart)
        {
            env.start();
            env.startTime = startTimeMs;
        }
        else
        {
            env.active = true;
            env.released = false;
            env.fastRelease = false;
            env.pendingRelease = false;
            env.releasing = false;
            env.cachedSegment = -1;
        }
    }
    vca.released = false;

    pitchWheelMoved (pitchWheel, true);

    auto* sample = sound != nullptr ? sound->playingSound() : nullptr;
    if (sample != nullptr && sample->hasSamples())
    {
        grainCountdown = 0;
        if (P.m_bSamplerPoly->load() == 0.0f)
            for (auto* v : poly->singleNotes)
                if (v != nullptr)
                    v->releaseAllSamplerEntries();
        samplerNote = note;
        if (legatoStart)
        {
            for (int i = 0; i < numSamplerEntries; ++i)
            {
                auto& e = samplerEntries[i];
                e.fadingIn = e.released = e.inLoop = e.reversed = false;
            }
            samplerPlaybackRatio (*sample, true);
        }
        else
        {
            samplerPlaybackRatio (*sample, true);
            numSamplerEntries = 0;
            startSamplerPlayback (0, 0.0f);
        }
    }
}

void CQUOXSingleNote::stopNote (float velocity, bool allowTailOff)
{
    forgetSteadyVoice();
    if (! allowTailOff && isVoiceActive())
        vca.releaseEnvelopes();
    if (! isVoiceActive())
        return;
    vca.released = true;
    const auto& needed = settings->m_routingBuffers.msegNeeded;
    for (int n = 0; n < 5; ++n)
    {
        if (! needed[n])
            continue;
        auto& env = vca.envelopes[n];
        env.noteOff (velocity);
        if (env.active && env.pendingRelease)
            vca.released = false;
    }
}

void CQUOXSingleNote::clearCurrentNote()
{
    forgetSteadyVoice();
    if (currentNote == -1)
        return;
    currentNote = -1;
    currentSound = nullptr;
    currentChannel = 0;
    shownSamplerCount.store (0);
    for (auto& bank : poly->oscillatorBanks)
        if (bank != nullptr)
            bank->voiceInFade[(size_t) voiceNumber].exchange (0);
    releaseVoiceResources();
}

void CQUOXSingleNote::releaseVoiceResources()
{
    forgetSteadyVoice();
    // An ended voice holds no table, so a pending swap never waits for it.
    for (int b = 0; b < 4; ++b)
    {
        clearBankFade (b);
        dropTable (b, bankWaveTable[b]);
        if (! tail.active)
            dropTable (b, tailWaveTable[b]);
    }
}

void CQUOXSingleNote::pitchWheelMoved (int value, bool global)
{
    if (global)
    {
        settings->m_fGlobalPitchBend = (float) value * 0.00012207031f;
        settings->m_bGlobalPitchBendCentred = value == 8192;
        return;
    }
    forgetSteadyVoice();
    const float range = (float) settings->m_iMPEBendRange.load();
    bendFactor = value == 8192 ? 1.0f : std::exp2 (((float) value * 0.000061035156f - 0.5f) * range / 12.0f);
    for (auto& osc : oscillators)
        osc.pitchBend = bendFactor;
}

void CQUOXSingleNote::controllerMoved (int controller, int value)
{
    if (controller == 74)
    {
        settings->m_iMPETimbre[(size_t) voiceNumber] = juce::jlimit (0, 127, value);
        settings->m_iMPETimbreNote[(size_t) voiceNumber] = currentNote;
    }
    else if (controller == 1)
        settings->m_iModWheel = juce::jlimit (0, 127, value);
}

void CQUOXSingleNote::aftertouchChanged (int value)
{
    settings->m_iAftertouch[(size_t) voiceNumber] = juce::jlimit (0, 127, value);
    settings->m_iAftertouchNote[(size_t) voiceNumber] = currentNote;
}

void CQUOXSingleNote::channelPressureChanged (int value)
{
    aftertouchChanged (value);
}

//==============================================================================
void CQUOXSingleNote::endVoice()
{
    // An ended voice passes here at every sub-block; once it holds no note, table or fade there
    // is nothing to release.
    if (holdsNoteOrTable())
    {
        clearCurrentNote();
        releaseVoiceResources();
    }
    const auto& needed = settings->m_routingBuffers.msegNeeded;
    bool someRunning = false;
    for (int n = 0; n < 5; ++n)
        someRunning = someRunning || (needed[n] && vca.envelopes[n].active);
    if (filterSilent[0] && filterSilent[1] && filterSilent[2] && someRunning)
    {
        vca.init (settings, voiceNumber);
        vca.released = true;
    }
    // With no envelope running, no envelope flag can be raised for this voice and every later
    // call would come here to find nothing to do, until a note starts.
    bool anyEnvelope = false;
    for (const auto& e : vca.envelopes)
        anyEnvelope = anyEnvelope || e.active;
    resting = ! anyEnvelope && ! tail.active && ! holdsNoteOrTable();
}

bool CQUOXSingleNote::holdsNoteOrTable() const
{
    bool holds = currentNote != -1;
    for (int b = 0; b < 4 && ! holds; ++b)
        holds = bankFadeActive[b] || bankPendingWaveTable[b] != nullptr || bankWaveTable[b] != nullptr || tailWaveTable[b] != nullptr;
    return holds;
}

bool CQUOXSingleNote::keepsSteadyPanGains() const noexcept
{
    return std::any_of (std::begin (steadyPanGains), std::end (steadyPanGains), [] (const SteadyPanGain& s) { return s.valid; });
}

void CQUOXSingleNote::forgetSteadyPanGains() noexcept
{
    forgetSteadyVoice();
    for (auto& s : steadyPanGains)
        s.valid = false;
}

bool CQUOXSingleNote::bankPitchStands (int b, bool pitchModulated, bool gliding) const noexcept
{
    // The update at a sub-block's start sets the cents ramp's target to the parameter as the matrix
    // gives it, takes the ramp's next value as the oscillator's cents, writes a frequency modulation
    // of 0 without a pitch route, spreads the detune only while a route reads it, and works out the
    // increments unless their held inputs are met. With no route, glide or ramp in motion, a ramp
    // at the parameter's own value that gave it already and the increments held, each of those
    // writes what stands; the values are read anew at every call, nothing of them is kept here.
    if (firstBlock || pitchModulated || gliding || pitchModRamp.stepsLeft > 0 || ! skipsStandingPitch)
        return false;
    const auto& cr = centsRamp[b];
    const auto& osc = oscillators[b];
    if (cr.stepsLeft > 0 || ! settings->voiceDestinationUnmodulated (centsDestination[b])
        || settings->m_bDestinationModulated[(size_t) detuneDestination[b]].load())
        return false;
    const float c = (params().*oscCents[b])->load (std::memory_order_relaxed);
    return c == cr.target && quoxBitsOf (osc.cents) == quoxBitsOf (cr.target) && quoxBitsOf (osc.frequencyModulation) == 0
           && osc.holdsIncrements (bankOscCount[b]);
}

inline __attribute__ ((always_inline)) bool CQUOXSingleNote::bankRoutesFree (unsigned banks) const noexcept
{
    // Read anew at every call: a matrix change reaches the voice at once. The caller found the
    // pitch and the voice gain without a slot, so this sub-block's evaluations began: there a
    // destination has no slot exactly where it is not modulated, and the flags alone tell it
    // (read together, without a test of each).
    const auto& modulatedFlags = settings->m_bDestinationModulated;
    auto flag = [&] (int d) { return modulatedFlags[(size_t) d].load (std::memory_order_relaxed); };
    bool routed = false;
    for (unsigned m = banks; m != 0; m &= m - 1)
    {
        const int b = lowestBank (m);
        routed = routed | flag (gainDestination[b]) | flag (panDestination[b]) | flag (centsDestination[b]) | flag (detuneDestination[b])
                 | flag (spreadDestination[b]);
    }
    return ! routed;
}

inline __attribute__ ((always_inline)) bool CQUOXSingleNote::tailAddsNothing (const RoutingBuffers& buffers, unsigned rendered) const noexcept
{
    if (tail.active)
        return false;
    // The counts stay as the tail's capture left them after it ends; the add of a bank whose buffer
    // is clear is skipped, and only a render of that bank or a tail writes it.
    if ((tail.count[0] | tail.count[1] | tail.count[2] | tail.count[3]) == 0)
        return true;
    for (int b = 0; b < 4; ++b)
        if (tail.count[b] > 0 && (rendered >> b & 1u) == 0 && ! buffers.perVoiceOscBuffers[(size_t) b][(size_t) voiceNumber].hasBeenCleared())
            return false;
    return true;
}

// A bank left off follows its table; one rendered is counted and takes the voice's bends.
inline __attribute__ ((always_inline)) bool CQUOXSingleNote::takesBank (int b, unsigned rendered, float globalBend)
{
    if ((rendered >> b & 1u) == 0)
    {
        followBankTable (b, false);
        return false;
    }
    ++poly->voicesRendered;
    oscillators[b].globalPitchBend = globalBend;
    oscillators[b].pitchBend = bendFactor;
    return true;
}

// The bank's stereo spread over its sub-block, where it spreads.
inline __attribute__ ((always_inline)) void CQUOXSingleNote::spreadBank (juce::AudioBuffer<float>& out, int b, int startSample,
                                                                         int numSamples) noexcept
{
    const float spread = bankSpread[b];
    if (spread != 1.0f)
        applySpread (out.getWritePointer (0, startSample), out.getWritePointer (1, startSample), numSamples, spread);
}

inline __attribute__ ((always_inline)) void CQUOXSingleNote::applyEnvelope (juce::AudioBuffer<float>& out, const float* env, int startSample,
                                                                            int numSamples) noexcept
{
    multiplyBy (out.getWritePointer (0, startSample), env, numSamples);
    multiplyBy (out.getWritePointer (1, startSample), env, numSamples);
}

// The amplitude envelopes of the rendered banks above the lowest (whose envelope its gains took).
inline __attribute__ ((always_inline)) void CQUOXSingleNote::applyBankEnvelopes (RoutingBuffers& buffers, unsigned rendered, int startSample,
                                                                                 int numSamples)
{
    auto& P = params();
    for (unsigned m = rendered & (rendered - 1); m != 0; m &= m - 1)
    {
        const int b = lowestBank (m);
        applyEnvelope (buffers.perVoiceOscBuffers[(size_t) b][(size_t) voiceNumber], amplitudeEnvelope (buffers, P.*oscVCAEnv[b], startSample),
                       startSample, numSamples);
    }
}

// The voice's banks added into the banks' sums over all voices.
inline __attribute__ ((always_inline)) void CQUOXSingleNote::addBankSums (RoutingBuffers& buffers, unsigned summed, int startSample,
                                                                          int numSamples)
{
    for (unsigned m = summed; m != 0; m &= m - 1)
    {
        const int b = lowestBank (m);
        RoutingBuffers::addScaled (buffers.oscBuffers[(size_t) b], startSample, buffers.perVoiceOscBuffers[(size_t) b][(size_t) voiceNumber],
                                   startSample, numSamples, 1.0f);
    }
}

void CQUOXSingleNote::renderVoiceBlock (RoutingBuffers& buffers, int startSample, int numSamples)
{
    if (restsFree())
        return;
    // Sub-blocks longer than the voice's scratch space (a host block above the prepared size) are
    // rendered in pieces, so no write ever passes the end of a scratch buffer.
    const int capacity = juce::jmin (voiceGainBuffer.getNumSamples(), (int) kRenderChunk);
    while (numSamples > capacity && capacity > 0)
    {
        renderVoiceBlock (buffers, startSample, capacity);
        startSample += capacity;
        numSamples -= capacity;
    }
    if (numSamples <= 0)
        return;

    auto& P = params();
    const int v = voiceNumber;
    const int last = startSample + numSamples - 1;

    bool running = false;
    for (int m = 0; m < 5 && ! running; ++m)
        running = buffers.msegActive (m, v)[startSample] != 0 || buffers.msegActive (m, v)[last] != 0;
    if (! running || totalOscillatorCount == 0)
    {
        tail.active = false;
        forgetSteadyVoice();
        endVoice();
        return;
    }

    settings->storeModMatrixPosition ({ v, startSample });

    // The inputs are gathered before anything reads them (the shared ones before the first voice
    // renders): a value that moves while this call works can only leave the record at the old
    // value, which the next call then finds changed. Where the pitch, the voice gain or a bank has
    // a route the record is neither kept nor used. A record holds only while the banks rendered
    // stay those of the call that kept it (the counts that call left, which only this set-up
    // writes: a record holds the banks they render).
    const SharedVoiceInputs& shared = sharedInputsOfThisCall();
    if (shared.voiceRoutesFree && renderSteadyVoiceBlock (buffers, startSample, numSamples, shared))
        return;
    const unsigned previousBanks = (bankOscCount[0] > 0 ? 1u : 0u) | (bankOscCount[1] > 0 ? 2u : 0u) | (bankOscCount[2] > 0 ? 4u : 0u)
                                   | (bankOscCount[3] > 0 ? 8u : 0u);
    const bool routesFree = shared.voiceRoutesFree && (shared.routedBanks & previousBanks) == 0;
    // The voice's own inputs, where a record may be kept.
    const SteadyVoice ownInputs = routesFree ? ownSteadyInputs (shared) : SteadyVoice {};

    // Bit b: bank b renders in this sub-block. The loops below visit those banks alone.
    unsigned rendered = 0;
    for (int b = 0; b < 4; ++b)
    {
        const int count = isOn (P.*oscOnOff[b]) ? juce::jlimit (1, 24, (int) oscillators[b].numOscillators) : 0;
        if (count > bankOscCount[b] && bankOscCount[b] > 0 && isOn (P.*oscRetrig[b]))
            for (int i = juce::jmax (1, bankOscCount[b] - 1); i < count; ++i)
                oscillators[b].phase[i] = oscillators[b].phase[0];
        bankOscCount[b] = count;
        rendered |= count > 0 ? 1u << b : 0u;
    }
    const bool noiseSounds = isOn (P.m_bNoiseOnOff) && noiseReceived;
    voiceOscCount = bankOscCount[0] + bankOscCount[1] + bankOscCount[2] + bankOscCount[3] + (noiseSounds ? 1 : 0);

    // The matrix's own fast path, here without the call into modulated() (several a voice per sub-block).
    auto voiceValue = [this] (std::atomic<float>* value, int destination, int sample) __attribute__ ((always_inline)) {
        return settings->voiceDestinationUnmodulated (destination) ? value->load (std::memory_order_relaxed)
                                                                   : modulated (value, destination, sample);
    };
    for (unsigned m = rendered; m != 0; m &= m - 1)
    {
        const int b = lowestBank (m);
        bankSpread[b] = voiceValue (P.*oscSpread[b], spreadDestination[b], startSample) * 0.01f;
    }

    // Pitch: modulation, cents and bends once per sub-block; glides in steps of 10 N - 9 samples.
    bool pitchModulated = false;
    {
        const ModMatrixPosition position { v, startSample };
        const float p = settings->voiceDestinationValue (P.m_fPitchMod, 1, position, &pitchModulated);
        const float pitch = pitchModulated ? p * 0.01f : 0.0f;
        if (firstBlock)
            pitchModRamp.jump (pitch);
        else
            pitchModRamp.setTarget (pitch);
    }
    const float globalBend = shared.globalBend;
    const bool gliding = P.m_fPortamento->load() > 0.0f;
    if (pitchModulated)
        std::fill (pitchModulationKnown, pitchModulationKnown + numSamples, false);
    pitchRunTaken = false;

    const bool voiceGainModulated = settings->m_bDestinationModulated[2].load();
    // The sub-block's gain targets in one run, and the ramp's steps through them shared with the
    // voices whose ramps stand alike (read where the shared run holds them, valid for this
    // sub-block's voice); else (and while the ramp jumps) one per sample.
    uint64_t gainStamp = 0;
    const float* gainTargets = voiceGainModulated && ! firstBlock && numSamples <= kRenderChunk
                                   ? settings->voiceDestinationRun (P.m_fVoiceGain, 2, { v, startSample }, numSamples,
                                                                    voiceGainRunScratch, nullptr, &gainStamp)
                                   : nullptr;
    const float* voiceGain = gainTargets != nullptr ? poly->voiceGainRampRuns.nextOfScaledTargets (voiceGainRamp, gainTargets, 0.01f,
                                                                                                   numSamples, gainStamp)
                                                    : nullptr;
    if (voiceGain == nullptr && voiceGainModulated)
    {
        float* steps = voiceGainBuffer.getWritePointer (0);
        for (int i = 0; i < numSamples; ++i)
        {
            const float g = voiceValue (P.m_fVoiceGain, 2, startSample + i) * 0.01f;
            if (firstBlock)
                voiceGainRamp.jump (g);
            else
                voiceGainRamp.setTarget (g);
            steps[i] = voiceGainRamp.next();
        }
        voiceGain = steps;
    }

    // The amplitude envelope a source's choice names, over the sub-block.
    auto envelopeOf = [&] (std::atomic<float>* choice) { return amplitudeEnvelope (buffers, choice, startSample); };

    // A voice whose one bank is rendered, with no old note's tail, spreads, shapes and envelopes that
    // bank and adds it into the banks' sum in one pass: nothing reads the bank's samples in between
    // (no bank below takes it as an FM source, no envelope is left to apply).
    const bool oneBankSummed = sumsWhileShaping && rendered != 0 && (rendered & (rendered - 1)) == 0 && tailAddsNothing (buffers, rendered);
    juce::AudioBuffer<float>* sumWhileShaping = nullptr;
    float spreadWhileShaping = 1.0f;
    bool summedWhileShaping = false;
    // Gain, pan and the pan law on one stereo source; unison counts above 1 are compensated. Inlined
    // where it is used: as a call of its own its set-up cost a one-sample block more than its work.
    auto shape = [&] (juce::AudioBuffer<float>& out, QUOXLinearRamp& panRamp, QUOXLinearRamp& gainRamp, int panDest,
                      std::atomic<float>* panValue, int gainDest, std::atomic<float>* gainValue, float gainScale, int unison,
                      PanLaw& law, SteadyPanGain& steady, float* lastLeft, float* lastRight,
                      const float* env = nullptr) __attribute__ ((always_inline)) {
        const float panTarget = voiceValue (panValue, panDest, startSample) * 0.01f;
        const float gainTarget = voiceValue (gainValue, gainDest, startSample) * gainScale;
        float leftA, leftB, rightA, rightB;
        if (! firstBlock && steady.valid && standsAt (panRamp, panTarget) && standsAt (gainRamp, gainTarget)
            && steady.panBits == quoxBitsOf (panTarget) && steady.gainBits == quoxBitsOf (gainTarget) && steady.unison == unison)
        {
            leftA = leftB = steady.left;
            rightA = rightB = steady.right;
        }
        else
        {
            if (firstBlock)
            {
                panRamp.jump (panTarget);
                gainRamp.jump (gainTarget);
            }
            else
            {
                panRamp.setTarget (panTarget);
                gainRamp.setTarget (gainTarget);
            }
            float p0, p1, g0, g1;
            panRamp.blockRamp (numSamples, p0, p1);
            gainRamp.blockRamp (numSamples, g0, g1);
            if (unison > 1)
            {
                const float compensation = 1.4144272f / (float) unison;
                g0 *= compensation;
                g1 *= compensation;
            }
            const float a0 = (p0 + 1.0f) * kPiOver4, a1 = (p1 + 1.0f) * kPiOver4;
            law.take (a0);
            const float cos0 = law.cosine, sin0 = law.sine;
            law.take (a1);
            const float cos1 = law.cosine, sin1 = law.sine;
            leftA = cos0 * g0;
            leftB = cos1 * g1;
            rightA = sin0 * g0;
            rightB = sin1 * g1;
            // Ramps that came to rest end the block at their targets: p1 and g1 are those.
            steady.valid = standsAt (panRamp, panRamp.target) && standsAt (gainRamp, gainRamp.target);
            steady.unison = unison;
            steady.panBits = quoxBitsOf (panRamp.target);
            steady.gainBits = quoxBitsOf (gainRamp.target);
            steady.left = leftB;
            steady.right = rightB;
        }
        // Set for the lowest bank alone, which is given its envelope.
        if (sumWhileShaping != nullptr)
        {
            auto& sum = *sumWhileShaping;
            const bool copy = sum.hasBeenCleared();
            float* l = out.getWritePointer (0, startSample);
            float* r = out.getWritePointer (1, startSample);
            float* sl = sum.getWritePointer (0, startSample);
            float* sr = sum.getWritePointer (1, startSample);
            const ChannelRamp gl = channelRamp (leftA, leftB, numSamples), gr = channelRamp (rightA, rightB, numSamples);
            if (voiceGain != nullptr)
                routedShapeAndSumBankOfForm<true> (l, r, sl, sr, copy, voiceGain, env, numSamples, spreadWhileShaping, gl, gr);
            else
                routedShapeAndSumBankOfForm<false> (l, r, sl, sr, copy, nullptr, env, numSamples, spreadWhileShaping, gl, gr);
            summedWhileShaping = true;
            ++shapingSums;
        }
        else
            applySourceGains (out.getWritePointer (0, startSample), out.getWritePointer (1, startSample), numSamples, leftA, leftB,
                              rightA, rightB, voiceGain, env);
        if (lastLeft != nullptr)
        {
            *lastLeft = leftB;
            *lastRight = rightB;
        }
    };

    for (int b = 3; b >= 0; --b)
    {
        if (! takesBank (b, rendered, globalBend))
            continue;
        auto& osc = oscillators[b];
        BankPitchUpdate pitch;
        pitch.pitchModulated = pitchModulated;
        pitch.gliding = gliding;
        pitch.modulationRamp = pitchModRamp;
        // A pitch that moves within the sub-block (a glide, a ramp, the matrix) is followed every
        // 10 N - 9 samples; a steady one holds for the sub-block. One that stands skips its update
        // (left where the update would leave it): it does not move.
        bool moving = false;
        if (bankPitchStands (b, pitchModulated, gliding))
        {
            pitch.cursor = 1;
            ++standingPitchSkips;
        }
        else
        {
            updateBankPitch (b, startSample, 0, 0, pitch);
            moving = pitchModulated || (gliding && osc.glide.stepsLeft > 0) || centsRamp[b].stepsLeft > 0
                     || pitch.modulationRamp.stepsLeft > 0
                     || settings->m_bDestinationModulated[(size_t) centsDestination[b]].load()
                     || settings->m_bDestinationModulated[(size_t) detuneDestination[b]].load();
        }
        renderBankOscillators (buffers, b, startSample, numSamples, moving ? &pitch : nullptr);
        // The glide and cents ramps step on to the end of the sub-block (a glide steps only while
        // a portamento is set: slot 0's increment update steps it then).
        centsRamp[b].skip (numSamples - pitch.cursor);
        if (gliding)
            osc.glide.skip (numSamples - pitch.cursor);

        // Spread, gain and pan right away: the bank below may take this one as its FM source.
        auto& out = buffers.perVoiceOscBuffers[(size_t) b][(size_t) v];
        // No bank below the lowest one rendered takes it as an FM source: its envelope is taken in
        // the gains' pass, as the envelopes below would take it (nothing reads the samples between).
        // The one bank rendered is the lowest: its spread is taken in that pass too.
        const bool lowest = b == lowestBank (rendered);
        auto& sum = buffers.oscBuffers[(size_t) b];
        sumWhileShaping = oneBankSummed && lowest && sum.getNumChannels() >= 2 && out.getNumChannels() == 2 ? &sum : nullptr;
        if (sumWhileShaping != nullptr)
            spreadWhileShaping = bankSpread[b];
        else
            spreadBank (out, b, startSample, numSamples);
        shape (out, bankPanRamp[b], bankGainRamp[b], panDestination[b], P.*oscPan[b], gainDestination[b], P.*oscGain[b], 0.01f,
               bankOscCount[b], panLaws[b], steadyPanGains[b], &lastPanGainLeft[b], &lastPanGainRight[b],
               lowest ? envelopeOf (P.*oscVCAEnv[b]) : nullptr);
        sumWhileShaping = nullptr;
    }
    pitchModRamp.skip (numSamples);

    if (noiseSounds)
    {
        auto& out = buffers.perVoiceNoiseBuffers[(size_t) v];
        float* left = out.getWritePointer (0, startSample);
        float* right = out.getWritePointer (1, startSample);
        noiseOscillator.updatePhaseIncrement (0);
        for (int i = 0; i < numSamples; ++i)
        {
            float l = 0.0f, r = 0.0f;
            noiseOscillator.getLFOValue (&l);
            noiseOscillator.getLFOValue (&r);
            left[i] += l;
            right[i] += r;
        }
    }

    if (noiseSounds)
        shape (buffers.perVoiceNoiseBuffers[(size_t) v], noisePanRamp, noiseGainRamp, 80, P.m_fNoisePan, 79, P.m_fNoiseGain, 0.01f, 1,
               panLaws[4], steadyPanGains[4], nullptr, nullptr);

    const bool samplerOn = isOn (P.m_bSamplerOnOff);
    if (samplerOn)
    {
        renderSampler (buffers, startSample, numSamples);
        shape (buffers.perVoiceSamplerBuffers[(size_t) v], samplerPanRamp, samplerGainRamp, 77, P.m_fSamplerPan, 76, P.m_fSamplerGain,
               0.04f, 1, panLaws[5], steadyPanGains[5], nullptr, nullptr);
    }
    // With the sampler off the marks are cleared once: storing a count of 0 again changes nothing.
    if (samplerOn || shownSamplerCount.load() != 0)
        publishShownSamplerPositions (samplerOn);

    // Amplitude envelopes (the lowest bank's is taken already), then the sums over all voices.
    auto envelope = [&] (juce::AudioBuffer<float>& out, std::atomic<float>* choice) {
        applyEnvelope (out, envelopeOf (choice), startSample, numSamples);
    };
    applyBankEnvelopes (buffers, rendered, startSample, numSamples);
    if (tail.active)
        renderTail (buffers, startSample, numSamples);
    // The banks summed: those rendered and those an old note's tail sounded in (the counts are
    // never negative, so their OR tells whether any is set).
    unsigned summed = rendered;
    if ((tail.count[0] | tail.count[1] | tail.count[2] | tail.count[3]) > 0)
        for (int b = 0; b < 4; ++b)
            summed |= tail.count[b] > 0 ? 1u << b : 0u;
    addBankSums (buffers, summedWhileShaping ? 0u : summed, startSample, numSamples);
    if (noiseSounds)
    {
        auto& out = buffers.perVoiceNoiseBuffers[(size_t) v];
        envelope (out, P.m_uVCAEnv_Noise);
        RoutingBuffers::addScaled (buffers.noiseBuffer, startSample, out, startSample, numSamples, 1.0f);
    }
    if (samplerOn)
    {
        auto& out = buffers.perVoiceSamplerBuffers[(size_t) v];
        envelope (out, P.m_uVCAEnv_Sampler);
        RoutingBuffers::addScaled (buffers.samplerBuffer, startSample, out, startSample, numSamples, 1.0f);
    }
    firstBlock = false;
    if (routesFree)
        keepSteadyVoice (buffers, shared, ownInputs, rendered);
    else
        forgetSteadyVoice();
}

const float* CQUOXSingleNote::amplitudeEnvelope (const RoutingBuffers& buffers, const std::atomic<float>* choice,
                                                 int startSample) const noexcept
{
    const int m = juce::jlimit (0, 4, asInt (choice));
    return buffers.perVoiceMSEGBuffers[(size_t) m][(size_t) voiceNumber].getReadPointer (0, startSample);
}

namespace
{
// shapeAndSumBankFrom for the steady voice's few samples, its pass compiled for one form: whether
// the bank spreads, whether the sum is still clear (a copy), and whether both channel gains are of
// the kind "other" (the common one). The pass then tests none of them at each sample, and takes the
// very products and sums shapeAndSumBankFrom takes, so the samples are its own.
template <bool spreads, bool copy, bool bothOther>
[[gnu::noinline]] void shapeAndSumSteadyBankOfForm (float* left, float* right, float* sumLeft, float* sumRight, const float* env, int n,
                                                    float spread, float gainLeft, float gainRight) noexcept
{
    const float share = 0.5f - 0.5f * spread;
    const ChannelGain kindLeft = bothOther ? ChannelGain::other : kindOf (gainLeft);
    const ChannelGain kindRight = bothOther ? ChannelGain::other : kindOf (gainRight);
    shapeAndSumPass (left, right, sumLeft, sumRight, copy, n, [&] (auto& l, auto& r, int i) __attribute__ ((always_inline)) {
        using T = std::decay_t<decltype (l)>;
        if constexpr (spreads)
            spreadPair (l, r, spread, share);
        const T e = valueAt<T> (env, i);
        l = gainedByEnvelope (l, T (gainLeft), e, kindLeft);
        r = gainedByEnvelope (r, T (gainRight), e, kindRight);
    });
}

inline __attribute__ ((always_inline)) void shapeAndSumSteadyBank (float* left, float* right, float* sumLeft, float* sumRight, bool copy,
                                                                   const float* env, int n, float spread, float gainLeft,
                                                                   float gainRight) noexcept
{
#if QUOX_PAN_AVX2
    // Eight samples or more take the eight-lane pass, which gives the same samples.
    if (n >= 8 && quoxcpu::runsAvx2())
    {
        shapeAndSumBankEight (left, right, sumLeft, sumRight, copy, env, n, spread, gainLeft, gainRight);
        return;
    }
#endif
    const bool spreads = spread != 1.0f;
    const bool bothOther = kindOf (gainLeft) == ChannelGain::other && kindOf (gainRight) == ChannelGain::other;
    // Direct calls, one per form: each is predicted where it is, as no call through a table is.
    auto pass = [&] (auto spreadsForm, auto copyForm) __attribute__ ((always_inline)) {
        if (bothOther)
            shapeAndSumSteadyBankOfForm<spreadsForm (), copyForm (), true> (left, right, sumLeft, sumRight, env, n, spread, gainLeft, gainRight);
        else
            shapeAndSumSteadyBankOfForm<spreadsForm (), copyForm (), false> (left, right, sumLeft, sumRight, env, n, spread, gainLeft, gainRight);
    };
    using Yes = std::true_type;
    using No = std::false_type;
    if (spreads)
        copy ? pass (Yes {}, Yes {}) : pass (Yes {}, No {});
    else
        copy ? pass (No {}, Yes {}) : pass (No {}, No {});
}
} // namespace

bool CQUOXSingleNote::renderSteadyBank (RoutingBuffers& buffers, int b, int startSample, int numSamples)
{
    return takeSteadyBankRoute (buffers, b, startSample, numSamples);
}

inline __attribute__ ((always_inline)) bool CQUOXSingleNote::takeSteadyBankRoute (RoutingBuffers& buffers, int b, int startSample,
                                                                               int numSamples)
{
    // What the full render reads, checked against what it would leave as it stands, before
    // anything is written. Each check names the step of the full render it stands for.
    auto& osc = oscillators[b];
    auto* bank = poly->oscillatorBanks[(size_t) b].get();
    auto* table = bankWaveTable[b].get();
    // No restart, no table to follow (followBankTable returns at once), slot buffers that hold the range.
    if (firstBlock || bankRestart[b] || bankFadeCrossing[b] || bankFadeActive[b] || tablesParked || bank == nullptr || table == nullptr || startSample + numSamples > osc.getSlotBufferSize() || bank->fadeRunning.load())
        return false;
    // The parameters, the routes and the rate as this sub-block's voices all read them (gathered
    // by this voice's call before its banks render). Phase, morph and position are the parameters'
    // own values (no slot aims at them).
    const auto& shared = poly->synthesiser.sharedVoiceInputs;
    if ((shared.steadyRouteBanks >> b & 1u) == 0)
        return false;
    const auto& in = shared.bankRoute[b];
    // No wave transform, as the last sub-block had none.
    const int type = in.transformType;
    if (type >= 1 || type != bankWTFXType[b])
        return false;
    // updateBankPhaseAndMorph: the phase ramp stands at the phase (an offset of 0, so the phases
    // are held unwritten), the morph and rate give the length the position ramp has.
    auto& pr = phaseRamp[b];
    const auto& memo = morphLengthMemo[b];
    auto& positionRamp = wtPosRamp[b];
    if (pr.stepsLeft > 0 || ! (in.phase == pr.target) || pr.target * 0.01f != 0.0f || ! (in.morph == memo.morph)
        || shared.sampleRate != memo.sampleRate || memo.length != positionRamp.length || positionRamp.stepsLeft > 0
        || ! (pr.target * 0.01f == bankPhaseOffset[b]))
        return false;
    // The position update, where one is due in the sub-block, sets the target the ramp has.
    const int n = bankOscCount[b];
    const int K = 10 * n - 9;
    if (juce::jmax (0, K - bankModCounter[b] - 1) <= numSamples - 1 && ! (in.position == positionRamp.target))
        return false;
    // At most one cycle of slot 0 ends in the sub-block, found as the full render finds its ends
    // (a carried phase is mostly wrapped already: wrapPhaseExact's own first answer, without its call).
    const double carried = osc.phase[0];
    const double start = carried >= 0.0 && carried < 1.0 ? carried + 0.0 : CQUOXOscillator::wrapPhaseExact (carried);
    const double inc = (double) osc.phaseIncrement[0];
    int cycleEnd = -1; // the sample after which the played cycle ends
    if (inc > 0.0 && inc < 1.0 && ! (((double) 1 - start) * (1.0 / inc) > (double) numSamples))
    {
        const double perCycle = 1.0 / inc;
        const double x = ((double) 1 - start) * perCycle;
        if (! (((double) 2 - start) * perCycle > (double) numSamples))
            return false;
        const int s = (int) std::ceil (x) - 1;
        if (s < 0)
            return false;
        // An end earlier than a cycle can end is not one of the played cycle: the render passes it.
        const int since = bankSamplesSinceCycle[b] + s + 1;
        if (! (bankCycleLength[b] >= 1 && bankCycleLength[b] - since >= 4))
            cycleEnd = s;
    }
    // Where a cycle begins (at the sub-block's start, or after its end here) the full render asks
    // whether the state it would store is the one it holds; the position the new cycle plays is
    // the standing ramp's. Anything else moves the state, which the full render does. (A check
    // that reads alone: it comes before the held position's, whose call may render at once.)
    const float nextPosition = juce::jlimit (0.0f, 1.0f, positionRamp.target);
    if ((bankSegmentAtCycleStart[b] || cycleEnd >= 0) && ! cycleStartsHeld (b, type, cycleEnd >= 0, nextPosition))
        return false;
    // A held position (which implies the steady state isVoiceStateSteady finds without a state
    // update), and a few samples that hold their phases where they are read, in one pass with the
    // render: where no position holds, nothing is written.
    auto& out = buffers.perVoiceOscBuffers[(size_t) b][(size_t) voiceNumber];
    const bool invert = in.invert;
    bool fewRendered = false;
    auto* position = table->renderHeldStateFew (osc, n, out, startSample, numSamples, invert, voiceNumber, fewRendered);
    if (position == nullptr)
        return false;

    // The steps of the full render that change anything, as it takes them (none of them is read
    // by the render above).
    ++osc.steadyRoutesTaken;
    wtfxRamp[b].jump (0.0f);
    bankWTFXValue[b] = 0.0f;
    out.getWritePointer (0); // the renderer adds, so the buffer's zeros must count as written
    bool changed = false;
    if (! fewRendered)
    {
        osc.holdPhases (n, startSample, numSamples);
        table->renderHeldPosition (*position, osc, n, out, startSample, numSamples, invert, settings->m_iWavetableFrequencyMode.load(),
                                   voiceNumber, &changed);
    }
    if (cycleEnd < 0)
    {
        bankSamplesSinceCycle[b] += numSamples;
        bankSegmentAtCycleStart[b] = false;
    }
    else
    {
        // The cycle end's steps: the new cycle's position, its length from slot 0's increment.
        bankWTPosition[b] = nextPosition;
        const float slotZeroIncrement = osc.phaseIncrement[0];
        if (slotZeroIncrement > 0.0f)
            bankCycleLength[b] = (int) juce::jmin (1.0f / slotZeroIncrement + 3.0f, 1.0e9f);
        bankSamplesSinceCycle[b] = numSamples - (cycleEnd + 1);
        bankSegmentAtCycleStart[b] = cycleEnd + 1 >= numSamples;
    }
    // Ramps that stand: the full render's skips leave them where they are. (Its skip of the
    // transform ramp, which the jump above left at rest at 0, would write what it holds.)
    positionRamp.skip (numSamples);
    // The counter's remainder, without a division where the sum is one already (a short block
    // mostly stays below the period): the same value for any sum.
    const int period = juce::jmax (1, K);
    const int counted = bankModCounter[b] + numSamples;
    bankModCounter[b] = counted >= 0 && counted < period ? counted : counted % period;
    osc.heldPhases.active = false;
    if (changed)
        bank->oscilloscopeChanged = true;
    return true;
}

const SharedVoiceInputs& CQUOXSingleNote::sharedInputsOfThisCall()
{
    ++callMark;
    auto& shared = poly->synthesiser.sharedVoiceInputs;
    if (! shared.open)
        shared.gather (*settings);
    return shared;
}

CQUOXSingleNote::SteadyVoice CQUOXSingleNote::ownSteadyInputs (const SharedVoiceInputs& shared) const noexcept
{
    SteadyVoice own;
    own.banks = shared.banksOn;
    own.sharedStamp = shared.stamp;
    own.bendBits = quoxBitsOf (bendFactor);
    // The counts of the banks on alone: a bank that is off reads none.
    for (unsigned m = own.banks; m != 0; m &= m - 1)
    {
        const int b = lowestBank (m);
        own.numOscillators[b] = oscillators[b].numOscillators;
    }
    return own;
}

inline __attribute__ ((always_inline)) bool CQUOXSingleNote::rendersSteadily (const SharedVoiceInputs& shared) const noexcept
{
    const auto& kept = steadyVoice;
    if (! kept.valid || kept.sharedStamp != shared.stamp || (shared.routedBanks & kept.banks) != 0 || firstBlock || ! skipsStandingPitch || tail.active
        || pitchModRamp.stepsLeft > 0 || kept.bendBits != quoxBitsOf (bendFactor) || shownSamplerCount.load() != 0)
        return false;
    // The counts of the banks on (a bank that is off reads none) and the oscillators' own inputs
    // (their tuning, bends, detune and switches, which are theirs to prove), a bank at a time.
    // Where the call before this one was steady and left them as it found them held, the switches
    // alone can have moved.
    const bool inputsHeld = heldIncrementsStand();
    for (unsigned m = kept.banks; m != 0; m &= m - 1)
    {
        const int b = lowestBank (m);
        const auto& osc = oscillators[b];
        if (kept.numOscillators[b] != osc.numOscillators || ! (inputsHeld ? osc.switchesStand() : osc.holdsIncrements (bankOscCount[b])))
            return false;
    }
    return true;
}

void CQUOXSingleNote::keepSteadyVoice (const RoutingBuffers& buffers, const SharedVoiceInputs& shared, const SteadyVoice& own,
                                       unsigned rendered) noexcept
{
    auto& kept = steadyVoice;
    kept.valid = false;
    // What the next call's set-up would check before it takes each standing step, with the inputs
    // as gathered: a ramp at rest at the value it would be given, a gain kept for it, a pitch that
    // gave it already, no tail (or one whose banks would add nothing: the calls that render from
    // the record render no other bank, so those buffers stay clear), noise, sampler or glide.
    if (firstBlock || ! skipsStandingPitch || ! tailAddsNothing (buffers, rendered) || pitchModRamp.stepsLeft != 0 || ! (pitchModRamp.target == 0.0f) || shownSamplerCount.load() != 0 || ! shared.mayKeep
        || own.sharedStamp != shared.stamp || rendered != own.banks)
        return;
    if (! bankRoutesFree (rendered))
        return;
    for (unsigned m = rendered; m != 0; m &= m - 1)
    {
        const int b = lowestBank (m);
        const int count = juce::jlimit (1, 24, own.numOscillators[b]);
        const float spread = shared.bankInput (b, SharedVoiceInputs::spread) * 0.01f;
        const float panTarget = shared.bankInput (b, SharedVoiceInputs::pan) * 0.01f;
        const float gainTarget = shared.bankInput (b, SharedVoiceInputs::gain) * 0.01f;
        const float cents = shared.bankInput (b, SharedVoiceInputs::cents);
        const auto& cr = centsRamp[b];
        const auto& osc = oscillators[b];
        const auto& steady = steadyPanGains[b];
        if (count != bankOscCount[b] || quoxBitsOf (spread) != quoxBitsOf (bankSpread[b]))
            return;
        if (cr.stepsLeft > 0 || ! (cents == cr.target) || quoxBitsOf (osc.cents) != quoxBitsOf (cr.target)
            || quoxBitsOf (osc.frequencyModulation) != 0)
            return;
        if (! steady.valid || ! standsAt (bankPanRamp[b], panTarget) || ! standsAt (bankGainRamp[b], gainTarget)
            || steady.panBits != quoxBitsOf (panTarget) || steady.gainBits != quoxBitsOf (gainTarget) || steady.unison != count)
            return;
    }
    kept = own;
    kept.valid = true;
}

bool CQUOXSingleNote::renderSteadyVoiceBlock (RoutingBuffers& buffers, int startSample, int numSamples, const SharedVoiceInputs& shared)
{
    if (! rendersSteadily (shared))
        return false;
    heldIncrementsKept += heldIncrementsStand() ? 1u : 0u;
    bool allShort = true;
    const unsigned rendered = steadyVoice.banks;
    const float globalBend = shared.globalBend;
    auto& P = params();
    const int v = voiceNumber;
    pitchRunTaken = false;
    // The banks still to be added into the sums after the loop: all of them, unless one alone
    // renders (that one is added in its own pass).
    const unsigned summed = (rendered & (rendered - 1)) != 0 ? rendered : 0u;
    // takesBank's follow of a bank left off, with followBankTable's check in line: mostly no change
    // runs and nothing is parked, and the calls for three banks cost more than it.
    auto followBankOff = [&] (int b) __attribute__ ((always_inline)) {
        auto* bank = poly->oscillatorBanks[(size_t) b].get();
        if (bank != nullptr && (tablesParked || bankFadeActive[b] || bank->fadeRunning.load()))
            followBankTableChange (b, bank, false);
    };
    // The route in line where one bank renders (most patches), so that the steady call's code
    // holds one copy of it; where several render, the route's call.
    auto renderBank = [&] (int b, auto routeInLine) __attribute__ ((always_inline)) {
        // The bends the bank takes are those its increments were found held with.
        const auto& osc = oscillators[b];
        allShort = allShort && quoxBitsOf (osc.globalPitchBend) == quoxBitsOf (globalBend) && quoxBitsOf (osc.pitchBend) == quoxBitsOf (bendFactor);
        takesBank (b, rendered, globalBend);
        // The pitch stands: its update is skipped, as the full set-up finds.
        ++standingPitchSkips;
        // renderBankOscillators with no pitch to follow, its short route called from here.
        auto route = [&] () __attribute__ ((always_inline)) {
            if constexpr (decltype (routeInLine)::value)
                return takeSteadyBankRoute (buffers, b, startSample, numSamples);
            else
                return renderSteadyBank (buffers, b, startSample, numSamples);
        };
        if (! (oscillators[b].takesSteadyRoute && route()))
        {
            allShort = false;
            renderBankInFull (buffers, b, startSample, numSamples, nullptr);
        }
        centsRamp[b].skip (numSamples - 1);
        auto& out = buffers.perVoiceOscBuffers[(size_t) b][(size_t) v];
        const auto& steady = steadyPanGains[b];
        const float* env = b == lowestBank (rendered) ? amplitudeEnvelope (buffers, P.*oscVCAEnv[b], startSample) : nullptr;
        auto& sum = buffers.oscBuffers[(size_t) b];
        if (summed == 0 && sum.getNumChannels() >= 2 && out.getNumChannels() == 2)
        {
            // The only bank rendered: nothing reads its samples between its spread, gains,
            // envelope and sum (no bank takes it as an FM source, no envelope is left to apply).
            const bool copy = sum.hasBeenCleared();
            shapeAndSumSteadyBank (out.getWritePointer (0, startSample), out.getWritePointer (1, startSample),
                                   sum.getWritePointer (0, startSample), sum.getWritePointer (1, startSample), copy, env, numSamples,
                                   bankSpread[b], steady.left, steady.right);
        }
        else
        {
            spreadBank (out, b, startSample, numSamples);
            applySourceGains (out.getWritePointer (0, startSample), out.getWritePointer (1, startSample), numSamples, steady.left,
                              steady.left, steady.right, steady.right, nullptr, env);
        }
        lastPanGainLeft[b] = steady.left;
        lastPanGainRight[b] = steady.right;
    };
    // The walk from bank 3 down, each bank left off followed when the walk reaches it. With one
    // bank rendered (most patches) the walk is the banks off above it, that bank, then those below.
    if (rendered != 0 && summed == 0)
    {
        const int only = lowestBank (rendered);
        for (int b = 3; b > only; --b)
            followBankOff (b);
        renderBank (only, std::true_type {});
        for (int b = only - 1; b >= 0; --b)
            followBankOff (b);
    }
    else
        for (int b = 3; b >= 0; --b)
        {
            if ((rendered >> b & 1u) == 0)
                followBankOff (b);
            else
                renderBank (b, std::false_type {});
        }
    pitchModRamp.skip (numSamples);
    applyBankEnvelopes (buffers, rendered, startSample, numSamples);
    addBankSums (buffers, summed, startSample, numSamples);
    // The short routes change no pitch input and no held update, and the bends taken above were
    // the bits already held: the next call finds them as this one's check did.
    steadyVoice.incrementsHeldAt = allShort ? callMark : 0u;
    return true;
}

void CQUOXSingleNote::renderTail (RoutingBuffers& buffers, int startSample, int numSamples)
{
    // Adds the fading old note into the banks' buffers after the new note's envelope was applied.
    const float step = 50.0f / (float) juce::jmax (1, settings->m_iSampleRate.load());
    bool any = false;
    for (int b = 0; b < 4; ++b)
    {
        if (tail.level[b] <= 0.0f || tail.count[b] <= 0)
            continue;
        tailScratch.clear (0, numSamples);
        auto* table = tailWaveTable[b].get();
        if (table == nullptr)
            continue;
        auto& osc = tailOscillators[b];
        osc.fillPhaseBuffers (tail.count[b], 0, numSamples, false);
        table->renderForVoice (osc, tail.count[b], tailScratch, 0, numSamples, bankWTPosition[b], 0.0f, false,
                               settings->m_iWavetableFrequencyMode.load(), voiceNumber, false, false, 0, 0, 0, nullptr, nullptr, false);
        float* left = tailScratch.getWritePointer (0);
        float* right = tailScratch.getWritePointer (1);
        const float l0 = tail.level[b];
        const float l1 = juce::jmax (0.0f, l0 - step * (float) numSamples);
        applyGainRamp (left, numSamples, l0 * tail.gainLeft[b], l1 * tail.gainLeft[b]);
        applyGainRamp (right, numSamples, l0 * tail.gainRight[b], l1 * tail.gainRight[b]);
        tail.level[b] = l1;
        any = any || l1 > 0.0f;
        auto& out = buffers.perVoiceOscBuffers[(size_t) b][(size_t) voiceNumber];
        RoutingBuffers::addScaled (out, startSample, tailScratch, 0, numSamples, 1.0f);
    }
    tail.active = any;
}
