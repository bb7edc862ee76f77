// The wavetable banks of a voice: position, morph, phase offset, wave transform and frequency
// modulation per sub-block, the render segments between cycle boundaries, and the soft change of
// a bank's table into a sounding voice.

#include "engine/voice/CQUOXSingleNote.h"

#include "engine/dsp/QUOXLinearRampRuns.h"
#include "engine/dsp/QUOXSimd.h"
#include "engine/modulation/CQUOXSettings.h"
#include "engine/parameters/CQUOXParamState.h"
#include "engine/voice/CQUOXPoly.h"
#include "engine/voice/QUOXUnisonDetuneRuns.h"
#include "engine/voice/QUOXUnisonSpread.h"
#include "engine/voice/QUOXVoiceParameterTables.h"
#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "engine/wavetable/CQUOXWaveTransforms.h"
#include "engine/wavetable/OneCopyAnswer.h"
#include "engine/wavetable/QUOXWavetableKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace QUOXVoiceParameterTables;

namespace
{
int asInt (const std::atomic<float>* p) { return (int) p->load (std::memory_order_relaxed); }

// Hz of frequency modulation per unit of depth and of the modulating bank's sample.
constexpr float kFmHzPerDepth = 441.0f;

// d[from, to) = value. The stretches between two pitch updates are a few vectors long: whole
// vectors, the last one ending at `to` (over samples the one before it wrote already).
void fillHeld (float* d, int from, int to, float value) noexcept
{
    const QUOXSimd v (value);
    int i = from;
    if (to - from >= QUOXSimd::kLanes)
    {
        for (; i + QUOXSimd::kLanes < to; i += QUOXSimd::kLanes)
            v.storeUnaligned (d + i);
        v.storeUnaligned (d + to - QUOXSimd::kLanes);
        return;
    }
    for (; i < to; ++i)
        d[i] = value;
}
} // namespace

int CQUOXSingleNote::morphRampLength (float morph) const
{
    return (int) std::floor (((1.0 - (double) morph * 0.01) * 0.009999999 + 1e-9) * (double) settings->m_iSampleRate);
}

void CQUOXSingleNote::setMorphRampLength (int bank, int length)
{
    // The position stops where it is and moves at the new speed from the next target on.
    wtPosRamp[bank].stop();
    wtPosRamp[bank].length = length;
}

void CQUOXSingleNote::updateBankPhaseAndMorph (int b, int sample)
{
    auto& P = params();
    const float phase = modulated (P.*oscPhase[b], phaseDestination[b], sample);
    // Only a length that really changes stops the ramp: a ramp stopped at every block would make
    // the glide's shape depend on where the host's blocks begin.
    const float morph = modulated (P.*oscMorph[b], morphDestination[b], sample);
    auto& memo = morphLengthMemo[b];
    const int rate = settings->m_iSampleRate;
    if (! (morph == memo.morph) || rate != memo.sampleRate)
    {
        memo.morph = morph;
        memo.sampleRate = rate;
        memo.length = juce::jmax (0, morphRampLength (morph));
    }
    const int length = memo.length;
    if (length != wtPosRamp[b].length)
        setMorphRampLength (b, length);
    if (firstBlock)
        phaseRamp[b].jump (phase);
    else
        phaseRamp[b].setTarget (phase);
}

void CQUOXSingleNote::updateBankPitch (int b, int startSample, int from, int at, BankPitchUpdate& pitch)
{
    auto& P = params();
    auto& osc = oscillators[b];
    const bool subBlockStart = pitch.cursor == 0;
    // The ramps stand at the sample before `from`; this update's step is the one of `from`.
    centsRamp[b].skip (from - pitch.cursor);
    if (pitch.gliding)
        osc.glide.skip (from - pitch.cursor);
    const float c = modulated (P.*oscCents[b], centsDestination[b], startSample + at);
    if (firstBlock && subBlockStart)
        centsRamp[b].jump (c);
    else
        centsRamp[b].setTarget (c);
    osc.cents = centsRamp[b].next();
    // One slot has no spread: its factor is 1 whatever the detune, so after the sub-block's first
    // update (which keeps the editor's view of the routing moving) the matrix need not be read.
    const bool detuneMoving = detuneMoves (b);
    if (detuneMoving || (subBlockStart && settings->m_bDestinationModulated[(size_t) detuneDestination[b]].load()))
        unisonDetuneSpread (b, modulated (P.*oscDetune[b], detuneDestination[b], startSample + at));
    if (pitch.pitchModulated)
    {
        // The voice set the ramp's target at the sub-block's start; later updates read it anew.
        if (! subBlockStart)
        {
            pitch.modulationRamp.skip (from - pitch.modulationCursor);
            pitch.modulationCursor = from;
            if (! pitchModulationKnown[at])
            {
                const ModMatrixPosition position { voiceNumber, startSample + at };
                bool stillModulated = false;
                const float p = settings->voiceDestinationValue (P.m_fPitchMod, 1, position, &stillModulated);
                pitchModulationAt[at] = stillModulated ? p * 0.01f : 0.0f;
                pitchModulationKnown[at] = true;
            }
            pitch.modulationRamp.setTarget (pitchModulationAt[at]);
        }
        osc.frequencyModulation = pitch.modulationRamp.current;
    }
    else
        osc.frequencyModulation = 0.0f;
    // Slot 0's update steps a running glide by one sample. A modulated detune, cents or pitch
    // gives new inputs at nearly every update.
    const bool inputsMove = detuneMoving || pitch.pitchModulated
                            || settings->m_bDestinationModulated[(size_t) centsDestination[b]].load();
    osc.updatePhaseIncrements (bankOscCount[b], inputsMove);
    pitch.cursor = from + 1;
}

bool CQUOXSingleNote::detuneMoves (int b) const
{
    return settings->m_bDestinationModulated[(size_t) detuneDestination[b]].load() && asInt (params().*numOscs[b]) > 1;
}

const float* CQUOXSingleNote::pitchModulationRun (int startSample, int count, bool& modulatedRun)
{
    if (! pitchRunTaken)
    {
        pitchRunTaken = true;
        pitchRunModulated = false;
        pitchRunValues = settings->voiceDestinationRun (params().m_fPitchMod, 1, { voiceNumber, startSample }, count,
                                                        pitchRunScratch, &pitchRunModulated);
    }
    modulatedRun = pitchRunModulated;
    return pitchRunValues;
}

bool CQUOXSingleNote::followPitchEverySample (int b, int startSample, int numSamples, int bufferStart, BankPitchUpdate& pitch)
{
    auto& P = params();
    auto& osc = oscillators[b];
    const int count = numSamples - 1;
    // A modulated detune that spreads slots is read at every update: that is left to the per-sample path.
    if (count <= 0 || pitch.cursor != 1 || detuneMoves (b) || ! osc.canFollowPitchRun())
        return false;
    const bool centsModulated = settings->m_bDestinationModulated[(size_t) centsDestination[b]].load();
    const float* centsTargets = nullptr;
    if (centsModulated)
    {
        centsTargets = settings->voiceDestinationRun (P.*oscCents[b], centsDestination[b], { voiceNumber, startSample }, count,
                                                      centsRunScratch, nullptr);
        if (centsTargets == nullptr)
            return false;
    }
    bool runModulated = false;
    const float* pitchTargets = nullptr;
    if (pitch.pitchModulated && (pitchTargets = pitchModulationRun (startSample, count, runModulated)) == nullptr)
        return false;

    // Update u reads the matrix at sample u and sets the increment of sample u + 1. A ramp that
    // stands at the held cents keeps them (and stays as it is) for the run: the held tuning. A ramp
    // of no length that stands at its target takes each target as it comes.
    auto& cr = centsRamp[b];
    const float held = (P.*oscCents[b])->load (std::memory_order_relaxed);
    const float* centsValues = nullptr;
    if (centsTargets != nullptr || cr.stepsLeft > 0 || held != cr.target)
    {
        if (centsTargets == nullptr)
        {
            std::fill (centsRunScratch, centsRunScratch + count, held);
            centsTargets = centsRunScratch;
        }
        if (cr.length <= 0 && cr.stepsLeft <= 0)
        {
            centsValues = centsTargets;
            cr.setTarget (centsTargets[count - 1]);
        }
        else
            centsValues = QUOXLinearRampRuns::nextOfTargets (cr, centsTargets, count, centsRunScratch);
    }

    // The frequency modulation of each update: none, the matrix's percent (scaled in the increment
    // pass, as a ramp that stands at its target takes each target) or the ramp's steps.
    using Modulation = QUOXPitchIncrementKernels::Modulation;
    const float* fm = nullptr;
    Modulation fmForm = Modulation::none;
    auto& mr = pitch.modulationRamp;
    if (pitchTargets != nullptr && mr.length <= 0 && mr.stepsLeft <= 0)
    {
        if (runModulated)
        {
            fm = pitchTargets;
            fmForm = Modulation::hundredths;
        }
        mr.setTarget (runModulated ? pitchTargets[count - 1] * 0.01f : 0.0f);
    }
    else if (pitchTargets != nullptr)
    {
        if (runModulated)
            QUOXLinearRampRuns::currentAfterStepOfTargets (mr, pitchTargets, 0.01f, count, modulationRunScratch);
        else
            for (int u = 0; u < count; ++u)
            {
                mr.skip (1);
                mr.setTarget (0.0f);
                modulationRunScratch[u] = mr.current;
            }
        fm = modulationRunScratch;
        fmForm = Modulation::values;
    }
    pitch.modulationCursor = count;

    float* increments = osc.incrementBufferData[0] + bufferStart;
    increments[0] = osc.phaseIncrement[0];
    const float* ratios = centsValues != nullptr ? poly->tuningRatioRuns[b].ratiosFor (osc, centsValues, count) : nullptr;
    osc.followPitchRun (centsValues, fm, count, increments + 1, ratios, fmForm);
    pitch.cursor = numSamples;
    return true;
}

int CQUOXSingleNote::followDetuneUpdates (int b, int startSample, int numSamples, int bufferStart, int update, int K,
                                          int& from, BankPitchUpdate& pitch)
{
    auto& P = params();
    auto& osc = oscillators[b];
    const int n = bankOscCount[b];
    if (update + 1 >= numSamples || pitch.pitchModulated || ! detuneMoves (b) || juce::jlimit (1, 24, asInt (P.*numOscs[b])) != n)
        return update;
    // Cents that hold: their ramp stands at the unmodulated value, so each update would set the
    // same target and take the same step. A glide may stand at its target as well; the oscillator
    // says whether its increments move with the slots' factors alone.
    auto& cr = centsRamp[b];
    if (settings->m_bDestinationModulated[(size_t) centsDestination[b]].load() || cr.stepsLeft > 0
        || ! (cr.target == (P.*oscCents[b])->load (std::memory_order_relaxed)) || ! (osc.cents == cr.target)
        || (pitch.gliding && osc.glide.stepsLeft > 0))
        return update;
    QUOXPitchIncrementKernels::Run run;
    if (! osc.slotDetuneRun (run))
        return update;

    // Several updates read the matrix: the sub-block's values in one run (the values the single
    // reads give), else one read per update.
    constexpr int kUpdatesForRun = 6;
    const int updates = (numSamples - 2 - update) / K + 1;
    const float* detunes = updates >= kUpdatesForRun && numSamples <= kRenderChunk
                               ? settings->voiceDestinationRun (P.*oscDetune[b], detuneDestination[b], { voiceNumber, startSample },
                                                                numSamples, centsRunScratch, nullptr)
                               : nullptr;
    // Every slot's increment at each update's detune in one pass (the updates do not depend on
    // each other), held in each slot's buffer between the updates as it is worked out. A sub-block
    // without a run reads its detunes one by one first.
    constexpr int kBatch = 64;
    float batch[kBatch];
    float* stretches[CQUOXOscillator::kNumSlots];
    // What each slot held before a batch's first update: the oscillator's, then the last update's.
    // (Copied as they are needed: a copy of a few floats ahead became a slow block move.)
    float held[CQUOXOscillator::kNumSlots], lastFactors[CQUOXOscillator::kNumSlots];
    bool firstBatch = true;
    float detune = 0.0f;
    int s = update;
    while (s + 1 < numSamples)
    {
        const int count = std::min (kBatch, (numSamples - 2 - s) / K + 1);
        const float* values = detunes != nullptr ? detunes + s : batch;
        if (detunes == nullptr)
            for (int u = 0; u < count; ++u)
                batch[u] = modulated (P.*oscDetune[b], detuneDestination[b], startSample + s + u * K);
        const int step = detunes != nullptr ? K : 1;
        // Up to the first update the increments that held; after each update but the last its
        // own for K samples; after the last, whatever comes next fills.
        for (int k = 0; k < n; ++k)
        {
            float* d = osc.incrementBufferData[k] + bufferStart;
            fillHeld (d, from, s + 1, firstBatch ? osc.phaseIncrement[k] : held[k]);
            stretches[k] = d + s + 1;
        }
        QUOXUnisonDetuneRuns::holdIncrements (unisonSpreadTable[b], n, values, step, count, run, stretches, K, held, lastFactors);
        firstBatch = false;
        from = s + (count - 1) * K + 1;
        detune = values[(count - 1) * step];
        s += count * K;
    }
    // The spread and the oscillator as the last update leaves them: what unisonDetuneSpread gives,
    // from the factors at hand while the unison count is still the run's.
    if (juce::jlimit (1, 24, asInt (P.*numOscs[b])) == n)
        takeUnisonDetune (b, n, lastFactors);
    else
        unisonDetuneSpread (b, detune);
    osc.frequencyModulation = 0.0f;
    osc.updatePhaseIncrements (n, true);
    pitch.cursor = from + 1;
    return s;
}

//==============================================================================
bool CQUOXSingleNote::retireTable (int b, std::shared_ptr<CQUOXWaveTable>& table)
{
    if (table == nullptr)
        return true;
    auto* bank = poly->oscillatorBanks[(size_t) b].get();
    retireParkedTables (b, bank);
    // Every reference goes to the bank's queue while it has room, not only what looks like the last
    // one: another thread may drop its own reference between a count check and our reset, which
    // would leave the free to this thread.
    if (bank != nullptr && bank->retireWaveTable (table))
        return true;
    if (table.use_count() > 1)
    {
        table.reset();
        return true;
    }
    for (auto& parked : parkedTables[b])
        if (parked == nullptr)
        {
            parked = std::move (table);
            tablesParked = true;
            return true;
        }
    return false;
}

void CQUOXSingleNote::retireParkedTables (int b, CQUOXOscillatorBank* bank)
{
    // Tables park only while a bank's queue is full: mostly there are none, and the flag saves
    // reading the parking places of every bank of every voice at every call.
    if (! tablesParked || bank == nullptr)
        return;
    for (auto& parked : parkedTables[b])
        if (parked != nullptr)
            bank->retireWaveTable (parked);
    bool any = false;
    for (const auto& places : parkedTables)
        for (const auto& parked : places)
            any = any || parked != nullptr;
    tablesParked = any;
}

void CQUOXSingleNote::clearBankFade (int b)
{
    // Ended voices pass here every sub-block: nothing to do unless this voice joined a change.
    if (! bankFadeActive[b] && bankPendingWaveTable[b] == nullptr)
        return;
    bankFadeActive[b] = bankFadeCrossing[b] = false;
    if (bankPendingWaveTable[b] != nullptr && bankPendingWaveTable[b] != bankWaveTable[b])
        retireTable (b, bankPendingWaveTable[b]);
    bankPendingWaveTable[b].reset();
    if (auto* bank = poly->oscillatorBanks[(size_t) b].get())
        bank->voiceInFade[(size_t) voiceNumber].exchange (0);
}

bool CQUOXSingleNote::switchToPendingTable (int b)
{
    auto old = std::move (bankWaveTable[b]);
    bankWaveTable[b] = bankPendingWaveTable[b];
    if (! retireTable (b, old))
    {
        // No room to hand the old table back: stay on it and fade again at a later cycle.
        bankWaveTable[b] = std::move (old);
        bankFadeCrossing[b] = false;
        return false;
    }
    bankPendingWaveTable[b].reset();
    bankFadeActive[b] = bankFadeCrossing[b] = false;
    if (auto* bank = poly->oscillatorBanks[(size_t) b].get())
        bank->voiceInFade[(size_t) voiceNumber].exchange (0);
    return true;
}

void CQUOXSingleNote::followBankTable (int b, bool rendering)
{
    // Mostly no table change runs, this voice joined none and parked nothing: then there is
    // nothing to follow, and the check returns before the set-up the change's work needs (every
    // switched-off bank of every voice passes here at every call).
    auto* bank = poly->oscillatorBanks[(size_t) b].get();
    if (bank == nullptr || (! tablesParked && ! bankFadeActive[b] && ! bank->fadeRunning.load()))
        return;
    followBankTableChange (b, bank, rendering);
}

void CQUOXSingleNote::followBankTableChange (int b, CQUOXOscillatorBank* bank, bool rendering)
{
    retireParkedTables (b, bank);
    if (bankFadeActive[b])
    {
        // A table replaced again while the voice was still fading to it: fade to the newest one.
        if (bankPendingWaveTable[b] == nullptr || bankPendingWaveTable[b]->changeCounter.load() != bankFadeChangeCounter[b])
            clearBankFade (b);
        else if (! rendering)
            switchToPendingTable (b);
        return;
    }
    if (! bank->fadeRunning.load())
        return;
    auto pending = bank->getPendingWaveTable();
    if (pending == nullptr)
        return;
    // This voice plays the new table or is about to: the bank may end the change once no voice
    // is still fading.
    bank->fadeDone.exchange (true);
    if (pending == bankWaveTable[b])
    {
        pending.reset(); // the bank and this voice hold it: not the last reference
        return;
    }
    if (bankWaveTable[b] == nullptr || ! rendering)
    {
        // Nothing sounds from this bank: the new table is taken at once.
        auto old = std::move (bankWaveTable[b]);
        if (retireTable (b, old))
            bankWaveTable[b] = std::move (pending);
        else
            bankWaveTable[b] = std::move (old); // handed over at a later block; pending is the bank's too
        return;
    }
    bankPendingWaveTable[b] = std::move (pending);
    bankFadeChangeCounter[b] = bankPendingWaveTable[b]->changeCounter.load();
    bankFadeActive[b] = true;
    bank->voiceInFade[(size_t) voiceNumber].exchange (1);
}

//==============================================================================
bool CQUOXSingleNote::cycleStartsHeld (int b, int type, bool cycleEnds, float nextPosition) const
{
    auto* table = bankWaveTable[b].get();
    auto* bank = poly->oscillatorBanks[(size_t) b].get();
    const bool follow = bank->followSelection.load();
    if (bankSegmentAtCycleStart[b] && ! table->isVoiceStateSteady (voiceNumber, bankWTPosition[b], 0.0f, type, true, follow))
        return false;
    return ! cycleEnds
           || ((params().*oscWTPos[b])->load (std::memory_order_relaxed) * 0.01f == wtPosRamp[b].target
               && table->isVoiceStateSteady (voiceNumber, nextPosition, 0.0f, type, true, follow));
}

void CQUOXSingleNote::renderBankOscillators (RoutingBuffers& buffers, int b, int startSample, int numSamples, BankPitchUpdate* pitch)
{
    if (pitch == nullptr && oscillators[b].takesSteadyRoute && renderSteadyBank (buffers, b, startSample, numSamples))
        return;
    renderBankInFull (buffers, b, startSample, numSamples, pitch);
}

void CQUOXSingleNote::renderBankInFull (RoutingBuffers& buffers, int b, int startSample, int numSamples, BankPitchUpdate* pitch)
{
    auto& P = params();
    auto& osc = oscillators[b];
    auto* bank = poly->oscillatorBanks[(size_t) b].get();
    const int v = voiceNumber;
    const int n = bankOscCount[b];

    // Wave transform of this block: a new type restarts the bank without a cross-fade.
    const int type = asInt (P.*wtfxType[b]);
    const bool typeChanged = type != bankWTFXType[b];
    bankWTFXType[b] = type;
    if (type < 1)
    {
        wtfxRamp[b].jump (0.0f);
        bankWTFXValue[b] = 0.0f;
    }
    else
    {
        const float value = modulated (P.*wtfxValue[b], wtfxDestination[b], startSample);
        if (firstBlock)
            wtfxRamp[b].jump (value);
        else
            wtfxRamp[b].setTarget (value);
    }
    updateBankPhaseAndMorph (b, startSample);
    followBankTable (b, true);

    const float positionScale = 0.01f;
    // A modulated position is read at every update and cycle boundary below: one run of the
    // sub-block's values serves them all (and every voice, where the voices share the value), the
    // values the single evaluations give. Without a run (a drift source, a modulated amount) the
    // reads evaluate one by one.
    const bool positionModulated = settings->m_bDestinationModulated[(size_t) wtPosDestination[b]].load();
    uint64_t positionStamp = 0;
    const float* positionRun = positionModulated && numSamples <= kRenderChunk
                                   ? settings->voiceDestinationRun (P.*oscWTPos[b], wtPosDestination[b], { v, startSample },
                                                                    numSamples, positionRunScratch, nullptr, &positionStamp)
                                   : nullptr;
    auto positionAt = [&] (int sample) {
        const int i = sample - startSample;
        const float value = positionRun != nullptr && i >= 0 && i < numSamples
                                ? positionRun[i]
                                : modulated (P.*oscWTPos[b], wtPosDestination[b], sample);
        return value * positionScale;
    };
    if (typeChanged || firstBlock)
    {
        wtPosRamp[b].jump (positionAt (startSample));
        bankWTPosition[b] = juce::jlimit (0.0f, 1.0f, wtPosRamp[b].current);
        bankWTFXValue[b] = wtfxRamp[b].current;
        bankModCounter[b] = 0;
        bankSamplesSinceCycle[b] = 0;
        bankCycleLength[b] = 0;
        bankRestart[b] = true;
        bankSegmentAtCycleStart[b] = true;
        if (bankFadeActive[b])
            switchToPendingTable (b);
    }

    // Frequency modulation from the next bank's left channel, after its gain and pan.
    const bool fm = type == CQUOXWaveTransforms::kFmFromNext && b < 3;
    const bool direct = startSample + numSamples <= osc.getSlotBufferSize();
    const int at = direct ? startSample : 0;
    const float* modulator = nullptr;
    if (fm && bankOscCount[b + 1] > 0)
        modulator = buffers.perVoiceOscBuffers[(size_t) (b + 1)][(size_t) v].getReadPointer (0, startSample);
    // The slow-rate updates (pitch here, the position below) come every K samples, K = 10 N - 9.
    const int K = 10 * n - 9;
    const bool perSampleIncrements = modulator != nullptr || pitch != nullptr;
    if (perSampleIncrements)
    {
        // Each slot's increment, held between the pitch updates: an update at sample s (when the
        // counter reaches K) sets the increments from sample s + 1 on. One at the last sample is
        // left to the next sub-block's start.
        auto holdIncrements = [&] (int from, int to) {
            // A plain loop: at one slot the pitch moves every sample, and a library call per
            // sample would cost more than the store.
            for (int k = 0; k < n; ++k)
            {
                float* d = osc.incrementBufferData[k] + at;
                const float inc = osc.phaseIncrement[k];
                for (int i = from; i < to; ++i)
                    d[i] = inc;
            }
        };
        int from = 0;
        if (pitch != nullptr && K == 1 && modulator == nullptr && followPitchEverySample (b, startSample, numSamples, at, *pitch))
            from = numSamples;
        else if (pitch != nullptr)
            for (int s = followDetuneUpdates (b, startSample, numSamples, at, juce::jmax (0, K - bankModCounter[b] - 1), K, from, *pitch);
                 s + 1 < numSamples; s += K)
            {
                holdIncrements (from, s + 1);
                updateBankPitch (b, startSample, s + 1, s, *pitch);
                from = s + 1;
            }
        holdIncrements (from, numSamples);
    }
    if (modulator != nullptr)
    {
        // Per-sample increments: each slot's own plus the modulation in cycles per sample.
        const int depthDestination = wtfxDestination[b];
        const bool depthModulated = settings->m_bDestinationModulated[(size_t) depthDestination].load();
        const float perHz = 1.0f / (float) juce::jmax (1, osc.sampleRate);
        float* fmInc = phaseOffsetScratch.getWritePointer (0);
        const float depth = (P.*wtfxValue[b])->load (std::memory_order_relaxed);
        for (int i = 0; i < numSamples; ++i)
        {
            const float d = depthModulated ? modulated (P.*wtfxValue[b], depthDestination, startSample + i) : depth;
            fmInc[i] = d * kFmHzPerDepth * modulator[i] * perHz;
        }
        for (int k = 0; k < n; ++k)
            juce::FloatVectorOperations::add (osc.incrementBufferData[k] + at, fmInc, numSamples);
    }
    // Slot 0's cycle ends come with its phases: one pass instead of a second over the buffers.
    const int wrapsFound = perSampleIncrements ? osc.integrateSlotPhaseBuffers (n, at, numSamples, boundaryScratch) : -1;
    // Phase offset: constant unless it is modulated or still ramping. A held pitch without one
    // leaves its phases unwritten until a render that sounds reads them: a silent table reads none.
    const int phaseOffsetDestination = phaseDestination[b];
    const bool phaseOffsetPerSample
        = settings->m_bDestinationModulated[(size_t) phaseOffsetDestination].load() || phaseRamp[b].stepsLeft > 0;
    const bool holdPhases = ! perSampleIncrements && ! phaseOffsetPerSample && phaseRamp[b].target * 0.01f == 0.0f;
    // Cycle boundaries of slot 0: the samples after which its phase wraps, found before the
    // phase offset moves the read positions.
    int numBoundaries = 0;
    // A held pitch under a moving offset is filled below, where the offsets are known, with them
    // added in the same pass; nothing in between reads the phases.
    bool phasesToFill = false;
    if (! perSampleIncrements)
    {
        // A steady increment wraps at the samples i where phase + (i + 1) x increment reaches
        // the next whole cycle: one division per sub-block instead of a test per sample.
        const double start = CQUOXOscillator::wrapPhaseExact (osc.phase[0]);
        const double inc = (double) osc.phaseIncrement[0];
        if (holdPhases)
            osc.holdPhases (n, at, numSamples);
        else if (phaseOffsetPerSample)
            phasesToFill = true;
        else
            osc.fillPhaseBuffers (n, at, numSamples, false);
        // Increments of a cycle per sample or more (or not finite) have no cycle to follow.
        if (inc > 0.0 && inc < 1.0)
        {
            const double perCycle = 1.0 / inc;
            for (int k = 1; k <= numSamples + 1; ++k)
            {
                // ceil (x) - 1 reaches numSamples exactly where x passes it: the end is found
                // without the ceil (a library call here), and a far end is never made an int.
                const double x = ((double) k - start) * perCycle;
                if (x > (double) numSamples)
                    break;
                const int i = (int) std::ceil (x) - 1;
                if (i >= 0 && (numBoundaries == 0 || i > boundaryScratch[numBoundaries - 1]))
                    boundaryScratch[numBoundaries++] = i;
            }
        }
    }
    else if (wrapsFound >= 0)
        numBoundaries = wrapsFound;
    else
        numBoundaries = QUOXWavetableKernels::findPhaseWraps (osc.phaseBufferData[0] + at, osc.incrementBufferData[0] + at, numSamples,
                                                              (float) osc.phase[0], boundaryScratch);

    {
        const int destination = phaseOffsetDestination;
        float offset = 0.0f;
        if (phaseOffsetPerSample)
        {
            float* off = phaseOffsetScratch.getWritePointer (0);
            // The sub-block's phase targets in one run, and the ramp's steps through them shared
            // with the voices whose ramps stand alike; else one evaluation and step per sample.
            uint64_t stamp = 0;
            const float* targets = numSamples <= kRenderChunk
                                       ? settings->voiceDestinationRun (P.*oscPhase[b], destination, { v, startSample }, numSamples,
                                                                        phaseRunScratch, nullptr, &stamp)
                                       : nullptr;
            const float* values
                = targets != nullptr ? poly->phaseRampRuns[b].nextOfTargets (phaseRamp[b], targets, numSamples, stamp) : nullptr;
            if (values != nullptr)
            {
                // The offsets (the ramp's values in cycles) added and wrapped in one pass; a held
                // pitch's phases are made in that same pass.
                if (phasesToFill)
                    osc.fillPhaseBuffersAddingScaled (n, at, numSamples, values, 0.01f);
                else
                    for (int k = 0; k < n; ++k)
                        QUOXWavetableKernels::addScaledAndWrap (osc.phaseBufferData[k] + at, values, 0.01f, numSamples);
                offset = values[numSamples - 1] * 0.01f;
            }
            else
            {
                if (phasesToFill)
                    osc.fillPhaseBuffers (n, at, numSamples, false);
                for (int i = 0; i < numSamples; ++i)
                {
                    phaseRamp[b].setTarget (modulated (P.*oscPhase[b], destination, startSample + i));
                    off[i] = phaseRamp[b].next() * 0.01f;
                }
                for (int k = 0; k < n; ++k)
                {
                    float* ph = osc.phaseBufferData[k] + at;
                    juce::FloatVectorOperations::add (ph, off, numSamples);
                    QUOXWavetableKernels::wrapPhases (ph, numSamples);
                }
                offset = off[numSamples - 1];
            }
        }
        else
        {
            offset = phaseRamp[b].target * 0.01f;
            if (offset != 0.0f)
                for (int k = 0; k < n; ++k)
                {
                    float* ph = osc.phaseBufferData[k] + at;
                    juce::FloatVectorOperations::add (ph, offset, numSamples);
                    QUOXWavetableKernels::wrapPhases (ph, numSamples);
                }
        }
        if (offset != bankPhaseOffset[b])
        {
            bankPhaseOffset[b] = offset;
            // The flag is read before it is raised: while the offset moves every voice changes it
            // at every call, and a locked exchange per voice and call buys nothing once it is up.
            // A flag already up means a redraw is already due: the editor takes the flag down
            // (exchanging it to false) and then draws, reading the offset (an atomic of its own)
            // at that moment, which comes after this write. Only a draw racing this very write
            // can read the offset before it, and then the next change finds the flag down and
            // raises it again: a raise left out delays a redraw by at most one change and never
            // leaves a raise unanswered, since whoever raised the flag is answered by that draw.
            if (bank != nullptr && ! bank->oscilloscopePositionChanged.load (std::memory_order_relaxed))
                bank->oscilloscopePositionChanged.store (true, std::memory_order_release);
        }
    }

    auto& out = buffers.perVoiceOscBuffers[(size_t) b][(size_t) v];
    if (! direct)
        bankScratch.clear (0, numSamples);
    out.getWritePointer (0); // the renderer adds, so the buffer's zeros must count as written
    auto& target = direct ? out : bankScratch;
    const bool invert = (P.*oscInvert[b])->load (std::memory_order_relaxed) == 1.0f;
    const int frequencyMode = settings->m_iWavetableFrequencyMode.load();
    const bool follow = bank != nullptr && bank->followSelection.load();
    // Transform FM-from-Next reshapes no cycle; its value is the modulation depth.
    auto renderedValue = [&] { return type == CQUOXWaveTransforms::kFmFromNext || type < 1 ? 0.0f : bankWTFXValue[b]; };
    bool changed = false;
    // The cycles that only move the state on (below) ask the table once per pitch; the renders of
    // a cycle that does more forget (the renders after the last question need not).
    OneCopyAnswer oneCopy;

    // Renders [from, to) of this sub-block, cross-faded into the pending table during a soft change.
    auto renderPiece = [&] (int from, int to, bool updateState, bool crossfade) {
        auto* table = bankWaveTable[b].get();
        const int len = to - from;
        if (table == nullptr || len <= 0)
            return;
        const int fadeLength = juce::jmax (1, bankCycleLength[b] - 4);
        const int sinceBefore = bankSamplesSinceCycle[b];
        const int count = sinceBefore + len;
        table->renderForVoice (osc, n, target, at + from, len, bankWTPosition[b], renderedValue(), invert, frequencyMode, v,
                               bankRestart[b], updateState, type, bankCycleLength[b] > 0 ? fadeLength : 0, count, nullptr,
                               &changed, follow);
        bankRestart[b] = false;
        auto* pending = bankPendingWaveTable[b].get();
        if (! crossfade || ! bankFadeCrossing[b] || pending == nullptr)
            return;
        fadeScratch.clear (at + from, len);
        pending->renderForVoice (osc, n, fadeScratch, at + from, len, bankWTPosition[b], renderedValue(), invert, frequencyMode,
                                 v, false, updateState, type, fadeLength, count, table, &changed, follow);
        // The new table rises from 0 to 1 over the cycle, the old one falls to 0.
        const float step = 1.0f / (float) fadeLength;
        for (int ch = 0; ch < 2; ++ch)
        {
            float* o = target.getWritePointer (ch, at + from);
            const float* f = fadeScratch.getReadPointer (ch, at + from);
            for (int i = 0; i < len; ++i)
            {
                const float w = juce::jmin (1.0f, (float) (sinceBefore + i) * step);
                o[i] += w * (f[i] - o[i]);
            }
        }
    };

    // Steady stretches (one fixed position and transform, no table fade) are joined into one render.
    int pendingFrom = 0;
    int cycleFrom = 0;
    auto isSteady = [&] (bool updateState) {
        auto* table = bankWaveTable[b].get();
        return table != nullptr && ! bankRestart[b] && ! bankFadeCrossing[b]
               && table->isVoiceStateSteady (v, bankWTPosition[b], renderedValue(), type, updateState, follow);
    };
    // On a table of one position every morph plays that position: a cycle whose morph alone moves
    // plays as the stretch before it. Where the renders of the stretch and of the cycle would take
    // one copy (the one a render of the stretch takes, suiting the pitch at the cycle's start too),
    // the cycle only moves the voice's state on, and its samples join the stretch rendered later
    // in one piece.
    auto morphAloneMoves = [&] {
        auto* table = bankWaveTable[b].get();
        const float* increments = osc.incrementBufferData[0] + at;
        return table != nullptr && type == 0 && ! bankRestart[b] && ! bankFadeCrossing[b]
               && table->numPositions.load() == 1 && table->transformTypeStart[v] == 0 && table->transformTypeEnd[v] == 0
               && table->transformValueStart[v] == 0.0f && table->transformValueEnd[v] == 0.0f
               && oneCopy.ask (*table, increments[pendingFrom], increments[cycleFrom]);
    };
    auto closePiece = [&] (int to, bool updateState) {
        if (isSteady (updateState))
            return;
        if (morphAloneMoves())
        {
            // A render of no samples, which only moves the state on (and only with updateState).
            if (updateState)
                bankWaveTable[b]->moveVoiceStateOn (v, n, target, bankWTPosition[b], renderedValue(), type, follow);
            return;
        }
        renderPiece (pendingFrom, cycleFrom, false, false);
        renderPiece (cycleFrom, to, updateState, true);
        oneCopy.forget();
        pendingFrom = to;
    };

    // The position ramp moves one step per sample; its target follows the matrix every 10 N - 9
    // samples and at every counted cycle boundary.
    // With one slot (K = 1) a modulated position takes a target at every sample: its ramp's steps
    // through the sub-block's run are worked out up front (shared with the voices whose ramps stand
    // alike), and the transform ramp, stepped one sample at a time there, is caught up where read.
    const float* positionSteps = K == 1 && positionRun != nullptr
                                     ? poly->positionRampRuns[b].currentAfterStepOfTargets (wtPosRamp[b], positionRun, positionScale,
                                                                                            numSamples, positionStamp)
                                     : nullptr;
    int rampCursor = 0;
    auto advanceTo = [&] (int sample) {
        const int steps = sample + 1 - rampCursor;
        if (steps <= 0)
            return;
        rampCursor = sample + 1;
        if (positionSteps == nullptr)
        {
            wtPosRamp[b].skip (steps);
            wtfxRamp[b].skip (steps);
            return;
        }
        // Single steps while the ramp moves (a skip of several adds its step once, multiplied);
        // a ramp at its target stays there.
        int left = steps;
        for (; left > 0 && wtfxRamp[b].stepsLeft > 0; --left)
            wtfxRamp[b].skip (1);
        wtfxRamp[b].skip (left);
    };
    auto followPosition = [&] (int sample) {
        advanceTo (sample);
        if (positionSteps == nullptr)
            wtPosRamp[b].setTarget (positionAt (startSample + sample));
    };
    // The position and transform value a cycle plays are those reached at its first sample, so
    // where the host's blocks begin changes nothing.
    auto takePosition = [&] (int sample) {
        followPosition (sample);
        bankWTPosition[b] = juce::jlimit (0.0f, 1.0f, positionSteps != nullptr ? positionSteps[sample] : wtPosRamp[b].current);
        bankWTFXValue[b] = wtfxRamp[b].current;
    };
    // An unmodulated position is the parameter's value, which holds for the sub-block: after its
    // first update the later ones would set the same target again.
    // A unison count lowered since the last sub-block leaves a counter past the new period: the
    // update is due at once.
    int nextUpdate = juce::jmax (0, K - bankModCounter[b] - 1);
    auto updatesUpTo = [&] (int sample) {
        if (positionSteps != nullptr)
            return;
        for (; nextUpdate <= sample; nextUpdate += K)
        {
            followPosition (nextUpdate);
            if (! positionModulated)
                nextUpdate = std::numeric_limits<int>::max() - K;
        }
    };

    for (int j = 0; j < numBoundaries; ++j)
    {
        const int s = boundaryScratch[j];
        updatesUpTo (s);
        const int since = bankSamplesSinceCycle[b] + (s + 1 - cycleFrom);
        if (bankCycleLength[b] >= 1 && bankCycleLength[b] - since >= 4)
            continue; // earlier than a cycle can end: not a boundary of the played cycle
        closePiece (s + 1, bankSegmentAtCycleStart[b]);
        // The soft change: the cycle after the one that saw the new table cross-fades into it.
        if (bankFadeCrossing[b])
            switchToPendingTable (b);
        else if (bankFadeActive[b] && bankPendingWaveTable[b] != nullptr)
            bankFadeCrossing[b] = true;
        takePosition (s);
        const float inc = osc.incrementBufferData[0][at + s];
        if (inc > 0.0f)
            bankCycleLength[b] = (int) juce::jmin (1.0f / inc + 3.0f, 1.0e9f);
        bankSamplesSinceCycle[b] = 0;
        bankSegmentAtCycleStart[b] = true;
        cycleFrom = s + 1;
    }
    updatesUpTo (numSamples - 1);

    // The remainder: the start of a cycle that the next sub-block closes.
    if (cycleFrom < numSamples || pendingFrom < numSamples)
    {
        if (isSteady (bankSegmentAtCycleStart[b]))
        {
            // A held state renders straight from its position, without the set-up of a render
            // that moves it.
            if (pendingFrom < numSamples
                && ! bankWaveTable[b]->renderHeldState (osc, n, target, at + pendingFrom, numSamples - pendingFrom, invert,
                                                        frequencyMode, v, &changed))
                renderPiece (pendingFrom, numSamples, false, false);
            pendingFrom = numSamples;
        }
        else
            closePiece (numSamples, bankSegmentAtCycleStart[b]);
        // What the cycles that only moved the state on left to render.
        if (pendingFrom < numSamples)
            renderPiece (pendingFrom, numSamples, false, false);
        bankSamplesSinceCycle[b] += numSamples - cycleFrom;
        if (cycleFrom < numSamples)
            bankSegmentAtCycleStart[b] = false;
    }
    bankRestart[b] = false;
    advanceTo (numSamples - 1);
    bankModCounter[b] = (bankModCounter[b] + numSamples) % juce::jmax (1, K);

    // The held phases describe this sub-block only.
    osc.heldPhases.active = false;
    if (! direct)
        RoutingBuffers::addScaled (out, startSample, bankScratch, 0, numSamples, 1.0f);
    if (changed && bank != nullptr)
        bank->oscilloscopeChanged = true;
}
