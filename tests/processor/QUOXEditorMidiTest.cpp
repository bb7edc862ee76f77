// Notes and wheels between the editor and the engine: the processor's keyboard state, the queue of
// on-screen wheel moves and the MIDI wheel values the editor polls.
#include "processor/QUOXAudioProcessor.h"
#include "tests/QUOXWaitBound.h"
#include "tests/processor/QUOXPatchTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// At 48 kHz, 256 samples last about 5.3 ms; the tests below count time in these blocks.
constexpr int kBlock = 256;

// A processor ready to play, with a buffer of matching size. The tests call render in place of a
// host's audio callback.
struct PreparedProcessor
{
    PreparedProcessor() { processor.prepareToPlay (48000.0, kBlock); }

    // One block with the given incoming MIDI; returns the block's peak.
    float render (juce::MidiBuffer midi = {})
    {
        // The buffer is reused, so it is cleared to keep the last block's sound out of this one's
        // input.
        buffer.clear();
        processor.processBlock (buffer, midi);
        return buffer.getMagnitude (0, kBlock);
    }

    QUOXAudioProcessor processor;
    juce::AudioBuffer<float> buffer { 2, kBlock };
};

// Puts the message at sample 0, so it counts from the start of the block.
juce::MidiBuffer single (const juce::MidiMessage& message)
{
    juce::MidiBuffer midi;
    midi.addEvent (message, 0);
    return midi;
}

// Reads the synthesiser's own record, so a value seen here has passed through the whole engine.
// Channels run from 1 to 16 and index the array directly.
int pitchWheelOf (QUOXAudioProcessor& p, int channel)
{
    return p.engine.poly.synthesiser.pitchWheelByChannel[channel];
}
} // namespace

TEST (QUOXEditorMidi, AKeyPlayedOnTheKeyboardStateSoundsInTheNextBlockAndStopsOnRelease)
{
    PreparedProcessor rig;
    rig.render();
    EXPECT_EQ (rig.processor.engine.poly.numNotesPlaying(), 0);

    rig.processor.keyboardState.noteOn (2, 60, 1.0f);
    float peak = rig.render();
    EXPECT_EQ (rig.processor.engine.poly.numNotesPlaying(), 1) << "the key reaches the engine in the next block";
    // Eight more blocks, about 43 ms, give the sound time to rise above the threshold; a key
    // merged anew in each block would also raise the note count.
    for (int block = 0; block < 8; ++block)
        peak = std::max (peak, rig.render());
    EXPECT_GT (peak, 0.01f);
    EXPECT_EQ (rig.processor.engine.poly.numNotesPlaying(), 1) << "a merged key is played once, not again each block";

    rig.processor.keyboardState.noteOff (2, 60, 0.0f);
    // 200 blocks are 51200 samples, a little over a second, which leaves the release time to fade
    // before the voices are counted.
    for (int block = 0; block < 200; ++block)
        rig.render();
    EXPECT_EQ (rig.processor.engine.poly.numNotesPlaying(), 0);
}

TEST (QUOXEditorMidi, IncomingNotesLightTheKeysAndAllNotesOffClearsThem)
{
    PreparedProcessor rig;
    auto& keys = rig.processor.keyboardState;
    // Two channels and two keys, so that clearing one channel later can be told apart from
    // clearing the other.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 10);
    midi.addEvent (juce::MidiMessage::noteOn (2, 67, (juce::uint8) 100), 20);
    rig.render (midi);
    // The keys light when the editor looks (its timer), not on the audio thread.
    rig.processor.showIncomingKeys();
    EXPECT_TRUE (keys.isNoteOn (1, 64));
    EXPECT_TRUE (keys.isNoteOn (2, 67));
    // An empty block after the keys were shown: had showing them queued the notes as on-screen
    // clicks, the count would now exceed two.
    rig.render();
    EXPECT_EQ (rig.processor.engine.poly.numNotesPlaying(), 2) << "incoming notes are not played twice, nor sent back when shown";

    rig.render (single (juce::MidiMessage::noteOff (1, 64)));
    rig.processor.showIncomingKeys();
    EXPECT_FALSE (keys.isNoteOn (1, 64));
    rig.render (single (juce::MidiMessage::allNotesOff (2)));
    rig.processor.showIncomingKeys();
    // The mask 0xffff covers all sixteen channels, so the key must be off everywhere and not just
    // on channel 2.
    EXPECT_FALSE (keys.isNoteOnForChannels (0xffff, 67));
}

TEST (QUOXEditorMidi, OnScreenWheelMovesReachEveryChannelOfTheEngine)
{
    PreparedProcessor rig;
    auto& p = rig.processor;
    using Wheel = QUOXWheelEventQueue::Wheel;
    // Values outside the range are clamped: pitch runs from 0 to 16383 with 8192 as the centre, so
    // 20000 becomes 16383; the mod wheel runs from 0 to 127, so -5 becomes 0 and 300 becomes 127.
    struct Case { Wheel wheel; int pushed; int expected; };
    const Case cases[] = { { Wheel::pitchBend, 16383, 16383 }, { Wheel::pitchBend, 0, 0 }, { Wheel::pitchBend, 8192, 8192 },
                           { Wheel::pitchBend, 20000, 16383 }, { Wheel::modWheel, 100, 100 }, { Wheel::modWheel, -5, 0 },
                           { Wheel::modWheel, 300, 127 } };
    for (const auto& c : cases)
    {
        p.wheelEventQueue.push (c.wheel, c.pushed);
        rig.render();
        if (c.wheel == Wheel::pitchBend)
        {
            // One push has to reach all sixteen channels, because notes may be playing on any of
            // them.
            for (int channel = 1; channel <= 16; ++channel)
                EXPECT_EQ (pitchWheelOf (p, channel), c.expected) << "pushed " << c.pushed << " channel " << channel;
        }
        else
        {
            EXPECT_EQ (p.engine.m_settingsObject.m_iModWheel.load(), c.expected) << "pushed " << c.pushed;
        }
    }
    EXPECT_EQ (p.midiPitchBend.getChangeCount(), 0u) << "screen moves are not echoed as MIDI wheel moves";
    EXPECT_EQ (p.midiModWheel.getChangeCount(), 0u);
}

TEST (QUOXEditorMidi, AFullWheelQueueStillDeliversTheNewestValue)
{
    // The queue is used on its own here, so no audio block can empty it between the pushes.
    QUOXWheelEventQueue queue;
    using Wheel = QUOXWheelEventQueue::Wheel;
    juce::MidiBuffer midi;
    // No audio callback for a while: far more moves than the queue holds.
    for (int i = 0; i < 3 * QUOXWheelEventQueue::kCapacity; ++i)
        queue.push (Wheel::modWheel, i % 128);
    // Both of these are pushed after the queue has overflowed. The earlier moves may be lost, but
    // the newest value of each wheel must still come out.
    queue.push (Wheel::pitchBend, 1234);
    queue.push (Wheel::modWheel, 77);
    queue.mergeInto (midi);

    // Seventeen entries let channels 1 to 16 index directly; entry 0 stays unused.
    int pitch[17] {}, mod[17] {}, events = 0;
    for (const auto event : midi)
    {
        const auto m = event.getMessage();
        ++events;
        EXPECT_EQ (event.samplePosition, 0);
        if (m.isPitchWheel())
            pitch[m.getChannel()] = m.getPitchWheelValue();
        else if (m.isControllerOfType (1))
            mod[m.getChannel()] = m.getControllerValue();
    }
    // Two wheels times sixteen channels makes 32 events, however many moves were pushed.
    EXPECT_EQ (events, 32) << "one pitch and one mod event per channel: moves coalesce to the newest";
    for (int channel = 1; channel <= 16; ++channel)
    {
        EXPECT_EQ (pitch[channel], 1234);
        EXPECT_EQ (mod[channel], 77);
    }

    midi.clear();
    queue.mergeInto (midi);
    EXPECT_TRUE (midi.isEmpty()) << "nothing moved since";
    queue.push (Wheel::modWheel, 5);
    queue.mergeInto (midi);
    // Only the mod wheel moved, so there are sixteen events and none for pitch.
    EXPECT_EQ (midi.getNumEvents(), 16) << "the queue works again after an overflow";
}

TEST (QUOXEditorMidi, IncomingWheelsArePublishedForTheEditor)
{
    // wheel14 is the raw 14-bit value sent, and bend is the same value measured from the centre:
    // 16383 - 8192 = 8191, and 12000 - 8192 = 3808. Where moves is false, bend is not looked at.
    struct Case { int mpeMode; bool presetMPE; int channel; int wheel14; bool moves; int bend; };
    const Case cases[] = {
        { 2, false, 3, 16383, true, 8191 },  // MPE off: every channel moves the wheel
        { 0, false, 5, 0, true, -8192 },     // follows the preset, which has no MPE
        { 1, false, 3, 12000, false, 0 },    // MPE always on: a member channel bends a note only
        { 1, false, 1, 12000, true, 3808 },  // ... the master channel moves the wheel
        { 0, true, 4, 9000, false, 0 },      // the preset's MPE flag counts when following it
    };
    for (const auto& c : cases)
    {
        // A new processor for each case, so no wheel position or change count carries over from
        // the one before.
        PreparedProcessor rig;
        auto& p = rig.processor;
        p.engine.m_settingsObject.m_iMPEMode = c.mpeMode;
        p.engine.m_settingsObject.m_bPresetMPE = c.presetMPE;
        // Starts from the present count, so only a change made by the message below is reported.
        uint32_t seen = p.midiPitchBend.getChangeCount();
        int value = -1;
        rig.render (single (juce::MidiMessage::pitchWheel (c.channel, c.wheel14)));
        EXPECT_EQ (p.midiPitchBend.takeChange (seen, value), c.moves) << "mode " << c.mpeMode << " channel " << c.channel;
        if (c.moves)
        {
            EXPECT_EQ (value, c.bend);
        }
        // takeChange moves seen forward, so asking again without a new message yields nothing.
        EXPECT_FALSE (p.midiPitchBend.takeChange (seen, value)) << "a change is taken once";
    }

    PreparedProcessor rig;
    auto& p = rig.processor;
    uint32_t seen = 0;
    int value = -1;
    // The same value twice: a published wheel that compared values would miss the second message,
    // while one that counts changes reports both.
    for (const int cc : { 64, 64 })
    {
        rig.render (single (juce::MidiMessage::controllerEvent (7, 1, cc)));
        EXPECT_TRUE (p.midiModWheel.takeChange (seen, value)) << "a repeated value is still a new message";
        EXPECT_EQ (value, cc);
    }
    EXPECT_EQ (p.engine.m_settingsObject.m_iModWheel.load(), 64) << "the engine still gets the incoming wheel";
}

TEST (QUOXEditorMidi, WheelMovesFromAnotherThreadArriveInOrderAndEndOnTheNewestValue)
{
    // The message thread drags the wheel up while the audio thread merges block after block, often
    // slower than the drag, so the queue overflows as well.
    QUOXWheelEventQueue queue;
    using Wheel = QUOXWheelEventQueue::Wheel;
    std::atomic<bool> done { false };
    std::thread producer ([&] {
        // Rising values make order easy to check: any value lower than the one before it arrived
        // late.
        for (int value = 0; value <= QUOXWheelEventQueue::kMaxPitchWheel; ++value)
        {
            queue.push (Wheel::pitchBend, value);
            // Pauses at 0, 4096, 8192 and 12288, so that merges also fall between bursts and not
            // only after the whole drag.
            if (value % 4096 == 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        done = true;
    });

    juce::MidiBuffer midi;
    midi.ensureSize (QUOXWheelEventQueue::kMaxMergedBytes * 2);
    int last = -1, merges = 0;
    bool inOrder = true;
    auto mergeOnce = [&] {
        midi.clear();
        queue.mergeInto (midi);
        for (const auto event : midi)
        {
            const int value = event.getMessage().getPitchWheelValue();
            // Equal values are allowed, because one merge puts out the same value once for each of
            // the sixteen channels.
            inOrder = inOrder && value >= last;
            last = value;
        }
        ++merges;
    };
    while (! done)
        mergeOnce();
    producer.join();
    // The final value may have been pushed after the loop's last merge, so one more is needed once
    // the producer has ended.
    mergeOnce();
    EXPECT_TRUE (inOrder) << "a merged value is never older than one merged before";
    EXPECT_EQ (last, QUOXWheelEventQueue::kMaxPitchWheel) << "after " << merges << " merges";
}

TEST (QUOXEditorMidi, KeysPlayedWhileTheAudioThreadRunsAreAllHeardOnce)
{
    PreparedProcessor rig;
    auto& p = rig.processor;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    // This thread has its own audio and MIDI buffers and calls processBlock directly; it runs
    // without pacing, so blocks follow each other as fast as they can.
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        while (! stop)
        {
            buffer.clear();
            midi.clear();
            p.processBlock (buffer, midi);
            ++blocks;
        }
    });
    // Sixteen keys pressed one after another, each held.
    for (int note = 40; note < 56; ++note)
    {
        p.keyboardState.noteOn (2, note, 0.9f);
        std::this_thread::sleep_for (std::chrono::milliseconds (3));
    }
    // Counted from after the last press. The first block to finish may have begun before that
    // press, but the seven after it begin later, so the last key has had its chance to be merged.
    const int target = blocks.load() + 8;
    while (blocks.load() < target)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    stop = true;
    // Joined before the engine is read, so the count is not taken while a block is changing it.
    audio.join();
    // Exactly sixteen: a lost key would give fewer, and a key merged twice could give more.
    EXPECT_EQ (p.engine.poly.numNotesPlaying(), 16);
    for (int note = 40; note < 56; ++note)
        EXPECT_TRUE (p.keyboardState.isNoteOn (2, note));
}

TEST (QUOXEditorMidi, TheAudioCallbackNeverWaitsForTheKeyboardStatesLock)
{
    // A listener that keeps the state's lock: a click on another thread enters it and stays
    // inside until let go. It is told before the processor's own listener (the state tells the
    // newest first), so the click is not queued yet while the lock is held.
    struct Holder : juce::MidiKeyboardState::Listener
    {
        // A handshake: inside tells the test that the lock is now held, and letGo ends the hold.
        std::atomic<bool> inside { false }, letGo { false };
        void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override
        {
            inside = true;
            while (! letGo)
                std::this_thread::yield();
        }
        void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}
    } holder;
    // Waits for a flag but gives up after kHangMs, so a blocked thread becomes a failed check and
    // not a test that never ends.
    const auto waitFor = [] (const std::atomic<bool>& flag) {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        while (! flag && juce::Time::getMillisecondCounterHiRes() - start < QUOXWaitBound::kHangMs)
            std::this_thread::yield();
        return flag.load();
    };

    PreparedProcessor rig;
    auto& p = rig.processor;
    rig.render();
    // The render before this comes while no lock is held, so the block tested below is not the
    // processor's first.
    p.keyboardState.addListener (&holder);
    std::thread clicker ([&] { p.keyboardState.noteOn (2, 61, 0.9f); });
    ASSERT_TRUE (waitFor (holder.inside));

    std::atomic<bool> blockDone { false };
    std::thread audio ([&] {
        rig.render (single (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 100)));
        blockDone = true;
    });
    // The result is kept and asserted only after both joins. Leaving the test early with a thread
    // still joinable would end the whole program.
    const bool returned = waitFor (blockDone);
    // Has to come before the joins: the clicker cannot return until it is let go, and an audio
    // thread stuck on the lock could not return either.
    holder.letGo = true;
    audio.join();
    clicker.join();
    p.keyboardState.removeListener (&holder);
    ASSERT_TRUE (returned) << "the block waited for the lock the message thread held";
    // Only the incoming note counts here; the click is still held up in the listener and has not
    // reached the processor's queue.
    EXPECT_EQ (p.engine.poly.numNotesPlaying(), 1) << "the incoming note played in that block";

    rig.render();
    EXPECT_EQ (p.engine.poly.numNotesPlaying(), 2) << "the click held up in the lock arrives with the next block";
    // The lock is free again, so the incoming key that could not be shown during the block can be
    // entered in the state now.
    p.showIncomingKeys();
    EXPECT_TRUE (p.keyboardState.isNoteOn (1, 70));
    EXPECT_TRUE (p.keyboardState.isNoteOn (2, 61));
}

TEST (QUOXEditorMidi, KeysPlayedWhileBypassedAreDroppedAndIncomingOnesStillShow)
{
    PreparedProcessor rig;
    auto& p = rig.processor;
    rig.render();
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    // One key is clicked on screen and another comes in as MIDI, both for the same bypassed block:
    // the first must be dropped, the second only shown.
    p.keyboardState.noteOn (2, 60, 1.0f);
    midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 0);
    p.processBlockBypassed (buffer, midi);
    p.showIncomingKeys();
    EXPECT_TRUE (p.keyboardState.isNoteOn (1, 72)) << "the keys follow the incoming notes while bypassed";

    // The first normal block has the engine prepared again on the loader's worker.
    rig.render();
    // Waits for that preparation to finish, since a count of zero taken while the engine is not
    // ready would prove nothing.
    QUOXPatchTestSupport::waitForLoaders (p);
    // Four blocks give any note left over from the bypass the chance to start before the count.
    for (int block = 0; block < 4; ++block)
        rig.render();
    EXPECT_EQ (p.engine.poly.numNotesPlaying(), 0) << "what was played while bypassed does not play in one burst afterwards";
    // A fresh key after the bypass shows that the queue was emptied and not switched off.
    p.keyboardState.noteOn (2, 62, 1.0f);
    rig.render();
    EXPECT_EQ (p.engine.poly.numNotesPlaying(), 1) << "keys played after the bypass play";
}
