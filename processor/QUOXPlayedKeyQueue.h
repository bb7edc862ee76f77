#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

// The keys played on the on-screen or computer keyboard on their way to the audio callback: each
// note-on and note-off with the millisecond counter's time of the click. One producer at a time
// (the keyboard state's listener, serialised by that state's lock) and one consumer (the audio
// callback); fixed capacity, no lock and no allocation on either side.
//
// When nothing drains it (no audio device yet, a host that stopped calling) it keeps the newest
// kCapacity events and forgets the oldest, as the merge would drop old clicks anyway: a release
// is then never lost while the press before it is kept, so no note can hang from an overflow.
class QUOXPlayedKeyQueue
{
public:
    static constexpr int kCapacity = 256;
    // A click this much older than the newest one merged with it is dropped, not played late.
    static constexpr int kMaxAgeMs = 500;
    // Bytes one merge may add to a MIDI buffer (kCapacity three-byte events with their headers).
    static constexpr int kMaxMergedBytes = kCapacity * 16;

    // Producer: a three-byte note-on or note-off clicked at timeMs (the millisecond counter).
    void push (int timeMs, const juce::MidiMessage& note) noexcept;

    // Consumer: appends the events pushed since the last call to `midi`, in the order they were
    // played and spread over the block by their times: position = (time - first) x numSamples /
    // (last + 1 - first), rounded, within 0 .. numSamples - 1, where first and last are the times
    // of the oldest and newest event kept. The buffer must have room for kMaxMergedBytes if it is
    // not to grow. With no samples the events wait for the next call.
    void mergeInto (juce::MidiBuffer& midi, int numSamples) noexcept;

private:
    struct Event
    {
        int timeMs;
        juce::uint8 bytes[3];
    };
    // A slot holds the event's time, its three bytes and the lap (index / kCapacity) of the index
    // it was written for, so that the consumer can tell an event from one that overwrote it.
    static uint64_t pack (uint32_t index, int timeMs, const juce::uint8* bytes) noexcept;
    static uint32_t lapOf (uint32_t index) noexcept { return (index / (uint32_t) kCapacity) & 0xffu; }

    std::array<std::atomic<uint64_t>, kCapacity> slots {};
    std::atomic<uint32_t> writeIndex { 0 };
    // Consumer side: the next index to read, and the events of one merge.
    uint32_t readIndex = 0;
    std::array<Event, kCapacity> taken {};
};
