/*
 * Checks on which thread a patch load or state restore empties the processor's undo history. A
 * test first records a harmless step, then loads, restores or saves on the message thread or on a
 * second thread, and reads canUndo afterwards. Work done off the message thread only posts the
 * clearing, so the history stays until the test pumps messages. On the message thread the history
 * is empty when the call returns.
 */
#include "QUOXMessagePump.h"
#include "QUOXPatchTestSupport.h"

using namespace QUOXPatchTestSupport;

namespace
{
// Changes nothing but reports success, because the undo manager drops an action whose perform
// returns false.
struct MarkAction : juce::UndoableAction
{
    bool perform() override { return true; }
    bool undo() override { return true; }
};

// One undoable step, as a knob gesture on the message thread leaves it.
void makeUndoableEdit (QUOXAudioProcessor& processor)
{
    processor.undoManager.beginNewTransaction ("edit");
    // The manager owns the action from here and deletes it.
    processor.undoManager.perform (new MarkAction());
    ASSERT_TRUE (processor.undoManager.canUndo());
}

juce::String patchText (juce::int64 seed)
{
    QUOXAudioProcessor source;
    changeEverything (source, seed);
    return QUOXPatchFormat::documentText (*source.createPatchXML());
}
} // namespace

TEST (QUOXUndoHistory, ALoaderThreadLeavesTheHistoryToTheMessageThread)
{
    const auto text = patchText (41);
    QUOXAudioProcessor processor;
    makeUndoableEdit (processor);

    // Read before the load starts: a quick loader could otherwise finish first, and the wait would
    // have no change to see.
    const int before = processor.patchLoadCounter.load();
    QUOXPresetElement out;
    ASSERT_TRUE (processor.loadPatchFile (text, false, processor.getCurrentPreset(), 0, &out));
    ASSERT_TRUE (waitForLoad (processor, before));
    waitForLoaders (processor);
    EXPECT_EQ (processor.getCurrentPreset().name, "Round Trip");

    // The load ran on its own thread: the history is as the message thread left it, not cleared
    // and not added to.
    EXPECT_TRUE (processor.undoManager.canUndo());
    // Cleared, the count would be 0; with a change recorded by the load it would be 2.
    EXPECT_EQ (processor.undoManager.getNumActionsInCurrentTransaction(), 1);

    // The fresh start reaches the message thread.
    EXPECT_TRUE (QUOXMessagePump::runUntil ([&] { return ! processor.undoManager.canUndo(); }));
    // An undo would also make canUndo false, but it would leave a redo behind. Both being false
    // means the history was emptied.
    EXPECT_FALSE (processor.undoManager.canRedo());
}

TEST (QUOXUndoHistory, AStateRestoredFromAHostThreadClearsTheHistoryOnTheMessageThread)
{
    QUOXAudioProcessor source;
    changeEverything (source, 43);
    juce::MemoryBlock state;
    source.getStateInformation (state);

    QUOXAudioProcessor processor;
    makeUndoableEdit (processor);
    std::thread host ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); });
    // Joining pumps no messages, so the posted clearing is still waiting when canUndo is read
    // below.
    host.join();
    EXPECT_EQ (processor.getCurrentPreset().name, "Round Trip");
    EXPECT_TRUE (processor.undoManager.canUndo());
    EXPECT_TRUE (QUOXMessagePump::runUntil ([&] { return ! processor.undoManager.canUndo(); }));
}

TEST (QUOXUndoHistory, ALoadOnTheMessageThreadClearsTheHistoryAtOnce)
{
    QUOXAudioProcessor source;
    changeEverything (source, 47);
    juce::MemoryBlock state;
    source.getStateInformation (state);

    QUOXAudioProcessor processor;
    makeUndoableEdit (processor);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FALSE (processor.undoManager.canUndo());
    // And the history records again from here.
    makeUndoableEdit (processor);
}

TEST (QUOXUndoHistory, APostedFreshStartDoesNothingOnceTheProcessorIsGone)
{
    auto processor = std::make_unique<QUOXAudioProcessor>();
    std::thread loader ([&] { processor->resetUndoHistory(); });
    loader.join();
    // The reset posted by the loader is still queued here; the pump below delivers it after the
    // processor's destruction.
    processor.reset();
    QUOXMessagePump::runFor (50);
}

TEST (QUOXUndoHistory, AHostSavingOnItsThreadLeavesTheHistoryAlone)
{
    QUOXAudioProcessor processor;
    makeUndoableEdit (processor);
    // Automation the parameter state has not written into its tree yet.
    processor.parameterState.getParameter ("m_fMasterVolumedB")->setValueNotifyingHost (0.3f);
    juce::MemoryBlock state;
    std::thread host ([&] { processor.getStateInformation (state); });
    host.join();
    EXPECT_EQ (processor.undoManager.getNumActionsInCurrentTransaction(), 1);

    QUOXAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    // The saved state holds the pending 0.3, so saving did pick up the automation without
    // recording it as a step.
    EXPECT_FLOAT_EQ (restored.parameterState.getParameter ("m_fMasterVolumedB")->getValue(), 0.3f);
}
