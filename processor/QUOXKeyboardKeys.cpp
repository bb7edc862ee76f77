#include "processor/QUOXKeyboardKeys.h"

namespace
{
// The keyboard whose incoming notes this thread is applying. Per thread, so that a key clicked on
// another thread at the same moment is still played.
thread_local const QUOXKeyboardKeys* showingIncoming = nullptr;
} // namespace

QUOXKeyboardKeys::QUOXKeyboardKeys (juce::MidiKeyboardState& keyboardState) : state (keyboardState)
{
    state.addListener (this);
}

QUOXKeyboardKeys::~QUOXKeyboardKeys()
{
    state.removeListener (this);
}

void QUOXKeyboardKeys::recordIncoming (const juce::MidiBuffer& midi) noexcept
{
    for (const auto event : midi)
        incoming.record (event.data, event.numBytes);
}

void QUOXKeyboardKeys::showIncomingKeys()
{
    juce::MidiBuffer changes;
    if (! incoming.takeChanges (changes))
        return;
    // The state's own path for incoming MIDI: it sets the keys and tells the listeners, and hands
    // nothing on for a block.
    showingIncoming = this;
    state.processNextMidiBuffer (changes, 0, 1, false);
    showingIncoming = nullptr;
}

bool QUOXKeyboardKeys::isShowingIncomingOnThisThread() const noexcept
{
    return showingIncoming == this;
}

void QUOXKeyboardKeys::handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    if (isShowingIncomingOnThisThread() || midiChannel < 1 || midiChannel > 16)
        return;
    played.push ((int) juce::Time::getMillisecondCounter(), juce::MidiMessage::noteOn (midiChannel, midiNoteNumber, velocity));
}

void QUOXKeyboardKeys::handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float)
{
    if (isShowingIncomingOnThisThread() || midiChannel < 1 || midiChannel > 16)
        return;
    // The release the framework's state hands on carries no velocity.
    played.push ((int) juce::Time::getMillisecondCounter(), juce::MidiMessage::noteOff (midiChannel, midiNoteNumber));
}
