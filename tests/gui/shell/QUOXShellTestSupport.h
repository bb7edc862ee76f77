#pragma once

#include "gui/shell/QUOXAudioProcessorEditor.h"
#include "gui/shell/QUOXQuillmothComponent.h"
#include "processor/QUOXAudioProcessor.h"

#include "../../processor/QUOXScopedDataFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "../QUOXGuiTestSupport.h"

#include <memory>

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

    static void pump (int milliseconds) { QUOXGuiTest::pump (milliseconds); }
};
