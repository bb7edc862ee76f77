// The keys incoming MIDI holds down, as the audio callback records them for the on-screen keyboard.
#include "processor/QUOXIncomingKeys.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace
{
// What one take hands on: (channel, note) -> velocity of a note-on, or -1 for a note-off.
std::map<std::pair<int, int>, int> take (QUOXIncomingKeys& keys)
{
    juce::MidiBuffer changes;
    std::map<std::pair<int, int>, int> out;
    // The return value must agree with the buffer: true exactly when at least one change was
    // written.
    const bool any = keys.takeChanges (changes);
    for (const auto event : changes)
    {
        const auto m = event.getMessage();
        EXPECT_TRUE (m.isNoteOn() || m.isNoteOff()) << m.getDescription();
        // A later event for the same key overwrites an earlier one, so the map holds the final
        // state of each key.
        out[{ m.getChannel(), m.getNoteNumber() }] = m.isNoteOn() ? m.getVelocity() : -1;
    }
    EXPECT_EQ (any, ! out.empty());
    return out;
}

// Passes one raw message with its exact length, so truncated and overlong messages can be tried
// too.
void record (QUOXIncomingKeys& keys, std::vector<juce::uint8> bytes)
{
    keys.record (bytes.data(), (int) bytes.size());
}
} // namespace

TEST (QUOXIncomingKeys, NoteOnsNoteOffsAndAllNotesOffSetTheKeysAsTheFrameworkReadsThem)
{
    using Keys = std::map<std::pair<int, int>, int>;
    struct Case
    {
        const char* name;
        std::vector<std::vector<juce::uint8>> events;
        Keys expected;
    };
    // The low four bits of a note status byte are the channel counted from 0, while the expected
    // keys count from 1: 0x92 is channel 3 and 0x9f is channel 16.
    const Case cases[] = {
        { "a note-on", { { 0x90, 60, 100 } }, { { { 1, 60 }, 100 } } },
        { "channel 16, note 127", { { 0x9f, 127, 1 } }, { { { 16, 127 }, 1 } } },
        { "velocity 0 is a release", { { 0x92, 61, 0 } }, { { { 3, 61 }, -1 } } },
        { "a note-on without its velocity byte is a release", { { 0x90, 62 } }, { { { 1, 62 }, -1 } } },
        { "a note-off", { { 0x80, 63, 40 } }, { { { 1, 63 }, -1 } } },
        { "pressed and released between two looks", { { 0x90, 64, 90 }, { 0x80, 64, 0 } }, { { { 1, 64 }, -1 } } },
        { "the newest velocity", { { 0x90, 65, 20 }, { 0x90, 65, 110 } }, { { { 1, 65 }, 110 } } },
        { "other messages and bad notes are ignored",
          { { 0xb0, 64, 127 }, { 0xa0, 60, 50 }, { 0xe0, 0, 64 }, { 0xc0, 5 }, { 0x90, 200, 100 }, { 0x90 }, { 0x90, 60, 100, 1 } },
          {} },
    };
    for (const auto& c : cases)
    {
        // Fresh keys for each case, so nothing held in one case carries over into the next.
        QUOXIncomingKeys keys;
        for (const auto& e : c.events)
            record (keys, e);
        EXPECT_EQ (take (keys), c.expected) << c.name;
        EXPECT_TRUE (take (keys).empty()) << c.name << ": a change is taken once";
    }

    // All-notes-off releases every note of its channel only, whichever side held it.
    QUOXIncomingKeys keys;
    record (keys, { 0x90, 10, 100 });
    record (keys, { 0x91, 10, 100 });
    // Empties the pending changes, so the next take shows only what the all-notes-off does.
    take (keys);
    // Controller 123 is all-notes-off, here on channel 1.
    record (keys, { 0xb0, 123, 0 });
    const auto released = take (keys);
    // All 128 notes are reported as released, although only note 10 was down on this channel.
    EXPECT_EQ (released.size(), 128u);
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (released.count ({ 1, note }), 1u) << note;
    // A new key on channel 2 makes the take non-empty; a release of key 10 there would show up
    // beside it.
    record (keys, { 0x91, 11, 100 });
    EXPECT_EQ (take (keys), (Keys { { { 2, 11 }, 100 } })) << "channel 2's key 10 is still down and unchanged";
}
