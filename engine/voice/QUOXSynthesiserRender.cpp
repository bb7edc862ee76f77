// The sub-block renderer: global and per-voice modulators, every voice, then the three filter slots.
#include "engine/modulation/CQUOXSettings.h"
#include "engine/parameters/CQUOXParamState.h"
#include "engine/voice/CQUOXPoly.h"
#include "engine/voice/CQUOXSingleNote.h"
#include "engine/voice/QUOXSynthesiser.h"
#include "engine/voice/QUOXVoiceParameterTables.h"

#include <cstring>
#include <type_traits>

using namespace QUOXVoiceParameterTables;

namespace
{
bool isOn (const std::atomic<float>* p) { return p->load (std::memory_order_relaxed) == 1.0f; }
int asInt (const std::atomic<float>* p) { return (int) p->load (std::memory_order_relaxed); }

// True while a player holds at its sustain point with the shape unchanged: every further sample
// until a note-off repeats the level it last produced, so a block can be filled without stepping
// the player sample by sample.
bool holdsAtSustain (const CQUOXMSEGEnvelope& player, const CQUOXMSEGData& data)
{
    if (! player.active || player.released || player.fastRelease || player.releasing || player.pendingRelease
        || data.loopEnabled || data.needsRecalc.load (std::memory_order_relaxed) != 0)
        return false;
    const int n = (int) data.controlPoints.size();
    const int k = player.segmentIndex;
    if (k < 0 || k + 1 >= n || player.segmentEnd != &data.controlPoints[(size_t) k + 1] || ! player.segmentEnd->isSustain)
        return false;
    // The hold leaves the player one sample before its segment end.
    return player.positionInSegment == player.segmentEnd->segmentLength - 1;
}

// Clears every envelope row the resize left standing and no render has kept since.
void clearStandingEnvelopeRows (RoutingBuffers& buffers)
{
    if (buffers.standingRowVoices == 0)
        return;
    for (int m = 0; m < 5; ++m)
        if (buffers.msegRowsStanding[m] != 0)
            buffers.clearStandingEnvelopeRows (m, buffers.msegRowsStanding[m]);
    buffers.standingRowVoices = 0;
}

// Marks count samples of an envelope as playing; a one-sample block stores its flag without a call.
void markActive (uint8_t* flags, int count)
{
    if (count == 1)
        *flags = 1;
    else
        std::fill_n (flags, (size_t) count, (uint8_t) 1);
}
} // namespace

void QUOXSynthesiser::renderVoices (RoutingBuffers& buffers, int startSample, int numSamples)
{
    renderModulators (buffers, startSample, numSamples);
    settings->beginVoiceEvaluations (startSample, numSamples);
    // What every voice's record compares alike, once for them all: it holds for this sub-block.
    sharedVoiceInputs.gather (*settings);
    sharedVoiceInputs.open = true;
    // A voice that rests free returns from its render before writing anything (and runs no
    // envelope): only the others are marked, so the next resize passes by its sources. One found
    // resting is passed by without a look while nothing could have woken it. The revisions are
    // read before any voice is looked at: a start after the reads moves them past what is kept.
    const uint32_t voiceRevision = quoxVoiceStateRevision.load (std::memory_order_acquire);
    const uint32_t restRevision = CQUOXMSEGEnvelope::restRevision();
    auto& resting = restingVoices;
    if (! resting.valid || resting.voiceRevision != voiceRevision || resting.restRevision != restRevision
        || resting.voiceList != voices.data() || resting.numVoices != voices.size())
        resting = { true, voiceRevision, restRevision, voices.data(), voices.size(), 0 };
    // The list is read once, as a loop over it read its ends once; the first sixteen places are
    // visited by their bits, in place order, the resting ones not at all, then any beyond them.
    auto* const voiceList = voices.data();
    const size_t numVoices = voices.size();
    const uint32_t firstPlaces = numVoices >= (size_t) kNumVoices ? (1u << kNumVoices) - 1u : (1u << numVoices) - 1u;
    uint32_t restingPlaces = resting.places;
    uint32_t rendered = 0;
    auto render = [&] (CQUOXSingleNote* note) {
        rendered |= 1u << (note->voiceNumber & (kNumVoices - 1));
        note->renderVoiceBlock (buffers, startSample, numSamples);
    };
    for (uint32_t bits = firstPlaces & ~restingPlaces; bits != 0; bits &= bits - 1)
    {
        const int place = __builtin_ctz (bits);
        auto* note = static_cast<CQUOXSingleNote*> (voiceList[place].get());
        if (note->restsFree())
            restingPlaces |= 1u << place;
        else
            render (note);
    }
    for (size_t place = (size_t) kNumVoices; place < numVoices; ++place)
    {
        auto* note = static_cast<CQUOXSingleNote*> (voiceList[place].get());
        if (! note->restsFree())
            render (note);
    }
    resting.places = restingPlaces;
    sharedVoiceInputs.open = false;
    // A voice writes its banks, noise and sampler; its envelope buffers are written by the
    // modulators above only with their flag rows taken.
    buffers.markVoiceSourcesRendered (rendered);
    settings->endVoiceEvaluations();
    for (int slot = 0; slot < 3; ++slot)
        renderFilterSlot (buffers, slot, startSample, numSamples);
}

void QUOXSynthesiser::forgetKeptHolds()
{
    for (auto& kept : keptHolds)
        kept.step.data = nullptr;
}

bool QUOXSynthesiser::keepsHeldEnvelopes() const
{
    for (const auto& kept : keptHolds)
        if (kept.step.data != nullptr && kept.heldVoices != 0)
            return true;
    return false;
}

uint32_t QUOXSynthesiser::playKeptHolds (int m, RoutingBuffers& buffers, int startSample, int numSamples, int numVoiceBits)
{
    // Local copies: the players' and the buffers' stores cannot change them.
    const auto& kept = keptHolds[(size_t) m];
    const CQUOXMSEGEnvelope::KeptHoldPlay step (kept.step, settings->m_MSEGData[m], &settings->m_msegTiming,
                                                &settings->m_MSEGData_changed[m]);
    const auto* const voiceList = voices.data();
    auto& envelopeBuffers = buffers.perVoiceMSEGBuffers[(size_t) m];
    const uint32_t heldVoices = kept.heldVoices & ((1u << numVoiceBits) - 1u);
    // A render of the whole block finds the rows this step wrote in the last block standing where
    // the step writes the same level: a player that takes the step again leaves its row (samples
    // and flags) as it stands. A player's row is looked up only once it took the step: the resize
    // looks at a voice's envelope buffer only where its flag row was taken.
    uint32_t standing = 0;
    // The host's single sample, the most common small block, has a loop of its own: with the
    // count known, a player's step is its checks and a few stores.
    uint32_t rows = 0;
    auto playAll = [&] (auto oneSample) __attribute__ ((always_inline)) {
        const int count = oneSample ? 1 : numSamples;
        uint32_t played = 0;
        for (uint32_t bits = heldVoices; bits != 0; bits &= bits - 1)
        {
            const int i = __builtin_ctz (bits);
            auto* v = static_cast<CQUOXSingleNote*> (voiceList[i].get());
            const int vn = v->voiceNumber;
            auto& player = v->vca.envelopes[m];
            if (! player.takeKeptHold (step, count))
                continue;
            const uint32_t row = (unsigned) vn < (unsigned) kNumVoices ? 1u << vn : 0u;
            if ((standing & row) == 0)
            {
                CQUOXMSEGEnvelope::writeKeptLevel (step, envelopeBuffers[(size_t) vn].getWritePointer (0), startSample, count);
                markActive (buffers.msegActiveForWriting (m, vn) + startSample, count);
            }
            rows |= row;
            played |= 1u << i;
        }
        return played;
    };
    const bool wholeBlock = startSample == 0 && numSamples > 0 && numSamples == buffers.numSamples;
    if (wholeBlock && std::memcmp (&buffers.msegStandingLevel[m], &step.output, sizeof (float)) == 0)
        standing = buffers.msegRowsStanding[m];
    const uint32_t played = numSamples == 1 ? playAll (std::true_type {}) : playAll (std::false_type {});
    // A standing row this step did not play is cleared by the caller; one it played holds the
    // step's level over the whole block, written or kept.
    buffers.msegRowsStanding[m] = (uint16_t) (buffers.msegRowsStanding[m] & ~rows);
    if (wholeBlock && rows != 0)
        buffers.leaveEnvelopeRowsStanding (m, rows, step.output);
    return played;
}

void QUOXSynthesiser::modulateEnvelope (int m, int voice, int sample)
{
    // The audio copy of the shape is shared: each voice writes its own modulated times into it just
    // before its player reads them.
    auto& P = *settings->m_paramState;
    auto& data = settings->m_MSEGData[m];
    const int d = 40 + 4 * m;
    const ModMatrixPosition at { voice, sample };
    auto isModulated = [&] (int destination) { return settings->m_bDestinationModulated[(size_t) destination].load(); };
    auto value = [&] (std::atomic<float>* p, int destination) {
        return (double) settings->getParameterValueWithMatrixModulation (p, destination, &at, nullptr);
    };
    auto changed = [&] {
        data.needsRecalc = 1;
        data.timesChanged = 1;
    };
    // A time that moves no point (the source stands still) asks for no rebuild: the curve constants
    // stay as they are, and a player held at its sustain keeps its hold. The editors' flags are
    // raised as the rebuild would have raised them.
    auto retimed = [&] {
        if (data.retimeSegments())
            changed();
        else
            data.timesChanged = 1;
    };

    if (isModulated (d + 2))
    {
        const double x = value (P.*msegSustain[m], d + 2) * 0.01;
        data.m_fSustainLevelExternalSet = juce::jlimit (0.0, 1.0, x);
        for (int k = (int) data.controlPoints.size() - 1; k >= 0; --k)
            if (data.controlPoints[(size_t) k].isSustain)
            {
                auto& y = data.controlPoints[(size_t) k].yVal;
                if (std::memcmp (&y, &x, sizeof (double)) == 0 && data.coefficientsMatchShape())
                {
                    data.shapeChanged = 1;
                    data.timesChanged = 1;
                }
                else
                {
                    y = x;
                    changed();
                }
                break;
            }
    }
    if ((P.*msegSynch[m])->load() != 0.0f)
    {
        const double bpm = settings->m_dBpm.load();
        const int s = 60 + 3 * m;
        if (isModulated (s))
            data.setAttackSteps (bpm, value (P.*msegAttackSteps[m], s));
        if (isModulated (s + 1))
            data.setDecaySteps (bpm, value (P.*msegDecaySteps[m], s + 1));
        if (isModulated (s + 2))
            data.setReleaseSteps (bpm, value (P.*msegReleaseSteps[m], s + 2));
        return;
    }
    const int n = (int) data.controlPoints.size();
    const int decayIndex = data.lastDecayIndex();
    if (isModulated (d))
    {
        if (n == 0 || decayIndex <= 0)
            data.m_fAttackTimeExternalSet = 0.0;
        else
        {
            data.m_fAttackTimeExternalSet = data.attackTime = value (P.*msegAttack[m], d);
            retimed();
        }
    }
    if (isModulated (d + 1) && n > 0 && decayIndex != n - 1)
    {
        data.m_fDecayTimeExternalSet = data.decayTime = value (P.*msegDecay[m], d + 1);
        retimed();
    }
    if (isModulated (d + 3))
    {
        if (CQUOXMSEGData::hasSustainPoint (data.controlPoints))
        {
            data.m_fReleaseTimeExternalSet = data.releaseTime = value (P.*msegRelease[m], d + 3);
            retimed();
        }
        else
            data.m_fReleaseTimeExternalSet = 0.0;
    }
}

void QUOXSynthesiser::renderModulators (RoutingBuffers& buffers, int startSample, int numSamples)
{
    auto& P = *settings->m_paramState;
    const int end = startSample + numSamples;

    for (auto& b : buffers.customModulatorBuffers)
        b.getWritePointer (0);
    if (numSamples > 0)
    {
        // Nothing on the audio thread writes the matrix within a block: the scan the block's flags
        // were made from still holds.
        const uint32_t sources = buffers.matrixSourcesKnown ? buffers.matrixSourcesInUse : settings->modMatrixSourcesInUse();
        for (int n = 0; n < 4; ++n)
            if ((sources >> (17 + n) & 1u) != 0)
            {
                float* out = buffers.customModulatorBuffers[(size_t) n].getWritePointer (0);
                for (int p = startSample; p < end; ++p)
                    out[p] = poly->customModulatorRamps[n].next();
            }
        for (int n = 0; n < 5; ++n)
        {
            if (! buffers.lfoNeeded[n])
                continue;
            auto& lfo = poly->globalLFOs[n];
            const bool rateModulated = settings->m_bDestinationModulated[(size_t) (3 + n)].load();
            const bool global = ! isOn (P.*lfoPerVoice[n]);
            float* out = buffers.lfoBuffers[(size_t) n].getWritePointer (0);
            if (! rateModulated)
            {
                if (global)
                    lfo.getLFOValues (out + startSample, numSamples);
                continue;
            }
            // A modulated rate moves at every sample, so each sample takes its own increment.
            for (int p = startSample; p < end; ++p)
            {
                // The evaluated rate is a factor on the base rate, not the rate itself.
                const ModMatrixPosition at { juce::jmax (0, oldestVoiceNumber), p };
                lfo.frequencyModulation = settings->getParameterValueWithMatrixModulation (P.*lfoFreq[n], 3 + n, &at, nullptr);
                lfo.updatePhaseIncrement (0);
                if (global)
                {
                    float v = 0.0f;
                    lfo.getLFOValue (&v);
                    out[p] = v;
                }
            }
        }
        for (int n = 0; n < 3; ++n)
            if (buffers.stepSeqNeeded[n])
            {
                float* out = buffers.stepSeqBuffers[(size_t) n].getWritePointer (0);
                for (int p = startSample; p < end; ++p)
                    out[p] = poly->stepSeqPlayers[n].getEnvelopeValue (p);
            }
    }

    // Envelope rows are left standing between blocks only for players a render of the whole block
    // finds holding (playKeptHolds): a render of a part clears them at once, as the resize would
    // have, and the rows an earlier render of the block asked to stand may have been written since.
    if (buffers.standingRowsInPlay())
    {
        buffers.takeBackStandingRowRequests();
        if (startSample != 0 || numSamples <= 0 || numSamples != buffers.numSamples)
            clearStandingEnvelopeRows (buffers);
    }
    oldestKeyDownVoiceNumber = -1;
    // LFOs that modulate an envelope's times or sustain run before the envelopes, without their
    // envelope multiplier.
    // Only the LFOs this block runs are looked for in the matrix.
    bool lfoBeforeEnvelopes[5] {};
    bool anyLFONeeded = false;
    for (int k = 0; k < 5; ++k)
        anyLFONeeded = anyLFONeeded || buffers.lfoNeeded[k];
    if (anyLFONeeded)
        for (const auto& slot : settings->m_modMatrixSlots)
        {
            if (slot.source == nullptr || slot.destination == nullptr)
                continue;
            const int source = asInt (slot.source), destination = asInt (slot.destination);
            if (source >= 9 && source <= 13 && destination >= 40 && destination <= 59)
                lfoBeforeEnvelopes[source - 9] = true;
        }
    // Per-voice LFOs that run after the envelopes, and only while their voice sounds. A global
    // LFO whose rate nothing modulates does nothing there.
    bool anyLFOAfterEnvelopes = false;
    for (int k = 0; k < 5; ++k)
        anyLFOAfterEnvelopes = anyLFOAfterEnvelopes
                               || (buffers.lfoNeeded[k] && ! lfoBeforeEnvelopes[k]
                                   && (isOn (P.*lfoPerVoice[k]) || settings->m_bDestinationModulated[(size_t) (3 + k)].load()));
    bool anyLFOBeforeEnvelopes = false;
    for (int k = 0; k < 5; ++k)
        anyLFOBeforeEnvelopes = anyLFOBeforeEnvelopes || (buffers.lfoNeeded[k] && lfoBeforeEnvelopes[k]);
    // The envelopes this block plays, from MSEG 5 down, and whether their times or sustain are
    // modulated: both are the same for every voice.
    int envelopesPlayed[5];
    int numEnvelopesPlayed = 0;
    bool shapeModulated[5] {};
    CQUOXMSEGEnvelope::SharedHoldStep heldSteps[5];
    for (int m = 4; m >= 0; --m)
        if (buffers.msegNeeded[m])
        {
            envelopesPlayed[numEnvelopesPlayed++] = m;
            for (int dest : { 40 + 4 * m, 41 + 4 * m, 42 + 4 * m, 43 + 4 * m, 60 + 3 * m, 61 + 3 * m, 62 + 3 * m })
                shapeModulated[m] = shapeModulated[m] || settings->m_bDestinationModulated[(size_t) dest].load();
        }
    // A held step kept from the last block serves this block's players from the first one on
    // while its shape is as playHeld found it then: the same rebuild count, no rebuild asked for,
    // no loop, the same rate. Each player still proves its own hold. The players that took the
    // step in the last block, whose display entries nothing has changed since (no entry of either
    // copy of the shape changed), take it here ahead of the voice loop, without reading their
    // entries: a held envelope reads nothing the loop makes. Voices are named by their place in
    // the voice list, one bit each.
    const int numVoiceBits = juce::jmin ((int) voices.size(), kNumVoices);
    // Read before any player is looked at: a start after the read moves it past what is kept.
    const uint32_t restRevision = CQUOXMSEGEnvelope::restRevision();
    auto& idle = idlePlayers;
    if (! idle.valid || idle.revision != restRevision || idle.voiceList != voices.data() || idle.numVoices != voices.size())
        idle = { true, restRevision, voices.data(), voices.size(), {} };
    uint32_t heldVoices[5] {};
    uint32_t playedAhead[5] {};
    bool allPlayedAhead = numSamples > 0 && ! anyLFOBeforeEnvelopes && ! anyLFOAfterEnvelopes && numVoiceBits == (int) voices.size();
    for (int e = 0; e < numEnvelopesPlayed; ++e)
    {
        const int m = envelopesPlayed[e];
        auto& kept = keptHolds[(size_t) m];
        const auto& data = settings->m_MSEGData[m];
        const auto& edited = settings->m_MSEGData_changed[m];
        if (shapeModulated[m] || kept.step.data != &data || kept.step.rebuilds != data.coefficientRebuilds || data.loopEnabled
            || data.needsRecalc.load (std::memory_order_relaxed) != 0 || data.lastSampleRate != settings->m_msegTiming.sampleRate)
        {
            allPlayedAhead = false;
            continue;
        }
        heldSteps[m] = kept.step;
        if (numSamples <= 0 || kept.displayWrites != data.displayWrites.load (std::memory_order_relaxed)
            || kept.editedDisplayWrites != edited.displayWrites.load (std::memory_order_relaxed))
        {
            allPlayedAhead = false;
            continue;
        }
        const uint32_t played = playKeptHolds (m, buffers, startSample, numSamples, numVoiceBits);
        playedAhead[m] = heldVoices[m] = played;
        // The voice loop has nothing to do while every other player of the envelope is silent; one
        // found so stays so until a player begins to play.
        for (uint32_t bits = ~playedAhead[m] & ~idle.places[m] & ((1u << numVoiceBits) - 1u); bits != 0 && allPlayedAhead;
             bits &= bits - 1)
        {
            const int place = __builtin_ctz (bits);
            allPlayedAhead = ! static_cast<CQUOXSingleNote*> (voices[(size_t) place].get())->vca.envelopes[m].active;
            if (allPlayedAhead)
                idle.places[m] |= 1u << place;
        }
    }
    // The rows left standing that no kept step played are cleared before anything below reads or
    // writes them.
    clearStandingEnvelopeRows (buffers);
    // Per-voice LFO runs that wait for the end of the voice loop, per LFO number.
    struct DeferredLFORun
    {
        CQUOXOscillator* lfo;
        float* out;
        const float* envelope;
    };
    // Only the entries counted in numDeferredRuns are read, so the table is not cleared per call.
    std::array<std::array<DeferredLFORun, kNumVoices>, 5> deferredRuns;
    std::array<int, 5> numDeferredRuns {};
    DeferredLFORun* deferred = nullptr;
    int numDeferred = 0;
    // An LFO whose rate is modulated reads the matrix in the voice loop, and its sources may be
    // the other per-voice LFOs: then every LFO runs in its place, so that it reads their new values.
    bool anyLFORateModulated = false;
    for (int k = 0; k < 5 && anyLFONeeded; ++k)
        anyLFORateModulated = anyLFORateModulated || settings->m_bDestinationModulated[(size_t) (3 + k)].load();
    auto runVoiceLFO = [&] (CQUOXSingleNote* v, int k, bool withEnvelope) {
        auto& lfo = v->voiceLFOs[k];
        if (settings->m_bDestinationModulated[(size_t) (3 + k)].load())
        {
            const ModMatrixPosition at { v->voiceNumber, startSample };
            lfo.frequencyModulation = settings->getParameterValueWithMatrixModulation (P.*lfoFreq[k], 3 + k, &at, nullptr);
            lfo.updatePhaseIncrement (0);
        }
        if (! isOn (P.*lfoPerVoice[k]) || numSamples <= 0)
            return;
        float* out = buffers.perVoiceLFOBuffers[(size_t) k][(size_t) v->voiceNumber].getWritePointer (0);
        const int j = asInt (P.*lfoMSEG[k]);
        const float* envelope = withEnvelope && j >= 1 && j <= 5
                                    ? buffers.perVoiceMSEGBuffers[(size_t) j - 1][(size_t) v->voiceNumber].getReadPointer (0)
                                    : nullptr;
        if (deferred != nullptr && ! settings->m_bDestinationModulated[(size_t) (3 + k)].load())
        {
            // Run with the other voices' LFOs of the same number once every voice's envelopes are
            // done: no evaluation of the matrix waits in between.
            deferred[numDeferred++] = { &lfo, out + startSample, envelope != nullptr ? envelope + startSample : nullptr };
            return;
        }
        lfo.getLFOValues (out + startSample, numSamples);
        if (envelope != nullptr)
            for (int p = startSample; p < end; ++p)
                out[p] *= envelope[p];
    };

    for (size_t place = 0; place < voices.size() && ! allPlayedAhead; ++place)
    {
        auto* v = static_cast<CQUOXSingleNote*> (voices[place].get());
        const int vn = v->voiceNumber;
        const uint32_t placeBit = place < (size_t) numVoiceBits ? 1u << place : 0u;
        for (int k = 0; k < 5 && anyLFOBeforeEnvelopes; ++k)
            if (lfoBeforeEnvelopes[k] && buffers.lfoNeeded[k])
                runVoiceLFO (v, k, false);
        for (int e = 0; e < numEnvelopesPlayed; ++e)
        {
            const int m = envelopesPlayed[e];
            auto& player = v->vca.envelopes[m];
            if (! player.active || (playedAhead[m] & placeBit) != 0)
                continue;
            auto& out = buffers.perVoiceMSEGBuffers[(size_t) m][(size_t) vn];
            float* env = out.getWritePointer (0);
            uint8_t* flags = buffers.msegActiveForWriting (m, vn);
            auto& data = settings->m_MSEGData[m];
            int pos = startSample;
            if (! shapeModulated[m]
                && (player.playSharedHold (heldSteps[m], env, pos, numSamples) || player.playHeld (env, pos, numSamples, &heldSteps[m])))
            {
                heldVoices[m] |= placeBit;
                markActive (flags + pos, numSamples);
                pos = end;
            }
            else if (! shapeModulated[m] && numSamples > 2 && holdsAtSustain (player, data))
            {
                // Two held samples of equal level prove the hold; the rest of the sub-block repeats it.
                player.getEnvelopeBlock (env, pos, 2, false);
                if (holdsAtSustain (player, data) && env[pos] == env[pos + 1])
                {
                    std::fill_n (flags + startSample, (size_t) numSamples, (uint8_t) 1);
                    std::fill_n (env + startSample + 2, (size_t) numSamples - 2, env[pos + 1]);
                    pos = end;
                }
                else
                {
                    std::fill_n (flags + pos, 2, (uint8_t) 1);
                    // The chunks below continue after the two samples already played.
                    pos += 2;
                }
            }
            // After a modulated write that moved nothing, a held player holds on: its steps read
            // the same constants as before the write. The block's shared entry stays right while no
            // rebuild was asked for or made since it was filled, which playHeld checks.
            auto play = [&] (int count) {
                if (! shapeModulated[m] || ! player.playHeld (env, pos, count, &heldSteps[m]))
                    player.getEnvelopeBlock (env, pos, count, false);
            };
            while (pos <= end - 16)
            {
                std::fill_n (flags + pos, 16, (uint8_t) 1);
                modulateEnvelope (m, vn, pos);
                play (16);
                pos += 16;
            }
            if (pos < end)
            {
                // A piece shorter than a chunk (all of a small host block, or the end of a longer
                // one) takes this voice's modulated times too: the shape is shared, so without its
                // own write the player would read what another voice left there, and at blocks
                // under a chunk the modulation would never reach the envelope.
                if (shapeModulated[m])
                    modulateEnvelope (m, vn, pos);
                markActive (flags + pos, end - pos);
                play (end - pos);
            }
        }

        if (numSamples > 0 && anyLFOAfterEnvelopes)
        {
            const int last = end - 1;
            bool sounding = false;
            for (int m = 0; m < 5 && ! sounding; ++m)
                sounding = buffers.msegActive (m, vn)[startSample] != 0 || buffers.msegActive (m, vn)[last] != 0;
            if (sounding)
                for (int k = 0; k < 5; ++k)
                    if (buffers.lfoNeeded[k] && ! lfoBeforeEnvelopes[k])
                    {
                        deferred = ! anyLFORateModulated && numDeferredRuns[(size_t) k] < kNumVoices ? deferredRuns[(size_t) k].data()
                                                                                                    : nullptr;
                        numDeferred = numDeferredRuns[(size_t) k];
                        runVoiceLFO (v, k, true);
                        numDeferredRuns[(size_t) k] = numDeferred;
                        deferred = nullptr;
                    }
        }

    }

    // The held steps for the next block, with the display counts as the steps left them: only
    // the players write entries in the loops above, each its own voice slot.
    for (int m = 0; m < 5; ++m)
    {
        auto& kept = keptHolds[(size_t) m];
        if (! buffers.msegNeeded[m] || shapeModulated[m] || heldSteps[m].data == nullptr)
        {
            kept.step.data = nullptr;
            continue;
        }
        kept.step = heldSteps[m];
        kept.displayWrites = settings->m_MSEGData[m].displayWrites.load (std::memory_order_relaxed);
        kept.editedDisplayWrites = settings->m_MSEGData_changed[m].displayWrites.load (std::memory_order_relaxed);
        kept.heldVoices = heldVoices[m];
    }

    // Nothing above starts, ends or releases a note, so the voices are looked at once the
    // envelopes are played; nothing above reads what is found either.
    findOldestAndNewestVoices();

    for (int k = 0; k < 5; ++k)
    {
        const int count = numDeferredRuns[(size_t) k];
        if (count == 0)
            continue;
        CQUOXOscillator* lfos[kNumVoices];
        float* outs[kNumVoices];
        for (int r = 0; r < count; ++r)
        {
            lfos[r] = deferredRuns[(size_t) k][(size_t) r].lfo;
            outs[r] = deferredRuns[(size_t) k][(size_t) r].out;
        }
        CQUOXOscillator::getLFOValuesOfMany (lfos, outs, count, numSamples);
        for (int r = 0; r < count; ++r)
            if (const float* envelope = deferredRuns[(size_t) k][(size_t) r].envelope)
                for (int p = 0; p < numSamples; ++p)
                    outs[r][p] *= envelope[p];
    }
}

void QUOXSynthesiser::findOldestAndNewestVoices()
{
    // The voices lie whole pages apart, and each look at one is a miss: the last scan stands while
    // no voice's note, note-on order or key state moved (every write of those moves the revision)
    // and the voice list is the same.
    const uint32_t revision = quoxVoiceStateRevision.load (std::memory_order_acquire);
    auto& scan = voiceScan;
    if (! scan.valid || scan.revision != revision || scan.voiceList != voices.data() || scan.numVoices != voices.size())
    {
        // The oldest and the newest sounding voice and the oldest whose key is down, the first in
        // voice order among equal note-on times.
        const QUOXSynthesiserVoice *oldest = nullptr, *newest = nullptr, *oldestKeyDown = nullptr;
        for (const auto& voicePtr : voices)
        {
            const auto* v = voicePtr.get();
            if (! v->isVoiceActive())
                continue;
            if (oldest == nullptr || v->noteOnTime < oldest->noteOnTime)
                oldest = v;
            if (newest == nullptr || v->noteOnTime > newest->noteOnTime)
                newest = v;
            if (v->keyDown && (oldestKeyDown == nullptr || v->noteOnTime < oldestKeyDown->noteOnTime))
                oldestKeyDown = v;
        }
        scan.anySounding = oldest != nullptr;
        scan.oldest = oldest != nullptr ? oldest->voiceNumber : -1;
        scan.newest = newest != nullptr ? newest->voiceNumber : -1;
        scan.oldestKeyDown = oldestKeyDown != nullptr ? oldestKeyDown->voiceNumber : -1;
        scan.revision = revision;
        scan.voiceList = voices.data();
        scan.numVoices = voices.size();
        scan.valid = true;
    }
    // With no voice sounding the oldest and newest stay as they were.
    if (scan.anySounding)
    {
        oldestVoiceNumber = scan.oldest;
        newestVoiceNumber = scan.newest;
        oldestKeyDownVoiceNumber = scan.oldestKeyDown;
    }
}

void QUOXSynthesiser::renderFilterSlot (RoutingBuffers& buffers, int s, int startSample, int numSamples)
{
    auto& P = *settings->m_paramState;
    auto noteAt = [this] (size_t i) { return static_cast<CQUOXSingleNote*> (voices[i].get()); };
    // A silent flag is stored only where it changes: the voices lie whole pages apart, so one field
    // of all of them falls into one cache set, and a store to each voice at every call missed on
    // every one of them.
    auto setSilent = [s] (CQUOXSingleNote* v, bool silent) {
        if (v->filterSilent[s] != silent)
            v->filterSilent[s] = silent;
    };
    bool* knownSilent = poly != nullptr ? &poly->filterBank.voicesKnownSilent[s] : nullptr;
    if (! isOn (P.*filterOnOff[s]) || numSamples <= 0)
    {
        // A slot switched off leaves every voice silent; once they all are, nothing but this
        // function can clear a flag again, so the idle slot no longer visits the voices at all.
        if (knownSilent == nullptr || ! *knownSilent)
            for (size_t i = 0; i < voices.size(); ++i)
                setSilent (noteAt (i), true);
        if (knownSilent != nullptr)
            *knownSilent = true;
        filterSlotVoices[s].valid = false; // the flags were written past the record
        return;
    }
    if (knownSilent != nullptr)
        *knownSilent = false; // the pass below may clear flags

    // Each voice's number and silent flag of this slot, read once for the passes below: for the
    // reason above, every pass that read them from the voices missed on each voice again.
    // They are kept from one call to the next in the slot's record (see FilterSlotVoices), made
    // afresh where anything it stands on moved.
    const size_t numVoicesListed = voices.size();
    const int count = (int) std::min (numVoicesListed, (size_t) kNumVoices);
    const uint32_t everyListed = (1u << count) - 1u;
    FilterSlotVoices& record = filterSlotVoices[s];
    const uint64_t raises = CQUOXVcf::jumpRaises();
    const uint64_t bankEpoch = poly != nullptr ? poly->filterBank.engineEntriesEpoch() : 0;
    const uint64_t buffersSet = buffers.noteLaneMark().set;
    const bool remade = ! record.valid || record.voiceList != voices.data() || record.numVoices != numVoicesListed
                        || record.raises != raises || record.bankEpoch != bankEpoch || record.buffers != &buffers
                        || record.buffersSet != buffersSet;
    if (remade)
    {
        bool numbersAreIndices = true;
        uint32_t silent = 0;
        for (int i = 0; i < count; ++i)
        {
            const CQUOXSingleNote* note = noteAt ((size_t) i);
            numbersAreIndices = numbersAreIndices && note->voiceNumber == i;
            // The flag is read in a statement of its own, never inside a shift's operand: GCC 12's
            // shift check (-fsanitize=shift) evaluates such an operand first on its report path
            // only, and the path that shifts then read the slot number from a register nothing
            // had loaded, so the sanitizer build read a flag far outside the voice.
            const bool flagSet = note->filterSilent[s];
            if (flagSet)
                silent |= 1u << i;
        }
        record.numbersAreIndices = numbersAreIndices;
        record.silent = (uint16_t) silent;
        record.clearInputs = 0;
        record.handed = 0;
        record.voiceList = voices.data();
        record.numVoices = numVoicesListed;
        record.raises = raises;
        record.bankEpoch = bankEpoch;
        record.buffers = &buffers;
        record.buffersSet = buffersSet;
        record.valid = true;
    }
    // Read once: the stores below (to the voices, their inputs and the bank's entries) may alias
    // the record, so each look through it was a load again. A flag that changes is written to the
    // record once, by finish, after the last look at it.
    const bool numbersAreIndices = record.numbersAreIndices;
    const uint32_t silentBits = record.silent;
    auto isSilent = [silentBits] (int i) { return (silentBits >> i & 1u) != 0; };
    auto numberOf = [&] (size_t i) {
        return i < (size_t) kNumVoices && numbersAreIndices ? (int) i : noteAt (i)->voiceNumber;
    };
    bool hadOutput[16] {};
    // The voices of the first sixteen that are not skipped below, in voice order; a skipped one
    // was silent and heard nothing, so its flag stands and only these are visited to set them.
    int playing[kNumVoices];
    int numPlaying = 0;
    auto finish = [&] {
        for (int k = 0; k < numPlaying; ++k)
        {
            const int i = playing[k];
            const bool silent = ! hadOutput[numberOf ((size_t) i) & 15];
            if (silent != isSilent (i))
            {
                noteAt ((size_t) i)->filterSilent[s] = silent;
                record.silent = (uint16_t) (record.silent ^ (1u << i));
            }
        }
        for (size_t i = (size_t) kNumVoices; i < numVoicesListed; ++i)
            setSilent (noteAt (i), ! hadOutput[numberOf (i) & 15]);
    };

    const int target = s + 1;
    const bool feedsLater = s == 0 ? (asInt (P.*filterRouting1[0]) == 2 || asInt (P.*filterRouting1[0]) == 3
                                      || asInt (P.*filterRouting2[0]) == 2 || asInt (P.*filterRouting2[0]) == 3)
                                   : s == 1 ? (asInt (P.*filterRouting1[1]) == 3 || asInt (P.*filterRouting2[1]) == 3) : false;

    // The sources routed into this slot, in the order they are added, each as often as it is
    // added: with only those switched on (to gather), and all of them (for the dry part). The
    // routings are read once per call rather than once per voice.
    struct SourceList
    {
        RoutingBuffers::PerVoice* sources[4 + 2 + 2 * 2];
        int count = 0;
    };
    // Both lists from one read of the routings and switches.
    SourceList gatheredSources, drySources;
    auto listSource = [&] (bool on, RoutingBuffers::PerVoice* source) {
        drySources.sources[drySources.count++] = source;
        if (on)
            gatheredSources.sources[gatheredSources.count++] = source;
    };
    for (int b = 0; b < 4; ++b)
        if (asInt (P.*oscRouting1[b]) == target || asInt (P.*oscRouting2[b]) == target)
            listSource (isOn (P.*oscOnOff[b]), &buffers.perVoiceOscBuffers[(size_t) b]);
    if (asInt (P.m_uNoiseRouting1) == target || asInt (P.m_uNoiseRouting2) == target)
        listSource (isOn (P.m_bNoiseOnOff), &buffers.perVoiceNoiseBuffers);
    if (asInt (P.m_uSamplerRouting1) == target || asInt (P.m_uSamplerRouting2) == target)
        listSource (isOn (P.m_bSamplerOnOff), &buffers.perVoiceSamplerBuffers);
    for (int f = 0; f < s; ++f)
    {
        const bool on = isOn (P.*filterOnOff[f]);
        if (asInt (P.*filterRouting1[f]) == target)
            listSource (on, &buffers.perVoiceFilterBuffers[(size_t) f]);
        if (asInt (P.*filterRouting2[f]) == target)
            listSource (on, &buffers.perVoiceFilterBuffers[(size_t) f]);
    }
    auto forEachSource = [&] (int vn, const SourceList& list, auto&& add) {
        for (int i = 0; i < list.count; ++i)
            add ((*list.sources[i])[(size_t) vn]);
    };

    // A voice's MSEG flag row holds only zeros unless it was taken for writing in this block (the
    // block's resize cleared it): the dense written marks tell, and the eighty rows, each on a cache
    // line of its own, are read only where one of them was written.
    auto activeRow = [&] (int m, int vn) -> const uint8_t* {
        return buffers.msegActiveWritten[m][vn & 15] ? buffers.msegActive (m, vn) : nullptr;
    };
    // The voices with any row written, one bit each: an idle voice is passed without a look at
    // its five marks.
    uint32_t voicesWithRows = 0;
    for (int m = 0; m < 5; ++m)
        voicesWithRows |= buffers.msegRowsWritten[m];
    // Skipped: silent, and no MSEG active at either end of the call. A voice that still rings is
    // taken without a look at its rows.
    auto skipped = [&] (int vn, bool silent) {
        if (! silent)
            return false;
        const int last = startSample + numSamples - 1;
        if ((voicesWithRows >> (vn & 15) & 1u) == 0)
            return true;
        for (int m = 0; m < 5; ++m)
            if (const uint8_t* flags = activeRow (m, vn); flags != nullptr && (flags[startSample] != 0 || flags[last] != 0))
                return false;
        return true;
    };
    // An unmodulated mix-in is the parameter's own value for every voice: read once. A modulated
    // one is evaluated per voice in each pass, as often as ever: a drift source steps its random
    // walk at every evaluation.
    const bool mixModulated = settings->m_bDestinationModulated[(size_t) filterMixinDestination[s]].load (std::memory_order_relaxed);
    const float unmodulatedMix = (P.*filterDryWet[s])->load (std::memory_order_relaxed) * 0.01f;
    auto mixIn = [&] (int vn) {
        if (! mixModulated)
            return unmodulatedMix;
        const ModMatrixPosition at { vn, startSample };
        return settings->getParameterValueWithMatrixModulation (P.*filterDryWet[s], filterMixinDestination[s], &at, nullptr) * 0.01f;
    };

    // The voices' inputs of this slot, looked up once.
    RoutingBuffers::PerVoice& slotInputs = buffers.perVoiceFilterBuffers[(size_t) s];
    int gathered = 0;
    bool routed = false, allSilent = true;
    // Clears the voice's input of this slot and, unless it is skipped, gathers its sources into it
    // (true). The first sixteen voices are visited with what was read of them above, then any
    // beyond them: in voice order, as a modulated mix-in is evaluated.
    auto gather = [&] (int vn, bool silent) {
        allSilent = allSilent && silent;
        auto& in = slotInputs[(size_t) vn];
        if (! in.hasBeenCleared())
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::clear (in.getWritePointer (ch, startSample), numSamples);
            if (startSample == 0 && in.getNumSamples() == numSamples)
                in.clear();
        }
        if (skipped (vn, silent))
            return false;
        const float mix = mixIn (vn);
        forEachSource (vn, gatheredSources, [&] (const juce::AudioBuffer<float>& src) {
            routed = true;
            RoutingBuffers::addScaled (in, startSample, src, startSample, numSamples, mix);
        });
        ++gathered;
        return true;
    };
    // A voice known silent, with no envelope row written and its input known clear, is one the
    // gather would only pass by (it is skipped and there is nothing to clear): it is not visited.
    // Visited voices skipped with a clear input are known clear at the next call: until then only
    // this slot's own passes write its inputs (the resize only clears them).
    uint32_t visited = everyListed;
    if (numbersAreIndices)
        visited &= ~(silentBits & record.clearInputs) | voicesWithRows;
    uint32_t skippedClear = record.clearInputs & ~visited;
    for (uint32_t pending = visited; pending != 0; pending &= pending - 1)
    {
        const int i = __builtin_ctz (pending);
        const int vn = numberOf ((size_t) i);
        if (gather (vn, isSilent (i)))
            playing[numPlaying++] = i;
        else if (slotInputs[(size_t) vn].hasBeenCleared())
            skippedClear |= 1u << i;
    }
    for (size_t i = (size_t) kNumVoices; i < numVoicesListed; ++i)
        gather (noteAt (i)->voiceNumber, noteAt (i)->filterSilent[s]);
    if (! routed && allSilent)
    {
        record.clearInputs = (uint16_t) skippedClear;
        finish();
        return;
    }

    // The filter bank replaces each voice's input by its filtered signal and sums the voices.
    const int scratch = juce::jmin (numSamples, filterScratchBuffer.getNumSamples());
    filterScratchBuffer.clear (0, scratch);
    if (gathered > 0)
    {
        // The bank's entries are its own storage, written here where the bank reads them: a
        // table of sixteen built from nothing at every call cost more than the entries' contents.
        // The entries name this slot's filters from their naming on (they are named again where
        // another slot named them since, or the record was made afresh); then only the entries
        // handed buffers are written, and those handed some at the last call but not now lose them.
        auto& bank = poly->filterBank;
        FilterBankVoice* bankVoices = bank.engineVoices;
        if (remade || bank.engineEntriesSlot() != s)
        {
            CQUOXVcf* vcfs[kNumVoices];
            for (int i = 0; i < count; ++i)
                vcfs[i] = &noteAt ((size_t) i)->filterStates[s];
            bank.nameEngineEntries (s, vcfs, count);
            record.handed = 0;
        }
        auto handBuffers = [&] (int i) {
            const int vn = numberOf ((size_t) i);
            auto& in = slotInputs[(size_t) vn];
            auto& entry = bankVoices[i];
            entry.buffer[0] = in.getWritePointer (0);
            entry.buffer[1] = in.getWritePointer (1);
            entry.bufferIsClear = nullptr;
            entry.silent = isSilent (i);
            // The bank reads the rows of a silent voice only.
            if (entry.silent)
                for (int m = 0; m < 5; ++m)
                    entry.activity[m] = activeRow (m, vn);
        };
        // Over one of the bank's sub-blocks, a voice skipped here is one the bank leaves alone (it
        // asks the same of the same samples): it is handed no buffer, and the bank reads nothing
        // else of it. Taking the write pointers marked the voice's cleared buffer as holding sound,
        // so it was cleared again, here and by the next block's resize, at every call.
        const bool oneBankSubBlock = scratch == numSamples && scratch <= CQUOXFilterBank::kSubBlockLength;
        uint32_t handed = 0;
        if (oneBankSubBlock)
            for (int k = 0; k < numPlaying; ++k)
            {
                handBuffers (playing[k]);
                handed |= 1u << playing[k];
            }
        else
        {
            for (int i = 0; i < count; ++i)
                handBuffers (i);
            handed = everyListed;
            skippedClear = 0; // every input's write pointers were taken
        }
        for (uint32_t stale = record.handed & ~handed; stale != 0; stale &= stale - 1)
        {
            auto& entry = bankVoices[__builtin_ctz (stale)];
            entry.buffer[0] = entry.buffer[1] = nullptr;
        }
        record.handed = (uint16_t) handed;
        float* channels[2] = { filterScratchBuffer.getWritePointer (0), filterScratchBuffer.getWritePointer (1) };
        ModMatrixPosition context;
        bank.processBlock (bankVoices, count, &context, settings, s, BlockView { channels, 2, 0, scratch }, startSample, scratch,
                           false, nullptr, false, handed);
    }
    record.clearInputs = (uint16_t) skippedClear;
    RoutingBuffers::addScaled (buffers.filterBuffers[(size_t) s], startSample, filterScratchBuffer, 0, scratch, 1.0f);

    // The playing voices of the first sixteen, then any beyond them, in voice order: the dry parts
    // add into one buffer, so the order of the sums stays as it was.
    for (int k = 0, n = numPlaying + (int) (numVoicesListed > (size_t) kNumVoices ? numVoicesListed - (size_t) kNumVoices : 0); k < n; ++k)
    {
        const size_t i = k < numPlaying ? (size_t) playing[k] : (size_t) (kNumVoices + k - numPlaying);
        const int vn = numberOf (i);
        if (i >= (size_t) kNumVoices && skipped (vn, noteAt (i)->filterSilent[s]))
            continue;
        const float mix = mixIn (vn);
        auto& in = slotInputs[(size_t) vn];
        if (! in.hasBeenCleared() && numSamples == 1)
        {
            // One sample is the whole range of its channel: the peak is heard where either
            // sample's magnitude is (a NaN is heard by neither test).
            const float threshold = 1.0e-5f;
            hadOutput[vn & 15] = std::abs (*in.getReadPointer (0, startSample)) > threshold
                                 || std::abs (*in.getReadPointer (1, startSample)) > threshold;
        }
        else if (! in.hasBeenCleared())
        {
            float peak = 0.0f;
            for (int ch = 0; ch < 2; ++ch)
            {
                // Below two vectors the library's search is this same scalar one, called inline.
                const float* samples = in.getReadPointer (ch, startSample);
                const auto range = numSamples < 8 ? juce::Range<float>::findMinAndMax (samples, numSamples)
                                                  : juce::FloatVectorOperations::findMinAndMax (samples, numSamples);
                peak = juce::jmax (peak, std::abs (range.getStart()), std::abs (range.getEnd()));
            }
            hadOutput[vn & 15] = peak > 1.0e-5f;
        }
        if (mix != 1.0f)
        {
            const float dry = 1.0f - mix;
            forEachSource (vn, drySources, [&] (const juce::AudioBuffer<float>& src) {
                RoutingBuffers::addScaled (buffers.filterBuffers[(size_t) s], startSample, src, startSample, numSamples, dry);
                if (feedsLater)
                    RoutingBuffers::addScaled (in, startSample, src, startSample, numSamples, dry);
            });
        }
    }
    finish();
}
