// What the synth panels cost: a full repaint of the editor at its design size on each panel tab
// (every display live, a chord sounding), and one filter response computation after a knob move
// with all three filters on.
#include "gui/controls/QUOXControlServices.h"
#include "gui/panels/QUOXFilterDisplay.h"
#include "gui/shell/QUOXAudioProcessorEditor.h"
#include "gui/shell/QUOXQuillmothComponent.h"
#include "processor/QUOXAudioProcessor.h"
#include "processor/QUOXDataFolder.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace
{
struct PanelsBenchFolder
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quillmoth2-panels-bench");
    PanelsBenchFolder()
    {
        folder.createDirectory();
        QUOXDataFolder::setOverride (folder);
    }
    ~PanelsBenchFolder()
    {
        QUOXDataFolder::clearOverride();
        folder.deleteRecursively();
    }
};

void playChord (QUOXAudioProcessor& processor)
{
    processor.prepareToPlay (48000.0, 512);
    for (int note : { 60, 64, 67 })
        processor.keyboardState.noteOn (2, note, 0.8f);
    juce::AudioBuffer<float> buffer (2, 512);
    for (int i = 0; i < 20; ++i)
    {
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }
}

void BM_EditorFullRepaint (benchmark::State& state)
{
    PanelsBenchFolder data;
    QUOXAudioProcessor processor;
    playChord (processor);
    std::unique_ptr<QUOXAudioProcessorEditor> editor (static_cast<QUOXAudioProcessorEditor*> (processor.createEditor()));
    editor->setSize (1420, 820);
    const int tab = (int) state.range (0);
    editor->mainFrame->tabbedComponent->setCurrentTabIndex (tab, true);
    juce::Image frame (juce::Image::ARGB, 1420, 820, true, juce::SoftwareImageType());
    auto paintFrame = [&] {
        juce::Graphics g (frame);
        editor->paintEntireComponent (g, false);
    };
    for (int i = 0; i < 3; ++i)
        paintFrame();
    for (auto _ : state)
    {
        paintFrame();
        benchmark::DoNotOptimize (frame.getPixelAt (700, 400));
    }
    state.SetLabel (QUOXQuillmothComponent::tabNames[tab]);
}
BENCHMARK (BM_EditorFullRepaint)->Arg (QUOXQuillmothComponent::tabFilter)->Arg (QUOXQuillmothComponent::tabMatrix)->Arg (QUOXQuillmothComponent::tabFX)
    ->Unit (benchmark::kMillisecond);

void BM_FilterResponse (benchmark::State& state)
{
    PanelsBenchFolder data;
    QUOXAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto& settings = QUOXControlServices::settingsOf (processor);
    QUOXFilterDisplay::ResponseEngine engine;
    QUOXFilterDisplay::Request request;
    request.background = juce::Image (juce::Image::ARGB, 784, 336, true, juce::SoftwareImageType());
    request.fill = juce::Colours::red;
    request.line = juce::Colours::white;
    const std::array<int, 3> types { 1, 25, 41 };
    float cutoff = 500.0f;
    for (auto _ : state)
    {
        // A knob move, then the whole response as the worker computes it.
        auto* parameter = processor.parameterState.getParameter ("m_fFilterCutoff_Filter1");
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (cutoff));
        cutoff = cutoff > 5000.0f ? 500.0f : cutoff * 1.1f;
        const auto values = QUOXFilterDisplay::computeResponse (engine, settings, { true, true, true }, types, 48000, 778);
        auto image = QUOXFilterDisplay::drawCurve (request, values);
        benchmark::DoNotOptimize (image);
    }
}
BENCHMARK (BM_FilterResponse)->Unit (benchmark::kMillisecond);
} // namespace

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// The share of one core the whole process uses while an editor stands idle on the FILTER tab,
// with the output scope on (1) or OpenGL graphics off (0).
void BM_IdleFilterTabCpuShare (benchmark::State& state)
{
    PanelsBenchFolder data;
    QUOXAudioProcessor processor;
    processor.disableOpenGLGFX = state.range (0) == 0;
    processor.writeSettingsToFile();
    double share = 0.0;
    for (auto _ : state)
    {
        std::unique_ptr<QUOXAudioProcessorEditor> editor (static_cast<QUOXAudioProcessorEditor*> (processor.createEditor()));
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        editor->mainFrame->tabbedComponent->setCurrentTabIndex (QUOXQuillmothComponent::tabFilter, true);
        const auto settle = juce::Time::getMillisecondCounterHiRes();
        while (juce::Time::getMillisecondCounterHiRes() - settle < 500.0)
            juce::dispatchNextMessageOnSystemQueue (false);
        std::clock_t cpuStart = std::clock();
        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        while (juce::Time::getMillisecondCounterHiRes() - wallStart < 2000.0)
            juce::dispatchNextMessageOnSystemQueue (false);
        share = (double) (std::clock() - cpuStart) / CLOCKS_PER_SEC / ((juce::Time::getMillisecondCounterHiRes() - wallStart) * 1.0e-3);
    }
    state.counters["cpu_percent_of_core"] = 100.0 * share;
    state.SetLabel (state.range (0) != 0 ? "scope on" : "OpenGL off");
}
BENCHMARK (BM_IdleFilterTabCpuShare)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (1);
} // namespace
