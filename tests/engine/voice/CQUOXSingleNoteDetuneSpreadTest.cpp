// The unison detune spread of a sounding voice: each slot's frequency factor from the spread table
// and the detune, normalised to a mean of 1, and the slots past the unison count left at 1.
#include "engine/voice/CQUOXSingleNote.h"
#include "engine/voice/CQUOXXperience.h"
#include "engine/voice/UnisonSpreadTestTable.h"
#include "engine/voice/VoiceRenderHarness.h"
#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace VoiceRenderHarness;

namespace
{
// The factor as the voice defines it: 2^(s / 12), s = 0.6945 c, from an integer power of the
// semitone taken by repeated squaring and a float whose upper 32 bits come from the fraction.
double referenceFactor (double c)
{
    const double s = c * 0.6945;
    if (s < 0.0)
        return std::exp2 (c * 0.057875052);
    const int whole = (int) s;
    double power = 1.0, base = 1.0594630943592953;
    for (int e = whole; e > 0; e >>= 1, base *= base)
        if (e & 1)
            power *= base;
    const uint64_t bits = (uint64_t) (uint32_t) (int64_t) ((s - (double) whole) * 123152.0 + 1072632447.0) << 32;
    double fraction;
    std::memcpy (&fraction, &bits, sizeof (fraction));
    return power * fraction;
}

std::vector<float> referenceFactors (int n, float detune)
{
    const auto table = unisonSpreadTestTable (n);
    std::vector<double> raw;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        raw.push_back (referenceFactor ((double) (table[(size_t) i + 1] - table[(size_t) i]) * (double) detune));
        sum += raw.back();
    }
    const double shift = 1.0 - sum / (double) n;
    std::vector<float> factors;
    for (double r : raw)
        factors.push_back (n == 1 ? 1.0f : (float) (r + shift));
    return factors;
}

CQUOXSingleNote* soundingVoice (QUOXAudioProcessor& p)
{
    for (auto* v : p.engine.poly.singleNotes)
        if (v != nullptr && v->isVoiceActive())
            return v;
    return nullptr;
}
} // namespace

TEST (CQUOXSingleNoteDetuneSpread, EverySlotTakesTheFactorOfItsSpreadStep)
{
    // Counts and detunes across the parameter's range: the largest step of the table (2 slots) at
    // detune 100 takes the semitone to its 15th power.
    struct Case
    {
        const char* unison;
        const char* detune;
        int n;
    };
    const Case cases[] = { { "1", "40", 1 },   { "2", "0", 2 },     { "2", "100", 2 },  { "3", "0.5", 3 },
                           { "7", "20", 7 },   { "7", "63.25", 7 }, { "24", "100", 24 }, { "24", "7", 24 } };
    for (const auto& c : cases)
    {
        auto p = makeProcessor (48000.0, 256);
        p->setParameterText ("m_iNumOscs_OscA", c.unison, false);
        p->setParameterText ("m_fOscDetune_OscA", c.detune, false);
        render (*p, { on (0, 60) }, 512, 256);
        auto* voice = soundingVoice (*p);
        ASSERT_NE (voice, nullptr);
        const float detune = p->parameterState.getRawParameterValue ("m_fOscDetune_OscA")->load();
        const auto expected = referenceFactors (c.n, detune);
        double mean = 0.0;
        for (int i = 0; i < c.n; ++i)
        {
            EXPECT_EQ (voice->oscillators[0].unisonDetune[i], expected[(size_t) i]) << c.unison << " slots, detune " << c.detune << ", slot " << i;
            EXPECT_EQ (voice->unisonDetuneFactors[0][i], expected[(size_t) i]);
            mean += voice->oscillators[0].unisonDetune[i];
        }
        // The shift centres the factors (to float rounding of each).
        EXPECT_NEAR (mean / c.n, 1.0, 1e-6) << c.unison << " slots, detune " << c.detune;
        for (int i = c.n; i < CQUOXOscillator::kNumSlots; ++i)
            EXPECT_EQ (voice->oscillators[0].unisonDetune[i], 1.0f) << "slot " << i << " past the count";
    }
}

TEST (CQUOXSingleNoteDetuneSpread, SlotsPastALoweredCountReturnToOne)
{
    // A modulated detune (between 20 and 80, never 0) spreads 7 slots; the count then falls to 2, rises to 9 and falls to 3
    // while the note sounds. Each time only the counted slots are spread, every other stands at 1
    // (the count can rise again later and must not start from an old factor).
    auto p = makeProcessor (48000.0, 256);
    p->setParameterText ("m_iNumOscs_OscA", "7", false);
    p->setParameterText ("m_fOscDetune_OscA", "50", false);
    p->setParameterText ("m_fLFOFreq_LFO2", "3", false);
    p->setParameterText ("m_uModMatSrce1", "LFO2", false);
    p->setParameterText ("m_uModMatDest1", "OscADetune", false);
    p->setParameterText ("m_fModMatVal1", "30", false);
    std::vector<Event> events { on (0, 60) };
    const auto first = render (*p, events, 4096, 256);
    EXPECT_GT (rms (first.left, 2048, 4096), 0.01);
    auto* voice = soundingVoice (*p);
    ASSERT_NE (voice, nullptr);
    for (const auto& [count, n] : { std::pair { "2", 2 }, { "9", 9 }, { "3", 3 } })
    {
        p->setParameterText ("m_iNumOscs_OscA", count, false);
        const auto out = render (*p, {}, 2048, 256);
        EXPECT_GT (rms (out.left, 1024, 2048), 0.01) << count << " slots";
        ASSERT_TRUE (voice->isVoiceActive());
        const auto& slots = voice->oscillators[0].unisonDetune;
        double mean = 0.0;
        for (int i = 0; i < n; ++i)
        {
            EXPECT_NE (slots[i], 1.0f) << count << " slots: slot " << i << " is spread";
            mean += slots[i];
        }
        EXPECT_NEAR (mean / n, 1.0, 1e-6);
        for (int i = n; i < CQUOXOscillator::kNumSlots; ++i)
            EXPECT_EQ (slots[i], 1.0f) << count << " slots: slot " << i;
    }
}
