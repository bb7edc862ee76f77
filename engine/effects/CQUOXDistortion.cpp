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

    // The sections of both channels, side by side for a run of samples.
    struct Sections
    {
        explicit Sections (CQUOXDistortion& d) noexcept
            : pre (d.m_preShelfL, d.m_preShelfR), lowcut (d.m_lowcutL, d.m_lowcutR), post (d.m_postShelfL, d.m_postShelfR)
        {
        }
        void store() noexcept
        {
            pre.store();
            lowcut.store();
            post.store();
        }
        StereoBiQuad pre, lowcut, post;
    };

    // One sample with its values; true when the guard tripped (the caller then clears the
    // filters and restarts the fade).
    const auto step = [] (Sections& f, float& left, float& right, float dryWet, float drive, float fuzz, float preGain,
                          float gain, int counter) noexcept {
        const float inL = left;
        const float inR = right;
        const float xL = inL * preGain * 0.01f;
        const float xR = inR * preGain * 0.01f;
        const auto h = f.lowcut.run (f.pre.run (QUOXSimdPair::fromFloats (xL, xR)).roundedToFloat());

        // The drive is capped from above only; the shaper's own limit bounds the negative side.
        const float g = 1.0f + 0.1f * drive;
        const float sL = shape (std::min (g * h.floatLane0(), 1.0f), fuzz);
        const float sR = shape (std::min (g * h.floatLane1(), 1.0f), fuzz);

        const auto w = f.post.run (QUOXSimdPair::fromFloats (sL, sR));
        const float m = dryWet * 5.0e-6f * (float) counter;
        const float mixedL = m * w.floatLane0() + (1.0f - m) * inL;
        const float mixedR = m * w.floatLane1() + (1.0f - m) * inR;
        return writeGuardedPair (left, right, mixedL, mixedR, inL, inR, gain * 0.01f);
    };
    const auto trip = [this] {
        clearFilters();
        restartFadeInIfOn();
    };
    const bool paired = StereoBiQuad::canPair (m_preShelfL, m_preShelfR) && StereoBiQuad::canPair (m_lowcutL, m_lowcutR)
                        && StereoBiQuad::canPair (m_postShelfL, m_postShelfR);

    int first = 0;
    float dryWet, drive, fuzz, preGain, lowcut, gain;
    const bool settled = settledForBlock (m_dryWet, m_settings, m_fDistDryWet, kDryWetDestination, dryWet)
                         && settledForBlock (m_drive, m_settings, m_fDistDrive, kDriveDestination, drive)
                         && settledForBlock (m_fuzz, m_settings, m_fDistFuzz, kFuzzDestination, fuzz)
                         && settledForBlock (m_preGain, m_settings, m_fDistPreGain, kPreGainDestination, preGain)
                         && settledForBlock (m_lowcut, m_settings, m_fDistLowcut, kLowcutDestination, lowcut)
                         && settledForBlock (m_outputGain, m_settings, m_fDistGain, kGainDestination, gain);
    if (settled && paired && buffer.getNumChannels() >= 2 && beginSteadyBlock (*this))
    {
        const int n = juce::jmin (numSamples, buffer.getNumSamples());
        float* left = buffer.getWritePointer (0);
        float* right = buffer.getWritePointer (1);
        bool tripped;
        {
            Sections f (*this);
            first = runUntilTripped (n, tripped, [&] (int i) {
                return step (f, left[i], right[i], dryWet, drive, fuzz, preGain, gain, kSoftFadeLength);
            });
            f.store();
        }
        if (tripped)
            trip(); // the fade restarted: the rest of the block steps it sample by sample
    }

    forEachStereoSample (*this, buffer, numSamples, [&] (int counter, const ModMatrixPosition& position, float& left, float& right) {
        const float dryWetNow = nextModulatedValue (m_dryWet, m_settings, m_fDistDryWet, kDryWetDestination, position);
        const float driveNow = nextModulatedValue (m_drive, m_settings, m_fDistDrive, kDriveDestination, position);
        const float fuzzNow = nextModulatedValue (m_fuzz, m_settings, m_fDistFuzz, kFuzzDestination, position);
        const float preGainNow = nextModulatedValue (m_preGain, m_settings, m_fDistPreGain, kPreGainDestination, position);
        const bool lowcutWasMoving = m_lowcut.isSmoothing();
        m_lowcut.setTargetValue (modulatedValue (m_settings, m_fDistLowcut, kLowcutDestination, position));
        if (lowcutWasMoving || m_lowcut.isSmoothing())
            designLowcut (m_lowcut.getNextValue());
        else
            m_lowcut.getNextValue();
        const float gainNow = nextModulatedValue (m_outputGain, m_settings, m_fDistGain, kGainDestination, position);
        bool tripped;
        {
            Sections f (*this);
            tripped = step (f, left, right, dryWetNow, driveNow, fuzzNow, preGainNow, gainNow, counter);
            f.store();
        }
        if (tripped)
            trip();
    }, first);
}
