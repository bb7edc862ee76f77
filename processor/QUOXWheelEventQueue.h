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
    // queue is full (no audio callback for a long time) the newest value is kept aside and still
    // reaches the engine after everything queued before it.
    void push (Wheel wheel, int midiValue) noexcept;

    // Audio thread (the one consumer): appends the newest value of every wheel that moved since the
    // last call to `midi` at sample 0, 16 events per wheel. The buffer must have room for them
    // (kMaxMergedBytes) if it is not to grow.
    void mergeInto (juce::MidiBuffer& midi) noexcept;

    // Bytes that one mergeInto may add to a MIDI buffer.
    static constexpr int kMaxMergedBytes = kNumWheels * 16 * 16;

private:
    struct Event
    {
        Wheel wheel;
        int value;
    };
    static constexpr int kNone = -1;

    std::array<Event, kCapacity> events {};
    std::atomic<uint32_t> writeIndex { 0 };
    std::atomic<uint32_t> readIndex { 0 };
    // The newest value of a wheel whose event did not fit; kNone when there is none.
    std::array<std::atomic<int>, kNumWheels> overflow { { { kNone }, { kNone } } };
};
