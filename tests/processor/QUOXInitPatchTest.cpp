/*
 * Both tests move a processor away from its defaults with changeEverything and then bring the
 * initial patch back: one calls initialisePatch directly, the other selects program 0. The first
 * checks parameters, wave tables, effect order, arpeggiator data and undo history piece by piece,
 * the second compares against an untouched processor.
 */
#include "QUOXPatchTestSupport.h"

using namespace QUOXPatchTestSupport;

namespace
{
struct ChangeCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    int changes = 0;
};
} // namespace

TEST (QUOXInitPatch, GivesTheBasicSawDefaultsAndNaturalOrders)
{
    QUOXAudioProcessor processor;
    changeEverything (processor, 7);
    ChangeCounter counter;
    // Registered only after changeEverything, so the 755 changes counted all come from
    // initialisePatch.
    processor.addListener (&counter);
    processor.initialisePatch();
    processor.removeListener (&counter);
    EXPECT_EQ (counter.changes, 755); // the host hears of every parameter

    for (auto* p : processor.getParameters())
        EXPECT_NEAR (p->getValue(), p->getDefaultValue(), 1.0e-6f) << p->getName (100); // a default off the value grid snaps by one float step

    const auto saw = currentTable (processor, 0);
    ASSERT_NE (saw, nullptr);
    EXPECT_EQ (saw->waveTableName, "Basic Saw");
    ASSERT_EQ (saw->positions.size(), 1u);
    const auto& cycle = saw->positions[0].naiveTable;
    EXPECT_EQ (cycle[0], 0.0f);
    // The ramp climbs 2/2047 per sample and drops by 2 past the middle: sample 1023 is 2046/2047 =
    // 0.99951, sample 1024 is 2048/2047 - 2 = -0.99951.
    EXPECT_NEAR (cycle[1023], 0.99951f, 1.0e-5f);
    EXPECT_NEAR (cycle[1024], -0.99951f, 1.0e-5f);
    EXPECT_NEAR (cycle[2047], 0.0f, 1.0e-6f); // 2047 x step - 2 is 0 within float rounding
    for (int bank = 1; bank < 4; ++bank)
    {
        const auto table = currentTable (processor, bank);
        ASSERT_EQ (table->positions.size(), 1u);
        EXPECT_EQ (table->waveTableName, "");
        for (float s : table->positions[0].naiveTable)
            ASSERT_EQ (s, 0.0f);
    }

    EXPECT_EQ (processor.getSamplerSound(), nullptr);
    for (auto& bus : processor.engine.fxBuses)
        EXPECT_EQ (bus->getFxSequence(), std::vector<int> ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 }));
    CQUOXARPData pattern0;
    pattern0.loadPattern (0);
    // All three trees share one type name because isEquivalentTo compares types as well as
    // properties and children.
    juce::ValueTree expected ("a"), played ("a"), edited ("a");
    pattern0.writeToValueTree (expected);
    processor.engine.m_settingsObject.m_ARPData.writeToValueTree (played);
    processor.engine.m_settingsObject.m_ARPData_changed.writeToValueTree (edited);
    EXPECT_TRUE (played.isEquivalentTo (expected));
    EXPECT_TRUE (edited.isEquivalentTo (expected));
    EXPECT_FALSE (processor.engine.m_settingsObject.m_bLegacyModMatrixSkew.load());
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST (QUOXInitPatch, ProgramZeroLoadsItOnALoaderThread)
{
    QUOXAudioProcessor processor;
    changeEverything (processor, 9);
    // Read before the program change: a fast loader could otherwise finish before the count is
    // taken, and the wait would miss it.
    const int before = completedLoads (processor);
    processor.setCurrentProgram (0);
    ASSERT_TRUE (waitForLoad (processor, before));
    waitForLoaders (processor);
    QUOXAudioProcessor fresh;
    expectSameParameters (processor, fresh);
    expectSameChildTrees (processor, fresh);
    EXPECT_EQ (processor.presetData.currentPreset.name, "Init Patch");
}
