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
    for (auto& half : halfSpectra)
        half.assign ((size_t) ((n / 2 + 1 + 3) & ~3), 0.0f);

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

void STFT::transform (const std::complex<float>* in, std::complex<float>* out, bool inverse, bool scaled) noexcept
{
    const int n = frameSize;
    const int upper = n / 2;
    // The bit-reversed copy and the size-2 stage in one pass: output pair 2m, 2m + 1 comes from
    // inputs r and r + n / 2, r being 2m reversed; its twiddle is 1 in both directions.
    for (int i = 0; i < n; i += 2)
    {
        const int r = bitReversed[(size_t) i];
        const auto a = in[r];
        const auto b = in[r + upper];
        out[i] = a + b;
        out[i + 1] = a - b;
    }

    // From size 4 on, two butterflies at a time. The product x w is written out in real parts:
    // (xr wr - xi wi, xr wi + xi wr), lane by lane the same operations as one complex product.
    float* data = reinterpret_cast<float*> (out);
    const float* wReal = stageReal.data();
    const float* wImag = inverse ? stageImagInverse.data() : stageImagForward.data();
    // One pair of butterflies on values held in registers: a, b become a + b w, a - b w.
    const auto butterfly = [] (QUOXSimd& a, QUOXSimd& b, QUOXSimd wr, QUOXSimd wi) noexcept {
        const QUOXSimd t = b * wr + b.swapPairs() * wi;
        b = a - t;
        a = a + t;
    };
    const auto butterflies = [&butterfly] (float* top, int half, QUOXSimd wr, QUOXSimd wi) noexcept {
        float* bottom = top + 2 * half;
        QUOXSimd a = QUOXSimd::loadUnaligned (top), b = QUOXSimd::loadUnaligned (bottom);
        butterfly (a, b, wr, wi);
        a.storeUnaligned (top);
        b.storeUnaligned (bottom);
    };

    // Sizes 4 and 8 have one and two pairs of butterflies per group: their twiddles are held and
    // the groups run as one flat loop.
    {
        const QUOXSimd wr = QUOXSimd::loadUnaligned (wReal), wi = QUOXSimd::loadUnaligned (wImag);
        for (int start = 0; start < n; start += 4)
            butterflies (data + 2 * start, 2, wr, wi);
        wReal += 4;
        wImag += 4;
    }
    {
        const QUOXSimd wr0 = QUOXSimd::loadUnaligned (wReal), wi0 = QUOXSimd::loadUnaligned (wImag);
        const QUOXSimd wr1 = QUOXSimd::loadUnaligned (wReal + 4), wi1 = QUOXSimd::loadUnaligned (wImag + 4);
        for (int start = 0; start < n; start += 8)
        {
            butterflies (data + 2 * start, 4, wr0, wi0);
            butterflies (data + 2 * start + 4, 4, wr1, wi1);
        }
        wReal += 8;
        wImag += 8;
    }

    // From size 16 on, two stages at a time where two are left: the four values a stage of size s
    // and the next of size 2 s share are loaded once, go through both, and are stored once; each
    // butterfly is the one the stages would take one after the other.
    int size = 16;
    for (; 2 * size <= n; size *= 4)
    {
        const int quarter = size / 2; // the first stage's half; the second's half is size
        for (int start = 0; start < n; start += 2 * size)
        {
            for (int k = 0; k < quarter; k += 2)
            {
                float* p0 = data + 2 * (start + k);
                float* p1 = p0 + 2 * quarter;
                float* p2 = p0 + 2 * size;
                float* p3 = p2 + 2 * quarter;
                QUOXSimd a = QUOXSimd::loadUnaligned (p0), b = QUOXSimd::loadUnaligned (p1);
                QUOXSimd c = QUOXSimd::loadUnaligned (p2), d = QUOXSimd::loadUnaligned (p3);
                const QUOXSimd wr = QUOXSimd::loadUnaligned (wReal + 2 * k), wi = QUOXSimd::loadUnaligned (wImag + 2 * k);
                butterfly (a, b, wr, wi);
                butterfly (c, d, wr, wi);
                const float* nextReal = wReal + size;
                const float* nextImag = wImag + size;
                butterfly (a, c, QUOXSimd::loadUnaligned (nextReal + 2 * k), QUOXSimd::loadUnaligned (nextImag + 2 * k));
                butterfly (b, d, QUOXSimd::loadUnaligned (nextReal + 2 * (k + quarter)),
                           QUOXSimd::loadUnaligned (nextImag + 2 * (k + quarter)));
                a.storeUnaligned (p0);
                b.storeUnaligned (p1);
                c.storeUnaligned (p2);
                d.storeUnaligned (p3);
            }
        }
        wReal += 3 * size;
        wImag += 3 * size;
    }
    if (size <= n)
    {
        const int half = size / 2;
        for (int start = 0; start < n; start += size)
            for (int k = 0; k < half; k += 2)
                butterflies (data + 2 * (start + k), half, QUOXSimd::loadUnaligned (wReal + 2 * k),
                             QUOXSimd::loadUnaligned (wImag + 2 * k));
    }

    if (inverse && scaled)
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

void STFT::processHalfSpectrum (float* real, float* imag) noexcept
{
    for (int k = 0; k <= frameSize / 2; ++k)
    {
        const auto bin = std::polar (std::hypot (real[k], imag[k]), std::atan2 (imag[k], real[k]));
        real[k] = bin.real();
        imag[k] = bin.imag();
    }
}

void STFT::processSpectrum()
{
    forwardTransform();
    const int n = frameSize;
    float* real = halfSpectra[0].data();
    float* imag = halfSpectra[1].data();
    for (int k = 0; k <= n / 2; ++k)
    {
        real[k] = spectrumFrame[(size_t) k].real();
        imag[k] = spectrumFrame[(size_t) k].imag();
    }
    processHalfSpectrum (real, imag);
    // Bins 0 and n / 2 of a real signal's spectrum are real; the upper half mirrors the lower.
    spectrumFrame[0] = { real[0], 0.0f };
    spectrumFrame[(size_t) (n / 2)] = { real[n / 2], 0.0f };
    for (int k = 1; k < n / 2; ++k)
    {
        spectrumFrame[(size_t) k] = { real[k], imag[k] };
        spectrumFrame[(size_t) (n - k)] = { real[k], -imag[k] };
    }
    inverseTransform();
}

void STFT::windowInto (int channel, float* interleaved) const noexcept
{
    const int n = frameSize;
    const float* input = inputRing.getReadPointer (channel);
    const float* w = window.data();
    // The ring from the write index to its end holds the oldest samples, then its start.
    const int older = n - inputWriteIndex;
    const float* oldest = input + inputWriteIndex;
    for (int k = 0; k < older; ++k)
        interleaved[2 * k] = oldest[k] * w[k];
    for (int k = older; k < n; ++k)
        interleaved[2 * k] = input[k - older] * w[k];
}

void STFT::overlapAdd (int channel, const float* interleaved, float scale) noexcept
{
    const int n = frameSize;
    float* output = outputRing.getWritePointer (channel);
    const int first = n - outputWriteIndex;
    float* from = output + outputWriteIndex;
    for (int k = 0; k < first; ++k)
        from[k] += scale * interleaved[2 * k];
    for (int k = first; k < n; ++k)
        output[k - first] += scale * interleaved[2 * k];
}

bool STFT::allFinite (const float* interleaved, int count) noexcept
{
    // x - x is 0 for every finite x and NaN otherwise; one test for the whole frame.
    float sum = 0.0f;
    for (int k = 0; k < count; ++k)
        sum += interleaved[2 * k] - interleaved[2 * k];
    return sum == 0.0f;
}

void STFT::peaksOf (const float* interleaved, int count, float& evenPeak, float& oddPeak) noexcept
{
    // Four lanes (two of each channel) and two sums of them at a time, so the maxima do not wait
    // on each other (count a multiple of four).
    QUOXSimd first (0.0f), second (0.0f);
    for (int k = 0; k < 2 * count; k += 8)
    {
        first = QUOXSimd::max (first, QUOXSimd::abs (QUOXSimd::loadUnaligned (interleaved + k)));
        second = QUOXSimd::max (second, QUOXSimd::abs (QUOXSimd::loadUnaligned (interleaved + k + 4)));
    }
    float lanes[4];
    QUOXSimd::max (first, second).storeUnaligned (lanes);
    evenPeak = std::max (lanes[0], lanes[2]);
    oddPeak = std::max (lanes[1], lanes[3]);
}

float STFT::boundedScale (float scale, float inputPeak, float outputPeak) const noexcept
{
    const float limit = kFrameHeadroom * std::max (1.0f, maximumBinGain()) * inputPeak;
    const float peak = outputPeak * std::abs (scale);
    // Also a limit that is not a number leaves the frame as it is (a non-finite frame is dropped
    // before it gets here).
    if (! (peak > limit))
        return scale;
    return scale * (limit / peak);
}

bool STFT::allFiniteFloats (const float* data, int count) noexcept
{
    // As allFinite, four lanes and two sums at a time (count a multiple of eight).
    QUOXSimd first (0.0f), second (0.0f);
    for (int k = 0; k < count; k += 8)
    {
        const QUOXSimd a = QUOXSimd::loadUnaligned (data + k);
        const QUOXSimd b = QUOXSimd::loadUnaligned (data + k + 4);
        first += a - a;
        second += b - b;
    }
    float lanes[4];
    (first + second).storeUnaligned (lanes);
    return lanes[0] == 0.0f && lanes[1] == 0.0f && lanes[2] == 0.0f && lanes[3] == 0.0f;
}

void STFT::processFramePair() noexcept
{
    const int n = frameSize;
    if (n <= 0 || channelCount < 2)
        return;
    const int half = n / 2;

    float* time = reinterpret_cast<float*> (timeFrame.data());
    windowInto (0, time);
    windowInto (1, time + 1);
    float inputPeakLeft = 0.0f, inputPeakRight = 0.0f;
    peaksOf (time, n, inputPeakLeft, inputPeakRight);
    transform (timeFrame.data(), spectrumFrame.data(), false);

    // Z = L + i R: L[k] = (Z[k] + conj Z[n - k]) / 2, R[k] = (Z[k] - conj Z[n - k]) / 2i.
    const float* z = reinterpret_cast<const float*> (spectrumFrame.data());
    float* leftReal = halfSpectra[0].data();
    float* leftImag = halfSpectra[1].data();
    float* rightReal = halfSpectra[2].data();
    float* rightImag = halfSpectra[3].data();
    // Bins 1 .. 4 g four at a time: the mirrored bins n - k .. n - k - 3 are loaded as they lie
    // and turned round pair by pair. Then the rest, and bin 0, one by one.
    const int grouped = 1 + 4 * ((half - 1) / 4);
    const QUOXSimd halfOf (0.5f);
    for (int k = 1; k < grouped; k += 4)
    {
        const QUOXSimd z0 = QUOXSimd::loadUnaligned (z + 2 * k), z1 = QUOXSimd::loadUnaligned (z + 2 * k + 4);
        const QUOXSimd w0 = QUOXSimd::loadUnaligned (z + 2 * (n - k - 1)).swapHalves();
        const QUOXSimd w1 = QUOXSimd::loadUnaligned (z + 2 * (n - k - 3)).swapHalves();
        const QUOXSimd sum0 = z0 + w0, sum1 = z1 + w1, difference0 = z0 - w0, difference1 = z1 - w1;
        const QUOXSimd back0 = w0 - z0, back1 = w1 - z1;
        (halfOf * QUOXSimd::evenLanes (sum0, sum1)).storeUnaligned (leftReal + k);
        (halfOf * QUOXSimd::oddLanes (difference0, difference1)).storeUnaligned (leftImag + k);
        (halfOf * QUOXSimd::oddLanes (sum0, sum1)).storeUnaligned (rightReal + k);
        (halfOf * QUOXSimd::evenLanes (back0, back1)).storeUnaligned (rightImag + k);
    }
    for (int k = 0; k <= half; k = k == 0 ? grouped : k + 1)
    {
        const int m = (n - k) & (n - 1);
        const float zr = z[2 * k], zi = z[2 * k + 1];
        const float wr = z[2 * m], wi = z[2 * m + 1];
        leftReal[k] = 0.5f * (zr + wr);
        leftImag[k] = 0.5f * (zi - wi);
        rightReal[k] = 0.5f * (zi + wi);
        rightImag[k] = 0.5f * (wr - zr);
    }

    processHalfSpectrum (leftReal, leftImag);
    processHalfSpectrum (rightReal, rightImag);

    // Y = L + i R again, each half spectrum mirrored as its conjugate; bins 0 and n / 2 real.
    float* y = reinterpret_cast<float*> (spectrumFrame.data());
    y[0] = leftReal[0];
    y[1] = rightReal[0];
    y[2 * half] = leftReal[half];
    y[2 * half + 1] = rightReal[half];
    for (int k = 1; k < grouped; k += 4)
    {
        const QUOXSimd a = QUOXSimd::loadUnaligned (leftReal + k), b = QUOXSimd::loadUnaligned (leftImag + k);
        const QUOXSimd c = QUOXSimd::loadUnaligned (rightReal + k), d = QUOXSimd::loadUnaligned (rightImag + k);
        const QUOXSimd low = a - d, high = b + c, mirroredLow = a + d, mirroredHigh = c - b;
        QUOXSimd::interleaveLow (low, high).storeUnaligned (y + 2 * k);
        QUOXSimd::interleaveHigh (low, high).storeUnaligned (y + 2 * k + 4);
        QUOXSimd::interleaveLow (mirroredLow, mirroredHigh).swapHalves().storeUnaligned (y + 2 * (n - k - 1));
        QUOXSimd::interleaveHigh (mirroredLow, mirroredHigh).swapHalves().storeUnaligned (y + 2 * (n - k - 3));
    }
    for (int k = grouped; k < half; ++k)
    {
        const float a = leftReal[k], b = leftImag[k], c = rightReal[k], d = rightImag[k];
        y[2 * k] = a - d;
        y[2 * k + 1] = b + c;
        y[2 * (n - k)] = a + d;
        y[2 * (n - k) + 1] = c - b;
    }
    transform (spectrumFrame.data(), timeFrame.data(), true, false);

    if (! allFiniteFloats (time, 2 * n))
    {
        processFrame (0);
        processFrame (1);
        return;
    }
    // 1 / n is a power of two: folding it into the window scale changes no rounding.
    const float scale = windowScale * (1.0f / (float) n);
    float outputPeakLeft = 0.0f, outputPeakRight = 0.0f;
    peaksOf (time, n, outputPeakLeft, outputPeakRight);
    overlapAdd (0, time, boundedScale (scale, inputPeakLeft, outputPeakLeft));
    overlapAdd (1, time + 1, boundedScale (scale, inputPeakRight, outputPeakRight));
}

void STFT::processFrame (int channel) noexcept
{
    const int n = frameSize;
    if (n <= 0 || channel < 0 || channel >= channelCount)
        return;

    float* time = reinterpret_cast<float*> (timeFrame.data());
    windowInto (channel, time);
    for (int k = 0; k < n; ++k)
        time[2 * k + 1] = 0.0f;
    float inputPeak = 0.0f, unused = 0.0f;
    peaksOf (time, n, inputPeak, unused);

    processSpectrum();

    if (! allFinite (time, n))
        return;
    float outputPeak = 0.0f;
    peaksOf (time, n, outputPeak, unused);
    overlapAdd (channel, time, boundedScale (windowScale, inputPeak, outputPeak));
}
