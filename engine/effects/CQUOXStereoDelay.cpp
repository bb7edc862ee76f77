#include "engine/effects/CQUOXStereoDelay.h"

#include "engine/effects/QUOXEffectSignal.h"
#include "engine/effects/StereoCutFilters.h"
#include "engine/dsp/QUOXBlowUpGuard.h"
#include "engine/effects/FXSlot.h"
#include "engine/modulation/CQUOXSettings.h"

#include <cmath>
#include <cstring>

namespace
{
// Local indexes of the parameters (the keys of the hand-over marks).
enum : int
{
    kWetIndex = 1,
    kModeIndex = 2,
    kSynchIndex = 6,
    kTimeBeatsIndex = 7,
    kTimeIndex = 8
};

enum : int
{
    kDestinationWet = 167,
    kDestinationLowcut = 168,
    kDestinationHighcut = 169,
    kDestinationFeedback = 170,
    kDestinationGain = 171
};

// The beat divisions of the "1/256" .. "64" list, as fractions of a beat.
constexpr double kBeatFractions[19] = { 1.0 / 256.0, 1.0 / 128.0, 1.0 / 64.0, 1.0 / 32.0, 1.0 / 16.0,
                                        1.0 / 9.0,   1.0 / 8.0,   1.0 / 4.0,  1.0 / 3.0,  1.0 / 2.0,
                                        1.0,         3.0 / 2.0,   2.0,        3.0,        4.0,
                                        8.0,         16.0,        32.0,       64.0 };

// The filters' Butterworth damping, sqrt (2) in single precision.
constexpr double kButterworthDamping = 1.4142135865763297;

double timeRatioForMode (float mode) noexcept
{
    const int index = (int) mode;
    return index == 1 ? 0.8 : (index == 2 ? 0.0 : 0.5);
}

int rampLength (double seconds, int rate) noexcept
{
    return (int) std::floor (seconds * (double) rate);
}

// The smallest normal float: all-pass outputs below it are flushed.
constexpr float kSmallestNormal = 1.175494351e-38f;
} // namespace

CQUOXStereoDelay::CQUOXStereoDelay (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
}

void CQUOXStereoDelay::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Any thread: the on/off flags are atomics; everything that touches the lines is only marked
    // here and carried out by the audio thread before its next sample.
    if (matchesBaseID (parameterID, "m_bDelayOnOff"))
        applyOnOffValue (*this, newValue);
    else if (matchesBaseID (parameterID, "m_uDelayMode"))
        markParameterChanged (kModeIndex);
    else if (matchesBaseID (parameterID, "m_bDelaySynch"))
        markParameterChanged (kSynchIndex);
    else if (matchesBaseID (parameterID, "m_fDelayTime"))
        markParameterChanged (kTimeIndex);
    else if (matchesBaseID (parameterID, "m_uDelayTimeBeats"))
        markParameterChanged (kTimeBeatsIndex);
    // Wet, gain, feedback and both cuts follow their (modulated) values on every sample.
}

void CQUOXStereoDelay::init (CQUOXSettings* settings)
{
    m_settings = settings;
    createEffectParameters (*this, kInitParameters);
    bindValues();
    m_leftLine.m_nSampleRate = m_rightLine.m_nSampleRate = m_iSampleRate;
    resetLines();
    restartFadeInIfOn();
    m_dTimeRatio = 0.5;
    m_fCurrentWet = m_fCurrentFeedback = m_fCurrentTime = 1.0f;
}

void CQUOXStereoDelay::initCompatibilityParameters()
{
    createEffectParameters (*this, kCompatibilityParameters);
    bindValues();
}

void CQUOXStereoDelay::bindValues() noexcept
{
    const std::pair<FXModulatedValue*, std::pair<std::atomic<float>*, int>> values[] = {
        { &m_feedbackValue, { m_fDelayFeedback, kDestinationFeedback } }, { &m_wetValue, { m_fDelayWet, kDestinationWet } },
        { &m_gainValue, { m_fDelayGain, kDestinationGain } },             { &m_lowcutValue, { m_fDelayLowcut, kDestinationLowcut } },
        { &m_highcutValue, { m_fDelayHighcut, kDestinationHighcut } }
    };
    for (const auto& [value, source] : values)
        value->bind (source.first, source.second, m_settings);
}

void CQUOXStereoDelay::resetLines() noexcept
{
    for (auto* line : { &m_leftLine, &m_rightLine })
    {
        quoxClearBuffer (*line->m_pBuffer);
        line->m_iCrossfadeCounter = 0;
        line->m_dNewDelay_ms = 0.0;
        line->m_dDelayInSamples = 0.0;
        line->m_nReadIndex = line->m_nWriteIndex = 0;
        if (line->m_dDelay_ms != 0.0)
            line->m_iCrossfadeCounter = CDelayLine::kCrossfadeLength;
    }
    for (auto* filter : { &m_lowcutLeft, &m_lowcutRight, &m_highcutLeft, &m_highcutRight })
        filter->flushHistory();
}

void CQUOXStereoDelay::prepareToPlay (double, int samplesPerBlock)
{
    const int rate = m_iSampleRate;
    m_iExpectedSamplesPerBlock = samplesPerBlock;
    bindValues();
    for (auto* line : { &m_leftLine, &m_rightLine })
    {
        line->m_nSampleRate = rate;
        // One sample more than 5 s, so that the longest time is a true 5 s echo and not a line
        // whose reading and writing positions coincide.
        line->setBufferLength (5 * rate + 1);
    }
    m_fAllPassCoefficient = (float) kAllPassCoefficient;
    for (auto& filtered : m_filtered)
        filtered.assign ((size_t) std::max (samplesPerBlock, 1), 0.0f);
    resetLines();
    restartFadeInIfOn();

    if (m_fDelayLowcut == nullptr || m_fDelayHighcut == nullptr || m_fDelayTime == nullptr)
        return; // not initialised: nothing to read the settings from
    setLowcut (m_fDelayLowcut->load());
    setHighcut (m_fDelayHighcut->load());

    m_timeRamp.reset (rampLength (0.5, rate));
    for (auto* ramp : { &m_wetRamp, &m_gainRamp, &m_feedbackRamp, &m_lowcutRamp, &m_highcutRamp })
        ramp->reset (rampLength (0.02, rate));
    m_lowcutRamp.setCurrentAndTargetValue (m_fDelayLowcut->load());
    m_highcutRamp.setCurrentAndTargetValue (m_fDelayHighcut->load());
    m_wetRamp.setCurrentAndTargetValue (m_fDelayWet->load());
    m_gainRamp.setCurrentAndTargetValue (m_fDelayGain->load());
    m_feedbackRamp.setCurrentAndTargetValue (m_fDelayFeedback->load());

    m_dTimeRatio = timeRatioForMode (m_uDelayMode->load());
    // The time ramp starts at the set time. Were it left at its first value of 0, the first
    // prepare would sweep the echo up from 0.1 ms and, by the 15 ms rule, leave it short of the
    // set time.
    m_timeRamp.setCurrentAndTargetValue (m_fDelayTime->load());
    m_fCurrentTime = m_fDelayTime->load();
    takeChangedParameters(); // everything above already reflects the present values
    updateTiming();
}

void CQUOXStereoDelay::handTimeToLine (CDelayLineAPF& line, double time_ms) noexcept
{
    if (time_ms == line.m_dDelay_ms)
        return;
    if (line.m_iCrossfadeCounter > 0)
    {
        line.m_dNewDelay_ms = time_ms;
        return;
    }
    // A line at 0 has never been given a time (0.1 ms is the shortest one): it takes the first
    // time whatever its size, or a short echo set before the first prepare would never sound.
    if (std::abs (time_ms - line.m_dDelay_ms) >= kMinimumJump_ms || line.m_dDelay_ms == 0.0)
    {
        line.m_dDelay_ms = time_ms;
        line.m_dNewDelay_ms = 0.0;
        line.m_dDelayInSamples = 0.0;
        if (time_ms != 0.0)
            line.m_iCrossfadeCounter = CDelayLine::kCrossfadeLength;
        return;
    }
    const int length = line.getBufferLength();
    line.m_dDelayInSamples = quoxClampDelaySamples (line.m_dDelay_ms * 0.001 * (double) line.m_nSampleRate, length);
    line.m_nReadIndex = quoxWrapIndex (line.m_nWriteIndex - (int) line.m_dDelayInSamples, length);
}

void CQUOXStereoDelay::updateTiming()
{
    if (m_bDelaySynch == nullptr || m_uDelayTimeBeats == nullptr)
        return;

    double time = (double) m_fCurrentTime;
    if (m_bDelaySynch->load() != 0.0f)
    {
        const double tempo = m_settings != nullptr ? m_settings->m_dBpm.load (std::memory_order_relaxed) : 0.0;
        if (! (tempo > 0.0) || ! std::isfinite (tempo))
            return; // no tempo: the echo keeps its times
        const float beats = m_uDelayTimeBeats->load();
        const int index = std::isfinite (beats) ? (int) beats : -1;
        const double fraction = index >= 0 && index < 19 ? kBeatFractions[index] : 0.0;
        const double msPerBeat = tempo < 3.0 ? 500.0 : 60000.0 / tempo;
        time = (double) (float) (fraction * msPerBeat);
    }
    if (! std::isfinite (time))
        time = kShortestTime_ms;
    time = std::min (std::max (time, kShortestTime_ms), kLongestTime_ms);

    const double rightTime = m_dTimeRatio > 0.0 ? time * m_dTimeRatio : time;
    handTimeToLine (m_leftLine, time);
    handTimeToLine (m_rightLine, rightTime);
}

void CQUOXStereoDelay::takeParameterChanges() noexcept
{
    const uint64_t changed = takeChangedParameters();
    if (changed == 0)
        return;
    auto has = [changed] (int index) { return (changed & (uint64_t { 1 } << index)) != 0; };

    bool retime = has (kSynchIndex) || has (kTimeBeatsIndex);
    if (has (kModeIndex))
    {
        m_dTimeRatio = timeRatioForMode (m_uDelayMode->load());
        retime = true;
    }
    if (has (kTimeIndex))
    {
        // A new free time glides over half a second; the lines follow it in jumps.
        m_timeRamp.setTargetValue (m_fDelayTime->load());
        retime = true;
    }
    if (retime)
        updateTiming();
}

void CQUOXStereoDelay::setLowcut (float frequency) noexcept
{
    for (auto* filter : { &m_lowcutLeft, &m_lowcutRight })
        filter->calculateCoefficients (CQUOXBiQuad::kHighPass, frequency, m_iSampleRate, 1.0 / kButterworthDamping, 0.0);
}

void CQUOXStereoDelay::setHighcut (float frequency) noexcept
{
    for (auto* filter : { &m_highcutLeft, &m_highcutRight })
        filter->calculateCoefficients (CQUOXBiQuad::kLowPass, frequency, m_iSampleRate, 1.0 / kButterworthDamping, 0.0);
}

float CQUOXStereoDelay::processLine (CDelayLineAPF& line, float input) noexcept
{
    const float d = (float) line.readDelay();
    float* data = line.m_pBuffer->getWritePointer (0);
    const int length = line.getBufferLength();
    float y;
    if (line.m_nReadIndex == line.m_nWriteIndex)
    {
        data[line.m_nWriteIndex] = input;
        y = input;
    }
    else
    {
        const float g = m_fAllPassCoefficient;
        const float v = input + g * d;
        y = d - g * v;
        if (y != 0.0f && std::abs (y) < kSmallestNormal)
            y = 0.0f;
        data[line.m_nWriteIndex] = v;
    }
    line.m_nReadIndex = line.m_nReadIndex + 1 >= length ? 0 : line.m_nReadIndex + 1;
    line.m_nWriteIndex = line.m_nWriteIndex + 1 >= length ? 0 : line.m_nWriteIndex + 1;
    return y;
}

namespace
{
// The all-pass stage of a steady line into the sample's slot; a line that reads where it writes
// passes its input.
float storeAllPass (float input, float delayed, float g, bool direct, float& slot) noexcept
{
    if (direct)
    {
        slot = input;
        return input;
    }
    const float v = input + g * delayed;
    float y = delayed - g * v;
    if (y != 0.0f && std::abs (y) < kSmallestNormal)
        y = 0.0f;
    slot = v;
    return y;
}

// What a steady block takes once from the delay: the routing of its mode ("Cross" swaps the
// inputs; "PingPong" and "Cross" feed each line from the other), the feedback, the all-pass
// coefficient and the wet level with the fade.
struct SteadyMix
{
    explicit SteadyMix (const CQUOXStereoDelay& d) noexcept
        : mode ((int) d.m_uDelayMode->load (std::memory_order_relaxed)), crossInput (mode == 1), crossFeedback (mode != 2),
          fb (d.m_fCurrentFeedback * 0.01f), g (d.m_fAllPassCoefficient),
          x ((float) d.m_iSoftFadeCounter / (float) CQUOXEffect::kSoftFadeLength * d.m_fCurrentWet / 100.0f)
    {
    }

    const int mode;
    const bool crossInput, crossFeedback;
    const float fb, g, x;
};

// One line's positions and buffer in locals for the steady loop.
struct SteadyLine
{
    explicit SteadyLine (CDelayLine& line) noexcept
        : owner (line), data (line.m_pBuffer->getWritePointer (0)), length (line.getBufferLength()),
          read (line.m_nReadIndex), write (line.m_nWriteIndex),
          fraction (line.m_dDelayInSamples - std::trunc (line.m_dDelayInSamples)), direct (read == write)
    {
    }
    ~SteadyLine()
    {
        owner.m_nReadIndex = read;
        owner.m_nWriteIndex = write;
    }

    // Samples from here on before a position wraps (the read position's predecessor included).
    int room() const noexcept { return read == 0 ? 1 : std::min (length - read, length - write); }
    void advance (int steps) noexcept
    {
        read = read + steps >= length ? read + steps - length : read + steps;
        write = write + steps >= length ? write + steps - length : write + steps;
    }
    // The all-pass stage into the sample's slot.
    float store (float input, float delayed, float g, float& slot) const noexcept
    {
        return storeAllPass (input, delayed, g, direct, slot);
    }

    CDelayLine& owner;
    float* const data;
    const int length;
    int read, write;
    const double fraction;
    const bool direct;
};
} // namespace

// Inlined into the block: the lines' positions it reads are the ones the steady check just read.
#if defined(__GNUC__) || defined(__clang__)
__attribute__ ((always_inline))
#endif
inline int CQUOXStereoDelay::runOneSteadySample (float* left, float* right) noexcept
{
    // The steady loop's one sample with the lines' positions read where they are kept: a host
    // block of one sample pays for no pieces, no locals written back.
    CDelayLine* const lines[2] = { &m_leftLine, &m_rightLine };
    float* data[2];
    int length[2], read[2], write[2];
    float now[2], before[2];
    for (int k = 0; k < 2; ++k)
    {
        data[k] = lines[k]->m_pBuffer->getWritePointer (0);
        length[k] = lines[k]->getBufferLength();
        read[k] = lines[k]->m_nReadIndex;
        write[k] = lines[k]->m_nWriteIndex;
        now[k] = data[k][read[k]];
        before[k] = data[k][read[k] == 0 ? length[k] - 1 : read[k] - 1];
    }
    if (quoxIsBlownUp (now[0]) | quoxIsBlownUp (before[0]) | quoxIsBlownUp (now[1]) | quoxIsBlownUp (before[1])) [[unlikely]]
        return 0; // the line clears itself on its own read, in the sample-by-sample path

    const SteadyMix mix (*this);
    const double delayL = m_leftLine.m_dDelayInSamples, delayR = m_rightLine.m_dDelayInSamples;
    uint64_t bitsL, bitsR;
    std::memcpy (&bitsL, &delayL, sizeof bitsL);
    std::memcpy (&bitsR, &delayR, sizeof bitsR);
    if (bitsL != m_keptDelayBits[0] || bitsR != m_keptDelayBits[1])
    {
        m_keptDelayBits = { bitsL, bitsR };
        m_keptFraction = { delayL - std::trunc (delayL), delayR - std::trunc (delayR) };
    }
    const QUOXSimdPair fraction (m_keptFraction[0], m_keptFraction[1]);
    const QUOXSimdPair y0 = QUOXSimdPair::fromFloats (now[0], now[1]);
    const QUOXSimdPair delayed = y0 + (QUOXSimdPair::fromFloats (before[0], before[1]) - y0) * fraction;
    const float d[2] = { delayed.floatLane0(), delayed.floatLane1() };
    const float fL = m_filtered[0][0];
    const float fR = m_filtered[1][0];
    const float w[2] = { (mix.crossInput ? fR : fL) + mix.fb * (mix.crossFeedback ? d[1] : d[0]),
                         (mix.crossInput ? fL : fR) + mix.fb * (mix.crossFeedback ? d[0] : d[1]) };
    float y[2];
    for (int k = 0; k < 2; ++k)
    {
        y[k] = storeAllPass (w[k], d[k], mix.g, read[k] == write[k], data[k][write[k]]);
        lines[k]->m_nReadIndex = read[k] + 1 >= length[k] ? read[k] + 1 - length[k] : read[k] + 1;
        lines[k]->m_nWriteIndex = write[k] + 1 >= length[k] ? write[k] + 1 - length[k] : write[k] + 1;
    }
    left[0] = left[0] + mix.x * y[0];
    right[0] = right[0] + mix.x * y[1];
    return 1;
}

int CQUOXStereoDelay::runSteadySamples (float* left, float* right, int numSamples) noexcept
{
    SteadyLine lineL (m_leftLine), lineR (m_rightLine);
    const float* filteredL = m_filtered[0].data();
    const float* filteredR = m_filtered[1].data();
    const int mode = (int) m_uDelayMode->load (std::memory_order_relaxed);
    // "Cross" swaps the inputs; "PingPong" and "Cross" feed each line from the other.
    const bool crossInput = mode == 1;
    const bool crossFeedback = mode != 2;
    const float fb = m_fCurrentFeedback * 0.01f;
    const float g = m_fAllPassCoefficient;
    const float x = (float) m_iSoftFadeCounter / (float) kSoftFadeLength * m_fCurrentWet / 100.0f;

    const QUOXSimdPair fraction (lineL.fraction, lineR.fraction);
    // Pieces in which no position of either line wraps; within one the positions are offsets.
    for (int i = 0; i < numSamples;)
    {
        const int span = std::min ({ numSamples - i, lineL.room(), lineR.room() });
        const float* nowL = lineL.data + lineL.read;
        const float* nowR = lineR.data + lineR.read;
        const float* beforeL = lineL.read == 0 ? lineL.data + lineL.length - 1 : nowL - 1;
        const float* beforeR = lineR.read == 0 ? lineR.data + lineR.length - 1 : nowR - 1;
        float* toL = lineL.data + lineL.write;
        float* toR = lineR.data + lineR.write;
        for (int j = 0; j < span; ++j)
        {
            const float y0L = nowL[j], y1L = beforeL[j], y0R = nowR[j], y1R = beforeR[j];
            if (quoxIsBlownUp (y0L) | quoxIsBlownUp (y1L) | quoxIsBlownUp (y0R) | quoxIsBlownUp (y1R)) [[unlikely]]
            {
                // The line clears itself on its own read, in the sample-by-sample path.
                lineL.advance (j);
                lineR.advance (j);
                return i + j;
            }
            // Both lines' reads interpolated side by side in double precision.
            const QUOXSimdPair y0 = QUOXSimdPair::fromFloats (y0L, y0R);
            const QUOXSimdPair delayed = y0 + (QUOXSimdPair::fromFloats (y1L, y1R) - y0) * fraction;
            const float dL = delayed.floatLane0();
            const float dR = delayed.floatLane1();
            const float fL = filteredL[i + j];
            const float fR = filteredR[i + j];
            const float wL = (crossInput ? fR : fL) + fb * (crossFeedback ? dR : dL);
            const float wR = (crossInput ? fL : fR) + fb * (crossFeedback ? dL : dR);
            const float yL = lineL.store (wL, dL, g, toL[j]);
            const float yR = lineR.store (wR, dR, g, toR[j]);
            left[i + j] = left[i + j] + x * yL;
            right[i + j] = right[i + j] + x * yR;
        }
        lineL.advance (span);
        lineR.advance (span);
        i += span;
    }
    return numSamples;
}

void CQUOXStereoDelay::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer&, int numSamples)
{
    if (m_bIsOff.load() && m_bShallBeOff.load())
        return;
    if (m_fDelayTime == nullptr || m_fDelayHighcut == nullptr || buffer.getNumChannels() < 2)
        return;
    numSamples = std::min (numSamples, buffer.getNumSamples());
    takeParameterChanges();

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    float gain = m_gainRamp.getCurrentValue();
    // Written out value by value: a loop over the five cost a turn and a table load each on every call.
    auto* const settings = m_settings;
    m_feedbackValue.beginBlock (settings);
    m_wetValue.beginBlock (settings);
    m_gainValue.beginBlock (settings);
    m_lowcutValue.beginBlock (settings);
    m_highcutValue.beginBlock (settings);
    auto position = fxModulationPosition (*this, 0);

    // With both cuts at rest for the whole block the filters run ahead over the block, one
    // channel at a time, where their recurrences overlap; the result is the same as per sample.
    const bool cutsAtRest = ! m_lowcutValue.modulated && ! m_highcutValue.modulated && ! m_lowcutRamp.isSmoothing()
                            && ! m_highcutRamp.isSmoothing() && m_lowcutRamp.getTargetValue() == m_lowcutValue.raw
                            && m_highcutRamp.getTargetValue() == m_highcutValue.raw
                            && numSamples <= (int) m_filtered[0].size();
    if (cutsAtRest)
    {
        runStereoCutsAhead (m_lowcutLeft, m_lowcutRight, m_highcutLeft, m_highcutRight, left, right, m_filtered[0].data(),
                            m_filtered[1].data(), numSamples);
    }

    // Nothing moves in this block: the values are taken once and the lines run with their
    // positions in locals, as the loop below would run them.
    float steadyFeedback = 0.0f, steadyWet = 0.0f, steadyGain = 0.0f;
    const bool steady = cutsAtRest && ! m_timeRamp.isSmoothing()
                        && settledForBlock (m_feedbackRamp, m_feedbackValue, steadyFeedback)
                        && settledForBlock (m_wetRamp, m_wetValue, steadyWet) && settledForBlock (m_gainRamp, m_gainValue, steadyGain)
                        && m_leftLine.readsSteadily() && m_rightLine.readsSteadily() && beginSteadyBlock (*this);
    int first = 0;
    if (steady)
    {
        m_fCurrentTime = m_timeRamp.getTargetValue();
        m_fCurrentFeedback = steadyFeedback;
        m_fCurrentWet = steadyWet;
        gain = steadyGain;
        first = numSamples == 1 ? runOneSteadySample (left, right) : runSteadySamples (left, right, numSamples);
    }

    for (int i = first; i < numSamples; ++i)
    {
        softFadeStep();
        position.sampleNo = m_bOversampling ? i / 4 : i;

        if (m_timeRamp.isSmoothing())
        {
            m_fCurrentTime = m_timeRamp.getNextValue();
            if (m_timeRamp.isSmoothing())
                updateTiming();
        }
        else
        {
            m_fCurrentTime = m_timeRamp.getTargetValue();
        }

        m_feedbackRamp.setTargetValue (m_feedbackValue.at (m_settings, position));
        m_fCurrentFeedback = m_feedbackRamp.getNextValue();
        m_wetRamp.setTargetValue (m_wetValue.at (m_settings, position));
        m_fCurrentWet = m_wetRamp.getNextValue();
        m_gainRamp.setTargetValue (m_gainValue.at (m_settings, position));
        gain = m_gainRamp.getNextValue();

        const float xL = left[i];
        const float xR = right[i];
        float fL, fR;
        if (cutsAtRest)
        {
            fL = m_filtered[0][(size_t) i];
            fR = m_filtered[1][(size_t) i];
        }
        else
        {
            m_lowcutRamp.setTargetValue (m_lowcutValue.at (m_settings, position));
            if (m_lowcutRamp.isSmoothing())
                setLowcut (m_lowcutRamp.getNextValue());
            m_highcutRamp.setTargetValue (m_highcutValue.at (m_settings, position));
            if (m_highcutRamp.isSmoothing())
                setHighcut (m_highcutRamp.getNextValue());
            fL = (float) runBiQuad (m_highcutLeft, (float) runBiQuad (m_lowcutLeft, xL));
            fR = (float) runBiQuad (m_highcutRight, (float) runBiQuad (m_lowcutRight, xR));
        }

        const float dL = (float) m_leftLine.readDelay();
        const float dR = (float) m_rightLine.readDelay();
        const float fb = m_fCurrentFeedback * 0.01f;
        float wL, wR;
        switch ((int) m_uDelayMode->load (std::memory_order_relaxed))
        {
            case 1: // "Cross"
                wL = fR + fb * dR;
                wR = fL + fb * dL;
                break;
            case 2: // "Straight"
                wL = fL + fb * dL;
                wR = fR + fb * dR;
                break;
            default: // "PingPong"
                wL = fL + fb * dR;
                wR = fR + fb * dL;
                break;
        }

        const float yL = processLine (m_leftLine, wL);
        const float yR = processLine (m_rightLine, wR);
        const float x = (float) m_iSoftFadeCounter / (float) kSoftFadeLength * m_fCurrentWet / 100.0f;
        left[i] = xL + x * yL;
        right[i] = xR + x * yR;
    }

    const float g = gain * 0.01f;
    if (g != 1.0f)
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (ch), g, numSamples);
}
