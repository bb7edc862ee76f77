#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class CQUOXOscillatorBank;
class CQUOXWaveTable;
class QUOXAudioProcessor;

// The two roads by which the wavetable views change a bank, on the message thread.
namespace QUOXWaveTableViewEdits
{
// A colour id of the processor's current skin; dark grey without skins.
juce::Colour themeColour (const QUOXAudioProcessor* processor, int id);

// A component's bounds as they stand on screen, through every parent's transform up to the top
// level (so the editor's zoom counts).
juce::Rectangle<int> screenArea (const juce::Component& component);

// Last position that exists: -1 for a table without any.
int lastPosition (const CQUOXWaveTable& table) noexcept;

// A change of the table's cycles or of their number: one bank edit on the bank's newest table.
// The edit works on the table that was handed in and not yet taken by the audio thread, when there
// is one, so an edit still waiting is never replaced by an older copy; only when the audio thread
// has taken every edit does the bank make one copy of what it plays. The controller's edit lock is
// held for the whole edit so that no worker edits the same table meanwhile; false (nothing changed)
// when a worker holds it. The function returns false to hand nothing in. A caller that already
// holds the edit lock (runUnderEditLock) says so, and the lock is left to it.
bool editTable (CQUOXOscillatorBank& bank, const std::function<bool (CQUOXWaveTable&)>& change, bool editLockHeld = false);

// A change of the selection only (selected position, range): the selection fields are atomics that
// travel with every copy, so they are set on each table the bank holds (the one being played, the
// one fading in, the one handed in), clamped to the table's positions. No cycle is touched and no
// copy is made, so a click costs nothing however large the table. -1 keeps a field.
void setSelection (CQUOXOscillatorBank& bank, int selectedPosition, bool multiSelect, int begin, int end);

// Clamps the selection of every table the bank holds into that table's positions (a table without
// positions selects none), so that a command reading it never steps outside the table.
void clampSelection (CQUOXOscillatorBank& bank);

// Runs a message-thread command that edits the bank's table while no worker edits it: under the
// controller's edit lock for the whole command. When a worker holds the lock the command is tried
// again shortly on the message thread (while the owner exists), so it is never lost to a running
// operation. True when it ran at once.
bool runUnderEditLock (juce::Component& owner, std::function<void()> command);

// Exchanges two positions' whole records; false when either does not exist.
bool swapPositions (CQUOXWaveTable& table, int a, int b);

// Writes one 2048-frame mono 32-bit float WAV file of a cycle. The data goes to a temporary file
// beside the target first, which then replaces it: a failed write keeps the old file. True only
// when the file was written.
bool writeSingleCycleFile (const juce::File& target, const float* cycle, int numSamples);
} // namespace QUOXWaveTableViewEdits
