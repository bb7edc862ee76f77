#include "engine/effects/CQUOXWaveshaper.h"

#include "engine/dsp/QUOXSimd.h"
#include "engine/effects/QUOXEffectSignal.h"
#include "engine/effects/WaveshaperCurveTables.h"

#include <algorithm>
#include <cmath>


namespace
{
// Butterworth sections: K sqrt 2 in the denominator.
constexpr double kButterworthQ = 0.7071067811865476;
} // namespace

CQUOXWaveshaper::CQUOXWaveshaper (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
    WaveshaperCurveTables::sine(); // builds the tables here, not on the audio thread
}

void CQUOXWaveshaper::parameterChanged (const juce::String& parameterID, float newValue)
{
    routeEffectParameterChange (*this, kCompatibilityParameters5, parameterID, newValue);
}

void CQUOXWaveshaper::init (CQUOXSettings* settings)
{
    m_settings = settings;
    // Its parameters came with a later version and are made in the last creation phase.
    clearFilters();
    setLowCut (50.0f);
    setHighCut (18000.0f);
    restartFadeInIfOn();
}

void CQUOXWaveshaper::initCompatibilityParameters5()
{
    createEffectParameters (*this, kCompatibilityParameters5);
}

void CQUOXWaveshaper::prepareToPlay (double, int samplesPerBlock)
{
    m_iExpectedSamplesPerBlock = samplesPerBlock;

    // The filters start at the set corners: otherwise they would run at 50 Hz and 18 kHz after
    // every prepare until a corner moved.
    const float lowCut = m_fWaveshaperLowcut != nullptr ? rawValue (m_fWaveshaperLowcut) : 50.0f;
    const float highCut = m_fWaveshaperHighcut != nullptr ? rawValue (m_fWaveshaperHighcut) : 18000.0f;
    setLowCut (lowCut);
    setHighCut (highCut);

    const int ramp = smootherRampSamples (m_iSampleRate, 0.02);
    resetSmoother (dryWetRamp, ramp, rawValue (m_fWaveshaperDryWet));
    resetSmoother (driveRamp, ramp, rawValue (m_fWaveshaperDrive));
    resetSmoother (highCutRamp, ramp, highCut);
    resetSmoother (lowCutRamp, ramp, lowCut);
    resetSmoother (gainRamp, ramp, rawValue (m_fWaveshaperGain));
    resetSmoother (preGainRamp, ramp, rawValue (m_fWaveshaperPreGain));
    takeChangedParameters();

    clearFilters();
    restartFadeInIfOn();
}

void CQUOXWaveshaper::setLowCut (float frequency) noexcept
{
    for (auto& filter : lowCutFilters)
        filter.calculateCoefficients (CQUOXBiQuad::kHighPass, frequency, (double) m_iSampleRate, kButterworthQ, 0.0);
}

void CQUOXWaveshaper::setHighCut (float frequency) noexcept
{
    for (auto& filter : highCutFilters)
        filter.calculateCoefficients (CQUOXBiQuad::kLowPass, frequency, (double) m_iSampleRate, kButterworthQ, 0.0);
}

void CQUOXWaveshaper::clearFilters() noexcept
{
    for (auto& filter : lowCutFilters)
        filter.flushHistory();
    for (auto& filter : highCutFilters)
        filter.flushHistory();
}

float CQUOXWaveshaper::equalise (int channel, float x) noexcept
{
    const float highPassed = (float) lowCutFilters[channel].processSample ((double) x);
    return (float) highCutFilters[channel].processSample ((double) highPassed);
}

float CQUOXWaveshaper::shape (int type, float m) noexcept
{
    switch (std::clamp (type, (int) kHardClip, (int) kTanh))
    {
        case kAsym:
        {
            if (std::isnan (m))
                return m;
            const float* table = WaveshaperCurveTables::asymmetric();
            const float p = std::clamp (32.0f * m + 512.0f, -1.0e6f, 1.0e6f);
            const float r = std::nearbyint (p); // ties to even
            const int j = std::clamp ((int) r, 0, WaveshaperCurveTables::kSize - 2);
            return table[j] + (table[j + 1] - table[j]) * (p - r);
        }
        case kSinus:
        {
            if (! std::isfinite (m))
                return m - m; // NaN for NaN and infinity alike
            // The sine table is one period: reducing the position by whole periods first keeps
            // the curve sin (pi m / 2) for any m (an index saturated at 16 bits would not).
            const float* table = WaveshaperCurveTables::sine();
            float p = std::fmod (256.0f * m + 512.0f, (float) WaveshaperCurveTables::kSize);
            if (p < 0.0f)
                p += (float) WaveshaperCurveTables::kSize;
            const float r = std::nearbyint (p);
            const int j = (int) r & (WaveshaperCurveTables::kSize - 1);
            const int j1 = (j + 1) & (WaveshaperCurveTables::kSize - 1);
            return table[j] + (table[j1] - table[j]) * (p - r);
        }
        case kTanh:
        {
            // From |m| = 3 on the curve is held at +-1; deciding that before the rational keeps
            // m^2 from overflowing into inf / inf for huge samples (a NaN passes on to the guard).
            if (m >= 3.0f)
                return 1.0f;
            if (m <= -3.0f)
                return -1.0f;
            const float m2 = m * m;
            const float reciprocal = QUOXSimd (9.0f * m2 + 27.0f).reciprocalApprox().lane (0);
            return std::clamp (m * (m2 + 27.0f) * reciprocal, -1.0f, 1.0f);
        }
        case kHardClip:
        default:
            return std::clamp (m, -1.0f, 1.0f);
    }
}

void CQUOXWaveshaper::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer&, int numSamples)
{
    if (! shouldProcessEffect (*this, buffer))
        return;

    juce::ScopedNoDenormals noDenormals;
    // Every ramp follows its value on every sample, and the type and the EQ position are read per
    // sample: the marks carry nothing more for this effect.
    takeChangedParameters();

    const int n = juce::jmin (numSamples, buffer.getNumSamples());
    float* channels[2] = { buffer.getWritePointer (0), buffer.getWritePointer (1) };

    for (int i = 0; i < n; ++i)
    {
        softFadeStep();
        const ModMatrixPosition position = effectModPosition (*this, i);

        const float dryWet = followTarget (dryWetRamp, modulatedValue (m_settings, m_fWaveshaperDryWet, 206, position));
        const float drive = followTarget (driveRamp, modulatedValue (m_settings, m_fWaveshaperDrive, 210, position));
        const float preGain = followTarget (preGainRamp, modulatedValue (m_settings, m_fWaveshaperPreGain, 207, position));

        const float lowBefore = lowCutRamp.getCurrentValue();
        const float lowCut = followTarget (lowCutRamp, modulatedValue (m_settings, m_fWaveshaperLowcut, 208, position));
        if (lowCut != lowBefore)
            setLowCut (lowCut);
        const float highBefore = highCutRamp.getCurrentValue();
        const float highCut = followTarget (highCutRamp, modulatedValue (m_settings, m_fWaveshaperHighcut, 209, position));
        if (highCut != highBefore)
            setHighCut (highCut);

        if (drive != driveForFactor)
        {
            driveForFactor = drive;
            driveFactor = std::pow (10.0f, 0.012f * drive);
        }

        const float eqPosition = rawValue (m_uWaveshaperPrePostEq);
        const int type = rawIndex (m_uWaveshaperType);
        const float X = (float) m_iSoftFadeCounter / 2000.0f * dryWet / 100.0f;
        const float gain = followTarget (gainRamp, modulatedValue (m_settings, m_fWaveshaperGain, 211, position));
        const float g = gain / 100.0f;

        float x[2], z[2];
        for (int c = 0; c < 2; ++c)
        {
            x[c] = channels[c][i];
            float s = x[c] * preGain / 100.0f;
            if (eqPosition == 0.0f)
                s = equalise (c, s);
            float y = shape (type, driveFactor * s);
            if (eqPosition == 1.0f)
                y = equalise (c, y);
            // The dry part is the untouched input, before the pre-gain.
            z[c] = (1.0f - X) * x[c] + X * y;
        }

        // Runaway guard: the filters start afresh and the wet part fades in again. The tripping
        // sample goes out as the dry path, not as the runaway value.
        if (quoxOutputRunaway (z[0]) || quoxOutputRunaway (z[1]))
        {
            clearFilters();
            restartFadeInIfOn();
            z[0] = x[0];
            z[1] = x[1];
            for (int c = 0; c < 2; ++c)
                channels[c][i] = quoxSafeFallback (g * z[c]);
            continue;
        }

        channels[0][i] = g * z[0];
        channels[1][i] = g * z[1];
    }
}
