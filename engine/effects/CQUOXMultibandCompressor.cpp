#include "engine/effects/CQUOXMultibandCompressor.h"

#include "engine/dsp/QUOXSimd.h"
#include "engine/effects/DetectorWideMath.h"
#include "engine/effects/FXSlot.h"
#include "engine/effects/QUOXEffectSignal.h"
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
        for (auto& row : m_bandValues[b])
            row.assign ((size_t) std::max (samplesPerBlock, 1), 0.0f);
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

    splitBands (left, right, n);

    // Switched off: the input passes at once, the sections have kept filtering.
    if (m_bMultibandCompressorOffOn->load (std::memory_order_relaxed) != 1.0f)
        return;

    compressBands (n);

    const float g0 = (float) m_iSoftFadeCounter * 0.0005f;
    // Fully on and not switching, the fade stands at its full length through the block.
    if (! beginSteadyBlock (*this))
        for (int i = 0; i < n; ++i)
            softFadeStep();
    const float g1 = (float) m_iSoftFadeCounter * 0.0005f;

    // Each band times its gain, summed: (low + mid) + high, four samples at a time. x - x is 0
    // for every finite sum, so the running total of those stays 0 unless one is not.
    QUOXSimd nonFinite;
    float* out[2] = { left, right };
    const float* gLo = m_gains[kLowBand].data();
    const float* gMid = m_gains[kMidBand].data();
    const float* gHi = m_gains[kHighBand].data();
    for (int ch = 0; ch < m_iNumChannels; ++ch)
    {
        const float* lo = m_bandBuffers[kLowBand].getReadPointer (ch);
        const float* mid = m_bandBuffers[kMidBand].getReadPointer (ch);
        const float* hi = m_bandBuffers[kHighBand].getReadPointer (ch);
        float* scratch = m_bandBuffers[kLowBand].getWritePointer (ch);
        auto sum = [&] (int k)
        {
            const QUOXSimd s = QUOXSimd::loadUnaligned (lo + k) * QUOXSimd::loadUnaligned (gLo + k)
                               + QUOXSimd::loadUnaligned (mid + k) * QUOXSimd::loadUnaligned (gMid + k)
                               + QUOXSimd::loadUnaligned (hi + k) * QUOXSimd::loadUnaligned (gHi + k);
            nonFinite += s - s;
            return s;
        };
        int k = 0;
        for (; k + QUOXSimd::kLanes <= n; k += QUOXSimd::kLanes)
            sum (k).storeUnaligned (scratch + k);
        for (; k < n; ++k)
        {
            scratch[k] = lo[k] * gLo[k] + mid[k] * gMid[k] + hi[k] * gHi[k];
            nonFinite += QUOXSimd (scratch[k] - scratch[k]);
        }
    }
    const bool finite = nonFinite.allFinite();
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

namespace
{
// Four crossover sections side by side, one per lane, each with its own coefficients and state:
// y = b0 x + s1, s1 = b1 x - a1 y + s2, s2 = b2 x - a2 y in float, lane by lane.
struct SectionLanes
{
    QUOXSimd b0, b1, b2, a1, a2, s1, s2;
    CQUOXMultibandCompressor::Section* sections[4];

    explicit SectionLanes (CQUOXMultibandCompressor::Section* l0, CQUOXMultibandCompressor::Section* l1,
                           CQUOXMultibandCompressor::Section* l2, CQUOXMultibandCompressor::Section* l3) noexcept
        : sections { l0, l1, l2, l3 }
    {
        auto lanes = [this] (float CQUOXMultibandCompressor::Section::*field)
        { return QUOXSimd (sections[0]->*field, sections[1]->*field, sections[2]->*field, sections[3]->*field); };
        b0 = lanes (&CQUOXMultibandCompressor::Section::b0);
        b1 = lanes (&CQUOXMultibandCompressor::Section::b1);
        b2 = lanes (&CQUOXMultibandCompressor::Section::b2);
        a1 = lanes (&CQUOXMultibandCompressor::Section::a1);
        a2 = lanes (&CQUOXMultibandCompressor::Section::a2);
        s1 = lanes (&CQUOXMultibandCompressor::Section::s1);
        s2 = lanes (&CQUOXMultibandCompressor::Section::s2);
    }

    QUOXSimd process (QUOXSimd x) noexcept
    {
        const QUOXSimd y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    // The state back into the sections, flushed as after every run over a block.
    void store() noexcept
    {
        for (int k = 0; k < 4; ++k)
        {
            sections[k]->s1 = s1.lane (k);
            sections[k]->s2 = s2.lane (k);
            sections[k]->flushState();
        }
    }
};
} // namespace

void CQUOXMultibandCompressor::splitBands (const float* left, const float* right, int n) noexcept
{
    // Low: low-pass at the low crossover. Mid: high-pass at the low crossover, then low-pass at
    // the high one. High: high-pass at the high crossover, from the input. Both channels run
    // together: the first pair of stages holds the low and the mid band's first half, the second
    // pair the high band and the mid band's second half, each with the left channel in lanes 0
    // and 2 and the right channel in lanes 1 and 3.
    SectionLanes first (&m_lowCrossoverLowPass[0], &m_lowCrossoverLowPass[2], &m_lowCrossoverHighPass[0], &m_lowCrossoverHighPass[2]);
    SectionLanes second (&m_lowCrossoverLowPass[1], &m_lowCrossoverLowPass[3], &m_lowCrossoverHighPass[1], &m_lowCrossoverHighPass[3]);
    SectionLanes third (&m_highCrossoverHighPass[0], &m_highCrossoverHighPass[2], &m_highCrossoverLowPass[0], &m_highCrossoverLowPass[2]);
    SectionLanes fourth (&m_highCrossoverHighPass[1], &m_highCrossoverHighPass[3], &m_highCrossoverLowPass[1], &m_highCrossoverLowPass[3]);
    // Lanes 2 and 3 of the third stage's input come from the second stage, lanes 0 and 1 from the input.
    alignas (16) static constexpr int32_t kUpperHalf[4] = { 0, 0, -1, -1 };
    const QUOXSimd upperHalf = QUOXSimd::loadMask (kUpperHalf);

    float* lowL = m_bandBuffers[kLowBand].getWritePointer (0);
    float* lowR = m_bandBuffers[kLowBand].getWritePointer (1);
    float* midL = m_bandBuffers[kMidBand].getWritePointer (0);
    float* midR = m_bandBuffers[kMidBand].getWritePointer (1);
    float* highL = m_bandBuffers[kHighBand].getWritePointer (0);
    float* highR = m_bandBuffers[kHighBand].getWritePointer (1);

    auto step = [&] (int i, QUOXSimd& lowPair, QUOXSimd& highMidPair) {
        const QUOXSimd x (left[i], right[i], left[i], right[i]);
        lowPair = second.process (first.process (x));
        highMidPair = fourth.process (third.process (QUOXSimd::select (upperHalf, lowPair, x)));
    };
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        QUOXSimd low0, low1, low2, low3, high0, high1, high2, high3;
        step (i, low0, high0);
        step (i + 1, low1, high1);
        step (i + 2, low2, high2);
        step (i + 3, low3, high3);
        // Four samples of each lane: low left, low right, (unused), high left, high right, mid left, mid right.
        QUOXSimd::transpose4 (low0, low1, low2, low3);
        QUOXSimd::transpose4 (high0, high1, high2, high3);
        low0.storeUnaligned (lowL + i);
        low1.storeUnaligned (lowR + i);
        high0.storeUnaligned (highL + i);
        high1.storeUnaligned (highR + i);
        high2.storeUnaligned (midL + i);
        high3.storeUnaligned (midR + i);
    }
    for (; i < n; ++i)
    {
        QUOXSimd lowPair, highMidPair;
        step (i, lowPair, highMidPair);
        lowL[i] = lowPair.lane (0);
        lowR[i] = lowPair.lane (1);
        highL[i] = highMidPair.lane (0);
        highR[i] = highMidPair.lane (1);
        midL[i] = highMidPair.lane (2);
        midR[i] = highMidPair.lane (3);
    }
    for (auto* stage : { &first, &second, &third, &fourth })
        stage->store();
}

void CQUOXMultibandCompressor::bandValues (int band, int n) noexcept
{
    const auto& p = kBands[band];
    auto flagged = [this] (int destination)
    { return m_settings != nullptr && m_settings->m_bDestinationModulated[(size_t) destination].load (std::memory_order_relaxed); };

    // Each value through its ramp, fed by the matrix where the destination is modulated; a value
    // at rest is the same on every sample.
    auto follow = [&] (Ramp& ramp, std::atomic<float>* CQUOXMultibandCompressor::*parameter, int destination, float* out,
                       bool atLeastOne)
    {
        auto value = [&ramp, atLeastOne] { return atLeastOne ? std::max (ramp.getNextValue(), 1.0f) : ramp.getNextValue(); };
        const bool modulated = flagged (destination);
        if (! modulated && ! ramp.isSmoothing())
        {
            std::fill (out, out + n, value());
            return;
        }
        for (int i = 0; i < n; ++i)
        {
            if (modulated)
            {
                const auto position = fxModulationPosition (*this, i);
                ramp.setTargetValue (m_settings->getParameterValueWithMatrixModulation (this->*parameter, destination, &position, nullptr));
            }
            out[i] = value();
        }
    };
    follow (m_thresholdRamps[band], p.threshold, p.thresholdDestination, m_bandValues[band][kThresholdRow].data(), false);
    // The ratio's range starts at 1; nothing below it (a ramp not yet seeded) may divide.
    follow (m_ratioRamps[band], p.ratio, p.ratioDestination, m_bandValues[band][kRatioRow].data(), true);
    follow (m_gainRamps[band], p.gain, p.gainDestination, m_bandValues[band][kMakeUpRow].data(), false);
}

void CQUOXMultibandCompressor::compressBands (int n) noexcept
{
    // Per band: the threshold, ratio and make-up gain of every sample, ahead of the signal.
    alignas (16) float attack[4] = {}, release[4] = {}, state[4] = {};
    for (int band = 0; band < 3; ++band)
    {
        bandValues (band, n);
        attack[band] = smoothingCoefficient ((this->*kBands[band].attack)->load (std::memory_order_relaxed), m_iSampleRate);
        release[band] = smoothingCoefficient ((this->*kBands[band].release)->load (std::memory_order_relaxed), m_iSampleRate);
        state[band] = m_fDetectorState[band];
    }

    // Per band, four samples at a time (eight where the processor can): the level of the detector
    // signal in dB (silence and NaN below 1e-6 as -120 dB, an infinite level as infinity) and the
    // gain computer's reduction, into gains[].
    const float lowest = (double) (float) kSilenceLevel >= kSilenceLevel ? (float) kSilenceLevel
                                                                         : std::nextafter ((float) kSilenceLevel, 1.0f);
    const QUOXSimd half (0.5f), silenceLevel (lowest), silence (kSilenceDB);
    const QUOXSimd largest (std::numeric_limits<float>::max()), infinite (std::numeric_limits<float>::infinity());
    const QUOXSimd decibelsPerNeper (8.68588963806503655f); // 20 / ln (10)
    const int whole = n - n % QUOXSimd::kLanes;
    float* gains[3] = { m_gains[0].data(), m_gains[1].data(), m_gains[2].data() };
    for (int band = 0; band < 3; ++band)
    {
        const float* left = m_bandBuffers[band].getReadPointer (0);
        const float* right = m_bandBuffers[band].getReadPointer (1);
        const float* thresholds = m_bandValues[band][kThresholdRow].data();
        const float* ratios = m_bandValues[band][kRatioRow].data();
        float* gain = gains[band];
        auto magnitude = [&] (const float* l, const float* r) { return QUOXSimd::abs (half * QUOXSimd::loadUnaligned (l) + half * QUOXSimd::loadUnaligned (r)); };
        auto reduce = [&] (QUOXSimd x, QUOXSimd logX, const float* t, const float* r)
        {
            const QUOXSimd level = QUOXSimd::select (QUOXSimd::greaterOrEqual (x, silenceLevel),
                                                     QUOXSimd::select (QUOXSimd::greaterThan (x, largest), infinite, logX * decibelsPerNeper), silence);
            // Hard knee: above the threshold the level rises by 1 / ratio.
            const QUOXSimd threshold = QUOXSimd::loadUnaligned (t);
            const QUOXSimd computed = QUOXSimd::select (QUOXSimd::greaterOrEqual (level, threshold),
                                                        threshold + (level - threshold) / QUOXSimd::loadUnaligned (r), level);
            return level - computed;
        };
        for (int k = 0; k < whole; k += QUOXSimd::kLanes)
            magnitude (left + k, right + k).storeUnaligned (gain + k);
        const int wide = DetectorWideMath::logInPlace (gain, whole);
        for (int k = 0; k < whole; k += QUOXSimd::kLanes)
        {
            const QUOXSimd x = magnitude (left + k, right + k);
            const QUOXSimd logX = k < wide ? QUOXSimd::loadUnaligned (gain + k) : QUOXSimd::log (x);
            reduce (x, logX, thresholds + k, ratios + k).storeUnaligned (gain + k);
        }
        if (whole < n)
        {
            // The last samples, fewer than four, through copies padded with the last sample.
            alignas (16) float rest[4][QUOXSimd::kLanes];
            const float* sources[4] = { left, right, thresholds, ratios };
            for (int row = 0; row < 4; ++row)
                for (int j = 0; j < QUOXSimd::kLanes; ++j)
                    rest[row][j] = sources[row][std::min (whole + j, n - 1)];
            const QUOXSimd x = magnitude (rest[0], rest[1]);
            alignas (16) float out[QUOXSimd::kLanes];
            reduce (x, QUOXSimd::log (x), rest[2], rest[3]).store (out);
            std::copy (out, out + (n - whole), gain + whole);
        }
    }

    // The smoothing of the reduction in dB, the three bands in three lanes: the attack time while
    // it grows, else the release time; then the exponent of the gain, in place of the reduction.
    // This is the one chain from sample to sample.
    const QUOXSimd nepersPerDecibel (kDecibelsToNepers);
    const QUOXSimd attacks = QUOXSimd::load (attack), releases = QUOXSimd::load (release);
    QUOXSimd smoothed = QUOXSimd::load (state);
    const float* makeUpRows[3] = { m_bandValues[0][kMakeUpRow].data(), m_bandValues[1][kMakeUpRow].data(),
                                   m_bandValues[2][kMakeUpRow].data() };
    auto smooth = [&] (QUOXSimd reduction, QUOXSimd makeUp) noexcept
    {
        // Both candidates are worked out before the choice, so that the comparison does not wait
        // in the chain from one sample to the next.
        const QUOXSimd difference = smoothed - reduction;
        const QUOXSimd attacked = attacks * difference + reduction;
        const QUOXSimd released = releases * difference + reduction;
        smoothed = QUOXSimd::select (QUOXSimd::greaterThan (reduction, smoothed), attacked, released);
        return (makeUp - smoothed) * nepersPerDecibel;
    };
    for (int k = 0; k < whole; k += QUOXSimd::kLanes)
    {
        // Four samples of three bands turned into three bands of four samples and back.
        QUOXSimd r0 = QUOXSimd::loadUnaligned (gains[0] + k), r1 = QUOXSimd::loadUnaligned (gains[1] + k);
        QUOXSimd r2 = QUOXSimd::loadUnaligned (gains[2] + k), r3;
        QUOXSimd m0 = QUOXSimd::loadUnaligned (makeUpRows[0] + k), m1 = QUOXSimd::loadUnaligned (makeUpRows[1] + k);
        QUOXSimd m2 = QUOXSimd::loadUnaligned (makeUpRows[2] + k), m3;
        QUOXSimd::transpose4 (r0, r1, r2, r3);
        QUOXSimd::transpose4 (m0, m1, m2, m3);
        QUOXSimd e0 = smooth (r0, m0), e1 = smooth (r1, m1), e2 = smooth (r2, m2), e3 = smooth (r3, m3);
        QUOXSimd::transpose4 (e0, e1, e2, e3);
        e0.storeUnaligned (gains[0] + k);
        e1.storeUnaligned (gains[1] + k);
        e2.storeUnaligned (gains[2] + k);
    }
    for (int i = whole; i < n; ++i)
    {
        const QUOXSimd e = smooth (QUOXSimd (gains[0][i], gains[1][i], gains[2][i], 0.0f),
                                   QUOXSimd (makeUpRows[0][i], makeUpRows[1][i], makeUpRows[2][i], 0.0f));
        for (int band = 0; band < 3; ++band)
            gains[band][i] = e.lane (band);
    }
    smoothed.store (state);
    for (int band = 0; band < 3; ++band)
        m_fDetectorState[band] = std::isfinite (state[band]) ? state[band] : 0.0f;

    // 10^(dB / 20) as an exponential in single precision: within 1e-6 of the double result.
    for (int band = 0; band < 3; ++band)
    {
        float* gain = gains[band];
        int k = DetectorWideMath::expInPlace (gain, whole);
        for (; k < whole; k += QUOXSimd::kLanes)
            QUOXSimd::exp (QUOXSimd::loadUnaligned (gain + k)).storeUnaligned (gain + k);
        if (whole < n)
        {
            alignas (16) float rest[QUOXSimd::kLanes] = {};
            std::copy (gain + whole, gain + n, rest);
            QUOXSimd::exp (QUOXSimd::load (rest)).store (rest);
            std::copy (rest, rest + (n - whole), gain + whole);
        }
    }
}
