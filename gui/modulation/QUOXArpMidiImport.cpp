/*
 * Imports a MIDI file in two stages: readNotes turns note-ons into relative steps without knowing
 * the pattern, and applyToPattern writes that result under the edit lock. importFile joins them,
 * testing extension, file kind and size before it opens the file, so a refused file leaves the
 * pattern as it was. Only note order counts; the times of the notes are not used.
 */
#include "gui/modulation/QUOXArpMidiImport.h"

#include "engine/modulation/CQUOXARPData.h"
#include "processor/QUOXRegularFileInputStream.h"

namespace QUOXArpMidiImport
{
Result readNotes (const juce::MidiFile& file)
{
    Result result;
    const juce::MidiMessageSequence* track = nullptr;
    // JUCE's isNoteOn is false for a note-on with velocity 0, so such note-offs neither select a
    // track nor take a step.
    for (int t = 0; t < file.getNumTracks() && track == nullptr; ++t)
        if (auto* candidate = file.getTrack (t))
            for (auto* e : *candidate)
                if (e->message.isNoteOn())
                {
                    track = candidate;
                    break;
                }
    if (track == nullptr)
        return result;
    int base = -1, index = -1;
    for (auto* e : *track)
    {
        const auto& m = e->message;
        if (! m.isNoteOn())
            continue;
        if (index + 1 >= kMaxSteps)
            break;
        ++index;
        if (base < 0)
            base = m.getNoteNumber();
        const int d = m.getNoteNumber() - base;
        // A skipped note still takes its step index but neither sets nor counts a step.
        if (d < -35 || d > 35)
            continue;
        // Set only for kept notes, so skipped notes at the end do not lengthen the pattern, while
        // one between kept notes is counted by the next kept note.
        result.stepCount = index + 1;
        ArpStep step;
        // Division truncates toward zero, so both parts share the sign of d: -13 gives octave -1
        // and semitone -1. With d within 35 either way, octaves stay within 2 and semitones within
        // 11.
        step.octave = d / 12;
        step.semitones = d - 12 * step.octave;
        step.velocity = juce::jlimit (0, 127, (int) m.getVelocity());
        result.notes.push_back ({ index, step });
    }
    return result;
}

void applyToPattern (const Result& result, CQUOXARPData& pattern)
{
    if (result.stepCount < 1)
        return;
    const juce::ScopedLock lock (pattern.editLock);
    if (result.stepCount < pattern.numSteps)
        pattern.numSteps = result.stepCount;
    // When addStep refuses, the pattern stays shorter than the import and the loop below drops the
    // notes beyond its end.
    while (pattern.numSteps < result.stepCount)
        if (! pattern.addStep (0, 0, 127, 3))
            break;
    for (const auto& note : result.notes)
    {
        if (note.step >= pattern.numSteps || note.step >= (int) pattern.steps.size())
            continue;
        auto& step = pattern.steps[(size_t) note.step];
        step.octave = note.values.octave;
        step.semitones = note.values.semitones;
        step.velocity = note.values.velocity;
    }
    // Release order lets a thread that reads the flag with acquire order see the steps written
    // above.
    pattern.changed.store (true, std::memory_order_release);
}

juce::String importFile (const juce::File& file, CQUOXARPData& pattern)
{
    if (! file.hasFileExtension ("mid"))
        return "Only MIDI files (.mid) can be dropped here.";
    if (! QUOXRegularFileInputStream::isRegularFile (file))
        return "The MIDI file could not be opened.";
    if (file.getSize() > kMaxFileBytes)
        return "The MIDI file is larger than 1 MB and was not read.";
    QUOXRegularFileInputStream in (file);
    if (! in.openedOk())
        return "The MIDI file could not be opened.";
    juce::MidiFile midi;
    if (! midi.readFrom (in))
        return "The file is no readable MIDI file.";
    const auto result = readNotes (midi);
    if (result.stepCount < 1)
        return "The MIDI file holds no notes.";
    applyToPattern (result, pattern);
    return {};
}
} // namespace QUOXArpMidiImport
