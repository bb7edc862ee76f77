// What a musician notices of the editor shell: how long the window takes to open (construction
// to its first complete paint), how long a tab switch takes, and what an idle open editor costs.
#include "gui/shell/QUOXAudioProcessorEditor.h"
#include "gui/shell/QUOXQuillmothComponent.h"
#include "processor/QUOXAudioProcessor.h"
#include "processor/QUOXDataFolder.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// A data folder of the benchmark's own, so that nothing reaches the user's settings.
struct BenchDataFolder
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quillmoth2-shell-bench");
    BenchDataFolder()
    {
        folder.createDirectory();
        QUOXDataFolder::setOverride (folder);
    }
    ~BenchDataFolder()
    {
        QUOXDataFolder::clearOverride();
        folder.deleteRecursively();
    }
};

double processCpuSeconds()
{
    rusage usage {};
    ::getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
           + 1.0e-6 * ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec);
}

void BM_EditorOpenToFirstPaint (benchmark::State& state)
{
    BenchDataFolder data;
    QUOXAudioProcessor processor;
    for (auto _ : state)
    {
        std::unique_ptr<QUOXAudioProcessorEditor> editor (static_cast<QUOXAudioProcessorEditor*> (processor.createEditor()));
        auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (image);
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_EditorOpenToFirstPaint)->Unit (benchmark::kMillisecond)->Iterations (10);

void BM_TabSwitch (benchmark::State& state)
{
    BenchDataFolder data;
    QUOXAudioProcessor processor;
    std::unique_ptr<QUOXAudioProcessorEditor> editor (static_cast<QUOXAudioProcessorEditor*> (processor.createEditor()));
    auto& tabs = *editor->mainFrame->tabbedComponent;
    int tab = 0;
    for (auto _ : state)
    {
        tab = (tab + 1) % tabs.getNumTabs();
        tabs.setCurrentTabIndex (tab, true);
        auto image = tabs.createComponentSnapshot (tabs.getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (image);
    }
}
BENCHMARK (BM_TabSwitch)->Unit (benchmark::kMillisecond);

// The share of one core the process takes over ten seconds of its message loop, after a second in
// which the window settles (first paints, the displays' first frames). The loop blocks until the
// next message, as the message thread of a host does.
double measureIdleShare()
{
    const auto settle = juce::Time::getMillisecondCounterHiRes();
    while (juce::Time::getMillisecondCounterHiRes() - settle < 1000.0)
        juce::dispatchNextMessageOnSystemQueue (false);
    const auto wallStart = juce::Time::getMillisecondCounterHiRes();
    const double cpuStart = processCpuSeconds();
    while (juce::Time::getMillisecondCounterHiRes() - wallStart < 10000.0)
        juce::dispatchNextMessageOnSystemQueue (false);
    return (processCpuSeconds() - cpuStart) / ((juce::Time::getMillisecondCounterHiRes() - wallStart) * 1.0e-3);
}

// The idle share with an editor open on the desktop at a tab or, for the baseline, with a hidden
// one (its timers stopped).
double idleCpuShare (bool editorOnScreen, int tab)
{
    BenchDataFolder data;
    QUOXAudioProcessor processor;
    std::unique_ptr<QUOXAudioProcessorEditor> editor (static_cast<QUOXAudioProcessorEditor*> (processor.createEditor()));
    editor->mainFrame->tabbedComponent->setCurrentTabIndex (tab, true);
    if (editorOnScreen)
    {
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
    }
    return measureIdleShare();
}

// The floor under the figures above: what any window of the framework costs on this display (its
// frame timer runs at the display's refresh, 100 Hz where the display names none, as under Xvfb),
// measured like the editor with an empty component on the desktop and a processor beside it.
void BM_IdleEmptyWindowCpuShare (benchmark::State& state)
{
    BenchDataFolder data;
    QUOXAudioProcessor processor;
    double share = 0.0;
    for (auto _ : state)
    {
        juce::Component window;
        window.setBounds (0, 0, 1420, 820);
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window.setVisible (true);
        share = measureIdleShare();
    }
    state.counters["cpu_percent_of_core"] = 100.0 * share;
    state.SetLabel ("floor: processor and an empty window");
}
BENCHMARK (BM_IdleEmptyWindowCpuShare)->Unit (benchmark::kMillisecond)->Iterations (1);

void BM_IdleEditorCpuShare (benchmark::State& state)
{
    double share = 0.0;
    const bool onScreen = state.range (0) != 0;
    const int tab = (int) state.range (1);
    for (auto _ : state)
        share = idleCpuShare (onScreen, tab);
    state.counters["cpu_percent_of_core"] = 100.0 * share;
    state.SetLabel ((onScreen ? juce::String ("editor on screen, ") + QUOXQuillmothComponent::tabNames[tab] : juce::String ("baseline: processor, editor hidden")).toStdString());
}
BENCHMARK (BM_IdleEditorCpuShare)
    ->Args ({ 0, 1 })
    ->Args ({ 1, 0 })
    ->Args ({ 1, 1 })
    ->Args ({ 1, 2 })
    ->Args ({ 1, 3 })
    ->Args ({ 1, 4 })
    ->Args ({ 1, 5 })
    ->Args ({ 1, 6 })
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1);
} // namespace
