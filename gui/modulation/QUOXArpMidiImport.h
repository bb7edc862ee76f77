#pragma once

#include "engine/modulation/ArpStep.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

class CQUOXARPData;

// Turning a Standard MIDI File into an arpeggiator pattern. The file is read and the notes are
// worked out without touching the pattern; only the final write takes the pattern's edit lock.
namespace QUOXArpMidiImport
{
// Dropped files larger than this are refused unread.
constexpr juce::int64 kMaxFileBytes = 1024 * 1024;
constexpr int kMaxSteps = 64;

// One imported note: its step index and the step's new octave, semitones and velocity.
struct Note
{
    int step;
    ArpStep values; // gate unused: a step keeps its gate
};

// The notes of the first track that holds a note-on, relative to its first note: one step per
// note-on, notes more than 35 semitones away skipped (their step kept), at most 64 steps. The
// result's stepCount is the pattern's new step count, 0 when the file holds no note-on.
struct Result
{
    std::vector<Note> notes;
    int stepCount = 0;
};
Result readNotes (const juce::MidiFile& file);

// Writes an import into the pattern under its edit lock and raises its hand-over request.
void applyToPattern (const Result& result, CQUOXARPData& pattern);

// Reads a dropped file: an empty text when it was imported, else why it was refused.
juce::String importFile (const juce::File& file, CQUOXARPData& pattern);
} // namespace QUOXArpMidiImport
