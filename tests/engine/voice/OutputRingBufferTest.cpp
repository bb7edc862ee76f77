/*
 * Fills a ring buffer with blocks of known samples and reads the newest back, oldest first. Each
 * ramp sample has its own value, so a read shows order and position as well as content. The sizes
 * make writes wrap or exceed the ring, and silent blocks test the clearing and the clear flag.
 */
#include "engine/voice/OutputRingBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
juce::AudioBuffer<float> ramp (int n, float start)
{
    juce::AudioBuffer<float> b (1, n);
    for (int i = 0; i < n; ++i)
        b.setSample (0, i, start + (float) i);
    return b;
}
} // namespace

TEST (OutputRingBuffer, AppendWrapsAtTheEnd)
{
    OutputRingBuffer ring (640);
    auto first = ramp (500, 0.0f);
    ring.append (first, 500);
    auto second = ramp (300, 1000.0f);
    ring.append (second, 300);
    // 500 + 300 = 800, and 800 - 640 = 160: the second block fills 500 to 639 and goes on at 0.
    EXPECT_EQ (ring.getWritePosition(), 160);

    std::vector<float> latest (300);
    ring.readLatest (latest.data(), 300);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ (latest[(size_t) i], 1000.0f + (float) i) << i;
}

TEST (OutputRingBuffer, SilentBlocksClearAndOverlongBlocksKeepTheNewest)
{
    OutputRingBuffer ring (100);
    auto block = ramp (250, 0.0f);
    ring.append (block, 250);
    std::vector<float> latest (100);
    ring.readLatest (latest.data(), 100);
    // Of 250 samples the last 100 remain, ramp values 150 to 249.
    EXPECT_EQ (latest.front(), 150.0f);
    EXPECT_EQ (latest.back(), 249.0f);

    juce::AudioBuffer<float> silent (1, 40);
    silent.clear();
    ring.append (silent, 40);
    ring.readLatest (latest.data(), 40);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ (latest[(size_t) i], 0.0f);

    // Asking for more than the ring holds returns the whole ring, never more.
    std::vector<float> all (200, -1.0f);
    ring.readLatest (all.data(), 200);
    EXPECT_EQ (all[100], -1.0f);
}

TEST (OutputRingBuffer, StaysFlaggedClearUntilTheFirstBlockWithSound)
{
    OutputRingBuffer ring (64);
    EXPECT_TRUE (ring.isClear());
    juce::AudioBuffer<float> silent (1, 16);
    silent.clear();
    ring.append (silent, 16);
    EXPECT_TRUE (ring.isClear());
    auto block = ramp (16, 1.0f);
    ring.append (block, 16);
    EXPECT_FALSE (ring.isClear());
    // The ring of 64 still holds the ramp after this append, so it cannot count as clear.
    ring.append (silent, 16);
    EXPECT_FALSE (ring.isClear());
}
