// The note exchange between a keyboard state and the audio callback: keys clicked on the state
// reach the block once; incoming notes light the state's keys and are never sent back.
#include "processor/QUOXKeyboardKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
std::vector<std::string> merged (QUOXKeyboardKeys& keys)
{
    juce::MidiBuffer midi;
    keys.mergePlayedKeys (midi, 256);
    std::vector<std::string> out;
    for (const auto event : midi)
        out.push_back (event.getMessage().getDescription().toStdString() + " vel " + std::to_string (event.data[2]));
    return out;
}

void incoming (QUOXKeyboardKeys& keys, const juce::MidiMessage& m)
{
    juce::MidiBuffer midi;
    midi.addEvent (m, 0);
    keys.recordIncoming (midi);
}

// Counts what the state tells its listeners, and on which thread.
struct Heard : juce::MidiKeyboardState::Listener
{
    int ons = 0, offs = 0;
    std::thread::id lastThread;
    void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override
    {
        ++ons;
        lastThread = std::this_thread::get_id();
    }
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override
    {
        ++offs;
        lastThread = std::this_thread::get_id();
    }
};
} // namespace

TEST (QUOXKeyboardKeys, ClickedKeysReachTheBlockOnceWithTheirChannelAndVelocity)
{
    juce::MidiKeyboardState state;
    QUOXKeyboardKeys keys (state);
    state.noteOn (2, 60, 0.5f);
    state.noteOn (5, 62, 1.0f);
    state.noteOff (2, 60, 0.7f);
    state.noteOff (2, 70, 0.0f); // not down: the state hands nothing on
    const std::vector<std::string> expected = { "Note on C3 Velocity 64 Channel 2 vel 64", "Note on D3 Velocity 127 Channel 5 vel 127",
                                                "Note off C3 Velocity 0 Channel 2 vel 0" };
    EXPECT_EQ (merged (keys), expected);
    EXPECT_TRUE (merged (keys).empty());
    state.allNotesOff (0);
    EXPECT_EQ (merged (keys), std::vector<std::string> { "Note off D3 Velocity 0 Channel 5 vel 0" }) << "the state's own all-notes-off plays its releases";
}

TEST (QUOXKeyboardKeys, IncomingNotesLightTheStateWithoutBeingSentBack)
{
    juce::MidiKeyboardState state;
    QUOXKeyboardKeys keys (state);
    Heard heard;
    state.addListener (&heard);

    incoming (keys, juce::MidiMessage::noteOn (1, 50, (juce::uint8) 90));
    EXPECT_FALSE (state.isNoteOn (1, 50)) << "nothing changes before the editor looks";
    std::thread looker ([&] { keys.showIncomingKeys(); });
    const auto lookerId = looker.get_id();
    looker.join();
    EXPECT_TRUE (state.isNoteOn (1, 50));
    EXPECT_EQ (heard.ons, 1);
    EXPECT_EQ (heard.lastThread, lookerId) << "listeners hear it on the thread that shows it";
    EXPECT_TRUE (merged (keys).empty()) << "an incoming note is played by the engine already";

    // An incoming release lets go of a key held on screen too, without playing a release (the
    // state held it, so the user's own release now finds it up and plays nothing either).
    state.noteOn (2, 62, 1.0f);
    ASSERT_EQ (merged (keys).size(), 1u);
    incoming (keys, juce::MidiMessage::noteOff (2, 62));
    keys.showIncomingKeys();
    EXPECT_FALSE (state.isNoteOn (2, 62));
    state.noteOff (2, 62, 0.0f);
    EXPECT_TRUE (merged (keys).empty());

    // A key down both ways: a click on it plays, an incoming all-notes-off releases it silently.
    state.noteOn (1, 50, 1.0f);
    EXPECT_EQ (merged (keys).size(), 1u);
    incoming (keys, juce::MidiMessage::allNotesOff (1));
    keys.showIncomingKeys();
    EXPECT_FALSE (state.isNoteOnForChannels (0xffff, 50));
    EXPECT_TRUE (merged (keys).empty());
    EXPECT_EQ (heard.offs, 2);

    heard.ons = heard.offs = 0;
    keys.showIncomingKeys();
    EXPECT_EQ (heard.ons + heard.offs, 0) << "nothing new, nothing told";
    state.removeListener (&heard);
}
