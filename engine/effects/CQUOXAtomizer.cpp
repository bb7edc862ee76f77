#include "engine/effects/CQUOXAtomizer.h"

#include "engine/dsp/QUOXSimd.h"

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

float CQUOXAtomizer::maximumBinGain() const noexcept
{
    // The tilt at the band's top bin, times the most the emphasis and the dephase mix can give a
    // bin's parts (1 within their ranges; modulation is held to them, this is the guard).
    const int n = frameSize;
    const float f = (0.5f * m_fLFOValue + 0.5f) * (0.5f * (float) n + 1.0f) * 0.01f;
    const int highBin = juce::jlimit (0, n / 2, (int) (f * m_fHighcut));
    const float tilt = 1.0f + std::abs (2.0f * 0.2f * m_fHarmonics / (float) juce::jmax (1, n)) * (float) highBin;
    const float q = 0.01f * m_fDephase;
    const float mix = std::abs (1.0f - q) + std::abs (q);
    const float emphasis = std::max (1.0f, std::abs (1.0f - 0.01f * m_fEmphasis));
    const float gain = tilt * mix * emphasis;
    return std::isfinite (gain) ? gain : 1.0f;
}

void CQUOXAtomizer::processHalfSpectrum (float* real, float* imag) noexcept
{
    const int n = frameSize;
    const float f = (0.5f * m_fLFOValue + 0.5f) * (0.5f * (float) n + 1.0f) * 0.01f;
    // Held to the bins there are, so that they compare exactly as floats.
    const int lowBin = juce::jlimit (0, n / 2 + 1, (int) (f * m_fLowcut));
    const int highBin = juce::jlimit (-1, n / 2, (int) (f * m_fHighcut));
    const float tilt = 2.0f * 0.2f * m_fHarmonics / (float) n;
    const float e = 1.0f - 0.01f * m_fEmphasis;
    const float q = 0.01f * m_fDephase;

    // Per bin: magnitude a = |bin| (1 + tilt k), the phase's cosine and sine (its parts over its
    // magnitude; a bin of 0 has phase 0) mixed towards 1 by the dephase, the sine part scaled by
    // the emphasis. The spectrum so shaped is not conjugate-symmetric (the dephase adds q to both
    // mirrored sines); what its inverse keeps as real part is its symmetric half, whose sine part
    // is (1 - q) s. Outside the band the bin is 0 whatever its phase.
    const QUOXSimd one (1.0f), zero (0.0f), four (4.0f);
    const QUOXSimd low ((float) lowBin), high ((float) highBin), tilts (tilt), dephase (q), kept (1.0f - q), emphasis (e);
    QUOXSimd k (0.0f, 1.0f, 2.0f, 3.0f);
    for (int i = 0; i <= n / 2; i += 4)
    {
        const QUOXSimd re = QUOXSimd::loadUnaligned (real + i);
        const QUOXSimd im = QUOXSimd::loadUnaligned (imag + i);
        const QUOXSimd magnitude = (re * re + im * im).sqrt();
        const QUOXSimd sounding = QUOXSimd::greaterThan (magnitude, zero);
        const QUOXSimd c = QUOXSimd::select (sounding, re / magnitude, one);
        const QUOXSimd s = QUOXSimd::select (sounding, im / magnitude, zero);
        const QUOXSimd a = magnitude * (one + tilts * k);
        const QUOXSimd inBand = QUOXSimd::greaterOrEqual (k, low) & QUOXSimd::lessOrEqual (k, high);
        QUOXSimd::select (inBand, a * (kept * c + dephase), zero).storeUnaligned (real + i);
        QUOXSimd::select (inBand, a * emphasis * (kept * s), zero).storeUnaligned (imag + i);
        k += four;
    }
}

void CQUOXAtomizer::stepLFO (bool valueNeeded) noexcept
{
    if (! valueNeeded)
    {
        // The phase step of the LFO itself; a phase outside its usual range takes the full step.
        const float next = m_LFO.phase[0] + m_LFO.phaseIncrement[0];
        if (next >= 0.0f && next < 1.0f)
        {
            m_LFO.phase[0] = next;
            return;
        }
        if (next >= 1.0f && next < 2.0f)
        {
            m_LFO.phase[0] = next - 1.0f;
            return;
        }
    }
    m_LFO.getLFOValue (&m_fLFOValue);
}

void CQUOXAtomizer::runSteadyBlock (float* left, float* right, int numSamples, float dryWet) noexcept
{
    const int n = frameSize;
    float* inL = inputRing.getWritePointer (0);
    float* inR = inputRing.getWritePointer (1);
    float* outL = outputRing.getWritePointer (0);
    float* outR = outputRing.getWritePointer (1);
    const float g = dryWet * 0.01f * (float) m_iSoftFadeCounter / 2000.0f;

    // Runs of samples up to the next frame, the block's end or either ring's end: the samples of a
    // run go through the rings and the mix in one pass, the LFO takes their steps, and a frame due
    // at the run's last sample follows, as it would after that sample's ring step.
    for (int i = 0; i < numSamples;)
    {
        const int run = std::min ({ numSamples - i, hop - hopCounter, n - inputWriteIndex, n - outputReadIndex });
        float* x0 = left + i;
        float* x1 = right + i;
        float* toL = inL + inputWriteIndex;
        float* toR = inR + inputWriteIndex;
        float* fromL = outL + outputReadIndex;
        float* fromR = outR + outputReadIndex;
        // Four samples at a time, then the rest one by one; the same operations either way.
        int j = 0;
        {
            const QUOXSimd zero (0.0f), keep (1.0f - g), wet (g);
            // x - x is 0 for a finite x and NaN otherwise.
            const auto finiteOrZero = [zero] (QUOXSimd x) { return QUOXSimd::select (QUOXSimd::equal (x - x, zero), x, zero); };
            for (; j + 4 <= run; j += 4)
            {
                const QUOXSimd a = QUOXSimd::loadUnaligned (x0 + j);
                const QUOXSimd b = QUOXSimd::loadUnaligned (x1 + j);
                finiteOrZero (a).storeUnaligned (toL + j);
                finiteOrZero (b).storeUnaligned (toR + j);
                const QUOXSimd yL = keep * a + wet * QUOXSimd::loadUnaligned (fromL + j);
                const QUOXSimd yR = keep * b + wet * QUOXSimd::loadUnaligned (fromR + j);
                zero.storeUnaligned (fromL + j);
                zero.storeUnaligned (fromR + j);
                finiteOrZero (yL).storeUnaligned (x0 + j);
                finiteOrZero (yR).storeUnaligned (x1 + j);
            }
        }
        for (; j < run; ++j)
        {
            // A non-finite input would spread over a whole frame; it enters the frames as silence.
            toL[j] = std::isfinite (x0[j]) ? x0[j] : 0.0f;
            toR[j] = std::isfinite (x1[j]) ? x1[j] : 0.0f;
            const float yL = (1.0f - g) * x0[j] + g * fromL[j];
            const float yR = (1.0f - g) * x1[j] + g * fromR[j];
            fromL[j] = 0.0f;
            fromR[j] = 0.0f;
            x0[j] = std::isfinite (yL) ? yL : 0.0f;
            x1[j] = std::isfinite (yR) ? yR : 0.0f;
        }
        for (int step = 1; step < run; ++step)
            stepLFO (false);
        stepLFO (true);

        i += run;
        inputWriteIndex = inputWriteIndex + run >= n ? 0 : inputWriteIndex + run;
        outputReadIndex = outputReadIndex + run >= n ? 0 : outputReadIndex + run;
        hopCounter += run;
        if (hopCounter >= hop)
        {
            hopCounter = 0;
            processFramePair();
            outputWriteIndex += hop;
            if (outputWriteIndex >= n)
                outputWriteIndex = 0;
        }
    }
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

    if (settled && ! m_lfoRate.isSmoothing() && beginSteadyBlock (*this))
        runSteadyBlock (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples, settledDryWet);
    else
    {
        int sample = 0;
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
            ++sample;
            stepLFO (hopCounter + 1 >= hop || sample == numSamples);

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
                processFramePair();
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
    }

    const float gain = m_fGain * 0.01f;
    if (gain != 1.0f)
    {
        buffer.applyGain (0, 0, numSamples, gain);
        buffer.applyGain (1, 0, numSamples, gain);
    }
}
