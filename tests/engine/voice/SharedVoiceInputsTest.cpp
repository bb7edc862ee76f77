// The inputs every voice's steady record shares are gathered once per sub-block: any of them
// changed between two gatherings must give a new stamp (a voice that kept the old one then works
// its set-up out afresh), and nothing changed must keep the stamp (else no voice ever renders
// from its record).
#include "engine/voice/SharedVoiceInputs.h"

#include "bench/voice/VoiceScenarios.h"
#include "engine/parameters/CQUOXParamState.h"
#include "engine/voice/CQUOXXperience.h"
#include "engine/voice/QUOXVoiceParameterTables.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Processor = QUOXAudioProcessor;
using namespace QUOXVoiceParameterTables;

CQUOXSettings& settingsOf (Processor& p) { return p.engine.m_settingsObject; }
CQUOXParamState& paramsOf (Processor& p) { return *settingsOf (p).m_paramState; }

struct InputChange
{
    std::string name;
    std::function<void (Processor&)> change;
};

// Every input the record holds, each moved by a step no wider than a knob's.
std::vector<InputChange> inputChanges()
{
    std::vector<InputChange> changes;
    // 0 and 1 swapped, anything else to 1: a switch, a choice or a knob moved.
    auto toggle = [] (Field f) {
        return [f] (Processor& p) {
            auto* value = paramsOf (p).*f;
            value->store (value->load() == 1.0f ? 0.0f : 1.0f);
        };
    };
    const char* bankNames = "ABCD";
    const std::pair<const char*, const Field*> bankFields[] = { { "On", oscOnOff }, { "Spread", oscSpread }, { "Pan", oscPan },
                                                                { "Gain", oscGain }, { "Cents", oscCents }, { "Envelope", oscVCAEnv } };
    for (int b = 0; b < 4; ++b)
        for (const auto& [name, fields] : bankFields)
            changes.push_back ({ std::string ("Bank") + bankNames[b] + name, toggle (fields[b]) });
    changes.push_back ({ "NoiseOn", toggle (&CQUOXParamState::m_bNoiseOnOff) });
    changes.push_back ({ "SamplerOn", toggle (&CQUOXParamState::m_bSamplerOnOff) });
    changes.push_back ({ "Portamento", [] (Processor& p) { paramsOf (p).m_fPortamento->store (0.5f); } });
    changes.push_back ({ "BendLeavesCentre", [] (Processor& p) { settingsOf (p).m_bGlobalPitchBendCentred.store (false); } });
    changes.push_back ({ "GlobalBend", [] (Processor& p) { settingsOf (p).m_fGlobalPitchBend.store (1.0001f); } });
    changes.push_back ({ "BendRange", [] (Processor& p) { settingsOf (p).m_iBendRange.store (settingsOf (p).m_iBendRange.load() + 1); } });
    return changes;
}

std::unique_ptr<Processor> typicalPatch()
{
    auto p = VoiceRenderHarness::makeProcessor (48000.0, 512);
    VoiceScenarios::setUp (*p, VoiceScenarios::Scenario::typicalPatch);
    VoiceRenderHarness::render (*p, {}, 64, 64);
    return p;
}
} // namespace

TEST (SharedVoiceInputs, EveryInputChangedBetweenTwoGatheringsGivesANewStamp)
{
    for (const auto& c : inputChanges())
    {
        auto p = typicalPatch();
        // Every bank on: each of their values is read.
        for (const Field on : oscOnOff)
            (paramsOf (*p).*on)->store (1.0f);
        SharedVoiceInputs shared;
        shared.gather (settingsOf (*p));
        const uint64_t first = shared.stamp;
        EXPECT_NE (first, 0u) << c.name;
        shared.gather (settingsOf (*p));
        EXPECT_EQ (shared.stamp, first) << c.name << ": nothing changed";
        c.change (*p);
        shared.gather (settingsOf (*p));
        EXPECT_NE (shared.stamp, first) << c.name;
        const uint64_t second = shared.stamp;
        shared.gather (settingsOf (*p));
        EXPECT_EQ (shared.stamp, second) << c.name << ": nothing changed after it";
    }
}

// A bank that is off reads none of its values: they may move without a new stamp, and the bank's
// switch turned on gives one.
TEST (SharedVoiceInputs, ABankLeftOffReadsNoneOfItsValues)
{
    auto p = typicalPatch();
    SharedVoiceInputs shared;
    shared.gather (settingsOf (*p));
    const uint64_t first = shared.stamp;
    for (const Field f : { oscSpread[2], oscPan[2], oscGain[2], oscCents[2], oscVCAEnv[2] })
        (paramsOf (*p).*f)->store (3.0f);
    shared.gather (settingsOf (*p));
    EXPECT_EQ (shared.stamp, first);
    paramsOf (*p).m_bOscOnOff_OscC->store (1.0f);
    shared.gather (settingsOf (*p));
    EXPECT_NE (shared.stamp, first);
    EXPECT_EQ (shared.banksOn, 5u);
    EXPECT_EQ (shared.bankInput (2, SharedVoiceInputs::gain), 3.0f);
}

TEST (SharedVoiceInputs, WhatTheVoicesDeriveFollowsTheInputs)
{
    auto p = typicalPatch();
    auto& s = settingsOf (*p);
    SharedVoiceInputs shared;
    shared.gather (s);
    EXPECT_EQ (shared.banksOn, 1u);
    EXPECT_TRUE (shared.mayKeep);
    EXPECT_EQ (shared.globalBend, 1.0f);
    EXPECT_EQ (shared.bankInput (0, SharedVoiceInputs::pan), paramsOf (*p).m_fOscPan_OscA->load());

    struct Case
    {
        const char* name;
        std::function<void (Processor&)> change;
        unsigned banksOn;
        bool mayKeep;
    };
    const Case cases[] = {
        { "SecondBankOn", [] (Processor& q) { paramsOf (q).m_bOscOnOff_OscB->store (1.0f); }, 3u, true },
        { "FirstBankOff", [] (Processor& q) { paramsOf (q).m_bOscOnOff_OscA->store (0.0f); }, 2u, true },
        { "NoiseOn", [] (Processor& q) { paramsOf (q).m_bNoiseOnOff->store (1.0f); }, 2u, false },
        { "NoiseOffPortamentoOn", [] (Processor& q) {
              paramsOf (q).m_bNoiseOnOff->store (0.0f);
              paramsOf (q).m_fPortamento->store (20.0f);
          },
          2u, false },
        { "PortamentoOffSamplerOn", [] (Processor& q) {
              paramsOf (q).m_fPortamento->store (0.0f);
              paramsOf (q).m_bSamplerOnOff->store (1.0f);
          },
          2u, false },
        { "SamplerOff", [] (Processor& q) { paramsOf (q).m_bSamplerOnOff->store (0.0f); }, 2u, true },
    };
    for (const auto& c : cases)
    {
        c.change (*p);
        shared.gather (s);
        EXPECT_EQ (shared.banksOn, c.banksOn) << c.name;
        EXPECT_EQ (shared.mayKeep, c.mayKeep) << c.name;
    }

    // A bend away from the centre, as every voice's set-up works it out.
    s.m_bGlobalPitchBendCentred.store (false);
    s.m_fGlobalPitchBend.store (1.5f);
    s.m_iBendRange.store (7);
    shared.gather (s);
    EXPECT_EQ (shared.globalBend, std::exp2 ((1.5f - 1.0f) * 7.0f / 12.0f));
    s.m_iBendRange.store (2);
    shared.gather (s);
    EXPECT_EQ (shared.globalBend, std::exp2 ((1.5f - 1.0f) * 2.0f / 12.0f));
}

// The routes hold for the sub-block they were read in: the synthesiser's gathering in its voice
// loop (where the matrix tells which destinations have no slot) reads them anew every time.
TEST (SharedVoiceInputs, TheRoutesAreReadAtEveryGathering)
{
    auto p = typicalPatch();
    const auto& shared = p->engine.poly.synthesiser.sharedVoiceInputs;
    EXPECT_FALSE (shared.open);
    EXPECT_EQ (shared.routedBanks, 0u);
    EXPECT_TRUE (shared.voiceRoutesFree);

    struct Case
    {
        const char* name;
        std::function<void (Processor&)> change;
        unsigned routedBanks;
        bool voiceRoutesFree;
    };
    const Case cases[] = {
        { "BankBPan", [] (Processor& q) { VoiceScenarios::route (q, 1, "LFO1", "OscBPan", "40"); }, 2u, true },
        { "AndVoiceGain", [] (Processor& q) { VoiceScenarios::route (q, 2, "LFO1", "VoiceGain", "40"); }, 2u, false },
        { "AndBankDCents", [] (Processor& q) { VoiceScenarios::route (q, 3, "LFO1", "OscDCents", "40"); }, 10u, false },
        { "VoiceGainCleared", [] (Processor& q) { q.setParameterText ("m_fModMatVal2", "0", false); }, 10u, true },
        { "AndPitch", [] (Processor& q) { VoiceScenarios::route (q, 2, "LFO1", "Pitch", "40"); }, 10u, false },
        { "AllCleared", [] (Processor& q) {
              for (const char* slot : { "m_fModMatVal1", "m_fModMatVal2", "m_fModMatVal3" })
                  q.setParameterText (slot, "0", false);
          },
          0u, true },
    };
    for (const auto& c : cases)
    {
        c.change (*p);
        VoiceRenderHarness::render (*p, { VoiceRenderHarness::Event { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90) } }, 64, 64);
        EXPECT_FALSE (shared.open) << c.name;
        EXPECT_EQ (shared.routedBanks, c.routedBanks) << c.name;
        EXPECT_EQ (shared.voiceRoutesFree, c.voiceRoutesFree) << c.name;
    }
}
