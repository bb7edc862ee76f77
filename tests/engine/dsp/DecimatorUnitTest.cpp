#include "engine/dsp/DecimatorUnit.h"
#include "engine/dsp/QUOXDecimatorTaps.h"

#include "DspTestSignals.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <limits>

namespace
{
// Response of the tap table itself, in double precision.
double tableGain (double cyclesPerSample)
{
    double re = 0.0, im = 0.0;
    for (int k = 0; k < quoxDecimatorTapCount; ++k)
    {
        re += quoxDecimatorTaps[k] * std::cos (2.0 * dsptest::kPi * cyclesPerSample * k);
        im -= quoxDecimatorTaps[k] * std::sin (2.0 * dsptest::kPi * cyclesPerSample * k);
    }
    return std::sqrt (re * re + im * im);
}

// A two-channel buffer with its views.
struct Stereo
{
    Stereo (size_t length, int channels = 2) : data ((size_t) channels, std::vector<float> (length))
    {
        for (auto& c : data)
            pointers.push_back (c.data());
    }
    BlockView view (int start = 0, int length = -1)
    {
        return { pointers.data(), (int) pointers.size(), start, length < 0 ? (int) data[0].size() - start : length };
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

struct Unit
{
    Unit()
    {
        unit.init (nullptr);
        unit.factor = 4;
    }
    // Decimates a whole signal in blocks of `block` source samples.
    std::vector<float> run (const std::vector<float>& x, size_t block = 256)
    {
        std::vector<float> out;
        for (size_t start = 0; start + block <= x.size(); start += block)
        {
            Stereo src (block), dst (block / 4);
            std::copy (x.begin() + (long) start, x.begin() + (long) (start + block), src.data[0].begin());
            std::copy (x.begin() + (long) start, x.begin() + (long) (start + block), src.data[1].begin());
            unit.process (src.view(), (int) block, dst.view());
            EXPECT_EQ (dst.data[0], dst.data[1]);
            out.insert (out.end(), dst.data[0].begin(), dst.data[0].end());
        }
        return out;
    }
    DecimatorUnit unit;
};

TEST (DecimatorUnitTable, IsSymmetricWithTheStatedDCGain)
{
    double sum = 0.0;
    for (int k = 0; k < quoxDecimatorTapCount; ++k)
    {
        ASSERT_EQ (quoxDecimatorTaps[k], quoxDecimatorTaps[quoxDecimatorTapCount - 1 - k]) << k;
        sum += quoxDecimatorTaps[k];
    }
    EXPECT_NEAR (sum, 0.9996619, 1e-6);
    // The centre pair is the largest.
    for (int k = 0; k < 255; ++k)
        ASSERT_LT (quoxDecimatorTaps[k], quoxDecimatorTaps[255]);
}

// Frequencies relative to the oversampled rate: flat within +-0.0003 up to 0.11, and at least
// 126 dB down from 0.125 (the base rate's Nyquist) to 0.5.
TEST (DecimatorUnitTable, PassBandIsFlatAndStopBandIsDeep)
{
    double lowest = 10.0, highest = 0.0;
    for (int i = 0; i <= 1100; ++i)
    {
        const double g = tableGain (0.11 * i / 1100.0);
        lowest = std::min (lowest, g);
        highest = std::max (highest, g);
    }
    EXPECT_LE (highest - lowest, 0.0006);
    EXPECT_NEAR (0.5 * (highest + lowest), 0.99966, 0.0003);
    for (int i = 0; i <= 6000; ++i)
    {
        const double f = 0.125 + 0.375 * i / 6000.0;
        ASSERT_LT (dsptest::toDB (tableGain (f)), -126.0) << f;
    }
    // The transition: barely down at 0.115, well down at 0.12.
    EXPECT_GT (dsptest::toDB (tableGain (0.115)), -1.0);
    EXPECT_LT (dsptest::toDB (tableGain (0.12)), -15.0);
}

TEST (DecimatorUnitProcess, FactorOneCopiesTheSource)
{
    DecimatorUnit unit;
    unit.init (nullptr);
    ASSERT_EQ (unit.factor, 1);
    Stereo src (64), dst (64);
    dsptest::Noise noise;
    for (auto& c : src.data)
        for (auto& v : c)
            v = noise.next();
    unit.process (src.view(), 64, dst.view());
    EXPECT_EQ (dst.data, src.data);
}

// sourceSamples / 4 samples go to the destination from its start offset, nothing beyond.
TEST (DecimatorUnitProcess, WritesExactlyAQuarterOfTheSource)
{
    Unit u;
    Stereo src (400), dst (200);
    for (auto& c : src.data)
        std::fill (c.begin(), c.end(), 0.5f);
    for (auto& c : dst.data)
        std::fill (c.begin(), c.end(), -3.0f);
    u.unit.process (src.view (8), 256, dst.view (10));
    for (int ch = 0; ch < 2; ++ch)
    {
        for (size_t i = 0; i < 200; ++i)
        {
            const bool written = i >= 10 && i < 10 + 64;
            EXPECT_EQ (dst.data[(size_t) ch][i] != -3.0f, written) << ch << " " << i;
        }
    }
    // A destination shorter than the output is filled and not overrun.
    Stereo small (16);
    for (auto& c : small.data)
        std::fill (c.begin(), c.end(), -3.0f);
    u.unit.process (src.view(), 256, small.view (0, 8));
    for (size_t i = 8; i < 16; ++i)
        EXPECT_EQ (small.data[0][i], -3.0f);
    // A source claim longer than the view is cut to the view: 40 samples give 10 outputs.
    for (auto& c : dst.data)
        std::fill (c.begin(), c.end(), -3.0f);
    u.unit.process (src.view (0, 40), 4000, dst.view());
    EXPECT_NE (dst.data[0][9], -3.0f);
    EXPECT_EQ (dst.data[0][10], -3.0f);
}

TEST (DecimatorUnitProcess, DCSettlesAtTheTableGain)
{
    Unit u;
    const auto out = u.run (std::vector<float> (4096, 1.0f));
    EXPECT_NEAR (out.back(), 0.99966f, 1e-5f);
    EXPECT_NEAR (out[out.size() / 2], 0.99966f, 1e-5f);
}

struct ToneCase
{
    double cyclesPerSample; // at the oversampled rate
    bool passes;
};

std::ostream& operator<< (std::ostream& os, const ToneCase& c) { return os << c.cyclesPerSample << " cycles per sample"; }

class DecimatorUnitTone : public ::testing::TestWithParam<ToneCase>
{
};

// Through the float kernel: pass-band tones keep the table's gain (within 1e-4: float rounding of
// a 512-term sum), stop-band tones fold to below -115 dB (the kernel's rounding floor is near
// -135 dB; the table itself is at least 126 dB down).
TEST_P (DecimatorUnitTone, PassesOrRejects)
{
    const auto c = GetParam();
    const size_t settle = 1024, measure = 4096; // in output samples
    const double f = std::round (c.cyclesPerSample * 4.0 * measure) / (4.0 * measure);
    Unit u;
    const auto x = dsptest::sine (4 * (settle + measure), f);
    const auto out = u.run (x);
    const double gain = dsptest::rms (out, settle, measure) / dsptest::rms (x, 4 * settle, 4 * measure);
    if (c.passes)
        EXPECT_NEAR (gain, tableGain (f), 1e-4) << f;
    else
        EXPECT_LT (dsptest::toDB (gain), -115.0) << f;
}

INSTANTIATE_TEST_SUITE_P (Frequencies, DecimatorUnitTone,
                          ::testing::Values (ToneCase { 0.005, true }, ToneCase { 0.05, true }, ToneCase { 0.1, true },
                                             ToneCase { 0.109, true }, ToneCase { 0.13, false },
                                             ToneCase { 0.2, false }, ToneCase { 0.3, false },
                                             ToneCase { 0.45, false }));

// The direct convolution in double precision: output m filters inputs 4m - 511 .. 4m (the oldest
// meets tap 0), inputs before the start being 0.
std::vector<double> referenceDecimate (const std::vector<float>& x)
{
    std::vector<double> y (x.size() / 4);
    for (size_t m = 0; m < y.size(); ++m)
        for (int k = 0; k < quoxDecimatorTapCount; ++k)
        {
            const long i = 4 * (long) m - (quoxDecimatorTapCount - 1) + k;
            if (i >= 0)
                y[m] += (double) quoxDecimatorTaps[k] * (double) x[(size_t) i];
        }
    return y;
}

// Bursts of noise with silences between them, several ending exactly at a 256-sample boundary.
std::vector<float> burstsAndSilences()
{
    struct Piece
    {
        size_t length;
        bool sound;
    };
    const Piece pieces[] = { { 1024, true }, { 256, false }, { 768, true }, { 1024, false }, { 4, true },
                             { 508, false }, { 2048, true }, { 1280, false }, { 1024, true } };
    dsptest::Noise noise;
    std::vector<float> x;
    for (const auto& piece : pieces)
        for (size_t i = 0; i < piece.length; ++i)
            x.push_back (piece.sound ? noise.next() : 0.0f);
    return x;
}

// Decimates x in blocks whose lengths cycle through `blocks` (the last one may be shorter).
std::vector<float> runInBlocks (Unit& u, const std::vector<float>& x, std::initializer_list<size_t> blocks)
{
    std::vector<float> out;
    size_t start = 0;
    for (auto it = blocks.begin(); start < x.size(); it = (it + 1 == blocks.end() ? blocks.begin() : it + 1))
    {
        const size_t block = std::min (*it, x.size() - start);
        Stereo src (block), dst (block / 4);
        for (auto& c : src.data)
            std::copy (x.begin() + (long) start, x.begin() + (long) (start + block), c.begin());
        u.unit.process (src.view(), (int) block, dst.view());
        EXPECT_EQ (dst.data[0], dst.data[1]);
        out.insert (out.end(), dst.data[0].begin(), dst.data[0].end());
        start += block;
    }
    return out;
}

// Whatever the block sizes and wherever the silences fall, the output is the convolution (within
// 2e-6: float rounding of a 512-term sum of inputs within -1..1; the measured error is below 5e-7)
// and the same bit for bit: silent blocks run the filter on, so a tail that ends at a block
// boundary is not cut and nothing stale comes back when the sound returns.
TEST (DecimatorUnitProcess, MatchesTheConvolutionWhateverTheBlocksAndSilences)
{
    const auto x = burstsAndSilences();
    const auto reference = referenceDecimate (x);
    Unit whole;
    const auto once = runInBlocks (whole, x, { x.size() });
    ASSERT_EQ (once.size(), reference.size());
    double worst = 0.0;
    for (size_t m = 0; m < once.size(); ++m)
        worst = std::max (worst, std::abs ((double) once[m] - reference[m]));
    EXPECT_LT (worst, 2.0e-6);

    for (auto blocks : { std::initializer_list<size_t> { 256 }, { 4 }, { 12, 260, 64 }, { 1028, 4, 16, 516 }, { 4096 } })
    {
        Unit u;
        EXPECT_EQ (runInBlocks (u, x, blocks), once) << "first block " << *blocks.begin();
    }
}

// The eight-lane kernel (where the processor has it) and the four-lane one give the same samples
// bit for bit, whatever the block sizes (groups of eight, four and fewer outputs), and the same
// after non-finite inputs, which clear the history in the middle of a group.
TEST (DecimatorUnitProcess, EightLaneKernelEqualsFourLaneKernelExactly)
{
    if (! DecimatorUnit::hasEightLaneKernel())
        GTEST_SKIP() << "no AVX on this processor";
    auto x = burstsAndSilences();
    const auto tone = dsptest::sine (6000, 0.07);
    x.insert (x.end(), tone.begin(), tone.end());
    // Bad samples landing at different places inside groups of eight outputs.
    for (size_t at : { x.size() - 5990, x.size() - 4000 + 17, x.size() - 2000 + 30, x.size() - 1000 + 3 })
        x[at] = at % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    for (auto blocks : { std::initializer_list<size_t> { 2048 }, { 4 }, { 36, 260, 64 }, { 1028, 12, 16, 516 }, { 8192 } })
    {
        Unit wide, narrow;
        ASSERT_TRUE (wide.unit.eightLanes);
        narrow.unit.eightLanes = false;
        const auto a = runInBlocks (wide, x, blocks);
        const auto b = runInBlocks (narrow, x, blocks);
        ASSERT_TRUE (dsptest::allFinite (a));
        EXPECT_EQ (a, b) << "first block " << *blocks.begin();
        for (size_t i = 0; i < 2 * DecimatorUnit::kNumTaps; ++i)
            ASSERT_EQ (wide.unit.decimator.firHistoryL[i], narrow.unit.decimator.firHistoryL[i]) << i;
    }
}

// A sound that ends at a block boundary: the next 128 outputs (the filter's 512 inputs) carry its
// tail, the first 64 of them most of it (the filter's delay is 255.5 inputs); from then on the
// output is exactly 0 and the history is empty, and a sound that returns comes out as from a
// fresh unit.
TEST (DecimatorUnitProcess, SilenceRunsTheTailOutAndEmptiesTheHistory)
{
    dsptest::Noise noise;
    std::vector<float> a (256), b (256);
    for (auto& v : a)
        v = noise.next();
    for (auto& v : b)
        v = noise.next();

    Unit u;
    const std::vector<float> zeros (256, 0.0f);
    const auto sound = u.run (a);
    const auto tail = u.run (zeros);
    const auto lateTail = u.run (zeros);
    // White noise through the low-pass: the first half of the tail holds about as much energy as
    // the sound's own settled outputs.
    EXPECT_GT (dsptest::rms (tail, 0, 32), 0.3 * dsptest::rms (sound, 32, 32));
    EXPECT_NE (lateTail[63], 0.0f) << "the last output still sees three inputs of the sound";
    for (size_t i = 0; i < 2 * DecimatorUnit::kNumTaps; ++i)
    {
        ASSERT_EQ (u.unit.decimator.firHistoryL[i], 0.0f) << i;
        ASSERT_EQ (u.unit.decimator.firHistoryR[i], 0.0f) << i;
    }
    for (float v : u.run (zeros))
        ASSERT_EQ (v, 0.0f);

    Unit fresh;
    EXPECT_EQ (u.run (b), fresh.run (b));
}

// A long block (several internal passes) decimated in place over its own source gives what a
// separate destination gets.
TEST (DecimatorUnitProcess, InPlaceEqualsSeparateDestination)
{
    dsptest::Noise noise;
    Stereo src (8192), dst (2048);
    for (auto& c : src.data)
        for (auto& v : c)
            v = noise.next();
    Unit separate, inPlace;
    separate.unit.process (src.view(), 8192, dst.view());
    inPlace.unit.process (src.view(), 8192, src.view());
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_TRUE (std::equal (dst.data[(size_t) ch].begin(), dst.data[(size_t) ch].end(), src.data[(size_t) ch].begin())) << ch;
}

// Each channel is filtered on its own; a mono source feeds both destination channels.
TEST (DecimatorUnitProcess, ChannelsAreIndependentAndMonoFeedsBoth)
{
    Unit stereo, mono;
    Stereo src (256), dst (64), monoSrc (256, 1), monoDst (64);
    for (size_t i = 0; i < 256; ++i)
    {
        src.data[0][i] = std::sin (0.05f * (float) i);
        monoSrc.data[0][i] = src.data[0][i];
    }
    stereo.unit.process (src.view(), 256, dst.view());
    for (float v : dst.data[1])
        ASSERT_EQ (v, 0.0f);
    mono.unit.process (monoSrc.view(), 256, monoDst.view());
    EXPECT_EQ (monoDst.data[0], dst.data[0]);
    EXPECT_EQ (monoDst.data[1], dst.data[0]);
}

TEST (DecimatorUnitProcess, NonFiniteInputIsCaughtAndTheFilterRecovers)
{
    Unit u;
    auto x = dsptest::sine (8192, 0.01);
    x[1000] = std::numeric_limits<float>::quiet_NaN();
    x[3001] = -std::numeric_limits<float>::infinity();
    // The last input of a block: no output of that block sees it, the next block's first does.
    x[5119] = std::numeric_limits<float>::quiet_NaN();
    const auto out = u.run (x);
    ASSERT_TRUE (dsptest::allFinite (out));
    // One clear per bad sample: after the one at 5119 the tone builds up again at once instead of
    // being cut at the start of every following block.
    for (size_t m = 1281; m < 1500; ++m)
        ASSERT_NE (out[m], 0.0f) << m;
    // Well after the last bad sample the output is the clean tone again.
    EXPECT_NEAR (dsptest::rms (out, 1536, 512), tableGain (0.01) / std::sqrt (2.0), 1e-3);
}

TEST (DecimatorUnitProcess, NullViewsAndEmptyLengthsDoNothing)
{
    Unit u;
    Stereo dst (16);
    BlockView empty;
    u.unit.process (empty, 64, dst.view());
    u.unit.process (dst.view(), 64, empty);
    u.unit.process (dst.view(), -5, dst.view());
    u.unit.factor = 0; // treated as 1
    Stereo src (16);
    src.data[0][3] = 0.25f;
    u.unit.process (src.view(), 16, dst.view());
    EXPECT_EQ (dst.data[0][3], 0.25f);
}
} // namespace

// A clear after sound empties the histories whether the last call ran the filter or only moved
// the position through silence, and the next sound starts as from a new unit; clears with
// nothing stored in between keep them empty.
TEST (DecimatorUnitProcess, ClearAfterSoundStartsFromSilence)
{
    dsptest::Noise noise;
    std::vector<float> sound (1024), silence (1024, 0.0f);
    for (auto& v : sound)
        v = noise.next();
    for (const bool silenceLast : { false, true })
    {
        Unit u;
        u.run (sound);
        if (silenceLast)
            u.run (silence);
        for (int k = 0; k < 3; ++k)
        {
            u.unit.decimator.clearFirHistory();
            for (size_t i = 0; i < 2 * DecimatorUnit::kNumTaps; ++i)
            {
                ASSERT_EQ (u.unit.decimator.firHistoryL[i], 0.0f) << i;
                ASSERT_EQ (u.unit.decimator.firHistoryR[i], 0.0f) << i;
            }
            EXPECT_EQ (u.unit.decimator.firWriteIndex, 0);
        }
        Unit fresh;
        EXPECT_EQ (u.run (sound), fresh.run (sound)) << silenceLast;
    }
}
