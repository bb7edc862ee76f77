#include "engine/modulation/CQUOXMSEGEnvelope.h"

#include "engine/modulation/MSEGTestPoints.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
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
        // A second voice's player of the same shape, started later: it reaches the hold later and
        // meets the first one's step through the block's shared entry.
        other.init (&timing, &data, &edited, 6);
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
                other.noteOff (0.8f);
                break;
            case Change::fastRelease:
                player.fastRelease = true;
                other.fastRelease = true;
                break;
            case Change::restart:
                player.start();
                other.start();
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

    // One host block of both players, played as the voice loop plays them when the shortcut is
    // allowed: one shared entry for the block, taken inline by the player after the one that filled it. The second player starts at startOtherAt.
    std::vector<float> play (int n, bool shortcut, int blockIndex, int startOtherAt)
    {
        if (blockIndex == startOtherAt)
            other.start();
        std::vector<float> out ((size_t) (2 * n), -1.0f);
        CQUOXMSEGEnvelope::SharedHoldStep shared;
        CQUOXMSEGEnvelope* players[] = { &player, &other };
        for (int p = 0; p < 2; ++p)
        {
            float* o = out.data() + p * n;
            if (shortcut && (players[p]->playSharedHold (shared, o, 0, n) || players[p]->playHeld (o, 0, n, &shared)))
                ++shortcutsTaken[p];
            else
                players[p]->getEnvelopeBlock (o, 0, n, false);
        }
        return out;
    }

    MSEGPlayTiming timing;
    CQUOXMSEGData data, edited;
    CQUOXMSEGEnvelope player, other;
    int shortcutsTaken[2] {};
};

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }

void expectSameState (const Rig& a, const Rig& b, const char* where)
{
    SCOPED_TRACE (where);
    for (int p = 0; p < 2; ++p)
    {
        const auto& x = p == 0 ? a.player : a.other;
        const auto& y = p == 0 ? b.player : b.other;
        SCOPED_TRACE (testing::Message() << "player " << p);
        EXPECT_EQ (x.active, y.active);
        EXPECT_EQ (x.level, y.level);
        EXPECT_EQ (x.curveState, y.curveState);
        EXPECT_EQ (x.segmentIndex, y.segmentIndex);
        EXPECT_EQ (x.positionInSegment, y.positionInSegment);
        EXPECT_EQ (x.sampleCounter, y.sampleCounter);
        EXPECT_EQ (x.releasing, y.releasing);
        for (const auto* copies : { &a.data, &a.edited })
        {
            const auto& other = copies == &a.data ? b.data : b.edited;
            const int slot = x.voiceSlot;
            EXPECT_EQ (copies->displaySegment[slot].load(), other.displaySegment[slot].load());
            EXPECT_EQ (copies->displayPosition[slot].load(), other.displayPosition[slot].load());
            EXPECT_EQ (copies->displayLength[slot].load(), other.displayLength[slot].load());
            EXPECT_EQ (copies->displayActive[slot].load(), other.displayActive[slot].load());
        }
    }
    EXPECT_EQ (a.data.needsRecalc.load(), b.data.needsRecalc.load());
    EXPECT_EQ (a.data.positionsChanged.load(), b.data.positionsChanged.load());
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
                const int startOtherAt = blocks / 8;
                for (int b = 0; b < blocks; ++b)
                {
                    if (b == changeAt)
                    {
                        stepped.apply (change);
                        shortcut.apply (change);
                    }
                    const auto want = stepped.play (block, false, b, startOtherAt);
                    const auto got = shortcut.play (block, true, b, startOtherAt);
                    for (int i = 0; i < 2 * block; ++i)
                        ASSERT_TRUE (sameBits (want[(size_t) i], got[(size_t) i]))
                            << "block " << b << " sample " << i << ": " << want[(size_t) i] << " vs " << got[(size_t) i];
                    if (b == changeAt || b == blocks - 1)
                        expectSameState (stepped, shortcut, b == changeAt ? "after the change" : "at the end");
                }
                // The holds of all but the last shape are played by the shortcut, by both players.
                for (int taken : shortcut.shortcutsTaken)
                    if (shape != Shape::sustainIsLastPoint)
                        EXPECT_GT (taken, 0);
                    else
                        EXPECT_EQ (taken, 0);
            }
}

// A kept step (playKeptHold) is taken only by a player whose whole held record is the one the
// entry expects: a change of any member of it between two calls leaves the player and its output
// untouched, for the ordinary step to play. A curve state of -0, which the ordinary step takes as
// the end of a falling curve, is refused too; the ordinary step then plays what the kept one would.
TEST (CQUOXMSEGEnvelopeHold, AKeptStepIsTakenOnlyWithTheWholeHeldRecordAsKept)
{
    struct RecordChange
    {
        const char* name;
        void (*apply) (CQUOXMSEGEnvelope&, CQUOXMSEGData& otherShape, MSEGPlayTiming& otherTiming);
        bool ordinaryStepHolds; // the ordinary hold step still takes the player
    };
    const RecordChange changes[] = {
        { "nothing", [] (CQUOXMSEGEnvelope&, CQUOXMSEGData&, MSEGPlayTiming&) {}, true },
        { "another shape", [] (CQUOXMSEGEnvelope& p, CQUOXMSEGData& s, MSEGPlayTiming&) { p.data = &s; }, false },
        { "another timing", [] (CQUOXMSEGEnvelope& p, CQUOXMSEGData&, MSEGPlayTiming& t) { p.timing = &t; }, true },
        { "another edited copy", [] (CQUOXMSEGEnvelope& p, CQUOXMSEGData& s, MSEGPlayTiming&) { p.editedData = &s; }, true },
        { "segment", [] (CQUOXMSEGEnvelope& p, CQUOXMSEGData&, MSEGPlayTiming&) { ++p.segmentIndex; }, false },
        { "position", [] (CQUOXMSEGEnvelope& p, CQUOXMSEGData&, MSEGPlayTiming&) { --p.positionInSegment; }, false },
        { "curve state", [] (CQUOXMSEGEnvelope& p, CQUOXMSEGData&, MSEGPlayTiming&) { p.curveState = 1.0e-300; }, false },
        { "curve state -0", [] (CQUOXMSEGEnvelope& p, CQUOXMSEGData&, MSEGPlayTiming&) { p.curveState = -0.0; }, true },
        { "inactive", [] (CQUOXMSEGEnvelope& p, CQUOXMSEGData&, MSEGPlayTiming&) { p.active = false; }, false },
        { "fast release", [] (CQUOXMSEGEnvelope& p, CQUOXMSEGData&, MSEGPlayTiming&) { p.fastRelease = true; }, false },
        { "released", [] (CQUOXMSEGEnvelope& p, CQUOXMSEGData&, MSEGPlayTiming&) { p.released = true; }, false },
        { "releasing", [] (CQUOXMSEGEnvelope& p, CQUOXMSEGData&, MSEGPlayTiming&) { p.releasing = true; }, false },
        { "direction", [] (CQUOXMSEGEnvelope& p, CQUOXMSEGData&, MSEGPlayTiming&) { p.rising = ! p.rising; }, false },
    };
    for (int block : { 1, 17, 64 })
        for (const auto& c : changes)
        {
            SCOPED_TRACE (testing::Message() << c.name << ", block " << block);
            // A player held on the falling decay of its shape, with the step kept from its hold.
            Rig rig (Shape::fallingIntoSustain);
            CQUOXMSEGEnvelope::SharedHoldStep kept;
            std::vector<float> out ((size_t) block);
            for (int b = 0; b < 4800 && kept.data == nullptr; ++b)
                if (! rig.player.playHeld (out.data(), 0, block, &kept))
                    rig.player.getEnvelopeBlock (out.data(), 0, block, false);
            ASSERT_NE (kept.data, nullptr);
            ASSERT_FALSE (rig.player.rising);
            const CQUOXMSEGEnvelope::KeptHoldPlay step (kept, rig.data, &rig.timing, &rig.edited);

            CQUOXMSEGData otherShape;
            makeShape (otherShape, Shape::fallingIntoSustain);
            MSEGPlayTiming otherTiming = rig.timing;
            CQUOXMSEGEnvelope changed = rig.player;
            c.apply (changed, otherShape, otherTiming);
            const CQUOXMSEGEnvelope before = changed;
            std::vector<float> got ((size_t) block, -1.0f);
            const bool took = changed.playKeptHold (step, got.data(), 0, block);
            EXPECT_EQ (took, c.name == std::string ("nothing"));
            if (! took)
            {
                for (float x : got)
                    ASSERT_EQ (x, -1.0f);
                EXPECT_EQ (changed.sampleCounter, before.sampleCounter);
                EXPECT_EQ (changed.level, before.level);
                EXPECT_EQ (changed.segmentStart, before.segmentStart);
                EXPECT_EQ (changed.cachedSegment, before.cachedSegment);
                EXPECT_EQ (changed.lastSegmentBound, before.lastSegmentBound);
            }
            // What the ordinary hold step makes of the same player: where it holds, the kept step
            // (when taken) plays the same, to the bit.
            CQUOXMSEGEnvelope ordinary = before;
            std::vector<float> want ((size_t) block, -1.0f);
            CQUOXMSEGEnvelope::SharedHoldStep shared;
            EXPECT_EQ (ordinary.playHeld (want.data(), 0, block, &shared), c.ordinaryStepHolds);
            if (took)
                for (int i = 0; i < block; ++i)
                    ASSERT_TRUE (sameBits (want[(size_t) i], got[(size_t) i])) << "sample " << i;
        }
}
