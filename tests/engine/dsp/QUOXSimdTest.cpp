#include "engine/dsp/QUOXSimd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
const QUOXSimd a (1.5f, -2.0f, 0.25f, 100.0f);
const QUOXSimd b (-0.5f, 4.0f, 0.25f, -3.0f);
const float la[4] = { 1.5f, -2.0f, 0.25f, 100.0f };
const float lb[4] = { -0.5f, 4.0f, 0.25f, -3.0f };

struct BinaryCase
{
    const char* name;
    std::function<QUOXSimd (QUOXSimd, QUOXSimd)> vector;
    std::function<float (float, float)> scalar;
};

// Every lane-wise operation against the same operation on plain floats.
TEST (QUOXSimd, LaneWiseOperationsMatchScalarArithmetic)
{
    const BinaryCase cases[] = {
        { "+", [] (QUOXSimd x, QUOXSimd y) { return x + y; }, [] (float x, float y) { return x + y; } },
        { "-", [] (QUOXSimd x, QUOXSimd y) { return x - y; }, [] (float x, float y) { return x - y; } },
        { "*", [] (QUOXSimd x, QUOXSimd y) { return x * y; }, [] (float x, float y) { return x * y; } },
        { "/", [] (QUOXSimd x, QUOXSimd y) { return x / y; }, [] (float x, float y) { return x / y; } },
        { "min", [] (QUOXSimd x, QUOXSimd y) { return QUOXSimd::min (x, y); }, [] (float x, float y) { return std::min (x, y); } },
        { "max", [] (QUOXSimd x, QUOXSimd y) { return QUOXSimd::max (x, y); }, [] (float x, float y) { return std::max (x, y); } },
        { "select<", [] (QUOXSimd x, QUOXSimd y) { return QUOXSimd::select (QUOXSimd::lessThan (x, y), x, y); },
          [] (float x, float y) { return x < y ? x : y; } },
        { "select<=", [] (QUOXSimd x, QUOXSimd y) { return QUOXSimd::select (QUOXSimd::lessOrEqual (x, y), x * QUOXSimd (2.0f), y); },
          [] (float x, float y) { return x <= y ? x * 2.0f : y; } },
        { "select>", [] (QUOXSimd x, QUOXSimd y) { return QUOXSimd::select (QUOXSimd::greaterThan (x, y), x, QUOXSimd (7.0f)); },
          [] (float x, float y) { return x > y ? x : 7.0f; } },
        { "select>=", [] (QUOXSimd x, QUOXSimd y) { return QUOXSimd::select (QUOXSimd::greaterOrEqual (x, y), y, x); },
          [] (float x, float y) { return x >= y ? y : x; } },
        { "select==", [] (QUOXSimd x, QUOXSimd y) { return QUOXSimd::select (QUOXSimd::equal (x, y), QUOXSimd (1.0f), QUOXSimd()); },
          [] (float x, float y) { return x == y ? 1.0f : 0.0f; } },
        { "neg/abs", [] (QUOXSimd x, QUOXSimd y) { return -x + QUOXSimd::abs (y); }, [] (float x, float y) { return -x + std::abs (y); } },
    };
    for (const auto& c : cases)
    {
        const QUOXSimd r = c.vector (a, b);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (r.lane (i), c.scalar (la[i], lb[i])) << c.name << " lane " << i;
    }
}

TEST (QUOXSimd, CompoundAssignmentsMatchTheOperators)
{
    QUOXSimd r = a;
    r += b;
    r *= a;
    r -= b;
    r /= QUOXSimd (2.0f);
    const QUOXSimd expected = ((a + b) * a - b) / QUOXSimd (2.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (r.lane (i), expected.lane (i));
}

TEST (QUOXSimd, LoadsStoresAndConstants)
{
    alignas (16) float aligned[4] = { 1.0f, 2.0f, 3.0f, 4.0f };
    float buffer[6] = { 9.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f };
    const QUOXSimd x = QUOXSimd::load (aligned);
    const QUOXSimd y = QUOXSimd::loadUnaligned (buffer + 1);
    alignas (16) float out[4];
    (x + y).store (out);
    EXPECT_EQ (out[0], 6.0f);
    EXPECT_EQ (out[3], 12.0f);
    y.storeUnaligned (buffer);
    EXPECT_EQ (buffer[0], 5.0f);
    EXPECT_EQ (buffer[3], 8.0f);
    const QUOXSimd half (vecHalf);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (half.lane (i), 0.5f);
    EXPECT_EQ (QUOXSimd().sum(), 0.0f);
}

TEST (QUOXSimd, ReciprocalsAreWithinTheirStatedPrecision)
{
    for (float v : { 0.001f, 0.3f, 1.0f, 3.7f, -42.0f, 12345.0f })
    {
        const QUOXSimd x (v);
        // The processor guarantees the estimate to 1.5 x 2^-12 relative error.
        EXPECT_NEAR (x.reciprocalApprox().lane (0) * v, 1.0f, 1.5f / 4096.0f) << v;
        EXPECT_NEAR (x.reciprocal().lane (2) * v, 1.0f, 1e-6f) << v;
    }
}

TEST (QUOXSimd, HorizontalSumPairSwapAndReverse)
{
    EXPECT_EQ (a.sum(), 1.5f - 2.0f + 0.25f + 100.0f);
    const QUOXSimd s = a.swapPairs();
    EXPECT_EQ (s.lane (0), la[1]);
    EXPECT_EQ (s.lane (1), la[0]);
    EXPECT_EQ (s.lane (2), la[3]);
    EXPECT_EQ (s.lane (3), la[2]);
    const QUOXSimd r = a.reversed();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (r.lane (i), la[3 - i]);
}

// The four-vector sum gives each vector's own sum(), bit for bit, in its lane (values chosen so
// that a different order of additions would round differently).
TEST (QUOXSimd, SumsOfFourVectorsMatchTheirSingleSums)
{
    const QUOXSimd c (1.0e8f, 1.0f, -1.0e8f, 0.5f);
    const QUOXSimd d (0.1f, 0.2f, 0.3f, 0.4f);
    const QUOXSimd sums = QUOXSimd::sumsOf (a, b, c, d);
    EXPECT_EQ (sums.lane (0), a.sum());
    EXPECT_EQ (sums.lane (1), b.sum());
    EXPECT_EQ (sums.lane (2), c.sum());
    EXPECT_EQ (sums.lane (3), d.sum());
}

TEST (QUOXSimd, FiniteTestCatchesNaNAndInfinityInAnyLane)
{
    EXPECT_TRUE (a.allFinite());
    for (int lane = 0; lane < 4; ++lane)
    {
        for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity() })
        {
            float values[4] = { 1.0f, 2.0f, 3.0f, 4.0f };
            values[lane] = bad;
            EXPECT_FALSE (QUOXSimd::loadUnaligned (values).allFinite()) << lane;
        }
    }
    EXPECT_TRUE (QUOXSimd::lessThan (a, b).anyLane());
    EXPECT_FALSE (QUOXSimd::lessThan (a, a).anyLane());
}
} // namespace
