#pragma once

#include <vector>

// The wave transforms that reshape a 2048-sample cycle before its band-limited copies are built and
// before the display draws it, and the cycle warps they share with the wavetable editor's
// operations. Types follow the wave-transform choice list: 0 "---" and 29 "FM-from-Next" change no
// cycle, 1 to 28 are the cycle functions below.
//
// Amounts are 0 to 100 in normal use. Each step tests the amount it is given: one whose magnitude is
// below the smallest normal float leaves its target unchanged (PWM and Smooth excepted: they resample
// and normalise even at 0), while the window of the "/Wndw" types and the mix of the "/Mix" types
// always follow. An amount that is not finite changes nothing. Every index is kept inside the cycle,
// so amounts outside the range give odd shapes but never a read outside the cycle or a division by
// zero.
class CQUOXWaveTransforms
{
public:
    static constexpr int kCycleLength = 2048;
    static constexpr int kFmFromNext = 29;

    // Applies transform type to the 2048-sample cycle in place. scratchSource and scratchWork are
    // work memory that keeps its capacity between calls, so a caller that owns them (a wavetable on
    // the audio thread) does not allocate here. A cycle of another length is left unchanged.
    static void applyTransform (int type, std::vector<float>& cycle, float amount,
                                std::vector<float>& scratchSource, std::vector<float>& scratchWork);
    // The same with temporary work memory, for the message thread.
    static void applyTransform (int type, std::vector<float>& cycle, float amount);

    // Warps source[start..end] into target[start..end]; sample end of the source is never read.
    static void bendRange (const std::vector<float>& source, std::vector<float>& target, int start, int end, double amount);
    // A warp symmetric about the centre of start..end.
    static void bloatRange (const std::vector<float>& source, std::vector<float>& target, int start, int end, double amount);
    // The first half read faster forwards, the second half faster backwards. source holds 2048 samples.
    static void breedCycle (const float* source, std::vector<float>& target, float amount);
    // Fades both ends of the cycle towards the centre; 100 leaves only samples 1023 and 1024.
    static void windowCycle (const float* source, std::vector<float>& target, float amount);
    // Reads the cycle along a sinc-shaped warp curve.
    static void sincifyCycle (const float* source, std::vector<float>& target, float amount);

    // Periodic stretch of 2048 samples into out (2048 samples): a positive amount packs more than one
    // period into the cycle, a negative one spreads less than one period over it. A constant cycle,
    // a length below one sample or an absurd amount gives silence.
    static void stretchInto (const float* cycle, float amount, float* out);

    // Scales to a peak of 1; a silent cycle stays silent.
    static void normalise (std::vector<float>& cycle);
};
