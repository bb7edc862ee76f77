#include "engine/effects/CQUOXCompressorExpander.h"

#include <cmath>

namespace
{
enum Destination
{
    kDryWetDestination = 163,
    kThresholdDestination = 164,
    kRatioDestination = 165,
    kMakeupDestination = 166
};

constexpr int kGateMode = 1;
constexpr float kFloorDb = -60.0f;
constexpr float kFloorPower = 1.0e-6f;
// The gate's power detector: 0.9999 per sample at 44.1 kHz, a time constant of about 0.23 s.
constexpr double kGateDetectorReferenceRate = 44100.0;
constexpr double kGateDetectorReferenceCoefficient = (double) 0.9999f;
} // namespace

CQUOXCompressorExpander::CQUOXCompressorExpander (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
}

void CQUOXCompressorExpander::parameterChanged (const juce::String& parameterID, float newValue)
{
    routeEffectParameterChange (*this, kInitParameters, parameterID, newValue);
}

void CQUOXCompressorExpander::init (CQUOXSettings* settings)
{
    m_settings = settings;
    createEffectParameters (*this, kInitParameters);
    restartFadeInIfOn();
}

void CQUOXCompressorExpander::resetDetectors() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        m_fDetectorPower[c] = 0.0f;
        m_fPreviousReductionDb[c] = 0.0f;
    }
}

void CQUOXCompressorExpander::prepareToPlay (double, int samplesPerBlock)
{
    m_iExpectedSamplesPerBlock = samplesPerBlock;
    const int ramp = smootherRampSamples (m_iSampleRate, 0.02);
    resetSmoother (m_dryWet, ramp, rawValue (m_fLimiterDryWet));
    resetSmoother (m_threshold, ramp, rawValue (m_fLimiterThreshold));
    resetSmoother (m_makeupGain, ramp, rawValue (m_fLimiterMakeupGain));
    resetSmoother (m_ratio, ramp, rawValue (m_fLimiterRatio));
    resetDetectors();
    const int rate = m_iSampleRate > 0 ? m_iSampleRate : 44100;
    m_fSampleTime = 1.0f / (float) rate;
    m_fInverseE = 0.36787945f;
    // Scaled so the gate opens and closes in the same time at every rate, not four times faster
    // at 176.4 kHz than at 44.1 kHz.
    m_fGateDetectorCoefficient = (float) std::pow (kGateDetectorReferenceCoefficient, kGateDetectorReferenceRate / (double) rate);
    takeChangedParameters();
}

float CQUOXCompressorExpander::timeCoefficient (float milliseconds) const noexcept
{
    const float seconds = milliseconds * 0.001f;
    if (! (seconds > 0.0f))
        return 0.0f;
    return std::pow (m_fInverseE, m_fSampleTime / seconds);
}

void CQUOXCompressorExpander::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer&, int numSamples)
{
    if (! beginEffectBlock (*this, [this] { resetDetectors(); }))
        return;
    juce::ScopedNoDenormals noDenormals;
    takeChangedParameters(); // every value is read below
    const float modeValue = rawValue (m_uLimiterMode);
    const bool gate = std::isfinite (modeValue) && (int) modeValue == kGateMode;
    const float attack = timeCoefficient (rawValue (m_fLimiterAttack));
    const float release = timeCoefficient (rawValue (m_fLimiterRelease));
    const float detector = m_fGateDetectorCoefficient;

    // In a block where no value moves, the values are read once here instead of on every sample.
    float dryWet = 0.0f, threshold = 0.0f, ratio = 0.0f, makeup = 0.0f;
    const bool settled = settledForBlock (m_dryWet, m_settings, m_fLimiterDryWet, kDryWetDestination, dryWet)
                         && settledForBlock (m_threshold, m_settings, m_fLimiterThreshold, kThresholdDestination, threshold)
                         && settledForBlock (m_ratio, m_settings, m_fLimiterRatio, kRatioDestination, ratio)
                         && settledForBlock (m_makeupGain, m_settings, m_fLimiterMakeupGain, kMakeupDestination, makeup);

    forEachStereoSample (*this, buffer, numSamples, [&] (int counter, const ModMatrixPosition& position, float& left, float& right) {
        if (! settled)
        {
            dryWet = nextModulatedValue (m_dryWet, m_settings, m_fLimiterDryWet, kDryWetDestination, position);
            threshold = nextModulatedValue (m_threshold, m_settings, m_fLimiterThreshold, kThresholdDestination, position);
            ratio = nextModulatedValue (m_ratio, m_settings, m_fLimiterRatio, kRatioDestination, position);
            makeup = nextModulatedValue (m_makeupGain, m_settings, m_fLimiterMakeupGain, kMakeupDestination, position);
        }

        const float m = dryWet * 5.0e-6f * (float) counter;
        float* channels[2] = { &left, &right };

        for (int c = 0; c < 2; ++c)
        {
            const float x = *channels[c];
            float p = gate ? detector * m_fDetectorPower[c] + (1.0f - detector) * x * x : x * x;
            // A NaN or infinity must not stay in the detector, or the gate would stay shut for good.
            if (! std::isfinite (p))
                p = 0.0f;
            m_fDetectorPower[c] = p;

            const float level = p > kFloorPower ? 10.0f * std::log10 (p) : kFloorDb;
            float computed = level;
            if (gate)
            {
                if (! (level > threshold))
                    computed = threshold + (level - threshold) * ratio;
            }
            else if (level >= threshold)
            {
                computed = threshold + (level - threshold) / ratio;
            }
            const float r = level - computed;

            const float previous = m_fPreviousReductionDb[c];
            const bool useAttack = gate ? r < previous : r > previous;
            const float k = useAttack ? attack : release;
            float s = k * (previous - r) + r;
            if (! std::isfinite (s))
                s = 0.0f;
            m_fPreviousReductionDb[c] = s;

            // 10^(dB / 20) as e^(dB ln 10 / 20): the same value to float rounding, at half the cost.
            const float g = std::exp ((makeup - s) * (0.05f * 2.30258509f));
            m_fLevelDb[c] = level;
            m_fComputedLevelDb[c] = computed;
            m_fReductionDb[c] = r;
            m_fSmoothedReductionDb[c] = s;
            m_fGain[c] = g;

            // The reduction is never negative, so the wet gain is at most the makeup gain: only a
            // non-finite input can make a non-finite output, and that is not passed on.
            const float out = x * ((1.0f - m) + m * g);
            *channels[c] = std::isfinite (out) ? out : 0.0f;
        }
    });
}
