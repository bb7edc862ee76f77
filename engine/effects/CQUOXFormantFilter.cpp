#include "engine/effects/CQUOXFormantFilter.h"

#include "engine/effects/QUOXEffectSignal.h"

#include <cmath>


namespace
{
// One vowel filter on one sample: the input gain, then the five resonators in turn.
inline double runVowel (const FormantVowelSections::Vowel& vowel, double (&memory)[FormantVowelSections::kNumSections][2],
                        double x) noexcept
{
    double y = vowel.gain * x;
    for (int s = 0; s < FormantVowelSections::kNumSections; ++s)
    {
        const auto& section = vowel.sections[(size_t) s];
        const double w = y + section.a1 * memory[s][0] + section.a2 * memory[s][1];
        memory[s][1] = memory[s][0];
        memory[s][0] = w;
        y = w;
    }
    return y;
}

// The vowel row of a (modulated) vowel value: truncated toward zero, inside 0..4.
inline int vowelRow (float value) noexcept
{
    if (! (value > 0.0f))
        return 0;
    return value < (float) kFormantNumVowels ? (int) value : kFormantNumVowels - 1;
}
} // namespace

CQUOXFormantFilter::CQUOXFormantFilter (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
}

void CQUOXFormantFilter::parameterChanged (const juce::String& parameterID, float newValue)
{
    routeEffectParameterChange (*this, kInitParameters, parameterID, newValue);
}

void CQUOXFormantFilter::init (CQUOXSettings* settings)
{
    m_settings = settings;
    createEffectParameters (*this, kInitParameters);
    clearMemories();
    restartFadeInIfOn();
}

void CQUOXFormantFilter::prepareToPlay (double, int samplesPerBlock)
{
    m_iExpectedSamplesPerBlock = samplesPerBlock;
    clearMemories();
    restartFadeInIfOn();
    vowelSections.design ((double) m_iSampleRate);

    const int ramp = smootherRampSamples (m_iSampleRate, 0.02);
    resetSmoother (vowelMixRamp, ramp, rawValue (m_fFormantVowelMix));
    resetSmoother (dryWetRamp, ramp, rawValue (m_fFormantDryWet));
    resetSmoother (gainRamp, ramp, rawValue (m_fFormantGain));
    takeChangedParameters();
}

void CQUOXFormantFilter::clearMemories() noexcept
{
    for (auto& filter : filterMemories)
        for (auto& section : filter)
            section[0] = section[1] = 0.0;
}

void CQUOXFormantFilter::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer&, int numSamples)
{
    if (! shouldProcessEffect (*this, buffer))
        return;

    juce::ScopedNoDenormals noDenormals;
    // Every ramp follows its value on every sample; the marks carry nothing more for this effect.
    takeChangedParameters();

    const int n = juce::jmin (numSamples, buffer.getNumSamples());
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);

    for (int i = 0; i < n; ++i)
    {
        softFadeStep();
        const ModMatrixPosition position = effectModPosition (*this, i);

        const float mix = followTarget (vowelMixRamp, modulatedValue (m_settings, m_fFormantVowelMix, 150, position)) / 100.0f;
        const float dryWet = followTarget (dryWetRamp, modulatedValue (m_settings, m_fFormantDryWet, 147, position));
        const float gain = followTarget (gainRamp, modulatedValue (m_settings, m_fFormantGain, 151, position));
        const float v1 = modulatedValue (m_settings, m_fFormantVowelOne, 148, position);
        const float v2 = modulatedValue (m_settings, m_fFormantVowelTwo, 149, position);
        const auto& first = vowelSections.vowel (vowelRow (v1));
        const auto& second = vowelSections.vowel (vowelRow (v2));

        const float xL = left[i];
        const float xR = right[i];
        float y1L = (float) runVowel (first, filterMemories[0], (double) xL);
        float y1R = (float) runVowel (first, filterMemories[1], (double) xR);
        float y2L = (float) runVowel (second, filterMemories[2], (double) xL);
        float y2R = (float) runVowel (second, filterMemories[3], (double) xR);

        // An "A" set exactly (not reached by modulation) sounds at 0.7; the memories keep the
        // unscaled outputs.
        if (v1 == 0.0f)
        {
            y1L *= 0.7f;
            y1R *= 0.7f;
        }
        if (v2 == 0.0f)
        {
            y2L *= 0.7f;
            y2R *= 0.7f;
        }

        const float wL = (1.0f - mix) * y1L + mix * y2L;
        const float wR = (1.0f - mix) * y1R + mix * y2R;
        // At most 0.8 wet: at full fade and 100 % the output keeps 0.2 of the dry signal.
        const float X = 0.8f * (float) m_iSoftFadeCounter / 2000.0f * dryWet / 100.0f;
        const float g = gain / 100.0f;
        float outL = ((1.0f - X) * xL + X * wL) * g;
        float outR = ((1.0f - X) * xR + X * wR) * g;

        // Runaway guard: the filters start afresh and the wet part fades in again. The tripping
        // sample goes out as the dry path, not as the runaway value.
        if (quoxOutputRunaway (outL) || quoxOutputRunaway (outR))
        {
            clearMemories();
            restartFadeInIfOn();
            outL = quoxSafeFallback (xL * g);
            outR = quoxSafeFallback (xR * g);
        }

        left[i] = outL;
        right[i] = outR;
    }

    // Decayed memories are flushed once per block; the resonators' working levels (input gains of
    // about 1e-6) stay far above this.
    for (auto& filter : filterMemories)
        for (auto& section : filter)
            for (auto& value : section)
                if (std::abs (value) < 1.0e-30)
                    value = 0.0;
}
