#pragma once

#include <cstddef>
#include <vector>

// The reverb's "Plate" network: a predelay, four input diffusers and a figure-of-eight tank of two
// cross-coupled halves (all-pass, long delay, damping low-pass, all-pass, long delay), with the
// stereo output read from taps spread over the tank. One stereo sample at a time, or a block of
// them, on the audio thread; the reverb applies dry/wet, size, fade and gain itself.
//
// Line lengths follow the sample rate, so the buffers are sized by setup() (called from the
// reverb's prepare), never at construction and never on the audio thread. Before the first setup
// the core passes its input through.
class PlateReverbCore
{
public:
    static constexpr int kMaxLineLength = 96000;

    // One all-pass or delay line. Index 0 reads and writes; the output taps move with it at fixed
    // distances, so only index 0 is stepped and a tap is found from it when it is read.
    struct Line
    {
        std::vector<float> buffer;
        int tapOffset[4] {}; // tapOffset[0] is 0: index 0 itself
        int numTaps = 0;
        int position = 0;
        int length = 0;
        float coefficient = 0.0f;

        void advance() noexcept
        {
            position = position + 1 >= length ? 0 : position + 1;
        }
        float allPass (float x) noexcept;
        float delay (float x) noexcept;
        // Index i (0 = the read and write index, 1.. the output taps) as it stands now. A line of
        // length 0 (its one stored sample) gives t - 0 = t, so the wrap needs no test of the length:
        // at a host block of one sample the twelve taps are read on every call.
        int index (int i) const noexcept
        {
            const int t = position + tapOffset[i];
            return t >= length ? t - length : t;
        }
        float tap (int i) const noexcept { return buffer[(std::size_t) index (i)]; }
    };

    // A state-variable low-pass run four times per sample (the tank's filters and the input
    // filters). The four passes are linear in (low, band, input), so setCutoff folds them into one
    // step: new low and band are each a weighted sum of the old low, band and the input. The
    // weights are worked out in double precision; the result differs from running the passes one
    // by one only by float rounding, and the per-sample work no longer waits on twelve dependent
    // operations.
    struct StateVariable
    {
        float oversampledRate = 176400.0f;
        float cutoff = 1000.0f;
        float damping = 1.0f;
        float inputGain = 1.0f;
        float frequency = 0.04535147547721863f;
        float low = 0.0f, band = 0.0f;
        int passes = 4;
        // low' = lowFromLow low + lowFromBand band + lowFromInput x, band' likewise.
        float lowFromLow = 1.0f, lowFromBand = 0.0f, lowFromInput = 0.0f;
        float bandFromLow = 0.0f, bandFromBand = 1.0f, bandFromInput = 0.0f;
        // What the weights were worked out for; the same corner again costs nothing.
        float designedCutoff = -1.0f, designedRate = -1.0f;

        void setCutoff (float fc) noexcept;
        float process (float x) noexcept
        {
            const float l = low, b = band;
            low = lowFromLow * l + lowFromBand * b + lowFromInput * x;
            band = bandFromLow * l + bandFromBand * b + bandFromInput * x;
            return low;
        }
        void clear() noexcept { low = band = 0.0f; }
    };

    PlateReverbCore() = default;

    // Host thread (the reverb's prepare): sizes and clears every line for the sample rate fs and
    // resets the filters and the control counter. The smoothed size and decay keep their state.
    void setup();
    // The reverb's reset step; the same as setup, so it never allocates once the lines have their
    // length.
    void reset() { setup(); }

    // Also takes over fs, B and C as they stand (the reverb writes those before its apply step).
    void setControls (float dampingPercent, float predelay_ms, float reverbTime_ms, float sizePercent) noexcept;

    // Audio thread: one stereo sample of band-limited input in, the wet signal out.
    void processSample (float xL, float xR, float& wetL, float& wetR) noexcept;

    // Audio thread: a run of samples, each as processSample gives it (the arrays may be the same).
    // The network runs stage by stage over chunks of samples shorter than the tank's feedback
    // delay, so that every stage's loop stands on its own instead of waiting on the others.
    void processBlock (const float* xL, const float* xR, float* wetL, float* wetR, int numSamples) noexcept;

    bool isPrepared() const noexcept { return prepared; }

    // Control block.
    float fs = 44100.0f;
    float A = 0.9f;      // damping factor 1 - 0.01 damping
    float B = 1.0f;      // coefficient of tank all-passes 1 and 3
    float decayDiffusion = 0.25f;
    float C = 1.0f;      // input cutoff factor
    float PD = 0.0f;     // predelay factor
    float DEC = 0.0f;    // decay
    float SZ = 0.0f;     // size factor
    float smoothedSize = 0.0f;
    float inputCutoff = 18500.0f;
    float dampingCutoff = 18500.0f;
    float predelaySamples = 0.0f;
    float smoothedDecay = 0.0f;
    float feedbackToRight = 0.0f;
    float feedbackToLeft = 0.0f;
    int controlInterval = 44;
    int controlCounter = 0;

    Line diffusers[4];
    Line tankAllPass[4];
    Line tankDelay[4];
    std::vector<float> predelayBuffer;
    int predelayIndex = 0;
    int predelayLength = 0;
    StateVariable inputFilterLeft, inputFilterRight, dampingFilterLeft, dampingFilterRight;

private:
    // Works out what follows from the control block alone (corners, predelay length, the fixed
    // all-pass coefficients) once, instead of on every sample.
    void updateDerivedControls() noexcept;
    void clearState() noexcept;
    // Up to kChunk samples of processBlock; returns how many it took (at least one).
    int processChunk (const float* xL, const float* xR, float* wetL, float* wetR, int count) noexcept;
    static constexpr int kChunk = 128;
    // Shorter runs go sample by sample: a chunk's set-up costs about as much as a dozen samples
    // stepped one at a time (see the plate benchmark).
    static constexpr int kShortestChunk = 16;
    bool prepared = false;
};
