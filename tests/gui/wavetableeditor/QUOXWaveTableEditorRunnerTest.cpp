#include "WaveTableEditTestSupport.h"

#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "processor/QUOXAudioProcessor.h"

#include "../../processor/QUOXScopedDataFolder.h"

#include <gtest/gtest.h>

#include <thread>

using namespace wtedit;
using RunResult = QUOXWaveTableEditorComponent::RunResult;

namespace
{
// A processor whose bank 0 plays a known four-position table, with its editing state.
struct BankFixture
{
    QUOXScopedDataFolder folder;
    QUOXAudioProcessor processor;
    QUOXWaveTableEditState state { &processor };
    CQUOXOscillatorBank& bank = processor.getOscillatorBank (0);

    BankFixture()
    {
        auto table = fourPositionTable();
        table->multiSelect = false;
        table->selectedWTPos = 0;
        bank.setWaveTable (table);
        state.storeEditSnapshot (*table);
    }

    // The table the bank will play next: the changed one, else the current one.
    std::shared_ptr<CQUOXWaveTable> newest() const
    {
        auto changed = bank.getChangedWaveTable();
        return changed != nullptr ? changed : bank.getCurrentWaveTable();
    }
};
} // namespace

TEST (QUOXWaveTableEditorRunner, ARunHandsTheWorkingTableToTheBank)
{
    BankFixture f;
    f.bank.undoPending = false;
    EXPECT_EQ (QUOXWaveTableEditorComponent::runEditorOperation (0, -100.0, 0, kN - 1, f.state, 0.0f, 0.0f, nullptr), RunResult::handedOver);
    EXPECT_EQ (peakOf (cycleAt (*f.newest(), 0)), 0.0f);
    EXPECT_EQ (cycleAt (*f.newest(), 1), saw());
    EXPECT_TRUE (f.bank.undoPending.load());
    EXPECT_EQ (f.bank.editCounter.load(), 0);
    EXPECT_EQ (QUOXWaveTableEditorComponent::editLock.load(), 0);

    // An unknown code changes no cycle but still hands the table in.
    f.bank.undoPending = false;
    EXPECT_EQ (QUOXWaveTableEditorComponent::runEditorOperation (99, 0.0, 0, 0, f.state, 0.0f, 0.0f, nullptr), RunResult::handedOver);
    EXPECT_TRUE (f.bank.undoPending.load());
}

TEST (QUOXWaveTableEditorRunner, ARequestWhileTheLockIsHeldHasNoEffect)
{
    BankFixture f;
    const auto before = f.newest();
    const int changes = before->changeCounter.load();
    ASSERT_TRUE (QUOXWaveTableEditorComponent::tryTakeEditLock());
    EXPECT_EQ (QUOXWaveTableEditorComponent::runEditorOperation (33, 0.0, 0, kN - 1, f.state, 0.0f, 0.0f, nullptr), RunResult::dropped);
    auto source = makeTable ({ saw() });
    EXPECT_EQ (runOn (f.state, source, 33, 0.0), RunResult::dropped);
    QUOXWaveTableEditorComponent::releaseEditLock();

    EXPECT_EQ (f.newest(), before);
    EXPECT_EQ (before->changeCounter.load(), changes);
    EXPECT_EQ (cycleAt (*source, 0), saw());
    EXPECT_EQ (f.bank.editCounter.load(), 0);
}

TEST (QUOXWaveTableEditorRunner, OperationsReadTheNewestTableNotThePlayedOne)
{
    BankFixture f;
    // A drawn cycle waits in the bank as its changed table; a Normalize right after must keep it.
    std::shared_ptr<CQUOXWaveTable> working;
    f.bank.getWaveTableForEditing (working, false, false);
    working->setNaiveTable (0, sine (3, 0.5f), true, 0);
    f.bank.setChangedWaveTable (working);

    QUOXWaveTableEditorComponent::runEditorOperation (12, 0.0, 0, 0, f.state, 0.0f, 0.0f, nullptr);
    const auto& out = cycleAt (*f.newest(), 0);
    EXPECT_NEAR (peakOf (out), 1.0f, 1.0e-5f);
    EXPECT_NEAR (harmonic (out, 3), 1.0, 1.0e-3);
}

TEST (QUOXWaveTableEditorRunner, WithASourceTheBankIsUntouchedAndTheSnapshotIsTheSourceAtEntry)
{
    BankFixture f;
    const auto before = f.newest();
    auto source = makeTable ({ saw(), sine (2) });
    runOn (f.state, source, 41, 0.0);
    EXPECT_EQ (f.newest(), before);
    EXPECT_EQ (cycleAt (*f.state.getEditSnapshot(), 0), saw());
    EXPECT_EQ (cycleAt (*source, 0)[100], -saw()[100]);
}

TEST (QUOXWaveTableEditorRunner, APatchLoadedDuringTheRunKeepsTheLoadedTables)
{
    BankFixture f;
    auto loaded = makeTable ({ sine (5) });
    // Stands in for a patch load that completes while the run works: once the run has taken its
    // working table, the loader installs its own table and counts the load.
    std::thread loader ([&f, loaded] {
        while (f.bank.editCounter.load() == 0 || f.bank.getChangedWaveTable() == nullptr)
            std::this_thread::yield();
        f.bank.setWaveTable (loaded);
        f.processor.patchLoadCounter += 2;
    });
    const auto result = QUOXWaveTableEditorComponent::runEditorOperation (18, 100.0, 0, 0, f.state, 0.0f, 0.0f, nullptr);
    loader.join();
    EXPECT_EQ (result, RunResult::discarded);
    EXPECT_EQ (f.bank.editCounter.load(), 0);
    EXPECT_EQ (f.newest(), loaded);
    EXPECT_EQ (loaded->numPositions.load(), 1);

    // A run that starts while a load is applying a patch is dropped as well.
    f.processor.patchLoadCounter += 1;
    EXPECT_EQ (QUOXWaveTableEditorComponent::runEditorOperation (33, 0.0, 0, kN - 1, f.state, 0.0f, 0.0f, nullptr), RunResult::discarded);
    EXPECT_NEAR (harmonic (cycleAt (*f.newest(), 0), 5), 1.0, 1.0e-3);
    f.processor.patchLoadCounter += 1;
}

TEST (QUOXWaveTableEditorRunner, GenerationsNeverGrowPast256Positions)
{
    BankFixture f;
    auto big = makeTable (std::vector<Cycle> (256, saw()));
    f.bank.setWaveTable (big);
    for (int op : { 17, 18, 19, 20, 21 })
    {
        QUOXWaveTableEditorComponent::runEditorOperation (op, 50.0, 0, 0, f.state, 0.0f, 0.0f, nullptr);
        EXPECT_LE (f.newest()->numPositions.load(), 256) << op;
    }
}
