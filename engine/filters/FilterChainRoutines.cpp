#include "engine/filters/FilterChainRoutines.h"

#include "engine/filters/FilterKernels.h"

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

template <typename V, class U1, class U2, class U3, class WS>
void runChain (FilterVoiceGroupT<V>& g, float* sumL, float* sumR, V* laneL, V* laneR, int count) noexcept
{
    constexpr bool hasShaper = ! std::is_same_v<WS, NoShaper>;
    constexpr bool hasUnit2 = ! std::is_same_v<U2, NoUnit>;
    constexpr bool hasUnit3 = ! std::is_same_v<U3, NoUnit>;

    const V active = V::loadMask (g.unit[0].laneActive);
    V feedback = g.rampValue[1], feedbackDelta = g.rampDelta[1];
    V drive = g.rampValue[4], driveDelta = g.rampDelta[4];
    V gain = g.rampValue[0], gainDelta = g.rampDelta[0];
    V lastL = g.lastOutputL, lastR = g.lastOutputR;

    for (int i = 0; i < count; ++i)
    {
        feedback += feedbackDelta;
        V xL = g.inputL[i] + softClip (feedback * lastL);
        V xR = g.inputR[i] + softClip (feedback * lastR);
        if constexpr (hasShaper)
        {
            drive += driveDelta;
            xL = WS::run (xL, drive);
            xR = WS::run (xR, drive);
        }
        xL = U1::run (g.unit[0], xL);
        xR = U1::run (g.unit[1], xR);
        if constexpr (hasUnit2)
        {
            xL = U2::run (g.unit[2], xL);
            xR = U2::run (g.unit[3], xR);
        }
        if constexpr (hasUnit3)
        {
            xL = U3::run (g.unit[4], xL);
            xR = U3::run (g.unit[5], xR);
        }
        gain += gainDelta;
        // Empty lanes give exactly 0, and so does a lane whose output stopped being finite.
        lastL = finiteOrZero (gain * xL) & active;
        lastR = finiteOrZero (gain * xR) & active;
        // The output mix is the identity (its deltas are 0), so the lane outputs are the gained results.
        laneL[i] = lastL;
        laneR[i] = lastR;
        addLanes (sumL[i], lastL);
        addLanes (sumR[i], lastR);
    }

    g.rampValue[0] = gain;
    g.rampValue[1] = feedback;
    if constexpr (hasShaper)
        g.rampValue[4] = drive;
    g.lastOutputL = lastL;
    g.lastOutputR = lastR;
    for (auto& unit : g.unit)
        flushRegisters (unit);
}

template <typename V> struct Routines
{
    using R = FilterChainRoutineT<V>;

    template <class U1, class U2, class U3>
    static R pick (FilterWaveshaper shaper, bool withShaper) noexcept
    {
        if (shaper == FilterWaveshaper::sineFold)
            return &runChain<V, U1, U2, U3, SineFold>;
        if (withShaper)
            return &runChain<V, U1, U2, U3, PadeTanh>;
        return &runChain<V, U1, U2, U3, NoShaper>;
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
    return Routines<QUOXSimd>::select (typeNumber, withWaveshaper);
}

FilterChainRoutineT<QUOXScalarLane> selectScalarFilterChainRoutine (int typeNumber, bool withWaveshaper) noexcept
{
    return Routines<QUOXScalarLane>::select (typeNumber, withWaveshaper);
}
