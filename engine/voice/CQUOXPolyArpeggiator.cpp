// The arpeggiator: swallows note-ons while it is on, keeps the held keys, and writes one pattern
// step at a time into the block's MIDI buffer, free-running or on the host's beat.
#include "engine/modulation/CQUOXSettings.h"
#include "engine/parameters/CQUOXParamState.h"
#include "engine/voice/CQUOXPoly.h"
#include "engine/voice/QUOXVoiceParameterTables.h"

#include <cmath>

using namespace QUOXVoiceParameterTables;

int CQUOXPoly::numArpHeld() const
{
    int n = 0;
    for (bool held : arpHeldNotes)
        n += held ? 1 : 0;
    return n;
}

// Counts index down on held keys only, as the && skips the decrement for the others. With 60, 64
// and 67 held, index 1 gives 64; an index past the last held key gives 0.
int CQUOXPoly::arpHeldAt (int index) const
{
    for (int k = 0; k < 128; ++k)
        if (arpHeldNotes[k] && index-- == 0)
            return k;
    return 0;
}

// With MPE active and channel 1 as the master channel, notes must go to a member channel, hence
// channel 2.
void CQUOXPoly::addArpNote (juce::MidiBuffer& out, bool on, int note, int velocity, int position)
{
    const int channel = synthesiser.mpeMasterChannel == 1 && synthesiser.mpeActive() ? 2 : 1;
    out.addEvent (on ? juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity)
                     : juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0),
                  position);
}

// Replaces the contents of midi while the arpeggiator is on, and starts at most one step per call.
// arpSamplePos is the position within the current step, and arpStep is the step to play next, not
// the one sounding.
void CQUOXPoly::runArpeggiator (juce::MidiBuffer& midi, int numSamples)
{
    auto& P = *settings->m_paramState;
    auto& pattern = settings->m_ARPData;
    const int sr = settings->m_iSampleRate;

    if (arpResetPending.exchange (false))
    {
        for (int i = 0; i < numArpSoundingNotes; ++i)
        {
            const int note = arpSoundingNotes[i];
            if (note <= 0)
                continue;
            bool retriggered = false;
            // addEvent places an event after those already at its position, so a note-off at 0
            // could cut a note that starts there. Notes struck again in this block therefore get
            // none.
            for (const auto event : midi)
                retriggered = retriggered || (event.getMessage().isNoteOn() && event.getMessage().getNoteNumber() == note);
            if (! retriggered)
                midi.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0), 0);
        }
        arpSpeedRamp.length = (int) std::floor (sr * 0.0005);
        arpSpeedRamp.jump (arpSpeedRamp.target);
        // Clearing the held flags also lets the note-offs just added pass through the event loop
        // below, which swallows those of held keys.
        std::fill (std::begin (arpHeldNotes), std::end (arpHeldNotes), false);
        numArpSoundingNotes = 0;
        arpStep = 0;
        arpDirection = 1;
        arpSamplePos = 0.0;
        arpStepSounding = false;
    }

    if (P.m_bARPOnOff->load() != 1.0f)
    {
        if (pattern.currentStep.exchange (-1) != -1)
            pattern.changed = true;
        // While off, midi passes unchanged, but its note-ons are noted in ascending order without
        // duplicates: 64 arriving after 60 and 67 goes between them. Notes still listed when the
        // arpeggiator is turned on can then be released by it.
        for (const auto event : midi)
        {
            const auto m = event.getMessage();
            if (! m.isNoteOn())
                continue;
            const int note = m.getNoteNumber();
            bool known = false;
            for (int i = 0; i < numArpSoundingNotes; ++i)
                known = known || arpSoundingNotes[i] == note;
            if (! known && numArpSoundingNotes < 128)
            {
                int i = numArpSoundingNotes++;
                while (i > 0 && arpSoundingNotes[i - 1] > note)
                {
                    arpSoundingNotes[i] = arpSoundingNotes[i - 1];
                    --i;
                }
                arpSoundingNotes[i] = note;
            }
        }
        return;
    }

    // Limited to the steps that exist, so that indexing the pattern by step stays in range.
    const int steps = juce::jlimit (0, (int) pattern.steps.size(), (int) pattern.numSteps);
    const int L = numSamples;
    // A pattern without steps plays nothing; the keys still pass through to be held.
    if (steps <= 0 || L <= 0)
    {
        for (const auto event : midi)
        {
            const auto m = event.getMessage();
            if (m.isNoteOn())
                arpHeldNotes[m.getNoteNumber()] = true;
            else if (m.isNoteOff())
                arpHeldNotes[m.getNoteNumber()] = false;
        }
        arpOutput.clear();
        for (const auto event : midi)
            if (! event.getMessage().isNoteOnOrOff())
                arpOutput.addEvent (event.getMessage(), event.samplePosition);
        midi.swapWith (arpOutput);
        return;
    }

    // One behind arpStep, wrapping: with 8 steps, arpStep 3 shows 2 and arpStep 0 shows 7.
    const int shown = (steps + arpStep - 1) % steps;
    if (pattern.currentStep.exchange (shown) != shown)
        pattern.changed = true;

    bool restart = false;
    // Looks at the keys held before this block's events are read, so the first key after silence
    // begins at step 0 without waiting for a step to run out.
    if (! arpStepSounding && numArpHeld() == 0)
    {
        arpStep = 0;
        if (pattern.currentStep.exchange (0) != 0)
            pattern.changed = true;
        restart = true;
    }
    else if (arpStep >= steps)
        arpStep = 0;

    const bool synced = P.m_bARPSynch->load() == 1.0f && settings->m_bIsPlaying.load();
    const double bpm = settings->m_dBpm.load();
    const double beats = beatFraction ((int) P.m_uARPTimeBeats->load());
    double S;
    int nextStep = (arpStep + 1) % steps;
    if (synced)
    {
        if (bpm != arpLastBpm)
            restart = true;
        arpLastBpm = bpm;
        // Step length in whole samples: a quarter of a beat at 120 BPM and 48000 Hz is 6000. A
        // tempo below 3, zero included, counts as half a second per beat.
        S = std::trunc (beats * (bpm < 3.0 ? 0.5 : 60.0 / bpm) * sr);
        if (S >= 1.0)
        {
            const double p = settings->m_dPpqPosition.load() / beats;
            // The step in which the block ends. With S = 6000, p = 4.96 and 480 samples, the end
            // lies at 5.04, so e is 5 and, of 8 steps, nextStep is 6.
            const int e = (int) ((int64_t) std::trunc (p + L / S) % steps);
            if (restart)
                arpStep = e;
            nextStep = (e + 1) % steps;
            const double q = (p - std::trunc (p)) * S;
            // If the host's position fell behind ours, it has crossed into the next step: from
            // 5990 to 10 becomes 6010 with S = 6000, so the step that is due still fires. The
            // small tolerance absorbs rounding.
            arpSamplePos = q - arpSamplePos < -0.001 ? q + S : q;
        }
    }
    else
    {
        if (P.m_bARPSynch->load() == 1.0f)
            arpSpeedRamp.jump ((float) (beats * msPerBeat (bpm)));
        else
            arpSpeedRamp.next();
        // A ramp resting at zero has no speed yet and takes the parameter directly.
        if (arpSpeedRamp.current == 0.0f && arpSpeedRamp.target == 0.0f)
            arpSpeedRamp.jump (P.m_fARPSpeed->load());
        const float ms = arpSpeedRamp.stepsLeft > 0 ? arpSpeedRamp.current : arpSpeedRamp.target;
        S = std::trunc (ms * 0.001 * sr);
        // A full step counts as elapsed, so the new step fires at sample 0.
        if (restart)
            arpSamplePos = S;
    }
    // A step of no length would fire without end; it plays as one sample.
    if (S < 1.0)
        S = 1.0;

    arpOutput.clear();
    for (const auto event : midi)
    {
        const auto m = event.getMessage();
        if (m.isNoteOn())
            arpHeldNotes[m.getNoteNumber()] = true;
        else if (m.isNoteOff())
        {
            // The arpeggiator never took this key, for instance because it was pressed before it
            // was turned on, so its note-off must reach the voices.
            if (! arpHeldNotes[m.getNoteNumber()])
                arpOutput.addEvent (m, 0);
            arpHeldNotes[m.getNoteNumber()] = false;
        }
        else if (event.samplePosition >= 0 && event.samplePosition < L)
            arpOutput.addEvent (m, event.samplePosition);
    }

    const int s = arpStep > 0 ? arpStep : steps;
    const auto& sounding = pattern.steps[(size_t) (s - 1)];
    const auto& upcoming = pattern.steps[(size_t) arpStep];
    // The gate counts quarters of the step: 3 with S = 6000 ends the note at 4500, and 4 holds it
    // for the whole step.
    const double G = std::trunc (sounding.gate * 0.25 * S);
    bool tie = false;
    if (G <= arpSamplePos + L)
    {
        arpStepSounding = false;
        // A full-length step followed by an audible one of the same pitch is held over: no
        // note-off here and no new note below.
        tie = (s - 1) != arpStep && upcoming.gate > 0 && sounding.octave == upcoming.octave && sounding.semitones == upcoming.semitones
              && sounding.gate == 4;
        if (tie && s == steps)
        {
            // If all steps are full length, the tie is broken at the wrap. Otherwise a pattern of
            // equal pitches would hold its first notes without end and never pick up newly pressed
            // keys.
            bool allFour = true;
            for (int i = 0; i < steps; ++i)
                allFour = allFour && pattern.steps[(size_t) i].gate == 4;
            tie = ! allFour;
        }
        if (restart || ! tie)
        {
            const int pos = juce::jlimit (0, L - 1, (int) std::trunc (G - arpSamplePos));
            for (int i = 0; i < numArpSoundingNotes; ++i)
                if (arpSoundingNotes[i] > 0)
                    addArpNote (arpOutput, false, arpSoundingNotes[i], 0, pos);
            numArpSoundingNotes = 0;
        }
    }

    if (restart || S <= arpSamplePos + L)
    {
        const int held = numArpHeld();
        if (! tie && held > 0)
        {
            arpStepSounding = true;
            // A synced restart joins a step that began before this block: it sounds at once, not
            // at the block's last sample.
            const int pos = restart && synced ? 0 : juce::jlimit (0, L - 1, (int) std::trunc (S - arpSamplePos));
            numArpSoundingNotes = 0;
            const int mode = (int) P.m_uARPMode->load();
            int chosen[128];
            int numChosen = 0;
            // The second modulo keeps the index from going negative: with 3 keys, 0 moved by -1
            // gives 2. held is above zero here.
            auto moveIndex = [&] (int by) { arpNoteIndex = ((arpNoteIndex + by) % held + held) % held; };
            if (mode == 0)
                for (int i = 0; i < held; ++i)
                    chosen[numChosen++] = arpHeldAt (i);
            else if (mode >= 1 && mode <= 3)
            {
                if (mode == 1)
                {
                    arpDirection = 1;
                    // Moves only at step 0, so one key serves a whole pass through the pattern.
                    if (arpStep == 0)
                        moveIndex (1);
                }
                else if (mode == 2)
                {
                    arpDirection = -1;
                    if (arpStep == 0)
                        moveIndex (-1);
                }
                else if (arpStep == 0)
                {
                    // Turns round at either end: with 3 keys, starting from 0 upwards, the index
                    // runs 1, 2, 1, 0, 1.
                    moveIndex (arpDirection);
                    if (arpDirection > 0 && arpNoteIndex >= held - 1)
                        arpDirection = -1;
                    if (arpNoteIndex == 0)
                        arpDirection = 1;
                }
                // Keys may have been released since the index last moved.
                if (arpNoteIndex >= held)
                    arpNoteIndex = held - 1;
                chosen[numChosen++] = arpNoteIndex >= 0 && arpNoteIndex < held ? arpHeldAt (arpNoteIndex) : 0;
            }
            const auto& step = pattern.steps[(size_t) arpStep];
            for (int i = 0; i < numChosen; ++i)
            {
                // Key 60 with 3 semitones and octave -1 plays 51. A silent step or a note out of
                // range is stored as -1, which gets no note-off.
                const int note = chosen[i] + step.semitones + 12 * step.octave;
                if (step.gate > 0 && note >= 1 && note <= 126)
                {
                    addArpNote (arpOutput, true, note, juce::jlimit (0, 127, step.velocity), pos);
                    arpSoundingNotes[numArpSoundingNotes++] = note;
                }
                else
                    arpSoundingNotes[numArpSoundingNotes++] = -1;
            }
        }
        // Advances even when no key was held or the step was tied. When synced, the host's
        // position decides what comes next.
        arpStep = synced ? nextStep : (arpStep + 1) % steps;
    }

    arpSamplePos += L;
    // Brings the position back below one step, also when the block spanned several.
    while (arpSamplePos >= S)
        arpSamplePos -= S;
    // midi receives the new events; the old input ends up in arpOutput, which is cleared before
    // its next use.
    midi.swapWith (arpOutput);
}
