// A host under stress, with the built VST3 bundle: an audio thread paced like a device (512 samples
// every 10.67 ms at 48 kHz), every host parameter automated from a host thread every 10 ms, a host
// program change every 300 ms on the message thread, the project saved every second and restored
// every two on a thread of their own, optionally the editor open. Prints how long the longest audio
// callbacks took: what a musician hears as a drop-out when one runs past its 10.67 ms.
//
//   quillmoth2_vst3_stress [seconds] [--editor] [--own] [--random] [--realtime]
// The automation moves every parameter a little around where it started (a switch stays as it is),
// so the sound stays the patch's while every parameter path runs; --random sets each to any value
// instead (every effect on, full unison: the heaviest sound there is). --own automates only the
// instrument's own parameters, not the MIDI controller parameters that the VST3 wrapper adds after
// them (each of those becomes a controller event in the next block).
// Besides the wall-clock time of each callback the harness reads the audio thread's own CPU time:
// a callback that took much longer than its CPU time waited (for a lock, or for a busy machine). A
// callback in which the audio thread gave up the processor of its own accord (a voluntary context
// switch: it slept on a lock or an event) is counted apart: on a busy machine that is the sign of a
// wait, where a preemption is not. --realtime runs the audio thread at a real-time priority
// (SCHED_FIFO), as an audio device's thread runs in a host: the other threads of a busy machine
// then no longer preempt it, and what is left of a long block is the block's own work and waits.
#include <juce_audio_processors/juce_audio_processors.h>

#include "../../tests/QUOXMessageLoopStep.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

std::unique_ptr<juce::AudioPluginInstance> loadBundle()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, QUOX_VST3_BUNDLE);
    if (found.isEmpty())
        return nullptr;
    juce::String error;
    return format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
}

long voluntarySwitches()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

double threadCpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

struct BlockTimes
{
    std::vector<double> ms, cpuMs;
    // Each block's start on the monotonic clock, in seconds: `perf record -k CLOCK_MONOTONIC` stamps
    // its samples on the same clock, so `perf report --time` can look inside the longest blocks.
    std::vector<double> startSeconds;
    long blocksThatSlept = 0;
    double longestBlockThatSlept = 0.0;
    std::atomic<bool> nonFinite { false };
    bool realtime = false;
};

// Whether the calling thread now runs at a real-time priority (it needs the right to).
bool makeRealtime()
{
    sched_param param {};
    param.sched_priority = std::min (80, sched_get_priority_max (SCHED_FIFO));
    return pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) == 0;
}

void runAudio (juce::AudioPluginInstance& instance, std::atomic<bool>& running, BlockTimes& times, bool realtime)
{
    if (realtime)
        times.realtime = makeRealtime();
    constexpr int blockSize = 512;
    const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSize / 48000.0));
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    times.ms.reserve (1 << 16);
    times.cpuMs.reserve (1 << 16);
    times.startSeconds.reserve (1 << 16);
    auto due = Clock::now();
    for (int n = 0; running.load(); ++n)
    {
        midi.clear();
        if (n % 40 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (n / 40) % 24, (juce::uint8) 100), 0);
        if (n % 40 == 30)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        buffer.clear();
        const auto start = Clock::now();
        const double cpuStart = threadCpuMs();
        const long switchesBefore = voluntarySwitches();
        instance.processBlock (buffer, midi);
        const long switches = voluntarySwitches() - switchesBefore;
        const double cpuEnd = threadCpuMs();
        const auto end = Clock::now();
        times.ms.push_back (std::chrono::duration<double, std::milli> (end - start).count());
        times.startSeconds.push_back (std::chrono::duration<double> (start.time_since_epoch()).count());
        if (switches > 0)
        {
            ++times.blocksThatSlept;
            times.longestBlockThatSlept = std::max (times.longestBlockThatSlept, times.ms.back());
        }
        times.cpuMs.push_back (cpuEnd - cpuStart);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    times.nonFinite = true;
        due += period;
        if (due < end)
            due = end; // a late block is not made up for with a burst
        std::this_thread::sleep_until (due);
    }
}

double percentile (std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    return values[(size_t) std::min ((double) values.size() - 1.0, std::floor (p * (double) values.size()))];
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const double seconds = argc > 1 && std::atof (argv[1]) > 0.0 ? std::atof (argv[1]) : 20.0;
    bool withEditor = false, ownOnly = false, randomValues = false, realtime = false;
    for (int i = 1; i < argc; ++i)
    {
        withEditor = withEditor || juce::String (argv[i]) == "--editor";
        realtime = realtime || juce::String (argv[i]) == "--realtime";
        ownOnly = ownOnly || juce::String (argv[i]) == "--own";
        randomValues = randomValues || juce::String (argv[i]) == "--random";
    }

    auto instance = loadBundle();
    if (instance == nullptr)
    {
        std::fprintf (stderr, "could not load %s\n", QUOX_VST3_BUNDLE);
        return 1;
    }
    instance->enableAllBuses();
    instance->prepareToPlay (48000.0, 512);

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    if (withEditor && ! juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        editor.reset (instance->createEditorIfNeeded());
        if (editor != nullptr)
        {
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);
        }
    }

    const bool editorOpen = editor != nullptr;
    std::atomic<bool> running { true };
    std::atomic<int> automationRounds { 0 }, saves { 0 }, restores { 0 };
    BlockTimes times;
    std::thread audio ([&] { runAudio (*instance, running, times, realtime); });

    // Every host parameter but the bypass (or only the instrument's own), every 10 ms.
    constexpr int kOwnParameters = 755;
    std::vector<juce::AudioProcessorParameter*> automated;
    for (auto* p : instance->getParameters())
        if (p != instance->getBypassParameter() && ! p->getName (64).equalsIgnoreCase ("Bypass")
            && (! ownOnly || (int) automated.size() < kOwnParameters))
            automated.push_back (p);
    std::vector<float> startValues;
    for (auto* p : automated)
        startValues.push_back (p->getValue());
    std::thread automation ([&] {
        juce::Random random (3);
        while (running.load())
        {
            for (size_t i = 0; i < automated.size(); ++i)
            {
                const float v = randomValues ? random.nextFloat() : startValues[i] + 0.02f * (random.nextFloat() - 0.5f);
                automated[i]->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, v));
            }
            ++automationRounds;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    });
    std::thread project ([&] {
        juce::MemoryBlock saved;
        for (int i = 0; running.load(); ++i)
        {
            if (i % 2 == 0)
            {
                saved.reset();
                instance->getStateInformation (saved);
                ++saves;
            }
            else if (saved.getSize() > 0)
            {
                instance->setStateInformation (saved.getData(), (int) saved.getSize());
                ++restores;
            }
            for (int w = 0; w < 100 && running.load(); ++w)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    });

    const int programs = std::max (1, instance->getNumPrograms());
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (seconds));
    auto nextProgram = Clock::now();
    int programChanges = 0;
    while (Clock::now() < end)
    {
        if (Clock::now() >= nextProgram)
        {
            instance->setCurrentProgram (++programChanges % programs);
            nextProgram += std::chrono::milliseconds (300);
        }
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    running = false;
    automation.join();
    project.join();
    audio.join();
    editor.reset();
    instance->releaseResources();

    const auto& ms = times.ms;
    const double longest = ms.empty() ? 0.0 : *std::max_element (ms.begin(), ms.end());
    const auto over = [&ms] (double limit) { return (long) std::count_if (ms.begin(), ms.end(), [limit] (double v) { return v > limit; }); };
    std::printf ("VST3 stress, %.0f s%s%s%s: %zu audio blocks of 512 samples at 48 kHz (budget 10.67 ms each)\n", seconds,
                 editorOpen ? ", editor open" : "", randomValues ? ", random values" : ", values moved around the patch's",
                 times.realtime ? ", real-time audio thread" : (realtime ? ", real-time priority refused" : ""), ms.size());
    std::printf ("  automation rounds %d (%zu parameters each), program changes %d (%d programs), saves %d, restores %d\n",
                 automationRounds.load(), automated.size(), programChanges, programs, saves.load(), restores.load());
    std::printf ("  block time: median %.3f ms, 99th percentile %.3f ms, 99.9th %.3f ms, longest %.3f ms\n",
                 percentile (ms, 0.5), percentile (ms, 0.99), percentile (ms, 0.999), longest);
    std::printf ("  blocks over 10.67 ms: %ld, over 20 ms: %ld; output finite: %s\n", over (10.67), over (20.0),
                 times.nonFinite.load() ? "no" : "yes");
    const auto& cpu = times.cpuMs;
    double longestWait = 0.0;
    for (size_t i = 0; i < ms.size() && i < cpu.size(); ++i)
        longestWait = std::max (longestWait, ms[i] - cpu[i]);
    std::printf ("  audio thread CPU per block: median %.3f ms, longest %.3f ms; longest time not computing in one block %.3f ms\n",
                 percentile (cpu, 0.5), cpu.empty() ? 0.0 : *std::max_element (cpu.begin(), cpu.end()), longestWait);
    std::printf ("  blocks in which the audio thread slept (a lock or an event): %ld, the longest of them %.3f ms\n",
                 times.blocksThatSlept, times.longestBlockThatSlept);
    std::vector<size_t> byCpu (std::min (cpu.size(), times.startSeconds.size()));
    for (size_t i = 0; i < byCpu.size(); ++i)
        byCpu[i] = i;
    const auto shown = std::min<size_t> (5, byCpu.size());
    std::partial_sort (byCpu.begin(), byCpu.begin() + (long) shown, byCpu.end(), [&cpu] (size_t a, size_t b) { return cpu[a] > cpu[b]; });
    for (size_t k = 0; k < shown; ++k)
    {
        const auto i = byCpu[k];
        std::printf ("  CPU-longest block %zu: %.3f ms CPU, %.3f ms in all, from %.6f s to %.6f s on the monotonic clock\n", i,
                     cpu[i], ms[i], times.startSeconds[i], times.startSeconds[i] + ms[i] / 1000.0);
    }
    return times.nonFinite.load() ? 2 : 0;
}
