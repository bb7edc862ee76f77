// The editor's objects on a host's thread that holds the message manager's lock, as the
// framework's VST3 wrapper on Linux handles them: it builds the editor when the host asks for the
// view (before the host's thread has become the module's message thread), deletes it, and deletes
// the processor under that lock; the host builds the processor on its own thread without it. The
// thread checks of the slider list and the frame clock, which a Debug build prints and the memory
// stage counts as a failure, must hold on that thread, and the desktop's default look-and-feel
// must only change on the message thread or under its lock.
#include "QUOXShellTestSupport.h"

#include "gui/controls/QUOXFrameClock.h"
#include "gui/lookandfeel/QUOXSharedDefaultLookAndFeel.h"
#include "processor/QUOXMessageThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
// Runs work on a thread of its own, as a host's thread calls into the module, while this (the
// message) thread keeps running its loop; with the lock held when asked.
void runOnHostThread (const std::function<void()>& work, bool holdingMessageLock)
{
    std::atomic<bool> done { false };
    std::thread host ([&] {
        if (holdingMessageLock)
        {
            const juce::MessageManagerLock lock;
            EXPECT_TRUE (QUOXMessageThread::ownsEditorObjects());
            work();
        }
        else
        {
            EXPECT_FALSE (QUOXMessageThread::ownsEditorObjects());
            work();
        }
        done = true;
    });
    EXPECT_TRUE (QUOXGuiTest::pumpUntil ([&] { return done.load(); }));
    host.join();
}

// Notes whether the thread that deletes a component owned the editor's objects at that moment.
struct DeletionWatch : juce::ComponentListener
{
    void componentBeingDeleted (juce::Component&) override
    {
        deleted = true;
        owned = QUOXMessageThread::ownsEditorObjects();
    }
    std::atomic<bool> deleted { false }, owned { false };
};
} // namespace

TEST (QUOXEditorUnderMessageLock, AHostThreadHoldingTheLockBuildsAndDeletesTheEditor)
{
    QUOXScopedDataFolder dataFolder;
    auto processor = std::make_unique<QUOXAudioProcessor>();
    juce::SharedResourcePointer<QUOXFrameClock> clock;
    const int runningBefore = clock->getNumRunning();

    runOnHostThread (
        [&] {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            EXPECT_GT (processor->parameterSliders.size(), 100) << "the sliders registered when they bound";
            processor->editorBeingDeleted (editor.get());
            editor.reset();
            EXPECT_TRUE (processor->parameterSliders.isEmpty()) << "and left the list when they went";
        },
        true);
    EXPECT_EQ (clock->getNumRunning(), runningBefore);
    EXPECT_EQ (processor->getActiveEditor(), nullptr);
}

TEST (QUOXEditorUnderMessageLock, AProcessorDeletedUnderTheLockTakesItsCachedEditorAlongAtOnce)
{
    QUOXScopedDataFolder dataFolder;
    auto processor = std::make_unique<QUOXAudioProcessor>();
    processor->cachedEditorDisplayCheck = [] { return true; };
    processor->prepareToPlay (48000.0, 256);
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return processor->getCachedEditor() != nullptr; }));
    DeletionWatch watch;
    const_cast<juce::AudioProcessorEditor*> (processor->getCachedEditor())->addComponentListener (&watch);

    // The message thread is parked while the lock is held: the editor cannot wait for it.
    runOnHostThread ([&] { processor.reset(); }, true);
    EXPECT_TRUE (watch.deleted);
    EXPECT_TRUE (watch.owned);
    QUOXGuiTest::pump (50);
}

TEST (QUOXEditorUnderMessageLock, AProcessorBuiltOnAHostThreadLeavesTheDesktopsDefaultToTheMessageThread)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";
    // The first holder installs the module's default look-and-feel, and the desktop tells its
    // windows of the change on the thread that made it.
    ASSERT_EQ (QUOXSharedDefaultLookAndFeel::getNumHolders(), 0);
    struct Window : juce::Component
    {
        void lookAndFeelChanged() override
        {
            ++changes;
            ownedEveryTime = ownedEveryTime && QUOXMessageThread::ownsEditorObjects();
        }
        std::atomic<int> changes { 0 };
        std::atomic<bool> ownedEveryTime { true };
    } window;
    window.setSize (40, 30);
    window.addToDesktop (0);

    QUOXScopedDataFolder dataFolder;
    std::unique_ptr<QUOXAudioProcessor> processor;
    runOnHostThread ([&] { processor = std::make_unique<QUOXAudioProcessor>(); }, false);
    ASSERT_NE (processor, nullptr);
    EXPECT_TRUE (QUOXGuiTest::pumpUntil ([] {
        return &juce::LookAndFeel::getDefaultLookAndFeel() == QUOXSharedDefaultLookAndFeel::getShared();
    }));
    EXPECT_GE (window.changes.load(), 1);
    EXPECT_TRUE (window.ownedEveryTime.load());

    // And the last holder, going on a host's thread under the lock, takes it away again.
    runOnHostThread ([&] { processor.reset(); }, true);
    EXPECT_EQ (QUOXSharedDefaultLookAndFeel::getNumHolders(), 0);
    EXPECT_TRUE (window.ownedEveryTime.load());
    window.removeFromDesktop();
}
