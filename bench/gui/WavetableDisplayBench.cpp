// What the wavetable views cost on the message thread: a full render of the perspective display of
// a 256-position table (the stack drawn anew, as after a table change), the repaint that reuses the
// cached stack, and a click on the position strip of such a table. Times in ms per iteration.
#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"
#include "gui/wavetableviews/QUOXOscilloscope.h"
#include "gui/wavetableviews/QUOXPositionViewport.h"
#include "processor/QUOXAudioProcessor.h"
#include "processor/QUOXDataFolder.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
struct WavetableBenchData
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quillmoth2-wtviews-bench");
    WavetableBenchData()
    {
        folder.createDirectory();
        QUOXDataFolder::setOverride (folder);
    }
    ~WavetableBenchData()
    {
        QUOXDataFolder::clearOverride();
        folder.deleteRecursively();
    }
};

std::shared_ptr<CQUOXWaveTable> largeTable (CQUOXSettings* settings)
{
    auto table = std::make_shared<CQUOXWaveTable> (settings);
    for (int p = 0; p < CQUOXWaveTable::kMaxPositions; ++p)
    {
        table->addPosition();
        std::vector<float> cycle ((size_t) CQUOXWaveTable::kCycleLength);
        for (int i = 0; i < CQUOXWaveTable::kCycleLength; ++i)
            cycle[(size_t) i] = (float) std::sin (2.0 * M_PI * (1 + p % 5) * i / CQUOXWaveTable::kCycleLength) * (0.3f + 0.7f * (float) p / 255.0f);
        table->setNaiveTable (p, cycle, true, 0);
    }
    return table;
}

struct DisplayBench
{
    WavetableBenchData data;
    QUOXAudioProcessor processor;
    juce::Component panel;
    QUOXOscilloscope display;

    DisplayBench()
    {
        processor.getOscillatorBank (0).setWaveTable (largeTable (&processor.engine.m_settingsObject));
        processor.togglePerspectiveDisplay[0] = true;
        panel.setComponentID ("OscA");
        // The panel display's size at the design size of the editor.
        panel.setSize (330, 170);
        display.processor = &processor;
        panel.addAndMakeVisible (display);
        display.setBounds (0, 0, 330, 170);
    }
};

void BM_PerspectiveRender256Positions (benchmark::State& state)
{
    DisplayBench bench;
    for (auto _ : state)
    {
        bench.display.updateContent (true); // forced: the stack is drawn anew
        benchmark::DoNotOptimize (bench.display.frameImage.getWidth());
    }
}
BENCHMARK (BM_PerspectiveRender256Positions)->Unit (benchmark::kMillisecond);

void BM_PerspectiveRepaintCachedStack (benchmark::State& state)
{
    DisplayBench bench;
    bench.display.updateContent (true);
    for (auto _ : state)
    {
        // A moved position: only the played trace is drawn over the cached stack.
        bench.display.displayedPosition = -1.0f;
        bench.display.updateContent (false);
        juce::Image target (juce::Image::ARGB, 330, 170, true);
        juce::Graphics g (target);
        bench.display.paintEntireComponent (g, false);
    }
}
BENCHMARK (BM_PerspectiveRepaintCachedStack)->Unit (benchmark::kMillisecond);

void BM_StripClick256Positions (benchmark::State& state)
{
    WavetableBenchData data;
    QUOXAudioProcessor processor;
    processor.getOscillatorBank (0).setWaveTable (largeTable (&processor.engine.m_settingsObject));
    QUOXWaveTableEditorComponent controller (nullptr, &processor);
    juce::Component view;
    view.setSize (600, 100);
    juce::Viewport viewport;
    view.addAndMakeVisible (viewport);
    viewport.setBounds (0, 0, 600, 40);
    QUOXPositionViewport strip;
    strip.processor = &processor;
    strip.controller = &controller;
    viewport.setViewedComponent (&strip, false);
    strip.updateContent (true);
    int cell = 0;
    for (auto _ : state)
    {
        const juce::Point<float> at ((float) (cell++ % 10) * strip.getPitch() + 5.0f, 10.0f);
        const auto event = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f,
                                             0.0f, 0.0f, 0.0f, &strip, &strip, juce::Time(), at, juce::Time(), 1, false);
        strip.mouseDown (event);
        strip.mouseUp (event);
        strip.updateContent (true); // the render the next tick makes
    }
}
BENCHMARK (BM_StripClick256Positions)->Unit (benchmark::kMillisecond);
} // namespace
