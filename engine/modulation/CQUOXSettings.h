#pragma once

#include "engine/modulation/CQUOXARPData.h"
#include "engine/modulation/CQUOXMSEGData.h"
#include "engine/modulation/MSEGPlayTiming.h"
#include "engine/modulation/ModMatrixPosition.h"
#include "engine/modulation/ModMatrixSlot.h"
#include "engine/voice/RoutingBuffers.h"
#include "engine/wavetable/CopyableAtomic.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class CQUOXParamState;
struct VoiceEvaluationCache;
class QUOXAudioProcessor;

// Engine-wide state that every DSP object holds by pointer: rate and block size, the routing
// buffers, live MIDI state, the transport, the parameter set and the 16-slot modulation matrix.
// Values that cross threads are relaxed atomics; nothing here allocates on the audio thread.
class CQUOXSettings
{
public:
    static constexpr int kNumVoices = 16;
    static constexpr int kNumSlots = 16;
    static constexpr int kNumDestinations = 220;
    static constexpr int kNumSources = 30;
    // Destination numbers 183..198 are the amounts of slots 1..16.
    static constexpr int kFirstSlotAmountDestination = 183;

    explicit CQUOXSettings (QUOXAudioProcessor* processor);
    virtual ~CQUOXSettings();

    // Modulation matrix.
    void bindModMatrixSlots();
    void updateModMatrixFlags();
    bool modMatrixSourceInUse (int source) const;
    // The same for every source at once, one pass over the slots: bit k is modMatrixSourceInUse (k).
    uint32_t modMatrixSourcesInUse() const;
    float getParameterValueWithMatrixModulation (std::atomic<float>* parameterValue, int destination,
                                                 const ModMatrixPosition* position, bool* modulated);
    // The voices' evaluations of destinations 0..39 (pitch, voice gain, the banks) during one
    // sub-block of voice renders, audio thread only. A destination whose every routing reads a
    // source that is the same for all voices (a global LFO, a step sequencer, the mod wheel, ...),
    // with amounts that are not modulated themselves, has the same value for every voice at a
    // sample: the first voice's evaluation serves the others.
    void beginVoiceEvaluations (int startSample, int numSamples);
    void endVoiceEvaluations();
    float voiceDestinationValue (std::atomic<float>* parameterValue, int destination, const ModMatrixPosition& position,
                                 bool* modulated)
    {
        if (voiceDestinationUnmodulated (destination))
            return parameterValue->load (std::memory_order_relaxed);
        return voiceDestinationValueFromMatrix (parameterValue, destination, position, modulated);
    }
    // Most destinations a voice asks for are aimed at by no slot: those are the parameter's own
    // value, which needs no call into the matrix (a voice asks for several at every sub-block).
    bool voiceDestinationUnmodulated (int destination) const
    {
        return (unsigned) destination < (unsigned) kVoiceDestinations && (m_voiceDestinationsWithoutSlots >> destination & 1u) != 0
               && ! m_bDestinationModulated[(size_t) destination].load (std::memory_order_relaxed);
    }
    // The destination's values at numSamples samples from position.sampleNo on for the voice, the
    // same as voiceDestinationValue gives one by one (the knobs see the run's last source values):
    // `scratch` (numSamples floats) holds them unless the values every voice shares are stored
    // already. nullptr when they cannot be taken ahead: a drift source steps its random walk at
    // every evaluation, and an amount that is modulated itself moves per sample. With runStamp, a
    // run that every voice shares tells its stamp there (the same pointer with the same stamp holds
    // the same values, so a voice may know them without comparing them), any other 0.
    const float* voiceDestinationRun (std::atomic<float>* parameterValue, int destination, const ModMatrixPosition& position,
                                      int numSamples, float* scratch, bool* modulated, uint64_t* runStamp = nullptr);
    // The destination's values of numVoices voices (voice numbers in `voices`, at most 16) at one
    // sample, the same as getParameterValueWithMatrixModulation gives voice by voice, worked out side
    // by side. False (values untouched) when they cannot be: a drift source steps its random walk at
    // every evaluation, and an amount that is modulated itself is evaluated per voice.
    bool evaluateVoices (std::atomic<float>* parameterValue, int destination, int64_t sampleNo, const int* voices,
                         int numVoices, float* values, bool* modulated)
    {
        // An unmodulated destination gives every voice the parameter's own value, here without a call.
        if (numVoices > 0 && numVoices <= kNumVoices && (unsigned) destination < (unsigned) kNumDestinations
            && ! m_bDestinationModulated[(size_t) destination].load (std::memory_order_relaxed) && m_paramState != nullptr
            && m_modMatrixSlots[0].source != nullptr)
        {
            std::fill (values, values + numVoices, parameterValue->load (std::memory_order_relaxed));
            return true;
        }
        return evaluateVoicesFromMatrix (parameterValue, destination, sampleNo, voices, numVoices, values, modulated);
    }
    void modMatrixSwapSlots (int slotA, int slotB);
    void modMatrixClearSlot (int slot);
    void modMatrixClearAll();
    void modMatrixRemoveAllModulations (int destination);

    // The drift sources' generator; tests seed it to get repeatable drift.
    void seedRandom (uint32_t seed) { m_randomState = seed != 0 ? seed : 0x9e3779b9u; }

    // Every voice stores its position at every sub-block: inline, it is one store.
    void storeModMatrixPosition (const ModMatrixPosition& position)
    {
        const auto packed = (int64_t) ((uint64_t) (uint32_t) position.voiceNo << 32 | (uint64_t) (uint32_t) position.sampleNo);
        m_modMatrixPosition.store (packed, std::memory_order_relaxed);
    }
    ModMatrixPosition loadModMatrixPosition() const;

    QUOXAudioProcessor* m_processor = nullptr;
    // Written by prepare (host thread), read by the audio thread and by the editor's displays.
    CopyableAtomic<int> m_iSampleRate { 44100 };
    int m_iExpectedSamplesPerBlock = 0;
    float m_fReferenceFrequency = 440.0f;
    RoutingBuffers m_routingBuffers;
    std::atomic<float> m_fGlobalPitchBend { 1.0f };
    std::atomic<bool> m_bGlobalPitchBendCentred { true };
    std::atomic<int> m_iBendRange { 1 };
    std::atomic<int> m_iPolyVoices { 16 };
    std::array<std::atomic<int>, kNumVoices> m_iMPETimbre;
    std::array<std::atomic<int>, kNumVoices> m_iMPETimbreNote;
    std::array<std::atomic<int>, kNumVoices> m_iAftertouch;
    std::array<std::atomic<int>, kNumVoices> m_iAftertouchNote;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> m_masterGain;
    std::atomic<double> m_dPpqPosition { 0.0 };
    std::atomic<double> m_dBpm { 0.0 };
    std::atomic<double> m_dPpqLoopStart { 0.0 };
    std::atomic<double> m_dPpqLoopEnd { 0.0 };
    std::atomic<bool> m_bIsPlaying { false };
    std::atomic<bool> m_bIsLooping { false };
    std::atomic<double> m_dPpqPositionOfLastBarStart { 0.0 };
    std::atomic<int> m_iModWheel { 0 };
    std::shared_ptr<CQUOXParamState> m_paramState;

    // Voice engine ---------------------------------------------------------------------------------
    // The wall clock in milliseconds that key-down, voice-start and player-start times read. Tests
    // replace it to make those rules deterministic.
    using WallClock = int64_t (*)();
    static int64_t systemClockMs();
    WallClock m_wallClockMs = &CQUOXSettings::systemClockMs;
    int64_t nowMs() const { return m_wallClockMs != nullptr ? m_wallClockMs() : 0; }

    // The envelope players' view of the rate and the transport, refreshed every block.
    MSEGPlayTiming m_msegTiming;

    // Master gain for the current block and its ramp (steps of one sample, applied per block).
    float masterGainForBlock = 1.0f;
    float masterGainCurrent = 1.0f;
    float masterGainTarget = 1.0f;
    int masterGainRampLeft = 0;
    float masterGainRampStep = 0.0f;
    int masterGainRampLength = 882;
    float inputEnvelopeLevel = 0.0f;
    // A new master volume from the parameter listener (any thread); the audio thread takes it over
    // at the start of its next block, so the ramp fields above are only ever written by one thread.
    std::atomic<float> pendingMasterGain { 1.0f };
    std::atomic<bool> masterGainPending { false };

    // MPE: 0 follows the loaded preset's flag, 1 always on, 2 always off. The bend range of the
    // member channels is in semitones.
    std::atomic<int> m_iMPEMode { 0 };
    std::atomic<bool> m_bPresetMPE { false };
    std::atomic<int> m_iMPEBendRange { 64 };
    bool mpeActive() const
    {
        const int mode = m_iMPEMode.load (std::memory_order_relaxed);
        return mode == 1 || (mode == 0 && m_bPresetMPE.load (std::memory_order_relaxed));
    }

    // Pattern data twice: the editors and the patch loader change the edited copies, the players
    // read the audio copies, and takeOverEditedPatterns() moves finished edits across.
    CQUOXMSEGData m_MSEGData[5];
    CQUOXMSEGData m_MSEGData_changed[5];
    CQUOXMSEGData m_StepSeqData[3];
    CQUOXMSEGData m_StepSeqData_changed[3];
    CQUOXMSEGData m_MSEGClipboard;
    CQUOXARPData m_ARPData;
    CQUOXARPData m_ARPData_changed;

    // End of every block, audio thread: copies each flagged edited pattern over its audio copy,
    // skipping (until a later block) any that an editor is changing right now.
    void takeOverEditedPatterns();

    std::array<std::atomic<bool>, kNumDestinations> m_bDestinationModulated;
    std::array<std::atomic<bool>, kNumSources> m_bSourceInUse;
    std::array<std::atomic<bool>, kNumSlots> m_bSlotInUse;
    std::array<std::atomic<int>, kNumSlots> m_iSlotDestination;
    // The latest value of each source per voice as each slot sees it (-1 to 1), written by the
    // evaluation on the audio thread and read by the knob drawing without a lock.
    CopyableAtomic<float> sourceDisplayValues[kNumSlots][kNumSources][kNumVoices] {};
    std::array<ModMatrixSlot, kNumSlots> m_modMatrixSlots {};
    float m_fRandomDriftSlowState[kNumSlots] {};
    float m_fRandomDriftFastState[kNumSlots] {};
    std::atomic<bool> m_bLegacyModMatrixSkew { false };
    std::atomic<int> m_iWavetableFrequencyMode { 0 };
    std::atomic<int> m_iWavetableCounter { 0 };
    float m_fPow2Int[22] {};
    float m_fPow2Frac[1000] {};

private:
    // candidateSlots: the slots that may be aimed at the destination (one bit each); the others
    // are not looked at.
    float evaluate (std::atomic<float>* parameterValue, int destination, const ModMatrixPosition* position,
                    bool* modulated, uint32_t slotsBeingEvaluated, uint32_t candidateSlots = 0xffffu);
    float sourceValue (int source, int slot, const ModMatrixPosition& position);
    // The source's values at numSamples samples from position.sampleNo on (not for the drift
    // sources): the routing buffer's own samples where they need no conversion, else `out` filled.
    const float* sourceRun (int source, int slot, const ModMatrixPosition& position, int numSamples, float* out);
    bool evaluateRun (std::atomic<float>* parameterValue, int destination, const ModMatrixPosition& position, int numSamples,
                      uint32_t candidateSlots, float* values, bool* modulated);
    template <typename Lanes>
    bool evaluateLanes (std::atomic<float>* parameterValue, int destination, int n, uint32_t candidateSlots, Lanes& lanes,
                        float* values, bool* modulated);
    bool slotAimedAt (int slot, int destination) const;
    void takeOverDisplayValues (int destination, int voice);
    // The shared values of this sub-block at numSamples samples from start, when a run holds them.
    const float* storedRun (int destination, int64_t start, int numSamples) const;
    void setSlot (int slot, const juce::String& destination, const juce::String& source, const juce::String& value,
                  const juce::String& curve, const juce::String& polarity);
    uint32_t nextRandom();
    bool sourceSameForEveryVoice (int source) const;

    bool evaluateVoicesFromMatrix (std::atomic<float>* parameterValue, int destination, int64_t sampleNo, const int* voices,
                                   int numVoices, float* values, bool* modulated);

    std::unique_ptr<VoiceEvaluationCache> m_sharedVoiceEvaluations;
    float voiceDestinationValueFromMatrix (std::atomic<float>* parameterValue, int destination, const ModMatrixPosition& position,
                                           bool* modulated);
    // Bit d: within the current sub-block's voice evaluations, no slot was aimed at voice destination
    // d when it began (0 outside them).
    static constexpr int kVoiceDestinations = 40;
    uint64_t m_voiceDestinationsWithoutSlots = 0;

    // The voice and sample of the rendering step, packed into one word so it stays lock-free.
    std::atomic<int64_t> m_modMatrixPosition { 0 };
    uint32_t m_randomState = 0x9e3779b9u;

    JUCE_DECLARE_NON_COPYABLE (CQUOXSettings)
};
