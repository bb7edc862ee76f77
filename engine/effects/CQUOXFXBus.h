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

    // Indexed by effect number; every entry points at one of the effect members below.
    std::array<FXSlot, kNumEffects> fxSlots {};
    QUOXAudioProcessor* const processor;
    const int busIndex;
    CQUOXSettings* settings = nullptr;

    bool monoSplitActive = true;
    juce::AudioBuffer<float> monoBuffer;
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

    // At least 14 entries, always a complete order; only the first 14 are run.
    std::vector<int> fxSequence;
    std::array<int, kNumEffects> runSequence {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CQUOXFXBus)
};
