#include "engine/effects/CQUOXFormantFilter.h"

#include "engine/effects/FormantQuadKernel.h"
#include "engine/effects/QUOXEffectSignal.h"

#include <cmath>

namespace
{
constexpr int kNumSections = FormantVowelSections::kNumSections;

// One vowel's input gain and resonator coefficients, each in both lanes of a pair: the left and
// the right channel's filter of one vowel run side by side.
struct PairedVowel
{
    QUOXSimdPair gain;
    QUOXSimdPair a1[kNumSections], a2[kNumSections];

    void set (const FormantVowelSections::Vowel& vowel) noexcept
    {
        gain = QUOXSimdPair (vowel.gain);
        for (int s = 0; s < kNumSections; ++s)
        {
            a1[s] = QUOXSimdPair (vowel.sections[(size_t) s].a1);
            a2[s] = QUOXSimdPair (vowel.sections[(size_t) s].a2);
        }
    }
};

// The two memories of each resonator of one vowel, left channel in lane 0, right in lane 1.
struct PairedMemories
{
    QUOXSimdPair newest[kNumSections], older[kNumSections];

    void load (const double (&left)[kNumSections][2], const double (&right)[kNumSections][2]) noexcept
    {
        for (int s = 0; s < kNumSections; ++s)
        {
            newest[s] = QUOXSimdPair (left[s][0], right[s][0]);
            older[s] = QUOXSimdPair (left[s][1], right[s][1]);
        }
    }
    void store (double (&left)[kNumSections][2], double (&right)[kNumSections][2]) const noexcept
    {
        for (int s = 0; s < kNumSections; ++s)
        {
            left[s][0] = newest[s].lane0();
            right[s][0] = newest[s].lane1();
            left[s][1] = older[s].lane0();
            right[s][1] = older[s].lane1();
        }
    }
    void clear() noexcept
    {
        for (int s = 0; s < kNumSections; ++s)
            newest[s] = older[s] = QUOXSimdPair();
    }
};

// One vowel filter on one sample of both channels: the input gain, then the five resonators in
// turn, w = in + a1 w[-1] + a2 w[-2], in double precision: the resonators' poles sit so near the
// unit circle that single precision in the feedback is heard as noise.
inline QUOXSimdPair runVowel (const PairedVowel& vowel, PairedMemories& memory, QUOXSimdPair x) noexcept
{
    QUOXSimdPair y = vowel.gain * x;
    for (int s = 0; s < kNumSections; ++s)
    {
        const QUOXSimdPair w = y + vowel.a1[s] * memory.newest[s] + vowel.a2[s] * memory.older[s];
        memory.older[s] = memory.newest[s];
        memory.newest[s] = w;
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

// The values that may move from one sample to the next.
struct FormantValues
{
    float mix = 0.0f, dryWet = 0.0f, gain = 0.0f, vowelOne = 0.0f, vowelTwo = 0.0f;
};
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

    // A block in which nothing moves reads the values once; it runs until the guard trips (which
    // restarts the fade), and the rest of the block goes sample by sample.
    FormantValues v;
    const bool steady = settledForBlock (vowelMixRamp, m_settings, m_fFormantVowelMix, 150, v.mix)
                        && settledForBlock (dryWetRamp, m_settings, m_fFormantDryWet, 147, v.dryWet)
                        && settledForBlock (gainRamp, m_settings, m_fFormantGain, 151, v.gain)
                        && unmodulatedForBlock (m_settings, m_fFormantVowelOne, 148, v.vowelOne)
                        && unmodulatedForBlock (m_settings, m_fFormantVowelTwo, 149, v.vowelTwo) && beginSteadyBlock (*this);
    auto mixFor = [] (const FormantValues& values, float mix, float fadeCounter)
    {
        FormantOutputMix m;
        m.mix = mix;
        m.scaleOne = FormantOutputMix::vowelScale (values.vowelOne);
        m.scaleTwo = FormantOutputMix::vowelScale (values.vowelTwo);
        m.wet = FormantOutputMix::wetShare (fadeCounter, values.dryWet);
        m.gain = values.gain / 100.0f;
        return m;
    };
    const FormantOutputMix steadyMix = mixFor (v, v.mix / 100.0f, (float) kSoftFadeLength);
    int i = 0;
    bool tripped = false;
    if (steady && FormantQuadKernel::available())
    {
        // All four filters in one vector: it works on the memories in place.
        i = FormantQuadKernel::run (vowelSections.vowel (vowelRow (v.vowelOne)), vowelSections.vowel (vowelRow (v.vowelTwo)),
                                    filterMemories, left, right, n, steadyMix, tripped);
        if (tripped)
            restartFadeInIfOn();
    }

    PairedMemories first, second;
    first.load (filterMemories[0], filterMemories[1]);
    second.load (filterMemories[2], filterMemories[3]);
    PairedVowel firstVowel, secondVowel;
    int firstRow = -1, secondRow = -1;
    auto useVowels = [&] (int one, int two) {
        if (one != firstRow)
            firstVowel.set (vowelSections.vowel (firstRow = one));
        if (two != secondRow)
            secondVowel.set (vowelSections.vowel (secondRow = two));
    };

    // One sample with the given output mix; true when the guard tripped: the filters then start
    // afresh and the wet part fades in again.
    auto sample = [&] (int k, const FormantOutputMix& m) noexcept QUOX_EFFECT_STEP {
        const float xL = left[k];
        const float xR = right[k];
        const auto x = QUOXSimdPair::fromFloats (xL, xR);
        const auto y1 = runVowel (firstVowel, first, x);
        const auto y2 = runVowel (secondVowel, second, x);
        const bool trip = m.apply (xL, xR, y1.floatLane0(), y1.floatLane1(), y2.floatLane0(), y2.floatLane1(), left[k], right[k]);
        if (trip) [[unlikely]]
        {
            first.clear();
            second.clear();
            restartFadeInIfOn();
        }
        return trip;
    };

    if (steady && ! FormantQuadKernel::available())
    {
        useVowels (vowelRow (v.vowelOne), vowelRow (v.vowelTwo));
        i = runUntilTripped (n, tripped, [&] (int k) noexcept QUOX_EFFECT_STEP { return sample (k, steadyMix); });
    }

    for (; i < n; ++i)
    {
        softFadeStep();
        const ModMatrixPosition position = effectModPosition (*this, i);
        const float mix = followTarget (vowelMixRamp, modulatedValue (m_settings, m_fFormantVowelMix, 150, position)) / 100.0f;
        v.dryWet = followTarget (dryWetRamp, modulatedValue (m_settings, m_fFormantDryWet, 147, position));
        v.gain = followTarget (gainRamp, modulatedValue (m_settings, m_fFormantGain, 151, position));
        v.vowelOne = modulatedValue (m_settings, m_fFormantVowelOne, 148, position);
        v.vowelTwo = modulatedValue (m_settings, m_fFormantVowelTwo, 149, position);
        useVowels (vowelRow (v.vowelOne), vowelRow (v.vowelTwo));
        sample (i, mixFor (v, mix, (float) m_iSoftFadeCounter));
    }

    first.store (filterMemories[0], filterMemories[1]);
    second.store (filterMemories[2], filterMemories[3]);

    // Decayed memories are flushed once per block; the resonators' working levels (input gains of
    // about 1e-6) stay far above this.
    for (auto& filter : filterMemories)
        for (auto& section : filter)
            for (auto& value : section)
                if (std::abs (value) < 1.0e-30)
                    value = 0.0;
}
