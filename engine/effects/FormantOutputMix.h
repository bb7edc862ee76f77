#pragma once

#include "engine/effects/QUOXEffectSignal.h"

// The formant filter's output for one sample from its four vowel filter outputs, shared by every
// path of its sample loop so that each gives the same samples.
struct FormantOutputMix
{
    float mix = 0.0f;      // share of the second vowel, 0..1
    float scaleOne = 1.0f; // 0.7 for an "A" set exactly (not reached by modulation), else 1
    float scaleTwo = 1.0f;
    float wet = 0.0f;      // wet share with the fade: at most 0.8
    float gain = 0.0f;     // output gain, 1 = unity

    // A value of the vowel parameter set exactly to "A" sounds at 0.7; the memories keep the
    // unscaled outputs. A factor of 1 leaves the other vowels exactly as they are.
    static float vowelScale (float vowel) noexcept { return vowel == 0.0f ? 0.7f : 1.0f; }

    // At most 0.8 wet: at full fade and 100 % the output keeps 0.2 of the dry signal.
    static float wetShare (float fadeCounter, float dryWet) noexcept { return 0.8f * fadeCounter / 2000.0f * dryWet / 100.0f; }

    // Writes the outputs; true when the guard tripped. Then the tripping sample goes out as the
    // dry path, never as the runaway value, and the caller starts its filters afresh.
    bool apply (float xL, float xR, float y1L, float y1R, float y2L, float y2R, float& outL, float& outR) const noexcept
    {
        y1L *= scaleOne;
        y1R *= scaleOne;
        y2L *= scaleTwo;
        y2R *= scaleTwo;
        const float wL = (1.0f - mix) * y1L + mix * y2L;
        const float wR = (1.0f - mix) * y1R + mix * y2R;
        outL = ((1.0f - wet) * xL + wet * wL) * gain;
        outR = ((1.0f - wet) * xR + wet * wR) * gain;
        if (quoxOutputRunaway (outL) || quoxOutputRunaway (outR)) [[unlikely]]
        {
            outL = quoxSafeFallback (xL * gain);
            outR = quoxSafeFallback (xR * gain);
            return true;
        }
        return false;
    }
};
