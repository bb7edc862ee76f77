#include "EffectTestSignals.h"

namespace
{
using namespace fxtest;

constexpr int kRate = 48000;
constexpr size_t kFrame = 1024; // the processed part lags the dry input by one frame

// An LFO frequency of 0 holds the sine LFO at phase 0, value 0.5 (unipolar): the band's upper
// edge is then bin trunc (0.75 x 513 x 0.01 x high cut).
CQUOXAtomizer& preparedAtomizer (EffectRig& rig, std::initializer_list<std::pair<const char*, float>> settings)
{
    auto& atomizer = rig.bus().atomizer;
    rig.set ("m_fAtomizerLFOFreq", 0.0f);
    for (const auto& [id, value] : settings)
        rig.set (id, value);
    rig.prepare (atomizer, kRate, false);
    EffectRig::switchFullyOn (atomizer, rig);
    return atomizer;
}

double bandGainDB (CQUOXAtomizer& atomizer, double hz)
{
    const size_t length = 16384;
    const auto out = run (atomizer, both (sineHz (length, hz, kRate, 0.5)));
    return toDB (amplitudeAt (out.left, length / 2, length / 2, hz, kRate) / 0.5);
}
} // namespace

TEST (CQUOXAtomizer, OpenBandGivesTheInputOneFrameLater)
{
    // The pulse LFO held at phase 0 gives 1: the band reaches bin 513, every bin is kept.
    EffectRig rig;
    auto& atomizer = preparedAtomizer (rig, { { "m_uAtomizerLFOWave", 3 } });
    const auto in = both (sineHz (12000, 1000.0, kRate, 0.5));
    const auto out = run (atomizer, in);
    double worst = 0.0;
    for (size_t i = 3 * kFrame; i < in.left.size(); ++i)
        worst = std::max (worst, (double) std::abs (out.left[i] - in.left[i - kFrame]));
    // The symmetric Hann window's 50 % overlap sums to 1 within about 0.2 %, so the frames rebuild
    // a 0.5 tone to within a few thousandths.
    EXPECT_LT (worst, 0.005);
    EXPECT_LT (peakAbs (out.left, 0, kFrame - 1), 1.0e-6) << "the frames need one frame of input first";
}

TEST (CQUOXAtomizer, HighCutRemovesTheBinsAboveTheBand)
{
    // High cut 20: upper bin trunc (0.75 x 513 x 0.2) = 76, that is 3.56 kHz at 48 kHz.
    EffectRig rig;
    auto& atomizer = preparedAtomizer (rig, { { "m_fAtomizerHighcut", 20 } });
    EXPECT_NEAR (bandGainDB (atomizer, 1000.0), 0.0, 0.1);
    EffectRig rig2;
    auto& atomizer2 = preparedAtomizer (rig2, { { "m_fAtomizerHighcut", 20 } });
    // The Hann window's side lobes leak a little across the edge: -60 dB is far below the band.
    EXPECT_LT (bandGainDB (atomizer2, 8000.0), -60.0);
}

TEST (CQUOXAtomizer, LowCutAboveHighCutSilencesTheProcessedPart)
{
    EffectRig rig;
    auto& atomizer = preparedAtomizer (rig, { { "m_fAtomizerLowcut", 60 }, { "m_fAtomizerHighcut", 40 } });
    const auto out = run (atomizer, both (sineHz (8192, 1000.0, kRate, 0.5)));
    EXPECT_LT (peakAbs (out.left, 0, out.left.size()), 1.0e-6);
}

TEST (CQUOXAtomizer, DryWetZeroPassesTheInputUndelayedAndGainScales)
{
    for (float gain : { 100.0f, 0.0f, 200.0f })
    {
        EffectRig rig;
        auto& atomizer = preparedAtomizer (rig, { { "m_fAtomizerDryWet", 0 }, { "m_fAtomizerGain", gain } });
        const auto in = both (sineHz (4096, 700.0, kRate, 0.4));
        const auto out = run (atomizer, in);
        for (size_t i = 0; i < in.left.size(); ++i)
            ASSERT_FLOAT_EQ (out.left[i], in.left[i] * gain * 0.01f) << "gain " << gain << ", sample " << i;
    }
}

TEST (CQUOXAtomizer, EmphasisAndDephaseChangeTheSpectrum)
{
    for (const char* id : { "m_fAtomizerEmphasis", "m_fAtomizerDephase", "m_fAtomizerHarmonics" })
    {
        EffectRig rig;
        auto& atomizer = preparedAtomizer (rig, { { id, 100 } });
        const auto in = both (sineHz (12000, 1000.0, kRate, 0.5));
        const auto out = run (atomizer, in);
        double difference = 0.0;
        for (size_t i = 3 * kFrame; i < in.left.size(); ++i)
            difference = std::max (difference, (double) std::abs (out.left[i] - in.left[i - kFrame]));
        EXPECT_GT (difference, 0.02) << id;
        EXPECT_TRUE (allFinite (out.left)) << id;
    }
}

TEST (CQUOXAtomizer, SyncedLFOFollowsTheTempoFromPrepareOn)
{
    EffectRig rig;
    rig.settings().m_dBpm = 120.0;
    auto& atomizer = preparedAtomizer (rig, { { "m_bAtomizerSynch", 1 }, { "m_uAtomizerTimeBeats", 10 } });
    run (atomizer, both (std::vector<float> (2048, 0.0f)));
    EXPECT_NEAR (atomizer.m_LFO.noteFrequency, 2.0f, 1.0e-5f) << "one beat at 120 bpm, not the free 0 Hz";
}
