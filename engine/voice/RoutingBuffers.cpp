#include "engine/voice/RoutingBuffers.h"

#include <atomic>
#include <type_traits>

namespace
{
constexpr int kInitialSamples = 16;

// Runs of fewer samples than this are done here, one sample at a time: at host blocks of a few
// samples the framework's vector calls (and the library's memset and memcpy behind them) cost far
// more than the samples. Each sample gets the same single product and sum the vector code gives it.
constexpr int kShortRun = 8;

// The stores are written out: the compiler makes a loop of them into a call to memset, the very
// cost this avoids.
template <typename T>
void clearShort (T* d, int n) noexcept
{
    static_assert (kShortRun == 8);
    switch (n)
    {
        case 7: d[6] = T {}; [[fallthrough]];
        case 6: d[5] = T {}; [[fallthrough]];
        case 5: d[4] = T {}; [[fallthrough]];
        case 4: d[3] = T {}; [[fallthrough]];
        case 3: d[2] = T {}; [[fallthrough]];
        case 2: d[1] = T {}; [[fallthrough]];
        case 1: d[0] = T {}; break;
        default: break;
    }
}

// The framework's buffer raises its clear flag only in clear(), which clears each channel through
// a vector call (and the library's memset behind it): a block of a few samples in a set prepared
// for it clears every buffer whole, a few dozen of them at each block, and those calls were most
// of the per-block resize. The flag is reached here directly (an explicit instantiation may name a
// private member), so such a buffer is cleared with plain stores and marked as clear() marks it.
using ClearFlag = bool juce::AudioBuffer<float>::*;
ClearFlag clearFlagOf() noexcept;
template <ClearFlag flag>
struct ClearFlagAccess
{
    friend ClearFlag clearFlagOf() noexcept { return flag; }
};
template struct ClearFlagAccess<&juce::AudioBuffer<float>::isClear>;

// Zeroes the first n (< kShortRun) samples of every channel with plain stores; a buffer that
// short is then marked clear, as clear() would mark it.
void clearShortBuffer (juce::AudioBuffer<float>& b, int n) noexcept
{
    auto* const* channels = b.getArrayOfWritePointers();
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        clearShort (channels[ch], n);
    if (n == b.getNumSamples())
        b.*clearFlagOf() = true;
}

// Each voice's own sources (its four banks, noise and sampler) lead its list of buffers; its five
// envelopes follow.
constexpr int kVoiceOwnSources = 4 + 1 + 1;

// Calls clear for every buffer the per-block resize clears that is not marked clear: of the
// voices' own sources only those of the given voices, of their envelopes only those of the given
// rows (envelope m, bit v for voice v). clear tells whether it left the buffer not marked clear (it
// cleared only a part): the rows left so go to envelopesLeft, and the voices left with such a
// source are returned.
template <typename Clear>
uint32_t forEachWrittenBuffer (RoutingBuffers& r, uint32_t voices, const uint32_t (&envelopes)[5], uint16_t (&envelopesLeft)[5],
                               Clear&& clear)
{
    uint32_t leftUnclear = 0;
    for (; voices != 0; voices &= voices - 1)
    {
        const int v = __builtin_ctz (voices);
        const auto& sources = r.voiceSourceBuffers[(size_t) v];
        bool unclear = false;
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC unroll 6
#endif
        for (int g = 0; g < kVoiceOwnSources; ++g)
            if (! sources[(size_t) g]->hasBeenCleared())
                unclear = clear (*sources[(size_t) g]) || unclear;
        leftUnclear |= unclear ? 1u << v : 0u;
    }
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC unroll 5
#endif
    for (int m = 0; m < 5; ++m)
    {
        uint32_t left = 0;
        auto& group = r.perVoiceMSEGBuffers[(size_t) m];
        for (uint32_t rows = envelopes[m]; rows != 0; rows &= rows - 1)
        {
            const int v = __builtin_ctz (rows);
            auto& b = group[(size_t) v];
            if (! b.hasBeenCleared() && clear (b))
                left |= 1u << v;
        }
        envelopesLeft[m] = (uint16_t) left;
    }
    for (auto* group : r.perVoiceClearedEachBlock)
    {
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC unroll 16
#endif
        for (auto& b : *group)
            if (! b.hasBeenCleared())
                clear (b);
    }
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC unroll 13
#endif
    for (auto* b : r.clearedEachBlock)
        if (! b->hasBeenCleared())
            clear (*b);
    return leftUnclear;
}

void allocate (juce::AudioBuffer<float>& b, int channels, int samples)
{
    b.setSize (channels, samples, false, true, false);
    b.clear();
}

// Every buffer of the set with its channel count, and whether the per-block resize clears it:
// modulator and LFO buffers are overwritten by their writers over every sample they use.
template <typename Visit>
void forEachBuffer (RoutingBuffers& r, Visit&& visit)
{
    for (auto& array : r.perVoiceMSEGBuffers)
        for (auto& b : array)
            visit (b, 1, true);
    for (auto& array : r.perVoiceLFOBuffers)
        for (auto& b : array)
            visit (b, 1, false);
    for (auto& array : r.perVoiceOscBuffers)
        for (auto& b : array)
            visit (b, 2, true);
    for (auto* array : { &r.perVoiceNoiseBuffers, &r.perVoiceSamplerBuffers })
        for (auto& b : *array)
            visit (b, 2, true);
    // The poly fills every voice's note and velocity lanes over each stretch before it renders it
    // (fillNoteLanes), and nothing else writes them.
    for (auto* array : { &r.perVoiceNoteBuffers, &r.perVoiceVelocityBuffers })
        for (auto& b : *array)
            visit (b, 1, false);
    for (auto& array : r.perVoiceFilterBuffers)
        for (auto& b : array)
            visit (b, 2, true);
    for (auto& b : r.oscBuffers)
        visit (b, 2, true);
    for (auto& b : r.filterBuffers)
        visit (b, 2, true);
    for (auto& b : r.fxBusBuffers)
        visit (b, 2, true);
    for (auto* b : { &r.masterBuffer, &r.noiseBuffer, &r.samplerBuffer })
        visit (*b, 2, true);
    for (auto& b : r.lfoBuffers)
        visit (b, 1, false);
    for (auto& b : r.stepSeqBuffers)
        visit (b, 1, false);
    for (auto& b : r.customModulatorBuffers)
        visit (b, 1, false);
    for (auto* b : { &r.inputWaveBuffer, &r.inputEnvelopeBuffer })
        visit (*b, 1, false);
}
// Each voice's own sources and envelopes, in the order of RoutingBuffers::voiceSourceBuffers.
std::array<RoutingBuffers::PerVoice*, RoutingBuffers::kVoiceSourceBuffers> voiceSourceGroups (RoutingBuffers& r)
{
    return { &r.perVoiceOscBuffers[0],  &r.perVoiceOscBuffers[1],  &r.perVoiceOscBuffers[2],  &r.perVoiceOscBuffers[3],
             &r.perVoiceNoiseBuffers,   &r.perVoiceSamplerBuffers, &r.perVoiceMSEGBuffers[0], &r.perVoiceMSEGBuffers[1],
             &r.perVoiceMSEGBuffers[2], &r.perVoiceMSEGBuffers[3], &r.perVoiceMSEGBuffers[4] };
}

// Calls visit for every buffer the per-block resize clears, the voices' sources and envelopes
// group by group.
template <typename Visit>
void forEachBufferOfEachGroup (RoutingBuffers& r, Visit&& visit)
{
    auto visitGroup = [&visit] (RoutingBuffers::PerVoice& group) {
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC unroll 16
#endif
        for (auto& b : group)
            visit (b);
    };
    for (auto* group : voiceSourceGroups (r))
        visitGroup (*group);
    for (auto* group : r.perVoiceClearedEachBlock)
        visitGroup (*group);
    for (auto* b : r.clearedEachBlock)
        visit (*b);
}
} // namespace

RoutingBuffers::RoutingBuffers()
    : msegActiveFlags ((size_t) 5 * kNumVoices * msegRowStrideFor (kMaxBlockSamples), 0)
{
    static std::atomic<uint64_t> setsMade { 0 };
    setNumber = setsMade.fetch_add (1, std::memory_order_relaxed) + 1;
    const auto sources = voiceSourceGroups (*this);
    for (size_t v = 0; v < (size_t) kNumVoices; ++v)
        for (size_t g = 0; g < sources.size(); ++g)
            voiceSourceBuffers[v][g] = &(*sources[g])[v];
    for (auto& group : perVoiceFilterBuffers)
        perVoiceClearedEachBlock.push_back (&group);
    auto inGroup = [] (const juce::AudioBuffer<float>& b, const PerVoice& group) { return &b >= &group[0] && &b <= &group[kNumVoices - 1]; };
    size_t numListed = 0;
    forEachBuffer (*this, [&] (juce::AudioBuffer<float>& b, int channels, bool clear) {
        allocate (b, channels, kInitialSamples);
        if (! clear)
            return;
        for (auto* group : sources)
            if (inGroup (b, *group))
                return;
        for (auto* group : perVoiceClearedEachBlock)
            if (inGroup (b, *group))
                return;
        // Every entry is filled: one more buffer of this kind must lengthen the list.
        jassert (numListed < clearedEachBlock.size());
        if (numListed < clearedEachBlock.size())
            clearedEachBlock[numListed++] = &b;
    });
    jassert (numListed == clearedEachBlock.size());
}

void RoutingBuffers::writeNoteLanes (int v, float note, float velocity, int start, int n) noexcept
{
    auto& held = noteLaneFills[(size_t) v];
    const bool same = held.note == note && held.velocity == velocity && held.to > held.from;
    auto& noteLane = perVoiceNoteBuffers[(size_t) v];
    auto& velocityLane = perVoiceVelocityBuffers[(size_t) v];
    n = juce::jmin (n, noteLane.getNumSamples() - start, velocityLane.getNumSamples() - start);
    if (n <= 0)
        return;
    ++noteLaneWrites;
    juce::FloatVectorOperations::fill (noteLane.getWritePointer (0, start), note, n);
    juce::FloatVectorOperations::fill (velocityLane.getWritePointer (0, start), velocity, n);
    if (same && start <= held.to && start + n >= held.from)
    {
        held.from = juce::jmin (held.from, start);
        held.to = juce::jmax (held.to, start + n);
    }
    else
        held = { note, velocity, start, start + n };

    allHeldFrom = 0;
    allHeldTo = kMaxBlockSamples;
    for (const auto& fill : noteLaneFills)
    {
        allHeldFrom = juce::jmax (allHeldFrom, fill.from);
        allHeldTo = juce::jmin (allHeldTo, fill.to);
    }
    if (allHeldTo <= allHeldFrom)
        allHeldFrom = allHeldTo = 0;
}

void RoutingBuffers::clearBuffer (juce::AudioBuffer<float>& buffer, int n)
{
    if (buffer.hasBeenCleared())
        return;
    n = juce::jmin (n, buffer.getNumSamples());
    // Only a clear of the whole buffer may mark it clear; the tail may still hold an older block.
    if (n < kShortRun)
    {
        clearShortBuffer (buffer, n);
        return;
    }
    if (n == buffer.getNumSamples())
    {
        buffer.clear();
        return;
    }
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::clear (buffer.getWritePointer (ch), n);
}

void RoutingBuffers::addScaledRun (juce::AudioBuffer<float>& dst, int dstStart, const juce::AudioBuffer<float>& src, int srcStart,
                                   int n, float gain)
{
    if (n <= 0 || gain == 0.0f || src.hasBeenCleared())
        return;
    const int channels = juce::jmin (dst.getNumChannels(), src.getNumChannels());
    const bool copy = dst.hasBeenCleared();
    for (int ch = 0; ch < channels; ++ch)
    {
        // getWritePointer clears the flag, so the copy decision is taken once for all channels.
        float* d = dst.getWritePointer (ch, dstStart);
        const float* s = src.getReadPointer (ch, srcStart);
        if (n < kShortRun)
        {
            if (copy)
                for (int i = 0; i < n; ++i)
                    d[i] = gain == 1.0f ? s[i] : s[i] * gain;
            else
                for (int i = 0; i < n; ++i)
                    d[i] = gain == 1.0f ? d[i] + s[i] : d[i] + s[i] * gain;
        }
        else if (copy)
        {
            if (gain == 1.0f)
                juce::FloatVectorOperations::copy (d, s, n);
            else
                juce::FloatVectorOperations::copyWithMultiply (d, s, gain, n);
        }
        else if (gain == 1.0f)
            juce::FloatVectorOperations::add (d, s, n);
        else
            juce::FloatVectorOperations::addWithMultiply (d, s, gain, n);
    }
}

void RoutingBuffers::resize (int samples, bool avoidReallocating)
{
    // No lock: the set belongs to the audio thread once prepared, and the per-block call runs there.
    samples = juce::jlimit (0, kMaxBlockSamples, samples);
    // A row is written within the block it is taken for, so its flags reach no further than that
    // block did; the rows not written are still all zero. They are cleared before a larger block
    // spaces the rows further apart.
    const size_t written = (size_t) juce::jlimit (0, kMaxBlockSamples, msegFlagsExtent);
    // The voices whose sources may hold something, and the envelope buffers that may: those the
    // renderer marked, with envelope rows taken, or left not marked clear by the last resize; with
    // no mark, every voice. A row left standing below is taken off its envelope's.
    const uint32_t voicesToClear = voiceSourcesClearedByNextResize();
    uint32_t envelopesToClear[5];
    for (int m = 0; m < 5; ++m)
        envelopesToClear[m] = envelopesClearedByNextResize (m);
    voicesRendered = 0;
    voiceSourcesRendered = 0;
    voicesRenderedMarked = false;
    // The rows' start and spacing are read once: as far as the compiler knows a store of a flag
    // could change either, and both were loaded again for every row.
    uint8_t* const flags = msegActiveFlags.data();
    const size_t stride = msegRowStride;
    // Rows asked to stand are left as they are only for a block of the length they were written
    // for, in a set that does not grow: they then hold what their player writes over the block.
    // Rows left standing by the last resize and neither kept nor cleared since are cleared here
    // as any other row taken.
    uint32_t standingVoices = 0;
    if (standingRowsAsked || standingRowVoices != 0)
    {
        const bool rowsMayStand = standingRowsAsked && samples > 0 && samples == standingRowsSamples && samples == (int) written
                                  && samples <= maxSamples;
        for (int m = 0; m < 5; ++m)
        {
            msegRowsStanding[m] = rowsMayStand ? (uint16_t) (msegRowsToLeaveStanding[m] & msegRowsWritten[m]) : (uint16_t) 0;
            msegStandingLevel[m] = msegStandingLevelAsked[m];
            msegRowsToLeaveStanding[m] = 0;
            standingVoices |= msegRowsStanding[m];
            envelopesToClear[m] &= ~(uint32_t) msegRowsStanding[m];
        }
        standingRowsAsked = false;
        standingRowVoices = standingVoices;
    }
    // The run over the taken rows, with standing rows or (as at most blocks) without.
    auto clearTakenRows = [&] (auto withStanding) __attribute__ ((always_inline)) {
        for (int m = 0; m < 5; ++m)
        {
            const uint32_t standing = withStanding ? msegRowsStanding[m] : 0u;
            const uint32_t taken = msegRowsWritten[m] & ~standing;
            if (taken == 0)
                continue;
            uint8_t* const rowsOfEnvelope = flags + (size_t) m * kNumVoices * stride;
            for (uint32_t rows = taken; rows != 0; rows &= rows - 1)
            {
                uint8_t* row = rowsOfEnvelope + (size_t) __builtin_ctz (rows) * stride;
                if (written == 1)
                    row[0] = 0;
                else if (written < (size_t) kShortRun)
                    clearShort (row, (int) written);
                else
                    std::fill_n (row, written, (uint8_t) 0);
            }
            // Only a row taken for writing is marked written: the envelope's marks are cleared at
            // once (a standing row stays taken).
            std::fill (std::begin (msegActiveWritten[m]), std::end (msegActiveWritten[m]), false);
            if constexpr (withStanding)
                for (uint32_t rows = standing; rows != 0; rows &= rows - 1)
                    msegActiveWritten[m][__builtin_ctz (rows)] = true;
        }
        if constexpr (withStanding)
            for (int m = 0; m < 5; ++m)
                msegRowsWritten[m] = msegRowsStanding[m];
        else
            std::fill (std::begin (msegRowsWritten), std::end (msegRowsWritten), (uint16_t) 0);
    };
    if (standingVoices == 0)
        clearTakenRows (std::false_type {});
    else
        clearTakenRows (std::true_type {});
    msegFlagsExtent = samples;
    matrixSourcesKnown = false;

    const bool grow = samples > maxSamples;
    if (grow)
    {
        maxSamples = samples;
        msegRowStride = msegRowStrideFor (samples);
    }
    numSamples = samples;

    if (grow)
    {
        forEachBuffer (*this, [&] (juce::AudioBuffer<float>& b, int channels, bool) {
            b.setSize (channels, samples, false, true, avoidReallocating);
            b.clear();
        });
        for (auto& fill : noteLaneFills)
            fill = {};
        ++noteLaneWrites;
        allHeldFrom = allHeldTo = 0;
        voicesLeftUnclear = 0;
        std::fill (std::begin (msegRowsLeftUnclear), std::end (msegRowsLeftUnclear), (uint16_t) 0);
    }
    else
    {
        // A standing row's samples are passed by (its envelope's rows to clear leave it out, and
        // the run over every buffer at longer blocks takes it for a clear one), and it is left
        // not marked clear.
        auto markStandingRows = [this] (bool clear) {
            for (int m = 0; m < 5; ++m)
                for (uint32_t rows = msegRowsStanding[m]; rows != 0; rows &= rows - 1)
                    perVoiceMSEGBuffers[(size_t) m][(size_t) __builtin_ctz (rows)].*clearFlagOf() = clear;
        };
        // Each buffer is cleared here, inline in the run over the flags (a few dozen are written
        // at every block, and at short blocks a call for each cost more than the clear): a block
        // of a few samples with plain stores, a buffer the block fills whole with the framework's
        // clear, and only a part of a longer buffer through clearBuffer.
        if (samples == 1)
        {
            // The most common short block, the host's single sample: one store a channel (every
            // buffer of the set has one or two), without the jump into the run of stores a clear
            // of any short length takes. Every buffer of the set holds the largest block so far
            // (only this sizes them), so whether the sample is the whole buffer is known once.
            auto clearFirst = [] (juce::AudioBuffer<float>& b) {
                auto* const* channels = b.getArrayOfWritePointers();
                const int numChannels = b.getNumChannels();
                if (numChannels > 0)
                    channels[0][0] = 0.0f;
                if (numChannels > 1)
                    channels[1][0] = 0.0f;
                for (int ch = 2; ch < numChannels; ++ch)
                    channels[ch][0] = 0.0f;
            };
            if (maxSamples == 1)
                voicesLeftUnclear = forEachWrittenBuffer (*this, voicesToClear, envelopesToClear, msegRowsLeftUnclear, [&clearFirst] (juce::AudioBuffer<float>& b) {
                    clearFirst (b);
                    b.*clearFlagOf() = true;
                    return false;
                });
            else
                voicesLeftUnclear = forEachWrittenBuffer (*this, voicesToClear, envelopesToClear, msegRowsLeftUnclear, [&clearFirst] (juce::AudioBuffer<float>& b) {
                    clearFirst (b);
                    return true;
                });
        }
        else if (samples < kShortRun)
            voicesLeftUnclear = forEachWrittenBuffer (*this, voicesToClear, envelopesToClear, msegRowsLeftUnclear, [samples] (juce::AudioBuffer<float>& b) {
                // Every buffer of the set was sized with the largest block so far: this one fits.
                jassert (samples <= b.getNumSamples());
                clearShortBuffer (b, samples);
                return samples != b.getNumSamples();
            });
        else
        {
            // At longer blocks the clears cost more than the looks at the flags: every group is
            // looked at whole, in the unrolled runs of its fixed stride, the clears inline there.
            if (standingVoices != 0)
                markStandingRows (true);
            forEachBufferOfEachGroup (*this, [samples] (juce::AudioBuffer<float>& b) {
                if (b.hasBeenCleared())
                    return;
                if (samples == b.getNumSamples())
                    b.clear();
                else
                    clearBuffer (b, samples);
            });
            // Every buffer of the set holds the largest block so far (only this sizes them): a
            // block that long cleared each whole, a shorter one may have left any voice's.
            voicesLeftUnclear = samples == maxSamples ? 0u : kAllVoices;
            std::fill (std::begin (msegRowsLeftUnclear), std::end (msegRowsLeftUnclear), (uint16_t) voicesLeftUnclear);
            if (standingVoices != 0)
                markStandingRows (false);
        }
        // A standing row is not counted as left unclear: it stays taken, so it is looked at by
        // every resize until it is cleared (which counts it then) or written again.
    }
}

void RoutingBuffers::clearStandingEnvelopeRows (int m, uint32_t voices) noexcept
{
    if (m < 0 || m >= 5)
        return;
    voices &= msegRowsStanding[m];
    msegRowsStanding[m] = (uint16_t) (msegRowsStanding[m] & ~voices);
    uint32_t left = 0;
    for (const auto rows : msegRowsStanding)
        left |= rows;
    standingRowVoices = left;
    const size_t written = (size_t) juce::jlimit (0, kMaxBlockSamples, msegFlagsExtent);
    for (; voices != 0; voices &= voices - 1)
    {
        const int v = __builtin_ctz (voices);
        uint8_t* row = msegActiveFlags.data() + msegRowOffset (m, v);
        std::fill_n (row, written, (uint8_t) 0);
        msegActiveWritten[m][v] = false;
        msegRowsWritten[m] = (uint16_t) (msegRowsWritten[m] & ~(1u << v));
        // The resize's clear of the block, and its mark where that covers the whole buffer.
        auto& b = perVoiceMSEGBuffers[(size_t) m][(size_t) v];
        if (b.hasBeenCleared())
            continue;
        const int n = juce::jmin (numSamples, b.getNumSamples());
        if (n < kShortRun)
            clearShortBuffer (b, n);
        else if (n == b.getNumSamples())
            b.clear();
        else
            clearBuffer (b, n);
        if (! b.hasBeenCleared())
            msegRowsLeftUnclear[m] = (uint16_t) (msegRowsLeftUnclear[m] | (1u << v));
    }
}
