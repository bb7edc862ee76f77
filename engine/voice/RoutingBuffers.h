#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <vector>

// The one set of audio and control buffers through which a block travels from the voices to the
// master output. Every buffer carries the framework's is-clear flag: a writer that finds it set
// copies (and clears the flag), one that finds it unset adds; clearing skips clear buffers.
//
// The set is sized by prepare and only cleared by the per-block resize, so the audio thread never
// allocates for it.
struct RoutingBuffers
{
    static constexpr int kNumVoices = 16;
    // The engine refuses longer blocks; the per-sample flag rows are this long.
    static constexpr int kMaxBlockSamples = 32768;
    using PerVoice = std::array<juce::AudioBuffer<float>, kNumVoices>;

    RoutingBuffers();
    // The set lists its own buffers (see clearedEachBlock): a copy would list the original's.
    RoutingBuffers (const RoutingBuffers&) = delete;
    RoutingBuffers& operator= (const RoutingBuffers&) = delete;

    // Sizes (when the block grew and avoidReallocating allows it) and clears the set for a block,
    // but for the envelope rows asked to stand (see leaveEnvelopeRowsStanding).
    // Not for the audio thread when numSamples exceeds maxSamples.
    void resize (int numSamples, bool avoidReallocating = false);

    // The per-sample running flags of MSEG m (0..4) of voice v, indexed by sample.
    const uint8_t* msegActive (int m, int v) const noexcept { return msegActiveFlags.data() + msegRowOffset (m, v); }
    // The same row for its writer, which the next resize then clears: only the rows written in a
    // block are cleared, not all eighty.
    uint8_t* msegActiveForWriting (int m, int v) noexcept
    {
        msegActiveWritten[m][v] = true;
        msegRowsWritten[m] |= (uint16_t) (1u << v);
        return msegActiveFlags.data() + msegRowOffset (m, v);
    }
    size_t msegRowOffset (int m, int v) const noexcept { return ((size_t) m * kNumVoices + (size_t) v) * msegRowStride; }

    // Fills voice v's note and velocity lanes over [start, start + n) with the values. Only this
    // writes them, so a stretch already filled with the same values since the set was last sized
    // still holds them and is not written again: a held note costs no fill per block.
    //
    // A held stretch never reaches past the lanes (it is made from clipped fills and forgotten when
    // the set grows), so a fill it covers is passed by here, inline at the caller, before the lanes
    // themselves are looked at: sixteen voices at every block of one sample made the call itself a
    // good part of the fill's cost.
    void fillNoteLanes (int v, float note, float velocity, int start, int n) noexcept
    {
        if (v < 0 || v >= kNumVoices || n <= 0 || start < 0)
            return;
        const auto& held = noteLaneFills[v];
        if (held.note == note && held.velocity == velocity && held.to > held.from && start >= held.from && n <= held.to - start)
            return;
        writeNoteLanes (v, note, velocity, start, n);
    }

    // Whether every voice's lanes hold their last fill over [start, start + n): a fill there with
    // the values a voice's lanes hold (noteLanesHold) is then passed by without a look at the
    // stretch, so a block whose notes all stand costs one look at each voice's values.
    bool allNoteLanesHeldOver (int start, int n) const noexcept { return n > 0 && start >= allHeldFrom && n <= allHeldTo - start; }
    bool noteLanesHold (int v, float note, float velocity) const noexcept
    {
        if ((unsigned) v >= (unsigned) kNumVoices)
            return false;
        const auto& held = noteLaneFills[v];
        return held.note == note && held.velocity == velocity;
    }

    // A mark of what every voice's lanes hold: it moves with each fill that writes and each growth
    // of the set, and no two sets share one. A caller that saw the lanes hold its values under a
    // mark knows they still do while the mark stands.
    struct NoteLaneMark
    {
        uint64_t set = 0, writes = 0;
        bool operator== (const NoteLaneMark& o) const noexcept { return set == o.set && writes == o.writes; }
    };
    NoteLaneMark noteLaneMark() const noexcept { return { setNumber, noteLaneWrites }; }

    // Clears the first numSamples of every channel unless the buffer is already clear; the flag is
    // set only when that covers the whole buffer.
    static void clearBuffer (juce::AudioBuffer<float>& buffer, int numSamples);
    // dst[start..start+n) += g x src[srcStart..srcStart+n) with the is-clear rule (copy into clear).
    //
    // A one-sample mix (every mix of a host block of one sample, a few dozen a block) is done here,
    // inline at the caller: the call and the set-up of the run cost several times the sample.
    static void addScaled (juce::AudioBuffer<float>& dst, int dstStart, const juce::AudioBuffer<float>& src, int srcStart,
                           int n, float gain)
    {
        if (n != 1)
        {
            addScaledRun (dst, dstStart, src, srcStart, n, gain);
            return;
        }
        if (gain == 0.0f || src.hasBeenCleared())
            return;
        const int channels = juce::jmin (dst.getNumChannels(), src.getNumChannels());
        // getWritePointer clears the flag, so the copy decision is taken once for all channels.
        const bool copy = dst.hasBeenCleared();
        for (int ch = 0; ch < channels; ++ch)
        {
            float* d = dst.getWritePointer (ch, dstStart);
            const float x = gain == 1.0f ? *src.getReadPointer (ch, srcStart) : *src.getReadPointer (ch, srcStart) * gain;
            *d = copy ? x : *d + x;
        }
    }

    int numSamples = 0;
    int maxSamples = 0;

    bool msegNeeded[5] {};
    bool lfoNeeded[5] {};
    bool stepSeqNeeded[3] {};
    // The matrix sources in use (bit n for source n) as the block's flags were worked out from
    // them, so the renderer does not scan the matrix again; known only from that until the next
    // resize. A render without the flags (a test driving the poly itself) scans the matrix.
    uint32_t matrixSourcesInUse = 0;
    bool matrixSourcesKnown = false;

    std::array<PerVoice, 5> perVoiceMSEGBuffers;
    std::vector<uint8_t> msegActiveFlags; // [5][16] rows, msegRowStride apart (room for 32768 each)
    // The rows lie as close as the largest block so far allows, one cache line more than it:
    // a small block reads the flags of every voice's five envelopes, and rows a whole power of two
    // apart would all fall into the same cache sets, each on a page of its own.
    size_t msegRowStride = kMsegRowPadding;
    static constexpr size_t kMsegRowPadding = 64;
    static size_t msegRowStrideFor (int samples) noexcept
    {
        return ((size_t) samples + kMsegRowPadding - 1) / kMsegRowPadding * kMsegRowPadding + kMsegRowPadding;
    }
    bool msegActiveWritten[5][kNumVoices] {};
    // The same rows as one bit a voice for each envelope, so the resize visits only those taken.
    uint16_t msegRowsWritten[5] {};
    // How far the rows taken for writing since the last resize may hold flags: that block's length.
    int msegFlagsExtent = 0;
    // What each voice's note lanes hold over [from, to), as fillNoteLanes left them.
    struct NoteLaneFill
    {
        float note = 0.0f, velocity = 0.0f;
        int from = 0, to = 0;
    };
    NoteLaneFill noteLaneFills[kNumVoices];
    // The stretch every voice's fill covers, [allHeldFrom, allHeldTo); empty while any voice's is.
    int allHeldFrom = 0, allHeldTo = 0;
    std::array<PerVoice, 5> perVoiceLFOBuffers;
    std::array<PerVoice, 4> perVoiceOscBuffers;
    PerVoice perVoiceNoiseBuffers;
    PerVoice perVoiceSamplerBuffers;
    PerVoice perVoiceNoteBuffers;
    PerVoice perVoiceVelocityBuffers;
    std::array<PerVoice, 3> perVoiceFilterBuffers;
    std::array<juce::AudioBuffer<float>, 4> oscBuffers;
    juce::AudioBuffer<float> noiseBuffer;
    juce::AudioBuffer<float> samplerBuffer;
    std::array<juce::AudioBuffer<float>, 3> filterBuffers;
    std::array<juce::AudioBuffer<float>, 3> fxBusBuffers;
    juce::AudioBuffer<float> masterBuffer;
    std::array<juce::AudioBuffer<float>, 5> lfoBuffers;
    std::array<juce::AudioBuffer<float>, 3> stepSeqBuffers;
    std::array<juce::AudioBuffer<float>, 4> customModulatorBuffers;
    juce::AudioBuffer<float> inputWaveBuffer;
    juce::AudioBuffer<float> inputEnvelopeBuffer;

    // The buffers the per-block resize clears, made with the set. Each voice's own sources and
    // envelopes (its four banks, noise, sampler and five MSEGs), listed voice by voice: at blocks
    // of a few samples, where the look at each flag is most of the resize, they are looked at only
    // for the voices that may hold something there (see markVoicesRendered). The filter groups,
    // whose sixteen clear flags lie a fixed stride apart, in one unrolled run; the others in one
    // flat list.
    static constexpr int kVoiceSourceBuffers = 4 + 1 + 1 + 5;
    std::array<std::array<juce::AudioBuffer<float>*, kVoiceSourceBuffers>, kNumVoices> voiceSourceBuffers {};
    std::vector<PerVoice*> perVoiceClearedEachBlock;
    // The flat list's length is fixed (the bank, filter, bus, master, noise and sampler outputs),
    // so its run over the clear flags is unrolled whole.
    static constexpr int kClearedEachBlock = 4 + 3 + 3 + 3;
    std::array<juce::AudioBuffer<float>*, kClearedEachBlock> clearedEachBlock {};

    // The renderer's mark of the voices that may have written their sources since the last resize
    // (bit v for voice v): the voices whose render it ran. A voice's envelope rows taken for
    // writing count as well. Only once a mark was made does the next resize pass by the other
    // voices' sources; a caller that writes them itself and makes none gets all of them cleared.
    void markVoicesRendered (uint32_t voices) noexcept
    {
        voicesRendered |= voices;
        voicesRenderedMarked = true;
    }
    // The same mark for a renderer whose voices write only their banks, noise and sampler, and
    // whose envelope buffers are written only where their flag rows are taken for writing
    // (msegActiveForWriting): the next resize looks at those voices' sources, and at an envelope
    // buffer only where its row was taken. At blocks of a few samples each buffer's flag is a
    // cache line of its own, and most of a held chord's envelopes are not played at all.
    void markVoiceSourcesRendered (uint32_t voices) noexcept
    {
        voiceSourcesRendered |= voices;
        voicesRenderedMarked = true;
    }
    // The voices whose sources the next resize looks at (bit v for voice v), with those whose
    // envelope buffers it looks at.
    uint32_t voicesClearedByNextResize() const noexcept
    {
        uint32_t voices = voiceSourcesClearedByNextResize();
        for (int m = 0; m < 5; ++m)
            voices |= envelopesClearedByNextResize (m);
        return voices & kAllVoices;
    }
    uint32_t voiceSourcesClearedByNextResize() const noexcept
    {
        return (voicesLeftUnclear | voiceSourcesRendered | (voicesRenderedMarked ? voicesRendered : kAllVoices)) & kAllVoices;
    }
    // The voices whose buffer of MSEG m (0..4) the next resize looks at: rows taken or left not
    // marked clear, and every envelope of a voice marked with markVoicesRendered.
    uint32_t envelopesClearedByNextResize (int m) const noexcept
    {
        if ((unsigned) m >= 5u)
            return 0;
        return (msegRowsWritten[m] | msegRowsLeftUnclear[m] | (voicesRenderedMarked ? voicesRendered : kAllVoices)) & kAllVoices;
    }
    static constexpr uint32_t kAllVoices = (1u << kNumVoices) - 1u;

    // Envelope rows left standing from one block to the next. A held envelope's player writes the
    // same level over the whole of every block, and its flags say so: the resize would clear its
    // samples and flags only for the player to write them again. The renderer asks for such rows
    // (MSEG m, bit v for voice v, holding level over every sample of a block rendered whole);
    // the next resize, for a block of the same length, then leaves them as they are, and lists
    // them in msegRowsStanding. The first render after it keeps those rows whose player writes the
    // very level over the whole block again and clears the others (clearStandingEnvelopeRows)
    // before anything reads or writes them. Any render takes back the requests of an earlier one:
    // only the rows the last render left are asked for.
    void leaveEnvelopeRowsStanding (int m, uint32_t voices, float level) noexcept
    {
        msegRowsToLeaveStanding[m] = (uint16_t) (voices & kAllVoices);
        msegStandingLevelAsked[m] = level;
        standingRowsSamples = numSamples;
        standingRowsAsked = true;
    }
    void takeBackStandingRowRequests() noexcept
    {
        if (! standingRowsAsked)
            return;
        for (auto& rows : msegRowsToLeaveStanding)
            rows = 0;
        standingRowsAsked = false;
    }
    // Whether a request stands or a row the last resize left standing is neither kept nor cleared.
    bool standingRowsInPlay() const noexcept { return standingRowsAsked || standingRowVoices != 0; }
    // Clears MSEG m's given standing rows as the resize would have cleared them, and takes them
    // off msegRowsStanding: the rows are then clear and not taken for writing.
    void clearStandingEnvelopeRows (int m, uint32_t voices) noexcept;
    // The rows the last resize left standing, until the render after it keeps or clears them, and
    // the level each envelope's rows hold over the block; standingRowVoices is any voice with one.
    uint16_t msegRowsStanding[5] {};
    float msegStandingLevel[5] {};
    uint32_t standingRowVoices = 0;

private:
    // Set by the constructor from a count of the sets made, never 0.
    uint64_t setNumber = 0;
    uint64_t noteLaneWrites = 0;
    uint32_t voicesRendered = 0;
    uint32_t voiceSourcesRendered = 0;
    bool voicesRenderedMarked = false;
    // The voices with a source buffer, and for each envelope the voices with its buffer, that the
    // last resize could not mark clear (it cleared only the block's part of it): they are cleared
    // again at each resize until one covers them.
    uint32_t voicesLeftUnclear = 0;
    uint16_t msegRowsLeftUnclear[5] {};

    // The rows asked to be left standing by the next resize, their level and the block length.
    uint16_t msegRowsToLeaveStanding[5] {};
    float msegStandingLevelAsked[5] {};
    int standingRowsSamples = 0;
    bool standingRowsAsked = false;

    // addScaled over a run of any length.
    static void addScaledRun (juce::AudioBuffer<float>& dst, int dstStart, const juce::AudioBuffer<float>& src, int srcStart,
                              int n, float gain);
    // The fill itself, for a stretch the held one does not cover.
    void writeNoteLanes (int v, float note, float velocity, int start, int n) noexcept;
};
