// What a patch or a set parameter says holds from the first sample processed: a note at sample 0
// of the first block after a prepare plays the same as the same note started later.
#include "engine/voice/CQUOXXperience.h"
#include "engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

using namespace VoiceRenderHarness;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kLater = 4800; // 100 ms: past the prepare's fade-in
constexpr int kWindow = 2400;

// Levels in dB of 50 ms windows from 50 ms to 1 s after the note start.
std::vector<double> envelopeAfter (const Render& out, int noteStart)
{
    std::vector<double> levels;
    for (int from = noteStart + 2400; from + kWindow <= noteStart + 48000; from += kWindow)
        levels.push_back (20.0 * std::log10 (juce::jmax (1.0e-9, rms (out.left, (size_t) from, (size_t) (from + kWindow)))));
    return levels;
}

// A 300 ms attack on the amplitude envelope, set before the given prepare.
void setSlowAttack (QUOXAudioProcessor& p) { p.setParameterText ("m_fAttackTime_MSEG1", "300", false); }

void expectSameEnvelope (const std::vector<double>& atStart, const std::vector<double>& later, const char* what)
{
    ASSERT_EQ (atStart.size(), later.size());
    EXPECT_LT (later.front(), later.back() - 6.0) << what << ": the attack rises";
    for (size_t i = 0; i < later.size(); ++i)
        EXPECT_NEAR (atStart[i], later[i], 0.5) << what << ", window " << i; // dB
}
} // namespace

TEST (CQUOXXperienceFirstBlock, NoteAtTheFirstSampleAfterPreparePlaysItsEnvelope)
{
    struct Case
    {
        const char* name;
        double earlierRate; // 0: no earlier prepare
        bool prepareAgain;
    };
    const Case cases[] = { { "first prepare", 0.0, true },
                           { "second prepare", kRate, true },
                           { "second prepare at a new rate", 44100.0, true },
                           { "set between two blocks", kRate, false } };
    for (const auto& c : cases)
    {
        auto envelopeOfNoteAt = [&] (int noteStart) {
            auto p = std::make_unique<QUOXAudioProcessor>();
            if (c.earlierRate > 0.0)
            {
                p->prepareToPlay (c.earlierRate, kBlock);
                render (*p, { on (0, 60), off (4800, 60) }, 48000 * 3, kBlock);
            }
            setSlowAttack (*p);
            if (c.prepareAgain)
                p->prepareToPlay (kRate, kBlock); // a host prepares again before a bounce
            const auto out = render (*p, { on (noteStart, 60) }, noteStart + 48000, kBlock);
            return envelopeAfter (out, noteStart);
        };
        expectSameEnvelope (envelopeOfNoteAt (0), envelopeOfNoteAt (kLater), c.name);
    }
}
