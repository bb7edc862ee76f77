/*
 * Checks the waveshapers, the shared tables and the filter routines that process four voices at
 * once as the lanes of one vector. The central test builds each voice twice, as a lane of one
 * group and as a one-lane reference, from the same coefficients, ramps and inputs, then compares
 * the outputs sample by sample. Coefficients come from a FilterCoefficientMaker, whose tables have
 * to be prepared before it makes any. Comb lines, write indices and lane masks must be set before
 * a routine runs, because the routine works on the group's own state.
 */
#include "engine/filters/FilterChainRoutines.h"
#include "engine/filters/FilterCoefficientMaker.h"
#include "engine/filters/FilterGlobalTables.h"
#include "engine/filters/FilterKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace quox::filterkernels;

TEST (FilterWaveshapers, PadeTanhMeetsItsFixedPoints)
{
    // 3 x 36 / 108 = 1; 4 is clamped to 1. The approximate reciprocal is good to 1.5 x 2^-12.
    EXPECT_NEAR (PadeTanh::run (QUOXSimd (3.0f), QUOXSimd (1.0f)).lane (0), 1.0f, 4e-4f);
    // At 4 the bare ratio would be 4 x 43 / 171, about 1.006, so the clamp is what brings it to 1.
    // The comparison can be exact because a clamped result no longer carries the reciprocal's
    // error.
    EXPECT_EQ (PadeTanh::run (QUOXSimd (4.0f), QUOXSimd (1.0f)).lane (0), 1.0f);
    EXPECT_EQ (PadeTanh::run (QUOXSimd (-40.0f), QUOXSimd (1.0f)).lane (0), -1.0f);
    EXPECT_NEAR (PadeTanh::run (QUOXSimd (0.1f), QUOXSimd (1.0f)).lane (0), std::tanh (0.1f), 1e-3f);
}

TEST (FilterWaveshapers, SineFoldFoldsPeriodically)
{
    // One call covers four inputs, following sin (pi/2 x): 1 gives the crest, 3 the trough and 0.5
    // gives sin (pi/4). Neighbouring floats near 1e9 lie 64 apart, far more than the period of 4,
    // so only finiteness is checked there.
    const QUOXSimd y = SineFold::run (QUOXSimd (1.0f, 3.0f, 0.5f, 1.0e9f), QUOXSimd (1.0f));
    EXPECT_NEAR (y.lane (0), 1.0f, 1e-6f);
    EXPECT_NEAR (y.lane (1), -1.0f, 1e-6f);
    EXPECT_NEAR (y.lane (2), std::sin (3.14159265f / 4.0f), 1e-4f);
    EXPECT_TRUE (std::isfinite (y.lane (3)));
    // A NaN must not pass through the shaper: every lane has to come out finite.
    const QUOXSimd n = SineFold::run (QUOXSimd (NAN), QUOXSimd (1.0f));
    EXPECT_TRUE (n.allFinite());
}

TEST (FilterGlobalTablesTest, ValuesMatchTheirFormulas)
{
    const auto& t = filterGlobalTables();
    // Index 512 is the zero input. The sine table reaches its extremes 256 entries to either side,
    // +1 at 768 and -1 at 256.
    EXPECT_NEAR (t.waveshaperAsymmetric[512], 0.0f, 1e-7f);
    EXPECT_NEAR (t.waveshaperSine[768], 1.0f, 1e-7f);
    EXPECT_NEAR (t.waveshaperSine[256], -1.0f, 1e-7f);
    // Row 0's centre tap (t = 1) is 0.455 x window(1), the window's peak region.
    float rowSum = 0.0f;
    for (float v : t.sincInterpolation[128])
        rowSum += v;
    EXPECT_NEAR (rowSum, 1.0f, 0.02f) << "a fractional-delay row passes DC at about unity";
    // Addresses are compared, not values, so a second table with equal contents would fail.
    EXPECT_EQ (&filterGlobalTables(), &t) << "built once, one instance";
}

namespace
{
// Coefficients of a lane type's units for one voice, as the bank would make them.
void makeUnitCoefficients (int type, float cutoffHz, float resonance, double rate, float (&out)[3][8], float (&delta)[3][8])
{
    // Row 0 of out and delta takes the type's first unit; rows 1 and 2 both take its second.
    const FilterTypeSetup& t = decodeFilterType (type);
    for (int unit = 0; unit < 3; ++unit)
    {
        // A new maker for each unit makes its first call exact; a reused one would glide from the
        // previous unit's coefficients.
        FilterCoefficientMaker m;
        m.prepareTables (t.oversamplingFactor, rate, 440.0f);
        const int unitType = unit == 0 ? t.unit1Type : t.unit2Type;
        const int subtype = unit == 0 ? t.unit1Subtype : t.unit2Subtype;
        const bool quad = unitType >= 7;
        // Unit types from 7 up take the cutoff in semitones from 440 Hz, and 17.31234 is 12 / ln
        // 2. So 880 Hz gives 12 and 900 Hz about 12.39, while 150 Hz gives about -18.6.
        const float cutoff = quad ? std::log (cutoffHz / 440.0f) * 17.31234f : cutoffHz;
        // Resonance 0 becomes a Q of 0.7071 for types 1 and 2. At 0.95 type 2 gets 0.7071 + 8.55 =
        // 9.2571, while the other types take the 0 to 1 value as it is.
        const float reso = unitType == 1 ? 0.7071f + resonance : (unitType == 2 ? 0.7071f + 9.0f * resonance : resonance);
        // Unit type 0 is replaced by the type 1 low pass, subtype 18, so its row is still filled
        // with ordinary coefficients.
        m.makeCoefficients (unitType == 0 ? 1 : unitType, unitType == 0 ? 18 : subtype, cutoff, reso, 1.5f);
        // A second call sets a glide, so the deltas are exercised too.
        m.makeCoefficients (unitType == 0 ? 1 : unitType, unitType == 0 ? 18 : subtype, cutoff * 1.1f, reso, 1.5f);
        for (int k = 0; k < 8; ++k)
        {
            out[unit][k] = m.current[k];
            delta[unit][k] = m.delta[k];
        }
    }
}

struct LaneCase
{
    bool shaper;
    // Gives lane 0 deltas too small to change its coefficients and a flat drive, while lanes 1 to
    // 3 keep gliding.
    bool settledLane0;
};
} // namespace

// Holds no state of its own; the parameter is the lane type number.
class LaneVersusScalar : public ::testing::TestWithParam<int>
{
};

// Every lane type, with and without its waveshaper: four voices with different cutoffs,
// resonances, drives and inputs in one group give, lane by lane, what the one-lane reference of
// the same routine gives for each voice alone. The reference uses the processor's approximate
// reciprocal too (its distance from a true division is tested with the waveshapers), so the two
// agree to float rounding: 1e-6 relative to the signal (at least unit size). In the settled
// case lane 0's glides are too small to move its coefficients, so its reference leaves the
// per-sample additions out while the group (whose other lanes glide) makes them: the two must
// still agree.
TEST_P (LaneVersusScalar, EveryLaneMatchesItsOneVoiceReference)
{
    const int type = GetParam();
    for (const LaneCase c : { LaneCase { false, false }, LaneCase { true, false }, LaneCase { false, true }, LaneCase { true, true } })
    {
        const bool shaper = c.shaper;
        auto simdRoutine = selectFilterChainRoutine (type, shaper);
        auto scalarRoutine = selectScalarFilterChainRoutine (type, shaper);
        ASSERT_NE (simdRoutine, nullptr);
        ASSERT_NE (scalarRoutine, nullptr);

        // Group, references and comb lines are built anew for each case, so no filter state
        // carries over from the one before.
        auto group = std::make_unique<FilterVoiceGroup>();
        std::vector<std::unique_ptr<FilterVoiceGroupT<QUOXScalarLane>>> single;
        std::vector<std::vector<float>> lines (24, std::vector<float> (kCombLineStorage, 0.0f));
        const float cutoffs[4] = { 150.0f, 900.0f, 3000.0f, 9000.0f };
        const float resonances[4] = { 0.0f, 0.3f, 0.7f, 0.95f };
        const float drives[4] = { 1.0f, 2.0f, 4.0f, 0.5f };
        const int count = 128;

        for (int lane = 0; lane < 4; ++lane)
        {
            single.push_back (std::make_unique<FilterVoiceGroupT<QUOXScalarLane>>());
            auto& s = *single.back();
            float coef[3][8], delta[3][8];
            makeUnitCoefficients (type, cutoffs[lane], resonances[lane], 48000.0, coef, delta);
            // Half a unit in the last place is at least about 3e-8 of a float's value, so adding
            // 1e-9 of it rounds back to the same coefficient at every step. A zero coefficient
            // gets a zero delta.
            if (c.settledLane0 && lane == 0)
                for (int u = 0; u < 3; ++u)
                    for (int k = 0; k < 8; ++k)
                        delta[u][k] = 1.0e-9f * coef[u][k]; // below half a unit in the last place
            // Rewrites one lane and keeps the other three, which hold what earlier passes of the
            // lane loop stored.
            auto setLane = [lane] (QUOXSimd& v, float value) {
                alignas (16) float l[4];
                v.store (l);
                l[lane] = value;
                v = QUOXSimd::load (l);
            };
            // u / 2 gives each pair of units one coefficient row: units 0 and 1 take row 0, 2 and
            // 3 row 1, 4 and 5 row 2.
            for (int u = 0; u < 6; ++u)
            {
                for (int k = 0; k < 8; ++k)
                {
                    setLane (group->unit[u].coef[k], coef[u / 2][k]);
                    setLane (group->unit[u].delta[k], delta[u / 2][k]);
                    s.unit[u].coef[k] = QUOXScalarLane (coef[u / 2][k]);
                    s.unit[u].delta[k] = QUOXScalarLane (delta[u / 2][k]);
                }
                group->unit[u].laneActive[lane] = -1;
                s.unit[u].laneActive[0] = -1;
                group->unit[u].combLine[lane] = lines[(size_t) (u * 4 + lane)].data();
                s.unit[u].combLine[0] = lines[(size_t) (u * 4 + lane)].data() + 0; // replaced below
                // Lane 0 starts one place ahead of the others, so a routine that used one lane's
                // write index for all four would show up.
                group->unit[u].combWriteIndex[lane] = lane == 0 ? 1 : 0;
                s.unit[u].combWriteIndex[0] = lane == 0 ? 1 : 0;
            }
            // The tap of the saturating ladder is group-wide (first element).
            const int tap = decodeFilterType (type).unit1Subtype >= 11 && decodeFilterType (type).unit1Type == 9
                                ? decodeFilterType (type).unit1Subtype - 10 : 0;
            // Must follow the index setup above, since it overwrites element 0 for unit type 9.
            // Subtype 12, for example, gives tap 2, and one below 11 gives 0. Each reference gets
            // the same tap in its own element 0, whichever lane it stands for.
            for (int u = 0; u < 2; ++u)
                if (decodeFilterType (type).unit1Type == 9)
                {
                    group->unit[u].combWriteIndex[0] = tap;
                    s.unit[u].combWriteIndex[0] = tap;
                }
            // Ramp 0 has a different slope in each lane: flat in lane 0, rising by 0.003 a step in
            // lane 3. Ramp 1 falls from 0.2 by 0.001 a step and is still positive after 128 steps.
            setLane (group->rampValue[0], 1.0f);
            setLane (group->rampDelta[0], 0.001f * (float) lane);
            setLane (group->rampValue[1], 0.2f);
            setLane (group->rampDelta[1], -0.001f);
            setLane (group->rampValue[4], drives[lane]);
            const float driveDelta = c.settledLane0 && lane == 0 ? 0.0f : 0.002f;
            setLane (group->rampDelta[4], driveDelta);
            setLane (group->lastOutputL, 0.0f);
            setLane (group->lastOutputR, 0.0f);
            s.rampValue[0] = QUOXScalarLane (1.0f);
            s.rampDelta[0] = QUOXScalarLane (0.001f * (float) lane);
            s.rampValue[1] = QUOXScalarLane (0.2f);
            s.rampDelta[1] = QUOXScalarLane (-0.001f);
            s.rampValue[4] = QUOXScalarLane (drives[lane]);
            s.rampDelta[4] = QUOXScalarLane (driveDelta);
            for (int i = 0; i < count; ++i)
            {
                // An impulse at sample 0 plus a sine whose frequency grows with the lane; the
                // right channel is a cosine shifted by lane. Mixed-up lanes or channels therefore
                // change the result.
                const float xl = (i == 0 ? 1.0f : 0.0f) + 0.5f * std::sin (0.05f * (float) (i * (lane + 1)));
                const float xr = 0.3f * std::cos (0.11f * (float) (i + lane));
                // The vectors are written as consecutive floats, four per sample: sample 5 of lane
                // 2 is element 22.
                float* inL = reinterpret_cast<float*> (group->inputL);
                float* inR = reinterpret_cast<float*> (group->inputR);
                inL[i * 4 + lane] = xl;
                inR[i * 4 + lane] = xr;
                s.inputL[i] = QUOXScalarLane (xl);
                s.inputR[i] = QUOXScalarLane (xr);
            }
        }
        // The scalar runs need their own comb lines: copy the (still silent) lines.
        std::vector<std::vector<float>> scalarLines (lines);
        // Done before either routine runs. With shared lines, the scalar runs would read what the
        // group had already written.
        for (int lane = 0; lane < 4; ++lane)
            for (int u = 0; u < 6; ++u)
                single[(size_t) lane]->unit[u].combLine[0] = scalarLines[(size_t) (u * 4 + lane)].data();

        std::vector<float> sumL (count, 0.0f), sumR (count, 0.0f);
        std::vector<QUOXSimd> laneL (count), laneR (count);
        simdRoutine (*group, sumL.data(), sumR.data(), laneL.data(), laneR.data(), count);

        std::vector<float> refSum (count, 0.0f);
        for (int lane = 0; lane < 4; ++lane)
        {
            std::vector<float> sL (count, 0.0f), sR (count, 0.0f);
            std::vector<QUOXScalarLane> oL (count), oR (count);
            scalarRoutine (*single[(size_t) lane], sL.data(), sR.data(), oL.data(), oR.data(), count);
            const float relative = 1e-6f;
            for (int i = 0; i < count; ++i)
            {
                // An output of 5 may differ by 5e-6, while one of 0.01 is still allowed 1e-6.
                const float tolerance = relative * std::max (1.0f, std::fabs (oL[(size_t) i].lane (0)));
                const float toleranceR = relative * std::max (1.0f, std::fabs (oR[(size_t) i].lane (0)));
                ASSERT_NEAR (laneL[(size_t) i].lane (lane), oL[(size_t) i].lane (0), tolerance)
                    << "type " << type << " shaper " << shaper << " settled " << c.settledLane0 << " lane " << lane << " sample " << i;
                ASSERT_NEAR (laneR[(size_t) i].lane (lane), oR[(size_t) i].lane (0), toleranceR);
                refSum[(size_t) i] += oL[(size_t) i].lane (0);
            }
        }
        for (int i = 0; i < count; ++i)
            ASSERT_NEAR (sumL[(size_t) i], refSum[(size_t) i], 1e-2f) << "sums add the four lanes";
    }
}

// The end of the range is exclusive, so types 0 to 57 run; a type added after 57 needs a higher
// bound.
INSTANTIATE_TEST_SUITE_P (AllLaneTypes, LaneVersusScalar, ::testing::Range (0, 58));

// Only lane 0 is active, yet all four lanes get the same coefficients and input, so silence in
// lanes 1 to 3 can come only from their masks.
TEST (FilterChainRoutine, EmptyLanesGiveExactZeroAndTheirCombLinesStayUntouched)
{
    auto routine = selectFilterChainRoutine (9, false); // DQF COMB
    auto group = std::make_unique<FilterVoiceGroup>();
    // A non-zero fill reveals both a write to an empty lane's line and a clearing of it, and would
    // be heard if an empty lane's line leaked into the output.
    std::vector<std::vector<float>> lines (4, std::vector<float> (kCombLineStorage, 0.25f));
    FilterCoefficientMaker m;
    m.prepareTables (2, 48000.0, 440.0f);
    // Cutoff 0 means 440 Hz, so the comb delay is about 96000 / 440 - 6 = 212.2 samples at the
    // doubled rate.
    m.makeCoefficients (14, 0, 0.0f, 0.9f, 0.0f);
    for (int u = 0; u < 2; ++u)
    {
        for (int k = 0; k < 8; ++k)
            group->unit[u].coef[k] = QUOXSimd (m.current[k]);
        for (int lane = 0; lane < 4; ++lane)
        {
            group->unit[u].combLine[lane] = lines[(size_t) lane].data();
            group->unit[u].laneActive[lane] = lane == 0 ? -1 : 0;
        }
    }
    group->rampValue[0] = QUOXSimd (1.0f);
    for (int i = 0; i < 128; ++i)
    {
        group->inputL[i] = QUOXSimd (1.0f);
        group->inputR[i] = QUOXSimd (1.0f);
    }
    std::vector<float> sumL (128, 0.0f), sumR (128, 0.0f);
    std::vector<QUOXSimd> laneL (128), laneR (128);
    routine (*group, sumL.data(), sumR.data(), laneL.data(), laneR.data(), 128);
    for (int i = 0; i < 128; ++i)
    {
        for (int lane = 1; lane < 4; ++lane)
            ASSERT_EQ (laneL[(size_t) i].lane (lane), 0.0f);
        // The empty lanes add exact zeros, so the sum must equal lane 0 alone.
        ASSERT_FLOAT_EQ (sumL[(size_t) i], laneL[(size_t) i].lane (0));
    }
    for (int lane = 1; lane < 4; ++lane)
        for (float v : lines[(size_t) lane])
            ASSERT_EQ (v, 0.25f);
}
