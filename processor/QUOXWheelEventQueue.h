#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

// Moves of the on-screen pitch-bend and modulation wheels on their way to the engine. The message
// thread pushes, the audio callback drains the queue once per block and adds the newest value of
// each wheel to the block's MIDI as pitch-wheel and controller-1 events on MIDI channels 1 to 16.
// One producer and one consumer, fixed capacity, no lock and no allocation on either side.
class QUOXWheelEventQueue
{
public:
    enum class Wheel : uint8_t
    {
        pitchBend,
        modWheel
    };
    static constexpr int kNumWheels = 2;
    static constexpr int kCapacity = 256;
    static constexpr int kMaxPitchWheel = 16383;
    static constexpr int kMaxModWheel = 127;

    // Message thread (the one producer): a new position, as a MIDI value (pitch 0 to 16383 with
    // 8192 at rest, mod wheel 0 to 127); out-of-range values are limited. Never fails: when the
    // queue is full (no audio callback for a long time) the move is kept aside in its wheel's slot,
    // where only a newer move replaces it.
    void push (Wheel wheel, int midiValue) noexcept;

    // Audio thread (the one consumer): appends the newest value of every wheel that moved since the
    // last call to `midi` at sample 0, 16 events per wheel. The buffer must have room for them
    // (kMaxMergedBytes) if it is not to grow.
    void mergeInto (juce::MidiBuffer& midi) noexcept;

    // Bytes that one mergeInto may add to a MIDI buffer.
    static constexpr int kMaxMergedBytes = kNumWheels * 16 * 16;

private:
    // Every move carries the producer's running number, so the consumer can tell the newest move
    // of the queue and the slot apart, and never goes back to an older one.
    struct Event
    {
        Wheel wheel;
        int value;
        uint32_t sequence;
    };
    static constexpr uint64_t kEmptySlot = 0;
    static uint64_t pack (uint32_t sequence, int value) noexcept { return (uint64_t) sequence << 32 | (uint32_t) value; }
    // Wrap-safe: a is a later move than b.
    static bool isLater (uint32_t a, uint32_t b) noexcept { return (int32_t) (a - b) > 0; }

    std::array<Event, kCapacity> events {};
    std::atomic<uint32_t> writeIndex { 0 };
    std::atomic<uint32_t> readIndex { 0 };
    // Producer side: the number of the next move (0 never names one).
    uint32_t nextSequence = 1;
    // Moves that did not fit the queue, packed with their number; kEmptySlot when none waits.
    std::array<std::atomic<uint64_t>, kNumWheels> overflow { { { kEmptySlot }, { kEmptySlot } } };
    // Consumer side: the number of the last move handed to the engine, per wheel.
    std::array<uint32_t, kNumWheels> appliedSequence {};
};
