// The routes of a block (what each effect bus gathers, what the master adds) kept while the
// routing values hold their bits: every value stored and stored back is followed at the next read.
#include "engine/effects/CQUOXFXBus.h"
#include "engine/effects/FXBusRouting.h"
#include "engine/parameters/CQUOXParamState.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <limits>

namespace
{
using Field = std::atomic<float>* CQUOXParamState::*;

// In the order FXBusRouting reads them.
constexpr Field kRoutingFields[FXBusRouting::kNumValues] = {
    &CQUOXParamState::m_uOscRouting1_OscA,      &CQUOXParamState::m_uOscRouting1_OscB,      &CQUOXParamState::m_uOscRouting1_OscC,
    &CQUOXParamState::m_uOscRouting1_OscD,      &CQUOXParamState::m_uOscRouting2_OscA,      &CQUOXParamState::m_uOscRouting2_OscB,
    &CQUOXParamState::m_uOscRouting2_OscC,      &CQUOXParamState::m_uOscRouting2_OscD,      &CQUOXParamState::m_uNoiseRouting1,
    &CQUOXParamState::m_uNoiseRouting2,         &CQUOXParamState::m_uSamplerRouting1,       &CQUOXParamState::m_uSamplerRouting2,
    &CQUOXParamState::m_uFilterRouting_Filter1, &CQUOXParamState::m_uFilterRouting_Filter2, &CQUOXParamState::m_uFilterRouting_Filter3,
    &CQUOXParamState::m_uFilterRouting2_Filter1, &CQUOXParamState::m_uFilterRouting2_Filter2, &CQUOXParamState::m_uFilterRouting2_Filter3,
    &CQUOXParamState::m_uFxBusRouting,          &CQUOXParamState::m_uFxBusRouting_Bus2,     &CQUOXParamState::m_uFxBusRouting_Bus3
};

// A parameter state whose routings are values of the test's own: every source to "---", every bus
// to "Master".
struct RoutingState
{
    RoutingState()
    {
        for (size_t i = 0; i < values.size(); ++i)
        {
            values[i].store (i >= 18 ? 3.0f : 0.0f);
            params.*kRoutingFields[i] = &values[i];
        }
    }
    CQUOXParamState params;
    std::array<std::atomic<float>, FXBusRouting::kNumValues> values;
};

void expectSame (const FXBusRouting::Routes& a, const FXBusRouting::Routes& b, const char* what)
{
    EXPECT_EQ (a.buses, b.buses) << what;
    EXPECT_EQ (a.master, b.master) << what;
}

FXBusRouting::Routes afresh (const CQUOXParamState& p)
{
    FXBusRouting fresh;
    return fresh.read (p);
}
} // namespace

TEST (FXBusRouting, TheMasterGetsEachSourceRoutedToItInTheGatherOrder)
{
    struct Row
    {
        size_t value;
        float choice;
        uint32_t master;
    };
    // 7 is "Master" for a source, 3 for a bus; a bank, the noise or the sampler enters once however
    // many of its routings name the master, a filter once per routing.
    const Row rows[] = { { 0, 7.0f, 1u << 0 },  { 7, 7.0f, 1u << 3 },  { 8, 7.0f, 1u << 4 },  { 11, 7.0f, 1u << 5 },
                         { 12, 7.0f, 1u << 6 }, { 15, 7.0f, 1u << 7 }, { 14, 7.0f, 1u << 10 }, { 17, 7.0f, 1u << 11 },
                         { 0, 4.0f, 0 },        { 12, 6.0f, 0 },       { 0, -7.0f, 0 },       { 12, 7.5f, 0 } };
    for (const auto& row : rows)
    {
        RoutingState s;
        for (size_t bus = 18; bus < 21; ++bus)
            s.values[bus].store (0.0f);
        s.values[row.value].store (row.choice);
        EXPECT_EQ (afresh (s.params).master, row.master) << "value " << row.value << " at " << row.choice;
    }
    RoutingState both;
    both.values[4].store (7.0f);
    both.values[0].store (7.0f);
    EXPECT_EQ (afresh (both.params).master & 0xfu, 1u) << "a bank by both of its routings enters once";
    RoutingState buses;
    EXPECT_EQ (afresh (buses.params).master, 7u << 12) << "every bus to the master";
}

TEST (FXBusRouting, EveryValueStoredForOneReadAndBackIsFollowed)
{
    // A choice, another bit pattern of the same number (-0 for 0) and a NaN: each is a change.
    const float choices[] = { 4.0f, 5.0f, 6.0f, 7.0f, 1.0f, 2.0f, -0.0f, std::numeric_limits<float>::quiet_NaN() };
    for (size_t i = 0; i < FXBusRouting::kNumValues; ++i)
        for (float choice : choices)
        {
            RoutingState s;
            s.values[0].store (4.0f); // bank A to bus 1, so a bus has something to gather
            FXBusRouting kept;
            const auto before = kept.read (s.params);
            expectSame (before, afresh (s.params), "before");
            const float old = s.values[i].load();
            s.values[i].store (choice);
            expectSame (kept.read (s.params), afresh (s.params), "changed");
            EXPECT_EQ (kept.read (s.params).buses, CQUOXFXBus::routingOf (s.params)) << "value " << i;
            s.values[i].store (old);
            expectSame (kept.read (s.params), before, "back");
        }
}

TEST (FXBusRouting, AnotherParameterStateIsReadAsItsOwn)
{
    RoutingState a, b;
    b.values[0].store (7.0f);
    b.values[18].store (0.0f);
    FXBusRouting kept;
    const auto ofA = kept.read (a.params);
    expectSame (kept.read (b.params), afresh (b.params), "the second state");
    expectSame (kept.read (a.params), ofA, "the first again");
}
