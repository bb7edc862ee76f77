#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <complex>
#include <vector>

// Short-time Fourier frames with 50 % overlap: each channel's last n input samples are windowed
// (symmetric Hann), transformed, changed by processSpectrum, transformed back and overlap-added
// into an output ring. The owner feeds the input ring, reads the output ring and calls processFrame
// once per channel every hop of n / 2 samples; the processed signal lags the input by n samples.
//
// The transform is a radix-2 complex FFT of its own: unscaled forward, 1/n-scaled inverse, with
// the twiddles and the bit-reversal table made by setup so a frame never allocates.
class STFT
{
public:
    STFT() = default;
    virtual ~STFT() = default;

    // Sizes everything for frames of n samples (a power of two, 16 .. 65536), clears the rings and
    // the frames and zeroes the indexes. Allocates: prepare only.
    void setup (int n);

    // One frame: by default the forward transform of the time frame, each bin of the
    // lower half through magnitude and phase and back, the upper half mirrored as the conjugate,
    // inverse transform back into the time frame.
    virtual void processSpectrum();

    // Windows the channel's input ring (oldest sample first) into the time frame, runs
    // processSpectrum and overlap-adds the real part into the output ring. A frame that comes back
    // with a non-finite value is dropped (nothing added), so it cannot reach the output.
    void processFrame (int channel) noexcept;

    // Both channels of one hop in a single transform: the left frame is the real part and the
    // right frame the imaginary part of one complex frame. Each channel's half spectrum (bins 0 ..
    // n / 2) is split out of it, shaped by processHalfSpectrum, and the two are packed again for
    // one inverse transform whose real part is the left output and imaginary part the right. The
    // result equals two processFrame calls up to float rounding (relative to the louder channel).
    // Should either channel come back non-finite, the hop is run again channel by channel, so a
    // frame is dropped exactly as processFrame drops it.
    void processFramePair() noexcept;

    // One channel's half spectrum for the paired path, as separate real and imaginary parts of
    // bins 0 .. n / 2 (both arrays padded to a multiple of four). It is replaced by the half of a
    // conjugate-symmetric spectrum whose inverse is the real part processSpectrum would give; the
    // imaginary parts of bins 0 and n / 2 are not used. By default the polar round trip of
    // processSpectrum.
    virtual void processHalfSpectrum (float* real, float* imag) noexcept;

    // The largest factor by which the spectrum shaping can raise a bin's magnitude: 1 for the
    // polar round trip. A frame is never let out above kFrameHeadroom times this factor times the
    // peak of its windowed input. A shaping that lines up the phases (the atomizer's dephase)
    // keeps each bin's magnitude but can pile a whole frame of noise into one pulse thirty or
    // forty dB above its input; a frame that only filters stays far below the bound and passes
    // unchanged.
    virtual float maximumBinGain() const noexcept { return 1.0f; }
    static constexpr float kFrameHeadroom = 2.0f;

    // timeFrame -> spectrumFrame, unscaled.
    void forwardTransform() noexcept;
    // spectrumFrame -> timeFrame, scaled by 1 / n.
    void inverseTransform() noexcept;

    int channelCount = 2;
    int frameSize = 0;
    int hop = 0;
    float windowScale = 0.0f;
    juce::AudioBuffer<float> inputRing;
    juce::AudioBuffer<float> outputRing;
    std::vector<float> window;
    std::vector<std::complex<float>> timeFrame;
    std::vector<std::complex<float>> spectrumFrame;
    int inputWriteIndex = 0;
    int outputWriteIndex = 0;
    int outputReadIndex = 0;
    int hopCounter = 0;

private:
    void transform (const std::complex<float>* in, std::complex<float>* out, bool inverse, bool scaled = true) noexcept;
    // The windowed input of one channel, oldest sample first; into the real or imaginary parts.
    void windowInto (int channel, float* interleaved) const noexcept;
    // Overlap-adds every second float of the inverse frame (the real or the imaginary part),
    // times the scale, into the channel's output ring.
    void overlapAdd (int channel, const float* interleaved, float scale) noexcept;
    static bool allFinite (const float* interleaved, int count) noexcept;
    // The largest magnitudes of the even and of the odd floats of `count` interleaved pairs (the
    // two channels of a paired frame, or a frame's real and imaginary parts).
    static void peaksOf (const float* interleaved, int count, float& evenPeak, float& oddPeak) noexcept;
    // The overlap-add scale of a channel's frame: `scale`, lowered so that the frame's peak
    // (`outputPeak` before scaling) stays within the bound over its windowed input's peak.
    float boundedScale (float scale, float inputPeak, float outputPeak) const noexcept;
    static bool allFiniteFloats (const float* data, int count) noexcept;

    // The split half spectra of the paired path: left real, left imaginary, right real, right
    // imaginary, each n / 2 + 1 bins padded to a multiple of four.
    std::vector<float> halfSpectra[4];

    std::vector<std::complex<float>> twiddles; // e^(-2 pi i k / n), k < n / 2
    std::vector<int> bitReversed;
    // The twiddles of every stage from size 4 on, in the order its butterflies use them, two
    // butterflies (four floats) at a time: the real part twice, and the imaginary part with the
    // signs the product needs; one set for each direction.
    std::vector<float> stageReal, stageImagForward, stageImagInverse;

    JUCE_DECLARE_NON_COPYABLE (STFT)
};
