#include "engine/voice/CQUOXXperience.h"
#include "engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

using namespace VoiceRenderHarness;

TEST (CQUOXXperienceMSEGListener, SustainAbove100IsLimitedButThePointKeepsTheValue)
{
    auto p = makeProcessor();
    // Beyond the parameter's range, as only a direct call can send it.
    p->engine.parameterChanged ("m_fSustainLevel_MSEG1", 150.0f);
    auto& audio = p->engine.m_settingsObject.m_MSEGData[0];
    // The audio copy changes only at the end of a block.
    render (*p, {}, 256);
    EXPECT_DOUBLE_EQ (audio.sustainLevel, 1.0);
    bool found = false;
    for (const auto& point : audio.controlPoints)
        if (point.isSustain)
        {
            EXPECT_DOUBLE_EQ (point.yVal, 1.5);
            found = true;
        }
    EXPECT_TRUE (found);
}

TEST (CQUOXXperienceMSEGListener, TimesReachTheAudioCopyAtTheBlockEndAndNotWhileSuspended)
{
    auto p = makeProcessor();
    auto& audio = p->engine.m_settingsObject.m_MSEGData[1];
    p->setParameterText ("m_fAttackTime_MSEG2", "250", false);
    EXPECT_NE (audio.m_fAttackTimeExternalSet, 250.0) << "not before the block ends";
    render (*p, {}, 256);
    EXPECT_NEAR (audio.m_fAttackTimeExternalSet, 250.0, 1.0e-3);

    p->engine.suspendFlag = true;
    p->setParameterText ("m_fAttackTime_MSEG2", "40", false);
    p->engine.suspendFlag = false;
    render (*p, {}, 256);
    EXPECT_NEAR (audio.m_fAttackTimeExternalSet, 250.0, 1.0e-3) << "a change during a patch load is ignored";
}
