// What a chord onset costs, one core: the block that carries sixteen note-ons (init patch, one
// oscillator) timed on its own, its worst and median over repeated onsets and as a fraction of the
// block's period (the real-time deadline); and one note-on by itself, at each sample rate. Between
// onsets the chord is held, released and left to fade, so every onset starts voices that have
// sounded before, as a player's chords do.
#include "processor/QUOXAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <time.h>

namespace
{
// The thread's own CPU time: on a busy machine another process taking the core between two
// readings would otherwise count as the onset's cost.
struct Clock
{
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now() noexcept
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point (duration ((int64_t) t.tv_sec * 1000000000 + t.tv_nsec));
    }
};

constexpr int kChordNotes = 16;
constexpr int kOnsets = 40;

int chordNote (int i) { return 36 + 3 * i; }

double microseconds (Clock::duration d) { return std::chrono::duration<double, std::micro> (d).count(); }

// Renders `seconds` of audio in blocks of the buffer's length; returns how long the last block took.
Clock::duration renderFor (QUOXAudioProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double seconds,
                           double rate)
{
    const int blocks = std::max (1, (int) (seconds * rate / buffer.getNumSamples()));
    Clock::duration last {};
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        const auto t0 = Clock::now();
        p.processBlock (buffer, midi);
        last = Clock::now() - t0;
        midi.clear();
    }
    return last;
}

// Holds the chord a tenth of a second, releases it and lets it fade for half a second; returns how
// long the last block of the held chord took.
Clock::duration holdAndRelease (QUOXAudioProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double rate)
{
    const auto held = renderFor (p, buffer, midi, 0.1, rate);
    for (int i = 0; i < kChordNotes; ++i)
        midi.addEvent (juce::MidiMessage::noteOff (1, chordNote (i)), 0);
    renderFor (p, buffer, midi, 0.5, rate);
    return held;
}

// OSC A through filter 1 as a comb filter, whose delay lines a restarted voice must hear as silent.
void chooseCombFilter (QUOXAudioProcessor& p)
{
    p.setParameterText ("m_uOscRouting1_OscA", "Filter1", false);
    p.setParameterText ("m_bOnOff_Filter1", "On", false);
    p.setParameterText ("m_uFilterType_Filter1", "COMB FILTER", false);
    p.setParameterText ("m_uFilterRouting_Filter1", "Master", false);
}

void setMedianAndWorst (benchmark::State& state, std::vector<double> us, double periodUs)
{
    std::sort (us.begin(), us.end());
    const double median = us[us.size() / 2], worst = us.back();
    state.counters["median_us"] = median;
    state.counters["worst_us"] = worst;
    if (periodUs > 0.0)
    {
        state.counters["period_us"] = periodUs;
        state.counters["worst_of_period"] = worst / periodUs;
        state.counters["median_of_period"] = median / periodUs;
    }
}

// Args: sample rate, block size, and whether OSC A runs through a comb filter (whose restarted
// voices clear what their first reads reach of the last note's delay lines in this block).
void BM_ChordOnsetBlock (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    const int block = (int) state.range (1);
    QUOXAudioProcessor p;
    p.prepareToPlay (rate, block);
    if (state.range (2) != 0)
        chooseCombFilter (p);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    renderFor (p, buffer, midi, 0.05, rate);
    std::vector<double> onsetUs, heldUs;
    for (auto _ : state)
    {
        for (int i = 0; i < kChordNotes; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, chordNote (i), (juce::uint8) 100), 0);
        buffer.clear();
        const auto t0 = Clock::now();
        p.processBlock (buffer, midi);
        const auto elapsed = Clock::now() - t0;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        midi.clear();
        state.SetIterationTime (std::chrono::duration<double> (elapsed).count());
        onsetUs.push_back (microseconds (elapsed));
        heldUs.push_back (microseconds (holdAndRelease (p, buffer, midi, rate)));
    }
    setMedianAndWorst (state, onsetUs, 1.0e6 * block / rate);
    std::sort (heldUs.begin(), heldUs.end());
    state.counters["held_block_median_us"] = heldUs[heldUs.size() / 2];
}
BENCHMARK (BM_ChordOnsetBlock)
    ->ArgNames ({ "rate", "block", "comb" })
    ->Args ({ 48000, 64, 0 })
    ->Args ({ 192000, 512, 0 })
    ->Args ({ 48000, 64, 1 })
    ->Args ({ 192000, 512, 1 })
    ->Iterations (kOnsets)
    ->UseManualTime();

// One note-on handed to the voice manager, alone: the voice's start (envelopes, oscillator phases,
// filter state), without any rendering. Args: sample rate, and whether OSC A runs through filter 1
// as a comb filter (whose delay lines a restarted voice clears as far as they were written).
void BM_NoteOn (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    constexpr int block = 512;
    QUOXAudioProcessor p;
    p.prepareToPlay (rate, block);
    if (state.range (1) != 0)
        chooseCombFilter (p);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    renderFor (p, buffer, midi, 0.05, rate);
    auto& synthesiser = p.engine.poly.synthesiser;
    std::vector<double> noteUs;
    for (auto _ : state)
    {
        Clock::duration chord {};
        for (int i = 0; i < kChordNotes; ++i)
        {
            const auto t0 = Clock::now();
            synthesiser.noteOn (1, chordNote (i), 100.0f / 127.0f);
            const auto elapsed = Clock::now() - t0;
            chord += elapsed;
            noteUs.push_back (microseconds (elapsed));
        }
        state.SetIterationTime (std::chrono::duration<double> (chord).count() / kChordNotes);
        holdAndRelease (p, buffer, midi, rate);
    }
    setMedianAndWorst (state, noteUs, 0.0);
}
BENCHMARK (BM_NoteOn)
    ->ArgNames ({ "rate", "comb" })
    ->ArgsProduct ({ { 44100, 48000, 96000, 192000 }, { 0, 1 } })
    ->Iterations (kOnsets / 2)
    ->UseManualTime();
} // namespace
