#include "engine/filters/CQUOXVcf.h"
#include "engine/dsp/QUOXBlowUpGuard.h"
#include "engine/filters/CVAOnePoleFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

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
// What one stretch of comb settings feeds the core: the frequency offset (which sets the delay,
// infinity for none), the dry/wet mix, an input level, and where a 1000 spike starts a runaway.
struct CombStretch
{
    float frequency;
    float dryWet = 100.0f;
    float level = 1.0f;
    float spikeAt = 0.0f; // fraction of the stretch, 0 for none
};

void runComb (CQUOXVcf& vcf, const CombStretch& s, int samples, int chunk, std::vector<float>* output)
{
    vcf.setCombParameter ("m_fCombFrequOffset", true, 0, s.frequency);
    vcf.setCombParameter ("m_fCombLevel", true, 0, 90.0f);
    vcf.setCombParameter ("m_fCombDryWet", true, 0, s.dryWet);
    vcf.setCombParameter ("m_fCombGain", true, 0, 100.0f);
    std::vector<float> left ((size_t) chunk), right ((size_t) chunk);
    for (int done = 0; done < samples; done += chunk)
    {
        const int n = std::min (chunk, samples - done);
        for (int i = 0; i < n; ++i)
        {
            const int at = done + i;
            const bool spike = s.spikeAt > 0.0f && at == (int) (s.spikeAt * (float) samples);
            left[(size_t) i] = spike ? 1000.0f : s.level * std::sin (0.01f * (float) at);
            right[(size_t) i] = spike ? -1000.0f : s.level * std::cos (0.013f * (float) at);
        }
        vcf.processCombCore (left.data(), right.data(), n);
        if (output != nullptr)
        {
            output->insert (output->end(), left.begin(), left.begin() + n);
            output->insert (output->end(), right.begin(), right.begin() + n);
        }
    }
}
} // namespace

// A restarted comb core sounds exactly as if its lines had been cleared whole, however far the
// last note wrote them: part of a line, all of it and round again, up to a runaway, or with loud
// samples left unread; and whatever the new note's delay does: long from the start, gliding down
// from the last note's long delay or up from its short one, below one sample (where the blow-up guard still looks at the
// write position) and then jumping to the longest delay. A comb chosen for a voice that never ran
// one starts from silence too. Each case runs twin cores; one has its lines cleared by hand at
// every note start.
TEST (CQUOXVcfTest, NoteStartLeavesTheCombLinesSilent)
{
    constexpr float kNone = std::numeric_limits<float>::infinity();
    struct Case
    {
        int samples;        // oversampled samples the last note ran; the lines hold 44100
        CombStretch before; // the last note
        CombStretch after;  // the new note: its first 2000 samples, then the delay of `then`
        float then;
    };
    const Case cases[] {
        { 0, { 300.0f }, { 300.0f }, 300.0f },
        { 3000, { 300.0f }, { 300.0f }, 300.0f },
        { 100000, { 300.0f }, { 300.0f }, 300.0f },
        { 6000, { 300.0f, 100.0f, 1.0f, 0.5f }, { 300.0f }, 300.0f },
        { 100000, { 50.0f }, { 50.0f }, 50.0f },
        { 100000, { 50.0f }, { 3000.0f }, 3000.0f },
        { 100000, { 3000.0f }, { 50.0f }, 50.0f },
        { 100000, { 300.0f }, { kNone }, 50.0f },
        { 43000, { 300.0f, 0.0f, 9.0f }, { kNone }, 50.0f },
        { 100000, { 50.0f, 0.0f, 9.0f }, { kNone }, 50.0f },
        { 44000, { 2000.0f, 0.0f, 9.0f }, { kNone, 100.0f, 9.0f }, 50.0f },
    };
    int caseNumber = 0;
    for (const Case& c : cases)
    {
        ++caseNumber;
        for (int chunk : { 1, 17, 256, 2048 })
        {
            auto vcf = std::make_unique<CQUOXVcf>();
            auto cleared = std::make_unique<CQUOXVcf>();
            std::vector<float> heard, expected;
            for (CQUOXVcf* v : { vcf.get(), cleared.get() })
            {
                v->prepareToPlay (nullptr, 0, 0);
                auto& out = v == vcf.get() ? heard : expected;
                for (int note = 0; note < 3; ++note)
                {
                    v->reset();
                    if (v == cleared.get())
                        for (auto& line : v->combCore.line)
                            quoxClearBuffer (*line.m_pBuffer);
                    runComb (*v, c.before, c.samples, chunk, nullptr);
                    v->reset();
                    if (v == cleared.get())
                        for (auto& line : v->combCore.line)
                            quoxClearBuffer (*line.m_pBuffer);
                    runComb (*v, c.after, 2000, chunk, &out);
                    runComb (*v, { c.then, c.after.dryWet, c.after.level }, 6000, chunk, &out);
                }
            }
            ASSERT_EQ (heard.size(), expected.size());
            for (size_t i = 0; i < heard.size(); ++i)
                ASSERT_EQ (heard[i], expected[i]) << "case " << caseNumber << ", chunks of " << chunk << ", sample " << i;
        }
    }
}
