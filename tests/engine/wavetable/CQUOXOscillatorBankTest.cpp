/*
 * Checks how an edited wavetable travels from an editor to the voices through three places in the
 * bank: changed, pending and current. An editor raises editCounter, takes a copy, alters it and
 * hands it in as changed. The audio side then calls acceptChangedWaveTable to make it pending and
 * start a fade, and publishPendingWaveTable to make it current once no voice stands in the way.
 * The tests drive these two calls by hand, so they can look at the state between them. The last
 * tests run editor and audio side on real threads and count what must never happen.
 */
#include "OscillatorTestSignals.h"

#include "engine/wavetable/CQUOXOscillatorBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace oscillator_test;

namespace
{
// The settings are declared before the bank that holds a raw pointer to them, so they are
// destroyed after it.
class OscillatorBank : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings = std::make_unique<CQUOXSettings> (nullptr);
        settings->m_iSampleRate = kRate;
        bank = std::make_unique<CQUOXOscillatorBank> (settings.get(), nullptr, 0);
        bank->setUndoManager (&undoManager);
        bank->setVoicePlayingQuery ([this] { return voicePlaying.load(); });
    }

    // Makes one complete edit of position 0. The count stays raised from the take to the hand-in,
    // because acceptChangedWaveTable takes nothing while it is above zero. The copy is returned so
    // that a test can follow that very object by pointer.
    std::shared_ptr<CQUOXWaveTable> edit (float amplitude)
    {
        std::shared_ptr<CQUOXWaveTable> copy;
        ++bank->editCounter;
        bank->getWaveTableForEditing (copy, false, true);
        copy->setNaiveTable (0, sineCycle (amplitude), true, 0);
        bank->setChangedWaveTable (copy);
        --bank->editCounter;
        return copy;
    }

    // Stands for one audio block: the take-over comes first, the publish last. With no voice
    // sounding, an edit passes through both steps in one call; with one sounding, it can stay
    // pending over several.
    void block()
    {
        bank->acceptChangedWaveTable();
        bank->publishPendingWaveTable();
    }

    std::unique_ptr<CQUOXSettings> settings;
    std::unique_ptr<CQUOXOscillatorBank> bank;
    juce::UndoManager undoManager;
    // Read by the query given to the bank in SetUp, so a test can start or stop the sounding voice
    // between two calls.
    std::atomic<bool> voicePlaying { false };
};
} // namespace

TEST_F (OscillatorBank, StartsWithOneEmptyPlayableTable)
{
    auto current = bank->getCurrentWaveTable();
    ASSERT_NE (current, nullptr);
    EXPECT_EQ (current->numPositions.load(), 1);
    EXPECT_EQ (bank->getPendingWaveTable(), nullptr);
    EXPECT_EQ (bank->getChangedWaveTable(), nullptr);
    EXPECT_TRUE (bank->undoPending.load());
}

TEST_F (OscillatorBank, WithNoVoiceSoundingAnEditBecomesCurrentAtTheEndOfTheBlock)
{
    auto copy = edit (0.5f);
    EXPECT_EQ (bank->getChangedWaveTable(), copy);
    bank->acceptChangedWaveTable();
    EXPECT_EQ (bank->getPendingWaveTable(), copy);
    EXPECT_TRUE (bank->fadeRunning.load());
    // Cleared by hand so that the check below can only pass if the publish itself raises the flag.
    bank->tablePublished = false;
    EXPECT_TRUE (bank->publishPendingWaveTable());
    EXPECT_EQ (bank->getCurrentWaveTable(), copy);
    EXPECT_EQ (bank->getPendingWaveTable(), nullptr);
    EXPECT_FALSE (bank->fadeRunning.load());
    EXPECT_TRUE (bank->tablePublished.load());
}

TEST_F (OscillatorBank, TwoEditsInOneBlockGatherInOneCopy)
{
    auto first = edit (0.5f);
    auto second = edit (0.7f);
    // The first copy was still waiting as changed when the second edit began, so that edit was
    // given the same object and not a new one.
    EXPECT_EQ (first, second);
    block();
    EXPECT_EQ (bank->getCurrentWaveTable(), first);
    // The block has already published the only table, and with nothing pending a publish reports
    // false.
    EXPECT_FALSE (bank->publishPendingWaveTable());
}

TEST_F (OscillatorBank, NothingIsTakenWhileAnEditRunsOrTheLockIsHeld)
{
    auto copy = edit (0.5f);
    ++bank->editCounter;
    bank->acceptChangedWaveTable();
    EXPECT_EQ (bank->getPendingWaveTable(), nullptr);
    // A count below zero must not block edits for good: the next take-over sets it back to 0 and
    // goes on, so here -3 becomes 0 and the waiting copy becomes pending.
    bank->editCounter = -3;
    bank->acceptChangedWaveTable();
    EXPECT_EQ (bank->editCounter.load(), 0);
    EXPECT_EQ (bank->getPendingWaveTable(), copy);
    bank->publishPendingWaveTable();

    // The audio side only tries the lock: with an editor holding it, the block goes on untouched.
    auto next = edit (0.6f);
    std::atomic<bool> locked { false }, release { false };
    // The lock has to be held by another thread. A JUCE critical section is re-entrant, so a lock
    // held by the test's own thread would let its try succeed.
    std::thread holder ([&]
    {
        const juce::ScopedLock lock (bank->bankLock);
        locked = true;
        while (! release)
            std::this_thread::yield();
    });
    // Without this wait the calls below could run before the holder owns the lock, and would then
    // take the table.
    while (! locked)
        std::this_thread::yield();
    const auto start = std::chrono::steady_clock::now();
    bank->acceptChangedWaveTable();
    EXPECT_FALSE (bank->publishPendingWaveTable());
    // The holder lets go only after this check, so a call that blocked on the lock without a limit
    // would hang here; the bound also catches one that waits for a while and gives up.
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (50));
    EXPECT_EQ (bank->getChangedWaveTable(), next);
    release = true;
    holder.join();
    block();
    EXPECT_EQ (bank->getCurrentWaveTable(), next);
}

TEST_F (OscillatorBank, AnEditArrivingDuringAFadeWaitsForThePublish)
{
    voicePlaying = true;
    auto first = edit (0.5f);
    bank->acceptChangedWaveTable();
    EXPECT_FALSE (bank->publishPendingWaveTable()); // a voice plays and none has switched yet

    // The first table is already pending and the voices may read it, so this edit must get a copy
    // of its own.
    auto second = edit (0.8f);
    EXPECT_NE (first, second);
    bank->acceptChangedWaveTable();
    EXPECT_EQ (bank->getPendingWaveTable(), first);
    EXPECT_EQ (bank->getChangedWaveTable(), second);

    // A voice switches and cross-fades, then finishes.
    bank->fadeDone = true;
    // One voice is marked as still cross-fading. Although fadeDone is set, the publish has to wait
    // until this mark is back at 0, since that voice still needs the old table.
    bank->voiceInFade[2] = 1;
    EXPECT_FALSE (bank->publishPendingWaveTable());
    bank->voiceInFade[2] = 0;
    EXPECT_TRUE (bank->publishPendingWaveTable());
    EXPECT_EQ (bank->getCurrentWaveTable(), first);

    // The publish has emptied the pending place, so the second edit, held back until now, can move
    // up.
    bank->acceptChangedWaveTable();
    EXPECT_EQ (bank->getPendingWaveTable(), second);
}

// A pending table whose fade the silence handling cleared is published, never dropped.
TEST_F (OscillatorBank, APendingTableWithAClearedFadeIsStillPublished)
{
    voicePlaying = true;
    auto first = edit (0.5f);
    bank->acceptChangedWaveTable();
    bank->fadeRunning = false;
    auto second = edit (0.9f);
    bank->acceptChangedWaveTable();
    EXPECT_EQ (bank->getPendingWaveTable(), first);
    // The voice still counts as playing, but with no fade running there is nothing to wait for.
    EXPECT_TRUE (bank->publishPendingWaveTable());
    EXPECT_EQ (bank->getCurrentWaveTable(), first);
    block();
    voicePlaying = false;
    block();
    EXPECT_EQ (bank->getCurrentWaveTable(), second);
}

TEST_F (OscillatorBank, UndoBringsBackTheTableBeforeTheEditOnce)
{
    auto original = bank->getCurrentWaveTable();
    // This tick comes before any edit, so it must not create an undo step.
    bank->timerCallback();
    EXPECT_FALSE (undoManager.canUndo());

    auto edited = edit (0.5f);
    block();
    bank->timerCallback();
    ASSERT_TRUE (undoManager.canUndo());
    EXPECT_EQ (bank->undoWaveTable, original);

    EXPECT_TRUE (undoManager.undo());
    // A copy of the state before the edit comes back, never the table object the step keeps.
    ASSERT_NE (bank->getChangedWaveTable(), nullptr);
    // Compares the samples and not the pointers, because the restored table is a new object with
    // the same content.
    EXPECT_EQ (bank->getChangedWaveTable()->positions[0].naiveTable, original->positions[0].naiveTable);
    block();
    EXPECT_EQ (bank->getCurrentWaveTable()->positions[0].naiveTable, original->positions[0].naiveTable);

    // Nothing left to restore without a new tick.
    bank->restoreUndoWaveTable();
    EXPECT_EQ (bank->getChangedWaveTable(), nullptr);
}

TEST_F (OscillatorBank, SetWaveTableDropsTheHistoryAndAnyPendingWork)
{
    edit (0.5f);
    bank->acceptChangedWaveTable();
    auto loaded = makeTable (settings.get(), { sawCycle() });
    bank->setWaveTable (loaded);
    EXPECT_EQ (bank->getCurrentWaveTable(), loaded);
    EXPECT_EQ (bank->getPendingWaveTable(), nullptr);
    EXPECT_EQ (bank->getChangedWaveTable(), nullptr);
    EXPECT_FALSE (bank->fadeRunning.load());
    EXPECT_EQ (bank->undoWaveTable, nullptr);
}

TEST_F (OscillatorBank, RecordingAppendsOneCycleUpTo256Positions)
{
    auto table = makeTable (settings.get(), { sineCycle(), sawCycle() });
    bank->setWaveTable (table);
    bank->recordPosition = 1;
    bank->recording = true;

    std::shared_ptr<CQUOXWaveTable> copy;
    bank->getWaveTableForEditing (copy, false, true);
    bank->setChangedWaveTable (copy);
    // The table starts with 2 positions. The first hand-in appends a copy of position 1 and makes
    // 3; this one must not append a fourth.
    bank->setChangedWaveTable (copy); // a second edit of the same copy
    EXPECT_EQ (copy->numPositions.load(), 3);
    EXPECT_EQ (copy->positions[2].naiveTable, copy->positions[1].naiveTable);
    EXPECT_EQ (copy->positions[2].wtPos, 2);

    auto full = std::make_shared<CQUOXWaveTable> (settings.get());
    for (int i = 0; i < 256; ++i)
        full->addPosition();
    // Recording is still on, but a table that already has 256 positions gets no more.
    bank->setChangedWaveTable (full);
    EXPECT_EQ (full->numPositions.load(), 256);
}

// Every edit taken over while recording adds one copy of the recorded position, until the table
// is full; several edits of one changed copy before a take-over add only one.
TEST_F (OscillatorBank, RecordingAddsOnePositionPerTakeOverUntil256)
{
    bank->setWaveTable (makeTable (settings.get(), { sineCycle(), sawCycle() }));
    bank->recordStartPosition = 0;
    bank->recordingSingleCycle = true;
    int expected = 2;
    // The count starts at 2 and grows by one a round, so it reaches 256 in the round with takeOver
    // 253. The 46 rounds after that check that it stays there.
    for (int takeOver = 0; takeOver < 300; ++takeOver)
    {
        edit (0.25f);
        // The second edit overwrites position 0 in the same copy, so the position appended for
        // this round must carry the 0.5 cycle and not the 0.25 one.
        edit (0.5f);
        block();
        expected = std::min (expected + 1, CQUOXOscillatorBank::kMaxRecordedPositions);
        auto current = bank->getCurrentWaveTable();
        ASSERT_EQ (current->numPositions.load(), expected) << takeOver;
        ASSERT_EQ (current->positions.back().naiveTable, current->positions[0].naiveTable) << takeOver;
        bank->releaseRetiredTables();
    }
    EXPECT_EQ (bank->getCurrentWaveTable()->positions[0].naiveTable, sineCycle (0.5f));

    bank->recordingSingleCycle = false;
    bank->setWaveTable (makeTable (settings.get(), { sineCycle(), sawCycle() }));
    edit (0.75f);
    block();
    EXPECT_EQ (bank->getCurrentWaveTable()->numPositions.load(), 2);
}

// A table the audio side replaces is handed to the message thread instead of freed in the block.
TEST_F (OscillatorBank, TheReplacedTableIsReleasedOnTheMessageThread)
{
    // A weak pointer does not keep the table alive, so its expiry shows exactly when the last
    // owner let go.
    std::weak_ptr<CQUOXWaveTable> old = bank->getCurrentWaveTable();
    edit (0.5f);
    block();
    EXPECT_FALSE (old.expired());
    bank->releaseRetiredTables();
    EXPECT_TRUE (old.expired());
}

TEST_F (OscillatorBank, HandedOverTablesAreReadyToPlay)
{
    auto table = std::make_shared<CQUOXWaveTable> (settings.get());
    table->addPosition();
    table->setNaiveTable (0, sawCycle(), false, 0);
    auto copy = table->createSharedCopy (false, false);
    ASSERT_TRUE (copy->positions[0].needsRegeneration.load());
    bank->setChangedWaveTable (copy);
    EXPECT_FALSE (copy->positions[0].needsRegeneration.load());
    for (const auto& e : copy->positions[0].waveTableFreqs)
    {
        // Only the entries in use have to be built; free ones are skipped.
        if (e.isFree.load() == 0)
        {
            EXPECT_EQ (e.needsBuild.load(), 0);
        }
    }
    EXPECT_GE (copy->getRenderCapacity(), 512);
}

// An editor thread hands over new tables as fast as it can while the audio thread renders a voice
// from whatever is current: the output stays finite, tables move over, and no table is ever
// destroyed on the audio thread.
TEST_F (OscillatorBank, HandOverUnderStress)
{
    std::atomic<bool> stop { false };
    std::atomic<int> freedOnAudioThread { 0 }, published { 0 }, nonFinite { 0 };
    std::atomic<std::thread::id> audioThread {};

    // A shared pointer runs its deleter on the thread that drops the last reference, so comparing
    // thread ids here reveals a table destroyed during a block.
    auto deleter = [&] (CQUOXWaveTable* t)
    {
        if (std::this_thread::get_id() == audioThread.load())
            ++freedOnAudioThread;
        delete t;
    };
    const auto saw = sawCycle();
    auto makeCounted = [&] (int positions, uint32_t& seed)
    {
        std::shared_ptr<CQUOXWaveTable> table (new CQUOXWaveTable (settings.get()), deleter);
        for (int p = 0; p < positions; ++p)
            table->addPosition();
        std::vector<float> cycle (saw);
        for (int p = 0; p < positions; ++p)
        {
            // A simple generator whose unsigned arithmetic wraps, giving a repeatable series. Each
            // step picks a sample below 2048 to force to 1, so successive tables differ.
            seed = seed * 1664525u + 1013904223u;
            cycle[(size_t) (seed % 2048)] = 1.0f;
            table->setNaiveTable (p, cycle, true, 0);
        }
        return table;
    };
    uint32_t firstSeed = 7;
    bank->setWaveTable (makeCounted (1, firstSeed));

    std::thread audio ([&]
    {
        audioThread = std::this_thread::get_id();
        CQUOXOscillator osc;
        osc.init (settings.get());
        osc.updateParameters (kRate, CQUOXOscillator::kWaveWavetable, 4, 440.0f, 0, 0.0f);
        osc.prepareSlotBuffers (256);
        osc.setMIDINote (60);
        juce::AudioBuffer<float> out (2, 256);
        // The table this voice plays: a voice keeps its own reference and hands it back to the
        // message thread when it moves on (spares hold it while the release queue is full).
        std::shared_ptr<CQUOXWaveTable> held, spare[8];
        // Gives up a reference without destroying the table here: the bank is asked to take it,
        // and if it refuses, the reference is parked in an empty spare.
        auto retire = [&] (std::shared_ptr<CQUOXWaveTable>& t)
        {
            if (t == nullptr || bank->retireWaveTable (t))
                return;
            for (auto& s : spare)
                if (s == nullptr)
                {
                    s = std::move (t);
                    return;
                }
        };
        while (! stop)
        {
            for (auto& s : spare)
                if (s != nullptr)
                    bank->retireWaveTable (s);
            bank->acceptChangedWaveTable();
            {
                // The local reference ends with this scope, before rendering and publishing, which
                // leaves held as the voice's own claim on the table.
                auto current = bank->getCurrentWaveTable();
                if (current != held)
                {
                    retire (held);
                    held = current;
                }
            }
            out.clear();
            osc.fillPhaseBuffers (4, 0, 256);
            if (held != nullptr)
                held->renderForVoice (osc, 4, out, 0, 256, 0.5f, 0.0f, false, 0, 0, false, true, 0, 256, 256, nullptr, nullptr, false);
            if (! allFinite (out))
                ++nonFinite;
            if (bank->publishPendingWaveTable())
                ++published;
        }
        // Hands back what the voice still owns before the thread's locals go out of scope; the
        // test thread releases it after the join.
        retire (held);
        for (auto& s : spare)
            retire (s);
    });

    std::thread editor ([&]
    {
        uint32_t seed = 1;
        while (! stop)
        {
            auto table = makeCounted (1 + (int) (seed % 3), seed);
            ++bank->editCounter;
            bank->setChangedWaveTable (table);
            --bank->editCounter;
        }
    });

    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (1500);
    while (std::chrono::steady_clock::now() < until)
    {
        bank->timerCallback();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    stop = true;
    audio.join();
    editor.join();
    bank->releaseRetiredTables();

    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_EQ (freedOnAudioThread.load(), 0);
    // Guards against an empty success: with hardly any publishes, the zero counts above would
    // prove little.
    EXPECT_GT (published.load(), 5);
    std::printf ("[ measured ] tables published in 1.5 s of stress: %d\n", published.load());
}

// An editor that raised its count is never handed a table the audio thread has taken (pending or
// already current) while the audio thread takes changed tables over as fast as it can.
TEST_F (OscillatorBank, TheEditableTableIsNeverOneTheAudioThreadHasTaken)
{
    std::atomic<bool> stop { false };
    std::atomic<int> taken { 0 }, handedIn { 0 };
    std::thread audio ([&] {
        while (! stop)
        {
            bank->acceptChangedWaveTable();
            bank->publishPendingWaveTable();
        }
    });
    std::thread editor ([&] {
        for (int i = 0; i < 20000; ++i)
        {
            // Both ways in: the count raised by the caller, or by the take itself.
            std::shared_ptr<CQUOXWaveTable> table;
            if (i % 2 == 0)
            {
                ++bank->editCounter;
                bank->getWaveTableForEditing (table, false, false);
            }
            else
                table = bank->takeWaveTableForEditing (false, false);
            // Checked before the hand-in, while the count is still raised; afterwards the audio
            // thread may rightly take the table. Pending is read before current, so a table
            // published between the two reads is still caught.
            if (table == bank->getPendingWaveTable() || table == bank->getCurrentWaveTable())
                ++taken;
            bank->handInEditedWaveTable (table);
            ++handedIn;
        }
    });
    // The editor ends by itself after its 20000 edits, so the audio loop keeps competing until the
    // last one is done.
    editor.join();
    stop = true;
    audio.join();
    bank->releaseRetiredTables();
    EXPECT_EQ (taken.load(), 0) << "of " << handedIn.load() << " edits";
}
