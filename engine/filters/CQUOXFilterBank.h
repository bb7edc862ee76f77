#pragma once

#include "engine/dsp/BlockView.h"
#include "engine/dsp/CDecimator.h"
#include "engine/filters/FilterBankVoice.h"
#include "engine/filters/FilterChainRoutines.h"
#include "engine/filters/FilterLaneDecimator.h"
#include "engine/filters/FilterTypeSetup.h"
#include "engine/filters/FilterVoiceGroup.h"
#include "engine/modulation/ModMatrixPosition.h"

#include <memory>

class CQUOXSettings;
class CQUOXVcf;

// Renders one filter slot for all sounding voices of the engine in one call: the voices are packed
// four at a time into vector lanes (the biquad, state-variable, ladder and quad-filter types), or
// run voice by voice (KRG, COMB FILTER, SCREAMFILTER). Each voice's filtered signal replaces its
// slot buffer; the sum over the voices goes to the output block. The filter response display runs
// a bank of its own in display mode, on its worker thread; the two share only the global tables.
//
// Use: each voice owns one CQUOXVcf per slot and calls prepareToPlay (settings, voice, slot) once
// and reset() whenever the engine prepares (both off the audio thread); the engine calls init()
// once, then per sub-block processBlock for slots 0, 1 and 2, after the voices have written their
// filter inputs. Nothing here allocates after init; processBlock runs on the audio thread.
class CQUOXFilterBank
{
public:
    static constexpr int kNumSlots = 3;
    static constexpr int kNumVoices = 16;
    static constexpr int kGroupsPerSlot = 4;
    static constexpr int kSubBlockLength = 32;
    static constexpr int kMaxOversampledLength = FilterVoiceGroup::kMaxSamples;

    CQUOXFilterBank();
    ~CQUOXFilterBank();

    // Message thread (or the display's worker): allocates the lane groups, builds the global tables
    // once and forgets the slots' last filter types.
    void init();

    // Renders samples startSample .. startSample + numSamples - 1 of the slot for the voices of the
    // list (numVoices entries, voice index = list position, at most 16). The slot sum of sample s
    // lands at output position s. Display mode renders displayFilters[slot] alone, in place on the
    // output block, with raw parameter values; warm-up resets the state and leaves the block as it is.
    // entriesWithBuffers (bit n for entry n) names the entries that may hold buffers: the others
    // hold none, so the walk over the voices passes them by without a look.
    void processBlock (const FilterBankVoice* voices, int numVoices, ModMatrixPosition* modulationContext,
                       CQUOXSettings* settings, int slot, const BlockView& output, int startSample, int numSamples,
                       bool displayMode = false, CQUOXVcf* const* displayFilters = nullptr, bool warmUp = false,
                       uint32_t entriesWithBuffers = ~0u);

    // Audio thread (or with it stopped): hands back everything kept from one call to the next (the
    // decimator chains go back to their voices, the slots' silence is no longer taken as known,
    // and the engine's entries are cleared), so that the next call starts as if nothing had been
    // kept. The output stays the same.
    void forgetKeptState() noexcept;

    bool initialised = false;
    int lastFilterType[kNumSlots] { -1, -1, -1 };
    // Set by the engine where it has set every voice's silent flag of the slot (the slot was
    // switched off), until it renders the slot again: only that rendering clears such a flag, and a
    // voice's preparation only sets them.
    bool voicesKnownSilent[kNumSlots] {};
    // Where the engine writes its voices' entries for a call (audio thread): the bank's own storage,
    // so that the table is not built from nothing at every call. The engine writes every field the
    // bank reads of an entry (the filter and the buffers always; with buffers, the rest).
    FilterBankVoice engineVoices[kNumVoices];
    // Moves whenever the engine's entries are cleared here (forgetKeptState): an engine that keeps
    // what it wrote into them knows they still hold it while this stands.
    uint64_t engineEntriesEpoch() const noexcept { return engineEntriesCleared; }
    // The engine names the entries' filters only through here: those of slot `slot`'s voices, in
    // the first count entries, none of which holds buffers then. The slot they name (-1: none).
    void nameEngineEntries (int slot, CQUOXVcf* const* vcfs, int count) noexcept;
    int engineEntriesSlot() const noexcept { return engineEntriesNamedFor; }

private:
    uint64_t engineEntriesCleared = 0;
    int engineEntriesNamedFor = -1;
    struct SlotValues;
    struct VoiceRender;

    void resetSlotForType (const FilterBankVoice* voices, int numVoices, CQUOXVcf* displayFilter, int slot,
                           const FilterTypeSetup& setup) noexcept;
    void renderLanes (const FilterTypeSetup& setup, const SlotValues& values, VoiceRender* render, int numRendered,
                      int slot, const BlockView& output, int blockOffset, int length, bool displayMode, bool warmUp) noexcept;
    // The filters of group `group`'s four lanes (null where no voice is rendered).
    static void groupFilters (const VoiceRender* render, int numRendered, int group, CQUOXVcf** vcfs) noexcept;
    static void stuffInputs (QUOXSimd* lanes, const float* const* sources, int length, int factor) noexcept;
    void writeVoiceOutputs (VoiceRender* render, int numRendered, int numGroups, const QUOXSimd* outL,
                            const QUOXSimd* outR, int factor, int slot, int blockOffset, int length) noexcept;
    void renderPerVoice (const FilterTypeSetup& setup, const SlotValues& values, VoiceRender* render, int numRendered,
                         const BlockView& output, int blockOffset, int length, bool displayMode, bool warmUp) noexcept;

    std::unique_ptr<FilterVoiceGroup[]> groupBuffer[kNumSlots];
    FilterChainRoutine chainRoutine = nullptr;
    FilterChainPairRoutine chainPairRoutine = nullptr; // two groups in one pass
    int callStart = 0; // the start sample of the current call: voice buffers are indexed absolutely
    CDecimator sumDecimator[kNumSlots];
    // Each voice's 2x-to-base-rate decimator state, per slot; run four voices at a time.
    FilterLaneDecimator::VoiceState voiceDecimator[kNumSlots][kNumVoices];
    // Each slot's decimator chains as the last call left them: the same voices mostly come back in
    // the same lanes, and then their states are not moved out and in again.
    FilterLaneDecimator::Resident laneDecimator[kNumSlots];
    // The filters each slot's lane groups keep between calls, lane by lane (null: that lane keeps
    // none; a filter clears its entry when it takes its state back), and the filter type they are
    // kept under. A group whose voices come back in the same lanes under the same type is taken up
    // as it is, without a load and a save of every register at every call.
    CQUOXVcf* keptFilters[kNumSlots][kGroupsPerSlot][4] {};
    int keptFilterType[kNumSlots][kGroupsPerSlot] {};
    // The groups of each slot that may keep a filter, one bit each: a group's entries are all
    // null while its bit is clear, so it is passed without a look at its lanes.
    uint32_t keptGroups[kNumSlots] {};
    // The gain, drive and feedback each slot's groups were last loaded to ramp towards, as bit
    // patterns, and whether that load found every lane's filter at them already (a kept group
    // asked for the same targets again): such a load writes ramps that stand, with deltas of 0, so
    // they are still what it wrote at the next call, and one that asks the same again needs none.
    uint32_t rampTargets[kNumSlots][kGroupsPerSlot][3] {};
    bool rampsStood[kNumSlots][kGroupsPerSlot] {};
    // The chain routines of the type and waveshaper they were picked for (no type number is -2:
    // none picked yet).
    int routinesType = -2;
    bool routinesWithShaper = false;
    void takeBackKeptFilters (int slot) noexcept;

    // Each voice's last cutoff-to-reference ratio of a quad type and its pitch, per slot (the last
    // entry is the display filter's); a ratio of 0 never occurs, so the first call computes.
    float pitchRatio[kNumSlots][kNumVoices + 1] {};
    float pitchOfRatio[kNumSlots][kNumVoices + 1] {};
    // Each voice's inputs of its last quad-type parameter pass per slot, as bit patterns (the
    // envelope amount and value, cutoff, resonance, scale), with its filter and the maker's settings
    // revision after that pass. Found again while the maker still holds those settings, settled,
    // the pass would make nothing new and is left out. The type and the reference they were made
    // under are the slot's (a record made under others is forgotten): a record is half a cache line.
    struct HeldQuadPass
    {
        const CQUOXVcf* vcf = nullptr; // null: none recorded
        uint32_t revision = 0;
        uint32_t inputs[5] {};
    };
    struct HeldQuadSlot
    {
        uint32_t type = 0, reference = 0; // no reference is 0: nothing recorded yet
    };
    alignas (64) HeldQuadPass heldQuadPass[kNumSlots][kNumVoices];
    HeldQuadSlot heldQuadSlot[kNumSlots];
    void forgetHeldQuadPasses() noexcept;

    // The filters of each slot's entries at its last pass over their jump flags, which left every
    // flag clear, and the count of raised flags then (see CQUOXVcf::jumpRaises). Found the same
    // again, with no flag raised since, the pass has nothing to clear.
    struct GlidingVoices
    {
        const CQUOXVcf* vcfs[kNumVoices] {};
        uint64_t raises = 0;
        int count = 0;
        bool valid = false;
        // The pass read the engine's entries: they name the same filters until they are named
        // again, which makes every record of the slots' passes invalid.
        bool ofEngineEntries = false;
    };
    GlidingVoices glidingVoices[kNumSlots];
    void letVoicesGlide (const FilterBankVoice* voices, int numVoices, int slot) noexcept;

    // Each slot's last drive (dB) and its linear factor: the power only when the drive moved. A
    // drive of 0 dB is the factor 1 exactly, so the start values need no first computation.
    float lastSlotDrive[kNumSlots] {};
    float linearDriveOfSlot[kNumSlots] { 1.0f, 1.0f, 1.0f };

    // Working storage of one call, reserved here so the audio thread never allocates.
    alignas (16) QUOXSimd laneOutL[kGroupsPerSlot * kMaxOversampledLength];
    alignas (16) QUOXSimd laneOutR[kGroupsPerSlot * kMaxOversampledLength];
    float sumL[kMaxOversampledLength] {}, sumR[kMaxOversampledLength] {};
    float scratch[2][kMaxOversampledLength] {};
    float silence[kSubBlockLength] {}; // the input of lanes without a voice
};
