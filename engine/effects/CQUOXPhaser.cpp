#include "engine/effects/CQUOXPhaser.h"

#include "engine/effects/QUOXEffectSignal.h"

#include <algorithm>
#include <cmath>


namespace
{
enum LocalIndex
{
    kOnOff = 0,
    kDryWet = 1,
    kWidth = 2,
    kFeedback = 3,
    kMinFrequency = 4,
    kLFOWave = 5,
    kSynch = 6,
    kTimeBeats = 7,
    kLFOFreq = 8,
    kGain = 9
};

// 0.99 pi: keeps tan (theta / 2) finite however high the sweep reaches at a low sample rate.
constexpr double kMaxTheta = 3.1101767270538954;

inline float runStage (CQUOXPhaser::AllPassStage& stage, float x) noexcept
{
    float out = stage.c * x + stage.s;
    if (! (out < -1.0e-8f || out > 1.0e-8f))
        out = 0.0f;
    stage.s = x - stage.c * out;
    return out;
}
} // namespace

CQUOXPhaser::CQUOXPhaser (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
}

void CQUOXPhaser::parameterChanged (const juce::String& parameterID, float newValue)
{
    routeEffectParameterChange (*this, kInitParameters, parameterID, newValue);
}

void CQUOXPhaser::init (CQUOXSettings* settings)
{
    m_settings = settings;
    createEffectParameters (*this, kInitParameters);
    restartFadeInIfOn();
    phaserLFO.init (settings);
    phaserLFO.bindParameters (m_uPhaserLFOWave, m_bPhaserSynch, m_uPhaserTimeBeats, m_fPhaserLFOFreq);
    phaserLFO.setUp (m_iSampleRate, CQUOXEffectLFO::kTriangle, rawValue (m_fPhaserLFOFreq));
}

void CQUOXPhaser::prepareToPlay (double, int samplesPerBlock)
{
    m_iExpectedSamplesPerBlock = samplesPerBlock;

    const int ramp = smootherRampSamples (m_iSampleRate, 0.02);
    resetSmoother (widthRamp, ramp, rawValue (m_fPhaserWidth));
    resetSmoother (feedbackRamp, ramp, rawValue (m_fPhaserFeedback));
    resetSmoother (minFrequencyRamp, ramp, rawValue (m_fPhaserMinFrequency));
    resetSmoother (dryWetRamp, ramp, rawValue (m_fPhaserDryWet));
    resetSmoother (gainRamp, ramp, rawValue (m_fPhaserGain));

    // New stages start with all coefficients 0; the counter at 0 makes the first sample set them.
    stages = {};
    feedbackValues[0] = feedbackValues[1] = 0.0f;
    sampleCounter = 0;
    reciprocalSampleRate = m_iSampleRate > 0 ? 1.0f / (float) m_iSampleRate : 0.0f;

    takeChangedParameters(); // everything is taken from the present values below
    phaserLFO.prepare (m_iSampleRate, ramp);
    restartFadeInIfOn();
}

void CQUOXPhaser::updateTiming()
{
    phaserLFO.retime();
}

void CQUOXPhaser::clearStages() noexcept
{
    for (auto& stage : stages)
        stage.s = 0.0f;
    feedbackValues[0] = feedbackValues[1] = 0.0f;
}

void CQUOXPhaser::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer&, int numSamples)
{
    if (! shouldProcessEffect (*this, buffer))
        return;

    juce::ScopedNoDenormals noDenormals;
    // The continuous ramps follow their values on every sample; only the LFO reacts to marks.
    phaserLFO.applyMarks (takeChangedParameters(), kLFOWave, kSynch, kTimeBeats, kLFOFreq);

    const int n = juce::jmin (numSamples, buffer.getNumSamples());
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    const bool free = phaserLFO.isFree();

    for (int i = 0; i < n; ++i)
    {
        softFadeStep();
        const ModMatrixPosition position = effectModPosition (*this, i);

        if (free)
            phaserLFO.followFreeRate (modulatedValue (m_settings, m_fPhaserLFOFreq, 114, position));
        phaserLFO.stepRate();

        const float dryWet = followTarget (dryWetRamp, modulatedValue (m_settings, m_fPhaserDryWet, 111, position));
        const float gain = followTarget (gainRamp, modulatedValue (m_settings, m_fPhaserGain, 115, position));
        const float width = followTarget (widthRamp, modulatedValue (m_settings, m_fPhaserWidth, 112, position));
        const float feedback = followTarget (feedbackRamp, modulatedValue (m_settings, m_fPhaserFeedback, 113, position));
        const float v = phaserLFO.getLFOValue();
        const float fmin = followTarget (minFrequencyRamp, rawValue (m_fPhaserMinFrequency));

        if (sampleCounter == 0)
        {
            breakFrequency = fmin + width * v;
            double theta = std::min (2.0 * juce::MathConstants<double>::pi * (double) breakFrequency
                                         * (double) reciprocalSampleRate,
                                     kMaxTheta);
            if (! (theta > 0.0))
                theta = 1.0e-6;
            const double t = std::tan (theta * 0.5);
            const float c = (float) ((t - 1.0) / (t + 1.0));
            for (auto& stage : stages)
                stage.c = c;
        }

        const float xL = left[i];
        const float xR = right[i];
        float oL = xL + feedback * feedbackValues[0];
        float oR = xR + feedback * feedbackValues[1];
        for (int s = 0; s < kNumStages; ++s)
        {
            oL = runStage (stages[(size_t) s], oL);
            oR = runStage (stages[(size_t) (s + kNumStages)], oR);
        }
        feedbackValues[0] = oL;
        feedbackValues[1] = oR;

        const float w = dryWet * 5.0000003e-6f * (float) m_iSoftFadeCounter;
        const float g = gain * 0.01f;
        float outL = ((1.0f - w) * xL + w * oL) * g;
        float outR = ((1.0f - w) * xR + w * oR) * g;

        // The stages snap their outputs to 0 below 1e-8, which also hides a NaN in the output while
        // it stays in the state: test the states themselves, and start the chain afresh.
        float stateSum = oL + oR;
        for (const auto& stage : stages)
            stateSum += stage.s;
        if (! std::isfinite (stateSum) || ! std::isfinite (outL) || ! std::isfinite (outR))
        {
            clearStages();
            restartFadeInIfOn();
            outL = quoxSafeFallback (xL * g);
            outR = quoxSafeFallback (xR * g);
        }

        left[i] = outL;
        right[i] = outR;
        if (++sampleCounter >= kCoefficientInterval)
            sampleCounter = 0;
    }
}
