#include "engine/effects/CQUOXMultibandCompressor.h"

#include "engine/dsp/QUOXSimd.h"
#include "engine/effects/FXSlot.h"
#include "engine/modulation/CQUOXSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Local indexes of the parameters (the keys of the hand-over marks).
enum : int
{
    kFcLowIndex = 1,
    kFcHighIndex = 2
};

struct BandParameters
{
    std::atomic<float>* CQUOXMultibandCompressor::*threshold;
    std::atomic<float>* CQUOXMultibandCompressor::*ratio;
    std::atomic<float>* CQUOXMultibandCompressor::*attack;
    std::atomic<float>* CQUOXMultibandCompressor::*release;
    std::atomic<float>* CQUOXMultibandCompressor::*gain;
    int thresholdDestination;
    int ratioDestination;
    int gainDestination;
};

// Low, mid, high.
const BandParameters kBands[3] = {
    { &CQUOXMultibandCompressor::m_fMultibandCompressorThresholdLB, &CQUOXMultibandCompressor::m_fMultibandCompressorRatioLB,
      &CQUOXMultibandCompressor::m_fMultibandCompressorAttackLB, &CQUOXMultibandCompressor::m_fMultibandCompressorReleaseLB,
      &CQUOXMultibandCompressor::m_fMultibandCompressorGainLB, 161, 162, 154 },
    { &CQUOXMultibandCompressor::m_fMultibandCompressorThresholdMB, &CQUOXMultibandCompressor::m_fMultibandCompressorRatioMB,
      &CQUOXMultibandCompressor::m_fMultibandCompressorAttackMB, &CQUOXMultibandCompressor::m_fMultibandCompressorReleaseMB,
      &CQUOXMultibandCompressor::m_fMultibandCompressorGainMB, 159, 160, 155 },
    { &CQUOXMultibandCompressor::m_fMultibandCompressorThresholdHB, &CQUOXMultibandCompressor::m_fMultibandCompressorRatioHB,
      &CQUOXMultibandCompressor::m_fMultibandCompressorAttackHB, &CQUOXMultibandCompressor::m_fMultibandCompressorReleaseHB,
      &CQUOXMultibandCompressor::m_fMultibandCompressorGainHB, 157, 158, 156 },
};

constexpr int kDestinationLowCrossover = 153;
constexpr int kDestinationHighCrossover = 152;
constexpr double kSilenceLevel = 0.000001;
constexpr float kSilenceDB = -120.0f;
constexpr float kDecibelsToNepers = 0.11512925464970229f; // ln (10) / 20

// The sections' design needs a corner below half the rate.
double limitedCorner (float frequency, double rate) noexcept
{
    const double f = std::isfinite (frequency) ? (double) frequency : 1000.0;
    return std::clamp (f, 1.0, 0.499 * rate);
}

// One time constant of the gain-reduction smoothing, from a time in ms.
float smoothingCoefficient (float time_ms, int rate) noexcept
{
    const double time = std::isfinite (time_ms) && time_ms > 0.0f ? (double) time_ms : 0.1;
    return (float) std::exp (-1.0 / (0.001 * (double) rate * time));
}
} // namespace

CQUOXMultibandCompressor::CQUOXMultibandCompressor (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
}

void CQUOXMultibandCompressor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Any thread: the on/off flags are atomics; every other change is marked and taken over by
    // the audio thread, which owns the ramps and the filter sections.
    if (matchesBaseID (parameterID, "m_bMultibandCompressorOffOn"))
    {
        applyOnOffValue (*this, newValue);
        return;
    }
    for (const auto& entry : m_parameters)
        if (entry.second != nullptr && parameterID == entry.second->paramID)
            markParameterChanged (entry.first);
}

void CQUOXMultibandCompressor::init (CQUOXSettings* settings)
{
    m_settings = settings;
    createEffectParameters (*this, kInitParameters);
    restartFadeInIfOn();
}

void CQUOXMultibandCompressor::resetState() noexcept
{
    for (auto* group : { m_lowCrossoverLowPass, m_lowCrossoverHighPass, m_highCrossoverLowPass, m_highCrossoverHighPass })
        for (int k = 0; k < 4; ++k)
            group[k].reset();
    for (auto& state : m_fDetectorState)
        state = 0.0f;
}

void CQUOXMultibandCompressor::prepareToPlay (double, int samplesPerBlock)
{
    const int rate = m_iSampleRate;
    m_iExpectedSamplesPerBlock = samplesPerBlock;
    m_iNumChannels = 2;
    const int length = (int) std::floor (0.02 * (double) rate);
    for (int b = 0; b < 3; ++b)
    {
        for (auto* ramp : { &m_thresholdRamps[b], &m_ratioRamps[b], &m_gainRamps[b] })
            ramp->reset (length);
        m_bandBuffers[b].setSize (2, std::max (samplesPerBlock, 1));
        m_gains[b].assign ((size_t) std::max (samplesPerBlock, 1), 0.0f);
    }
    m_lowCrossoverRamp.reset (length);
    m_highCrossoverRamp.reset (length);
    resetState();
    restartFadeInIfOn();

    if (m_fMultibandCompressorFcLow == nullptr)
        return; // not initialised
    // Every ramp holds its parameter's value before audio runs, so a ratio of 0 never reaches the
    // gain computer and the first block does not glide up from 0 dB thresholds.
    for (int b = 0; b < 3; ++b)
    {
        m_thresholdRamps[b].setCurrentAndTargetValue ((this->*kBands[b].threshold)->load());
        m_ratioRamps[b].setCurrentAndTargetValue ((this->*kBands[b].ratio)->load());
        m_gainRamps[b].setCurrentAndTargetValue ((this->*kBands[b].gain)->load());
    }
    // The crossovers too start at their set corners; left at their first value of 0 they would
    // sweep up from the bottom of the spectrum after the first prepare.
    m_lowCrossoverRamp.setCurrentAndTargetValue (m_fMultibandCompressorFcLow->load());
    m_highCrossoverRamp.setCurrentAndTargetValue (m_fMultibandCompressorFcHigh->load());
    updateLowCrossover();
    updateHighCrossover();
    takeChangedParameters(); // all of the above already reflects the present values
}

void CQUOXMultibandCompressor::updateCrossover (Ramp& ramp, Section (&lowPass)[4], Section (&highPass)[4]) noexcept
{
    // One step of the ramp; all eight sections of the crossover take the new corner together.
    const double rate = (double) m_iSampleRate;
    const double f = limitedCorner (ramp.getNextValue(), rate);
    const auto lowPassCoefficients = juce::IIRCoefficients::makeLowPass (rate, f);
    const auto highPassCoefficients = juce::IIRCoefficients::makeHighPass (rate, f);
    for (int k = 0; k < 4; ++k)
    {
        lowPass[k].setCoefficients (lowPassCoefficients);
        highPass[k].setCoefficients (highPassCoefficients);
    }
}

void CQUOXMultibandCompressor::updateLowCrossover() noexcept
{
    updateCrossover (m_lowCrossoverRamp, m_lowCrossoverLowPass, m_lowCrossoverHighPass);
}

void CQUOXMultibandCompressor::updateHighCrossover() noexcept
{
    updateCrossover (m_highCrossoverRamp, m_highCrossoverLowPass, m_highCrossoverHighPass);
}

void CQUOXMultibandCompressor::takeParameterChanges() noexcept
{
    const uint64_t changed = takeChangedParameters();
    if (changed == 0)
        return;
    auto has = [changed] (int index) { return (changed & (uint64_t { 1 } << index)) != 0; };

    if (has (kFcLowIndex))
    {
        m_lowCrossoverRamp.setTargetValue (m_fMultibandCompressorFcLow->load());
        updateLowCrossover();
    }
    if (has (kFcHighIndex))
    {
        m_highCrossoverRamp.setTargetValue (m_fMultibandCompressorFcHigh->load());
        updateHighCrossover();
    }
    for (int b = 0; b < 3; ++b)
    {
        m_thresholdRamps[b].setTargetValue ((this->*kBands[b].threshold)->load());
        m_ratioRamps[b].setTargetValue ((this->*kBands[b].ratio)->load());
        m_gainRamps[b].setTargetValue ((this->*kBands[b].gain)->load());
    }
}

void CQUOXMultibandCompressor::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer&, int numSamples)
{
    if (m_bIsOff.load() && m_bShallBeOff.load())
        return;
    if (m_fMultibandCompressorFcLow == nullptr || buffer.getNumChannels() < 2 || m_gains[0].empty())
        return;

    const juce::ScopedNoDenormals noDenormals;
    takeParameterChanges();
    numSamples = std::min (numSamples, buffer.getNumSamples());
    // The scratch holds one prepared block; a longer one is taken in pieces.
    const int capacity = (int) m_gains[0].size();
    for (int start = 0; start < numSamples; start += capacity)
        processPiece (buffer.getWritePointer (0) + start, buffer.getWritePointer (1) + start,
                      std::min (capacity, numSamples - start));
}

void CQUOXMultibandCompressor::processPiece (float* left, float* right, int n) noexcept
{
    ModMatrixPosition position = fxModulationPosition (*this, 0);
    auto crossover = [&] (Ramp& ramp, std::atomic<float>* value, int destination, void (CQUOXMultibandCompressor::*update)())
    {
        if (m_settings != nullptr && m_settings->m_bDestinationModulated[(size_t) destination].load (std::memory_order_relaxed))
            ramp.setTargetValue (m_settings->getParameterValueWithMatrixModulation (value, destination, &position, nullptr));
        if (ramp.isSmoothing())
            (this->*update)();
        ramp.skip (n);
    };
    crossover (m_lowCrossoverRamp, m_fMultibandCompressorFcLow, kDestinationLowCrossover,
               &CQUOXMultibandCompressor::updateLowCrossover);
    crossover (m_highCrossoverRamp, m_fMultibandCompressorFcHigh, kDestinationHighCrossover,
               &CQUOXMultibandCompressor::updateHighCrossover);

    splitBands (0, left, n);
    splitBands (1, right, n);

    // Switched off: the input passes at once, the sections have kept filtering.
    if (m_bMultibandCompressorOffOn->load (std::memory_order_relaxed) != 1.0f)
        return;

    for (int b = 0; b < 3; ++b)
        compressBand (b, n);

    const float g0 = (float) m_iSoftFadeCounter * 0.0005f;
    for (int i = 0; i < n; ++i)
        softFadeStep();
    const float g1 = (float) m_iSoftFadeCounter * 0.0005f;

    bool finite = true;
    float* out[2] = { left, right };
    for (int ch = 0; ch < m_iNumChannels; ++ch)
    {
        const float* lo = m_bandBuffers[kLowBand].getReadPointer (ch);
        const float* mid = m_bandBuffers[kMidBand].getReadPointer (ch);
        const float* hi = m_bandBuffers[kHighBand].getReadPointer (ch);
        float* scratch = m_bandBuffers[kLowBand].getWritePointer (ch);
        for (int i = 0; i < n; ++i)
        {
            scratch[i] = lo[i] + mid[i] + hi[i];
            finite = finite && std::isfinite (scratch[i]);
        }
    }
    if (! finite)
    {
        // A state that is no longer a number: start over from clean sections and fade in again;
        // this block passes unchanged.
        resetState();
        restartFadeInIfOn();
        return;
    }

    for (int ch = 0; ch < m_iNumChannels; ++ch)
    {
        const float* sum = m_bandBuffers[kLowBand].getReadPointer (ch);
        float* x = out[ch];
        if (g0 == g1)
        {
            if (g0 == 0.0f)
                std::fill (x, x + n, 0.0f);
            else if (g0 == 1.0f)
                std::copy (sum, sum + n, x);
            else
                juce::FloatVectorOperations::multiply (x, sum, g0, n);
        }
        else
        {
            const float step = (g1 - g0) / (float) n;
            for (int k = 0; k < n; ++k)
                x[k] = sum[k] * (g0 + (float) k * step);
        }
    }
}

void CQUOXMultibandCompressor::splitBands (int channel, const float* input, int n) noexcept
{
    // Low: low-pass at the low crossover. Mid: high-pass at the low crossover, then low-pass at
    // the high one. High: high-pass at the high crossover, from the input.
    const int first = 2 * channel;
    Section lowA = m_lowCrossoverLowPass[first], lowB = m_lowCrossoverLowPass[first + 1];
    Section midA = m_lowCrossoverHighPass[first], midB = m_lowCrossoverHighPass[first + 1];
    Section midC = m_highCrossoverLowPass[first], midD = m_highCrossoverLowPass[first + 1];
    Section highA = m_highCrossoverHighPass[first], highB = m_highCrossoverHighPass[first + 1];

    float* low = m_bandBuffers[kLowBand].getWritePointer (channel);
    float* mid = m_bandBuffers[kMidBand].getWritePointer (channel);
    float* high = m_bandBuffers[kHighBand].getWritePointer (channel);
    for (int i = 0; i < n; ++i)
    {
        const float x = input[i];
        low[i] = lowB.process (lowA.process (x));
        mid[i] = midD.process (midC.process (midB.process (midA.process (x))));
        high[i] = highB.process (highA.process (x));
    }

    Section* const stored[8] = { &m_lowCrossoverLowPass[first],  &m_lowCrossoverLowPass[first + 1],
                                 &m_lowCrossoverHighPass[first], &m_lowCrossoverHighPass[first + 1],
                                 &m_highCrossoverLowPass[first], &m_highCrossoverLowPass[first + 1],
                                 &m_highCrossoverHighPass[first], &m_highCrossoverHighPass[first + 1] };
    const Section* const ran[8] = { &lowA, &lowB, &midA, &midB, &midC, &midD, &highA, &highB };
    for (int k = 0; k < 8; ++k)
    {
        *stored[k] = *ran[k];
        stored[k]->flushState();
    }
}

void CQUOXMultibandCompressor::compressBand (int band, int n) noexcept
{
    const auto& p = kBands[band];
    float* left = m_bandBuffers[band].getWritePointer (0);
    float* right = m_bandBuffers[band].getWritePointer (1);
    float* gain = m_gains[band].data();
    const int rate = m_iSampleRate;
    const float attack = smoothingCoefficient ((this->*p.attack)->load (std::memory_order_relaxed), rate);
    const float release = smoothingCoefficient ((this->*p.release)->load (std::memory_order_relaxed), rate);

    auto& thresholdRamp = m_thresholdRamps[band];
    auto& ratioRamp = m_ratioRamps[band];
    auto& gainRamp = m_gainRamps[band];
    auto flagged = [this] (int destination)
    { return m_settings != nullptr && m_settings->m_bDestinationModulated[(size_t) destination].load (std::memory_order_relaxed); };
    const bool thresholdModulated = flagged (p.thresholdDestination);
    const bool ratioModulated = flagged (p.ratioDestination);
    const bool gainModulated = flagged (p.gainDestination);

    // The detector's level in dB, four samples at a time ahead of the recurrence: silence (and
    // NaN) below 1e-6 as -120 dB, an infinite level as infinity. It goes into gain[], which the
    // loop below overwrites sample by sample with the gain's exponent.
    {
        // The smallest float at or above the silence level, so the test reads as it does in double.
        const float lowest = (double) (float) kSilenceLevel >= kSilenceLevel ? (float) kSilenceLevel
                                                                             : std::nextafter ((float) kSilenceLevel, 1.0f);
        const QUOXSimd half (0.5f), silenceLevel (lowest), silence (kSilenceDB);
        const QUOXSimd largest (std::numeric_limits<float>::max()), infinite (std::numeric_limits<float>::infinity());
        const QUOXSimd decibelsPerNeper (8.68588963806503655f); // 20 / ln (10)
        auto levels = [&] (QUOXSimd l, QUOXSimd r)
        {
            const QUOXSimd x = QUOXSimd::abs (half * l + half * r);
            const QUOXSimd dB = QUOXSimd::log (x) * decibelsPerNeper;
            return QUOXSimd::select (QUOXSimd::greaterOrEqual (x, silenceLevel),
                                     QUOXSimd::select (QUOXSimd::greaterThan (x, largest), infinite, dB), silence);
        };
        int k = 0;
        for (; k + QUOXSimd::kLanes <= n; k += QUOXSimd::kLanes)
            levels (QUOXSimd::loadUnaligned (left + k), QUOXSimd::loadUnaligned (right + k)).storeUnaligned (gain + k);
        if (k < n)
        {
            alignas (16) float restL[QUOXSimd::kLanes] = {}, restR[QUOXSimd::kLanes] = {}, out[QUOXSimd::kLanes];
            std::copy (left + k, left + n, restL);
            std::copy (right + k, right + n, restR);
            levels (QUOXSimd::load (restL), QUOXSimd::load (restR)).store (out);
            std::copy (out, out + (n - k), gain + k);
        }
    }

    float state = m_fDetectorState[band];
    for (int i = 0; i < n; ++i)
    {
        if (thresholdModulated || ratioModulated || gainModulated)
        {
            const auto position = fxModulationPosition (*this, i);
            if (thresholdModulated)
                thresholdRamp.setTargetValue (
                    m_settings->getParameterValueWithMatrixModulation (this->*p.threshold, p.thresholdDestination, &position, nullptr));
            if (ratioModulated)
                ratioRamp.setTargetValue (
                    m_settings->getParameterValueWithMatrixModulation (this->*p.ratio, p.ratioDestination, &position, nullptr));
            if (gainModulated)
                gainRamp.setTargetValue (
                    m_settings->getParameterValueWithMatrixModulation (this->*p.gain, p.gainDestination, &position, nullptr));
        }
        const float threshold = thresholdRamp.getNextValue();
        // The ratio's range starts at 1; nothing below it (a ramp not yet seeded) may divide.
        const float ratio = std::max (ratioRamp.getNextValue(), 1.0f);
        const float makeUp = gainRamp.getNextValue();

        const float level = gain[i];
        const float computed = level >= threshold ? threshold + (level - threshold) / ratio : level;
        const float reduction = level - computed;
        const float alpha = reduction > state ? attack : release;
        state = alpha * (state - reduction) + reduction;
        // The gain's exponent; the gains themselves follow below.
        gain[i] = (makeUp - state) * kDecibelsToNepers;
    }
    m_fDetectorState[band] = std::isfinite (state) ? state : 0.0f;

    // 10^(dB / 20) as an exponential in single precision, four samples at a time: within 1e-6 of
    // the double result, at a fraction of its cost for three bands on every sample.
    int i = 0;
    for (; i + QUOXSimd::kLanes <= n; i += QUOXSimd::kLanes)
        QUOXSimd::exp (QUOXSimd::loadUnaligned (gain + i)).storeUnaligned (gain + i);
    if (i < n)
    {
        alignas (16) float rest[QUOXSimd::kLanes] = {};
        std::copy (gain + i, gain + n, rest);
        QUOXSimd::exp (QUOXSimd::load (rest)).store (rest);
        std::copy (rest, rest + (n - i), gain + i);
    }

    juce::FloatVectorOperations::multiply (left, gain, n);
    juce::FloatVectorOperations::multiply (right, gain, n);
}
