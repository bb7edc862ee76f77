// The keyboard's note exchange with clicks, incoming notes, the audio callback and the editor's
// look at the keys all on threads of their own, as a host runs them. Run under ThreadSanitizer too.
#include "processor/QUOXAudioProcessor.h"
#include "processor/QUOXKeyboardKeys.h"
#include "tests/QUOXWaitBound.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Waits until done() holds; false when it never did.
template <typename Done>
bool waitUntil (Done&& done)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() - start > QUOXWaitBound::kHangMs)
            return false;
        std::this_thread::yield();
    }
    return true;
}

uint32_t codeOf (const juce::uint8* bytes)
{
    return (uint32_t) bytes[0] | (uint32_t) bytes[1] << 8 | (uint32_t) bytes[2] << 16;
}

uint32_t codeOf (const juce::MidiMessage& m)
{
    return codeOf (m.getRawData());
}

// Clicks on a keyboard state as a user would: presses and releases of 24 keys on channel 2 and
// now and then the state's all-notes-off, in bursts of one to four, and what the state hands on
// for each (a release only for a key it holds). Only this clicker touches channel 2.
struct Clicker
{
    juce::MidiKeyboardState& state;
    std::array<bool, 128> down {};
    std::vector<uint32_t> handedOn {};

    void burst (int round)
    {
        if (round % 97 == 96)
        {
            for (int note = 0; note < 128; ++note)
                if (down[(size_t) note])
                {
                    handedOn.push_back (codeOf (juce::MidiMessage::noteOff (2, note)));
                    down[(size_t) note] = false;
                }
            state.allNotesOff (2);
            return;
        }
        for (int j = 0; j <= round % 4; ++j)
        {
            const int note = 40 + (round * 7 + j * 5) % 24;
            if (down[(size_t) note])
            {
                state.noteOff (2, note, 0.5f);
                handedOn.push_back (codeOf (juce::MidiMessage::noteOff (2, note)));
            }
            else
            {
                const float velocity = (float) (1 + round % 127) / 127.0f;
                state.noteOn (2, note, velocity);
                handedOn.push_back (codeOf (juce::MidiMessage::noteOn (2, note, velocity)));
            }
            down[(size_t) note] = ! down[(size_t) note];
        }
    }
};
} // namespace

TEST (QUOXKeyboardKeysStress, EveryClickReachesTheAudioThreadOnceAndInOrder)
{
    juce::MidiKeyboardState state;
    QUOXKeyboardKeys keys (state);
    constexpr int kRounds = 1500, kIncomingBlocks = 3000, kBlock = 128;
    std::atomic<bool> stop { false };
    std::atomic<int> merges { 0 };

    // The audio thread: incoming notes on channel 1 (keys 60 to 67 toggled, now and then all
    // released by controller 123) for the first blocks, and every block merges the clicks.
    std::vector<uint32_t> received;
    received.reserve (20000);
    std::array<bool, 8> incomingDown {};
    bool positionsInBlock = true;
    std::thread audio ([&] {
        juce::MidiBuffer in, out;
        in.ensureSize (1024);
        out.ensureSize (QUOXKeyboardKeys::kMaxMergedBytes);
        for (int block = 0; ! stop; ++block)
        {
            in.clear();
            if (block < kIncomingBlocks)
            {
                const int n = block % 8;
                in.addEvent (incomingDown[(size_t) n] ? juce::MidiMessage::noteOff (1, 60 + n) : juce::MidiMessage::noteOn (1, 60 + n, (juce::uint8) 100), 0);
                incomingDown[(size_t) n] = ! incomingDown[(size_t) n];
                if (block % 501 == 500)
                {
                    in.addEvent (juce::MidiMessage::allNotesOff (1), 1);
                    incomingDown = {};
                }
            }
            keys.recordIncoming (in);
            out.clear();
            keys.mergePlayedKeys (out, kBlock);
            int last = 0;
            for (const auto event : out)
            {
                positionsInBlock = positionsInBlock && event.samplePosition >= last && event.samplePosition < kBlock;
                last = event.samplePosition;
                received.push_back (codeOf (event.data));
            }
            ++merges;
        }
    });
    // The editor looks at the keys all the while.
    std::thread looker ([&] {
        while (! stop)
        {
            keys.showIncomingKeys();
            std::this_thread::yield();
        }
    });

    // Clicks on this thread. After each burst the audio thread merges at least once, so that no
    // burst spans the age limit of the queue: what is checked is order and completeness.
    Clicker clicker { state, {}, {} };
    bool merged = true;
    for (int round = 0; round < kRounds && merged; ++round)
    {
        clicker.burst (round);
        const int seen = merges.load();
        merged = waitUntil ([&] { return merges.load() >= seen + 2; });
    }
    merged = merged && waitUntil ([&] { return merges.load() >= kIncomingBlocks + 2; });
    stop = true;
    audio.join();
    looker.join();
    ASSERT_TRUE (merged);

    EXPECT_EQ (received, clicker.handedOn) << "each click once, in the order played, and nothing of the incoming notes";
    EXPECT_TRUE (positionsInBlock);
    keys.showIncomingKeys();
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ (state.isNoteOn (1, 60 + n), incomingDown[(size_t) n]) << "key " << 60 + n;
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (state.isNoteOn (2, note), clicker.down[(size_t) note]) << "clicked key " << note;
}

TEST (QUOXKeyboardKeysStress, AQueueOverflowingWhileReadHandsOnOnlyPushedEventsNewerThanTheLast)
{
    QUOXPlayedKeyQueue queue;
    constexpr int kPushes = 200000;
    // The event number in channel, note and velocity (18 bits).
    const auto eventFor = [] (int n) { return juce::MidiMessage (0x90 | (n & 15), (n >> 4) & 127, (n >> 11) & 127); };
    const auto numberOf = [] (const juce::uint8* d) { return (d[0] & 15) | d[1] << 4 | d[2] << 11; };
    std::atomic<int> pushed { 0 };
    std::thread producer ([&] {
        for (int n = 0; n < kPushes; ++n)
        {
            // One time for all, so that only the capacity drops events, never their age.
            queue.push (0, eventFor (n));
            pushed.store (n + 1, std::memory_order_release);
        }
    });

    juce::MidiBuffer midi;
    midi.ensureSize (QUOXPlayedKeyQueue::kMaxMergedBytes);
    int last = -1, gaps = 0, merges = 0;
    bool ordered = true, wellFormed = true;
    const auto mergeOnce = [&] {
        midi.clear();
        queue.mergeInto (midi, 64);
        for (const auto event : midi)
        {
            wellFormed = wellFormed && event.numBytes == 3 && (event.data[0] & 0xf0) == 0x90;
            const int n = numberOf (event.data);
            ordered = ordered && n > last && n < kPushes;
            gaps += n > last + 1 ? 1 : 0;
            last = n;
        }
        ++merges;
    };
    while (pushed.load (std::memory_order_acquire) < kPushes)
    {
        mergeOnce();
        // Now and then the reader falls far behind, as when the audio stops for a while.
        if (merges % 64 == 0)
        {
            const int from = pushed.load (std::memory_order_acquire);
            waitUntil ([&] { return pushed.load (std::memory_order_acquire) >= juce::jmin (kPushes, from + 3 * QUOXPlayedKeyQueue::kCapacity); });
        }
    }
    producer.join();
    mergeOnce();
    EXPECT_TRUE (wellFormed);
    EXPECT_TRUE (ordered) << "never an event twice, an older one after a newer one, or one never pushed";
    EXPECT_EQ (last, kPushes - 1) << "the newest event is never lost";
    EXPECT_GT (gaps, 0) << "the queue did overflow";
}

TEST (QUOXKeyboardKeysStress, ClicksIncomingNotesAndTheEditorsLookRunBesideTheProcessorsBlocks)
{
    QUOXAudioProcessor p;
    constexpr int kBlock = 256, kRounds = 300, kIncomingBlocks = 600;
    p.prepareToPlay (48000.0, kBlock);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    // The audio thread: incoming notes on channel 1 for the first blocks, all released at the end.
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        std::array<bool, 8> down {};
        for (int block = 0; ! stop; ++block)
        {
            midi.clear();
            if (block < kIncomingBlocks)
            {
                const int n = (block * 3) % 8;
                midi.addEvent (down[(size_t) n] ? juce::MidiMessage::noteOff (1, 90 + n) : juce::MidiMessage::noteOn (1, 90 + n, (juce::uint8) 90), block % kBlock);
                down[(size_t) n] = ! down[(size_t) n];
            }
            else if (block == kIncomingBlocks)
            {
                for (int n = 0; n < 8; ++n)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 90 + n), n);
            }
            buffer.clear();
            p.processBlock (buffer, midi);
            ++blocks;
        }
    });
    std::thread looker ([&] {
        while (! stop)
        {
            p.showIncomingKeys();
            std::this_thread::yield();
        }
    });

    Clicker clicker { p.keyboardState, {}, {} };
    bool ran = true;
    for (int round = 0; round < kRounds && ran; ++round)
    {
        clicker.burst (round);
        const int seen = blocks.load();
        ran = waitUntil ([&] { return blocks.load() >= seen + 2; });
    }
    p.keyboardState.allNotesOff (2);
    const int afterLastClick = blocks.load();
    ran = ran && waitUntil ([&] { return blocks.load() >= juce::jmax (afterLastClick, kIncomingBlocks) + 2; });
    stop = true;
    audio.join();
    looker.join();
    ASSERT_TRUE (ran);

    // Every press met its release: once the tails have died away no voice is left.
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer none;
    for (int block = 0; block < 4000 && p.engine.poly.numNotesPlaying() > 0; ++block)
        p.processBlock (buffer, none);
    EXPECT_EQ (p.engine.poly.numNotesPlaying(), 0) << "a press or a release was lost or doubled";
    p.showIncomingKeys();
    for (int note = 0; note < 128; ++note)
        EXPECT_FALSE (p.keyboardState.isNoteOnForChannels (0xffff, note)) << "key " << note << " stays lit";

    // And the exchange goes on: keys clicked now play, incoming ones show.
    for (const int note : { 40, 44, 47 })
        p.keyboardState.noteOn (2, note, 0.8f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 90, (juce::uint8) 90), 0);
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.engine.poly.numNotesPlaying(), 4);
    p.showIncomingKeys();
    EXPECT_TRUE (p.keyboardState.isNoteOn (1, 90));
}
