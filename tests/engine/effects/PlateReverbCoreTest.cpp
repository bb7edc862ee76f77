#include "engine/effects/PlateReverbCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

// The plate's state-variable low-pass takes its four passes in one folded step. It must follow the
// passes as written (low += f band; high = x - low - d band; band += f high, four times) within
// float rounding, over the whole range of corners and for a long run, since it sits in the tank's
// feedback loop.
TEST (PlateReverbCore, FoldedFilterFollowsTheFourPassesWithinRounding)
{
    for (const float rate : { 44100.0f, 48000.0f, 96000.0f, 22050.0f })
        for (const float corner : { 100.0f, 1000.0f, 9300.0f, 18000.0f })
        {
            PlateReverbCore::StateVariable folded;
            folded.oversampledRate = 4.0f * rate;
            folded.setCutoff (corner);

            const float f = folded.frequency;
            float low = 0.0f, band = 0.0f;
            std::mt19937 noise (7);
            std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
            double worst = 0.0;
            for (int n = 0; n < 20000; ++n)
            {
                const float x = sample (noise);
                for (int p = 0; p < 4; ++p)
                {
                    low = low + f * band;
                    const float high = x - low - 1.0f * band;
                    band = band + f * high;
                }
                const float y = folded.process (x);
                worst = std::max (worst, (double) std::abs (y - low));
            }
            // Noise at full scale: a few float steps of 1.0 (6e-8 each) times the filter's gain,
            // which stays near 1; 1e-5 leaves room for rounding carried through the recursion and
            // is still 100 dB below the signal.
            EXPECT_LT (worst, 1.0e-5) << "rate " << rate << ", corner " << corner;
        }
}

namespace
{
PlateReverbCore preparedPlate (float rate, float damping, float predelay_ms, float reverbTime_ms, float size)
{
    PlateReverbCore plate;
    plate.fs = rate;
    plate.controlInterval = (int) (rate * 0.001f);
    plate.setup();
    plate.B = 1.0f;
    plate.C = 1.0f;
    plate.setControls (damping, predelay_ms, reverbTime_ms, size);
    return plate;
}
} // namespace

// The block path runs the network stage by stage over chunks; it must give every sample as the
// sample-by-sample path does, bit for bit: at rates whose lines are far shorter or longer than a
// chunk, with a predelay of a few samples, with settings changed between blocks (new filter
// corners take effect at a control step inside a block), and when a state that has gone wild
// clears the network in the middle of a chunk. Short blocks (a host block of one) take the
// sample-by-sample steps, mixed with chunked blocks in one run; at a rate low enough that some
// lines have length 0, the taps read their one stored sample on both paths.
TEST (PlateReverbCore, BlocksGiveTheSamplesOfTheSampleBySamplePath)
{
    struct Case
    {
        float rate, predelay_ms;
        std::vector<int> blockSizes; // cycled through, block after block
        bool poison;
        int numBlocks = 40;
    };
    const Case cases[] = { { 48000.0f, 30.0f, { 512 }, false },      { 8000.0f, 0.0f, { 100 }, false },
                           { 44100.0f, 0.1f, { 37 }, true },         { 192000.0f, 900.0f, { 64 }, true },
                           { 2000.0f, 2.0f, { 17 }, false },         { 48000.0f, 30.0f, { 1 }, true, 400 },
                           { 44100.0f, 0.1f, { 1, 2, 3, 4, 5, 64, 3, 15, 16, 17 }, true, 200 }, { 8000.0f, 0.0f, { 2, 3 }, false, 300 },
                           // Lines so short that some hold a single stored sample (length 0).
                           { 200.0f, 0.0f, { 1, 5, 1, 17 }, false, 200 } };
    for (const Case& c : cases)
    {
        auto bySample = preparedPlate (c.rate, 30.0f, c.predelay_ms, 3000.0f, 70.0f);
        auto byBlock = preparedPlate (c.rate, 30.0f, c.predelay_ms, 3000.0f, 70.0f);
        std::mt19937 noise (11);
        std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
        size_t differing = 0, cleared = 0;
        for (int block = 0; block < c.numBlocks; ++block)
        {
            const int blockSize = c.blockSizes[(size_t) block % c.blockSizes.size()];
            if (block == 13)
                for (auto* plate : { &bySample, &byBlock })
                    plate->setControls (80.0f, c.predelay_ms, 5000.0f, 100.0f);
            if (c.poison && block % 7 == 3)
                for (auto* plate : { &bySample, &byBlock })
                    plate->tankDelay[1].buffer[(size_t) (plate->tankDelay[1].position + 5 + block) % plate->tankDelay[1].buffer.size()] = 50.0f;
            std::vector<float> inL ((size_t) blockSize), inR (inL.size()), expectedL (inL.size()), expectedR (inL.size());
            for (size_t i = 0; i < inL.size(); ++i)
            {
                inL[i] = sample (noise);
                inR[i] = 0.5f * sample (noise);
            }
            for (size_t i = 0; i < inL.size(); ++i)
                bySample.processSample (inL[i], inR[i], expectedL[i], expectedR[i]);
            byBlock.processBlock (inL.data(), inR.data(), inL.data(), inR.data(), blockSize);
            for (size_t i = 0; i < inL.size(); ++i)
                differing += (inL[i] != expectedL[i] ? 1u : 0u) + (inR[i] != expectedR[i] ? 1u : 0u);
            cleared += std::all_of (bySample.tankDelay[1].buffer.begin(), bySample.tankDelay[1].buffer.end(),
                                    [] (float v) { return v == 0.0f; }) ? 1u : 0u;
        }
        EXPECT_EQ (differing, 0u) << "rate " << c.rate << ", first block " << c.blockSizes.front();
        EXPECT_EQ (byBlock.smoothedSize, bySample.smoothedSize);
        EXPECT_EQ (byBlock.controlCounter, bySample.controlCounter);
        EXPECT_EQ (byBlock.predelayIndex, bySample.predelayIndex);
        if (c.poison)
        {
            EXPECT_GT (cleared, 0u) << "the poisoned tank was cleared at least once";
        }
    }
}
