#pragma once

#include "engine/modulation/MSEGControlPoint.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cstdint>
#include <vector>

struct MSEGShape;

#if defined(__GNUC__) || defined(__clang__)
 #define QUOX_MSEG_DISPLAY_INLINE __attribute__ ((always_inline)) inline
#else
 #define QUOX_MSEG_DISPLAY_INLINE __forceinline
#endif

// One modulation shape drawn as control points: an MSEG envelope (MSEG 1 to 5) or a step-sequencer
// pattern (step sequencer 1 to 3). Besides the points it keeps the attack, decay and release times
// and the sustain level the shape stands for, the step bars of a pattern, the per-segment curve
// constants the envelope player steps through, and a small table of play positions per voice for
// the editors.
//
// The engine keeps an audio copy (played) and an edited copy (changed by editors and the patch
// loader) of every shape; CQUOXPatternHandover moves a finished edit across at the end of a block.
class CQUOXMSEGData
{
public:
    static constexpr int kNumDisplaySlots = 16;
    // Room for this many points and bars is reserved at construction, so that copying a record on
    // the audio thread never allocates. A patch claiming more is treated as damaged. A step pattern
    // makes at most 4 points per step plus one.
    static constexpr int kMaxControlPoints = 1024;
    static constexpr int kMaxSteps = 128;
    static constexpr int32_t kIdleDisplayLength = 10000000;

    // "unnamed", then the built-in ADSR shape for MSEG 1.
    CQUOXMSEGData();
    CQUOXMSEGData (const CQUOXMSEGData& other);
    CQUOXMSEGData& operator= (const CQUOXMSEGData&) = delete;

    // Built-in shapes: replace the points, keep times, steps and sync settings.
    void initToADSR (int msegIndexToUse);
    void initToRamp (int msegIndexToUse);
    void initToADR (int msegIndexToUse);

    // Appends a point and refreshes the loop and sustain indexes. Returns false, leaving the shape
    // as it is, once kMaxControlPoints are stored.
    bool addControlPoint (MSEGControlPoint point);

    // Moves the first point to x 0 and stretches the shape to end at x 1, then derives the phase
    // times and the sustain level from the points.
    void normalizeControlPoints();

    static bool hasSustainPoint (const std::vector<MSEGControlPoint>& points);

    // Moves the points so that each phase gets the share of the time axis that its external time
    // has of the total.
    void updateSegmentTimes();

    // Sets a phase's length in beats and derives its time from the tempo (beats per minute).
    void setAttackSteps (double bpm, double steps);
    void setDecaySteps (double bpm, double steps);
    void setReleaseSteps (double bpm, double steps);

    // Called by a player for its current segment: publishes the voice slot's play position and
    // rebuilds every segment's length and curve constants when the shape or the rate changed.
    void calcSegmentCoefficients (int sampleRate, int segment, int position, int length, int voiceSlot);

    // Moves the points for a modulated time just written, as updateSegmentTimes does, unless the
    // shape already stands where updateSegmentTimes leaves it and the curve constants were built
    // from it as it stands: then the move and a rebuild would both find everything as it was.
    // Returns whether the points may have moved, so that the caller requests the rebuild.
    bool retimeSegments();
    // True when the curve constants were last built from the points, flags and times as they
    // stand now: a write that left all of them as they were needs no rebuild.
    bool coefficientsMatchShape() const;

    // Step patterns: rebuild the points from the bars, change the number of steps, or load the
    // built-in four-step pattern.
    void updateStepSeqPattern (float glideToUse, float gateToUse);
    void setStepSeqNumSteps (int numStepsToUse, float glideToUse, float gateToUse);
    void initStepSeqDefaultPattern();

    // Copies everything but positionsChanged and marks this record for a coefficient rebuild.
    // It does not allocate, so the audio thread may call it.
    void copyDataFrom (const CQUOXMSEGData& other);

    // Patch trees ("msegData0".."msegData4" with isMSEG, "stepSeqData0".."stepSeqData2" without).
    // Reading never fails: damaged trees give the built-in shapes. bpm is the host tempo that a
    // synced MSEG takes its times from.
    void writeToValueTree (juce::ValueTree& tree, bool isMSEG) const;
    void readFromValueTree (const juce::ValueTree& tree, bool isMSEG, double bpm);

    // Writes one voice slot's display entry; raises positionsChanged when it differs.
    void setDisplayEntry (int voiceSlot, int32_t segment, int32_t position, int32_t length, bool active);
    // True when the slot's entry already holds these values: writing them again would change nothing.
    // Asked twice per held player and block, it is always inlined: the call would cost as much.
    QUOX_MSEG_DISPLAY_INLINE bool displayEntryIs (int voiceSlot, int32_t segment, int32_t position, int32_t length, bool active) const noexcept
    {
        return voiceSlot >= 0 && voiceSlot < kNumDisplaySlots
               && displaySegment[voiceSlot].load (std::memory_order_relaxed) == segment
               && displayPosition[voiceSlot].load (std::memory_order_relaxed) == position
               && displayLength[voiceSlot].load (std::memory_order_relaxed) == length
               && displayActive[voiceSlot].load (std::memory_order_relaxed) == (active ? 1 : 0);
    }
    void setDisplayEntryIdle (int voiceSlot);

    // Index of the last point flagged isDecay, 0 when there is none.
    int lastDecayIndex() const;

    bool isHandoverRequested() const noexcept { return needsRecalc.load (std::memory_order_relaxed) != 0; }
    void clearHandoverRequest() noexcept { needsRecalc.store (0, std::memory_order_relaxed); }

    juce::String patternName { "unnamed" };
    int32_t env_mode = 0;
    std::vector<MSEGControlPoint> controlPoints;
    bool invert = false;
    bool loopEnabled = false;
    int32_t loopStartIndex = -1;
    int32_t sustainIndex = -1;
    int32_t stepSeqIndex = 0;
    int32_t msegIndex = 0;
    double m_fAttackSteps = 1.0;
    double m_fDecaySteps = 1.0;
    double m_fReleaseSteps = 1.0;
    // Raised by every change of points, times or steps, cleared by the coefficient rebuild. On an
    // edited copy it is also the request to hand the copy to the audio side.
    std::atomic<uint8_t> needsRecalc { 1 };
    std::atomic<uint8_t> shapeChanged { 1 };     // cleared by the editors when they redraw
    std::atomic<uint8_t> positionsChanged { 1 }; // cleared by the editors' position marks
    bool m_bSynch = false;
    int32_t m_uTimeBeats = 1;
    int32_t lastSampleRate = 0;
    // Counts the coefficient rebuilds: what a player derived from the constants stays right while
    // it is unchanged. Not copied; only a comparison within one block reads it.
    uint32_t coefficientRebuilds = 0;
    double attackTime = 1.0; // milliseconds
    double decayTime = 1.0;
    double releaseTime = 1.0;
    double sustainLevel = 1.0;
    double m_fAttackTimeExternalSet = 1.0;
    double m_fDecayTimeExternalSet = 1.0;
    double m_fReleaseTimeExternalSet = 1.0;
    double m_fSustainLevelExternalSet = 1.0;
    float glide = 0.0f; // percent
    float gate = 0.0f;  // percent
    std::vector<float> stepBars; // may hold more bars than numSteps
    int32_t numSteps = 0;
    float stepLength = 0.0f; // milliseconds
    std::atomic<uint8_t> timesChanged { 1 };

    // Written by the players on the audio thread, read by the editors' timers.
    std::atomic<int32_t> displaySegment[kNumDisplaySlots];
    std::atomic<int32_t> displayPosition[kNumDisplaySlots];
    std::atomic<int32_t> displayLength[kNumDisplaySlots];
    std::atomic<uint8_t> displayActive[kNumDisplaySlots];
    // Counts the writes that changed an entry (and every copy or clear of the table): while it
    // stands, every entry holds what it held when it was last read. Only compared, never reset.
    std::atomic<uint32_t> displayWrites { 0 };

    // Held by whoever changes the edited copy; try-locked by the hand-over. Never copied.
    juce::CriticalSection editLock;

private:
    // A small shape as the last coefficient rebuild or retiming left it: everything that
    // updateSegmentTimes and calcSegmentCoefficients read. Values are compared bit for bit, so
    // any write that changes one, by whatever path, is seen. Not copied with the record.
    struct ShapeMemo
    {
        static constexpr int kMaxPoints = 16;
        int32_t count = -1; // points held; -1 when nothing is
        int32_t sustain = 0;
        double times[6] {};
        double x[kMaxPoints] {}, y[kMaxPoints] {};
        float curvy[kMaxPoints] {};
        uint8_t flags[kMaxPoints] {};
        bool retimeSettled = false;     // updateSegmentTimes leaves this state as it is
        bool coefficientsBuilt = false; // the last rebuild built the curve constants from it
    };
    ShapeMemo memo;
    void captureMemo();
    bool memoMatches() const;

    void reserveStorage();
    void setPoints (const MSEGShape& shape, int msegIndexToUse);
    void refreshFlagIndexes();
    void zeroDisplayTable();
    bool attackPhaseExists() const;
    bool releasePhaseExists() const;
    // 0 attack, 1 decay, 2 release, for segment k (1 to n-1) ending at point k.
    int phaseOfSegment (int k, int decayIndex) const;
    // Sum of the external times of the phases the shape has; zeroes the times of missing phases.
    double formTotalTime();
    void phaseFractions (double& attack, double& decay, double& release, bool& hasAttack, bool& hasRelease) const;
    void storeStepsTime (double bpm, double steps, double& stepsField, double& externalTime, double& workingTime);
};
