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
