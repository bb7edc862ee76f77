#pragma once

// Small fixtures and signal measurements shared by the oscillator, renderer and bank tests.

#include "engine/modulation/CQUOXSettings.h"
#include "engine/wavetable/CQUOXFft.h"
#include "engine/wavetable/CQUOXOscillator.h"
#include "engine/wavetable/CQUOXWaveTable.h"

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace oscillator_test
{
constexpr int kRate = 48000;
constexpr double kPi = 3.141592653589793;

inline std::vector<float> sineCycle (float amplitude = 1.0f, int harmonic = 1)
{
    std::vector<float> c (2048);
    for (int i = 0; i < 2048; ++i)
        c[(size_t) i] = amplitude * (float) std::sin (2.0 * kPi * harmonic * i / 2048.0);
    return c;
}

// The naive saw: -1 .. 1 with one jump, so every harmonic is present.
inline std::vector<float> sawCycle()
{
    std::vector<float> c (2048);
    for (int i = 0; i < 2048; ++i)
        c[(size_t) i] = -1.0f + 2.0f * (float) i / 2048.0f;
    return c;
}

// Settings at kRate and a wavetable oscillator of one slot at 440 Hz on them, its slot buffers
// sized for renders of up to bufferSize samples.
inline std::unique_ptr<CQUOXSettings> makeWavetableOscillator (CQUOXOscillator& osc, int bufferSize)
{
    auto settings = std::make_unique<CQUOXSettings> (nullptr);
    settings->m_iSampleRate = kRate;
    osc.init (settings.get());
    osc.updateParameters (kRate, CQUOXOscillator::kWaveWavetable, 1, 440.0f, 0, 0.0f);
    osc.prepareSlotBuffers (bufferSize);
    return settings;
}

// A table with one position per cycle, every copy built.
inline std::shared_ptr<CQUOXWaveTable> makeTable (CQUOXSettings* settings, const std::vector<std::vector<float>>& cycles, int block = 512)
{
    auto table = std::make_shared<CQUOXWaveTable> (settings);
    for (size_t i = 0; i < cycles.size(); ++i)
        table->addPosition();
    for (size_t i = 0; i < cycles.size(); ++i)
        table->setNaiveTable ((int) i, cycles[i], true, CQUOXWaveTable::kFrequencyModeSharp);
    table->prepareToPlay (block);
    return table;
}

// Magnitude of the Hann-windowed signal's Fourier sum at one frequency.
inline double magnitudeAt (const std::vector<float>& x, double hz, double rate)
{
    std::complex<double> sum {};
    const double n = (double) x.size();
    const std::complex<double> step = std::polar (1.0, -2.0 * kPi * hz / rate);
    std::complex<double> w (1.0, 0.0);
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double hann = 0.5 - 0.5 * std::cos (2.0 * kPi * (double) i / n);
        sum += (double) x[i] * hann * w;
        w *= step;
        if ((i & 1023) == 0)
            w /= std::abs (w);
    }
    return std::abs (sum);
}

// The spectral peak between lowHz and highHz: a coarse scan, then a golden-section search of the
// windowed Fourier magnitude (a zoomed DFT), accurate to far below a hundredth of a hertz for a
// clean tone of a second.
inline double peakFrequency (const std::vector<float>& x, double lowHz, double highHz, double rate)
{
    double best = lowHz, bestMag = -1.0;
    for (double f = lowHz; f <= highHz; f += 0.25)
    {
        const double m = magnitudeAt (x, f, rate);
        if (m > bestMag)
        {
            bestMag = m;
            best = f;
        }
    }
    double a = best - 0.5, b = best + 0.5;
    const double g = 0.6180339887498949;
    double c = b - g * (b - a), d = a + g * (b - a);
    double mc = magnitudeAt (x, c, rate), md = magnitudeAt (x, d, rate);
    for (int it = 0; it < 40; ++it)
    {
        if (mc > md)
        {
            b = d;
            d = c;
            md = mc;
            c = b - g * (b - a);
            mc = magnitudeAt (x, c, rate);
        }
        else
        {
            a = c;
            c = d;
            mc = md;
            d = a + g * (b - a);
            md = magnitudeAt (x, d, rate);
        }
    }
    return 0.5 * (a + b);
}

inline double cents (double measured, double expected)
{
    return 1200.0 * std::log2 (measured / expected);
}

// Averaged power spectrum (Welch, Hann windows of 2048 samples, half overlap) through the engine's
// own 2048-point transform; bin k is k * rate / 2048 Hz.
inline std::vector<double> powerSpectrum (const std::vector<float>& x)
{
    static CQUOXFft fft;
    std::vector<double> power (1025, 0.0);
    int frames = 0;
    for (size_t start = 0; start + 2048 <= x.size(); start += 1024)
    {
        fft.transform (
            +1,
            [&] (std::complex<float>* in)
            {
                for (int i = 0; i < 2048; ++i)
                    in[i] = { x[start + (size_t) i] * (float) (0.5 - 0.5 * std::cos (2.0 * kPi * i / 2048.0)), 0.0f };
            },
            [&] (const std::complex<float>* out)
            {
                for (int k = 0; k <= 1024; ++k)
                    power[(size_t) k] += (double) std::norm (out[k]);
            });
        ++frames;
    }
    for (auto& p : power)
        p /= std::max (1, frames);
    return power;
}

// Mean power per bin between two frequencies, in dB.
inline double bandLevelDb (const std::vector<double>& power, double lowHz, double highHz, double rate)
{
    const int lo = (int) std::ceil (lowHz * 2048.0 / rate), hi = (int) std::floor (highHz * 2048.0 / rate);
    double sum = 0.0;
    for (int k = lo; k <= hi; ++k)
        sum += power[(size_t) k];
    return 10.0 * std::log10 (sum / std::max (1, hi - lo + 1));
}

inline bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (ch, i)))
                return false;
    return true;
}

// Renders numSamples of a wavetable oscillator in sub-blocks, the way a voice does: fill the slot
// buffers, render, repeat. Returns the left channel.
inline std::vector<float> renderOscillator (CQUOXWaveTable& table, CQUOXOscillator& osc, int unison, int numSamples,
                                            int block = 256, std::vector<float>* right = nullptr)
{
    std::vector<float> left;
    juce::AudioBuffer<float> out (2, block);
    bool first = true;
    for (int done = 0; done < numSamples; done += block)
    {
        const int n = std::min (block, numSamples - done);
        out.clear();
        osc.fillPhaseBuffers (unison, 0, n);
        table.renderForVoice (osc, unison, out, 0, n, 0.0f, 0.0f, false, 0, 0, first, true, 0, 0, 0, nullptr, nullptr, false);
        first = false;
        left.insert (left.end(), out.getReadPointer (0), out.getReadPointer (0) + n);
        if (right != nullptr)
            right->insert (right->end(), out.getReadPointer (1), out.getReadPointer (1) + n);
    }
    return left;
}
} // namespace oscillator_test
