/*
 * Checks what CQUOXEffect itself does, through a subclass that stubs out the rest: the per-sample
 * fade, the oversampling switch, the refusal of bad parameters and the change marks passed between
 * threads. The fade moves when softFadeStep is called, so the tests count steps exactly. Marks are
 * set on one side and collected on the other, and a take also clears them.
 */
#include "engine/parameters/CQUOXEffect.h"
#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// The smallest unit: the fade and oversampling logic of the base, with a prepare counter.
class TestUnit : public CQUOXEffect
{
public:
    void parameterChanged (const juce::String&, float) override {}
    void init (CQUOXSettings*) override {}
    void initCompatibilityParameters() override {}
    void initCompatibilityParameters5() override {}
    void prepareToPlay (double sampleRate, int samplesPerBlock) override
    {
        ++prepares;
        lastPrepareRate = sampleRate;
        m_iExpectedSamplesPerBlock = samplesPerBlock;
    }
    void updateTiming() override {}
    void processBlock (juce::AudioSampleBuffer&, juce::MidiBuffer&, int) override {}

    int prepares = 0;
    double lastPrepareRate = 0.0;
};

std::vector<int> steps (CQUOXEffect& unit, int count)
{
    std::vector<int> out;
    // Calls add up on the same unit: the fade goes on from where the last call left it, so some
    // tests use this just to move it.
    for (int i = 0; i < count; ++i)
        out.push_back (unit.softFadeStep());
    return out;
}
} // namespace

TEST (CQUOXEffectFade, NewUnitStaysSilentUntilSwitchedOn)
{
    TestUnit unit;
    for (int v : steps (unit, 5000))
        ASSERT_EQ (v, 0);
    EXPECT_TRUE (unit.m_bIsOff.load());
    EXPECT_TRUE (unit.isOffAndShallBeOff());
}

TEST (CQUOXEffectFade, SwitchOnRampsUpOverTwoThousandSamples)
{
    TestUnit unit;
    unit.switchOn();
    auto v = steps (unit, 2001);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ (v[(size_t) i], i + 1);
    EXPECT_EQ (v[2000], 2000);
    EXPECT_FALSE (unit.m_bIsOff.load()); // cleared at the 2001st step
    EXPECT_FALSE (unit.isOffAndShallBeOff());
    EXPECT_EQ (unit.softFadeStep(), 2000);
}

TEST (CQUOXEffectFade, SwitchOffRampsDownThenGoesSilent)
{
    TestUnit unit;
    unit.switchOn();
    steps (unit, 2001);
    unit.switchOff();
    // This holds as soon as the switch is thrown, with the whole fade of 2000 steps still to run.
    EXPECT_TRUE (unit.isOffAndShallBeOff());
    auto v = steps (unit, 2000);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ (v[(size_t) i], 1999 - i);
    // The step that first returns 0 leaves the flag alone; the one after it sets the flag.
    EXPECT_FALSE (unit.m_bIsOff.load());
    EXPECT_EQ (unit.softFadeStep(), 0);
    EXPECT_TRUE (unit.m_bIsOff.load());
    EXPECT_EQ (unit.softFadeStep(), 0);
}

TEST (CQUOXEffectFade, ReversalsJumpToTheEndInsteadOfRamping)
{
    TestUnit unit;
    unit.switchOn();
    steps (unit, 2001);
    unit.switchOff();
    steps (unit, 500); // half-way down
    unit.switchOn();
    // The level stood at 1500, and the next step gives 2000 rather than 1501.
    EXPECT_EQ (unit.softFadeStep(), 2000);

    TestUnit other;
    other.switchOn();
    steps (other, 700); // half-way up
    EXPECT_TRUE (other.isOffAndShallBeOff());
    other.switchOff();
    // From level 700 the next step gives 0, not 699. The off flag is still set from the start,
    // since clearing it takes the full ramp.
    EXPECT_EQ (other.softFadeStep(), 0);
    EXPECT_TRUE (other.m_bIsOff.load());
}

TEST (CQUOXEffectOversampling, PreparesOnlyWhenTheFlagChanges)
{
    TestUnit unit;
    unit.setOversampling (48000, true);
    // Oversampling runs at four times the given rate: 48000 * 4 = 192000.
    EXPECT_EQ (unit.m_iSampleRate, 192000);
    EXPECT_TRUE (unit.m_bOversampling);
    EXPECT_EQ (unit.prepares, 1);
    EXPECT_DOUBLE_EQ (unit.lastPrepareRate, 192000.0);
    EXPECT_EQ (unit.m_iExpectedSamplesPerBlock, 100);

    unit.setOversampling (48000, true);
    EXPECT_EQ (unit.prepares, 1);

    TestUnit plain;
    // A new unit already has the flag off, so the rate is stored without a prepare.
    plain.setOversampling (44100, false);
    EXPECT_EQ (plain.m_iSampleRate, 44100);
    EXPECT_EQ (plain.prepares, 0);
}

TEST (CQUOXEffectCreator, RefusedOrOutOfRangeParametersStopConstructionLoudly)
{
    QUOXAudioProcessor processor;
    TestUnit unit;
    unit.m_processor = &processor;
    unit.m_effectName = CQUOXEffect::kEngineName;
    std::atomic<float>* field = nullptr;
    juce::NormalisableRange<float> range (0.0f, 1.0f);
    const int before = processor.getParameters().size();

    // A second parameter under an existing id would leave two fields sharing one value.
    EXPECT_THROW (unit.createAndAddParameter (&field, &processor.parameterState, "m_fMasterVolumedB", "dup", "dup", 0.0f, 0, 0,
                                              range, nullptr, nullptr, false, true, false, false, false),
                  std::logic_error);
    EXPECT_EQ (field, nullptr);
    // This id is new, so it is the 220 that gets refused; the call above passed 0 in that place.
    EXPECT_THROW (unit.createAndAddParameter (&field, &processor.parameterState, "m_fNewOne", "new", "new", 0.0f, 0, 220,
                                              range, nullptr, nullptr, false, true, false, false, false),
                  std::logic_error);
    EXPECT_EQ (processor.getParameters().size(), before);
}

TEST (CQUOXEffectHandOver, MarksFoldUntilTheAudioThreadTakesThem)
{
    TestUnit unit;
    EXPECT_EQ (unit.takeChangedParameters(), 0u);
    unit.markParameterChanged (0);
    unit.markParameterChanged (5);
    unit.markParameterChanged (5);
    unit.markParameterChanged (64); // out of range: ignored
    unit.markParameterChanged (-1);
    // Index n becomes bit n, so 0 and 5 give 1 + 32 = 33, and marking 5 twice still sets one bit.
    EXPECT_EQ (unit.takeChangedParameters(), (1u << 0) | (1u << 5));
    EXPECT_EQ (unit.takeChangedParameters(), 0u);

    // Marks from another thread are never lost, however they interleave with the takes.
    std::atomic<bool> done { false };
    std::thread writer ([&] {
        for (int i = 0; i < 100000; ++i)
            unit.markParameterChanged (i % 17);
        done = true;
    });
    uint64_t seen = 0;
    while (! done.load())
        seen |= unit.takeChangedParameters();
    writer.join();
    // The writer may have marked more after the last take in the loop, so one take after the join
    // is needed.
    seen |= unit.takeChangedParameters();
    // i % 17 runs through 0 to 16, which fills the 17 low bits: 131071.
    EXPECT_EQ (seen, (uint64_t { 1 } << 17) - 1);
}
