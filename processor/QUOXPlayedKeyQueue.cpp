#include "processor/QUOXPlayedKeyQueue.h"

uint64_t QUOXPlayedKeyQueue::pack (uint32_t index, int timeMs, const juce::uint8* bytes) noexcept
{
    return (uint64_t) (uint32_t) timeMs | (uint64_t) bytes[0] << 32 | (uint64_t) bytes[1] << 40 | (uint64_t) bytes[2] << 48
           | (uint64_t) lapOf (index) << 56;
}

void QUOXPlayedKeyQueue::push (int timeMs, const juce::MidiMessage& note) noexcept
{
    jassert (note.getRawDataSize() == 3);
    // Only this producer writes the index; the keyboard state's lock orders producers on
    // different threads.
    const uint32_t index = writeIndex.load (std::memory_order_relaxed);
    slots[index % (uint32_t) kCapacity].store (pack (index, timeMs, note.getRawData()), std::memory_order_release);
    writeIndex.store (index + 1, std::memory_order_release);
}

void QUOXPlayedKeyQueue::mergeInto (juce::MidiBuffer& midi, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    const uint32_t write = writeIndex.load (std::memory_order_acquire);
    uint32_t read = readIndex;
    // Events overwritten before this merge came are gone; start at the oldest one still held.
    if (write - read > (uint32_t) kCapacity)
        read = write - (uint32_t) kCapacity;
    int count = 0;
    for (; read != write; ++read)
    {
        const uint64_t slot = slots[read % (uint32_t) kCapacity].load (std::memory_order_acquire);
        // Overwritten by a newer event while this merge read: that one comes with the next merge.
        if ((uint32_t) (slot >> 56) != lapOf (read))
            continue;
        auto& event = taken[(size_t) count++];
        event.timeMs = (int) (uint32_t) slot;
        event.bytes[0] = (juce::uint8) (slot >> 32);
        event.bytes[1] = (juce::uint8) (slot >> 40);
        event.bytes[2] = (juce::uint8) (slot >> 48);
    }
    readIndex = write;
    if (count == 0)
        return;

    // The framework's keyboard state keeps what was clicked within kMaxAgeMs of the newest click,
    // counted on the millisecond counter from 0 (its clear of the range before that).
    const juce::int64 oldestKept = (juce::int64) taken[(size_t) count - 1].timeMs - kMaxAgeMs;
    const auto isKept = [oldestKept] (const Event& e) { return e.timeMs < 0 || (juce::int64) e.timeMs >= oldestKept; };
    int first = -1, last = -1;
    for (int i = 0; i < count; ++i)
        if (isKept (taken[(size_t) i]))
        {
            if (first < 0)
                first = i;
            last = i;
        }
    const int firstTime = taken[(size_t) first].timeMs;
    const double scale = numSamples / (double) (taken[(size_t) last].timeMs + 1 - firstTime);
    for (int i = first; i <= last; ++i)
    {
        const auto& event = taken[(size_t) i];
        if (! isKept (event))
            continue;
        const int position = juce::jlimit (0, numSamples - 1, juce::roundToInt ((event.timeMs - firstTime) * scale));
        midi.addEvent (event.bytes, 3, position);
    }
}
