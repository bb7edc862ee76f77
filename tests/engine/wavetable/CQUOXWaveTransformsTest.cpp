#include "engine/wavetable/CQUOXWaveTransforms.h"
#include "engine/wavetable/CQUOXWaveTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

namespace
{
constexpr int kN = CQUOXWaveTransforms::kCycleLength;

// A cycle with a distinct value at every sample: a sine plus a slow ramp, peak below 1.
std::vector<float> testCycle()
{
    std::vector<float> cycle ((size_t) kN);
    for (int n = 0; n < kN; ++n)
        cycle[(size_t) n] = 0.6f * (float) std::sin (2.0 * M_PI * 3 * n / kN) + 0.3f * ((float) n / kN - 0.5f);
    return cycle;
}

std::vector<float> transformed (int type, float amount, std::vector<float> cycle = testCycle())
{
    CQUOXWaveTransforms::applyTransform (type, cycle, amount);
    return cycle;
}

float peak (const std::vector<float>& cycle)
{
    float p = 0.0f;
    for (float s : cycle)
        p = std::max (p, std::abs (s));
    return p;
}
} // namespace

TEST (CQUOXWaveTransforms, ZeroAmountLeavesTheCycleAlone)
{
    const auto input = testCycle();
    // Bend+, Bend-, Bloat+, Bloat-, HardSync, FM, Flip, Mirror, Breed, Brew, Sincify, Crush, Window;
    // also the types that change no cycle and types outside the list.
    for (int type : { 0, 1, 2, 4, 5, 8, 12, 15, 16, 17, 20, 23, 26, 28, 29, 30, -1 })
        EXPECT_EQ (transformed (type, 0.0f), input) << "type " << type;
    // A denormal amount counts as zero.
    EXPECT_EQ (transformed (1, 1e-39f), input);
}

TEST (CQUOXWaveTransforms, DistAtZeroOnlyEvensTheCentre)
{
    const auto input = testCycle();
    const auto out = transformed (7, 0.0f);
    const float centre = (input[1022] + input[1025]) * 0.5f;
    for (int n = 0; n < kN; ++n)
    {
        const float expected = (n == 1023 || n == 1024) ? centre : input[(size_t) n];
        ASSERT_EQ (out[(size_t) n], expected) << n;
    }
}

TEST (CQUOXWaveTransforms, PwmSqueezesTheCycle)
{
    const auto input = testCycle();
    // Amount 0 resamples the whole cycle onto itself.
    const auto same = transformed (11, 0.0f);
    for (int n = 0; n < kN; ++n)
        ASSERT_NEAR (same[(size_t) n], input[(size_t) n], 1e-6) << n;

    // At 100 the cycle fits into the first 55 samples (L = 55.78).
    const auto squeezed = transformed (11, 100.0f);
    for (int n = 55; n < kN; ++n)
        ASSERT_EQ (squeezed[(size_t) n], 0.0f) << n;
    EXPECT_EQ (squeezed[0], input[0]);
    const float x = 2048.0f * 27.0f / 55.78214f;
    const int k = (int) x;
    EXPECT_NEAR (squeezed[27], input[(size_t) k] + (x - k) * (input[(size_t) k + 1] - input[(size_t) k]), 2e-3);
}

TEST (CQUOXWaveTransforms, SmoothNormalisesEvenAtZero)
{
    const auto input = testCycle();
    const auto out = transformed (27, 0.0f);
    const float gain = 1.0f / peak (input);
    for (int n = 0; n < kN; ++n)
        ASSERT_NEAR (out[(size_t) n], input[(size_t) n] * gain, 1e-6) << n;
    EXPECT_EQ (transformed (27, 60.0f, std::vector<float> ((size_t) kN, 0.0f)), std::vector<float> ((size_t) kN, 0.0f));
    EXPECT_NEAR (peak (transformed (27, 60.0f)), 1.0f, 1e-6);
}

// Smooth's average of `terms` samples 4 apart from sample trunc (2048 - 0.8 v + n + 4 j) on, as
// the definition sums it: sample by sample, term by term, in doubles, then normalised.
std::vector<float> smoothByDefinition (const std::vector<float>& in, float v)
{
    const double c = 0.4 * (double) v + 1.0;
    const int terms = (int) std::clamp (std::ceil (c), 1.0, (double) kN);
    const double offset = 2048.0 - 0.8 * (double) v;
    std::vector<float> out ((size_t) kN);
    for (int n = 0; n < kN; ++n)
    {
        double sum = 0.0;
        for (int j = 0; j < terms; ++j)
        {
            const auto index = (std::int64_t) std::trunc (offset + n + 4 * j) % kN;
            sum += in[(size_t) (index < 0 ? index + kN : index)];
        }
        out[(size_t) n] = (float) (sum / terms);
    }
    CQUOXWaveTransforms::normalise (out);
    return out;
}

TEST (CQUOXWaveTransforms, SmoothGivesTheDefinitionsSamplesBitForBit)
{
    // Whole and fractional offsets, offsets a hair from a whole sample (where the sums round
    // across it), amounts past both ends of the range and every term count up to the whole cycle.
    const float amounts[] = { 0.0f, 0.3f, 1.25f, 12.5f, 37.3f, 50.0f, 62.5f, 99.99f, 100.0f, -7.5f, 2560.0f, 2600.0f,
                              5000.0f, 1.2500001f, 1.2499999f, 6.2500005f, 31.249998f };
    const auto input = testCycle();
    for (float v : amounts)
    {
        const auto expected = smoothByDefinition (input, v);
        const auto out = transformed (27, v);
        for (int n = 0; n < kN; ++n)
            ASSERT_EQ (out[(size_t) n], expected[(size_t) n]) << "amount " << v << ", sample " << n;
    }
}

TEST (CQUOXWaveTransforms, WindowAtFullLeavesTheTwoCentreSamples)
{
    const auto input = testCycle();
    const auto out = transformed (28, 100.0f);
    for (int n = 0; n < kN; ++n)
    {
        const float expected = (n == 1023 || n == 1024) ? input[(size_t) n] : 0.0f;
        ASSERT_EQ (out[(size_t) n], expected) << n;
    }
    // At 50 the gain rises linearly from the ends.
    const auto half = transformed (28, 50.0f);
    EXPECT_EQ (half[0], 0.0f);
    EXPECT_NEAR (half[511], input[511] * 511.0f / 1023.0f, 1e-6);
    EXPECT_NEAR (half[2047 - 511], input[2047 - 511] * 511.0f / 1023.0f, 1e-6);
}

TEST (CQUOXWaveTransforms, MirrorAndCrush)
{
    const auto input = testCycle();
    // Mirror at 50 negates samples 0 to 1023 (c = 1023.5).
    const auto mirrored = transformed (16, 50.0f);
    for (int n = 0; n < kN; ++n)
        ASSERT_EQ (mirrored[(size_t) n], n <= 1023 ? -input[(size_t) n] : input[(size_t) n]) << n;

    // Crush at 100 leaves one bit: every sample -1 or 1.
    for (float s : transformed (26, 100.0f))
        ASSERT_TRUE (s == -1.0f || s == 1.0f) << s;
}

TEST (CQUOXWaveTransforms, HardSyncIsTheStretch)
{
    const auto input = testCycle();
    EXPECT_EQ (transformed (8, 30.0f), CQUOXWaveTable::stretchSamples (input, 256.0f * 30.0f));
    EXPECT_EQ (transformed (8, -30.0f), CQUOXWaveTable::stretchSamples (input, 256.0f * 30.0f));
}

TEST (CQUOXWaveTransforms, WindowAndMixVariantsFollowTheirBase)
{
    const auto input = testCycle();
    for (int base : { 8, 12, 17, 20, 23 })
    {
        const auto plain = transformed (base, 40.0f);

        std::vector<float> windowed = plain;
        CQUOXWaveTransforms::windowCycle (plain.data(), windowed, 35.0f);
        EXPECT_EQ (transformed (base + 1, 40.0f), windowed) << "type " << base + 1;

        std::vector<float> mixed ((size_t) kN);
        for (int n = 0; n < kN; ++n)
            mixed[(size_t) n] = plain[(size_t) n] + input[(size_t) n];
        CQUOXWaveTransforms::normalise (mixed);
        EXPECT_EQ (transformed (base + 2, 40.0f), mixed) << "type " << base + 2;
    }
}

TEST (CQUOXWaveTransforms, BendKeepsTheEndsAndMovesTheMiddle)
{
    const auto input = testCycle();
    const auto bentUp = transformed (1, 100.0f);
    const auto bentDown = transformed (2, 100.0f);
    EXPECT_EQ (bentUp[0], input[0]);
    // The last sample reads the one before it: sample 2047 of the source is never read.
    EXPECT_EQ (bentUp[2047], input[2046]);
    // A strong bend reads the middle of the output from far along one side of the source.
    EXPECT_NE (bentUp[1024], input[1024]);
    EXPECT_NE (bentUp[1024], bentDown[1024]);
}

// Every transform over the amount range and beyond it: a whole, finite cycle, never a crash.
TEST (CQUOXWaveTransforms, EveryTypeStaysFiniteForAnyAmount)
{
    for (int type = 1; type <= 28; ++type)
    {
        for (float amount : { 0.0f, 0.01f, 0.04f, 1.0f, 37.5f, 50.0f, 99.9f, 100.0f, -50.0f, 106.6667f, 150.0f, 1e6f, -1e6f,
                              std::numeric_limits<float>::infinity(), std::nanf ("") })
        {
            const auto out = transformed (type, amount);
            ASSERT_EQ (out.size(), (size_t) kN);
            for (int n = 0; n < kN; ++n)
                ASSERT_TRUE (std::isfinite (out[(size_t) n])) << "type " << type << " amount " << amount << " sample " << n;
        }
    }
}

TEST (CQUOXWaveTransforms, CycleFunctionsIgnoreBadRanges)
{
    const auto input = testCycle();
    auto target = input;
    CQUOXWaveTransforms::bendRange (input, target, 100, 100, 50.0);
    CQUOXWaveTransforms::bendRange (input, target, 300, 100, 50.0);
    CQUOXWaveTransforms::bloatRange (input, target, 0, 5000, 50.0);
    CQUOXWaveTransforms::bloatRange (input, target, -4, 100, 50.0);
    EXPECT_EQ (target, input);

    // A part of the cycle only: outside it nothing changes.
    CQUOXWaveTransforms::bloatRange (input, target, 100, 400, 60.0);
    for (int n = 0; n < 100; ++n)
        ASSERT_EQ (target[(size_t) n], input[(size_t) n]) << n;
    for (int n = 401; n < kN; ++n)
        ASSERT_EQ (target[(size_t) n], input[(size_t) n]) << n;
    EXPECT_NE (target[200], input[200]);
}

// Every transform's samples, bit for bit, as they were when the band-limited copies were checked
// against stored renders: a faster form of a transform must keep every operation, or the copies
// (and the sound) change. One hash (FNV-1a over the samples' bits) per type and amount.
TEST (CQUOXWaveTransforms, EveryTypeKeepsItsSamplesBitForBit)
{
    const float amounts[] = { 3.7f, 50.0f, 99.5f, -20.0f };
    const std::uint64_t expected[28][4] = {
        { 1867341917987506438ull, 1066954797037769117ull, 6948452182757726931ull, 11530444000849579105ull },
        { 15138966092823439591ull, 6464006366498278645ull, 4583566979083144651ull, 8346695139757874642ull },
        { 8140828202323613166ull, 10515951355249295458ull, 17920842749066149509ull, 2723845370721313573ull },
        { 2442278641883940534ull, 6747383586645733429ull, 6246425563695785679ull, 17720983868435316384ull },
        { 14716165236933829015ull, 8018858483185573761ull, 18236834550952911136ull, 8321471641104318089ull },
        { 3947532347283477197ull, 10515951355249295458ull, 12912476149385808826ull, 14656055659966957163ull },
        { 3959389294219073394ull, 14922783525853391300ull, 7863654398521967717ull, 17720983868435316384ull },
        { 11233683179128195398ull, 6677725463354236257ull, 2290940833813598420ull, 12916015857037404556ull },
        { 17509164719497044839ull, 16428875683870448435ull, 18168563234727947597ull, 12953784879260610208ull },
        { 13630111438613214572ull, 5544106066486446723ull, 8632474370357638218ull, 1597638522945581545ull },
        { 15016389050907248535ull, 11381528660524022232ull, 13907590546686513565ull, 12405266610878742481ull },
        { 3643870066977369123ull, 16470781292665765326ull, 5741113811459994505ull, 17002791084512545620ull },
        { 10734022996621661416ull, 10973284517701854558ull, 11718793830556345233ull, 9372238676503974020ull },
        { 14209754268027299869ull, 3309200303116930338ull, 1302915181623986238ull, 10303155602444633384ull },
        { 4220751762312496322ull, 14675146568924915287ull, 3408669334691360350ull, 10515951355249295458ull },
        { 8051835644377038946ull, 8350736613372592226ull, 5734520698058834018ull, 10515951355249295458ull },
        { 18173303061151746001ull, 1292360626516356139ull, 5800961137517813721ull, 6470270959564675233ull },
        { 13867328950079868164ull, 17452081710919982360ull, 13690545133359076869ull, 7650163802526114052ull },
        { 3021827508646182739ull, 15403883164664261565ull, 440780043928590099ull, 2472754895316361400ull },
        { 8915299470549468559ull, 110449913164301201ull, 9120893944828023984ull, 16807436217831117758ull },
        { 1556458724258468903ull, 18361617818611901015ull, 6070140692908304633ull, 16406460597785467715ull },
        { 9514384613251102337ull, 10047273990394857399ull, 4983369702287183628ull, 16347068920106458395ull },
        { 17870194586643624666ull, 2733577604142691147ull, 13811514443198323797ull, 10315166310137842087ull },
        { 5280860289982717395ull, 12022234976334529624ull, 14986752127997497810ull, 12783805546894761474ull },
        { 7866999618486759486ull, 8865195775229503209ull, 11035822735612876200ull, 6946691014769111816ull },
        { 8367465885231409352ull, 17434657642589024660ull, 9588586773137731061ull, 8585686911399582384ull },
        { 13234345081832178512ull, 6864623221124388927ull, 3813318239230085205ull, 17910131901262041259ull },
        { 2097835977116579623ull, 11662956377824093207ull, 9185985511149742032ull, 10515951355249295458ull },
    };
    for (int type = 1; type <= 28; ++type)
        for (size_t a = 0; a < std::size (amounts); ++a)
        {
            std::uint64_t hash = 14695981039346656037ull;
            for (float s : transformed (type, amounts[a]))
            {
                std::uint32_t bits;
                std::memcpy (&bits, &s, sizeof bits);
                hash = (hash ^ bits) * 1099511628211ull;
            }
            EXPECT_EQ (hash, expected[type - 1][a]) << "type " << type << ", amount " << amounts[a];
        }
}
