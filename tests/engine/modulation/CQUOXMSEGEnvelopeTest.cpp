/*
 * Checks the envelope player from outside: a test builds a shape in a Rig, starts the player,
 * renders samples and compares them, and the player's public state, with values worked out by
 * hand. Points are set first, then the times that stretch them, and start() comes before the
 * rendering; note-offs and edits fall between two render calls. Most tests render through
 * getEnvelopeBlock, while the step patterns go sample by sample through getEnvelopeValue. The
 * player works on the shape and timing owned by the Rig, so a test can change either one while the
 * player runs. The synced tests at the end take the position from the host instead of counting
 * samples.
 */
#include "engine/modulation/CQUOXMSEGEnvelope.h"

#include "engine/modulation/MSEGTestPoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using namespace quox::test;
// One millisecond is 48 samples at this rate, which the sample counts in the tests rely on: 10 ms
// are 480 samples. A segment takes one sample more than its length, for its end.
constexpr int kRate = 48000;

// The built-in ADSR with 1 ms attack, 10 ms decay and 10 ms release.
void makeADSR (CQUOXMSEGData& d)
{
    // The shape comes first, since setTimes gives times to the points that are there;
    // updateSegmentTimes then brings the segments in line with both.
    d.initToADSR (0);
    setTimes (d, 1.0, 10.0, 10.0);
    d.updateSegmentTimes();
}

// The player keeps the addresses of timing, data and edited from init on, so a Rig has to stay
// where it was built and must not be copied or moved. Its voice slot is 3, the index at which the
// display tests read the published position.
struct Rig
{
    Rig()
    {
        timing.sampleRate = kRate;
        player.init (&timing, &data, &edited, 3);
    }

    std::vector<float> block (int n, bool ignoreSustain = false)
    {
        // -1 lies outside the range of the levels, so a sample the player fails to write shows up
        // in the comparisons instead of passing as silence.
        std::vector<float> out ((size_t) n, -1.0f);
        player.getEnvelopeBlock (out.data(), 0, n, ignoreSustain);
        return out;
    }

    MSEGPlayTiming timing;
    CQUOXMSEGData data, edited;
    // Declared after the objects it points to, so it is destroyed before them.
    CQUOXMSEGEnvelope player;
};
} // namespace

TEST (CQUOXMSEGEnvelope, NewPlayerIsSilent)
{
    // start() is left out on purpose: an idle player has to fill its block with zeros, and a
    // note-off must not mark it as released.
    Rig rig;
    for (float v : rig.block (100))
        EXPECT_EQ (v, 0.0f);
    EXPECT_FALSE (rig.player.active);
    EXPECT_EQ (rig.player.getEnvelopeValue (0), 0.0f);
    rig.player.noteOff (1.0f); // nothing to release
    EXPECT_FALSE (rig.player.released);
}

TEST (CQUOXMSEGEnvelope, FastReleaseFromFullLevelReachesZeroAfter960SamplesAt48kHz)
{
    Rig rig;
    makeADSR (rig.data);
    rig.player.start();
    // Setting the level by hand skips the attack, so the fade runs over the full range from 1 to
    // 0.
    rig.player.level = 1.0;
    rig.player.fastRelease = true;

    const auto out = rig.block (960);
    // A fall of 50 per second takes 1 / 50 s = 20 ms from full level, which is 960 samples of
    // about 0.00104 each.
    const float step = 50.0f / 48000.0f;
    for (int i = 0; i < 959; ++i)
    {
        ASSERT_GT (out[(size_t) i], 0.0f) << i;
        // The level falls in double precision; the output is its single-precision value.
        ASSERT_NEAR (out[(size_t) i], 1.0 - (i + 1) * (double) step, 1e-7) << i;
    }
    EXPECT_EQ (out[959], 0.0f); // 20 ms
    // Sample 960 reaches zero but does not stop the player; the stop comes with the next sample,
    // which the one-sample block below renders.
    EXPECT_TRUE (rig.player.active);

    rig.player.noteOff (0.5f); // during the fade only remembered
    EXPECT_TRUE (rig.player.pendingRelease);
    EXPECT_FALSE (rig.player.released);

    EXPECT_EQ (rig.block (1)[0], 0.0f);
    EXPECT_FALSE (rig.player.active);
    EXPECT_EQ (rig.edited.displayLength[3].load(), CQUOXMSEGData::kIdleDisplayLength);
}

TEST (CQUOXMSEGEnvelope, FastReleaseTakesTwentyMillisecondsAtAnyRate)
{
    for (int rate : { 44100, 96000 })
    {
        Rig rig;
        rig.timing.sampleRate = rate;
        makeADSR (rig.data);
        rig.player.start();
        rig.player.level = 1.0;
        rig.player.fastRelease = true;
        int samples = 0;
        // Blocks of one sample let the count stop exactly where the player does: 882 + 1 at 44.1
        // kHz, 1920 + 1 at 96 kHz. The bound of one second ends the loop if the fade never
        // finishes.
        while (rig.player.active && samples < rate)
        {
            rig.block (1);
            ++samples;
        }
        // One sample more than the fade, for the stop; 1 sample of rounding either way.
        EXPECT_NEAR (samples, 0.02 * rate + 1, 1.5) << rate;
    }
}

TEST (CQUOXMSEGEnvelope, ADSRRisesHoldsAtSustainAndReleasesToZero)
{
    Rig rig;
    makeADSR (rig.data);
    rig.player.start();

    const auto attack = rig.block (48 + 1); // 1 ms at 48 kHz, and the segment's last sample
    for (size_t i = 1; i < attack.size(); ++i)
        ASSERT_GE (attack[i], attack[i - 1]) << i;
    EXPECT_NEAR (attack.back(), 1.0f, 1e-6);

    const auto held = rig.block (20000); // far beyond the decay: held at the sustain level
    // The decay takes 480 samples and its end sample, so from 1000 on the hold is well
    // established. The sustain level of this shape is 1, the same as the peak.
    for (size_t i = 1000; i < held.size(); ++i)
        ASSERT_EQ (held[i], 1.0f) << i;
    EXPECT_TRUE (rig.player.active);
    // While it holds, the player stays in the decay segment, from point 1 to point 2; the release
    // segment is entered by the note-off.
    EXPECT_EQ (rig.player.segmentIndex, 1);

    rig.player.noteOff (1.0f);
    EXPECT_TRUE (rig.player.releasing);
    const auto release = rig.block (480 + 1); // 10 ms
    EXPECT_LE (release.front(), 1.0f);
    for (size_t i = 1; i < release.size(); ++i)
        ASSERT_LE (release[i], release[i - 1]) << i;
    EXPECT_NEAR (release.back(), 0.0f, 1e-6);

    // A normal release ends with its last segment's end sample, so 481 samples are enough and no
    // further one is needed for the stop, unlike after a fast release.
    EXPECT_FALSE (rig.player.active);
    for (float v : rig.block (10))
        EXPECT_EQ (v, 0.0f);
}

TEST (CQUOXMSEGEnvelope, ReleaseStartsFromTheLevelReached)
{
    Rig rig;
    makeADSR (rig.data);
    rig.player.start();
    const auto attack = rig.block (24); // halfway up the attack
    const float reached = attack.back();
    // The wide bounds hold for a bent attack as well. They make sure the level is clearly apart
    // from 0 and from the sustain level, so that a release starting from either would be noticed.
    ASSERT_GT (reached, 0.05f);
    ASSERT_LT (reached, 0.95f);
    rig.player.noteOff (1.0f);
    const auto release = rig.block (481);
    EXPECT_NEAR (release[0], reached, 0.01f);
    for (float v : release)
        EXPECT_LE (v, reached + 1e-6f);
}

TEST (CQUOXMSEGEnvelope, ADRWithoutSustainPointIgnoresNoteOffAndStopsAtItsEnd)
{
    // Both players get the same shape and the same blocks; the note-off for b at sample 100, in
    // the decay, is the one difference. Without a sustain point it sets released but starts no
    // release, so the outputs must stay equal to the bit.
    Rig a, b;
    for (auto* rig : { &a, &b })
    {
        rig->data.initToADR (0);
        setTimes (rig->data, 1.0, 10.0, 0.0);
        rig->data.updateSegmentTimes();
        rig->player.start();
    }
    const auto firstA = a.block (100);
    const auto firstB = b.block (100);
    b.player.noteOff (1.0f);
    EXPECT_TRUE (b.player.released);
    EXPECT_FALSE (b.player.releasing);
    EXPECT_EQ (firstA, firstB);
    EXPECT_EQ (a.block (1000), b.block (1000));

    EXPECT_FALSE (b.player.active); // 11 ms = 528 samples, a few more for segment ends
    EXPECT_EQ (b.block (1)[0], 0.0f);
}

TEST (CQUOXMSEGEnvelope, LoopsFromLoopStartToSustainPointWhileHeld)
{
    Rig rig;
    // Loop start at point 1, sustain at point 3; 100 ms of which the release takes 40.
    setPoints (rig.data, { makePoint (0.0, 0.0), makePoint (0.2, 1.0, 0.3f, false, false, true), makePoint (0.4, 0.2, 0.7f),
                           makePoint (0.6, 0.8, 0.5f, false, true), makePoint (1.0, 0.0) });
    // The 60 ms cover the shape up to the sustain point at 0.6, so points 1, 2 and 3 lie 20 ms
    // apart, 960 samples per segment.
    setTimes (rig.data, 0.0, 60.0, 40.0);
    ASSERT_TRUE (rig.data.loopEnabled);
    rig.player.start();

    const auto out = rig.block (20000);
    // Segments 1 and 2 repeat, each for its length plus its end sample (about 960 + 1).
    const size_t period = (size_t) rig.data.controlPoints[2].segmentLength + 1
                          + (size_t) rig.data.controlPoints[3].segmentLength + 1;
    ASSERT_NEAR ((double) period, 1922.0, 2.0);
    // The first segment plays once, for about 961 samples, and is not part of the loop. Starting
    // at 2000 leaves it out, and from there the output must repeat exactly.
    for (size_t i = 2000; i + period < out.size(); ++i)
        ASSERT_EQ (out[i], out[i + period]) << i;
    EXPECT_TRUE (rig.player.active);
    EXPECT_GE (rig.player.segmentIndex, 1);
    EXPECT_LE (rig.player.segmentIndex, 2);

    const float reached = out.back();
    rig.player.noteOff (1.0f);
    // The note-off leaves the loop at once for the segment behind the sustain point, wherever the
    // loop was, and starts it from the level reached. Its 40 ms are 1920 samples plus the end
    // sample.
    EXPECT_EQ (rig.player.segmentIndex, 3);
    const auto release = rig.block (1921);
    EXPECT_NEAR (release[0], reached, 0.002f);
    EXPECT_NEAR (release.back(), 0.0f, 1e-6);
    EXPECT_FALSE (rig.player.active);
}

TEST (CQUOXMSEGEnvelope, IgnoreSustainPlaysThroughToTheEnd)
{
    Rig rig;
    makeADSR (rig.data);
    rig.player.start();
    // With ignoreSustain the three segments follow each other without a hold: 49 + 481 + 481 =
    // 1011 samples, so 1200 reach the end.
    const auto out = rig.block (1200, true); // 21 ms and the segment ends
    EXPECT_FALSE (rig.player.active);
    EXPECT_EQ (out.back(), 0.0f);
    // Attack and decay are over after 530 samples, so sample 800 lies about 270 samples inside the
    // release.
    EXPECT_LT (out[800], 1.0f); // the release ran without a note-off
}

TEST (CQUOXMSEGEnvelope, MPELiftScalesLiftedPointsByTheNoteOffVelocityInBlocksOnly)
{
    const auto makeShape = [] (CQUOXMSEGData& d)
    {
        setPoints (d, { makePoint (0.0, 0.0), makePoint (0.1, 1.0), makePoint (0.2, 0.5, 0.5f, false, true),
                        makePoint (0.6, 0.8, 0.5f, false, false, false, true), makePoint (1.0, 0.0) });
        // The 80 ms release spans 0.2 to 1.0 on the x axis; the part from 0.2 to 0.6 is half of
        // it, 40 ms or 1920 samples.
        setTimes (d, 0.0, 20.0, 80.0);
    };

    Rig blockRig, valueRig;
    makeShape (blockRig.data);
    makeShape (valueRig.data);
    for (auto* rig : { &blockRig, &valueRig })
        rig->player.start();

    // The sustain point is reached after 20 ms, 960 samples, so both players are holding at 0.5
    // when the note-off comes.
    blockRig.block (2000);
    for (int i = 0; i < 2000; ++i)
        valueRig.player.getEnvelopeValue (i);
    blockRig.player.noteOff (0.5f);
    valueRig.player.noteOff (0.5f);

    // Release segment 2 to 3 lasts about 1920 samples: the lifted point is reached at its end.
    const int length = blockRig.data.controlPoints[3].segmentLength;
    ASSERT_NEAR (length, 1920, 1);
    const auto lifted = blockRig.block (length + 1);
    float plainEnd = 0.0f;
    for (int i = 0; i <= length; ++i)
        plainEnd = valueRig.player.getEnvelopeValue (i);
    // The block path scales the lifted point by the note-off velocity, 0.8 * 0.5 = 0.4, while the
    // single-value path plays the point as drawn, at 0.8.
    EXPECT_NEAR (lifted.back(), 0.4f, 1e-6);
    EXPECT_NEAR (plainEnd, 0.8f, 1e-6);
}

TEST (CQUOXMSEGEnvelope, HoldOnAZeroLengthDecayGivesTheSustainLevel)
{
    // Decay time 0: the decay is a jump onto the sustain level, up or down, and the hold sits there.
    for (double sustain : { 0.5, 0.9 })
    {
        // The attack to 0.7 takes 480 samples; 0.5 makes the jump go down and 0.9 makes it go up.
        // From sample 600 on the output has to equal the sustain level exactly, not just approach
        // it.
        Rig rig;
        setPoints (rig.data, { makePoint (0.0, 0.0), makePoint (0.1, 0.7, 0.5f, true),
                               makePoint (0.1, sustain, 0.5f, false, true), makePoint (1.0, 0.0) });
        setTimes (rig.data, 10.0, 0.0, 90.0);
        rig.player.start();
        const auto out = rig.block (3000);
        for (size_t i = 600; i < out.size(); ++i)
            ASSERT_EQ (out[i], (float) sustain) << sustain << " " << i;

        rig.player.noteOff (1.0f);
        EXPECT_NEAR (rig.block (1)[0], sustain, 1e-3);
    }
}

TEST (CQUOXMSEGEnvelope, FlatSegmentPulledApartByTheLiftStaysBetweenItsLevels)
{
    // Points 2 and 3 share a level, but after a soft note-off the lift halves point 3: the
    // segment's curve constants and its walking direction disagree, which must not run away.
    for (float curvy : { 0.0f, 0.5f, 1.0f })
    {
        Rig rig;
        setPoints (rig.data, { makePoint (0.0, 0.0), makePoint (0.1, 1.0, 0.5f, false, true), makePoint (0.5, 0.6),
                               makePoint (0.9, 0.6, curvy, false, false, false, true), makePoint (1.0, 0.0) });
        setTimes (rig.data, 0.0, 10.0, 90.0);
        rig.player.start();
        rig.block (1000);
        // Velocity 0.5 takes the lifted point from 0.6 down to 0.3, so a segment drawn flat now
        // has to fall. The whole release lasts 90 ms, 4320 samples, well within the 6000 rendered.
        rig.player.noteOff (0.5f);
        for (float v : rig.block (6000))
        {
            ASSERT_TRUE (std::isfinite (v)) << curvy;
            ASSERT_GE (v, 0.0f) << curvy;
            ASSERT_LE (v, 1.0f) << curvy;
        }
        EXPECT_FALSE (rig.player.active);
    }
}

TEST (CQUOXMSEGEnvelope, LongHoldOnAFlatSegmentStaysAtItsLevel)
{
    // A flat decay into the sustain point with the strongest bend: its constants are those of a
    // falling segment while the player climbs; the hold must neither drift nor run away.
    for (float curvy : { 0.0f, 0.5f, 1.0f })
    {
        Rig rig;
        setPoints (rig.data, { makePoint (0.0, 0.0), makePoint (0.1, 1.0, 0.5f, true), makePoint (0.2, 1.0, curvy, false, true),
                               makePoint (1.0, 0.0) });
        setTimes (rig.data, 1.0, 1.0, 8.0);
        rig.player.start();
        // 50 blocks of 4096 samples are more than four seconds of hold, so even a tiny drift per
        // sample would add up to a visible error. Attack and decay take about 98 samples, which
        // the start at 200 in the first block skips.
        for (int b = 0; b < 50; ++b)
        {
            const auto out = rig.block (4096);
            for (size_t i = (b == 0 ? 200 : 0); i < out.size(); ++i)
                ASSERT_EQ (out[i], 1.0f) << curvy << " block " << b << " sample " << i;
        }
        rig.player.noteOff (1.0f);
        for (float v : rig.block (500))
        {
            ASSERT_TRUE (std::isfinite (v));
            ASSERT_LE (v, 1.0f);
        }
    }
}

TEST (CQUOXMSEGEnvelope, StepPatternCyclesUntilNoteOffStopsIt)
{
    Rig rig;
    rig.data.stepLength = 10.0f; // 480 samples per step
    rig.data.initStepSeqDefaultPattern();
    // The segment lengths are needed here for the period, before the player has run, so they are
    // calculated by hand at the rate of the Rig.
    rig.data.calcSegmentCoefficients (kRate, 0, 0, 0, 0);
    size_t period = 0;
    for (size_t i = 1; i < rig.data.controlPoints.size(); ++i)
        period += (size_t) rig.data.controlPoints[i].segmentLength + 1;

    rig.player.start();
    std::vector<float> out (3 * period);
    // The index runs from 0 to 255 again and again, as it would in host blocks of 256 samples. The
    // pattern has no lead-in, so the comparison below can start at the first sample.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = rig.player.getEnvelopeValue ((int) (i % 256));
    for (size_t i = 0; i + period < out.size(); ++i)
        ASSERT_EQ (out[i], out[i + period]) << i;
    EXPECT_NEAR (*std::max_element (out.begin(), out.end()), 1.0f, 1e-6);

    rig.player.noteOff (0.0f); // the sustain point is the last point: the pattern stops
    EXPECT_FALSE (rig.player.active);
    EXPECT_EQ (rig.player.getEnvelopeValue (0), 0.0f);
}

TEST (CQUOXMSEGEnvelope, OutputDoesNotDependOnBlockSize)
{
    std::vector<float> reference;
    for (int blockSize : { 5000, 16, 1, 333 })
    {
        Rig rig;
        makeADSR (rig.data);
        rig.player.start();
        std::vector<float> out;
        const auto render = [&] (int total)
        {
            // The last block is cut to what is left: with 333, a total of 1500 is played as four
            // full blocks and one of 168. This puts the note-off after sample 1500 for each block
            // size.
            for (int done = 0; done < total; done += blockSize)
            {
                const auto part = rig.block (std::min (blockSize, total - done));
                out.insert (out.end(), part.begin(), part.end());
            }
        };
        render (1500);
        rig.player.noteOff (1.0f);
        render (3500);
        // The first size, 5000, is larger than both totals, so the reference is rendered in one
        // block before the note-off and one after it.
        if (reference.empty())
            reference = out;
        else
            EXPECT_EQ (out, reference) << blockSize;
    }
}

TEST (CQUOXMSEGEnvelope, ShapesWithoutASegmentPlaySilence)
{
    Rig rig;
    rig.data.controlPoints.clear();
    // The indices are reset along with the points, so that none of them names a point that is
    // gone.
    rig.data.sustainIndex = rig.data.loopStartIndex = -1;
    rig.data.loopEnabled = false;
    rig.player.start();
    for (float v : rig.block (50))
        EXPECT_EQ (v, 0.0f);
    rig.player.noteOff (1.0f); // empty shape: the "last point" is the sustain point
    EXPECT_FALSE (rig.player.active);

    // A single point is still no segment, as a segment runs between two points, so its level of
    // 0.7 must not be heard.
    rig.data.addControlPoint (makePoint (0.5, 0.7));
    rig.player.start();
    for (float v : rig.block (50))
        EXPECT_EQ (v, 0.0f);
    EXPECT_EQ (rig.player.getEnvelopeValue (0), 0.0f);

    // This player never got init, so it has no shape and no timing. The array is left
    // uninitialised, and the zeros must come from the player itself.
    CQUOXMSEGEnvelope unbound;
    unbound.start();
    float out[8];
    unbound.getEnvelopeBlock (out, 0, 8, false);
    for (float v : out)
        EXPECT_EQ (v, 0.0f);
}

TEST (CQUOXMSEGEnvelope, ShapeEditedShorterWhilePlayingRestarts)
{
    Rig rig;
    setPoints (rig.data, { makePoint (0.0, 0.0), makePoint (0.25, 1.0), makePoint (0.5, 0.5), makePoint (0.75, 0.9),
                           makePoint (1.0, 0.0) });
    // There is no sustain point, so the 10 ms cover the whole shape: four segments of 120 samples
    // plus an end sample each. After 3 * 121 = 363 samples the player is in segment 3, where
    // sample 400 finds it.
    setTimes (rig.data, 0.0, 10.0, 0.0);
    rig.player.start();
    rig.block (400);
    ASSERT_EQ (rig.player.segmentIndex, 3);

    CQUOXMSEGData shorter;
    setPoints (shorter, { makePoint (0.0, 0.2), makePoint (0.5, 1.0), makePoint (1.0, 0.0) });
    shorter.m_fDecayTimeExternalSet = 10.0;
    // The new shape has segments 0 and 1, so the player's index 3 no longer exists. The next
    // sample is silent and puts the player back to segment 0, still active; the one after it
    // starts at the new first level, 0.2.
    rig.data.copyDataFrom (shorter);
    EXPECT_EQ (rig.block (1)[0], 0.0f);
    EXPECT_TRUE (rig.player.active);
    EXPECT_EQ (rig.player.segmentIndex, 0);
    EXPECT_NEAR (rig.block (1)[0], 0.2f, 0.01f);
}

TEST (CQUOXMSEGEnvelope, PublishesItsPositionInBothCopiesAndClearsItOnReset)
{
    Rig rig;
    makeADSR (rig.data);
    rig.player.start();
    rig.block (10);
    for (auto* d : { &rig.data, &rig.edited })
    {
        EXPECT_EQ (d->displayActive[3].load(), 1);
        EXPECT_EQ (d->displaySegment[3].load(), 0);
        // The position counts from 0, so after ten samples the last one played is number 9 of the
        // 48 in the attack.
        EXPECT_EQ (d->displayPosition[3].load(), 9);
        EXPECT_EQ (d->displayLength[3].load(), 48);
    }
    // Playing may have set these flags already; clearing them shows that reset() itself asks for
    // the redraw, in both copies.
    rig.data.positionsChanged = 0;
    rig.edited.positionsChanged = 0;
    rig.player.reset();
    for (auto* d : { &rig.data, &rig.edited })
    {
        EXPECT_EQ (d->displayActive[3].load(), 0);
        EXPECT_EQ (d->displaySegment[3].load(), 0);
        EXPECT_EQ (d->displayPosition[3].load(), 0);
        EXPECT_EQ (d->displayLength[3].load(), CQUOXMSEGData::kIdleDisplayLength);
        EXPECT_EQ (d->positionsChanged.load(), 1);
    }
    EXPECT_FALSE (rig.player.active);
}

//==============================================================================
namespace
{
// A Rig whose step pattern follows the host. The base constructor has already run init when the
// timing and the sequencer index are filled in, which works because the player reads both through
// its pointers. timeBeats is an index into the list of beat divisions, not a number of beats.
struct SyncedRig : Rig
{
    explicit SyncedRig (int timeBeats)
    {
        syncOn = 1.0f;
        beats = (float) timeBeats;
        timing.bpm = 120.0;
        timing.isPlaying = true;
        // Entry 1 of the timing's tables belongs to this pattern because stepSeqIndex is 1. The
        // tables hold addresses, so a test can switch the sync by writing to syncOn while the
        // player runs.
        timing.stepSeqSynch[1] = &syncOn;
        timing.stepSeqTimeBeats[1] = &beats;
        data.stepSeqIndex = 1;
    }
    std::atomic<float> syncOn { 0.0f }, beats { 0.0f };
};
} // namespace

TEST (CQUOXMSEGEnvelopeSynced, StepsFollowTheHostPosition)
{
    // 4 steps of a quarter note at 120 bpm and 48 kHz: 6000 samples per step, 24000 per pattern.
    SyncedRig rig (7);
    rig.data.initStepSeqDefaultPattern();
    rig.player.start();

    struct Case
    {
        double ppq;
        int sampleIndex;
        float level;
    };
    const Case cases[] = {
        { 1.0, 100, 1.0f },     // one pattern in: the pattern's start
        { 0.0, 6100, 0.8f },    // second step
        { 0.5, 100, 0.6f },     // third step from the host position alone
        { 0.25, 12100, 0.4f },  // fourth step
        { 1.0, 24100, 1.0f },   // wrapped
    };
    for (const auto& c : cases)
    {
        // The position comes from the host position of the block plus the sample index, not from
        // the previous call, so the cases can jump back and forth. For 0.25 and 12100 it is 6000 +
        // 12100 = 18100, in the fourth step; for 1.0 and 24100 it is 48100, which wraps to 100.
        rig.timing.ppqPosition = c.ppq;
        EXPECT_NEAR (rig.player.getEnvelopeValue (c.sampleIndex), c.level, 1e-6) << c.ppq << " " << c.sampleIndex;
    }
}

TEST (CQUOXMSEGEnvelopeSynced, PatternStartIsAtTheWholePatternPosition)
{
    SyncedRig rig (7);
    rig.data.numSteps = 4;
    setPoints (rig.data, { makePoint (0.0, 0.0, 0.5f, false, false, true), makePoint (1.0, 1.0, 0.5f, false, true) });
    rig.player.start();
    rig.timing.ppqPosition = 1.0;
    // 24000 samples are exactly one pattern and must wrap to the start of segment 0. Taken as the
    // end of the pattern, they would give the last point's level, 1.
    EXPECT_EQ (rig.player.getEnvelopeValue (0), 0.0f);
    EXPECT_EQ (rig.player.segmentIndex, 0);
    EXPECT_EQ (rig.player.positionInSegment, 0);
    EXPECT_EQ (rig.data.controlPoints[1].segmentLength, 24000);
}

TEST (CQUOXMSEGEnvelopeSynced, CurvyShapesTheRiseWithinAStep)
{
    // One step of 6000 samples rising from 0 to 1; the level halfway through the step.
    const auto levelAtHalf = [] (float curvy)
    {
        SyncedRig rig (7);
        // With one step the pattern is 6000 samples long, so index 3000 at host position 0 is its
        // exact middle.
        rig.data.numSteps = 1;
        setPoints (rig.data, { makePoint (0.0, 0.0, 0.5f, false, false, true), makePoint (1.0, 1.0, curvy, false, true) });
        rig.player.start();
        rig.timing.ppqPosition = 0.0;
        return rig.player.getEnvelopeValue (3000);
    };
    EXPECT_NEAR (levelAtHalf (0.5f), 0.5f, 1e-6f); // linear
    EXPECT_EQ (levelAtHalf (0.0f), 0.0f);          // stays at the start level until the step ends
    EXPECT_EQ (levelAtHalf (1.0f), 1.0f);
    EXPECT_LT (levelAtHalf (0.25f), 0.45f);
    EXPECT_GT (levelAtHalf (0.75f), 0.55f);
}

TEST (CQUOXMSEGEnvelopeSynced, PatternsWithoutLengthPlaySilence)
{
    SyncedRig noSteps (7);
    noSteps.data.initStepSeqDefaultPattern();
    noSteps.data.numSteps = 0;
    noSteps.player.start();
    EXPECT_EQ (noSteps.player.getEnvelopeValue (10), 0.0f);

    SyncedRig noBeat (25); // a beat division outside the list has no length
    noBeat.data.initStepSeqDefaultPattern();
    noBeat.player.start();
    EXPECT_EQ (noBeat.player.getEnvelopeValue (10), 0.0f);

    SyncedRig farAway (0);
    farAway.data.initStepSeqDefaultPattern();
    // At 24000 samples per quarter note this is 2.4e16 samples, far beyond an int and beyond the
    // whole numbers a double can hold one by one. The level is not fixed here; it just has to be
    // finite.
    farAway.timing.ppqPosition = 1.0e12;
    farAway.player.start();
    EXPECT_TRUE (std::isfinite (farAway.player.getEnvelopeValue (10)));
    // A remainder in C++ keeps the sign of the dividend, so a position before the song's start
    // needs its own wrap into the pattern.
    farAway.timing.ppqPosition = -3.3;
    EXPECT_TRUE (std::isfinite (farAway.player.getEnvelopeValue (10)));
}

TEST (CQUOXMSEGEnvelopeSynced, RunsFreeWhenTheHostStopsOrSyncIsOff)
{
    SyncedRig rig (7);
    rig.data.stepLength = 10.0f;
    rig.data.initStepSeqDefaultPattern();
    rig.timing.ppqPosition = 0.5;
    rig.player.start();
    rig.player.getEnvelopeValue (100);
    // Synced playing writes its own lengths into the shape: the pattern's 24000 samples shared out
    // by the x distances and cut, not rounded, to an int.
    EXPECT_EQ (rig.data.controlPoints[2].segmentLength, (int) ((rig.data.controlPoints[2].xVal - rig.data.controlPoints[1].xVal) * 24000));

    // Leaving the synced mode gives the segments their free-running lengths back.
    rig.syncOn = 0.0f;
    rig.player.start();
    rig.player.getEnvelopeValue (0);
    CQUOXMSEGData reference;
    reference.stepLength = 10.0f;
    reference.initStepSeqDefaultPattern();
    // The reference gets its free-running lengths without ever having been synced, so a synced
    // length left behind in the played shape shows up as a difference.
    reference.calcSegmentCoefficients (kRate, 0, 0, 0, 0);
    for (size_t i = 0; i < reference.controlPoints.size(); ++i)
        EXPECT_EQ (rig.data.controlPoints[i].segmentLength, reference.controlPoints[i].segmentLength) << i;

    rig.syncOn = 1.0f;
    // Following the host takes both the switch and a running host; with the host stopped the
    // lengths stay the free-running ones even though sync is on.
    rig.timing.isPlaying = false;
    rig.player.getEnvelopeValue (0);
    EXPECT_EQ (rig.data.controlPoints[2].segmentLength, reference.controlPoints[2].segmentLength);
}
