#include "engine/effects/STFT.h"

#include <cmath>

void STFT::setup (int n)
{
    n = juce::jlimit (16, 65536, juce::nextPowerOfTwo (n));
    frameSize = n;
    hop = n / 2;

    inputRing.setSize (channelCount, n, false, false, false);
    outputRing.setSize (channelCount, n, false, false, false);
    for (auto* ring : { &inputRing, &outputRing })
        for (int c = 0; c < ring->getNumChannels(); ++c)
            juce::FloatVectorOperations::clear (ring->getWritePointer (c), n);

    window.assign ((size_t) n, 0.0f);
    timeFrame.assign ((size_t) n, {});
    spectrumFrame.assign ((size_t) n, {});

    twiddles.resize ((size_t) (n / 2));
    for (int k = 0; k < n / 2; ++k)
    {
        const double angle = -2.0 * juce::MathConstants<double>::pi * (double) k / (double) n;
        twiddles[(size_t) k] = { (float) std::cos (angle), (float) std::sin (angle) };
    }
    bitReversed.resize ((size_t) n);
    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    for (int i = 0; i < n; ++i)
    {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            if ((i >> b) & 1)
                r |= 1 << (bits - 1 - b);
        bitReversed[(size_t) i] = r;
    }

    double sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const float angle = (float) (2.0 * juce::MathConstants<double>::pi * (double) i / (double) (n - 1));
        window[(size_t) i] = 0.5f - 0.5f * std::cos (angle);
        sum += (double) window[(size_t) i];
    }
    windowScale = sum != 0.0 ? (float) ((double) n / (2.0 * sum)) : 0.0f;

    inputWriteIndex = 0;
    outputWriteIndex = 0;
    outputReadIndex = 0;
    hopCounter = 0;
}

void STFT::transform (const std::complex<float>* in, std::complex<float>* out, bool inverse) noexcept
{
    const int n = frameSize;
    for (int i = 0; i < n; ++i)
        out[bitReversed[(size_t) i]] = in[i];

    for (int size = 2; size <= n; size <<= 1)
    {
        const int half = size / 2;
        const int stride = n / size;
        for (int start = 0; start < n; start += size)
        {
            for (int k = 0; k < half; ++k)
            {
                auto w = twiddles[(size_t) (k * stride)];
                if (inverse)
                    w = std::conj (w);
                const auto a = out[start + k];
                // The product written out: the library's complex product also checks every
                // result for NaN, which costs more than the butterfly itself.
                const auto x = out[start + k + half];
                const std::complex<float> b { x.real() * w.real() - x.imag() * w.imag(),
                                              x.real() * w.imag() + x.imag() * w.real() };
                out[start + k] = a + b;
                out[start + k + half] = a - b;
            }
        }
    }

    if (inverse)
    {
        const float scale = 1.0f / (float) n;
        for (int i = 0; i < n; ++i)
            out[i] *= scale;
    }
}

void STFT::forwardTransform() noexcept
{
    transform (timeFrame.data(), spectrumFrame.data(), false);
}

void STFT::inverseTransform() noexcept
{
    transform (spectrumFrame.data(), timeFrame.data(), true);
}

void STFT::processSpectrum()
{
    forwardTransform();
    const int n = frameSize;
    for (int k = 0; k <= n / 2; ++k)
    {
        const auto bin = spectrumFrame[(size_t) k];
        spectrumFrame[(size_t) k] = std::polar (std::hypot (bin.real(), bin.imag()), std::atan2 (bin.imag(), bin.real()));
        if (k > 0 && k < n / 2)
            spectrumFrame[(size_t) (n - k)] = std::conj (spectrumFrame[(size_t) k]);
    }
    inverseTransform();
}

void STFT::processFrame (int channel) noexcept
{
    const int n = frameSize;
    if (n <= 0 || channel < 0 || channel >= channelCount)
        return;

    const float* input = inputRing.getReadPointer (channel);
    for (int k = 0; k < n; ++k)
    {
        int index = inputWriteIndex + k;
        if (index >= n)
            index -= n;
        timeFrame[(size_t) k] = { input[index] * window[(size_t) k], 0.0f };
    }

    processSpectrum();

    for (int k = 0; k < n; ++k)
        if (! std::isfinite (timeFrame[(size_t) k].real()))
            return;

    float* output = outputRing.getWritePointer (channel);
    for (int k = 0; k < n; ++k)
    {
        int index = outputWriteIndex + k;
        if (index >= n)
            index -= n;
        output[index] += windowScale * timeFrame[(size_t) k].real();
    }
}
