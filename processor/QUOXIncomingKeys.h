#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

// Which keys the incoming MIDI holds down, per MIDI channel and note, for the on-screen keyboard
// to show. The audio callback records note-ons, note-offs and all-notes-off (controller 123) into
// atomics; the editor takes what changed whenever it looks. A state, not a queue of events: with no
// editor looking for an hour nothing is lost and nothing grows, and a key pressed and released
// between two looks is simply not shown.
class QUOXIncomingKeys
{
public:
    // Audio thread (the one writer): one incoming MIDI event of two or three bytes; anything but a
    // note-on, a note-off or controller 123 is ignored. A note-on of velocity 0 (or one without a
    // velocity byte) is a note-off, as the framework reads it.
    void record (const juce::uint8* data, int numBytes) noexcept;

    // One thread at a time (the message thread): appends to `changes` a note-on (with the velocity
    // it came with) or a note-off for every key whose state the incoming MIDI changed since the
    // last call, as that MIDI has left it. False when nothing changed.
    bool takeChanges (juce::MidiBuffer& changes);

private:
    void setKey (int channelBit, int note, bool isDown, juce::uint8 velocity) noexcept;

    // Per note: the channels (bit 0 is channel 1) holding it down, and the channels whose state
    // the MIDI set since the last take.
    std::array<std::atomic<uint16_t>, 128> down {};
    std::array<std::atomic<uint16_t>, 128> changed {};
    // Per note and channel (note * 16 + channel - 1): the velocity of the last event.
    std::array<std::atomic<juce::uint8>, 128 * 16> velocities {};
    // Raised after every change, so that a look at a still keyboard reads one flag.
    std::atomic<bool> anyChange { false };
};
