#pragma once

#include "engine/wavetable/TransformedBuildMemo.h"
#include "engine/wavetable/TransformedSpectrumMemo.h"
#include "engine/wavetable/VoiceCrossfadeRamps.h"
#include "engine/wavetable/WaveTableFileCycles.h"
#include "engine/wavetable/WaveTablePosition.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

class CQUOXFft;
class CQUOXOscillator;
class CQUOXSettings;

// The wavetable an oscillator bank plays: a named list of up to 256 positions, each a 2048-sample
// cycle with its spectrum and a ladder of band-limited copies.
//
// Threads: a table that the audio thread can see is never edited in place. Editors work on a private
// copy from createSharedCopy and hand the whole table over through the bank's atomic shared pointers.
// tableLock guards the positions. Every operation that changes positions takes it (recursively, so
// nested calls are free); on the audio thread it must only ever be taken with tryEnter first (then
// the inner locks of the band-limited builds cannot block), and a failed try leaves the work for the
// next block. createSharedCopy locks the source, so copying a table that is being played cannot
// race the audio thread's own band-limited builds.
//
// Lock order: tableLock before the FFT lock, never the reverse.
class CQUOXWaveTable
{
public:
    static constexpr int kCycleLength = 2048;
    static constexpr int kSpectrumLength = 2048;
    static constexpr int kMaxPositions = 256;
    // Registered played copies per position; the ladder itself never needs more than 27.
    static constexpr int kMaxWaveTableFreqs = 128;
    // Transform-cache entries one position holds at most.
    static constexpr int kCacheEntriesPerPosition = 32;
    // Cache entries with storage (16 KB each: samples and source cycle) a table holds at most in all
    // its positions together, so the caches of a table take about 1 MB however many positions it has.
    static constexpr int kCacheStorageBudget = 64;
    static constexpr int kNumVoices = 16;
    static constexpr int kNumScratchBuffers = 20;
    static constexpr int kNumWorkArrays = 6;

    // Frequency modes of the band-limited copies.
    static constexpr int kFrequencyModeSharp = 0;
    static constexpr int kFrequencyModeSoft = 1;
    static constexpr int kFrequencyModeDull = 2;

    explicit CQUOXWaveTable (CQUOXSettings* settings);
    ~CQUOXWaveTable();

    CQUOXWaveTable (const CQUOXWaveTable&) = delete;
    CQUOXWaveTable& operator= (const CQUOXWaveTable&) = delete;

    // Life cycle and copies ---------------------------------------------------------------------
    void clear();
    // Cycles, spectra and selection of the source; every position is left to be regenerated and
    // holds no band-limited copies. Only for a table no other thread sees yet.
    void copyFrom (const CQUOXWaveTable& source);
    // A new table on the same settings made by copyFrom; with copyTables it also carries the played
    // and cached copies, so it plays at once; with dropCachedTables its transform caches are dropped.
    std::shared_ptr<CQUOXWaveTable> createSharedCopy (bool dropCachedTables, bool copyTables) const;
    // Drops the transform caches and work cycles of every position; the played copies stay.
    void clearBandLimitedTables();

    // Position edits (each increments changeCounter and renumbers wtPos) --------------------------
    void addPosition();
    void insertEmptyPositionAfter (int position);
    void duplicatePosition (int from, int insertAt);
    // False, and nothing inserted, when the target holds 256 positions or an index is out of range.
    bool copyPositionToWaveTable (int from, int insertAt, CQUOXWaveTable& target);
    // Moves position `from` to stand before index `insertAt` (indexes before the move), as a copy
    // and a delete of the original; false, with the table unchanged, when the copy is refused.
    bool movePosition (int from, int insertAt);
    void deletePosition (int position);
    // At most 256 cycles, and never more than the record holds; always true.
    bool loadWaveTableCycles (const WaveTableFileCycles& source, bool buildNow, int frequencyMode);

    // Cycle helpers (no lock) -----------------------------------------------------------------
    static std::vector<float> stretchSamples (const std::vector<float>& cycle, float amount);
    static std::vector<float> stretchCycle (const std::vector<WaveTablePosition>& positions, int amount, int position, float factor);
    static std::vector<float> squeezeCycle (const std::vector<WaveTablePosition>& positions, int amount, int position, float factor);
    // Writes 2048 samples of LFO wave 0 to 3 or 5; other waves leave the buffer untouched.
    static void fillLFOWaveCycle (float* cycle, int lfoWave);
    // Turns an edited spectrum into the position's cycle; the caller's spectrum is made one-sided.
    void setPositionFromSpectrum (int position, std::vector<std::complex<float>>& spectrum, bool buildNow, bool clip, int frequencyMode);
    // The cycle the display draws for a wave transform (message thread, no lock).
    const std::vector<float>& getTransformedCycle (int position, int wtfxType, bool force, float wtfxValue);

    // Spectrum and band-limited copies ------------------------------------------------------------
    // Spectrum of a 2048-sample cycle carried in the imaginary part, scaled by 1/2048; bins 0 and 1024
    // are cleared and bins below the small-bin threshold lose their phase.
    // False, with a silent spectrum, when the transform could not run.
    bool computeSpectrum (const std::vector<float>& cycle, std::vector<std::complex<float>>& spectrum) const;
    void setNaiveTable (int position, const std::vector<float>& cycle, bool buildNow, int frequencyMode);
    void regenerateBandLimitedTables (int position, const std::vector<float>& cycle, bool buildNow, int frequencyMode);
    void buildBandLimitedTable (int position, int length, int harmonics, bool refill, int entryIndex,
                                float minFrequency, float maxFrequency, float wtfxValue, float playFrequency,
                                int frequencyMode, int wtfxType);
    void addBandLimitedTable (int position, int length, const std::vector<float>& samples, int harmonics,
                              bool needsBuild, float minFrequency, float maxFrequency, float wtfxValue,
                              int wtfxType, bool intoCache, const std::vector<float>& sourceCycle);

    // Tree form ----------------------------------------------------------------------------------
    void writeToValueTree (juce::ValueTree& tree, juce::UndoManager* undoManager);
    // False for a tree that does not describe 1 to 256 complete positions; see the .cpp for the rules.
    bool readFromValueTree (const juce::ValueTree& tree, int frequencyMode);

    // Sizes the renderer's work buffers for blocks of samplesPerBlock (1 to 32768) and reserves the
    // transform cache (reserveTransformCache).
    void prepareToPlay (int samplesPerBlock);
    // Off the audio thread: room for kCacheEntriesPerPosition cache entries in every position, whole
    // storage for every entry, spare storage up to kCacheStorageBudget and a whole transformed cycle,
    // so the renderer's transformed builds, archives and cache hits never allocate or free.
    void reserveTransformCache();
    // Cache entries with storage plus spare storage: what the transform caches hold in memory.
    int getTransformCacheStorageCount() const;

    // Voice renderer (audio thread) ---------------------------------------------------------------
    // Renders one bank of one voice, added into target[startSample .. startSample + numSamples - 1]
    // of both channels (so a voice may gather its banks in one buffer): the table at morph (0 first position,
    // 1 last), band-limited for the pitch of unison slot 0, wave-transformed, numOscillators unison
    // slots spread over the channels, cross-faded from the voice's previous morph and transform.
    // The oscillator's slot buffers hold phase and increment for the same sample indices as the
    // target. Work buffers are used from index 0; a render longer than they were prepared for runs
    // in pieces of the prepared length, so nothing is allocated. crossfadeLength 0 or less means no
    // fade (the new state at once). changed (may be null) is set when copies were built. Returns
    // false, and adds nothing, when a position had nothing to play (no copy, or its build had to
    // wait for the table's lock, which the audio thread only ever tries). A call of no samples
    // with updateState (and no stateSource) moves the voice's state on as a render would, and
    // renders nothing.
    bool renderForVoice (CQUOXOscillator& oscillator, int numOscillators, juce::AudioBuffer<float>& target,
                         int startSample, int numSamples, float morph, float transformValue, bool invert,
                         int frequencyMode, int voice, bool jumpToNewState, bool updateState, int transformType,
                         int crossfadeLength, int crossfadeCount, CQUOXWaveTable* stateSource, bool* changed,
                         bool followSelection);
    // renderForVoice's call of no samples with updateState (no jump, no state source), without
    // its set-up: the voice's state moved on as that call moves it, under the same checks, and
    // what that call returns.
    bool moveVoiceStateOn (int voice, int numOscillators, const juce::AudioBuffer<float>& target, float morph, float transformValue,
                           int transformType, bool followSelection);
    // The render of renderForVoice without a state update, a jump or a state source, for a voice
    // whose state holds on one position (no morph or transform moving, no neighbour weighed in)
    // whose positions need no regeneration, over a range that fits the target, the slot buffers
    // and one render step: that call's one renderPosition, without the set-up that finds it
    // applies. False, having done nothing, where it does not apply (renderForVoice then renders).
    bool renderHeldState (CQUOXOscillator& oscillator, int numOscillators, juce::AudioBuffer<float>& target, int startSample,
                          int numSamples, bool invert, int frequencyMode, int voice, bool* changed);
    // renderHeldState in its two steps, for a caller that must know whether it applies before it
    // moves anything: the held position it would render (null where it does not apply), and that
    // position's render into target from startSample.
    WaveTablePosition* heldStatePosition (const CQUOXOscillator& oscillator, int numOscillators, const juce::AudioBuffer<float>& target,
                                          int startSample, int numSamples, int voice);
    void renderHeldPosition (WaveTablePosition& position, CQUOXOscillator& oscillator, int numOscillators,
                             juce::AudioBuffer<float>& target, int startSample, int numSamples, bool invert, int frequencyMode,
                             int voice, bool* changed)
    {
        renderPosition (0, position, transformValueStart[voice], oscillator, numOscillators, startSample, numSamples, target, invert,
                        frequencyMode, transformTypeStart[voice], true, changed, true, startSample);
    }
    // The oscillator's holdPhases followed by renderHeldPosition, in one pass for a sub-block of a
    // few samples whose copy is built and untransformed: the same phases, samples and copy search
    // hint, with the held run left ended, as it is after the render. False, having done nothing,
    // where the pass does not apply (the caller then holds the phases and renders).
    bool renderHeldFew (WaveTablePosition& position, CQUOXOscillator& oscillator, int numOscillators, juce::AudioBuffer<float>& target,
                        int startSample, int numSamples, bool invert, int voice);
    // heldStatePosition and, on the position it finds, renderHeldFew, in one call: the held position
    // (null, having done nothing, where none holds), with rendered set where the few-sample pass
    // took it. Where it did not, nothing was written: the caller holds the phases and renders.
    WaveTablePosition* renderHeldStateFew (CQUOXOscillator& oscillator, int numOscillators, juce::AudioBuffer<float>& target,
                                           int startSample, int numSamples, bool invert, int voice, bool& rendered);
    // One position, one transform, every unison slot, into out[0 .. numSamples - 1] (cleared first),
    // or added into out[outStart ..] with addIntoOut; the slot buffers are read from startSample.
    // neighbour 0 is the lower, 1 the upper morph neighbour (its copy search hint). False, with
    // nothing written, when the position has no playable copy; true (and nothing rendered) for a
    // unison count below 1.
    bool renderPosition (int neighbour, WaveTablePosition& position, float transformValue, CQUOXOscillator& oscillator,
                         int numOscillators, int startSample, int numSamples, juce::AudioBuffer<float>& out,
                         bool invert, int frequencyMode, int transformType, bool archive, bool* changed,
                         bool addIntoOut = false, int outStart = 0);
    // True when a renderForVoice call for this voice would play one fixed state: no morph or
    // transform cross-fade is under way and, with updateState, the given morph and transform are
    // the ones already reached. Such renders may be joined into one longer render.
    bool isVoiceStateSteady (int voice, float morph, float transformValue, int transformType, bool updateState,
                             bool followSelection) const;
    // True when the position's next render for morph neighbour 0 or 1 at this increment would take
    // the copy the last one took, and build or transform nothing: an untransformed, built copy
    // that suits the pitch, the position needing no regeneration. Renders of such a copy may be
    // joined without changing a sample.
    bool rendersLastCopyAgain (int neighbour, int position, int transformType, float increment) const;
    // True when the position's next render for morph neighbour 0 or 1 at firstIncrement would take
    // an untransformed, built copy (whichever voice's render the table took its last copy for) that
    // suits laterIncrement as well, the position needing no regeneration: then a render at
    // firstIncrement and one at laterIncrement after it take that copy, as a single render at
    // firstIncrement does, and build or transform nothing.
    bool rendersOneCopy (int neighbour, int position, int transformType, float firstIncrement, float laterIncrement) const;
    // Samples the work buffers hold (the longest piece one render step handles).
    int getRenderCapacity() const noexcept;

    // Fields ---------------------------------------------------------------------------------------
    // Raised by the renderer while it rebuilds a copy for a changed wave transform.
    std::atomic<std::uint8_t> rebuildingTable { 0 };
    // The editor's selection; read by the renderer when voices follow the selection.
    std::atomic<bool> multiSelect { false };
    std::atomic<int> multiSelectBegin { 0 };
    std::atomic<int> multiSelectEnd { 0 };
    std::atomic<int> selectedWTPos { 0 };
    // Taken from the engine's wavetable counter at construction; never copied.
    int wavetableSerial = 0;

    // Per-voice morph state, owned by the renderer.
    float morphStart[kNumVoices] {};
    float transformValueStart[kNumVoices] {};
    int transformTypeStart[kNumVoices] {};
    float morphEnd[kNumVoices] {};
    float transformValueEnd[kNumVoices] {};
    int transformTypeEnd[kNumVoices] {};

    CQUOXSettings* settings = nullptr;
    // The tree most recently written; empty in a new table and in every copy.
    juce::ValueTree lastWrittenTree;
    juce::String waveTableName;
    std::atomic<int> numPositions { 0 };
    std::vector<WaveTablePosition> positions;
    // Grows with every edit and every registered or built copy; banks compare it to tell tables apart.
    std::atomic<int> changeCounter { 0 };
    juce::CriticalSection tableLock;
    // Serialises prepareToPlay calls from different threads (never taken inside tableLock).
    juce::CriticalSection prepareLock;
    // Search hints of the renderer for the lower and upper morph neighbour.
    std::atomic<int> lastTableIndex[2] { { 0 }, { 0 } };
    // Work arrays 0 to 5, voice scratch, gain ramp (one channel each), then renders B0 to B7 and
    // mixes M0 to M3 (two channels each).
    juce::OwnedArray<juce::AudioBuffer<float>> scratchBuffers;
    float* workArrayData[kNumWorkArrays] {};

private:
    // The morph a voice's state takes: the editor's selection when the bank follows it (one
    // position, or the selected range read at morph), else morph itself.
    float followedMorph (float morph, int n, bool followSelection) const noexcept;
    // A voice's state moved on: the last end becomes the start and the given values the end.
    void moveVoiceStateTo (int voice, float morph, float transformValue, int transformType) noexcept;

    // Transform cache (under tableLock; audio thread safe: entries are reused, never made or freed).
    // An entry of the position, emptied and with whole storage, to archive a copy into: a free one,
    // else a new one with spare storage, else storage taken from the table's least recently used
    // entry (free ones first); null when the table was never reserved.
    WaveTableFreq* acquireCacheEntry (WaveTablePosition& position) noexcept;
    // Archives a played copy; false (nothing kept) when no entry could take it.
    bool archiveIntoCache (WaveTablePosition& position, const WaveTableFreq& played) noexcept;
    // Marks every entry free; their storage stays for the next archive.
    static void emptyTransformCache (WaveTablePosition& position) noexcept;

    // renderPosition's copy t of the position, which waits for a build (needsBuild) or was made
    // for another transform, built or brought to the render's transform as far as the table's
    // lock is at hand; false where the render has nothing to play.
    [[gnu::noinline]] bool prepareCopy (WaveTablePosition& position, int t, bool needsBuild, int type, float transformValue, float f,
                      int frequencyMode, bool archive, bool* changed);

    // The gain ramp's weights for a render piece of len samples whose cross-fade reaches countAtEnd
    // at its end: crossfadeWeights from (countAtEnd - len) / crossfadeLength by 1 / crossfadeLength,
    // or all 1 without a fade (crossfadeLength 0 or less). The voice's own ramp serves where it
    // can, else the shared one. Weights a ramp already holds (the same start and step as bits, as
    // many or more of them) are not written again.
    const float* pieceWeights (int crossfadeLength, int countAtEnd, int len, int voice) noexcept;

    CQUOXFft& fft() const;
    bool hasPosition (int position) const;
    void renumberPositions();
    void insertSilentPosition (int index);

    // Work memory of the band-limited builds, used under tableLock, so builds on the audio thread
    // do not allocate for it.
    std::vector<float> m_transformSource;
    std::vector<float> m_transformWork;
    std::vector<std::complex<float>> m_freshSpectrum;
    std::vector<float> m_buildSamples;
    // The last transformed builds, and the transformed cycles and spectra they came from (shared by
    // builds of other harmonic counts), reserved with the transform cache.
    TransformedBuildMemo m_buildMemo;
    TransformedSpectrumMemo m_spectrumMemo;
    // Spare cache storage: entries [0, m_numSpareCacheEntries) hold whole storage; the rest keep
    // what was swapped out, so nothing is ever destroyed on the audio thread.
    std::vector<WaveTableFreq> m_spareCacheEntries;
    // The samples every work buffer of the renderer holds, stored once prepareToPlay has sized them
    // (a buffer that shrinks keeps its memory, so the value before holds as well): a render reads
    // one number instead of asking twenty buffers on as many cache lines.
    std::atomic<int> m_renderCapacity { 1 };
    // What the gain ramp holds: m_rampCount weights of crossfadeWeights from the start by the step
    // whose bits these are (none where the count is 0). Only pieceWeights writes the ramp, and a
    // preparation, which may clear or move it, empties this.
    uint32_t m_rampStartBits = 0;
    uint32_t m_rampStepBits = 0;
    int m_rampCount = 0;
    // Each voice's cross-fade weights of its last faded piece; storage reserved by prepareToPlay,
    // which empties them as it empties the shared ramp.
    VoiceCrossfadeRamps m_voiceRamps;
    int m_numSpareCacheEntries = 0;
    std::uint64_t m_cacheClock = 0;
};
