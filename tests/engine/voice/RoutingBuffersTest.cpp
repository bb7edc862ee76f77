#include "engine/voice/RoutingBuffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// Whether voice v's note and velocity lanes hold the values over [from, to).
::testing::AssertionResult holds (const RoutingBuffers& rb, int v, float note, float velocity, int from, int to)
{
    for (int i = from; i < to; ++i)
        if (rb.perVoiceNoteBuffers[(size_t) v].getSample (0, i) != note || rb.perVoiceVelocityBuffers[(size_t) v].getSample (0, i) != velocity)
            return ::testing::AssertionFailure() << "sample " << i << ": " << rb.perVoiceNoteBuffers[(size_t) v].getSample (0, i) << ", "
                                                 << rb.perVoiceVelocityBuffers[(size_t) v].getSample (0, i);
    return ::testing::AssertionSuccess();
}
// A buffer of the set, and whether the per-block resize clears it.
struct BufferCase
{
    const char* name;
    juce::AudioBuffer<float>& (*pick) (RoutingBuffers&);
    bool cleared;
};
} // namespace

// The note lanes skip a fill they already hold, so what they hold must follow every fill: a new
// note over part of the block, the old one back over all of it, stretches that join, and a set
// sized anew (which clears the lanes).
TEST (RoutingBuffers, NoteLanesHoldEveryFillWhateverWasSkipped)
{
    struct Fill
    {
        float note, velocity;
        int start, n;
    };
    for (const auto& steps : { std::vector<Fill> { { 60, 100, 0, 512 }, { 60, 100, 0, 512 } },
                               std::vector<Fill> { { 60, 100, 0, 512 }, { 64, 100, 100, 100 }, { 60, 100, 0, 512 } },
                               std::vector<Fill> { { 60, 100, 0, 512 }, { 60, 90, 0, 300 }, { 60, 100, 200, 312 }, { 60, 100, 0, 512 } },
                               std::vector<Fill> { { 48, 7, 0, 200 }, { 48, 7, 200, 100 }, { 48, 7, 0, 300 }, { 50, 7, 300, 212 } } })
    {
        auto rb = std::make_unique<RoutingBuffers>();
        rb->resize (512);
        float expectedNote[512] {}, expectedVelocity[512] {};
        for (const Fill& f : steps)
        {
            rb->fillNoteLanes (3, f.note, f.velocity, f.start, f.n);
            for (int i = f.start; i < f.start + f.n; ++i)
            {
                expectedNote[i] = f.note;
                expectedVelocity[i] = f.velocity;
            }
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (holds (*rb, 3, expectedNote[i], expectedVelocity[i], i, i + 1)) << "after a fill at " << f.start;
        }
    }
    // A larger block sizes the set anew, which clears every lane: the next fill writes again.
    auto rb = std::make_unique<RoutingBuffers>();
    rb->resize (512);
    rb->fillNoteLanes (5, 72, 64, 0, 512);
    rb->resize (1024);
    EXPECT_TRUE (holds (*rb, 5, 0, 0, 0, 1024));
    rb->fillNoteLanes (5, 72, 64, 0, 1024);
    EXPECT_TRUE (holds (*rb, 5, 72, 64, 0, 1024));
    // Out-of-range voices and stretches write nothing and do not crash.
    rb->fillNoteLanes (-1, 1, 1, 0, 16);
    rb->fillNoteLanes (RoutingBuffers::kNumVoices, 1, 1, 0, 16);
    rb->fillNoteLanes (5, 1, 1, 1000, 500);
    EXPECT_TRUE (holds (*rb, 5, 1, 1, 1000, 1024));
    EXPECT_TRUE (holds (*rb, 5, 72, 64, 0, 1000));
    // Fills that reach past the lanes, from inside and beyond a held stretch, with the held values
    // and others: each writes what fits, and the longest length does not wrap the comparison.
    struct Past
    {
        float note;
        int start, n;
    };
    for (const Past& f : { Past { 1, 1000, std::numeric_limits<int>::max() }, Past { 1, 0, std::numeric_limits<int>::max() },
                           Past { 9, 512, std::numeric_limits<int>::max() }, Past { 9, 1024, 16 }, Past { 9, 100, 2000 } })
    {
        rb->fillNoteLanes (5, f.note, 1, f.start, f.n);
        EXPECT_TRUE (holds (*rb, 5, f.note, 1, juce::jmin (1024, f.start), 1024)) << "a fill from " << f.start;
    }
    EXPECT_TRUE (holds (*rb, 5, 1, 1, 0, 100));
}

// The per-block resize clears every audio buffer of the set that a block wrote, in each group and
// at either end of a group, and leaves the modulator lanes (which their writers overwrite) alone;
// a tail that shorter blocks did not reach is cleared by the next block that does.
// The poly passes by the fill of every voice whose values its lanes hold while all voices' lanes
// hold their fills over the stretch. That may only be claimed over a stretch every voice's lanes
// really hold: after fills of all sixteen voices over different stretches, a voice that moves to
// a new note, a block past the held stretch, and a set sized anew (which forgets every fill).
TEST (RoutingBuffers, AllLanesAreHeldOnlyWhereEveryVoiceHoldsItsFill)
{
    struct Step
    {
        const char* what;
        int voice; // -1: every voice
        float note;
        int start, n;
        int resize; // 0: none
    };
    const Step steps[] = {
        { "nothing filled yet", -2, 0, 0, 0, 0 },
        { "every voice over the block", -1, 60, 0, 64, 0 },
        { "one voice moves over part of it", 7, 62, 16, 16, 0 },
        { "that voice back over the rest", 7, 62, 32, 32, 0 },
        { "one voice over a later stretch", 2, 60, 64, 64, 0 },
        { "every voice over the later stretch", -1, 60, 64, 64, 0 },
        { "a larger block forgets the fills", -2, 0, 0, 0, 256 },
        { "every voice again", -1, 48, 0, 256, 0 },
    };
    auto rb = std::make_unique<RoutingBuffers>();
    rb->resize (128);
    float note[RoutingBuffers::kNumVoices][256] {};
    for (const auto& step : steps)
    {
        if (step.resize > 0)
        {
            rb->resize (step.resize);
            for (auto& lane : note)
                std::fill (std::begin (lane), std::end (lane), 0.0f);
        }
        for (int v = 0; v < RoutingBuffers::kNumVoices; ++v)
            if (step.voice == -1 || step.voice == v)
            {
                rb->fillNoteLanes (v, step.note + (float) v, 100, step.start, step.n);
                for (int i = step.start; i < step.start + step.n; ++i)
                    note[v][i] = step.note + (float) v;
            }
        // Wherever all lanes are said to be held, each voice's lanes hold the values it would be
        // passed by with, over the whole stretch.
        const int length = rb->perVoiceNoteBuffers[0].getNumSamples();
        for (int start = 0; start < length; start += 8)
            for (int n : { 1, 8, 17, 64 })
                if (start + n <= length && rb->allNoteLanesHeldOver (start, n))
                    for (int v = 0; v < RoutingBuffers::kNumVoices; ++v)
                    {
                        const auto& held = rb->noteLaneFills[v];
                        for (int i = start; i < start + n; ++i)
                            ASSERT_EQ (note[v][i], held.note) << step.what << ", voice " << v << ", sample " << i;
                        ASSERT_TRUE (holds (*rb, v, held.note, held.velocity, start, start + n)) << step.what << ", voice " << v;
                    }
    }
    // After the last step every voice holds the block: the whole of it counts as held.
    EXPECT_TRUE (rb->allNoteLanesHeldOver (0, 256));
    EXPECT_FALSE (rb->allNoteLanesHeldOver (0, 257));
    EXPECT_FALSE (rb->noteLanesHold (-1, 48, 100));
    EXPECT_FALSE (rb->noteLanesHold (RoutingBuffers::kNumVoices, 48, 100));
}

TEST (RoutingBuffers, ResizeClearsEveryWrittenAudioBuffer)
{
    const BufferCase cases[] = {
        { "first voice's MSEG", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.perVoiceMSEGBuffers[0][0]; }, true },
        { "last voice's MSEG 5", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.perVoiceMSEGBuffers[4][15]; }, true },
        { "a voice's bank D", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.perVoiceOscBuffers[3][9]; }, true },
        { "a voice's noise", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.perVoiceNoiseBuffers[15]; }, true },
        { "a voice's sampler", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.perVoiceSamplerBuffers[0]; }, true },
        { "a voice's filter 3", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.perVoiceFilterBuffers[2][7]; }, true },
        { "bank A's sum", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.oscBuffers[0]; }, true },
        { "filter 2's sum", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.filterBuffers[1]; }, true },
        { "bus 3", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.fxBusBuffers[2]; }, true },
        { "the master", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.masterBuffer; }, true },
        { "the noise sum", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.noiseBuffer; }, true },
        { "the sampler sum", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.samplerBuffer; }, true },
        { "a voice's LFO", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.perVoiceLFOBuffers[1][3]; }, false },
        { "a step sequencer", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.stepSeqBuffers[2]; }, false },
    };
    for (int block : { 1, 17, 512 })
        for (const auto& c : cases)
        {
            auto rb = std::make_unique<RoutingBuffers>();
            rb->resize (512);
            rb->resize (block);
            auto& b = c.pick (*rb);
            for (int ch = 0; ch < b.getNumChannels(); ++ch)
                b.setSample (ch, block - 1, 0.5f);
            rb->resize (block);
            for (int ch = 0; ch < b.getNumChannels(); ++ch)
                EXPECT_EQ (b.getSample (ch, block - 1), c.cleared ? 0.0f : 0.5f) << c.name << ", block " << block << ", channel " << ch;
        }
    // Written over a whole block of 512, then blocks of 1 and 17 that write nothing and clear only
    // their own length: a later block of 300, and one of 512, must find the older tail cleared too
    // (writers add to a buffer that is not marked clear). A resize that passed by the buffers not
    // written since the last one would leave it there.
    for (const auto& c : cases)
    {
        if (! c.cleared)
            continue;
        auto rb = std::make_unique<RoutingBuffers>();
        rb->resize (512);
        auto& b = c.pick (*rb);
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = 0; i < 512; ++i)
                b.setSample (ch, i, 0.25f);
        for (int block : { 1, 17, 17, 1, 300 })
            rb->resize (block);
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = 0; i < 300; ++i)
                ASSERT_EQ (b.getSample (ch, i), 0.0f) << c.name << ", channel " << ch << ", sample " << i;
        rb->resize (512);
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            EXPECT_EQ (b.getSample (ch, 511), 0.0f) << c.name << ", channel " << ch;
    }
}

// A clear of a whole buffer marks it clear, as the framework's clear() does, whether it is short
// enough to be cleared sample by sample or not; a clear of part of it leaves the flag down (the
// tail still holds sound). Either way the cleared samples are zero and the rest is left alone.
TEST (RoutingBuffers, AClearMarksTheBufferClearOnlyWhenItCoversItWhole)
{
    struct Case
    {
        int size, cleared;
    };
    const Case cases[] = { { 1, 1 }, { 2, 2 }, { 7, 7 }, { 8, 8 }, { 17, 17 }, { 2, 1 }, { 8, 7 }, { 17, 9 }, { 512, 1 } };
    for (const auto& c : cases)
        for (int channels : { 1, 2 })
        {
            juce::AudioBuffer<float> b (channels, c.size);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < c.size; ++i)
                    b.setSample (ch, i, -0.5f - (float) i);
            RoutingBuffers::clearBuffer (b, c.cleared);
            const bool whole = c.cleared == c.size;
            EXPECT_EQ (b.hasBeenCleared(), whole) << "size " << c.size << ", cleared " << c.cleared << ", channels " << channels;
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < c.size; ++i)
                    ASSERT_EQ (b.getSample (ch, i), i < c.cleared ? 0.0f : -0.5f - (float) i)
                        << "size " << c.size << ", cleared " << c.cleared << ", channel " << ch << ", sample " << i;
            // A buffer marked clear is passed by: a writer that then copies into it starts afresh.
            if (whole)
            {
                b.setNotClear();
                b.setSample (0, 0, 1.0f);
                RoutingBuffers::clearBuffer (b, c.cleared);
                EXPECT_EQ (b.getSample (0, 0), 0.0f);
                EXPECT_TRUE (b.hasBeenCleared());
            }
        }
}

// A set prepared for blocks of a few samples: each written buffer is exactly one block long, and
// the resize clears it whole and marks it clear (a writer then copies into it), the per-voice
// groups and the other buffers alike; a buffer the resize must leave alone keeps its samples.
TEST (RoutingBuffers, ASetPreparedForShortBlocksClearsAndMarksEachWrittenBuffer)
{
    const BufferCase cases[] = {
        { "a voice's MSEG 2", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.perVoiceMSEGBuffers[1][5]; }, true },
        { "a voice's bank A", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.perVoiceOscBuffers[0][15]; }, true },
        { "a voice's filter 1", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.perVoiceFilterBuffers[0][0]; }, true },
        { "bus 1", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.fxBusBuffers[0]; }, true },
        { "the master", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.masterBuffer; }, true },
        { "an LFO", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.lfoBuffers[0]; }, false },
    };
    for (int block : { 1, 2, 7, 8 })
        for (const auto& c : cases)
        {
            auto rb = std::make_unique<RoutingBuffers>();
            rb->resize (block);
            auto& b = c.pick (*rb);
            ASSERT_EQ (b.getNumSamples(), block) << c.name;
            for (int ch = 0; ch < b.getNumChannels(); ++ch)
                for (int i = 0; i < block; ++i)
                    b.setSample (ch, i, 0.5f + (float) i);
            rb->resize (block);
            EXPECT_EQ (b.hasBeenCleared(), c.cleared) << c.name << ", block " << block;
            for (int ch = 0; ch < b.getNumChannels(); ++ch)
                for (int i = 0; i < block; ++i)
                    ASSERT_EQ (b.getSample (ch, i), c.cleared ? 0.0f : 0.5f + (float) i) << c.name << ", block " << block << ", sample " << i;
        }
}

// A scaled add follows the clear-flag rule (copy into a clear buffer, add into one holding sound,
// nothing from a clear source or at gain 0) and gives every sample the bits of the vector
// operations, for runs of a few samples as for long ones, from an offset and over fewer channels.
TEST (RoutingBuffers, ScaledAddGivesTheVectorOperationsSamplesAtEveryLength)
{
    struct Case
    {
        int n;
        float gain;
        bool destinationClear, sourceClear;
        int sourceChannels;
    };
    std::vector<Case> cases;
    for (int n : { 1, 2, 3, 5, 8, 9, 17, 64 })
        for (float gain : { 1.0f, 0.37f, -2.5f, 0.0f })
            for (bool destinationClear : { false, true })
                cases.push_back ({ n, gain, destinationClear, n == 3 && gain == 1.0f, n == 5 ? 1 : 2 });
    // The one-sample mix has a path of its own: a clear source and a mono one there too.
    for (float gain : { 1.0f, 0.37f })
        for (bool destinationClear : { false, true })
        {
            cases.push_back ({ 1, gain, destinationClear, true, 2 });
            cases.push_back ({ 1, gain, destinationClear, false, 1 });
        }
    for (const auto& c : cases)
    {
        constexpr int offset = 3;
        const int length = c.n + 2 * offset;
        juce::AudioBuffer<float> dst (2, length), src (c.sourceChannels, length), expected (2, length);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
            {
                dst.setSample (ch, i, 0.1f * (float) (i + 1) - 0.7f * (float) ch);
                if (ch < c.sourceChannels)
                    src.setSample (ch, i, std::sin (0.9f * (float) i + (float) ch) * 1.3f);
            }
        if (c.destinationClear)
            dst.clear();
        if (c.sourceClear)
            src.clear();
        expected.makeCopyOf (dst);
        const bool expectWritten = ! c.sourceClear && c.gain != 0.0f;
        if (expectWritten)
            for (int ch = 0; ch < c.sourceChannels; ++ch)
            {
                float* e = expected.getWritePointer (ch, offset);
                const float* s = src.getReadPointer (ch, offset);
                if (c.destinationClear)
                    juce::FloatVectorOperations::copyWithMultiply (e, s, c.gain, c.n);
                else
                    juce::FloatVectorOperations::addWithMultiply (e, s, c.gain, c.n);
            }
        RoutingBuffers::addScaled (dst, offset, src, offset, c.n, c.gain);
        EXPECT_EQ (dst.hasBeenCleared(), c.destinationClear && ! expectWritten) << "n " << c.n << ", gain " << c.gain;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (dst.getSample (ch, i), expected.getSample (ch, i))
                    << "n " << c.n << ", gain " << c.gain << (c.destinationClear ? ", into a clear buffer" : "")
                    << ", channel " << ch << ", sample " << i;
    }
}

// The envelopes' running-flag rows taken for writing in a block are all zero again after the next
// resize, whichever envelope and voice (the first, the last, several at once), for blocks shorter
// and longer than a short clear, and again when they are taken after that.
TEST (RoutingBuffers, ResizeClearsEveryTakenEnvelopeFlagRow)
{
    struct Row
    {
        int m, v;
    };
    const std::vector<std::vector<Row>> takes = { { { 0, 0 } }, { { 4, 15 } }, { { 2, 7 }, { 2, 8 }, { 3, 7 } },
                                                  { { 0, 15 }, { 1, 0 }, { 4, 0 }, { 4, 1 } } };
    for (int block : { 1, 5, 7, 8, 17, 512 })
        for (const auto& rows : takes)
        {
            auto rb = std::make_unique<RoutingBuffers>();
            rb->resize (512);
            rb->resize (block);
            for (const Row& r : rows)
            {
                uint8_t* flags = rb->msegActiveForWriting (r.m, r.v);
                for (int i = 0; i < block; ++i)
                    flags[i] = 1;
                EXPECT_TRUE (rb->msegActiveWritten[r.m][r.v]);
            }
            rb->resize (block);
            for (int m = 0; m < 5; ++m)
                for (int v = 0; v < RoutingBuffers::kNumVoices; ++v)
                {
                    EXPECT_FALSE (rb->msegActiveWritten[m][v]) << "envelope " << m << ", voice " << v;
                    const uint8_t* flags = rb->msegActive (m, v);
                    for (int i = 0; i < block; ++i)
                        ASSERT_EQ (flags[i], 0) << "envelope " << m << ", voice " << v << ", block " << block << ", sample " << i;
                }
            // Taken again after the clear: the next resize clears them once more.
            for (const Row& r : rows)
                rb->msegActiveForWriting (r.m, r.v)[block - 1] = 1;
            rb->resize (block);
            for (const Row& r : rows)
                EXPECT_EQ (rb->msegActive (r.m, r.v)[block - 1], 0) << "envelope " << r.m << ", voice " << r.v << ", block " << block;
        }
}

// Once the renderer marks the voices it rendered, the resize passes by the other voices' sources
// and envelopes. A buffer with something in it is still cleared whenever it may hold it: written by
// a marked voice, an envelope whose flag row was taken, or an older block's tail left behind by a
// clear shorter than the buffer, even through blocks whose marks name no voice at all.
TEST (RoutingBuffers, AMarkOfTheVoicesRenderedStillClearsEveryBufferThatHoldsSomething)
{
    struct MarkCase
    {
        const char* name;
        juce::AudioBuffer<float>& (*pick) (RoutingBuffers&);
        int voice;
        uint32_t mark;   // the renderer's mark in the block that writes
        bool takesRow;   // the writer takes the voice's flag row of envelope 3 too
    };
    const MarkCase cases[] = {
        { "a marked voice's bank A", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.perVoiceOscBuffers[0][3]; }, 3, 1u << 3, false },
        { "a marked voice's bank D", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.perVoiceOscBuffers[3][15]; }, 15, 0x8001u, false },
        { "a marked voice's noise", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.perVoiceNoiseBuffers[0]; }, 0, 1u, false },
        { "a marked voice's sampler", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.perVoiceSamplerBuffers[9]; }, 9, RoutingBuffers::kAllVoices, false },
        { "a marked voice's MSEG 1", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.perVoiceMSEGBuffers[0][6]; }, 6, 1u << 6, false },
        { "an envelope whose row was taken", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.perVoiceMSEGBuffers[2][11]; }, 11, 0u, true },
        { "a filter input, whatever the mark", [] (RoutingBuffers& r) -> juce::AudioBuffer<float>& { return r.perVoiceFilterBuffers[1][4]; }, 4, 0u, false },
    };
    auto write = [] (juce::AudioBuffer<float>& b, int from, int to, float x) {
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = from; i < to; ++i)
                b.setSample (ch, i, x);
    };
    for (int prepared : { 17, 512 })
        for (int block : { 1, 17 })
            for (const auto& c : cases)
            {
                SCOPED_TRACE (::testing::Message() << c.name << ", prepared " << prepared << ", block " << block);
                auto rb = std::make_unique<RoutingBuffers>();
                rb->resize (prepared);
                rb->resize (block);
                auto& b = c.pick (*rb);
                write (b, 0, block, 0.5f);
                if (c.takesRow)
                    rb->msegActiveForWriting (2, c.voice)[0] = 1;
                rb->markVoicesRendered (c.mark);
                rb->resize (block);
                for (int ch = 0; ch < b.getNumChannels(); ++ch)
                    ASSERT_EQ (b.getSample (ch, block - 1), 0.0f) << "channel " << ch;
            }
    // Written whole, then blocks that clear only their length and render no voice: the longer
    // blocks after them must find the older tail cleared.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto rb = std::make_unique<RoutingBuffers>();
        rb->resize (512);
        auto& b = c.pick (*rb);
        write (b, 0, 512, 0.25f);
        if (c.takesRow)
            rb->msegActiveForWriting (2, c.voice)[0] = 1;
        rb->markVoicesRendered (c.mark);
        for (int block : { 1, 17, 17, 1, 300 })
        {
            rb->resize (block);
            rb->markVoicesRendered (0);
        }
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = 0; i < 300; ++i)
                ASSERT_EQ (b.getSample (ch, i), 0.0f) << "channel " << ch << ", sample " << i;
        rb->resize (512);
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            EXPECT_EQ (b.getSample (ch, 511), 0.0f) << "channel " << ch;
        // Cleared whole at last: the voice is no longer looked at unless rendered again.
        rb->markVoicesRendered (0);
        EXPECT_EQ (rb->voicesClearedByNextResize(), 0u);
    }
    // Without a mark (a caller writing the buffers itself) every voice is looked at.
    auto rb = std::make_unique<RoutingBuffers>();
    rb->resize (64);
    EXPECT_EQ (rb->voicesClearedByNextResize(), RoutingBuffers::kAllVoices);
}

namespace
{
// What a resize leaves of the envelope rows: every sample of each voice's five envelope buffers,
// their clear marks, the flags up to the block's length and the marks of the rows taken.
struct EnvelopeRows
{
    std::vector<float> samples;
    std::vector<uint8_t> flags;
    std::vector<bool> clear, written;
    std::vector<uint16_t> rowsWritten;
    uint32_t voicesToClear = 0;
    bool operator== (const EnvelopeRows& o) const
    {
        return samples == o.samples && flags == o.flags && clear == o.clear && written == o.written && rowsWritten == o.rowsWritten
               && voicesToClear == o.voicesToClear;
    }
};

EnvelopeRows envelopeRowsOf (RoutingBuffers& rb, int flagsLength)
{
    EnvelopeRows out;
    for (int m = 0; m < 5; ++m)
    {
        out.rowsWritten.push_back (rb.msegRowsWritten[m]);
        for (int v = 0; v < RoutingBuffers::kNumVoices; ++v)
        {
            auto& b = rb.perVoiceMSEGBuffers[(size_t) m][(size_t) v];
            for (int i = 0; i < b.getNumSamples(); ++i)
                out.samples.push_back (b.getSample (0, i));
            out.clear.push_back (b.hasBeenCleared());
            out.written.push_back (rb.msegActiveWritten[m][v]);
            for (int i = 0; i < flagsLength; ++i)
                out.flags.push_back (rb.msegActive (m, v)[i]);
        }
    }
    rb.markVoicesRendered (0);
    out.voicesToClear = rb.voicesClearedByNextResize();
    return out;
}

// A player's write of a whole block: its level over every sample and its flags.
void writeEnvelopeRow (RoutingBuffers& rb, int m, int v, float level, int n)
{
    float* out = rb.perVoiceMSEGBuffers[(size_t) m][(size_t) v].getWritePointer (0);
    uint8_t* flags = rb.msegActiveForWriting (m, v);
    for (int i = 0; i < n; ++i)
    {
        out[i] = level;
        flags[i] = 1;
    }
}

// The block's rows as a render leaves them: MSEG 1 of voices 3 and 7 and MSEG 5 of voice 15 held
// (asked to stand when ask is set), MSEG 2 of voice 3 playing something else.
void renderEnvelopeRows (RoutingBuffers& rb, int n, bool ask)
{
    writeEnvelopeRow (rb, 0, 3, 0.75f, n);
    writeEnvelopeRow (rb, 0, 7, 0.75f, n);
    writeEnvelopeRow (rb, 1, 3, 0.5f, n);
    writeEnvelopeRow (rb, 4, 15, 0.25f, n);
    if (ask)
    {
        rb.leaveEnvelopeRowsStanding (0, (1u << 3) | (1u << 7), 0.75f);
        rb.leaveEnvelopeRowsStanding (4, 1u << 15, 0.25f);
    }
    rb.markVoicesRendered ((1u << 3) | (1u << 7) | (1u << 15));
}
} // namespace

// Rows asked to stand are left by the next resize only for a block of their length in a set that
// does not grow; in every other case, and once cleared by the render after it, the set must be as a
// resize that was asked nothing leaves it, to the bit and to the clear marks.
TEST (RoutingBuffers, StandingEnvelopeRowsHoldOnlyIntoABlockOfTheirLength)
{
    struct StandCase
    {
        const char* name;
        int next;           // the next block's length, 0 for the rendered block's
        bool takeBack;      // a later render of the block takes the requests back
        bool resizeTwice;   // a second resize follows with no render in between
        bool stands;        // the rows stand after the (last) resize
    };
    const StandCase cases[] = {
        { "the same length", 0, false, false, true },
        { "a shorter block", 1, false, false, false },
        { "a block that grows the set", 1024, false, false, false },
        { "requests taken back", 0, true, false, false },
        { "two resizes without a render", 0, false, true, false },
    };
    for (int prepared : { 0, 512 })
        for (int block : { 2, 5, 8, 17, 64 })
            for (const auto& c : cases)
            {
                const int size = prepared == 0 ? block : prepared;
                const int next = c.next == 0 ? block : c.next;
                SCOPED_TRACE (::testing::Message() << c.name << ", prepared " << size << ", block " << block);
                auto asked = std::make_unique<RoutingBuffers>();
                auto plain = std::make_unique<RoutingBuffers>();
                for (auto* rb : { asked.get(), plain.get() })
                {
                    rb->resize (size);
                    rb->resize (block);
                    // An older block's rows, so that a clear of the wrong rows shows.
                    renderEnvelopeRows (*rb, block, false);
                    rb->resize (block);
                    renderEnvelopeRows (*rb, block, rb == asked.get());
                    if (c.takeBack)
                        rb->takeBackStandingRowRequests();
                    rb->resize (next);
                    if (c.resizeTwice)
                        rb->resize (next);
                }
                EXPECT_EQ (asked->msegRowsStanding[0], c.stands ? (1u << 3) | (1u << 7) : 0u);
                EXPECT_EQ (asked->msegRowsStanding[4], c.stands ? 1u << 15 : 0u);
                for (int m : { 1, 2, 3 })
                    EXPECT_EQ (asked->msegRowsStanding[m], 0u);
                if (! c.stands)
                {
                    EXPECT_TRUE (envelopeRowsOf (*asked, next) == envelopeRowsOf (*plain, next));
                    continue;
                }
                EXPECT_EQ (asked->msegStandingLevel[0], 0.75f);
                EXPECT_EQ (asked->msegStandingLevel[4], 0.25f);
                // Standing: held, taken and not marked clear, while every other row is cleared.
                struct Row
                {
                    int m, v;
                    float level;
                };
                for (const Row& r : { Row { 0, 3, 0.75f }, Row { 0, 7, 0.75f }, Row { 4, 15, 0.25f } })
                {
                    const auto& b = asked->perVoiceMSEGBuffers[(size_t) r.m][(size_t) r.v];
                    EXPECT_FALSE (b.hasBeenCleared());
                    EXPECT_TRUE (asked->msegActiveWritten[r.m][r.v]);
                    EXPECT_NE (asked->msegRowsWritten[r.m] & (1u << r.v), 0u);
                    for (int i = 0; i < block; ++i)
                    {
                        ASSERT_EQ (b.getSample (0, i), r.level) << "sample " << i;
                        ASSERT_EQ (asked->msegActive (r.m, r.v)[i], 1) << "sample " << i;
                    }
                }
                const auto& other = asked->perVoiceMSEGBuffers[1][3];
                for (int i = 0; i < block; ++i)
                {
                    ASSERT_EQ (other.getSample (0, i), 0.0f);
                    ASSERT_EQ (asked->msegActive (1, 3)[i], 0);
                }
                EXPECT_FALSE (asked->msegActiveWritten[1][3]);
                EXPECT_NE (asked->voicesClearedByNextResize() & (1u << 15), 0u);
                // Cleared by the render after the resize: as the resize would have left them.
                asked->clearStandingEnvelopeRows (0, (1u << 3) | (1u << 7));
                asked->clearStandingEnvelopeRows (4, 1u << 15);
                EXPECT_EQ (asked->msegRowsStanding[0], 0u);
                EXPECT_EQ (asked->msegRowsStanding[4], 0u);
                EXPECT_TRUE (envelopeRowsOf (*asked, block) == envelopeRowsOf (*plain, block));
                // And the next resize clears what the render writes into them as ever.
                for (auto* rb : { asked.get(), plain.get() })
                {
                    writeEnvelopeRow (*rb, 0, 7, 0.125f, block);
                    rb->resize (block);
                }
                EXPECT_TRUE (envelopeRowsOf (*asked, block) == envelopeRowsOf (*plain, block));
            }
}
