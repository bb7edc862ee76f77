/*
 * Sets up a processor that plays a generated wavetable, connects the wavetable views to it and
 * feeds them mouse events, all without an audio device or real pointer. Audio advances only when a
 * test asks for blocks, so an edited table stays waiting until then. The usual path is to send a
 * gesture or edit, look at the newest table, then run blocks until the bank has taken it over. The
 * mouse helpers call the component's handlers directly, so positions are in that component's own
 * coordinates.
 */
#pragma once

#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"
#include "gui/wavetableviews/QUOXOscilloscope.h"
#include "gui/wavetableviews/QUOXPositionViewport.h"
#include "processor/QUOXAudioProcessor.h"

#include "../../processor/QUOXScopedDataFolder.h"
#include "../QUOXGuiTestSupport.h"

#include <cmath>
#include <memory>
#include <vector>

namespace wtviews
{
constexpr int kN = 2048;

// Position p of n holds a sine whose amplitude grows with p, so every position differs.
inline std::shared_ptr<CQUOXWaveTable> makeTable (CQUOXSettings* settings, int positions)
{
    auto table = std::make_shared<CQUOXWaveTable> (settings);
    for (int p = 0; p < positions; ++p)
    {
        table->addPosition();
        std::vector<float> cycle ((size_t) kN);
        // With 8 positions the amplitude runs from 0.2 at p = 0 to 1.0 at p = 7. The jmax avoids
        // dividing zero by zero for a single position, which gets 0.2.
        const float amplitude = 0.2f + 0.8f * (float) p / (float) juce::jmax (1, positions - 1);
        // The harmonic cycles through 1, 2, 3 with the position: position 4 gives 1 + 4 % 3 = 2,
        // two periods in the cycle.
        for (int i = 0; i < kN; ++i)
            cycle[(size_t) i] = amplitude * (float) std::sin (2.0 * M_PI * (1 + p % 3) * i / kN);
        table->setNaiveTable (p, cycle, true, 0);
    }
    table->selectedWTPos = 0;
    return table;
}

// A processor playing a table in bank A, the wavetable editor controller and the views placed as
// the editor tab places them.
struct ViewFixture
{
    // Member order matters: the folder exists before the processor is constructed and outlives it,
    // and the bank reference and controller below need the processor to exist already.
    QUOXScopedDataFolder folder;
    QUOXAudioProcessor processor;
    CQUOXOscillatorBank& bank = processor.getOscillatorBank (0);
    QUOXWaveTableEditorComponent controller { nullptr, &processor };
    juce::Component editorView, panel;
    QUOXOscilloscope cycleView, panelView;
    juce::Viewport positionsViewport { "c_viewportPositions" };
    QUOXPositionViewport strip;

    explicit ViewFixture (int positions = 8)
    {
        bank.setWaveTable (makeTable (&processor.engine.m_settingsObject, positions));
        processor.prepareToPlay (48000.0, 512);
        // One block runs before any view is connected, so the views start on a processor that has
        // already processed audio.
        playBlocks (1);

        editorView.setComponentID ("WTEditorView");
        editorView.setSize (600, 400);
        cycleView.processor = &processor;
        cycleView.controller = &controller;
        editorView.addAndMakeVisible (cycleView);
        cycleView.setBounds (0, 0, 400, 200);
        editorView.addAndMakeVisible (positionsViewport);
        positionsViewport.setBounds (0, 200, 600, 40);
        positionsViewport.setScrollBarsShown (false, false, false, true);
        strip.processor = &processor;
        strip.controller = &controller;
        // The strip is a member of this fixture, so the viewport is told not to delete it.
        positionsViewport.setViewedComponent (&strip, false);
        strip.updateContent (true);

        panel.setComponentID ("OscA");
        panel.setSize (300, 150);
        // Unlike the cycle view and the strip, this view is given no controller.
        panelView.processor = &processor;
        panel.addAndMakeVisible (panelView);
        panelView.setBounds (0, 0, 300, 150);
    }

    ~ViewFixture() { processor.releaseResources(); }

    void playBlocks (int count)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < count; ++b)
        {
            // The processor writes its output into the same buffer, so it is cleared to keep one
            // block's output from becoming the next one's input.
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    }

    // The table the bank will play next.
    std::shared_ptr<CQUOXWaveTable> newest() const
    {
        // Checked from the most recent stage back: a changed table wins over a pending one, and
        // the current table is the answer only when neither is waiting.
        auto changed = bank.getChangedWaveTable();
        if (changed == nullptr)
            changed = bank.getPendingWaveTable();
        return changed != nullptr ? changed : bank.getCurrentWaveTable();
    }

    // Blocks until the audio side plays the edit (a fade takes a few blocks); the table played then.
    std::shared_ptr<CQUOXWaveTable> playedAfterBlocks()
    {
        // The limit of 64 blocks, 32768 samples or about 0.68 s at 48 kHz, keeps a stuck handover
        // from looping forever. If it is reached, the table returned is still the one played
        // before the edit.
        for (int b = 0; b < 64 && (bank.getChangedWaveTable() != nullptr || bank.getPendingWaveTable() != nullptr); ++b)
            playBlocks (1);
        return bank.getCurrentWaveTable();
    }
};

inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position, juce::Point<float> down,
                                    juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    // The last argument marks the event as dragged only if it lies away from the press point, so a
    // drag that returns exactly to its start reports no movement.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             juce::Time::getCurrentTime(), down, juce::Time::getCurrentTime(), clicks, position != down);
}

// Press at `from`, drag through every point of `path`, release at its end.
inline void dragThrough (juce::Component& c, juce::Point<float> from, const std::vector<juce::Point<float>>& path,
                         juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    c.mouseDown (mouseEvent (c, from, from, mods));
    // Every drag event keeps the original press point, so a handler measures its offset from there
    // and not from the previous point.
    for (auto p : path)
        c.mouseDrag (mouseEvent (c, p, from, mods));
    // An empty path releases at the press point, which makes this a click. The release carries no
    // modifiers or buttons.
    c.mouseUp (mouseEvent (c, path.empty() ? from : path.back(), from, juce::ModifierKeys()));
}

inline void click (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    c.mouseDown (mouseEvent (c, at, at, mods));
    c.mouseUp (mouseEvent (c, at, at, juce::ModifierKeys()));
}
} // namespace wtviews
