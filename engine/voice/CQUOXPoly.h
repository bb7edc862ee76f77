#pragma once

#include "engine/modulation/CQUOXMSEGEnvelope.h"
#include "engine/voice/CQUOXSingleNote.h"
#include "engine/dsp/QUOXLinearRamp.h"
#include "engine/voice/QUOXSynthesiser.h"
#include "engine/voice/RoutingBuffers.h"
#include "engine/voice/SharedRampRun.h"
#include "engine/voice/SharedTuningRatios.h"
#include "engine/filters/CQUOXFilterBank.h"
#include "engine/wavetable/CQUOXOscillatorBank.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

class CQUOXSettings;
struct RoutingBuffers;

// Everything that plays notes: the 16 voices, the synthesiser that allocates them, the step
// sequencer players, the custom-modulator and arpeggiator ramps and the arpeggiator. Parameter
// changes from other threads only raise requests here; the audio thread applies them at the start
// of its next block, so no listener ever touches a voice while it renders.
class CQUOXPoly
{
public:
    CQUOXPoly() = default;
    virtual ~CQUOXPoly() = default;

    void init (CQUOXSettings* settingsToUse);
    void prepareForPlay();
    void processAudioBuffer (RoutingBuffers& buffers, juce::MidiBuffer& midi);

    // Voice-wide operations. The request forms are safe from any thread.
    void updateVoices();
    // Rate and wave of LFO lfoIndex + 1 on the global LFO or, when it runs per voice, every voice's.
    void updateLFO (int lfoIndex);
    void requestUpdateLFO (int lfoIndex)
    {
        if (lfoIndex >= 0 && lfoIndex < 5)
        {
            lfoUpdatePending.fetch_or (1u << lfoIndex, std::memory_order_acq_rel);
            announceRequest();
        }
    }
    void requestUpdateVoices()
    {
        voicesUpdatePending.store (true, std::memory_order_release);
        announceRequest();
    }
    void requestStopAllVoicesNow()
    {
        stopAllPending.store (true, std::memory_order_release);
        announceRequest();
    }
    // The voices release (with their tails) at the start of the next block.
    void requestReleaseAllVoices()
    {
        releaseAllPending.store (true, std::memory_order_release);
        announceRequest();
    }
    void requestPortamento (float ms)
    {
        pendingPortamentoMs.store (ms);
        portamentoPending.store (true, std::memory_order_release);
        announceRequest();
    }
    // The morph of bank (0..3) changed: each voice's position ramp stops and takes the new speed.
    void requestMorphChange (int bank)
    {
        if (bank >= 0 && bank < 4)
        {
            morphChangePending.fetch_or (1u << bank, std::memory_order_acq_rel);
            announceRequest();
        }
    }
    void setCustomModulatorTarget (int index, float value);
    void stopAllVoices (bool allowTailOff);
    int numNotesPlaying() const;
    int numOscsPlaying() const;
    bool anyVoiceSounding() const;

    std::array<CQUOXSingleNote*, 16> singleNotes {};
    // Banks A to D; each starts with a one-position sawtooth table until a patch gives it another.
    std::array<std::unique_ptr<CQUOXOscillatorBank>, 4> oscillatorBanks;
    CQUOXMSEGEnvelope stepSeqPlayers[3];
    CQUOXOscillator globalLFOs[5];
    // Per bank: the voices' pitch runs share the tuning ratios of a cents run they all follow.
    SharedTuningRatios tuningRatioRuns[4];
    // Per bank: the voices' phase-offset and position ramps share their steps through a run of
    // targets where they stand alike; the voices' gain ramps likewise.
    SharedRampRun phaseRampRuns[4], positionRampRuns[4];
    SharedRampRun voiceGainRampRuns;
    CQUOXFilterBank filterBank;
    int voicesRendered = 0;
    QUOXLinearRamp customModulatorRamps[4];
    QUOXLinearRamp arpSpeedRamp;
    CQUOXSettings* settings = nullptr;
    std::atomic<bool> arpResetPending { false };
    QUOXSynthesiser synthesiser;

    // Arpeggiator state.
    // Held keys as flags per note (ascending order is the note order) and the notes the arpeggiator
    // sounds (-1 = a step without a note); fixed sizes, so the arpeggiator never allocates.
    bool arpHeldNotes[128] {};
    int arpSoundingNotes[128] {};
    int numArpSoundingNotes = 0;
    int numArpHeld() const;
    int arpHeldAt (int index) const;
    int arpNoteIndex = 0;
    int arpDirection = 1;
    int arpStep = 0;
    double arpSamplePos = 0.0;
    double arpLastBpm = 0.0;
    bool arpStepSounding = false;
    bool lastIsPlaying = false;

private:
    // What each voice's note lanes were last seen to hold (by its place in singleNotes), under the
    // lanes' mark of then: while the mark stands and no voice's values moved, a render passes by
    // the lanes with one look at each voice's values.
    struct SeenNoteLanes
    {
        int voiceNumber = -1, note = 0, velocity = 0;
    };
    std::array<SeenNoteLanes, 16> seenNoteLanes {};
    RoutingBuffers::NoteLaneMark seenNoteLaneMark {};
    bool noteLanesSeen = false;

    void applyPendingRequests();
    void runArpeggiator (juce::MidiBuffer& midi, int numSamples);
    void addArpNote (juce::MidiBuffer& out, bool on, int note, int velocity, int position);

    std::atomic<bool> voicesUpdatePending { false };
    // See announceRequest. Beside the flag, where it fills padding: the poly keeps its size and the
    // engine's members after it their places.
    std::atomic<bool> requestsAnnounced { false };
    std::atomic<uint32_t> lfoUpdatePending { 0 };
    std::atomic<uint32_t> morphChangePending { 0 };
    std::atomic<bool> stopAllPending { false };
    std::atomic<bool> releaseAllPending { false };
    std::atomic<bool> portamentoPending { false };
    std::atomic<float> pendingPortamentoMs { 0.0f };
    std::atomic<float> customModulatorPending[4] {};
    std::atomic<bool> customModulatorChanged[4] {};
    juce::MidiBuffer arpOutput;

    // Raised by every request after its own flag and value are written: an exchange with release,
    // so that raises from several threads form one release sequence. The audio thread takes it
    // with one exchange (an acquire) before it looks at any request: a request whose raise it
    // takes has its flag and value visible to it, and one raised after the exchange stays raised
    // for the next block. A block without a raise looks at no request at all.
    void announceRequest() noexcept { requestsAnnounced.exchange (true, std::memory_order_release); }
};
