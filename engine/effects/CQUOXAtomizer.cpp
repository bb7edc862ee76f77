#include "engine/effects/CQUOXAtomizer.h"

#include <cmath>

namespace
{
enum Destination
{
    kDryWetDestination = 122,
    kLowcutDestination = 123,
    kHighcutDestination = 124,
    kHarmonicsDestination = 125,
    kEmphasisDestination = 126,
    kDephaseDestination = 127,
    kLFOFreqDestination = 128,
    kGainDestination = 129
};

enum LocalIndex
{
    kLFOWaveIndex = 7,
    kSyncIndex = 8,
    kTimeBeatsIndex = 9,
    kLFOFreqIndex = 10
};

constexpr int kFrameSize = 1024;
constexpr int kOversampledFrameSize = 4096;

int lfoWaveOf (float value) noexcept
{
    return std::isfinite (value) ? juce::jlimit (0, 6, (int) value) : 0;
}
} // namespace

CQUOXAtomizer::CQUOXAtomizer (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
}

void CQUOXAtomizer::parameterChanged (const juce::String& parameterID, float newValue)
{
    routeEffectParameterChange (*this, kInitParameters, parameterID, newValue);
}

void CQUOXAtomizer::setUpLFO (int wave, float frequency) noexcept
{
    m_LFO.updateParameters (m_iSampleRate, wave, 1, 1.0f, 0, 0.0f);
    m_LFO.isLFO = true;
    m_LFO.lfoNumber = -1;
    m_LFO.noteFrequency = frequency;
    m_LFO.updatePhaseIncrement (0);
    m_LFO.active = true;
}

void CQUOXAtomizer::init (CQUOXSettings* settings)
{
    m_settings = settings;
    createEffectParameters (*this, kInitParameters);
    restartFadeInIfOn();
    m_LFO.init (settings);
    m_LFO.bipolar = 0;
    setUpLFO (CModDelayLFO::kTriangle, rawValue (m_fAtomizerLFOFreq));
    updateTiming();
}

void CQUOXAtomizer::prepareToPlay (double, int samplesPerBlock)
{
    m_iExpectedSamplesPerBlock = samplesPerBlock;
    channelCount = 2;
    const int ramp = smootherRampSamples (m_iSampleRate, 0.02);
    resetSmoother (m_lfoRate, smootherRampSamples (m_iSampleRate, 0.001), m_lfoRate.getTargetValue());
    resetSmoother (m_dryWet, ramp, rawValue (m_fAtomizerDryWet));
    resetSmoother (m_lowcut, ramp, rawValue (m_fAtomizerLowcut));
    resetSmoother (m_highcut, ramp, rawValue (m_fAtomizerHighcut));
    resetSmoother (m_harmonics, ramp, rawValue (m_fAtomizerHarmonics));
    resetSmoother (m_emphasis, ramp, rawValue (m_fAtomizerEmphasis));
    resetSmoother (m_dephase, ramp, rawValue (m_fAtomizerDephase));
    resetSmoother (m_gain, ramp, rawValue (m_fAtomizerGain));

    setup (m_bOversampling ? kOversampledFrameSize : kFrameSize);
    outputWriteIndex = hop;

    takeChangedParameters();
    // The LFO starts at the rate the smoother holds, which follows the sync setting; a synced
    // LFO does not run at the free frequency until the rate next moves.
    updateTiming();
    setUpLFO (lfoWaveOf (rawValue (m_uAtomizerLFOWave)), m_lfoRate.getCurrentValue());
    restartFadeInIfOn();
}

void CQUOXAtomizer::clearFrames() noexcept
{
    for (auto* ring : { &inputRing, &outputRing })
        for (int c = 0; c < ring->getNumChannels(); ++c)
            juce::FloatVectorOperations::clear (ring->getWritePointer (c), ring->getNumSamples());
    inputWriteIndex = 0;
    outputWriteIndex = hop;
    outputReadIndex = 0;
    hopCounter = 0;
}

void CQUOXAtomizer::updateTiming()
{
    retimeEffectLFO (m_lfoRate, m_settings, m_bAtomizerSynch, m_fAtomizerLFOFreq, m_uAtomizerTimeBeats);
}

void CQUOXAtomizer::processSpectrum()
{
    forwardTransform();

    const int n = frameSize;
    const float f = (0.5f * m_fLFOValue + 0.5f) * (0.5f * (float) n + 1.0f) * 0.01f;
    const int lowBin = (int) (f * m_fLowcut);
    const int highBin = (int) (f * m_fHighcut);
    const float tilt = 2.0f * 0.2f * m_fHarmonics / (float) n;
    const float e = 1.0f - 0.01f * m_fEmphasis;
    const float q = 0.01f * m_fDephase;

    for (int k = 0; k <= n / 2; ++k)
    {
        if (k < lowBin || k > highBin)
        {
            // Outside the band the magnitude is 0, and so is the bin whatever its phase.
            spectrumFrame[(size_t) k] = {};
            if (k > 0 && k < n / 2)
                spectrumFrame[(size_t) (n - k)] = {};
            continue;
        }
        const auto bin = spectrumFrame[(size_t) k];
        const float magnitude = std::sqrt (bin.real() * bin.real() + bin.imag() * bin.imag());
        // The cosine and sine of the bin's phase are its parts over its magnitude; a bin of 0 has
        // phase 0.
        const bool silent = ! (magnitude > 0.0f);
        const float c = silent ? 1.0f : bin.real() / magnitude;
        const float s = silent ? 0.0f : bin.imag() / magnitude;
        const float a = magnitude * (1.0f + tilt * (float) k);
        const float re = a * ((1.0f - q) * c + q);
        spectrumFrame[(size_t) k] = { re, a * e * ((1.0f - q) * s + q) };
        if (k > 0 && k < n / 2)
            spectrumFrame[(size_t) (n - k)] = { re, a * e * (q - (1.0f - q) * s) };
    }

    inverseTransform();
}

void CQUOXAtomizer::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer&, int numSamples)
{
    if (! beginEffectBlock (*this, [this] { clearFrames(); }))
        return;
    if (buffer.getNumChannels() < 2)
        return;
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());
    juce::ScopedNoDenormals noDenormals;

    const uint64_t marks = takeChangedParameters();
    if (isParameterMarked (marks, kLFOFreqIndex) || isParameterMarked (marks, kSyncIndex)
        || isParameterMarked (marks, kTimeBeatsIndex))
        updateTiming();
    if (isParameterMarked (marks, kLFOWaveIndex))
        setUpLFO (lfoWaveOf (rawValue (m_uAtomizerLFOWave)), m_LFO.noteFrequency);

    if (frameSize <= 0)
        return;

    float* inL = inputRing.getWritePointer (0);
    float* inR = inputRing.getWritePointer (1);
    float* outL = outputRing.getWritePointer (0);
    float* outR = outputRing.getWritePointer (1);
    const bool synced = rawValue (m_bAtomizerSynch) != 0.0f;
    const int n = frameSize;

    // In a block where no value moves, the values are set once here instead of on every sample.
    float settledDryWet = 0.0f, lfoRate = 0.0f;
    const bool settled = settledForBlock (m_dryWet, m_settings, m_fAtomizerDryWet, kDryWetDestination, settledDryWet)
                         && settledForBlock (m_dephase, m_settings, m_fAtomizerDephase, kDephaseDestination, m_fDephase)
                         && settledForBlock (m_emphasis, m_settings, m_fAtomizerEmphasis, kEmphasisDestination, m_fEmphasis)
                         && settledForBlock (m_harmonics, m_settings, m_fAtomizerHarmonics, kHarmonicsDestination, m_fHarmonics)
                         && settledForBlock (m_highcut, m_settings, m_fAtomizerHighcut, kHighcutDestination, m_fHighcut)
                         && settledForBlock (m_lowcut, m_settings, m_fAtomizerLowcut, kLowcutDestination, m_fLowcut)
                         && settledForBlock (m_gain, m_settings, m_fAtomizerGain, kGainDestination, m_fGain)
                         && (synced || unmodulatedForBlock (m_settings, m_fAtomizerLFOFreq, kLFOFreqDestination, lfoRate));
    if (settled && ! synced)
        m_lfoRate.setTargetValue (lfoRate);

    forEachStereoSample (*this, buffer, numSamples, [&] (int counter, const ModMatrixPosition& position, float& left, float& right) {
        float d = settledDryWet;
        if (! settled)
        {
            d = nextModulatedValue (m_dryWet, m_settings, m_fAtomizerDryWet, kDryWetDestination, position);
            m_fDephase = nextModulatedValue (m_dephase, m_settings, m_fAtomizerDephase, kDephaseDestination, position);
            m_fEmphasis = nextModulatedValue (m_emphasis, m_settings, m_fAtomizerEmphasis, kEmphasisDestination, position);
            m_fHarmonics = nextModulatedValue (m_harmonics, m_settings, m_fAtomizerHarmonics, kHarmonicsDestination, position);
            m_fHighcut = nextModulatedValue (m_highcut, m_settings, m_fAtomizerHighcut, kHighcutDestination, position);
            m_fLowcut = nextModulatedValue (m_lowcut, m_settings, m_fAtomizerLowcut, kLowcutDestination, position);
            m_fGain = nextModulatedValue (m_gain, m_settings, m_fAtomizerGain, kGainDestination, position);
            if (! synced)
                m_lfoRate.setTargetValue (modulatedValue (m_settings, m_fAtomizerLFOFreq, kLFOFreqDestination, position));
        }
        if (m_lfoRate.isSmoothing())
        {
            m_LFO.noteFrequency = m_lfoRate.getNextValue();
            m_LFO.isLFO = true;
            m_LFO.lfoNumber = -1;
            m_LFO.updatePhaseIncrement (0);
            m_LFO.active = true;
        }
        m_LFO.getLFOValue (&m_fLFOValue);

        const float x0 = left;
        const float x1 = right;
        // A non-finite input would spread over a whole frame; it enters the frames as silence.
        inL[inputWriteIndex] = std::isfinite (x0) ? x0 : 0.0f;
        inR[inputWriteIndex] = std::isfinite (x1) ? x1 : 0.0f;
        if (++inputWriteIndex >= n)
            inputWriteIndex = 0;

        const float wetL = outL[outputReadIndex];
        const float wetR = outR[outputReadIndex];
        outL[outputReadIndex] = 0.0f;
        outR[outputReadIndex] = 0.0f;
        if (++outputReadIndex >= n)
            outputReadIndex = 0;

        if (++hopCounter >= hop)
        {
            hopCounter = 0;
            processFrame (0);
            processFrame (1);
            outputWriteIndex += hop;
            if (outputWriteIndex >= n)
                outputWriteIndex = 0;
        }

        const float g = d * 0.01f * (float) counter / 2000.0f;
        const float yL = (1.0f - g) * x0 + g * wetL;
        const float yR = (1.0f - g) * x1 + g * wetR;
        left = std::isfinite (yL) ? yL : 0.0f;
        right = std::isfinite (yR) ? yR : 0.0f;
    });

    const float gain = m_fGain * 0.01f;
    if (gain != 1.0f)
    {
        buffer.applyGain (0, 0, numSamples, gain);
        buffer.applyGain (1, 0, numSamples, gain);
    }
}
