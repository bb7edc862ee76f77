#include "engine/effects/CQUOXChorus.h"

#include <cmath>

namespace
{
enum Destination
{
    kDryWetDestination = 107,
    kRateDestination = 108,
    kDepthDestination = 109,
    kGainDestination = 110
};

enum LocalIndex
{
    kSyncIndex = 3,
    kTimeBeatsIndex = 4,
    kRateIndex = 5
};

// The longest delay a chorus line reads: its 5 ms minimum plus the full-depth 25 ms sweep, with a
// 10 ms margin. The lines are sized to this instead of eight seconds each (at 192 kHz 30 KB a
// line instead of 6 MB).
constexpr float kLongestLineDelay_ms = 40.0f;

// Zeroes the part of a line that the chorus can still read: its longest sweep (30 ms) behind the
// write position. The lines are eight seconds long; clearing all of them on the audio thread would
// cost milliseconds at high rates.
void forgetRecentSamples (CModDelayModule& delay) noexcept
{
    auto& line = delay.m_DDLModule;
    const int length = line.getBufferLength();
    const int reach = juce::jmin (length, (int) std::ceil (0.031 * (double) line.getSampleRate()) + 2);
    float* data = line.m_pBuffer->getWritePointer (0);
    int index = (line.m_nWriteIndex >= 0 && line.m_nWriteIndex < length) ? line.m_nWriteIndex : 0;
    for (int i = 0; i < reach; ++i)
    {
        index = index > 0 ? index - 1 : length - 1;
        data[index] = 0.0f;
    }
    line.m_fLastDelayedSample = 0.0f;
    delay.m_fLastOutput = 0.0f;
}

// One output pair from the dry pair (in place) and the three delay outputs, at wet share w and
// gain factor g.
inline void mixSample (float& left, float& right, float dL, float dM, float dR, float w, float g) noexcept
{
    const float inL = left;
    const float inR = right;
    const float outL = g * ((1.0f - w) * inL + w * (0.8f * dL + 0.1f * dM));
    const float outR = g * ((1.0f - w) * inR + w * (0.8f * dR + 0.1f * dM));
    // The delays take a non-finite input as silence; the dry part must not pass it on either.
    left = std::isfinite (outL) ? outL : 0.0f;
    right = std::isfinite (outR) ? outR : 0.0f;
}

// Points one delay at a rate, a feedback and a depth. The line's derived figures (fractions, delay
// in samples, read position) are worked out again unless the caller runs the delay on the same
// sample, which works them out itself.
void pointDelay (CModDelayModule& delay, bool invert, float rate, float feedback, float depth, bool deriveLine) noexcept
{
    delay.m_LFO.invertOutput = invert;
    delay.m_fModFrequency_Hz = rate;
    delay.m_fFeedback_pct = feedback;
    delay.m_fModDepth_pct = depth;
    delay.m_uModType = CModDelayModule::kChorus;
    delay.m_LFO.isLFO = true;
    delay.m_LFO.lfoNumber = -1;
    delay.m_LFO.noteFrequency = rate;
    delay.m_LFO.updatePhaseIncrement (0);
    delay.m_LFO.active = true;
    delay.m_DDLModule.m_fFeedback_pct = feedback;
    if (deriveLine)
        delay.m_DDLModule.updateDerivedValues();
}
} // namespace

CQUOXChorus::CQUOXChorus (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
}

void CQUOXChorus::parameterChanged (const juce::String& parameterID, float newValue)
{
    routeEffectParameterChange (*this, kInitParameters, parameterID, newValue);
}

void CQUOXChorus::init (CQUOXSettings* settings)
{
    m_settings = settings;
    createEffectParameters (*this, kInitParameters);
    for (auto* delay : { &m_modDelayLeft, &m_modDelayMid, &m_modDelayRight })
    {
        delay->init (settings);
        delay->m_DDLModule.setMaximumDelay_ms (kLongestLineDelay_ms);
    }
    updateTiming();
    // The lines are emptied and sized by prepare; here only the configuration is set.
    m_fAppliedRate = 1.0f;
    m_fAppliedDepth = 1.0f;
    m_fDryWetFraction = 1.0f;
    restartFadeInIfOn();
    configureDelays (1.0f, 1.0f);
}

void CQUOXChorus::configureDelays (float rate, float depth, bool deriveLines) noexcept
{
    pointDelay (m_modDelayLeft, false, rate, depth * 0.5f, depth, deriveLines);
    pointDelay (m_modDelayMid, false, rate + 0.01f, depth / 3.0f, depth, deriveLines);
    pointDelay (m_modDelayRight, true, rate + 0.02f, depth * 0.5f, depth, deriveLines);
}

void CQUOXChorus::reset()
{
    for (auto* delay : { &m_modDelayLeft, &m_modDelayMid, &m_modDelayRight })
        delay->update (m_iSampleRate);
    m_fAppliedRate = 1.0f;
    m_fAppliedDepth = 1.0f;
    m_fDryWetFraction = 1.0f;
    restartFadeInIfOn();
    configureDelays (1.0f, 1.0f);
}

void CQUOXChorus::prepareToPlay (double, int samplesPerBlock)
{
    m_iExpectedSamplesPerBlock = samplesPerBlock;
    const int ramp = smootherRampSamples (m_iSampleRate, 0.02);
    resetSmoother (m_rate, ramp, m_rate.getTargetValue());
    resetSmoother (m_depth, ramp, rawValue (m_fChorusDepth));
    resetSmoother (m_dryWet, ramp, rawValue (m_fChorusDryWet));
    resetSmoother (m_gainSmoother, ramp, rawValue (m_fChorusGain));
    takeChangedParameters();
    reset();
}

void CQUOXChorus::updateTiming()
{
    retimeEffectLFO (m_rate, m_settings, m_bChorusSynch, m_fChorusRate_hz, m_uChorusTimeBeats);
}

void CQUOXChorus::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer&, int numSamples)
{
    if (! beginEffectBlock (*this, [this] {
        for (auto* delay : { &m_modDelayLeft, &m_modDelayMid, &m_modDelayRight })
            forgetRecentSamples (*delay);
    }))
        return;

    const uint64_t marks = takeChangedParameters();
    if (isParameterMarked (marks, kRateIndex) || isParameterMarked (marks, kSyncIndex)
        || isParameterMarked (marks, kTimeBeatsIndex))
        updateTiming();

    const bool synced = rawValue (m_bChorusSynch) != 0.0f;

    if (buffer.getNumChannels() >= 2 && numSamples > 0 && beginSettledBlock (synced))
    {
        runSettledBlock (buffer.getWritePointer (0), buffer.getWritePointer (1), juce::jmin (numSamples, buffer.getNumSamples()));
        return;
    }

    forEachStereoSample (*this, buffer, numSamples, [&] (int counter, const ModMatrixPosition& position, float& left, float& right) {
        bool changed = false;

        if (! synced)
            m_rate.setTargetValue (modulatedValue (m_settings, m_fChorusRate_hz, kRateDestination, position));
        if (m_rate.getNextValue() != m_fAppliedRate)
        {
            m_fAppliedRate = m_rate.getNextValue();
            changed = true;
        }
        m_depth.setTargetValue (modulatedValue (m_settings, m_fChorusDepth, kDepthDestination, position));
        if (m_depth.getNextValue() != m_fAppliedDepth)
        {
            m_fAppliedDepth = m_depth.getNextValue();
            changed = true;
        }
        m_fDryWetFraction = nextModulatedValue (m_dryWet, m_settings, m_fChorusDryWet, kDryWetDestination, position) * 0.01f;
        m_fGain = nextModulatedValue (m_gainSmoother, m_settings, m_fChorusGain, kGainDestination, position);

        if (changed || m_rate.isSmoothing() || m_depth.isSmoothing())
            configureDelays (m_fAppliedRate, m_fAppliedDepth, false); // the delays run right after

        const float inL = left;
        const float inR = right;
        const float mid = (inL + inR) * 0.5f;
        float dL = 0.0f, dM = 0.0f, dR = 0.0f;
        m_modDelayLeft.processSample (&inL, &dL);
        m_modDelayMid.processSample (&mid, &dM);
        m_modDelayRight.processSample (&inR, &dR);

        const float w = m_fDryWetFraction * (float) counter * 0.0005f;
        mixSample (left, right, dL, dM, dR, w, m_fGain * 0.01f);
    });
}

bool CQUOXChorus::beginSettledBlock (bool synced) noexcept
{
    // The rate and the depth must also be the ones the delays are configured for: a value that
    // has just arrived reconfigures them on the first sample.
    float rate = 0.0f, depth = 0.0f, dryWet = 0.0f, gain = 0.0f;
    if (synced)
    {
        if (m_rate.isSmoothing())
            return false;
        rate = m_rate.getTargetValue();
    }
    else if (! settledForBlock (m_rate, m_settings, m_fChorusRate_hz, kRateDestination, rate))
    {
        return false;
    }
    return rate == m_fAppliedRate && settledForBlock (m_depth, m_settings, m_fChorusDepth, kDepthDestination, depth)
           && depth == m_fAppliedDepth && settledForBlock (m_dryWet, m_settings, m_fChorusDryWet, kDryWetDestination, dryWet)
           && settledForBlock (m_gainSmoother, m_settings, m_fChorusGain, kGainDestination, gain) && beginSteadyBlock (*this);
}

void CQUOXChorus::runSettledBlock (float* left, float* right, int numSamples) noexcept
{
    // Nothing moves: the values are read once and each delay runs a stretch at a time.
    m_fDryWetFraction = m_dryWet.getTargetValue() * 0.01f;
    m_fGain = m_gainSmoother.getTargetValue();
    const float w = m_fDryWetFraction * (float) m_iSoftFadeCounter * 0.0005f;
    const float g = m_fGain * 0.01f;

    constexpr int kStretch = 128;
    float mid[kStretch], dL[kStretch], dM[kStretch], dR[kStretch];
    for (int start = 0; start < numSamples; start += kStretch)
    {
        const int count = juce::jmin (kStretch, numSamples - start);
        float* l = left + start;
        float* r = right + start;
        for (int j = 0; j < count; ++j)
            mid[j] = (l[j] + r[j]) * 0.5f;
        m_modDelayLeft.processBlock (l, dL, count);
        m_modDelayMid.processBlock (mid, dM, count);
        m_modDelayRight.processBlock (r, dR, count);
        for (int j = 0; j < count; ++j)
            mixSample (l[j], r[j], dL[j], dM[j], dR[j], w, g);
    }
}
