/*
 * These tests drive a map from MIDI controller numbers to host parameters or on-screen controls.
 * requestLearn arms a target, the next accepted handleController call binds it to that controller,
 * and later values come back as an action describing what to set or move. The last argument of
 * handleController is the number of parameters, against which stored indices are checked. The
 * final two tests take the parameter IDs from real parameter objects and from a whole processor.
 */
#include "processor/QUOXMidiCCMap.h"

#include "processor/QUOXAudioProcessor.h"

#include "QUOXScopedDataFolder.h"

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MidiCCMapping; inside the unnamed namespace below it would not be picked up for failure
// messages.
void PrintTo (const MidiCCMapping& m, std::ostream* os)
{
    *os << "{" << m.isParameter << ", " << m.parameterIndex << ", \"" << m.componentID << "\"}";
}

namespace
{
using Kind = QUOXMidiCCMap::ControllerAction::Kind;

// Positions matter, since the tests expect them as indices: m_fPortamento is 3 and the master
// volume is 7. The latter is in capitals to exercise matching without regard to case.
juce::StringArray someParameterIDs()
{
    return { "m_fMasterTune", "m_bLegato", "m_uPolyMode", "m_fPortamento", "m_fOther", "m_iBendRange", "m_fX", "M_FMASTERVOLUMEDB" };
}

} // namespace

TEST (QUOXMidiCCMap, StartsEmpty)
{
    QUOXMidiCCMap map;
    for (int c = 0; c < QUOXMidiCCMap::kNumControllers; ++c)
        EXPECT_EQ (map.getEntry (c), MidiCCMapping {}) << c;
    EXPECT_EQ (map.getLearnTarget(), -1);
}

TEST (QUOXMidiCCMap, DefaultMapIgnoresCaseAndKeepsOtherFieldsOfOldEntries)
{
    QUOXMidiCCMap map;
    map.setEntry (20, { true, 2, "m_uPolyMode" });
    map.setEntry (5, { false, MidiCCMapping::kControlTarget, "c_someControl" });

    map.initDefaultMidiMapping (someParameterIDs());
    // Only the index is rewritten. Controller 5 goes from kControlTarget to 3 but keeps its flag
    // and component ID, while controller 20 loses index 2 and keeps the rest.
    EXPECT_EQ (map.getEntry (5), (MidiCCMapping { false, 3, "c_someControl" }));
    EXPECT_EQ (map.getEntry (111), (MidiCCMapping { false, 7, "" }));
    EXPECT_EQ (map.getEntry (20), (MidiCCMapping { true, -1, "m_uPolyMode" }));
    for (int c = 0; c < QUOXMidiCCMap::kNumControllers; ++c)
    {
        if (c != 5 && c != 111)
        {
            EXPECT_EQ (map.getParameterIndex (c), -1) << c;
        }
    }

    // Defaults whose parameters do not exist leave their controllers unmapped.
    map.initDefaultMidiMapping ({ "m_fSomethingElse" });
    // The second call also clears the indices 3 and 7 that the first one stored.
    EXPECT_EQ (map.getParameterIndex (5), -1);
    EXPECT_EQ (map.getParameterIndex (111), -1);
}

TEST (QUOXMidiCCMap, LearningForAParameterConsumesTheFirstValueAndAppliesTheNext)
{
    QUOXMidiCCMap map;
    map.requestLearn (6, "m_fX");
    EXPECT_EQ (map.getLearnTarget(), 6);
    EXPECT_EQ (map.getLearnComponentID(), "m_fX");

    // The value 64 only binds the controller and is not applied; the learn target then returns to
    // -1, meaning nothing is armed.
    const auto learnt = map.handleController (20, 64, 8);
    EXPECT_EQ (learnt.kind, Kind::learnt);
    EXPECT_EQ (map.getEntry (20), (MidiCCMapping { true, 6, "m_fX" }));
    EXPECT_EQ (map.getLearnTarget(), -1);
    EXPECT_EQ (map.getLearnComponentID(), "");
    // Taking the flag clears it, so a binding is reported once.
    EXPECT_TRUE (map.takeLearntFlag());
    EXPECT_FALSE (map.takeLearntFlag());

    const auto applied = map.handleController (20, 127, 8);
    EXPECT_EQ (applied.kind, Kind::setParameter);
    EXPECT_EQ (applied.parameterIndex, 6);
    EXPECT_NEAR (applied.normalisedValue, 1.0f, 1.0e-6f); // 127 x 0.007874016
    EXPECT_EQ (map.handleController (20, 0, 8).normalisedValue, 0.0f);
}

TEST (QUOXMidiCCMap, LearningForAControlMovesThatControl)
{
    QUOXMidiCCMap map;
    // kControlTarget in place of a parameter index makes the learnt entry address a control, so
    // its flag is false and later values yield moveControl.
    map.requestLearn (MidiCCMapping::kControlTarget, "c_wheel");
    EXPECT_EQ (map.handleController (30, 1, 8).kind, Kind::learnt);
    EXPECT_EQ (map.getEntry (30), (MidiCCMapping { false, MidiCCMapping::kControlTarget, "c_wheel" }));

    const auto action = map.handleController (30, 64, 8);
    EXPECT_EQ (action.kind, Kind::moveControl);
    EXPECT_EQ (action.controller, 30);
    EXPECT_NEAR (action.normalisedValue, 64.0f / 127.0f, 1.0e-6f);

    int controller = -1;
    float value = -1.0f;
    // With nothing posted the call returns false; after a post it hands the value over once and
    // the slot is empty again.
    EXPECT_FALSE (map.takePendingControl (controller, value));
    map.postPendingControl (30, 0.25f);
    map.postPendingControl (30, action.normalisedValue); // a later value overwrites the earlier
    ASSERT_TRUE (map.takePendingControl (controller, value));
    EXPECT_EQ (controller, 30);
    EXPECT_EQ (value, action.normalisedValue);
    EXPECT_FALSE (map.takePendingControl (controller, value));
}

TEST (QUOXMidiCCMap, ControllersOutsideTwoTo127NeverLearnOrApply)
{
    QUOXMidiCCMap map;
    // Controllers 0 and 1 get usable entries on purpose: index 1 is below the count of 8, so only
    // their controller numbers can make handleController refuse them.
    map.setEntry (0, { true, 1, "m_bLegato" });
    map.setEntry (1, { true, 1, "m_bLegato" });
    map.requestLearn (3, "m_fPortamento");
    for (int c : { 0, 1, -1, 128, 1000 })
        EXPECT_EQ (map.handleController (c, 100, 8).kind, Kind::none) << c;
    // Refused controllers leave the learn request armed, and controller 2, the lowest accepted,
    // then consumes it.
    EXPECT_EQ (map.getLearnTarget(), 3);
    EXPECT_EQ (map.handleController (2, 100, 8).kind, Kind::learnt);
}

TEST (QUOXMidiCCMap, EntriesThatMatchNoParameterDoNothing)
{
    QUOXMidiCCMap map;
    map.setEntry (10, { true, 8, "m_fGone" });  // beyond the 8 parameters
    map.setEntry (11, { true, -1, "" });
    EXPECT_EQ (map.handleController (10, 50, 8).kind, Kind::none);
    EXPECT_EQ (map.handleController (11, 50, 8).kind, Kind::none);
    // Index 8 is out of range for 8 parameters (0 to 7) but valid for 9, so the limit is checked
    // on each call and the refused entry stays stored.
    EXPECT_EQ (map.handleController (10, 50, 9).kind, Kind::setParameter);
}

TEST (QUOXMidiCCMap, CancelledLearnIsNotConsumed)
{
    QUOXMidiCCMap map;
    map.requestLearn (2, "m_uPolyMode");
    map.cancelLearn();
    EXPECT_EQ (map.handleController (40, 10, 8).kind, Kind::none);
    EXPECT_EQ (map.getParameterIndex (40), -1);
}

TEST (QUOXMidiCCMap, ReadsHostParameterIDsInHostOrder)
{
    juce::AudioParameterFloat a (juce::ParameterID { "m_fA", 1 }, "A", 0.0f, 1.0f, 0.5f);
    juce::AudioParameterBool b (juce::ParameterID { "m_bB", 1 }, "B", false);
    juce::AudioParameterFloat portamento (juce::ParameterID { "m_fPortamento", 1 }, "Portamento", 0.0f, 1.0f, 0.0f);
    // The order of this array alone decides the indices: portamento is third, so controller 5 maps
    // to 2.
    const juce::Array<juce::AudioProcessorParameter*> parameters { &a, &b, &portamento };
    const auto ids = QUOXMidiCCMap::getParameterIDs (parameters);
    EXPECT_EQ (ids.joinIntoString (","), "m_fA,m_bB,m_fPortamento");

    QUOXMidiCCMap map;
    map.initDefaultMidiMapping (ids);
    EXPECT_EQ (map.getParameterIndex (5), 2);
    EXPECT_EQ (map.getParameterIndex (111), -1);
}

TEST (QUOXMidiCCMap, DefaultsReachPortamentoAndMasterVolumeOfTheInstrument)
{
    // Declared before the processor so that it is destroyed after it.
    const QUOXScopedDataFolder dataFolder;

    QUOXAudioProcessor processor;
    const auto ids = QUOXMidiCCMap::getParameterIDs (processor);
    ASSERT_EQ (ids.size(), QUOXAudioProcessor::kNumHostParameters);

    QUOXMidiCCMap map;
    map.initDefaultMidiMapping (ids);
    // An index of -1 means unmapped and could not be used to look up an ID below, so the test
    // stops here.
    ASSERT_GE (map.getParameterIndex (5), 0);
    ASSERT_GE (map.getParameterIndex (111), 0);
    EXPECT_EQ (ids[map.getParameterIndex (5)], "m_fPortamento");
    EXPECT_EQ (ids[map.getParameterIndex (111)], "m_fMasterVolumedB");

    // Controller 111 at full scale asks for the top of the master volume's range.
    const auto action = map.handleController (111, 127, ids.size());
    EXPECT_EQ (action.kind, Kind::setParameter);
    EXPECT_EQ (action.parameterIndex, map.getParameterIndex (111));
    EXPECT_NEAR (action.normalisedValue, 1.0f, 1.0e-6f);
}
