/*
 * Steps an envelope through the segments between a shape's control points and returns one level
 * per sample. start() puts the player on the first segment, noteOff() moves it to the segment
 * after the sustain point, and endOfSegment() chooses what follows a finished one: the next
 * segment, a hold, a loop, a restart or a stop. Block and single-value calls share renderSample(),
 * and playHeld() stands in for it while a player holds. Segment lengths and curve constants live
 * in the shape, not in the player, so the synced walk's changes to the lengths must be followed by
 * a rebuild before free playing resumes.
 */
#include "engine/modulation/CQUOXMSEGEnvelope.h"

#include "engine/modulation/QUOXPatternTreeValues.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
// The step sequencers' beat grid uses the exact fractions.
constexpr double kExactBeatFractions[19] = { 1.0 / 256.0, 1.0 / 128.0, 1.0 / 64.0, 1.0 / 32.0, 1.0 / 16.0,
                                             1.0 / 9.0,   1.0 / 8.0,   1.0 / 4.0,  1.0 / 3.0,  1.0 / 2.0,
                                             1.0,         1.5,         2.0,        3.0,        4.0,
                                             8.0,         16.0,        32.0,       64.0 };

// Counters stop at the top instead of overflowing after hours of holding.
int32_t increment (int32_t v)
{
    return v < std::numeric_limits<int32_t>::max() ? v + 1 : v;
}

// Casting a double outside the target range is undefined, so values are limited to 9.0e18, just
// inside the int64_t maximum of about 9.22e18. NaN and both infinities give 0, because the finite
// check comes first.
int64_t toInt64 (double x)
{
    if (! std::isfinite (x))
        return 0;
    if (x >= 9.0e18)
        return (int64_t) 9.0e18;
    if (x <= -9.0e18)
        return (int64_t) -9.0e18;
    return (int64_t) x;
}
} // namespace

void CQUOXMSEGEnvelope::init (const MSEGPlayTiming* timingToUse, CQUOXMSEGData* dataToPlay, CQUOXMSEGData* editedDataToMark, int voiceSlotToUse)
{
    timing = timingToUse;
    data = dataToPlay;
    editedData = editedDataToMark;
    // An out-of-range slot lands on the first or last display entry instead of indexing past them.
    voiceSlot = std::clamp (voiceSlotToUse, 0, CQUOXMSEGData::kNumDisplaySlots - 1);
    segmentStart = segmentEnd = nullptr;
    cachedSegment = -1;
}

// Segment k runs from point k to point k + 1, so n points give n - 1 segments. The pointers reach
// into the controlPoints storage and go stale when that is replaced, which is why callers set
// cachedSegment to -1 to force a new fetch.
void CQUOXMSEGEnvelope::takeSegmentPointers()
{
    const int n = data != nullptr ? (int) data->controlPoints.size() : 0;
    if (n >= 2 && segmentIndex >= 0 && segmentIndex < n - 1)
    {
        segmentStart = &data->controlPoints[(size_t) segmentIndex];
        segmentEnd = &data->controlPoints[(size_t) segmentIndex + 1];
    }
    else
    {
        segmentStart = segmentEnd = nullptr;
    }
    cachedSegment = segmentIndex;
    lastSegmentBound = n - 1;
}

//==============================================================================
void CQUOXMSEGEnvelope::start()
{
    // Read before the flags change: restarting a player that is already playing must not move the
    // rest revision.
    const bool wasActive = active;
    startTime = juce::Time::currentTimeMillis();
    sampleCounter = -1;
    // renderSample() increments before it plays, so -1 makes the first rendered sample position 0.
    positionInSegment = -1;
    segmentIndex = 0;
    cachedSegment = -1;
    segmentStart = segmentEnd = nullptr;
    curveState = 0.0;
    rising = true;
    level = 0.0;

    const int n = data != nullptr ? (int) data->controlPoints.size() : 0;
    if (n >= 2)
    {
        segmentStart = &data->controlPoints[0];
        segmentEnd = &data->controlPoints[1];
        lastSegmentBound = n - 1;
        // A falling segment runs its curve state from 1 down to 0, and settleLevel() blends with 1
        // minus the state. From 0.8 to 0.2, state 1 gives 0.8 and state 0.25 gives 0.8 - 0.6 *
        // 0.75 = 0.35.
        if (segmentEnd->yVal < segmentStart->yVal)
        {
            curveState = 1.0;
            rising = false;
        }
        level = segmentStart->yVal;
    }

    // A start during a fast release cancels the fade and a note-off remembered with it.
    released = false;
    fastRelease = false;
    pendingRelease = false;
    releasing = false;
    active = true;
    releaseStartLevel = 0.0;
    noteOffVelocity = 0.0;
    // After the player's own stores: a reader that sees the moved revision sees it playing.
    if (! wasActive)
        moveRestRevision();
}

// Leaves lastSampleWasSynced alone, so a player stopped in synced mode still asks for a length
// rebuild when it next plays freely. The rest revision stays too, since stopping cannot make a
// resting player play.
void CQUOXMSEGEnvelope::reset()
{
    sampleCounter = -1;
    positionInSegment = -1;
    segmentIndex = 0;
    cachedSegment = -1;
    level = 0.0;
    curveState = 0.0;
    rising = true;
    released = false;
    active = false;
    fastRelease = false;
    pendingRelease = false;
    releasing = false;
    releaseStartLevel = 0.0;
    noteOffVelocity = 0.0;

    segmentStart = segmentEnd = nullptr;
    if (data != nullptr && data->controlPoints.size() >= 2)
    {
        segmentStart = &data->controlPoints[0];
        segmentEnd = &data->controlPoints[1];
    }

    if (data != nullptr)
        data->setDisplayEntryIdle (voiceSlot);
    if (editedData != nullptr && editedData != data)
        editedData->setDisplayEntryIdle (voiceSlot);
}

void CQUOXMSEGEnvelope::noteOff (float velocity)
{
    if (! active)
        return;
    // The fade is not interrupted by a release segment; the note-off is only remembered, and
    // released stays false.
    if (fastRelease)
    {
        pendingRelease = true;
        return;
    }

    // Set before the sustain cases are looked at: with no usable sustain index the player carries
    // on from where it is, but endOfSegment() no longer loops or holds, so it stops at the last
    // point.
    released = true;
    noteOffVelocity = (double) velocity;
    if (data == nullptr)
        return;

    const auto& points = data->controlPoints;
    const int n = (int) points.size();
    // With 5 points, a sustain index of 0 to 3 starts the release on that segment, while 4 is the
    // last point, has nothing after it and stops the player at once.
    const int s = data->sustainIndex;
    if (s >= 0 && s <= n - 2)
    {
        segmentIndex = s;
        positionInSegment = -1;
        cachedSegment = -1;
        releasing = true;
        // The release departs from the level now sounding, so a note-off in the middle of an
        // attack does not jump to the sustain point's level.
        releaseStartLevel = level;
        if (points[(size_t) s + 1].yVal > points[(size_t) s].yVal)
        {
            curveState = 0.0;
            rising = true;
        }
        else
        {
            curveState = 1.0;
            rising = false;
        }
    }
    else if (s == n - 1)
    {
        reset();
    }
}

//==============================================================================
void CQUOXMSEGEnvelope::getEnvelopeBlock (float* output, int first, int count, bool ignoreSustain)
{
    if (output == nullptr || first < 0 || count <= 0)
        return;

    // The audio copy may have been replaced since the last block: take the points afresh.
    cachedSegment = -1;
    // renderSample() clears this after checking the constants and sets it again on a new segment,
    // so a block checks them on its first sample and at segment changes instead of at each sample.
    bool checkCoefficients = true;
    for (int i = 0; i < count; ++i)
        output[first + i] = renderSample (ignoreSustain, false, 0, checkCoefficients);
}

float CQUOXMSEGEnvelope::getEnvelopeValue (int sampleIndex)
{
    if (! active)
        return 0.0f;
    cachedSegment = -1;
    bool checkCoefficients = true;
    return renderSample (false, true, sampleIndex, checkCoefficients);
}

void CQUOXMSEGEnvelope::writeDisplay (int32_t length)
{
    // The position can lie past the end when a rebuild has shortened the segment, so the published
    // one is kept within 0 to length.
    const int32_t position = positionInSegment < 0 ? 0 : std::min (length, positionInSegment);
    if (data != nullptr)
        data->setDisplayEntry (voiceSlot, segmentIndex, position, length, true);
    if (editedData != nullptr && editedData != data)
        editedData->setDisplayEntry (voiceSlot, segmentIndex, position, length, true);
}

float CQUOXMSEGEnvelope::renderSample (bool ignoreSustain, bool valueMode, int sampleIndex, bool& checkCoefficients)
{
    // The range check below needs the position before the increment, where -1 is valid and means a
    // segment just entered.
    const int32_t previousPosition = positionInSegment;
    sampleCounter = increment (sampleCounter);
    positionInSegment = increment (positionInSegment);

    if (! active)
        return 0.0f;

    if (fastRelease)
    {
        if (level <= 0.0)
        {
            level = 0.0;
            reset();
        }
        else
        {
            const int rate = sampleRate();
            // At 48000 Hz the step is 50 / 48000, so level 1 reaches 0 after about 960 samples, or
            // 20 ms; lower levels get there sooner. The player stays active on the sample that
            // reaches 0, and the next one resets it.
            const float step = rate > 0 ? 50.0f / (float) rate : 1.0f;
            level = std::max (0.0, level - (double) step);
        }
        return (float) level;
    }

    // A shape without a segment plays silence and is never read.
    const int n = data != nullptr ? (int) data->controlPoints.size() : 0;
    if (n < 2)
    {
        level = 0.0;
        return 0.0f;
    }

    // A segment beyond the shape (it was edited shorter while playing) starts the shape again.
    if (previousPosition < -1 || segmentIndex < 0 || segmentIndex >= n - 1)
    {
        start();
        return 0.0f;
    }

    if (segmentIndex != cachedSegment || segmentStart == nullptr)
    {
        takeSegmentPointers();
        checkCoefficients = true;
    }

    // Block rendering does not follow the host's beat; only single-value calls can.
    const bool synced = valueMode && syncedModeApplies();
    if (synced)
    {
        if (! walkSyncedPattern (sampleIndex))
        {
            level = 0.0;
            // A sample without a pattern counts as synced too, so the first free one after it
            // still requests the rebuild.
            lastSampleWasSynced = true;
            return 0.0f;
        }
    }
    else
    {
        // Raised ahead of the coefficient call so that the constants are not taken from the beat
        // lengths the synced walk wrote into the points.
        if (lastSampleWasSynced)
            data->needsRecalc = 1;
        if (checkCoefficients || valueMode)
        {
            data->calcSegmentCoefficients (sampleRate(), segmentIndex, positionInSegment, segmentEnd->segmentLength, voiceSlot);
            checkCoefficients = false;
        }
    }
    lastSampleWasSynced = synced;

    const auto& startPoint = *segmentStart;
    const auto& endPoint = *segmentEnd;
    // The pointers, not segmentIndex, name the segment: the synced walk may move only them.
    const bool startIsSustain = (int) (segmentStart - data->controlPoints.data()) == data->sustainIndex;

    double l = (double) (float) startPoint.yVal;
    double h = valueMode ? endPoint.yVal : (double) (float) endPoint.yVal;
    if (releasing)
    {
        // The sustain point's own level is replaced by the level at note-off. That is an actual
        // output level, so the lift scaling below must not be applied to it again.
        if (startIsSustain)
            l = releaseStartLevel;
        if (! valueMode)
        {
            // The velocity scales a lift point both as an end and as the next segment's start,
            // which keeps the two joined: a point at 0.8 with velocity 0.5 is reached at 0.4 and
            // left at 0.4.
            if (endPoint.isMPELift)
                h *= noteOffVelocity;
            if (startPoint.isMPELift && ! startIsSustain)
                l *= noteOffVelocity;
        }
    }

    const int32_t length = endPoint.segmentLength;
    if (length >= 0)
        writeDisplay (length);

    if (synced)
    {
        // Computed from the position instead of from the previous sample, because the host
        // position may jump.
        double t = length > 0 ? (double) ((float) positionInSegment / (float) length) : 1.0;
        t = std::clamp (t, 0.0, 1.0);
        const double c = (double) endPoint.curvy;
        const double bend = endPoint.yVal < startPoint.yVal ? 1.0 - c : c;
        if (std::abs (bend - 0.5) > std::max (DBL_MIN, std::max (bend, 0.5) * DBL_EPSILON))
        {
            if (bend <= 1e-6)
                t = 0.0;
            else if (bend >= 0.999999)
                t = 1.0;
            else
                for (int i = 0; i < 5; ++i)
                    t = ((1.0 - t) * 2.0 * bend + t) * t;
        }
        curveState = t;
        // t already runs from start to end in both directions, so the falling blend would mirror
        // it.
        rising = true;
    }
    else if (length == 0)
    {
        // A segment of no length is a jump: it lands on its end level at once. (Its constants are
        // 0, which would leave a rising jump, and any hold on it, at the start level.)
        curveState = rising ? 1.0 : 0.0;
    }
    else
    {
        // One recursion step from the previous sample's state; samples must therefore be rendered
        // in order, without gaps.
        curveState = endPoint.curveCoefficient * curveState + endPoint.curveOffset;
    }

    if (length < 0)
    {
        start();
        return 0.0f;
    }

    // Kept before endOfSegment(), which may overwrite level through start() or reset().
    const float out = settleLevel (l, h);
    if (positionInSegment >= length)
        endOfSegment (ignoreSustain);
    return out;
}

// The refusals must stay ahead of the first store, since the caller plays a refused player the
// ordinary way from its unchanged state.
bool CQUOXMSEGEnvelope::playHeld (float* output, int first, int count, SharedHoldStep* shared)
{
    if (output == nullptr || first < 0 || count <= 0)
        return false;
    // What a step of renderSample would find different from a plain hold step.
    if (! active || fastRelease || released || releasing || lastSampleWasSynced || data == nullptr || data->loopEnabled
        || data->needsRecalc.load (std::memory_order_relaxed) != 0 || data->lastSampleRate != sampleRate())
        return false;
    const int k = segmentIndex;
    // Exact comparison with this value works because endOfSegment() stores exactly 1.0 or 0.0 when
    // it begins a hold.
    const double heldCurve = rising ? 1.0 : 0.0;
    int32_t length;
    if (shared != nullptr && shared->data == data && shared->rebuilds == data->coefficientRebuilds && shared->segment == k
        && shared->rising == rising)
    {
        // The same hold as the step that filled the entry: only this player's position is its own.
        length = shared->length;
        if (positionInSegment != length - 1 || curveState != heldCurve)
            return false;
        lastSegmentBound = shared->lastBound;
        level = shared->level;
    }
    else
    {
        const int n = (int) data->controlPoints.size();
        // The held point must not be the last one: there the step ends the player instead.
        if (k < 0 || k + 2 >= n)
            return false;
        const auto& endPoint = data->controlPoints[(size_t) k + 1];
        length = endPoint.segmentLength;
        // The state the hold leaves: one sample before the segment end, on the end of the curve.
        if (! endPoint.isSustain || length < 0 || positionInSegment != length - 1 || curveState != heldCurve)
            return false;
        // One step as renderSample takes it: the curve advanced from its end, the level, and
        // the hold again.
        lastSegmentBound = n - 1;
        // Skipped for a jump, whose state already sits on its end, as in renderSample().
        if (length != 0)
            curveState = endPoint.curveCoefficient * curveState + endPoint.curveOffset;
        // The same rounding to float as block rendering uses; without it the held level could
        // differ in its last bits.
        settleLevel ((double) (float) data->controlPoints[(size_t) k].yVal, (double) (float) endPoint.yVal);
        // Puts back what the hold in endOfSegment() would. positionInSegment needs no store: a
        // full step would raise it to length and set it back to length - 1.
        curveState = heldCurve;
        if (shared != nullptr)
            *shared = { data, data->coefficientRebuilds, k, rising, length, lastSegmentBound, level };
    }

    finishHold (k, length, output, first, count);
    return true;
}

void CQUOXMSEGEnvelope::fillLevel (float* output, int count, float value)
{
    // count must not be negative, as the cast would turn it into a huge size.
    std::fill_n (output, (size_t) count, value);
}

//==============================================================================
void CQUOXMSEGEnvelope::enterSegment (int k)
{
    // Needs 0 <= k <= n - 2. The release flags are kept, so a release can run through several
    // segments.
    segmentIndex = k;
    positionInSegment = -1;
    const auto& points = data->controlPoints;
    if (points[(size_t) k + 1].yVal < points[(size_t) k].yVal)
    {
        curveState = 1.0;
        rising = false;
    }
    else
    {
        curveState = 0.0;
        rising = true;
    }
}

void CQUOXMSEGEnvelope::enterSegmentOrRestart (int k)
{
    const int n = (int) data->controlPoints.size();
    // A loop start that names no segment restarts the whole shape.
    if (k < 0 || k >= n - 1)
        start();
    else
        enterSegment (k);
}

void CQUOXMSEGEnvelope::endOfSegment (bool ignoreSustain)
{
    const int n = (int) data->controlPoints.size();
    const int next = segmentIndex + 1;
    // The sustain point is the end of the segment before it. With sustain index 3 and loop start
    // 1, segment 2 ends the loop and segments 1 and 2 repeat.
    const bool endsAtSustain = segmentIndex == data->sustainIndex - 1;

    if (next < n - 1)
    {
        if (! released)
        {
            // Tested before the hold, so a looping shape goes round at its sustain point.
            // ignoreSustain skips the hold but not this loop.
            if (data->loopEnabled && endsAtSustain)
            {
                enterSegmentOrRestart (data->loopStartIndex);
                return;
            }
            if (! ignoreSustain && segmentEnd->isSustain)
            {
                // Hold: every following sample lands on the end level again until a note-off.
                curveState = rising ? 1.0 : 0.0;
                // The next increment lands on length again and ends the segment again. For a
                // length of 0 this is -1, which renderSample() accepts as a segment just entered.
                positionInSegment = segmentEnd->segmentLength - 1;
                return;
            }
        }
        enterSegment (next);
        return;
    }

    // The last point is never held: the player stops here unless the shape loops and the note is
    // still down.
    if (released || ! data->loopEnabled)
        reset();
    else if (endsAtSustain)
        enterSegmentOrRestart (data->loopStartIndex);
    else
        start();
}

//==============================================================================
bool CQUOXMSEGEnvelope::syncedModeApplies() const
{
    if (timing == nullptr || data == nullptr || ! timing->isPlaying)
        return false;
    const int k = data->stepSeqIndex;
    if (k < 0 || k > 2 || timing->stepSeqSynch[k] == nullptr)
        return false;
    return timing->stepSeqSynch[k]->load (std::memory_order_relaxed) != 0.0f;
}

// At 120 bpm, 48000 Hz and half a beat per step, a step is 12000 samples and 16 steps make 192000.
// Host position 3.25 is 6.5 steps in, which is sample 78000 of the pattern.
bool CQUOXMSEGEnvelope::walkSyncedPattern (int sampleIndex)
{
    const int k = data->stepSeqIndex;
    const auto* beats = timing->stepSeqTimeBeats[k];
    const int beatIndex = beats != nullptr ? QUOXPatternTreeValues::truncToInt ((double) beats->load (std::memory_order_relaxed)) : 0;
    // An index outside the table gives 0, hence a step of 0 samples, and the check below returns
    // before anything is divided by it.
    const double fraction = (beatIndex >= 0 && beatIndex < 19) ? kExactBeatFractions[beatIndex] : 0.0;
    const double msPerBeat = timing->bpm >= 3.0 ? 60000.0 / timing->bpm : 500.0;

    const float stepSamples = (float) ((double) (float) (fraction * msPerBeat) * 0.001 * (double) timing->sampleRate);
    // Whole samples per step: 5512.5 becomes 5513. Steps are counted with the exact length and
    // then scaled by the rounded one, so step boundaries still follow the host.
    const float stepCeil = std::ceil (stepSamples);
    const int64_t patternSamples = toInt64 ((double) stepCeil) * (int64_t) data->numSteps;
    // No steps, no beat length or no rate: there is no pattern to place the player in.
    if (! (stepSamples > 0.0f) || patternSamples <= 0 || patternSamples > std::numeric_limits<int32_t>::max())
        return false;

    const float stepsIn = (float) sampleIndex / stepSamples + (float) (timing->ppqPosition / fraction);
    const int64_t position = toInt64 ((double) (stepsIn * stepCeil)) % patternSamples;

    auto& points = data->controlPoints;
    const int n = (int) points.size();
    int64_t sum = 0;
    bool found = false;
    for (int i = 0; i + 1 < n; ++i)
    {
        auto& end = points[(size_t) i + 1];
        // xVal is a fraction of the pattern: 0.25 to 0.5 of 192000 samples gives 48000. Lengths
        // are rewritten only up to the segment found.
        end.segmentLength = QUOXPatternTreeValues::truncToInt ((end.xVal - points[(size_t) i].xVal) * (double) patternSamples);
        segmentStart = &points[(size_t) i];
        segmentEnd = &end;
        const int64_t before = sum;
        sum += end.segmentLength;
        // Strictly greater, so a position on a boundary belongs to the later segment and segments
        // of no length are passed over. With two lengths of 48000, position 78000 is sample 30000
        // of segment 1.
        if (sum > position)
        {
            segmentIndex = i;
            positionInSegment = (int32_t) (position - before);
            found = true;
            break;
        }
    }
    // Truncated lengths can add up to less than the pattern, leaving a position past them all. The
    // pointers then stay on the last segment while segmentIndex does not move, and -1 makes the
    // next sample fetch them again.
    cachedSegment = found ? segmentIndex : -1;
    return true;
}
