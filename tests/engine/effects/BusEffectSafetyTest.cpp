// What must hold for each of the seven effects at every host rate: finite, bounded output with
// extreme settings, a NaN or infinity in the input caught without silencing the effect for good,
// and the same output whatever the block size.

#include "EffectTestSignals.h"

#include <cmath>
#include <limits>

namespace
{
using namespace fxtest;

using Settings = std::vector<std::pair<const char*, float>>;

struct EffectCase
{
    const char* name;
    CQUOXEffect& (*effect) (CQUOXFXBus&);
    bool oversampled; // as the bus runs it
    Settings extremeHigh;
    Settings extremeLow;
    Settings typical;  // on, fully wet where it has a mix
    // The effect's own output bound: band and filter outputs stop at 2, guards at 10, output gains
    // double. The spectral effect has no guard: full dephase puts every bin in phase, so a frame
    // of noise comes out as one pulse far above full scale (134 measured on this signal).
    double peakBound = 20.0;
};

const std::vector<EffectCase>& effectCases()
{
    static const std::vector<EffectCase> cases {
        { "Eq", [] (CQUOXFXBus& b) -> CQUOXEffect& { return b.equalizer; }, false,
          { { "m_fEQ1", 20 }, { "m_fEQ2", 20 }, { "m_fEQ3", 20 }, { "m_fEQ4", 20 }, { "m_fEQ5", 20 }, { "m_fEQ6", 20 },
            { "m_fEQ7", 20 }, { "m_fEQ8", 20 }, { "m_fEQGain", 200 } },
          { { "m_fEQ1", -20 }, { "m_fEQ2", -20 }, { "m_fEQ3", -20 }, { "m_fEQ4", -20 }, { "m_fEQ5", -20 },
            { "m_fEQ6", -20 }, { "m_fEQ7", -20 }, { "m_fEQ8", -20 }, { "m_fEQGain", 0 } },
          { { "m_fEQ3", 6 }, { "m_fEQ8", -6 } } },
        { "Chorus", [] (CQUOXFXBus& b) -> CQUOXEffect& { return b.chorus; }, false,
          { { "m_fChorusDepth", 100 }, { "m_fChorusRate_hz", 10 }, { "m_fChorusDryWet", 100 }, { "m_fChorusGain", 200 } },
          { { "m_fChorusDepth", 0 }, { "m_fChorusRate_hz", 0 }, { "m_fChorusDryWet", 0 }, { "m_fChorusGain", 0 } },
          { { "m_fChorusDryWet", 100 } } },
        { "Atomizer", [] (CQUOXFXBus& b) -> CQUOXEffect& { return b.atomizer; }, false,
          { { "m_fAtomizerHarmonics", 100 }, { "m_fAtomizerEmphasis", 100 }, { "m_fAtomizerDephase", 100 },
            { "m_fAtomizerGain", 200 }, { "m_fAtomizerLFOFreq", 20 }, { "m_uAtomizerLFOWave", 3 } },
          { { "m_fAtomizerLowcut", 100 }, { "m_fAtomizerHighcut", 0 }, { "m_fAtomizerLFOFreq", 0 }, { "m_fAtomizerGain", 0 } },
          { { "m_fAtomizerDryWet", 100 } }, 500.0 },
        { "Distortion", [] (CQUOXFXBus& b) -> CQUOXEffect& { return b.distortion; }, true,
          { { "m_fDistDryWet", 100 }, { "m_fDistPreGain", 200 }, { "m_fDistLowcut", 18000 }, { "m_fDistDrive", 100 },
            { "m_fDistFuzz", 100 }, { "m_fDistGain", 200 } },
          { { "m_fDistDryWet", 100 }, { "m_fDistPreGain", 0 }, { "m_fDistLowcut", 50 }, { "m_fDistDrive", 0 },
            { "m_fDistFuzz", 0 }, { "m_fDistGain", 0 } },
          { { "m_fDistDryWet", 100 } } },
        { "Bitcrush", [] (CQUOXFXBus& b) -> CQUOXEffect& { return b.bitcrush; }, true,
          { { "m_fBitcrushDryWet", 100 }, { "m_fBitcrushLowcut", 18000 }, { "m_fBitcrushBitdepth", 2.6f },
            { "m_fBitcrushBitrate", 0 }, { "m_fBitcrushJitter", 100 }, { "m_fBitcrushGain", 200 } },
          { { "m_fBitcrushDryWet", 100 }, { "m_fBitcrushLowcut", 5 }, { "m_fBitcrushBitdepth", 32 },
            { "m_fBitcrushBitrate", 100 }, { "m_fBitcrushJitter", 0 }, { "m_fBitcrushGain", 0 } },
          { { "m_fBitcrushDryWet", 100 } } },
        { "CombFilter", [] (CQUOXFXBus& b) -> CQUOXEffect& { return b.combFilter; }, true,
          { { "m_fCombFrequOffset", 18000 }, { "m_fCombLevel", 100 }, { "m_fCombDrive", 20 }, { "m_fCombGain", 200 } },
          { { "m_fCombFrequOffset", 40 }, { "m_fCombLevel", 100 }, { "m_fCombDrive", -20 }, { "m_fCombGain", 0 } },
          { { "m_fCombDryWet", 100 } } },
        { "LimiterGate", [] (CQUOXFXBus& b) -> CQUOXEffect& { return b.limiterGate; }, false,
          { { "m_uLimiterMode", 1 }, { "m_fLimiterThreshold", 0 }, { "m_fLimiterRatio", 100 }, { "m_fLimiterAttack", 0.1f },
            { "m_fLimiterRelease", 10 }, { "m_fLimiterMakeupGain", 12 } },
          { { "m_uLimiterMode", 0 }, { "m_fLimiterThreshold", -60 }, { "m_fLimiterRatio", 100 },
            { "m_fLimiterAttack", 100 }, { "m_fLimiterRelease", 1000 }, { "m_fLimiterMakeupGain", 12 } },
          { { "m_fLimiterDryWet", 100 } } },
    };
    return cases;
}

struct SafetyParam
{
    size_t effectIndex;
    int hostRate;
};

std::string safetyName (const testing::TestParamInfo<SafetyParam>& info)
{
    return std::string (effectCases()[info.param.effectIndex].name) + "_" + std::to_string (info.param.hostRate);
}

std::vector<SafetyParam> allSafetyParams()
{
    std::vector<SafetyParam> params;
    for (size_t e = 0; e < effectCases().size(); ++e)
        for (int rate : hostRates())
            params.push_back ({ e, rate });
    return params;
}

// A hard test signal: full-scale noise over a loud low tone, 60 ms of base-rate time.
Stereo hardSignal (int rate, bool oversampled)
{
    const int effectRate = oversampled ? 4 * rate : rate;
    const size_t length = (size_t) (0.06 * effectRate);
    Stereo s { sineHz (length, 60.0, effectRate, 0.7), sineHz (length, 45.0, effectRate, 0.7) };
    Noise noise;
    for (size_t i = 0; i < length; ++i)
    {
        s.left[i] += 0.6f * noise.next();
        s.right[i] += 0.6f * noise.next();
    }
    return s;
}

class BusEffectSafety : public testing::TestWithParam<SafetyParam>
{
protected:
    const EffectCase& c() const { return effectCases()[GetParam().effectIndex]; }

    CQUOXEffect& preparedEffect (EffectRig& rig, const Settings& settings)
    {
        return preparedFullyOn (rig, c().effect (rig.bus()), settings, GetParam().hostRate, c().oversampled);
    }
};
} // namespace

TEST_P (BusEffectSafety, ExtremeSettingsGiveFiniteBoundedOutput)
{
    for (const Settings* settings : { &c().extremeHigh, &c().extremeLow })
    {
        EffectRig rig;
        auto& effect = preparedEffect (rig, *settings);
        const auto in = hardSignal (GetParam().hostRate, c().oversampled);
        const auto out = run (effect, in);
        ASSERT_TRUE (allFinite (out));
        EXPECT_LT (peakAbs (out.left, 0, out.left.size()), c().peakBound);
        EXPECT_LT (peakAbs (out.right, 0, out.right.size()), c().peakBound);
    }
}

TEST_P (BusEffectSafety, NonFiniteInputIsCaughtAndTheEffectRecovers)
{
    EffectRig rig;
    auto& effect = preparedEffect (rig, c().typical);
    const int effectRate = c().oversampled ? 4 * GetParam().hostRate : GetParam().hostRate;
    const size_t length = (size_t) (0.2 * effectRate);
    auto in = both (sineHz (length, 440.0, effectRate, 0.5));
    in.left[length / 10] = std::numeric_limits<float>::quiet_NaN();
    in.left[length / 10 + 7] = std::numeric_limits<float>::infinity();
    in.right[length / 8] = -std::numeric_limits<float>::infinity();

    const auto out = run (effect, in);
    ASSERT_TRUE (allFinite (out));
    // Well after the bad samples (the fade-in after a reset lasts 2000 samples, the spectral frames
    // 1024) the effect is processing sound again rather than stuck at silence. 0.01 is about -40 dB
    // under the 0.35 RMS input; a reset effect that stayed silent would give 0.
    const size_t tail = length / 4;
    EXPECT_GT (rms (out.left, length - tail, tail), 0.01);
    EXPECT_GT (rms (out.right, length - tail, tail), 0.01);
}

TEST_P (BusEffectSafety, OutputDoesNotDependOnTheBlockSize)
{
    std::vector<Stereo> outputs;
    for (int blockSize : { 37, 512 })
    {
        EffectRig rig; // a fresh unit each time: the LFO phases persist across prepares by design
        auto& effect = preparedEffect (rig, c().typical);
        outputs.push_back (run (effect, hardSignal (GetParam().hostRate, c().oversampled), blockSize));
    }
    double worst = 0.0;
    for (size_t i = 0; i < outputs[0].left.size(); ++i)
    {
        worst = std::max (worst, (double) std::abs (outputs[0].left[i] - outputs[1].left[i]));
        worst = std::max (worst, (double) std::abs (outputs[0].right[i] - outputs[1].right[i]));
    }
    EXPECT_EQ (worst, 0.0) << "every value is computed per sample, so the split into blocks must not show";
}

TEST_P (BusEffectSafety, SwitchingOffFadesOutThenLeavesTheBufferUntouched)
{
    EffectRig rig;
    auto& effect = preparedEffect (rig, c().typical);
    const int effectRate = c().oversampled ? 4 * GetParam().hostRate : GetParam().hostRate;
    run (effect, hardSignal (GetParam().hostRate, c().oversampled));

    rig.set (effect.m_onOffParameterID, 0.0f);
    const auto fade = run (effect, both (std::vector<float> ((size_t) CQUOXEffect::kSoftFadeLength + 10, 0.25f)));
    EXPECT_TRUE (allFinite (fade));
    EXPECT_TRUE (effect.m_bIsOff.load() && effect.m_bShallBeOff.load()) << "off once the 2000-sample fade has run";

    const auto in = both (sineHz (4096, 440.0, effectRate, 0.5));
    const auto out = run (effect, in);
    for (size_t i = 0; i < in.left.size(); ++i)
        ASSERT_EQ (out.left[i], in.left[i]) << "sample " << i << " of a fully-off effect";
}

TEST_P (BusEffectSafety, SwitchedOnAgainItPlaysNothingFromBeforeTheSwitchOff)
{
    EffectRig rig;
    auto& effect = preparedEffect (rig, c().typical);
    auto loud = hardSignal (GetParam().hostRate, c().oversampled);
    run (effect, loud);
    // Fading out on the loud signal, so its lines and frames are full when it goes fully off.
    rig.set (effect.m_onOffParameterID, 0.0f);
    loud.left.resize ((size_t) CQUOXEffect::kSoftFadeLength + 1);
    loud.right.resize ((size_t) CQUOXEffect::kSoftFadeLength + 1);
    run (effect, loud);
    ASSERT_TRUE (effect.m_bIsOff.load() && effect.m_bShallBeOff.load());

    rig.set (effect.m_onOffParameterID, 1.0f);
    const std::vector<float> silence (4096, 0.0f);
    const auto out = run (effect, both (silence));
    // 1e-6: the bitcrush's 4-bit grid puts silence at 15 x (1/15) - 1, a float step off 0.
    EXPECT_LT (peakAbs (out.left, 0, out.left.size()), 1.0e-6);
    EXPECT_LT (peakAbs (out.right, 0, out.right.size()), 1.0e-6);
}

// A NaN planted in each effect's own state (a filter history, a delay line, a detector, a frame
// ring, a held sample), as memory corruption or an earlier fault would leave it.
void corruptState (CQUOXFXBus& bus, size_t effectIndex)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    switch (effectIndex)
    {
        case 0: bus.equalizer.m_bandL[2].m_f_Yz_1 = (double) nan; break;
        case 1: bus.chorus.m_modDelayLeft.m_DDLModule.m_pBuffer->setSample (0, 100, nan); break;
        case 2: bus.atomizer.outputRing.setSample (0, (bus.atomizer.outputReadIndex + 3) % bus.atomizer.frameSize, nan); break;
        case 3: bus.distortion.m_postShelfR.m_f_Yz_2 = (double) nan; break;
        case 4: bus.bitcrush.m_fHeldL = nan; bus.bitcrush.m_iHoldCounter = 1; bus.bitcrush.m_iHoldLength = 1000; break;
        case 5: bus.combFilter.m_delayRight.m_pBuffer->setSample (0, 50, nan); break;
        default: bus.limiterGate.m_fDetectorPower[0] = nan; bus.limiterGate.m_fPreviousReductionDb[1] = nan; break;
    }
}

TEST_P (BusEffectSafety, NonFiniteStateIsCaughtAndReset)
{
    EffectRig rig;
    auto& effect = preparedEffect (rig, c().typical);
    const int effectRate = c().oversampled ? 4 * GetParam().hostRate : GetParam().hostRate;
    const size_t length = (size_t) (0.2 * effectRate);
    const auto in = both (sineHz (length, 440.0, effectRate, 0.5));
    run (effect, both (sineHz (length / 4, 440.0, effectRate, 0.5)));
    corruptState (rig.bus(), GetParam().effectIndex);
    const auto out = run (effect, in);
    ASSERT_TRUE (allFinite (out));
    const size_t tail = length / 4;
    EXPECT_GT (rms (out.left, length - tail, tail), 0.01) << "the effect sounds again after the reset";
    EXPECT_GT (rms (out.right, length - tail, tail), 0.01);
}

INSTANTIATE_TEST_SUITE_P (SevenEffects, BusEffectSafety, testing::ValuesIn (allSafetyParams()), safetyName);
