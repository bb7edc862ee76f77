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
    // Prepared at 48 kHz, the editor on the desktop at the given size, its first paint and the
    // initial patch given time to arrive.
    QUOXAudioProcessorEditor& openEditorOnDesktop (int width, int height)
    {
        processor->prepareToPlay (48000.0, 512);
        auto& e = openEditor();
        e.setSize (width, height);
        e.addToDesktop (0);
        e.setVisible (true);
        pump (800);
        return e;
    }

    ~QUOXShellRig()
    {
        editor.reset();
        processor.reset();
    }

    static void pump (int milliseconds) { QUOXGuiTest::pump (milliseconds); }
};
