#include "engine/effects/CQUOXBitcrush.h"

#include <cmath>

namespace
{
constexpr double kLowcutQ = (double) 0.707f;

enum Destination
{
    kDryWetDestination = 136,
    kLowcutDestination = 137,
    kBitDepthDestination = 138,
    kBitRateDestination = 139,
    kJitterDestination = 140,
    kGainDestination = 141
};

// Halves go away from zero.
inline float nearest (float v) noexcept
{
    return v > 0.0f ? std::floor (v + 0.5f) : std::ceil (v - 0.5f);
}
} // namespace

CQUOXBitcrush::CQUOXBitcrush (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
}

void CQUOXBitcrush::parameterChanged (const juce::String& parameterID, float newValue)
{
    routeEffectParameterChange (*this, kInitParameters, parameterID, newValue);
}

void CQUOXBitcrush::resetHoldAndFilters() noexcept
{
    m_iHoldCounter = 0;
    m_iHoldLength = 0;
    m_lowcutL.flushHistory();
    m_lowcutR.flushHistory();
}

void CQUOXBitcrush::designLowcut (float frequency)
{
    m_lowcutL.calculateCoefficients (CQUOXBiQuad::kHighPass, (double) frequency, (double) m_iSampleRate, kLowcutQ, 0.0);
    m_lowcutR = m_lowcutL;
}

void CQUOXBitcrush::init (CQUOXSettings* settings)
{
    m_settings = settings;
    createEffectParameters (*this, kInitParameters);
    resetHoldAndFilters();
    restartFadeInIfOn();
    m_random.setSeed ((juce::int64) juce::Time::currentTimeMillis() / 1000);
}

void CQUOXBitcrush::prepareToPlay (double, int samplesPerBlock)
{
    m_iExpectedSamplesPerBlock = samplesPerBlock;
    resetHoldAndFilters();
    restartFadeInIfOn();
    const int ramp = smootherRampSamples (m_iSampleRate, 0.02);
    resetSmoother (m_dryWet, ramp, rawValue (m_fBitcrushDryWet));
    resetSmoother (m_lowcut, ramp, rawValue (m_fBitcrushLowcut));
    resetSmoother (m_bitDepth, ramp, rawValue (m_fBitcrushBitdepth));
    resetSmoother (m_jitter, ramp, rawValue (m_fBitcrushJitter));
    // Designed here for the current rate and value: a high-pass left at another rate's design (or
    // at 0 Hz, a double pole on the unit circle) would filter the wrong band until the value moves.
    designLowcut (m_lowcut.getCurrentValue());
    takeChangedParameters();
}

float CQUOXBitcrush::quantiserSteps (float bitDepth) noexcept
{
    const float levels = std::exp2 (bitDepth);
    return levels - 1.0f > 0.0f ? std::floor (levels - 0.5f) : std::ceil (levels - 1.5f);
}

float CQUOXBitcrush::quantiseToSteps (float x, float n) noexcept
{
    if (! (n != 0.0f) || ! std::isfinite (n))
        return x;
    return nearest ((x + 1.0f) * n) * (1.0f / n) - 1.0f;
}

float CQUOXBitcrush::quantise (float x, float bitDepth) noexcept
{
    return quantiseToSteps (x, quantiserSteps (bitDepth));
}

int32_t CQUOXBitcrush::holdLengthFor (int sampleRate, float bitRate) noexcept
{
    const float h = (float) sampleRate * (bitRate * (-1.0f / 44100.0f) + 100.0f / 44100.0f);
    return std::isfinite (h) ? (int32_t) juce::jlimit (-1.0e9f, 1.0e9f, h) : 0;
}

void CQUOXBitcrush::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer&, int numSamples)
{
    if (! beginEffectBlock (*this, [this] { resetHoldAndFilters(); }))
        return;
    takeChangedParameters(); // every value is read per sample below
    const float fs = (float) m_iSampleRate;

    // One sample with its values; true when the guard tripped (the caller then resets the hold
    // and the filter and restarts the fade).
    const auto step = [this, fs] (StereoBiQuad& lowcut, float& left, float& right, float dryWet, float steps,
                                  float jitter, int32_t holdLength, float gain, int counter) noexcept QUOX_EFFECT_STEP {
        const float inL = left;
        const float inR = right;
        const auto high = lowcut.run (QUOXSimdPair::fromFloats (inL, inR));
        const float qL = quantiseToSteps (high.floatLane0(), steps);
        const float qR = quantiseToSteps (high.floatLane1(), steps);

        // Sample-and-hold over cycles of H + 1 samples: the first sample of a cycle is taken and
        // held for the whole cycle. H of 0 or less passes every sample.
        if (m_iHoldCounter == 0)
        {
            m_fHeldL = qL;
            m_fHeldR = qR;
            int32_t h = holdLength;
            if (jitter > 0.0f)
            {
                const float span = std::ceil (fs * (jitter / 44100.0f + 1.0f / 44100.0f));
                const juce::int64 n = (juce::int64) juce::jlimit (1.0f, 1.0e9f, span);
                h += (int32_t) (m_random.nextInt64() % n);
            }
            m_iHoldLength = h;
        }
        const float outL = m_fHeldL;
        const float outR = m_fHeldR;
        m_iHoldCounter = m_iHoldCounter >= m_iHoldLength ? 0 : m_iHoldCounter + 1;

        const float m = dryWet * 5.0e-6f * (float) counter;
        const float mixedL = (1.0f - m) * inL + m * outL;
        const float mixedR = (1.0f - m) * inR + m * outR;
        return writeGuardedPair (left, right, mixedL, mixedR, inL, inR, gain);
    };
    const auto trip = [this] {
        resetHoldAndFilters();
        restartFadeInIfOn();
    };

    int first = 0;
    float dryWet, bitDepth, jitter, lowcut, bitRate, gain;
    const bool settled = settledForBlock (m_dryWet, m_settings, m_fBitcrushDryWet, kDryWetDestination, dryWet)
                         && settledForBlock (m_bitDepth, m_settings, m_fBitcrushBitdepth, kBitDepthDestination, bitDepth)
                         && settledForBlock (m_jitter, m_settings, m_fBitcrushJitter, kJitterDestination, jitter)
                         && settledForBlock (m_lowcut, m_settings, m_fBitcrushLowcut, kLowcutDestination, lowcut)
                         && unmodulatedForBlock (m_settings, m_fBitcrushBitrate, kBitRateDestination, bitRate)
                         && unmodulatedForBlock (m_settings, m_fBitcrushGain, kGainDestination, gain);
    if (settled && StereoBiQuad::canPair (m_lowcutL, m_lowcutR) && buffer.getNumChannels() >= 2 && beginSteadyBlock (*this))
    {
        const int n = juce::jmin (numSamples, buffer.getNumSamples());
        float* left = buffer.getWritePointer (0);
        float* right = buffer.getWritePointer (1);
        const float steps = quantiserSteps (bitDepth);
        const int32_t holdLength = holdLengthFor (m_iSampleRate, bitRate);
        bool tripped;
        {
            StereoBiQuad section (m_lowcutL, m_lowcutR);
            first = runUntilTripped (n, tripped, [&] (int i) {
                return step (section, left[i], right[i], dryWet, steps, jitter, holdLength, gain * 0.01f, kSoftFadeLength);
            });
            section.store();
        }
        if (tripped)
            trip(); // the fade restarted: the rest of the block steps it sample by sample
    }

    forEachStereoSample (*this, buffer, numSamples, [&] (int counter, const ModMatrixPosition& position, float& left, float& right) {
        const float dryWetNow = nextModulatedValue (m_dryWet, m_settings, m_fBitcrushDryWet, kDryWetDestination, position);
        const float bitDepthNow = nextModulatedValue (m_bitDepth, m_settings, m_fBitcrushBitdepth, kBitDepthDestination, position);
        const float jitterNow = nextModulatedValue (m_jitter, m_settings, m_fBitcrushJitter, kJitterDestination, position);
        const bool lowcutWasMoving = m_lowcut.isSmoothing();
        const float lowcutNow = nextModulatedValue (m_lowcut, m_settings, m_fBitcrushLowcut, kLowcutDestination, position);
        if (lowcutWasMoving || m_lowcut.isSmoothing())
            designLowcut (lowcutNow);
        const float bitRateNow = modulatedValue (m_settings, m_fBitcrushBitrate, kBitRateDestination, position);
        const float gainNow = modulatedValue (m_settings, m_fBitcrushGain, kGainDestination, position) * 0.01f;
        bool tripped;
        {
            StereoBiQuad section (m_lowcutL, m_lowcutR);
            tripped = step (section, left, right, dryWetNow, quantiserSteps (bitDepthNow), jitterNow,
                            holdLengthFor (m_iSampleRate, bitRateNow), gainNow, counter);
            section.store();
        }
        if (tripped)
            trip();
    }, first);
}
