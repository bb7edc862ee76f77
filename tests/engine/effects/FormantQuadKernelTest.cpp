// The four-lane formant loop (where the processor has it) against the filter written out one
// channel and one vowel at a time in double precision: the same samples bit for bit, and the same
// stop, output and cleared memories when the guard trips.

#include "engine/effects/FormantQuadKernel.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int kSections = FormantVowelSections::kNumSections;

// Runs one sample through the vowel's sections in series: the gain scales the input, then each
// section adds a1 and a2 times its own last two outputs. The sum must keep this grouping, since
// another order of additions may round differently and the results are compared exactly.
double runScalarVowel (const FormantVowelSections::Vowel& vowel, double (&memory)[kSections][2], double x)
{
    double y = vowel.gain * x;
    for (int s = 0; s < kSections; ++s)
    {
        const double w = y + vowel.sections[(size_t) s].a1 * memory[s][0] + vowel.sections[(size_t) s].a2 * memory[s][1];
        // The older memory has to take the previous output before the newer one is overwritten;
        // swapped, both would hold w.
        memory[s][1] = memory[s][0];
        memory[s][0] = w;
        y = w;
    }
    return y;
}

struct Outcome
{
    std::vector<float> left, right;
    double memories[4][kSections][2] {};
    int ran = 0;
    bool tripped = false;
};

// Takes left and right by value, so the caller's input stays intact while these copies are
// overwritten in place. Samples after a trip keep their input values.
Outcome reference (const FormantVowelSections& sections, int one, int two, const FormantOutputMix& mix, std::vector<float> left,
                   std::vector<float> right)
{
    Outcome o;
    for (size_t i = 0; i < left.size() && ! o.tripped; ++i)
    {
        const double x[2] = { left[i], right[i] };
        float y[4];
        // Filters 0 and 1 are left and right through vowel one, 2 and 3 the same through vowel
        // two: f = 2 reads vowel two and x[0]. The kernel's memories are compared in this order.
        for (int f = 0; f < 4; ++f)
            y[f] = (float) runScalarVowel (sections.vowel (f < 2 ? one : two), o.memories[f], x[f % 2]);
        o.tripped = mix.apply (left[i], right[i], y[0], y[1], y[2], y[3], left[i], right[i]);
        // The tripping sample counts as run: a trip at i = 10 gives ran = 11.
        o.ran = (int) i + 1;
    }
    if (o.tripped)
        for (auto& filter : o.memories)
            for (auto& section : filter)
                section[0] = section[1] = 0.0;
    o.left = left;
    o.right = right;
    return o;
}
} // namespace

TEST (FormantQuadKernel, SameSamplesAsOneFilterAtATime)
{
    if (! FormantQuadKernel::available())
        GTEST_SKIP() << "no four-lane path on this processor";
    FormantVowelSections sections;
    sections.design (48000.0);
    FormantOutputMix mix;
    mix.mix = 0.3f;
    mix.scaleOne = 0.7f;
    mix.wet = 0.8f;
    mix.gain = 1.5f;

    struct Case
    {
        int one, two;
        float amplitude; // 3 at the first "A" formant drives the filter past the guard
        bool trips;
    };
    for (const Case c : { Case { 0, 3, 0.05f, false }, Case { 2, 4, 0.05f, false }, Case { 0, 0, 3.0f, true } })
    {
        std::vector<float> left (3000), right (3000);
        uint32_t seed = 21;
        for (size_t i = 0; i < left.size(); ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            left[i] = c.amplitude * (float) std::sin (2.0 * 3.14159265 * 793.0 * (double) i / 48000.0);
            right[i] = 0.05f * ((float) (seed >> 8) / 16777216.0f - 0.5f);
        }
        const Outcome expected = reference (sections, c.one, c.two, mix, left, right);
        // Without this check, a case that no longer reached the guard would still pass, both sides
        // agreeing on an untripped run.
        ASSERT_EQ (expected.tripped, c.trips) << "the case drives the guard as meant";

        Outcome quad;
        quad.left = left;
        quad.right = right;
        quad.ran = FormantQuadKernel::run (sections.vowel (c.one), sections.vowel (c.two), quad.memories, quad.left.data(),
                                           quad.right.data(), (int) left.size(), mix, quad.tripped);
        EXPECT_EQ (quad.ran, expected.ran);
        EXPECT_EQ (quad.tripped, expected.tripped);
        // The whole buffer is compared, not just the first ran samples, so a kernel that writes
        // past its stop is caught.
        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_EQ (quad.left[i], expected.left[i]) << i;
            ASSERT_EQ (quad.right[i], expected.right[i]) << i;
        }
        for (int f = 0; f < 4; ++f)
            for (int s = 0; s < kSections; ++s)
                for (int k = 0; k < 2; ++k)
                    ASSERT_EQ (quad.memories[f][s][k], expected.memories[f][s][k]) << f << " " << s << " " << k;
    }
}
