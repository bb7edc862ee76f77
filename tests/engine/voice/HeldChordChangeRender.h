#pragma once

// Renders of the typical patch's held chord of eight notes with a change landing between two
// calls: what the tests of a voice's kept or skipped work compare with the voice that works
// everything out at every call, counting how often the kept work was taken before the change and
// at the end.
#include "bench/voice/VoiceScenarios.h"
#include "engine/voice/CQUOXXperience.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace HeldChordChange
{
using Processor = QUOXAudioProcessor;
using Events = std::vector<VoiceRenderHarness::Event>;

struct Timing
{
    int changeAt; // samples of the held chord before the change (rounded down to whole blocks)
    int tailFrom; // the count at the end runs from here (rounded down to whole blocks)
    int length;
};

struct Change
{
    void (*setUp) (Processor&);  // the patch before the notes (the typical patch is set already)
    void (*change) (Processor&); // at the change, between two calls
    Events notesAtChange;        // events at (or shortly before) the change, in samples as timed
    void (*changeBack) (Processor&) = nullptr; // four calls later, while ramps still move
};

struct Rendered
{
    VoiceRenderHarness::Render render;
    uint64_t countBefore = 0; // up to the change
    uint64_t countAtEnd = 0;  // from tailFrom on
};

// One case for each change and each host block size the tests render in.
template <typename ChangeT>
struct Case
{
    const ChangeT* change;
    int block;
};

template <typename ChangeT>
void PrintTo (const Case<ChangeT>& c, std::ostream* os)
{
    *os << c.change->name << " in blocks of " << c.block;
}

template <typename ChangeT, size_t N>
std::vector<Case<ChangeT>> inBlocksOf1And17 (const ChangeT (&changes)[N])
{
    std::vector<Case<ChangeT>> cases;
    for (const auto& c : changes)
        for (int block : { 1, 17 })
            cases.push_back ({ &c, block });
    return cases;
}

// The name of a case in the test's list: the change's name and the block size.
template <typename ChangeT>
std::string caseName (const testing::TestParamInfo<Case<ChangeT>>& param)
{
    return std::string (param.param.change->name) + "Block" + std::to_string (param.param.block);
}

// The render with the kept work is the one without it, to the bit, and the chord sounds.
inline void expectTheSameSounding (const VoiceRenderHarness::Render& kept, const VoiceRenderHarness::Render& afresh)
{
    ASSERT_EQ (kept.left.size(), afresh.left.size());
    double energy = 0.0;
    for (float x : kept.left)
        energy += (double) x * x;
    EXPECT_GT (energy, 1e-3) << "the chord sounds";
    EXPECT_EQ (std::memcmp (kept.left.data(), afresh.left.data(), kept.left.size() * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (kept.right.data(), afresh.right.data(), kept.right.size() * sizeof (float)), 0);
}

// A chord that starts after a change which ends the notes that sounded.
inline Events chordOfFourAt (int sample)
{
    Events events;
    for (int note : { 50, 57, 62, 69 })
        events.push_back ({ sample, juce::MidiMessage::noteOn (1, note, (juce::uint8) 90) });
    return events;
}

// Note events of the changes: two of the chord's notes released, and ten new notes that steal voices.
inline Events twoNotesReleasedAt (int sample)
{
    return { { sample, juce::MidiMessage::noteOff (1, 52) }, { sample, juce::MidiMessage::noteOff (1, 64) } };
}

inline Events tenNotesStealingAt (int sample)
{
    Events events;
    for (int n = 0; n < 10; ++n)
        events.push_back ({ sample, juce::MidiMessage::noteOn (1, 72 + n, (juce::uint8) (60 + n)) });
    return events;
}

// The host prepares the processor again, as for a new sample rate or block size.
inline void preparedAgain (Processor& p, double rate, int block)
{
    p.releaseResources();
    p.prepareToPlay (rate, block);
}

// A state restore of the typical patch with the given parameter texts: another patch arrives.
inline void restoreTypicalPatchWith (Processor& p, std::initializer_list<std::pair<const char*, const char*>> texts)
{
    auto other = VoiceRenderHarness::makeProcessor (48000.0, 512);
    VoiceScenarios::setUp (*other, VoiceScenarios::Scenario::typicalPatch);
    for (const auto& [name, text] : texts)
        other->setParameterText (name, text, false);
    juce::MemoryBlock state;
    other->getStateInformation (state);
    p.setStateInformation (state.getData(), (int) state.getSize());
}

// Every voice of the processor, for the switches and counts of the tests.
template <typename PerVoice>
void forEachVoice (Processor& p, PerVoice perVoice)
{
    for (auto* v : p.engine.poly.singleNotes)
        if (v != nullptr)
            perVoice (*v);
}

// setSwitch (processor) runs before the first call and after every call (a state restore or a
// rate change may rebuild voices); count (processor) gives the running count of the kept work.
template <typename SetSwitch, typename Count>
Rendered render (const Timing& t, int block, const Change& c, SetSwitch setSwitch, Count count)
{
    auto p = VoiceRenderHarness::makeProcessor (48000.0, 512);
    VoiceScenarios::setUp (*p, VoiceScenarios::Scenario::typicalPatch);
    c.setUp (*p);
    Events events;
    for (int note : VoiceScenarios::eightNotes())
        events.push_back ({ 0, juce::MidiMessage::noteOn (1, note, (juce::uint8) (70 + note % 20)) });
    for (auto& e : c.notesAtChange)
        events.push_back (e);
    // The change lands between the two calls around t.changeAt (a whole number of blocks).
    const int changeAt = (t.changeAt / block) * block;
    const int tailFrom = (t.tailFrom / block) * block;
    for (auto& e : events)
        if (e.sample >= t.changeAt - 100)
            e.sample = ((e.sample - t.changeAt) / block) * block + changeAt;
    setSwitch (*p);
    Rendered r;
    uint64_t atTail = 0;
    r.render = VoiceRenderHarness::render (*p, events, t.length, block, [&] (int done) {
        if (done == changeAt)
        {
            r.countBefore = count (*p);
            c.change (*p);
        }
        if (done == changeAt + 4 * block && c.changeBack != nullptr)
            c.changeBack (*p);
        if (done == tailFrom)
            atTail = count (*p);
        setSwitch (*p);
    });
    r.countAtEnd = count (*p) - atTail;
    return r;
}
} // namespace HeldChordChange
