#include "EffectTestSignals.h"

#include <thread>

namespace
{
using namespace fxtest;

// Level in dB of the output's component at hz relative to the input's, both measured over the
// last half of one second (the first half lets the bands settle).
double gainAtDB (CQUOXEffect& eq, double hz, int rate)
{
    const size_t length = (size_t) rate;
    const auto in = both (sineHz (length, hz, rate, 0.1));
    const auto out = run (eq, in);
    return toDB (amplitudeAt (out.left, length / 2, length / 2, hz, rate)
                 / amplitudeAt (in.left, length / 2, length / 2, hz, rate));
}
} // namespace

TEST (CQUOXEq, PeakingBandGainAtItsCentreFrequency)
{
    struct Band
    {
        const char* id;
        double hz;
    };
    const Band bands[] = { { "m_fEQ2", 250 }, { "m_fEQ3", 500 }, { "m_fEQ4", 1000 },
                           { "m_fEQ5", 2000 }, { "m_fEQ6", 4000 }, { "m_fEQ7", 8000 } };
    for (int rate : { 44100, 192000 })
        for (const auto& band : bands)
            for (float gainDB : { 12.0f, -12.0f, 20.0f })
            {
                EffectRig rig;
                auto& eq = rig.bus().equalizer;
                rig.set (band.id, gainDB);
                rig.prepare (eq, rate, false);
                EffectRig::switchFullyOn (eq, rig);
                // The prewarped design puts the band's full gain exactly at its centre; 0.05 dB
                // covers the single-bin measurement over a window of whole and part cycles.
                EXPECT_NEAR (gainAtDB (eq, band.hz, rate), gainDB, 0.05) << band.id << " at " << rate;
            }
}

TEST (CQUOXEq, ShelvesReachTheirGainAtTheEnds)
{
    const int rate = 48000;
    const size_t length = 20000;
    for (float gainDB : { 12.0f, -20.0f })
    {
        // Low shelf: 0 Hz (a constant input).
        {
            EffectRig rig;
            auto& eq = rig.bus().equalizer;
            rig.set ("m_fEQ1", gainDB);
            rig.prepare (eq, rate, false);
            EffectRig::switchFullyOn (eq, rig);
            const auto out = run (eq, both (std::vector<float> (length, 0.1f)));
            EXPECT_NEAR (toDB (out.left.back() / 0.1), gainDB, 0.01);
        }
        // High shelf: the Nyquist frequency (alternating samples).
        {
            EffectRig rig;
            auto& eq = rig.bus().equalizer;
            rig.set ("m_fEQ8", gainDB);
            rig.prepare (eq, rate, false);
            EffectRig::switchFullyOn (eq, rig);
            std::vector<float> nyquist (length);
            for (size_t i = 0; i < length; ++i)
                nyquist[i] = (i % 2 == 0) ? 0.1f : -0.1f;
            const auto out = run (eq, both (nyquist));
            EXPECT_NEAR (toDB (std::abs (out.left.back()) / 0.1), gainDB, 0.01);
        }
    }
}

TEST (CQUOXEq, HighShelfCutUndoesTheSameBoost)
{
    EffectRig rig;
    auto& boost = rig.bus (0).equalizer;
    auto& cut = rig.bus (1).equalizer;
    rig.set ("m_fEQ8", 6.0f);
    rig.set ("m_fEQ8_bus2", -6.0f); // a bus-2 id reaches the bus-2 instance's band 8
    for (auto* eq : { &boost, &cut })
    {
        rig.prepare (*eq, 44100, false);
        EffectRig::switchFullyOn (*eq, rig);
    }
    const auto in = both (impulse (4096, 0.5f));
    const auto out = run (cut, run (boost, in));
    double worst = 0.0;
    for (size_t i = 0; i < in.left.size(); ++i)
        worst = std::max (worst, (double) std::abs (out.left[i] - in.left[i]));
    EXPECT_LT (worst, 1.0e-6) << "the cut's poles are the boost's zeros";
}

TEST (CQUOXEq, OutputGainZeroClearsAndTwoHundredDoubles)
{
    for (float gain : { 0.0f, 200.0f })
    {
        EffectRig rig;
        auto& eq = rig.bus().equalizer;
        rig.prepare (eq, 48000, false);
        EffectRig::switchFullyOn (eq, rig);
        rig.set ("m_fEQGain", gain); // after prepare: ramps over 20 ms
        const auto in = both (sineHz (4800, 1000.0, 48000, 0.25));
        const auto out = run (eq, in, 256);
        // 960 samples of ramp plus the block it ends in; after that the gain is exact.
        for (size_t i = 1300; i < in.left.size(); ++i)
            ASSERT_FLOAT_EQ (out.left[i], in.left[i] * gain * 0.01f) << i;
        EXPECT_GT (std::abs (out.left[100] - in.left[100] * gain * 0.01f), 1.0e-4) << "the change ramps";
    }
}

TEST (CQUOXEq, BandOutputIsLimitedToTwo)
{
    EffectRig rig;
    auto& eq = rig.bus().equalizer;
    rig.set ("m_fEQ1", 20.0f);
    rig.prepare (eq, 44100, false);
    EffectRig::switchFullyOn (eq, rig);
    const auto out = run (eq, both (sineHz (44100, 20.0, 44100, 1.0)));
    EXPECT_LE (peakAbs (out.left, 0, out.left.size()), 2.0);
    EXPECT_GT (peakAbs (out.left, 0, out.left.size()), 1.99) << "+20 dB on a full-scale low tone reaches the limit";
}

TEST (CQUOXEq, FlatBandsPassUnchangedAndABandChangeArrivesAtTheNextBlock)
{
    EffectRig rig;
    auto& eq = rig.bus().equalizer;
    rig.prepare (eq, 48000, false);
    EffectRig::switchFullyOn (eq, rig);
    const auto in = both (sineHz (2048, 440.0, 48000, 0.5));
    const auto out = run (eq, in);
    for (size_t i = 0; i < in.left.size(); ++i)
        ASSERT_EQ (out.left[i], in.left[i]);

    // A band's change reaches the audio thread through the hand-over marks, at the next block.
    rig.set ("m_fEQ4", -20.0f);
    const auto cut = run (eq, both (sineHz (48000, 1000.0, 48000, 0.5)));
    EXPECT_NEAR (toDB (amplitudeAt (cut.left, 24000, 24000, 1000.0, 48000) / 0.5), -20.0, 0.05);
}

TEST (CQUOXEq, BandChangesFromAnotherThreadAreTakenOverByTheAudioThread)
{
    EffectRig rig;
    auto& eq = rig.bus().equalizer;
    rig.prepare (eq, 48000, false);
    EffectRig::switchFullyOn (eq, rig);
    std::thread host ([&] { rig.set ("m_fEQ5", -20.0f); rig.set ("m_fEQ5", 7.5f); });
    host.join();
    // The listener only marked the band: the filter the audio thread runs is unchanged until its
    // next block takes the mark, and two changes before that fold into one redesign.
    EXPECT_EQ (eq.m_bandGainDB[4], 0.0f);
    run (eq, both (std::vector<float> (64, 0.0f)));
    EXPECT_EQ (eq.m_bandGainDB[4], 7.5f);
}
