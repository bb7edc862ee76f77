// The parameter tree and its undo history with every thread a host uses running at once: automation
// of every parameter from a host thread, state saves and restores from another, program changes on
// the message thread and as MIDI on the audio thread, automation inside the audio callback, bypassed
// blocks, and the message thread's own timers (the parameter state writing into its tree) and undo
// steps. Built with -DQUILLMOTH2_TSAN=ON this group is the ThreadSanitizer check of those paths.
#include "QUOXMessagePump.h"
#include "QUOXTestPresetFolder.h"

#include <atomic>
#include <cmath>
#include <thread>

using namespace QUOXPatchTestSupport;

namespace
{
void restore (QUOXAudioProcessor& processor, const juce::MemoryBlock& state)
{
    processor.setStateInformation (state.getData(), (int) state.getSize());
}

// A host's audio callback: blocks under the callback lock, automation of eight parameters per block
// inside it, notes, MIDI program changes now and then, and a bypassed block now and then.
class HostAudioThread
{
public:
    explicit HostAudioThread (QUOXAudioProcessor& p) : processor (p)
    {
        processor.setRateAndBufferSizeDetails (48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
        thread = std::thread ([this] { run(); });
    }
    ~HostAudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<bool> running { true }, nonFinite { false }, programChanges { true }, automation { true };
    std::atomic<int> blocks { 0 };

private:
    void run()
    {
        juce::Random random (11);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        auto& parameters = processor.getParameters();
        for (int count = 0; running; ++count)
        {
            midi.clear();
            if (count % 30 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + count % 24, (juce::uint8) 100), 0);
            if (count % 30 == 15)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            if (programChanges && count % 90 == 45)
                midi.addEvent (juce::MidiMessage::programChange (1, random.nextInt (4)), 10);
            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                for (int i = 0; automation && i < 8; ++i)
                    parameters[random.nextInt (QUOXAudioProcessor::kNumHostParameters)]->setValueNotifyingHost (random.nextFloat());
                buffer.clear();
                if (count % 97 == 96)
                    processor.processBlockBypassed (buffer, midi);
                else
                    processor.processBlock (buffer, midi);
                if (hasNonFinite (buffer))
                    nonFinite = true;
            }
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    QUOXAudioProcessor& processor;
    std::thread thread;
};

// Every parameter's child of the parameter tree holds the value the parameter holds (once the
// parameter state has written what changed last).
void expectTreeFollowsParameters (QUOXAudioProcessor& processor)
{
    const auto tree = processor.parameterState.copyState();
    int checked = 0;
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;
        const auto child = tree.getChildWithProperty ("id", ranged->paramID);
        ASSERT_TRUE (child.isValid()) << ranged->paramID;
        EXPECT_FLOAT_EQ ((float) child.getProperty ("value"), processor.parameterState.getRawParameterValue (ranged->paramID)->load())
            << ranged->paramID;
        ++checked;
    }
    EXPECT_EQ (checked, QUOXAudioProcessor::kNumHostParameters);
}
} // namespace

TEST (QUOXParameterTreeThreads, AutomationRestoresProgramChangesAndUndoRunTogether)
{
    QUOXTestFolder folder;
    QUOXAudioProcessor processor;
    makePresetFolder (processor, folder);
    ASSERT_EQ (processor.getNumPrograms(), 4);

    QUOXAudioProcessor source;
    changeEverything (source, 29);
    const auto sourceState = stateOf (source);

    HostAudioThread audio (processor);
    std::atomic<bool> stop { false };
    std::atomic<int> automationRounds { 0 }, restores { 0 };

    // A host's automation thread: every parameter every 10 ms.
    std::thread automation ([&] {
        juce::Random random (5);
        auto& parameters = processor.getParameters();
        while (! stop)
        {
            for (int i = 0; i < QUOXAudioProcessor::kNumHostParameters; ++i)
                parameters[i]->setValueNotifyingHost (random.nextFloat());
            ++automationRounds;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    });
    // A host saving its project and restoring states on a thread of its own.
    std::thread host ([&] {
        for (int i = 0; ! stop; ++i)
        {
            const auto saved = stateOf (processor);
            restore (processor, i % 2 == 0 ? sourceState : saved);
            ++restores;
            for (int w = 0; w < 25 && ! stop; ++w)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    });

    // The message thread: a host program change every 300 ms, an editor's undo and redo steps, and
    // the message loop with the parameter state's timer. At least 4 s, and on until every thread
    // has done a good share of its work (a slow build or a busy machine takes longer).
    const auto start = juce::Time::getMillisecondCounter();
    auto enoughDone = [&] {
        const auto elapsed = juce::Time::getMillisecondCounter() - start;
        return elapsed > 120000
               || (elapsed > 4000 && restores.load() > 6 && automationRounds.load() > 20 && audio.blocks.load() > 200);
    };
    for (int i = 0; ! enoughDone(); ++i)
    {
        if (i % 30 == 0)
            processor.setCurrentProgram (1 + (i / 30) % 3);
        if (i % 7 == 3)
        {
            processor.undoManager.beginNewTransaction();
            if (i % 2 == 0)
                processor.undoManager.undo();
            else
                processor.undoManager.redo();
        }
        pumpMessages (10);
    }
    stop = true;
    automation.join();
    host.join();
    audio.programChanges = false;
    // The audio thread keeps answering the loads still running.
    QUOXMessagePump::runUntil ([&] { return ! loadersBusy (processor); }, 60000);
    audio.stop();

    EXPECT_FALSE (audio.nonFinite.load());
    EXPECT_GT (automationRounds.load(), 20);
    EXPECT_GT (restores.load(), 6);
    EXPECT_GT (audio.blocks.load(), 200);

    // The last restore holds, in the parameters and, once the message thread installed it, in the tree.
    restore (processor, sourceState);
    expectSameParameters (processor, source);
    EXPECT_TRUE (QUOXMessagePump::runUntil ([&] { return ! processor.installPendingParameterTree(); }, 60000));
    pumpMessages (50);
    expectSameParameters (processor, source);
    expectTreeFollowsParameters (processor);
    EXPECT_FALSE (processor.undoManager.canUndo());
}

namespace
{
struct RestoreAfterProgramCase
{
    const char* name;
    bool restoreOnHostThread;
    bool audioRunning;
};

void PrintTo (const RestoreAfterProgramCase& c, std::ostream* os)
{
    *os << c.name;
}

const RestoreAfterProgramCase restoreAfterProgramCases[] = {
    { "message thread, no audio", false, false },
    { "host thread, no audio", true, false },
    { "message thread, audio running", false, true },
    { "host thread, audio running", true, true },
};
} // namespace

class QUOXRestoreAfterProgram : public ::testing::TestWithParam<RestoreAfterProgramCase>
{
};

TEST_P (QUOXRestoreAfterProgram, TheRestoredStateHoldsAfterTheProgramLoaderFinishes)
{
    const auto& c = GetParam();
    QUOXTestFolder folder;
    QUOXAudioProcessor processor;
    makePresetFolder (processor, folder);
    ASSERT_EQ (processor.getNumPrograms(), 4);

    QUOXAudioProcessor source;
    changeEverything (source, 31);
    source.parameterState.getParameter ("m_fMasterVolumedB")->setValueNotifyingHost (0.513115f);
    const auto state = stateOf (source);

    std::unique_ptr<HostAudioThread> audio;
    if (c.audioRunning)
    {
        audio = std::make_unique<HostAudioThread> (processor);
        audio->programChanges = false;
        audio->automation = false;
    }

    for (int round = 0; round < 4; ++round)
    {
        // The host selects a program and at once restores a project's state.
        processor.setCurrentProgram (1 + round % 3);
        if (c.restoreOnHostThread)
            std::thread ([&] { restore (processor, state); }).join();
        else
            restore (processor, state);

        ASSERT_TRUE (QUOXMessagePump::runUntil ([&] { return ! loadersBusy (processor); }, 60000)) << c.name;
        pumpMessages (20);
        EXPECT_EQ (processor.getCurrentPreset().name, "Round Trip") << c.name << ", round " << round;
        EXPECT_FLOAT_EQ (processor.parameterState.getParameter ("m_fMasterVolumedB")->getValue(), 0.513115f)
            << c.name << ", round " << round;
        expectSameParameters (processor, source);
        expectTreeFollowsParameters (processor);
        // Past the guard after a restore, so that the next round's selection is taken.
        pumpMessages ((int) QUOXAudioProcessor::kProgramGuardAfterRestoreMs + 50);
    }
    if (audio != nullptr)
    {
        EXPECT_FALSE (audio->nonFinite.load()) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P (Threads, QUOXRestoreAfterProgram, ::testing::ValuesIn (restoreAfterProgramCases));

TEST (QUOXParameterTreeThreads, AStateRestoredOnAHostThreadReachesTheTreeOnTheMessageThread)
{
    QUOXAudioProcessor source;
    changeEverything (source, 37);
    const auto state = stateOf (source);

    QUOXAudioProcessor processor;
    const auto treeBefore = processor.parameterState.state;
    std::thread ([&] { restore (processor, state); }).join();
    // The values hold at once; the tree is the message thread's and is replaced there.
    expectSameParameters (processor, source);
    EXPECT_EQ (processor.parameterState.state, treeBefore);
    // A save from the host meanwhile is the restored state.
    QUOXAudioProcessor copy;
    std::thread ([&] { restore (copy, stateOf (processor)); }).join();
    expectSameParameters (copy, source);
    EXPECT_EQ (copy.getCurrentPreset().name, "Round Trip");

    EXPECT_TRUE (QUOXMessagePump::runUntil ([&] { return processor.parameterState.state != treeBefore; }, 60000));
    expectTreeFollowsParameters (processor);
    EXPECT_EQ (processor.undoManager.getNumActionsInCurrentTransaction(), 0) << "installing the tree records no undo step";
}
