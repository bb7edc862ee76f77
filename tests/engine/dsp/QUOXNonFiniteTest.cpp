#include "engine/dsp/QUOXNonFinite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

// Every non-finite sample becomes 0, wherever it lies (also past the vector width), and finite
// ones keep their bits, down to denormals and the largest float.
TEST (QUOXNonFinite, ZeroesNaNAndInfinitiesAndKeepsEveryFiniteValue)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float finite[] = { 0.0f, -0.0f, 1.0e-45f, -1.0e-40f, 0.5f, -1.0f, std::numeric_limits<float>::max() };
    struct Case
    {
        int length, at;
        float bad;
    };
    for (const Case c : { Case { 1, 0, nan }, Case { 9, 8, inf }, Case { 64, 17, -inf }, Case { 513, 512, nan }, Case { 16, -1, 0.0f } })
    {
        std::vector<float> x ((size_t) c.length);
        for (int i = 0; i < c.length; ++i)
            x[(size_t) i] = finite[(size_t) i % std::size (finite)];
        const std::vector<float> expected = x;
        if (c.at >= 0)
            x[(size_t) c.at] = c.bad;
        EXPECT_EQ (quoxReplaceNonFinite (x.data(), c.length), c.at >= 0) << c.length;
        for (int i = 0; i < c.length; ++i)
        {
            const float want = i == c.at ? 0.0f : expected[(size_t) i];
            EXPECT_EQ (std::memcmp (&x[(size_t) i], &want, sizeof (float)), 0) << c.length << " at " << i;
        }
    }
}
