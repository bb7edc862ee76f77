/*
 * Sets parameters by their text on a processor that is never prepared or rendered, and expects the
 * engine's settings and the editor's update flags to be right as soon as each call returns.
 */
#include "engine/voice/CQUOXXperience.h"
#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

TEST (CQUOXXperienceListener, PolyModeSetsTheVoiceLimit)
{
    QUOXAudioProcessor processor;
    auto& settings = processor.engine.m_settingsObject;
    EXPECT_EQ (settings.m_iPolyVoices.load(), 16);
    const std::pair<const char*, int> cases[] = { { "Mono", 1 }, { "Poly4", 4 }, { "Poly16", 16 } };
    for (auto& [mode, voices] : cases)
    {
        processor.setParameterText ("m_uPolyMode", mode, false);
        EXPECT_EQ (settings.m_iPolyVoices.load(), voices) << mode;
    }
}

TEST (CQUOXXperienceListener, SlotChangesUpdateTheMatrixAndAskForRepaints)
{
    QUOXAudioProcessor processor;
    auto& settings = processor.engine.m_settingsObject;
    processor.setParameterText ("m_uModMatSrce3", "ModWheel", false);
    processor.setParameterText ("m_fModMatVal3", "50", false);
    processor.setParameterText ("m_uModMatDest3", "LFO3Frequency", false); // destination 5
    EXPECT_TRUE (settings.m_bDestinationModulated[5].load());

    // Lowered by hand, so that the flag seen below comes from the change of destination and not
    // from the calls above.
    processor.uiUpdateFlags[0] = false;
    processor.setParameterText ("m_uModMatDest3", "OscAGain", false); // destination 8
    EXPECT_FALSE (settings.m_bDestinationModulated[5].load());
    EXPECT_TRUE (settings.m_bDestinationModulated[8].load());
    EXPECT_TRUE (processor.uiUpdateFlags[0].load());
    EXPECT_TRUE (processor.uiUpdateFlags[3].load());
    // The old destination 5 and the new one 8 are both named, since both need repainting.
    EXPECT_EQ (processor.uiUpdateParameter[0].load(), 5);
    EXPECT_EQ (processor.uiUpdateParameter[1].load(), 8);

    // A new curve moves no destination: the first entry becomes -1, and flag 3, raised above, is
    // lowered by the change itself.
    processor.setParameterText ("m_fModMatCurve3", "20", false);
    EXPECT_EQ (processor.uiUpdateParameter[0].load(), -1);
    EXPECT_FALSE (processor.uiUpdateFlags[3].load());
}
