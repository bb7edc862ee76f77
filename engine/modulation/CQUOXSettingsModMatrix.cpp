/*
 * Works out what the 16 modulation slots make of a parameter: a slot's source value is read,
 * shaped by its curve and polarity, joined with the other slots aimed at the same destination and
 * placed in that destination's range. bindModMatrixSlots() comes first, and updateModMatrixFlags()
 * must follow slot changes, because evaluation relies on its flags. evaluate() gives one value,
 * while evaluateLanes() gives many side by side, over samples or over voices. Between
 * beginVoiceEvaluations() and endVoiceEvaluations(), a cache lets voices share values that cannot
 * differ between them. The slot editing methods at the end write parameters through the processor.
 */
#include "engine/modulation/CQUOXSettings.h"
#include "engine/modulation/ModMatrixPlacement.h"
#include "engine/modulation/ModMatrixSlotShape.h"
#include "engine/modulation/VoiceEvaluationCache.h"

#include "engine/parameters/CQUOXParamState.h"
#include "engine/parameters/QUOXConstants.h"
#include "processor/QUOXAudioProcessor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
using Field = std::atomic<float>* CQUOXParamState::*;

// Pointers to members rather than to values, so one constant table serves whichever parameter
// state is bound.
struct SlotFields
{
    Field value, curve, source, destination, polarity;
};

// Row i belongs to slot index i, whose parameter names end in i + 1. The row order therefore
// decides which bit a slot has in the masks below and in which order slots are combined.
const SlotFields slotFields[CQUOXSettings::kNumSlots] = {
    { &CQUOXParamState::m_fModMatVal1, &CQUOXParamState::m_fModMatCurve1, &CQUOXParamState::m_uModMatSrce1, &CQUOXParamState::m_uModMatDest1, &CQUOXParamState::m_uModMatPolarity1 },
    { &CQUOXParamState::m_fModMatVal2, &CQUOXParamState::m_fModMatCurve2, &CQUOXParamState::m_uModMatSrce2, &CQUOXParamState::m_uModMatDest2, &CQUOXParamState::m_uModMatPolarity2 },
    { &CQUOXParamState::m_fModMatVal3, &CQUOXParamState::m_fModMatCurve3, &CQUOXParamState::m_uModMatSrce3, &CQUOXParamState::m_uModMatDest3, &CQUOXParamState::m_uModMatPolarity3 },
    { &CQUOXParamState::m_fModMatVal4, &CQUOXParamState::m_fModMatCurve4, &CQUOXParamState::m_uModMatSrce4, &CQUOXParamState::m_uModMatDest4, &CQUOXParamState::m_uModMatPolarity4 },
    { &CQUOXParamState::m_fModMatVal5, &CQUOXParamState::m_fModMatCurve5, &CQUOXParamState::m_uModMatSrce5, &CQUOXParamState::m_uModMatDest5, &CQUOXParamState::m_uModMatPolarity5 },
    { &CQUOXParamState::m_fModMatVal6, &CQUOXParamState::m_fModMatCurve6, &CQUOXParamState::m_uModMatSrce6, &CQUOXParamState::m_uModMatDest6, &CQUOXParamState::m_uModMatPolarity6 },
    { &CQUOXParamState::m_fModMatVal7, &CQUOXParamState::m_fModMatCurve7, &CQUOXParamState::m_uModMatSrce7, &CQUOXParamState::m_uModMatDest7, &CQUOXParamState::m_uModMatPolarity7 },
    { &CQUOXParamState::m_fModMatVal8, &CQUOXParamState::m_fModMatCurve8, &CQUOXParamState::m_uModMatSrce8, &CQUOXParamState::m_uModMatDest8, &CQUOXParamState::m_uModMatPolarity8 },
    { &CQUOXParamState::m_fModMatVal9, &CQUOXParamState::m_fModMatCurve9, &CQUOXParamState::m_uModMatSrce9, &CQUOXParamState::m_uModMatDest9, &CQUOXParamState::m_uModMatPolarity9 },
    { &CQUOXParamState::m_fModMatVal10, &CQUOXParamState::m_fModMatCurve10, &CQUOXParamState::m_uModMatSrce10, &CQUOXParamState::m_uModMatDest10, &CQUOXParamState::m_uModMatPolarity10 },
    { &CQUOXParamState::m_fModMatVal11, &CQUOXParamState::m_fModMatCurve11, &CQUOXParamState::m_uModMatSrce11, &CQUOXParamState::m_uModMatDest11, &CQUOXParamState::m_uModMatPolarity11 },
    { &CQUOXParamState::m_fModMatVal12, &CQUOXParamState::m_fModMatCurve12, &CQUOXParamState::m_uModMatSrce12, &CQUOXParamState::m_uModMatDest12, &CQUOXParamState::m_uModMatPolarity12 },
    { &CQUOXParamState::m_fModMatVal13, &CQUOXParamState::m_fModMatCurve13, &CQUOXParamState::m_uModMatSrce13, &CQUOXParamState::m_uModMatDest13, &CQUOXParamState::m_uModMatPolarity13 },
    { &CQUOXParamState::m_fModMatVal14, &CQUOXParamState::m_fModMatCurve14, &CQUOXParamState::m_uModMatSrce14, &CQUOXParamState::m_uModMatDest14, &CQUOXParamState::m_uModMatPolarity14 },
    { &CQUOXParamState::m_fModMatVal15, &CQUOXParamState::m_fModMatCurve15, &CQUOXParamState::m_uModMatSrce15, &CQUOXParamState::m_uModMatDest15, &CQUOXParamState::m_uModMatPolarity15 },
    { &CQUOXParamState::m_fModMatVal16, &CQUOXParamState::m_fModMatCurve16, &CQUOXParamState::m_uModMatSrce16, &CQUOXParamState::m_uModMatDest16, &CQUOXParamState::m_uModMatPolarity16 },
};

// The slots are visited through their bits, lowest first: a destination has one or two slots,
// and a loop over all sixteen cost more than their evaluation at one-sample blocks.
constexpr uint32_t kAllSlots = (1u << CQUOXSettings::kNumSlots) - 1;
// __builtin_ctz is undefined for 0, so callers loop only while the mask still has a bit. A mask of
// 0b0110 gives 1.
inline int lowestSlot (uint32_t slots) { return __builtin_ctz (slots); }

// Multiplied by this and lowered by 1, a controller value of 0 becomes -1 and 127 becomes 1; 64
// lands slightly above the middle, at about 0.008.
constexpr float kTwoOver127 = 0.015748031f;
constexpr float kOneOver63 = 0.015873017f;
constexpr float kOneOver64 = 0.015625f;

inline int truncToInt (float v)
{
    // The limits keep the cast inside the range of int, and NaN or infinity becomes 0, which as a
    // source or destination means an idle slot. 2.9 gives 2 and -0.5 gives 0.
    return std::isfinite (v) ? (int) std::trunc (juce::jlimit (-1.0e9f, 1.0e9f, v)) : 0;
}

inline float sampleAt (const juce::AudioBuffer<float>& buffer, int64_t sample)
{
    // An empty buffer or a sample outside it reads as 0 before any polarity conversion, so a step
    // sequencer without data ends up as -1 in sourceValue().
    if (buffer.getNumChannels() < 1 || sample < 0 || sample >= buffer.getNumSamples())
        return 0.0f;
    return buffer.getSample (0, (int) sample);
}

inline int voiceIndex (const ModMatrixPosition& position)
{
    // The result indexes the per-voice arrays directly, so a voice number outside them is pulled
    // to the nearest end: -1 reads voice 0 and 20 reads voice 15.
    return (int) juce::jlimit<int64_t> (0, CQUOXSettings::kNumVoices - 1, position.voiceNo);
}

juce::String listEntryByTruncation (const juce::StringArray& list, float value)
{
    // Adding 0.5 after the truncation does not round up: 2.9 becomes 2, then 2.5, then entry 2. A
    // value that is not finite or lies outside the list gives an empty string.
    const double index = std::floor (std::trunc ((double) value) + 0.5);
    if (! std::isfinite (index) || index < 0.0 || index >= (double) list.size())
        return {};
    return list[(int) index];
}

// A further slot's shaped value w (amount P) joined with the slots before it (c); e is the
// polarity of the first slot.
inline float combineSlot (float c, float P, float w, int e)
{
    // P is in percent. With c = 0.5, P = 100 and w = 1 the result is (1 + 0.5) / 2 = 0.75. The
    // divisor keeps the result within -1 to 1 as long as c and w are. A negative P pulls the other
    // way: P = -50 in the same case gives 0.
    c = (P * 0.01f * w + c) / (std::abs (P) * 0.01f + 1.0f);
    return e == 0 ? juce::jlimit (0.0f, 1.0f, c) : c;
}

// The same for n values at once, four lanes at a time.
void combineSlots (float* c, const float* w, int n, float P, int e)
{
    // The amount is the same for the whole run, so scale and divisor are worked out once.
    // combineSlot() must keep the same formula, or a value would depend on its place in the run.
    const QUOXSimd scale (P * 0.01f), divisor (std::abs (P) * 0.01f + 1.0f), zero (0.0f), one (1.0f);
    int s = 0;
    for (; s + QUOXSimd::kLanes <= n; s += QUOXSimd::kLanes)
    {
        QUOXSimd x = (scale * QUOXSimd::loadUnaligned (w + s) + QUOXSimd::loadUnaligned (c + s)) / divisor;
        // The limit applies only when the first slot has polarity 0, whatever the polarity of the
        // slot being added.
        if (e == 0)
            x = QUOXSimd::select (QUOXSimd::lessThan (x, zero), zero, QUOXSimd::select (QUOXSimd::lessThan (one, x), one, x));
        x.storeUnaligned (c + s);
    }
    // The last values that do not fill a vector go through the scalar version, so n need not be a
    // multiple of the lane count.
    for (; s < n; ++s)
        c[s] = combineSlot (c[s], P, w[s], e);
}

// Indexed by source - 4. An envelope is stretched to -1 to 1 when its polarity is 1.
constexpr Field msegPolarity[5] = { &CQUOXParamState::m_uMSEGPolarity_MSEG1, &CQUOXParamState::m_uMSEGPolarity_MSEG2,
                                    &CQUOXParamState::m_uMSEGPolarity_MSEG3, &CQUOXParamState::m_uMSEGPolarity_MSEG4,
                                    &CQUOXParamState::m_uMSEGPolarity_MSEG5 };
// Indexed by source - 9; a value of 1 selects the voice's own LFO buffer instead of the common
// one.
constexpr Field lfoPerVoice[5] = { &CQUOXParamState::m_bLFOPerVoice_LFO1, &CQUOXParamState::m_bLFOPerVoice_LFO2,
                                   &CQUOXParamState::m_bLFOPerVoice_LFO3, &CQUOXParamState::m_bLFOPerVoice_LFO4,
                                   &CQUOXParamState::m_bLFOPerVoice_LFO5 };
// Indexed by source - 9. The rule differs from the envelopes': an LFO is squeezed to 0 to 1 when
// its polarity is 0 and used as it lies otherwise.
constexpr Field lfoPolarity[5] = { &CQUOXParamState::m_uLFOPolarity_LFO1, &CQUOXParamState::m_uLFOPolarity_LFO2,
                                   &CQUOXParamState::m_uLFOPolarity_LFO3, &CQUOXParamState::m_uLFOPolarity_LFO4,
                                   &CQUOXParamState::m_uLFOPolarity_LFO5 };
} // namespace

// Points the slots at the parameter state's atomics. Later parameter changes are read through
// these pointers without binding again, but replacing m_paramState calls for a new bind, since the
// old pointers belong to the old state.
void CQUOXSettings::bindModMatrixSlots()
{
    jassert (m_paramState != nullptr);
    auto& state = *m_paramState;
    for (int i = 0; i < kNumSlots; ++i)
    {
        auto& f = slotFields[i];
        m_modMatrixSlots[(size_t) i] = { state.*f.value, state.*f.curve, state.*f.source, state.*f.destination, state.*f.polarity };
        // The drift walks and the knob displays start again from 0, so nothing of the previous
        // binding shows.
        m_fRandomDriftSlowState[i] = 0.0f;
        m_fRandomDriftFastState[i] = 0.0f;
        for (auto& perSource : sourceDisplayValues[i])
            for (auto& value : perSource)
                value = 0.0f;
    }
    // Comes last because the flags are derived from the slot pointers filled in above.
    updateModMatrixFlags();
}

// Condenses the slot parameters into the flags that the evaluation paths test first. Until it runs
// after a change, a newly routed destination still returns its plain parameter value.
void CQUOXSettings::updateModMatrixFlags()
{
    if (m_modMatrixSlots[0].source == nullptr)
        return; // not bound yet

    for (int i = 0; i < kNumSlots; ++i)
    {
        auto& slot = m_modMatrixSlots[(size_t) i];
        const int src = truncToInt (slot.source->load (std::memory_order_relaxed));
        const int dst = truncToInt (slot.destination->load (std::memory_order_relaxed));
        // The amount plays no part here: a slot with a source, a destination and an amount of 0 is
        // in use, although the loop below does not count its destination as modulated.
        m_bSlotInUse[(size_t) i].store (src != 0 && dst != 0, std::memory_order_relaxed);
        m_iSlotDestination[(size_t) i].store (dst, std::memory_order_relaxed);
    }

    for (int j = 0; j < kNumDestinations; ++j)
    {
        bool modulated = false;
        // The slot's own amount knob decides. At 0 the slot does not flag its destination, even
        // when another slot modulates that amount.
        for (auto& slot : m_modMatrixSlots)
            if (slot.source->load() != 0.0f && slot.destination->load() == (float) j && slot.value->load() != 0.0f)
            {
                modulated = true;
                break;
            }
        m_bDestinationModulated[(size_t) j].store (modulated, std::memory_order_relaxed);
    }

    // Reads the slot parameters afresh, so it does not depend on the flags stored above.
    for (int k = 0; k < kNumSources; ++k)
        m_bSourceInUse[(size_t) k].store (modMatrixSourceInUse (k), std::memory_order_relaxed);
}

// A source counts only when its slot also has a destination and an amount other than 0. Unbound
// slots give false.
bool CQUOXSettings::modMatrixSourceInUse (int source) const
{
    for (auto& slot : m_modMatrixSlots)
    {
        if (slot.source == nullptr)
            return false;
        if (slot.destination->load() != 0.0f && slot.source->load() == (float) source && slot.value->load() != 0.0f)
            return true;
    }
    return false;
}

uint32_t CQUOXSettings::modMatrixSourcesInUse() const
{
    static_assert (kNumSources <= 32, "one bit per source");
    uint32_t used = 0;
    for (auto& slot : m_modMatrixSlots)
    {
        // Binding fills the slots together, so a null pointer means that none is bound and the
        // mask stays 0.
        if (slot.source == nullptr)
            break;
        if (slot.destination->load() == 0.0f || slot.value->load() == 0.0f)
            continue;
        // Only a whole source number names a source, as the comparison with each one does.
        const float source = slot.source->load();
        // The range is tested before the cast, which would be undefined for a huge value or NaN.
        // Source 5 sets bit 5, while 5.5 fails the last comparison and sets nothing.
        if (source >= 0.0f && source < (float) kNumSources && source == (float) (int) source)
            used |= 1u << (int) source;
    }
    return used;
}

// `modulated` is only ever raised, here and in the other evaluation methods, so the caller has to
// clear it beforehand. The cast to unsigned lets one comparison reject negative destinations as
// well.
float CQUOXSettings::getParameterValueWithMatrixModulation (std::atomic<float>* parameterValue, int destination,
                                                            const ModMatrixPosition* position, bool* modulated)
{
    // A destination that no slot modulates is the parameter's own value, without the evaluation's
    // set-up: the filters, effects and modulators ask for a hundred of those at every call.
    if ((unsigned) destination >= (unsigned) kNumDestinations
        || ! m_bDestinationModulated[(size_t) destination].load (std::memory_order_relaxed))
        return parameterValue->load (std::memory_order_relaxed);
    // The mask of 0 says that no slot amount is being worked out yet.
    return evaluate (parameterValue, destination, position, modulated, 0);
}

// Walks the candidate slots from the lowest up. The first one with an amount other than 0 supplies
// the starting value, the amount and the polarity for the placement, and later ones are folded
// into that value. Slot order therefore matters when several slots share a destination.
float CQUOXSettings::evaluate (std::atomic<float>* parameterValue, int destination, const ModMatrixPosition* position,
                               bool* modulated, uint32_t slotsBeingEvaluated, uint32_t candidateSlots)
{
    const float raw = parameterValue->load (std::memory_order_relaxed);
    if (destination < 0 || destination >= kNumDestinations
        || ! m_bDestinationModulated[(size_t) destination].load (std::memory_order_relaxed))
        return raw;

    // A null position is replaced by a default one, so the code below can use a reference
    // throughout.
    static const ModMatrixPosition origin {};
    const ModMatrixPosition& at = position != nullptr ? *position : origin;

    // With no contributing slot the placement gets amount 0, and `modulated` is left alone.
    bool found = false;
    float c = 1.0f;
    float d = 0.0f;
    int e = -1;

    // candidates & (candidates - 1) drops the lowest set bit: 0b0110 becomes 0b0100.
    for (uint32_t candidates = candidateSlots & kAllSlots; candidates != 0; candidates &= candidates - 1)
    {
        const int i = lowestSlot (candidates);
        if (! slotAimedAt (i, destination))
            continue;
        auto& slot = m_modMatrixSlots[(size_t) i];

        const float amount0 = slot.value->load (std::memory_order_relaxed);
        const float curve = slot.curve->load (std::memory_order_relaxed);
        const int src = truncToInt (slot.source->load (std::memory_order_relaxed));
        const int pol = truncToInt (slot.polarity->load (std::memory_order_relaxed));

        // A slot aimed (directly or through a ring of slots) at an amount that is being worked
        // out already uses that amount unmodulated, so the evaluation always ends.
        const uint32_t bit = 1u << i;
        // Take slot 1 aimed at 184 and slot 2 at 183. Asking for 183 marks slot 2 and evaluates
        // 184, which marks slot 1 and evaluates 183 again; slot 2 is marked by now and gives its
        // plain amount. The inner call looks at all slots, because candidateSlots holds for the
        // outer destination alone.
        const float P = (slotsBeingEvaluated & bit) != 0
                            ? amount0
                            : evaluate (slot.value, kFirstSlotAmountDestination + i, &at, nullptr, slotsBeingEvaluated | bit);

        // A knob at 0 reads its source as 0, which also keeps a drift source from stepping. P can
        // still differ from 0 through modulation, and then the shaped 0 is combined like any other
        // value.
        const float h = amount0 != 0.0f ? sourceValue (src, i, at) : 0.0f;
        if (src >= 0 && src < kNumSources)
            sourceDisplayValues[i][src][voiceIndex (at)] = h;

        const ModMatrixSlotShape shape (curve, pol);
        const float w = shape (h);

        // Tested only after the source was read and displayed, so the knob stays current, and a
        // drift source moves on, when modulation brings the amount to 0.
        if (P == 0.0f)
            continue;
        if (! found)
        {
            found = true;
            c = w;
            d = P;
            e = pol;
        }
        else
            c = combineSlot (c, P, w, e);
    }

    // Only the first contributing slot's amount and polarity go into the placement. The amounts of
    // later slots have already had their effect as weights in combineSlot().
    const ModMatrixPlacement place (m_processor->modDestinationRanges[(size_t) destination], raw, d, e,
                                    m_bLegacyModMatrixSkew.load (std::memory_order_relaxed));
    if (! place.valid)
        return raw;
    // An invalid placement has returned already, so the flag is raised only for a value that was
    // really placed.
    if (modulated != nullptr && d != 0.0f)
        *modulated = true;
    return place (c);
}

// The stored flag and the live parameter must agree. If a destination moves from 20 to 30, the
// slot counts for neither until updateModMatrixFlags() runs: 20 fails on the parameter and 30 on
// the stored number.
bool CQUOXSettings::slotAimedAt (int slot, int destination) const
{
    return m_bSlotInUse[(size_t) slot].load (std::memory_order_relaxed)
           && m_iSlotDestination[(size_t) slot].load (std::memory_order_relaxed) == destination
           && truncToInt (m_modMatrixSlots[(size_t) slot].destination->load (std::memory_order_relaxed)) == destination;
}

// The slots aimed at the destination shaped, combined and placed for n values side by side, four
// lanes at a time, each value as evaluate() gives it alone. lanes.sources (source, slot, scratch)
// gives the slot's n source values (in scratch, or where they lie when they need no conversion),
// lanes.display (slot, source, h) passes them on to the knobs and lanes.displayZero (slot, source)
// shows a source of 0.
// False when the values cannot be taken side by side: a drift source moves its random walk at
// every call, and a modulated amount would be evaluated value by value itself.
template <typename Lanes>
bool CQUOXSettings::evaluateLanes (std::atomic<float>* parameterValue, int destination, int n, uint32_t candidateSlots,
                                   Lanes& lanes, float* values, bool* modulated)
{
    const float raw = parameterValue->load (std::memory_order_relaxed);
    if (destination < 0 || destination >= kNumDestinations
        || ! m_bDestinationModulated[(size_t) destination].load (std::memory_order_relaxed))
    {
        std::fill (values, values + n, raw);
        return true;
    }

    // This first pass only collects slots and looks for reasons to refuse. A refusal therefore
    // leaves the values, the displays and the drift states as they were, and the caller can
    // evaluate one by one instead.
    uint32_t slots = 0;
    for (uint32_t candidates = candidateSlots & kAllSlots; candidates != 0; candidates &= candidates - 1)
    {
        const int i = lowestSlot (candidates);
        if (! slotAimedAt (i, destination))
            continue;
        const int src = truncToInt (m_modMatrixSlots[(size_t) i].source->load (std::memory_order_relaxed));
        // The test ignores the slot's own amount, so a drift source refuses even at amount 0.
        if (src == 24 || src == 25
            || m_bDestinationModulated[(size_t) (kFirstSlotAmountDestination + i)].load (std::memory_order_relaxed))
            return false;
        slots |= 1u << i;
    }

    // Both work arrays belong to the cache and are overwritten by every evaluation that gets this
    // far, so two evaluations must not overlap. n must fit them; the two callers check their
    // counts first.
    auto& cache = *m_sharedVoiceEvaluations;
    float* c = cache.runCombined;
    float* shaped = cache.runSources;
    bool found = false;
    float d = 0.0f;
    int e = -1;
    for (uint32_t remaining = slots; remaining != 0; remaining &= remaining - 1)
    {
        const int i = lowestSlot (remaining);
        auto& slot = m_modMatrixSlots[(size_t) i];
        // An amount that is not modulated evaluates to itself; at 0 the slot reads a source of 0
        // and adds nothing.
        const float P = slot.value->load (std::memory_order_relaxed);
        const int src = truncToInt (slot.source->load (std::memory_order_relaxed));
        if (P == 0.0f)
        {
            if (src >= 0 && src < kNumSources)
                lanes.displayZero (i, src);
            continue;
        }
        const ModMatrixSlotShape shape (slot.curve->load (std::memory_order_relaxed),
                                        truncToInt (slot.polarity->load (std::memory_order_relaxed)));
        // h may point into a routing buffer or at `shaped` itself, so it is only read, and it is
        // used up before the next slot fills `shaped` again.
        const float* h = lanes.sources (src, i, shaped);
        if (src >= 0 && src < kNumSources)
            lanes.display (i, src, h);

        if (! found)
        {
            found = true;
            // The first slot goes straight into c, which leaves `shaped` free as scratch for the
            // following ones.
            shape.apply (h, c, n);
            d = P;
            e = shape.polarity;
        }
        else
        {
            // When the source was converted into `shaped`, this call reads and writes the same
            // array.
            shape.apply (h, shaped, n);
            combineSlots (c, shaped, n, P, e);
        }
    }
    // Matches the starting value of evaluate() when no slot contributes; d is still 0, so
    // `modulated` is not raised.
    if (! found)
        std::fill (c, c + n, 1.0f);

    const ModMatrixPlacement place (m_processor->modDestinationRanges[(size_t) destination], raw, d, e,
                                    m_bLegacyModMatrixSkew.load (std::memory_order_relaxed));
    if (! place.valid)
    {
        std::fill (values, values + n, raw);
        return true;
    }
    place.apply (c, values, n);
    if (modulated != nullptr && d != 0.0f)
        *modulated = true;
    return true;
}

bool CQUOXSettings::evaluateRun (std::atomic<float>* parameterValue, int destination, const ModMatrixPosition& position,
                                 int numSamples, uint32_t candidateSlots, float* values, bool* modulated)
{
    // The run must fit the cache's arrays, and the upper limit keeps start plus length within an
    // int. A refusal writes nothing.
    if (numSamples <= 0 || numSamples > VoiceEvaluationCache::kWindow || position.sampleNo < 0
        || position.sampleNo > 0x7fffffff - VoiceEvaluationCache::kWindow)
        return false;
    // Adapts evaluateLanes() to consecutive samples of one voice.
    struct Run
    {
        CQUOXSettings& settings;
        const ModMatrixPosition& position;
        int numSamples, voice;
        const float* sources (int src, int slot, float* scratch) { return settings.sourceRun (src, slot, position, numSamples, scratch); }
        // Only the last sample is shown, which is what a sample-by-sample evaluation would leave
        // behind.
        void display (int slot, int src, const float* h) { settings.sourceDisplayValues[slot][src][voice] = h[numSamples - 1]; }
        void displayZero (int slot, int src) { settings.sourceDisplayValues[slot][src][voice] = 0.0f; }
    } run { *this, position, numSamples, voiceIndex (position) };
    return evaluateLanes (parameterValue, destination, numSamples, candidateSlots, run, values, modulated);
}

bool CQUOXSettings::evaluateVoicesFromMatrix (std::atomic<float>* parameterValue, int destination, int64_t sampleNo,
                                              const int* voices, int numVoices, float* values, bool* modulated)
{
    // These conditions have to hold before evaluateLanes() reads the slots through their pointers,
    // and at most 16 values fit the callers' voice arrays.
    if (numVoices <= 0 || numVoices > kNumVoices || m_paramState == nullptr || m_modMatrixSlots[0].source == nullptr)
        return false;
    // Adapts evaluateLanes() to several voices at one sample; lane k belongs to voices[k], which
    // need not equal k.
    struct Voices
    {
        CQUOXSettings& settings;
        int64_t sampleNo;
        const int* voices;
        int numVoices;
        const float* sources (int src, int slot, float* h)
        {
            // An envelope (the usual per-voice source) straight from the voices' buffers, its
            // polarity read once: what sourceValue gives voice by voice.
            if (src >= 4 && src <= 8)
            {
                const int e = src - 4;
                const bool bipolar = (settings.m_paramState.get()->*msegPolarity[e])->load() == 1.0f;
                const auto& envelopes = settings.m_routingBuffers.perVoiceMSEGBuffers[(size_t) e];
                for (int k = 0; k < numVoices; ++k)
                {
                    const float env = sampleAt (envelopes[(size_t) voiceIndex ({ voices[k], sampleNo })], sampleNo);
                    // A bipolar envelope maps 0 to 1 onto -1 to 1, so 0.25 becomes -0.5.
                    h[k] = bipolar ? 2.0f * env - 1.0f : env;
                }
                return h;
            }
            for (int k = 0; k < numVoices; ++k)
                h[k] = settings.sourceValue (src, slot, { voices[k], sampleNo });
            return h;
        }
        void display (int slot, int src, const float* h)
        {
            for (int k = 0; k < numVoices; ++k)
                settings.sourceDisplayValues[slot][src][voiceIndex ({ voices[k], sampleNo })] = h[k];
        }
        void displayZero (int slot, int src)
        {
            for (int k = 0; k < numVoices; ++k)
                settings.sourceDisplayValues[slot][src][voiceIndex ({ voices[k], sampleNo })] = 0.0f;
        }
    } lanes { *this, sampleNo, voices, numVoices };
    // All slots are candidates, since this may be asked for any destination and outside a
    // sub-block, where the cache holds no usable layout.
    return evaluateLanes (parameterValue, destination, numVoices, 0xffffu, lanes, values, modulated);
}

// Returns either a pointer into a routing buffer or `out`, so callers must use the returned
// pointer and not assume that `out` was filled. A buffer pointer is good only as long as that
// buffer keeps its samples.
const float* CQUOXSettings::sourceRun (int source, int slot, const ModMatrixPosition& position, int numSamples, float* out)
{
    auto& buffers = m_routingBuffers;
    auto& params = *m_paramState;
    const int v = voiceIndex (position);
    const int64_t start = position.sampleNo;
    // The buffer's samples of the run, or nullptr when part of it lies outside (read one by one).
    auto run = [&] (const juce::AudioBuffer<float>& buffer) -> const float* {
        // A run that reaches past the end by one sample is refused as a whole; the loop at the
        // bottom then reads it through sampleAt(), which gives 0 for the samples outside.
        if (buffer.getNumChannels() < 1 || start < 0 || start + numSamples > buffer.getNumSamples())
            return nullptr;
        return buffer.getReadPointer (0, (int) start);
    };
    const float* in = nullptr;
    switch (source)
    {
        case 4: case 5: case 6: case 7: case 8:
        {
            const int n = source - 4;
            if ((in = run (buffers.perVoiceMSEGBuffers[(size_t) n][(size_t) v])) == nullptr)
                break;
            // The stored envelope already has the wanted range, so nothing is copied.
            if ((params.*msegPolarity[n])->load() != 1.0f)
                return in;
            for (int s = 0; s < numSamples; ++s)
                out[s] = 2.0f * in[s] - 1.0f;
            return out;
        }
        case 9: case 10: case 11: case 12: case 13:
        {
            const int n = source - 9;
            in = (params.*lfoPerVoice[n])->load() == 1.0f ? run (buffers.perVoiceLFOBuffers[(size_t) n][(size_t) v])
                                                          : run (buffers.lfoBuffers[(size_t) n]);
            if (in == nullptr)
                break;
            if ((params.*lfoPolarity[n])->load() != 0.0f)
                return in;
            // Squeezes -1 to 1 into 0 to 1: -1 gives 0 and 0 gives 0.5.
            for (int s = 0; s < numSamples; ++s)
                out[s] = in[s] * 0.5f + 0.5f;
            return out;
        }
        case 14: case 15: case 16:
        case 17: case 18: case 19: case 20:
        {
            in = source <= 16 ? run (buffers.stepSeqBuffers[(size_t) (source - 14)])
                              : run (buffers.customModulatorBuffers[(size_t) (source - 17)]);
            if (in == nullptr)
                break;
            // These buffers have no polarity choice here; 0.75 becomes 0.5.
            for (int s = 0; s < numSamples; ++s)
                out[s] = 2.0f * in[s] - 1.0f;
            return out;
        }
        default:
            break;
    }
    // Serves the sources without a case above and runs that a buffer does not cover. Drift sources
    // must not come here, since their state would step once per sample; evaluateLanes() turns them
    // away beforehand.
    for (int s = 0; s < numSamples; ++s)
        out[s] = sourceValue (source, slot, { position.voiceNo, start + s });
    return out;
}

bool CQUOXSettings::sourceSameForEveryVoice (int source) const
{
    switch (source)
    {
        case 3:                                          // mod wheel
        case 14: case 15: case 16:                       // step sequencers
        case 17: case 18: case 19: case 20:              // custom modulators
        case 22: case 23:                                // input wave and envelope
            return true;
        case 9: case 10: case 11: case 12: case 13:      // LFOs that are not per voice
            // The same test as in sourceValue() and sourceRun(). If they differed, one voice's own
            // LFO could be handed to the others.
            return (m_paramState.get()->*lfoPerVoice[source - 9])->load (std::memory_order_relaxed) != 1.0f;
        default:
            // Velocity, aftertouch, envelopes, per-voice LFOs, key track and MPE belong to a voice;
            // the drift sources step their state at every evaluation.
            return false;
    }
}

// Lays out which slots move each voice destination and whether its values can be shared. Call it
// before the voices of a sub-block ask for values, and endVoiceEvaluations() after them.
void CQUOXSettings::beginVoiceEvaluations (int startSample, int numSamples)
{
    static_assert (VoiceEvaluationCache::kDestinations == kVoiceDestinations && kVoiceDestinations <= 64,
                   "one bit per voice destination");
    auto& cache = *m_sharedVoiceEvaluations;
    cache.active = m_paramState != nullptr && m_modMatrixSlots[0].source != nullptr;
    // Cleared before the early return, so an inactive cache sends every request through the
    // matrix.
    m_voiceDestinationsWithoutSlots = 0;
    if (! cache.active)
        return;
    // A new generation makes the stored values, runs and display marks of the last sub-block stale
    // at once, without clearing their arrays.
    ++cache.generation;
    cache.blockStart = startSample;
    // A length of 0 turns off the switch from single evaluations to a whole run, for sub-blocks
    // that do not fit the window.
    cache.blockLength = startSample >= 0 && numSamples > 0 && numSamples <= VoiceEvaluationCache::kWindow ? numSamples : 0;
    // Asked at every call: the forty looks are written out, the loop around each cost more.
    bool anyModulated = false;
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC unroll 40
#endif
    for (int d = 0; d < VoiceEvaluationCache::kDestinations; ++d)
        anyModulated = anyModulated | m_bDestinationModulated[(size_t) d].load (std::memory_order_relaxed);
    if (! anyModulated)
    {
        // No voice destination is modulated: none has a slot or is shared, whatever the slots
        // hold (the misses and the slots' sources are read for shared destinations only). A patch
        // without voice routings asks this at every call, and its layout is written only once.
        if (! cache.withoutSlots)
        {
            // Reached only when the previous layout had slots. Clearing laidOut as well tells the
            // next layout that there are no old entries to remove.
            std::fill (std::begin (cache.shared), std::end (cache.shared), false);
            std::fill (std::begin (cache.slots), std::end (cache.slots), 0u);
            cache.withoutSlots = true;
            cache.laidOut = 0;
        }
        // Sets the low forty bits, one per voice destination, so voiceDestinationUnmodulated() can
        // answer without a call.
        m_voiceDestinationsWithoutSlots = (uint64_t { 1 } << VoiceEvaluationCache::kDestinations) - 1;
        return;
    }
    cache.withoutSlots = false;
    // The slots aimed at each voice destination, and those whose source is the same for every
    // voice with an amount that is not modulated itself. A slot aims at one destination at most,
    // so each slot's fields are read once instead of once for every modulated destination. The
    // sources are read for these slots alone: the display hand-over reads those of a destination's
    // slots only. Only a modulated destination has slots here.
    uint32_t sharable = 0;
    uint64_t withSlots = 0;
    // Left uninitialised; an entry is written together with its bit in aimedSlots, and only
    // entries with that bit are read.
    int aimedAt[kNumSlots];
    uint32_t aimedSlots = 0;
    for (int i = 0; i < kNumSlots; ++i)
    {
        const int d = m_iSlotDestination[(size_t) i].load (std::memory_order_relaxed);
        if (d < 0 || d >= VoiceEvaluationCache::kDestinations || ! slotAimedAt (i, d))
            continue;
        aimedAt[i] = d;
        aimedSlots |= 1u << i;
        cache.sources[i] = truncToInt (m_modMatrixSlots[(size_t) i].source->load (std::memory_order_relaxed));
        // Both conditions are needed: a common source with a modulated amount could still give
        // each voice a different value.
        if (sourceSameForEveryVoice (cache.sources[i])
            && ! m_bDestinationModulated[(size_t) (kFirstSlotAmountDestination + i)].load (std::memory_order_relaxed))
            sharable |= 1u << i;
    }
    // The destinations laid out at the last call are cleared, and the new layout written over
    // them: a call writes the few destinations that have slots instead of all forty. Every other
    // entry stands at none and not shared, as the layout has them.
    for (uint64_t left = cache.laidOut; left != 0; left &= left - 1)
    {
        const int d = __builtin_ctzll (left);
        cache.shared[d] = false;
        cache.slots[d] = 0u;
    }
    // Each aimed-at destination's flag is read once, as the slots come to it.
    uint64_t looked = 0, modulatedDestinations = 0;
    for (uint32_t remaining = aimedSlots; remaining != 0; remaining &= remaining - 1)
    {
        const int i = lowestSlot (remaining);
        const int d = aimedAt[i];
        const uint64_t bit = uint64_t { 1 } << d;
        // Two slots with the same destination thus get the same answer, even if the flag changes
        // during the loop.
        if ((looked & bit) == 0)
        {
            looked |= bit;
            if (m_bDestinationModulated[(size_t) d].load (std::memory_order_relaxed))
                modulatedDestinations |= bit;
        }
        // A destination whose slots all have an amount of 0 is left out and counts as one without
        // slots.
        if ((modulatedDestinations & bit) == 0)
            continue;
        cache.slots[d] |= 1u << i;
        withSlots |= uint64_t { 1 } << d;
    }
    for (uint64_t laid = withSlots; laid != 0; laid &= laid - 1)
    {
        const int d = __builtin_ctzll (laid);
        // One slot that cannot be shared is enough to rule the destination out: slots 0b0110 with
        // sharable 0b0010 leaves 0b0100, so each voice evaluates it alone.
        cache.shared[d] = (cache.slots[d] & ~sharable) == 0;
        // The misses are counted for shared destinations alone, each from 0 at every call.
        cache.misses[d] = 0;
    }
    cache.laidOut = withSlots;
    const uint64_t withoutSlots = ((uint64_t { 1 } << VoiceEvaluationCache::kDestinations) - 1) & ~withSlots;
    // voiceDestinationUnmodulated() checks the live flag as well, so a destination that becomes
    // modulated during the sub-block leaves the shortcut.
    m_voiceDestinationsWithoutSlots = withoutSlots;
}

// From here on requests bypass the cache, so values from this sub-block are not handed out after
// its buffers change.
void CQUOXSettings::endVoiceEvaluations()
{
    m_sharedVoiceEvaluations->active = false;
    m_voiceDestinationsWithoutSlots = 0;
}

// Tries the cheapest answer first: a stored run, then a stored single value, then a fresh
// evaluation that is kept for the other voices. Destinations that are not shared skip the cache
// and use only its slot mask.
float CQUOXSettings::voiceDestinationValueFromMatrix (std::atomic<float>* parameterValue, int destination,
                                                      const ModMatrixPosition& position, bool* modulated)
{
    auto& cache = *m_sharedVoiceEvaluations;
    if (! cache.active || destination < 0 || destination >= VoiceEvaluationCache::kDestinations)
        return evaluate (parameterValue, destination, &position, modulated, 0);
    // Only the slots aimed at the destination when the sub-block began can move it.
    if (! cache.shared[destination] || position.sampleNo < 0 || position.sampleNo > 0x7fffffff)
        return evaluate (parameterValue, destination, &position, modulated, 0, cache.slots[destination]);

    const int voice = voiceIndex (position);
    // The range test above makes this cast to int lossless.
    if (const float* run = storedRun (destination, (int) position.sampleNo, 1))
    {
        // A shared value skips the source reading that would have updated this voice's knob
        // display, so the display is copied from the evaluating voice.
        takeOverDisplayValues (destination, voice);
        if (modulated != nullptr && cache.runModulated[destination])
            *modulated = true;
        return *run;
    }
    // The low bits of the sample number pick the entry, so samples kWindow apart use the same one
    // and the tag has to tell them apart.
    const int at = (int) (position.sampleNo & (VoiceEvaluationCache::kWindow - 1));
    // Generation 3 at sample 5 gives 0x0000000300000005. The upper half rejects values left from
    // an earlier sub-block at the same sample number.
    const uint64_t tag = (uint64_t) cache.generation << 32 | (uint64_t) (uint32_t) position.sampleNo;
    // With a length of 32 the limit is 2, so the third miss evaluates the whole sub-block; below
    // 16 the limit is 0 and the first miss does. The order of the conditions matters, because a
    // stored value must not count as a miss.
    if (cache.tag[destination][at] != tag && cache.blockLength > 0 && ++cache.misses[destination] > cache.blockLength / 16
        && position.sampleNo >= cache.blockStart && position.sampleNo < cache.blockStart + cache.blockLength)
    {
        // Enough single evaluations: the rest of the sub-block's come from one run.
        if (const float* run = voiceDestinationRun (parameterValue, destination, { position.voiceNo, cache.blockStart },
                                                    cache.blockLength, nullptr, modulated))
            return run[position.sampleNo - cache.blockStart];
    }
    if (cache.tag[destination][at] == tag)
    {
        takeOverDisplayValues (destination, voice);
        if (modulated != nullptr && cache.modulated[destination][at])
            *modulated = true;
        return cache.value[destination][at];
    }
    // A local flag records what this evaluation found. The caller's flag may already be raised by
    // another destination and would be stored wrongly for later voices.
    bool wasModulated = false;
    const float v = evaluate (parameterValue, destination, &position, &wasModulated, 0, cache.slots[destination]);
    cache.tag[destination][at] = tag;
    cache.value[destination][at] = v;
    cache.modulated[destination][at] = wasModulated;
    cache.evaluatedBy[destination] = voice;
    if (modulated != nullptr && wasModulated)
        *modulated = true;
    return v;
}

// Gives a voice's values for several samples, either in `scratch` or in the cache. `scratch` may
// be null only for a shared destination while the cache is active, as in the call from
// voiceDestinationValueFromMatrix(). A cached pointer shows new values once another run replaces
// it.
const float* CQUOXSettings::voiceDestinationRun (std::atomic<float>* parameterValue, int destination,
                                                const ModMatrixPosition& position, int numSamples, float* scratch,
                                                bool* modulated, uint64_t* runStamp)
{
    // Set first, so the returns for unshared or refused runs leave 0, which stands for no stamp.
    if (runStamp != nullptr)
        *runStamp = 0;
    auto& cache = *m_sharedVoiceEvaluations;
    if (! cache.active || destination < 0 || destination >= VoiceEvaluationCache::kDestinations)
        return evaluateRun (parameterValue, destination, position, numSamples, 0xffffu, scratch, modulated) ? scratch : nullptr;
    const uint32_t slots = cache.slots[destination];
    if (! cache.shared[destination])
        return evaluateRun (parameterValue, destination, position, numSamples, slots, scratch, modulated) ? scratch : nullptr;

    const int voice = voiceIndex (position);
    // Any negative start becomes -1, which no stored run covers and evaluateRun() refuses by its
    // own check.
    const int start = (int) juce::jlimit<int64_t> (-1, 0x7fffffff, position.sampleNo);
    if (const float* run = storedRun (destination, start, numSamples))
    {
        takeOverDisplayValues (destination, voice);
        if (modulated != nullptr && cache.runModulated[destination])
            *modulated = true;
        if (runStamp != nullptr)
            *runStamp = cache.runStamp[destination];
        return run;
    }
    // The values are about to change: the stamp they had no longer stands for them.
    cache.runStamp[destination] = ++cache.lastRunStamp;
    bool wasModulated = false;
    if (! evaluateRun (parameterValue, destination, position, numSamples, slots, cache.runValues[destination], &wasModulated))
        return nullptr;
    // The description is written only after the evaluation succeeded; a refusal leaves the earlier
    // run and its range in place.
    cache.runGeneration[destination] = cache.generation;
    cache.runStart[destination] = start;
    cache.runLength[destination] = numSamples;
    cache.runModulated[destination] = wasModulated;
    // Remembered so that takeOverDisplayValues() knows whose source values to copy.
    cache.evaluatedBy[destination] = voice;
    if (modulated != nullptr && wasModulated)
        *modulated = true;
    if (runStamp != nullptr)
        *runStamp = cache.runStamp[destination];
    return cache.runValues[destination];
}

const float* CQUOXSettings::storedRun (int destination, int64_t start, int numSamples) const
{
    const auto& cache = *m_sharedVoiceEvaluations;
    // The asked samples must lie wholly inside the run. For a run of 64 from sample 128, asking
    // for 16 from 160 returns offset 32, while 16 from 180 would end at 196, beyond 192, and gives
    // nullptr.
    if (cache.runGeneration[destination] != cache.generation || start < cache.runStart[destination]
        || start + numSamples > (int64_t) cache.runStart[destination] + cache.runLength[destination])
        return nullptr;
    return cache.runValues[destination] + (start - cache.runStart[destination]);
}

void CQUOXSettings::takeOverDisplayValues (int destination, int voice)
{
    // The knobs show each voice's source values: this voice's are the evaluating voice's, taken
    // over once per sub-block (the knobs read them at the editor's frame rate).
    auto& cache = *m_sharedVoiceEvaluations;
    const int from = cache.evaluatedBy[destination];
    // The evaluating voice already wrote its own entries, and a voice that copied in this
    // generation need not do so again.
    if (from == voice || cache.displayCopied[destination][voice] == cache.generation)
        return;
    cache.displayCopied[destination][voice] = cache.generation;
    // The destination's slots alone (one or two, mostly), lowest first; at one-sample blocks every
    // voice passes here at every call.
    for (uint32_t slots = cache.slots[destination]; slots != 0; slots &= slots - 1)
    {
        const int i = lowestSlot (slots);
        // The source number comes from an unchecked parameter, so it is tested before it indexes
        // the display array.
        if (const int src = cache.sources[i]; src >= 0 && src < kNumSources)
            sourceDisplayValues[i][src][voice] = sourceDisplayValues[i][src][from].load();
    }
}

uint32_t CQUOXSettings::nextRandom()
{
    // xorshift32; the drift sources take 31 uniform bits per call.
    uint32_t s = m_randomState;
    // The state must not be 0, since these steps would then give 0 for good; seedRandom() replaces
    // a seed of 0 for this reason.
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    m_randomState = s;
    return s >> 1;
}

// Gives one source at one sample for one voice; `slot` matters only to the drift sources, which
// keep a state per slot. sourceRun() and the envelope path in evaluateVoicesFromMatrix() repeat
// some of these conversions, so a change here belongs there too.
float CQUOXSettings::sourceValue (int source, int slot, const ModMatrixPosition& position)
{
    auto& buffers = m_routingBuffers;
    const int v = voiceIndex (position);
    const int64_t s = position.sampleNo;
    auto note = [&] { return truncToInt (sampleAt (buffers.perVoiceNoteBuffers[(size_t) v], s)); };
    auto& params = *m_paramState;

    switch (source)
    {
        case 1:
        {
            // The curve is quadratic, with 16129 = 127 * 127: a velocity of 127 gives about 0.94,
            // 64 about -0.51 and 0 gives -1.
            const double x = sampleAt (buffers.perVoiceVelocityBuffers[(size_t) v], s);
            const double factor = x >= 0.0 ? (double) 0.9710078f : 1.0;
            return (float) (2.0 * (x * x * factor / 16129.0) - 1.0);
        }
        case 2:
            // The pressure counts only while its recorded note is the one this voice plays;
            // otherwise the source rests at -1, the same as no pressure.
            return m_iAftertouchNote[(size_t) v].load() == note() ? (float) m_iAftertouch[(size_t) v].load() * kTwoOver127 - 1.0f : -1.0f;
        case 3:
            return (float) m_iModWheel.load() * kTwoOver127 - 1.0f;
        case 4: case 5: case 6: case 7: case 8:
        {
            const int n = source - 4;
            const float env = sampleAt (buffers.perVoiceMSEGBuffers[(size_t) n][(size_t) v], s);
            return (params.*msegPolarity[n])->load() == 1.0f ? 2.0f * env - 1.0f : env;
        }
        case 9: case 10: case 11: case 12: case 13:
        {
            const int n = source - 9;
            const float l = (params.*lfoPerVoice[n])->load() == 1.0f ? sampleAt (buffers.perVoiceLFOBuffers[(size_t) n][(size_t) v], s)
                                                                  : sampleAt (buffers.lfoBuffers[(size_t) n], s);
            return (params.*lfoPolarity[n])->load() == 0.0f ? l * 0.5f + 0.5f : l;
        }
        case 14: case 15: case 16:
            return 2.0f * sampleAt (buffers.stepSeqBuffers[(size_t) (source - 14)], s) - 1.0f;
        case 17: case 18: case 19: case 20:
            return 2.0f * sampleAt (buffers.customModulatorBuffers[(size_t) (source - 17)], s) - 1.0f;
        case 21:
        {
            const int k = note();
            // Notes up to 23 give -1 and notes from 83 up give 1, with a straight line between
            // them; note 53 is 30 steps above and gives 0.
            const int above = juce::jmin (60, k <= 23 ? 0 : k - 23);
            return 2.0f * ((float) above / 60.0f) - 1.0f;
        }
        case 22:
            return juce::jlimit (-1.0f, 1.0f, sampleAt (buffers.inputWaveBuffer, s));
        case 23:
            // The level is limited before it is stretched, so the result stays within -1 to 1.
            return 2.0f * juce::jlimit (0.0f, 1.0f, sampleAt (buffers.inputEnvelopeBuffer, s)) - 1.0f;
        case 24:
        case 25:
        {
            // A random walk that leaks towards 0. Each call adds a step of up to about 0.000001
            // (slow) or 0.001 (fast) in either direction, so the pace depends on how often the
            // slot is evaluated.
            const bool slow = source == 24;
            float& state = slow ? m_fRandomDriftSlowState[slot] : m_fRandomDriftFastState[slot];
            const float r = slow ? (float) nextRandom() * 9.313226e-16f - 1.0e-6f : (float) nextRandom() * 9.313226e-13f - 0.001f;
            const float p = state * (slow ? 0.999999f : 0.999f);
            const float scale = slow ? driftScaleSlow : driftScaleFast;
            const float next = (r + p) * scale;
            // When the scaled value would leave -1 to 1, the step is taken in the opposite
            // direction instead. The state is kept unscaled; the scale applies only to the limit
            // test and the returned value.
            state = (next < -1.0f || next > 1.0f) ? p - r : r + p;
            return state * scale;
        }
        case 26: case 27: case 28:
        {
            // As with aftertouch, a timbre recorded for another note does not reach this voice.
            if (m_iMPETimbreNote[(size_t) v].load() != note())
                return -1.0f;
            const int timbre = m_iMPETimbre[(size_t) v].load();
            if (source == 26)
                return (float) timbre * kTwoOver127 - 1.0f;
            if (source == 27)
            {
                // Uses only the upper half of the range: up to 64 the result is -1, and 127 gives
                // 126 / 63 - 1 = 1.
                const int t = juce::jmax (64, juce::jmin (timbre, 127));
                return (float) (2 * t - 128) * kOneOver63 - 1.0f;
            }
            // Uses only the lower half: 0 gives -1, 32 gives 0, and from 64 up the result stays at
            // 1.
            const int t = juce::jlimit (0, 64, timbre);
            return (float) (2 * t) * kOneOver64 - 1.0f;
        }
        default:
            return 0.0f;
    }
}

// Writes a slot as parameter text. Slot indices start at 0 but parameter names at 1, so slot 0
// writes m_uModMatDest1. The flags are not refreshed here, which lets callers that write many
// slots do it once at the end.
void CQUOXSettings::setSlot (int slot, const juce::String& destination, const juce::String& source, const juce::String& value,
                             const juce::String& curve, const juce::String& polarity)
{
    const juce::String n (slot + 1);
    m_processor->setParameterText ("m_uModMatDest" + n, destination, false);
    m_processor->setParameterText ("m_uModMatSrce" + n, source, false);
    m_processor->setParameterText ("m_fModMatVal" + n, value, false);
    m_processor->setParameterText ("m_fModMatCurve" + n, curve, false);
    m_processor->setParameterText ("m_uModMatPolarity" + n, polarity, false);
}

void CQUOXSettings::modMatrixSwapSlots (int slotA, int slotB)
{
    if (slotA < 0 || slotA >= kNumSlots || slotB < 0 || slotB >= kNumSlots || slotA == slotB)
        return;
    struct Values
    {
        float value, curve, source, destination, polarity;
    };
    auto read = [this] (int i) {
        auto& s = m_modMatrixSlots[(size_t) i];
        return Values { s.value->load(), s.curve->load(), s.source->load(), s.destination->load(), s.polarity->load() };
    };
    // Both slots are read before either is written, because the slots read live parameters and the
    // first write would replace values still needed.
    const Values a = read (slotA), b = read (slotB);
    auto write = [this] (int slot, const Values& from) {
        // Choices travel as list names and numbers as text, since setSlot() takes strings.
        setSlot (slot, listEntryByTruncation (ModMatrixDestinationNames, from.destination),
                 listEntryByTruncation (ModMatrixSourceNames, from.source), juce::String (from.value), juce::String (from.curve),
                 listEntryByTruncation (PolarityNames, from.polarity));
    };
    write (slotA, b);
    write (slotB, a);
}

void CQUOXSettings::modMatrixClearSlot (int slot)
{
    if (slot < 0 || slot >= kNumSlots)
        return;
    // Entry 0 of the lists stands for no destination and no source, since updateModMatrixFlags()
    // treats number 0 as unused.
    setSlot (slot, ModMatrixDestinationNames[0], ModMatrixSourceNames[0], "0.0", "0.0", PolarityNames[1]);
    updateModMatrixFlags();
}

void CQUOXSettings::modMatrixClearAll()
{
    for (int i = 0; i < kNumSlots; ++i)
        setSlot (i, ModMatrixDestinationNames[0], ModMatrixSourceNames[0], "0.0", "0.0", PolarityNames[1]);
    // Refreshed once after the loop, because each refresh goes over all destinations and sources.
    updateModMatrixFlags();
}

// Clears whole slots, including their curve and polarity, not just the destination. The slots must
// be bound, as their parameters are read through the pointers.
void CQUOXSettings::modMatrixRemoveAllModulations (int destination)
{
    for (int i = 0; i < kNumSlots; ++i)
        if (m_modMatrixSlots[(size_t) i].destination->load() == (float) destination)
            setSlot (i, ModMatrixDestinationNames[0], ModMatrixSourceNames[0], "0.0", "0.0", PolarityNames[1]);
    updateModMatrixFlags();
}
