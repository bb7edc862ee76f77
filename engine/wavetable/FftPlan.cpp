#include "engine/wavetable/FftPlan.h"

#include "engine/dsp/QUOXSimd.h"

#include <cmath>
#include <new>

namespace
{
constexpr std::uint32_t kN = FftPlan::kSize;
constexpr std::size_t kBufferAlignment = 64;
constexpr float kSqrtHalf = 0.70710677f;
constexpr double kPi = 3.14159265358979323846;

// A complex value, or four of them held as four real and four imaginary parts (QUOXSimd lanes).
// The butterflies are written once for both, so the four-lane passes do in every lane exactly the
// operations the one-lane passes do, and give the same bits.
template <typename T>
struct CpxOf
{
    T re, im;
};
using Cpx = CpxOf<float>;
using Cpx4 = CpxOf<QUOXSimd>;

inline Cpx load (const std::complex<float>& c) { return { c.real(), c.imag() }; }
inline void store (std::complex<float>& c, Cpx v) { c = { v.re, v.im }; }
template <typename T>
inline CpxOf<T> add (CpxOf<T> a, CpxOf<T> b) { return { a.re + b.re, a.im + b.im }; }
template <typename T>
inline CpxOf<T> sub (CpxOf<T> a, CpxOf<T> b) { return { a.re - b.re, a.im - b.im }; }
// Written out because std::complex's operator* takes the slow NaN-recovery path without fast-math.
template <typename T>
inline CpxOf<T> mul (CpxOf<T> a, CpxOf<T> b) { return { a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re }; }
// Multiplication by direction * i, exact.
template <int D, typename T>
inline CpxOf<T> rotateQuarter (CpxOf<T> a) { return D > 0 ? CpxOf<T> { -a.im, a.re } : CpxOf<T> { a.im, -a.re }; }
// Multiplication by e^(direction * i pi / 4) and e^(direction * 3 i pi / 4).
template <int D, typename T>
inline CpxOf<T> rotateEighth (CpxOf<T> a)
{
    const CpxOf<T> w { T (kSqrtHalf), T (D > 0 ? kSqrtHalf : -kSqrtHalf) };
    return mul (a, w);
}
template <int D, typename T>
inline CpxOf<T> rotateThreeEighths (CpxOf<T> a)
{
    const CpxOf<T> w { T (-kSqrtHalf), T (D > 0 ? kSqrtHalf : -kSqrtHalf) };
    return mul (a, w);
}

// Four neighbouring values of a buffer split into their parts, and back.
inline Cpx4 loadFour (const std::complex<float>* c)
{
    const auto* f = reinterpret_cast<const float*> (c);
    const QUOXSimd low = QUOXSimd::loadUnaligned (f);
    const QUOXSimd high = QUOXSimd::loadUnaligned (f + 4);
    return { QUOXSimd::evenLanes (low, high), QUOXSimd::oddLanes (low, high) };
}
inline void storeFour (std::complex<float>* c, Cpx4 v)
{
    auto* f = reinterpret_cast<float*> (c);
    QUOXSimd::interleaveLow (v.re, v.im).storeUnaligned (f);
    QUOXSimd::interleaveHigh (v.re, v.im).storeUnaligned (f + 4);
}

// The twiddle blocks: span 1 at index 0, span 2 at index 1 (index 3 stays empty), span s >= 4 at s.
constexpr std::uint32_t blockStart (std::uint32_t span)
{
    return span == 1 ? 0u : (span == 2 ? 1u : span);
}

template <std::uint32_t R, int D, typename T>
inline void butterfly (CpxOf<T>* a)
{
    if constexpr (R == 2)
    {
        const CpxOf<T> t = a[1];
        a[1] = sub (a[0], t);
        a[0] = add (a[0], t);
    }
    else if constexpr (R == 4)
    {
        const CpxOf<T> t0 = add (a[0], a[2]);
        const CpxOf<T> t1 = sub (a[0], a[2]);
        const CpxOf<T> t2 = add (a[1], a[3]);
        const CpxOf<T> t3 = rotateQuarter<D> (sub (a[1], a[3]));
        a[0] = add (t0, t2);
        a[2] = sub (t0, t2);
        a[1] = add (t1, t3);
        a[3] = sub (t1, t3);
    }
    else
    {
        // Two 4-point transforms of the even and odd inputs, joined by the eighth roots.
        CpxOf<T> e[4] = { a[0], a[2], a[4], a[6] };
        CpxOf<T> o[4] = { a[1], a[3], a[5], a[7] };
        butterfly<4, D> (e);
        butterfly<4, D> (o);
        const CpxOf<T> o1 = rotateEighth<D> (o[1]);
        const CpxOf<T> o2 = rotateQuarter<D> (o[2]);
        const CpxOf<T> o3 = rotateThreeEighths<D> (o[3]);
        a[0] = add (e[0], o[0]);
        a[4] = sub (e[0], o[0]);
        a[1] = add (e[1], o1);
        a[5] = sub (e[1], o1);
        a[2] = add (e[2], o2);
        a[6] = sub (e[2], o2);
        a[3] = add (e[3], o3);
        a[7] = sub (e[3], o3);
    }
}

// One Stockham pass of radix R with stride p: butterfly i takes in[i + m N/R], rotates input m by
// w^(m k) with w = e^(D 2 pi i / (R p)) and k = i mod p, and writes output q to (i - k) R + k + q p.
// A first pass has k = 0 throughout and needs no rotation.
template <std::uint32_t R, int D, bool First>
void pass (const FftPlan& plan, const FftStep& step, const std::complex<float>* in, std::complex<float>* out)
{
    constexpr std::uint32_t stride = kN / R;
    const std::uint32_t p = step.p;
    // w^(m k) = e^(D i pi j / s) with j = m k and s = R p / 2, the block that follows step.p's.
    const std::uint32_t span = R * p / 2;
    const std::complex<float>* tw = plan.twiddles + blockStart (span);

    for (std::uint32_t i = 0; i < stride; ++i)
    {
        const std::uint32_t k = i & (p - 1);
        Cpx a[R];
        a[0] = load (in[i]);
        for (std::uint32_t m = 1; m < R; ++m)
        {
            a[m] = load (in[i + m * stride]);
            if constexpr (! First)
            {
                const std::uint32_t j = m * k;
                // j < 2 s always; the upper half of the circle is the negated lower half.
                const Cpx w = j < span ? load (tw[j]) : Cpx { -tw[j - span].real(), -tw[j - span].imag() };
                a[m] = mul (a[m], w);
            }
        }
        butterfly<R, D> (a);
        const std::uint32_t base = (i - k) * R + k;
        for (std::uint32_t q = 0; q < R; ++q)
            store (out[base + q * p], a[q]);
    }
}

// The same pass for four neighbouring butterflies at a time, for strides of 4 and more: their k
// are neighbours too, so each reads four neighbouring inputs, takes four neighbouring twiddles
// (step.lanes: for m = 1 .. R - 1 the real parts of w^(m k) for k = 0 .. p - 1, then the imaginary
// parts; the values the one-lane pass picks, negation included) and writes four neighbouring outputs.
template <std::uint32_t R, int D>
void passFourLanes (const FftPlan&, const FftStep& step, const std::complex<float>* in, std::complex<float>* out)
{
    constexpr std::uint32_t stride = kN / R;
    const std::uint32_t p = step.p;
    for (std::uint32_t i = 0; i < stride; i += 4)
    {
        const std::uint32_t k = i & (p - 1);
        Cpx4 a[R];
        a[0] = loadFour (in + i);
        for (std::uint32_t m = 1; m < R; ++m)
        {
            const float* w = step.lanes + (size_t) (m - 1) * 2 * p + k;
            a[m] = mul (loadFour (in + i + m * stride), Cpx4 { QUOXSimd::loadUnaligned (w), QUOXSimd::loadUnaligned (w + p) });
        }
        butterfly<R, D> (a);
        const std::uint32_t base = (i - k) * R + k;
        for (std::uint32_t q = 0; q < R; ++q)
            storeFour (out + base + q * p, a[q]);
    }
}

// Rows to columns: lane l of the results holds lane j of rows (in order) in lane j. Only copies
// bits (interleaves, half swaps and selects), so every value leaves as it came.
inline void transpose (QUOXSimd* rows, QUOXSimd lowHalf)
{
    const QUOXSimd t0 = QUOXSimd::interleaveLow (rows[0], rows[1]);
    const QUOXSimd t1 = QUOXSimd::interleaveLow (rows[2], rows[3]);
    const QUOXSimd t2 = QUOXSimd::interleaveHigh (rows[0], rows[1]);
    const QUOXSimd t3 = QUOXSimd::interleaveHigh (rows[2], rows[3]);
    rows[0] = QUOXSimd::select (lowHalf, t0, t1.swapHalves());
    rows[1] = QUOXSimd::select (lowHalf, t0.swapHalves(), t1);
    rows[2] = QUOXSimd::select (lowHalf, t2, t3.swapHalves());
    rows[3] = QUOXSimd::select (lowHalf, t2.swapHalves(), t3);
}

// A first pass (no rotations) for four neighbouring butterflies at a time, radix 4 or 8: butterfly
// i writes its R outputs side by side from out[i R], so the lanes' results are turned into rows of
// four outputs of one butterfly before they are stored.
template <std::uint32_t R, int D>
void firstPassFourLanes (const FftPlan&, const FftStep&, const std::complex<float>* in, std::complex<float>* out)
{
    static_assert (R % 4 == 0);
    constexpr std::uint32_t stride = kN / R;
    const QUOXSimd lowHalf = QUOXSimd::lessThan (QUOXSimd (0.0f, 1.0f, 2.0f, 3.0f), QUOXSimd (2.0f));
    for (std::uint32_t i = 0; i < stride; i += 4)
    {
        Cpx4 a[R];
        for (std::uint32_t m = 0; m < R; ++m)
            a[m] = loadFour (in + i + m * stride);
        butterfly<R, D> (a);
        for (std::uint32_t q = 0; q < R; q += 4)
        {
            QUOXSimd re[4] = { a[q].re, a[q + 1].re, a[q + 2].re, a[q + 3].re };
            QUOXSimd im[4] = { a[q].im, a[q + 1].im, a[q + 2].im, a[q + 3].im };
            transpose (re, lowHalf);
            transpose (im, lowHalf);
            for (std::uint32_t lane = 0; lane < 4; ++lane)
                storeFour (out + (i + lane) * R + q, Cpx4 { re[lane], im[lane] });
        }
    }
}

enum class PassRule
{
    firstOnly,
    secondOnly,
    fromP8,
    fromP4
};

struct Candidate
{
    std::uint32_t radix;
    PassRule rule;
    int direction; // 0: either
};

// In order of preference; each pass takes the first that divides what is left and whose rule holds.
constexpr Candidate kCandidates[] = {
    { 8, PassRule::firstOnly, -1 },
    { 4, PassRule::firstOnly, -1 },
    { 2, PassRule::firstOnly, 0 },
    { 2, PassRule::secondOnly, -1 },
    { 8, PassRule::firstOnly, +1 },
    { 4, PassRule::firstOnly, +1 },
    { 2, PassRule::secondOnly, +1 },
    { 8, PassRule::fromP8, 0 },
    { 4, PassRule::fromP4, 0 },
    { 2, PassRule::fromP4, 0 },
};

bool ruleHolds (PassRule rule, std::uint32_t p)
{
    switch (rule)
    {
        case PassRule::firstOnly:  return p == 1;
        case PassRule::secondOnly: return p == 2;
        case PassRule::fromP8:     return p >= 8;
        case PassRule::fromP4:     return p >= 4;
    }
    return false;
}

template <int D>
FftStep::Kernel kernelFor (std::uint32_t radix, bool first, bool fourLanes)
{
    if (fourLanes && first)
        switch (radix)
        {
            case 4: return &firstPassFourLanes<4, D>;
            case 8: return &firstPassFourLanes<8, D>;
            default: break;
        }
    if (fourLanes && ! first)
        switch (radix)
        {
            case 2: return &passFourLanes<2, D>;
            case 4: return &passFourLanes<4, D>;
            case 8: return &passFourLanes<8, D>;
            default: return nullptr;
        }
    switch (radix)
    {
        case 2: return first ? &pass<2, D, true> : &pass<2, D, false>;
        case 4: return first ? &pass<4, D, true> : &pass<4, D, false>;
        case 8: return first ? &pass<8, D, true> : &pass<8, D, false>;
        default: return nullptr;
    }
}

// The twiddles of a four-lane pass laid out as passFourLanes reads them; null when out of memory.
float* fourLaneTwiddles (const FftPlan& plan, std::uint32_t radix, std::uint32_t p)
{
    const size_t count = (size_t) (radix - 1) * 2 * p;
    auto* lanes = new (std::nothrow) float[count];
    if (lanes == nullptr)
        return nullptr;
    const std::uint32_t span = radix * p / 2;
    const std::complex<float>* tw = plan.twiddles + blockStart (span);
    for (std::uint32_t m = 1; m < radix; ++m)
        for (std::uint32_t k = 0; k < p; ++k)
        {
            const std::uint32_t j = m * k;
            const Cpx w = j < span ? load (tw[j]) : Cpx { -tw[j - span].real(), -tw[j - span].imag() };
            lanes[(size_t) (m - 1) * 2 * p + k] = w.re;
            lanes[(size_t) (m - 1) * 2 * p + p + k] = w.im;
        }
    return lanes;
}

std::complex<float>* allocateBuffer()
{
    void* memory = ::operator new (sizeof (std::complex<float>) * kN, std::align_val_t (kBufferAlignment), std::nothrow);
    if (memory == nullptr)
        return nullptr;
    auto* buffer = static_cast<std::complex<float>*> (memory);
    for (std::uint32_t i = 0; i < kN; ++i)
        new (buffer + i) std::complex<float> (0.0f, 0.0f);
    return buffer;
}

void releaseBuffer (std::complex<float>* buffer)
{
    if (buffer != nullptr)
        ::operator delete (buffer, std::align_val_t (kBufferAlignment));
}
} // namespace

FftPlan* createFftPlan (int direction, bool fourLanePasses)
{
    if (direction != 1 && direction != -1)
        return nullptr;

    auto* plan = new (std::nothrow) FftPlan();
    if (plan == nullptr)
        return nullptr;

    plan->size = kN;
    plan->work = allocateBuffer();
    plan->twiddles = allocateBuffer();
    // At most log2(2048) passes.
    plan->steps = new (std::nothrow) FftStep[11];
    if (plan->work == nullptr || plan->twiddles == nullptr || plan->steps == nullptr)
    {
        destroyFftPlan (plan);
        return nullptr;
    }

    for (std::uint32_t span = 1; span <= kN / 2; span *= 2)
    {
        const std::uint32_t start = blockStart (span);
        for (std::uint32_t k = 0; k < span; ++k)
        {
            const double angle = (double) direction * kPi * (double) k / (double) span;
            plan->twiddles[start + k] = { (float) std::cos (angle), (float) std::sin (angle) };
        }
    }

    std::uint32_t remaining = kN;
    std::uint32_t p = 1;
    while (remaining >= 2)
    {
        const Candidate* chosen = nullptr;
        for (const auto& candidate : kCandidates)
        {
            if (remaining % candidate.radix == 0 && ruleHolds (candidate.rule, p)
                && (candidate.direction == 0 || candidate.direction == direction))
            {
                chosen = &candidate;
                break;
            }
        }
        if (chosen == nullptr)
        {
            destroyFftPlan (plan);
            return nullptr;
        }

        FftStep& step = plan->steps[plan->numSteps++];
        step.radix = chosen->radix;
        step.p = p;
        step.twiddleOffset = blockStart (p);
        const bool fourLanes = fourLanePasses && (p >= 4 || (p == 1 && chosen->radix >= 4));
        if (fourLanes && p > 1 && (step.lanes = fourLaneTwiddles (*plan, chosen->radix, p)) == nullptr)
        {
            destroyFftPlan (plan);
            return nullptr;
        }
        step.kernel = direction > 0 ? kernelFor<+1> (chosen->radix, p == 1, fourLanes)
                                    : kernelFor<-1> (chosen->radix, p == 1, fourLanes);
        p *= chosen->radix;
        remaining /= chosen->radix;
    }
    return plan;
}

void executeFftPlan (const FftPlan* plan, std::complex<float>* output, const std::complex<float>* input)
{
    if (plan != nullptr)
        executeFftPlan (plan, output, input, plan->work);
}

void executeFftPlan (const FftPlan* plan, std::complex<float>* output, const std::complex<float>* input,
                     std::complex<float>* work)
{
    if (plan == nullptr || plan->numSteps == 0 || work == nullptr)
        return;

    // The first target is chosen so that the last pass lands in the caller's output.
    std::complex<float>* targets[2] = { output, work };
    int target = (plan->numSteps % 2 == 0) ? 1 : 0;
    const std::complex<float>* source = input;
    for (std::uint32_t s = 0; s < plan->numSteps; ++s)
    {
        const FftStep& step = plan->steps[s];
        step.kernel (*plan, step, source, targets[target]);
        source = targets[target];
        target ^= 1;
    }
}

void destroyFftPlan (FftPlan* plan)
{
    if (plan == nullptr)
        return;
    if (plan->steps != nullptr)
        for (std::uint32_t s = 0; s < plan->numSteps; ++s)
            delete[] plan->steps[s].lanes;
    delete[] plan->steps;
    releaseBuffer (plan->work);
    releaseBuffer (plan->twiddles);
    delete plan;
}
