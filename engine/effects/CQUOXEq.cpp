#include "engine/effects/CQUOXEq.h"

#include "engine/effects/QUOXEffectSignal.h"

#include <algorithm>
#include <cmath>

namespace
{
struct EqBand
{
    int type;
    double frequency;
};

// Low shelf, six peaking bands, high shelf.
constexpr EqBand kBands[CQUOXEq::kNumBands] = {
    { CQUOXBiQuad::kLowShelf, 50.0 },  { CQUOXBiQuad::kPeak, 250.0 },  { CQUOXBiQuad::kPeak, 500.0 },
    { CQUOXBiQuad::kPeak, 1000.0 },    { CQUOXBiQuad::kPeak, 2000.0 }, { CQUOXBiQuad::kPeak, 4000.0 },
    { CQUOXBiQuad::kPeak, 8000.0 },    { CQUOXBiQuad::kHighShelf, 16000.0 },
};

// Local parameter index of band b's gain (bands 1..8 are parameters 1..8).
constexpr int bandParameterIndex (int band) { return band + 1; }
constexpr int kGainDestination = 106;

inline float runBand (CQUOXBiQuad& section, float x) noexcept
{
    return (float) runBiQuad (section, (double) x);
}
} // namespace

CQUOXEq::CQUOXEq (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
}

std::atomic<float>* CQUOXEq::bandParameter (int band) const
{
    std::atomic<float>* const fields[kNumBands] = { m_fEQ1, m_fEQ2, m_fEQ3, m_fEQ4, m_fEQ5, m_fEQ6, m_fEQ7, m_fEQ8 };
    return fields[band];
}

void CQUOXEq::parameterChanged (const juce::String& parameterID, float newValue)
{
    routeEffectParameterChange (*this, kInitParameters, parameterID, newValue);
}

void CQUOXEq::init (CQUOXSettings* settings)
{
    m_settings = settings;
    createEffectParameters (*this, kInitParameters);
    for (int b = 0; b < kNumBands; ++b)
    {
        m_bandL[(size_t) b].flushHistory();
        m_bandR[(size_t) b].flushHistory();
    }
    restartFadeInIfOn();
}

void CQUOXEq::designBand (int band)
{
    const float gain = rawValue (bandParameter (band));
    m_bandGainDB[(size_t) band] = std::isfinite (gain) ? gain : 0.0f;
    auto& left = m_bandL[(size_t) band];
    // The biquad keeps corners below Nyquist, so the 16 kHz shelf stays stable at any rate.
    left.calculateCoefficients (kBands[band].type, kBands[band].frequency, (double) m_iSampleRate, kBandQ,
                                (double) m_bandGainDB[(size_t) band]);
    auto& right = m_bandR[(size_t) band];
    right.m_f_a0 = left.m_f_a0;
    right.m_f_a1 = left.m_f_a1;
    right.m_f_a2 = left.m_f_a2;
    right.m_f_b1 = left.m_f_b1;
    right.m_f_b2 = left.m_f_b2;
}

void CQUOXEq::applyParameterChanges (uint64_t marks)
{
    for (int b = 0; b < kNumBands; ++b)
        if (isParameterMarked (marks, bandParameterIndex (b)))
            designBand (b);
}

void CQUOXEq::prepareToPlay (double, int samplesPerBlock)
{
    m_iExpectedSamplesPerBlock = samplesPerBlock;
    resetSmoother (m_outputGain, smootherRampSamples (m_iSampleRate, 0.02), rawValue (m_fEQGain));
    m_lastGain = m_outputGain.getCurrentValue() * 0.01f;
    takeChangedParameters();
    applyParameterChanges (~uint64_t { 0 });
    for (int b = 0; b < kNumBands; ++b)
    {
        m_bandL[(size_t) b].flushHistory();
        m_bandR[(size_t) b].flushHistory();
    }
    restartFadeInIfOn();
}

void CQUOXEq::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer&, int numSamples)
{
    if (! beginEffectBlock (*this, [this] {
        for (int b = 0; b < kNumBands; ++b)
        {
            m_bandL[(size_t) b].flushHistory();
            m_bandR[(size_t) b].flushHistory();
        }
    }))
        return;
    if (buffer.getNumChannels() < 2)
        return;
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    applyParameterChanges (takeChangedParameters());

    // Fully on: band by band over pieces of the block, both channels side by side. Each band's
    // recursion only needs its own history, so this gives the same samples as sample by sample.
    bool paired = true;
    for (int b = 0; b < kNumBands; ++b)
        paired = paired && StereoBiQuad::canPair (m_bandL[(size_t) b], m_bandR[(size_t) b]);
    int first = 0;
    if (paired && beginSteadyBlock (*this))
    {
        constexpr int kPiece = 64;
        float yL[kPiece], yR[kPiece];
        float* left = buffer.getWritePointer (0);
        float* right = buffer.getWritePointer (1);
        const float f = (float) kSoftFadeLength * 0.0005f;
        for (; first < numSamples; first += kPiece)
        {
            const int count = juce::jmin (kPiece, numSamples - first);
            std::copy (left + first, left + first + count, yL);
            std::copy (right + first, right + first + count, yR);
            for (int b = 0; b < kNumBands; ++b)
            {
                if (m_bandGainDB[(size_t) b] == 0.0f)
                    continue; // a band at 0 dB costs nothing and keeps its history
                StereoBiQuad band (m_bandL[(size_t) b], m_bandR[(size_t) b]);
                for (int i = 0; i < count; ++i)
                {
                    const auto y = band.run (QUOXSimdPair::fromFloats (yL[i], yR[i]));
                    yL[i] = y.floatLane0();
                    yR[i] = y.floatLane1();
                }
                band.store();
            }
            for (int i = 0; i < count; ++i)
            {
                const float inL = left[first + i];
                const float inR = right[first + i];
                const float outL = inL * (1.0f - f) + yL[i] * f;
                const float outR = inR * (1.0f - f) + yR[i] * f;
                left[first + i] = std::isfinite (outL) ? outL : 0.0f;
                right[first + i] = std::isfinite (outR) ? outR : 0.0f;
            }
        }
    }

    forEachStereoSample (*this, buffer, numSamples, [&] (int counter, const ModMatrixPosition&, float& left, float& right) {
        const float inL = left;
        const float inR = right;
        float yL = inL;
        float yR = inR;
        for (int b = 0; b < kNumBands; ++b)
        {
            if (m_bandGainDB[(size_t) b] == 0.0f)
                continue; // a band at 0 dB costs nothing and keeps its history
            yL = runBand (m_bandL[(size_t) b], yL);
            yR = runBand (m_bandR[(size_t) b], yR);
        }
        const float f = (float) counter * 0.0005f;
        const float outL = inL * (1.0f - f) + yL * f;
        const float outR = inR * (1.0f - f) + yR * f;
        // The bands clear themselves on a non-finite value; only a bad input can still get here.
        left = std::isfinite (outL) ? outL : 0.0f;
        right = std::isfinite (outR) ? outR : 0.0f;
    }, first);

    // The output gain follows the matrix once per block; it is ramped across the block from the
    // last block's value so a moving gain does not step at block edges.
    const auto position = effectModPosition (*this, 0);
    const float target = modulatedValue (m_settings, m_fEQGain, kGainDestination, position);
    m_outputGain.setTargetValue (target);
    const float gain = m_outputGain.skip (numSamples) * 0.01f;
    if (m_lastGain != 1.0f || gain != 1.0f)
    {
        buffer.applyGainRamp (0, 0, numSamples, m_lastGain, gain);
        buffer.applyGainRamp (1, 0, numSamples, m_lastGain, gain);
    }
    m_lastGain = gain;
}
