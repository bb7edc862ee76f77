#include "engine/filters/CQUOXVcf.h"
#include "engine/filters/CVAOnePoleFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

TEST (CVAOnePoleFilterTest, OneStepMatchesTheTrapezoidalIntegrator)
{
    CVAOnePoleFilter f;
    f.alpha = 0.5;
    EXPECT_FLOAT_EQ (f.doFilter (1.0f), 0.5f);
    EXPECT_DOUBLE_EQ (f.state, 1.0);
    CVAOnePoleFilter h;
    h.alpha = 0.5;
    h.filterType = 1;
    EXPECT_FLOAT_EQ (h.doFilter (1.0f), 0.5f);
}

TEST (CQUOXVcfTest, CombParametersJumpOrGlideAndIgnoreUnknownIds)
{
    auto vcf = std::make_unique<CQUOXVcf>();
    vcf->prepareToPlay (nullptr, 0, 0);
    vcf->reset();
    vcf->setCombParameter ("m_fCombLevel", true, 1000, 80.0f);
    EXPECT_EQ (vcf->combCore.level.getCurrentValue(), 80.0f);
    // 150 ms at 4 x 44100: a skip of the whole ramp length lands exactly on the target.
    const int rampLength = (int) std::floor (4.0 * 44100.0 * 0.15);
    vcf->setCombParameter ("m_fCombLevel", false, rampLength, 90.0f);
    EXPECT_EQ (vcf->combCore.level.getCurrentValue(), 90.0f);
    vcf->setCombParameter ("m_fCombLevel", false, rampLength / 2, 100.0f);
    EXPECT_NEAR (vcf->combCore.level.getCurrentValue(), 95.0f, 0.01f);
    vcf->setCombParameter ("m_fCombNothing", true, 0, 5.0f);
    EXPECT_NEAR (vcf->combCore.level.getCurrentValue(), 95.0f, 0.01f);
}

TEST (CQUOXVcfTest, FirstLoadUsesTheNewValuesWithoutAGlideAndTheSecondRamps)
{
    auto vcf = std::make_unique<CQUOXVcf>();
    vcf->prepareToPlay (nullptr, 0, 0);
    vcf->reset();
    auto group = std::make_unique<FilterVoiceGroup>();
    vcf->loadStateIntoLane (group.get(), 2, 9, 12, false, false, 0.5f, 2.0f, 0.1f, 64);
    EXPECT_EQ (group->rampValue[0].lane (2), 0.5f);
    EXPECT_EQ (group->rampDelta[0].lane (2), 0.0f);
    EXPECT_EQ (group->unit[0].laneActive[2], -1);
    EXPECT_EQ (group->unit[0].combWriteIndex[0], 2) << "saturating ladder subtype 12 taps stage 3 (index 2)";
    vcf->saveStateFromLane();
    vcf->loadStateIntoLane (group.get(), 2, 9, 10, false, false, 1.5f, 2.0f, 0.1f, 64);
    EXPECT_EQ (group->rampValue[0].lane (2), 0.5f);
    EXPECT_FLOAT_EQ (group->rampDelta[0].lane (2), 1.0f / 64.0f);
    EXPECT_EQ (group->unit[0].combWriteIndex[0], 0) << "subtype 10 taps the first stage";
}

TEST (CQUOXVcfTest, TwoPoleCoefficientsRecomputeOnlyOnChange)
{
    auto vcf = std::make_unique<CQUOXVcf>();
    vcf->prepareToPlay (nullptr, 0, 0);
    vcf->reset();
    vcf->twoPoleCutoff = 1000.0;
    vcf->twoPoleResonance = 0.5;
    vcf->updateTwoPoleCoefficients();
    const double g = std::tan (3.141592653589793 * 1000.0 / 44100.0);
    EXPECT_NEAR (vcf->onePole[0].alpha, g / (1.0 + g), 1e-12);
    vcf->onePole[0].alpha = 0.0; // a second call with the same settings must not touch it
    vcf->updateTwoPoleCoefficients();
    EXPECT_EQ (vcf->onePole[0].alpha, 0.0);
    double l = 0.0, r = 0.0;
    vcf->processTwoPoleStereoSample (NAN, 0.25, l, r);
    EXPECT_TRUE (std::isfinite (l) && std::isfinite (r)) << "a NaN input is caught, not passed on";
}

// Loading a group four lanes at a time gives each voice's lane what loading it alone gives, for
// every unit, coefficient, register and ramp; the lanes without a voice are inactive and neither
// glide nor feed back; saving the group gives each voice its lane back.
TEST (CQUOXVcfTest, GroupLoadAndSaveMatchLoadingEachLaneAlone)
{
    constexpr int kLanesUsed[] = { 0, 2, 3 };
    std::unique_ptr<CQUOXVcf> alone[4], together[4];
    for (int lane : kLanesUsed)
        for (auto* set : { &alone, &together })
        {
            auto& v = (*set)[lane];
            v = std::make_unique<CQUOXVcf>();
            v->prepareToPlay (nullptr, lane, 0);
            v->reset();
            for (int unit = 0; unit < 3; ++unit)
                for (int k = 0; k < 8; ++k)
                {
                    v->coefficientMaker[unit].current[k] = (float) (100 * unit + 10 * k + lane);
                    v->coefficientMaker[unit].delta[k] = 0.001f * (float) (k + lane + 1);
                }
            for (int index = 0; index < 6; ++index)
            {
                for (int r = 0; r < 5; ++r)
                    v->savedUnitState[index].reg[r] = (float) (1000 * index + 100 * r + lane);
                v->savedUnitState[index].combWriteIndex = 7 * index + lane;
            }
            v->savedLastOutputL = 0.25f * (float) lane;
            v->savedLastOutputR = -0.5f * (float) lane;
            // A first load to leave ramp starts behind, so that the second one glides.
            auto scratch = std::make_unique<FilterVoiceGroup>();
            v->loadStateIntoLane (scratch.get(), lane, 1, 1, true, true, 0.3f + 0.1f * (float) lane, 1.0f, 0.0f, 64);
        }
    auto single = std::make_unique<FilterVoiceGroup>();
    auto group = std::make_unique<FilterVoiceGroup>();
    CQUOXVcf* lanes[4] {};
    for (int lane : kLanesUsed)
    {
        alone[lane]->loadStateIntoLane (single.get(), lane, 1, 1, true, true, 0.8f, 2.0f, 0.05f, 64);
        lanes[lane] = together[lane].get();
    }
    CQUOXVcf::loadGroupState (group.get(), lanes, 1, 1, true, true, 0.8f, 2.0f, 0.05f, 64);

    for (int lane : kLanesUsed)
    {
        for (int r = 0; r < 5; ++r)
        {
            EXPECT_EQ (group->rampValue[r].lane (lane), single->rampValue[r].lane (lane)) << "ramp " << r;
            EXPECT_EQ (group->rampDelta[r].lane (lane), single->rampDelta[r].lane (lane)) << "ramp " << r;
        }
        EXPECT_EQ (group->lastOutputL.lane (lane), single->lastOutputL.lane (lane));
        EXPECT_EQ (group->lastOutputR.lane (lane), single->lastOutputR.lane (lane));
        for (int index = 0; index < 6; ++index)
        {
            const auto& a = group->unit[index];
            const auto& b = single->unit[index];
            for (int k = 0; k < 8; ++k)
            {
                ASSERT_EQ (a.coef[k].lane (lane), b.coef[k].lane (lane)) << "unit state " << index << " coefficient " << k;
                ASSERT_EQ (a.delta[k].lane (lane), b.delta[k].lane (lane)) << "unit state " << index << " delta " << k;
            }
            for (int r = 0; r < 5; ++r)
                ASSERT_EQ (a.reg[r].lane (lane), b.reg[r].lane (lane)) << "unit state " << index << " register " << r;
            EXPECT_EQ (a.combLine[lane], together[lane]->combLine[index]);
            EXPECT_EQ (b.combLine[lane], alone[lane]->combLine[index]);
            EXPECT_EQ (a.combWriteIndex[lane], b.combWriteIndex[lane]);
            EXPECT_EQ (a.laneActive[lane], -1);
        }
    }
    EXPECT_EQ (group->unit[0].laneActive[1], 0);
    EXPECT_EQ (group->unit[0].combLine[1], nullptr);
    for (int r : { 0, 1, 4 })
        EXPECT_EQ (group->rampDelta[r].lane (1), 0.0f) << "an empty lane's ramp " << r << " stands still";

    // The chains moved on: every register and coefficient of the used lanes changes before the save.
    for (auto& unit : group->unit)
    {
        for (auto& r : unit.reg)
            r = r * QUOXSimd (0.5f) + QUOXSimd (3.0f);
        for (auto& c : unit.coef)
            c = c + QUOXSimd (0.125f);
    }
    group->lastOutputL = QUOXSimd (0.1f, 0.2f, 0.3f, 0.4f);
    CQUOXVcf::saveGroupState (lanes, 3);
    for (int lane : kLanesUsed)
    {
        const CQUOXVcf& v = *together[lane];
        for (int index = 0; index < 6; ++index)
            for (int r = 0; r < 5; ++r)
                ASSERT_EQ (v.savedUnitState[index].reg[r], group->unit[index].reg[r].lane (lane)) << index << " " << r;
        for (int unit = 0; unit < 3; ++unit)
            for (int k = 0; k < 8; ++k)
                ASSERT_EQ (v.coefficientMaker[unit].current[k], group->unit[unit * 2].coef[k].lane (lane));
        EXPECT_EQ (v.savedLastOutputL, group->lastOutputL.lane (lane));
    }
}

namespace
{
bool combLinesSilent (const CQUOXVcf& vcf)
{
    for (const auto& line : vcf.combCore.line)
    {
        const float* data = line.m_pBuffer->getReadPointer (0);
        for (int i = 0; i < line.getBufferLength(); ++i)
            if (data[i] != 0.0f)
                return false;
    }
    return true;
}
} // namespace

// A note start leaves both comb lines silent, however far the comb core wrote them before: part
// of a line, all of it and round again, or up to a runaway that cleared them and on from there.
// A comb chosen for a voice that never ran one starts from silence too.
TEST (CQUOXVcfTest, NoteStartLeavesTheCombLinesSilent)
{
    struct Case
    {
        int samples; // oversampled samples run before the note start; the lines hold 44100
        float peak;  // where the input rises to 1000 (a runaway), or 0 for none
    };
    for (const Case c : { Case { 0, 0.0f }, Case { 3000, 0.0f }, Case { 100000, 0.0f }, Case { 6000, 0.5f } })
    {
        auto vcf = std::make_unique<CQUOXVcf>();
        vcf->prepareToPlay (nullptr, 0, 0);
        for (int note = 0; note < 3; ++note)
        {
            vcf->reset();
            ASSERT_TRUE (combLinesSilent (*vcf)) << c.samples << " samples, note " << note;
            vcf->setCombParameter ("m_fCombFrequOffset", true, 0, 300.0f);
            vcf->setCombParameter ("m_fCombLevel", true, 0, 90.0f);
            vcf->setCombParameter ("m_fCombDryWet", true, 0, 100.0f);
            vcf->setCombParameter ("m_fCombGain", true, 0, 100.0f);
            std::vector<float> left (512), right (512);
            for (int done = 0; done < c.samples; done += 512)
            {
                const int n = std::min (512, c.samples - done);
                for (int i = 0; i < n; ++i)
                {
                    const int at = done + i;
                    const bool loud = c.peak > 0.0f && at == (int) (c.peak * (float) c.samples);
                    left[(size_t) i] = loud ? 1000.0f : std::sin (0.01f * (float) at);
                    right[(size_t) i] = loud ? -1000.0f : std::cos (0.013f * (float) at);
                }
                vcf->processCombCore (left.data(), right.data(), n);
            }
            if (c.samples > 0)
                EXPECT_FALSE (combLinesSilent (*vcf)) << c.samples << " samples: the comb wrote nothing";
        }
    }
}
