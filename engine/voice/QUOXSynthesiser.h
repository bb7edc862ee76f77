#pragma once

#include "engine/modulation/MSEGKeptHold.h"
#include "engine/voice/QUOXSynthesiserSound.h"
#include "engine/voice/QUOXSynthesiserVoice.h"
#include "engine/voice/SharedVoiceInputs.h"
#include "engine/wavetable/CopyableAtomic.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>
#include <vector>

class CQUOXPoly;
class CQUOXSettings;
struct RoutingBuffers;

// The engine's polyphonic voice manager: poly modes Mono, Poly4 and Poly16, legato, mono note
// priority, chord glide hooks, voice stealing, MIDI dispatch with MPE, and the sub-block renderer
// that runs the modulators, the voices and the filter slots.
class QUOXSynthesiser
{
public:
    static constexpr int kNumVoices = 16;

    QUOXSynthesiser();
    virtual ~QUOXSynthesiser();

    virtual void noteOn (int channel, int note, float velocity);
    virtual void noteOff (int channel, int note, float velocity, bool allowTailOff);
    virtual void allNotesOff (int channel, bool allowTailOff);
    virtual void handlePitchWheel (int channel, int value);
    virtual void handleController (int channel, int number, int value);
    virtual void handleAftertouch (int channel, int note, int value);
    virtual void handleChannelPressure (int channel, int value);
    virtual void handleSustainPedal (int channel, bool down);
    virtual void handleSostenutoPedal (int channel, bool down);
    virtual void handleSoftPedal (int, bool) {}
    virtual void handleProgramChange (int, int) {}
    virtual void setCurrentPlaybackSampleRate (double rate);
    virtual void renderVoices (RoutingBuffers& buffers, int startSample, int numSamples);
    virtual QUOXSynthesiserVoice* findFreeVoice (QUOXSynthesiserSound* sound, int channel, int note, bool steal);
    virtual QUOXSynthesiserVoice* findVoiceToSteal (QUOXSynthesiserSound* sound, int channel, int note);
    virtual QUOXSynthesiserVoice* findActiveVoiceToSteal (QUOXSynthesiserSound* sound, int channel, int note);
    virtual void handleMidiEvent (const juce::MidiMessage& message);

    void startVoice (QUOXSynthesiserVoice* voice, QUOXSynthesiserSound* sound, int channel, int note, float velocity);
    void stopVoice (QUOXSynthesiserVoice* voice, bool allowTailOff, float velocity);
    QUOXSynthesiserVoice* addVoice (std::unique_ptr<QUOXSynthesiserVoice> voice);
    void addSound (std::unique_ptr<QUOXSynthesiserSound> sound);
    // Clears the held keys, chord tables, wheels and timbre tables (prepare).
    void resetPlayingState();
    // Sizes the filter-stage scratch buffer (prepare); the voices were prepared just before, so
    // what is kept of them is dropped here too.
    void prepareScratch (int samplesPerBlock);

    bool mpeActive() const;
    int highestHeldKey() const;
    // The envelopes' held steps kept from one block to the next: dropped, the next block works
    // them out afresh (tests compare both ways).
    void forgetKeptHolds();
    bool keepsHeldEnvelopes() const;
    // The oldest, newest and oldest held voice found by the last scan, kept while no voice's note
    // state moved: dropped, the next block scans the voices afresh (tests compare both ways).
    void forgetVoiceScan() noexcept { voiceScan.valid = false; }
    bool keepsVoiceScan() const noexcept { return voiceScan.valid; }
    // The envelope players found idle, kept while none began to play: dropped, the next block
    // looks at every player again (tests compare both ways).
    void forgetIdlePlayers() noexcept { idlePlayers.valid = false; }
    // The voices found resting free, kept while no voice's note state moved and no envelope
    // player began to play: dropped, the next block asks every voice again (tests compare both ways).
    void forgetRestingVoices() noexcept { restingVoices.valid = false; }
    bool keepsRestingVoices() const noexcept { return restingVoices.valid && restingVoices.places != 0; }
    bool keepsIdlePlayers() const noexcept
    {
        if (! idlePlayers.valid)
            return false;
        for (const auto places : idlePlayers.places)
            if (places != 0)
                return true;
        return false;
    }

    int mpeMasterChannel = 1;
    juce::CriticalSection lock;
    std::vector<std::unique_ptr<QUOXSynthesiserVoice>> voices;
    std::vector<std::unique_ptr<QUOXSynthesiserSound>> sounds;
    int pitchWheelByChannel[17] {};
    double sampleRate = 0.0;
    uint32_t noteOnCounter = 0;
    int minimumSubBlockSize = 32;
    bool strictSubBlocks = false;
    bool stealNotes = true;
    uint32_t sustainPedalsDown = 0;
    // Also read by the editor's views on the message thread.
    CopyableAtomic<int> newestVoiceNumber { -1 };
    int oldestVoiceNumber = -1;
    int oldestKeyDownVoiceNumber = -1;
    uint8_t heldKeys[256] {};
    int64_t keyDownTimeMs[256] {};
    int heldKeyCount = 0;
    uint8_t oldChordKeys[256] {};
    uint8_t newChordKeys[256] {};
    bool chordGlidePending = false;
    int chordGlideIndex = 0;
    int chordWindowSamples = 0;
    CQUOXSettings* settings = nullptr;
    CQUOXPoly* poly = nullptr;
    uint8_t ccTimbreLowBits[17] {};
    int ccTimbreByChannel[17] {};

private:
    void fastReleaseVoice (QUOXSynthesiserVoice* voice);
    void restartGlobalLFOs();
    void renderModulators (RoutingBuffers& buffers, int startSample, int numSamples);
    // Plays MSEG m's kept held step for the players that took it in the last block and still
    // hold; returns them, one bit per place in the voice list.
    uint32_t playKeptHolds (int m, RoutingBuffers& buffers, int startSample, int numSamples, int numVoiceBits);
    // Applies the matrix to MSEG m's sustain and times (or steps) for one voice at one sample.
    void modulateEnvelope (int m, int voice, int sample);
    void renderFilterSlot (RoutingBuffers& buffers, int slot, int startSample, int numSamples);

    juce::AudioBuffer<float> filterScratchBuffer;
    // MSEG 1 to 5's held steps from the last block (renderModulators).
    std::array<MSEGKeptHold, 5> keptHolds;

    // Sets oldestVoiceNumber, newestVoiceNumber and oldestKeyDownVoiceNumber from the voices,
    // scanning them only when one's note state moved since the last scan (renderModulators).
    void findOldestAndNewestVoices();
    struct VoiceScan
    {
        bool valid = false, anySounding = false;
        uint32_t revision = 0;
        const void* voiceList = nullptr;
        size_t numVoices = 0;
        // Voice numbers, -1 where the scan found none.
        int oldest = -1, newest = -1, oldestKeyDown = -1;
    };
    VoiceScan voiceScan;

    // Kept idle envelope players: the places in the voice list whose player of MSEG m was found
    // not playing, while no player has begun to play since (CQUOXMSEGEnvelope::restRevision) and
    // the voice list is the same. The look for a player of a held envelope that the kept step did
    // not play passes them by: each is a voice a whole page away (renderModulators).
    struct IdlePlayers
    {
        bool valid = false;
        uint32_t revision = 0;
        const void* voiceList = nullptr;
        size_t numVoices = 0;
        uint32_t places[5] {};
    };
    IdlePlayers idlePlayers;

    // Kept resting voices: the places in the voice list (the first sixteen) whose voice rested
    // free at its last call. Only a note start (a note moves the voice state revision, and its
    // players starting move CQUOXMSEGEnvelope::restRevision) or a prepare wakes a resting voice,
    // so while both revisions and the voice list stand the render passes them by without a look
    // at each voice, a whole page away (renderVoices).
    struct RestingVoices
    {
        bool valid = false;
        uint32_t voiceRevision = 0, restRevision = 0;
        const void* voiceList = nullptr;
        size_t numVoices = 0;
        uint32_t places = 0;
    };
    RestingVoices restingVoices;

public:
    // The inputs every playing voice's steady record shares, gathered once per sub-block by
    // renderVoices before the first voice renders.
    SharedVoiceInputs sharedVoiceInputs;

private:
    // What renderFilterSlot knows of the first sixteen voices for each slot between calls: whether
    // voice i is voice number i, their silent flags of the slot (which only that function and a
    // voice's preparation write), which voices' inputs of the slot are clear, and which bank
    // entries hold buffers. It stands while the voice list, the routing buffers, the bank's
    // entries and CQUOXVcf::jumpRaises stand: every preparation of a voice resets its filters,
    // which raises. Last among the members, so that none before it moves.
    struct FilterSlotVoices
    {
        bool valid = false;
        bool numbersAreIndices = false;
        uint16_t silent = 0;      // bit i: voice i's silent flag of the slot
        uint16_t clearInputs = 0; // bit i: voice i's input of the slot holds the is-clear flag
        uint16_t handed = 0;      // bit i: the bank's entry i holds buffers of this slot's call
        const void* voiceList = nullptr;
        size_t numVoices = 0;
        uint64_t raises = 0, bankEpoch = 0, buffersSet = 0;
        const RoutingBuffers* buffers = nullptr;
    };
    FilterSlotVoices filterSlotVoices[3];
};
