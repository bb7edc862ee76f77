/*
 * Turns MIDI messages into starts, bends and stops of a set of voices: handleMidiEvent passes
 * messages to their handlers, noteOn picks a voice by polyphony mode (free, stolen or reused for
 * legato) and startVoice sets it going. The held keys are recorded apart from the voices, and the
 * legato and chord glide choices read that record, so noteOn and noteOff update it before they
 * touch a voice. Note-offs and pedal releases meet in stopVoice, which either ends the voice or
 * moves it to a key still held. settings must be set before the first note, since noteOn reads it
 * without a check.
 */
#include "engine/voice/QUOXSynthesiser.h"

#include "engine/modulation/CQUOXSettings.h"
#include "engine/parameters/CQUOXParamState.h"
#include "engine/voice/CQUOXPoly.h"
#include "engine/voice/CQUOXSingleNote.h"
#include "engine/voice/QUOXVoiceParameterTables.h"

#include <algorithm>

using namespace QUOXVoiceParameterTables;

namespace
{
bool isOn (const std::atomic<float>* p) { return p->load (std::memory_order_relaxed) == 1.0f; }
// An unchecked cast: every voice given to addVoice has to be a CQUOXSingleNote.
CQUOXSingleNote* asNote (QUOXSynthesiserVoice* v) { return static_cast<CQUOXSingleNote*> (v); }
} // namespace

QUOXSynthesiser::QUOXSynthesiser()
{
    // Slots 1 to 16 are MIDI channels; slot 0 catches channel numbers clamped from below. 8192 is
    // the centre of a 14-bit value, and 255 marks that no low bits for the timbre have come in
    // yet.
    for (int c = 0; c < 17; ++c)
    {
        pitchWheelByChannel[c] = 8192;
        ccTimbreLowBits[c] = 255;
        ccTimbreByChannel[c] = 8192;
    }
}

QUOXSynthesiser::~QUOXSynthesiser()
{
    while (! sounds.empty())
        sounds.pop_back();
    while (! voices.empty())
        voices.pop_back();
}

QUOXSynthesiserVoice* QUOXSynthesiser::addVoice (std::unique_ptr<QUOXSynthesiserVoice> voice)
{
    const juce::ScopedLock sl (lock);
    // The voice gets the current rate before it joins the list, as setCurrentPlaybackSampleRate
    // reaches only voices already there and does nothing for an unchanged rate.
    voice->setCurrentPlaybackSampleRate (sampleRate);
    quoxVoiceStateRevision.fetch_add (1u, std::memory_order_release);
    voices.push_back (std::move (voice));
    // The list holds pointers, so the returned address stays valid when the vector grows.
    return voices.back().get();
}

void QUOXSynthesiser::addSound (std::unique_ptr<QUOXSynthesiserSound> sound)
{
    const juce::ScopedLock sl (lock);
    sounds.push_back (std::move (sound));
}

// Clears the record of keys, pedals, bends and chord glide only; no voice is stopped here.
void QUOXSynthesiser::resetPlayingState()
{
    const juce::ScopedLock sl (lock);
    for (int c = 0; c < 17; ++c)
    {
        pitchWheelByChannel[c] = 8192;
        ccTimbreLowBits[c] = 255;
    }
    std::fill (std::begin (heldKeys), std::end (heldKeys), (uint8_t) 0);
    std::fill (std::begin (keyDownTimeMs), std::end (keyDownTimeMs), (int64_t) 0);
    std::fill (std::begin (oldChordKeys), std::end (oldChordKeys), (uint8_t) 0);
    std::fill (std::begin (newChordKeys), std::end (newChordKeys), (uint8_t) 0);
    heldKeyCount = 0;
    chordGlidePending = false;
    sustainPedalsDown = 0;
}

void QUOXSynthesiser::prepareScratch (int samplesPerBlock)
{
    // The clamp keeps at least one sample for a block size of 0 and at most 32768.
    filterScratchBuffer.setSize (2, juce::jlimit (1, 32768, samplesPerBlock));
    // A prepared voice no longer rests: its next render finds out again.
    forgetRestingVoices();
    forgetIdlePlayers();
}

bool QUOXSynthesiser::mpeActive() const
{
    return settings != nullptr && settings->mpeActive();
}

// Gives -1 when no key is held, so the result may index an array only after heldKeyCount has been
// checked, as stopVoice does.
int QUOXSynthesiser::highestHeldKey() const
{
    for (int k = 255; k >= 0; --k)
        if (heldKeys[k] != 0)
            return k;
    return -1;
}

// Leaves currentNote as it is; a caller that wants the voice to stop answering to its note sets
// that itself, as the stealing in noteOn does.
void QUOXSynthesiser::fastReleaseVoice (QUOXSynthesiserVoice* voice)
{
    asNote (voice)->vca.releaseEnvelopes();
}

void QUOXSynthesiser::restartGlobalLFOs()
{
    auto& P = *settings->m_paramState;
    const int64_t now = settings->nowMs();
    for (int n = 0; n < 5; ++n)
    {
        bool restart = false;
        // With retrigger on, a shared LFO restarts at each note unless it runs per voice. With it
        // off, it restarts only after a pause: the newest voice must have its key up and have
        // started at least 1001 ms ago, so a start at 5000 ms blocks a restart at 6000 and allows
        // one at 6001.
        if (isOn (P.*lfoRetrig[n]))
            restart = ! isOn (P.*lfoPerVoice[n]);
        else if (newestVoiceNumber >= 0 && newestVoiceNumber < (int) voices.size())
        {
            auto* newest = asNote (voices[(size_t) newestVoiceNumber].get());
            restart = ! newest->keyDown && now - newest->startTimeMs >= 1001;
        }
        // The output fades out over 15 samples, the phase restarts, then it fades in over 15.
        if (restart)
            poly->globalLFOs[n].retriggerCountdown = CQUOXOscillator::kRetriggerFadeLength;
    }
}

//==============================================================================
void QUOXSynthesiser::noteOn (int channel, int note, float velocity)
{
    const juce::ScopedLock sl (lock);
    // A key already held is ignored whatever its channel, so heldKeyCount rises once per key and
    // noteOff can lower it once.
    if (note < 0 || note > 255 || heldKeys[note] != 0)
        return;
    heldKeys[note] = 1;
    ++heldKeyCount;
    keyDownTimeMs[note] = settings->nowMs();

    auto& P = *settings->m_paramState;
    const int polyMode = settings->m_iPolyVoices.load();
    for (auto& soundPtr : sounds)
    {
        auto* sound = soundPtr.get();
        if (! sound->appliesToNote (note) || ! sound->appliesToChannel (channel))
            continue;
        restartGlobalLFOs();

        // The same note may still sound on this channel with its key up, held by a pedal or in its
        // release; it is faded quickly so that repeated notes do not pile up.
        for (auto& v : voices)
            if (v->currentNote == note && v->isPlayingChannel (channel))
                fastReleaseVoice (v.get());

        QUOXSynthesiserVoice* started = nullptr;
        if (polyMode != 1)
        {
            const int limit = polyMode == 4 ? 4 : 16;
            int active = 0;
            for (auto& v : voices)
                active += v->isVoiceActive() ? 1 : 0;
            // Makes room for one more voice: with a limit of 4 and 4 voices active, one is stolen;
            // with 3 or fewer the count is zero or negative and the loop does not run.
            for (int i = 0; i < active - (limit - 1); ++i)
                if (auto* stolen = findActiveVoiceToSteal (sound, channel, note))
                {
                    fastReleaseVoice (stolen);
                    // Without a note number the stolen voice no longer matches a later note-off
                    // for its old note, which would otherwise stop it a second time during its
                    // fade.
                    stolen->currentNote = -1;
                }
            // Stealing has been done above, so this takes only a free voice; if there is none,
            // started stays null and startVoice does nothing.
            started = findFreeVoice (sound, channel, note, false);
        }
        else if (P.m_bLegatoMode->load() == 0.0f)
        {
            for (auto& v : voices)
                if (v->isVoiceActive())
                    fastReleaseVoice (v.get());
            // All voices were just sent into their fast release, so stealing is allowed here to
            // get a voice even when none is free yet.
            started = findFreeVoice (sound, channel, note, true);
        }
        else
        {
            // A voice already in its release means the phrase has ended, so the new note takes the
            // first inactive voice instead of carrying on the old one.
            for (auto& v : voices)
                if (v->isPlayingButReleased())
                {
                    for (auto& w : voices)
                        if (! w->isVoiceActive())
                        {
                            started = w.get();
                            break;
                        }
                    break;
                }
            bool anyReleased = false;
            for (auto& v : voices)
                anyReleased = anyReleased || v->isPlayingButReleased();
            // With nothing in release, the voice that is playing is reused, which lets startVoice
            // join the notes. If none plays, the first voice with no envelope in a fast release is
            // taken, and failing that the first voice of all.
            if (! anyReleased)
            {
                for (auto& v : voices)
                    if (v->isVoiceActive())
                    {
                        started = v.get();
                        break;
                    }
                if (started == nullptr)
                {
                    for (auto& v : voices)
                        if (! asNote (v.get())->vca.anyNeededFastReleasing())
                        {
                            started = v.get();
                            break;
                        }
                    if (started == nullptr && ! voices.empty())
                        started = voices.front().get();
                }
            }
            // Mono legato keeps one voice: the others stop at once, except those already in a fast
            // release, which finish their fade.
            for (auto& v : voices)
                if (v.get() != started && v->isVoiceActive() && ! asNote (v.get())->vca.anyNeededFastReleasing())
                    v->stopNote (0.0f, false);
        }

        startVoice (started, sound, channel, note, velocity);

        if (started != nullptr && chordGlidePending)
        {
            if (polyMode != 1)
            {
                // Each new note takes the next key of the old chord, from the lowest up, counting
                // only keys no longer held. With 60, 64 and 67 released and the index at 0, the
                // first new note gets 60, the second 64 and the third 67; a fourth finds no key
                // and does not glide.
                int candidate = 0;
                for (int k = 0; k < 256; ++k)
                    if (oldChordKeys[k] != 0 && heldKeys[k] == 0)
                    {
                        if (candidate == chordGlideIndex)
                        {
                            asNote (started)->glideToNote (k, true);
                            ++chordGlideIndex;
                            break;
                        }
                        ++candidate;
                    }
            }
            else if (heldKeyCount >= 2)
            {
                // Picks the old chord's key pressed last that is not in the new chord. noteOff
                // sets a key's time to 0 and bestTime starts at 0, so released keys cannot win: 60
                // pressed at 1000 ms and 64 at 1500 give 64, or 60 once 64 is up.
                int best = -1;
                int64_t bestTime = 0;
                for (int k = 0; k < 256; ++k)
                    if (oldChordKeys[k] != 0 && newChordKeys[k] == 0 && keyDownTimeMs[k] > bestTime)
                    {
                        best = k;
                        bestTime = keyDownTimeMs[k];
                    }
                if (best >= 0)
                {
                    asNote (started)->glideToNote (best, false);
                    ++chordGlideIndex;
                }
            }
        }
    }
}

void QUOXSynthesiser::startVoice (QUOXSynthesiserVoice* voice, QUOXSynthesiserSound* sound, int channel, int note, float velocity)
{
    if (voice == nullptr || sound == nullptr)
        return;
    auto& P = *settings->m_paramState;
    const int polyMode = settings->m_iPolyVoices.load();
    bool legato = false;
    // Has to be worked out before currentNote is overwritten below. The new key is already counted
    // in heldKeyCount, so more than 1 means another key is down too; the first key of a phrase is
    // no legato start.
    if (P.m_bLegatoMode->load() != 0.0f && polyMode < 2)
        legato = voice->currentNote != note && heldKeyCount > 1;
    else
        voice->stopNote (0.0f, false);

    voice->currentNote = note;
    voice->currentChannel = channel;
    // The rising number gives voices their age; stealing sorts by it.
    voice->noteOnTime = ++noteOnCounter;
    voice->currentSound = sound;
    voice->keyDown = true;
    // Sostenuto holds only notes that sounded when the pedal went down, so a new note starts
    // without it. Sustain also covers notes struck while it is down: bit 3 of sustainPedalsDown
    // set means a new note on channel 3 is held.
    voice->sostenutoPedalDown = false;
    voice->sustainPedalDown = channel >= 1 && channel <= 16 && (sustainPedalsDown >> channel & 1u) != 0;

    const bool mpe = mpeActive();
    const int wheelChannel = juce::jlimit (0, 16, mpe ? mpeMasterChannel : channel);
    // Velocity arrives as 0 to 1 and is handed on as 0 to 127. Under MPE the bend given here is
    // the master channel's; the note's own channel follows below.
    voice->startNote (note, sound, pitchWheelByChannel[wheelChannel], legato, velocity * 127.0f);
    // A member channel's own bend applies to the new note at once, not the bend a previous note of
    // this voice left behind.
    if (mpe && channel != mpeMasterChannel)
        voice->pitchWheelMoved (pitchWheelByChannel[juce::jlimit (0, 16, channel)], false);

    auto* target = asNote (voice);
    for (int n = 4; n >= 0; --n)
    {
        // An envelope that is not per voice is shared in effect: the new voice takes over its
        // position from the oldest voice with its key down, so both run in step. Without such a
        // voice, or when it is the target itself, the envelope keeps the state startNote left.
        if (isOn (P.*msegPerVoice[n]) || oldestKeyDownVoiceNumber < 0 || oldestKeyDownVoiceNumber >= (int) voices.size())
            continue;
        auto* held = asNote (voices[(size_t) oldestKeyDownVoiceNumber].get());
        if (held == target || ! held->keyDown)
            continue;
        auto& from = held->vca.envelopes[n];
        auto& to = target->vca.envelopes[n];
        to.sampleCounter = from.sampleCounter;
        to.positionInSegment = from.positionInSegment;
        to.segmentIndex = from.segmentIndex;
        to.rising = from.rising;
        to.level = from.level;
        to.curveState = from.curveState;
        to.active = from.active;
        to.released = from.released;
        to.releasing = from.releasing;
        to.releaseStartLevel = from.releaseStartLevel;
        // The cached segment is not taken over with the position; -1 matches no segment index, so
        // nothing cached for the target's earlier position stays in use.
        to.cachedSegment = -1;
    }
    // A legato start sets its players playing without starting them, and the copy above may too.
    CQUOXMSEGEnvelope::moveRestRevision();
}

void QUOXSynthesiser::stopVoice (QUOXSynthesiserVoice* voice, bool allowTailOff, float velocity)
{
    auto& P = *settings->m_paramState;
    const int oldNote = voice->currentNote;
    // In mono legato, letting go of one key while others are down moves the voice to the highest
    // of them instead of ending it: with 60 and 64 held, releasing 64 carries the voice back to
    // 60. The caller must have cleared the released key from heldKeys first. A count above 0 also
    // ensures that highestHeldKey finds a key.
    if (P.m_bLegatoMode->load() == 1.0f && settings->m_iPolyVoices.load() == 1 && oldNote >= 0 && heldKeys[oldNote] == 0
        && heldKeyCount > 0)
    {
        const int k = highestHeldKey();
        oldChordKeys[oldNote] = 0;
        voice->currentNote = k;
        // noteOff has just marked the key as up; the voice now belongs to a key that is down.
        voice->keyDown = true;
        voice->startNote (k, voice->currentSound, pitchWheelByChannel[juce::jlimit (0, 16, voice->currentChannel)], true,
                          velocity * 127.0f);
        // The legato start sets its players playing without starting them.
        CQUOXMSEGEnvelope::moveRestRevision();
        asNote (voice)->glideToNote (oldNote, false);
        return;
    }
    voice->stopNote (velocity, allowTailOff);
}

void QUOXSynthesiser::noteOff (int, int note, float velocity, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);
    if (note < 0 || note > 255)
        return;
    // Only a key recorded as held lowers the count, so a stray note-off cannot push it below zero.
    // This comes before the loop because stopVoice reads both heldKeys and heldKeyCount.
    if (heldKeys[note] != 0)
    {
        heldKeys[note] = 0;
        keyDownTimeMs[note] = 0;
        --heldKeyCount;
    }
    for (auto& v : voices)
        if (v->currentNote == note && v->currentSound != nullptr && v->currentSound->appliesToNote (note))
        {
            // With a pedal down the voice sounds on, and the cleared keyDown tells the sustain
            // handler to stop it when the pedal comes up.
            v->keyDown = false;
            if (! v->sustainPedalDown && ! v->sostenutoPedalDown)
                stopVoice (v.get(), allowTailOff, velocity);
        }
}

void QUOXSynthesiser::allNotesOff (int, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);
    // Calls stopNote directly, not stopVoice, whose legato fallback would start a held key again.
    // The channel is ignored: every voice stops.
    for (auto& v : voices)
        v->stopNote (1.0f, allowTailOff);
    sustainPedalsDown = 0;
}

QUOXSynthesiserVoice* QUOXSynthesiser::findFreeVoice (QUOXSynthesiserSound* sound, int channel, int note, bool steal)
{
    // Taken again while noteOn holds it; juce::CriticalSection lets the same thread enter more
    // than once.
    const juce::ScopedLock sl (lock);
    // A voice that is free and silent first: a stolen voice still fading out is taken only when no
    // other is free, so its fade is not cut short by its own restart.
    QUOXSynthesiserVoice* fading = nullptr;
    for (auto& v : voices)
    {
        if (v->isVoiceActive() || ! v->canPlaySound (sound))
            continue;
        // An inactive voice can still have envelopes running, so isVoiceActive alone does not show
        // that it is silent.
        bool sounding = false;
        for (auto& e : asNote (v.get())->vca.envelopes)
            sounding = sounding || e.active;
        if (! sounding)
            return v.get();
        if (fading == nullptr)
            fading = v.get();
    }
    if (fading != nullptr)
        return fading;
    return steal ? findVoiceToSteal (sound, channel, note) : nullptr;
}

namespace
{
// Picks the voice to give up, the oldest within each rank: one on the same note, then a released
// one, then one with its key up, then any other. The lowest and highest unreleased notes are kept
// to the last, as bass and melody stand out most. With 48, 60, 64 and 72 held and started in that
// order, a new 67 takes 60. Gives null when no voice is usable.
template <typename Usable>
QUOXSynthesiserVoice* chooseVoiceToSteal (std::vector<std::unique_ptr<QUOXSynthesiserVoice>>& voices, int note, Usable usable)
{
    // Oldest first; at most 16 voices, so a fixed array keeps this allocation-free.
    QUOXSynthesiserVoice* sorted[16];
    int count = 0;
    for (auto& v : voices)
        if (count < 16 && usable (v.get()))
            sorted[count++] = v.get();
    // Insertion sort: stable, and unlike std::stable_sort it never asks for a temporary buffer.
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && sorted[j]->noteOnTime < sorted[j - 1]->noteOnTime; --j)
            std::swap (sorted[j], sorted[j - 1]);

    QUOXSynthesiserVoice *low = nullptr, *top = nullptr;
    for (int i = 0; i < count; ++i)
    {
        auto* v = sorted[i];
        if (v->isPlayingButReleased())
            continue;
        if (low == nullptr || v->currentNote < low->currentNote)
            low = v;
        if (top == nullptr || v->currentNote > top->currentNote)
            top = v;
    }
    // A single unreleased note is both lowest and highest; it stays protected as low, and the last
    // line still returns it if nothing else is left.
    if (top == low)
        top = nullptr;
    auto unprotected = [&] (QUOXSynthesiserVoice* v) { return v != low && v != top; };

    for (int i = 0; i < count; ++i)
        if (sorted[i]->currentNote == note)
            return sorted[i];
    for (int i = 0; i < count; ++i)
        if (unprotected (sorted[i]) && sorted[i]->isPlayingButReleased())
            return sorted[i];
    for (int i = 0; i < count; ++i)
        if (unprotected (sorted[i]) && ! sorted[i]->keyDown)
            return sorted[i];
    for (int i = 0; i < count; ++i)
        if (unprotected (sorted[i]))
            return sorted[i];
    return top != nullptr ? top : low;
}
} // namespace

QUOXSynthesiserVoice* QUOXSynthesiser::findVoiceToSteal (QUOXSynthesiserSound* sound, int, int note)
{
    return chooseVoiceToSteal (voices, note, [sound] (QUOXSynthesiserVoice* v) { return v->canPlaySound (sound); });
}

// Considers sounding voices only, as noteOn calls this to bring the active count down; taking an
// idle one would free nothing.
QUOXSynthesiserVoice* QUOXSynthesiser::findActiveVoiceToSteal (QUOXSynthesiserSound* sound, int, int note)
{
    return chooseVoiceToSteal (voices, note,
                               [sound] (QUOXSynthesiserVoice* v) { return v->canPlaySound (sound) && v->isVoiceActive(); });
}

//==============================================================================
void QUOXSynthesiser::handleMidiEvent (const juce::MidiMessage& m)
{
    const int channel = m.getChannel();
    const bool mpe = mpeActive();
    // Under MPE the master channel gets through only with its pitch wheel and with all notes or
    // all sound off.
    const bool dropMaster = mpe && channel == mpeMasterChannel;
    const auto* raw = m.getRawData();

    // A note-on with velocity 0 fails this test and counts as a note-off in JUCE. All notes off
    // and all sound off are controller messages, so they are tested before isController, which
    // would take them too.
    if (m.isNoteOn())
    {
        if (dropMaster)
            return;
        // The factor is about 1 / 127: velocity 127 gives 1 and 64 about 0.504.
        noteOn (channel, m.getNoteNumber(), (float) raw[2] * 0.007874016f);
        if (mpe)
        {
            // A timbre sent before its note reached no voice on this channel, so the stored value
            // is passed on once the note has started. The shift brings 14 bits down to 7: the
            // centre 8192 becomes 64.
            const int timbre = ccTimbreByChannel[juce::jlimit (0, 16, channel)] >> 7;
            for (auto& v : voices)
                if (v->isPlayingChannel (channel))
                    v->controllerMoved (74, timbre);
        }
    }
    else if (m.isNoteOff())
    {
        if (! dropMaster)
            noteOff (channel, m.getNoteNumber(), (float) (m.getRawDataSize() > 2 ? raw[2] : 0) * 0.007874016f, true);
    }
    else if (m.isAllNotesOff() || m.isAllSoundOff())
        allNotesOff (channel, true);
    else if (m.isPitchWheel())
        handlePitchWheel (channel, m.getPitchWheelValue());
    else if (m.isAftertouch())
    {
        if (! dropMaster)
            handleAftertouch (channel, m.getNoteNumber(), m.getAfterTouchValue());
    }
    else if (m.isChannelPressure())
    {
        if (! dropMaster)
            handleChannelPressure (channel, m.getChannelPressureValue());
    }
    else if (m.isController())
    {
        if (! dropMaster)
            handleController (channel, m.getControllerNumber(), m.getControllerValue());
    }
    else if (m.isProgramChange())
    {
        if (! dropMaster)
            handleProgramChange (channel, m.getProgramChangeNumber());
    }
}

void QUOXSynthesiser::handlePitchWheel (int channel, int value)
{
    const juce::ScopedLock sl (lock);
    // Stored even when no voice plays, since startVoice reads it for the next note.
    pitchWheelByChannel[juce::jlimit (0, 16, channel)] = value;
    const bool mpe = mpeActive();
    for (auto& v : voices)
    {
        // The flag separates the bend meant for all voices (true) from a member channel's own bend
        // (false), matching the call in startVoice.
        if (! mpe || channel == mpeMasterChannel)
            v->pitchWheelMoved (value, true);
        else if (v->isPlayingChannel (channel))
            v->pitchWheelMoved (value, false);
    }
}

void QUOXSynthesiser::handleController (int channel, int number, int value)
{
    const int c = juce::jlimit (0, 16, channel);
    if (number == 64)
        handleSustainPedal (channel, value > 63);
    else if (number == 66)
        handleSostenutoPedal (channel, value > 63);
    else if (number == 67)
        handleSoftPedal (channel, value > 63);
    else if (number == 74)
    {
        // With low bits from controller 106 the value is joined to 14 bits: 100 with low bits 5
        // gives 12805. Those are clamped to 254 so that they never look like the 255 marker.
        // Without them the upper half is stretched so that 64 stays at the centre 8192 and 127
        // reaches 16383, where 127 x 128 would end at 16256.
        if (ccTimbreLowBits[c] != 255)
            ccTimbreByChannel[c] = value * 128 + ccTimbreLowBits[c];
        else if (value <= 64)
            ccTimbreByChannel[c] = value * 128;
        else
            ccTimbreByChannel[c] = (int) ((value - 64) * 130.015884) + 8192;
    }
    else if (number == 106)
        ccTimbreLowBits[c] = (uint8_t) juce::jlimit (0, 254, value);

    const juce::ScopedLock sl (lock);
    const bool mpe = mpeActive();
    // Pedal and timbre controllers reach the voices here as well, after their own handling above.
    for (auto& v : voices)
        if (! mpe || v->isPlayingChannel (channel))
            v->controllerMoved (number, value);
}

void QUOXSynthesiser::handleAftertouch (int channel, int note, int value)
{
    const juce::ScopedLock sl (lock);
    const bool mpe = mpeActive();
    // Under MPE each note has its own channel, so the channel finds the voice; otherwise the note
    // number does, on whatever channel it plays.
    for (auto& v : voices)
        if (mpe ? v->isPlayingChannel (channel) : v->currentNote == note)
            v->aftertouchChanged (value);
}

void QUOXSynthesiser::handleChannelPressure (int channel, int value)
{
    const juce::ScopedLock sl (lock);
    const bool mpe = mpeActive();
    for (auto& v : voices)
        if (! mpe || v->isPlayingChannel (channel))
            v->channelPressureChanged (value);
}

void QUOXSynthesiser::handleSustainPedal (int channel, bool down)
{
    const juce::ScopedLock sl (lock);
    // A channel outside 0 to 31 gives no bit, as a shift by that much is undefined.
    const uint32_t bit = channel >= 0 && channel < 32 ? 1u << channel : 0u;
    if (down)
    {
        sustainPedalsDown |= bit;
        // Only voices with their key still down are caught; one already in its release goes on
        // fading.
        for (auto& v : voices)
            if (v->isPlayingChannel (channel) && v->keyDown)
                v->sustainPedalDown = true;
        return;
    }
    for (auto& v : voices)
        if (v->isPlayingChannel (channel))
        {
            v->sustainPedalDown = false;
            // Notes whose key is still down, or which sostenuto holds, play on; the rest were
            // waiting for this pedal.
            if (! v->keyDown && ! v->sostenutoPedalDown)
                stopVoice (v.get(), true, 1.0f);
        }
    sustainPedalsDown &= ~bit;
}

void QUOXSynthesiser::handleSostenutoPedal (int channel, bool down)
{
    const juce::ScopedLock sl (lock);
    for (auto& v : voices)
        if (v->isPlayingChannel (channel))
        {
            if (down)
                v->sostenutoPedalDown = true;
            else if (v->sostenutoPedalDown)
                stopVoice (v.get(), true, 1.0f);
        }
}

void QUOXSynthesiser::setCurrentPlaybackSampleRate (double rate)
{
    if (rate == sampleRate)
        return;
    const juce::ScopedLock sl (lock);
    // Voices are cut without a tail before the rate changes, so no note runs on across two rates.
    // An unchanged rate returned above, so it interrupts nothing.
    allNotesOff (0, false);
    sampleRate = rate;
    for (auto& v : voices)
        v->setCurrentPlaybackSampleRate (rate);
}
