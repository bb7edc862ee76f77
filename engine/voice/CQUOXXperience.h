#pragma once

#include "engine/modulation/CQUOXDeferredPatternRows.h"
#include "engine/modulation/CQUOXSettings.h"
#include "engine/parameters/CQUOXEffect.h"
#include "engine/voice/CQUOXPoly.h"
#include "engine/voice/OutputRingBuffer.h"

#include <array>
#include <memory>
#include <vector>

class QUOXAudioProcessor;
class CQUOXFXBus;

// The engine top: one block from MIDI to the master output. It is also the processing unit through
// which the engine's own parameters are created.
class CQUOXXperience : public CQUOXEffect
{
public:
    static constexpr int kNumFXBuses = 3;

    explicit CQUOXXperience (QUOXAudioProcessor* processor);
    ~CQUOXXperience() override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void init (CQUOXSettings*) override {}
    void initCompatibilityParameters() override {}
    void initCompatibilityParameters5() override {}
    void prepareToPlay (double, int) override {}
    void updateTiming() override {}
    void processBlock (juce::AudioSampleBuffer&, juce::MidiBuffer&, int) override {}

    // Creates all 755 host parameters in host index order, then binds the matrix slots.
    void createAllParameters (juce::AudioProcessorValueTreeState& state);

    // Host thread, audio suspended: sizes everything for the rate and block size.
    void prepareForPlay (int samplesPerBlock, double sampleRate);

    // Audio thread: renders one block from MIDI to the master output in `buffer`; a block longer
    // than the prepared size in pieces of that size.
    void processAudioBuffer (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool isPlaying, bool isLooping,
                             double ppqPosition, double ppqLoopStart, double ppqLoopEnd, double ppqPositionOfLastBarStart,
                             double bpm);

    // End-of-block hand-overs (also run while the host bypasses the instrument).
    void finishBlock();
    // The hand-overs of a block, for when no block runs at all (no audio device, a host that
    // suspends idle plug-ins). Only with the audio thread kept out: under the processor's
    // callback lock, while the engine is not suspended.
    void takeOverWhileIdle();

    // The ring the output scope reads; replaced only by prepare, never freed while the engine lives.
    OutputRingBuffer* getOutputRingBuffer() const noexcept { return outputRingBuffer.load (std::memory_order_acquire); }

    // Pattern-row changes that found their pattern in an editor's hands and were deferred to a
    // later block instead of waiting for it.
    int numDeferredPatternRows() const noexcept { return deferredMSEGRows.numMarksMade() + deferredStepSeqRows.numMarksMade(); }

    CQUOXSettings m_settingsObject;
    CQUOXPoly poly;

    std::atomic<bool> suspendFlag { false };
    std::atomic<bool> acknowledgeFlag { false };
    std::atomic<bool> outputSilent { false };
    std::atomic<int> silentMilliseconds { 0 };
    // The samples of silence behind silentMilliseconds (audio thread only).
    int64_t silentSamples = 0;
    std::atomic<int> fadeOutSamplesLeft { 0 };
    std::atomic<int> fadeInSamplesLeft { 0 };
    const int fadeLengthSamples = 2000;
    std::atomic<bool> prepareBusy { false };
    // Set with error state 25 for a block or block size over 32768 samples; the processor shows it.
    std::atomic<int> errorState { 0 };
    std::atomic<bool> showErrorState { false };
    // Effect buses 1, 2 and 3 (bus indexes 0, 1, 2). Declared after the settings object, which
    // they point to, so they are destroyed first.
    std::array<std::unique_ptr<CQUOXFXBus>, kNumFXBuses> fxBuses;

private:
    void retimeForTempo();
    // The step length step sequencer s (0..2) plays: its beats at the current tempo when synced,
    // its speed otherwise.
    float stepSequencerStepMs (int s, bool synced) const;
    static void retimeStepPattern (CQUOXMSEGData& data, float stepMs);
    // Listener rows: the edited copy under its lock; the audio copy follows at the block end. A
    // lock held elsewhere defers the row (see CQUOXDeferredPatternRows).
    static constexpr int kNumStepSeqRows = 5;
    bool handleStepSequencerChange (const juce::String& parameterID, float newValue);
    // With the edited copy's lock held.
    void applyStepSeqRow (int n, int row, float value);
    void applyDeferredStepSeqRows (int n);
    CQUOXDeferredPatternRows<3> deferredStepSeqRows;
    // Audio thread: both copies of the synced patterns; an edited copy busy in an editor is
    // re-timed at a later block.
    void retimeSyncedStepPatterns();
    std::atomic<bool> stepRetimePending[3] {};
    // Audio thread: MSEG m's copies at the current tempo; the edited one only when its editor
    // does not hold it, else it is marked and re-timed by a later block.
    void retimeMSEG (int m, bool includeAudioCopy);
    void retimePendingMSEGs();
    std::atomic<bool> msegRetimePending[5] {};
    // The listener's MSEG rows; false when the id is not one of them.
    static constexpr int kNumMSEGRows = 9;
    bool handleMSEGChange (const juce::String& parameterID, float newValue);
    // With the edited copy's lock held.
    void applyMSEGRow (int n, int row, float newValue);
    void applyDeferredMSEGRows (int n);
    CQUOXDeferredPatternRows<5> deferredMSEGRows;
    // Audio thread (and the idle hand-over): the deferred rows of every pattern that is free now.
    void applyDeferredPatternRows();
    int patchLoadSequence() const noexcept;
    // One block of at most the prepared size.
    void renderPiece (juce::AudioBuffer<float>& io, juce::MidiBuffer& midi, bool isPlaying, bool isLooping, double ppqPosition,
                      double ppqLoopStart, double ppqLoopEnd, double ppqPositionOfLastBarStart, double bpm);
    // The events of midi that fall in [start, start + length) into pieceMidi, at their positions
    // within the piece.
    void copyPieceMidi (const juce::MidiBuffer& midi, int start, int length, bool lastPiece);
    // A piece's MIDI, reserved up front; a piece never holds more than its block did.
    juce::MidiBuffer pieceMidi;
    static constexpr int kPieceMidiBytes = 32768;
    // Sets which modulators the block must run; gives the matrix sources in use (bit k for source k).
    uint32_t computeModulatorFlags();
    void advanceMasterGain (int n);
    // The input wave, and its envelope when the matrix uses that.
    void readAudioInput (const juce::AudioBuffer<float>& io, int n, bool envelopeInUse);
    void mixMaster (int n);
    static void applyFade (juce::AudioBuffer<float>& io, int n, float g0, float g1);

    static constexpr int kInitialRingLength = 640;
    static constexpr int kPreparedRingLength = 110250;

    std::atomic<OutputRingBuffer*> outputRingBuffer { nullptr };
    // Rings stay alive for the engine's life: a reader may still draw from a replaced one.
    std::vector<std::unique_ptr<OutputRingBuffer>> ownedRings;
    // The MSEG and step-sequencer mark counts as of the last pass of applyDeferredPatternRows that
    // left no row pending (-1: none yet). Atomic only because the idle hand-over may make that
    // pass on another thread. Last, so that the members the blocks use keep their places.
    std::atomic<int> patternMarksSettled[2] { -1, -1 };

    // The oscillator banks' hand-over announcement (see CQUOXOscillatorBank::announceHandOversTo):
    // bit b for bank b, set by any thread after it gave the bank work, taken by the audio thread
    // once per block. The banks a block looks at are those announced and those the last block
    // left unsettled (audio thread only); the others would find nothing to do. Every bank starts
    // due, and a prepare makes every bank due again.
    static constexpr uint32_t kEveryBank = 0xfu;
    std::atomic<uint32_t> bankHandOversAnnounced { kEveryBank };
    uint32_t bankHandOversDue = kEveryBank;
    // Audio thread: adds the banks announced since the last look to the due ones.
    void takeBankAnnouncements() noexcept;
    // The end-of-block hand-overs, with only the given banks' pending tables published.
    void finishBlockFor (uint32_t banks);
    // Audio thread, after a block's hand-overs: keeps due only those of `banks` still unsettled.
    void keepUnsettledBanksDue (uint32_t banks) noexcept;

    // --- The effect buses' sources, kept between blocks ---
    // What the buses read of the routing buffers: the buffers' addresses, which stand for the
    // engine's life (the buffers are members of the settings object), set once when the engine is
    // made; each block sets only its length and its routing. Defined with the buses.
    struct BusSources;
    std::unique_ptr<BusSources> busSources;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CQUOXXperience)
};
