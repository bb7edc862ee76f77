// The queue of keys played on screen: how a merge spreads them over the block, drops old clicks,
// and keeps the newest events when nothing drained it for a long time.
#include "processor/QUOXPlayedKeyQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The part of a merged event that the placement cases compare: the note byte and the sample
// position. Channel and velocity are left out; the later tests check those bytes.
struct Merged
{
    int note, position;
    bool operator== (const Merged& o) const { return note == o.note && position == o.position; }
};

// Merges into a fresh buffer, so the result holds just what this call took out of the queue.
// Iterating a MidiBuffer goes by sample position, and events at the same position keep the order
// in which they were added.
std::vector<Merged> merge (QUOXPlayedKeyQueue& queue, int numSamples)
{
    juce::MidiBuffer midi;
    queue.mergeInto (midi, numSamples);
    std::vector<Merged> out;
    for (const auto event : midi)
        out.push_back ({ event.data[1], event.samplePosition });
    return out;
}
} // namespace

TEST (QUOXPlayedKeyQueue, ClicksAreSpreadOverTheBlockByTheirTimesAndOldOnesDropped)
{
    // Each click plays note 40 + its index, so the merged notes tell which clicks were kept.
    struct Case
    {
        const char* name;
        std::vector<int> timesMs;
        int numSamples;
        std::vector<Merged> expected;
    };
    // Positions scale by the span of the kept clicks plus one millisecond. For 1000, 1010 and 1020
    // the span is 21 ms, so 10 x 100 / 21 = 47.6 gives 48 and 20 x 100 / 21 = 95.2 gives 95.
    // Dropped clicks do not count: without 1000, the click at 1600 lands at 200 x 256 / 201 =
    // 254.7, so 255. A position that rounds up to the block length is held at the last sample.
    const Case cases[] = {
        { "one click", { 1000 }, 512, { { 40, 0 } } },
        { "three clicks 10 ms apart", { 1000, 1010, 1020 }, 100, { { 40, 0 }, { 41, 48 }, { 42, 95 } } }, // 100 / 21 per ms
        { "the same millisecond", { 5, 5, 5 }, 64, { { 40, 0 }, { 41, 0 }, { 42, 0 } } },
        { "the newest rounds past the end", { 0, 3 }, 2, { { 40, 0 }, { 41, 1 } } }, // 3 x 2 / 4 = 1.5 rounds to 2
        { "exactly 500 ms before the newest is kept", { 1100, 1600 }, 256, { { 40, 0 }, { 41, 255 } } },
        { "501 ms before the newest is dropped", { 1099, 1600 }, 256, { { 41, 0 } } },
        { "old clicks drop, the rest spread", { 1000, 1400, 1600 }, 256, { { 41, 0 }, { 42, 255 } } },
    };
    for (const auto& c : cases)
    {
        QUOXPlayedKeyQueue queue;
        for (size_t i = 0; i < c.timesMs.size(); ++i)
            queue.push (c.timesMs[i], juce::MidiMessage::noteOn (2, 40 + (int) i, (juce::uint8) 100));
        EXPECT_EQ (merge (queue, c.numSamples), c.expected) << c.name;
        EXPECT_TRUE (merge (queue, c.numSamples).empty()) << c.name << ": each click is merged once";
    }
}

TEST (QUOXPlayedKeyQueue, EventsKeepTheirBytesAndWaitForABlockWithSamples)
{
    QUOXPlayedKeyQueue queue;
    // Covers the ends of the ranges: channels 1 and 16, notes 0 and 127, and velocity 1, the
    // lowest that still counts as a note-on.
    const juce::MidiMessage played[] = { juce::MidiMessage::noteOn (2, 60, 0.8f), juce::MidiMessage::noteOff (2, 60),
                                         juce::MidiMessage::noteOn (16, 127, (juce::uint8) 1), juce::MidiMessage::noteOff (1, 0) };
    for (const auto& m : played)
        queue.push (700, m);
    juce::MidiBuffer midi;
    queue.mergeInto (midi, 0);
    EXPECT_TRUE (midi.isEmpty()) << "an empty block takes nothing";
    queue.mergeInto (midi, 32);
    ASSERT_EQ (midi.getNumEvents(), 4);
    int i = 0;
    for (const auto event : midi)
    {
        ASSERT_EQ (event.numBytes, 3);
        EXPECT_EQ (juce::MidiMessage (event.data, 3).getDescription(), played[i].getDescription());
        EXPECT_EQ (event.data[2], played[i].getRawData()[2]);
        ++i;
    }
}

TEST (QUOXPlayedKeyQueue, ABurstBeyondTheCapacityKeepsTheNewestEventsInOrder)
{
    constexpr int kCapacity = QUOXPlayedKeyQueue::kCapacity;
    QUOXPlayedKeyQueue queue;
    // No audio callback for a while: three times the capacity and then some. The event number is
    // carried in channel, note and velocity.
    const int pushed = 3 * kCapacity + 7;
    // Each number maps to its own three bytes. 2100 gives channel 5, note 3 and velocity 2, and
    // numberOf reads back 4 + 16 x 3 + 2048 x 1 = 2100. Velocity starts at 1 because a note-on
    // with velocity 0 means note-off.
    const auto eventFor = [] (int n) { return juce::MidiMessage::noteOn (1 + n % 16, (n / 16) % 128, (juce::uint8) (1 + n / 2048)); };
    const auto numberOf = [] (const juce::uint8* d) { return (d[0] & 0x0f) + 16 * d[1] + 2048 * (d[2] - 1); };
    for (int n = 0; n < pushed; ++n)
        queue.push (3000, eventFor (n));

    juce::MidiBuffer midi;
    queue.mergeInto (midi, 512);
    EXPECT_LE (midi.data.size(), QUOXPlayedKeyQueue::kMaxMergedBytes) << "the room reserved holds a full queue";
    ASSERT_EQ (midi.getNumEvents(), kCapacity);
    // The events share one time, so age drops none of them and the capacity alone decides. The
    // first survivor is number 2 x kCapacity + 7.
    int expected = pushed - kCapacity;
    for (const auto event : midi)
        EXPECT_EQ (numberOf (event.data), expected++);

    midi.clear();
    queue.mergeInto (midi, 512);
    EXPECT_TRUE (midi.isEmpty());
    queue.push (3001, juce::MidiMessage::noteOff (2, 64));
    queue.mergeInto (midi, 512);
    ASSERT_EQ (midi.getNumEvents(), 1) << "the queue works on after an overflow";
    EXPECT_TRUE (juce::MidiMessage ((*midi.begin()).data, 3).isNoteOff());
}
