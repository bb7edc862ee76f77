#include "engine/effects/CQUOXDistortion.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kButterworthQ = 0.7071067811865476;
constexpr double kPreShelfHz = 800.0;
constexpr double kPostShelfHz = 2000.0;
constexpr double kShelfCutDB = -20.0; // V = 10
constexpr float kDefaultLowcutHz = 50.0f;

enum Destination
{
    kDryWetDestination = 130,
    kPreGainDestination = 131,
    kLowcutDestination = 132,
    kDriveDestination = 133,
    kFuzzDestination = 134,
    kGainDestination = 135
};

inline float runSection (CQUOXBiQuad& section, float x) noexcept
{
    return (float) section.processSample ((double) x);
}
} // namespace

CQUOXDistortion::CQUOXDistortion (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
}

void CQUOXDistortion::parameterChanged (const juce::String& parameterID, float newValue)
{
    // The continuous values are read by the audio thread on every sample; the marks are not needed.
    routeEffectParameterChange (*this, kInitParameters, parameterID, newValue);
}

void CQUOXDistortion::clearFilters() noexcept
{
    for (auto* section : { &m_preShelfL, &m_preShelfR, &m_postShelfL, &m_postShelfR, &m_lowcutL, &m_lowcutR })
        section->flushHistory();
}

void CQUOXDistortion::designLowcut (float frequency)
{
    m_lowcutL.calculateCoefficients (CQUOXBiQuad::kHighPass, (double) frequency, (double) m_iSampleRate, kButterworthQ, 0.0);
    m_lowcutR = m_lowcutL;
}

void CQUOXDistortion::designFilters()
{
    const double fs = (double) m_iSampleRate;
    m_preShelfL.calculateCoefficients (CQUOXBiQuad::kLowShelf, kPreShelfHz, fs, kButterworthQ, kShelfCutDB);
    m_postShelfL.calculateCoefficients (CQUOXBiQuad::kHighShelf, kPostShelfHz, fs, kButterworthQ, kShelfCutDB);
    m_preShelfR = m_preShelfL;
    m_postShelfR = m_postShelfL;
    designLowcut (kDefaultLowcutHz);
}

void CQUOXDistortion::init (CQUOXSettings* settings)
{
    m_settings = settings;
    createEffectParameters (*this, kInitParameters);
    designFilters();
    clearFilters();
    restartFadeInIfOn();
}

void CQUOXDistortion::prepareToPlay (double, int samplesPerBlock)
{
    m_iExpectedSamplesPerBlock = samplesPerBlock;
    designFilters();
    const int ramp = smootherRampSamples (m_iSampleRate, 0.02);
    resetSmoother (m_dryWet, ramp, rawValue (m_fDistDryWet));
    resetSmoother (m_drive, ramp, rawValue (m_fDistDrive));
    resetSmoother (m_fuzz, ramp, rawValue (m_fDistFuzz));
    resetSmoother (m_lowcut, ramp, rawValue (m_fDistLowcut));
    resetSmoother (m_outputGain, ramp, rawValue (m_fDistGain));
    resetSmoother (m_preGain, ramp, rawValue (m_fDistPreGain));
    // The low cut is designed for the value it starts at, not left at the default until it moves.
    designLowcut (m_lowcut.getCurrentValue());
    clearFilters();
    takeChangedParameters();
    restartFadeInIfOn();
}

float CQUOXDistortion::shape (float driven, float fuzz) noexcept
{
    if (driven == 0.0f)
        return 0.0f;
    const float k = 1.0f + fuzz;
    const float sign = driven > 0.0f ? 1.0f : -1.0f;
    const float s = 0.06f * sign * (1.0f - std::exp (k * std::abs (driven)));
    return std::clamp (s, -1.0f, 1.0f);
}

void CQUOXDistortion::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer&, int numSamples)
{
    if (! beginEffectBlock (*this, [this] { clearFilters(); }))
        return;
    takeChangedParameters();

    forEachStereoSample (*this, buffer, numSamples, [&] (int counter, const ModMatrixPosition& position, float& left, float& right) {
        const float inL = left;
        const float inR = right;

        const float dryWet = nextModulatedValue (m_dryWet, m_settings, m_fDistDryWet, kDryWetDestination, position);
        const float drive = nextModulatedValue (m_drive, m_settings, m_fDistDrive, kDriveDestination, position);
        const float fuzz = nextModulatedValue (m_fuzz, m_settings, m_fDistFuzz, kFuzzDestination, position);
        const float preGain = nextModulatedValue (m_preGain, m_settings, m_fDistPreGain, kPreGainDestination, position);
        const bool lowcutWasMoving = m_lowcut.isSmoothing();
        m_lowcut.setTargetValue (modulatedValue (m_settings, m_fDistLowcut, kLowcutDestination, position));
        if (lowcutWasMoving || m_lowcut.isSmoothing())
            designLowcut (m_lowcut.getNextValue());
        else
            m_lowcut.getNextValue();

        const float xL = inL * preGain * 0.01f;
        const float xR = inR * preGain * 0.01f;
        const float hL = runSection (m_lowcutL, runSection (m_preShelfL, xL));
        const float hR = runSection (m_lowcutR, runSection (m_preShelfR, xR));

        // The drive is capped from above only; the shaper's own limit bounds the negative side.
        const float g = 1.0f + 0.1f * drive;
        const float sL = shape (std::min (g * hL, 1.0f), fuzz);
        const float sR = shape (std::min (g * hR, 1.0f), fuzz);

        const float wL = runSection (m_postShelfL, sL);
        const float wR = runSection (m_postShelfR, sR);
        const float m = dryWet * 5.0e-6f * (float) counter;
        const float mixedL = m * wL + (1.0f - m) * inL;
        const float mixedR = m * wR + (1.0f - m) * inR;

        const float gain = nextModulatedValue (m_outputGain, m_settings, m_fDistGain, kGainDestination, position) * 0.01f;

        if (writeGuardedPair (left, right, mixedL, mixedR, inL, inR, gain))
        {
            clearFilters();
            restartFadeInIfOn();
        }
    });
}
