#include "engine/wavetable/QUOXWavetableKernels.h"
#include "tests/engine/wavetable/IntegratedPhaseReference.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// The integration of increments held over runs of samples (a unison whose detune moves every few
// samples, a pitch that stands for the whole call): the spans of a steady note go one after another
// with the phases carried between them, and a span that is not the common case (a zero, a NaN, a
// high note, a run that starts there) is taken up by the general loop from the phase it starts
// from, its cycle ends found once.
namespace
{
using K = QUOXWavetableKernels;

uint32_t bitsOf (float x)
{
    uint32_t b;
    std::memcpy (&b, &x, sizeof (b));
    return b;
}

// The sums written out group by group, span by span, wrapped; the cycle ends sample by sample.
IntegratedPhaseReference referenceOf (const std::vector<float>& inc, float start, int span)
{
    return integratedPhaseReference (inc, (int) inc.size(), start, span);
}

// One slot's increments: a value held for `hold` samples from the first update at `firstUpdate`
// (the updates of a moving detune), each slot its own values; one sample (or, with `oddLength`,
// a run from it) may take an odd value.
struct HeldCase
{
    const char* name;
    int hold;        // samples between updates; 0: the value stands for the whole call
    int firstUpdate; // where the first update lands (a note started within the block, a counter part-way)
    float increment, depth, start;
    int oddSlot = -1, oddIndex = -1, oddLength = 1;
    float oddValue = 0.0f;
};

std::vector<float> incrementsOf (const HeldCase& c, int slot, int n)
{
    std::vector<float> inc ((size_t) n);
    float value = c.increment * (1.0f + 0.013f * (float) slot);
    for (int i = 0; i < n; ++i)
    {
        if (c.hold > 0 && i >= c.firstUpdate && (i - c.firstUpdate) % c.hold == 0)
            value = c.increment * (1.0f + 0.013f * (float) slot + c.depth * std::sin (0.37f * (float) (i + 5 * slot)));
        inc[(size_t) i] = value;
    }
    if (slot == c.oddSlot)
        for (int i = c.oddIndex; i < std::min (n, c.oddIndex + c.oddLength); ++i)
            inc[(size_t) i] = c.oddValue;
    return inc;
}
} // namespace

// Every slot of a held-increment unison gets, bit for bit, the phases, phase after and (slot 0)
// cycle ends of the written-out sums: holds of unison 2 and 7 (11 and 61 samples) and a pitch that
// stands, updates landing part-way into the block, slow and fast notes, notes that pass a cycle
// or two a span, and one slot meeting a span that is not the common case after steady spans (a
// zero, a NaN, a run above a quarter cycle, a start that stops the first span) while slot 0 has
// found a cycle end in that span already; unisons of 1, 2, 3 and 7, with and without the scan.
TEST (HeldIncrementSpans, EverySlotGetsTheSumsWrittenOut)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const HeldCase cases[] = {
        { "standing pitch", 0, 0, 0.0091f, 0.0f, 0.2f },
        { "unison 2 hold", 11, 3, 0.0091f, 0.01f, 0.2f },
        { "unison 7 hold", 61, 40, 0.0091f, 0.01f, 0.7f },
        { "unison 7 hold, first update at once", 61, 0, 0.0043f, 0.02f, 0.0f },
        { "unison 3 hold, fast note", 21, 17, 0.035f, 0.05f, 0.5f },
        { "held, two cycles a span", 11, 5, 0.03f, 0.02f, 0.9f },
        { "held, slot 1 meets a zero in the fifth span", 61, 7, 0.0091f, 0.01f, 0.3f, 1, 300 },
        { "held, slot 0 meets a NaN in the third span", 11, 2, 0.02f, 0.01f, 0.3f, 0, 150, 1, nan },
        { "held, slot 2 above a quarter from the second span", 61, 9, 0.012f, 0.01f, 0.6f, 2, 64, 61, 0.3f },
        { "held, slot 1 starts at 1", 11, 4, 0.0091f, 0.01f, 1.0f },
    };
    constexpr int kOffset = 5;
    for (const bool flushed : { false, true })
    {
        std::unique_ptr<juce::ScopedNoDenormals> noDenormals;
        if (flushed)
            noDenormals = std::make_unique<juce::ScopedNoDenormals>();
        for (const auto& c : cases)
            for (const int slots : { 1, 2, 3, 7 })
                for (const int n : { 64, 200, 512 })
                    for (const bool scan : { true, false })
                    {
                        std::vector<std::vector<float>> inc, phases;
                        std::vector<const float*> incs;
                        std::vector<float*> ds;
                        std::vector<float> starts;
                        for (int k = 0; k < slots; ++k)
                        {
                            auto values = incrementsOf (c, k, n);
                            values.insert (values.begin(), kOffset, 0.5f);
                            inc.push_back (values);
                            phases.emplace_back ((size_t) (n + kOffset), -1.0f);
                            // Slot 1 of the last case starts where the carried phase cannot.
                            starts.push_back (k == 1 && c.start >= 1.0f ? 1.0f : std::fmod (c.start + 0.11f * (float) k, 1.0f));
                        }
                        for (int k = 0; k < slots; ++k)
                        {
                            incs.push_back (inc[(size_t) k].data());
                            ds.push_back (phases[(size_t) k].data());
                        }
                        std::vector<int> wraps ((size_t) n + 1, -1);
                        int count = -1;
                        std::vector<float> after = starts;
                        K::integrateSlotPhaseSpans (incs.data(), ds.data(), kOffset, slots, n, after.data(), 64,
                                                    scan ? wraps.data() : nullptr, count);
                        const auto where = std::string (c.name) + ", " + std::to_string (slots) + " slots, n " + std::to_string (n)
                                           + (scan ? ", scanned" : "") + (flushed ? ", denormals flushed" : "");
                        for (int k = 0; k < slots; ++k)
                        {
                            const auto expected = referenceOf (std::vector<float> (inc[(size_t) k].begin() + kOffset, inc[(size_t) k].end()),
                                                               starts[(size_t) k], 64);
                            EXPECT_EQ (bitsOf (after[(size_t) k]), bitsOf (expected.after)) << where << ", slot " << k;
                            int firstDifferent = -1;
                            for (int i = 0; i < n && firstDifferent < 0; ++i)
                                if (bitsOf (phases[(size_t) k][(size_t) (kOffset + i)]) != bitsOf (expected.phases[(size_t) i]))
                                    firstDifferent = i;
                            EXPECT_EQ (firstDifferent, -1) << where << ", slot " << k;
                            if (k == 0 && scan)
                            {
                                wraps.resize ((size_t) std::max (0, count));
                                EXPECT_EQ (wraps, expected.wraps) << where;
                            }
                        }
                        if (! scan)
                            EXPECT_EQ (count, 0) << where;
                    }
    }
}
