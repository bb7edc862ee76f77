#include "engine/wavetable/FftPlan.h"

#include <cmath>
#include <new>

namespace
{
constexpr std::uint32_t kN = FftPlan::kSize;
constexpr std::size_t kBufferAlignment = 64;
constexpr float kSqrtHalf = 0.70710677f;
constexpr double kPi = 3.14159265358979323846;

struct Cpx
{
    float re, im;
};

inline Cpx load (const std::complex<float>& c) { return { c.real(), c.imag() }; }
inline void store (std::complex<float>& c, Cpx v) { c = { v.re, v.im }; }
inline Cpx add (Cpx a, Cpx b) { return { a.re + b.re, a.im + b.im }; }
inline Cpx sub (Cpx a, Cpx b) { return { a.re - b.re, a.im - b.im }; }
// Written out because std::complex's operator* takes the slow NaN-recovery path without fast-math.
inline Cpx mul (Cpx a, Cpx b) { return { a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re }; }
// Multiplication by direction * i, exact.
template <int D>
inline Cpx rotateQuarter (Cpx a) { return D > 0 ? Cpx { -a.im, a.re } : Cpx { a.im, -a.re }; }
// Multiplication by e^(direction * i pi / 4) and e^(direction * 3 i pi / 4).
template <int D>
inline Cpx rotateEighth (Cpx a)
{
    const Cpx w { kSqrtHalf, D > 0 ? kSqrtHalf : -kSqrtHalf };
    return mul (a, w);
}
template <int D>
inline Cpx rotateThreeEighths (Cpx a)
{
    const Cpx w { -kSqrtHalf, D > 0 ? kSqrtHalf : -kSqrtHalf };
    return mul (a, w);
}

// The twiddle blocks: span 1 at index 0, span 2 at index 1 (index 3 stays empty), span s >= 4 at s.
constexpr std::uint32_t blockStart (std::uint32_t span)
{
    return span == 1 ? 0u : (span == 2 ? 1u : span);
}

template <std::uint32_t R, int D>
inline void butterfly (Cpx* a)
{
    if constexpr (R == 2)
    {
        const Cpx t = a[1];
        a[1] = sub (a[0], t);
        a[0] = add (a[0], t);
    }
    else if constexpr (R == 4)
    {
        const Cpx t0 = add (a[0], a[2]);
        const Cpx t1 = sub (a[0], a[2]);
        const Cpx t2 = add (a[1], a[3]);
        const Cpx t3 = rotateQuarter<D> (sub (a[1], a[3]));
        a[0] = add (t0, t2);
        a[2] = sub (t0, t2);
        a[1] = add (t1, t3);
        a[3] = sub (t1, t3);
    }
    else
    {
        // Two 4-point transforms of the even and odd inputs, joined by the eighth roots.
        Cpx e[4] = { a[0], a[2], a[4], a[6] };
        Cpx o[4] = { a[1], a[3], a[5], a[7] };
        butterfly<4, D> (e);
        butterfly<4, D> (o);
        const Cpx o1 = rotateEighth<D> (o[1]);
        const Cpx o2 = rotateQuarter<D> (o[2]);
        const Cpx o3 = rotateThreeEighths<D> (o[3]);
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
FftStep::Kernel kernelFor (std::uint32_t radix, bool first)
{
    switch (radix)
    {
        case 2: return first ? &pass<2, D, true> : &pass<2, D, false>;
        case 4: return first ? &pass<4, D, true> : &pass<4, D, false>;
        case 8: return first ? &pass<8, D, true> : &pass<8, D, false>;
        default: return nullptr;
    }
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

FftPlan* createFftPlan (int direction)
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
        step.kernel = direction > 0 ? kernelFor<+1> (chosen->radix, p == 1)
                                    : kernelFor<-1> (chosen->radix, p == 1);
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
    delete[] plan->steps;
    releaseBuffer (plan->work);
    releaseBuffer (plan->twiddles);
    delete plan;
}
