#include "engine/dsp/QUOXSimd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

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
        { "select!=", [] (QUOXSimd x, QUOXSimd y) { return QUOXSimd::select (QUOXSimd::notEqual (x, y), QUOXSimd (1.0f), QUOXSimd()); },
          [] (float x, float y) { return x != y ? 1.0f : 0.0f; } },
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

uint32_t bitsOf (float x)
{
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

// Truncation toward zero as the comment promises: (float) (int32_t) x below 2^31 in magnitude
// (exact, whole floats from 2^23 on unchanged, a zero result always +0), -2^31 beyond and for NaN.
TEST (QUOXSimd, TruncationRoundsTowardZeroAndSaysWhereItStops)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float twoTo23 = 8388608.0f, twoTo31 = 2147483648.0f;
    const struct
    {
        float x, expected;
    } cases[] = {
        { 2.75f, 2.0f },
        { -2.75f, -2.0f },
        { -0.5f, 0.0f },
        { 0.99999994f, 0.0f },
        { -1.0f, -1.0f },
        { 8388607.5f, 8388607.0f },
        { -8388607.5f, -8388607.0f },
        { twoTo23, twoTo23 },
        { -twoTo23, -twoTo23 },
        { twoTo23 + 2.0f, twoTo23 + 2.0f },
        { 1.0e9f, 1.0e9f },
        { -twoTo31, -twoTo31 },
        { twoTo31, -twoTo31 },
        { 1.0e20f, -twoTo31 },
        { nan, -twoTo31 },
    };
    for (const auto& c : cases)
    {
        const QUOXSimd r = QUOXSimd (c.x, -c.x, c.x, 0.0f).truncated();
        EXPECT_EQ (bitsOf (r.lane (0)), bitsOf (c.expected)) << c.x;
        EXPECT_EQ (bitsOf (r.lane (2)), bitsOf (c.expected)) << c.x;
        if (std::abs (c.x) < twoTo31)
        {
            EXPECT_EQ (r.lane (1), std::trunc (-c.x)) << c.x;
        }
        EXPECT_EQ (bitsOf (r.lane (3)), bitsOf (0.0f));
    }
}

// The shortened exponential is the full one, bit for bit, on all of 0..88: a fine sweep, and the
// points either side of each place where the split-off power of two steps up (x log2 e + 1/2 whole),
// where a wrong floor would show.
TEST (QUOXSimd, ExpOfNonNegativeIsExpBitForBitUpTo88)
{
    std::vector<float> xs;
    for (int i = 0; i <= 88 * 4096; ++i)
        xs.push_back ((float) i / 4096.0f);
    for (int n = 1; n <= 127; ++n)
    {
        float x = (float) (((double) n - 0.5) * 0.6931471805599453);
        for (int step = 0; step < 3; ++step)
            x = std::nextafter (x, 0.0f);
        for (int step = 0; step < 7 && x <= 88.0f; ++step, x = std::nextafter (x, 100.0f))
            xs.push_back (x);
    }
    xs.push_back (std::numeric_limits<float>::denorm_min());
    while (xs.size() % 4 != 0)
        xs.push_back (88.0f);
    int mismatches = 0;
    for (size_t i = 0; i < xs.size(); i += 4)
    {
        const QUOXSimd x = QUOXSimd::loadUnaligned (xs.data() + i);
        const QUOXSimd fast = QUOXSimd::expOfNonNegative (x), full = QUOXSimd::exp (x);
        for (int lane = 0; lane < 4; ++lane)
            if (bitsOf (fast.lane (lane)) != bitsOf (full.lane (lane)) && ++mismatches <= 5)
                ADD_FAILURE() << "x = " << xs[i + (size_t) lane] << ": " << fast.lane (lane) << " vs " << full.lane (lane);
    }
    EXPECT_EQ (mismatches, 0);
    // And the full one is e^x there, within the precision it states (1 unit in the last place,
    // checked as a relative error of 2^-22 at a few points).
    for (float x : { 0.0f, 1.0f, 10.5f, 88.0f })
        EXPECT_NEAR (QUOXSimd::expOfNonNegative (QUOXSimd (x)).lane (0) / std::exp ((double) x), 1.0, 2.4e-7) << x;
}

TEST (QUOXSimd, LaneMaskHoldsTheSignBitOfEachLane)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (QUOXSimd::lessThan (a, b).laneMask(), 0x2); // only lane 1: -2 < 4
    EXPECT_EQ (QUOXSimd::greaterOrEqual (a, b).laneMask(), 0xD);
    EXPECT_EQ (QUOXSimd (-0.0f, 1.0f, -3.0f, 0.0f).laneMask(), 0x5);
    EXPECT_EQ (QUOXSimd (std::copysign (nan, -1.0f), std::copysign (nan, 1.0f), 1.0f, -1.0f).laneMask(), 0x9);
    EXPECT_TRUE (QUOXSimd::equal (a, a).allLanes());
    EXPECT_FALSE (QUOXSimd::equal (a, QUOXSimd (1.5f, -2.0f, 0.25f, nan)).allLanes());
    EXPECT_FALSE (QUOXSimd().allLanes());
    // A NaN is unequal to everything, itself included.
    EXPECT_EQ (QUOXSimd::notEqual (QUOXSimd (nan, 1.0f, 0.0f, -0.0f), QUOXSimd (nan, 1.0f, 0.0f, 0.0f)).laneMask(), 0x1);
}

// The narrow loads fill the lanes they name and zero the rest; the lane store writes one float.
// Offsets of one float make every access unaligned.
TEST (QUOXSimd, NarrowLoadsAndLaneStoresTouchOnlyTheirFloats)
{
    alignas (16) float buffer[8] = { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f };
    const QUOXSimd one = QUOXSimd::loadLane (buffer + 1);
    const QUOXSimd pair = QUOXSimd::loadPair (buffer + 1);
    const float expectedOne[4] = { 2.0f, 0.0f, 0.0f, 0.0f }, expectedPair[4] = { 2.0f, 3.0f, 0.0f, 0.0f };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (one.lane (i), expectedOne[i]) << i;
        EXPECT_EQ (pair.lane (i), expectedPair[i]) << i;
    }

    float out[3] = { -1.0f, -1.0f, -1.0f };
    a.storeLane<0> (out + 1);
    EXPECT_EQ (out[1], la[0]);
    a.storeLane<3> (out + 1);
    EXPECT_EQ (out[1], la[3]);
    a.storeLane<1> (out + 1);
    EXPECT_EQ (out[1], la[1]);
    EXPECT_EQ (out[0], -1.0f);
    EXPECT_EQ (out[2], -1.0f);
}

TEST (QUOXSimd, StereoPairsInterleaveAndComeApartAgain)
{
    const QUOXSimd lo = QUOXSimd::interleaveLow (a, b), hi = QUOXSimd::interleaveHigh (a, b);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (lo.lane (2 * i), la[i]);
        EXPECT_EQ (lo.lane (2 * i + 1), lb[i]);
        EXPECT_EQ (hi.lane (2 * i), la[2 + i]);
        EXPECT_EQ (hi.lane (2 * i + 1), lb[2 + i]);
    }

    alignas (16) float pairs[8];
    QUOXSimd::interleave (a, b, pairs);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (pairs[2 * i], la[i]);
        EXPECT_EQ (pairs[2 * i + 1], lb[i]);
    }
    QUOXSimd left, right;
    QUOXSimd::deinterleave (pairs, left, right);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (left.lane (i), la[i]);
        EXPECT_EQ (right.lane (i), lb[i]);
    }

    // Two samples of two channels, at unaligned places, and back; nothing beside them is written.
    float l[4] = { 0.0f, 1.0f, 2.0f, 0.0f }, r[4] = { 0.0f, -1.0f, -2.0f, 0.0f };
    const QUOXSimd both = QUOXSimd::loadChannelPairs (l + 1, r + 1);
    const float expected[4] = { 1.0f, -1.0f, 2.0f, -2.0f };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (both.lane (i), expected[i]) << i;
    (both * QUOXSimd (3.0f)).storeChannelPairs (l + 1, r + 1);
    EXPECT_EQ (l[1], 3.0f);
    EXPECT_EQ (l[2], 6.0f);
    EXPECT_EQ (r[1], -3.0f);
    EXPECT_EQ (r[2], -6.0f);
    EXPECT_EQ (l[0] + l[3] + r[0] + r[3], 0.0f);
}

// Conversions between four floats and two pairs of doubles: widening is exact, narrowing rounds
// each lane as (float) x rounds it.
TEST (QUOXSimdPair, ConvertsToAndFromFloatsLaneByLane)
{
    const QUOXSimd x (0.1f, -3.3f, 1.0e-30f, 7.0f);
    const QUOXSimdPair low = QUOXSimdPair::fromLowLanes (x), high = QUOXSimdPair::fromHighLanes (x);
    EXPECT_EQ (low.lane0(), (double) x.lane (0));
    EXPECT_EQ (low.lane1(), (double) x.lane (1));
    EXPECT_EQ (high.lane0(), (double) x.lane (2));
    EXPECT_EQ (high.lane1(), (double) x.lane (3));

    const QUOXSimdPair p (1.0 / 3.0, -2.0 / 3.0), q (1.0e-40, 1.0e300);
    const QUOXSimd narrowed = QUOXSimd::fromPairs (p, q);
    EXPECT_EQ (narrowed.lane (0), (float) (1.0 / 3.0));
    EXPECT_EQ (narrowed.lane (1), (float) (-2.0 / 3.0));
    EXPECT_EQ (narrowed.lane (2), (float) 1.0e-40);
    EXPECT_EQ (narrowed.lane (3), std::numeric_limits<float>::infinity());

    float stored[4] = { 9.0f, 9.0f, 9.0f, 9.0f };
    p.storeFloats (stored + 1);
    EXPECT_EQ (stored[1], p.floatLane0());
    EXPECT_EQ (stored[2], p.floatLane1());
    EXPECT_EQ (stored[0], 9.0f);
    EXPECT_EQ (stored[3], 9.0f);
    const QUOXSimdPair back = QUOXSimdPair::loadFloats (stored + 1);
    const QUOXSimdPair expected = QUOXSimdPair::fromFloats (stored[1], stored[2]);
    EXPECT_EQ (back.lane0(), expected.lane0());
    EXPECT_EQ (back.lane1(), expected.lane1());
}
} // namespace

// The lane moves the spectral transform's packing is built from, and the square root.
TEST (QUOXSimd, LaneMovesAndSquareRootPutEachLaneWhereItsCommentSays)
{
    const QUOXSimd swapped = a.swapHalves();
    const QUOXSimd even = QUOXSimd::evenLanes (a, b), odd = QUOXSimd::oddLanes (a, b);
    const float expectedSwap[4] = { la[2], la[3], la[0], la[1] };
    const float expectedEven[4] = { la[0], la[2], lb[0], lb[2] };
    const float expectedOdd[4] = { la[1], la[3], lb[1], lb[3] };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (swapped.lane (i), expectedSwap[i]) << i;
        EXPECT_EQ (even.lane (i), expectedEven[i]) << i;
        EXPECT_EQ (odd.lane (i), expectedOdd[i]) << i;
    }
    // Even and odd lanes undo the interleaving.
    const QUOXSimd lo = QUOXSimd::interleaveLow (a, b), hi = QUOXSimd::interleaveHigh (a, b);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (QUOXSimd::evenLanes (lo, hi).lane (i), la[i]);
        EXPECT_EQ (QUOXSimd::oddLanes (lo, hi).lane (i), lb[i]);
    }

    const QUOXSimd roots = QUOXSimd (0.0f, 2.0f, 1.0e-30f, -1.0f).sqrt();
    EXPECT_EQ (roots.lane (0), 0.0f);
    EXPECT_EQ (roots.lane (1), std::sqrt (2.0f));
    EXPECT_EQ (roots.lane (2), std::sqrt (1.0e-30f));
    EXPECT_TRUE (std::isnan (roots.lane (3)));
}

TEST (QUOXSimdPair, RangeComparisonsAndAllLanes)
{
    const QUOXSimdPair x (1.0e-8, 2.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE ((QUOXSimdPair::greaterOrEqual (x, QUOXSimdPair (1.0e-8)) & QUOXSimdPair::lessOrEqual (x, QUOXSimdPair (2.0))).allLanes());
    EXPECT_FALSE (QUOXSimdPair::lessOrEqual (QUOXSimdPair (1.0, 2.5), QUOXSimdPair (2.0)).allLanes());
    EXPECT_FALSE (QUOXSimdPair::greaterOrEqual (QUOXSimdPair (nan, 3.0), QUOXSimdPair (0.0)).allLanes()) << "NaN fails every comparison";
    EXPECT_FALSE (QUOXSimdPair::lessOrEqual (QUOXSimdPair (0.0, nan), QUOXSimdPair (1.0)).allLanes());
    EXPECT_TRUE (QUOXSimdPair::lessThan (QUOXSimdPair (-1.0, 0.5), QUOXSimdPair (1.0)).allLanes());
}
