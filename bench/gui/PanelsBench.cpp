// What the synth panels cost: a full repaint of the editor at its design size on each panel tab
// (every display live, a chord sounding), and one filter response computation after a knob move
// with all three filters on.
#include "gui/controls/QUOXControlServices.h"
#include "gui/panels/QUOXFilterDisplay.h"
#include "gui/panels/QUOXMasterVoicingComponent.h"
#include "gui/panels/QUOXOscilloscopeOGL2D.h"
#include "gui/shell/QUOXAudioProcessorEditor.h"
#include "gui/shell/QUOXQuillmothComponent.h"
#include "processor/QUOXAudioProcessor.h"
#include "processor/QUOXDataFolder.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <iostream>
#include <map>
#include <unistd.h>
#include <thread>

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
std::int64_t threadCpuNanoseconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (std::int64_t) t.tv_sec * 1000000000 + t.tv_nsec;
}

std::int64_t processCpuNanoseconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (std::int64_t) t.tv_sec * 1000000000 + t.tv_nsec;
}

// Processor time of each thread of the process by name, in clock ticks, from /proc.
std::map<juce::String, std::int64_t> threadTicks()
{
    std::map<juce::String, std::int64_t> ticks;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
    {
        const auto name = entry.getFile().getChildFile ("comm").loadFileAsString().trim() + " " + entry.getFile().getFileName();
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString().fromLastOccurrenceOf (")", false, false);
        const auto fields = juce::StringArray::fromTokens (stat, " ", "");
        if (fields.size() > 13)
            ticks[name] = fields[12].getLargeIntValue() + fields[13].getLargeIntValue();
        const auto status = entry.getFile().getChildFile ("status").loadFileAsString();
        ticks[name + " wakeups"] = status.fromFirstOccurrenceOf ("voluntary_ctxt_switches:", false, false).trim().getLargeIntValue();
    }
    return ticks;
}

// Where the time went, thread by thread, when QUOX_BENCH_THREADS is set.
void printThreadShares (const std::map<juce::String, std::int64_t>& before, const std::map<juce::String, std::int64_t>& after, double seconds)
{
    if (std::getenv ("QUOX_BENCH_THREADS") == nullptr)
        return;
    const double hz = (double) sysconf (_SC_CLK_TCK);
    for (const auto& [name, t] : after)
    {
        const auto found = before.find (name);
        const auto used = t - (found != before.end() ? found->second : 0);
        if (used > 0 && name.endsWith (" wakeups"))
            std::cerr << "  " << name << ": " << (double) used / seconds << " per second" << std::endl;
        else if (used > 0)
            std::cerr << "  " << name << ": " << 100.0 * (double) used / hz / seconds << " %" << std::endl;
    }
}

// Plays silence in real time, as a host does while nothing sounds: 512-sample blocks at 48 kHz,
// each at its deadline, counting its own processor time so that the editor's share can be told
// apart from the audio's.
struct PacedAudioThread
{
    explicit PacedAudioThread (QUOXAudioProcessor& p) : processor (p)
    {
        processor.prepareToPlay (48000.0, 512);
        thread = std::thread ([this] { run(); });
    }
    ~PacedAudioThread()
    {
        running = false;
        thread.join();
    }
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        auto next = std::chrono::steady_clock::now();
        const auto period = std::chrono::microseconds (10667);
        while (running)
        {
            juce::MidiBuffer midi;
            buffer.clear();
            processor.processBlock (buffer, midi);
            cpuNanoseconds.store (threadCpuNanoseconds());
            next += period;
            std::this_thread::sleep_until (next);
        }
    }
    QUOXAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<std::int64_t> cpuNanoseconds { 0 };
    std::thread thread;
};

// The share of one core the process uses beyond the audio while an editor stands idle on the
// FILTER tab for ten seconds, with the output scope on (first argument 1) or OpenGL graphics off
// (0), in silence (second argument 0) or with an eight-note chord held (1), so that the scope
// draws every frame.
void BM_IdleFilterTabCpuShare (benchmark::State& state)
{
    PanelsBenchFolder data;
    QUOXAudioProcessor processor;
    processor.disableOpenGLGFX = state.range (0) == 0;
    processor.writeSettingsToFile();
    double total = 0.0, audio = 0.0, framesPerSecond = 0.0;
    for (auto _ : state)
    {
        PacedAudioThread audioThread (processor);
        if (state.range (1) != 0)
            for (int note : { 48, 52, 55, 59, 60, 64, 67, 71 })
                processor.keyboardState.noteOn (1, note, 0.8f);
        std::unique_ptr<QUOXAudioProcessorEditor> editor (static_cast<QUOXAudioProcessorEditor*> (processor.createEditor()));
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        editor->mainFrame->tabbedComponent->setCurrentTabIndex (QUOXQuillmothComponent::tabFilter, true);
        const auto runFor = [] (double milliseconds) {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            while (juce::Time::getMillisecondCounterHiRes() - start < milliseconds)
                juce::dispatchNextMessageOnSystemQueue (false);
        };
        // Past the engine's silence detection (2 s without sound) and the first paints.
        runFor (3000.0);
        const auto cpuStart = processCpuNanoseconds();
        const auto audioStart = audioThread.cpuNanoseconds.load();
        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        const auto ticksStart = threadTicks();
        auto* master = dynamic_cast<QUOXMasterVoicingComponent*> (editor->mainFrame->masterVoicingComponent.get());
        const auto framesDrawn = [master] { return master != nullptr ? master->oscilloscopeOLG2D->getFramesRendered() : 0; };
        const int framesStart = framesDrawn();
        runFor (10000.0);
        const double seconds = (juce::Time::getMillisecondCounterHiRes() - wallStart) * 1.0e-3;
        framesPerSecond = (double) (framesDrawn() - framesStart) / seconds;
        printThreadShares (ticksStart, threadTicks(), seconds);
        total = (double) (processCpuNanoseconds() - cpuStart) * 1.0e-9 / seconds;
        audio = (double) (audioThread.cpuNanoseconds.load() - audioStart) * 1.0e-9 / seconds;
        editor.reset();
        processor.keyboardState.allNotesOff (1);
    }
    state.counters["cpu_percent_of_core"] = 100.0 * total;
    state.counters["audio_percent"] = 100.0 * audio;
    state.counters["beyond_audio_percent"] = 100.0 * (total - audio);
    // What the user sees for it: the output scope's frames a second (0 with OpenGL off).
    state.counters["scope_frames_per_second"] = framesPerSecond;
    state.SetLabel ((juce::String (state.range (0) != 0 ? "scope on" : "OpenGL off") + (state.range (1) != 0 ? ", chord playing" : ", silent")).toStdString());
}
BENCHMARK (BM_IdleFilterTabCpuShare)->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 0, 1 })->Args ({ 1, 1 })->Unit (benchmark::kMillisecond)->Iterations (1);
} // namespace
