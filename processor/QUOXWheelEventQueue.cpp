#include "processor/QUOXWheelEventQueue.h"

void QUOXWheelEventQueue::push (Wheel wheel, int midiValue) noexcept
{
    const int value = juce::jlimit (0, wheel == Wheel::pitchBend ? kMaxPitchWheel : kMaxModWheel, midiValue);
    const uint32_t sequence = nextSequence++;
    if (nextSequence == 0)
        nextSequence = 1;
    const uint32_t write = writeIndex.load (std::memory_order_relaxed);
    if (write - readIndex.load (std::memory_order_acquire) >= (uint32_t) kCapacity)
    {
        // Full: the newest move waits in the wheel's slot, replacing an older one waiting there.
        overflow[(size_t) wheel].store (pack (sequence, value), std::memory_order_release);
        return;
    }
    events[write % (uint32_t) kCapacity] = { wheel, value, sequence };
    writeIndex.store (write + 1, std::memory_order_release);
}

void QUOXWheelEventQueue::mergeInto (juce::MidiBuffer& midi) noexcept
{
    struct Newest
    {
        bool found = false;
        uint32_t sequence = 0;
        int value = 0;
        void offer (uint32_t s, int v) noexcept
        {
            if (! found || isLater (s, sequence))
                *this = { true, s, v };
        }
    };
    Newest newest[kNumWheels];

    const uint32_t write = writeIndex.load (std::memory_order_acquire);
    for (uint32_t read = readIndex.load (std::memory_order_relaxed); read != write; ++read)
    {
        const auto& event = events[read % (uint32_t) kCapacity];
        newest[(size_t) event.wheel].offer (event.sequence, event.value);
    }
    readIndex.store (write, std::memory_order_release);
    for (int w = 0; w < kNumWheels; ++w)
    {
        const uint64_t waiting = overflow[(size_t) w].exchange (kEmptySlot, std::memory_order_acq_rel);
        if (waiting != kEmptySlot)
            newest[w].offer ((uint32_t) (waiting >> 32), (int) (uint32_t) waiting);
    }

    int values[kNumWheels];
    bool moved[kNumWheels];
    for (int w = 0; w < kNumWheels; ++w)
    {
        // A move older than one already handed over (it waited in the queue while a newer one
        // passed through the slot) is dropped: the wheel never jumps back.
        moved[w] = newest[w].found && (appliedSequence[(size_t) w] == 0 || isLater (newest[w].sequence, appliedSequence[(size_t) w]));
        if (moved[w])
            appliedSequence[(size_t) w] = newest[w].sequence;
        values[w] = newest[w].value;
    }

    // A wheel moved on screen moves every channel, as a wheel of a master keyboard would.
    for (int channel = 1; channel <= 16; ++channel)
    {
        if (moved[(int) Wheel::pitchBend])
            midi.addEvent (juce::MidiMessage::pitchWheel (channel, values[(int) Wheel::pitchBend]), 0);
        if (moved[(int) Wheel::modWheel])
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, 1, values[(int) Wheel::modWheel]), 0);
    }
}
