// Each filter slot keeps a record of its voices' silent flags from one call to the next and
// writes a flag only where it changes. Three slots on at once, fed by different banks, give the
// voices different flags in each slot; as voices start, are stolen, release, fall silent and as a
// slot goes off and on, every voice's flags of every slot and every sample must be those of an
// engine that reads them afresh at every call. Short enough to run in the sanitizer build, where a
// wrong slot index in the record's reads is reported at once.
#include "bench/voice/VoiceScenarios.h"
#include "engine/voice/CQUOXSingleNote.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using Processor = QUOXAudioProcessor;

void edit (Processor& p, const char* id, const char* text) { p.setParameterText (id, text, false); }

void play (Processor& p, std::vector<int> keys, bool on)
{
    juce::AudioBuffer<float> buffer (2, 1);
    buffer.clear();
    juce::MidiBuffer midi;
    for (int key : keys)
        midi.addEvent (on ? juce::MidiMessage::noteOn (1, key, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, key), 0);
    p.processBlock (buffer, midi);
}

// OSC A into filter 1, which feeds filter 2; OSC B into filter 3. Releases are short, so voices
// fall silent within the render.
void setUpThreeSlots (Processor& p)
{
    VoiceScenarios::setUp (p, VoiceScenarios::Scenario::typicalPatch);
    edit (p, "m_fReleaseTime_MSEG1", "3");
    edit (p, "m_uFilterRouting_Filter1", "Filter2");
    edit (p, "m_bOnOff_Filter2", "On");
    edit (p, "m_uFilterRouting_Filter2", "FXBus1");
    edit (p, "m_bOscOnOff_OscB", "On");
    edit (p, "m_uOscRouting1_OscB", "Filter3");
    edit (p, "m_bOnOff_Filter3", "On");
    edit (p, "m_uFilterRouting_Filter3", "FXBus1");
}

struct Change
{
    int at; // applied before the call that starts at or after this sample
    std::function<void (Processor&)> apply;
};

std::vector<Change> changes (int block)
{
    return { { 200, [] (Processor& p) { play (p, { 48, 55, 64 }, false); } },
             // Slot 3 loses its bank: its voices fall silent there while slots 1 and 2 ring on.
             { 500, [] (Processor& p) { edit (p, "m_bOscOnOff_OscB", "Off"); } },
             { 900, [] (Processor& p) { play (p, { 50, 53 }, true); } },
             { 900 + block, [] (Processor& p) { edit (p, "m_bOscOnOff_OscB", "On"); } },
             { 1300, [] (Processor& p) { play (p, { 36, 38, 40, 41, 43, 45, 47, 49, 51, 54, 56 }, true); } },
             { 1600, [] (Processor& p) { edit (p, "m_bOnOff_Filter2", "Off"); } },
             { 1600 + block, [] (Processor& p) { play (p, { 36, 38, 40, 41 }, false); } },
             { 1900, [] (Processor& p) { edit (p, "m_bOnOff_Filter2", "On"); } } };
}

class FilterSlotVoiceRecord : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P (FilterSlotVoiceRecord, EverySlotsFlagsFollowAnEngineThatReadsThemAfresh)
{
    const int block = GetParam();
    auto kept = VoiceRenderHarness::makeProcessor (48000.0, 512);
    auto afresh = VoiceRenderHarness::makeProcessor (48000.0, 512);
    for (auto* p : { kept.get(), afresh.get() })
    {
        setUpThreeSlots (*p);
        play (*p, VoiceScenarios::eightNotes(), true);
    }
    const auto steps = changes (block);
    size_t next = 0;
    juce::AudioBuffer<float> keptOut (2, block), afreshOut (2, block);
    juce::MidiBuffer midi;
    double level = 0.0;
    int flagsSeenMoving = 0, slotsParted = 0;
    bool lastFlags[16][3] {};
    for (int start = 0; start < 2400; start += block)
    {
        for (; next < steps.size() && steps[next].at <= start; ++next)
            for (auto* p : { kept.get(), afresh.get() })
                steps[next].apply (*p);
        afresh->engine.poly.filterBank.forgetKeptState();
        keptOut.clear();
        afreshOut.clear();
        kept->processBlock (keptOut, midi);
        afresh->processBlock (afreshOut, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
            {
                level = std::max (level, (double) std::abs (afreshOut.getSample (ch, i)));
                ASSERT_EQ (keptOut.getSample (ch, i), afreshOut.getSample (ch, i)) << "call at " << start << ", channel " << ch;
            }
        for (int v = 0; v < 16; ++v)
            for (int s = 0; s < 3; ++s)
            {
                const bool flag = afresh->engine.poly.singleNotes[(size_t) v]->filterSilent[s];
                ASSERT_EQ (kept->engine.poly.singleNotes[(size_t) v]->filterSilent[s], flag)
                    << "voice " << v << ", slot " << s + 1 << ", call at " << start;
                flagsSeenMoving += start > 0 && flag != lastFlags[v][s] ? 1 : 0;
                lastFlags[v][s] = flag;
                slotsParted += flag != afresh->engine.poly.singleNotes[(size_t) v]->filterSilent[0] ? 1 : 0;
            }
    }
    ASSERT_GT (level, 1.0e-3) << "the render must sound, or it would compare nothing";
    ASSERT_GT (flagsSeenMoving, 0) << "the flags must move, or the record is never put to the test";
    ASSERT_GT (slotsParted, 0) << "a voice's flags must differ between slots, or a slot read as another would pass";
}

INSTANTIATE_TEST_SUITE_P (Blocks, FilterSlotVoiceRecord, ::testing::Values (1, 17, 64));
