#pragma once

#include "engine/modulation/CQUOXMSEGData.h"
#include "engine/modulation/MSEGPlayTiming.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

// Plays one CQUOXMSEGData shape sample by sample: walks the segments between the control points
// along their curves, holds at the sustain point or loops from the loop start back to it while the
// note is down, plays the release after note-off, fades out in 20 ms on request, and publishes its
// play position for the editors. Audio thread only; nothing here allocates or waits.
//
// Every voice plays MSEG 1 to 5 a block at a time (getEnvelopeBlock); the step sequencers play
// one sample at a time (getEnvelopeValue), optionally locked to the host's beat.
class CQUOXMSEGEnvelope
{
public:
    CQUOXMSEGEnvelope() = default;

    // Binds the player. data is the audio copy it plays; editedData (may be null) only receives
    // the play position; voiceSlot (0 to 15) is the display entry it writes.
    void init (const MSEGPlayTiming* timingToUse, CQUOXMSEGData* dataToPlay, CQUOXMSEGData* editedDataToMark, int voiceSlotToUse);

    void start();
    void reset();
    void noteOff (float velocity);

    // Writes count levels to output[first] onwards. ignoreSustain plays through the sustain point.
    void getEnvelopeBlock (float* output, int first, int count, bool ignoreSustain);
    // The members a held step checks, in the order the player lays them out from data on (checked
    // below the class): a kept step compares a player's whole record with the one it expects in
    // one go, at every call for every held player. Bytes are compared, so a curve state of -0
    // fails the check where the step itself would take it; the caller then plays the player the
    // ordinary way, which is the same step.
    struct HeldRecord
    {
        CQUOXMSEGData* data;
        const MSEGPlayTiming* timing;
        CQUOXMSEGData* editedData;
        int32_t segmentIndex;
        int32_t positionInSegment;
        double curveState;
        bool active, fastRelease, released, releasing, lastSampleWasSynced, rising;
        uint8_t unused[2];
    };

    // While the player holds at its sustain point in the state a hold step leaves behind, every
    // further step of getEnvelopeBlock (without ignoreSustain) reads the same values and leaves the
    // same state: this plays count of them at once, with the same levels, state and display
    // entries, and returns true. Returns false without touching anything when the next step would
    // be anything else (the hold just being reached, a note-off, a fast release, a loop, a shape
    // or rate change waiting for its rebuild).
    //
    // Within one block nothing changes a shape whose times and sustain no voice modulates, so
    // every player of it held at the same point in the same direction steps to the same level: a
    // SharedHoldStep kept for the block hands the first such step's level to the other players.
    // Only data is set before the entry is filled (a block sets up five of them per call); the
    // rest is read only once data names the shape.
    struct SharedHoldStep
    {
        const CQUOXMSEGData* data = nullptr; // null until a player's step fills it
        uint32_t rebuilds;                   // the shape's coefficientRebuilds at that step
        int32_t segment;
        bool rising;
        int32_t length;
        int32_t lastBound;
        double level;
    };
    bool playHeld (float* output, int first, int count, SharedHoldStep* shared = nullptr);
    // playHeld's step from an entry filled in the same block, for the players after the first: the
    // same result, inline, since it runs for every held player of every block. The shape's checks
    // were made by the step that filled the entry and stand while its rebuild count does: within a
    // block the loop flag and the rate change only with an edit between blocks, and every raised
    // rebuild request is served by a rebuild at once.
    QUOX_MSEG_DISPLAY_INLINE bool playSharedHold (const SharedHoldStep& shared, float* output, int first, int count)
    {
        if (output == nullptr || first < 0 || count <= 0 || ! holdsLike (shared) || shared.rebuilds != data->coefficientRebuilds)
            return false;
        lastSegmentBound = shared.lastBound;
        level = shared.level;
        finishHold (shared.segment, shared.length, output, first, count);
        return true;
    }
    // playSharedHold's step from an entry kept since an earlier block, for the players whose display
    // entries the caller knows to hold the held values since then: those are not read again. The
    // caller has also checked once for all players what playHeld checks of the shape (the rebuild
    // count of the entry, no rebuild asked for, no loop, the rate of the timing expected), and the
    // entry's values that are the same for every player are worked out once for all of them here.
    struct KeptHoldPlay
    {
        KeptHoldPlay (const SharedHoldStep& kept, CQUOXMSEGData& shape, const MSEGPlayTiming* timingExpected,
                      CQUOXMSEGData* editedExpected) noexcept
            : held { &shape, timingExpected, editedExpected, kept.segment, kept.length - 1, kept.rising ? 1.0 : 0.0,
                     true, false, false, false, false, kept.rising, {} },
              segmentStart (&shape.controlPoints[(size_t) kept.segment]), segment (kept.segment), lastBound (kept.lastBound),
              level (kept.level), output ((float) kept.level)
        {
        }
        // The record of a player held where the entry holds: active, neither released nor
        // fading, not synced, one sample before the segment end on the end of its curve, playing
        // the shape with the timing and edited copy expected.
        HeldRecord held;
        MSEGControlPoint* segmentStart;
        int32_t segment, lastBound;
        double level;
        float output;
    };
    // The held step of such an entry (what holdsLike checks, then the step's stores), or false
    // without touching anything. The caller's data is the shape the entry was made from.
    QUOX_MSEG_DISPLAY_INLINE bool playKeptHold (const KeptHoldPlay& kept, float* output, int first, int count)
    {
        if (! takeKeptHold (kept, count))
            return false;
        writeKeptLevel (kept, output, first, count);
        return true;
    }
    // playKeptHold's output, for a caller that took the step (takeKeptHold) and only then looks
    // up the row it writes.
    QUOX_MSEG_DISPLAY_INLINE static void writeKeptLevel (const KeptHoldPlay& kept, float* output, int first, int count)
    {
        if (count == 1)
            output[first] = kept.output;
        else
            fillLevel (output + first, count, kept.output);
    }
    // The same step without its output, for a caller whose output row holds kept.output over the
    // count samples already: the player's state as playKeptHold leaves it, or false without
    // touching anything.
    QUOX_MSEG_DISPLAY_INLINE bool takeKeptHold (const KeptHoldPlay& kept, int count)
    {
        if (! recordIs (kept.held))
            return false;
        lastSegmentBound = kept.lastBound;
        level = kept.level;
        segmentStart = kept.segmentStart;
        segmentEnd = kept.segmentStart + 1;
        cachedSegment = kept.segment;
        if (count == 1)
            sampleCounter += sampleCounter != std::numeric_limits<int32_t>::max() ? 1 : 0;
        else
            sampleCounter = (int32_t) std::min ((int64_t) sampleCounter + count, (int64_t) std::numeric_limits<int32_t>::max());
        return true;
    }
    // One level; sampleIndex is the sample's index in the current block (used by the synced step mode).
    float getEnvelopeValue (int sampleIndex);

    // Moved whenever a player that was not playing may have begun to: by start() and by any owner
    // that sets active on its own. A caller that saw a player not playing under a revision knows it
    // still is not while the revision stands (one word for every player of every engine).
    static uint32_t restRevision() noexcept { return s_restRevision.load (std::memory_order_acquire); }
    static void moveRestRevision() noexcept { s_restRevision.fetch_add (1u, std::memory_order_release); }

    // The record's members first, then what a held step stores: a held player's step reads and
    // writes one run of about a hundred bytes at the head of the player.
    CQUOXMSEGData* data = nullptr;
    const MSEGPlayTiming* timing = nullptr;
    CQUOXMSEGData* editedData = nullptr;
    int32_t segmentIndex = 0;
    int32_t positionInSegment = -1;
    double curveState = 0.0;
    bool active = false;
    bool fastRelease = false; // set by the voice engine: fall to 0 within 20 ms, then stop
    bool released = false;
    bool releasing = false;
    // The synced mode overwrites the segment lengths; leaving it must rebuild them.
    bool lastSampleWasSynced = false;
    bool rising = true;
    uint8_t heldRecordUnused[2] {}; // never written but here: the record compares them too
    double level = 0.0;
    int32_t cachedSegment = -1;
    int32_t lastSegmentBound = 0;
    MSEGControlPoint* segmentStart = nullptr;
    MSEGControlPoint* segmentEnd = nullptr;
    int32_t sampleCounter = -1;
    bool pendingRelease = false;
    int32_t voiceSlot = 0;
    double releaseStartLevel = 0.0;
    double noteOffVelocity = 0.0;
    int64_t startTime = 0; // wall-clock milliseconds

private:
    inline static std::atomic<uint32_t> s_restRevision { 0 };
    // The state a hold step of the entry's shape starts from: held at its sustain point in the
    // entry's direction, one sample before the segment end, on the end of the curve.
    QUOX_MSEG_DISPLAY_INLINE bool holdsLike (const SharedHoldStep& shared) const
    {
        return data == shared.data && data != nullptr && active && ! fastRelease && ! released && ! releasing
               && ! lastSampleWasSynced && shared.segment == segmentIndex && shared.rising == rising
               && positionInSegment == shared.length - 1 && curveState == (rising ? 1.0 : 0.0);
    }
    // The end of a hold step: fresh segment pointers and the display entries (the position clipped
    // to the length), as the step leaves them (a held player's entries hold these values already
    // after its first step), and count samples of the held level.
    QUOX_MSEG_DISPLAY_INLINE void finishHold (int32_t k, int32_t length, float* output, int first, int count)
    {
        takeHeldSegment (k);
        if (! data->displayEntryIs (voiceSlot, k, length, length, true))
            data->setDisplayEntry (voiceSlot, k, length, length, true);
        if (editedData != nullptr && editedData != data && ! editedData->displayEntryIs (voiceSlot, k, length, length, true))
            editedData->setDisplayEntry (voiceSlot, k, length, length, true);
        fillHeld (output, first, count);
    }
    QUOX_MSEG_DISPLAY_INLINE void takeHeldSegment (int32_t k)
    {
        segmentStart = &data->controlPoints[(size_t) k];
        segmentEnd = segmentStart + 1;
        cachedSegment = k;
    }
    // Every further step reads the same values again.
    QUOX_MSEG_DISPLAY_INLINE void fillHeld (float* output, int first, int count)
    {
        const float out = (float) level;
        if (count == 1)
            output[first] = out;
        else
            fillLevel (output + first, count, out);
        sampleCounter = (int32_t) std::min ((int64_t) sampleCounter + count, (int64_t) std::numeric_limits<int32_t>::max());
    }
    // Out of line, so that the fill is the vector loop wherever a hold step is inlined.
    static void fillLevel (float* output, int count, float value);
    float renderSample (bool ignoreSustain, bool valueMode, int sampleIndex, bool& checkCoefficients);
    void takeSegmentPointers();
    void enterSegment (int k);
    void enterSegmentOrRestart (int k);
    void endOfSegment (bool ignoreSustain);
    // Ends a step: limits curveState, sets the level between the segment's levels l and h from it
    // and returns that level.
    float settleLevel (double l, double h)
    {
        // Limited on both sides: when a segment's direction and its constants disagree (equal
        // levels moved apart by the release), the recursion would otherwise run away while holding.
        curveState = std::clamp (curveState, 0.0, 1.0);
        level = rising ? l + (h - l) * curveState : l + (h - l) * (1.0 - curveState);
        if (! std::isfinite (level))
            level = 0.0;
        return (float) level;
    }
    void writeDisplay (int32_t length);
    int sampleRate() const { return timing != nullptr ? timing->sampleRate : 44100; }
    bool syncedModeApplies() const;
    // Places the player in the pattern from the host position; false when the pattern is 0 samples long.
    bool walkSyncedPattern (int sampleIndex);
    QUOX_MSEG_DISPLAY_INLINE bool recordIs (const HeldRecord& expected) const noexcept
    {
        return std::memcmp (reinterpret_cast<const unsigned char*> (this) + offsetof (CQUOXMSEGEnvelope, data), &expected,
                            sizeof (HeldRecord))
               == 0;
    }
};

// The record must lie in the player exactly as it is declared there.
static_assert (std::is_standard_layout_v<CQUOXMSEGEnvelope> && std::is_standard_layout_v<CQUOXMSEGEnvelope::HeldRecord>);
#define QUOX_HELD_RECORD_AT(member)                                                                                    \
    static_assert (offsetof (CQUOXMSEGEnvelope, member)                                                               \
                   == offsetof (CQUOXMSEGEnvelope, data) + offsetof (CQUOXMSEGEnvelope::HeldRecord, member))
QUOX_HELD_RECORD_AT (timing);
QUOX_HELD_RECORD_AT (editedData);
QUOX_HELD_RECORD_AT (segmentIndex);
QUOX_HELD_RECORD_AT (positionInSegment);
QUOX_HELD_RECORD_AT (curveState);
QUOX_HELD_RECORD_AT (active);
QUOX_HELD_RECORD_AT (fastRelease);
QUOX_HELD_RECORD_AT (released);
QUOX_HELD_RECORD_AT (releasing);
QUOX_HELD_RECORD_AT (lastSampleWasSynced);
QUOX_HELD_RECORD_AT (rising);
static_assert (offsetof (CQUOXMSEGEnvelope, heldRecordUnused) == offsetof (CQUOXMSEGEnvelope, data) + offsetof (CQUOXMSEGEnvelope::HeldRecord, unused)
               && sizeof (CQUOXMSEGEnvelope::HeldRecord) == offsetof (CQUOXMSEGEnvelope::HeldRecord, unused) + 2);
#undef QUOX_HELD_RECORD_AT
