/*
 * Compares the ways of placing combined matrix values in a destination's range: the single
 * evaluation, the four-lane form, the eight-lane kernel and the whole run. The single evaluation
 * is the reference, and the others must match its bits for each placement case. The cases differ
 * in range, raw value, amount, polarity and skew, while the input values reach beyond -1 .. 1 and
 * include infinities and a NaN.
 */
#include "engine/modulation/ModMatrixPlacement.h"
#include "engine/modulation/ModMatrixWideKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Comparing bits tells -0 from 0 and lets equal NaNs match, which == on floats does not.
uint32_t toBits (float f)
{
    uint32_t bits;
    std::memcpy (&bits, &f, sizeof (bits));
    return bits;
}

// Combined slot values across and beyond -1 .. 1, with the edges and the values that are not numbers.
std::vector<float> combinedValues()
{
    std::vector<float> c;
    // Runs from -1.19 to 1.19; the small second term makes the spacing slightly uneven.
    for (int i = -700; i <= 700; ++i)
        c.push_back ((float) i * 0.0017f + (float) (i % 7) * 1.0e-6f);
    for (float x : { 0.0f, -0.0f, 1.0f, -1.0f, std::nextafter (1.0f, 2.0f), std::nextafter (-1.0f, -2.0f), 3.0e38f, -3.0e38f,
                     std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
                     -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
        c.push_back (x);
    return c;
}

struct PlacementCase
{
    const char* name;
    float start, end, skew, raw, d;
    int e;
    bool legacySkew;
};

const PlacementCase placementCases[] = {
    { "pitch, bipolar", -100.0f, 100.0f, 1.0f, 0.0f, 10.0f, 1, false },
    { "gain, bipolar, negative amount", 0.0f, 200.0f, 1.0f, 137.5f, -65.0f, 1, false },
    { "cutoff, unipolar", 20.0f, 20000.0f, 1.0f, 3000.0f, 30.0f, 0, false },
    { "unipolar, negative amount at the bottom", 0.0f, 1.0f, 1.0f, 0.0f, -40.0f, 0, false },
    { "skewed range, legacy skew", 20.0f, 20000.0f, 0.3f, 900.0f, 55.0f, 1, true },
    { "no routing (the combined value alone)", -24.0f, 24.0f, 1.0f, 3.0f, 0.0f, -1, false },
};

ModMatrixPlacement placementOf (const PlacementCase& c)
{
    ModDestinationRange range;
    range.start = c.start;
    range.end = c.end;
    range.skew = c.skew;
    return ModMatrixPlacement (range, c.raw, c.d, c.e, c.legacySkew);
}
} // namespace

// A run places each value bit for bit as the single evaluation does, in the four-lane form, the
// eight-lane kernel and the whole run, which starts at every lane position and may overwrite its input.
TEST (ModMatrixPlacement, EveryFormPlacesEachValueAsTheSingleEvaluationDoes)
{
    const auto c = combinedValues();
    const int n = (int) c.size();
    std::vector<float> out (c.size());
    for (const auto& pc : placementCases)
    {
        const ModMatrixPlacement place = placementOf (pc);
        if (! place.valid)
            continue; // the matrix returns the raw value without placing anything
        // Only full groups of lanes are written, so the check below stops at the same place.
        for (int s = 0; s + QUOXSimd::kLanes <= n; s += QUOXSimd::kLanes)
            place.placeFour (QUOXSimd::loadUnaligned (c.data() + s)).storeUnaligned (out.data() + s);
        for (int s = 0; s < n - n % QUOXSimd::kLanes; ++s)
            ASSERT_EQ (toBits (out[(size_t) s]), toBits (place (c[(size_t) s]))) << pc.name << ", four lanes, c " << c[(size_t) s];

        if (ModMatrixWideKernels::available())
        {
            // The kernel returns how many values it placed. With 1401 + 12 = 1413 inputs that is
            // 1408, and the last 5 are left to the caller.
            ASSERT_EQ (ModMatrixWideKernels::placeEight (place, c.data(), out.data(), n), n - n % 8) << pc.name;
            for (int s = 0; s < n - n % 8; ++s)
                ASSERT_EQ (toBits (out[(size_t) s]), toBits (place (c[(size_t) s]))) << pc.name << ", eight lanes, c " << c[(size_t) s];
        }

        // Each offset moves the values to other lanes and changes the length of the tail. At
        // offset 5 the run is 1408 long, a whole number of eights, so even the NaN at the end
        // falls into a full group.
        for (int offset = 0; offset < 8; ++offset)
        {
            place.apply (c.data() + offset, out.data(), n - offset);
            for (int s = 0; s + offset < n; ++s)
                ASSERT_EQ (toBits (out[(size_t) s]), toBits (place (c[(size_t) (s + offset)])))
                    << pc.name << ", run from " << offset << ", c " << c[(size_t) (s + offset)];
        }
        // The expected values come from c, because the run overwrites its own input.
        std::vector<float> inPlace = c;
        place.apply (inPlace.data(), inPlace.data(), n);
        for (int s = 0; s < n; ++s)
            ASSERT_EQ (toBits (inPlace[(size_t) s]), toBits (place (c[(size_t) s]))) << pc.name << ", in place, c " << c[(size_t) s];
    }
}

// A combined value that is not a number places nothing: every form keeps the raw value there.
TEST (ModMatrixPlacement, AValueThatIsNotANumberKeepsTheRawValue)
{
    // This case has the raw value 137.5, which the check at the end expects for each NaN.
    const ModMatrixPlacement place = placementOf (placementCases[1]);
    ASSERT_TRUE (place.valid);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 13 values split into an eight, a four and a single one. The NaNs at 0, 3, 6, 9 and 12 put at
    // least one into each part, beside ordinary values in the first two.
    float c[13], out[13] {};
    for (int s = 0; s < 13; ++s)
        c[s] = s % 3 == 0 ? nan : 0.25f;
    place.apply (c, out, 13);
    for (int s = 0; s < 13; ++s)
        EXPECT_EQ (out[s], s % 3 == 0 ? 137.5f : place (0.25f)) << s;
}
