#include "engine/wavetable/CQUOXOscillator.h"
#include "engine/wavetable/QUOXWavetableKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
using K = QUOXWavetableKernels;

// Offsets as a phase routing gives them (in percent of a cycle, either sign), with values far
// outside the cycle and not finite among them; past 2^22 cycles the wraps of one, four and eight
// lanes part, so there the one pass must take each sample in the form the two passes take it.
std::vector<float> offsetsFor (int n, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-150.0f, 150.0f);
    std::vector<float> s ((size_t) n);
    for (auto& x : s)
        x = value (random);
    const float special[] = { 0.0f, -0.0f, 100.0f, -100.0f, 1e7f, 5.3e8f, -7.7e8f, 1.1e9f, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity() };
    for (int i = 0; i < n; i += 2)
        s[(size_t) i] = special[(size_t) (i / 2) % std::size (special)];
    return s;
}

struct FillCase
{
    double start;
    float increment;
    int span;
};

// The one pass against the span fill followed by the scaled add, bit for bit, phase after the
// sub-block included: spans of whole vectors (the one pass proper), a span that is not (and one
// too long for the tabled steps), steps large enough for the fill's other branch, a negative and a
// zero increment, and lengths that end on a vector, on four lanes, and a few samples past them.
TEST (PhaseFillAddingScaled, IsTheSpanFillFollowedByTheScaledAdd)
{
    const FillCase cases[] = {
        { 0.25, 0.0123f, 64 },  { 0.999, 0.37f, 64 },    { 0.0, -0.013f, 64 }, { 0.5, 0.0f, 64 },
        { 0.125, 0.0123f, 6 }, { 0.75, 0.0123f, 300 }, { 0.3, 40000.5f, 64 }, { 0.6, 0.0077f, 8 },
    };
    for (const auto& c : cases)
        for (int n : { 1, 3, 4, 7, 8, 9, 12, 63, 64, 65, 71, 128, 130, 512, 515 })
        {
            const auto s = offsetsFor (n, (unsigned) n);
            std::vector<float> got ((size_t) n, -1.0f), expected ((size_t) n, -2.0f);
            const double end = K::fillWrappedPhaseSpansAddingScaled (got.data(), c.start, c.increment, n, c.span, s.data(), 0.01f);
            const double expectedEnd = K::fillWrappedPhaseSpans (expected.data(), c.start, c.increment, n, c.span);
            K::addScaledAndWrap (expected.data(), s.data(), 0.01f, n);
            EXPECT_EQ (std::memcmp (got.data(), expected.data(), sizeof (float) * (size_t) n), 0)
                << "increment " << c.increment << " span " << c.span << " n " << n;
            EXPECT_EQ (end, expectedEnd) << "increment " << c.increment << " span " << c.span << " n " << n;
        }
}

// Offsets of a routing's usual range, where the one pass wraps its sums with the processor's
// floor, with one value at `at` that a sum near it must not be floored by: one that puts the sum
// at 2^22 or more (odd whole numbers of cycles there are where the two floors part), a NaN, an
// infinity. The run is then taken again from its start, so the value may sit in any span.
struct OutlierCase
{
    double start;
    int at; // -1: none
    float outlier;
};

TEST (PhaseFillAddingScaled, SumsTooLargeForTheExactFloorTakeTheMagicForm)
{
    constexpr int n = 515, span = 64;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const OutlierCase cases[] = {
        { 0.25, -1, 0.0f },        { 0.0, 0, 4.194305e8f },  { 0.5, 7, -4.194305e8f }, { 0.75, 200, 6.0e8f },
        { 0.1, 511, 4.194307e8f }, { 0.9, 513, 4.2e8f },     { 0.3, 70, nan },         { 0.6, 300, -inf },
        { 0.2, 130, 4.19e8f },     { 3.0e6, -1, 0.0f },      { -0.0, -1, 0.0f },
    };
    for (const auto& c : cases)
        for (float increment : { 0.0123f, -0.0071f, 0.3f })
        {
            std::mt19937 random ((unsigned) (c.at + 2));
            std::uniform_real_distribution<float> value (-150.0f, 150.0f);
            std::vector<float> s ((size_t) n);
            for (auto& x : s)
                x = value (random);
            if (c.at >= 0)
                // Around the outlier, values whose sums land on whole and half cycles past 2^22 too.
                for (int i = std::max (0, c.at - 9); i <= std::min (n - 1, c.at + 9); ++i)
                    s[(size_t) i] = i == c.at ? c.outlier : c.outlier + (float) (i - c.at) * 50.0f;
            std::vector<float> got ((size_t) n, -1.0f), expected ((size_t) n, -2.0f);
            const double end = K::fillWrappedPhaseSpansAddingScaled (got.data(), c.start, increment, n, span, s.data(), 0.01f);
            const double expectedEnd = K::fillWrappedPhaseSpans (expected.data(), c.start, increment, n, span);
            K::addScaledAndWrap (expected.data(), s.data(), 0.01f, n);
            EXPECT_EQ (std::memcmp (got.data(), expected.data(), sizeof (float) * (size_t) n), 0)
                << "start " << c.start << " outlier at " << c.at << " increment " << increment;
            EXPECT_EQ (end, expectedEnd) << "start " << c.start << " outlier at " << c.at << " increment " << increment;
        }
}

// The oscillator's one pass leaves what the fill and the add per slot leave: every slot's phases
// and carried phase, slot 0's increments, the other slots' increments untouched, and no held run.
TEST (PhaseFillAddingScaled, OscillatorLeavesWhatTheFillAndTheAddLeave)
{
    constexpr int kBlock = 96, kSlots = 7;
    for (int at : { 0, 5 })
        for (int n : { 1, 13, 64, 91 })
        {
            CQUOXOscillator a, b;
            for (auto* o : { &a, &b })
            {
                o->prepareSlotBuffers (kBlock);
                for (int k = 0; k < CQUOXOscillator::kNumSlots; ++k)
                {
                    o->phase[k] = 0.1 * k + 0.03;
                    o->phaseIncrement[k] = 0.004f * (float) (k + 1);
                    std::fill (o->incrementBufferData[k], o->incrementBufferData[k] + kBlock, -3.0f);
                }
                o->holdPhases (kSlots, at, n);
            }
            const auto s = offsetsFor (n, 3u);
            a.fillPhaseBuffersAddingScaled (kSlots, at, n, s.data(), 0.01f);
            b.fillPhaseBuffers (kSlots, at, n, false);
            for (int k = 0; k < kSlots; ++k)
                K::addScaledAndWrap (b.phaseBufferData[k] + at, s.data(), 0.01f, n);
            EXPECT_FALSE (a.heldPhases.active);
            for (int k = 0; k < CQUOXOscillator::kNumSlots; ++k)
            {
                EXPECT_EQ (a.phase[k], b.phase[k]) << "slot " << k << " n " << n;
                EXPECT_EQ (std::memcmp (a.phaseBufferData[k] + at, b.phaseBufferData[k] + at, sizeof (float) * (size_t) n), 0)
                    << "slot " << k << " n " << n;
                EXPECT_EQ (std::memcmp (a.incrementBufferData[k], b.incrementBufferData[k], sizeof (float) * kBlock), 0)
                    << "slot " << k << " n " << n;
            }
        }
}
} // namespace
