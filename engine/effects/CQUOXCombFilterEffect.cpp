#include "engine/effects/CQUOXCombFilterEffect.h"

#include "engine/dsp/QUOXBlowUpGuard.h"

#include <algorithm>
#include <cmath>

namespace
{
enum Destination
{
    kDryWetDestination = 142,
    kFrequencyDestination = 143,
    kLevelDestination = 144,
    kDriveDestination = 145,
    kGainDestination = 146
};

// A line is at most one period of the lowest frequency long (20 ms); a little headroom keeps the
// interpolation's second tap inside the buffer.
constexpr double kLongestDelaySeconds = 1.0 / (double) CQUOXCombFilterEffect::kLowestFrequencyHz;
constexpr int kLineHeadroomSamples = 8;

void resetLine (CQUOXDelay& line) noexcept
{
    quoxClearBuffer (*line.m_pBuffer);
    line.m_nReadIndex = 0;
    line.m_nWriteIndex = 0;
    line.m_fOutputAttenuation = std::pow (10.0f, line.m_fOutputAttenuation_dB * 0.05f);
    if (line.m_fDelayInSamples == 0.0f)
        line.m_fDelayInSamples = (float) quoxClampDelaySamples ((double) line.m_fDelay_ms * 0.001 * (double) line.m_nSampleRate,
                                                                line.getBufferLength());
}
// Reads one line. A line whose delay has reached its target reads the same way on every sample:
// as readDelay does, with the glide step (which would leave the delay as it is) left out. A line
// still gliding, or one that found a blown-up sample, is read through readDelay itself.
struct LineReader
{
    LineReader (CQUOXDelay& l, bool mayShortCut) noexcept : line (l)
    {
        const int length = line.getBufferLength();
        const double target = quoxClampDelaySamples ((double) line.m_fDelay_ms * 0.001 * (double) line.m_nSampleRate, length);
        const double current = quoxClampDelaySamples ((double) line.m_fDelayInSamples, length);
        settled = mayShortCut && current == target && (float) current == line.m_fDelayInSamples;
        const double delay = (double) line.m_fDelayInSamples;
        whole = (int) delay;
        fraction = (float) (delay - std::trunc (delay));
    }

    float read() noexcept
    {
        if (! settled)
            return line.readDelay();
        const int length = line.getBufferLength();
        if (line.m_nWriteIndex < 0 || line.m_nWriteIndex >= length)
            line.m_nWriteIndex = 0;
        line.m_nReadIndex = quoxWrapIndex (line.m_nWriteIndex - whole, length);
        const float* data = line.m_pBuffer->getReadPointer (0);
        const float y0 = data[line.m_nReadIndex];
        const float y1 = data[line.m_nReadIndex == 0 ? length - 1 : line.m_nReadIndex - 1];
        if (quoxIsBlownUp (y0) || quoxIsBlownUp (y1)) [[unlikely]]
        {
            settled = false;
            return line.readDelay(); // finds the same samples and starts the line afresh
        }
        return y0 + (y1 - y0) * fraction;
    }

    CQUOXDelay& line;
    bool settled = false;
    int whole = 0;
    float fraction = 0.0f;
};
} // namespace

CQUOXCombFilterEffect::CQUOXCombFilterEffect (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
}

void CQUOXCombFilterEffect::parameterChanged (const juce::String& parameterID, float newValue)
{
    routeEffectParameterChange (*this, kInitParameters, parameterID, newValue);
}

float CQUOXCombFilterEffect::feedbackForLevel (float level) noexcept
{
    constexpr float k = 0.09867113f; // log2 (1000) / 101
    constexpr float m = 9.965784f;   // log2 (1000)
    return std::exp2 (k * level - m);
}

void CQUOXCombFilterEffect::resetLines() noexcept
{
    resetLine (m_delayLeft);
    resetLine (m_delayRight);
}

void CQUOXCombFilterEffect::init (CQUOXSettings* settings)
{
    m_settings = settings;
    createEffectParameters (*this, kInitParameters);
    // The lines are sized by prepare, for the rate the effect will run at.
    resetLines();
    restartFadeInIfOn();
}

void CQUOXCombFilterEffect::prepareToPlay (double, int samplesPerBlock)
{
    m_iExpectedSamplesPerBlock = samplesPerBlock;
    const int length = (int) std::ceil (kLongestDelaySeconds * (double) m_iSampleRate) + kLineHeadroomSamples;
    for (auto* line : { &m_delayLeft, &m_delayRight })
    {
        if (line->getBufferLength() != length)
            line->setBufferLength (length);
        resetLine (*line);
        line->m_fOutputAttenuation_dB = 0.0f;
        line->m_nSampleRate = m_iSampleRate;
    }
    const int ramp = smootherRampSamples (m_iSampleRate, 0.15);
    resetSmoother (m_frequency, ramp, rawValue (m_fCombFrequOffset));
    resetSmoother (m_dryWet, ramp, rawValue (m_fCombDryWet));
    resetSmoother (m_gain, ramp, rawValue (m_fCombGain));
    resetSmoother (m_drive, ramp, rawValue (m_fCombDrive));
    resetSmoother (m_level, ramp, rawValue (m_fCombLevel));
    resetLines();
    takeChangedParameters();
    restartFadeInIfOn();
}

void CQUOXCombFilterEffect::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer&, int numSamples)
{
    if (! beginEffectBlock (*this, [this] { resetLines(); }))
        return;
    takeChangedParameters(); // every value is read per sample below

    // The lines follow the frequency: their delay time is set whenever it changes.
    const auto tune = [this] (float frequency) noexcept {
        const float ms = 1000.0f / std::max (frequency, kLowestFrequencyHz);
        if (ms == m_delayLeft.m_fDelay_ms)
            return;
        for (auto* line : { &m_delayLeft, &m_delayRight })
        {
            line->m_fDelay_ms = ms;
            line->m_fOutputAttenuation = std::pow (10.0f, line->m_fOutputAttenuation_dB * 0.05f);
            if (line->m_fDelayInSamples == 0.0f)
                line->m_fDelayInSamples = (float) quoxClampDelaySamples ((double) ms * 0.001 * (double) line->m_nSampleRate,
                                                                         line->getBufferLength());
        }
    };

    // One sample with the drive factor d and the feedback g; true when the guard tripped (the
    // caller then clears the lines and restarts the fade).
    const auto step = [this] (LineReader& readerL, LineReader& readerR, float& left, float& right, double d, float g,
                              float dryWet, float gain, int counter) noexcept QUOX_EFFECT_STEP {
        const float inL = left;
        const float inR = right;
        const float dL = (float) (d * (double) inL);
        const float dR = (float) (d * (double) inR);

        const float yL = readerL.read();
        const float yR = readerR.read();
        const bool noDelayL = m_delayLeft.m_nReadIndex == m_delayLeft.m_nWriteIndex;
        const bool noDelayR = m_delayRight.m_nReadIndex == m_delayRight.m_nWriteIndex;

        const float lineL = noDelayL ? 0.0f : yL;
        const float lineR = noDelayR ? 0.0f : yR;
        for (auto [line, value] : { std::pair { &m_delayLeft, g * lineL + dL }, std::pair { &m_delayRight, g * lineR + dR } })
        {
            float* data = line->m_pBuffer->getWritePointer (0);
            data[line->m_nWriteIndex] = std::isfinite (value) ? value : 0.0f;
            const int length = line->getBufferLength();
            if (++line->m_nWriteIndex >= length)
                line->m_nWriteIndex = 0;
            if (++line->m_nReadIndex >= length)
                line->m_nReadIndex = 0;
        }

        const float wetL = noDelayL ? dL : yL;
        const float wetR = noDelayR ? dR : yR;
        const float w = dryWet * 0.01f * (float) counter / 2000.0f;
        const float outL = (1.0f - w) * dL + w * wetL;
        const float outR = (1.0f - w) * dR + w * wetR;
        return writeGuardedPair (left, right, outL, outR, inL, inR, gain);
    };
    const auto trip = [this] {
        resetLines();
        restartFadeInIfOn();
    };

    int first = 0;
    float frequency, drive, gain, level, dryWet;
    const bool settled = settledForBlock (m_frequency, m_settings, m_fCombFrequOffset, kFrequencyDestination, frequency)
                         && settledForBlock (m_drive, m_settings, m_fCombDrive, kDriveDestination, drive)
                         && settledForBlock (m_gain, m_settings, m_fCombGain, kGainDestination, gain)
                         && settledForBlock (m_level, m_settings, m_fCombLevel, kLevelDestination, level)
                         && settledForBlock (m_dryWet, m_settings, m_fCombDryWet, kDryWetDestination, dryWet);
    if (settled && buffer.getNumChannels() >= 2 && beginSteadyBlock (*this))
    {
        const int n = juce::jmin (numSamples, buffer.getNumSamples());
        float* left = buffer.getWritePointer (0);
        float* right = buffer.getWritePointer (1);
        tune (frequency);
        const double d = std::pow (10.0, 0.05 * (double) drive);
        const float g = feedbackForLevel (level);
        bool tripped;
        LineReader readerL (m_delayLeft, true), readerR (m_delayRight, true);
        first = runUntilTripped (n, tripped, [&] (int i) {
            return step (readerL, readerR, left[i], right[i], d, g, dryWet, gain * 0.01f, kSoftFadeLength);
        });
        if (tripped)
            trip(); // the fade restarted: the rest of the block steps it sample by sample
    }

    forEachStereoSample (*this, buffer, numSamples, [&] (int counter, const ModMatrixPosition& position, float& left, float& right) {
        tune (nextModulatedValue (m_frequency, m_settings, m_fCombFrequOffset, kFrequencyDestination, position));
        const float driveNow = nextModulatedValue (m_drive, m_settings, m_fCombDrive, kDriveDestination, position);
        const float gainNow = nextModulatedValue (m_gain, m_settings, m_fCombGain, kGainDestination, position) * 0.01f;
        const float levelNow = nextModulatedValue (m_level, m_settings, m_fCombLevel, kLevelDestination, position);
        const float dryWetNow = nextModulatedValue (m_dryWet, m_settings, m_fCombDryWet, kDryWetDestination, position);
        LineReader readerL (m_delayLeft, false), readerR (m_delayRight, false);
        if (step (readerL, readerR, left, right, std::pow (10.0, 0.05 * (double) driveNow), feedbackForLevel (levelNow),
                  dryWetNow, gainNow, counter))
            trip();
    }, first);
}
