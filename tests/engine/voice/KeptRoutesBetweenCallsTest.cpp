// The engine keeps, from call to call, where its sources go (what each effect bus gathers and what
// the master adds) while the routing values hold their bits. Each of those values moved for one
// call and back must give, to the bit, what an engine that works the routes out afresh at every
// call gives: the same processor and history, with what it kept thrown away before each call.
#include "bench/voice/VoiceScenarios.h"
#include "engine/parameters/CQUOXParamState.h"
#include "engine/voice/CQUOXXperience.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using Processor = QUOXAudioProcessor;
using Field = std::atomic<float>* CQUOXParamState::*;
using VoiceRenderHarness::nothing;

constexpr int kChangeAt = 600; // samples of a held chord before the change: every ramp stands by then
constexpr int kLength = 1200;

CQUOXParamState& paramsOf (Processor& p) { return *p.engine.m_settingsObject.m_paramState; }

struct KeptInput
{
    const char* name;
    void (*setUp) (Processor&); // the patch before the notes (the typical patch is set already)
    Field field;                // stored for one call, then given its old value back
    float valueForOneCall;
};

void secondBankToMaster (Processor& p)
{
    p.setParameterText ("m_bOscOnOff_OscB", "On", false);
    p.setParameterText ("m_uOscRouting1_OscB", "Master", false);
}
void noiseToMaster (Processor& p)
{
    p.setParameterText ("m_bNoiseOnOff", "On", false);
    p.setParameterText ("m_uNoiseRouting1", "Master", false);
}
void secondFilterOnFromA (Processor& p)
{
    p.setParameterText ("m_uOscRouting2_OscA", "Filter2", false);
    p.setParameterText ("m_bOnOff_Filter2", "On", false);
    p.setParameterText ("m_uFilterRouting_Filter2", "Master", false);
}
void busOneToBusTwo (Processor& p)
{
    p.setParameterText ("m_uFxBusRouting", "FXBus2", false);
    p.setParameterText ("m_bEQOnOff_bus2", "On", true);
}
void busOneToBusThree (Processor& p)
{
    p.setParameterText ("m_uFxBusRouting", "FXBus3", false);
    p.setParameterText ("m_bEQOnOff_bus3", "On", true);
}
// Values as the routing lists give them: 0 "---", 4..6 "FXBus1".."FXBus3", 7 "Master" for a source;
// 1 "FXBus2", 2 "FXBus3", 3 "Master" for a bus.
const KeptInput keptInputs[] = {
    { "BankARouting1ToMaster", nothing, &CQUOXParamState::m_uOscRouting1_OscA, 7.0f },
    { "BankARouting1ToBus1", nothing, &CQUOXParamState::m_uOscRouting1_OscA, 4.0f },
    { "BankARouting2ToBus1", nothing, &CQUOXParamState::m_uOscRouting2_OscA, 4.0f },
    { "BankARouting2ToMaster", nothing, &CQUOXParamState::m_uOscRouting2_OscA, 7.0f },
    { "BankBRouting1ToBus2", secondBankToMaster, &CQUOXParamState::m_uOscRouting1_OscB, 5.0f },
    { "BankBRouting2ToMaster", secondBankToMaster, &CQUOXParamState::m_uOscRouting2_OscB, 7.0f },
    { "NoiseRouting1Off", noiseToMaster, &CQUOXParamState::m_uNoiseRouting1, 0.0f },
    { "NoiseRouting2ToBus1", noiseToMaster, &CQUOXParamState::m_uNoiseRouting2, 4.0f },
    { "SamplerRouting1ToMaster", nothing, &CQUOXParamState::m_uSamplerRouting1, 7.0f },
    { "Filter1RoutingToMaster", nothing, &CQUOXParamState::m_uFilterRouting_Filter1, 7.0f },
    { "Filter1Routing2ToBus1", nothing, &CQUOXParamState::m_uFilterRouting2_Filter1, 4.0f },
    { "Filter1Routing2ToMaster", nothing, &CQUOXParamState::m_uFilterRouting2_Filter1, 7.0f },
    { "Filter2RoutingToBus1", secondFilterOnFromA, &CQUOXParamState::m_uFilterRouting_Filter2, 4.0f },
    { "Filter2Routing2ToMaster", secondFilterOnFromA, &CQUOXParamState::m_uFilterRouting2_Filter2, 7.0f },
    { "Filter3RoutingToMaster", nothing, &CQUOXParamState::m_uFilterRouting_Filter3, 7.0f },
    { "Bus1ToBus2", nothing, &CQUOXParamState::m_uFxBusRouting, 1.0f },
    { "Bus1Off", nothing, &CQUOXParamState::m_uFxBusRouting, 0.0f },
    { "Bus1ToMasterFromBus2", busOneToBusTwo, &CQUOXParamState::m_uFxBusRouting, 3.0f },
    { "Bus2ToBus3", busOneToBusTwo, &CQUOXParamState::m_uFxBusRouting_Bus2, 2.0f },
    { "Bus2Off", busOneToBusTwo, &CQUOXParamState::m_uFxBusRouting_Bus2, 0.0f },
    { "Bus3Off", busOneToBusThree, &CQUOXParamState::m_uFxBusRouting_Bus3, 0.0f },
    // A routing of another pattern than the choices give: a negative zero names nothing.
    { "Bus1ToNegativeZero", nothing, &CQUOXParamState::m_uFxBusRouting, -0.0f },
};

struct Case
{
    const KeptInput* input;
    int block;
};

void PrintTo (const Case& c, std::ostream* os) { *os << c.input->name << " in blocks of " << c.block; }

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const auto& input : keptInputs)
        for (int block : { 1, 17, 64 })
            cases.push_back ({ &input, block });
    return cases;
}

VoiceRenderHarness::Render renderCase (const Case& c, bool afresh)
{
    auto p = VoiceRenderHarness::makeProcessor (48000.0, 512);
    VoiceScenarios::setUp (*p, VoiceScenarios::Scenario::typicalPatch);
    c.input->setUp (*p);
    std::vector<VoiceRenderHarness::Event> events;
    for (int note : VoiceScenarios::eightNotes())
        events.push_back ({ 0, juce::MidiMessage::noteOn (1, note, (juce::uint8) (70 + note % 20)) });
    if (afresh)
        p->engine.forgetKeptRoutes();
    // The change lands between the two calls around kChangeAt (a whole number of blocks) and is
    // taken back after one call.
    const int changeAt = (kChangeAt / c.block) * c.block;
    auto* value = paramsOf (*p).*(c.input->field);
    const float before = value->load();
    return VoiceRenderHarness::render (*p, events, kLength, c.block, [&] (int done) {
        if (done == changeAt)
            value->store (c.input->valueForOneCall);
        if (done == changeAt + c.block)
            value->store (before);
        if (afresh)
            p->engine.forgetKeptRoutes();
    });
}

class KeptRoutesBetweenCalls : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (KeptRoutesBetweenCalls, RendersAsAnEngineThatWorksThemOutAtEveryCall)
{
    const auto& c = GetParam();
    const auto held = renderCase (c, false);
    const auto afresh = renderCase (c, true);
    ASSERT_EQ (held.left.size(), afresh.left.size());
    double energy = 0.0;
    for (float x : held.left)
        energy += (double) x * x;
    EXPECT_GT (energy, 1e-3) << "the chord sounds";
    EXPECT_EQ (std::memcmp (held.left.data(), afresh.left.data(), held.left.size() * sizeof (float)), 0) << c.input->name;
    EXPECT_EQ (std::memcmp (held.right.data(), afresh.right.data(), held.right.size() * sizeof (float)), 0) << c.input->name;
}

INSTANTIATE_TEST_SUITE_P (HeldChord, KeptRoutesBetweenCalls, ::testing::ValuesIn (allCases()),
                          [] (const testing::TestParamInfo<Case>& param) {
                              return std::string (param.param.input->name) + "Block" + std::to_string (param.param.block);
                          });
