#include "engine/modulation/CQUOXMSEGEnvelope.h"

#include "engine/modulation/MSEGTestPoints.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// playHeld must be a pure shortcut: a player that takes it whenever it agrees plays, ends up and
// publishes exactly what a player stepping every sample does, whatever happens between two blocks.
namespace
{
using namespace quox::test;

enum class Shape
{
    fallingIntoSustain, // attack up, curved decay down onto the sustain level
    risingIntoSustain,  // both segments up, the second one bent
    zeroLengthDecay,    // the decay is a jump onto the sustain level
    flatBentDecay,      // a flat decay of the strongest bend, whose constants disagree with its direction
    sustainIsLastPoint  // the hold point ends the shape: reaching it ends the player
};

void makeShape (CQUOXMSEGData& d, Shape s)
{
    switch (s)
    {
        case Shape::fallingIntoSustain:
            setPoints (d, { makePoint (0.0, 0.0), makePoint (0.1, 1.0, 0.5f, true), makePoint (0.3, 0.6, 0.3f, false, true),
                            makePoint (1.0, 0.0) });
            setTimes (d, 5.0, 10.0, 20.0);
            break;
        case Shape::risingIntoSustain:
            setPoints (d, { makePoint (0.0, 0.0), makePoint (0.2, 0.3, 0.8f, true), makePoint (0.5, 0.8, 0.2f, false, true),
                            makePoint (1.0, 0.0) });
            setTimes (d, 4.0, 6.0, 10.0);
            break;
        case Shape::zeroLengthDecay:
            setPoints (d, { makePoint (0.0, 0.0), makePoint (0.1, 0.7, 0.5f, true), makePoint (0.1, 0.45, 0.5f, false, true),
                            makePoint (1.0, 0.0) });
            setTimes (d, 10.0, 0.0, 90.0);
            break;
        case Shape::flatBentDecay:
            setPoints (d, { makePoint (0.0, 0.0), makePoint (0.1, 1.0, 0.5f, true), makePoint (0.2, 1.0, 0.0f, false, true),
                            makePoint (1.0, 0.0) });
            setTimes (d, 1.0, 1.0, 8.0);
            break;
        case Shape::sustainIsLastPoint:
            setPoints (d, { makePoint (0.0, 0.0), makePoint (0.5, 1.0, 0.5f, true), makePoint (1.0, 0.7, 0.5f, false, true) });
            setTimes (d, 2.0, 2.0, 0.0);
            break;
    }
    d.updateSegmentTimes();
}

// What happens to both players, or their shape, between two blocks.
enum class Change
{
    nothing,
    noteOff,
    fastRelease,
    restart,
    sustainEditedAndMarked, // the level of the hold point moves, with the rebuild asked for
    sustainEditedUnmarked,  // the same without the request: the step reads the points as they are
    rebuildAsked,
    rateChanged,
    loopSwitchedOn,
    timesEdited
};

struct Rig
{
    explicit Rig (Shape s)
    {
        timing.sampleRate = 48000;
        makeShape (data, s);
        player.init (&timing, &data, &edited, 5);
        player.start();
    }

    void apply (Change c)
    {
        auto sustainPoint = [this]() -> MSEGControlPoint& { return data.controlPoints[(size_t) data.sustainIndex]; };
        switch (c)
        {
            case Change::nothing:
                break;
            case Change::noteOff:
                player.noteOff (0.8f);
                break;
            case Change::fastRelease:
                player.fastRelease = true;
                break;
            case Change::restart:
                player.start();
                break;
            case Change::sustainEditedAndMarked:
                sustainPoint().yVal = 0.25;
                data.needsRecalc = 1;
                break;
            case Change::sustainEditedUnmarked:
                sustainPoint().yVal = 0.35;
                break;
            case Change::rebuildAsked:
                data.needsRecalc = 1;
                break;
            case Change::rateChanged:
                timing.sampleRate = 44100;
                break;
            case Change::loopSwitchedOn:
                data.loopEnabled = true;
                data.loopStartIndex = 1;
                break;
            case Change::timesEdited:
                setTimes (data, 3.0, 20.0, 20.0);
                data.updateSegmentTimes();
                data.needsRecalc = 1;
                break;
        }
    }

    // One host block, played as the voice loop plays it when the shortcut is allowed.
    std::vector<float> play (int n, bool shortcut)
    {
        std::vector<float> out ((size_t) n, -1.0f);
        if (shortcut && player.playHeld (out.data(), 0, n))
            ++shortcutsTaken;
        else
            player.getEnvelopeBlock (out.data(), 0, n, false);
        return out;
    }

    MSEGPlayTiming timing;
    CQUOXMSEGData data, edited;
    CQUOXMSEGEnvelope player;
    int shortcutsTaken = 0;
};

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }

void expectSameState (const Rig& a, const Rig& b, const char* where)
{
    SCOPED_TRACE (where);
    EXPECT_EQ (a.player.active, b.player.active);
    EXPECT_EQ (a.player.level, b.player.level);
    EXPECT_EQ (a.player.curveState, b.player.curveState);
    EXPECT_EQ (a.player.segmentIndex, b.player.segmentIndex);
    EXPECT_EQ (a.player.positionInSegment, b.player.positionInSegment);
    EXPECT_EQ (a.player.sampleCounter, b.player.sampleCounter);
    EXPECT_EQ (a.player.releasing, b.player.releasing);
    EXPECT_EQ (a.data.needsRecalc.load(), b.data.needsRecalc.load());
    for (const auto* copies : { &a.data, &a.edited })
    {
        const auto& other = copies == &a.data ? b.data : b.edited;
        EXPECT_EQ (copies->displaySegment[5].load(), other.displaySegment[5].load());
        EXPECT_EQ (copies->displayPosition[5].load(), other.displayPosition[5].load());
        EXPECT_EQ (copies->displayLength[5].load(), other.displayLength[5].load());
        EXPECT_EQ (copies->displayActive[5].load(), other.displayActive[5].load());
    }
}
} // namespace

TEST (CQUOXMSEGEnvelopeHold, ShortcutPlaysWhatSteppingPlaysAcrossEveryChangeBetweenBlocks)
{
    const Shape shapes[] = { Shape::fallingIntoSustain, Shape::risingIntoSustain, Shape::zeroLengthDecay,
                             Shape::flatBentDecay, Shape::sustainIsLastPoint };
    const Change changes[] = { Change::nothing,      Change::noteOff,       Change::fastRelease,
                               Change::restart,      Change::sustainEditedAndMarked, Change::sustainEditedUnmarked,
                               Change::rebuildAsked, Change::rateChanged,   Change::loopSwitchedOn,
                               Change::timesEdited };
    for (Shape shape : shapes)
        for (Change change : changes)
            for (int block : { 1, 2, 3, 17, 64 })
            {
                SCOPED_TRACE (testing::Message() << "shape " << (int) shape << " change " << (int) change << " block " << block);
                Rig stepped (shape), shortcut (shape);
                // Long enough to reach the hold (up to 15 ms) and to play on after the change.
                const int blocks = 4800 / block + 2;
                const int changeAt = blocks / 2;
                for (int b = 0; b < blocks; ++b)
                {
                    if (b == changeAt)
                    {
                        stepped.apply (change);
                        shortcut.apply (change);
                    }
                    const auto want = stepped.play (block, false);
                    const auto got = shortcut.play (block, true);
                    for (int i = 0; i < block; ++i)
                        ASSERT_TRUE (sameBits (want[(size_t) i], got[(size_t) i]))
                            << "block " << b << " sample " << i << ": " << want[(size_t) i] << " vs " << got[(size_t) i];
                    if (b == changeAt || b == blocks - 1)
                        expectSameState (stepped, shortcut, b == changeAt ? "after the change" : "at the end");
                }
                // The holds of all but the last shape are played by the shortcut.
                if (shape != Shape::sustainIsLastPoint)
                    EXPECT_GT (shortcut.shortcutsTaken, 0);
                else
                    EXPECT_EQ (shortcut.shortcutsTaken, 0);
            }
}
