/*
 * Runs a stereo reverb over a block in place, using either a mono-fed comb and all-pass room or a
 * stereo plate, with band limiting in front and a shared wet, dry and gain mix behind. Parameter
 * values reach the audio through modulated readings and linear ramps; the ramped results are
 * stored as applied values, which applyStep turns into delays and coefficients for both networks.
 * Parameters must exist before their values are bound, and line buffers must be sized before
 * delays are set. processBlock takes a short path when nothing moves and otherwise works sample by
 * sample, with the same mix formula in both.
 */
#include "engine/effects/CQUOXReverb.h"

#include "engine/effects/QUOXEffectSignal.h"
#include "engine/effects/StereoCutFilters.h"
#include "engine/dsp/QUOXBlowUpGuard.h"
#include "engine/effects/FXSlot.h"
#include "engine/modulation/CQUOXSettings.h"

#include <cmath>

namespace
{
// Marks a mode change for the audio thread. processBlock tests the collected marks against zero
// and reads the mode itself from the parameter, so the index is not decoded here.
constexpr int kModeIndex = 2;

// Modulation targets handed to bind together with the matching raw value. Their numeric order
// differs from the order of m_values, so bindValues has to pair them by name and not by counting
// up.
enum : int
{
    kDestinationDryWet = 172,
    kDestinationLowcut = 173,
    kDestinationHighcut = 174,
    kDestinationPredelay = 175,
    kDestinationSize = 176,
    kDestinationFeedback = 177,
    kDestinationDamping = 178,
    kDestinationGain = 179
};

// The room network's fixed times (ms) and all-pass coefficients.
constexpr float kDiffuserTimes[2] = { 13.28f, 28.13f };
constexpr float kDiffuserCoefficients[2] = { 0.7f, -0.7f };
constexpr float kCombTimes[8] = { 31.71f, 37.11f, 40.23f, 44.14f, 30.47f, 33.98f, 41.41f, 42.58f };
constexpr float kOutputAllPassTimes[2] = { 9.38f, 11.0f };
constexpr float kOutputAllPassCoefficients[2] = { -0.6f, 0.6f };

// 1 / 0.707 in single precision: the cut filters' damping.
constexpr double kCutFilterDamping = 1.4142271226587684;
constexpr float kSmallestNormal = 1.175494351e-38f;

// Turns magnitudes below the smallest normal float into zero, since a decaying feedback tail would
// otherwise linger in subnormals, which many processors handle slowly. For example, 1e-39 becomes
// 0 while 2e-38 is kept. A NaN fails the comparison and passes through unchanged.
float flushSubnormal (float y) noexcept
{
    return (y != 0.0f && std::abs (y) < kSmallestNormal) ? 0.0f : y;
}

// Both positions step together, so their distance, which is the whole-sample delay, stays
// constant. In a line of 4410 samples, index 4409 is followed by 0.
void advance (CDelay& line) noexcept
{
    const int length = line.getBufferLength();
    line.m_nReadIndex = line.m_nReadIndex + 1 >= length ? 0 : line.m_nReadIndex + 1;
    line.m_nWriteIndex = line.m_nWriteIndex + 1 >= length ? 0 : line.m_nWriteIndex + 1;
}

// The sample the line's delay points at, interpolated towards the one before it. A stored sample
// outside -10..10 (or not a number) clears the line and reads as silence.
float readInterpolated (CDelay& line) noexcept
{
    const float* data = line.m_pBuffer->getReadPointer (0);
    const int length = line.getBufferLength();
    const int r = line.m_nReadIndex;
    const float y0 = data[r];
    // One slot further back is one sample older, and slot 0 wraps to the end of the buffer. With a
    // delay of 585.648 samples the read position is 585 behind, and the result lies 0.648 of the
    // way from y0 to y1.
    const float y1 = data[r == 0 ? length - 1 : r - 1];
    if (quoxIsBlownUp (y0) || quoxIsBlownUp (y1))
    {
        quoxClearBuffer (*line.m_pBuffer);
        return 0.0f;
    }
    const float fraction = line.m_fDelayInSamples - std::trunc (line.m_fDelayInSamples);
    return y0 + fraction * (y1 - y0);
}

// Reads before it writes. At a delay of exactly zero the slot still holds an old sample, so the
// input is passed on directly; it is stored all the same, which keeps the history ready for a
// later, longer delay.
float predelayStep (CDelay& line, float s) noexcept
{
    const float y = line.m_fDelayInSamples != 0.0f ? readInterpolated (line) : s;
    line.m_pBuffer->getWritePointer (0)[line.m_nWriteIndex] = s;
    advance (line);
    return y * line.m_fOutputAttenuation;
}

// All-pass built around one delay line: the line stores v, and the output subtracts g times v from
// the delayed sample. With g = 0.7 and a whole-sample delay, an impulse of 1 first gives -0.7,
// then 1 - 0.7 x 0.7 = 0.51 one delay later. When both positions coincide there is no delay to
// work with, and the input passes unchanged.
float allPassStep (CDelayAPF& line, float g, float input) noexcept
{
    float* data = line.m_pBuffer->getWritePointer (0);
    if (line.m_nReadIndex == line.m_nWriteIndex)
    {
        data[line.m_nReadIndex] = input;
        advance (line);
        return input;
    }
    const float d = readInterpolated (line);
    const float v = g * d + input;
    const float y = flushSubnormal (d - g * v);
    data[line.m_nWriteIndex] = v;
    advance (line);
    return y;
}

// Recirculating comb that returns the delayed sample, so an impulse of 1 is heard as 1 after one
// delay, g after two and g x g after three. When the positions coincide, the input is stored
// without feedback and returned at once.
float combStep (CCombFilter& line, float g, float z) noexcept
{
    const bool direct = line.m_nReadIndex == line.m_nWriteIndex;
    const float d = direct ? 0.0f : readInterpolated (line);
    line.m_pBuffer->getWritePointer (0)[line.m_nWriteIndex] = flushSubnormal (g * d + z);
    advance (line);
    return direct ? z : d;
}

// Puts a line's reading position its delay behind the writing position; the buffer is kept.
void setLineDelay (CDelay& line, float delay_ms, int rate) noexcept
{
    line.m_fDelay_ms = delay_ms;
    line.m_nSampleRate = rate;
    const int length = line.getBufferLength();
    line.m_fDelayInSamples = (float) quoxClampDelaySamples ((double) delay_ms * 0.001 * (double) rate, length);
    // Only the read position moves, so a delay can change while sound is in the line. With the
    // write position at 100, a delay of 585.648 and a length of 4410, 100 - 585 = -485 wraps to
    // 3925; the fraction 0.648 stays in m_fDelayInSamples for readInterpolated.
    line.m_nReadIndex = quoxWrapIndex (line.m_nWriteIndex - (int) std::trunc (line.m_fDelayInSamples), length);
}

} // namespace

CQUOXReverb::CQUOXReverb (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
}

void CQUOXReverb::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Any thread. A mode change is only marked; the audio thread applies it before its next
    // sample. The continuous values are taken from their (modulated) raw values on every sample.
    if (matchesBaseID (parameterID, "m_bReverbOnOff"))
        applyOnOffValue (*this, newValue);
    else if (matchesBaseID (parameterID, "m_uReverbMode"))
        markParameterChanged (kModeIndex);
}

// The order matters: creating the parameters fills the raw-value pointers, which bindValues then
// copies, and the lines get their buffers before they are reset.
void CQUOXReverb::init (CQUOXSettings* settings)
{
    m_settings = settings;
    createEffectParameters (*this, kInitParameters);
    bindValues();
    sizeRoomLines();
    resetStep();
}

// Binds a second time because init copied the pointers before this table's parameter was created.
void CQUOXReverb::initCompatibilityParameters()
{
    createEffectParameters (*this, kCompatibilityParameters);
    bindValues();
}

void CQUOXReverb::bindValues() noexcept
{
    // Row k belongs to m_values[k], and processBlock relies on this order: kRamps lists the ramps
    // the same way, and indexes 2 and 3 are treated as the two cuts.
    const std::pair<std::atomic<float>*, int> sources[8] = {
        { m_fReverbGain, kDestinationGain },         { m_fReverbDryWet, kDestinationDryWet },
        { m_fReverbLowcut, kDestinationLowcut },     { m_fReverbHighcut, kDestinationHighcut },
        { m_fReverbFeedback, kDestinationFeedback }, { m_fReverbSize, kDestinationSize },
        { m_fReverbPredelay, kDestinationPredelay }, { m_fReverbDamping, kDestinationDamping }
    };
    for (int k = 0; k < 8; ++k)
        m_values[k].bind (sources[k].first, sources[k].second, m_settings);
}

// Gives the predelay two seconds and every other line a tenth of a second, which is 88200 and 4410
// samples at 44100 Hz. The longest fixed time, 44.14 ms, needs about 1947 samples and fits; a
// longer constant must stay below 100 ms.
void CQUOXReverb::sizeRoomLines()
{
    m_roomPredelay.m_nSampleRate = m_iSampleRate;
    m_roomPredelay.setBufferLength (2 * m_iSampleRate);
    const int shortLength = (int) ((float) m_iSampleRate * 0.1f);
    for (CDelay* line : { (CDelay*) &m_roomDiffusers[0], (CDelay*) &m_roomDiffusers[1], (CDelay*) &m_roomOutputAllPasses[0],
                          (CDelay*) &m_roomOutputAllPasses[1] })
    {
        line->m_nSampleRate = m_iSampleRate;
        line->setBufferLength (shortLength);
    }
    for (auto& comb : m_roomCombs)
    {
        comb.m_nSampleRate = m_iSampleRate;
        comb.setBufferLength (shortLength);
    }
}

// The rate argument is ignored in favour of m_iSampleRate, which therefore has to be current
// before this call.
void CQUOXReverb::prepareToPlay (double, int samplesPerBlock)
{
    const int rate = m_iSampleRate;
    m_iExpectedSamplesPerBlock = samplesPerBlock;
    bindValues();
    // Ramps last 20 ms, for example 960 steps at 48000 Hz.
    for (auto* ramp : { &m_gainRamp, &m_dryWetRamp, &m_feedbackRamp, &m_sizeRamp, &m_predelayRamp, &m_lowcutRamp,
                        &m_highcutRamp, &m_dampingRamp })
        ramp->reset ((int) std::floor ((double) rate * 0.02));

    sizeRoomLines();
    // The size set here also limits which blocks can be filtered ahead: a longer block fails the
    // cutsAtRest test in processBlock and is filtered sample by sample. At least one element is
    // kept even for a block size of zero.
    for (auto& filtered : m_filtered)
        filtered.assign ((size_t) std::max (samplesPerBlock, 1), 0.0f);
    if (m_fReverbLowcut != nullptr && m_fReverbHighcut != nullptr)
    {
        // Every ramp starts at its parameter's value, so the first block after a prepare does
        // not glide the dry level up from silence.
        const std::pair<Ramp*, std::atomic<float>*> seeds[] = {
            { &m_gainRamp, m_fReverbGain },         { &m_dryWetRamp, m_fReverbDryWet },
            { &m_feedbackRamp, m_fReverbFeedback }, { &m_sizeRamp, m_fReverbSize },
            { &m_predelayRamp, m_fReverbPredelay }, { &m_lowcutRamp, m_fReverbLowcut },
            { &m_highcutRamp, m_fReverbHighcut },   { &m_dampingRamp, m_fReverbDamping }
        };
        for (const auto& [ramp, value] : seeds)
            ramp->setCurrentAndTargetValue (value->load());
        // The cut filters are not part of applyStep, and processBlock recalculates them only when
        // their ramps move. With the ramps seeded at rest, the coefficients must be set here.
        setLowcut (m_fReverbLowcut->load());
        setHighcut (m_fReverbHighcut->load());
        // These copies are what applyStep reads further down, so they have to be taken before it
        // runs.
        m_fAppliedSize = m_fReverbSize->load();
        m_fAppliedPredelay = m_fReverbPredelay->load();
        m_fAppliedDamping = m_fReverbDamping->load();
        m_fAppliedReverbTime = m_fReverbFeedback->load();
    }

    m_plate.fs = (float) rate;
    m_plate.controlInterval = (int) ((float) rate * 0.001f);
    m_plate.setup();
    m_plate.B = 1.0f;
    m_plate.C = 1.0f;
    resetStep();
    // Follows the reset so that read positions are worked out from the write positions the reset
    // leaves behind.
    applyStep();
    // Collects mode changes marked before this point, as the step has just been applied; the
    // result is not needed.
    takeChangedParameters();
}

// Clears the signal memory of both networks and all six cut filters, whichever mode is selected.
// It is called from init and prepareToPlay but not for a mode change, where the tails are kept.
void CQUOXReverb::resetStep() noexcept
{
    m_fRoomInputLowpassState = 0.0f;
    m_fRoomDampingState[0] = m_fRoomDampingState[1] = 0.0f;
    m_roomPredelay.reset();
    for (auto& line : m_roomDiffusers)
        line.reset();
    for (auto& line : m_roomCombs)
        line.reset();
    for (auto& line : m_roomOutputAllPasses)
        line.reset();
    m_plate.reset();
    for (auto* filter : { &m_roomLowcut, &m_plateLowcutLeft, &m_plateLowcutRight, &m_roomHighcut, &m_plateHighcutLeft,
                          &m_plateHighcutRight })
        filter->flushHistory();
    restartFadeInIfOn();
}

// Derives the delays and coefficients of both networks from the applied values, leaving the audio
// in the room lines alone. The caller must update the applied values first. It can run on every
// sample while a ramp moves.
void CQUOXReverb::applyStep() noexcept
{
    const int rate = m_iSampleRate;
    m_roomPredelay.m_fOutputAttenuation_dB = 0.0f;
    m_roomPredelay.m_fOutputAttenuation = 1.0f;
    setLineDelay (m_roomPredelay, m_fAppliedPredelay, rate);
    for (int k = 0; k < 2; ++k)
    {
        setLineDelay (m_roomDiffusers[k], kDiffuserTimes[k], rate);
        setLineDelay (m_roomOutputAllPasses[k], kOutputAllPassTimes[k], rate);
    }
    // Each comb loses 60 dB in the reverberation time; a time of 0 gives no recirculation.
    const float b = m_fAppliedReverbTime * 0.001f;
    for (int k = 0; k < 8; ++k)
    {
        setLineDelay (m_roomCombs[k], kCombTimes[k], rate);
        // The exponent is the loop time in seconds times -3, since 60 dB is a factor of 10 to the
        // power -3. For 31.71 ms and a reverberation time of 2000, b is 2 and g is 10^(-0.0951 /
        // 2), about 0.896; after some 63 passes, or 2 seconds, the level is down to 0.001. A
        // result that is not finite becomes 0, so the comb cannot feed it back.
        const float a = (float) ((double) m_roomCombs[k].m_fDelayInSamples * -3.0 / (double) rate);
        const float g = b > 0.0f ? std::pow (10.0f, a / b) : 0.0f;
        m_fRoomCombCoefficients[k] = std::isfinite (g) ? g : 0.0f;
    }
    m_fRoomInputLowpassCoefficient = 0.5f;
    m_fRoomDampingCoefficient = 0.01f * m_fAppliedDamping;
    // Size reaches only the plate here. In room mode it acts through the wet gain alone.
    m_plate.setControls (m_fAppliedDamping, m_fAppliedPredelay, m_fAppliedReverbTime, m_fAppliedSize);
}

// Updates the filters of both modes together, so a mode change finds current coefficients without
// recalculating them.
void CQUOXReverb::setLowcut (float frequency) noexcept
{
    for (auto* filter : { &m_plateLowcutLeft, &m_roomLowcut, &m_plateLowcutRight })
        filter->calculateCoefficients (CQUOXBiQuad::kHighPass, frequency, m_iSampleRate, 1.0 / kCutFilterDamping, 0.0);
}

void CQUOXReverb::setHighcut (float frequency) noexcept
{
    for (auto* filter : { &m_plateHighcutLeft, &m_roomHighcut, &m_plateHighcutRight })
        filter->calculateCoefficients (CQUOXBiQuad::kLowPass, frequency, m_iSampleRate, 1.0 / kCutFilterDamping, 0.0);
}

// Reduces the input to mono and band-limits it. The filters carry history, so this must run
// exactly once per sample and in order.
float CQUOXReverb::roomInput (float left, float right) noexcept
{
    const float x = (left + right) * 0.5f;
    return (float) runBiQuad (m_roomHighcut, (float) runBiQuad (m_roomLowcut, x));
}

// Sends one band-limited sample through predelay, two diffusers and a one-pole low-pass into eight
// parallel combs, whose outputs are mixed into two sides, damped and passed through one more
// all-pass each.
void CQUOXReverb::roomSample (float s, float& wetL, float& wetR) noexcept
{
    if (m_bIsOff.load (std::memory_order_relaxed))
    {
        // The room does not run while it fades in.
        wetL = wetR = 0.0f;
        return;
    }

    float y = predelayStep (m_roomPredelay, s);
    for (int k = 0; k < 2; ++k)
        y = allPassStep (m_roomDiffusers[k], kDiffuserCoefficients[k], y);

    const float c = m_fRoomInputLowpassCoefficient;
    // One-pole smoothing: with c = 0.5 the result is the average of the new sample and the
    // previous result.
    const float z = flushSubnormal (y + c * (m_fRoomInputLowpassState - y));
    m_fRoomInputLowpassState = z;

    float comb[8];
    for (int k = 0; k < 8; ++k)
        comb[k] = combStep (m_roomCombs[k], m_fRoomCombCoefficients[k], z);
    // Combs 0 to 3 make the left side and 4 to 7 the right; their different delay times make the
    // sides differ although the input is mono. The alternating signs keep slow signals, which
    // leave the combs nearly in step, from piling up.
    float sides[2] = { (float) (((double) comb[0] + comb[2] - ((double) comb[1] + comb[3])) * 0.25),
                       (float) (((double) comb[4] + comb[6] - ((double) comb[5] + comb[7])) * 0.25) };

    const float k = m_fRoomDampingCoefficient;
    for (int side = 0; side < 2; ++side)
    {
        const float u = flushSubnormal (sides[side] + k * (m_fRoomDampingState[side] - sides[side]));
        // A value that is not finite would feed itself back on every later sample, so the state
        // restarts from zero instead.
        m_fRoomDampingState[side] = std::isfinite (u) ? u : 0.0f;
        sides[side] = allPassStep (m_roomOutputAllPasses[side], kOutputAllPassCoefficients[side], m_fRoomDampingState[side]);
    }
    wetL = sides[0];
    wetR = sides[1];
}

void CQUOXReverb::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer&, int numSamples)
{
    // Skips the work only when both flags are set. With just one of them set the block still runs,
    // which lets a fade in progress continue.
    if (m_bIsOff.load() && m_bShallBeOff.load())
        return;
    // Each of these cases leaves the buffer exactly as it came in, without even the output gain.
    if (m_fReverbHighcut == nullptr || buffer.getNumChannels() < 2 || ! m_plate.isPrepared())
        return;
    numSamples = std::min (numSamples, buffer.getNumSamples());
    if (takeChangedParameters() != 0)
        applyStep(); // a mode change: neither network is cleared

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    // Read once, so a block stays with one network. Zero selects the room and every other value
    // the plate; the network not selected does not advance.
    const bool room = m_uReverbMode->load (std::memory_order_relaxed) == 0.0f;

    // Written out value by value: a loop over the eight cost a turn each on every call.
    auto* const settings = m_settings;
    // Has to come before the modulated and raw members are read for the tests below.
    m_values[0].beginBlock (settings);
    m_values[1].beginBlock (settings);
    m_values[2].beginBlock (settings);
    m_values[3].beginBlock (settings);
    m_values[4].beginBlock (settings);
    m_values[5].beginBlock (settings);
    m_values[6].beginBlock (settings);
    m_values[7].beginBlock (settings);
    // The ramp of each value, in the same order.
    static constexpr Ramp CQUOXReverb::* kRamps[8] = { &CQUOXReverb::m_gainRamp,     &CQUOXReverb::m_dryWetRamp,
                                                       &CQUOXReverb::m_lowcutRamp,   &CQUOXReverb::m_highcutRamp,
                                                       &CQUOXReverb::m_feedbackRamp, &CQUOXReverb::m_sizeRamp,
                                                       &CQUOXReverb::m_predelayRamp, &CQUOXReverb::m_dampingRamp };
    auto ramp = [this] (int k) -> Ramp& { return this->*kRamps[k]; };
    auto position = fxModulationPosition (*this, 0);

    // With both cuts at rest for the whole block the filters run ahead over the block, one signal
    // at a time, where their recurrences overlap; the result is the same as per sample.
    const bool cutsAtRest = ! m_values[2].modulated && ! m_values[3].modulated && ! m_lowcutRamp.isSmoothing()
                            && ! m_highcutRamp.isSmoothing() && m_lowcutRamp.getTargetValue() == m_values[2].raw
                            && m_highcutRamp.getTargetValue() == m_values[3].raw
                            && numSamples <= (int) m_filtered[0].size();
    // Comparing ramp target and raw value catches a parameter that changed since the last block
    // but whose ramp has not started yet. Once the filters have run ahead, their history includes
    // this block, so the sample loop must use the stored results and not filter again.
    if (cutsAtRest)
    {
        if (room)
        {
            for (int i = 0; i < numSamples; ++i)
                m_filtered[0][(size_t) i] = roomInput (left[i], right[i]);
        }
        else
        {
            runStereoCutsAhead (m_plateLowcutLeft, m_plateLowcutRight, m_plateHighcutLeft, m_plateHighcutRight, left, right,
                                m_filtered[0].data(), m_filtered[1].data(), numSamples);
        }
    }

    // A block in which nothing moves (no matrix slot aims at the reverb, no ramp runs, fully on):
    // the values are read once and only the networks run (the plate over the whole block), giving
    // the samples the loop below would.
    bool settled = cutsAtRest;
    for (int k = 0; k < 8 && settled; ++k)
    {
        // Filled by the check but not used: the steady path takes the ramps' current values.
        float value = 0.0f;
        settled = settledForBlock (ramp (k), m_values[k], value);
    }
    // beginSteadyBlock is reached only when all eight values have settled.
    if (settled && beginSteadyBlock (*this))
    {
        const float fade = (float) m_iSoftFadeCounter * 0.0005f;
        // The wet part scales with fade, dry/wet and size, while the dry part stays at full level
        // until the common gain. A fade count of 2000 gives 1; with dry/wet 50 and size 80 the wet
        // gain is then 0.5 x 0.8 = 0.4.
        const double wetGain = (double) fade * m_dryWetRamp.getCurrentValue() * 0.01 * m_sizeRamp.getCurrentValue() * 0.01;
        const float gain = m_gainRamp.getCurrentValue() * 0.01f;
        // In room mode the left array serves as both input and output. roomSample takes its input
        // by value, so writing the result into the same slot is harmless.
        float* wetL = m_filtered[0].data();
        float* wetR = m_filtered[1].data();
        if (room)
            for (int i = 0; i < numSamples; ++i)
                roomSample (wetL[i], wetL[i], wetR[i]);
        else if (numSamples == 1)
            m_plate.processSample (wetL[0], wetR[0], wetL[0], wetR[0]); // as the block gives its one sample
        else
            m_plate.processBlock (wetL, wetR, wetL, wetR, numSamples);
        if (numSamples == 1)
        {
            // One sample (the smallest host block) without the vector loop's set-up.
            left[0] = (float) (wetGain * wetL[0] + left[0]) * gain;
            right[0] = (float) (wetGain * wetR[0] + right[0]) * gain;
            return;
        }
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = (float) (wetGain * wetL[i] + left[i]) * gain;
            right[i] = (float) (wetGain * wetR[i] + right[i]) * gain;
        }
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // Steps the fade before the counter is read for the mix, so the wet level changes from
        // sample to sample.
        softFadeStep();
        // With oversampling, four processed samples share one modulation position: i = 4 to 7 all
        // map to 1.
        position.sampleNo = m_bOversampling ? i / 4 : i;

        // Each value becomes its ramp's target; a ramp with steps left takes one (the cuts are
        // left alone while they rest).
        bool moved[8] {};
        for (int k = 0; k < 8; ++k)
        {
            if (cutsAtRest && (k == 2 || k == 3))
                continue;
            ramp (k).setTargetValue (m_values[k].at (m_settings, position));
            // Noted before the step is taken. The last step ends the smoothing, and asking
            // afterwards would leave the cut filters short of their final frequency.
            moved[k] = ramp (k).isSmoothing();
            if (moved[k])
                ramp (k).getNextValue();
        }
        if (moved[2])
            setLowcut (m_lowcutRamp.getCurrentValue());
        if (moved[3])
            setHighcut (m_highcutRamp.getCurrentValue());
        m_fAppliedReverbTime = m_feedbackRamp.getCurrentValue();
        m_fAppliedSize = m_sizeRamp.getCurrentValue();
        m_fAppliedPredelay = m_predelayRamp.getCurrentValue();
        m_fAppliedDamping = m_dampingRamp.getCurrentValue();
        // applyStep recomputes every room delay and eight powers, so it is limited to samples
        // where one of these four ramps still has steps left.
        if (m_feedbackRamp.isSmoothing() || m_sizeRamp.isSmoothing() || m_predelayRamp.isSmoothing()
            || m_dampingRamp.isSmoothing())
            applyStep();

        const float dryL = left[i];
        const float dryR = right[i];
        float wetL, wetR;
        if (room)
        {
            roomSample (cutsAtRest ? m_filtered[0][(size_t) i] : roomInput (dryL, dryR), wetL, wetR);
        }
        else
        {
            // Left and right keep separate filters here, unlike the room's mono feed, because the
            // plate takes a stereo input.
            const float xL = cutsAtRest ? m_filtered[0][(size_t) i]
                                        : (float) runBiQuad (m_plateHighcutLeft, (float) runBiQuad (m_plateLowcutLeft, dryL));
            const float xR = cutsAtRest ? m_filtered[1][(size_t) i]
                                        : (float) runBiQuad (m_plateHighcutRight, (float) runBiQuad (m_plateLowcutRight, dryR));
            m_plate.processSample (xL, xR, wetL, wetR);
        }

        const float fade = (float) m_iSoftFadeCounter * 0.0005f;
        const double wetGain = (double) fade * m_dryWetRamp.getCurrentValue() * 0.01 * m_sizeRamp.getCurrentValue() * 0.01;
        const float gain = m_gainRamp.getCurrentValue() * 0.01f;
        left[i] = (float) (wetGain * wetL + dryL) * gain;
        right[i] = (float) (wetGain * wetR + dryR) * gain;
    }
}
