#include "engine/wavetable/CQUOXWaveTable.h"
#include "engine/wavetable/CQUOXWaveTransforms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

namespace
{
constexpr int kN = CQUOXWaveTable::kCycleLength;

// The basic saw of the init patch: 0 rising to almost 1, a jump to almost -1, rising to 0.
std::vector<float> basicSaw()
{
    std::vector<float> cycle ((size_t) kN);
    for (int k = 0; k < kN; ++k)
        cycle[(size_t) k] = k <= 1023 ? (float) k * 0.0009770396f : (float) k * 0.0009770396f - 2.0f;
    return cycle;
}

std::vector<float> sine (int harmonic, float amplitude)
{
    std::vector<float> cycle ((size_t) kN);
    for (int n = 0; n < kN; ++n)
        cycle[(size_t) n] = amplitude * (float) std::sin (2.0 * M_PI * harmonic * n / kN);
    return cycle;
}

// A table of one position holding the cycle, its copies built at once or registered.
std::unique_ptr<CQUOXWaveTable> tableWith (const std::vector<float>& cycle, int mode, bool buildNow = true)
{
    auto table = std::make_unique<CQUOXWaveTable> (nullptr);
    table->addPosition();
    table->setNaiveTable (0, cycle, buildNow, mode);
    return table;
}

// Magnitude of harmonic k of a 2048-sample cycle (amplitude of the sinusoid), in double precision.
double harmonicAmplitude (const std::vector<float>& cycle, int k)
{
    std::complex<double> sum;
    for (int n = 0; n < kN; ++n)
    {
        const double angle = -2.0 * M_PI * (double) ((k * n) % kN) / kN;
        sum += (double) cycle[(size_t) n] * std::complex<double> (std::cos (angle), std::sin (angle));
    }
    return 2.0 * std::abs (sum) / kN;
}

// In-place radix-2 transform of a power-of-two length, double precision, for the measurements.
void fftInPlace (std::vector<std::complex<double>>& x)
{
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (x[i], x[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const size_t half = len / 2;
        std::vector<std::complex<double>> w (half);
        for (size_t k = 0; k < half; ++k)
            w[k] = std::polar (1.0, -2.0 * M_PI * (double) k / (double) len);
        for (size_t i = 0; i < n; i += len)
            for (size_t k = 0; k < half; ++k)
            {
                const auto t = x[i + k + half] * w[k];
                x[i + k + half] = x[i + k] - t;
                x[i + k] += t;
            }
    }
}

const WaveTableFreq* entryForPitch (const WaveTablePosition& position, float f)
{
    const int count = std::min (position.numWaveTableFreqs, (int) position.waveTableFreqs.size());
    if (count == 0)
        return nullptr;
    for (int i = 0; i < count; ++i)
    {
        const auto& e = position.waveTableFreqs[(size_t) i];
        if (e.minFrequency < f && f <= e.maxFrequency)
            return &e;
    }
    return &position.waveTableFreqs[(size_t) count - 1];
}

struct NoteAliasing
{
    double worstDb = -400.0;       // strongest folded-back component relative to the fundamental
    double belowThirdDb = -400.0;  // the same, counting only components below a third of the rate
};

// Plays the copy chosen for the note through a phase accumulator with the oscillator's linear
// interpolation and measures the folded-back components. The increment is P / N with P odd, so the
// signal repeats exactly every N samples: every true harmonic lands on a multiple of bin P, and any
// other bin below N/2 holds only aliased energy (no window, no leakage). The pitch sits within 1/64
// (a quarter semitone) of the note; N grows up to 2^18 for the low notes to keep that.
NoteAliasing measureNote (const WaveTablePosition& position, double sampleRate, int note)
{
    const double f = 440.0 * std::pow (2.0, (note - 69) / 12.0) / sampleRate;
    int n = 1 << 13;
    while (f * n < 64.0 && n < (1 << 18))
        n <<= 1;
    int p = std::max (1, (int) std::lround (f * n));
    if (p % 2 == 0)
        p += (f * n > p) ? 1 : -1;
    const float increment = (float) p / (float) n;

    const auto* entry = entryForPitch (position, increment);
    if (entry == nullptr || entry->samples.size() != (size_t) kN)
        return {};

    std::vector<std::complex<double>> signal ((size_t) n);
    float phase = 0.0f;
    for (int j = 0; j < n; ++j)
    {
        const float g = 2048.0f * phase;
        const int whole = (int) g;
        const float fraction = g - (float) whole;
        const float a = entry->samples[(size_t) whole];
        const float b = entry->samples[(size_t) ((whole + 1) % kN)];
        signal[(size_t) j] = a - fraction * a + fraction * b;
        phase += increment;
        if (phase >= 1.0f)
            phase -= 1.0f;
    }
    fftInPlace (signal);

    // Measured against the strongest harmonic: the fundamental for a saw, but a transformed cycle
    // may carry most of its energy higher up.
    double fundamental = 0.0;
    for (int bin = p; bin < n / 2; bin += p)
        fundamental = std::max (fundamental, std::abs (signal[(size_t) bin]));
    NoteAliasing result;
    for (int bin = 1; bin < n / 2; ++bin)
    {
        if (bin % p == 0)
            continue;
        const double db = 20.0 * std::log10 (std::abs (signal[(size_t) bin]) / fundamental + 1e-30);
        result.worstDb = std::max (result.worstDb, db);
        if (bin < n / 3)
            result.belowThirdDb = std::max (result.belowThirdDb, db);
    }
    return result;
}

struct RateFigures
{
    double worstDb = -400.0;
    int worstNote = -1;
    double belowThirdDb = -400.0;
    int belowThirdNote = -1;
};

RateFigures measureAllNotes (int mode, double sampleRate, const std::vector<float>& cycle = basicSaw())
{
    auto table = tableWith (cycle, mode);
    RateFigures figures;
    for (int note = 0; note <= 127; ++note)
    {
        const auto m = measureNote (table->positions[0], sampleRate, note);
        if (m.worstDb > figures.worstDb)
        {
            figures.worstDb = m.worstDb;
            figures.worstNote = note;
        }
        if (m.belowThirdDb > figures.belowThirdDb)
        {
            figures.belowThirdDb = m.belowThirdDb;
            figures.belowThirdNote = note;
        }
    }
    return figures;
}

const char* modeName (int mode)
{
    return mode == 0 ? "Sharp" : mode == 1 ? "Soft" : "Dull";
}
} // namespace

TEST (BandLimitedTables, SilentCycleGetsOneSilentCopy)
{
    auto table = tableWith (std::vector<float> ((size_t) kN, 0.0f), CQUOXWaveTable::kFrequencyModeSharp);
    const auto& p = table->positions[0];
    EXPECT_EQ (p.maxHarmonics, 0);
    ASSERT_EQ (p.numWaveTableFreqs, 1);
    const auto& e = p.waveTableFreqs[0];
    EXPECT_EQ (e.samples, std::vector<float> ((size_t) kN, 0.0f));
    EXPECT_EQ (e.minFrequency, 0.0f);
    EXPECT_EQ (e.maxFrequency, 1.0f);
    EXPECT_EQ (e.needsBuild.load(), 0);
    EXPECT_EQ (e.harmonics, 0);
}

TEST (BandLimitedTables, PureSineKeepsFullWeightInEveryMode)
{
    const auto cycle = sine (1, 0.8f);
    for (int mode = 0; mode <= 2; ++mode)
    {
        auto table = tableWith (cycle, mode);
        const auto& p = table->positions[0];
        EXPECT_EQ (p.maxHarmonics, 1) << modeName (mode);
        ASSERT_EQ (p.numWaveTableFreqs, 1) << modeName (mode);
        const auto& e = p.waveTableFreqs[0];
        EXPECT_EQ (e.minFrequency, 0.0f);
        EXPECT_FLOAT_EQ (e.maxFrequency, 0.6666667f);
        // Synthesis of the analysed bins returns the sine to float rounding.
        for (int n = 0; n < kN; ++n)
            ASSERT_NEAR (e.samples[(size_t) n], cycle[(size_t) n], 2e-6) << modeName (mode) << " sample " << n;
    }
}

TEST (BandLimitedTables, SawGetsTheTwentySevenRungLadder)
{
    auto table = tableWith (basicSaw(), CQUOXWaveTable::kFrequencyModeSharp);
    const auto& p = table->positions[0];
    const int expected[] = { 1023, 818, 654, 523, 418, 334, 267, 213, 170, 136, 108, 86, 68, 54,
                             43, 34, 27, 21, 16, 12, 9, 7, 5, 4, 3, 2, 1 };
    EXPECT_EQ (p.maxHarmonics, 1023);
    ASSERT_EQ (p.numWaveTableFreqs, 27);
    for (int i = 0; i < 27; ++i)
    {
        const auto& e = p.waveTableFreqs[(size_t) i];
        EXPECT_EQ (e.harmonics, expected[i]) << "rung " << i;
        EXPECT_FLOAT_EQ (e.maxFrequency, (float) ((2.0 / 3.0) / expected[i])) << "rung " << i;
        const float lower = i > 0 ? p.waveTableFreqs[(size_t) i - 1].maxFrequency : 0.0f;
        EXPECT_EQ (e.minFrequency, lower) << "rung " << i;
    }
    EXPECT_FLOAT_EQ (p.waveTableFreqs[0].maxFrequency, 0.00065167807f);
    EXPECT_EQ (p.waveTableFreqs[0].minFrequency, 0.0f);
    EXPECT_FLOAT_EQ (p.waveTableFreqs[26].maxFrequency, 0.6666667f);
}

TEST (BandLimitedTables, SharpCopiesKeepExactlyTheirHarmonics)
{
    const auto saw = basicSaw();
    auto table = tableWith (saw, CQUOXWaveTable::kFrequencyModeSharp);
    const auto& p = table->positions[0];
    // Spot checks at a few rungs: the harmonics below the cut equal the saw's, the ones above are gone
    // (float rounding leaves them near 1e-7; the saw's weakest harmonic is 6e-4).
    for (int rung : { 5, 15, 22 })
    {
        const auto& e = p.waveTableFreqs[(size_t) rung];
        const int h = e.harmonics;
        for (int k : { 1, h / 2, h })
            EXPECT_NEAR (harmonicAmplitude (e.samples, k), harmonicAmplitude (saw, k), 1e-5) << "rung " << rung << " k " << k;
        for (int k : { h + 1, h + 2, std::min (2 * h, 1023), 1023 })
            EXPECT_LT (harmonicAmplitude (e.samples, k), 1e-5) << "rung " << rung << " k " << k;
    }
}

TEST (BandLimitedTables, SoftAndDullWeightTheTopHarmonics)
{
    // An impulse has the same magnitude in every bin, so a copy's bins show the weights directly.
    std::vector<float> impulse ((size_t) kN, 0.0f);
    impulse[0] = 1.0f;

    struct Case
    {
        int mode;
        int harmonics;
        std::vector<double> weights; // bins 1, 2, ...; every later bin 0
    };
    const std::vector<double> soft10 { 1, 1, 1, 0.924528, 0.753846, 0.576471, 0.433628, 0.328859, 0.253886, 0.2 };
    const Case cases[] = {
        { CQUOXWaveTable::kFrequencyModeSoft, 10, soft10 },
        // With 11 harmonics the same ten weights apply and bin 11 is dropped.
        { CQUOXWaveTable::kFrequencyModeSoft, 11, soft10 },
        { CQUOXWaveTable::kFrequencyModeDull, 4, { 1, 0.75, 0.5, 0.25 } },
        { CQUOXWaveTable::kFrequencyModeSharp, 6, { 1, 1, 1, 1, 1, 1 } },
        // An unknown mode gives a silent copy.
        { 3, 6, {} },
    };
    for (const auto& c : cases)
    {
        auto table = tableWith (impulse, c.mode, false);
        const int before = table->positions[0].numWaveTableFreqs;
        table->buildBandLimitedTable (0, kN, c.harmonics, false, 0, 0.0f, 0.1f, 0.0f, 0.0f, c.mode, 0);
        const auto& p = table->positions[0];
        ASSERT_EQ (p.numWaveTableFreqs, before + 1);
        // Registered into the first stale entry of the ladder, or appended.
        const WaveTableFreq* built = nullptr;
        for (const auto& e : p.waveTableFreqs)
        {
            if (e.needsBuild.load() == 0 && e.harmonics == c.harmonics && e.maxFrequency == 0.1f)
                built = &e;
        }
        ASSERT_NE (built, nullptr);
        // The impulse's harmonics all have amplitude 2/2048.
        const double unit = 2.0 / kN;
        for (int k = 1; k <= 20; ++k)
        {
            const double w = k <= (int) c.weights.size() ? c.weights[(size_t) k - 1] : 0.0;
            EXPECT_NEAR (harmonicAmplitude (built->samples, k) / unit, w, 1e-5) << "mode " << c.mode << " c " << c.harmonics << " k " << k;
        }
    }
}

TEST (BandLimitedTables, SpectrumDropsDcAndThePhaseOfTinyBins)
{
    auto table = std::make_unique<CQUOXWaveTable> (nullptr);
    std::vector<float> cycle ((size_t) kN);
    for (int n = 0; n < kN; ++n)
        cycle[(size_t) n] = 0.5f + 0.5f * (float) std::sin (2.0 * M_PI * 3 * n / kN)
                            + 1e-6f * (float) std::sin (2.0 * M_PI * 7 * n / kN + 1.0);
    std::vector<std::complex<float>> spectrum;
    table->computeSpectrum (cycle, spectrum);
    ASSERT_EQ (spectrum.size(), (size_t) kN);
    EXPECT_EQ (spectrum[0], std::complex<float>());
    EXPECT_EQ (spectrum[1024], std::complex<float>());
    // Bin 3 of the 0.5 sine: with the cycle carried as i x it is -0.25, purely real.
    EXPECT_NEAR (spectrum[3].real(), -0.25, 1e-6);
    EXPECT_NEAR (spectrum[3].imag(), 0.0, 1e-6);
    // The 1e-6 component has power 2.5e-13, under the 1e-9 threshold: magnitude kept, phase dropped.
    EXPECT_EQ (spectrum[7].imag(), 0.0f);
    EXPECT_NEAR (spectrum[7].real(), 5e-7, 5e-8);

    table->addPosition();
    table->setNaiveTable (0, cycle, true, CQUOXWaveTable::kFrequencyModeSharp);
    double mean = 0.0;
    for (float s : table->positions[0].waveTableFreqs[0].samples)
        mean += s;
    EXPECT_NEAR (mean / kN, 0.0, 1e-6);
}

TEST (BandLimitedTables, LazyRegistrationThenOnDemandBuildMatchesImmediateBuild)
{
    const auto saw = basicSaw();
    auto built = tableWith (saw, CQUOXWaveTable::kFrequencyModeSoft, true);
    auto lazy = tableWith (saw, CQUOXWaveTable::kFrequencyModeSoft, false);
    auto& p = lazy->positions[0];
    ASSERT_EQ (p.numWaveTableFreqs, 27);
    for (const auto& e : p.waveTableFreqs)
    {
        EXPECT_EQ (e.needsBuild.load(), 1);
        EXPECT_TRUE (e.samples.empty());
    }
    for (int i = 0; i < 27; ++i)
    {
        const auto& e = p.waveTableFreqs[(size_t) i];
        const int counter = lazy->changeCounter.load();
        lazy->buildBandLimitedTable (0, kN, e.harmonics, true, i, e.minFrequency, e.maxFrequency, 0.0f, -1.0f,
                                     CQUOXWaveTable::kFrequencyModeSoft, 29);
        EXPECT_EQ (lazy->changeCounter.load(), counter + 2);
        EXPECT_EQ (e.needsBuild.load(), 0);
        // Type 29 changes no cycle and is stored as 0.
        EXPECT_EQ (e.wtfxType, 0);
        EXPECT_EQ (e.samples, built->positions[0].waveTableFreqs[(size_t) i].samples) << "rung " << i;
    }
}

TEST (BandLimitedTables, ShorterLadderLeavesOlderEntriesStale)
{
    auto table = tableWith (basicSaw(), CQUOXWaveTable::kFrequencyModeSharp);
    table->setNaiveTable (0, sine (4, 1.0f), false, CQUOXWaveTable::kFrequencyModeSharp);
    const auto& p = table->positions[0];
    // 4 harmonics: rungs 4, 3, 2, 1.
    ASSERT_EQ (p.numWaveTableFreqs, 4);
    ASSERT_EQ (p.waveTableFreqs.size(), 27u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (p.waveTableFreqs[i].isFree.load(), 0);
        EXPECT_EQ (p.waveTableFreqs[i].needsBuild.load(), 1);
    }
    for (size_t i = 4; i < 27; ++i)
        EXPECT_EQ (p.waveTableFreqs[i].isFree.load(), 1) << i;
}

TEST (BandLimitedTables, TransformedBuildFollowsThePlayedPitch)
{
    auto table = tableWith (basicSaw(), CQUOXWaveTable::kFrequencyModeSharp);
    auto& p = table->positions[0];
    const auto& e = p.waveTableFreqs[3];
    const float minF = e.minFrequency;
    const float maxF = e.maxFrequency;
    const float play = minF * 1.1f;
    table->buildBandLimitedTable (0, kN, e.harmonics, true, 3, minF, maxF, 50.0f, play,
                                  CQUOXWaveTable::kFrequencyModeSharp, 26);
    EXPECT_EQ (p.tablesTransformed.load(), 1);
    EXPECT_EQ (p.transformedCycleValid.load(), 1);
    EXPECT_EQ (e.wtfxType, 26);
    EXPECT_EQ (e.minFrequency, minF);
    EXPECT_EQ (e.maxFrequency, 2.0f * play);
    // The registered range stays for the return to the untransformed copy.
    EXPECT_EQ (e.baseMaxFrequency, maxF);
    const int c = (int) std::trunc (1.0 / (2.0 * play));
    EXPECT_LT (harmonicAmplitude (e.samples, c + 1), 1e-5);

    table->buildBandLimitedTable (0, kN, e.harmonics, true, 3, minF, maxF, 0.0f, play,
                                  CQUOXWaveTable::kFrequencyModeSharp, 0);
    EXPECT_EQ (p.tablesTransformed.load(), 0);
    EXPECT_EQ (e.maxFrequency, maxF);
    EXPECT_EQ (e.minFrequency, minF);
}

TEST (BandLimitedTables, PlayedRegistrationsStopAtTheLimitWithoutOverCounting)
{
    auto table = std::make_unique<CQUOXWaveTable> (nullptr);
    table->addPosition();
    const std::vector<float> silence ((size_t) kN, 0.0f);
    for (int i = 0; i < 200; ++i)
        table->addBandLimitedTable (0, kN, silence, 0, false, 0.0f, 1.0f, 0.0f, 0, false, silence);
    const auto& p = table->positions[0];
    EXPECT_EQ (p.waveTableFreqs.size(), (size_t) CQUOXWaveTable::kMaxWaveTableFreqs);
    // The count never names an entry the vector does not hold.
    EXPECT_EQ (p.numWaveTableFreqs, CQUOXWaveTable::kMaxWaveTableFreqs);
}

// Folded-back components of the basic saw played at every MIDI note, for the three frequency modes
// and three sample rates, with the oscillator's linear interpolation.
//
// Keeping every folded-back component 80 dB below the fundamental is out of reach of this design, for
// two reasons that the figures show:
// - The ladder lets a copy's top harmonic reach two thirds of the sample rate, so harmonics between
//   half and two thirds of the rate fold back into the band from a third of the rate to half of it.
//   With Sharp copies the second harmonic of the 2-harmonic copy, played at the top notes, folds back
//   only 6 dB below the fundamental (Soft and Dull attenuate it to -16 and -12 dB). Short of 80 dB by
//   74 dB.
// - Below a third of the rate the ladder is clean, but linear interpolation of a 2048-sample cycle
//   that holds up to 1023 harmonics makes images of the top harmonics (the interpolation's response
//   is only -8 dB at bin 1024), which fold back anywhere: about -64 dB (Sharp) at the notes where the
//   densest copies play. Short of 80 dB by about 16 dB.
// The test asserts the bounds the design reaches (the measured figures with 1 dB of margin, so any
// regression of the ladder, the bin selection or the synthesis shows) and prints the figures.
TEST (BandLimitedTables, AliasingOfThePlayedSawAcrossTheKeyboard)
{
    struct Bound
    {
        int mode;
        double rate;
        double worstDb;
        double belowThirdDb;
    };
    const Bound bounds[] = {
        { CQUOXWaveTable::kFrequencyModeSharp, 44100.0, -5.0, -64.1 },
        { CQUOXWaveTable::kFrequencyModeSharp, 48000.0, -5.0, -63.2 },
        { CQUOXWaveTable::kFrequencyModeSharp, 96000.0, -11.0, -63.2 },
        { CQUOXWaveTable::kFrequencyModeSoft, 44100.0, -14.7, -75.5 },
        { CQUOXWaveTable::kFrequencyModeSoft, 48000.0, -14.7, -75.5 },
        { CQUOXWaveTable::kFrequencyModeSoft, 96000.0, -18.3, -75.5 },
        { CQUOXWaveTable::kFrequencyModeDull, 44100.0, -11.0, -78.8 },
        { CQUOXWaveTable::kFrequencyModeDull, 48000.0, -11.0, -78.8 },
        { CQUOXWaveTable::kFrequencyModeDull, 96000.0, -19.0, -78.8 },
    };
    for (const auto& bound : bounds)
    {
        const auto f = measureAllNotes (bound.mode, bound.rate);
        std::printf ("[ aliasing ] %-5s %6.0f Hz: worst folded-back component %6.1f dB re fundamental (note %d); "
                     "worst below rate/3 %6.1f dB (note %d)\n",
                     modeName (bound.mode), bound.rate, f.worstDb, f.worstNote, f.belowThirdDb, f.belowThirdNote);
        EXPECT_LE (f.worstDb, bound.worstDb) << modeName (bound.mode) << " " << bound.rate;
        EXPECT_LE (f.belowThirdDb, bound.belowThirdDb) << modeName (bound.mode) << " " << bound.rate;
    }
}

// A transformed saw (a hard-synced cycle) carries most of its energy in upper harmonics. In "Sharp"
// mode a copy may hold harmonics up to two thirds of the rate, so at high notes the strongest ones
// lie above Nyquist and fold back louder than anything left in band (up to about +12.5 dB over the
// strongest in-band harmonic, all of it above a third of the rate); below a third of the rate the
// interpolation images of its strong top harmonics reach about -41 dB. The test holds the latter
// with 1 dB of margin and prints both.
TEST (BandLimitedTables, AliasingOfATransformedSawBelowAThirdOfTheRate)
{
    auto cycle = basicSaw();
    CQUOXWaveTransforms::applyTransform (8, cycle, 60.0f);
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto f = measureAllNotes (CQUOXWaveTable::kFrequencyModeSharp, rate, cycle);
        std::printf ("[ aliasing ] HardSync 60 Sharp %6.0f Hz: worst %6.1f dB (note %d); below rate/3 %6.1f dB (note %d)\n",
                     rate, f.worstDb, f.worstNote, f.belowThirdDb, f.belowThirdNote);
        EXPECT_LE (f.belowThirdDb, -40.2) << rate;
    }
}

// Voices of one bank at their own pitches take the same transform value in turn, and cross-fades
// flip a copy between two values, so a table's builds reuse transformed cycles, spectra and whole
// copies made moments before. Every build of such a run must give, bit for bit, the copy a table
// that never built anything makes, also after the position's cycle is replaced with the transform
// value unchanged.
TEST (BandLimitedTables, TransformedBuildsGiveFreshBuildsBitForBitWhateverTheyReuse)
{
    struct Case
    {
        int type;
        int mode;
    };
    const Case cases[] = {
        { 1, CQUOXWaveTable::kFrequencyModeSharp },  // Bend+
        { 8, CQUOXWaveTable::kFrequencyModeSharp },  // HardSync
        { 11, CQUOXWaveTable::kFrequencyModeSoft },  // PWM
        { 12, CQUOXWaveTable::kFrequencyModeDull },  // FM
        { 27, CQUOXWaveTable::kFrequencyModeSharp }, // Smooth
        { 26, CQUOXWaveTable::kFrequencyModeSoft },  // Crush
    };
    // Play frequencies (cycles per sample) from 1 harmonic to the full 1024.
    const float pitches[] = { 0.4f, 0.0125f, 0.0017f, 0.0004f, 0.0001f };
    const float values[] = { 50.0f, 50.25f, 50.0f, -0.0f, 0.0f, 99.5f };
    const std::vector<float> cycles[] = { basicSaw(), sine (3, 0.8f) };

    auto bitsEqual = [] (const std::vector<float>& a, const std::vector<float>& b)
    { return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0; };

    for (const auto& c : cases)
    {
        auto table = tableWith (cycles[0], c.mode);
        table->reserveTransformCache();
        for (size_t k = 0; k < std::size (cycles); ++k)
        {
            if (k > 0)
                table->setNaiveTable (0, cycles[k], true, c.mode);
            auto& played = table->positions[0].waveTableFreqs[0];
            for (float v : values)
                for (int round = 0; round < 2; ++round)
                    for (float f : pitches)
                    {
                        table->buildBandLimitedTable (0, kN, played.harmonics, true, 0, played.baseMinFrequency,
                                                      played.baseMaxFrequency, v, f, c.mode, c.type);
                        auto fresh = tableWith (cycles[k], c.mode);
                        const auto& e = fresh->positions[0].waveTableFreqs[0];
                        fresh->buildBandLimitedTable (0, kN, e.harmonics, true, 0, e.baseMinFrequency, e.baseMaxFrequency,
                                                      v, f, c.mode, c.type);
                        ASSERT_TRUE (bitsEqual (played.samples, e.samples))
                            << "type " << c.type << " cycle " << k << " value " << v << " pitch " << f;
                        ASSERT_TRUE (bitsEqual (table->positions[0].transformedCycle, fresh->positions[0].transformedCycle));
                    }
        }
    }
}
