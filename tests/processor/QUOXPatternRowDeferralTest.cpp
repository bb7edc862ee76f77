// A pattern parameter changed while an editor holds the pattern is applied at a later block, unless
// a patch load has replaced the pattern since: that row belonged to the patch that was replaced.
#include "QUOXPatchTestSupport.h"

#include <atomic>
#include <thread>

namespace
{
struct DeferralCase
{
    const char* what;
    bool markedDuringLoad;   // the load sequence is odd when the row is marked
    int loadStepsAfterMark;  // how far the load sequence moves before the next block
    double expectedSustain;  // the played MSEG's sustain level after that block
};

constexpr double kMarkedSustain = 0.4, kRewrittenSustain = 0.7;

const DeferralCase deferralCases[] = {
    { "no load: the newest value wins over the edit", false, 0, kMarkedSustain },
    { "a whole load since: the row belonged to the old patch", false, 2, kRewrittenSustain },
    { "a load begun since and still running", false, 1, kRewrittenSustain },
    { "marked while a load ran that has ended: the new patch's value", true, 1, kMarkedSustain },
    { "marked during one load, another load since", true, 3, kRewrittenSustain },
};

double sustainPointLevel (const CQUOXMSEGData& data)
{
    for (const auto& point : data.controlPoints)
        if (point.isSustain)
            return point.yVal;
    return -1.0;
}

// Prepares the processor with MSEG 1's edited copy made an ADSR (with a sustain point); returns
// that copy.
CQUOXMSEGData& prepareWithADSR (QUOXAudioProcessor& processor)
{
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    auto& edited = processor.engine.m_settingsObject.m_MSEGData_changed[0];
    const juce::ScopedLock lock (edited.editLock);
    edited.initToADSR (0);
    edited.needsRecalc = 1;
    return edited;
}

class QUOXPatternRowDeferral : public ::testing::TestWithParam<DeferralCase>
{
};
} // namespace

TEST_P (QUOXPatternRowDeferral, RowsMarkedBeforeALoadAreDropped)
{
    const auto& c = GetParam();
    QUOXAudioProcessor processor;
    auto& edited = prepareWithADSR (processor);
    QUOXPatchTestSupport::renderBlocks (processor, 1, 256);
    if (c.markedDuringLoad)
        processor.patchLoadCounter += 1;

    {
        const juce::ScopedLock lock (edited.editLock);
        // Automation from another thread finds the pattern busy and defers the row.
        const int deferredBefore = processor.engine.numDeferredPatternRows();
        std::thread automation ([&processor] {
            auto* p = processor.parameterState.getParameter ("m_fSustainLevel_MSEG1");
            p->setValueNotifyingHost (p->convertTo0to1 ((float) (kMarkedSustain * 100.0)));
        });
        automation.join();
        ASSERT_EQ (processor.engine.numDeferredPatternRows(), deferredBefore + 1) << c.what;

        // The holder rewrites the pattern, as a load reads the new patch's shape under this lock.
        for (auto& point : edited.controlPoints)
            if (point.isSustain)
                point.yVal = kRewrittenSustain;
        edited.needsRecalc = 1;
    }
    processor.patchLoadCounter += c.loadStepsAfterMark;

    QUOXPatchTestSupport::renderBlocks (processor, 1, 256);
    EXPECT_NEAR (sustainPointLevel (processor.engine.m_settingsObject.m_MSEGData[0]), c.expectedSustain, 1.0e-9) << c.what;
}

INSTANTIATE_TEST_SUITE_P (Loads, QUOXPatternRowDeferral, ::testing::ValuesIn (deferralCases));

namespace
{
struct BusyCase
{
    const char* what;
    int blocksWhileBusy; // blocks rendered while another thread still holds the pattern
    int marks;           // rows marked while it is held, the last value winning
};

const BusyCase busyCases[] = {
    { "free again before the next block", 0, 1 },
    { "busy over one block", 1, 1 },
    { "busy over three blocks, marked twice", 3, 2 },
};

class QUOXPatternRowDeferralWhileBusy : public ::testing::TestWithParam<BusyCase>
{
};
} // namespace

// A row whose pattern is still held when a block comes stays marked: each later block looks again,
// with no new mark in between, until the pattern is free.
TEST_P (QUOXPatternRowDeferralWhileBusy, AppliedOnceThePatternIsFree)
{
    const auto& c = GetParam();
    QUOXAudioProcessor processor;
    auto& edited = prepareWithADSR (processor);
    QUOXPatchTestSupport::renderBlocks (processor, 2, 256);
    const double before = sustainPointLevel (processor.engine.m_settingsObject.m_MSEGData[0]);

    // An editor on another thread holds the pattern until told to let go.
    std::atomic<bool> held { false }, release { false };
    std::thread editor ([&] {
        const juce::ScopedLock lock (edited.editLock);
        held = true;
        while (! release)
            std::this_thread::yield();
    });
    while (! held)
        std::this_thread::yield();
    const int deferredBefore = processor.engine.numDeferredPatternRows();
    auto* p = processor.parameterState.getParameter ("m_fSustainLevel_MSEG1");
    for (int k = 0; k < c.marks; ++k)
        p->setValueNotifyingHost (p->convertTo0to1 ((float) ((kMarkedSustain + 0.1 * (c.marks - 1 - k)) * 100.0)));
    ASSERT_EQ (processor.engine.numDeferredPatternRows(), deferredBefore + c.marks) << c.what;

    QUOXPatchTestSupport::renderBlocks (processor, c.blocksWhileBusy, 256);
    EXPECT_EQ (sustainPointLevel (processor.engine.m_settingsObject.m_MSEGData[0]), before) << c.what;
    release = true;
    editor.join();

    QUOXPatchTestSupport::renderBlocks (processor, 1, 256);
    EXPECT_NEAR (sustainPointLevel (processor.engine.m_settingsObject.m_MSEGData[0]), kMarkedSustain, 1.0e-6) << c.what;
    // Nothing is left marked: a further block keeps the value.
    QUOXPatchTestSupport::renderBlocks (processor, 1, 256);
    EXPECT_NEAR (sustainPointLevel (processor.engine.m_settingsObject.m_MSEGData[0]), kMarkedSustain, 1.0e-6) << c.what;
}

INSTANTIATE_TEST_SUITE_P (Busy, QUOXPatternRowDeferralWhileBusy, ::testing::ValuesIn (busyCases));
