#include "engine/modulation/ModMatrixSlotShape.h"
#include "engine/modulation/ModMatrixWideKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
float fromBits (uint32_t bits)
{
    float f;
    std::memcpy (&f, &bits, sizeof (f));
    return f;
}

uint32_t toBits (float f)
{
    uint32_t bits;
    std::memcpy (&bits, &f, sizeof (bits));
    return bits;
}

// Source values for the run: every `stride`-th float from 0 to 1.5 with both signs (all the
// exponents a source value meets), and the values at the edges.
std::vector<float> sourceValues (uint32_t stride)
{
    std::vector<float> h;
    const uint32_t top = toBits (1.5f);
    for (uint32_t b = 0; b <= top; b += stride)
    {
        h.push_back (fromBits (b));
        h.push_back (-fromBits (b));
    }
    for (float x : { 0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -0.5f, std::nextafter (1.0f, 0.0f), std::nextafter (-1.0f, 0.0f),
                     std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
                     -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
        h.push_back (x);
    return h;
}

struct ShapeCase
{
    float curve;
    int polarity;
};

const ShapeCase shapeCases[] = {
    { 0.0f, 1 }, { 0.0f, 0 }, { 0.00001f, 1 }, { -0.00001f, 0 }, { 0.0002f, 1 },
    { 40.0f, 1 }, { -70.0f, 0 }, { 99.9999f, 1 }, { -100.0f, 1 },
};
} // namespace

// The shaping of a whole run gives each value's float bit for bit as the single evaluation does,
// for the straight-looking curve 0 (whose five steps still move values by up to half a float
// step), curves a hair off it, real curves and both polarities.
TEST (ModMatrixSlotShape, ARunShapesEveryValueAsTheSingleEvaluationDoes)
{
    const auto h = sourceValues (997);
    std::vector<float> w (h.size());
    for (const auto& c : shapeCases)
    {
        const ModMatrixSlotShape shape (c.curve, c.polarity);
        // Offsets 0 to 3 put the values in every lane position of the vector code.
        for (size_t offset = 0; offset < 4; ++offset)
        {
            shape.apply (h.data() + offset, w.data(), (int) (h.size() - offset));
            for (size_t i = 0; i + offset < h.size(); ++i)
            {
                const float expected = shape (h[i + offset]);
                ASSERT_EQ (toBits (w[i]), toBits (expected)) << "curve " << c.curve << ", polarity " << c.polarity << ", h "
                                                             << h[i + offset];
            }
        }
        // In place, as the matrix shapes a further slot's values.
        std::vector<float> inPlace = h;
        shape.apply (inPlace.data(), inPlace.data(), (int) inPlace.size());
        for (size_t i = 0; i < h.size(); ++i)
            ASSERT_EQ (toBits (inPlace[i]), toBits (shape (h[i]))) << "in place: curve " << c.curve << ", polarity " << c.polarity
                                                                  << ", h " << h[i];
    }
}

// Curve 0 is not the identity: some values come out one float step away from where a straight
// line puts them, and the run must keep that.
TEST (ModMatrixSlotShape, CurveZeroMovesSomeValuesByAFloatStep)
{
    const ModMatrixSlotShape shape (0.0f, 1);
    ASSERT_TRUE (shape.curved);
    const auto h = sourceValues (9973);
    std::vector<float> w (h.size());
    shape.apply (h.data(), w.data(), (int) h.size());
    int moved = 0;
    for (size_t i = 0; i < h.size(); ++i)
        if (std::isfinite (h[i]) && std::abs (h[i]) < 1.0f && w[i] != (float) (2.0 * ((double) h[i] * 0.5 + 0.5) - 1.0))
            ++moved;
    EXPECT_GT (moved, 0);
}

// The four-lane forms on their own: where the processor has eight lanes, a run gives them only
// its last few values.
TEST (ModMatrixSlotShape, TheFourLaneFormsShapeEveryValueAsTheSingleEvaluationDoes)
{
    const auto h = sourceValues (997);
    std::vector<float> w (h.size());
    for (const auto& c : shapeCases)
    {
        const ModMatrixSlotShape shape (c.curve, c.polarity);
        if (shape.form() == ModMatrixSlotShape::Form::constant)
            continue;
        if (shape.form() == ModMatrixSlotShape::Form::nearlyStraight)
            shape.applyNearlyStraight (h.data(), w.data(), (int) h.size());
        else
            shape.applyFiveSteps (h.data(), w.data(), (int) h.size());
        for (size_t i = 0; i < h.size(); ++i)
            ASSERT_EQ (toBits (w[i]), toBits (shape (h[i]))) << "curve " << c.curve << ", polarity " << c.polarity << ", h " << h[i];
    }
}

// The eight-lane kernels take every whole eight of a run (none where the processor lacks them or
// the curve pins every value) and give each value's bits as the single evaluation does.
TEST (ModMatrixSlotShape, TheEightLaneKernelShapesEveryValueAsTheSingleEvaluationDoes)
{
    if (! ModMatrixWideKernels::available())
        GTEST_SKIP() << "no eight-lane kernels on this processor";
    const auto h = sourceValues (997);
    const int n = (int) h.size();
    std::vector<float> w (h.size());
    for (const auto& c : shapeCases)
    {
        const ModMatrixSlotShape shape (c.curve, c.polarity);
        const bool pinned = shape.form() == ModMatrixSlotShape::Form::constant;
        std::vector<float> inPlace = h;
        ASSERT_EQ (ModMatrixWideKernels::shapeEight (shape, h.data(), w.data(), n), pinned ? 0 : n - n % 8) << "curve " << c.curve;
        ASSERT_EQ (ModMatrixWideKernels::shapeEight (shape, inPlace.data(), inPlace.data(), n), pinned ? 0 : n - n % 8);
        for (int i = 0; ! pinned && i < n - n % 8; ++i)
        {
            ASSERT_EQ (toBits (w[(size_t) i]), toBits (shape (h[(size_t) i]))) << "curve " << c.curve << ", polarity " << c.polarity
                                                                               << ", h " << h[(size_t) i];
            ASSERT_EQ (toBits (inPlace[(size_t) i]), toBits (w[(size_t) i])) << "in place: curve " << c.curve << ", h " << h[(size_t) i];
        }
    }
}
