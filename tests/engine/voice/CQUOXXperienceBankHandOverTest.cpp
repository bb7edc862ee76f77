// The oscillator banks' hand-overs reach the audio thread through one announcement word: a block
// looks only at the banks announced since its last look and at those the last block left with
// work. Each way a bank is given work must make a later block take it, at any host block size, and
// a bank left waiting (an edit held open, a fade running) must be looked at again without any new
// announcement. Built with -DQUILLMOTH2_TSAN=ON the threaded case is also the ThreadSanitizer
// check of the hand-over.
#include "engine/voice/CQUOXXperience.h"
#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace
{
using namespace VoiceRenderHarness;

// A table of one sine position with the given harmonic, as an editor would make it.
std::shared_ptr<CQUOXWaveTable> sineTable (CQUOXOscillatorBank& bank, int harmonic)
{
    auto table = bank.takeWaveTableForEditing (true, false);
    std::vector<float> cycle ((size_t) CQUOXWaveTable::kCycleLength);
    for (int i = 0; i < CQUOXWaveTable::kCycleLength; ++i)
        cycle[(size_t) i] = (float) std::sin (2.0 * M_PI * harmonic * i / CQUOXWaveTable::kCycleLength);
    table->setNaiveTable (0, cycle, true, 0);
    return table;
}

struct Engine
{
    explicit Engine (int blockSize) : p (makeProcessor (48000.0, 512)), block (blockSize) {}

    // One engine block; the first held note (when asked for) keeps the engine out of its silent skip.
    void run (bool noteOn = false)
    {
        juce::AudioBuffer<float> buffer (2, block);
        buffer.clear();
        juce::MidiBuffer midi;
        if (noteOn)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        p->engine.processAudioBuffer (buffer, midi, false, false, 0.0, 0.0, 0.0, 0.0, 120.0);
    }
    // Runs blocks until `done` holds; false when it still does not after `limit` blocks.
    bool runUntil (const std::function<bool()>& done, int limit)
    {
        for (int i = 0; i < limit; ++i)
        {
            if (done())
                return true;
            run();
        }
        return done();
    }

    std::unique_ptr<QUOXAudioProcessor> p;
    int block;
};

// More than a fade over one cycle of the lowest note takes at any of the blocks below.
constexpr int kFadeBlocks = 48000;
} // namespace

TEST (CQUOXXperienceBankHandOver, EveryWayABankIsGivenWorkIsTakenByALaterBlock)
{
    struct Case
    {
        const char* name;
        bool notePlaying;
        // Gives bank b its work and returns the table that must end up current.
        std::function<std::shared_ptr<CQUOXWaveTable> (Engine&, int b)> give;
    };
    const Case cases[] = {
        { "an edited table handed in", false,
          [] (Engine& e, int b) {
              auto& bank = e.p->getOscillatorBank (b);
              auto t = sineTable (bank, 3);
              bank.handInEditedWaveTable (t);
              return t;
          } },
        { "an edited table handed in while a note fades over to it", true,
          [] (Engine& e, int b) {
              auto& bank = e.p->getOscillatorBank (b);
              auto t = sineTable (bank, 5);
              bank.handInEditedWaveTable (t);
              return t;
          } },
        { "an edit held open over blocks, then closed without a word", false,
          [] (Engine& e, int b) {
              auto& bank = e.p->getOscillatorBank (b);
              auto t = sineTable (bank, 2);
              bank.editCounter.fetch_add (1); // another editor still at work, as the scope's drag holds it
              bank.handInEditedWaveTable (t);
              for (int i = 0; i < 8; ++i)
                  e.run();
              EXPECT_EQ (bank.getChangedWaveTable(), t) << "the table waits while the edit is open";
              bank.editCounter.fetch_sub (1);
              return t;
          } },
        { "a table taken over off the audio thread, left pending", false,
          [] (Engine& e, int b) {
              auto& bank = e.p->getOscillatorBank (b);
              auto t = sineTable (bank, 4);
              bank.handInEditedWaveTable (t);
              // As the idle hand-over takes it: the fade and the pending table are left to the blocks.
              bank.acceptChangedWaveTable();
              EXPECT_EQ (bank.getPendingWaveTable(), t);
              return t;
          } },
        { "a new engine preparation between the hand-in and the block", false,
          [] (Engine& e, int b) {
              auto& bank = e.p->getOscillatorBank (b);
              auto t = sineTable (bank, 6);
              bank.handInEditedWaveTable (t);
              e.p->engine.prepareForPlay (256, 44100.0);
              return t;
          } },
    };
    for (const int block : { 1, 17, 64 })
        for (const auto& c : cases)
            for (const int b : { 0, 3 })
            {
                SCOPED_TRACE (::testing::Message() << c.name << ", bank " << b << ", block " << block);
                Engine e (block);
                e.run (c.notePlaying);
                // Settled: every bank looked at and found without work, so none is due any more.
                for (int i = 0; i < 4; ++i)
                    e.run();
                auto& bank = e.p->getOscillatorBank (b);
                const auto wanted = c.give (e, b);
                ASSERT_TRUE (e.runUntil ([&] { return bank.getCurrentWaveTable() == wanted; }, kFadeBlocks / block + 64));
                EXPECT_EQ (bank.getChangedWaveTable(), nullptr);
                EXPECT_EQ (bank.getPendingWaveTable(), nullptr);
                EXPECT_FALSE (bank.fadeRunning.load());
                // And the bank, settled again, still takes the next table.
                auto next = sineTable (bank, 7);
                bank.handInEditedWaveTable (next);
                EXPECT_TRUE (e.runUntil ([&] { return bank.getCurrentWaveTable() == next; }, kFadeBlocks / block + 64));
            }
}

TEST (CQUOXXperienceBankHandOver, TablesHandedInFromOtherThreadsWhileBlocksRunAreAllTaken)
{
    constexpr int kRounds = 40;
    // A table not current this many blocks after its hand-in counts as lost; a fade over one cycle
    // of the held note takes a few hundred blocks of one sample.
    constexpr int64_t kBlocksBeforeLost = 200000;
    auto p = makeProcessor (48000.0, 64);
    std::atomic<int64_t> blocks { 0 };
    std::atomic<bool> stop { false };

    std::thread audio ([&] { runHeldNoteBlocks (*p, stop, blocks, [] {}); });

    std::atomic<int> lost { 0 };
    std::vector<std::thread> writers;
    for (int b = 0; b < 4; ++b)
        writers.emplace_back ([&, b] {
            auto& bank = p->getOscillatorBank (b);
            for (int r = 1; r <= kRounds; ++r)
            {
                auto t = sineTable (bank, 1 + r % 9);
                // Now and then another editor holds the bank open across the hand-in.
                const bool heldOpen = r % 4 == 0;
                if (heldOpen)
                    bank.editCounter.fetch_add (1);
                bank.handInEditedWaveTable (t);
                if (heldOpen)
                {
                    const int64_t from = blocks.load (std::memory_order_acquire);
                    while (blocks.load (std::memory_order_acquire) - from < 3)
                        std::this_thread::yield();
                    bank.editCounter.fetch_sub (1);
                }
                const int64_t from = blocks.load (std::memory_order_acquire);
                while (bank.getCurrentWaveTable() != t)
                {
                    // This writer is the bank's message thread: it frees what the blocks handed back.
                    bank.releaseRetiredTables();
                    if (blocks.load (std::memory_order_acquire) - from > kBlocksBeforeLost)
                    {
                        lost.fetch_add (1);
                        break;
                    }
                    std::this_thread::yield();
                }
            }
        });
    for (auto& w : writers)
        w.join();
    stop.store (true, std::memory_order_release);
    audio.join();
    EXPECT_EQ (lost.load(), 0);
    for (int b = 0; b < 4; ++b)
        p->getOscillatorBank (b).releaseRetiredTables();
}
