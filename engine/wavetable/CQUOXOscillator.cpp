#include "engine/wavetable/CQUOXOscillator.h"

#include "engine/dsp/LFOWaveShape.h"

#include "engine/dsp/QUOXFloatBits.h"
#include "engine/dsp/QUOXSimd.h"
#include "engine/modulation/CQUOXSettings.h"
#include "engine/parameters/CQUOXParamState.h"
#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/QUOXPitchIncrementKernels.h"
#include "engine/wavetable/QUOXWavetableKernels.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace
{
constexpr float kCentsToOctaves = 0.000833333354f;
constexpr float kRetriggerGainStep = 0.0666666701f;
constexpr int kRetriggerResetAt = 15;
constexpr float kDriftScale = 316.227783f;
constexpr float kDriftLeak = 0.99999f;
constexpr int kNoiseLowCutDestination = 81;
constexpr int kNoiseHighCutDestination = 82;
constexpr int kNoiseResonanceDestination = 83;

// Every oscillator of the process takes a different seed, also when many are built in the same tick.
uint32_t freshSeed()
{
    static std::atomic<uint32_t> counter { 0 };
    const auto ticks = (uint32_t) std::chrono::steady_clock::now().time_since_epoch().count();
    const uint32_t seed = ticks ^ (counter.fetch_add (1) * 0x9e3779b9u);
    return seed != 0 ? seed : 0x2545f491u;
}

} // namespace

CQUOXOscillator::CQUOXOscillator()
{
    seedRandom (freshSeed());
    randomSeedValue = (int32_t) nextRand();

    for (int k = 0; k < kNumSlots; ++k)
    {
        phaseBuffers.add (new juce::AudioBuffer<float> (1, kInitialSlotBufferSize));
        incrementBuffers.add (new juce::AudioBuffer<float> (1, kInitialSlotBufferSize));
        phaseBuffers[k]->clear();
        incrementBuffers[k]->clear();
        unisonDetune[k] = 1.0f;
    }
    refreshSlotPointers();

    glide.setCurrentAndTargetValue (0.0f);
    lowCutSmoother.setCurrentAndTargetValue (0.0f);
    highCutSmoother.setCurrentAndTargetValue (0.0f);
    resonanceSmoother.setCurrentAndTargetValue (0.0f);
}

CQUOXOscillator::~CQUOXOscillator() = default;

void CQUOXOscillator::refreshSlotPointers()
{
    for (int k = 0; k < kNumSlots; ++k)
    {
        phaseBufferData[k] = phaseBuffers[k]->getWritePointer (0);
        incrementBufferData[k] = incrementBuffers[k]->getWritePointer (0);
    }
}

void CQUOXOscillator::prepareSlotBuffers (int maxSamples)
{
    m_slotBufferSize = std::max (kInitialSlotBufferSize, maxSamples);
    for (int k = 0; k < kNumSlots; ++k)
    {
        phaseBuffers[k]->setSize (1, m_slotBufferSize, false, true, false);
        incrementBuffers[k]->setSize (1, m_slotBufferSize, false, true, false);
    }
    refreshSlotPointers();
}

void CQUOXOscillator::seedRandom (uint32_t seed) noexcept
{
    m_randomState = seed != 0 ? seed : 0x2545f491u;
}

uint32_t CQUOXOscillator::nextRandomBits() noexcept
{
    // xorshift32: cheap, lock-free and repeatable per object.
    uint32_t x = m_randomState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    m_randomState = x;
    return x;
}

uint32_t CQUOXOscillator::nextRand() noexcept
{
    return nextRandomBits() >> 1;
}

float CQUOXOscillator::nextRandomUnit() noexcept
{
    return (float) ((double) nextRandomBits() * 2.3283064e-10);
}

float CQUOXOscillator::readParameter (std::atomic<float>* value, float fallback) const noexcept
{
    return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
}

int CQUOXOscillator::bankIndex() const noexcept
{
    if (bank == nullptr)
        return -1;
    const int b = bank->bankNumber;
    return b >= 0 && b <= 3 ? b : -1;
}

// which 0: drift switch, 1: retrigger switch of this oscillator's bank.
std::atomic<float>* CQUOXOscillator::bankSwitch (int which) const noexcept
{
    const int b = bankIndex();
    if (b < 0 || settings == nullptr || settings->m_paramState == nullptr)
        return nullptr;
    const auto& ps = *settings->m_paramState;
    std::atomic<float>* const driftSwitches[4] = { ps.m_bExciterOnOff_OscA, ps.m_bExciterOnOff_OscB, ps.m_bExciterOnOff_OscC, ps.m_bExciterOnOff_OscD };
    std::atomic<float>* const retrig[4] = { ps.m_bOscRetrigOnOff_OscA, ps.m_bOscRetrigOnOff_OscB, ps.m_bOscRetrigOnOff_OscC, ps.m_bOscRetrigOnOff_OscD };
    return which == 0 ? driftSwitches[b] : retrig[b];
}

double CQUOXOscillator::wrapPhaseExact (double p) noexcept
{
    // A carried phase is wrapped already: its floor is 0 and p - 0 is p (a zero of either sign
    // gives +0, as p + 0 does). The floor is a library call where the processor has no rounding
    // instruction, and every slot of every bank asks this at every sub-block.
    if (p >= 0.0 && p < 1.0)
        return p + 0.0;
    return QUOXWavetableKernels::wrapPhaseExact (p);
}

float CQUOXOscillator::wrapPhase (float p) noexcept
{
    return QUOXWavetableKernels::wrapCarriedPhase (p);
}

void CQUOXOscillator::init (CQUOXSettings* settingsToUse)
{
    settings = settingsToUse;
    invertOutput = false;
    active = false;
    isLFO = false;
    noteFrequency = baseFrequency = cents = frequencyModulation = cachedPortamento = 0.0f;
    octave = 0;
    lfoNumber = 0;
    rampLevel = 1.0f;
    retriggerCountdown = 0;
    lastValue = 0.0f;
    sampleHoldValue = 0.0f;
    sampleHoldCounter = -1.0f;
    lowCutFilter.flushHistory();
    highCutFilter.flushHistory();
    lastLowCut = lastHighCut = lastQ = 0.0f;

    lowCutSmoother.reset ((int) std::floor ((double) sampleRate * (double) 0.2f));
    highCutSmoother.reset ((int) std::floor ((double) sampleRate * (double) 0.1f));
    resonanceSmoother.reset ((int) std::floor ((double) sampleRate * (double) 0.1f));
    lowCutSmoother.setCurrentAndTargetValue (lowCutSmoother.getTargetValue());
    highCutSmoother.setCurrentAndTargetValue (highCutSmoother.getTargetValue());
    resonanceSmoother.setCurrentAndTargetValue (resonanceSmoother.getTargetValue());

    for (int k = 0; k < kNumSlots; ++k)
    {
        phase[k] = 0.0f;
        unisonDetune[k] = 1.0f;
        frequency[k] = drift[k] = driftState[k] = 0.0f;
    }
    m_held.numSlots = -1;
    brownState = brownRaw = 0.0f;
    std::fill (std::begin (pinkState), std::end (pinkState), 0.0f);
}

void CQUOXOscillator::updateParameters (int newSampleRate, int newWave, int newNumOscillators, float newBaseFrequency,
                                        int newOctave, float newCents)
{
    // A rate that is not positive would make every increment infinite; the last good rate stays.
    if (newSampleRate > 0)
    {
        sampleRate = newSampleRate;
        m_inverseSampleRate = 1.0f / (float) newSampleRate;
    }

    std::atomic<float>* portamentoValue = settings != nullptr && settings->m_paramState != nullptr ? settings->m_paramState->m_fPortamento : nullptr;
    std::atomic<float>* polyModeValue = settings != nullptr && settings->m_paramState != nullptr ? settings->m_paramState->m_uPolyMode : nullptr;
    const float portamento = readParameter (portamentoValue, 0.0f);
    const float polyMode = readParameter (polyModeValue, 0.0f);

    if (newWave == wave && newBaseFrequency == baseFrequency && newCents == cents && newOctave == octave
        && newNumOscillators == numOscillators && polyMode == (float) cachedPolyMode && portamento == cachedPortamento)
        return;

    wave = newWave;
    baseFrequency = newBaseFrequency;
    cents = newCents;
    octave = newOctave;
    numOscillators = newNumOscillators;
    cachedPolyMode = (int32_t) polyMode;
    cachedPortamento = portamento;

    noteFrequency = exp2f ((float) ((double) midiNote / 12.0 - 5.75)) * baseFrequency;
    for (int k = 0; k < kNumSlots; ++k)
        updatePhaseIncrement (k);
}

void CQUOXOscillator::setMIDINote (int note)
{
    midiNote = note;
    float f = exp2f ((float) ((double) note / 12.0 - 5.75));
    f = note >= 0 ? std::min ((float) (sampleRate - 1), f * baseFrequency) : 0.0f;
    noteFrequency = f;
    firstSample = true;

    if (glide.stepsLeft > 0)
    {
        if (f != glide.target)
        {
            if (glide.length > 0)
            {
                glide.target = f;
                glide.stepsLeft = glide.length;
                glide.step = (f - glide.current) / (float) glide.length;
            }
            else
            {
                glide.setCurrentAndTargetValue (f);
            }
        }
    }
    else
    {
        glide.setCurrentAndTargetValue (f);
    }

    for (int k = 0; k < kNumSlots; ++k)
        updatePhaseIncrement (k);
    active = true;
}

CQUOXOscillator::PitchTerms CQUOXOscillator::pitchSwitches() noexcept
{
    // The switches' values are read at every call; where they live is looked up again only when
    // the settings, their parameter set or the bank changed.
    auto* state = settings != nullptr ? settings->m_paramState.get() : nullptr;
    if (state != m_switchesState || bank != m_switchesBank)
    {
        m_switchesState = state;
        m_switchesBank = bank;
        m_driftSwitch = bankSwitch (0);
        m_portamentoValue = state != nullptr ? state->m_fPortamento : nullptr;
    }
    return switchesAsTheyStand();
}

CQUOXOscillator::PitchTerms CQUOXOscillator::switchesAsTheyStand() const noexcept
{
    PitchTerms t;
    t.drift = m_driftSwitch != nullptr && m_driftSwitch->load (std::memory_order_relaxed) == 1.0f;
    t.gliding = ! isLFO && m_portamentoValue != nullptr && readParameter (m_portamentoValue, 0.0f) > 0.0f;
    t.wavetable = wave == kWaveWavetable && settings != nullptr;
    return t;
}

float CQUOXOscillator::tuningRatio (bool wavetable) noexcept
{
    // 3./4. Tuning; the wavetable path reads the settings' power tables, never exp2. The ratio is
    // worked out again only when the tuning moved.
    const float x = cents * kCentsToOctaves + (float) octave;
    if (x == m_ratioTuning && wavetable == m_ratioWavetable && settings == m_ratioSettings)
        return m_ratio;
    m_ratio = wavetable ? wavetableRatio (x) : (x == 0.0f ? 1.0f : exp2f (x));
    m_ratioTuning = x;
    m_ratioWavetable = wavetable;
    m_ratioSettings = settings;
    return m_ratio;
}

CQUOXOscillator::PitchTerms CQUOXOscillator::pitchTerms() noexcept
{
    PitchTerms t = pitchSwitches();
    t.ratio = tuningRatio (t.wavetable);
    return t;
}

float CQUOXOscillator::wavetableRatio (float octaves) const noexcept
{
    return QUOXPitchIncrementKernels::tableRatio (octaves, settings->m_fPow2Int, settings->m_fPow2Frac);
}

void CQUOXOscillator::updateSlotIncrement (int slot, const PitchTerms& t) noexcept
{
    m_held.numSlots = -1;
    // 1. Drift: a leaky random walk, each step uniform in [-1e-5, 1e-5).
    float driftHz = 0.0f;
    if (t.drift)
    {
        driftState[slot] = ((float) nextRand() * 9.3132255e-15f - 1e-5f) + driftState[slot] * kDriftLeak;
        if (! QUOXWavetableKernels::isFinite (driftState[slot]))
            driftState[slot] = 0.0f;
        driftHz = drift[slot] = driftState[slot] * kDriftScale;
    }
    else
    {
        drift[slot] = 0.0f;
    }

    // 2. Base frequency, or the glide. The glide moves one step per sample: only slot 0's call
    // advances it, so a glide takes the same time whatever the unison count.
    float f = noteFrequency;
    if (t.gliding)
        f = slot == 0 ? glide.getNextValue() : glide.current;

    const float r = t.ratio;
    if (t.wavetable)
        frequency[slot] = f * r * unisonDetune[slot] * pitchBend * globalPitchBend * (1.0f + frequencyModulation)
                          + driftHz + frequencyOffsetHz;
    else
        frequency[slot] = f * pitchBend * globalPitchBend * r * (1.0f + frequencyModulation) + driftHz;

    // 5. A bad modulation value must not poison the phase for the rest of the note.
    float inc = frequency[slot] * m_inverseSampleRate;
    if (! QUOXWavetableKernels::isFinite (inc))
    {
        frequency[slot] = 0.0f;
        inc = 0.0f;
    }
    phaseIncrement[slot] = inc;
}

void CQUOXOscillator::updatePhaseIncrement (int slot)
{
    if (slot < 0 || slot >= kNumSlots)
        return;
    updateSlotIncrement (slot, pitchTerms());
}

void CQUOXOscillator::updatePhaseIncrements (int numSlots, bool inputsMove)
{
    // The switches and the tuning ratio are the same for every slot: read and worked out once.
    PitchTerms t = pitchSwitches();
    const int n = std::clamp (numSlots, 0, (int) kNumSlots);
    if (t.drift || t.gliding || inputsMove)
    {
        // A drift steps its random walk and a glide its ramp at every call.
        t.ratio = tuningRatio (t.wavetable);
        if (! t.drift && ! t.gliding && t.wavetable)
        {
            // A moving detune, cents or pitch without drift or glide (a routed detune's updates):
            // updateSlotIncrement's wavetable products slot by slot, in its order, with the inputs
            // every slot shares read once (the slots' stores cannot then be taken to change them).
            m_held.numSlots = -1;
            const float base = noteFrequency * t.ratio, bend = pitchBend, global = globalPitchBend,
                        modulation = 1.0f + frequencyModulation, offset = frequencyOffsetHz, perSample = m_inverseSampleRate;
            for (int k = 0; k < n; ++k)
            {
                // Written only where it is not +0 already: a block clear of a few floats would be
                // a library call.
                if (quoxBitsOf (drift[k]) != 0)
                    drift[k] = 0.0f;
                const float hz = base * unisonDetune[k] * bend * global * modulation + 0.0f + offset;
                const float inc = hz * perSample;
                const bool finite = QUOXWavetableKernels::isFinite (inc);
                frequency[k] = finite ? hz : 0.0f;
                phaseIncrement[k] = finite ? inc : 0.0f;
            }
            return;
        }
        for (int k = 0; k < n; ++k)
            updateSlotIncrement (k, t);
        return;
    }
    if (holdsIncrementsFor (n))
        return;
    t.ratio = tuningRatio (t.wavetable);
    for (int k = 0; k < n; ++k)
        updateSlotIncrement (k, t);
    m_held.numSlots = n;
    m_held.settings = settings;
    heldInputs (m_held.inputs);
    for (int k = 0; k < n; ++k)
        m_held.detune[k] = quoxBitsOf (unisonDetune[k]);
}

void CQUOXOscillator::heldInputs (uint32_t* inputs) const noexcept
{
    // The tuning is held by what its ratio comes from (the cents, the octave, the path and the
    // settings' tables): the same values, bit for bit, give the same ratio, which is then not
    // looked at. The wave and the settings (held beside these) give the path.
    const uint32_t values[kHeldInputs] = { quoxBitsOf (noteFrequency),       quoxBitsOf (cents),
                                           (uint32_t) octave,                quoxBitsOf (pitchBend),
                                           quoxBitsOf (globalPitchBend),     quoxBitsOf (frequencyModulation),
                                           quoxBitsOf (frequencyOffsetHz),   (uint32_t) wave,
                                           quoxBitsOf (m_inverseSampleRate) };
    std::memcpy (inputs, values, sizeof (values));
}

// In line at both callers (the held update and holdsIncrements): the steady voice asks it for
// every bank it renders at every call, where the call cost a third of the compare.
inline __attribute__ ((always_inline)) bool CQUOXOscillator::holdsIncrementsFor (int n) const noexcept
{
    if (m_held.numSlots != n || m_held.settings != settings)
        return false;
    // The differences gathered over every input and slot, for one test at the end.
    const uint32_t* in = m_held.inputs;
    uint32_t differ = (quoxBitsOf (noteFrequency) ^ in[0]) | (quoxBitsOf (cents) ^ in[1]) | ((uint32_t) octave ^ in[2])
                      | (quoxBitsOf (pitchBend) ^ in[3]) | (quoxBitsOf (globalPitchBend) ^ in[4])
                      | (quoxBitsOf (frequencyModulation) ^ in[5]) | (quoxBitsOf (frequencyOffsetHz) ^ in[6])
                      | ((uint32_t) wave ^ in[7]) | (quoxBitsOf (m_inverseSampleRate) ^ in[8]);
    // The slots two at a time: a held bank's few slots take a handful of steps.
    uint64_t pairs = 0;
    int k = 0;
    for (; k + 2 <= n; k += 2)
    {
        uint64_t now, then;
        std::memcpy (&now, unisonDetune + k, sizeof (now));
        std::memcpy (&then, m_held.detune + k, sizeof (then));
        pairs |= now ^ then;
    }
    if (k < n)
        differ |= quoxBitsOf (unisonDetune[k]) ^ m_held.detune[k];
    return (differ | pairs) == 0;
}

// Where the switches live is what pitchSwitches would find (it would look them up again
// otherwise), no drift, no glide: the switches of a held update.
inline __attribute__ ((always_inline)) bool CQUOXOscillator::switchesStandAsFound() const noexcept
{
    const CQUOXParamState* state = settings != nullptr ? settings->m_paramState.get() : nullptr;
    if (state != m_switchesState || bank != m_switchesBank)
        return false;
    if (m_driftSwitch != nullptr && m_driftSwitch->load (std::memory_order_relaxed) == 1.0f)
        return false;
    return ! (! isLFO && m_portamentoValue != nullptr && m_portamentoValue->load (std::memory_order_relaxed) > 0.0f);
}

bool CQUOXOscillator::holdsIncrements (int numSlots) const noexcept
{
    // What updatePhaseIncrements (numSlots) looks at before it returns with nothing changed.
    // The held record first: it rejects a pitch that moved before the switches are read.
    const int n = std::clamp (numSlots, 0, (int) kNumSlots);
    if (m_held.numSlots != n || ! switchesStandAsFound())
        return false;
    return holdsIncrementsFor (n);
}

bool CQUOXOscillator::switchesStand() const noexcept
{
    return switchesStandAsFound();
}

bool CQUOXOscillator::canFollowPitchRun() noexcept
{
    // A drifting slot steps its random walk at every update, in the order of the calls.
    const PitchTerms t = pitchTerms();
    return ! t.drift && t.wavetable;
}

bool CQUOXOscillator::slotDetuneRun (QUOXPitchIncrementKernels::Run& run) noexcept
{
    const PitchTerms t = pitchTerms();
    if (t.drift || ! t.wavetable || frequencyModulation != 0.0f)
        return false;
    // A glide at its target gives slot 0 the target and the others the current value: the same.
    float f = noteFrequency;
    if (t.gliding)
    {
        if (glide.stepsLeft > 0 || ! (glide.current == glide.target))
            return false;
        f = glide.target;
    }
    // f x ratio x detune x ... as updateSlotIncrement multiplies, the detune of each slot as the
    // run's base: (detune x (f x ratio)) x 1 is the same product.
    run = {};
    run.base = QUOXPitchIncrementKernels::Base::valuesTimesRatio;
    run.ratio = f * t.ratio;
    run.detune = 1.0f;
    run.bend = pitchBend;
    run.globalBend = globalPitchBend;
    run.offset = frequencyOffsetHz;
    run.inverseRate = m_inverseSampleRate;
    run.modulation = QUOXPitchIncrementKernels::Modulation::none;
    return true;
}

void CQUOXOscillator::tuningRatios (const float* centsRun, int count, float* ratios) const noexcept
{
    QUOXPitchIncrementKernels::tuningRatios (centsRun, count, kCentsToOctaves, (float) octave, settings->m_fPow2Int,
                                             settings->m_fPow2Frac, ratios);
}

bool CQUOXOscillator::followPitchRun (const float* centsRun, const float* modulationRun, int count, float* increments,
                                      const float* ratioRun, QUOXPitchIncrementKernels::Modulation modulationForm) noexcept
{
    using Kernels = QUOXPitchIncrementKernels;
    const PitchTerms t = pitchTerms();
    if (t.drift || ! t.wavetable)
        return false;
    if (count <= 0)
        return true;
    m_held.numSlots = -1;
    drift[0] = 0.0f;
    // The factors that hold for the run, multiplied in the order updateSlotIncrement uses.
    Kernels::Run run;
    run.modulation = modulationForm;
    run.modulationValues = modulationRun;
    run.detune = unisonDetune[0];
    run.bend = pitchBend;
    run.globalBend = globalPitchBend;
    run.offset = frequencyOffsetHz;
    run.inverseRate = m_inverseSampleRate;
    float* f = increments;
    // The increments of the run's frequencies, 0 where one is not finite; then the state the last
    // update leaves.
    auto writeIncrements = [&] {
        const float lastHz = Kernels::increments (run, count, f);
        if (centsRun != nullptr)
        {
            cents = centsRun[count - 1];
            pitchTerms();
        }
        frequencyModulation = Kernels::modulationAt (run, count - 1);
        phaseIncrement[0] = f[count - 1];
        frequency[0] = QUOXWavetableKernels::isFinite (lastHz * run.inverseRate) ? lastHz : 0.0f;
        return true;
    };

    const bool glideSteps = t.gliding && glide.stepsLeft > 0;
    const float note = t.gliding ? glide.target : noteFrequency;
    if (centsRun != nullptr && ratioRun != nullptr && ! glideSteps)
    {
        // A held note with its ratios given: one pass.
        run.base = Kernels::Base::heldTimesRatios;
        run.held = note;
        run.ratios = ratioRun;
        return writeIncrements();
    }
    if (centsRun == nullptr && ! glideSteps)
    {
        // A held note and tuning: everything before the modulation's factor is one product,
        // multiplied in the same order.
        run.base = Kernels::Base::held;
        run.held = (((note * t.ratio) * run.detune) * run.bend) * run.globalBend;
        return writeIncrements();
    }
    {
        // A glide steps until it reaches its target, which it then holds.
        int u = 0;
        if (t.gliding)
            for (; u < count && glide.stepsLeft > 0; ++u)
                f[u] = glide.getNextValue();
        std::fill (f + u, f + count, note);
    }
    // Each update reads its f before writing its increment over it. Without a cents run the tuning
    // ratio is the same for every update.
    run.bases = f;
    if (centsRun == nullptr)
    {
        run.base = Kernels::Base::valuesTimesRatio;
        run.ratio = t.ratio;
    }
    else if (ratioRun != nullptr)
    {
        run.base = Kernels::Base::valuesTimesRatios;
        run.ratios = ratioRun;
    }
    else
    {
        alignas (16) float ratios[kRatioChunk];
        for (int u = 0; u < count; u += kRatioChunk)
        {
            const int m = std::min ((int) kRatioChunk, count - u);
            tuningRatios (centsRun + u, m, ratios);
            for (int k = 0; k < m; ++k)
                f[u + k] *= ratios[k];
        }
        run.base = Kernels::Base::values;
    }
    return writeIncrements();
}

void CQUOXOscillator::resetPhase (int slot)
{
    if (slot < 0 || slot >= kNumSlots)
        return;
    if (isLFO)
    {
        if (lfoNumber >= 0 && lfoNumber <= 4 && settings != nullptr && settings->m_paramState != nullptr)
        {
            const auto& ps = *settings->m_paramState;
            std::atomic<float>* const phases[5] = { ps.m_fLFOPhase_LFO1, ps.m_fLFOPhase_LFO2, ps.m_fLFOPhase_LFO3, ps.m_fLFOPhase_LFO4, ps.m_fLFOPhase_LFO5 };
            phase[slot] = wrapPhase (readParameter (phases[lfoNumber], 0.0f) * 0.01f);
        }
    }
    else
    {
        phase[slot] = 0.0f;
    }
    drift[slot] = driftState[slot] = 0.0f;
    sampleHoldValue = 0.0f;
    sampleHoldCounter = -1.0f;
    rampLevel = 0.0f;
    brownState = brownRaw = 0.0f;
    std::fill (std::begin (pinkState), std::end (pinkState), 0.0f);
}

void CQUOXOscillator::resetPhaseForNote (int slot, bool newIsLFO)
{
    std::atomic<float>* retrig = bankSwitch (1);
    if (retrig != nullptr && retrig->load (std::memory_order_relaxed) == 0.0f && slot >= 0 && slot < kNumSlots)
        phase[slot] = wrapPhase ((float) ((double) nextRand() * 4.656612875245797e-10));
    else
        resetPhase (slot);
    isLFO = newIsLFO;
}

float CQUOXOscillator::nextNoiseSample()
{
    float lowCut = 100.0f, highCut = 18000.0f, resonance = 0.0f;
    int type = 0;
    if (settings != nullptr && settings->m_paramState != nullptr)
    {
        const auto& ps = *settings->m_paramState;
        const ModMatrixPosition at = settings->loadModMatrixPosition();
        if (ps.m_fNoiseLowCut != nullptr)
            lowCut = settings->getParameterValueWithMatrixModulation (ps.m_fNoiseLowCut, kNoiseLowCutDestination, &at, nullptr);
        if (ps.m_fNoiseHighCut != nullptr)
            highCut = settings->getParameterValueWithMatrixModulation (ps.m_fNoiseHighCut, kNoiseHighCutDestination, &at, nullptr);
        if (ps.m_fNoiseResonance != nullptr)
            resonance = settings->getParameterValueWithMatrixModulation (ps.m_fNoiseResonance, kNoiseResonanceDestination, &at, nullptr);
        type = (int) readParameter (ps.m_uNoiseType, 0.0f);
    }

    if (firstSample)
    {
        lowCutSmoother.setCurrentAndTargetValue (lowCut);
        highCutSmoother.setCurrentAndTargetValue (highCut);
        resonanceSmoother.setCurrentAndTargetValue (resonance);
    }
    else
    {
        lowCutSmoother.setTargetValue (lowCut);
        highCutSmoother.setTargetValue (highCut);
        resonanceSmoother.setTargetValue (resonance);
        lowCutSmoother.getNextValue();
        highCutSmoother.getNextValue();
        resonanceSmoother.getNextValue();
    }
    const float lc = lowCutSmoother.getCurrentValue();
    const float hc = highCutSmoother.getCurrentValue();
    const float q = std::max (0.0f, resonanceSmoother.getCurrentValue()) * 0.1f + 0.0707000047f;

    // Corners above Nyquist (18 kHz at a low host rate) would turn tan() negative and the filter
    // unstable: they are held just below it.
    auto designK = [this] (float fc)
    {
        const double limited = std::clamp ((double) fc, 1.0, 0.49 * (double) sampleRate);
        return std::tan (juce::MathConstants<double>::pi * limited / (double) sampleRate);
    };
    if (lc != lastLowCut || q != lastQ)
    {
        const double k = designK (lc);
        const double n = 1.0 / (1.0 + k / q + k * k);
        lowCutFilter.m_f_a0 = n;
        lowCutFilter.m_f_a1 = -2.0 * n;
        lowCutFilter.m_f_a2 = n;
        lowCutFilter.m_f_b1 = n * (2.0 * k * k - 2.0);
        lowCutFilter.m_f_b2 = n * (1.0 - k / q + k * k);
    }
    if (hc != lastHighCut || q != lastQ)
    {
        const double k = designK (hc);
        const double n = 1.0 / (1.0 + k / q + k * k);
        highCutFilter.m_f_a0 = k * k * n;
        highCutFilter.m_f_a1 = 2.0 * k * k * n;
        highCutFilter.m_f_a2 = k * k * n;
        highCutFilter.m_f_b1 = n * (2.0 * k * k - 2.0);
        highCutFilter.m_f_b2 = n * (1.0 - k / q + k * k);
    }
    lastLowCut = lc;
    lastHighCut = hc;
    lastQ = q;

    float source = 0.0f;
    const float w = nextRandomUnit() * 2.0f - 1.0f;
    switch (type)
    {
        case 0:
            source = w;
            break;
        case 1:
        {
            float* b = pinkState;
            b[0] = 0.99886f * b[0] + 0.0555179f * w;
            b[1] = 0.99332f * b[1] + 0.0750759f * w;
            b[2] = 0.969f * b[2] + 0.153852f * w;
            b[3] = 0.8665f * b[3] + 0.3104856f * w;
            b[4] = 0.55f * b[4] + 0.5329522f * w;
            b[5] = -0.7616f * b[5] - 0.016898f * w;
            source = (b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + 0.5362f * w) * 0.129f;
            b[6] = 0.115926f * w;
            break;
        }
        case 2:
        {
            const float rate = (float) sampleRate;
            const float leak = std::min (0.9999f, (rate - 144.0f) / rate);
            const float step = std::max (0.01f, 9.0f / std::sqrt (rate));
            const float x = step * w + leak * brownState;
            brownRaw = x;
            // Reflected at the edges, so the walk stays inside -1 .. 1.
            brownState = std::abs (x) > 1.0f ? leak * brownState - step * w : x;
            source = brownState;
            break;
        }
        default:
            source = 0.0f;
            break;
    }

    const double low = lowCutFilter.processSample ((double) source);
    return (float) highCutFilter.processSample ((double) (float) low);
}

std::atomic<float>* CQUOXOscillator::lfoRampParameter() const noexcept
{
    if (lfoNumber < 0 || lfoNumber > 4 || settings == nullptr || settings->m_paramState == nullptr)
        return nullptr;
    const auto& ps = *settings->m_paramState;
    std::atomic<float>* const ramps[5] = { ps.m_fLFORamp_LFO1, ps.m_fLFORamp_LFO2, ps.m_fLFORamp_LFO3, ps.m_fLFORamp_LFO4, ps.m_fLFORamp_LFO5 };
    return ramps[lfoNumber];
}

float CQUOXOscillator::rampLevelAfter (float level, float ramp) const noexcept
{
    // Once full, a fade of positive (or not-a-number) length stays full: 1 plus a step of 0 or
    // more, or the 1 that stands in for a step that is not finite, is held at 1. The tempo and the
    // divisions are left out there; only a negative ramp can take the level down again.
    if (ramp == 0.0f || (level == 1.0f && ! (ramp < 0.0f) && sampleRate >= 0))
        return 1.0f;
    const double tempo = settings->m_dBpm.load (std::memory_order_relaxed);
    const float beat = tempo < 3.0 ? 0.5f : (float) (60.0 / tempo);
    const float stepUp = 1.0f / (ramp * beat * (float) sampleRate);
    return std::min (1.0f, (QUOXWavetableKernels::isFinite (stepUp) ? stepUp : 1.0f) + level);
}

float CQUOXOscillator::getLFOValue (float* out)
{
    float v = 0.0f;
    if (active && wave >= 0 && wave <= 6)
    {
        const float p = phase[0];
        if (wave == kWaveNoise)
        {
            v = nextNoiseSample();
        }
        else if (wave == kWaveSampleAndHold)
        {
            if (sampleHoldCounter < 0.0f)
            {
                sampleHoldValue = nextRandomUnit() * 2.0f - 1.0f;
                sampleHoldCounter = 1.0f;
            }
            else
            {
                const float period = (float) sampleRate / frequency[0];
                if (sampleHoldCounter > period)
                {
                    sampleHoldCounter -= period;
                    sampleHoldValue = nextRandomUnit() * 2.0f - 1.0f;
                }
                sampleHoldCounter += 1.0f;
            }
            v = sampleHoldValue;
        }
        else if (isLFO)
        {
            rampLevel = rampLevelAfter (rampLevel, readParameter (lfoRampParameter(), 0.0f));
            const float level = rampLevel;
            float shape = 0.0f;
            switch (wave)
            {
                case kWaveSine: shape = lfoWaveShape<kWaveSine> (p); break;
                case kWaveSaw: shape = lfoWaveShape<kWaveSaw> (p); break;
                case kWaveTriangle: shape = lfoWaveShape<kWaveTriangle> (p); break;
                case kWavePulse: shape = lfoWaveShape<kWavePulse> (p); break;
                case kWaveSawSine: shape = lfoWaveShape<kWaveSawSine> (p); break;
                default: break;
            }
            v = level * shape;
        }
    }

    if (invertOutput)
        v = -v;
    if (bipolar == 0)
        v = v * 0.5f + 0.5f;

    // The retrigger fade: 15 samples down, the phase restart, 15 samples up.
    if (retriggerCountdown > 0)
    {
        const int c = retriggerCountdown;
        const float gain = (float) std::abs (c - kRetriggerResetAt) * kRetriggerGainStep;
        if (c == kRetriggerResetAt)
            resetPhaseForNote (0, isLFO);
        v *= gain;
        --retriggerCountdown;
    }

    if (! QUOXWavetableKernels::isFinite (v))
        v = 0.0f;
    lastValue = v;
    if (out != nullptr)
        *out = v;

    phase[0] = wrapPhase (phase[0] + phaseIncrement[0]);
    firstSample = false;
    return v;
}

int CQUOXOscillator::startLFORun (float* out, int n)
{
    int i = 0;
    // The retrigger fade restarts the phase partway: it goes sample by sample, as do the waves
    // that draw random values, which the loop below does not form.
    for (; i < n && retriggerCountdown > 0; ++i)
        getLFOValue (out + i);
    const bool shaped = wave == kWaveSine || wave == kWaveSaw || wave == kWaveTriangle || wave == kWavePulse || wave == kWaveSawSine;
    if (! (active && isLFO && shaped))
    {
        for (; i < n; ++i)
            getLFOValue (out + i);
        return n;
    }
    return i;
}

bool CQUOXOscillator::stepsBelowACycle() const noexcept
{
    return phaseIncrement[0] >= 0.0f && phaseIncrement[0] < 1.0f;
}

float CQUOXOscillator::firstRunPhases (float* out, int i) const noexcept
{
    // The first step starts from the phase as stored, which may not be a float. From there the
    // phase is a float, and a float sum rounded once is exactly the double sum rounded to float
    // (a double carries more than twice a float's digits): the chain waits on one float add.
    out[i] = (float) phase[0];
    return wrapPhase (phase[0] + phaseIncrement[0]);
}

void CQUOXOscillator::getLFOValues (float* out, int n)
{
    const int i = startLFORun (out, n);
    if (i >= n)
        return;
    // Three passes over out: the phases, the shapes from them, then level, sign and range. The
    // shape pass holds nothing but the pointer across the sine's call.
    const float increment = phaseIncrement[0];
    float ph = firstRunPhases (out, i);
    if (stepsBelowACycle())
    {
        // A step below one cycle from a wrapped phase stays below two cycles, exactly: wrapPhase
        // would take away the 1 this takes away.
        if (i + 1 < n)
            ph = QUOXWavetableKernels::stepPhases (out + i + 1, n - i - 1, ph, increment);
    }
    else
        for (int j = i + 1; j < n; ++j)
        {
            out[j] = ph;
            ph = wrapPhase (ph + increment);
        }
    finishLFORun (out, i, n, ph);
}

bool CQUOXOscillator::runsAlike (const CQUOXOscillator& other) const noexcept
{
    // What startLFORun, the phase steps and finishLFORun read. The retrigger fade (which may draw a
    // random start phase) and the drawn waves are left out: those LFOs run on their own.
    auto shapedRun = [] (const CQUOXOscillator& o) {
        return o.active && o.isLFO && o.retriggerCountdown == 0
               && (o.wave == kWaveSine || o.wave == kWaveSaw || o.wave == kWaveTriangle || o.wave == kWavePulse || o.wave == kWaveSawSine);
    };
    if (! shapedRun (*this) || ! shapedRun (other))
        return false;
    return std::memcmp (&phase[0], &other.phase[0], sizeof (phase[0])) == 0
           && std::memcmp (&phaseIncrement[0], &other.phaseIncrement[0], sizeof (phaseIncrement[0])) == 0
           && std::memcmp (&rampLevel, &other.rampLevel, sizeof (rampLevel)) == 0 && wave == other.wave
           && invertOutput == other.invertOutput && bipolar == other.bipolar && lfoNumber == other.lfoNumber
           && sampleRate == other.sampleRate && settings == other.settings;
}

void CQUOXOscillator::takeRunOf (const CQUOXOscillator& leader, const float* leaderOut, float* out, int n) noexcept
{
    // What the run writes besides its samples.
    std::copy (leaderOut, leaderOut + n, out);
    phase[0] = leader.phase[0];
    rampLevel = leader.rampLevel;
    lastValue = leader.lastValue.load();
    firstSample = leader.firstSample;
}

void CQUOXOscillator::getLFOValuesOfMany (CQUOXOscillator* const* lfos, float* const* outs, int count, int n)
{
    // An LFO that stands bit for bit as the one before it (a chord whose notes started in one
    // block, a free-running LFO) takes that one's run instead of working out the same samples
    // again. The state is compared at every call, before any of the runs.
    constexpr int kChunk = 16;
    for (int base = 0; base < count; base += kChunk)
    {
        const int m = std::min (kChunk, count - base);
        CQUOXOscillator* leaders[kChunk];
        float* leaderOuts[kChunk];
        int leaderOf[kChunk];
        int numLeaders = 0;
        for (int k = 0; k < m; ++k)
        {
            auto& lfo = *lfos[base + k];
            // The previous LFO's leader stands as the previous LFO did.
            if (n > 0 && k > 0 && lfo.runsAlike (*leaders[leaderOf[k - 1]]))
            {
                leaderOf[k] = leaderOf[k - 1];
                continue;
            }
            leaderOf[k] = numLeaders;
            leaders[numLeaders] = &lfo;
            leaderOuts[numLeaders++] = outs[base + k];
        }
        computeLFOValuesOfMany (leaders, leaderOuts, numLeaders, n);
        for (int k = 0; k < m; ++k)
            if (leaders[leaderOf[k]] != lfos[base + k])
                lfos[base + k]->takeRunOf (*leaders[leaderOf[k]], leaderOuts[leaderOf[k]], outs[base + k], n);
    }
}

void CQUOXOscillator::computeLFOValuesOfMany (CQUOXOscillator* const* lfos, float* const* outs, int count, int n)
{
    // Up to four phase chains side by side: each still waits on its own adds, but not on the
    // others'. LFOs that start their run elsewhere, step a cycle or more, or step so little that
    // their phases are progressions go one by one.
    constexpr int kSideBySide = 4;
    for (int g = 0; g < count; g += kSideBySide)
    {
        CQUOXOscillator* joined[kSideBySide];
        float* joinedOut[kSideBySide];
        float ph[kSideBySide], inc[kSideBySide];
        int numJoined = 0;
        for (int k = g; k < std::min (count, g + kSideBySide); ++k)
        {
            auto& lfo = *lfos[k];
            float* out = outs[k];
            const int i = lfo.startLFORun (out, n);
            if (i != 0 || n <= 0 || ! lfo.stepsBelowACycle() || QUOXWavetableKernels::stepsAsProgressions (lfo.phaseIncrement[0]))
            {
                if (i < n)
                    lfo.getLFOValues (out + i, n - i);
                continue;
            }
            joined[numJoined] = &lfo;
            joinedOut[numJoined] = out;
            inc[numJoined] = lfo.phaseIncrement[0];
            ph[numJoined] = lfo.firstRunPhases (out, 0);
            ++numJoined;
        }
        for (int j = 1; j < n; ++j)
            for (int k = 0; k < numJoined; ++k)
            {
                joinedOut[k][j] = ph[k];
                ph[k] += inc[k];
                if (ph[k] >= 1.0f)
                    ph[k] -= 1.0f;
            }
        for (int k = 0; k < numJoined; ++k)
            joined[k]->finishLFORun (joinedOut[k], 0, n, ph[k]);
    }
}

void CQUOXOscillator::finishLFORun (float* out, int i, int n, float ph)
{
    // Whether every shaped value is finite already: the sine's run tells.
    bool shapesFinite = false;
    switch (wave)
    {
        case kWaveSine: shapesFinite = QUOXSine::ofTurnsMany (out + i, out + i, n - i); break;
        case kWaveSaw: lfoWaveShapeRun<kWaveSaw> (out + i, n - i); break;
        case kWaveTriangle: lfoWaveShapeRun<kWaveTriangle> (out + i, n - i); break;
        case kWavePulse: lfoWaveShapeRun<kWavePulse> (out + i, n - i); break;
        default: lfoWaveShapeRun<kWaveSawSine> (out + i, n - i); break;
    }
    // The ramp is read once for the run: a run is one block's worth of samples, and a fade that
    // is full stays full for all of it, so the level's steps are left out then.
    const float ramp = readParameter (lfoRampParameter(), 0.0f);
    const bool invert = invertOutput, unipolar = bipolar == 0;
    // The level lives in a register through the run, stored once at its end.
    float level = rampLevel;
    float v = 0.0f;
    // The condition under which rampLevelAfter holds a full level at 1.
    const bool fullStaysFull = ramp == 0.0f || (! (ramp < 0.0f) && sampleRate >= 0);
    // rampLevelAfter's step, worked out once: the ramp, the rate and the tempo (which only the
    // audio thread writes, between runs) stand through the run, so each sample's step is the same
    // float. Each sample then takes rampLevelAfter's own choice and add.
    float stepUp = 1.0f;
    if (i < n && ! (level == 1.0f && fullStaysFull) && ramp != 0.0f)
    {
        const double tempo = settings->m_dBpm.load (std::memory_order_relaxed);
        const float beat = tempo < 3.0 ? 0.5f : (float) (60.0 / tempo);
        const float step = 1.0f / (ramp * beat * (float) sampleRate);
        stepUp = QUOXWavetableKernels::isFinite (step) ? step : 1.0f;
    }
    // Level, sign and range of out[from .. to), four at a time: levels[j - from] is sample j's
    // level, or every level is 1 where levels is null (1 x shape is the shape itself). A sign of -1
    // negates as v = -v does; the lanes that are not finite (x - x is not 0) become 0.
    const QUOXSimd sign (invert ? -1.0f : 1.0f), half (0.5f), zero (0.0f);
    auto finishStretch = [&] (int from, int to, const float* levels) {
        int j = from;
        for (; j + QUOXSimd::kLanes <= to; j += QUOXSimd::kLanes)
        {
            QUOXSimd x = QUOXSimd::loadUnaligned (out + j);
            if (levels != nullptr)
                x = QUOXSimd::loadUnaligned (levels + (j - from)) * x;
            x = x * sign;
            if (unipolar)
                x = x * half + half;
            QUOXSimd::select (QUOXSimd::equal (x - x, zero), x, zero).storeUnaligned (out + j);
        }
        for (; j < to; ++j)
        {
            v = levels != nullptr ? levels[j - from] * out[j] : out[j];
            if (invert)
                v = -v;
            if (unipolar)
                v = v * 0.5f + 0.5f;
            out[j] = QUOXWavetableKernels::isFinite (v) ? v : 0.0f;
        }
    };
    const int first = i;
    // The fade's levels a stretch at a time: each waits on the one before, the rest of each sample
    // does not.
    constexpr int kLevelStretch = 64;
    while (i < n && ! (level == 1.0f && fullStaysFull))
    {
        float levels[kLevelStretch];
        const int limit = std::min (n, i + kLevelStretch);
        int j = i;
        // The loop's condition has left out the full level that stays full; without a ramp the
        // level is full at once (and stays full).
        if (ramp == 0.0f)
            levels[j++ - i] = level = 1.0f;
        else if (fullStaysFull)
            while (j < limit)
            {
                levels[j++ - i] = level = std::min (1.0f, stepUp + level);
                if (level == 1.0f)
                    break;
            }
        else
            for (; j < limit; ++j)
                levels[j - i] = level = std::min (1.0f, stepUp + level);
        finishStretch (i, j, levels);
        i = j;
    }
    if (i < n)
    {
        // At the full level every step gives 1 again. Then, bipolar and not inverted, the pass
        // would only clear values that are not finite: x 1 gives every finite float back.
        level = 1.0f;
        if (! (shapesFinite && ! invert && ! unipolar))
            finishStretch (i, n, nullptr);
    }
    if (first < n)
        v = out[n - 1];
    phase[0] = ph;
    rampLevel = level;
    lastValue = v;
    firstSample = false;
}

bool CQUOXOscillator::clampSlotRange (int& numSlots, int& startSample, int& numSamples) const noexcept
{
    numSlots = std::clamp (numSlots, 0, (int) kNumSlots);
    startSample = std::max (0, startSample);
    numSamples = std::min (numSamples, m_slotBufferSize - startSample);
    return numSlots > 0 && numSamples > 0;
}

void CQUOXOscillator::fillPhaseBuffers (int numSlots, int startSample, int numSamples, bool incrementsOfEverySlot)
{
    heldPhases.active = false;
    if (! clampSlotRange (numSlots, startSample, numSamples))
        return;

    // Phase j of a span is base + j x increment, wrapped afterwards: no sample waits for the one
    // before it, so four go in one vector. The base is carried from span to span, which keeps the
    // unwrapped values small and their rounding far below anything audible.
    for (int k = 0; k < numSlots; ++k)
    {
        const float inc = phaseIncrement[k];
        phase[k] = QUOXWavetableKernels::fillWrappedPhaseSpans (phaseBufferData[k] + startSample, wrapPhaseExact (phase[k]), inc,
                                                                numSamples, kPhaseSpan);
        if (k == 0 || incrementsOfEverySlot)
            QUOXWavetableKernels::fillIncrementRow (incrementBufferData[k] + startSample, inc, numSamples);
    }
}

void CQUOXOscillator::fillPhaseBuffersAddingScaled (int numSlots, int startSample, int numSamples, const float* offsets, float scale)
{
    heldPhases.active = false;
    if (! clampSlotRange (numSlots, startSample, numSamples))
        return;
    for (int k = 0; k < numSlots; ++k)
    {
        const float inc = phaseIncrement[k];
        phase[k] = QUOXWavetableKernels::fillWrappedPhaseSpansAddingScaled (phaseBufferData[k] + startSample, wrapPhaseExact (phase[k]),
                                                                            inc, numSamples, kPhaseSpan, offsets, scale);
        if (k == 0)
            QUOXWavetableKernels::fillIncrementRow (incrementBufferData[k] + startSample, inc, numSamples);
    }
}

static_assert (HeldPhaseRun::kMaxSlots == CQUOXOscillator::kNumSlots);
static_assert (QUOXWavetableKernels::kMaxRenderSlots == CQUOXOscillator::kNumSlots);

void CQUOXOscillator::holdPhases (int numSlots, int startSample, int numSamples)
{
    heldPhases.active = heldPhases.written = false;
    if (! clampSlotRange (numSlots, startSample, numSamples))
        return;
    heldPhases.startSample = startSample;
    heldPhases.numSamples = numSamples;
    heldPhases.numSlots = numSlots;
    heldPhases.span = kPhaseSpan;
    // Every array here holds all the slots: the kernel takes whole vectors.
    QUOXWavetableKernels::holdSlotPhasesOfWholeArrays (phase, phaseIncrement, numSlots, numSamples, kPhaseSpan, heldPhases.start,
                                                       heldPhases.increment);
    QUOXWavetableKernels::fillIncrementRow (incrementBufferData[0] + startSample, phaseIncrement[0], numSamples);
    heldPhases.active = true;
}

void CQUOXOscillator::writeHeldPhases() noexcept
{
    auto& run = heldPhases;
    if (! run.active || run.written)
        return;
    // Within one span the fill is fillWrappedPhases' from the span's start; the phase after the
    // span, which the span fill works out as well, was taken when the phases were held.
    const bool oneSpan = run.numSamples <= run.span;
    for (int k = 0; k < run.numSlots; ++k)
    {
        float* d = phaseBufferData[k] + run.startSample;
        if (oneSpan)
            QUOXWavetableKernels::fillWrappedPhases (d, (float) run.start[k], run.increment[k], run.numSamples);
        else
            QUOXWavetableKernels::fillWrappedPhaseSpans (d, run.start[k], run.increment[k], run.numSamples, run.span);
    }
    run.written = true;
}

bool CQUOXOscillator::beginPhaseIntegration (int& numSlots, int& startSample, int& numSamples, int*& wraps)
{
    heldPhases.active = false;
    const int requestedStart = startSample, requestedLength = numSamples;
    if (! clampSlotRange (numSlots, startSample, numSamples))
        return false;
    // Cycle ends of a range cut to the buffer would not be those of the range asked for.
    if (startSample != requestedStart || numSamples != requestedLength)
        wraps = nullptr;
    return true;
}

int CQUOXOscillator::integratePhaseBuffers (int numSlots, int startSample, int numSamples, int* wraps)
{
    if (! beginPhaseIntegration (numSlots, startSample, numSamples, wraps))
        return -1;
    int* const slotZeroWraps = wraps;

    // The sum restarts from the wrapped phase at every span, which keeps the float sums short.
    int found = -1;
    for (int k = 0; k < numSlots; ++k)
    {
        int count = 0;
        phase[k] = QUOXWavetableKernels::integratePhaseSpans (incrementBufferData[k] + startSample, phaseBufferData[k] + startSample,
                                                              numSamples, wrapPhase ((float) phase[k]), kPhaseSpan,
                                                              k == 0 ? slotZeroWraps : nullptr, count);
        if (k == 0 && slotZeroWraps != nullptr)
            found = count;
    }
    return found;
}
