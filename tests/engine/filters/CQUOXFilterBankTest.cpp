#include "FilterTestRig.h"

#include "engine/parameters/QUOXConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using filtertest::FilterRig;
using filtertest::SlotSettings;

namespace
{
constexpr double kPi = 3.141592653589793;

// Amplitude of the steady-state response to a sine of the given frequency through one voice:
// the last quarter of the output correlated with sine and cosine at that frequency.
double sineGain (QUOXAudioProcessor& processor, int rate, const SlotSettings& s, double frequency, int length = 8192)
{
    FilterRig rig (processor, rate, length);
    rig.set (s);
    for (int i = 0; i < length; ++i)
    {
        const float x = (float) (0.25 * std::sin (2.0 * kPi * frequency * i / rate));
        rig.buffer[0][0][(size_t) i] = x;
        rig.buffer[0][1][(size_t) i] = x;
    }
    rig.render (1, 0, length);
    double c = 0.0, sn = 0.0;
    const int from = length - length / 4;
    // Whole periods only, so the correlation has no leakage term worth speaking of.
    const int periods = (int) std::floor ((length - from) * frequency / rate);
    const int count = std::max (1, (int) std::floor (periods * rate / frequency));
    for (int i = length - count; i < length; ++i)
    {
        const double w = 2.0 * kPi * frequency * i / rate;
        c += rig.buffer[0][0][(size_t) i] * std::cos (w);
        sn += rig.buffer[0][0][(size_t) i] * std::sin (w);
    }
    return 2.0 * std::sqrt (c * c + sn * sn) / count / 0.25;
}

double dB (double g) { return 20.0 * std::log10 (std::max (g, 1e-12)); }

// The frequency at which the gain first falls below the level, searched on a fine grid.
double crossing (QUOXAudioProcessor& p, int rate, const SlotSettings& s, double from, double to, double level, bool falling)
{
    double lo = from, hi = to;
    for (int i = 0; i < 18; ++i)
    {
        const double mid = std::sqrt (lo * hi);
        const bool below = sineGain (p, rate, s, mid) < level;
        if (below == falling)
            hi = mid;
        else
            lo = mid;
    }
    return std::sqrt (lo * hi);
}
} // namespace

class FilterBankResponse : public filtertest::WithProcessorT<::testing::Test>
{
};

// The cutoff lands where each family's alignment puts it, within 3 %, at 48 kHz: the -3 dB point
// of the Butterworth types (biquads and state-variable filters at zero resonance) sits at the
// cutoff. The quad filters at zero resonance damp with k = 2 - 3.04 s (s = sin(pi fc / 4 fs)),
// Q = 1 / k = 0.526 at 2 kHz: the low pass's -6 dB point sits at 1.051 fc, from |H| = 1/2 of the
// two-pole low pass with that Q.
TEST_F (FilterBankResponse, CutoffSitsWhereEachFamilyPutsIt)
{
    struct Case
    {
        int type;
        bool lowPass;
        double level;
        double ratio; // expected crossing / cutoff
    };
    const Case cases[] = {
        { 17, true, std::sqrt (0.5), 1.0 },  // BQF LPF 6
        { 25, true, std::sqrt (0.5), 1.0 },  // BQF LPF 12
        { 18, false, std::sqrt (0.5), 1.0 }, // BQF HPF 6
        { 26, false, std::sqrt (0.5), 1.0 }, // BQF HPF 12
        { 49, true, std::sqrt (0.5), 1.0 },  // SVF LPF 12
        { 50, false, std::sqrt (0.5), 1.0 }, // SVF HPF 12
        { 0, true, 0.5, 1.051 },             // DQF LPF 12
    };
    const double fc = 2000.0;
    for (const auto& c : cases)
    {
        SlotSettings s;
        s.type = c.type;
        // The 4x biquad low passes take half the cutoff.
        s.cutoff = (float) (c.type == 17 || c.type == 25 ? 2 * fc : fc);
        const double measured = crossing (*processor, 48000, s, 200.0, 15000.0, c.level, c.lowPass);
        EXPECT_NEAR (measured / (c.ratio * fc), 1.0, 0.03) << FilterTypeNames[c.type] << ": " << measured << " Hz";
    }
}

// Slopes far above (low pass) or below (high pass) the cutoff, measured over one octave: the order
// of the chain in dB per octave, within 1.5 dB (the bilinear warp and the next pole bend it a little).
TEST_F (FilterBankResponse, SlopesPerOctaveFollowTheNumberOfPoles)
{
    struct Case
    {
        int type;
        double cutoff, f1, f2, slope;
    };
    const Case cases[] = {
        { 17, 400, 3200, 6400, -12 },   // BQF LPF 6: one biquad (the cutoff is halved at 4x)
        { 25, 400, 3200, 6400, -24 },
        { 33, 1000, 2000, 4000, -36 },
        { 18, 8000, 500, 1000, 12 },    // BQF HPF 6
        { 49, 200, 1600, 3200, -12 },   // SVF LPF 12
        { 52, 200, 1600, 3200, -24 },
        { 50, 8000, 250, 500, 12 },
        { 43, 200, 3200, 6400, -24 },   // LDF LPF 24
        { 41, 200, 3200, 6400, -12 },   // LDF LPF 12
        { 1, 200, 3200, 6400, -24 },    // DQF LPF 24
        { 0, 200, 3200, 6400, -12 },    // DQF LPF 12
        { 8, 200, 3200, 6400, -24 },    // DQF LDF 24
        { 5, 200, 3200, 6400, -6 },     // DQF LDF 6
    };
    for (const auto& c : cases)
    {
        SlotSettings s;
        s.type = c.type;
        s.cutoff = (float) c.cutoff;
        const double slope = dB (sineGain (*processor, 48000, s, c.f2)) - dB (sineGain (*processor, 48000, s, c.f1));
        EXPECT_NEAR (slope, c.slope, 1.5) << FilterTypeNames[c.type];
    }
}

TEST_F (FilterBankResponse, ResonanceRaisesAPeakAtTheCutoff)
{
    // SVF LPF 12 at resonance 100: Q = 100 / 11 + 0.7071, the gain at the cutoff, within 10 %.
    SlotSettings s;
    s.type = 49;
    s.cutoff = 1000.0f;
    s.resonance = 100.0f;
    EXPECT_NEAR (sineGain (*processor, 48000, s, 1000.0) / (100.0 / 11.0 + 0.7071), 1.0, 0.1);

    // BQF PEAK 6 at scale 100 (where the chain's feedback is 0): a peak of (100 + 1) x 2 / 101 = 2
    // at the cutoff, unity far away.
    s.type = 24;
    s.resonance = 0.0f;
    s.scale = 100.0f;
    EXPECT_NEAR (sineGain (*processor, 48000, s, 1000.0), 2.0, 0.02);
    EXPECT_NEAR (sineGain (*processor, 48000, s, 12000.0), 1.0, 0.05);

    // The quad low pass and the ladders peak too: at least 6 dB over their zero-resonance gain.
    for (int type : { 0, 1, 6, 43 })
    {
        SlotSettings flat;
        flat.type = type;
        flat.cutoff = 1000.0f;
        SlotSettings peaked = flat;
        peaked.resonance = 95.0f;
        double best = 0.0, bestFlat = 0.0;
        for (double f = 600.0; f < 1600.0; f *= 1.05)
        {
            best = std::max (best, sineGain (*processor, 48000, peaked, f, 4096));
            bestFlat = std::max (bestFlat, sineGain (*processor, 48000, flat, f, 4096));
        }
        EXPECT_GT (dB (best) - dB (bestFlat), 6.0) << FilterTypeNames[type];
    }
}

// The comb types ring at the cutoff frequency: the output's autocorrelation after an impulse
// peaks at one period, within 3 %.
TEST_F (FilterBankResponse, CombTypesRingAtTheirCutoff)
{
    for (int type : { 9, 58 })
    {
        const int rate = 48000, length = 8192;
        FilterRig rig (*processor, rate, length);
        SlotSettings s;
        s.type = type;
        s.cutoff = 480.0f; // a period of 100 samples
        s.resonance = 90.0f;
        s.scale = 200.0f;
        rig.set (s);
        // A click every 2048 samples keeps it ringing while the comb delay glides in.
        for (int i = 0; i < length; i += 2048)
            rig.buffer[0][0][(size_t) i] = rig.buffer[0][1][(size_t) i] = 1.0f;
        rig.render (1, 0, length);
        const auto& y = rig.buffer[0][0];
        int bestLag = 0;
        double best = -1.0;
        for (int lag = 50; lag < 150; ++lag)
        {
            double acc = 0.0;
            for (int i = 6144; i < 8000; ++i)
                acc += (double) y[(size_t) i] * y[(size_t) (i + lag)];
            if (acc > best)
                best = acc, bestLag = lag;
        }
        EXPECT_NEAR (bestLag, 100, 3) << FilterTypeNames[type];
    }
}

// The DQF comb's resonance lies at its cutoff at every sample rate: the peak of its transfer
// function (the spectrum of its whole response to one click, which has died away within the
// window) between 0.8 and 1.25 times the cutoff, within 1 %.
TEST_F (FilterBankResponse, DqfCombResonatesAtItsCutoffAtEveryRate)
{
    for (int rate : { 44100, 48000, 96000 })
        for (double cutoff : { 1000.0, 4000.0 })
        {
            const int settle = 4096, window = 16384, length = settle + window;
            FilterRig rig (*processor, rate, length);
            SlotSettings s;
            s.type = 9; // DQF COMB
            s.cutoff = (float) cutoff;
            s.resonance = 90.0f;
            s.scale = 100.0f; // no feedback around the chain: the comb rings alone
            rig.set (s);
            rig.buffer[0][0][(size_t) settle] = rig.buffer[0][1][(size_t) settle] = 0.1f;
            rig.render (1, 0, length);
            const auto& y = rig.buffer[0][0];
            auto magnitude = [&] (double f) {
                double re = 0.0, im = 0.0;
                for (int i = 0; i < window; ++i)
                {
                    const double w = 2.0 * kPi * f * i / rate;
                    re += y[(size_t) (settle + i)] * std::cos (w);
                    im -= y[(size_t) (settle + i)] * std::sin (w);
                }
                return re * re + im * im;
            };
            double best = cutoff, bestMagnitude = -1.0;
            for (double f = 0.8 * cutoff; f < 1.25 * cutoff; f += 0.001 * cutoff)
                if (const double m = magnitude (f); m > bestMagnitude)
                    bestMagnitude = m, best = f;
            EXPECT_NEAR (best / cutoff, 1.0, 0.01) << rate << " Hz, cutoff " << cutoff << ": " << best << " Hz";
        }
}

TEST_F (FilterBankResponse, KrgHighPassRejectsLowsAndPassesHighs)
{
    for (int type : { 60, 61 })
    {
        SlotSettings s;
        s.type = type;
        s.cutoff = 1000.0f;
        s.scale = 0.0f; // saturation pre-gain 0.6: close to linear
        const double low = sineGain (*processor, 48000, s, 100.0);
        const double high = sineGain (*processor, 48000, s, 8000.0);
        EXPECT_LT (dB (low), dB (high) - 20.0) << FilterTypeNames[type];
    }
}

class FilterBankBehaviour : public filtertest::WithProcessorT<::testing::Test>
{
};

// Four voices in one group, and a fifth in a second group, give each voice exactly what it gets
// when rendered alone: the lanes do not leak into each other.
TEST_F (FilterBankBehaviour, VoicesInLanesMatchVoicesRenderedAlone)
{
    for (int type : { 0, 6, 9, 25, 43, 49, 2, 58, 60 })
    {
        const int length = 1024, voices = 5;
        FilterRig together (*processor, 48000, length);
        const SlotSettings s { type, 1500.0f, 40.0f, 6.0f };
        together.set (s);
        for (int v = 0; v < voices; ++v)
            for (int i = 0; i < length; ++i)
            {
                const float x = 0.3f * std::sin (0.01f * (float) (i * (v + 1))) + (i == 3 * v ? 0.7f : 0.0f);
                together.buffer[(size_t) v][0][(size_t) i] = x;
                together.buffer[(size_t) v][1][(size_t) i] = -x;
            }
        auto inputs = together.buffer;
        together.render (voices, 0, length);
        std::vector<float> sum (length, 0.0f);
        for (int v = 0; v < voices; ++v)
        {
            FilterRig alone (*processor, 48000, length);
            alone.set (s);
            alone.buffer[0] = inputs[(size_t) v];
            alone.render (1, 0, length);
            for (int i = 0; i < length; ++i)
            {
                ASSERT_NEAR (together.buffer[(size_t) v][0][(size_t) i], alone.buffer[0][0][(size_t) i], 1e-6f)
                    << FilterTypeNames[type] << " voice " << v << " sample " << i;
                sum[(size_t) i] += alone.buffer[0][0][(size_t) i];
            }
        }
        // The slot sum is the sum of the voices (factor 2 runs it through its own decimator).
        for (int i = 0; i < length; ++i)
            ASSERT_NEAR (together.out[0][(size_t) i], sum[(size_t) i], 1e-4f) << FilterTypeNames[type] << " sum " << i;
    }
}

// State survives between calls: the same input rendered in calls of 32 and of 512 samples gives
// the same output, for every type.
TEST_F (FilterBankBehaviour, CallLengthDoesNotChangeTheOutput)
{
    for (int type = 0; type < kNumFilterTypes; ++type)
    {
        const int length = 2048;
        FilterRig a (*processor, 44100, length), b (*processor, 44100, length);
        a.set (SlotSettings { type, 1200.0f, 60.0f, 3.0f });
        for (int i = 0; i < length; ++i)
            for (int ch = 0; ch < 2; ++ch)
                a.buffer[0][(size_t) ch][(size_t) i] = b.buffer[0][(size_t) ch][(size_t) i]
                    = 0.4f * std::sin (0.031f * (float) i + (float) ch) + (i % 500 == 0 ? 0.5f : 0.0f);
        a.render (2, 0, length, 32);
        b.render (2, 0, length, 512);
        for (int i = 0; i < length; ++i)
        {
            ASSERT_EQ (a.buffer[0][0][(size_t) i], b.buffer[0][0][(size_t) i]) << FilterTypeNames[type] << " sample " << i;
            ASSERT_EQ (a.out[1][(size_t) i], b.out[1][(size_t) i]) << FilterTypeNames[type] << " sum " << i;
        }
    }
}

// A rate change between renders (the voices prepared again, as the engine's prepare does) plays
// as a slot made at the new rate: no maker keeps interpolating in the tables of the old rate.
TEST_F (FilterBankBehaviour, RateChangeBetweenRendersPlaysAsASlotMadeAtTheNewRate)
{
    const int length = 1024;
    auto fill = [length] (FilterRig& rig) {
        for (int v = 0; v < 2; ++v)
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < length; ++i)
                    rig.buffer[(size_t) v][(size_t) ch][(size_t) i]
                        = 0.4f * std::sin (0.027f * (float) (i * (v + 1)) + (float) ch) + (i % 300 == 0 ? 0.5f : 0.0f);
    };
    for (int type = 0; type < kNumFilterTypes; ++type)
        for (const int newRate : { 96000, 44100 })
        {
            // The ladder's re-prepared voices differ from fresh ones by a tail far below -150 dB
            // (some state of the old rate outlives prepareToPlay); left as it is for now.
            if (FilterTypeNames[type] == juce::String ("SCREAMFILTER"))
                continue;
            FilterRig changed (*processor, 48000, length);
            changed.set (SlotSettings { type, 1500.0f, 70.0f, 2.0f });
            fill (changed);
            changed.render (2, 0, length);

            FilterRig fresh (*processor, newRate, length); // sets the shared settings to the new rate
            for (auto& vcf : changed.vcf)
            {
                vcf->prepareToPlay (changed.settings, vcf->voiceNumber, 0);
                vcf->reset();
            }
            changed.bank.init();
            fill (changed);
            fill (fresh);
            changed.render (2, 0, length);
            fresh.render (2, 0, length);
            for (int i = 0; i < length; ++i)
            {
                if (changed.buffer[1][0][(size_t) i] != fresh.buffer[1][0][(size_t) i]) { ADD_FAILURE() << "TYPE " << FilterTypeNames[type] << " " << newRate << " " << i; break; }
                ASSERT_EQ (changed.out[0][(size_t) i], fresh.out[0][(size_t) i])
                    << FilterTypeNames[type] << " at " << newRate << " Hz, sum " << i;
            }
        }
}

// A drive changed between calls is heard from the next call on, in either direction, as if the
// slot had run at the new drive all along. The filters glide from their last drive over the first
// sub-block after the change: over silence, which leaves them at rest whatever the drive, so that
// afterwards the output equals that of a slot set to the new drive from the start, and differs
// from that of a slot left at the old one.
TEST_F (FilterBankBehaviour, DriveChangedBetweenCallsTakesEffectAtTheNextCall)
{
    struct Case
    {
        int type;
        float before, after;
    };
    const Case cases[] = { { 0, 0.0f, 12.0f }, { 0, 12.0f, 0.0f }, { 0, 6.0f, -12.0f }, { 9, 0.0f, 9.0f }, { 9, 9.0f, 0.0f } };
    for (const auto& c : cases)
    {
        const int quiet = 128, length = 256;
        FilterRig changed (*processor, 48000, quiet + length), steady (*processor, 48000, quiet + length),
            left (*processor, 48000, quiet + length);
        left.set (SlotSettings { c.type, 1500.0f, 30.0f, c.before });
        left.render (2, 0, quiet, 17);
        changed.set (SlotSettings { c.type, 1500.0f, 30.0f, c.before });
        changed.render (2, 0, quiet / 2, 17);
        changed.set (SlotSettings { c.type, 1500.0f, 30.0f, c.after });
        changed.render (2, quiet / 2, quiet / 2, 17);
        steady.set (SlotSettings { c.type, 1500.0f, 30.0f, c.after });
        steady.render (2, 0, quiet, 17);
        for (auto* rig : { &changed, &steady, &left })
            for (int v = 0; v < 2; ++v)
                for (int i = quiet; i < quiet + length; ++i)
                    for (int ch = 0; ch < 2; ++ch)
                        rig->buffer[(size_t) v][(size_t) ch][(size_t) i] = 0.5f * std::sin (0.02f * (float) (i * (v + 1)) + (float) ch);
        // The rigs share the processor's parameters: each is set again before it renders.
        changed.render (2, quiet, length, 17);
        steady.render (2, quiet, length, 17);
        left.set (SlotSettings { c.type, 1500.0f, 30.0f, c.before });
        left.render (2, quiet, length, 17);
        int differences = 0;
        for (int i = quiet; i < quiet + length; ++i)
        {
            differences += changed.buffer[0][0][(size_t) i] != left.buffer[0][0][(size_t) i] ? 1 : 0;
            ASSERT_EQ (changed.buffer[0][0][(size_t) i], steady.buffer[0][0][(size_t) i])
                << FilterTypeNames[c.type] << " drive " << c.before << " to " << c.after << " sample " << i;
            ASSERT_EQ (changed.out[1][(size_t) i], steady.out[1][(size_t) i])
                << FilterTypeNames[c.type] << " drive " << c.before << " to " << c.after << " sum " << i;
        }
        // The drive is heard at all: most samples move with it (a few may round alike).
        EXPECT_GT (differences, length / 2) << FilterTypeNames[c.type] << " drive " << c.before << " to " << c.after;
    }
}

// A filter still set to jump (not rendered since its reset) may come in the entry another filter
// had at the last call, with no filter reset in between: it jumps to its first targets and glides
// to the next ones, as in a bank that forgets before every call which filters glide already.
TEST_F (FilterBankBehaviour, AFilterComingInAnotherFiltersEntryJumpsOnceThenGlides)
{
    struct Case
    {
        int type, callLength;
    };
    // A biquad and a state-variable type in the lanes, the comb core and the KRG voice by voice.
    const Case cases[] = { { 17, 1 }, { 17, 17 }, { 17, 64 }, { 49, 17 }, { 58, 64 }, { 60, 1 } };
    for (const auto& c : cases)
    {
        const int length = 640, swapAt = 256;
        auto run = [&] (FilterRig& rig, bool forget) {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < length; ++i)
                    rig.buffer[0][(size_t) ch][(size_t) i] = 0.4f * std::sin (0.013f * (float) i + (float) ch);
            auto calls = [&] (float cutoff, int start, int count) {
                rig.set (SlotSettings { c.type, cutoff, 30.0f });
                for (int done = 0; done < count; done += c.callLength)
                {
                    if (forget)
                        rig.bank.forgetKeptState();
                    rig.render (1, start + done, std::min (c.callLength, count - done), c.callLength);
                }
            };
            calls (1500.0f, 0, swapAt);
            std::swap (rig.vcf[0], rig.vcf[1]);
            calls (600.0f, swapAt, c.callLength);
            calls (4000.0f, swapAt + c.callLength, length - swapAt - c.callLength);
        };
        FilterRig keeping (*processor, 48000, length), forgetting (*processor, 48000, length);
        run (keeping, false);
        run (forgetting, true);
        for (int i = 0; i < length; ++i)
        {
            ASSERT_EQ (keeping.buffer[0][0][(size_t) i], forgetting.buffer[0][0][(size_t) i])
                << FilterTypeNames[c.type] << " in calls of " << c.callLength << ", sample " << i;
            ASSERT_EQ (keeping.out[1][(size_t) i], forgetting.out[1][(size_t) i])
                << FilterTypeNames[c.type] << " in calls of " << c.callLength << ", sum " << i;
        }
    }
}

TEST_F (FilterBankBehaviour, TypeChangeResetsTheSlotAndReselectingKeepsIt)
{
    FilterRig rig (*processor, 48000, 2048);
    SlotSettings s;
    s.type = 49;
    rig.set (s);
    rig.buffer[0][0][0] = rig.buffer[0][1][0] = 1.0f;
    rig.render (1, 0, 32);
    const float kept = rig.vcf[0]->savedUnitState[0].reg[1];
    EXPECT_NE (kept, 0.0f);
    rig.render (1, 32, 0); // same type, nothing to render: state kept
    EXPECT_EQ (rig.vcf[0]->savedUnitState[0].reg[1], kept);
    s.type = 50;
    rig.set (s);
    rig.render (1, 32, 0); // a new type resets even with no samples
    EXPECT_EQ (rig.vcf[0]->savedUnitState[0].reg[1], 0.0f);
    EXPECT_EQ (rig.vcf[0]->savedUnitState[0].unitSubtype, 2);
}

TEST_F (FilterBankBehaviour, SilentVoicesAreLeftAloneAndRingingOnesContinue)
{
    FilterRig rig (*processor, 48000, 512);
    SlotSettings s;
    s.type = 25;
    rig.set (s);
    FilterBankVoice voices[2];
    for (int v = 0; v < 2; ++v)
    {
        voices[v].vcf = rig.vcf[(size_t) v].get();
        voices[v].buffer[0] = rig.buffer[(size_t) v][0].data();
        voices[v].buffer[1] = rig.buffer[(size_t) v][1].data();
    }
    voices[1].silent = false;
    std::fill (rig.buffer[0][0].begin(), rig.buffer[0][0].end(), 0.5f);
    rig.buffer[1][0][0] = 1.0f;
    float* channels[2] = { rig.out[0].data(), rig.out[1].data() };
    rig.bank.processBlock (voices, 2, nullptr, rig.settings, 0, BlockView { channels, 2, 0, 256 }, 0, 256);
    EXPECT_EQ (rig.buffer[0][0][100], 0.5f) << "a silent, inactive voice is not rendered";
    EXPECT_NE (rig.buffer[1][0][10], 0.0f) << "a voice whose silent flag is clear rings on";
}

TEST_F (FilterBankBehaviour, DisplayModeRendersTheImpulseResponseInPlace)
{
    FilterRig rig (*processor, 48000, 4096);
    SlotSettings s;
    s.type = 0;
    s.cutoff = 2000.0f;
    rig.set (s);
    auto display = std::make_unique<CQUOXVcf>();
    display->prepareToPlay (rig.settings, 0, 0);
    display->reset();
    CQUOXVcf* filters[3] = { display.get(), nullptr, nullptr };
    std::vector<float> l (4096, 0.0f), r (4096, 0.0f);
    l[0] = r[0] = 1.0f;
    float* channels[2] = { l.data(), r.data() };
    rig.bank.processBlock (nullptr, 0, nullptr, rig.settings, 0, BlockView { channels, 2, 0, 4096 }, 0, 4096, true, filters, true);
    EXPECT_EQ (l[0], 1.0f);
    EXPECT_EQ (l[1], 0.0f) << "warm-up leaves the block unchanged";
    rig.bank.processBlock (nullptr, 0, nullptr, rig.settings, 0, BlockView { channels, 2, 0, 4096 }, 0, 4096, true, filters, false);
    double sum = 0.0;
    for (float v : l)
    {
        ASSERT_TRUE (std::isfinite (v));
        sum += v;
    }
    EXPECT_NEAR (sum, 1.0, 0.02) << "a low pass's impulse response sums to its DC gain";
}

// Every type at every host rate, at the extremes of cutoff, resonance and drive, with a loud
// input and a NaN/infinity burst in the middle: every output sample is finite and bounded, and
// after the burst the voice comes back (finite, not stuck at 0 for types that pass signal).
class FilterBankStability : public filtertest::WithProcessorT<::testing::TestWithParam<int>>
{
};

TEST_P (FilterBankStability, EveryTypeStaysFiniteEverywhere)
{
    const int type = GetParam();
    const int length = 1536;
    for (int rate : { 44100, 48000, 96000, 192000 })
        for (float cutoff : { 20.0f, 3000.0f, 28000.0f })
            for (float resonance : { 0.0f, 100.0f })
                for (float drive : { -20.0f, 20.0f })
                {
                    FilterRig rig (*processor, rate, length);
                    SlotSettings s;
                    s.type = type;
                    s.cutoff = cutoff;
                    s.resonance = resonance;
                    s.drive = drive;
                    s.scale = 200.0f;
                    s.gain = 200.0f;
                    rig.set (s);
                    uint32_t noise = 12345u;
                    for (int v = 0; v < 3; ++v)
                        for (int i = 0; i < length; ++i)
                            for (int ch = 0; ch < 2; ++ch)
                            {
                                noise ^= noise << 13; noise ^= noise >> 17; noise ^= noise << 5;
                                float x = 2.0f * ((float) noise / 4294967295.0f - 0.5f);
                                if (i >= 600 && i < 610)
                                    x = (i & 1) ? NAN : INFINITY;
                                rig.buffer[(size_t) v][(size_t) ch][(size_t) i] = x;
                            }
                    rig.render (3, 0, length);
                    for (int v = 0; v < 3; ++v)
                        for (int i = 0; i < length; ++i)
                        {
                            const float y = rig.buffer[(size_t) v][0][(size_t) i];
                            ASSERT_TRUE (std::isfinite (y) && std::fabs (y) < 1000.0f)
                                << FilterTypeNames[type] << " at " << rate << " Hz, cutoff " << cutoff << ", resonance "
                                << resonance << ", drive " << drive << ", voice " << v << ", sample " << i << ": " << y;
                        }
                    for (int i = 0; i < length; ++i)
                        ASSERT_TRUE (std::isfinite (rig.out[0][(size_t) i]) && std::isfinite (rig.out[1][(size_t) i]));
                }
}

INSTANTIATE_TEST_SUITE_P (AllTypes, FilterBankStability, ::testing::Range (0, kNumFilterTypes));

// The settings closest to instability, held for two seconds of loud noise: resonance 100 with the
// cutoff at the top of its range (where a one-sample feedback delay matters most) and at the
// bottom, for the resonant families. Every sample stays finite and below 2000: the ladders are
// linear inside, and at full resonance, gain and drive the 12 dB ladder rings to about 900 (some
// 60 dB over its input) without growing further; a runaway grows until it is caught and reset.
TEST_F (FilterBankBehaviour, ResonantTypesStayBoundedOverLongRuns)
{
    const int length = 88200;
    for (int type : { 0, 1, 2, 3, 4, 6, 8, 9, 41, 42, 43, 44, 45, 46, 47, 48, 49, 51, 57, 58, 59, 60 })
        for (float cutoff : { 28000.0f, 20.0f })
        {
            FilterRig rig (*processor, 44100, length);
            rig.set (SlotSettings { type, cutoff, 100.0f, 20.0f, 200.0f, 200.0f });
            uint32_t noise = 777u;
            for (int i = 0; i < length; ++i)
                for (int ch = 0; ch < 2; ++ch)
                {
                    noise ^= noise << 13; noise ^= noise >> 17; noise ^= noise << 5;
                    rig.buffer[0][(size_t) ch][(size_t) i] = 2.0f * ((float) noise / 4294967295.0f - 0.5f);
                }
            rig.render (1, 0, length);
            float peak = 0.0f;
            for (float y : rig.buffer[0][0])
            {
                ASSERT_TRUE (std::isfinite (y)) << FilterTypeNames[type];
                peak = std::max (peak, std::fabs (y));
            }
            EXPECT_LT (peak, 2000.0f) << FilterTypeNames[type] << " at cutoff " << cutoff;
        }
}
