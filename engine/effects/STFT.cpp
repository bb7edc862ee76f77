#include "engine/effects/STFT.h"

#include "engine/dsp/QUOXSimd.h"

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
    stageReal.clear();
    stageImagForward.clear();
    stageImagInverse.clear();
    for (int size = 4; size <= n; size <<= 1)
        for (int k = 0; k < size / 2; ++k)
        {
            const auto w = twiddles[(size_t) (k * (n / size))];
            stageReal.insert (stageReal.end(), { w.real(), w.real() });
            stageImagForward.insert (stageImagForward.end(), { -w.imag(), w.imag() });
            stageImagInverse.insert (stageImagInverse.end(), { w.imag(), -w.imag() });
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

    // Size 2: one butterfly per pair, all with the first twiddle.
    const auto w0 = inverse ? std::conj (twiddles[0]) : twiddles[0];
    for (int start = 0; start < n; start += 2)
    {
        const auto a = out[start];
        const auto x = out[start + 1];
        const std::complex<float> b { x.real() * w0.real() - x.imag() * w0.imag(),
                                      x.real() * w0.imag() + x.imag() * w0.real() };
        out[start] = a + b;
        out[start + 1] = a - b;
    }

    // From size 4 on, two butterflies at a time. The product x w is written out in real parts:
    // (xr wr - xi wi, xr wi + xi wr), lane by lane the same operations as one complex product.
    float* data = reinterpret_cast<float*> (out);
    const float* wReal = stageReal.data();
    const float* wImag = inverse ? stageImagInverse.data() : stageImagForward.data();
    for (int size = 4; size <= n; size <<= 1)
    {
        const int half = size / 2;
        for (int start = 0; start < n; start += size)
        {
            for (int k = 0; k < half; k += 2)
            {
                float* top = data + 2 * (start + k);
                float* bottom = top + 2 * half;
                const QUOXSimd x = QUOXSimd::loadUnaligned (bottom);
                const QUOXSimd b = x * QUOXSimd::loadUnaligned (wReal + 2 * k)
                                   + x.swapPairs() * QUOXSimd::loadUnaligned (wImag + 2 * k);
                const QUOXSimd a = QUOXSimd::loadUnaligned (top);
                (a + b).storeUnaligned (top);
                (a - b).storeUnaligned (bottom);
            }
        }
        wReal += size;
        wImag += size;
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
