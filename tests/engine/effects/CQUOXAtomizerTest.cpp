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
    return preparedFullyOn (rig, atomizer, settings, kRate, false);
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

namespace
{
// One hop of the atomizer's frames run both ways from the same rings: both channels in one
// transform, and channel by channel. Returns the largest difference of the two output rings and
// the largest output, for the left and the right channel.
struct PairedAgainstSingle
{
    double differenceLeft = 0.0, differenceRight = 0.0, peakLeft = 0.0, peakRight = 0.0;
};

// Two tones over noise: a frame with something in every bin.
std::vector<float> chord (int n)
{
    const auto low = sineHz ((size_t) n, 1000.0, kRate, 0.5);
    const auto high = sineHz ((size_t) n, 2700.0, kRate, 0.3);
    std::vector<float> out ((size_t) n);
    uint32_t seed = 7;
    for (size_t i = 0; i < out.size(); ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        out[i] = (float) ((double) (seed >> 8) / 16777216.0 - 0.5) + low[i] + high[i];
    }
    return out;
}

PairedAgainstSingle runBothWays (CQUOXAtomizer& atomizer, const std::vector<float>& left, const std::vector<float>& right)
{
    const int n = atomizer.frameSize;
    for (int i = 0; i < n; ++i)
    {
        atomizer.inputRing.setSample (0, i, left[(size_t) i]);
        atomizer.inputRing.setSample (1, i, right[(size_t) i]);
    }
    atomizer.inputWriteIndex = 300; // a frame that wraps around the ring
    atomizer.outputWriteIndex = 700;
    atomizer.outputRing.clear();
    atomizer.processFramePair();
    const juce::AudioBuffer<float> paired (atomizer.outputRing);
    atomizer.outputRing.clear();
    atomizer.processFrame (0);
    atomizer.processFrame (1);

    PairedAgainstSingle result;
    for (int i = 0; i < n; ++i)
    {
        result.differenceLeft = std::max (result.differenceLeft, (double) std::abs (paired.getSample (0, i) - atomizer.outputRing.getSample (0, i)));
        result.differenceRight = std::max (result.differenceRight, (double) std::abs (paired.getSample (1, i) - atomizer.outputRing.getSample (1, i)));
        result.peakLeft = std::max (result.peakLeft, (double) std::abs (atomizer.outputRing.getSample (0, i)));
        result.peakRight = std::max (result.peakRight, (double) std::abs (atomizer.outputRing.getSample (1, i)));
    }
    return result;
}
} // namespace

TEST (CQUOXAtomizer, BothChannelsInOneTransformMatchTheChannelByChannelFrames)
{
    // Every shaping at once (a band, tilt, emphasis, dephase), two unrelated channels, and one
    // channel 120 dB below the other: packing the channels into one transform must change the
    // result only by float rounding, which stays below -100 dB of the louder channel (a 1024-point
    // float transform rounds at about 1e-6 of the frame's level).
    EffectRig rig;
    auto& atomizer = preparedAtomizer (rig, { { "m_fAtomizerLowcut", 3 },
                                              { "m_fAtomizerHighcut", 70 },
                                              { "m_fAtomizerHarmonics", 60 },
                                              { "m_fAtomizerEmphasis", 40 },
                                              { "m_fAtomizerDephase", 30 } });
    run (atomizer, both (std::vector<float> (2048, 0.0f))); // the smoothed values reach their settings
    const size_t n = (size_t) atomizer.frameSize;
    const auto tone = sineHz (n, 1000.0, kRate, 0.5);
    const auto noise = chord ((int) n);
    std::vector<float> quiet (n);
    for (size_t i = 0; i < n; ++i)
        quiet[i] = 1.0e-6f * tone[i];

    const auto distinct = runBothWays (atomizer, tone, noise);
    ASSERT_GT (distinct.peakLeft, 0.05);
    ASSERT_GT (distinct.peakRight, 0.05);
    const double louder = std::max (distinct.peakLeft, distinct.peakRight);
    EXPECT_LT (distinct.differenceLeft, 1.0e-5 * louder);
    EXPECT_LT (distinct.differenceRight, 1.0e-5 * louder);

    const auto uneven = runBothWays (atomizer, noise, quiet);
    EXPECT_LT (uneven.differenceLeft, 1.0e-5 * uneven.peakLeft);
    EXPECT_LT (uneven.differenceRight, 1.0e-5 * uneven.peakLeft);
    EXPECT_GT (uneven.peakRight, 1.0e-8) << "the quiet channel is still there";
}

TEST (CQUOXAtomizer, AFrameThatOverflowsIsDroppedForItsChannelAlone)
{
    // A left frame near the float limit overflows in the transform and is dropped; the right
    // channel must come out as it would on its own, not lost with it.
    EffectRig rig;
    auto& atomizer = preparedAtomizer (rig, { { "m_fAtomizerHarmonics", 100 } });
    const size_t n = (size_t) atomizer.frameSize;
    const std::vector<float> huge (n, 3.0e38f);
    const auto tone = sineHz (n, 1000.0, kRate, 0.5);
    const auto result = runBothWays (atomizer, huge, tone);
    EXPECT_EQ (result.peakLeft, 0.0);
    EXPECT_EQ (result.differenceLeft, 0.0);
    EXPECT_GT (result.peakRight, 1.0e-3) << "the right frame was added";
    EXPECT_EQ (result.differenceRight, 0.0);
}

TEST (CQUOXAtomizer, FrameShapingMatchesTheFullSpectrumFormulaInDoublePrecision)
{
    // The frames shape only the lower half spectrum and mirror it; the full-spectrum form gives
    // bin n - k the sine part q - (1 - q) s instead of the conjugate's. Its inverse's real part is
    // the same: here worked out by a plain double-precision transform of the whole spectrum.
    // Float rounding of the 1024-point frames stays below -100 dB of the frame's peak. Settings
    // that shape the sound as it is meant to come out as the formula gives them: the bound on a
    // frame's peak leaves them alone.
    struct Case
    {
        float lowcut, highcut, harmonics, emphasis, dephase;
    };
    const Case cases[] = {
        { 2, 60, 80, 50, 40 },
        { 0, 100, 0, 0, 0 },
        { 0, 100, 100, 0, 0 },
        { 10, 30, 0, 100, 0 },
        { 0, 80, 50, 30, 20 },
    };
    for (const auto& c : cases)
    {
        EffectRig rig;
        auto& atomizer = preparedAtomizer (rig, { { "m_fAtomizerLowcut", c.lowcut },
                                                  { "m_fAtomizerHighcut", c.highcut },
                                                  { "m_fAtomizerHarmonics", c.harmonics },
                                                  { "m_fAtomizerEmphasis", c.emphasis },
                                                  { "m_fAtomizerDephase", c.dephase } });
        run (atomizer, both (std::vector<float> (2048, 0.0f)));
        const int n = atomizer.frameSize;
        std::vector<float> input (chord (n));
        runBothWays (atomizer, input, input);

        std::vector<std::complex<double>> frame ((size_t) n), spectrum ((size_t) n);
        for (int t = 0; t < n; ++t)
            frame[(size_t) t] = (double) input[(size_t) ((300 + t) % n)] * (double) atomizer.window[(size_t) t];
        const double twoPi = 2.0 * 3.141592653589793;
        for (int k = 0; k < n; ++k)
            for (int t = 0; t < n; ++t)
                spectrum[(size_t) k] += frame[(size_t) t] * std::polar (1.0, -twoPi * (double) k * t / n);

        const double f = (0.5 * atomizer.m_fLFOValue + 0.5) * (0.5 * n + 1.0) * 0.01;
        const int lowBin = (int) (f * atomizer.m_fLowcut), highBin = (int) (f * atomizer.m_fHighcut);
        const double tilt = 0.4 * atomizer.m_fHarmonics / n, e = 1.0 - 0.01 * atomizer.m_fEmphasis, q = 0.01 * atomizer.m_fDephase;
        std::vector<std::complex<double>> shaped ((size_t) n);
        for (int k = lowBin; k <= std::min (highBin, n / 2); ++k)
        {
            const double magnitude = std::abs (spectrum[(size_t) k]);
            const double cosine = magnitude > 0.0 ? spectrum[(size_t) k].real() / magnitude : 1.0;
            const double sine = magnitude > 0.0 ? spectrum[(size_t) k].imag() / magnitude : 0.0;
            const double a = magnitude * (1.0 + tilt * k);
            shaped[(size_t) k] = { a * ((1.0 - q) * cosine + q), a * e * ((1.0 - q) * sine + q) };
            if (k > 0 && k < n / 2)
                shaped[(size_t) (n - k)] = { a * ((1.0 - q) * cosine + q), a * e * (q - (1.0 - q) * sine) };
        }
        double worst = 0.0, peak = 0.0;
        for (int t = 0; t < n; ++t)
        {
            std::complex<double> sum;
            for (int k = 0; k < n; ++k)
                sum += shaped[(size_t) k] * std::polar (1.0, twoPi * (double) k * t / n);
            const double expected = atomizer.windowScale * sum.real() / n;
            const double got = atomizer.outputRing.getSample (0, (700 + t) % n);
            worst = std::max (worst, std::abs (got - expected));
            peak = std::max (peak, std::abs (expected));
        }
        ASSERT_GT (peak, 0.01);
        EXPECT_LT (worst, 1.0e-5 * peak) << "dephase " << c.dephase << ", harmonics " << c.harmonics;
    }
}

TEST (CQUOXAtomizer, FullDephaseKeepsNoiseNearItsInputLevel)
{
    // Full dephase lines every bin's phase up: unbounded, a frame of noise would come out as one
    // pulse some 30 dB above it. The output's peak stays within the frame bound (6 dB, and the
    // harmonics' tilt at the top bin) over the input's; without the tilt its level stays below
    // the input's.
    for (float harmonics : { 0.0f, 100.0f })
    {
        EffectRig rig;
        auto& atomizer = preparedAtomizer (rig, { { "m_fAtomizerDephase", 100 }, { "m_fAtomizerHarmonics", harmonics } });
        std::vector<float> in (48000);
        dsptest::Noise noise;
        for (auto& v : in)
            v = 0.5f * noise.next();
        const auto out = run (atomizer, both (in));
        const double inPeak = peakAbs (in, 0, in.size()), outPeak = peakAbs (out.left, 0, out.left.size());
        ASSERT_TRUE (allFinite (out.left));
        ASSERT_GT (outPeak, 1.0e-3) << "the processed part still sounds";
        EXPECT_LT (toDB (outPeak / inPeak), 6.5 + toDB (1.0 + 0.2 * harmonics)) << "harmonics " << harmonics; // dB
        const double inLevel = rmsBetween (in, kFrame, in.size()), outLevel = rmsBetween (out.left, 2 * kFrame, out.left.size());
        if (harmonics == 0.0f)
        {
            EXPECT_LT (toDB (outLevel / inLevel), 3.0); // dB
        }
    }
}
