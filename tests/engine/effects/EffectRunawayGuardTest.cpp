#include "EffectTestRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using fxtest::EffectRig;

// State that is no longer a number, or has run far out of range, is caught inside the effect and
// cleared: the output stays finite, the sample that trips a guard is not sent out at full scale,
// and the effect goes on working.
TEST (EffectRunawayGuards, PoisonedStateIsClearedAndNeverReachesTheOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        const char* onOff;
        std::function<CQUOXEffect& (EffectRig&)> effect;
        std::function<void (EffectRig&, float)> poison;
    };
    const Case cases[] = {
        { "delay line holding NaN", "m_bDelayOnOff", [] (EffectRig& r) -> CQUOXEffect& { return r.bus (0).stereoDelay; },
          [] (EffectRig& r, float v) { juce::FloatVectorOperations::fill (r.bus (0).stereoDelay.m_leftLine.m_pBuffer->getWritePointer (0), v, r.bus (0).stereoDelay.m_leftLine.getBufferLength()); } },
        { "plate tank holding NaN", "m_bReverbOnOff", [] (EffectRig& r) -> CQUOXEffect& { return r.bus (0).reverb; },
          [] (EffectRig& r, float v) { for (auto& line : r.bus (0).reverb.m_plate.tankDelay) std::fill (line.buffer.begin(), line.buffer.end(), v); } },
        { "plate feedback gone wild", "m_bReverbOnOff", [] (EffectRig& r) -> CQUOXEffect& { return r.bus (0).reverb; },
          [] (EffectRig& r, float v) { r.bus (0).reverb.m_plate.feedbackToLeft = v; r.bus (0).reverb.m_plate.dampingFilterLeft.band = v; } },
        { "room combs holding NaN", "m_bReverbOnOff", [] (EffectRig& r) -> CQUOXEffect& { return r.bus (0).reverb; },
          [] (EffectRig& r, float v)
          {
              r.set ("m_uReverbMode", 0.0f);
              for (auto& comb : r.bus (0).reverb.m_roomCombs)
                  juce::FloatVectorOperations::fill (comb.m_pBuffer->getWritePointer (0), v, comb.getBufferLength());
          } },
    };

    // Blocks of one sample take the effects' shortest paths, which carry the guards as well.
    for (const auto& c : cases)
        for (float value : { nan, 1.0e6f })
        for (int block : { 256, 1 })
        {
            EffectRig rig;
            rig.prepare (48000, 256);
            auto& effect = c.effect (rig);
            fxtest::switchOnFully (rig, c.onOff, effect, 256);
            c.poison (rig, value);

            std::vector<float> l (48000), r (48000);
            for (size_t i = 0; i < l.size(); ++i)
                l[i] = r[i] = 0.1f * (float) std::sin (0.02 * (double) i);
            fxtest::runEffect (effect, l, r, block);
            EXPECT_TRUE (fxtest::allFinite (l) && fxtest::allFinite (r)) << c.what << " " << value << ", block " << block;
            // A dry signal of 0.1 and effects at their default levels: far below the poison.
            EXPECT_LT (fxtest::peak (l, 0, l.size()), 12.0) << c.what << " " << value << ", block " << block;
            EXPECT_LT (fxtest::peak (l, 24000, l.size()), 2.0) << c.what << " " << value << ", block " << block << ": working again";
        }
}

TEST (EffectRunawayGuards, CompressorRecoversFromANonFiniteBlock)
{
    EffectRig rig;
    rig.prepare (48000, 256);
    auto& compressor = rig.bus (0).multibandCompressor;
    fxtest::switchOnFully (rig, "m_bMultibandCompressorOffOn", compressor, 256);

    std::vector<float> l (256, std::numeric_limits<float>::infinity()), r (256, 0.0f);
    fxtest::runEffect (compressor, l, r, 256);

    std::vector<float> l2 (48000), r2 (48000);
    for (size_t i = 0; i < l2.size(); ++i)
        l2[i] = r2[i] = 0.1f * (float) std::sin (0.02 * (double) i);
    fxtest::runEffect (compressor, l2, r2, 256);
    EXPECT_TRUE (fxtest::allFinite (l2) && fxtest::allFinite (r2));
    EXPECT_GT (fxtest::peak (l2, 24000, l2.size()), 0.05) << "compressing again, not silent";
}
