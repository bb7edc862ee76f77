// A held pitch's phases worked out where a render reads them must be the floats its written rows
// hold: the render of a held run, read inline span by span, adds what the same render adds from
// the rows the oscillator writes (one fill for a run within a span, the span fill beyond), bit for
// bit, from any sample of the run on and across the span edges.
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
constexpr int kSpan = 64;
constexpr int kMaxSlots = K::kMaxRenderSlots;

std::vector<float> noiseCycle()
{
    std::mt19937 random (29);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    std::vector<float> c ((size_t) K::kCycleLength);
    for (auto& x : c)
        x = value (random);
    return c;
}

// The slots' pitches: slow, backwards, several wraps within a span, a start a hair below 1, and
// the largest steps that still qualify (a span's steps at 2^21 exactly).
struct Pitch
{
    double start;
    float increment;
};
constexpr Pitch kPitches[] = { { 0.25, 0.0093f },      { 0.999999, 0.37f }, { 0.5, -0.02f },     { 0.1, 1.5f },
                               { 0.9999999999, 1e-5f }, { 0.75, -3.0f },     { 0.3, 32768.0f },  { 0.0, 0.0f } };

// What the oscillator's rows hold for a run of runLength samples from start: one fill within a
// span, the span fill beyond.
std::vector<float> writtenRow (double start, float increment, int runLength)
{
    std::vector<float> row ((size_t) runLength);
    if (runLength <= kSpan)
        K::fillWrappedPhases (row.data(), (float) start, increment, runLength);
    else
        K::fillWrappedPhaseSpans (row.data(), start, increment, runLength, kSpan);
    return row;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), sizeof (float) * a.size()) == 0;
}
} // namespace

TEST (HeldRunRead, InlineReadAddsWhatTheWrittenRowsAdd)
{
    const auto cycle = noiseCycle();
    constexpr float kGain = 0.707f;
    struct Case
    {
        int numSlots;
        int first;
    };
    // An odd start, starts just before and just past a span edge, and one inside the third span.
    constexpr Case kCases[] = { { 1, 0 }, { 3, 5 }, { 7, 0 }, { 7, 61 }, { 8, 63 }, { 2, 64 }, { 24, 67 }, { 7, 131 } };
    for (const auto& c : kCases)
        for (int n = 4; n <= 130; ++n)
        {
            const int runLength = c.first + n;
            double starts[kMaxSlots];
            float increments[kMaxSlots];
            std::vector<std::vector<float>> rows;
            std::vector<float*> buffers;
            for (int k = 0; k < kMaxSlots; ++k)
            {
                const auto& pitch = kPitches[k % (int) std::size (kPitches)];
                starts[k] = pitch.start;
                // Unison-like spread, kept at the largest qualifying steps for the top pitch.
                increments[k] = pitch.increment == 32768.0f ? pitch.increment : pitch.increment * (1.0f + 0.003f * (float) k);
                rows.push_back (writtenRow (starts[k], increments[k], runLength));
            }
            for (auto& r : rows)
                buffers.push_back (r.data());
            ASSERT_TRUE (K::heldPhasesAlikeInEveryForm (increments, c.numSlots, kSpan));

            K::SlotPhases held;
            held.start = starts;
            held.increment = increments;
            held.first = c.first;
            held.span = kSpan;
            K::SlotPhases written;
            written.buffers = buffers.data();
            written.offset = c.first;
            for (const bool invert : { false, true })
            {
                const bool centreFirst = (c.numSlots % 2) == 1;
                std::vector<float> left ((size_t) n, 0.125f), right ((size_t) n, -0.0f);
                auto expectedLeft = left, expectedRight = right;
                K::addSlots (cycle.data(), held, c.numSlots, centreFirst, invert, kGain, n, left.data(), right.data());
                K::addSlots (cycle.data(), written, c.numSlots, centreFirst, invert, kGain, n, expectedLeft.data(), expectedRight.data());
                ASSERT_TRUE (sameBits (left, expectedLeft) && sameBits (right, expectedRight))
                    << "slots " << c.numSlots << " first " << c.first << " n " << n << " invert " << invert;
            }
        }
}

// Steps too large for every form of the fill to agree (or not finite) leave the run to its rows;
// the largest that agree, of either sign, do not.
TEST (HeldRunRead, OnlyIncrementsEveryFormWrapsAlikeQualify)
{
    struct Case
    {
        float increment;
        bool qualifies;
    };
    const Case kCases[] = { { 0.0f, true },
                            { 32768.0f, true },
                            { -32768.0f, true },
                            { std::nextafter (32768.0f, 1e9f), false },
                            { -40000.0f, false },
                            { std::numeric_limits<float>::infinity(), false },
                            { std::numeric_limits<float>::quiet_NaN(), false } };
    for (const auto& c : kCases)
    {
        // The case sits in the last slot read: every slot counts, none past the count does.
        float increments[4] = { 0.01f, 0.02f, c.increment, std::numeric_limits<float>::quiet_NaN() };
        EXPECT_EQ (K::heldPhasesAlikeInEveryForm (increments, 3, kSpan), c.qualifies) << c.increment;
        EXPECT_TRUE (K::heldPhasesAlikeInEveryForm (increments, 2, kSpan)) << c.increment;
    }
}
