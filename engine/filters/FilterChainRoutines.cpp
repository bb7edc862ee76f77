#include "engine/filters/FilterChainRoutines.h"

#include "engine/filters/FilterKernels.h"

#include <cstddef>
#include <type_traits>

namespace
{
using namespace quox::filterkernels;

template <typename V> inline void addLanes (float& sum, V v) noexcept
{
    if constexpr (V::kLanes == 1)
        sum += v.lane (0);
    else
        sum += v.sum();
}

template <typename V> inline void flushRegisters (FilterUnitLaneStateT<V>& s) noexcept
{
    for (auto& r : s.reg)
    {
        const V magnitude = V::abs (r);
        r = r & (V::greaterOrEqual (magnitude, V (1.0e-8f)) & V::lessThan (magnitude, V (1.0e30f)));
    }
}

// Adds the lanes of count output vectors into the sums, four samples at a time: kept out of the
// per-sample loop, whose speed is set by the filters' feedback latency.
// Four vectors at a time are transposed and added down the columns in the order sum() adds the
// lanes of one vector ((lane 0 + lane 2) + (lane 1 + lane 3)), so every sum is bit for bit the same.
template <typename V> inline void addLaneSums (const V* lanes, float* sum, int count) noexcept
{
    int i = 0;
    if constexpr (std::is_same_v<V, QUOXSimd>)
        for (; i + 4 <= count; i += 4)
        {
            QUOXSimd a = lanes[i], b = lanes[i + 1], c = lanes[i + 2], d = lanes[i + 3];
            QUOXSimd::transpose4 (a, b, c, d);
            (QUOXSimd::loadUnaligned (sum + i) + ((a + c) + (b + d))).storeUnaligned (sum + i);
        }
    for (; i < count; ++i)
        addLanes (sum[i], lanes[i]);
}

template <class U2, class U3> constexpr int unitStatesInUse() noexcept
{
    return ! std::is_same_v<U3, NoUnit> ? 6 : (! std::is_same_v<U2, NoUnit> ? 4 : 2);
}

// The chain over count samples of NG groups at once (1 or 2). With two groups the per-sample
// work of the second is independent of the first, so the two dependency chains (each sample's
// filter state needs the previous one's) overlap in the processor instead of waiting in turn.
// Group k writes its lane outputs at laneL + k x count.
template <typename V, std::size_t NG, class U1, class U2, class U3, class WS, bool Feedback, bool Glide>
void runChainStages (FilterVoiceGroupT<V>* const* groups, float* sumL, float* sumR, V* __restrict laneL,
                     V* __restrict laneR, int count) noexcept
{
    constexpr bool hasShaper = ! std::is_same_v<WS, NoShaper>;
    constexpr bool hasUnit2 = ! std::is_same_v<U2, NoUnit>;
    constexpr bool hasUnit3 = ! std::is_same_v<U3, NoUnit>;

    V active[NG], feedback[NG], feedbackDelta[NG], drive[NG], driveDelta[NG], gain[NG], gainDelta[NG];
    V lastL[NG], lastR[NG];
    FilterUnitLaneStateT<V>* u[NG];
    for (std::size_t k = 0; k < NG; ++k)
    {
        FilterVoiceGroupT<V>& g = *groups[k];
        active[k] = V::loadMask (g.unit[0].laneActive);
        feedback[k] = g.rampValue[1];
        feedbackDelta[k] = g.rampDelta[1];
        drive[k] = g.rampValue[4];
        driveDelta[k] = g.rampDelta[4];
        gain[k] = g.rampValue[0];
        gainDelta[k] = g.rampDelta[0];
        lastL[k] = g.lastOutputL;
        lastR[k] = g.lastOutputR;
        u[k] = g.unit;
    }

    for (int i = 0; i < count; ++i)
        for (std::size_t k = 0; k < NG; ++k)
        {
            V xL = groups[k]->inputL[i];
            V xR = groups[k]->inputR[i];
            if constexpr (Feedback)
            {
                feedback[k] += feedbackDelta[k];
                xL = xL + softClip (feedback[k] * lastL[k]);
                xR = xR + softClip (feedback[k] * lastR[k]);
            }
            if constexpr (hasShaper)
            {
                if constexpr (Glide)
                    drive[k] += driveDelta[k];
                xL = WS::run (xL, drive[k]);
                xR = WS::run (xR, drive[k]);
            }
            xL = U1::template run<Glide> (u[k][0], xL);
            xR = U1::template run<Glide> (u[k][1], xR);
            if constexpr (hasUnit2)
            {
                xL = U2::template run<Glide> (u[k][2], xL);
                xR = U2::template run<Glide> (u[k][3], xR);
            }
            if constexpr (hasUnit3)
            {
                xL = U3::template run<Glide> (u[k][4], xL);
                xR = U3::template run<Glide> (u[k][5], xR);
            }
            if constexpr (Glide)
                gain[k] += gainDelta[k];
            // Empty lanes give exactly 0, and so does a lane whose output stopped being finite.
            lastL[k] = finiteOrZero (gain[k] * xL) & active[k];
            lastR[k] = finiteOrZero (gain[k] * xR) & active[k];
            // The output mix is the identity (its deltas are 0): the lane outputs are the gained results.
            laneL[(int) k * count + i] = lastL[k];
            laneR[(int) k * count + i] = lastR[k];
        }

    for (std::size_t k = 0; k < NG; ++k)
    {
        addLaneSums (laneL + (int) k * count, sumL, count);
        addLaneSums (laneR + (int) k * count, sumR, count);
        FilterVoiceGroupT<V>& g = *groups[k];
        g.rampValue[0] = gain[k];
        g.rampValue[1] = feedback[k];
        if constexpr (hasShaper)
            g.rampValue[4] = drive[k];
        g.lastOutputL = lastL[k];
        g.lastOutputR = lastR[k];
        // Only the units of this type: the others' registers are neither run nor saved back under
        // it (a type with more units loads them afresh from the filters), so flushing them changed
        // nothing anyone reads.
        for (int unit = 0; unit < unitStatesInUse<U2, U3>(); ++unit)
            flushRegisters (g.unit[unit]);
    }
}

template <typename V> bool feedbackIsOff (const FilterVoiceGroupT<V>& g) noexcept
{
    bool off = true;
    for (int lane = 0; lane < V::kLanes; ++lane)
        off = off && g.rampValue[1].lane (lane) == 0.0f && g.rampDelta[1].lane (lane) == 0.0f;
    return off;
}

// True when some coefficient, gain or drive of the units in use moves in this sub-block. Once a
// glide has settled its deltas are too small to change a coefficient (c + d rounds back to c):
// then the per-sample additions change no bit and are left out, which frees the registers they
// hold for the filters' own state.
template <typename V> bool glides (const FilterVoiceGroupT<V>& g, int numUnitStates) noexcept
{
    V same = V::equal (g.rampValue[0] + g.rampDelta[0], g.rampValue[0])
             & V::equal (g.rampValue[4] + g.rampDelta[4], g.rampValue[4]);
    for (int u = 0; u < numUnitStates; ++u)
        for (int k = 0; k < 8; ++k)
            same = same & V::equal (g.unit[u].coef[k] + g.unit[u].delta[k], g.unit[u].coef[k]);
    for (int lane = 0; lane < V::kLanes; ++lane)
        if (same.lane (lane) == 0.0f)
            return true;
    return false;
}

// With a feedback amount of exactly 0 in every lane, and no glide, the feedback term is exactly 0
// (the last outputs are always finite), so leaving it out changes no bit and shortens the
// per-sample dependency chain; that is the default scale setting.
template <typename V, std::size_t NG, class U1, class U2, class U3, class WS>
void dispatchChain (FilterVoiceGroupT<V>* const* groups, bool feedback, bool glide, float* sumL, float* sumR, V* laneL,
                    V* laneR, int count) noexcept
{
    if (feedback)
    {
        if (glide)
            runChainStages<V, NG, U1, U2, U3, WS, true, true> (groups, sumL, sumR, laneL, laneR, count);
        else
            runChainStages<V, NG, U1, U2, U3, WS, true, false> (groups, sumL, sumR, laneL, laneR, count);
    }
    else if (glide)
        runChainStages<V, NG, U1, U2, U3, WS, false, true> (groups, sumL, sumR, laneL, laneR, count);
    else
        runChainStages<V, NG, U1, U2, U3, WS, false, false> (groups, sumL, sumR, laneL, laneR, count);
}

template <typename V, class U1, class U2, class U3, class WS>
void runChain (FilterVoiceGroupT<V>& g, float* sumL, float* sumR, V* laneL, V* laneR, int count) noexcept
{
    FilterVoiceGroupT<V>* groups[1] = { &g };
    constexpr int units = unitStatesInUse<U2, U3>();
    dispatchChain<V, 1, U1, U2, U3, WS> (groups, ! feedbackIsOff (g), glides (g, units), sumL, sumR, laneL, laneR, count);
}

template <typename V, class U1, class U2, class U3, class WS>
void runChainPair (FilterVoiceGroupT<V>& a, FilterVoiceGroupT<V>& b, float* sumL, float* sumR, V* laneL, V* laneR,
                   int count) noexcept
{
    FilterVoiceGroupT<V>* groups[2] = { &a, &b };
    constexpr int units = unitStatesInUse<U2, U3>();
    dispatchChain<V, 2, U1, U2, U3, WS> (groups, ! (feedbackIsOff (a) && feedbackIsOff (b)),
                                         glides (a, units) || glides (b, units), sumL, sumR, laneL, laneR, count);
}

template <typename V, bool Pair> struct Routines
{
    using R = std::conditional_t<Pair, FilterChainPairRoutine, FilterChainRoutineT<V>>;

    template <class U1, class U2, class U3, class WS>
    static R entry() noexcept
    {
        if constexpr (Pair)
            return &runChainPair<V, U1, U2, U3, WS>;
        else
            return &runChain<V, U1, U2, U3, WS>;
    }

    template <class U1, class U2, class U3>
    static R pick (FilterWaveshaper shaper, bool withShaper) noexcept
    {
        if (shaper == FilterWaveshaper::sineFold)
            return entry<U1, U2, U3, SineFold>();
        if (withShaper)
            return entry<U1, U2, U3, PadeTanh>();
        return entry<U1, U2, U3, NoShaper>();
    }

    template <class U>
    static R pickStages (const FilterTypeSetup& t, bool withShaper) noexcept
    {
        if (t.hasUnit3())
            return pick<U, U, U> (t.waveshaper, withShaper);
        if (t.hasUnit2())
            return pick<U, U, NoUnit> (t.waveshaper, withShaper);
        return pick<U, NoUnit, NoUnit> (t.waveshaper, withShaper);
    }

    static R select (int typeNumber, bool withShaper) noexcept
    {
        const FilterTypeSetup& t = decodeFilterType (typeNumber);
        switch (t.unit1Type)
        {
            case FilterUnit::biquad: return pickStages<Biquad> (t, withShaper);
            case FilterUnit::stateVariable:
                if (t.unit1Subtype == 1)
                    return pickStages<StateVariable<0>> (t, withShaper);
                if (t.unit1Subtype == 2)
                    return pickStages<StateVariable<1>> (t, withShaper);
                return pickStages<StateVariable<2>> (t, withShaper);
            case FilterUnit::ladder: return pickStages<Ladder> (t, withShaper);
            case FilterUnit::quadLowPass12: return pick<Quad12<0>, NoUnit, NoUnit> (t.waveshaper, withShaper);
            case FilterUnit::quadLowPass24: return pick<Quad24, NoUnit, NoUnit> (t.waveshaper, withShaper);
            case FilterUnit::saturatingLadder: return pick<LadderTap, NoUnit, NoUnit> (t.waveshaper, withShaper);
            case FilterUnit::quadHighPass12: return pick<Quad12<1>, NoUnit, NoUnit> (t.waveshaper, withShaper);
            case FilterUnit::quadBandPass12: return pick<Quad12<2>, NoUnit, NoUnit> (t.waveshaper, withShaper);
            case FilterUnit::quadBandReject: return pick<QuadCoupled2, NoUnit, NoUnit> (t.waveshaper, withShaper);
            case FilterUnit::comb: return pick<Comb, NoUnit, NoUnit> (t.waveshaper, withShaper);
            default: return nullptr;
        }
    }
};
} // namespace

FilterChainRoutine selectFilterChainRoutine (int typeNumber, bool withWaveshaper) noexcept
{
    return Routines<QUOXSimd, false>::select (typeNumber, withWaveshaper);
}

FilterChainPairRoutine selectFilterChainPairRoutine (int typeNumber, bool withWaveshaper) noexcept
{
    return Routines<QUOXSimd, true>::select (typeNumber, withWaveshaper);
}

FilterChainRoutineT<QUOXScalarLane> selectScalarFilterChainRoutine (int typeNumber, bool withWaveshaper) noexcept
{
    return Routines<QUOXScalarLane, false>::select (typeNumber, withWaveshaper);
}
