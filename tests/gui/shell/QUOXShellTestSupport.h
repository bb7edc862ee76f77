#pragma once

#include "gui/shell/QUOXAudioProcessorEditor.h"
#include "gui/shell/QUOXQuillmothComponent.h"
#include "processor/QUOXAudioProcessor.h"

#include "../../processor/QUOXScopedDataFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "../QUOXGuiTestSupport.h"

#include <cstdlib>
#include <memory>

// Real mouse and key events through the X server, as a user gives them.
inline bool runXdotool (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);
    if (! process.start (command))
        return false;
    process.waitForProcessToFinish (60000);
    return process.getExitCode() == 0;
}

inline bool haveXdotool()
{
    return juce::File ("/usr/bin/xdotool").existsAsFile() && std::getenv ("DISPLAY") != nullptr;
}

// A click at a point of a component on the desktop, given to its window's peer as the system
// gives it: move, press, release.
inline void clickThroughPeer (juce::Component& c, juce::Point<int> local,
                              juce::ModifierKeys button = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    auto* peer = c.getPeer();
    if (peer == nullptr)
        return;
    const auto at = peer->getComponent().getLocalPoint (&c, local).toFloat();
    const auto send = [peer, at] (juce::ModifierKeys mods, juce::int64 time) {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
    };
    auto t = juce::Time::currentTimeMillis();
    send ({}, t);
    send (button, t += 10);
    send ({}, t += 10);
}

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
