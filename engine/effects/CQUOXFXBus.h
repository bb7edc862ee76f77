#pragma once

#include "engine/effects/CQUOXAtomizer.h"
#include "engine/effects/CQUOXBitcrush.h"
#include "engine/effects/CQUOXChorus.h"
#include "engine/effects/CQUOXCombFilterEffect.h"
#include "engine/effects/CQUOXCompressorExpander.h"
#include "engine/effects/CQUOXDistortion.h"
#include "engine/effects/CQUOXEq.h"
#include "engine/effects/CQUOXFlanger.h"
#include "engine/effects/CQUOXFormantFilter.h"
#include "engine/effects/CQUOXMultibandCompressor.h"
#include "engine/effects/CQUOXPhaser.h"
#include "engine/effects/CQUOXReverb.h"
#include "engine/effects/CQUOXStereoDelay.h"
#include "engine/effects/CQUOXWaveshaper.h"
#include "engine/effects/FXSlot.h"
#include "engine/dsp/CQUOXBiQuad.h"
#include "engine/dsp/DecimatorUnit.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <vector>

class QUOXAudioProcessor;
class CQUOXSettings;

// One effect bus: all fourteen effects, each present once, run in the order the user sets.
//
// The effect order (fxSequence) is changed by the editor and the patch loader and read by the
// audio thread. Writers change it only under fxSequenceLock and only ever install a complete
// order; the audio thread try-locks at the start of a block and copies it into runSequence, or
// keeps the previous runSequence while a writer holds the lock. A block therefore runs either the
// old or the new order, never one effect twice or one skipped.
class CQUOXFXBus
{
public:
    static constexpr int kNumEffects = 14;
    // The engine refuses longer blocks; the bus never sizes its buffers beyond this.
    static constexpr int kMaxSamplesPerBlock = 32768;

    // busIndex 0, 1 or 2 for bus 1, 2 or 3; any other index throws std::invalid_argument.
    CQUOXFXBus (QUOXAudioProcessor* processor, int busIndex);
    ~CQUOXFXBus();

    // Creation phases, run by the engine while the processor is built. Each calls the effects in
    // effect-number order, which fixes the host order of their parameters.
    void init (CQUOXSettings* settings);
    void initCompatibilityParameters();
    void initCompatibilityParameters5();

    // Sizes the buffers and prepares every effect at the settings' sample rate (4x for the
    // oversampled ones). The sampleRate argument is not used. Host thread, engine suspended.
    void prepareToPlay (int samplesPerBlock, double sampleRate);

    // Effect order. Message or loader thread.
    void resetFxSequence();
    // Exchanges the positions of two effects; an effect that is not in the order changes nothing.
    void swapEffects (int draggedEffect, int targetEffect);
    std::vector<int> getFxSequence() const;
    // Stored form: property "numFX" and children "fxSequence0".. with property "fxNo".
    void writeFxSequence (juce::ValueTree& tree, juce::UndoManager* undoManager) const;
    // Reads the stored form; anything that does not give a complete order restores 0..13.
    void readFxSequence (const juce::ValueTree& tree);
    // True when every entry lies within 0..13 and every effect number occurs.
    static bool isCompleteEffectOrder (const std::vector<int>& order);

    // Audio thread, at the start of a block: the order to run, never waiting for a writer.
    const std::array<int, kNumEffects>& takeRunSequence() noexcept;

    // The engine's buffers one block of the bus reads: every routing source and the three bus
    // buffers. Sources are stereo; a null pointer is a source that does not exist (silence). The
    // bus's own buffer fxBusBuffers[busIndex] must hold at least numSamples and be cleared by the
    // engine at the start of the block; the bus gathers into it, runs its effects on it in place and
    // leaves the result there.
    struct Sources
    {
        int numSamples = 0;
        std::array<juce::AudioBuffer<float>*, 4> oscBuffers {};
        juce::AudioBuffer<float>* noiseBuffer = nullptr;
        juce::AudioBuffer<float>* samplerBuffer = nullptr;
        std::array<juce::AudioBuffer<float>*, 3> filterBuffers {};
        std::array<juce::AudioBuffer<float>*, 3> fxBusBuffers {};
        // What is routed to each bus (see routingOf), read once for the block for all three; a
        // bus given none (routingRead false) reads the routing parameters itself.
        std::array<uint32_t, 3> routing {};
        bool routingRead = false;
    };

    // The sources routed to each of the three buses, one bit per entry of the gather order: banks
    // A to D (bits 0..3), the noise (4), the sampler (5), each filter's first and second routing
    // (6 + 2f, 7 + 2f) and the earlier buses (12 for bus 1, 13 for bus 2). Each routing parameter
    // is read once for all three buses.
    static std::array<uint32_t, 3> routingOf (const CQUOXParamState& params) noexcept;

    // The sources of the engine's routing buffers: any buffer set with the members oscBuffers (4),
    // noiseBuffer, samplerBuffer, filterBuffers (3) and fxBusBuffers (3), as the engine keeps them.
    template <class Buffers>
    static Sources sourcesOf (Buffers& buffers, int numSamples)
    {
        Sources sources;
        sources.numSamples = numSamples;
        for (size_t k = 0; k < 4; ++k)
            sources.oscBuffers[k] = &buffers.oscBuffers[k];
        sources.noiseBuffer = &buffers.noiseBuffer;
        sources.samplerBuffer = &buffers.samplerBuffer;
        for (size_t k = 0; k < 3; ++k)
        {
            sources.filterBuffers[k] = &buffers.filterBuffers[k];
            sources.fxBusBuffers[k] = &buffers.fxBusBuffers[k];
        }
        return sources;
    }

    // One block on the audio thread: takes the order, gathers the sources routed to this bus,
    // splits off the mono low band, runs the fourteen effects (the oversampled ones in runs at
    // four times the rate) and adds the low band back. oldestVoiceNumber is the synthesiser's
    // oldest sounding voice (-1 for none): the voice at which the bus and its effects read the
    // modulation matrix. No allocation, no waiting. Blocks longer than the prepared length are
    // run in prepared-length pieces.
    void processBlock (Sources& buffers, juce::MidiBuffer& midi, int oldestVoiceNumber);

    // What the last block (its last piece, for a block run in pieces) did with its oversampled
    // effects, for diagnostics and the tests: one record per run of consecutive oversampled
    // effects (first and last position in the run order and the decimator unit that closed it).
    struct OversampledRun
    {
        int firstPosition = 0;
        int lastPosition = 0;
        int decimatorUnit = 0;
    };

    // What every block reads before it runs an effect comes first and side by side, so that a bus
    // passed by (nothing routed to it, every effect off) touches a line or two of itself.
    QUOXAudioProcessor* const processor;
    const int busIndex;
    int lastBlockNumRuns = 0;
    CQUOXSettings* settings = nullptr;
    bool monoSplitActive = true;
    // A unit cleared since it last ran: clearing it again each block would change nothing.
    std::array<bool, 3> decimatorForgotten {};

private:
    // The block length the buffers and effects were prepared for; 0 before the first prepare.
    int preparedSamplesPerBlock = 0;

    // Raised under fxSequenceLock with every change of fxSequence; runSequence was copied at
    // runSequenceChanges. A block that finds them equal keeps runSequence without trying the lock.
    std::atomic<uint32_t> fxSequenceChanges { 1 };
    uint32_t runSequenceChanges = 0;

    // The mask of the effects that are on (see effectsOn), as it stood at the effects' state
    // revision onRevision (see CQUOXEffect::stateRevision); a block that finds the revision
    // standing takes it without reading the fourteen effects' flags. The slots themselves are
    // fixed when the bus is made.
    uint32_t keptOn = 0;
    uint32_t onRevision = 0;
    // The revision and host rate at which every effect was last found at the rate it runs at.
    uint32_t ratesRevision = 0;
    int ratesHostRate = 0;

    // The run positions of the effects that are on (one bit per position of runSequence) and of
    // the oversampled effects among them, worked out for the mask plannedOn and the order taken at
    // plannedSequence; the same effects on in the same order (nearly every block) reuse them.
    uint32_t plannedOn = 0;
    uint32_t plannedSequence = 0;
    bool planned = false;
    uint32_t onPositions = 0;
    uint32_t oversampledOnPositions = 0;
    std::array<int, kNumEffects> runSequence {};

public:
    // The last block's runs (see OversampledRun), lastBlockNumRuns of them.
    std::array<OversampledRun, kNumEffects> lastBlockRuns {};

    // Indexed by effect number; every entry points at one of the effect members below.
    std::array<FXSlot, kNumEffects> fxSlots {};

    CQUOXBiQuad monoSplitLeft;
    CQUOXBiQuad monoSplitRight;
    juce::AudioBuffer<float> monoBuffer;
    std::array<DecimatorUnit, 3> decimators;
    juce::AudioBuffer<float> oversampleBuffer;

    // Constructed in this order, which differs from the effect numbering.
    CQUOXEq equalizer;
    CQUOXChorus chorus;
    CQUOXDistortion distortion;
    CQUOXCombFilterEffect combFilter;
    CQUOXCompressorExpander limiterGate;
    CQUOXMultibandCompressor multibandCompressor;
    CQUOXBitcrush bitcrush;
    CQUOXFormantFilter formantFilter;
    CQUOXPhaser phaser;
    CQUOXFlanger flanger;
    CQUOXAtomizer atomizer;
    CQUOXStereoDelay stereoDelay;
    CQUOXReverb reverb;
    CQUOXWaveshaper waveshaper;

    // Guards fxSequence. Writers hold it only to swap in a finished order or exchange two entries.
    mutable juce::SpinLock fxSequenceLock;

private:
    void installFxSequence (std::vector<int> order);
    // Adds the sources of the routed bits (see routingOf) into the bus buffer.
    static void gather (const Sources& buffers, uint32_t routed, juce::AudioBuffer<float>& bus) noexcept;
    // One bit per effect number for each effect that is not fully off, as the flags stand now.
    uint32_t effectsOn() const noexcept;
    // The same, kept while the effects' state revision stands.
    uint32_t keptEffectsOn() noexcept;
    // Leaves every effect at the rate it runs at, and notes the revision (read before) and the rate
    // at which it did; a block that finds both standing passes it by.
    void setEffectRates (int rate, uint32_t revision) noexcept;
    // The bus buffer's block once it is known not to be idle: in pieces of the prepared length.
    void runBusBuffer (juce::AudioBuffer<float>& bus, juce::MidiBuffer& midi, int n, float monoFrequency, uint32_t on) noexcept;
    void processPiece (juce::AudioBuffer<float>& piece, juce::MidiBuffer& midi, int n, float monoFrequency, uint32_t on) noexcept;
    void splitMonoLowBand (juce::AudioBuffer<float>& piece, int n, float monoFrequency) noexcept;
    // Runs the effects of the mask on (see effectsOn) in the run order.
    void runEffects (juce::AudioBuffer<float>& piece, juce::MidiBuffer& midi, int n, uint32_t on) noexcept;
    // Clears the decimator units from firstUnused on that are not clear yet.
    void forgetDecimatorsFrom (int firstUnused) noexcept;
    // Replaces NaN and infinite samples an effect produced by silence and restarts that effect's
    // fade-in, so a fault inside one effect never reaches the next one or the output.
    static void catchNonFinite (CQUOXEffect& effect, juce::AudioBuffer<float>& buffer, int n) noexcept;
    // Replaces NaN and infinite samples of the first two channels by silence; true when there were any.
    static bool replaceNonFiniteStereo (juce::AudioBuffer<float>& buffer, int n) noexcept;
    static bool isFullyOff (const CQUOXEffect& effect) noexcept;

    // At least 14 entries, always a complete order; only the first 14 are run.
    std::vector<int> fxSequence;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CQUOXFXBus)
};
