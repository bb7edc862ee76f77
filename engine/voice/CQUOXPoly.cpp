/*
 * Builds the voices, wavetable banks, LFOs and step sequencers of the synth and runs them block by
 * block. processAudioBuffer first takes what other threads requested through atomics, then lets
 * the arpeggiator rewrite the MIDI buffer, renders the voices in stretches between MIDI events,
 * works out chord glides and finally scales the buffers. That order matters, since the glide scan
 * and the renderer must see the arpeggiator's notes. init has to run first, as it fills the voice
 * pointers and banks the other methods follow; prepareForPlay then sets them up for playback.
 */
#include "engine/voice/CQUOXPoly.h"

#include "engine/modulation/CQUOXSettings.h"
#include "engine/parameters/CQUOXParamState.h"
#include "engine/voice/QUOXVoiceParameterTables.h"
#include "engine/wavetable/CQUOXWaveTable.h"

#include <cmath>

using namespace QUOXVoiceParameterTables;

// settingsToUse is stored, dereferenced at once and handed on to the banks and voices, so it must
// not be null and must outlive this object.
void CQUOXPoly::init (CQUOXSettings* settingsToUse)
{
    settings = settingsToUse;
    synthesiser.settings = settings;
    synthesiser.poly = this;
    for (int b = 0; b < 4; ++b)
    {
        oscillatorBanks[(size_t) b] = std::make_unique<CQUOXOscillatorBank> (settings, settings->m_processor, b);
        auto table = std::make_shared<CQUOXWaveTable> (settings);
        table->addPosition();
        std::vector<float> saw (CQUOXWaveTable::kCycleLength);
        // A rising ramp: i = 0 gives -1, the middle of the cycle gives 0, and the last sample
        // stays 2 / kCycleLength short of +1, so the wrap to the next cycle repeats no value.
        for (int i = 0; i < CQUOXWaveTable::kCycleLength; ++i)
            saw[(size_t) i] = -1.0f + 2.0f * (float) i / (float) CQUOXWaveTable::kCycleLength;
        table->setNaiveTable (0, saw, true, CQUOXWaveTable::kFrequencyModeSharp);
        oscillatorBanks[(size_t) b]->setWaveTable (table);
        oscillatorBanks[(size_t) b]->setVoicePlayingQuery ([this] { return anyVoiceSounding(); });
    }
    for (int v = 0; v < 16; ++v)
    {
        auto voice = std::make_unique<CQUOXSingleNote>();
        voice->voiceNumber = v;
        // The raw pointer is taken before the move below empties the unique_ptr. The synthesiser
        // owns the voice from then on; singleNotes merely points at it.
        singleNotes[(size_t) v] = voice.get();
        voice->init (settings, this, v);
        synthesiser.addVoice (std::move (voice));
    }
    for (auto* v : singleNotes)
        v->prepare();
    for (auto& lfo : globalLFOs)
        lfo.init (settings);
    for (int n = 0; n < 5; ++n)
        updateLFO (n);

    for (int s = 0; s < 3; ++s)
    {
        // The three players share one timing object, but each has its own step data and its own
        // changed flag.
        stepSeqPlayers[s].init (&settings->m_msegTiming, &settings->m_StepSeqData[s], &settings->m_StepSeqData_changed[s], 0);
        stepSeqPlayers[s].reset();
        stepSeqPlayers[s].start();
        stepSeqPlayers[s].startTime = settings->nowMs();
    }

    const int sr = settings->m_iSampleRate;
    for (auto& r : customModulatorRamps)
    {
        // 5 ms in samples, rounded down: 220 at 44100 Hz. The jump puts the ramp on its target, so
        // nothing glides at start-up.
        r.length = (int) std::floor (sr * 0.005);
        r.jump (r.target);
    }
    // 0.5 ms, 22 steps at 44100 Hz. The arpeggiator advances this ramp once per block, not once
    // per sample.
    arpSpeedRamp.length = (int) std::floor (sr * 0.0005);
    arpSpeedRamp.jump (arpSpeedRamp.target);
    synthesiser.addSound (std::make_unique<QUOXSynthesiserSound>());
    arpResetPending = false;
    arpOutput.ensureSize (4096);
    filterBank.init();
}

void CQUOXPoly::prepareForPlay()
{
    for (auto& bank : oscillatorBanks)
        bank->prepareToPlay (settings->m_iExpectedSamplesPerBlock);
    for (auto* v : singleNotes)
        v->prepare();
    // Makes the next block release the notes the arpeggiator left sounding and start its pattern
    // afresh. With lastIsPlaying false, a host that is already playing counts as a new start in
    // that block, which also restarts the synced step sequencers.
    arpResetPending = true;
    lastIsPlaying = false;
    synthesiser.resetPlayingState();
    synthesiser.setCurrentPlaybackSampleRate (settings->m_iSampleRate);
    synthesiser.prepareScratch (32768);
    for (auto& lfo : globalLFOs)
        lfo.init (settings);
    for (int n = 0; n < 5; ++n)
        updateLFO (n);
    updateVoices();
    arpOutput.ensureSize (4096);
    filterBank.initialised = true;
    for (auto& type : filterBank.lastFilterType)
        type = -1;
}

// Sets up either the global LFO or the 16 per-voice ones, whichever the parameter selects; the
// side not selected keeps its earlier settings. An index outside 0 to 4 is ignored.
void CQUOXPoly::updateLFO (int n)
{
    if (n < 0 || n >= 5)
        return;
    auto& P = *settings->m_paramState;
    float frequency = (P.*lfoFreq[n])->load();
    if ((P.*lfoSynch[n])->load() == 1.0f)
    {
        // The period is in milliseconds: half a beat at 500 ms per beat is 250 ms, so 4 Hz. A
        // period of zero gives 0 Hz rather than a division by zero.
        const float period = (float) (beatFraction ((int) (P.*lfoTimeBeats[n])->load()) * msPerBeat (settings->m_dBpm.load()));
        frequency = period > 0.0f ? 1000.0f / period : 0.0f;
    }
    auto setUp = [&] (CQUOXOscillator& lfo) {
        lfo.updateParameters (settings->m_iSampleRate, (int) (P.*lfoWave[n])->load(), 1, 1.0f, 0, 0.0f);
        lfo.isLFO = true;
        lfo.lfoNumber = n;
        lfo.noteFrequency = frequency;
        lfo.updatePhaseIncrement (0);
        lfo.active = true;
    };
    if ((P.*lfoPerVoice[n])->load() == 1.0f)
    {
        for (auto* v : singleNotes)
            setUp (v->voiceLFOs[n]);
    }
    else
        setUp (globalLFOs[n]);
}

void CQUOXPoly::updateVoices()
{
    for (auto* v : singleNotes)
        v->setupOscillators();
}

// The value is stored before its flag is raised, and the flag before the announcement, so the
// audio thread that takes the flag also sees the value. If several calls arrive between two
// blocks, the last value wins.
void CQUOXPoly::setCustomModulatorTarget (int index, float value)
{
    if (index < 0 || index >= 4)
        return;
    customModulatorPending[index].store (value);
    customModulatorChanged[index].store (true, std::memory_order_release);
    announceRequest();
}

// Acts at once under the lock that processAudioBuffer holds while rendering, so a call from
// another thread waits for the render to end. The request forms in the header do not wait.
void CQUOXPoly::stopAllVoices (bool allowTailOff)
{
    const juce::ScopedLock sl (synthesiser.lock);
    for (auto* v : singleNotes)
        v->stopNote (0.0f, allowTailOff);
}

int CQUOXPoly::numNotesPlaying() const
{
    int n = 0;
    for (auto* v : singleNotes)
        n += v->isVoiceActive() ? 1 : 0;
    return n;
}

int CQUOXPoly::numOscsPlaying() const
{
    int n = 0;
    for (auto* v : singleNotes)
        if (v->isVoiceActive())
            n += v->voiceOscCount;
    return n;
}

// Goes by the envelopes, not by isVoiceActive. The null check matters because init hands this
// query to the banks before it has filled singleNotes.
bool CQUOXPoly::anyVoiceSounding() const
{
    for (auto* v : singleNotes)
        if (v != nullptr)
            for (auto& e : v->vca.envelopes)
                if (e.active)
                    return true;
    return false;
}

void CQUOXPoly::applyPendingRequests()
{
    // Changes from parameter listeners on other threads reach the voices only here, on the audio
    // thread, between blocks. Each request is looked at before it is taken: nearly every block has
    // none, and a plain load costs far less than the exchange (a locked instruction) that takes one.
    // One word announces them all (see announceRequest): without an announcement none is looked at.
    if (! requestsAnnounced.load (std::memory_order_relaxed) || ! requestsAnnounced.exchange (false, std::memory_order_acquire))
        return;
    // Returns the pending value and resets it to none in one step. For the bit masks this takes
    // all marked bits together, and a bit set after the exchange survives in the mask.
    auto take = [] (auto& request, auto none) {
        return request.load (std::memory_order_relaxed) == none ? none : request.exchange (none, std::memory_order_acq_rel);
    };
    if (take (stopAllPending, false))
    {
        // A hard stop leaves nothing to release, so a release requested in the same stretch is
        // dropped.
        releaseAllPending.store (false, std::memory_order_relaxed);
        for (auto* v : singleNotes)
            v->stopNote (0.0f, false);
    }
    if (take (releaseAllPending, false))
        for (auto* v : singleNotes)
            v->stopNote (0.0f, true);
    if (take (portamentoPending, false))
    {
        const float ms = pendingPortamentoMs.load();
        for (auto* v : singleNotes)
            v->setPortamentoTime (ms);
        // Taken by the check just below, so a portamento change and a voice update in the same
        // block share one updateVoices. Set any later, the flag would lie unseen until some other
        // request was announced.
        voicesUpdatePending = true;
    }
    if (take (voicesUpdatePending, false))
        updateVoices();
    // Only the banks and LFOs marked are visited: none is in nearly every block.
    for (uint32_t morphs = take (morphChangePending, 0u) & 0xfu; morphs != 0; morphs &= morphs - 1)
    {
        // Takes the lowest set bit, which the loop step then clears: a mask of binary 0101 visits
        // bank 0, then bank 2. The 0xf mask keeps b within the four banks.
        const int b = __builtin_ctz (morphs);
        for (auto* v : singleNotes)
            v->setMorphRampLength (b, juce::jmax (0, v->morphRampLength ((settings->m_paramState.get()->*QUOXVoiceParameterTables::oscMorph[b])->load())));
    }
    for (uint32_t lfos = take (lfoUpdatePending, 0u) & 0x1fu; lfos != 0; lfos &= lfos - 1)
        updateLFO (__builtin_ctz (lfos));
    // The flag is taken before the value is read. A value written in between is used now and its
    // flag merely sets the same target again next time; reading first could lose it.
    for (int k = 0; k < 4; ++k)
        if (take (customModulatorChanged[k], false))
            customModulatorRamps[k].setTarget (customModulatorPending[k].load());
}

void CQUOXPoly::processAudioBuffer (RoutingBuffers& buffers, juce::MidiBuffer& midi)
{
    auto& P = *settings->m_paramState;
    voicesRendered = 0;
    applyPendingRequests();

    const bool playing = settings->m_bIsPlaying.load();
    // Starting and stopping both reset a synced arpeggiator, in time for runArpeggiator below to
    // act on it in this block. The step sequencers restart only when playback starts.
    if (playing != lastIsPlaying)
    {
        if (P.m_bARPSynch->load() == 1.0f)
            arpResetPending = true;
        if (playing)
        {
            const std::atomic<float>* synch[3] = { P.m_bStepSeqSynch_STEPSEQ1, P.m_bStepSeqSynch_STEPSEQ2, P.m_bStepSeqSynch_STEPSEQ3 };
            for (int n = 0; n < 3; ++n)
                if (synch[n]->load() == 1.0f)
                {
                    stepSeqPlayers[n].noteOff (0.0f);
                    stepSeqPlayers[n].reset();
                    stepSeqPlayers[n].start();
                    stepSeqPlayers[n].startTime = settings->nowMs();
                }
        }
        lastIsPlaying = playing;
    }

    // Must come before the note-on scan and the render: while the arpeggiator is on, it replaces
    // the keys in midi with the notes it plays.
    runArpeggiator (midi, buffers.numSamples);

    if (P.m_fPortamento->load() > 0.0f)
        for (const auto event : midi)
        {
            const auto m = event.getMessage();
            if (m.isNoteOn())
            {
                // Collects the block's note-ons as one chord. If the window is still 0 after the
                // render, subtracting the block length ends it, and the glide is worked out in
                // this same block.
                synthesiser.chordGlidePending = true;
                synthesiser.chordGlideIndex = 0;
                synthesiser.newChordKeys[m.getNoteNumber()] = 1;
                synthesiser.chordWindowSamples = 0;
            }
        }

    {
        const juce::ScopedLock sl (synthesiser.lock);
        int n = buffers.numSamples;
        int start = 0;
        bool firstEvent = true;
        // Captures start and n by reference, so it covers everything from the current position to
        // the block's end, even when the next render is shorter. Later stretches can then find
        // their lanes already filled.
        auto fillNotes = [&] {
            // Where every voice's lanes hold their last fill, only a voice whose values moved fills.
            const bool held = buffers.allNoteLanesHeldOver (start, n);
            // Lanes seen to hold every voice's values under a mark that still stands hold them
            // still: nothing to fill, and the lanes are not looked at voice by voice.
            if (held && noteLanesSeen && seenNoteLaneMark == buffers.noteLaneMark())
            {
                int moved = 0;
                for (size_t i = 0; i < singleNotes.size(); ++i)
                {
                    const auto* v = singleNotes[i];
                    const auto& seen = seenNoteLanes[i];
                    // An XOR is zero only for equal values, and the ORs gather all differences
                    // into one test: note 60 against 62 leaves 2, so moved is not zero.
                    moved |= (v->voiceNumber ^ seen.voiceNumber) | (v->modNote ^ seen.note) | (v->modVelocity ^ seen.velocity);
                }
                if (moved == 0)
                    return;
            }
            bool allHold = true;
            for (size_t i = 0; i < singleNotes.size(); ++i)
            {
                auto* v = singleNotes[i];
                const float note = (float) v->modNote, velocity = (float) v->modVelocity;
                if (! held || ! buffers.noteLanesHold (v->voiceNumber, note, velocity))
                    buffers.fillNoteLanes (v->voiceNumber, note, velocity, start, n);
                // Seen only where the lanes do hold the values: a fill refused (a voice number out
                // of range, an empty stretch) leaves the voice looked at again.
                allHold = allHold && buffers.noteLanesHold (v->voiceNumber, note, velocity);
                seenNoteLanes[i] = { v->voiceNumber, v->modNote, v->modVelocity };
            }
            noteLanesSeen = allHold;
            // Read after the fills, so that it is the mark the lanes stand under now.
            seenNoteLaneMark = buffers.noteLaneMark();
        };

        // The note lanes are filled just before each render, from where it starts: an event that
        // renders nothing (a burst of controllers at one position) costs no fill of the block. A
        // block without events (nearly every one at small host blocks) starts at the end without
        // the search.
        auto it = midi.data.isEmpty() ? midi.cend() : midi.findNextSamplePosition (0);
        bool done = false;
        // start is the first sample not yet rendered and n the number left. With 64 samples and
        // events at 20 and 50, both far enough apart to split, the renders cover 20, 30 and 14
        // samples, each event being handled before the stretch that follows it.
        while (! done)
        {
            if (it == midi.cend())
            {
                fillNotes();
                synthesiser.renderVoices (buffers, start, n);
                break;
            }
            const auto event = *it;
            const int d = event.samplePosition - start;
            // The event lies at or past the block's end: the rest is rendered first, then this
            // event and, after the loop, all later ones are handled without rendering.
            if (d >= n)
            {
                fillNotes();
                synthesiser.renderVoices (buffers, start, n);
                synthesiser.handleMidiEvent (event.getMessage());
                ++it;
                done = true;
                break;
            }
            // An event too close to the last split is handled early, with no render, so dense
            // events don't cut the block into tiny pieces. The first split may be as short as one
            // sample unless strictSubBlocks is set. An event at position 0 never splits, and
            // leaves firstEvent true.
            const int minimum = firstEvent && ! synthesiser.strictSubBlocks ? 1 : synthesiser.minimumSubBlockSize;
            if (d < minimum)
            {
                synthesiser.handleMidiEvent (event.getMessage());
                ++it;
                continue;
            }
            fillNotes();
            synthesiser.renderVoices (buffers, start, d);
            synthesiser.handleMidiEvent (event.getMessage());
            ++it;
            firstEvent = false;
            start += d;
            n -= d;
        }
        for (; it != midi.cend(); ++it)
            synthesiser.handleMidiEvent ((*it).getMessage());
    }

    if (P.m_fPortamento->load() > 0.0f && synthesiser.chordGlidePending)
    {
        auto& s = synthesiser;
        s.chordWindowSamples -= buffers.numSamples;
        if (s.chordWindowSamples <= 0)
        {
            // Keys still held from before belong to the new chord too; without them the ranks
            // below would be counted too low.
            for (int k = 0; k < 256; ++k)
                if (s.heldKeys[k] != 0)
                    s.newChordKeys[k] = 1;
            const int held = s.heldKeyCount;
            int top = -1;
            for (int k = 255; k >= 0 && top < 0; --k)
                if (s.oldChordKeys[k] != 0)
                    top = k;
            for (auto* v : singleNotes)
            {
                if (! v->isVoiceActive() || v->isPlayingButReleased() || s.newChordKeys[v->currentNote & 255] == 0)
                    continue;
                // Pairs the chords by rank from the bottom. With old keys 60, 64, 67 and new keys
                // 62, 65, 69, the voice on 65 has rank 1 and gets 64. A rank beyond the old
                // chord's size leaves from at -1.
                int rank = 0;
                for (int k = 0; k < v->currentNote; ++k)
                    rank += s.newChordKeys[k] != 0 ? 1 : 0;
                int from = -1, seen = 0;
                for (int k = 0; k < 256; ++k)
                    if (s.oldChordKeys[k] != 0 && seen++ == rank)
                    {
                        from = k;
                        break;
                    }
                if (settings->m_iPolyVoices.load() == 1)
                {
                    if (held == 1 && P.m_bLegatoMode->load() == 1.0f)
                    {
                        v->glideToNote (v->currentNote, true);
                        continue;
                    }
                    // With one voice, a key without a partner falls back to the old chord's
                    // highest key, unless that is the note itself. Holding 60 and adding 64 gives
                    // 64 rank 1; the old chord has no such rank, so from becomes 60.
                    int t = top;
                    if (t >= 0)
                    {
                        if (t == v->currentNote)
                            t = from;
                        if (from < 0)
                            from = t;
                    }
                }
                if (from < 0)
                    v->glideToNote (v->currentNote, true);
                else
                    v->glideToNote (from, false);
            }
            // This chord becomes the one the next chord glides from.
            std::copy (std::begin (s.newChordKeys), std::end (s.newChordKeys), std::begin (s.oldChordKeys));
            std::fill (std::begin (s.newChordKeys), std::end (s.newChordKeys), (uint8_t) 0);
            s.chordGlidePending = false;
        }
    }

    {
        const ModMatrixPosition at { juce::jmax (0, synthesiser.oldestVoiceNumber), 0 };
        const float speed = settings->getParameterValueWithMatrixModulation (P.m_fARPSpeed, 105, &at, nullptr);
        // Retargets only on a change, so a ramp under way is not restarted every block. As the
        // arpeggiator has already run, it meets the new speed in the next block. A ramp shorter
        // than one step jumps instead.
        if (speed != arpSpeedRamp.target)
        {
            if (arpSpeedRamp.length < 1)
                arpSpeedRamp.jump (speed);
            else
                arpSpeedRamp.setTarget (speed);
        }
    }

    // Only the block's samples: the rest of a buffer prepared for longer blocks is cleared before
    // any later block reads it, and scaling it too made a short block cost as much as a full one.
    // A one-sample block scales its sample here: the framework's call per channel cost more.
    auto scale = [n = buffers.numSamples] (juce::AudioBuffer<float>& b) {
        // A buffer marked as cleared holds only zeros, so scaling it would change nothing.
        if (b.getNumChannels() <= 0 || b.hasBeenCleared())
            return;
        if (n == 1 && b.getNumSamples() >= 1)
            for (int ch = 0; ch < b.getNumChannels(); ++ch)
                *b.getWritePointer (ch) *= 0.27f;
        else
            b.applyGain (0, juce::jmin (n, b.getNumSamples()), 0.27f);
    };
    for (auto& b : buffers.oscBuffers)
        scale (b);
    scale (buffers.samplerBuffer);
    for (auto& b : buffers.filterBuffers)
        scale (b);
    scale (buffers.noiseBuffer);
}
