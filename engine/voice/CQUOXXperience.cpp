#include "engine/voice/CQUOXXperience.h"

#include <cstring>
#include <limits>

#include "engine/effects/CQUOXFXBus.h"
#include "engine/parameters/CQUOXParamState.h"
#include "engine/voice/QUOXVoiceParameterTables.h"
#include "processor/QUOXAudioProcessor.h"

struct CQUOXXperience::BusSources
{
    CQUOXFXBus::Sources sources;
};

CQUOXXperience::CQUOXXperience (QUOXAudioProcessor* processor)
    : m_settingsObject (processor)
{
    m_processor = processor;
    m_effectName = kEngineName;
    m_iBusNr = 0;
    // The engine top is always on and never fades.
    m_bIsOff = false;
    m_bShallBeOff = false;
    m_settings = &m_settingsObject;

    for (int bus = 0; bus < kNumFXBuses; ++bus)
        fxBuses[(size_t) bus] = std::make_unique<CQUOXFXBus> (processor, bus);

    ownedRings.push_back (std::make_unique<OutputRingBuffer> (kInitialRingLength));
    outputRingBuffer = ownedRings.back().get();
    pieceMidi.ensureSize (kPieceMidiBytes);
    busSources = std::make_unique<BusSources> (BusSources { CQUOXFXBus::sourcesOf (m_settingsObject.m_routingBuffers, 0) });
}

void CQUOXXperience::prepareForPlay (int samplesPerBlock, double sampleRate)
{
    for (int i = 0; i < 101 && prepareBusy.load(); ++i)
        juce::Thread::sleep (50);
    if (prepareBusy.exchange (true))
        return;

    auto& s = m_settingsObject;
    if (samplesPerBlock > RoutingBuffers::kMaxBlockSamples)
    {
        errorState = 25;
        showErrorState = true;
        samplesPerBlock = RoutingBuffers::kMaxBlockSamples;
    }
    s.m_iSampleRate = juce::jmax (1, (int) sampleRate);
    // Read by the editor's filter-response workers as well (see CQUOXVcf::reset).
    __atomic_store_n (&s.m_iExpectedSamplesPerBlock, juce::jmax (1, samplesPerBlock), __ATOMIC_RELAXED);
    s.m_msegTiming.sampleRate = s.m_iSampleRate;
    s.m_routingBuffers.resize (s.m_iExpectedSamplesPerBlock, false);
    // Whatever a preparation did to the banks, the next block looks at each of them.
    bankHandOversAnnounced.fetch_or (kEveryBank, std::memory_order_release);
    if (s.m_paramState != nullptr && s.m_paramState->m_fMasterVolumedB != nullptr)
        poly.prepareForPlay();
    for (auto& bus : fxBuses)
        bus->prepareToPlay (s.m_iExpectedSamplesPerBlock, s.m_iSampleRate);
    s.updateModMatrixFlags();

    if (s.m_paramState != nullptr && s.m_paramState->m_fMasterVolumedB != nullptr)
    {
        const float g = (float) std::pow (10.0, (double) s.m_paramState->m_fMasterVolumedB->load() * 0.05);
        s.masterGainCurrent = s.masterGainTarget = g;
    }
    s.masterGainRampLeft = 0;
    s.m_dPpqPosition = 0.0;
    s.m_dBpm = 0.0;
    s.m_dPpqLoopStart = 0.0;
    s.m_dPpqLoopEnd = 0.0;
    s.m_dPpqPositionOfLastBarStart = 0.0;
    s.m_bIsPlaying = false;
    s.m_bIsLooping = false;

    if (getOutputRingBuffer()->getLength() != kPreparedRingLength)
    {
        ownedRings.push_back (std::make_unique<OutputRingBuffer> (kPreparedRingLength));
        outputRingBuffer = ownedRings.back().get();
    }
    outputSilent = false;
    if (! poly.synthesiser.sounds.empty())
        poly.synthesiser.sounds.front()->collectRetired();
    prepareBusy = false;
}

void CQUOXXperience::retimeForTempo()
{
    // Synced LFOs, the patterns and the tempo-synced effects follow the tempo.
    auto& s = m_settingsObject;
    for (auto& bus : fxBuses)
        for (auto& slot : bus->fxSlots)
            if (slot.effect != nullptr)
                slot.effect->updateTiming();
    auto& P = *s.m_paramState;
    for (int k = 0; k < 5; ++k)
        if ((P.*QUOXVoiceParameterTables::lfoSynch[k])->load() == 1.0f)
            poly.updateLFO (k);
    for (int m = 0; m < 5; ++m)
        retimeMSEG (m, true);
    retimeSyncedStepPatterns();
}

void CQUOXXperience::retimeMSEG (int m, bool includeAudioCopy)
{
    auto& s = m_settingsObject;
    auto& P = *s.m_paramState;
    const std::atomic<float>* msegSynch[5] = { P.m_bMSEGSynch_MSEG1, P.m_bMSEGSynch_MSEG2, P.m_bMSEGSynch_MSEG3, P.m_bMSEGSynch_MSEG4,
                                               P.m_bMSEGSynch_MSEG5 };
    const double bpm = s.m_dBpm.load();
    auto retime = [&] (CQUOXMSEGData& data) {
        data.needsRecalc = 1;
        data.m_bSynch = msegSynch[m]->load() != 0.0f;
        if (data.m_bSynch)
        {
            data.setAttackSteps (bpm, (double) (float) data.m_fAttackSteps);
            data.setDecaySteps (bpm, (double) (float) data.m_fDecaySteps);
            data.setReleaseSteps (bpm, (double) (float) data.m_fReleaseSteps);
        }
    };
    if (includeAudioCopy)
        retime (s.m_MSEGData[m]);
    // The edited copy may be in an editor's hands (a point being dragged): it is re-timed at a
    // later block rather than written under the editor or waited for.
    auto& edited = s.m_MSEGData_changed[m];
    const juce::ScopedTryLock lock (edited.editLock);
    msegRetimePending[m] = ! lock.isLocked();
    if (lock.isLocked())
        retime (edited);
}

void CQUOXXperience::retimePendingMSEGs()
{
    // Asked at every block: the five looks are written out.
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC unroll 5
#endif
    for (int m = 0; m < 5; ++m)
        if (msegRetimePending[m].load())
            retimeMSEG (m, false);
}

namespace
{
// The number that follows a prefix ("m_uModMatSrce12" gives 12), read without building a new
// string: this runs on the audio thread for automated slots.
int numberAfterPrefix (const juce::String& id, int prefixLength)
{
    int n = 0;
    for (auto p = id.getCharPointer() + prefixLength; ! p.isEmpty(); ++p)
        if (p.isDigit())
            n = n * 10 + (int) (*p - '0');
    return n;
}

// A listener's pattern row. The listener runs on whatever thread set the parameter, the audio
// thread among them: an editor holding the pattern for a whole edit is never waited for, the row
// is marked for a later block instead (see CQUOXDeferredPatternRows).
template <typename DeferredRows, typename Apply>
void applyOrDefer (juce::CriticalSection& editLock, DeferredRows& deferred, int pattern, int row, int loadSequence, Apply&& apply)
{
    const juce::ScopedTryLock lock (editLock);
    if (lock.isLocked())
        apply();
    else
        deferred.defer (pattern, row, loadSequence);
}
} // namespace

float CQUOXXperience::stepSequencerStepMs (int s, bool synced) const
{
    const auto& P = *m_settingsObject.m_paramState;
    if (synced)
        return (float) (QUOXVoiceParameterTables::beatFraction ((int) (P.*QUOXVoiceParameterTables::stepSeqTimeBeats[s])->load())
                        * QUOXVoiceParameterTables::msPerBeat (m_settingsObject.m_dBpm.load()));
    return (P.*QUOXVoiceParameterTables::stepSeqSpeed[s])->load();
}

void CQUOXXperience::retimeStepPattern (CQUOXMSEGData& data, float stepMs)
{
    // The whole pattern is its steps: no attack or release phase.
    data.stepLength = stepMs;
    data.decayTime = data.m_fDecayTimeExternalSet = (double) stepMs * (double) data.numSteps;
    data.attackTime = data.m_fAttackTimeExternalSet = 0.0;
    data.releaseTime = data.m_fReleaseTimeExternalSet = 0.0;
    data.timesChanged = 1;
    data.shapeChanged = 1;
    data.needsRecalc = 1;
}

void CQUOXXperience::retimeSyncedStepPatterns()
{
    auto& s = m_settingsObject;
    const auto& P = *s.m_paramState;
    for (int n = 0; n < 3; ++n)
    {
        if ((P.*QUOXVoiceParameterTables::stepSeqSynch[n])->load() != 1.0f)
        {
            stepRetimePending[n] = false;
            continue;
        }
        const float stepMs = stepSequencerStepMs (n, true);
        retimeStepPattern (s.m_StepSeqData[n], stepMs);
        auto& edited = s.m_StepSeqData_changed[n];
        const juce::ScopedTryLock lock (edited.editLock);
        stepRetimePending[n] = ! lock.isLocked();
        if (lock.isLocked())
            retimeStepPattern (edited, stepMs);
    }
}

bool CQUOXXperience::handleStepSequencerChange (const juce::String& id, float newValue)
{
    static constexpr const char* prefixes[kNumStepSeqRows] = { "m_fGlide_STEPSEQ", "m_fGate_STEPSEQ", "m_bStepSeqSynch_STEPSEQ",
                                                               "m_fStepSeqSpeed_STEPSEQ", "m_uStepSeqTimeBeats_STEPSEQ" };
    int row = -1;
    for (int i = 0; i < kNumStepSeqRows && row < 0; ++i)
        if (id.startsWith (prefixes[i]))
            row = i;
    if (row < 0)
        return false;
    const int n = numberAfterPrefix (id, (int) std::strlen (prefixes[row])) - 1;
    if (n < 0 || n >= 3)
        return true;
    applyOrDefer (m_settingsObject.m_StepSeqData_changed[n].editLock, deferredStepSeqRows, n, row, patchLoadSequence(), [&] {
        applyDeferredStepSeqRows (n);
        applyStepSeqRow (n, row, newValue);
    });
    return true;
}

void CQUOXXperience::applyStepSeqRow (int n, int row, float value)
{
    const bool synced = (m_settingsObject.m_paramState.get()->*QUOXVoiceParameterTables::stepSeqSynch[n])->load() == 1.0f;
    auto& data = m_settingsObject.m_StepSeqData_changed[n];
    switch (row)
    {
        case 0:
        case 1:
            data.updateStepSeqPattern (row == 0 ? value : data.glide, row == 1 ? value : data.gate);
            data.timesChanged = 1;
            data.needsRecalc = 1;
            break;
        case 2: retimeStepPattern (data, stepSequencerStepMs (n, synced)); break;
        case 3:
            if (! synced)
                retimeStepPattern (data, stepSequencerStepMs (n, false));
            break;
        case 4:
            if (synced)
                retimeStepPattern (data, stepSequencerStepMs (n, true));
            break;
        default: break;
    }
}

int CQUOXXperience::patchLoadSequence() const noexcept
{
    return m_processor != nullptr ? m_processor->patchLoadCounter.load (std::memory_order_acquire) : 0;
}

void CQUOXXperience::applyDeferredMSEGRows (int n)
{
    using namespace QUOXVoiceParameterTables;
    static constexpr const Field* rowTables[kNumMSEGRows] = { msegAttackSteps, msegDecaySteps, msegReleaseSteps,
                                                              msegSynch,       msegTimeBeats,  msegAttack,
                                                              msegDecay,       msegRelease,    msegSustain };
    const auto rows = deferredMSEGRows.take (n, patchLoadSequence());
    const auto& P = *m_settingsObject.m_paramState;
    for (int row = 0; row < kNumMSEGRows; ++row)
        if ((rows & (1u << row)) != 0)
            applyMSEGRow (n, row, (P.*rowTables[row][n])->load());
}

void CQUOXXperience::applyDeferredStepSeqRows (int n)
{
    using namespace QUOXVoiceParameterTables;
    static constexpr const Field* rowTables[kNumStepSeqRows] = { stepSeqGlide, stepSeqGate, stepSeqSynch, stepSeqSpeed,
                                                                 stepSeqTimeBeats };
    const auto rows = deferredStepSeqRows.take (n, patchLoadSequence());
    const auto& P = *m_settingsObject.m_paramState;
    for (int row = 0; row < kNumStepSeqRows; ++row)
        if ((rows & (1u << row)) != 0)
            applyStepSeqRow (n, row, (P.*rowTables[row][n])->load());
}

void CQUOXXperience::applyDeferredPatternRows()
{
    // Nothing marked in almost every block: no lock is tried then.
    if (suspendFlag.load())
        return;
    // Only a mark makes a row pending, and each is counted: with no mark since a pass that left
    // nothing pending, the eight patterns are not looked at.
    const int msegMarks = deferredMSEGRows.numMarksMade(), stepSeqMarks = deferredStepSeqRows.numMarksMade();
    if (msegMarks == patternMarksSettled[0].load (std::memory_order_relaxed)
        && stepSeqMarks == patternMarksSettled[1].load (std::memory_order_relaxed))
        return;
    bool leftPending = false;
    auto applyWhenFree = [this, &leftPending] (auto& deferred, CQUOXMSEGData* edited, int count, void (CQUOXXperience::*apply) (int)) {
        for (int n = 0; n < count; ++n)
            if (deferred.isPending (n))
            {
                // Still busy: the rows stay marked for the next block.
                const juce::ScopedTryLock lock (edited[n].editLock);
                if (lock.isLocked())
                    (this->*apply) (n);
                else
                    leftPending = true;
            }
    };
    applyWhenFree (deferredMSEGRows, m_settingsObject.m_MSEGData_changed, 5, &CQUOXXperience::applyDeferredMSEGRows);
    applyWhenFree (deferredStepSeqRows, m_settingsObject.m_StepSeqData_changed, 3, &CQUOXXperience::applyDeferredStepSeqRows);
    if (! leftPending)
    {
        patternMarksSettled[0].store (msegMarks, std::memory_order_relaxed);
        patternMarksSettled[1].store (stepSeqMarks, std::memory_order_relaxed);
    }
}

uint32_t CQUOXXperience::computeModulatorFlags()
{
    using namespace QUOXVoiceParameterTables;
    auto& s = m_settingsObject;
    auto& P = *s.m_paramState;
    auto& rb = s.m_routingBuffers;
    auto on = [] (const std::atomic<float>* p) { return p->load() == 1.0f; };
    // Bit m (0..4) when the choice holds first + m exactly: each choice is read once for all five
    // envelopes, not once for each, and names the envelope it compares equal to.
    auto envelopeBit = [] (const std::atomic<float>* p, int first) {
        const float x = p->load();
        if (! (x >= (float) first && x < (float) (first + 5)) || x != (float) (int) x)
            return 0u;
        return 1u << ((int) x - first);
    };
    const uint32_t sources = s.modMatrixSourcesInUse();
    rb.matrixSourcesInUse = sources;
    rb.matrixSourcesKnown = true;
    auto inUse = [sources] (int source) { return (sources >> source & 1u) != 0; };
    // Asked at every block: the short runs over the banks, filters and modulators are written out.
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC unroll 5
#endif
    for (int k = 0; k < 5; ++k)
        rb.lfoNeeded[k] = inUse (9 + k);
    uint32_t envelopes = sources >> 4 & 0x1fu;
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC unroll 5
#endif
    for (int b = 0; b < 4; ++b)
        if (on (P.*oscOnOff[b]))
            envelopes |= envelopeBit (P.*oscVCAEnv[b], 0);
    if (on (P.m_bNoiseOnOff))
        envelopes |= envelopeBit (P.m_uVCAEnv_Noise, 0);
    if (on (P.m_bSamplerOnOff))
        envelopes |= envelopeBit (P.m_uVCAEnv_Sampler, 0);
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC unroll 5
#endif
    for (int f = 0; f < 3; ++f)
        if (on (P.*filterOnOff[f]))
            envelopes |= envelopeBit (P.*filterEnv[f], 0);
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC unroll 5
#endif
    for (int k = 0; k < 5; ++k)
        if (rb.lfoNeeded[k])
            envelopes |= envelopeBit (P.*lfoMSEG[k], 1);
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC unroll 5
#endif
    for (int m = 0; m < 5; ++m)
        rb.msegNeeded[m] = (envelopes >> m & 1u) != 0;
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC unroll 5
#endif
    for (int n = 0; n < 3; ++n)
        rb.stepSeqNeeded[n] = inUse (14 + n);
    return sources;
}

void CQUOXXperience::advanceMasterGain (int n)
{
    auto& s = m_settingsObject;
    // Looked at before it is taken: a plain load costs far less than the exchange.
    if (s.masterGainPending.load (std::memory_order_relaxed) && s.masterGainPending.exchange (false, std::memory_order_acq_rel))
    {
        // With a voice rendered in the last block the change ramps, otherwise it jumps.
        const float g = s.pendingMasterGain.load();
        if (poly.voicesRendered > 0 && s.masterGainRampLength > 0)
        {
            if (g != s.masterGainTarget)
            {
                s.masterGainTarget = g;
                s.masterGainRampLeft = s.masterGainRampLength;
                s.masterGainRampStep = (g - s.masterGainCurrent) / (float) s.masterGainRampLength;
            }
        }
        else
        {
            s.masterGainCurrent = s.masterGainTarget = g;
            s.masterGainRampLeft = 0;
        }
    }
    const int r = s.masterGainRampLeft;
    float gain;
    int remaining = 0;
    if (r <= 0)
        gain = s.masterGainTarget;
    else if (r == 1)
    {
        s.masterGainCurrent = s.masterGainTarget;
        gain = s.masterGainTarget;
    }
    else
    {
        s.masterGainCurrent += s.masterGainRampStep;
        gain = s.masterGainCurrent;
        remaining = r - 1;
    }
    s.masterGainForBlock = gain;
    if (remaining < n)
    {
        s.masterGainCurrent = s.masterGainTarget;
        s.masterGainRampLeft = 0;
    }
    else
    {
        s.masterGainCurrent += (float) (n - 1) * s.masterGainRampStep;
        s.masterGainRampLeft = remaining - (n - 1);
    }
}

void CQUOXXperience::readAudioInput (const juce::AudioBuffer<float>& io, int n, bool envelopeInUse)
{
    auto& s = m_settingsObject;
    auto& rb = s.m_routingBuffers;
    if (n <= 0)
        return;
    float* in = rb.inputWaveBuffer.getWritePointer (0);
    const bool heard = io.getNumChannels() > 0 && ! io.hasBeenCleared();
    // One sample (the smallest host block) is copied or cleared here: the framework's call costs
    // more than the sample.
    if (n == 1)
        in[0] = heard ? *io.getReadPointer (0) : 0.0f;
    else if (heard)
        juce::FloatVectorOperations::copy (in, io.getReadPointer (0), n);
    else
        juce::FloatVectorOperations::clear (in, n);
    if (! envelopeInUse)
        return;
    float level = s.inputEnvelopeLevel;
    float* env = rb.inputEnvelopeBuffer.getWritePointer (0);
    for (int i = 0; i < n; ++i)
    {
        const float a = std::abs (in[i]);
        if (a > level)
            level = (a - level) * 0.9f + level;
        else if (level > a)
            level = level + (a - level) * 0.1f;
        env[i] = level;
    }
    s.inputEnvelopeLevel = std::isfinite (level) ? level : 0.0f;
}

void CQUOXXperience::mixMaster (int n)
{
    using namespace QUOXVoiceParameterTables;
    auto& s = m_settingsObject;
    auto& P = *s.m_paramState;
    auto& rb = s.m_routingBuffers;
    auto& master = rb.masterBuffer;
    if (n < 1)
        return;
    // A silent source adds nothing, whatever its routing says: its routing choices (each in a
    // cache line of its own) are read only for a source that holds sound, in the same order.
    auto isMaster = [] (const std::atomic<float>* p) { return p->load() == 7.0f; };
    auto add = [&] (const juce::AudioBuffer<float>& source) { RoutingBuffers::addScaled (master, 0, source, 0, n, 1.0f); };
    for (int b = 0; b < 4; ++b)
    {
        const auto& source = rb.oscBuffers[(size_t) b];
        if (! source.hasBeenCleared() && (isMaster (P.*oscRouting1[b]) || isMaster (P.*oscRouting2[b])))
            add (source);
    }
    if (! rb.noiseBuffer.hasBeenCleared() && (isMaster (P.m_uNoiseRouting1) || isMaster (P.m_uNoiseRouting2)))
        add (rb.noiseBuffer);
    if (! rb.samplerBuffer.hasBeenCleared() && (isMaster (P.m_uSamplerRouting1) || isMaster (P.m_uSamplerRouting2)))
        add (rb.samplerBuffer);
    for (int f = 0; f < 3; ++f)
    {
        const auto& source = rb.filterBuffers[(size_t) f];
        if (source.hasBeenCleared())
            continue;
        if (isMaster (P.*filterRouting1[f]))
            add (source);
        if (isMaster (P.*filterRouting2[f]))
            add (source);
    }
    const std::atomic<float>* busRouting[3] = { P.m_uFxBusRouting, P.m_uFxBusRouting_Bus2, P.m_uFxBusRouting_Bus3 };
    for (int bus = 0; bus < 3; ++bus)
    {
        const auto& source = rb.fxBusBuffers[(size_t) bus];
        if (! source.hasBeenCleared() && busRouting[bus]->load() == 3.0f)
            add (source);
    }
}

void CQUOXXperience::applyFade (juce::AudioBuffer<float>& io, int n, float g0, float g1)
{
    if (io.hasBeenCleared() || (g0 == 1.0f && g1 == 1.0f))
        return;
    for (int ch = 0; ch < io.getNumChannels(); ++ch)
    {
        float* x = io.getWritePointer (ch);
        if (g0 == g1)
            juce::FloatVectorOperations::multiply (x, g0, n);
        else
            for (int i = 0; i < n; ++i)
                x[i] *= g0 + (float) i * (g1 - g0) / (float) n;
    }
}

void CQUOXXperience::processAudioBuffer (juce::AudioBuffer<float>& io, juce::MidiBuffer& midi, bool isPlaying, bool isLooping,
                                         double ppqPosition, double ppqLoopStart, double ppqLoopEnd,
                                         double ppqPositionOfLastBarStart, double bpm)
{
    const int n = io.getNumSamples();

    // A refused block is answered with silence: passing the input through would send whatever the
    // host left in the buffer (input or garbage) to the speakers.
    if (n > RoutingBuffers::kMaxBlockSamples)
    {
        errorState = 25;
        showErrorState = true;
        if (! io.hasBeenCleared())
            io.clear();
        return;
    }

    // Every buffer on the way (the routing set, the banks, the effect buses and their
    // oversamplers) holds the prepared block size and no more, and the audio thread may not grow
    // them: a host block longer than that (a host that changed its buffer size without preparing
    // again) is rendered in pieces of the prepared size, each with its own MIDI and transport
    // position, as the same audio would be in blocks of that size. An engine never prepared has
    // no such size and renders the block whole.
    const int piece = __atomic_load_n (&m_settingsObject.m_iExpectedSamplesPerBlock, __ATOMIC_RELAXED);
    if (piece <= 0 || n <= piece)
    {
        renderPiece (io, midi, isPlaying, isLooping, ppqPosition, ppqLoopStart, ppqLoopEnd, ppqPositionOfLastBarStart, bpm);
        return;
    }

    const double samplesToBeats = isPlaying && std::isfinite (bpm) && bpm > 0.0 && m_settingsObject.m_iSampleRate > 0
                                      ? bpm / (60.0 * (double) m_settingsObject.m_iSampleRate)
                                      : 0.0;
    for (int start = 0; start < n; start += piece)
    {
        const int length = juce::jmin (piece, n - start);
        // Taking the write pointers lowers the buffer's is-clear flag, which the views' writes
        // would not.
        juce::AudioBuffer<float> view (io.getArrayOfWritePointers(), io.getNumChannels(), start, length);
        copyPieceMidi (midi, start, length, start + length >= n);
        renderPiece (view, pieceMidi, isPlaying, isLooping, ppqPosition + (double) start * samplesToBeats, ppqLoopStart, ppqLoopEnd,
                     ppqPositionOfLastBarStart, bpm);
    }
    pieceMidi.clear();
}

void CQUOXXperience::copyPieceMidi (const juce::MidiBuffer& midi, int start, int length, bool lastPiece)
{
    // Each event goes to the piece that holds its sample, at its position within that piece; one
    // before the block goes to the first piece and one past its end to the last, as an unsplit
    // block would place them. The room reserved up front bounds the copy, so it never allocates.
    pieceMidi.clear();
    const int end = start + length;
    for (const auto event : midi)
    {
        const int position = event.samplePosition;
        const bool inPiece = (position >= start || start == 0) && (position < end || lastPiece);
        if (! inPiece)
            continue;
        const int needed = pieceMidi.data.size() + (int) sizeof (int32_t) + (int) sizeof (uint16_t) + event.numBytes;
        if (needed > kPieceMidiBytes)
            break;
        pieceMidi.addEvent (event.data, event.numBytes, position - start);
    }
}

void CQUOXXperience::renderPiece (juce::AudioBuffer<float>& io, juce::MidiBuffer& midi, bool isPlaying, bool isLooping,
                                  double ppqPosition, double ppqLoopStart, double ppqLoopEnd, double ppqPositionOfLastBarStart,
                                  double bpm)
{
    auto& s = m_settingsObject;
    const int n = io.getNumSamples();
    auto silence = [&io] {
        if (! io.hasBeenCleared())
            io.clear();
    };

    // The transport is published for readers of single values (the editors, a patch load): a
    // release store is enough, and it spares the locked instruction a sequentially consistent
    // store costs at every block.
    constexpr auto publish = std::memory_order_release;
    s.m_bIsPlaying.store (isPlaying, publish);
    s.m_bIsLooping.store (isLooping, publish);
    s.m_dPpqPosition.store (ppqPosition, publish);
    s.m_dPpqLoopStart.store (ppqLoopStart, publish);
    s.m_dPpqLoopEnd.store (ppqLoopEnd, publish);
    s.m_dPpqPositionOfLastBarStart.store (ppqPositionOfLastBarStart, publish);
    const bool tempoChanged = ! std::isnan (bpm) && bpm != s.m_dBpm.load();
    s.m_dBpm.store (bpm, publish);
    s.m_msegTiming.sampleRate = s.m_iSampleRate;
    s.m_msegTiming.bpm = bpm;
    s.m_msegTiming.ppqPosition = ppqPosition;
    s.m_msegTiming.isPlaying = isPlaying;
    if (tempoChanged)
        retimeForTempo();
    else
    {
        if (stepRetimePending[0].load() || stepRetimePending[1].load() || stepRetimePending[2].load())
            retimeSyncedStepPatterns();
        retimePendingMSEGs();
    }
    applyDeferredPatternRows();

    if (suspendFlag.load())
    {
        acknowledgeFlag = true;
        silence();
        fadeOutSamplesLeft = 0;
        fadeInSamplesLeft = 0;
        return;
    }

    if (outputSilent.load() && fadeOutSamplesLeft.load() == 0 && fadeInSamplesLeft.load() == 0 && midi.isEmpty()
        && poly.synthesiser.heldKeyCount == 0 && ! poly.oscillatorBanks[0]->isAnyVoicePlaying()
        && (s.m_paramState->m_bARPOnOff->load() == 0.0f || poly.numArpHeld() == 0)
        && silentMilliseconds.load() > 2000)
    {
        // The hand-overs go on in silence: an edited table is played by the next note and is
        // what a save writes, however long the instrument has been quiet.
        for (auto& bank : poly.oscillatorBanks)
        {
            bank->fadeRunning.store (false);
            bank->acceptChangedWaveTable();
        }
        silence();
        finishBlock();
        keepUnsettledBanksDue (kEveryBank);
        fadeOutSamplesLeft = 0;
        fadeInSamplesLeft = 0;
        return;
    }

    // Only the banks with work: a settled bank that nothing announced would find none.
    takeBankAnnouncements();
    for (uint32_t due = bankHandOversDue; due != 0; due &= due - 1)
        poly.oscillatorBanks[(size_t) __builtin_ctz (due)]->acceptChangedWaveTable();
    // Edits handed in between blocks (a set parameter, a restored patch, the first block after a
    // prepare) hold from this block's first sample, not from the next block on.
    m_settingsObject.takeOverEditedPatterns();
    if (! poly.synthesiser.sounds.empty())
        poly.synthesiser.sounds.front()->takeOverPending();

    // Within the prepared size (see processAudioBuffer) this only clears; only an engine that was
    // never prepared grows the set here.
    s.m_routingBuffers.resize (n, true);
    // The matrix sources are scanned once for the flags and the input envelope.
    const uint32_t matrixSources = computeModulatorFlags();
    advanceMasterGain (n);
    readAudioInput (io, n, (matrixSources >> 23 & 1u) != 0);
    silence();

    poly.processAudioBuffer (s.m_routingBuffers, midi);

    // Each bus gathers what is routed to it (an earlier bus included), runs its effects in place
    // and leaves the result in its buffer for the master mix.
    auto& sources = busSources->sources;
    sources.numSamples = n;
    sources.routing = CQUOXFXBus::routingOf (*s.m_paramState);
    sources.routingRead = true;
    for (auto& bus : fxBuses)
        bus->processBlock (sources, midi, poly.synthesiser.oldestVoiceNumber);
    mixMaster (n);

    const float gain = s.masterGainForBlock;
    auto& master = s.m_routingBuffers.masterBuffer;
    // A one-sample block copies and looks at its sample here: the framework's calls per channel
    // cost several times the sample. Each gets the same single product, and the range of one
    // sample is that sample at both ends.
    if (! master.hasBeenCleared() && gain != 0.0f)
        for (int ch = 0; ch < juce::jmin (2, io.getNumChannels()); ++ch)
        {
            if (n == 1)
            {
                const float x = *master.getReadPointer (ch);
                *io.getWritePointer (ch) = gain == 1.0f ? x : x * gain;
            }
            else if (gain == 1.0f)
                io.copyFrom (ch, 0, master, ch, 0, n);
            else
                io.copyFrom (ch, 0, master.getReadPointer (ch), n, gain);
        }

    bool silent = true;
    if (! io.hasBeenCleared())
        for (int ch = 0; ch < juce::jmin (2, io.getNumChannels()) && silent; ++ch)
        {
            const float* x = io.getReadPointer (ch);
            const auto range = n == 1 ? juce::Range<float> (x[0], x[0]) : juce::FloatVectorOperations::findMinAndMax (x, n);
            silent = range.getStart() >= -1.175494351e-7f && range.getEnd() <= 1.175494351e-7f
                     && std::isfinite (range.getStart()) && std::isfinite (range.getEnd());
            if (! std::isfinite (range.getStart()) || ! std::isfinite (range.getEnd()))
            {
                // A runaway state never reaches the speakers.
                silence();
                silent = true;
            }
        }
    if (! silent)
    {
        outputSilent.store (false, std::memory_order_release);
        silentMilliseconds.store (0, std::memory_order_release);
        silentSamples = 0;
    }
    else
    {
        outputSilent = true;
        // Counted in samples: each block's length rounded up to whole milliseconds made a host
        // block of one sample count as a millisecond, and the skip began after 42 ms.
        silentSamples += n;
        const int rate = s.m_iSampleRate;
        if (rate > 0)
            silentMilliseconds = (int) juce::jmin<int64_t> (silentSamples * 1000 / rate, std::numeric_limits<int>::max());
        silence();
    }

    const int fadeOut = fadeOutSamplesLeft.load();
    if (fadeOut > 0 && io.getNumChannels() > 0)
    {
        const float g0 = juce::jlimit (0.0f, 1.0f, (float) fadeOut / (float) fadeLengthSamples);
        const float g1 = juce::jlimit (0.0f, 1.0f, (float) (fadeOut - n) / (float) fadeLengthSamples);
        applyFade (io, n, g0, g1);
        fadeOutSamplesLeft = juce::jmax (fadeOut - n, 0);
    }
    const int fadeIn = fadeInSamplesLeft.load();
    if (fadeIn > 0)
    {
        const float g0 = juce::jlimit (0.0f, 1.0f, 1.0f - (float) fadeIn / (float) fadeLengthSamples);
        const float g1 = juce::jlimit (0.0f, 1.0f, 1.0f - (float) (fadeIn - n) / (float) fadeLengthSamples);
        applyFade (io, n, g0, g1);
        fadeInSamplesLeft = juce::jmax (fadeIn - n, 0);
    }

    finishBlockFor (bankHandOversDue);
    keepUnsettledBanksDue (bankHandOversDue);
}

void CQUOXXperience::finishBlock()
{
    finishBlockFor (kEveryBank);
}

void CQUOXXperience::finishBlockFor (uint32_t banks)
{
    // Rows deferred during this block reach the played copy with the hand-over just below.
    applyDeferredPatternRows();
    for (; banks != 0; banks &= banks - 1)
        if (auto& bank = poly.oscillatorBanks[(size_t) __builtin_ctz (banks)]; bank != nullptr)
            bank->publishPendingWaveTable();
    m_settingsObject.takeOverEditedPatterns();
    if (! poly.synthesiser.sounds.empty())
        poly.synthesiser.sounds.front()->takeOverPending();
}

void CQUOXXperience::takeBankAnnouncements() noexcept
{
    // Looked at before it is taken: nearly every block finds nothing announced, and a plain load
    // costs far less than the exchange. The acquire of the exchange pairs with each writer's
    // release after its stores, so the bank's look below sees what was handed in; a bit set after
    // the exchange stays in the word for the next block, and only this exchange clears bits.
    if (bankHandOversAnnounced.load (std::memory_order_relaxed) != 0)
        bankHandOversDue |= bankHandOversAnnounced.exchange (0, std::memory_order_acq_rel) & kEveryBank;
}

void CQUOXXperience::keepUnsettledBanksDue (uint32_t banks) noexcept
{
    uint32_t unsettled = bankHandOversDue & ~banks;
    for (; banks != 0; banks &= banks - 1)
    {
        const int b = __builtin_ctz (banks);
        if (const auto& bank = poly.oscillatorBanks[(size_t) b]; bank != nullptr && ! bank->handOverSettled())
            unsettled |= 1u << b;
    }
    bankHandOversDue = unsettled;
}

void CQUOXXperience::takeOverWhileIdle()
{
    // No block runs: a bank whose voices are all quiet has no fade to finish, so its edited table
    // becomes current now. A bank still sounding keeps its fade for the next block.
    for (auto& bank : poly.oscillatorBanks)
    {
        if (bank == nullptr)
            continue;
        if (! bank->isAnyVoicePlaying())
            bank->fadeRunning.store (false);
        bank->acceptChangedWaveTable();
    }
    finishBlock();
}

CQUOXXperience::~CQUOXXperience() = default;


bool CQUOXXperience::handleMSEGChange (const juce::String& id, float newValue)
{
    // Shape changes go to the edited copy under its lock and are handed to the audio copy at the
    // end of the next block: a listener on another thread never rewrites the shape a voice plays.
    static constexpr const char* prefixes[kNumMSEGRows] = { "m_fAttackSteps_MSEG", "m_fDecaySteps_MSEG", "m_fReleaseSteps_MSEG",
                                                            "m_bMSEGSynch_MSEG",   "m_uMSEGTimeBeats_MSEG", "m_fAttackTime_MSEG",
                                                            "m_fDecayTime_MSEG",   "m_fReleaseTime_MSEG",   "m_fSustainLevel_MSEG" };
    int row = -1;
    for (int i = 0; i < kNumMSEGRows && row < 0; ++i)
        if (id.startsWith (prefixes[i]))
            row = i;
    if (row < 0)
        return false;
    const int n = numberAfterPrefix (id, (int) std::strlen (prefixes[row])) - 1;
    // A patch load or prepare rewrites the shapes while the engine is suspended.
    if (n < 0 || n >= 5 || suspendFlag.load())
        return true;

    applyOrDefer (m_settingsObject.m_MSEGData_changed[n].editLock, deferredMSEGRows, n, row, patchLoadSequence(), [&] {
        applyDeferredMSEGRows (n);
        applyMSEGRow (n, row, newValue);
    });
    return true;
}

void CQUOXXperience::applyMSEGRow (int n, int row, float newValue)
{
    auto& settings = m_settingsObject;
    auto& P = *settings.m_paramState;
    auto& data = settings.m_MSEGData_changed[n];
    const double bpm = settings.m_dBpm.load();
    const double value = (double) newValue;
    auto changed = [&data] {
        data.shapeChanged = 1;
        data.timesChanged = 1;
        data.needsRecalc = 1;
    };
    const int decayIndex = data.lastDecayIndex();
    const int points = (int) data.controlPoints.size();
    switch (row)
    {
        case 0: data.setAttackSteps (bpm, (double) (float) value); break;
        case 1: data.setDecaySteps (bpm, (double) (float) value); break;
        case 2: data.setReleaseSteps (bpm, (double) (float) value); break;
        case 3:
        case 4:
        {
            if (row == 3)
            {
                data.m_bSynch = value != 0.0;
                data.m_uTimeBeats = (int) (P.*QUOXVoiceParameterTables::msegTimeBeats[n])->load();
            }
            else
                data.m_uTimeBeats = (int) value;
            if (data.m_bSynch)
            {
                if (row == 3)
                {
                    // Keep the envelope's length: its times become steps at the current tempo.
                    const float f = (float) QUOXVoiceParameterTables::beatFraction (data.m_uTimeBeats);
                    const float b = (float) QUOXVoiceParameterTables::msPerBeat (bpm);
                    if (f * b > 0.0f)
                    {
                        data.setAttackSteps (bpm, (double) (float) (data.attackTime / (double) (f * b)));
                        data.setDecaySteps (bpm, (double) (float) (data.decayTime / (double) (f * b)));
                        data.setReleaseSteps (bpm, (double) (float) (data.releaseTime / (double) (f * b)));
                    }
                }
                else
                {
                    data.setAttackSteps (bpm, (double) (float) data.m_fAttackSteps);
                    data.setDecaySteps (bpm, (double) (float) data.m_fDecaySteps);
                    data.setReleaseSteps (bpm, (double) (float) data.m_fReleaseSteps);
                }
            }
            break;
        }
        case 5:
            if (points == 0 || decayIndex <= 0)
                data.m_fAttackTimeExternalSet = 0.0;
            else
            {
                data.m_fAttackTimeExternalSet = data.attackTime = value;
                data.updateSegmentTimes();
            }
            break;
        case 6:
            if (points > 0 && decayIndex != points - 1)
            {
                data.m_fDecayTimeExternalSet = data.decayTime = value;
                data.updateSegmentTimes();
            }
            break;
        case 7:
            if (CQUOXMSEGData::hasSustainPoint (data.controlPoints))
            {
                data.m_fReleaseTimeExternalSet = data.releaseTime = value;
                data.updateSegmentTimes();
            }
            else
                data.m_fReleaseTimeExternalSet = 0.0;
            break;
        case 8:
        {
            const double level = value * 0.01;
            data.sustainLevel = std::isnan (level) ? 0.0 : juce::jlimit (0.0, 1.0, level);
            data.m_fSustainLevelExternalSet = level;
            for (int k = points - 1; k >= 0; --k)
                if (data.controlPoints[(size_t) k].isSustain)
                {
                    data.controlPoints[(size_t) k].yVal = level;
                    break;
                }
            break;
        }
        default: break;
    }
    changed();
}

void CQUOXXperience::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (m_processor == nullptr || ! m_processor->initCompleted.load())
        return;

    auto& processor = *m_processor;
    auto& settings = m_settingsObject;

    if (parameterID == "m_uPolyMode")
    {
        settings.m_iPolyVoices = newValue == 0.0f ? 1 : newValue == 1.0f ? 4 : 16;
        poly.requestStopAllVoicesNow();
        return;
    }
    if (parameterID == "m_fMasterVolumedB")
    {
        // Handed to the audio thread, which owns the ramp: a listener on another thread never
        // writes the fields the block is reading.
        settings.pendingMasterGain.store ((float) std::pow (10.0, (double) newValue * 0.05));
        settings.masterGainPending.store (true, std::memory_order_release);
        return;
    }
    if (parameterID == "m_fPortamento")
    {
        poly.requestPortamento (newValue);
        return;
    }
    if (parameterID.startsWith ("m_fOscWTPos_Osc") || parameterID.startsWith ("m_bOscOnOff_Osc"))
    {
        // The wavetable views redraw; voices read the position themselves every sub-block.
        const int bank = (int) parameterID.getLastCharacter() - 'A';
        if (bank >= 0 && bank < 4)
            if (auto* b = poly.oscillatorBanks[(size_t) bank].get())
            {
                b->freqViewChanged.store (true);
                b->oscilloscopePositionChanged.store (true);
                b->oscilloscopeChanged.store (true);
                b->positionViewChanged.store (true);
            }
        if (parameterID.startsWith ("m_fOscWTPos_Osc"))
            return;
    }
    if (parameterID == "m_fMasterTune" || parameterID.startsWith ("m_uOscWave_") || parameterID.startsWith ("m_iNumOscs_")
        || parameterID.startsWith ("m_bOscOnOff_") || parameterID == "m_bNoiseOnOff" || parameterID.startsWith ("m_iOscOct_")
        || parameterID.startsWith ("m_fOscDetune_") || parameterID.startsWith ("m_fOscCents_") || parameterID == "m_uVCAEnvMode"
        || parameterID == "m_uVCFEnvMode")
    {
        poly.requestUpdateVoices();
        return;
    }
    for (const char* prefix : { "m_uLFOTimeBeats_LFO", "m_bLFOPerVoice_LFO", "m_fLFOFreq_LFO", "m_uLFOWave_LFO", "m_bLFOSynch_LFO" })
        if (parameterID.startsWith (prefix))
        {
            poly.requestUpdateLFO (numberAfterPrefix (parameterID, (int) std::strlen (prefix)) - 1);
            return;
        }
    if (parameterID.contains ("_MSEG") && handleMSEGChange (parameterID, newValue))
        return;
    if (parameterID == "m_uSamplerRootKey")
    {
        // The voices recompute their playback ratio every sample; the sound takes the key at the block end.
        if (! poly.synthesiser.sounds.empty())
            poly.synthesiser.sounds.front()->publishRootKey ((int) newValue);
        return;
    }
    if (parameterID == "m_bARPOnOff")
    {
        poly.arpResetPending = true;
        return;
    }
    if (parameterID.contains ("STEPSEQ") && handleStepSequencerChange (parameterID, newValue))
        return;
    if (parameterID.startsWith ("m_fOscMorph_Osc"))
    {
        // Every voice's position ramp of that bank stops where it is and takes the new speed.
        const int bank = (int) parameterID.getLastCharacter() - 'A';
        if (bank >= 0 && bank < 4)
            poly.requestMorphChange (bank);
        return;
    }
    if (parameterID.startsWith ("m_fCustomModulator"))
    {
        poly.setCustomModulatorTarget (numberAfterPrefix (parameterID, 18) - 1, newValue * 0.01f);
        return;
    }

    auto slotChange = [&] (int prefixLength, bool updateFlags, bool flags[4], bool repaintDestinations) {
        const int slot = numberAfterPrefix (parameterID, prefixLength) - 1;
        if (slot < 0 || slot >= CQUOXSettings::kNumSlots)
            return;
        const int before = settings.m_iSlotDestination[(size_t) slot].load();
        if (updateFlags)
            settings.updateModMatrixFlags();
        const int after = settings.m_iSlotDestination[(size_t) slot].load();
        for (int i = 0; i < 4; ++i)
            processor.uiUpdateFlags[i] = flags[i];
        processor.uiUpdateParameter[0] = repaintDestinations ? before : -1;
        processor.uiUpdateParameter[1] = repaintDestinations ? after : -1;
    };

    if (parameterID.startsWith ("m_uModMatSrce") || parameterID.startsWith ("m_uModMatDest"))
    {
        bool flags[4] = { true, false, false, true };
        slotChange (13, true, flags, true);
    }
    else if (parameterID.startsWith ("m_fModMatVal"))
    {
        bool flags[4] = { true, false, true, true };
        slotChange (12, true, flags, true);
    }
    else if (parameterID.startsWith ("m_fModMatCurve"))
    {
        bool flags[4] = { true, false, true, false };
        slotChange (14, false, flags, false);
    }
    else if (parameterID.startsWith ("m_uModMatPolarity"))
    {
        bool flags[4] = { true, false, true, true };
        slotChange (17, true, flags, true);
    }
}

void CQUOXXperience::createAllParameters (juce::AudioProcessorValueTreeState& state)
{
    // The creation order is the host parameter index order, which hosts and automation data
    // rely on: never reorder these phases.
    auto& params = *m_settingsObject.m_paramState;
    params.initParameters (&state, this);

    // The polyphony manager creates no parameters but reads them from its first moment.
    poly.init (&m_settingsObject);
    for (int b = 0; b < 4; ++b)
        poly.oscillatorBanks[(size_t) b]->announceHandOversTo (&bankHandOversAnnounced, 1u << b);

    for (auto& bus : fxBuses)
        bus->init (&m_settingsObject);

    params.initCompatibilityParameters (&state, this);
    for (auto& bus : fxBuses)
        bus->initCompatibilityParameters();

    params.initCompatibilityParameters2 (&state, this);
    params.initCompatibilityParameters3 (&state, this);
    params.initCompatibilityParameters4 (&state, this);
    for (auto& bus : fxBuses)
        bus->initCompatibilityParameters5();

    m_settingsObject.bindModMatrixSlots();
}
