#include "engine/wavetable/QUOXWavetableKernels.h"
#include "tests/QUOXWaitBound.h"
#include "tests/engine/wavetable/IntegratedPhaseReference.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using K = QUOXWavetableKernels;
constexpr int kLength = K::kCycleLength;

// A cycle of unrelated values: a read that takes the wrong neighbour, or the right one from the
// wrong place, changes the result.
std::vector<float> noiseCycle()
{
    std::mt19937 random (17);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    std::vector<float> c ((size_t) kLength);
    for (auto& x : c)
        x = value (random);
    return c;
}

// The read written out one sample at a time: the phase held in [0, 1] with NaN as 0, the cycle's
// last sample followed by its first.
float referenceRead (const std::vector<float>& cycle, float phase)
{
    const float p = std::min (phase > 0.0f ? phase : 0.0f, 1.0f);
    const float g = p * (float) kLength;
    const int whole = (int) g;
    const float fraction = g - (float) whole;
    const float a = cycle[(size_t) (whole & (kLength - 1))];
    const float b = cycle[(size_t) ((whole + 1) & (kLength - 1))];
    return a + fraction * (b - a);
}

// Phases at and around every place where a read can go wrong: both ends of the cycle, the last
// sample whose neighbour is sample 0, whole and half indices, values outside [0, 1] and values
// that are not numbers; then plain phases.
std::vector<float> edgePhases()
{
    const float below1 = std::nextafter (1.0f, 0.0f);
    std::vector<float> p = { 0.0f, -0.0f, 1.0f, below1, std::nextafter (0.0f, 1.0f), -1e-7f, -3.0f, 1.5f, 7.0f,
                             std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min() };
    for (int i : { 0, 1, 2, 1023, 1024, 2045, 2046, 2047 })
        for (float part : { 0.0f, 0.25f, 0.5f, 0.999f })
            p.push_back (((float) i + part) / (float) kLength);
    std::mt19937 random (5);
    std::uniform_real_distribution<float> phase (0.0f, 1.0f);
    while (p.size() < 160)
        p.push_back (phase (random));
    return p;
}

struct Render
{
    std::vector<float> left, right;
};

// Each kernel over the phases starting at every offset of a group of eight and for many lengths,
// so that every phase passes through the eight-lane, four-lane and single-sample forms; the
// targets start from a level of their own, which the kernels add to.
template <typename Kernel, typename Reference>
void expectEveryFormMatches (Kernel kernel, Reference reference)
{
    const auto phases = edgePhases();
    for (int offset = 0; offset < 8; ++offset)
        for (int n : { 1, 3, 4, 7, 8, 9, 12, 15, 17, 31, 33, 64, 100, (int) phases.size() - offset })
        {
            if (offset + n > (int) phases.size())
                continue;
            Render got { std::vector<float> ((size_t) n, 0.125f), std::vector<float> ((size_t) n, -0.25f) };
            Render expected = got;
            kernel (phases.data() + offset, n, got);
            for (int i = 0; i < n; ++i)
                reference (phases[(size_t) (offset + i)], i, expected);
            for (int i = 0; i < n; ++i)
            {
                // Compared as bits: the forms must round the same way, and none may make a NaN.
                ASSERT_EQ (got.left[(size_t) i], expected.left[(size_t) i]) << "offset " << offset << " n " << n << " i " << i
                                                                           << " phase " << phases[(size_t) (offset + i)];
                ASSERT_EQ (got.right[(size_t) i], expected.right[(size_t) i]) << "offset " << offset << " n " << n << " i " << i;
                ASSERT_TRUE (std::isfinite (got.left[(size_t) i]));
            }
        }
}
} // namespace

TEST (WavetableKernels, InterpolatedReadMatchesTheSampleBySampleReadInEveryForm)
{
    const auto cycle = noiseCycle();
    const float gain = -0.6f;
    expectEveryFormMatches ([&] (const float* phase, int n, Render& r) { K::addInterpolated (cycle.data(), phase, n, gain, r.left.data()); },
                            [&] (float phase, int i, Render& r) { r.left[(size_t) i] += gain * referenceRead (cycle, phase); });
}

TEST (WavetableKernels, ReadIntoBothChannelsAddsTheSameSamplesToEach)
{
    const auto cycle = noiseCycle();
    const float gain = 0.707f;
    expectEveryFormMatches (
        [&] (const float* phase, int n, Render& r) { K::addInterpolatedToBoth (cycle.data(), phase, n, gain, r.left.data(), r.right.data()); },
        [&] (float phase, int i, Render& r) {
            const float y = gain * referenceRead (cycle, phase);
            r.left[(size_t) i] += y;
            r.right[(size_t) i] += y;
        });
}

// A copy read many times is read wrapped; the samples are those of the plain cycle.
TEST (WavetableKernels, WrappedCycleReadsTheSameSamples)
{
    const auto cycle = noiseCycle();
    auto scratch = std::make_unique<K::WrappedCycle>();
    EXPECT_FALSE (K::wrapCycleForReads (cycle.data(), 16, *scratch)) << "a short render reads the table itself";
    const bool wrapped = K::wrapCycleForReads (cycle.data(), 24 * 512, *scratch);
    ASSERT_TRUE (wrapped);
    const float* source = scratch->samples;
    const float gain = 0.707f;
    expectEveryFormMatches (
        [&] (const float* phase, int n, Render& r) { K::addInterpolatedToBoth (source, phase, n, gain, r.left.data(), r.right.data(), wrapped); },
        [&] (float phase, int i, Render& r) {
            const float y = gain * referenceRead (cycle, phase);
            r.left[(size_t) i] += y;
            r.right[(size_t) i] += y;
        });
    expectEveryFormMatches ([&] (const float* phase, int n, Render& r) { K::addInterpolated (source, phase, n, -1.0f, r.right.data(), wrapped); },
                            [&] (float phase, int i, Render& r) { r.right[(size_t) i] += -1.0f * referenceRead (cycle, phase); });
}

// Two slots in one pass sum as two single passes do, slot a first, at every offset and length of
// the eight-lane, four-lane and single-sample forms, from the table and from its wrapped copy.
TEST (WavetableKernels, TwoSlotsInOnePassSumAsTwoPasses)
{
    const auto cycle = noiseCycle();
    auto scratch = std::make_unique<K::WrappedCycle>();
    ASSERT_TRUE (K::wrapCycleForReads (cycle.data(), 24 * 512, *scratch));
    const auto a = edgePhases();
    const std::vector<float> b (a.rbegin(), a.rend());
    for (const bool wrapped : { false, true })
        for (int offset = 0; offset < 8; ++offset)
            for (int n : { 1, 3, 4, 7, 8, 9, 17, 64, 100, (int) a.size() - offset })
            {
                const float* source = wrapped ? scratch->samples : cycle.data();
                std::vector<float> got ((size_t) n, 0.125f), expected = got;
                K::addInterpolatedTwo (source, a.data() + offset, -1.0f, b.data() + offset, 1.0f, n, got.data(), wrapped);
                K::addInterpolated (source, a.data() + offset, n, -1.0f, expected.data(), wrapped);
                K::addInterpolated (source, b.data() + offset, n, 1.0f, expected.data(), wrapped);
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (got[(size_t) i], expected[(size_t) i]) << "offset " << offset << " n " << n << " i " << i;
            }
}

namespace
{
// The phase i steps after base, wrapped one sample at a time.
float referencePhase (float base, float increment, int i)
{
    const float x = base + (float) i * increment;
    const float p = x - std::floor (x);
    return p >= 0.0f ? std::min (p, std::nextafter (1.0f, 0.0f)) : 0.0f;
}

struct HeldPitch
{
    double start;
    float increment;
};

// Slow and fast pitches, backwards, standing, several cycles per sample, and so many that a span's
// phases run into the millions (where the fill takes its general form).
constexpr HeldPitch kHeldPitches[] = { { 0.0, 0.0f }, { 0.25, 1e-4f }, { 0.9, 0.0093f }, { 0.999, 0.37f },
                                       { 0.5, -0.02f }, { 0.1, 1.5f }, { 0.75, -3.0f }, { 0.3, 40000.0f } };
} // namespace

namespace
{
// What a render's slots add, slot by slot through the single-slot kernels in slot order: the
// centred slot into both channels, the others into the channel of their parity.
void addSlotsOneByOne (const float* cycle, const std::vector<std::vector<float>>& phases, int first, int numSlots, bool centreFirst,
                       bool invert, float centreGain, int n, Render& r)
{
    for (int k = 0; k < numSlots; ++k)
    {
        const float sign = k == 0 && invert ? -1.0f : 1.0f;
        const float* p = phases[(size_t) k].data() + first;
        if (k == 0 && centreFirst)
            K::addInterpolatedToBoth (cycle, p, n, sign * centreGain, r.left.data(), r.right.data());
        else
            K::addInterpolated (cycle, p, n, sign, (k % 2) == 0 ? r.left.data() : r.right.data());
    }
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), sizeof (float) * a.size()) == 0;
}
} // namespace

// All the slots of a render in one call add what the slots add one by one, bit for bit (a -0 that
// should be +0 counts), for slot counts of every parity, each placement and sign, lengths through
// every vector form, and phases from buffers (edge values among them) or from held pitches read
// from inside their run.
TEST (WavetableKernels, SlotsInOneCallAddWhatTheSlotsAddOneByOne)
{
    const auto cycle = noiseCycle();
    const auto edges = edgePhases();
    constexpr int kMaxSlots = 24;
    constexpr float kGain = 0.707f;
    for (const bool held : { false, true })
        for (int numSlots : { 1, 2, 3, 7, 8, kMaxSlots })
            for (int n : { 1, 3, 4, 7, 8, 9, 17, 33, 64 })
                for (int first : { 0, 5 })
                {
                    if (held && first + n > 64)
                        continue;
                    // Slot k's phases: the edge values turned by k, or its held pitch over the run.
                    std::vector<std::vector<float>> phases ((size_t) kMaxSlots);
                    double starts[kMaxSlots];
                    float increments[kMaxSlots];
                    for (int k = 0; k < kMaxSlots; ++k)
                    {
                        auto& p = phases[(size_t) k];
                        p.resize ((size_t) (first + n));
                        const auto& pitch = kHeldPitches[(size_t) k % std::size (kHeldPitches)];
                        starts[k] = pitch.start + 0.01 * (double) k;
                        increments[k] = pitch.increment * (1.0f + 0.001f * (float) k);
                        if (held)
                            K::fillWrappedPhases (p.data(), (float) starts[k], increments[k], first + n);
                        else
                            for (int i = 0; i < first + n; ++i)
                                p[(size_t) i] = edges[(size_t) ((i + 13 * k) % (int) edges.size())];
                    }
                    std::vector<float*> buffers;
                    for (auto& p : phases)
                        buffers.push_back (p.data());
                    K::SlotPhases slotPhases;
                    if (held)
                    {
                        slotPhases.start = starts;
                        slotPhases.increment = increments;
                        slotPhases.first = first;
                    }
                    else
                    {
                        slotPhases.buffers = buffers.data();
                        slotPhases.offset = first;
                    }
                    for (const bool centreFirst : { false, true })
                        for (const bool invert : { false, true })
                        {
                            Render got { std::vector<float> ((size_t) n, 0.125f), std::vector<float> ((size_t) n, -0.0f) };
                            Render expected = got;
                            K::addSlots (cycle.data(), slotPhases, numSlots, centreFirst, invert, kGain, n, got.left.data(), got.right.data());
                            addSlotsOneByOne (cycle.data(), phases, first, numSlots, centreFirst, invert, kGain, n, expected);
                            ASSERT_TRUE (sameBits (got.left, expected.left) && sameBits (got.right, expected.right))
                                << (held ? "held" : "buffers") << " slots " << numSlots << " n " << n << " first " << first
                                << " centred " << centreFirst << " invert " << invert;
                        }
                }
}

TEST (WavetableKernels, HeldPitchPhasesMatchTheSampleBySampleSumInEveryForm)
{
    for (const auto& pitch : kHeldPitches)
        for (int n : { 1, 3, 4, 7, 8, 13, 64, 71 })
        {
            std::vector<float> d ((size_t) n, -1.0f);
            K::fillWrappedPhases (d.data(), (float) pitch.start, pitch.increment, n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (d[(size_t) i], referencePhase ((float) pitch.start, pitch.increment, i))
                    << pitch.increment << " n " << n << " i " << i;
        }
}

// The fill in spans gives what filling span by span from the carried phase gives, for lengths
// that end inside a span and inside a group of eight, and returns the phase the next block starts at.
TEST (WavetableKernels, PhaseSpansCarryTheExactPhaseFromSpanToSpan)
{
    constexpr int kSpan = 64;
    for (const auto& pitch : kHeldPitches)
        for (int n : { 1, 5, 12, 64, 65, 100, 512, 515 })
        {
            std::vector<float> got ((size_t) n, -1.0f), expected ((size_t) n, -2.0f);
            const double end = K::fillWrappedPhaseSpans (got.data(), pitch.start, pitch.increment, n, kSpan);
            double base = pitch.start;
            for (int s0 = 0; s0 < n; s0 += kSpan)
            {
                const int len = std::min (kSpan, n - s0);
                K::fillWrappedPhases (expected.data() + s0, (float) base, pitch.increment, len);
                base = K::wrapPhaseExact (base + (double) len * (double) pitch.increment);
            }
            EXPECT_EQ (got, expected) << pitch.increment << " n " << n;
            EXPECT_EQ (end, base) << pitch.increment << " n " << n;
            EXPECT_GE (end, 0.0);
            EXPECT_LT (end, 1.0);
        }
}

// The in-place wrap gives every form the same phases, for values on both sides of each whole
// cycle, far outside the cycle and not finite.
TEST (WavetableKernels, InPlaceWrapMatchesTheSampleBySampleWrapInEveryForm)
{
    std::vector<float> values = { 0.0f, -0.0f, 1.0f, -1.0f, std::nextafter (1.0f, 0.0f), std::nextafter (1.0f, 2.0f), -1e-9f,
                                  2.5f, 3.5f, -2.5f, 1000.25f, -77.75f, 4194303.5f, std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };
    std::mt19937 random (9);
    std::uniform_real_distribution<float> value (-40.0f, 40.0f);
    while (values.size() < 100)
        values.push_back (value (random));
    auto reference = [] (float x) {
        const float p = x - std::floor (x);
        return p >= 0.0f ? std::min (p, std::nextafter (1.0f, 0.0f)) : 0.0f;
    };
    for (int offset = 0; offset < 8; ++offset)
        for (int n : { 1, 4, 7, 8, 13, 31, (int) values.size() - offset })
        {
            std::vector<float> d (values.begin() + offset, values.begin() + offset + n);
            K::wrapPhases (d.data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (d[(size_t) i], reference (values[(size_t) (offset + i)])) << "offset " << offset << " n " << n << " i " << i;
        }
}

// The cycle ends of a run of phases, found eight or four at a time, are the samples a test of one
// sample after another finds: wraps in every lane and in the tail, the last sample's next phase
// from the argument, increments of half a cycle and more, none or negative, and NaN.
TEST (WavetableKernels, PhaseWrapsAreTheSamplesASampleBySampleScanFinds)
{
    auto reference = [] (const std::vector<float>& ph, const std::vector<float>& inc, int n, float after) {
        std::vector<int> found;
        for (int i = 0; i < n; ++i)
        {
            const float next = i + 1 < n ? ph[(size_t) i + 1] : after;
            const float d = inc[(size_t) i];
            if (d > 0.0f && (next < ph[(size_t) i] - 0.5f || (d >= 0.5f && ph[(size_t) i] + d >= 1.0f)))
                found.push_back (i);
        }
        return found;
    };
    struct Run
    {
        float start, increment;
    };
    std::mt19937 random (5);
    std::uniform_real_distribution<float> jitter (-0.002f, 0.002f);
    for (const Run run : { Run { 0.0f, 0.0913f }, Run { 0.95f, 0.0061f }, Run { 0.3f, 0.5f }, Run { 0.1f, 0.73f }, Run { 0.5f, 0.0f },
                           Run { 0.5f, -0.07f }, Run { 0.2f, 0.25f } })
        for (int n : { 1, 3, 8, 9, 17, 100, 511 })
        {
            std::vector<float> ph ((size_t) n), inc ((size_t) n);
            float p = run.start;
            for (int i = 0; i < n; ++i)
            {
                ph[(size_t) i] = p;
                inc[(size_t) i] = run.increment == 0.0f ? 0.0f : run.increment + jitter (random);
                p += inc[(size_t) i];
                p -= std::floor (p);
            }
            if (n > 12)
                ph[11] = std::numeric_limits<float>::quiet_NaN();
            for (const float after : { p, 0.0f, 0.99f })
            {
                std::vector<int> wraps ((size_t) n, -1);
                const int count = K::findPhaseWraps (ph.data(), inc.data(), n, after, wraps.data());
                wraps.resize ((size_t) count);
                EXPECT_EQ (wraps, reference (ph, inc, n, after)) << "start " << run.start << " increment " << run.increment << " n " << n;
            }
        }
}

namespace
{
// Runs of per-sample increments for the integration tests: a start, a mean increment, a vibrato
// depth and one odd increment where given.
struct IntegrationRun
{
    const char* name;
    float start, increment, depth;
    int oddIndex = -1;
    float oddValue = 0.0f;
};

std::vector<IntegrationRun> integrationRuns()
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    return {
        { "vibrato", 0.25f, 0.0092f, 0.03f },
        { "slow", 0.9f, 0.0007f, 0.5f },
        { "reaches 1 at the span's end", 0.5f, 0.0078125f, 0.0f },
        { "span passes 1", 0.1f, 0.02f, 0.1f },
        { "span passes 2", 0.1f, 0.04f, 0.1f },
        { "a quarter cycle", 0.0f, 0.25f, 0.0f },
        { "over a quarter", 0.3f, 0.26f, 0.0f },
        { "half and more", 0.2f, 0.6f, 0.2f },
        { "zero", 0.5f, 0.0f, 0.0f },
        { "negative", 0.5f, -0.013f, 0.2f },
        { "one zero", 0.5f, 0.01f, 0.0f, 37, 0.0f },
        { "one negative", 0.5f, 0.01f, 0.0f, 70, -0.3f },
        { "denormal", 0.999f, 1.0e-40f, 0.0f },
        { "one huge", 0.5f, 0.01f, 0.0f, 20, 1.0e6f },
        { "one infinite", 0.5f, 0.01f, 0.0f, 100, inf },
        { "one NaN", 0.5f, 0.01f, 0.0f, 9, nan },
        { "start -0", -0.0f, 0.0092f, 0.0f },
        { "start just below 1", 0.99999994f, 0.0092f, 0.0f },
        { "high note, several cycles a span", 0.3f, 0.1f, 0.5f },
        { "high note from just below 1", 0.99999994f, 0.06f, 0.2f },
        { "some spans above a quarter", 0.7f, 0.2f, 0.3f },
        { "high note, one zero", 0.5f, 0.05f, 0.1f, 70, 0.0f },
        { "high note, one NaN", 0.5f, 0.05f, 0.1f, 130, nan },
        // A pitch that stands but for one step: the held runs are told from it wherever it is.
        { "held, one step at the end", 0.5f, 0.01f, 0.0f, 511, 0.0101f },
        { "held, one step in the last vector", 0.4f, 0.01f, 0.0f, 64, 0.0099f },
        { "held, one step mid-run", 0.3f, 0.01f, 0.0f, 199, 0.011f },
    };
}
} // namespace

// The phases of per-sample increments, summed, wrapped and scanned in one pass, are bit for bit
// what the sums written out group by group, wrapPhases and the sample-by-sample scan give: slow
// and fast rises, a rise that reaches 1 exactly at a span's end, spans whose sum passes 1 or 2,
// increments of a quarter cycle and more, high notes that pass several cycles a span, zero,
// negative, denormal, huge, infinite and NaN, a start of -0, lengths that end inside a group and
// spans of other lengths, with denormals kept and flushed.
TEST (WavetableKernels, IntegratedPhasesAreTheSumsWrappedAndScanned)
{
    auto reference = integratedPhaseReference;
    auto bitsOf = [] (float x) {
        uint32_t b;
        std::memcpy (&b, &x, sizeof (b));
        return b;
    };
    const auto runs = integrationRuns();
    for (const bool flushed : { false, true })
    {
        // The audio thread sums with denormals flushed.
        std::unique_ptr<juce::ScopedNoDenormals> noDenormals;
        if (flushed)
            noDenormals = std::make_unique<juce::ScopedNoDenormals>();
        for (const auto& run : runs)
            for (const int span : { 64, 16, 7 })
                for (const int n : { 1, 5, 8, 9, 63, 64, 65, 128, 200, 512 })
                {
                    std::vector<float> inc ((size_t) n);
                    for (int i = 0; i < n; ++i)
                        inc[(size_t) i] = run.increment * (1.0f + run.depth * std::sin (0.05f * (float) i));
                    if (run.oddIndex >= 0 && run.oddIndex < n)
                        inc[(size_t) run.oddIndex] = run.oddValue;
                    const auto expected = reference (inc, n, run.start, span);
                    for (const bool scan : { true, false })
                    {
                        std::vector<float> phases ((size_t) n, -1.0f);
                        std::vector<int> wraps ((size_t) n, -1);
                        int count = -1;
                        const float after = K::integratePhaseSpans (inc.data(), phases.data(), n, run.start, span,
                                                                    scan ? wraps.data() : nullptr, count);
                        const auto where = std::string (run.name) + ", span " + std::to_string (span) + ", n "
                                           + std::to_string (n) + (flushed ? ", denormals flushed" : "");
                        EXPECT_EQ (bitsOf (after), bitsOf (expected.after)) << where;
                        int firstDifferent = -1;
                        for (int i = 0; i < n && firstDifferent < 0; ++i)
                            if (bitsOf (phases[(size_t) i]) != bitsOf (expected.phases[(size_t) i]))
                                firstDifferent = i;
                        EXPECT_EQ (firstDifferent, -1) << where;
                        if (scan)
                        {
                            wraps.resize ((size_t) juce::jmax (0, count));
                            EXPECT_EQ (wraps, expected.wraps) << where;
                        }
                        else
                            EXPECT_EQ (count, 0) << where;
                    }
                }
    }
}

// The multi-slot integration gives every slot the phases, phase after and (slot 0) cycle ends of
// its own one-slot integration, bit for bit: unisons of 1 to 7 slots whose slots meet different runs
// of the table side by side (one rising span beside one that is not: a zero, a NaN, a high note, a
// negative increment), lengths inside a group and across spans, buffers read from an offset, with
// and without the scan, denormals kept and flushed.
TEST (WavetableKernels, SlotsIntegratedTogetherGetTheirOwnPhases)
{
    auto bitsOf = [] (float x) {
        uint32_t b;
        std::memcpy (&b, &x, sizeof (b));
        return b;
    };
    const auto runs = integrationRuns();
    const int numRuns = (int) runs.size();
    constexpr int kOffset = 3;
    for (const bool flushed : { false, true })
    {
        std::unique_ptr<juce::ScopedNoDenormals> noDenormals;
        if (flushed)
            noDenormals = std::make_unique<juce::ScopedNoDenormals>();
        for (const int slots : { 1, 2, 3, 7 })
            for (int first = 0; first < numRuns; ++first)
                for (const int span : { 64, 7 })
                    for (const int n : { 0, 5, 8, 64, 200, 512 })
                    {
                        std::vector<std::vector<float>> inc ((size_t) slots, std::vector<float> ((size_t) (n + kOffset), 0.5f));
                        std::vector<std::vector<float>> together ((size_t) slots, std::vector<float> ((size_t) (n + kOffset), -1.0f));
                        auto alone = together;
                        std::vector<const float*> incs;
                        std::vector<float*> ds;
                        std::vector<float> starts;
                        for (int k = 0; k < slots; ++k)
                        {
                            // Neighbouring slots take runs far apart in the table.
                            const auto& run = runs[(size_t) ((first + 7 * k) % numRuns)];
                            for (int i = 0; i < n; ++i)
                                inc[(size_t) k][(size_t) (kOffset + i)] = run.increment * (1.0f + run.depth * std::sin (0.05f * (float) (i + k)));
                            if (run.oddIndex >= 0 && run.oddIndex < n)
                                inc[(size_t) k][(size_t) (kOffset + run.oddIndex)] = run.oddValue;
                            incs.push_back (inc[(size_t) k].data());
                            ds.push_back (together[(size_t) k].data());
                            starts.push_back (run.start);
                        }
                        for (const bool scan : { true, false })
                        {
                            std::vector<int> wraps ((size_t) n + 1, -1), expectedWraps ((size_t) n + 1, -1);
                            int count = -1, expectedCount = -1;
                            std::vector<float> phases = starts, expected = starts;
                            K::integrateSlotPhaseSpans (incs.data(), ds.data(), kOffset, slots, n, phases.data(), span,
                                                        scan ? wraps.data() : nullptr, count);
                            for (int k = 0; k < slots; ++k)
                            {
                                int found = 0;
                                expected[(size_t) k] = K::integratePhaseSpans (incs[(size_t) k] + kOffset, alone[(size_t) k].data() + kOffset, n,
                                                                               starts[(size_t) k], span,
                                                                               scan && k == 0 ? expectedWraps.data() : nullptr, found);
                                if (k == 0)
                                    expectedCount = found;
                            }
                            const auto where = std::string (runs[(size_t) first].name) + ", " + std::to_string (slots) + " slots, span "
                                               + std::to_string (span) + ", n " + std::to_string (n) + (scan ? ", scanned" : "")
                                               + (flushed ? ", denormals flushed" : "");
                            for (int k = 0; k < slots; ++k)
                            {
                                EXPECT_EQ (bitsOf (phases[(size_t) k]), bitsOf (expected[(size_t) k])) << where << ", slot " << k;
                                int firstDifferent = -1;
                                for (int i = 0; i < n + kOffset && firstDifferent < 0; ++i)
                                    if (bitsOf (together[(size_t) k][(size_t) i]) != bitsOf (alone[(size_t) k][(size_t) i]))
                                        firstDifferent = i;
                                EXPECT_EQ (firstDifferent, -1) << where << ", slot " << k;
                            }
                            EXPECT_EQ (count, expectedCount) << where;
                            EXPECT_EQ (wraps, expectedWraps) << where;
                        }
                    }
    }
}

// Stepped phases written as progressions are the floats the one-add-after-another loop gives,
// bit for bit: LFO-like and tiny steps, steps half a unit off a whole number of units (where the
// rounding alternates), steps too small to move the phase, denormal steps, phases at the top of
// a power of two, at 0 and denormal, runs long enough to wrap several times, and the same with
// denormals flushed as on the audio thread.
TEST (WavetableKernels, SteppedPhasesAreTheLoopsFloats)
{
    auto bitsOf = [] (float x) {
        uint32_t b;
        std::memcpy (&b, &x, sizeof (b));
        return b;
    };
    auto fromBits = [] (uint32_t b) {
        float x;
        std::memcpy (&x, &b, sizeof (x));
        return x;
    };
    // A step of 1.5 units of the phases in [0.25, 0.5), and one of 2.5 units of [0.5, 1).
    const float halfOff = 1.5f * std::ldexp (1.0f, -25), halfOffTop = 2.5f * std::ldexp (1.0f, -24);
    const float increments[] = { 5.0f / 48000.0f, 0.3f / 44100.0f, 1.0f / 256.0f, 0.0039f, 1.0e-6f, 3.0e-8f, 1.0e-10f,
                                 1.0e-40f, halfOff, halfOffTop, std::nextafter (halfOff, 1.0f), 0.01f, 0.0f };
    const float starts[] = { 0.0f, 0.25f, 0.4999999f, 0.49999997f, 0.99999994f, 1.0e-30f, 1.0e-41f, 0.7312f, 0.125f };
    for (const bool flushed : { false, true })
    {
        std::unique_ptr<juce::ScopedNoDenormals> noDenormals;
        if (flushed)
            noDenormals = std::make_unique<juce::ScopedNoDenormals>();
        for (const float increment : increments)
            for (const float start : starts)
                for (const int n : { 1, 2, 9, 600, 40000 })
                {
                    std::vector<float> expected ((size_t) n), got ((size_t) n, -1.0f);
                    float p = start;
                    for (int j = 0; j < n; ++j)
                    {
                        expected[(size_t) j] = p;
                        p += increment;
                        if (p >= 1.0f)
                            p -= 1.0f;
                    }
                    const float after = K::stepPhases (got.data(), n, start, increment);
                    int firstDifferent = -1;
                    for (int j = 0; j < n && firstDifferent < 0; ++j)
                        if (bitsOf (got[(size_t) j]) != bitsOf (expected[(size_t) j]))
                            firstDifferent = j;
                    const auto where = "increment " + std::to_string (increment) + " (bits " + std::to_string (bitsOf (increment))
                                       + "), start " + std::to_string (start) + ", n " + std::to_string (n)
                                       + (flushed ? ", denormals flushed" : "");
                    EXPECT_EQ (firstDifferent, -1) << where;
                    EXPECT_EQ (bitsOf (after), bitsOf (p)) << where;
                }
    }
    // The half-unit steps do alternate, so the case above is the one the progressions must leave out.
    const float a = fromBits (bitsOf (0.25f) + 1);
    EXPECT_NE (bitsOf ((a + halfOff) - a), bitsOf (((a + halfOff) + halfOff) - (a + halfOff)));
}

TEST (WavetableKernels, CrossfadeWeightsAreTheLoopsFloats)
{
    auto bitsOf = [] (float x) {
        uint32_t b;
        std::memcpy (&b, &x, sizeof (b));
        return b;
    };
    // Steps of cycle-long fades (1 / (length - 4)), ones below 1/256, a half-unit step of the
    // weights in [0.25, 0.5), and the degenerate ones that take the plain loop.
    const float halfOff = 1.5f * std::ldexp (1.0f, -25);
    const float steps[] = { 1.0f / 61.0f, 1.0f / 577.0f, 1.0f / 96.0f, 1.0f / 1.0f, 1.0f / 3.0f, 1.0f / 4096.0f, 1.0e-7f,
                            halfOff, 1.0e-40f, 0.0f, -0.01f, std::numeric_limits<float>::infinity() };
    const float starts[] = { 0.0f, 5.0f / 61.0f, 0.4999999f, 0.99999994f, 1.0f, 3.5f, -0.25f, -1.0e-39f, 1.0e-41f, 0.25f,
                             std::numeric_limits<float>::quiet_NaN() };
    for (const bool flushed : { false, true })
    {
        std::unique_ptr<juce::ScopedNoDenormals> noDenormals;
        if (flushed)
            noDenormals = std::make_unique<juce::ScopedNoDenormals>();
        for (const float step : steps)
            for (const float start : starts)
                for (const int n : { 1, 2, 7, 64, 600, 5000 })
                {
                    std::vector<float> expected ((size_t) n), got ((size_t) n, -1.0f);
                    float w = start;
                    for (int j = 0; j < n; ++j, w += step)
                        expected[(size_t) j] = std::clamp (w, 0.0f, 1.0f);
                    K::crossfadeWeights (got.data(), n, start, step);
                    int firstDifferent = -1;
                    for (int j = 0; j < n && firstDifferent < 0; ++j)
                        if (bitsOf (got[(size_t) j]) != bitsOf (expected[(size_t) j]))
                            firstDifferent = j;
                    EXPECT_EQ (firstDifferent, -1) << "step " << step << " (bits " << bitsOf (step) << "), start " << start
                                                   << ", n " << n << (flushed ? ", denormals flushed" : "");
                }
    }
}

// The phase offset's one pass against the scaling, the add and wrapPhases in turn, bit for bit:
// offsets that wrap either way, a NaN, phases at the wrap's edges, and lengths with tails of every
// width.
TEST (WavetableKernels, ScaledOffsetsAddAndWrapAsThePassesInTurn)
{
    const float offsets[] = { 0.0f, 12.5f, -37.0f, 99.9f, -100.0f, 250.0f, 1.0e-30f, -0.0f, std::numeric_limits<float>::quiet_NaN() };
    const float phases[] = { 0.0f, 0.5f, 0.99999994f, 0.875f, 0.125f, 0.3f, 0.0001f };
    for (const int n : { 1, 3, 4, 7, 8, 13, 31, 64 })
    {
        std::vector<float> d ((size_t) n), s ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            d[(size_t) i] = phases[(size_t) i % std::size (phases)];
            s[(size_t) i] = offsets[(size_t) (i * 5) % std::size (offsets)];
        }
        std::vector<float> expected = d, off ((size_t) n);
        juce::FloatVectorOperations::multiply (off.data(), s.data(), 0.01f, n);
        juce::FloatVectorOperations::add (expected.data(), off.data(), n);
        K::wrapPhases (expected.data(), n);
        K::addScaledAndWrap (d.data(), s.data(), 0.01f, n);
        EXPECT_EQ (std::memcmp (d.data(), expected.data(), sizeof (float) * (size_t) n), 0) << "n " << n;
        for (float p : d)
            EXPECT_TRUE (p >= 0.0f && p < 1.0f) << "n " << n;
    }
}

// The one pass of the morph cross-fade against the passes it stands for (copy, mix, crossfade,
// add), bit for bit, with every neighbour present or absent and a length with a short tail.
TEST (WavetableKernels, MorphPassIsTheMixingPassesInTurn)
{
    constexpr int n = 67;
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> any (-1.0f, 1.0f);
    auto noise = [&] {
        std::vector<float> v ((size_t) n);
        for (auto& x : v)
            x = any (rng);
        return v;
    };
    const auto a = noise(), an = noise(), b = noise(), bn = noise(), out0 = noise();
    std::vector<float> g ((size_t) n);
    K::crossfadeWeights (g.data(), n, 0.1f, 1.0f / 50.0f);
    for (const bool startNext : { false, true })
        for (const bool end : { false, true })
            for (const bool endNext : { false, true })
            {
                if (endNext && ! end)
                    continue;
                const float fs = 0.3137f, fe = 0.8121f;
                std::vector<float> expected = out0, d = a, e ((size_t) n);
                if (startNext)
                    K::mix (d.data(), 1.0f - fs, an.data(), fs, n);
                if (end)
                {
                    e = b;
                    if (endNext)
                        K::mix (e.data(), 1.0f - fe, bn.data(), fe, n);
                    K::crossfade (d.data(), e.data(), g.data(), n);
                }
                K::add (expected.data(), d.data(), n);
                std::vector<float> got = out0;
                K::addMorphs (got.data(), a.data(), startNext ? an.data() : nullptr, fs, end ? b.data() : nullptr,
                              endNext ? bn.data() : nullptr, fe, g.data(), n);
                EXPECT_EQ (std::memcmp (got.data(), expected.data(), sizeof (float) * (size_t) n), 0)
                    << "start neighbour " << startNext << ", end " << end << ", end neighbour " << endNext;
            }
}

// The one pass of a one-slot morph against what it stands for: each copy rendered by addSlots into
// a cleared pair of channels, then addMorphs of those renders, bit for bit (a -0 that should be +0
// counts: the targets start at -0 and the zero copy reads zeros). Every form of the morph (no end,
// the end on the start's own copies, copies of its own, each with and without its neighbour),
// both signs of the gain, the edge phases (ends of the cycle, NaN, infinities) at offsets and
// lengths through every vector form, weights rising from 0 and standing at 1.
TEST (WavetableKernels, MorphedSlotIsTheRendersOfEachCopyThenTheMorphPass)
{
    const auto edges = edgePhases();
    std::vector<std::vector<float>> cycles;
    for (unsigned seed : { 3u, 4u, 9u })
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> value (-1.0f, 1.0f);
        std::vector<float> c ((size_t) kLength);
        for (auto& x : c)
            x = value (random);
        cycles.push_back (std::move (c));
    }
    cycles.push_back (std::vector<float> ((size_t) kLength, -0.0f));
    const float* a = cycles[0].data();
    const float* b = cycles[1].data();
    const float* c = cycles[2].data();
    const float* z = cycles[3].data();
    struct Form
    {
        const char* name;
        const float *start, *startNext, *end, *endNext;
    };
    const Form forms[] = {
        { "start alone", a, nullptr, nullptr, nullptr },
        { "start and neighbour", a, b, nullptr, nullptr },
        { "end on the start", a, nullptr, a, nullptr },
        { "end on the start pair", a, b, a, b },
        { "end on the start without its neighbour", a, b, a, nullptr },
        { "end on the start, its own neighbour", a, nullptr, a, c },
        { "end of its own", a, nullptr, c, nullptr },
        { "end pair of its own", a, b, c, z },
        { "end pair sharing the start's neighbour", a, b, c, b },
        { "end on the start's neighbour", a, b, b, c },
        { "end on the start's neighbour without its own", a, b, b, nullptr },
        { "end pair below the start", a, b, c, a },
        { "end pair below a start without neighbour", a, nullptr, c, a },
        { "end on the start's neighbour, its neighbour the start", a, b, b, a },
        { "zero copy alone", z, nullptr, nullptr, nullptr },
        { "zero copies", z, z, z, z },
    };
    constexpr int kMax = 160;
    std::vector<float> rising ((size_t) kMax), standing ((size_t) kMax, 1.0f);
    K::crossfadeWeights (rising.data(), kMax, 0.0f, 1.0f / 61.0f);
    for (const auto& form : forms)
        for (const float gain : { 0.707f, -0.707f })
            for (const auto* weights : { &rising, &standing })
                for (const int offset : { 0, 3 })
                    for (const int n : { 1, 3, 4, 7, 8, 9, 12, 17, 33, 64, kMax - 3 })
                    {
                        const float* phase = edges.data() + offset;
                        const float fs = 0.3137f, fe = 0.8121f;
                        auto renderOf = [&] (const float* cycle) {
                            Render r { std::vector<float> ((size_t) n, 0.0f), std::vector<float> ((size_t) n, 0.0f) };
                            float* buffers[] = { const_cast<float*> (phase) };
                            K::SlotPhases phases;
                            phases.buffers = buffers;
                            K::addSlots (cycle, phases, 1, true, gain < 0.0f, std::abs (gain), n, r.left.data(), r.right.data());
                            return r;
                        };
                        Render expected { std::vector<float> ((size_t) n, -0.0f), std::vector<float> ((size_t) n, 0.5f) };
                        Render got = expected;
                        const Render rs = renderOf (form.start);
                        const Render rsn = form.startNext != nullptr ? renderOf (form.startNext) : Render {};
                        const Render re = form.end != nullptr ? renderOf (form.end) : Render {};
                        const Render ren = form.endNext != nullptr ? renderOf (form.endNext) : Render {};
                        for (int ch = 0; ch < 2; ++ch)
                        {
                            auto channel = [ch] (const Render& r) { return r.left.empty() ? nullptr : (ch == 0 ? r.left : r.right).data(); };
                            K::addMorphs ((ch == 0 ? expected.left : expected.right).data(), channel (rs), channel (rsn), fs, channel (re),
                                          channel (ren), fe, weights->data(), n);
                        }
                        K::MorphCopies copies;
                        copies.start = form.start;
                        copies.startNext = form.startNext;
                        copies.startFraction = fs;
                        copies.end = form.end;
                        copies.endNext = form.endNext;
                        copies.endFraction = fe;
                        K::addMorphedSlot (copies, phase, gain, weights->data(), n, got.left.data(), got.right.data());
                        ASSERT_TRUE (sameBits (got.left, expected.left) && sameBits (got.right, expected.right))
                            << form.name << ", gain " << gain << ", offset " << offset << ", n " << n
                            << (weights == &rising ? ", rising weights" : ", weights at 1");
                    }
}

// The kernel set is chosen as the program loads, so the four-lane forms are checked in a program
// started with QUOX_SSE_ONLY: this test program, running the kernel tests and the stored voice
// renders again (where the processor has wider kernels, this compares them with the four-lane ones).
TEST (WavetableKernels, FourLaneFormsPassTheSameChecks)
{
    if (std::getenv ("QUOX_SSE_ONLY") != nullptr)
        GTEST_SKIP() << "this run is the one the test starts";
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { "env", "QUOX_SSE_ONLY=1", self, "--gtest_filter=WavetableKernels.*:PitchIncrementKernels.*:*VoiceReferenceRender*" }));
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (QUOXWaitBound::kHangMs));
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[       OK ] WavetableKernels.PhaseSpansCarryTheExactPhaseFromSpanToSpan")) << output;
    EXPECT_TRUE (output.contains ("[       OK ] PitchIncrementKernels.IncrementsAreTheSingleUpdatesInEveryForm")) << output;
    EXPECT_FALSE (output.contains ("[  FAILED  ]")) << output;
}

// The phase a held pitch reaches without its phases written is the one the fill returns, for
// lengths that end inside a span and inside a group of eight, one slot at a time and for slot
// counts that fill the four-slot vectors or leave some over (every held pitch a slot).
TEST (WavetableKernels, HeldPhaseAfterAStretchIsTheFillsEndPhase)
{
    constexpr int kSpan = 64;
    constexpr int kSlots = (int) std::size (kHeldPitches);
    double starts[kSlots];
    float increments[kSlots];
    for (int k = 0; k < kSlots; ++k)
    {
        starts[k] = kHeldPitches[k].start;
        increments[k] = kHeldPitches[k].increment;
    }
    for (int n : { 1, 5, 64, 65, 100, 512, 515, 4096 })
    {
        double fillEnd[kSlots];
        for (int k = 0; k < kSlots; ++k)
        {
            std::vector<float> phases ((size_t) n);
            fillEnd[k] = K::fillWrappedPhaseSpans (phases.data(), starts[k], increments[k], n, kSpan);
            EXPECT_EQ (K::heldPhaseAfter (starts[k], increments[k], n, kSpan), fillEnd[k]) << increments[k] << " n " << n;
        }
        for (int slots : { 1, 3, 4, 7, kSlots })
        {
            double end[kSlots];
            std::fill (std::begin (end), std::end (end), -1.0);
            K::heldPhasesAfter (starts, increments, slots, n, kSpan, end);
            for (int k = 0; k < kSlots; ++k)
                EXPECT_EQ (end[k], k < slots ? fillEnd[k] : -1.0) << "slots " << slots << " slot " << k << " n " << n;
        }
    }
}

// Holding the slots' phases keeps each slot's wrapped start and increment and leaves its phase
// where the held pitch ends, for carried phases in range, on the edges, outside the cycle and not
// finite, and for slot counts that fill the four-slot vectors or leave some over; the slots past
// the count keep their phases (and, for the kernel that may not touch them, their starts and
// increments). The kernel for whole slot arrays must give each slot what the other gives it.
TEST (WavetableKernels, HoldingSlotPhasesKeepsTheWrappedStartsAndEndsWhereTheHeldPitchEnds)
{
    constexpr int kSpan = 64;
    constexpr int kCarried = 9;
    constexpr int kSlots = K::kMaxRenderSlots;
    const double carried[kCarried] = { 0.25, -0.0, 0.9999999999, 1.0, 3.75, -0.5, 1e12 + 0.5,
                                       std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() };
    for (bool wholeArrays : { false, true })
        for (int n : { 1, 5, 64, 65, 515 })
            for (int slots : { 0, 1, 3, 4, 7, kCarried, 22, 23, kSlots })
            {
                double phase[kSlots], start[kSlots], expectedPhase[kSlots], expectedStart[kSlots];
                float increment[kSlots], held[kSlots], expectedHeld[kSlots];
                for (int k = 0; k < kSlots; ++k)
                {
                    phase[k] = carried[(k * 5) % kCarried];
                    increment[k] = kHeldPitches[(size_t) k % std::size (kHeldPitches)].increment;
                    start[k] = expectedStart[k] = -2.0;
                    held[k] = expectedHeld[k] = -2.0f;
                    expectedPhase[k] = phase[k];
                    if (k < slots)
                    {
                        expectedStart[k] = K::wrapPhaseExact (phase[k]);
                        expectedHeld[k] = increment[k];
                        expectedPhase[k] = K::heldPhaseAfter (expectedStart[k], increment[k], n, kSpan);
                    }
                }
                if (wholeArrays)
                    K::holdSlotPhasesOfWholeArrays (phase, increment, slots, n, kSpan, start, held);
                else
                    K::holdSlotPhases (phase, increment, slots, n, kSpan, start, held);
                const int kept = wholeArrays ? slots : kSlots;
                const auto where = [&] { return std::string (wholeArrays ? "whole arrays" : "slots only") + ", slots "
                                                + std::to_string (slots) + ", n " + std::to_string (n); };
                EXPECT_EQ (std::memcmp (start, expectedStart, sizeof (double) * (size_t) kept), 0) << where();
                EXPECT_EQ (std::memcmp (held, expectedHeld, sizeof (float) * (size_t) kept), 0) << where();
                EXPECT_EQ (std::memcmp (phase, expectedPhase, sizeof (phase)), 0) << where();
            }
}

// Holding and adding in one pass leaves the phases where holding them leaves them and adds the
// samples that adding the held run gives, to the bit, for carried phases in range, on the edges,
// outside the cycle and not finite, every slot count it takes (the slots past the count keep
// their phases), the run lengths it takes and each placement; it declines, touching nothing,
// what it does not take.
TEST (WavetableKernels, HoldAndAddInOnePassIsTheHoldThenTheAddOfItsRun)
{
    constexpr int kSpan = 64;
    constexpr int kCarried = 9;
    constexpr int kSlots = K::kMaxRenderSlots;
    constexpr float kGain = 0.707f;
    const auto cycle = noiseCycle();
    const double carried[kCarried] = { 0.25, -0.0, 0.9999999999, 1.0, 3.75, -0.5, 1e12 + 0.5,
                                       std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() };
    for (int turn = 0; turn < kCarried; ++turn)
        for (int slots = 0; slots <= K::kHoldAndAddSlotsAtMost + 1; ++slots)
            for (int n = 0; n <= K::kHeldPhasesWorkedOutBelow; ++n)
                for (const bool centreFirst : { false, true })
                    for (const bool invert : { false, true })
                    {
                        double phase[kSlots], expectedPhase[kSlots], start[kSlots];
                        float increment[kSlots], held[kSlots];
                        for (int k = 0; k < kSlots; ++k)
                        {
                            phase[k] = expectedPhase[k] = carried[(k * 5 + turn) % kCarried];
                            increment[k] = kHeldPitches[(size_t) (k + turn) % std::size (kHeldPitches)].increment;
                        }
                        Render got { std::vector<float> (4, 0.125f), std::vector<float> (4, -0.0f) };
                        Render expected = got;
                        Render passed = got;
                        double passedPhase[kSlots];
                        std::memcpy (passedPhase, phase, sizeof (phase));
                        const bool taken = K::holdAndAddSlots (phase, increment, slots, n, cycle.data(), centreFirst, invert, kGain,
                                                               got.left.data(), got.right.data());
                        const auto where = [&] { return "slots " + std::to_string (slots) + ", n " + std::to_string (n) + ", turn "
                                                        + std::to_string (turn) + ", centred " + std::to_string (centreFirst)
                                                        + ", invert " + std::to_string (invert); };
                        const bool applies = slots >= 1 && slots <= K::kHoldAndAddSlotsAtMost && n >= 1 && n < K::kHeldPhasesWorkedOutBelow;
                        if (! taken)
                        {
                            // Declined where it does not apply, and on a processor without its kernel.
                            EXPECT_TRUE (! applies || std::getenv ("QUOX_SSE_ONLY") != nullptr) << where();
                            if (applies)
                                EXPECT_EQ (K::holdAndAddSlotsPass(), nullptr) << "no pass without the processor's kernel";
                            EXPECT_EQ (std::memcmp (phase, expectedPhase, sizeof (phase)), 0) << where();
                            EXPECT_TRUE (sameBits (got.left, expected.left) && sameBits (got.right, expected.right)) << where();
                            continue;
                        }
                        ASSERT_TRUE (applies) << where();
                        // The pass without the checks, called as a caller that made them calls it.
                        const auto pass = K::holdAndAddSlotsPass();
                        ASSERT_NE (pass, nullptr) << where();
                        pass (passedPhase, increment, slots, n, cycle.data(), centreFirst, invert, kGain, passed.left.data(),
                              passed.right.data());
                        EXPECT_EQ (std::memcmp (passedPhase, phase, sizeof (phase)), 0) << where();
                        EXPECT_TRUE (sameBits (passed.left, got.left) && sameBits (passed.right, got.right)) << where();
                        K::holdSlotPhasesOfWholeArrays (expectedPhase, increment, slots, n, kSpan, start, held);
                        K::SlotPhases run;
                        run.start = start;
                        run.increment = held;
                        K::addSlots (cycle.data(), run, slots, centreFirst, invert, kGain, n, expected.left.data(), expected.right.data());
                        EXPECT_EQ (std::memcmp (phase, expectedPhase, sizeof (phase)), 0) << where();
                        ASSERT_TRUE (sameBits (got.left, expected.left) && sameBits (got.right, expected.right)) << where();
                    }
}

// A cycle is silent only when every sample is a zero: one denormal, one tiny value or one NaN
// anywhere, the last sample included, makes it sound.
TEST (WavetableKernels, SilentCycleIsOneOfZerosOnly)
{
    std::vector<float> cycle ((size_t) kLength, 0.0f);
    cycle[7] = -0.0f;
    EXPECT_TRUE (K::isSilentCycle (cycle.data()));
    for (int at : { 0, 1, 1000, kLength - 1 })
        for (float x : { std::numeric_limits<float>::denorm_min(), -1e-30f, 0.5f, std::numeric_limits<float>::quiet_NaN() })
        {
            auto c = cycle;
            c[(size_t) at] = x;
            EXPECT_FALSE (K::isSilentCycle (c.data())) << "sample " << at << " = " << x;
        }
}

// Reading a silent cycle at any phase gives +0, so a slot adds a zero signed as its gain: the
// signed-zero add must change exactly what that read changes, zeros of the other sign and all.
TEST (WavetableKernels, SignedZeroAddChangesWhatASilentReadChanges)
{
    const std::vector<float> cycle ((size_t) kLength, -0.0f);
    const auto phases = edgePhases();
    const int n = (int) phases.size();
    for (const float gain : { 1.0f, -1.0f, 0.707f, -0.707f })
    {
        std::vector<float> start ((size_t) n);
        for (int i = 0; i < n; ++i)
            start[(size_t) i] = (i % 3) == 0 ? 0.0f : (i % 3) == 1 ? -0.0f : 0.25f * (float) i;
        auto read = start, added = start;
        K::addInterpolated (cycle.data(), phases.data(), n, gain, read.data());
        K::addSignedZero (added.data(), n, gain < 0.0f);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (std::signbit (added[(size_t) i]), std::signbit (read[(size_t) i])) << "gain " << gain << " i " << i;
        EXPECT_EQ (added, read) << "gain " << gain;
    }
}
