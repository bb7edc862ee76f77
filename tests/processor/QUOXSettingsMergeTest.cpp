#include "processor/QUOXSettingsFileLock.h"
#include "processor/QUOXSettingsMerge.h"

#include "QUOXTestFolder.h"

#include <gtest/gtest.h>

namespace
{
const juce::StringArray kParameterIDs { "m_fMasterVolumedB", "m_fPortamento" };

QUOXSettingsFile withBank (const juce::StringArray& bank)
{
    QUOXSettingsFile s;
    s.programChangeBanks[2] = bank;
    return s;
}
} // namespace

// A bank both sides changed: what mine added and removed is applied to theirs.
TEST (QUOXSettingsMerge, BankEntriesAddedAndRemovedOnBothSidesAllCount)
{
    struct Case
    {
        juce::StringArray base, mine, theirs, expected;
    };
    const Case cases[] = {
        { { "x" }, { "x", "y" }, { "x", "z" }, { "x", "y", "z" } }, // both added at program 1
        { { "x", "y" }, { "y" }, { "x", "y", "z" }, { "y", "z" } },  // mine removed x, theirs added z
        { { "x" }, { "x" }, {}, {} },                                // only theirs changed: theirs
        { { "x" }, { "x", "y" }, { "x" }, { "x", "y" } },            // only mine changed: mine
        { {}, { "y" }, { "y", "z" }, { "y", "z" } },                 // both added y: once
        { { "x", "y" }, { "y", "x" }, { "x", "y" }, { "y", "x" } },  // a reorder of mine alone stays
    };
    for (const auto& c : cases)
    {
        const auto merged = QUOXSettingsMerge::merge (withBank (c.base), withBank (c.mine), withBank (c.theirs), kParameterIDs);
        EXPECT_EQ (merged.programChangeBanks[2], c.expected)
            << c.base.joinIntoString (",") << " | " << c.mine.joinIntoString (",") << " | " << c.theirs.joinIntoString (",") << " -> "
            << merged.programChangeBanks[2].joinIntoString (",");
    }
}

// A controller mapped to a control (no parameter) is written as the control's id and cannot be
// read back as a mapping; a later merge keeps that text rather than writing the controller as free.
TEST (QUOXSettingsMerge, AControlMappingTheReaderCannotResolveStaysInTheFile)
{
    QUOXSettingsFile base, mine;
    mine.midiCCMapping[30] = { false, MidiCCMapping::kControlTarget, "c_someControl" };
    QUOXSettingsFile theirs;
    ASSERT_EQ (theirs.readFromText (mine.createText (kParameterIDs), kParameterIDs), QUOXSettingsFile::ReadStatus::ok);
    ASSERT_EQ (theirs.midiCCMapping[30].parameterIndex, MidiCCMapping::kUnmapped);
    EXPECT_EQ (theirs.controllerTexts[30], "c_someControl");

    // Mine unchanged since (base = mine), another instance wrote the file meanwhile.
    const auto merged = QUOXSettingsMerge::merge (mine, mine, theirs, kParameterIDs);
    QUOXSettingsFile stored;
    ASSERT_EQ (stored.readFromText (merged.createText (kParameterIDs), kParameterIDs), QUOXSettingsFile::ReadStatus::ok);
    EXPECT_EQ (stored.controllerTexts[30], "c_someControl");
    // Taken over, it stays in memory where it was; an instance that never had it does not get it.
    EXPECT_EQ (QUOXSettingsMerge::controllersToTakeOver (merged, mine)[30], mine.midiCCMapping[30]);
    EXPECT_EQ (QUOXSettingsMerge::controllersToTakeOver (QUOXSettingsMerge::merge (base, base, theirs, kParameterIDs), base)[30].parameterIndex,
               MidiCCMapping::kUnmapped);
}

TEST (QUOXSettingsFileLock, ASecondHolderWaitsForTheFirst)
{
    QUOXTestFolder folder;
    const auto file = folder.get().getChildFile ("QUOXquillmothSettings.xml");
    {
        const QUOXSettingsFileLock first (file);
        ASSERT_TRUE (first.isHeld());
        const QUOXSettingsFileLock second (file, 20);
        EXPECT_FALSE (second.isHeld());
    }
    const QUOXSettingsFileLock again (file, 20);
    EXPECT_TRUE (again.isHeld());
}
