// What a musician notices of the modulation editors: how long one picture takes to draw anew,
// the MSEG editor with the most points an envelope can hold and the LFO display at the design
// size of the window (1420 x 820).
#include "engine/modulation/CQUOXMSEGData.h"
#include "gui/modulation/QUOXLFOEditor.h"
#include "gui/modulation/QUOXMSEGEditor.h"
#include "processor/QUOXAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
void BM_MSEGEditorRender1024Points (benchmark::State& state)
{
    QUOXAudioProcessor processor;
    auto& edited = processor.engine.m_settingsObject.m_MSEGData_changed[0];
    {
        const juce::ScopedLock lock (edited.editLock);
        edited.controlPoints.clear();
        for (int i = 0; i < CQUOXMSEGData::kMaxControlPoints; ++i)
        {
            MSEGControlPoint p;
            p.xVal = (double) i / (CQUOXMSEGData::kMaxControlPoints - 1);
            p.yVal = 0.5 + 0.45 * std::sin (i * 0.05);
            p.curvy = (float) (0.2 + 0.6 * ((i * 7) % 10) / 10.0);
            p.isDecay = i == 100;
            p.isSustain = i == 900;
            edited.controlPoints.push_back (p);
        }
        edited.normalizeControlPoints();
    }
    QUOXMSEGEditor editor (&processor, &edited, &processor.engine.m_settingsObject.m_MSEGData[0], 0);
    editor.stopTimer();
    editor.setSize ((int) state.range (0), (int) state.range (1));
    for (auto _ : state)
    {
        editor.render (true);
        benchmark::DoNotOptimize (editor.getOverlayImage().getPixelAt (10, 10));
    }
}
BENCHMARK (BM_MSEGEditorRender1024Points)->Args ({ 800, 234 })->Args ({ 1420, 820 })->Unit (benchmark::kMillisecond);

void BM_LFODisplayRender (benchmark::State& state)
{
    QUOXAudioProcessor processor;
    QUOXLFOEditor editor (&processor, "LFO1");
    editor.setSize (1420, 820);
    for (auto _ : state)
    {
        editor.render (true);
        benchmark::DoNotOptimize (editor.getOverlayImage().getPixelAt (10, 10));
    }
}
BENCHMARK (BM_LFODisplayRender)->Unit (benchmark::kMillisecond);
} // namespace
