#include "processor/QUOXWheelEventQueue.h"

void QUOXWheelEventQueue::push (Wheel wheel, int midiValue) noexcept
{
    const int value = juce::jlimit (0, wheel == Wheel::pitchBend ? kMaxPitchWheel : kMaxModWheel, midiValue);
    auto& aside = overflow[(size_t) wheel];
    // Once a value waits aside, later ones join it there: the queue never holds a value newer than
    // the one aside, so the consumer can always apply the one aside last.
    if (aside.load (std::memory_order_acquire) != kNone)
    {
        aside.store (value, std::memory_order_release);
        return;
    }
    const uint32_t write = writeIndex.load (std::memory_order_relaxed);
    if (write - readIndex.load (std::memory_order_acquire) >= (uint32_t) kCapacity)
    {
        aside.store (value, std::memory_order_release);
        return;
    }
    events[write % (uint32_t) kCapacity] = { wheel, value };
    writeIndex.store (write + 1, std::memory_order_release);
}

void QUOXWheelEventQueue::mergeInto (juce::MidiBuffer& midi) noexcept
{
    int newest[kNumWheels] = { kNone, kNone };
    const uint32_t write = writeIndex.load (std::memory_order_acquire);
    for (uint32_t read = readIndex.load (std::memory_order_relaxed); read != write; ++read)
    {
        const auto& event = events[read % (uint32_t) kCapacity];
        newest[(size_t) event.wheel] = event.value;
    }
    readIndex.store (write, std::memory_order_release);
    for (int w = 0; w < kNumWheels; ++w)
    {
        const int aside = overflow[(size_t) w].exchange (kNone, std::memory_order_acq_rel);
        if (aside != kNone)
            newest[w] = aside;
    }

    // A wheel moved on screen moves every channel, as a wheel of a master keyboard would.
    for (int channel = 1; channel <= 16; ++channel)
    {
        if (newest[(int) Wheel::pitchBend] != kNone)
            midi.addEvent (juce::MidiMessage::pitchWheel (channel, newest[(int) Wheel::pitchBend]), 0);
        if (newest[(int) Wheel::modWheel] != kNone)
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, 1, newest[(int) Wheel::modWheel]), 0);
    }
}
