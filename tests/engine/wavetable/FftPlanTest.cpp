#include "engine/wavetable/FftPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int kN = 2048;
using Buffer = std::vector<std::complex<float>>;

struct PlanDeleter
{
    void operator() (FftPlan* plan) const { destroyFftPlan (plan); }
};
using PlanPtr = std::unique_ptr<FftPlan, PlanDeleter>;

PlanPtr makePlan (int direction)
{
    return PlanPtr (createFftPlan (direction));
}

Buffer run (const FftPlan* plan, const Buffer& input)
{
    Buffer output ((size_t) kN);
    executeFftPlan (plan, output.data(), input.data());
    return output;
}

Buffer randomSignal (unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    Buffer signal ((size_t) kN);
    for (auto& v : signal)
        v = { uniform (generator), uniform (generator) };
    return signal;
}

// The definition, in double precision, as the reference.
std::vector<std::complex<double>> directDft (const Buffer& input, int direction)
{
    std::vector<std::complex<double>> out ((size_t) kN);
    for (int k = 0; k < kN; ++k)
    {
        std::complex<double> sum;
        for (int n = 0; n < kN; ++n)
        {
            const double angle = direction * 2.0 * M_PI * (double) ((k * n) % kN) / kN;
            sum += std::complex<double> (input[(size_t) n]) * std::complex<double> (std::cos (angle), std::sin (angle));
        }
        out[(size_t) k] = sum;
    }
    return out;
}

class FftPlanDirection : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST (FftPlan, PassesFollowThePreferredRadices)
{
    struct Expected
    {
        int direction;
        std::vector<unsigned> radices, strides, offsets;
    };
    const Expected cases[] = {
        { -1, { 8, 8, 8, 4 }, { 1, 8, 64, 512 }, { 0, 8, 64, 512 } },
        { +1, { 2, 2, 4, 8, 8, 2 }, { 1, 2, 4, 16, 128, 1024 }, { 0, 1, 4, 16, 128, 1024 } },
    };
    for (const auto& c : cases)
    {
        auto plan = makePlan (c.direction);
        ASSERT_NE (plan, nullptr);
        EXPECT_EQ (plan->size, 2048u);
        ASSERT_EQ (plan->numSteps, c.radices.size()) << "direction " << c.direction;
        for (size_t s = 0; s < c.radices.size(); ++s)
        {
            EXPECT_EQ (plan->steps[s].radix, c.radices[s]) << "direction " << c.direction << " pass " << s;
            EXPECT_EQ (plan->steps[s].p, c.strides[s]) << "direction " << c.direction << " pass " << s;
            EXPECT_EQ (plan->steps[s].twiddleOffset, c.offsets[s]) << "direction " << c.direction << " pass " << s;
        }
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (plan->work) % 64, 0u);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (plan->twiddles) % 64, 0u);
    }
}

TEST (FftPlan, RefusesOtherDirectionsAndIgnoresNullOnDestroy)
{
    EXPECT_EQ (createFftPlan (0), nullptr);
    EXPECT_EQ (createFftPlan (2), nullptr);
    destroyFftPlan (nullptr);
}

TEST_P (FftPlanDirection, ImpulseGivesFlatSpectrum)
{
    auto plan = makePlan (GetParam());
    Buffer impulse ((size_t) kN);
    impulse[0] = { 1.0f, 0.0f };
    const auto out = run (plan.get(), impulse);
    // No multiplication touches an impulse at 0 except by exact 1s, so the result is exact.
    for (int k = 0; k < kN; ++k)
        ASSERT_EQ (out[(size_t) k], std::complex<float> (1.0f, 0.0f)) << "bin " << k;
}

TEST_P (FftPlanDirection, ToneLandsInOneBin)
{
    const int direction = GetParam();
    auto plan = makePlan (direction);
    Buffer tone ((size_t) kN);
    for (int n = 0; n < kN; ++n)
    {
        const double angle = 2.0 * M_PI * 5.0 * n / kN;
        tone[(size_t) n] = { (float) std::cos (angle), (float) std::sin (angle) };
    }
    const auto out = run (plan.get(), tone);
    // e^(+2 pi i 5 n / N) meets e^(d 2 pi i k n / N): the -1 plan collects it at bin 5, the +1 plan at
    // bin N - 5. Rounding leaves at most 1.2e-4 (measured) in the other bins, -145 dB below the peak.
    const int peak = direction < 0 ? 5 : kN - 5;
    for (int k = 0; k < kN; ++k)
    {
        const std::complex<float> expected = k == peak ? std::complex<float> (2048.0f, 0.0f) : std::complex<float>();
        ASSERT_NEAR (std::abs (out[(size_t) k] - expected), 0.0, 1e-3) << "bin " << k;
    }
}

TEST_P (FftPlanDirection, MatchesTheDefinitionOnNoise)
{
    const int direction = GetParam();
    auto plan = makePlan (direction);
    const auto input = randomSignal (7u + (unsigned) (direction + 1));
    const auto out = run (plan.get(), input);
    const auto reference = directDft (input, direction);
    // The bins of unit noise have an rms of about sqrt(2 * 2048 / 3) = 37; single-precision rounding
    // through the passes leaves about 1.5e-5 absolute (measured), 4e-7 of that. The bound keeps a
    // tenfold margin; a wrong twiddle or index gives errors of order 1 and more.
    double worst = 0.0;
    for (int k = 0; k < kN; ++k)
        worst = std::max (worst, std::abs (std::complex<double> (out[(size_t) k]) - reference[(size_t) k]));
    EXPECT_LT (worst, 2e-4);
}

TEST_P (FftPlanDirection, LeavesTheInputUnchanged)
{
    auto plan = makePlan (GetParam());
    const auto input = randomSignal (3);
    const auto copy = input;
    run (plan.get(), input);
    EXPECT_EQ (input, copy);
}

// The four-lane passes must give the one-lane passes' bits, not merely close values: the wavetable's
// copies, and so the sound, are made with them. Inputs: noise, a sparse spectrum like a copy's
// (signed zeros in the cleared bins), and values that overflow, with infinities and NaNs, where a
// NaN may come out with another sign or payload (operand order of a sum is the compiler's choice)
// but every other value must match.
TEST_P (FftPlanDirection, FourLanePassesGiveTheOneLanePassesBits)
{
    struct PlanPair
    {
        PlanPtr fourLanes, oneLane;
    };
    PlanPair plans { PlanPtr (createFftPlan (GetParam(), true)), PlanPtr (createFftPlan (GetParam(), false)) };
    ASSERT_NE (plans.fourLanes, nullptr);
    ASSERT_NE (plans.oneLane, nullptr);

    std::vector<Buffer> inputs { randomSignal (5), Buffer ((size_t) kN) };
    for (int j = 1; j <= 40; ++j)
    {
        inputs[1][(size_t) j] = { 0.5f / (float) j, -0.0f };
        inputs[1][(size_t) (kN - j)] = { -0.0f, -0.25f / (float) j };
    }
    // Zeros of both signs: their sums are zeros of either sign, and the signs must match too (they
    // show in the output where nothing else sounds).
    Buffer signedZeros ((size_t) kN, std::complex<float> (-0.0f, -0.0f));
    for (int j = 0; j < kN; j += 3)
        signedZeros[(size_t) j] = { 0.0f, -0.0f };
    inputs.push_back (signedZeros);
    inputs.push_back (Buffer ((size_t) kN, std::complex<float> (-0.0f, -0.0f)));
    auto extreme = randomSignal (6);
    for (auto& v : extreme)
        v *= 3.0e35f;
    extreme[7] = { std::numeric_limits<float>::infinity(), 1.0f };
    extreme[300] = { std::numeric_limits<float>::quiet_NaN(), -0.0f };
    inputs.push_back (extreme);

    auto sameBits = [] (float x, float y) { return std::memcmp (&x, &y, sizeof (float)) == 0 || (std::isnan (x) && std::isnan (y)); };
    for (size_t n = 0; n < inputs.size(); ++n)
    {
        const auto a = run (plans.fourLanes.get(), inputs[n]);
        const auto b = run (plans.oneLane.get(), inputs[n]);
        for (int k = 0; k < kN; ++k)
            ASSERT_TRUE (sameBits (a[(size_t) k].real(), b[(size_t) k].real()) && sameBits (a[(size_t) k].imag(), b[(size_t) k].imag()))
                << "input " << n << " bin " << k << ": " << a[(size_t) k] << " against " << b[(size_t) k];
    }
}

INSTANTIATE_TEST_SUITE_P (BothDirections, FftPlanDirection, ::testing::Values (-1, +1));

TEST (FftPlan, ForwardThenInverseReturnsInputTimes2048)
{
    auto forward = makePlan (+1);
    auto inverse = makePlan (-1);
    const auto input = randomSignal (11);
    const auto back = run (inverse.get(), run (forward.get(), input));
    // Neither direction scales, so the round trip carries the factor 2048. Relative error ~1e-6.
    for (int n = 0; n < kN; ++n)
    {
        const auto expected = input[(size_t) n] * 2048.0f;
        ASSERT_NEAR (std::abs (back[(size_t) n] - expected), 0.0, 2048.0 * 1e-5) << "sample " << n;
    }
}

