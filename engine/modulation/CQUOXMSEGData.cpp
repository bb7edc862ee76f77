/*
 * Keeps an envelope as a list of control points and turns it into a sample count and a curve
 * recurrence for each segment. Phase times and point positions are tied both ways:
 * normalizeControlPoints derives the times from the positions, updateSegmentTimes moves the points
 * to fit the times. Edits raise needsRecalc, and the next calcSegmentCoefficients rebuilds lengths
 * and coefficients. Step patterns take the same path, since updateStepSeqPattern writes their bars
 * out as control points. A memo of the last shape lets retimeSegments skip work that would change
 * nothing, and the display table and change flags tell readers what moved.
 */
#include "engine/modulation/CQUOXMSEGData.h"

#include "engine/modulation/QUOXMSEGShapes.h"
#include "engine/modulation/QUOXPatternTreeValues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{
// Segment k runs from point k - 1 to point k, and phaseOfSegment puts it into one of these phases.
enum Phase
{
    attackPhase = 0,
    decayPhase = 1,
    releasePhase = 2
};

// Beat fractions of the time-beats choices as the MSEG timing has always used them: 1/9 and 1/3
// in single precision, so that stored synced patches keep their exact lengths.
constexpr double kMSEGBeatFractions[19] = { 0.00390625, 0.0078125, 0.015625, 0.03125, 0.0625,
                                            0.1111111119389534, 0.125, 0.25, 0.3333333432674408, 0.5,
                                            1.0, 1.5, 2.0, 3.0, 4.0, 8.0, 16.0, 32.0, 64.0 };

// An index outside the table gives 0, so a synced time worked out from it becomes 0 ms.
double msegBeatFraction (int index)
{
    return (index >= 0 && index < 19) ? kMSEGBeatFractions[index] : 0.0;
}

// Milliseconds per beat; a missing or absurdly slow tempo counts as 120 beats per minute. A tempo
// that is not a number takes the same way instead of spreading through every time.
double millisecondsPerBeat (double bpm)
{
    if (! (bpm >= 3.0))
        return 500.0;
    return (double) (float) (60000.0 / bpm);
}

// A NaN fails both comparisons and comes back unchanged, so this limits range only.
double clampUnit (double v)
{
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

// Display entries outside the table are ignored, whatever slot a caller passes.
bool validSlot (int voiceSlot)
{
    return voiceSlot >= 0 && voiceSlot < CQUOXMSEGData::kNumDisplaySlots;
}

// These strings are the property names inside stored patches. Changing one makes existing patches
// read as if the value were missing.
const juce::Identifier idPatternName { "patternName" };
const juce::Identifier idEnvMode { "env_mode" };
const juce::Identifier idSynch { "m_bSynch" };
const juce::Identifier idTimeBeats { "m_uTimeBeats" };
const juce::Identifier idSustainExt { "m_fSustainLevelExternalSet" };
const juce::Identifier idAttackExt { "m_fAttackTimeExternalSet" };
const juce::Identifier idDecayExt { "m_fDecayTimeExternalSet" };
const juce::Identifier idReleaseExt { "m_fReleaseTimeExternalSet" };
const juce::Identifier idAttackSteps { "m_fAttackSteps" };
const juce::Identifier idDecaySteps { "m_fDecaySteps" };
const juce::Identifier idReleaseSteps { "m_fReleaseSteps" };
const juce::Identifier idNumControlPoints { "numControlPoints" };
const juce::Identifier idIsDecay { "isDecay" };
const juce::Identifier idIsSustain { "isSustain" };
const juce::Identifier idIsLoopStart { "isLoopStart" };
const juce::Identifier idIsMPELift { "isMPELift" };
const juce::Identifier idXVal { "xVal" };
const juce::Identifier idYVal { "yVal" };
const juce::Identifier idCurvy { "curvy" };
const juce::Identifier idCurveStyle { "curveStyle" };
const juce::Identifier idInvert { "invert" };
const juce::Identifier idNumSteps { "numSteps" };
const juce::Identifier idBarHeight { "barHeight" };
} // namespace

CQUOXMSEGData::CQUOXMSEGData()
{
    reserveStorage();
    zeroDisplayTable();
    initToADSR (0);
}

CQUOXMSEGData::CQUOXMSEGData (const CQUOXMSEGData& other)
{
    // copyDataFrom copies no more entries than this record has capacity for, so the storage must
    // be reserved first or the lists would be cut short.
    reserveStorage();
    zeroDisplayTable();
    copyDataFrom (other);
}

void CQUOXMSEGData::reserveStorage()
{
    controlPoints.reserve ((size_t) kMaxControlPoints);
    stepBars.reserve ((size_t) kMaxSteps);
}

void CQUOXMSEGData::zeroDisplayTable()
{
    for (int i = 0; i < kNumDisplaySlots; ++i)
    {
        displaySegment[i] = 0;
        displayPosition[i] = 0;
        displayLength[i] = 0;
        displayActive[i] = 0;
    }
    // One count for the whole table, raised even if the entries were already zero.
    displayWrites.fetch_add (1, std::memory_order_relaxed);
}

//==============================================================================
void CQUOXMSEGData::setPoints (const MSEGShape& shape, int msegIndexToUse)
{
    needsRecalc = 1;
    shapeChanged = 1;
    positionsChanged = 1;
    timesChanged = 1;
    zeroDisplayTable();
    msegIndex = msegIndexToUse;
    controlPoints.clear();
    patternName = shape.name;
    for (const auto& p : shape.points)
    {
        MSEGControlPoint point;
        point.isDecay = p.isDecay;
        point.isSustain = p.isSustain;
        point.xVal = p.xVal;
        point.yVal = p.yVal;
        point.curvy = p.curvy;
        point.curveStyle = 1;
        addControlPoint (point);
    }
    // The phase times set before this call survive as a total: the times of the phases this shape
    // has are added up and shared out again by the new point positions. The time of a phase the
    // shape lacks is set to 0.
    normalizeControlPoints();
}

void CQUOXMSEGData::initToADSR (int msegIndexToUse) { setPoints (MSEGShapeADSR, msegIndexToUse); }
void CQUOXMSEGData::initToRamp (int msegIndexToUse) { setPoints (MSEGShapeRamp, msegIndexToUse); }
void CQUOXMSEGData::initToADR (int msegIndexToUse) { setPoints (MSEGShapeADR, msegIndexToUse); }

// Refuses a point once the list is full, which keeps push_back within the reserved storage. The
// flag indexes are refreshed at each call because phaseOfSegment and the time methods rely on
// sustainIndex matching the list.
bool CQUOXMSEGData::addControlPoint (MSEGControlPoint point)
{
    if (controlPoints.size() >= (size_t) kMaxControlPoints)
        return false;
    controlPoints.push_back (point);
    needsRecalc = 1;
    shapeChanged = 1;
    refreshFlagIndexes();
    return true;
}

// When several points carry the same flag, the last one wins. -1 means that no point has it, and
// looping needs both a loop start and a sustain point.
void CQUOXMSEGData::refreshFlagIndexes()
{
    loopStartIndex = -1;
    sustainIndex = -1;
    for (size_t i = 0; i < controlPoints.size(); ++i)
    {
        if (controlPoints[i].isLoopStart)
            loopStartIndex = (int32_t) i;
        if (controlPoints[i].isSustain)
            sustainIndex = (int32_t) i;
    }
    loopEnabled = loopStartIndex >= 0 && sustainIndex >= 0;
}

// Answers true only if a segment follows the last sustain point. With three points, a sustain flag
// on index 1 gives true and one on index 2 gives false; an empty list gives false.
bool CQUOXMSEGData::hasSustainPoint (const std::vector<MSEGControlPoint>& points)
{
    int last = -1;
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].isSustain)
            last = (int) i;
    return last >= 0 && last < (int) points.size() - 1;
}

// Gives 0 both when no point is flagged and when only point 0 is, and either way there is no
// attack phase, because no segment ends at point 0.
int CQUOXMSEGData::lastDecayIndex() const
{
    int d = 0;
    for (size_t i = 0; i < controlPoints.size(); ++i)
        if (controlPoints[i].isDecay)
            d = (int) i;
    return d;
}

//==============================================================================
bool CQUOXMSEGData::attackPhaseExists() const
{
    return lastDecayIndex() >= 1;
}

bool CQUOXMSEGData::releasePhaseExists() const
{
    return sustainIndex >= 0 && sustainIndex < (int32_t) controlPoints.size() - 1;
}

// With points 0 to 3, decayIndex 1 and sustainIndex 2, segment 1 is attack, segment 2 decay and
// segment 3 release. Attack is tested first, so it wins if the flags overlap.
int CQUOXMSEGData::phaseOfSegment (int k, int decayIndex) const
{
    if (k <= decayIndex)
        return attackPhase;
    if (sustainIndex >= 0 && k > sustainIndex)
        return releasePhase;
    return decayPhase;
}

// Not a plain sum: the working and external times of a phase the shape lacks are set to 0 on the
// way, so that a leftover time cannot count later. The decay time is added in every case.
double CQUOXMSEGData::formTotalTime()
{
    double total = m_fDecayTimeExternalSet;
    if (attackPhaseExists())
        total += m_fAttackTimeExternalSet;
    else
        attackTime = m_fAttackTimeExternalSet = 0.0;

    if (releasePhaseExists())
        total += m_fReleaseTimeExternalSet;
    else
        releaseTime = m_fReleaseTimeExternalSet = 0.0;
    return total;
}

// Adds up the share of the x extent that each phase covers. Points at 0, 0.5, 0.75 and 1 with
// decay index 1 and sustain index 2 give attack 0.5, decay 0.25 and release 0.25. A phase can
// exist with a fraction of 0, which is why the two flags are reported apart from the fractions.
void CQUOXMSEGData::phaseFractions (double& attack, double& decay, double& release, bool& hasAttack, bool& hasRelease) const
{
    attack = decay = release = 0.0;
    hasAttack = hasRelease = false;
    const int n = (int) controlPoints.size();
    if (n < 2)
        return;

    const int d = lastDecayIndex();
    // A shape whose points all share one x (or run backwards) has no extent to divide by; its
    // fractions are taken as 0 instead of dividing by zero.
    const double span = controlPoints[(size_t) n - 1].xVal - controlPoints[0].xVal;
    for (int k = 1; k < n; ++k)
    {
        const double fraction = span > 0.0
                                    ? (controlPoints[(size_t) k].xVal - controlPoints[(size_t) k - 1].xVal) / span
                                    : 0.0;
        switch (phaseOfSegment (k, d))
        {
            case attackPhase:
                attack += fraction;
                hasAttack = true;
                break;
            case releasePhase:
                release += fraction;
                hasRelease = true;
                break;
            default:
                decay += fraction;
                break;
        }
    }
}

//==============================================================================
void CQUOXMSEGData::normalizeControlPoints()
{
    auto& p = controlPoints;
    const int n = (int) p.size();
    // Shapes with fewer than three points keep their positions and times as they are.
    if (n < 3)
        return;

    needsRecalc = 1;
    shapeChanged = 1;

    // A first point below 0 is not shifted; from 0 upwards, the whole shape moves so that it
    // starts at x 0.
    if (p[0].xVal >= 0.0)
    {
        const double first = p[0].xVal;
        for (auto& point : p)
            point.xVal -= first;
    }

    // Stretching to x 1 needs a positive end; a shape collapsed onto x 0 (a damaged patch) stays
    // where it is rather than being divided by zero.
    const double last = p[(size_t) n - 1].xVal;
    if (last < 1.0 && last > 0.0)
        for (auto& point : p)
            point.xVal /= last;

    // Taken before the times are rewritten below, so the overall length stays the same while its
    // division among the phases follows the points.
    const double total = formTotalTime();

    if (sustainIndex >= 0 && sustainIndex < n)
    {
        // The level goes through single precision before the comparison, so sustainLevel ends up
        // as a float value widened to double.
        const double level = (double) (float) p[(size_t) sustainIndex].yVal;
        if (level != sustainLevel)
        {
            sustainLevel = level;
            m_fSustainLevelExternalSet = level;
            timesChanged = 1;
        }
    }

    const double span = p[(size_t) n - 1].xVal - p[0].xVal;
    if (span > 0.0)
    {
        double fa, fd, fr;
        bool hasAttack, hasRelease;
        phaseFractions (fa, fd, fr, hasAttack, hasRelease);

        // Working and external time are written together, and only if the working time differs, so
        // an unchanged shape does not raise timesChanged. With the fractions 0.5, 0.25 and 0.25
        // and a total of 400 ms, the three times become 200, 100 and 100 ms.
        const auto take = [this] (double value, double& working, double& external)
        {
            if (value != working)
            {
                working = value;
                external = value;
                timesChanged = 1;
            }
        };
        take (fa * total, attackTime, m_fAttackTimeExternalSet);
        take (fd * total, decayTime, m_fDecayTimeExternalSet);
        take (fr * total, releaseTime, m_fReleaseTimeExternalSet);
    }

    if (! attackPhaseExists())
        attackTime = m_fAttackTimeExternalSet = 0.0;
    if (! releasePhaseExists())
        releaseTime = m_fReleaseTimeExternalSet = 0.0;
}

// The reverse of normalizeControlPoints: the external times stay and the points move. Times of
// 100, 100 and 200 ms on points at 0, 0.5, 0.75 and 1 (decay index 1, sustain index 2) give the
// shares 0.25, 0.25 and 0.5, and the points end at about 0, 0.25, 0.5 and 1.
void CQUOXMSEGData::updateSegmentTimes()
{
    auto& p = controlPoints;
    const int n = (int) p.size();
    if (n < 3)
        return;

    double fa, fd, fr;
    bool hasAttack, hasRelease;
    phaseFractions (fa, fd, fr, hasAttack, hasRelease);

    const double total = formTotalTime();
    // Every share below is divided by the total, so without a usable total the points stay where
    // they are.
    if (! std::isfinite (total) || total == 0.0)
        return;

    attackTime = hasAttack ? m_fAttackTimeExternalSet : 0.0;
    decayTime = m_fDecayTimeExternalSet;
    releaseTime = hasRelease ? m_fReleaseTimeExternalSet : 0.0;

    // The 1e-10 keeps a phase of time 0 from collapsing into its neighbour.
    const double sd = (m_fDecayTimeExternalSet + 1e-10) / total;
    const double sa = hasAttack ? (m_fAttackTimeExternalSet + 1e-10) / total : 0.0;
    const double sr = hasRelease ? (m_fReleaseTimeExternalSet + 1e-10) / total : 0.0;
    // Gives the factor by which a phase's old segments must stretch to fill its share: a share of
    // 0.25 over an old fraction of 0.5 gives 0.5. A phase with no old width gets a tiny factor
    // instead of a division by zero.
    const auto scale = [] (double share, double fraction, bool exists)
    {
        if (! exists)
            return 0.0;
        if (fraction > 0.0)
            return share / fraction;
        return fraction == 0.0 ? 1e-10 : 0.0;
    };
    const double qd = scale (sd, fd, true);
    const double qa = scale (sa, fa, hasAttack);
    const double qr = scale (sr, fr, hasRelease);

    // The snapshot below has 991 entries, so longer lists are left unmoved.
    if (n > 990)
        return;

    needsRecalc = 1;
    shapeChanged = 1;

    const auto shiftToZero = [&p]
    {
        const double first = p[0].xVal;
        if (first > 0.0)
            for (auto& point : p)
                point.xVal -= first;
    };
    // Only a positive end can be stretched to 1; dividing by an end at 0 would poison every point.
    const auto stretchToOne = [&p, n] (bool unlessExactlyOne)
    {
        const double last = p[(size_t) n - 1].xVal;
        const bool stretch = unlessExactlyOne ? last != 1.0 : last < 1.0;
        if (stretch && last > 0.0)
            for (auto& point : p)
                point.xVal /= last;
    };

    // First pass: every segment's old length scaled by its phase's factor.
    std::array<float, 991> old {};
    // The loop moves points, and stretchToOne may rescale all of them, so the old segment lengths
    // must come from a snapshot and not from the list.
    for (int k = 0; k < n; ++k)
        old[(size_t) k] = (float) p[(size_t) k].xVal;

    const int d = lastDecayIndex();
    for (int k = 1; k < n; ++k)
    {
        const int phase = phaseOfSegment (k, d);
        const double q = phase == attackPhase ? qa : (phase == releasePhase ? qr : qd);
        const float oldDelta = old[(size_t) k] - old[(size_t) k - 1];
        const double delta = (double) oldDelta * q;
        // The minimum of 1e-10 keeps neighbouring points apart when a segment has no length or
        // runs backwards.
        double x = p[(size_t) k - 1].xVal + std::max (delta, 1e-10);
        if (x > 1.0)
            x = 1.0;
        // Written as a negated comparison so that a NaN becomes 0 as well as a negative value.
        if (! (x >= 0.0))
            x = 0.0;
        p[(size_t) k].xVal = x;
        shiftToZero();
        stretchToOne (false);
    }

    // Then each phase is mapped exactly onto its share.
    if (hasAttack)
    {
        // Read before the loop because the last turn moves point d itself. That turn puts point d
        // at sa, where the decay phase begins.
        const double xd = p[(size_t) d].xVal;
        if (xd != 0.0)
            for (int k = 0; k <= d; ++k)
                p[(size_t) k].xVal = clampUnit (sa * p[(size_t) k].xVal / xd);
    }

    // v and e bound the decay phase: v is the last attack point or the first point of the list,
    // and e is the sustain point or the last point of the list.
    const int v = hasAttack ? d : 0;
    const int e = hasRelease ? (int) sustainIndex : n - 1;
    for (int k = v + 1; k <= e; ++k)
    {
        // Rereading both ends is harmless: v lies outside the loop, and point e moves only in the
        // last turn, after its old position has been used.
        const double xv = p[(size_t) v].xVal;
        const double xe = p[(size_t) e].xVal;
        if (xe != xv)
            p[(size_t) k].xVal = sd * (p[(size_t) k].xVal - xv) / (xe - xv) + sa;
        p[(size_t) k].xVal = clampUnit (p[(size_t) k].xVal);
    }

    if (hasRelease && e < n - 1)
    {
        // Point e already sits at its final place, so the release is laid out from there to the
        // end. The last point lands on sa + sd + sr, which is 1 apart from the tiny offsets and
        // rounding; clampUnit removes an excess.
        for (int k = e + 1; k < n; ++k)
        {
            const double xe = p[(size_t) e].xVal;
            const double xl = p[(size_t) n - 1].xVal;
            if (xl != xe)
                p[(size_t) k].xVal = (sa + sd) + sr * (p[(size_t) k].xVal - xe) / (xl - xe);
            p[(size_t) k].xVal = clampUnit (p[(size_t) k].xVal);
        }
    }

    // Rounding or an odd order of flags can leave a point before its neighbour. Such a point is
    // pulled up to the neighbour, because calcSegmentCoefficients takes the differences of x as
    // lengths.
    for (int k = 1; k < n; ++k)
        if (p[(size_t) k].xVal < p[(size_t) k - 1].xVal)
            p[(size_t) k].xVal = p[(size_t) k - 1].xVal;

    shiftToZero();
    stretchToOne (true);
}

//==============================================================================
void CQUOXMSEGData::storeStepsTime (double bpm, double steps, double& stepsField, double& externalTime, double& workingTime)
{
    // The three references are fields of this record, so one body serves attack, decay and
    // release. At 120 beats per minute, 4 steps of time-beats index 7 (0.25 beat) give 500 * 4 *
    // 0.25 = 500 ms.
    stepsField = steps;
    double time = (double) (float) (millisecondsPerBeat (bpm) * steps * msegBeatFraction (m_uTimeBeats));
    if (! std::isfinite (time))
        time = 0.0;
    // Must be stored before updateSegmentTimes, which reads the external times to place the
    // points.
    externalTime = time;
    workingTime = time;
    updateSegmentTimes();
    needsRecalc = 1;
    shapeChanged = 1;
}

void CQUOXMSEGData::setAttackSteps (double bpm, double steps)
{
    if (! attackPhaseExists())
        return;
    storeStepsTime (bpm, steps, m_fAttackSteps, m_fAttackTimeExternalSet, attackTime);
}

void CQUOXMSEGData::setDecaySteps (double bpm, double steps)
{
    const int n = (int) controlPoints.size();
    // If the last point is a decay point, every segment belongs to the attack and there is nothing
    // for a decay time to stretch.
    if (n == 0 || lastDecayIndex() == n - 1)
        return;
    storeStepsTime (bpm, steps, m_fDecaySteps, m_fDecayTimeExternalSet, decayTime);
}

void CQUOXMSEGData::setReleaseSteps (double bpm, double steps)
{
    if (! releasePhaseExists())
        return;
    storeStepsTime (bpm, steps, m_fReleaseSteps, m_fReleaseTimeExternalSet, releaseTime);
}

//==============================================================================
void CQUOXMSEGData::setDisplayEntry (int voiceSlot, int32_t segment, int32_t position, int32_t length, bool active)
{
    if (! validSlot (voiceSlot))
        return;
    const uint8_t activeByte = active ? 1 : 0;
    if (displaySegment[voiceSlot].load (std::memory_order_relaxed) != segment
        || displayPosition[voiceSlot].load (std::memory_order_relaxed) != position
        || displayLength[voiceSlot].load (std::memory_order_relaxed) != length
        || displayActive[voiceSlot].load (std::memory_order_relaxed) != activeByte)
    {
        positionsChanged.store (1, std::memory_order_relaxed);
        // A moving envelope changes its entry at every sample of every voice: a locked
        // read-modify-write here cost a chord onset more than its envelopes' own work. The players
        // write entries on the audio thread alone, so a plain increment keeps the count moving.
        displayWrites.store (displayWrites.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }

    // Four separate relaxed stores: the fields are individually atomic but are not published as
    // one unit.
    displayActive[voiceSlot].store (activeByte, std::memory_order_relaxed);
    displaySegment[voiceSlot].store (segment, std::memory_order_relaxed);
    displayPosition[voiceSlot].store (position, std::memory_order_relaxed);
    displayLength[voiceSlot].store (length, std::memory_order_relaxed);
}

void CQUOXMSEGData::setDisplayEntryIdle (int voiceSlot)
{
    setDisplayEntry (voiceSlot, 0, 0, kIdleDisplayLength, false);
}

void CQUOXMSEGData::calcSegmentCoefficients (int sampleRate, int segment, int position, int length, int voiceSlot)
{
    const int n = (int) controlPoints.size();
    // n points have n - 1 segments, so with four points the valid indexes are 0 to 2. A larger one
    // goes back to segment 0 and forces a rebuild below.
    if (segment >= n - 1)
    {
        needsRecalc = 1;
        segment = 0;
    }

    // A negative length means that the caller has no display entry to report. Otherwise the
    // position is held within 0 to length.
    if (length >= 0)
        setDisplayEntry (voiceSlot, segment, position < 0 ? 0 : std::min (length, position), length, true);

    // The display entry above is updated on every call, while the costly part below runs only for
    // a changed shape or sample rate.
    if (needsRecalc.load (std::memory_order_relaxed) == 0 && sampleRate == lastSampleRate)
        return;

    lastSampleRate = sampleRate;
    ++coefficientRebuilds;
    if (n == 1)
    {
        // A single point has no segment to compute. A step pattern with no steps that is not
        // inverted ends up here, as it holds just its closing point.
        needsRecalc = 0;
        shapeChanged = 1;
        memo.count = -1;
        memo.retimeSettled = memo.coefficientsBuilt = false;
        return;
    }

    // The total is in milliseconds, hence the 0.001. With 400 ms at 48000 Hz this is 19200
    // samples, and a segment covering 0.25 of the x range gets 4800 of them.
    const double samples = std::trunc (formTotalTime() * (double) sampleRate * 0.001);
    for (int i = 0; i + 1 < n; ++i)
    {
        const auto& start = controlPoints[(size_t) i];
        auto& end = controlPoints[(size_t) i + 1];
        const int32_t segmentSamples = QUOXPatternTreeValues::truncToInt ((end.xVal - start.xVal) * samples);
        // Length and coefficients are stored in the point that ends the segment, so those of point
        // 0 are not set here.
        end.segmentLength = segmentSamples;
        end.curveCoefficient = 0.0;
        end.curveOffset = 0.0;
        // A vertical jump has no samples, and the division by segmentSamples below would fail for
        // it. It keeps coefficient 0 and offset 0.
        if (segmentSamples == 0)
            continue;

        // u = coefficient * u + offset runs from 0 to exactly 1 (rising) or from 1 to exactly 0
        // (falling) in segmentSamples steps, along an exponential whose bend t sets.
        const double c = clampUnit ((double) end.curvy);
        // Equal levels count as falling.
        const bool rising = end.yVal > start.yVal;
        // Both formulas give exp(5), about 148, at curvy 0.5, so the bend is continuous there and
        // the curve is nearly straight. Towards 0 or 1, t shrinks to exp(-15) and the bend becomes
        // sharp.
        const double t = c < 0.5 ? std::exp (40.0 * c - 15.0) : std::exp (25.0 - 40.0 * c);
        // Chosen so that w to the power segmentSamples equals t / (t + 1). Repeating the step
        // therefore covers exactly the distance between t and t + 1, which is the whole range of
        // u.
        const double w = std::exp (-std::log ((t + 1.0) / t) / (double) segmentSamples);
        // Below 0.5 the recurrence has its fixed point at -t, so a rise starts slowly and speeds
        // up. From 0.5 on the fixed point is t + 1, so a rise starts fast and slows down. At curvy
        // 0.5 over 100 samples, the first rising step is about 0.01003, close to the 0.01 of a
        // straight line.
        if (c < 0.5)
        {
            end.curveCoefficient = rising ? 1.0 / w : w;
            end.curveOffset = rising ? t * (1.0 - w) / w : -t * (1.0 - w);
        }
        else
        {
            end.curveCoefficient = rising ? w : 1.0 / w;
            end.curveOffset = rising ? (1.0 - w) * (t + 1.0) : (1.0 - 1.0 / w) * (t + 1.0);
        }
    }

    needsRecalc = 0;
    shapeChanged = 1;
    // If the memo already describes this shape, its retimeSettled result still holds and is kept.
    // A new shape has yet to be retimed, so that mark is cleared.
    if (memoMatches())
    {
        memo.coefficientsBuilt = true;
    }
    else
    {
        captureMemo();
        memo.retimeSettled = false;
        memo.coefficientsBuilt = memo.count >= 0;
    }
}

bool CQUOXMSEGData::retimeSegments()
{
    // Needs both marks: the points must already sit where the times put them, and the coefficients
    // must have been built from those same points. Returns false when the work was skipped and
    // true when the points were retimed.
    if (memo.retimeSettled && memo.coefficientsBuilt && memoMatches())
    {
        // What the skipped rebuild would have raised for the editors.
        shapeChanged = 1;
        return false;
    }
    // Must be worked out before captureMemo overwrites the state it compares with.
    const bool built = memo.coefficientsBuilt && memoMatches();
    captureMemo();
    updateSegmentTimes();
    // A state that updateSegmentTimes leaves as it found it is left so again: it reads nothing else.
    memo.retimeSettled = memo.count >= 0 && memoMatches();
    memo.coefficientsBuilt = memo.retimeSettled && built;
    // A count of -1 matches no list, so a shape that still moved is retimed at the next call. Once
    // a retime leaves every compared value bit for bit the same and the coefficients have been
    // built, later calls take the early return.
    if (! memo.retimeSettled)
        memo.count = -1;
    return true;
}

// The memo does not hold the sample rate; calcSegmentCoefficients checks that separately through
// lastSampleRate.
bool CQUOXMSEGData::coefficientsMatchShape() const
{
    return memo.coefficientsBuilt && memoMatches();
}

void CQUOXMSEGData::captureMemo()
{
    const int n = (int) controlPoints.size();
    // The memo arrays have a fixed size. A longer shape is never remembered, so it is retimed each
    // time.
    if (n > ShapeMemo::kMaxPoints)
    {
        memo.count = -1;
        memo.retimeSettled = memo.coefficientsBuilt = false;
        return;
    }
    memo.count = n;
    memo.sustain = sustainIndex;
    const double times[6] = { attackTime, decayTime, releaseTime, m_fAttackTimeExternalSet, m_fDecayTimeExternalSet, m_fReleaseTimeExternalSet };
    std::memcpy (memo.times, times, sizeof (times));
    for (int i = 0; i < n; ++i)
    {
        const auto& p = controlPoints[(size_t) i];
        memo.x[i] = p.xVal;
        memo.y[i] = p.yVal;
        memo.curvy[i] = p.curvy;
        // Bit 0 is decay and bit 1 is sustain, the two flags that decide a segment's phase. The
        // loop start changes neither lengths nor coefficients, so it is left out.
        memo.flags[i] = (uint8_t) ((p.isDecay ? 1 : 0) | (p.isSustain ? 2 : 0));
    }
}

bool CQUOXMSEGData::memoMatches() const
{
    const int n = (int) controlPoints.size();
    if (memo.count != n || memo.sustain != sustainIndex)
        return false;
    const double times[6] = { attackTime, decayTime, releaseTime, m_fAttackTimeExternalSet, m_fDecayTimeExternalSet, m_fReleaseTimeExternalSet };
    // Compares bytes, not numbers: a NaN matches itself, and 0 does not match -0, so a match means
    // identical input.
    if (std::memcmp (memo.times, times, sizeof (times)) != 0)
        return false;
    for (int i = 0; i < n; ++i)
    {
        const auto& p = controlPoints[(size_t) i];
        const uint8_t flags = (uint8_t) ((p.isDecay ? 1 : 0) | (p.isSustain ? 2 : 0));
        if (std::memcmp (&memo.x[i], &p.xVal, sizeof (double)) != 0 || std::memcmp (&memo.y[i], &p.yVal, sizeof (double)) != 0
            || std::memcmp (&memo.curvy[i], &p.curvy, sizeof (float)) != 0 || memo.flags[i] != flags)
            return false;
    }
    return true;
}

//==============================================================================
void CQUOXMSEGData::updateStepSeqPattern (float glideToUse, float gateToUse)
{
    // Out-of-range values would put points out of order (gate) or bend beyond the curve's range
    // (glide); both are percentages.
    const auto percent = [] (float v) { return std::isfinite (v) ? std::clamp (v, 0.0f, 100.0f) : 0.0f; };
    glide = percent (glideToUse);
    gate = percent (gateToUse);
    attackTime = m_fAttackTimeExternalSet;
    decayTime = m_fDecayTimeExternalSet;
    releaseTime = m_fReleaseTimeExternalSet;
    controlPoints.clear();
    needsRecalc = 1;
    shapeChanged = 1;

    numSteps = std::clamp (numSteps, (int32_t) 0, (int32_t) kMaxSteps);
    const int n = numSteps;

    const auto point = [] (float x, float y, float curvy)
    {
        MSEGControlPoint p;
        p.xVal = (double) x;
        p.yVal = (double) y;
        p.curvy = curvy;
        p.curveStyle = 1;
        return p;
    };

    if (n > 0)
    {
        // Each step is one wide slice of the range 0 to 1. With 4 steps, w is 0.25 and step 1
        // starts at 0.25.
        const float w = 1.0f / (float) n;
        const float g = glide / 100.0f;
        for (int i = 0; i < n; ++i)
        {
            // A bar the list does not hold counts as full, as setStepSeqNumSteps would add it.
            const float b = i < (int) stepBars.size() ? stepBars[(size_t) i] : 1.0f;
            const float x0 = (float) i * w;
            if (! invert)
            {
                // The bar is held from the start of the step until the gate closes. For step 1 of
                // 4 with gate 65, that is from 0.25 to 1.65 * 0.25 = 0.4125.
                const float xg = ((float) i + gate / 100.0f) * w;
                auto first = point (x0, 0.0f, g);
                // Together with the sustain flag on the last point, this makes the whole pattern a
                // loop.
                first.isLoopStart = i == 0;
                controlPoints.push_back (first);
                controlPoints.push_back (point (x0, b, 0.5f));
                controlPoints.push_back (point (xg, b, 0.5f));
                // Without glide the level drops at once and rests at 0 until the next step. With
                // glide this point is missing, so the segment to the next step's first point falls
                // gradually, bent by that point's curvy value g.
                if (glide == 0.0f)
                    controlPoints.push_back (point (xg, 0.0f, 0.5f));
            }
            else
            {
                // Inverted, the rest comes first and the bar fills the end of the step. For step 1
                // of 4 with gate 65, the bar starts at 1.35 * 0.25 = 0.3375 and lasts until 0.5.
                const float xi = ((float) i + (100.0f - gate) / 100.0f) * w;
                auto first = point (x0, 0.0f, 0.0f);
                first.isLoopStart = i == 0;
                controlPoints.push_back (first);
                if (glide == 0.0f)
                    controlPoints.push_back (point (xi, 0.0f, 0.5f));
                controlPoints.push_back (point (xi, b, g));
                controlPoints.push_back (point ((float) (i + 1) * w, b, 0.5f));
            }
        }
    }

    if (! invert)
    {
        // Closes the pattern at x 1 and level 0, and is added even when there are no steps. Its
        // curvy value shapes the glide out of the last bar.
        auto last = point (1.0f, 0.0f, glide / 100.0f);
        last.isSustain = true;
        controlPoints.push_back (last);
    }
    else if (! controlPoints.empty())
    {
        controlPoints.back().isSustain = true;
    }

    refreshFlagIndexes();

    // A step length that is negative or not a number would make every segment negative.
    const double length = std::isfinite (stepLength) && stepLength > 0.0f ? (double) stepLength : 0.0;
    // No point is a decay point and the sustain point is the last one, so every segment belongs to
    // the decay phase and the whole pattern length goes there. Attack and release must be 0 to
    // agree with that.
    decayTime = m_fDecayTimeExternalSet = (double) numSteps * length;
    attackTime = releaseTime = 0.0;
    m_fAttackTimeExternalSet = m_fReleaseTimeExternalSet = 0.0;
    m_fSustainLevelExternalSet = 0.0;
    needsRecalc = 1;
    shapeChanged = 1;
}

void CQUOXMSEGData::setStepSeqNumSteps (int numStepsToUse, float glideToUse, float gateToUse)
{
    numStepsToUse = std::clamp (numStepsToUse, 0, kMaxSteps);
    // The bar list only grows here. Lowering the number of steps leaves the extra bars stored, and
    // they return with their old heights when the number is raised again.
    while (stepBars.size() < (size_t) numStepsToUse)
        stepBars.push_back (1.0f);
    glide = glideToUse;
    gate = gateToUse;
    numSteps = numStepsToUse;
    updateStepSeqPattern (glideToUse, gateToUse);
    needsRecalc = 1;
}

void CQUOXMSEGData::initStepSeqDefaultPattern()
{
    invert = false;
    numSteps = 4;
    patternName = "Default pattern";
    stepBars.clear();
    // Gives the four falling heights 1, 0.8, 0.6 and 0.4.
    for (int k = 0; k < numSteps; ++k)
        stepBars.push_back ((float) (numSteps + 1 - k) / (float) (numSteps + 1));
    updateStepSeqPattern (25.0f, 65.0f);
    shapeChanged = 1;
}

//==============================================================================
void CQUOXMSEGData::copyDataFrom (const CQUOXMSEGData& other)
{
    if (&other != this)
    {
        // Both records reserved their maximum, so assign reuses this record's storage and the
        // audio thread never allocates here; the limits keep that true even if a caller pushed
        // past the maximum by hand.
        const auto pointCount = std::min (other.controlPoints.size(), controlPoints.capacity());
        controlPoints.assign (other.controlPoints.begin(), other.controlPoints.begin() + (std::ptrdiff_t) pointCount);
        const auto barCount = std::min (other.stepBars.size(), stepBars.capacity());
        stepBars.assign (other.stepBars.begin(), other.stepBars.begin() + (std::ptrdiff_t) barCount);

        attackTime = other.attackTime;
        decayTime = other.decayTime;
        releaseTime = other.releaseTime;
        sustainLevel = other.sustainLevel;
        m_fAttackTimeExternalSet = other.m_fAttackTimeExternalSet;
        m_fDecayTimeExternalSet = other.m_fDecayTimeExternalSet;
        m_fReleaseTimeExternalSet = other.m_fReleaseTimeExternalSet;
        m_fSustainLevelExternalSet = other.m_fSustainLevelExternalSet;
        loopEnabled = other.loopEnabled;
        loopStartIndex = other.loopStartIndex;
        sustainIndex = other.sustainIndex;
        m_bSynch = other.m_bSynch;
        m_uTimeBeats = other.m_uTimeBeats;
        m_fAttackSteps = other.m_fAttackSteps;
        m_fDecaySteps = other.m_fDecaySteps;
        m_fReleaseSteps = other.m_fReleaseSteps;
        for (int i = 0; i < kNumDisplaySlots; ++i)
        {
            displaySegment[i].store (other.displaySegment[i].load (std::memory_order_relaxed), std::memory_order_relaxed);
            displayPosition[i].store (other.displayPosition[i].load (std::memory_order_relaxed), std::memory_order_relaxed);
            displayLength[i].store (other.displayLength[i].load (std::memory_order_relaxed), std::memory_order_relaxed);
            displayActive[i].store (other.displayActive[i].load (std::memory_order_relaxed), std::memory_order_relaxed);
        }
        displayWrites.fetch_add (1, std::memory_order_relaxed);
        env_mode = other.env_mode;
        patternName = other.patternName;
        invert = other.invert;
        numSteps = other.numSteps;
        gate = other.gate;
        glide = other.glide;
        lastSampleRate = other.lastSampleRate;
        stepSeqIndex = other.stepSeqIndex;
        msegIndex = other.msegIndex;
        stepLength = other.stepLength;
    }
    // Raised even for a copy onto itself. The next calcSegmentCoefficients then rebuilds lengths
    // and coefficients for this record.
    needsRecalc = 1;
    shapeChanged = 1;
    timesChanged = 1;
}

//==============================================================================
void CQUOXMSEGData::writeToValueTree (juce::ValueTree& tree, bool isMSEG) const
{
    tree.removeAllChildren (nullptr);
    tree.removeAllProperties (nullptr);
    tree.setProperty (idPatternName, patternName, nullptr);

    if (isMSEG)
    {
        tree.setProperty (idEnvMode, env_mode, nullptr);
        tree.setProperty (idSynch, m_bSynch, nullptr);
        tree.setProperty (idTimeBeats, m_uTimeBeats, nullptr);
        tree.setProperty (idSustainExt, m_fSustainLevelExternalSet, nullptr);
        tree.setProperty (idAttackExt, m_fAttackTimeExternalSet, nullptr);
        tree.setProperty (idDecayExt, m_fDecayTimeExternalSet, nullptr);
        tree.setProperty (idReleaseExt, m_fReleaseTimeExternalSet, nullptr);
        tree.setProperty (idAttackSteps, m_fAttackSteps, nullptr);
        tree.setProperty (idDecaySteps, m_fDecaySteps, nullptr);
        tree.setProperty (idReleaseSteps, m_fReleaseSteps, nullptr);
        // The children are found again by name and number, so this count must equal the number of
        // msegPoint children written. Segment lengths and coefficients are not stored, as they
        // follow from the shape.
        tree.setProperty (idNumControlPoints, (int) controlPoints.size(), nullptr);
        for (size_t i = 0; i < controlPoints.size(); ++i)
        {
            const auto& p = controlPoints[i];
            juce::ValueTree child ("msegPoint" + juce::String ((int) i));
            child.setProperty (idIsDecay, p.isDecay, nullptr);
            child.setProperty (idIsSustain, p.isSustain, nullptr);
            child.setProperty (idIsLoopStart, p.isLoopStart, nullptr);
            child.setProperty (idIsMPELift, p.isMPELift, nullptr);
            child.setProperty (idXVal, p.xVal, nullptr);
            child.setProperty (idYVal, p.yVal, nullptr);
            child.setProperty (idCurvy, (double) p.curvy, nullptr);
            child.setProperty (idCurveStyle, p.curveStyle, nullptr);
            tree.appendChild (child, nullptr);
        }
    }
    else
    {
        tree.setProperty (idInvert, invert, nullptr);
        tree.setProperty (idNumSteps, numSteps, nullptr);
        // Bars hidden beyond numSteps are not written, and neither are gate, glide and step
        // length.
        for (int i = 0; i < numSteps; ++i)
        {
            juce::ValueTree child ("stepSeqStep" + juce::String (i));
            const float bar = i < (int) stepBars.size() ? stepBars[(size_t) i] : 1.0f;
            child.setProperty (idBarHeight, (double) bar, nullptr);
            tree.appendChild (child, nullptr);
        }
    }
}

void CQUOXMSEGData::readFromValueTree (const juce::ValueTree& tree, bool isMSEG, double bpm)
{
    using namespace QUOXPatternTreeValues;

    needsRecalc = 1;
    shapeChanged = 1;
    positionsChanged = 1;
    timesChanged = 1;
    controlPoints.clear();
    zeroDisplayTable();

    patternName = tree.getProperty (idPatternName).toString();

    if (isMSEG)
    {
        env_mode = readInt (tree, idEnvMode);
        m_bSynch = readBool (tree, idSynch);
        m_uTimeBeats = readInt (tree, idTimeBeats);
        // Times and steps from a patch are finite and not negative, or 0.
        const auto nonNegative = [&tree] (const juce::Identifier& id)
        { return clampFinite (readDouble (tree, id), 0.0, 1.0e12, 0.0); };
        // The times must be in place before the points: the fallback shapes below are normalised
        // with them.
        attackTime = m_fAttackTimeExternalSet = nonNegative (idAttackExt);
        decayTime = m_fDecayTimeExternalSet = nonNegative (idDecayExt);
        releaseTime = m_fReleaseTimeExternalSet = nonNegative (idReleaseExt);
        m_fAttackSteps = nonNegative (idAttackSteps);
        m_fDecaySteps = nonNegative (idDecaySteps);
        m_fReleaseSteps = nonNegative (idReleaseSteps);

        double fallbackSustain = 0.0;
        const int count = readInt (tree, idNumControlPoints);
        // A count beyond what any shape can hold is a damaged patch, treated like a missing one.
        if (count < 1 || count > kMaxControlPoints)
        {
            // The fallback replaces the points and shares out the times just read over its own
            // phases.
            initToADR (msegIndex);
        }
        else
        {
            for (int i = 0; i < count; ++i)
            {
                const auto child = tree.getChildWithName ("msegPoint" + juce::String (i));
                MSEGControlPoint p;
                p.isDecay = readBool (child, idIsDecay);
                p.isSustain = readBool (child, idIsSustain);
                p.isLoopStart = readBool (child, idIsLoopStart);
                p.isMPELift = readBool (child, idIsMPELift);
                p.xVal = readDouble (child, idXVal);
                p.yVal = clampUnit (readDouble (child, idYVal));
                p.curvy = (float) clampFinite (readDouble (child, idCurvy, 0.5), 0.0, 1.0, 0.5);
                p.curveStyle = readInt (child, idCurveStyle);
                addControlPoint (p);
                // Remembers the level of the last sustain point, for a tree that has no sustain
                // property of its own.
                if (p.isSustain)
                    fallbackSustain = p.yVal;
            }
            // A single stored point makes no segment, so it is replaced by the fallback shape too.
            if (count < 2)
                initToADR (msegIndex);
        }

        m_fSustainLevelExternalSet = tree.hasProperty (idSustainExt)
                                         ? clampFinite (readDouble (tree, idSustainExt), 0.0, 1.0, 0.0)
                                         : fallbackSustain;
        sustainLevel = m_fSustainLevelExternalSet;

        needsRecalc = 1;
        shapeChanged = 1;
        // For a synced envelope, the step counts and the current tempo override the stored times.
        // This has to follow the points, because each setter first checks that its phase exists
        // and then moves the points.
        if (m_bSynch)
        {
            setAttackSteps (bpm, m_fAttackSteps);
            setDecaySteps (bpm, m_fDecaySteps);
            setReleaseSteps (bpm, m_fReleaseSteps);
        }

        refreshFlagIndexes();
        // Normalising recomputes each phase time as its share of the total, which moves a stored
        // time in its last digits, and takes the sustain level from its point in single precision.
        // A value that the shape bears out stays exactly as it was read, so that a patch read and
        // written again is the same text; one that the shape contradicts (a damaged or hand-edited
        // patch) takes the recomputed value.
        const double readTimes[3] = { m_fAttackTimeExternalSet, m_fDecayTimeExternalSet, m_fReleaseTimeExternalSet };
        const double readSustain = m_fSustainLevelExternalSet;
        normalizeControlPoints();
        // The tolerance is relative above 1 and absolute below it. A time read as 250 ms and
        // recomputed as 250.00000001 differs by 1e-8, within 2.5e-7, so 250 is restored. A phase
        // missing from the shape turns a stored 100 into 0, far outside the tolerance, and the 0
        // stays.
        const auto keepRead = [] (double read, double& external, double& working, double tolerance)
        {
            if (external != read && std::abs (external - read) <= tolerance * std::max (1.0, std::abs (read)))
                external = working = read;
        };
        keepRead (readTimes[0], m_fAttackTimeExternalSet, attackTime, 1.0e-9);
        keepRead (readTimes[1], m_fDecayTimeExternalSet, decayTime, 1.0e-9);
        keepRead (readTimes[2], m_fReleaseTimeExternalSet, releaseTime, 1.0e-9);
        // Single precision holds a level in 0 to 1 to within 6e-8.
        keepRead (readSustain, m_fSustainLevelExternalSet, sustainLevel, 1.0e-7);
        timesChanged = 1;
    }
    else
    {
        const int count = readInt (tree, idNumSteps);
        // A negative or impossible step count is a damaged patch: it gets the default pattern, as
        // a tree without steps does.
        if (tree.hasProperty (idInvert) && count >= 0 && count <= kMaxSteps)
        {
            invert = readBool (tree, idInvert);
            numSteps = count;
            stepBars.clear();
            for (int i = 0; i < numSteps; ++i)
            {
                const auto child = tree.getChildWithName ("stepSeqStep" + juce::String (i));
                stepBars.push_back ((float) clampUnit (readDouble (child, idBarHeight)));
            }
        }
        else
        {
            // This also replaces the pattern name read above.
            initStepSeqDefaultPattern();
        }

        needsRecalc = 1;
        shapeChanged = 1;
        // The tree holds no glide or gate, so the points are built with the values this record
        // already has, or with 25 and 65 after the default pattern.
        updateStepSeqPattern (glide, gate);
    }
}
