#pragma once

#include "processor/QUOXIncomingKeys.h"
#include "processor/QUOXPlayedKeyQueue.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The note exchange between the keyboard state of the on-screen and computer keyboard and the
// audio callback, without the audio callback ever taking the state's lock. The state stays a
// message-thread object: the keyboard component plays into it and shows it, and its lock is taken
// only by those who click and by showIncomingKeys.
// - Keys played: the state tells this listener of every note-on and note-off it hands on, which
//   goes into a queue the audio callback merges into the block's MIDI (mergePlayedKeys).
// - Incoming notes: the audio callback records them (recordIncoming); showIncomingKeys applies
//   them to the state without handing them on again, since the engine plays them already.
class QUOXKeyboardKeys : private juce::MidiKeyboardState::Listener
{
public:
    explicit QUOXKeyboardKeys (juce::MidiKeyboardState& keyboardState);
    ~QUOXKeyboardKeys() override;

    // Audio thread: the block's incoming notes, for the keys shown.
    void recordIncoming (const juce::MidiBuffer& midi) noexcept;
    // Audio thread: appends the keys played since the last call to `midi`, spread over the block
    // (QUOXPlayedKeyQueue::mergeInto). `midi` needs room for kMaxMergedBytes not to grow.
    void mergePlayedKeys (juce::MidiBuffer& midi, int numSamples) noexcept { played.mergeInto (midi, numSamples); }
    static constexpr int kMaxMergedBytes = QUOXPlayedKeyQueue::kMaxMergedBytes;

    // One thread at a time, normally the message thread: lights and releases the state's keys as
    // the incoming notes recorded since the last call left them. The state's listeners hear of
    // each change on this thread, under the state's lock, which a keyboard being deleted takes to
    // leave the list: no change reaches a keyboard that is gone.
    void showIncomingKeys();

private:
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    // True while this thread applies incoming notes to the state: those are not played again.
    bool isShowingIncomingOnThisThread() const noexcept;

    juce::MidiKeyboardState& state;
    QUOXPlayedKeyQueue played;
    QUOXIncomingKeys incoming;

    JUCE_DECLARE_NON_COPYABLE (QUOXKeyboardKeys)
};
