#include "engine/filters/CQUOXVcf.h"

#include "engine/dsp/QUOXBlowUpGuard.h"
#include "engine/modulation/CQUOXSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// The framework's linear smoother, moved on by n samples: at or past the countdown it lands on the
// target exactly.
void skipSmoother (CQUOXVcf::Smoother& smoother, int n) noexcept
{
    if (n > 0)
        smoother.skip (n);
}
// Unit 1, with a saturating ladder's output tap (lane 0's write index serves the whole group),
// then units 2 and 3 where the type has them.
template <class LoadUnit>
void loadUnitsOfType (FilterVoiceGroup* group, LoadUnit& loadUnit, int unit1Type, int unit1Subtype, bool unit2Present,
                      bool unit3Present) noexcept
{
    loadUnit (0);
    if (unit1Type == 9)
    {
        const int tap = (unit1Subtype >= 11 && unit1Subtype <= 13) ? unit1Subtype - 10 : 0;
        group->unit[0].combWriteIndex[0] = tap;
        group->unit[1].combWriteIndex[0] = tap;
    }
    if (unit2Present)
        loadUnit (1);
    if (unit3Present)
        loadUnit (2);
}
} // namespace

bool CQUOXVcf::smoothingLeftOutInAll (CQUOXVcf* const* vcfs, int unit) noexcept
{
    for (int lane = 0; lane < 4; ++lane)
        if (vcfs[lane] == nullptr || ! vcfs[lane]->coefficientMaker[unit].leftSmoothingOut())
            return false;
    return true;
}

std::atomic<uint64_t> CQUOXVcf::jumpsRaised { 0 };

void CQUOXVcf::raiseJump() noexcept
{
    jumpRamps = true;
    jumpsRaised.fetch_add (1, std::memory_order_relaxed);
}

CQUOXVcf::CQUOXVcf()
{
    // A filter made where an earlier one was must not pass for it with the bank.
    raiseJump();
    onePole[0].filterType = onePole[1].filterType = 1;
    onePole[3].filterType = onePole[4].filterType = 1;
}

CQUOXVcf::~CQUOXVcf()
{
    // The bank's record must not point at a filter that is gone.
    if (keptEntry != nullptr)
        *keptEntry = nullptr;
}

double CQUOXVcf::baseSampleRate() const noexcept
{
    return settings != nullptr && settings->m_iSampleRate > 0 ? (double) settings->m_iSampleRate : 44100.0;
}

void CQUOXVcf::resetSmoothers() noexcept
{
    const double rate = baseSampleRate();
    for (auto& s : valueSmoother)
    {
        s.reset (rate, 0.005);
        s.setCurrentAndTargetValue (s.getTargetValue());
    }
    raiseJump();
    for (auto& maker : coefficientMaker)
        maker.clearCoefficients();
}

void CQUOXVcf::clearWrittenSpan (int channel) noexcept
{
    CombCore& c = combCore;
    auto& buffer = *c.line[channel].m_pBuffer;
    const int end = std::min (std::max (c.writtenEnd[channel], c.staleEnd[channel]), buffer.getNumSamples());
    if (end > 0)
        juce::FloatVectorOperations::clear (buffer.getWritePointer (0), end);
    c.writtenEnd[channel] = 0;
    c.staleBegin[channel] = c.staleEnd[channel] = 0;
}

// A restarted line must sound as if it had been cleared. Reading it, the comb core looks only at
// two neighbouring samples, at the current delay and one further back, and the delay glides by at
// most one sample per read; it jumps only from no delay at all to its target (at most 20 ms). So,
// while the write position w has not yet come round since the note start, a sub-block reads
//  - behind w: samples written since the note start, or, for the first reads, the end of the line
//    at most the delay the sub-block starts with (or the longest target) plus the second tap
//    before index 0 -- the glide cannot take the read position back, since the delay grows by no
//    more than the write position advances;
//  - at w itself, when the delay is below one sample (the value is then dropped, but the blow-up
//    guard tests it): the positions this sub-block writes, if its delay can fall that far.
// Clearing the stale samples there before the sub-block leaves every read as it would be on a
// cleared line; the others are overwritten before anything reads them. A runaway clears the
// lines whole (clearWrittenSpan), a blow-up inside a read clears all of a line itself.
void CQUOXVcf::clearStaleReach (int channel, int numSamples) noexcept
{
    CombCore& c = combCore;
    int& begin = c.staleBegin[channel];
    int& end = c.staleEnd[channel];
    if (begin >= end)
        return;
    CQUOXDelay& line = c.line[channel];
    const int length = line.getBufferLength();
    float* data = line.m_pBuffer->getWritePointer (0);
    const int write = line.m_nWriteIndex >= 0 && line.m_nWriteIndex < length ? line.m_nWriteIndex : 0;

    // A delay that starts this far above one sample cannot glide below it within the sub-block,
    // nor reach 0 and jump.
    const double delay = (double) line.m_fDelayInSamples;
    const bool mayFallBelowOne = ! (delay > (double) numSamples + 2.0);

    // The positions this sub-block writes are fresh after it either way.
    begin = std::max (begin, write);
    const int writtenTo = (int) std::min ((int64_t) end, (int64_t) write + numSamples);
    if (begin < writtenTo && mayFallBelowOne)
        juce::FloatVectorOperations::clear (data + begin, writtenTo - begin);
    begin = std::max (begin, writtenTo);

    double reach = delay >= 0.0 && delay < (double) length ? std::ceil (delay) + 3.0 : (double) length;
    if (mayFallBelowOne)
        reach = std::max (reach, std::ceil (quoxClampDelaySamples (std::max (20.0, (double) line.m_fDelay_ms) * 0.001
                                                                        * (double) line.m_nSampleRate,
                                                                    length))
                                     + 3.0);
    if ((double) write < reach)
    {
        const int tail = std::max (begin, (int) std::max (0.0, (double) length + (double) write - reach));
        if (tail < end)
            juce::FloatVectorOperations::clear (data + tail, end - tail);
        end = std::min (end, tail);
    }
    if (begin >= end)
        begin = end = 0;
}

void CQUOXVcf::resetCombLines (double lineRate) noexcept
{
    CombCore& c = combCore;
    for (int i = 0; i < 2; ++i)
    {
        CQUOXDelay& d = c.line[i];
        c.staleEnd[i] = std::min (std::max (c.writtenEnd[i], c.staleBegin[i] < c.staleEnd[i] ? c.staleEnd[i] : 0),
                                  d.getBufferLength());
        c.staleBegin[i] = 0;
        c.writtenEnd[i] = 0;
        d.m_nReadIndex = 0;
        d.m_nWriteIndex = 0;
        d.m_nSampleRate = (int) lineRate;
        d.m_fOutputAttenuation = std::pow (10.0f, d.m_fOutputAttenuation_dB * 0.05f);
        if (d.m_fDelayInSamples == 0.0f)
            d.m_fDelayInSamples = (float) quoxClampDelaySamples ((double) d.m_fDelay_ms * 0.001 * lineRate, d.getBufferLength());
    }
}

void CQUOXVcf::prepareToPlay (CQUOXSettings* newSettings, int newVoiceNumber, int newSlotNumber)
{
    takeBackKeptState();
    settings = newSettings;
    voiceNumber = newVoiceNumber;
    slotNumber = newSlotNumber;
    const double rate = baseSampleRate();

    for (auto& f : onePole)
        f.state = 0.0;
    twoPoleCutoff = 0.0;
    twoPoleResonance = 0.0;
    lastTwoPoleCutoff = -1.0f;
    lastTwoPoleResonance = -1.0f;

    ladder.prepare (rate, 2);
    ladder.reset();

    combCore.settings = settings;
    for (auto& line : combCore.line)
        line.setBufferLength ((int) rate);
    for (int i = 0; i < 2; ++i) // the new buffers start clear
        combCore.writtenEnd[i] = combCore.staleBegin[i] = combCore.staleEnd[i] = 0;
    resetCombLines (rate);

    decimator.init (settings);

    lastGain = lastFeedback = lastDrive = 0.0f;
    savedLastOutputL = savedLastOutputR = 0.0f;
    std::memset (combLine, 0, sizeof (combLine));
    for (auto& s : savedUnitState)
        s = SavedUnitState {};

    firstLoad = true;
    const float reference = settings != nullptr ? settings->m_fReferenceFrequency : 440.0f;
    // Here, off the audio thread, so the makers (and reset) find the tables instead of computing.
    FilterCoefficientMaker::buildSharedTables (1, rate, reference);
    for (auto& maker : coefficientMaker)
        maker.prepareTables (1, rate, reference);
    boundGroup = nullptr;
    boundLane = 0;
    resetSmoothers();
}

void CQUOXVcf::reset() noexcept
{
    takeBackKeptState(); // a note start keeps the registers: they must be this filter's own
    resetSmoothers();
    firstLoad = true;

    const double rate = baseSampleRate();
    for (int i = 0; i < 6; ++i)
    {
        onePole[i].sampleRate = rate;
        onePole[i].filterType = (i == 2 || i == 5) ? 0 : 1;
        onePole[i].state = 0.0;
    }
    updateTwoPoleCoefficients();

    combCore.oversampledRate = (int) (4.0 * rate);
    // The editor's response workers reset filters of their own on the engine's settings while a
    // preparation may set the block size: read (and written there) as a relaxed atomic.
    const int block = settings != nullptr ? __atomic_load_n (&settings->m_iExpectedSamplesPerBlock, __ATOMIC_RELAXED) : 0;
    combCore.oversampledBlockLength = 4 * block;
    for (auto& line : combCore.line)
        line.m_fOutputAttenuation_dB = 0.0f;
    resetCombLines ((double) combCore.oversampledRate);
    for (Smoother* s : { &combCore.frequencyOffset, &combCore.dryWet, &combCore.gain, &combCore.drive, &combCore.level })
    {
        s->reset ((double) combCore.oversampledRate, 0.15);
        s->setCurrentAndTargetValue (s->getTargetValue());
    }

    decimator.factor = 4;
    decimator.decimator.clearFirHistory();
    decimator.decimator.resetHalfBand();

    const float reference = settings != nullptr ? settings->m_fReferenceFrequency : 440.0f;
    for (auto& maker : coefficientMaker)
        maker.prepareTables (1, rate, reference);
    boundGroup = nullptr;
    boundLane = 0;
}

void CQUOXVcf::resetUnitForType (int unit, int unitType, int unitSubtype, int oversamplingFactor) noexcept
{
    takeBackKeptState();
    for (int channel = 0; channel < 2; ++channel)
    {
        SavedUnitState& s = savedUnitState[unit * 2 + channel];
        s = SavedUnitState {};
        s.unitType = unitType;
        s.unitSubtype = unitSubtype;
    }
    const float reference = settings != nullptr ? settings->m_fReferenceFrequency : 440.0f;
    coefficientMaker[unit].prepareTables (oversamplingFactor, baseSampleRate(), reference);
}

void CQUOXVcf::loadStateIntoLane (FilterVoiceGroup* group, int lane, int unit1Type, int unit1Subtype, bool unit2Present,
                                  bool unit3Present, float gain, float drive, float feedback, int length) noexcept
{
    takeBackKeptState();
    boundGroup = group;
    boundLane = lane & 3;
    if (group == nullptr)
        return;
    lane = boundLane;

    for (auto& unit : group->unit)
        unit.laneActive[lane] = -1;

    const RampStarts from = takeRampStarts (gain, drive, feedback);
    const float invLength = 1.0f / (float) std::max (length, 1);
    group->rampValue[0].laneRef (lane) = from.gain;
    group->rampDelta[0].laneRef (lane) = (gain - from.gain) * invLength;
    group->rampValue[4].laneRef (lane) = from.drive;
    group->rampDelta[4].laneRef (lane) = (drive - from.drive) * invLength;
    group->rampValue[1].laneRef (lane) = from.feedback;
    group->rampDelta[1].laneRef (lane) = (feedback - from.feedback) * invLength;
    for (int r = 2; r <= 3; ++r)
    {
        group->rampValue[r].laneRef (lane) = 1.0f;
        group->rampDelta[r].laneRef (lane) = 0.0f;
    }

    group->mixLL.laneRef (lane) = 1.0f;
    group->mixRR.laneRef (lane) = 1.0f;
    group->mixLR.laneRef (lane) = 0.0f;
    group->mixRL.laneRef (lane) = 0.0f;
    for (QUOXSimd* d : { &group->mixLLDelta, &group->mixLRDelta, &group->mixRLDelta, &group->mixRRDelta })
        d->laneRef (lane) = 0.0f;

    group->lastOutputL.laneRef (lane) = savedLastOutputL;
    group->lastOutputR.laneRef (lane) = savedLastOutputR;

    auto loadUnit = [&] (int unit) {
        const FilterCoefficientMaker& maker = coefficientMaker[unit];
        for (int channel = 0; channel < 2; ++channel)
        {
            const int index = unit * 2 + channel;
            FilterUnitLaneState& state = group->unit[index];
            for (int k = 0; k < 8; ++k)
            {
                state.coef[k].laneRef (lane) = maker.current[k];
                state.delta[k].laneRef (lane) = maker.delta[k];
            }
            for (int r = 0; r < 5; ++r)
                state.reg[r].laneRef (lane) = savedUnitState[index].reg[r];
            state.combLine[lane] = combLine[index];
            state.combWriteIndex[lane] = savedUnitState[index].combWriteIndex;
        }
    };

    loadUnitsOfType (group, loadUnit, unit1Type, unit1Subtype, unit2Present, unit3Present);
}

CQUOXVcf::RampStarts CQUOXVcf::takeRampStarts (float gain, float drive, float feedback) noexcept
{
    if (firstLoad)
    {
        lastGain = gain;
        lastDrive = drive;
        lastFeedback = feedback;
        firstLoad = false;
    }
    const RampStarts from { lastGain, lastDrive, lastFeedback };
    lastGain = gain;
    lastDrive = drive;
    lastFeedback = feedback;
    return from;
}

namespace
{
alignas (16) const float zeroRow[8] {};

// Four lanes' rows of Count floats (a null row reads zeros) into Count vectors: vector k holds
// float k of every lane.
template <int Count> void gatherLanes (const float* const* rows, QUOXSimd* out) noexcept
{
    const float* r[4];
    for (int lane = 0; lane < 4; ++lane)
        r[lane] = rows[lane] != nullptr ? rows[lane] : zeroRow;
    for (int k = 0; k + 4 <= Count; k += 4)
    {
        QUOXSimd a = QUOXSimd::loadUnaligned (r[0] + k), b = QUOXSimd::loadUnaligned (r[1] + k);
        QUOXSimd c = QUOXSimd::loadUnaligned (r[2] + k), d = QUOXSimd::loadUnaligned (r[3] + k);
        QUOXSimd::transpose4 (a, b, c, d);
        out[k] = a;
        out[k + 1] = b;
        out[k + 2] = c;
        out[k + 3] = d;
    }
    for (int k = Count & ~3; k < Count; ++k)
        out[k] = QUOXSimd (r[0][k], r[1][k], r[2][k], r[3][k]);
}

// The other way: float k of every lane back to its row; null rows are left out.
template <int Count> void scatterLanes (const QUOXSimd* in, float* const* rows) noexcept
{
    for (int k = 0; k + 4 <= Count; k += 4)
    {
        QUOXSimd a = in[k], b = in[k + 1], c = in[k + 2], d = in[k + 3];
        QUOXSimd::transpose4 (a, b, c, d);
        const QUOXSimd lanes[4] = { a, b, c, d };
        for (int lane = 0; lane < 4; ++lane)
            if (rows[lane] != nullptr)
                lanes[lane].storeUnaligned (rows[lane] + k);
    }
    for (int k = Count & ~3; k < Count; ++k)
        for (int lane = 0; lane < 4; ++lane)
            if (rows[lane] != nullptr)
                rows[lane][k] = in[k].lane (lane);
}
} // namespace

void CQUOXVcf::loadRampsAndMix (FilterVoiceGroup* group, CQUOXVcf* const* vcfs, float gain, float drive, float feedback,
                                int length) noexcept
{
    alignas (16) float starts[3][4] {};
    alignas (16) int32_t active[4] {};
    for (int lane = 0; lane < 4; ++lane)
    {
        CQUOXVcf* v = vcfs[lane];
        if (v == nullptr)
            continue;
        const RampStarts from = v->takeRampStarts (gain, drive, feedback);
        starts[0][lane] = from.gain;
        starts[1][lane] = from.drive;
        starts[2][lane] = from.feedback;
        active[lane] = -1;
    }
    const QUOXSimd inUse = QUOXSimd::loadMask (active);
    const QUOXSimd invLength (1.0f / (float) std::max (length, 1));
    const int rampIndex[3] = { 0, 4, 1 };
    const float target[3] = { gain, drive, feedback };
    for (int r = 0; r < 3; ++r)
    {
        const QUOXSimd from = QUOXSimd::load (starts[r]);
        group->rampValue[rampIndex[r]] = from;
        group->rampDelta[rampIndex[r]] = ((QUOXSimd (target[r]) - from) * invLength) & inUse;
    }
    for (int r = 2; r <= 3; ++r)
    {
        group->rampValue[r] = QUOXSimd (1.0f);
        group->rampDelta[r] = QUOXSimd();
    }
    group->mixLL = group->mixRR = QUOXSimd (1.0f);
    group->mixLR = group->mixRL = QUOXSimd();
    group->mixLLDelta = group->mixLRDelta = group->mixRLDelta = group->mixRRDelta = QUOXSimd();
}

void CQUOXVcf::loadGroupState (FilterVoiceGroup* group, CQUOXVcf* const* vcfs, int unit1Type, int unit1Subtype,
                               bool unit2Present, bool unit3Present, float gain, float drive, float feedback,
                               int length) noexcept
{
    alignas (16) float lastL[4] {}, lastR[4] {};
    alignas (16) int32_t active[4] {};
    for (int lane = 0; lane < 4; ++lane)
    {
        CQUOXVcf* v = vcfs[lane];
        if (v == nullptr)
            continue;
        v->boundGroup = group;
        v->boundLane = lane;
        lastL[lane] = v->savedLastOutputL;
        lastR[lane] = v->savedLastOutputR;
        active[lane] = -1;
    }
    for (auto& unit : group->unit)
        for (int lane = 0; lane < 4; ++lane)
            unit.laneActive[lane] = active[lane];
    loadRampsAndMix (group, vcfs, gain, drive, feedback, length);
    group->lastOutputL = QUOXSimd::load (lastL);
    group->lastOutputR = QUOXSimd::load (lastR);

    auto loadUnit = [group, vcfs] (int unit) {
        const float* rows[4];
        for (int lane = 0; lane < 4; ++lane)
            rows[lane] = vcfs[lane] != nullptr ? vcfs[lane]->coefficientMaker[unit].current : nullptr;
        // Both channels of a unit share its coefficients.
        FilterUnitLaneState& left = group->unit[unit * 2];
        gatherLanes<8> (rows, left.coef);
        for (int lane = 0; lane < 4; ++lane)
            rows[lane] = vcfs[lane] != nullptr ? vcfs[lane]->coefficientMaker[unit].delta : nullptr;
        gatherLanes<8> (rows, left.delta);
        for (int k = 0; k < 8; ++k)
        {
            group->unit[unit * 2 + 1].coef[k] = left.coef[k];
            group->unit[unit * 2 + 1].delta[k] = left.delta[k];
        }
        for (int channel = 0; channel < 2; ++channel)
        {
            const int index = unit * 2 + channel;
            FilterUnitLaneState& state = group->unit[index];
            for (int lane = 0; lane < 4; ++lane)
            {
                CQUOXVcf* v = vcfs[lane];
                rows[lane] = v != nullptr ? v->savedUnitState[index].reg : nullptr;
                state.combLine[lane] = v != nullptr ? v->combLine[index] : nullptr;
                state.combWriteIndex[lane] = v != nullptr ? v->savedUnitState[index].combWriteIndex : 0;
            }
            gatherLanes<5> (rows, state.reg);
        }
    };
    loadUnitsOfType (group, loadUnit, unit1Type, unit1Subtype, unit2Present, unit3Present);
}

void CQUOXVcf::saveGroupCoefficients (const FilterVoiceGroup& group, CQUOXVcf* const* vcfs, int numUnits) noexcept
{
    float* rows[4];
    for (int unit = 0; unit < numUnits; ++unit)
    {
        // No delta of such makers moved a coefficient in the lanes: the makers hold them already.
        if (smoothingLeftOutInAll (vcfs, unit))
            continue;
        for (int lane = 0; lane < 4; ++lane)
            rows[lane] = vcfs[lane] != nullptr ? vcfs[lane]->coefficientMaker[unit].current : nullptr;
        scatterLanes<8> (group.unit[unit * 2].coef, rows);
    }
}

void CQUOXVcf::saveGroupState (CQUOXVcf* const* vcfs, int numUnits) noexcept
{
    FilterVoiceGroup* group = nullptr;
    for (int lane = 0; lane < 4 && group == nullptr; ++lane)
        if (vcfs[lane] != nullptr)
            group = vcfs[lane]->boundGroup;
    if (group == nullptr)
        return;
    numUnits = std::clamp (numUnits, 1, (int) kNumUnits);
    float* rows[4];
    for (int index = 0; index < 2 * numUnits; ++index)
    {
        FilterUnitLaneState& state = group->unit[index];
        for (int lane = 0; lane < 4; ++lane)
        {
            CQUOXVcf* v = vcfs[lane];
            rows[lane] = v != nullptr ? v->savedUnitState[index].reg : nullptr;
            if (v != nullptr)
                v->savedUnitState[index].combWriteIndex = state.combWriteIndex[lane];
        }
        scatterLanes<5> (state.reg, rows);
    }
    saveGroupCoefficients (*group, vcfs, numUnits);
    alignas (16) float lastL[4], lastR[4];
    group->lastOutputL.store (lastL);
    group->lastOutputR.store (lastR);
    for (int lane = 0; lane < 4; ++lane)
        if (vcfs[lane] != nullptr)
        {
            vcfs[lane]->savedLastOutputL = lastL[lane];
            vcfs[lane]->savedLastOutputR = lastR[lane];
        }
}

void CQUOXVcf::reloadKeptGroup (FilterVoiceGroup* group, CQUOXVcf* const* vcfs, int unit1Type, int unit1Subtype,
                                bool unit2Present, bool unit3Present, float gain, float drive, float feedback,
                                int length, bool rampsStand) noexcept
{
    if (! rampsStand)
        loadRampsAndMix (group, vcfs, gain, drive, feedback, length);
    // The registers, last outputs and write indexes are where the last call left them, and so are
    // the coefficients: the makers hold the same values (keepGroupState gave them back) and made
    // only new deltas since.
    auto loadDeltas = [group, vcfs] (int unit) {
        // Makers that left their smoothing out hold the deltas the group already has.
        if (smoothingLeftOutInAll (vcfs, unit))
            return;
        const float* rows[4];
        for (int lane = 0; lane < 4; ++lane)
            rows[lane] = vcfs[lane]->coefficientMaker[unit].delta;
        FilterUnitLaneState& left = group->unit[unit * 2];
        gatherLanes<8> (rows, left.delta);
        for (int k = 0; k < 8; ++k)
            group->unit[unit * 2 + 1].delta[k] = left.delta[k];
    };
    loadUnitsOfType (group, loadDeltas, unit1Type, unit1Subtype, unit2Present, unit3Present);
}

void CQUOXVcf::keepGroupState (CQUOXVcf* const* vcfs, CQUOXVcf** entries, int numUnits) noexcept
{
    numUnits = std::clamp (numUnits, 1, (int) kNumUnits);
    saveGroupCoefficients (*vcfs[0]->boundGroup, vcfs, numUnits);
    for (int lane = 0; lane < 4; ++lane)
    {
        CQUOXVcf* v = vcfs[lane];
        entries[lane] = v;
        v->keptEntry = &entries[lane];
        v->keptUnits = numUnits;
    }
}

void CQUOXVcf::keepKeptGroupState (const FilterVoiceGroup& group, CQUOXVcf* const* vcfs, int numUnits) noexcept
{
    saveGroupCoefficients (group, vcfs, std::clamp (numUnits, 1, (int) kNumUnits));
}

void CQUOXVcf::takeBackKeptState() noexcept
{
    if (keptEntry == nullptr)
        return;
    saveStateFromLane (keptUnits);
    *keptEntry = nullptr;
    keptEntry = nullptr;
}

void CQUOXVcf::saveStateFromLane (int numUnits) noexcept
{
    if (boundGroup == nullptr)
        return;
    const int lane = boundLane;
    numUnits = std::clamp (numUnits, 1, (int) kNumUnits);
    for (int index = 0; index < 2 * numUnits; ++index)
    {
        FilterUnitLaneState& state = boundGroup->unit[index];
        for (int r = 0; r < 5; ++r)
            savedUnitState[index].reg[r] = state.reg[r].laneRef (lane);
        savedUnitState[index].combWriteIndex = state.combWriteIndex[lane];
    }
    for (int unit = 0; unit < numUnits; ++unit)
        for (int k = 0; k < 8; ++k)
            coefficientMaker[unit].current[k] = boundGroup->unit[unit * 2].coef[k].laneRef (lane);
    savedLastOutputL = boundGroup->lastOutputL.laneRef (lane);
    savedLastOutputR = boundGroup->lastOutputR.laneRef (lane);
}

void CQUOXVcf::updateTwoPoleCoefficients() noexcept
{
    if ((double) lastTwoPoleCutoff == twoPoleCutoff && (double) lastTwoPoleResonance == twoPoleResonance)
        return;
    lastTwoPoleCutoff = (float) twoPoleCutoff;
    lastTwoPoleResonance = (float) twoPoleResonance;

    const double fs = baseSampleRate();
    // The caller limits the cutoff; the tangent is kept below Nyquist here as well.
    const double fc = std::clamp (twoPoleCutoff, 0.0, 0.49 * fs);
    const double g = std::tan (kPi * fc / fs);
    const double G = g / (1.0 + g);
    for (auto& f : onePole)
    {
        f.cutoff = fc;
        f.alpha = G;
    }
    onePole[1].beta = onePole[4].beta = -G / (1.0 + g);
    onePole[2].beta = onePole[5].beta = 1.0 / (1.0 + g);
    const double K = twoPoleResonance;
    twoPoleNormalisation = 1.0 / (1.0 - G * K + G * K * G);
}

void CQUOXVcf::processTwoPoleStereoSample (double inL, double inR, double& outL, double& outR) noexcept
{
    const double K = twoPoleResonance;
    auto channel = [this, K] (double in, CVAOnePoleFilter& a, CVAOnePoleFilter& b, CVAOnePoleFilter& d) {
        const float x = (float) in;
        double v = ((double) x - a.state) * a.alpha;
        double lp = v + a.state;
        a.state = lp + v;
        const float u = (float) (a.filterType == 1 ? (double) x - lp : lp);

        double y = K * twoPoleNormalisation * (b.state * b.beta + d.state * d.beta + (double) u);
        if (twoPoleSaturate == 1)
            y = std::tanh (y * twoPoleDrive);

        const float yf = (float) y;
        v = ((double) yf - b.state) * b.alpha;
        lp = v + b.state;
        b.state = lp + v;
        const float w = (float) (b.filterType == 1 ? (double) yf - lp : lp);

        v = ((double) w - d.state) * d.alpha;
        d.state = d.state + 2.0 * v;

        // A state that stopped being finite (a NaN input) is reset instead of passed on.
        if (! std::isfinite (a.state) || ! std::isfinite (b.state) || ! std::isfinite (d.state) || ! std::isfinite (y))
        {
            a.state = b.state = d.state = 0.0;
            return 0.0;
        }
        return K > 0.0 ? y / K : y;
    };
    outL = channel (inL, onePole[0], onePole[1], onePole[2]);
    outR = channel (inR, onePole[3], onePole[4], onePole[5]);
}

void CQUOXVcf::setCombParameter (const char* id, bool jump, int samplesToSkip, float value) noexcept
{
    Smoother* s = nullptr;
    if (std::strcmp (id, "m_fCombFrequOffset") == 0)
        s = &combCore.frequencyOffset;
    else if (std::strcmp (id, "m_fCombLevel") == 0)
        s = &combCore.level;
    else if (std::strcmp (id, "m_fCombDrive") == 0)
        s = &combCore.drive;
    else if (std::strcmp (id, "m_fCombDryWet") == 0)
        s = &combCore.dryWet;
    else if (std::strcmp (id, "m_fCombGain") == 0)
        s = &combCore.gain;
    if (s == nullptr)
        return;
    if (jump)
        s->setCurrentAndTargetValue (value);
    else
        s->setTargetValue (value);
    skipSmoother (*s, samplesToSkip);
}

void CQUOXVcf::processCombCore (float* left, float* right, int numSamples) noexcept
{
    CombCore& c = combCore;
    CQUOXDelay& lineL = c.line[0];
    CQUOXDelay& lineR = c.line[1];

    auto refreshLine = [] (CQUOXDelay& d) {
        d.m_fOutputAttenuation = std::pow (10.0f, d.m_fOutputAttenuation_dB * 0.05f);
        if (d.m_fDelayInSamples == 0.0f)
            d.m_fDelayInSamples = (float) quoxClampDelaySamples ((double) d.m_fDelay_ms * 0.001 * (double) d.m_nSampleRate,
                                                                 d.getBufferLength());
    };

    // The drive factor and the feedback follow their ramps, which rest most of the time: both are
    // recomputed only when their ramp moved.
    for (int ch = 0; ch < 2; ++ch)
        clearStaleReach (ch, numSamples);

    float rampedDrive = std::numeric_limits<float>::quiet_NaN(), rampedLevel = rampedDrive;
    double driveFactor = 1.0;
    float k = 0.0f;
    for (int i = 0; i < numSamples; ++i)
    {
        const float f = c.frequencyOffset.getNextValue();
        const float w = c.dryWet.getNextValue();
        const float g = c.gain.getNextValue();
        const float d = c.drive.getNextValue();
        const float l = c.level.getNextValue();

        const float t = 1000.0f / std::max (f, 50.0f);
        if (t != lineL.m_fDelay_ms)
            for (CQUOXDelay* line : { &lineL, &lineR })
            {
                line->m_fDelay_ms = t;
                refreshLine (*line);
            }

        if (d != rampedDrive)
        {
            rampedDrive = d;
            driveFactor = std::pow (10.0, 0.05 * (double) d);
        }
        const float dL = (float) (driveFactor * (double) left[i]);
        const float dR = (float) (driveFactor * (double) right[i]);

        float y[2];
        CQUOXDelay* lines[2] = { &lineL, &lineR };
        for (int ch = 0; ch < 2; ++ch)
        {
            const float read = lines[ch]->readDelay();
            y[ch] = lines[ch]->m_nReadIndex == lines[ch]->m_nWriteIndex ? 0.0f : read;
        }

        if (l != rampedLevel)
        {
            rampedLevel = l;
            k = std::exp2 (0.09867113f * l - 9.965784f);
        }
        const float driven[2] = { dL, dR };
        float wet[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            CQUOXDelay& line = *lines[ch];
            const int length = line.getBufferLength();
            line.m_pBuffer->getWritePointer (0)[line.m_nWriteIndex] = k * y[ch] + driven[ch];
            c.writtenEnd[ch] = std::max (c.writtenEnd[ch], line.m_nWriteIndex + 1);
            line.m_nWriteIndex = line.m_nWriteIndex + 1 >= length ? 0 : line.m_nWriteIndex + 1;
            line.m_nReadIndex = line.m_nReadIndex + 1 >= length ? 0 : line.m_nReadIndex + 1;
            wet[ch] = line.m_nReadIndex == line.m_nWriteIndex ? driven[ch] : y[ch];
        }

        const float m = 0.01f * w;
        float outL = (1.0f - m) * dL + m * wet[0];
        float outR = (1.0f - m) * dR + m * wet[1];

        // At or above 10, below -10, or not a number at all.
        auto runaway = [] (float v) { return ! (v >= -10.0f && v < 10.0f); };
        if (runaway (outL) || runaway (outR))
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                clearWrittenSpan (ch);
                lines[ch]->m_nReadIndex = 0;
                lines[ch]->m_nWriteIndex = 0;
                refreshLine (*lines[ch]);
            }
            // The sample that tripped the guard is still written, but never as NaN or infinity.
            if (! std::isfinite (outL))
                outL = 0.0f;
            if (! std::isfinite (outR))
                outR = 0.0f;
        }
        left[i] = 0.01f * g * outL;
        right[i] = 0.01f * g * outR;
    }
}
