// The editor built ahead of time: only where a display is available, handed out by createEditor,
// and deleted on the message thread whichever thread destroys the processor.
#include "QUOXMessagePump.h"
#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Notes down on which thread a component is deleted.
struct DeletionWatch : juce::ComponentListener
{
    void componentBeingDeleted (juce::Component&) override
    {
        deleted = true;
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    }
    std::atomic<bool> deleted { false }, onMessageThread { false };
};

// A processor whose cached editor has been built (display check forced on).
std::unique_ptr<QUOXAudioProcessor> processorWithCachedEditor()
{
    auto processor = std::make_unique<QUOXAudioProcessor>();
    processor->cachedEditorDisplayCheck = [] { return true; };
    processor->prepareToPlay (48000.0, 256);
    QUOXMessagePump::runUntil ([&] { return processor->getCachedEditor() != nullptr; });
    return processor;
}
} // namespace

TEST (QUOXCachedEditor, IsBuiltAfterTheFirstPrepareOnlyWhereADisplayIsAvailable)
{
    for (const bool display : { false, true })
    {
        QUOXAudioProcessor processor;
        int checks = 0;
        processor.cachedEditorDisplayCheck = [&checks, display] {
            ++checks;
            return display;
        };
        processor.prepareToPlay (48000.0, 256);
        EXPECT_EQ (processor.getCachedEditor(), nullptr) << "nothing is built before the delay";
        QUOXMessagePump::runFor (QUOXAudioProcessor::kCachedEditorDelayMs + 300);
        EXPECT_EQ (checks, 1) << "display " << display;
        EXPECT_EQ (processor.getCachedEditor() != nullptr, display) << "display " << display;
        if (auto* editor = processor.getCachedEditor())
        {
            EXPECT_FALSE (editor->isShowing()) << "a cached editor stays hidden";
        }
    }
}

TEST (QUOXCachedEditor, CreateEditorHandsOutTheCachedEditor)
{
    auto processor = processorWithCachedEditor();
    const auto* cached = processor->getCachedEditor();
    ASSERT_NE (cached, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    EXPECT_EQ (editor.get(), cached);
    EXPECT_EQ (processor->getCachedEditor(), nullptr);
    editor.reset();
}

TEST (QUOXCachedEditor, IsDeletedOnTheMessageThreadWhenAnotherThreadDestroysTheProcessor)
{
    auto processor = processorWithCachedEditor();
    ASSERT_NE (processor->getCachedEditor(), nullptr);
    DeletionWatch watch;
    const_cast<juce::AudioProcessorEditor*> (processor->getCachedEditor())->addComponentListener (&watch);

    std::atomic<bool> destroyed { false };
    std::thread host ([&] {
        processor.reset();
        destroyed = true;
    });
    // The message thread keeps running its loop, as a host's does.
    EXPECT_TRUE (QUOXMessagePump::runUntil ([&] { return destroyed.load(); }));
    host.join();
    EXPECT_TRUE (watch.deleted);
    EXPECT_TRUE (watch.onMessageThread);
}

TEST (QUOXCachedEditor, ABlockedMessageThreadDoesNotHangTheDestructor)
{
    auto processor = processorWithCachedEditor();
    ASSERT_NE (processor->getCachedEditor(), nullptr);
    DeletionWatch watch;
    const_cast<juce::AudioProcessorEditor*> (processor->getCachedEditor())->addComponentListener (&watch);

    // The message thread waits for the destroying thread and runs no message meanwhile.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    std::thread host ([&] { processor.reset(); });
    host.join();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 4000.0);
    EXPECT_TRUE (watch.deleted);
    QUOXMessagePump::runFor (50); // the posted deletion finds nothing left to do
}
