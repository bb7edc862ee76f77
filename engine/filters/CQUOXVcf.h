#pragma once

#include "engine/dsp/CQUOXDelay.h"
#include "engine/dsp/DecimatorUnit.h"
#include "engine/filters/CVAOnePoleFilter.h"
#include "engine/filters/FilterCoefficientMaker.h"
#include "engine/filters/FilterVoiceGroup.h"
#include "engine/filters/QUOXLadderFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

class CQUOXSettings;

// The filter state one voice keeps for one filter slot between sub-blocks. The lane types live
// here only between sub-blocks (loaded into a FilterVoiceGroup lane before, saved back after);
// the per-voice types (the KRG two-pole, the comb core and the SCREAMFILTER ladder) keep their
// whole state here. Only prepareToPlay allocates (the comb core's delay lines).
class CQUOXVcf
{
public:
    static constexpr int kNumUnits = 3;
    static constexpr int kNumUnitStates = 6;

    struct SavedUnitState
    {
        float reg[5] {};
        int32_t combWriteIndex = 0; // for a unit-1 saturating ladder: the output tap
        int32_t unitType = 0;
        int32_t unitSubtype = 0;
    };

    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    struct CombCore
    {
        int oversampledBlockLength = 0;
        int oversampledRate = 0;
        Smoother frequencyOffset, dryWet, gain, drive, level;
        CQUOXSettings* settings = nullptr;
        CQUOXDelay line[2];
        // How far from its start each line holds samples written since its last clear or note
        // start. A line writes from index 0 on, one sample after another, so past this span (and
        // the stale span below) it is silent.
        int writtenEnd[2] {};
        // What a note start left behind: samples of the last note between these two indexes, which
        // the new note must hear as silence. They are cleared only where a sub-block could read
        // them before writing over them (see clearStaleReach); the rest is overwritten unread.
        int staleBegin[2] {}, staleEnd[2] {};
    };

    CQUOXVcf();
    virtual ~CQUOXVcf();

    void prepareToPlay (CQUOXSettings* newSettings, int newVoiceNumber, int newSlotNumber);
    void reset() noexcept;

    void loadStateIntoLane (FilterVoiceGroup* group, int lane, int unit1Type, int unit1Subtype, bool unit2Present,
                            bool unit3Present, float gain, float drive, float feedback, int length) noexcept;
    // Saves the first numUnits units (those of the current type) and the lane's outputs; the
    // other units' saved state is left as it is, since the group holds none of this voice's.
    void saveStateFromLane (int numUnits = kNumUnits) noexcept;

    // The same for the four lanes of a group at once, four floats at a time where a lane at a time
    // would move them one by one: vcfs[lane] goes to lane `lane`. A null entry is an empty lane,
    // which is marked inactive and gets zeros (no stale glide or feedback of an earlier voice).
    static void loadGroupState (FilterVoiceGroup* group, CQUOXVcf* const* vcfs, int unit1Type, int unit1Subtype,
                                bool unit2Present, bool unit3Present, float gain, float drive, float feedback,
                                int length) noexcept;
    static void saveGroupState (CQUOXVcf* const* vcfs, int numUnits) noexcept;

    // A group whose four lanes hold the same filters as at the last call keeps their state in the
    // lanes instead of saving and loading it (see keepGroupState). Taking such a group up again
    // loads only what every call sets anew: the ramps, the output mix and the coefficient deltas.
    // rampsStand: the caller knows that the group's ramps and mix are already what loading them
    // would write (every lane's filter last ramped to these same values, and they stood), so they
    // are left as they are.
    static void reloadKeptGroup (FilterVoiceGroup* group, CQUOXVcf* const* vcfs, int unit1Type, int unit1Subtype,
                                 bool unit2Present, bool unit3Present, float gain, float drive, float feedback,
                                 int length, bool rampsStand = false) noexcept;
    // Leaves the state of the group's four filters (none null) in its lanes after a call: only the
    // coefficients go back to the makers, which glide on from them. *entries[lane] is where the
    // bank records the filter kept in that lane; the filter clears it when it takes its state back.
    static void keepGroupState (CQUOXVcf* const* vcfs, CQUOXVcf** entries, int numUnits) noexcept;
    // The same for a group that was taken up kept (reloadKeptGroup) and stays kept in the same
    // entries: the filters point at their entries already, so only the coefficients go back.
    static void keepKeptGroupState (const FilterVoiceGroup& group, CQUOXVcf* const* vcfs, int numUnits) noexcept;
    // Saves what a group keeps of this filter, as saveGroupState would have at the end of the call
    // that kept it, and leaves it no longer kept. Whatever reads or resets the saved state calls
    // this first; a filter that is not kept is left as it is.
    void takeBackKeptState() noexcept;
    bool isKept() const noexcept { return keptEntry != nullptr; }

    void updateTwoPoleCoefficients() noexcept;
    void processTwoPoleStereoSample (double inL, double inR, double& outL, double& outR) noexcept;

    // Ids: "m_fCombFrequOffset", "m_fCombLevel", "m_fCombDrive", "m_fCombDryWet", "m_fCombGain";
    // any other id changes nothing.
    void setCombParameter (const char* id, bool jump, int samplesToSkip, float value) noexcept;

    // Clears the saved registers and write indexes of one unit (both channels), records its type and
    // prepares its coefficient maker for the filter type's oversampling factor.
    void resetUnitForType (int unit, int unitType, int unitSubtype, int oversamplingFactor) noexcept;

    // Runs the comb core over numSamples oversampled samples of both channels, in place.
    void processCombCore (float* left, float* right, int numSamples) noexcept;

    FilterCoefficientMaker coefficientMaker[kNumUnits];
    float lastGain = 0.0f, lastFeedback = 0.0f;
    float lastDrive = 0.0f;
    float savedLastOutputL = 0.0f, savedLastOutputR = 0.0f;
    float combLine[kNumUnitStates][kCombLineStorage] {};
    SavedUnitState savedUnitState[kNumUnitStates];
    FilterVoiceGroup* boundGroup = nullptr;
    int boundLane = 0;
    CVAOnePoleFilter onePole[6];
    double twoPoleCutoff = 0.0;
    double twoPoleResonance = 0.0;
    double twoPoleDrive = 0.6;
    int twoPoleSaturate = 1;
    double twoPoleNormalisation = 1.0;
    // True from a prepare or reset (and from construction) until the bank has set the value
    // smoothers once: their first targets are jumped to, later ones glided to.
    bool jumpsRamps() const noexcept { return jumpRamps; }
    void glideRamps() noexcept { jumpRamps = false; }
    // Moves on whenever a filter's smoothers are made to jump again, any filter's: the same at two
    // times, no filter raised its flag in between (the bank then knows the flags it cleared clear).
    static uint64_t jumpRaises() noexcept { return jumpsRaised.load (std::memory_order_relaxed); }
    Smoother valueSmoother[3];
    CombCore combCore;
    DecimatorUnit decimator;
    QUOXLadderFilter ladder;
    CQUOXSettings* settings = nullptr;
    int voiceNumber = 0, slotNumber = 0;
    float lastTwoPoleCutoff = -1.0f, lastTwoPoleResonance = -1.0f;
    bool firstLoad = true;

private:
    // Where the bank records this filter as kept in the lanes of boundGroup (null: not kept), and
    // how many of the type's units it keeps there.
    CQUOXVcf** keptEntry = nullptr;
    int keptUnits = 1;

    bool jumpRamps = true; // raised only through raiseJump
    static std::atomic<uint64_t> jumpsRaised;
    void raiseJump() noexcept;

    struct RampStarts
    {
        float gain, drive, feedback;
    };
    // Where this sub-block's ramps start (the last sub-block's values, or the new ones on the
    // first load, without a glide); the new values become the next sub-block's starts.
    RampStarts takeRampStarts (float gain, float drive, float feedback) noexcept;
    // The ramps from each lane's last gain, drive and feedback to these, and the output mix; an
    // empty lane (null filter) neither moves nor feeds back.
    static void loadRampsAndMix (FilterVoiceGroup* group, CQUOXVcf* const* vcfs, float gain, float drive, float feedback,
                                 int length) noexcept;
    static void saveGroupCoefficients (const FilterVoiceGroup& group, CQUOXVcf* const* vcfs, int numUnits) noexcept;
    // True where every lane has a filter whose maker of this unit left its smoothing out.
    static bool smoothingLeftOutInAll (CQUOXVcf* const* vcfs, int unit) noexcept;
    void resetSmoothers() noexcept;
    void resetCombLines (double lineRate) noexcept;
    void clearWrittenSpan (int channel) noexcept;
    void clearStaleReach (int channel, int numSamples) noexcept;
    double baseSampleRate() const noexcept;

    JUCE_DECLARE_NON_COPYABLE (CQUOXVcf)
};
