#pragma once

#include <cmath>

// The renderer's inner loops over plain arrays, four samples per vector through the engine's one
// SIMD value type. Each reads a 2048-sample band-limited cycle at per-sample phases with linear
// interpolation; the phase buffer layout (one buffer per unison slot) makes four consecutive
// samples of one slot the natural vector, which needs no horizontal sums when the slot is added
// into its channel.
//
// Phases are trusted for nothing: a phase is clamped to [0, 1] (NaN counts as 0) before it is
// scaled, and the index is masked into the cycle, so a phase of exactly 1.0 reads samples 0 and 1
// and nothing reads outside the cycle.
class QUOXWavetableKernels
{
public:
    static constexpr int kCycleLength = 2048;

    // x - x is 0 only for a finite x; cheaper than std::isfinite and safe under any float mode.
    static bool isFinite (float x) noexcept { return x - x == 0.0f; }

    // A cycle with its first sample repeated after its last: every read then finds both of its
    // neighbours side by side and takes them in one load, with no correction at the cycle's end.
    struct WrappedCycle
    {
        alignas (32) float samples[kCycleLength + 8];
        // Every sample a zero of either sign (isSilentCycle), noticed in the copy.
        bool silent = false;
    };
    // Copies cycle into scratch when numReads reads of it (slots x samples) repay the copy; true
    // when it did, and scratch.samples is then the cycle to read, wrapped, scratch.silent whether
    // it is silent.
    static bool wrapCycleForReads (const float* cycle, int numReads, WrappedCycle& scratch) noexcept;
    // Whether wrapCycleForReads copies for numReads reads: the copy costs about what a few hundred
    // reads save.
    static constexpr bool readsRepayWrappedCycle (int numReads) noexcept { return numReads >= 2 * kCycleLength; }

    // True when every sample of the cycle is a zero of either sign: each read of it is then +0.
    static bool isSilentCycle (const float* cycle) noexcept;
    // The span bases of held pitches: end[k] = heldPhaseAfter (start[k], increment[k], n, span)
    // for k = 0 .. numSlots - 1, four slots at a time where the processor has AVX2.
    static void heldPhasesAfter (const double* start, const float* increment, int numSlots, int n, int span, double* end) noexcept;
    // What holding numSlots slots' phases over n samples keeps, in one pass: start[k] =
    // wrapPhaseExact (phase[k]), heldIncrement[k] = increment[k], and phase[k] becomes
    // heldPhaseAfter (start[k], increment[k], n, span); four slots at a time where the processor
    // has AVX2, the same values either way.
    static void holdSlotPhases (double* phase, const float* increment, int numSlots, int n, int span, double* start,
                                float* heldIncrement) noexcept;
    // holdSlotPhases on arrays of kMaxRenderSlots slots each, which it may read past numSlots and
    // whose start and heldIncrement it may write past numSlots, up to the next four: whole vectors
    // instead of the masked last one. phase past numSlots keeps its values; the first numSlots
    // take holdSlotPhases' values.
    static void holdSlotPhasesOfWholeArrays (double* phase, const float* increment, int numSlots, int n, int span, double* start,
                                             float* heldIncrement) noexcept;
    // holdSlotPhasesOfWholeArrays over n samples (span 64) followed by addSlots of the held run it
    // describes (first 0, a plain cycle), in one pass for a run of a few samples: phase[] ends as
    // the hold leaves it and the channels take the sums addSlots adds, bit for bit; the starts are
    // not stored. Arrays of kMaxRenderSlots, read past numSlots. False, having done nothing, where
    // the pass does not apply (more than kHoldAndAddSlotsAtMost slots, n of
    // kHeldPhasesWorkedOutBelow or more, a processor without AVX2).
    static constexpr int kHoldAndAddSlotsAtMost = 8;
    static bool holdAndAddSlots (double* phase, const float* increment, int numSlots, int n, const float* cycle, bool centreFirst,
                                 bool invert, float centreGain, float* left, float* right) noexcept;
    // The steady held render's pass: holdAndAddSlots' own kernel, called without its checks by a
    // caller that made them (1 to kHoldAndAddSlotsAtMost slots, n from 1 to below
    // kHeldPhasesWorkedOutBelow). Null where the processor has no AVX2 (the pass does not apply):
    // asked once, so a sub-block of a sample makes one call, not a call and a dispatch.
    using HoldAndAddSlotsPass = void (*) (double* phase, const float* increment, int numSlots, int n, const float* cycle,
                                          bool centreFirst, bool invert, float centreGain, float* left, float* right) noexcept;
    static HoldAndAddSlotsPass holdAndAddSlotsPass() noexcept;
    // d[i] += zero for a zero of the given sign: what adding a silent read with a gain of that
    // sign does (it changes only a zero of the other sign, and a denormal where they are flushed).
    static void addSignedZero (float* d, int n, bool negative) noexcept;

    // out[i] += gain * cycle(phase[i]) for i = 0 .. n - 1; wrapped says the cycle is a
    // WrappedCycle's (the result is the same either way).
    static void addInterpolated (const float* cycle, const float* phase, int n, float gain, float* out,
                                 bool wrapped = false) noexcept;
    // Two slots into one channel: addInterpolated of slot a, then of slot b, bit for bit, in one pass
    // where the processor has AVX2.
    static void addInterpolatedTwo (const float* cycle, const float* phaseA, float gainA, const float* phaseB, float gainB, int n,
                                    float* out, bool wrapped = false) noexcept;
    // Both channels at once with one gain (the centred slot).
    static void addInterpolatedToBoth (const float* cycle, const float* phase, int n, float gain,
                                       float* left, float* right, bool wrapped = false) noexcept;

    // The phases of a render's unison slots: each slot's buffer read from index offset, or, with
    // start given, a held pitch's in the single-sample form of fillWrappedPhases: slot k's phase of
    // sample i is float (start[k]) + float (first + i) x increment[k], wrapped.
    struct SlotPhases
    {
        float* const* buffers = nullptr;
        int offset = 0;
        const double* start = nullptr;
        const float* increment = nullptr;
        int first = 0;
        // With span given, the held run's phases come in spans of that many samples, counted from
        // the run's sample 0: each span from its own base, carried from start as
        // fillWrappedPhaseSpans carries it. 0: samples first to first + n - 1 lie in the first span.
        int span = 0;
    };
    // Every unison slot of a render of a plain cycle in one call: slot 0 (negated with invert) into
    // both channels at centreGain where centreFirst, the other slots into left (even k) and right
    // (odd k) at full level. Each channel sums its slots in their order, so the samples are those of
    // addInterpolatedToBoth, addInterpolated and addInterpolatedTwo called slot by slot.
    // Below this many samples addSlots reads slot after slot, one sample at a time.
    static constexpr int kSlotAfterSlotBelow = 8;
    // A held pitch over fewer samples than this has every phase written in the single-sample form
    // of fillWrappedPhases (the vector forms start at four), so a render may work them out in that
    // form where it reads them instead of writing them first, and read the very same floats.
    static constexpr int kHeldPhasesWorkedOutBelow = 4;
    // At most this many slots; more are not rendered.
    static constexpr int kMaxRenderSlots = 24;
    static void addSlots (const float* cycle, const SlotPhases& phases, int numSlots, bool centreFirst, bool invert, float centreGain,
                          int n, float* left, float* right) noexcept;

    // A held pitch read where it is played, at any length ---------------------------------------
    // Every form the fills of a held pitch take (eight or four lanes through the rounding floor,
    // single samples through std::floor, the span fill's floor instruction) works out base +
    // float (j) x increment alike, and wraps it alike wherever the sum stays below 2^22 in
    // magnitude: so where every slot's increment keeps a whole span's steps below 2^21, a render
    // may work each phase out in whichever form its loop takes and read the very floats the rows
    // would hold. Not finite increments do not qualify.
    static constexpr float kHeldStepsAlikeInEveryForm = 2097152.0f;
    static bool heldPhasesAlikeInEveryForm (const float* increment, int numSlots, int span) noexcept;
    // A held run of at most this many slots over fewer samples than kHeldSlotsInLanesBelow is
    // read with its slots side by side in the lanes, a sample at a time, where the processor has
    // AVX2 (and so are the samples after the last group of eight of a longer one): the set-up of
    // a pass per channel pair costs more than a few samples' sums.
    static constexpr int kHeldSlotsInLanesAtMost = 8;
    static constexpr int kHeldSlotsInLanesBelow = 16;

    // Wraps phases of magnitude below 2^22 into [0, 1) in place: p - floor (p), held strictly below
    // 1; NaN and infinities become 0. Eight lanes where the processor has AVX2, bit for bit the same.
    static void wrapPhases (float* d, int n) noexcept;
    // d[i] += s[i] x scale, then wrapped as wrapPhases wraps it: the floats of those three passes in one.
    static void addScaledAndWrap (float* d, const float* s, float scale, int n) noexcept;
    // d[i] = base + i x increment, wrapped as wrapPhases does, in one pass (eight lanes where the
    // processor has AVX2, bit for bit the same): what a held pitch plays.
    static void fillWrappedPhases (float* d, float base, float increment, int n) noexcept;
    // A held pitch over n samples in spans: each span is filled as fillWrappedPhases fills it from
    // the phase reached so far, which is then carried to the next span in double (wrapped by
    // wrapPhaseExact), so the float sums stay short. start must be wrapped already; returns the
    // phase after the n steps. The same as calling fillWrappedPhases span by span, in one call.
    static double fillWrappedPhaseSpans (float* d, double start, float increment, int n, int span) noexcept;
    // The phase a held pitch reaches after n steps in spans, as fillWrappedPhaseSpans returns it,
    // without writing the phases.
    static double heldPhaseAfter (double start, float increment, int n, int span) noexcept;

    // p - floor (p) in [0, 1), anything not finite 0: the phase a voice carries between blocks.
    static double wrapPhaseExact (double p) noexcept
    {
        if (! std::isfinite (p))
            return 0.0;
        const double wrapped = p - std::floor (p);
        return wrapped < 1.0 ? wrapped : 0.0;
    }

    // The samples i of [0, n) after which a run of phases wraps into its next cycle: increment[i]
    // is positive and the next phase (phase[i + 1], or `after` for the last sample) lies more than
    // half a cycle below phase[i], or an increment of half a cycle or more reaches the next cycle.
    // Writes them to wraps in rising order and returns how many; eight samples at a time where the
    // processor has AVX2, the same samples either way.
    static int findPhaseWraps (const float* phase, const float* increment, int n, float after, int* wraps) noexcept;
    // The phase a run of per-sample increments carries from span to span: p - floor (p) held below
    // 1, anything not finite 0, a phase already in [0, 1) unchanged.
    static float wrapCarriedPhase (float p) noexcept;
    // The phases of per-sample increments over n samples in spans: within a span d[j] is the phase
    // reached before sample j, summed four samples at a time from pairwise partial sums (a group of
    // four waits on one add only) and then wrapped as wrapPhases wraps the span; at each span's end
    // the sum is wrapped by wrapCarriedPhase and carried. start must be wrapped; returns the phase
    // after the n samples. With wraps given, writes there what findPhaseWraps finds in the result
    // (its `after` the returned phase) and returns their count in numWraps. Eight samples in one
    // pass where the processor has AVX2; the same phases and wraps either way.
    static float integratePhaseSpans (const float* increment, float* d, int n, float start, int span, int* wraps,
                                      int& numWraps) noexcept;
    // integratePhaseSpans for each of numSlots slots, from index offset of increment[k] and d[k]:
    // phases[k] holds slot k's start and becomes the phase after the n samples; slot 0's cycle ends
    // go to wraps (where given), their count to numWraps. Where the processor has AVX2 two slots
    // are summed in one pass, each in its own order: their carry chains overlap, and the phases are
    // those of the slot-by-slot calls.
    static void integrateSlotPhaseSpans (const float* const* increment, float* const* d, int offset, int numSlots, int n,
                                         float* phases, int span, int* wraps, int& numWraps) noexcept;
    // The phases of a steady step below a cycle: out[j] = p, then p += increment, less 1 once it
    // reaches 1, for j = 0 .. n - 1; returns the phase after the n steps. The same floats as that
    // loop, bit for bit, under any denormal mode: while the phase stays inside one power of two,
    // every step adds the same whole number of the phase's last-digit units (unless the step is a
    // half unit off a whole one, where rounding alternates), so those stretches are written as a
    // progression instead of one add waiting on the other.
    static float stepPhases (float* out, int n, float p, float increment) noexcept;
    // Whether stepPhases writes the phases of this step as progressions (steps of up to 1/256
    // cycle), rather than one step after another.
    static bool stepsAsProgressions (float increment) noexcept { return increment > 0.0f && increment <= 1.0f / 256.0f; }
    // The weights of a cross-fade rising from w by step per sample: out[j] = w held in 0 .. 1, then
    // w += step, for j = 0 .. n - 1. The same floats as that loop, bit for bit: inside a power of
    // two the weights are progressions, as stepPhases writes them, and a weight at 1 stays there.
    static void crossfadeWeights (float* out, int n, float w, float step) noexcept;
    // out += the morph cross-fade of a render, in one pass: the start morph (start mixed with
    // startNext by startFraction, or start alone when startNext is null), cross-faded by g into the
    // end morph (end with endNext by endFraction; none when end is null). The floats copy, mix,
    // crossfade and add give one pass after another.
    static void addMorphs (float* out, const float* start, const float* startNext, float startFraction, const float* end,
                           const float* endNext, float endFraction, const float* g, int n) noexcept;
    // The copies a morph of a render reads, as addMorphs mixes their renders: the start position's
    // copy, mixed with the next position's by startFraction (startNext null: the start alone),
    // cross-faded into the end morph (end with endNext by endFraction; end null: no end morph).
    struct MorphCopies
    {
        const float* start = nullptr;
        const float* startNext = nullptr;
        float startFraction = 0.0f;
        const float* end = nullptr;
        const float* endNext = nullptr;
        float endFraction = 0.0f;
    };
    // One centred slot read from every copy of a morph at phase[0 .. n - 1] and added into both
    // channels, in one pass: per sample the floats of addSlots rendering that one slot (at
    // gain, the centre gain signed for an inverted slot) from each copy into a cleared pair of
    // channels, followed by addMorphs of those renders with the cross-fade weights g (not read
    // without an end morph), bit for bit. Each phase is placed in the cycle once for all the
    // copies, and a copy that serves twice (end as start, endNext as startNext) is read once.
    static void addMorphedSlot (const MorphCopies& copies, const float* phase, float gain, const float* g, int n, float* left,
                                float* right) noexcept;
    // The vector operations of the mixing steps, over n samples.
    static void clear (float* d, int n) noexcept;
    static void copy (float* d, const float* s, int n) noexcept;
    static void add (float* d, const float* s, int n) noexcept;
    static void fill (float* d, float value, int n) noexcept;
    // d = d * (1 - g) + s * g with a per-sample weight g (d - g d + g s).
    static void crossfade (float* d, const float* s, const float* g, int n) noexcept;
    // d = a * d + b * s.
    static void mix (float* d, float a, const float* s, float b, int n) noexcept;
    static void multiply (float* d, float value, int n) noexcept;

    // A held pitch's phases with a moving phase offset added, in one pass ---------------------
    // fillWrappedPhaseSpans (d, start, increment, n, span) followed by addScaledAndWrap (d, s,
    // scale, n), bit for bit, with each phase wrapped, offset and wrapped again while it is in a
    // register: the row is written once instead of written, read and written again.
    static double fillWrappedPhaseSpansAddingScaled (float* d, double start, float increment, int n, int span, const float* s,
                                                     float scale) noexcept;
    // d[i] = value for i = 0 .. n - 1, as std::fill writes it, 32 floats a step on AVX2: a held
    // pitch's increment row, written at every sub-block.
    static void fillIncrementRow (float* d, float value, int n) noexcept;
};
