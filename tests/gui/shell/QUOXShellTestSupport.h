#pragma once

#include "gui/shell/QUOXAudioProcessorEditor.h"
#include "gui/shell/QUOXQuillmothComponent.h"
#include "processor/QUOXAudioProcessor.h"

#include "../../processor/QUOXScopedDataFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <thread>

namespace juce
{
// The framework's own step of its message loop (modal loops are off in this build).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// A processor in its own data folder with one editor built off-screen: what every shell test
// starts from.
struct QUOXShellRig
{
    QUOXScopedDataFolder dataFolder;
    std::unique_ptr<QUOXAudioProcessor> processor = std::make_unique<QUOXAudioProcessor>();
    std::unique_ptr<QUOXAudioProcessorEditor> editor;

    QUOXAudioProcessorEditor& openEditor()
    {
        editor.reset (static_cast<QUOXAudioProcessorEditor*> (processor->createEditor()));
        return *editor;
    }
    QUOXQuillmothComponent& frame() { return *editor->mainFrame; }

    ~QUOXShellRig()
    {
        editor.reset();
        processor.reset();
    }

    // Lets posted messages and timers run for a while.
    static void pump (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
};
