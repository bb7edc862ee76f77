#pragma once

#include "processor/QUOXAudioProcessor.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

// Offline renders through a real processor: MIDI events at absolute sample positions, cut into
// host blocks of a chosen size.
namespace VoiceRenderHarness
{
struct Event
{
    int sample;
    juce::MidiMessage message;
};

// "Leave it as it is": the set-up and the events of a between-calls case that changes nothing there.
inline void nothing (QUOXAudioProcessor&) {}
inline std::vector<Event> noEvents() { return {}; }

struct Render
{
    std::vector<float> left, right;
};

inline std::unique_ptr<QUOXAudioProcessor> makeProcessor (double rate = 48000.0, int block = 512)
{
    auto p = std::make_unique<QUOXAudioProcessor>();
    p->prepareToPlay (rate, block);
    return p;
}

// Renders `length` samples in blocks of `block`; `afterBlock` (may be empty) runs after each block.
template <typename AfterBlock>
Render render (QUOXAudioProcessor& processor, const std::vector<Event>& events, int length, int block, AfterBlock afterBlock)
{
    Render out;
    out.left.resize ((size_t) length);
    out.right.resize ((size_t) length);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += block)
    {
        const int n = juce::jmin (block, length - start);
        buffer.setSize (2, n, false, false, true);
        buffer.clear();
        midi.clear();
        for (const auto& e : events)
            if (e.sample >= start && e.sample < start + n)
                midi.addEvent (e.message, e.sample - start);
        processor.processBlock (buffer, midi);
        for (int i = 0; i < n; ++i)
        {
            out.left[(size_t) (start + i)] = buffer.getSample (0, i);
            out.right[(size_t) (start + i)] = buffer.getSample (1, i);
        }
        afterBlock (start + n);
    }
    return out;
}

inline Render render (QUOXAudioProcessor& processor, const std::vector<Event>& events, int length, int block = 512)
{
    return render (processor, events, length, block, [] (int) {});
}

// One engine block with the given tempo (no MIDI, transport stopped), straight into the engine, so
// tempo and parameter changes are applied.
inline void engineBlock (QUOXAudioProcessor& p, double bpm, int n = 256)
{
    juce::AudioBuffer<float> buffer (2, n);
    buffer.clear();
    juce::MidiBuffer midi;
    p.engine.processAudioBuffer (buffer, midi, false, false, 0, 0, 0, 0, bpm);
}

// An editor's edit of a bank: position 0 becomes `harmonic` sine cycles per table cycle, handed in
// as the bank's changed table the way the editor does it.
inline std::shared_ptr<CQUOXWaveTable> editBankToSine (QUOXAudioProcessor& p, int bank, int harmonic)
{
    auto& b = p.getOscillatorBank (bank);
    auto table = b.takeWaveTableForEditing (true, false);
    std::vector<float> cycle ((size_t) CQUOXWaveTable::kCycleLength);
    for (int i = 0; i < CQUOXWaveTable::kCycleLength; ++i)
        cycle[(size_t) i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * harmonic * i / CQUOXWaveTable::kCycleLength);
    table->setNaiveTable (0, cycle, true, 0);
    b.handInEditedWaveTable (table);
    return table;
}

// The audio thread of a stress test: blocks of 1, 17 and 64 samples in turn until stop is set,
// a note held from the first (it keeps the engine out of its silent skip), afterBlock () called
// after each block, then blocks moved on for the other threads to wait by.
template <typename AfterBlock>
void runHeldNoteBlocks (QUOXAudioProcessor& p, const std::atomic<bool>& stop, std::atomic<int64_t>& blocks, AfterBlock afterBlock)
{
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    const int sizes[] = { 1, 17, 64 };
    for (int i = 0; ! stop.load (std::memory_order_acquire); ++i)
    {
        buffer.setSize (2, sizes[i % 3], false, false, true);
        buffer.clear();
        midi.clear();
        if (i == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        p.engine.processAudioBuffer (buffer, midi, false, false, 0.0, 0.0, 0.0, 0.0, 120.0);
        afterBlock();
        blocks.fetch_add (1, std::memory_order_release);
    }
}

inline Event on (int sample, int note, int channel = 1, int velocity = 100)
{
    return { sample, juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity) };
}

inline Event off (int sample, int note, int channel = 1)
{
    return { sample, juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0) };
}

inline double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) juce::jmax<size_t> (1, to - from));
}

// Frequency of the strongest partial of x[from..to): the Hann-windowed spectrum's peak bin, then
// the peak of the windowed transform refined by golden-section search (exact for one partial up to
// the leakage of the others, far below 0.01 cent over a second).
inline double peakFrequency (const std::vector<float>& x, size_t from, size_t to, double rate)
{
    const size_t n = to - from;
    std::vector<double> w (n);
    for (size_t i = 0; i < n; ++i)
        w[i] = (double) x[from + i] * (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) n));
    auto magnitudeOver = [&] (double f, size_t count) {
        double re = 0.0, im = 0.0;
        const double step = 2.0 * juce::MathConstants<double>::pi * f / rate;
        for (size_t i = 0; i < count; ++i)
        {
            re += w[i] * std::cos (step * (double) i);
            im -= w[i] * std::sin (step * (double) i);
        }
        return re * re + im * im;
    };
    auto magnitude = [&] (double f) { return magnitudeOver (f, n); };
    // Coarse scan over the middle of the window at a quarter of its bin, 20 Hz .. 2 kHz.
    const size_t coarse = juce::jmin<size_t> (n, 8192);
    const double bin = rate / (double) coarse;
    double best = 20.0, bestMagnitude = 0.0;
    for (double f = 20.0; f < 2000.0; f += bin * 0.25)
        if (const double m = magnitudeOver (f, coarse); m > bestMagnitude)
        {
            bestMagnitude = m;
            best = f;
        }
    // Then over the whole window near it, at a quarter of the whole window's bin.
    const double fineBin = rate / (double) n;
    const double centre = best;
    bestMagnitude = 0.0;
    for (double f = centre - 2.0 * bin; f <= centre + 2.0 * bin; f += fineBin * 0.25)
        if (const double m = magnitude (f); m > bestMagnitude)
        {
            bestMagnitude = m;
            best = f;
        }
    double a = best - fineBin * 0.25, b = best + fineBin * 0.25;
    const double g = 0.6180339887498949;
    double c = b - g * (b - a), d = a + g * (b - a);
    double mc = magnitude (c), md = magnitude (d);
    for (int i = 0; i < 60; ++i)
    {
        if (mc > md)
        {
            b = d;
            d = c;
            md = mc;
            c = b - g * (b - a);
            mc = magnitude (c);
        }
        else
        {
            a = c;
            c = d;
            mc = md;
            d = a + g * (b - a);
            md = magnitude (d);
        }
    }
    return 0.5 * (a + b);
}
} // namespace VoiceRenderHarness
