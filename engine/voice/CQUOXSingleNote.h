#pragma once

#include "engine/modulation/ModMatrixPosition.h"
#include "engine/filters/CQUOXVcf.h"
#include "engine/voice/CQUOXVca.h"
#include "engine/dsp/QUOXLinearRamp.h"
#include "engine/voice/QUOXSynthesiserVoice.h"
#include "engine/voice/SharedVoiceInputs.h"
#include "engine/wavetable/CQUOXOscillator.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

class CQUOXPoly;
class CQUOXSettings;
class CQUOXParamState;
class QUOXSamplerSound;
class CQUOXWaveTable;
class CQUOXOscillatorBank;

// One sampler playback of a voice: a one-shot pass, a loop, or one grain.
struct SamplerPlaybackEntry
{
    double ratio = 0.0;
    double position = 0.0;
    double sectionStart = 0.0;
    double readPosition = 0.0;
    double detune = 0.0;
    double delay = 0.0;
    float gainLeft = 1.0f, gainRight = 1.0f;
    float gain = 1.0f;
    float window = 1.0f;
    float fadeInIncrement = 0.0f;
    float fadeOutIncrement = -1.0f;
    bool fadingIn = false;
    bool released = false;
    bool inLoop = false;
    bool reversed = false;
    int sectionEnd = -1;
};

// One voice: four oscillator banks, noise and sampler through the amplifier's envelopes into the
// routing buffers. Audio thread only, under the synthesiser's lock, except init (construction)
// and prepare (engine suspended).
class CQUOXSingleNote : public QUOXSynthesiserVoice
{
public:
    static constexpr int kMaxSamplerEntries = 256;
    // Sub-blocks are rendered in pieces of at most this many samples: the unison slot buffers and
    // the voice's scratch buffers are this long, whatever block size the host uses.
    static constexpr int kRenderChunk = 512;

    void init (CQUOXSettings* settingsToUse, CQUOXPoly* polyToUse, int voiceNumberToUse);
    void prepare();
    void setupOscillators();
    void setPortamentoTime (float ms);
    void glideToNote (int fromNote, bool immediate);
    void resetRamps();

    bool canPlaySound (QUOXSynthesiserSound* sound) override;
    void startNote (int note, QUOXSynthesiserSound* sound, int pitchWheel, bool legato, float velocity) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int value, bool global) override;
    void controllerMoved (int controller, int value) override;
    void aftertouchChanged (int value) override;
    void channelPressureChanged (int value) override;
    void renderNextBlock (RoutingBuffers& buffers, int startSample, int numSamples) override
    {
        // Half the voices of a small host block rest: they return here, before the render's set-up.
        if (! restsFree())
            renderVoiceBlock (buffers, startSample, numSamples);
    }
    bool isPlayingButReleased() const override { return isVoiceActive() && vca.released; }
    void clearCurrentNote() override;
    void releaseVoiceResources();

    void renderVoiceBlock (RoutingBuffers& buffers, int startSample, int numSamples);

    // Sampler.
    void startSamplerPlayback (int delaySamples, float detune);
    double samplerPlaybackRatio (const QUOXSamplerSound& sound, bool retarget);
    void releaseAllSamplerEntries();
    // Publishes the play marks of the sample view (count 0 when nothing plays).
    void publishShownSamplerPositions (bool samplerPlays);
    // Length of the wavetable-position ramp for a morph value in percent: 10 ms at 0, none at 100.
    int morphRampLength (float morph) const;
    void setMorphRampLength (int bank, int length);

    CQUOXSettings* settings = nullptr;
    CQUOXPoly* poly = nullptr;
    // Set by an ended voice that holds nothing and runs no envelope, cleared when a note starts:
    // the render returns at once. Beside the pointers every call reads, not on a line of its own.
    bool resting = false;
    // A free voice that ended and released everything: its render would find it silent and change nothing.
    bool restsFree() const noexcept { return resting && currentNote == -1; }
    // Whether the voice keeps channel gains of a source whose ramps stand still, and (for tests
    // that compare with a voice working them out at every call) forgetting them.
    bool keepsSteadyPanGains() const noexcept;
    // Forgets the steady voice record too (see SteadyVoice): the next call works its set-up out.
    void forgetSteadyPanGains() noexcept;
    // Whether the last call kept the voice's steady record, which the next call may render from.
    bool keepsSteadyVoice() const noexcept { return steadyVoice.valid; }
    // A bank whose pitch update would leave everything as it stands skips it (see bankPitchStands).
    // Tests turn the skip off, for a voice that updates at every sub-block, and count the skips.
    bool skipsStandingPitch = true;
    uint32_t standingPitchSkips = 0;
    // A routed voice's one bank rendered is spread, shaped, enveloped and summed in one pass. Tests
    // turn that off, for a voice that takes each step in a pass of its own, and count the passes.
    bool sumsWhileShaping = true;
    uint32_t shapingSums = 0;
    // Some entry of parkedTables holds a table.
    bool tablesParked = false;
    CQUOXOscillator oscillators[4];
    CQUOXOscillator noiseOscillator;
    CQUOXOscillator voiceLFOs[5];
    bool noiseReceived = false;
    // The table each bank plays for this voice, and the bank's new table while the voice fades
    // over to it (a soft change: one cycle of cross-fade, starting at a cycle boundary).
    std::shared_ptr<CQUOXWaveTable> bankWaveTable[4];
    std::shared_ptr<CQUOXWaveTable> bankPendingWaveTable[4];
    bool bankFadeActive[4] {};   // taking part in the bank's soft change
    bool bankFadeCrossing[4] {}; // the cycle being rendered cross-fades into the pending table
    int bankFadeChangeCounter[4] {};
    // Render segments end at cycle boundaries of unison slot 0: a new position or transform value
    // is taken at a boundary and cross-faded over the cycle that follows.
    bool bankSegmentAtCycleStart[4] {};
    bool bankRestart[4] {};
    int bankModCounter[4] {};
    int bankSamplesSinceCycle[4] {};
    int bankCycleLength[4] {};
    // The views read these two on the message thread: relaxed atomics, plain stores on the audio path.
    CopyableAtomic<float> bankWTPosition[4] {};
    float bankWTFXValue[4] {};
    int bankWTFXType[4] { -1, -1, -1, -1 };
    CopyableAtomic<float> bankPhaseOffset[4] {};
    QUOXLinearRamp wtPosRamp[4], phaseRamp[4], wtfxRamp[4];
    // The morph ramp length a bank's sub-blocks last worked out, with the morph and rate it came
    // from: a held morph gives the same length again without the floor of a double.
    struct MorphLengthMemo
    {
        float morph = std::numeric_limits<float>::quiet_NaN();
        int sampleRate = 0;
        int length = 0;
    };
    MorphLengthMemo morphLengthMemo[4];
    CQUOXVca vca;
    CQUOXVcf filterStates[3];
    bool filterSilent[3] { true, true, true };
    int modNote = 0;
    int modVelocity = 0;
    int64_t startTimeMs = 0;
    float bendFactor = 1.0f;
    int totalOscillatorCount = 0;
    int bankOscCount[4] {};
    CopyableAtomic<int> voiceOscCount { 0 }; // read by the editor's voice count
    float bankSpread[4] {};
    bool firstBlock = true;
    float unisonSpreadTable[4][25] {};
    float unisonDetuneFactors[4][24] {};
    // The slots of each bank's oscillator that the last spread may have left at a factor other than
    // 1: every slot from here on stands at 1.
    int unisonDetuneWidth[4] { 24, 24, 24, 24 };
    uint32_t randomState = 0x2545f491u;

    QUOXLinearRamp voiceGainRamp, bankGainRamp[4], noiseGainRamp, samplerGainRamp;
    QUOXLinearRamp bankPanRamp[4], noisePanRamp, samplerPanRamp;
    QUOXLinearRamp pitchModRamp, samplerPitchModRamp, centsRamp[4], samplerGlide, samplerCentsRamp;

    // The sound of a voice that was restarted while it still sounded: it keeps fading out over the
    // fast-release time instead of being cut by the new note.
    struct StealTail
    {
        bool active = false;
        int count[4] {};
        float gainLeft[4] {}, gainRight[4] {};
        float level[4] {};
    };
    StealTail tail;
    CQUOXOscillator tailOscillators[4];
    std::shared_ptr<CQUOXWaveTable> tailWaveTable[4];

    SamplerPlaybackEntry samplerEntries[kMaxSamplerEntries];
    int numSamplerEntries = 0;
    // The sample view's play marks: where the voice's first running playbacks read, in samples of
    // the playing sample, published after every sampler render (0 marks while the sampler is off or
    // the voice is free). Relaxed atomics: the view reads them on the message thread and never
    // touches the sound they belong to.
    static constexpr int kShownSamplerPositions = 8;
    CopyableAtomic<int> shownSamplerCount { 0 };
    CopyableAtomic<double> shownSamplerPositions[kShownSamplerPositions] {};
    double samplerRatio = 1.0;
    int grainCountdown = 0;
    int samplerNote = 60;

private:
    CQUOXParamState& params() const;
    float modulated (std::atomic<float>* value, int destination, int sample);
    void unisonDetuneSpread (int bank, float detune);
    // Sets bank's first n unison factors (the rest to 1), for the oscillator and for the spread kept.
    void takeUnisonDetune (int bank, int n, const float* factors);
    // The bank's detune is modulated and spreads more than one slot.
    bool detuneMoves (int bank) const;
    void captureTail();
    void renderTail (RoutingBuffers& buffers, int startSample, int numSamples);
    void renderSampler (RoutingBuffers& buffers, int startSample, int numSamples);
    void endVoice();
    bool holdsNoteOrTable() const;
    // Hands a table reference to its bank for release off the audio thread when it is the last one.
    void dropTable (int bank, std::shared_ptr<CQUOXWaveTable>& table);

    juce::AudioBuffer<float> voiceGainBuffer;
    juce::AudioBuffer<float> tailScratch;
    juce::AudioBuffer<float> bankScratch;
    juce::AudioBuffer<float> fadeScratch;
    juce::AudioBuffer<float> phaseOffsetScratch;
    int boundaryScratch[kRenderChunk] {};
    // The matrix's pitch modulation of this voice at the samples of the sub-block that a bank has
    // read already: every bank updating at a sample reads the same value.
    float pitchModulationAt[kRenderChunk] {};
    bool pitchModulationKnown[kRenderChunk] {};
    // The same for a whole sub-block at once (matrix values, not yet scaled), taken when a bank with
    // one unison slot follows the pitch at every sample.
    const float* pitchModulationRun (int startSample, int count, bool& modulatedRun);
    float pitchRunScratch[kRenderChunk] {};
    const float* pitchRunValues = nullptr;
    bool pitchRunTaken = false;
    bool pitchRunModulated = false;
    // A bank's cents over a sub-block it follows at every sample (one slot), or its detune over
    // one whose detune alone moves (several slots): never both in one call.
    float centsRunScratch[kRenderChunk] {};
    float modulationRunScratch[kRenderChunk] {};
    // A bank's modulated wavetable position over one sub-block, when the matrix gives it as a run.
    float positionRunScratch[kRenderChunk] {};
    float phaseRunScratch[kRenderChunk] {};
    float voiceGainRunScratch[kRenderChunk] {};
    // Old tables whose hand-back to the bank waited for room in its release queue.
    std::shared_ptr<CQUOXWaveTable> parkedTables[4][2];

    // A bank's pitch within one sub-block: how far its glide and cents ramps have stepped, and the
    // sub-block's own copy of the voice's pitch-modulation ramp.
    struct BankPitchUpdate
    {
        bool pitchModulated = false;
        bool gliding = false;
        QUOXLinearRamp modulationRamp;
        int cursor = 0;
        int modulationCursor = 0;
    };
    // Cents, detune, pitch modulation and glide of the bank from sample `from` of the sub-block on,
    // the matrix read at sample `at`; every unison slot's increment is recomputed. The first call
    // of a sub-block has from = at = 0.
    void updateBankPitch (int bank, int startSample, int from, int at, BankPitchUpdate& pitch);
    // True when the sub-block's first updateBankPitch would change nothing and find the pitch not
    // moving: every value it reads, read now, is what the bank holds from its last update.
    bool bankPitchStands (int bank, bool pitchModulated, bool gliding) const noexcept;
    // The updates of samples 0 .. numSamples - 2 of a bank with one unison slot (an update every
    // sample) in one pass, the increments written from sample 1 on; false, with nothing changed,
    // when the pitch cannot be taken ahead (then updateBankPitch runs per sample).
    bool followPitchEverySample (int bank, int startSample, int numSamples, int bufferStart, BankPitchUpdate& pitch);
    // The updates from sample `update` on (every K samples, up to numSamples - 2) of a bank whose
    // detune alone moves, in one pass: each slot's increments held from `from` up to each update
    // are written, and the bank is left as those updates leave it. Returns the first update it
    // did not take (update itself when the bank's pitch moves otherwise) with `from` after the
    // last one taken.
    int followDetuneUpdates (int bank, int startSample, int numSamples, int bufferStart, int update, int K, int& from,
                             BankPitchUpdate& pitch);
    // Renders the bank's sub-block; with `pitch` given (a moving pitch) the increments follow it
    // every 10 N - 9 samples.
    void renderBankOscillators (RoutingBuffers& buffers, int bank, int startSample, int numSamples, BankPitchUpdate* pitch);
    void updateBankPhaseAndMorph (int bank, int sample);
    // Joins a soft change of the bank (or, for a bank that is not rendered, takes the new table at once).
    void followBankTable (int bank, bool rendering);
    // Its work while a change runs or the voice has tables to hand back; kept out of line.
    [[gnu::noinline]] void followBankTableChange (int bank, CQUOXOscillatorBank* bankToUse, bool rendering);
    bool switchToPendingTable (int bank);
    bool retireTable (int bank, std::shared_ptr<CQUOXWaveTable>& table);
    // Hands the bank's parked tables to it, as far as its queue has room.
    void retireParkedTables (int bank, CQUOXOscillatorBank* bankToUse);
    void clearBankFade (int bank);
    float lastPanGainLeft[4] {}, lastPanGainRight[4] {};

    // What a voice's set-up reads at every call, split in two: the inputs every voice shares (the
    // parameters, the global bend and its range, the routes: SharedVoiceInputs, gathered once per
    // sub-block) and the voice's own (its bend and its banks' unison counts). A call that ends
    // with every ramp of the voice at rest, no route, glide, tail, noise or sampler, keeps the
    // shared inputs' stamp and its own inputs; the next call, where the stamp is the same and its
    // own inputs the same bits, renders the banks with the gains and pitch it left (the sample
    // work alone), instead of proving each step of the set-up anew. Anything that changes the
    // voice's own state from outside a render forgets the record.
    struct SteadyVoice
    {
        bool valid = false;
        unsigned banks = 0; // the banks rendered, those on in the shared inputs
        uint64_t sharedStamp = 0;
        uint32_t bendBits = 0;
        int numOscillators[4] {};
        // The call (callMark) whose banks all took their short route with their increments
        // held; 0 for none.
        uint32_t incrementsHeldAt = 0;
    };
    SteadyVoice steadyVoice;
    void forgetSteadyVoice() noexcept { steadyVoice.valid = false; }
    // The shared inputs gathered for the sub-block being rendered (by the synthesiser's voice
    // loop, or here for a voice rendered outside it).
    const SharedVoiceInputs& sharedInputsOfThisCall();
    // The voice's own inputs, read as the record keeps them.
    SteadyVoice ownSteadyInputs (const SharedVoiceInputs& shared) const noexcept;
    // The kept record holds under the shared inputs as they stand now (no route reaches its
    // banks), its own inputs are the same bits, and the voice's state stands as the call that kept
    // it left them; the banks to render are then the record's (the pitch and voice gain routes
    // are the caller's).
    bool rendersSteadily (const SharedVoiceInputs& shared) const noexcept;
    // No matrix route reaches the gain, pan, cents, detune or spread of these banks.
    bool bankRoutesFree (unsigned banks) const noexcept;
    // After a call of the full set-up: keeps the inputs gathered at its start where the call left
    // the voice in a state the next call with the same inputs would find standing.
    void keepSteadyVoice (const RoutingBuffers& buffers, const SharedVoiceInputs& shared, const SteadyVoice& own,
                          unsigned rendered) noexcept;
    // No old note's tail sounds, and each bank one sounded in beside those rendered holds a buffer
    // still clear in this host block: the banks' sums would add nothing of them.
    bool tailAddsNothing (const RoutingBuffers& buffers, unsigned rendered) const noexcept;
    // The sub-block of a voice whose record holds: what the full set-up would do with every step
    // standing, in the same order. False, with nothing changed, where the record does not hold.
    bool renderSteadyVoiceBlock (RoutingBuffers& buffers, int startSample, int numSamples, const SharedVoiceInputs& shared);
    bool takesBank (int bank, unsigned rendered, float globalBend);
    void spreadBank (juce::AudioBuffer<float>& out, int bank, int startSample, int numSamples) noexcept;
    static void applyEnvelope (juce::AudioBuffer<float>& out, const float* env, int startSample, int numSamples) noexcept;
    void applyBankEnvelopes (RoutingBuffers& buffers, unsigned rendered, int startSample, int numSamples);
    void addBankSums (RoutingBuffers& buffers, unsigned summed, int startSample, int numSamples);
    // The amplitude envelope a source's choice names, from startSample on.
    const float* amplitudeEnvelope (const RoutingBuffers& buffers, const std::atomic<float>* choice, int startSample) const noexcept;

    // The pan law's cosine and sine of the angle a source last stood at: a pan that does not move
    // asks for the same two values at every sub-block, which at blocks of a few samples cost more
    // than the gains themselves. The angle starts as not-a-number, which equals nothing.
    struct PanLaw
    {
        float angle = std::numeric_limits<float>::quiet_NaN();
        float cosine = 1.0f, sine = 0.0f;
        void take (float a) noexcept
        {
            if (a == angle)
                return;
            angle = a;
            cosine = std::cos (a);
            sine = std::sin (a);
        }
    };
    // The four banks, the noise and the sampler.
    PanLaw panLaws[6];

    // A source's two channel gains while its pan and gain ramps stand still: then they are a
    // function of the two targets and the unison count alone, so a sub-block that finds the
    // ramps still at the same targets takes them from here instead of stepping the ramps and
    // working the pan law again. Keyed by the targets' bits, so no value can stand for another.
    struct SteadyPanGain
    {
        bool valid = false;
        int unison = 0;
        uint32_t panBits = 0, gainBits = 0;
        float left = 0.0f, right = 0.0f;
    };
    SteadyPanGain steadyPanGains[6];

    // The bank renders' short route (CQUOXSingleNoteBanks.cpp) -------------------------------------
    // A bank whose pitch stands, with no position, phase, morph, transform or table change under
    // way and at most one cycle ending in the sub-block, plays its held position with its phases stepped on:
    // the sub-block's render in a few checks and one call. False, with nothing changed, where any
    // check fails (the full render then runs and finds everything as it was).
    bool renderSteadyBank (RoutingBuffers& buffers, int bank, int startSample, int numSamples);
    // renderBankOscillators' full render, out of line: the short route does not set up its frame.
    [[gnu::noinline]] void renderBankInFull (RoutingBuffers& buffers, int bank, int startSample, int numSamples, BankPitchUpdate* pitch);

    // The short route where a cycle begins ------------------------------------------------------
    // Whether the full render, where a cycle begins (at the sub-block's start while the segment
    // is at a cycle start, and after the cycle end in the sub-block where cycleEnds), would find
    // the state it stores already held: then it renders the held position, which the short route
    // does. The new cycle plays nextPosition, the standing position ramp's value.
    [[gnu::noinline]] bool cycleStartsHeld (int bank, int type, bool cycleEnds, float nextPosition) const;

    // The steady voice's bank route in line (CQUOXSingleNote.cpp) ----------------------------------
    // renderSteadyBank's steps, in line in the steady voice's call where it renders one bank (most
    // patches: every voice takes them at every call); renderSteadyBank is the same steps out of
    // line, for the full set-up and a steady voice of several banks.
    inline bool takeSteadyBankRoute (RoutingBuffers& buffers, int bank, int startSample, int numSamples);

public:
    // The held increments of a steady voice ------------------------------------------------------
    // A steady call whose banks all took their short route leaves every oscillator's pitch inputs
    // and held update as it found them (only the set-up, or a call from outside a render that
    // forgets the steady record, writes them); the next call, where it is steady too, asks the
    // oscillators for their switches alone. Tests turn that off (for a voice that proves its held
    // increments at every call) and count the calls that took it.
    bool keepsHeldIncrements = true;
    uint32_t heldIncrementsKept = 0;
    // Moves at every call that reaches the set-up: a record names the call that made it.
    uint32_t callMark = 0;
    // The steady record's increments were found held by the call just before this one, which
    // left them so (a mark that wrapped to 0 names none).
    bool heldIncrementsStand() const noexcept
    {
        const uint32_t at = steadyVoice.incrementsHeldAt;
        return keepsHeldIncrements && at != 0 && at + 1 == callMark;
    }
};
