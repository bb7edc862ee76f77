// Proves that a steady-state block allocates and frees nothing: the global allocation functions are
// replaced for this test program and count while a thread-local flag is raised around processBlock.
#include "bench/voice/VoiceScenarios.h"
#include "engine/voice/CQUOXXperience.h"
#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

// The C library's own allocator, under the replacements below. A sanitizer build keeps the
// sanitizer's malloc, which replacing would break: there only new and delete are counted.
#if ! defined (__SANITIZE_THREAD__) && ! defined (__SANITIZE_ADDRESS__)
#define QUOX_COUNTS_MALLOC 1
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void __libc_free (void*);
#define QUOX_RAW_MALLOC __libc_malloc
#define QUOX_RAW_FREE __libc_free
#else
#define QUOX_COUNTS_MALLOC 0
#define QUOX_RAW_MALLOC std::malloc
#define QUOX_RAW_FREE std::free
#endif

namespace
{
thread_local bool counting = false;
thread_local int allocations = 0;
thread_local int deallocations = 0;

void* allocate (std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* p = QUOX_RAW_MALLOC (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    if (p != nullptr && counting)
        ++deallocations;
    QUOX_RAW_FREE (p);
}

struct CountingScope
{
    CountingScope()
    {
        allocations = deallocations = 0;
        counting = true;
    }
    ~CountingScope() { counting = false; }
};

// What one rendered block allocated and freed.
struct BlockCounts
{
    int allocated = 0, freed = 0;
    int total() const noexcept { return allocated + freed; }
    BlockCounts& operator+= (BlockCounts other) noexcept
    {
        allocated += other.allocated;
        freed += other.freed;
        return *this;
    }
};

// Clears the buffer and renders one block with the allocations and frees inside it counted.
BlockCounts renderCounted (QUOXAudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    CountingScope scope;
    processor.processBlock (buffer, midi);
    return { allocations, deallocations };
}
} // namespace

// The framework's containers allocate through malloc and realloc rather than new: those count too.
#if QUOX_COUNTS_MALLOC
extern "C" void* malloc (std::size_t size)
{
    if (counting)
        ++allocations;
    return __libc_malloc (size);
}
extern "C" void* calloc (std::size_t count, std::size_t size)
{
    if (counting)
        ++allocations;
    return __libc_calloc (count, size);
}
extern "C" void* realloc (void* p, std::size_t size)
{
    if (counting)
        ++allocations;
    return __libc_realloc (p, size);
}
extern "C" void free (void* p)
{
    if (p != nullptr && counting)
        ++deallocations;
    __libc_free (p);
}
#endif

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }

using VoiceScenarios::Scenario;

TEST (AudioThreadAllocation, TheCounterSeesAllocations)
{
    int* volatile p = nullptr;
    {
        CountingScope scope;
        p = new int (3);
        delete p;
        EXPECT_EQ (allocations, 1);
        EXPECT_EQ (deallocations, 1);
    }
#if QUOX_COUNTS_MALLOC
    {
        juce::MidiBuffer grown;
        CountingScope scope;
        for (int i = 0; i < 64; ++i)
            grown.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), i);
        EXPECT_GT (allocations, 0) << "a framework container growing through realloc is seen as well";
    }
#endif
}

TEST (AudioThreadAllocation, SteadyStateBlocksAllocateNothing)
{
    const std::pair<Scenario, const char*> scenarios[] = { { Scenario::initOneNote, "S1" },
                                                           { Scenario::eightVoices, "S2" },
                                                           { Scenario::sixteenFullVoices, "S3" },
                                                           { Scenario::silence, "S4" },
                                                           { Scenario::pitchVibrato, "S5" },
                                                           { Scenario::perVoiceVibrato, "per-voice vibrato" },
                                                           { Scenario::centsVibrato, "LFO on cents" },
                                                           { Scenario::typicalEnvelopeAndPosition, "envelope on cutoff, LFO on position" },
                                                           { Scenario::padFourRoutings, "pad with four routings" } };
    for (auto [scenario, name] : scenarios)
    {
        QUOXAudioProcessor processor;
        VoiceScenarios::start (processor, scenario, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.ensureSize (256);
        BlockCounts counts;
        for (int block = 0; block < 32; ++block)
        {
            counts += renderCounted (processor, buffer, midi);
        }
        EXPECT_EQ (counts.allocated, 0) << name;
        EXPECT_EQ (counts.freed, 0) << name;
    }
}

TEST (AudioThreadAllocation, NotesAndSampleHandOverAllocateNothing)
{
    QUOXAudioProcessor processor;
    VoiceScenarios::start (processor, Scenario::initOneNote, 512);
    processor.setParameterText ("m_bSamplerOnOff", "On", false);
    auto sample = std::make_unique<QUOXSamplerSound>();
    sample->data.setSize (1, 48000);
    sample->data.clear();
    sample->midiNotes.setRange (0, 128, true);
    auto& sound = *processor.engine.poly.synthesiser.sounds.front();
    sound.publishSound (std::move (sample));

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (256);
    BlockCounts counts;
    for (int block = 0; block < 16; ++block)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + block, (juce::uint8) 90), 100);
        midi.addEvent (juce::MidiMessage::noteOff (1, 39 + block, (juce::uint8) 0), 300);
        counts += renderCounted (processor, buffer, midi);
    }
    EXPECT_EQ (counts.allocated, 0);
    EXPECT_EQ (counts.freed, 0) << "the replaced sound is freed later, off the audio thread";
    EXPECT_NE (sound.playingSound(), nullptr);
}

TEST (AudioThreadAllocation, ArpeggiatorAllocatesNothingOnceRunning)
{
    QUOXAudioProcessor processor;
    processor.setParameterText ("m_bARPOnOff", "On", false);
    processor.setParameterText ("m_fARPSpeed", "20", false);
    VoiceScenarios::start (processor, Scenario::initOneNote, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    for (int block = 0; block < 8; ++block)
    {
        midi.clear();
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
    int allocated = 0;
    for (int block = 0; block < 32; ++block)
    {
        midi.clear();
        allocated += renderCounted (processor, buffer, midi).total();
    }
    EXPECT_EQ (allocated, 0);
    EXPECT_GT (processor.engine.poly.numNotesPlaying(), 0) << "the arpeggiator keeps playing the held key";
}

TEST (AudioThreadAllocation, ModulatedBanksAndAnEditedTableFadeAllocateNothing)
{
    // Bank A: a two-position table swept by LFO 1, a phase offset, FM from bank B; bank B under a
    // fixed wave transform; then an edited table fades into the held note.
    QUOXAudioProcessor processor;
    auto twoPositions = [&processor] (int harmonic) {
        auto table = std::make_shared<CQUOXWaveTable> (&processor.engine.m_settingsObject);
        for (int p = 0; p < 2; ++p)
        {
            table->addPosition();
            std::vector<float> cycle ((size_t) CQUOXWaveTable::kCycleLength);
            for (size_t s = 0; s < cycle.size(); ++s)
                cycle[s] = (float) std::sin (6.283185307179586 * (double) ((p + 1) * harmonic) * (double) s / (double) cycle.size());
            table->setNaiveTable (p, cycle, true, CQUOXWaveTable::kFrequencyModeSharp);
        }
        return table;
    };
    auto& bankA = *processor.engine.poly.oscillatorBanks[0];
    bankA.setWaveTable (twoPositions (1));
    for (const auto& [id, text] : { std::pair { "m_fOscPhase_OscA", "25" }, { "m_uWTFX_OscA", "FM-from-Next" }, { "m_fWTFXVal_OscA", "2" },
                                    { "m_bOscOnOff_OscB", "On" }, { "m_uWTFX_OscB", "HardSync" }, { "m_fWTFXVal_OscB", "8" },
                                    { "m_uModMatSrce1", "LFO1" }, { "m_uModMatDest1", "OscAWTPos" }, { "m_fModMatVal1", "80" },
                                    { "m_fLFOFreq_LFO1", "5" } })
        processor.setParameterText (id, text, false);
    VoiceScenarios::start (processor, Scenario::initOneNote, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (256);
    auto edited = twoPositions (3);
    BlockCounts counts;
    for (int block = 0; block < 48; ++block)
    {
        if (block == 16)
            bankA.setChangedWaveTable (edited); // editor side, outside the counted block
        counts += renderCounted (processor, buffer, midi);
    }
    EXPECT_EQ (counts.allocated, 0);
    EXPECT_EQ (counts.freed, 0) << "the replaced table goes back to the bank, freed off the audio thread";
    EXPECT_EQ (bankA.getCurrentWaveTable(), edited);
    EXPECT_EQ (processor.engine.poly.singleNotes[0]->bankWaveTable[0], edited);
}

// A wave transform's amount swept while a chord plays rebuilds and archives transformed copies on
// the audio thread block after block, well past what one position's transform cache holds; every
// entry it fills must reuse storage reserved when the table was handed over. Both sweeps run: the
// host moving the amount between blocks, and an LFO moving it inside the blocks per voice.
TEST (AudioThreadAllocation, TransformAmountSweepWhileNotesPlayAllocatesNothing)
{
    struct Sweep { const char* name; bool byLfo; };
    for (const auto& sweep : { Sweep { "host", false }, Sweep { "LFO", true } })
    {
        QUOXAudioProcessor processor;
        processor.setParameterText ("m_uWTFX_OscA", "Bend+", false);
        processor.setParameterText ("m_fWTFXVal_OscA", "10", false);
        processor.setParameterText ("m_bOscOnOff_OscB", "On", false);
        processor.setParameterText ("m_uWTFX_OscB", "HardSync", false);
        if (sweep.byLfo)
            for (const auto& [id, text] : { std::pair { "m_uModMatSrce1", "LFO1" }, { "m_uModMatDest1", "OscAWTFXVal" },
                                            { "m_fModMatVal1", "80" }, { "m_uModMatSrce2", "LFO1" },
                                            { "m_uModMatDest2", "OscBWTFXVal" }, { "m_fModMatVal2", "60" },
                                            { "m_fLFOFreq_LFO1", "3" } })
                processor.setParameterText (id, text, false);
        VoiceScenarios::start (processor, Scenario::eightVoices, 256);

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (256);
        BlockCounts counts;
        float peak = 0.0f;
        for (int block = 0; block < 400; ++block)
        {
            if (! sweep.byLfo)
            {
                // 0 to 100 and back in steps of 0.5: far more distinct amounts than a cache holds.
                const float amount = 100.0f - std::abs (100.0f - 0.5f * (float) block);
                processor.setParameterText ("m_fWTFXVal_OscA", juce::String (amount), false);
                processor.setParameterText ("m_fWTFXVal_OscB", juce::String (100.0f - amount), false);
            }
            counts += renderCounted (processor, buffer, midi);
            peak = std::max (peak, buffer.getMagnitude (0, buffer.getNumSamples()));
        }
        EXPECT_EQ (counts.allocated, 0) << sweep.name;
        EXPECT_EQ (counts.freed, 0) << sweep.name;
        EXPECT_GT (peak, 0.01f) << sweep.name << ": the chord must sound through the sweep";
        // The sweep went through the cache, which stayed inside what was reserved for it.
        auto table = processor.engine.poly.oscillatorBanks[0]->getCurrentWaveTable();
        ASSERT_NE (table, nullptr);
        EXPECT_GT (table->positions[0].numCachedWaveTableFreqs, 0) << sweep.name;
        EXPECT_LE (table->getTransformCacheStorageCount(), CQUOXWaveTable::kCacheStorageBudget) << sweep.name;
    }
}

// An editor's copy leaves its positions' transformed cycles empty, and a position duplicated there
// is copied with no room at all; handed over, it is played with a wave transform switched on.
TEST (AudioThreadAllocation, TransformOnAPositionDuplicatedInAnEditedCopyAllocatesNothing)
{
    QUOXAudioProcessor processor;
    VoiceScenarios::start (processor, Scenario::initOneNote, 512);
    auto& bank = *processor.engine.poly.oscillatorBanks[0];
    std::shared_ptr<CQUOXWaveTable> edited;
    bank.getWaveTableForEditing (edited, true, true);
    ASSERT_NE (edited, nullptr);
    edited->duplicatePosition (0, 0);
    ASSERT_EQ (edited->positions[0].transformedCycle.capacity(), 0u) << "the case this test is about";
    bank.setChangedWaveTable (edited);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (256);
    auto run = [&] (int blocks)
    {
        int counted = 0;
        for (int block = 0; block < blocks; ++block)
        {
            counted += renderCounted (processor, buffer, midi).total();
        }
        return counted;
    };
    EXPECT_EQ (run (16), 0);
    ASSERT_EQ (bank.getCurrentWaveTable(), edited);
    processor.setParameterText ("m_uWTFX_OscA", "Bend+", false);
    processor.setParameterText ("m_fWTFXVal_OscA", "40", false);
    EXPECT_EQ (run (8), 0);
    EXPECT_EQ (edited->positions[0].tablesTransformed.load(), 1) << "the duplicated position played transformed";
}

// The audio thread may take an editor's fresh copy at its next block, before the editor hands it
// over: a copy made without its band-limited tables must not be built there.
TEST (AudioThreadAllocation, EditorsCopyTakenBeforeItIsHandedOverAllocatesNothing)
{
    for (const bool copyTables : { false, true })
    {
        QUOXAudioProcessor processor;
        VoiceScenarios::start (processor, Scenario::initOneNote, 512);
        auto& bank = *processor.engine.poly.oscillatorBanks[0];
        std::shared_ptr<CQUOXWaveTable> edited;
        bank.getWaveTableForEditing (edited, true, copyTables);
        ASSERT_NE (edited, nullptr);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        int counted = 0;
        float peak = 0.0f;
        for (int block = 0; block < 16; ++block)
        {
            counted += renderCounted (processor, buffer, midi).total();
            peak = std::max (peak, buffer.getMagnitude (0, buffer.getNumSamples()));
        }
        EXPECT_EQ (counted, 0) << "copy with tables: " << copyTables;
        EXPECT_EQ (bank.getCurrentWaveTable(), edited) << "the copy is played before any hand-over";
        EXPECT_GT (peak, 0.01f) << "the note sounds through the copy";
    }
}

// What the editor does while notes play: keys on the keyboard state, on-screen wheel moves, MIDI
// wheels published for the editor, meter reads, and the sampler editor's edits and loop changes,
// all made between the counted blocks as the message thread would.
TEST (AudioThreadAllocation, KeyboardWheelsMeterReadsAndSampleEditsAllocateNothing)
{
    QUOXAudioProcessor processor;
    VoiceScenarios::start (processor, Scenario::initOneNote, 512);
    processor.setParameterText ("m_bSamplerOnOff", "On", false);
    auto sample = std::make_unique<QUOXSamplerSound>();
    sample->data.setSize (2, 24000);
    sample->data.clear();
    sample->midiNotes.setRange (0, 128, true);
    processor.setSamplerSound (std::move (sample));

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Room for the host's own four events only: what the keyboard and the wheels add must not
    // make the host's buffer grow.
    midi.ensureSize (64);
    using Wheel = QUOXWheelEventQueue::Wheel;
    auto editorCopy = processor.copySamplerSoundForEditing();
    BlockCounts counts;
    float levels = 0.0f;
    uint32_t seenBend = 0;
    int bend = 0;
    for (int block = 0; block < 46; ++block)
    {
        // Message thread, between blocks.
        if (block % 3 == 0)
            processor.keyboardState.noteOn (2, 48 + block % 24, 0.8f);
        if (block % 3 == 2)
            processor.keyboardState.noteOff (2, 48 + (block - 2) % 24, 0.0f);
        for (int move = 0; move < 5; ++move)
        {
            processor.wheelEventQueue.push (Wheel::pitchBend, 8192 + 300 * move * (block % 2 == 0 ? 1 : -1));
            processor.wheelEventQueue.push (Wheel::modWheel, (block * 5 + move) % 128);
        }
        if (block == 10)
            processor.publishEditedSamplerSound (*editorCopy);
        if (block == 20)
            processor.setSamplerLoop (true, 100, 20000);
        for (int ch = 0; ch < processor.vuMeterSource.getNumChannels(); ++ch)
            levels += processor.vuMeterSource.getRMSLevel (ch) + processor.vuMeterSource.getChannel (ch).peak.load();
        processor.midiPitchBend.takeChange (seenBend, bend);

        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 60 + block % 12, (juce::uint8) 90), 40);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 4000 + block * 100), 80);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block), 120);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60 + (block + 11) % 12), 300);
        counts += renderCounted (processor, buffer, midi);
    }
    EXPECT_EQ (counts.allocated, 0);
    EXPECT_EQ (counts.freed, 0);
    EXPECT_GT (levels, 0.0f) << "the meter saw the notes";
    EXPECT_GT (processor.midiPitchBend.getChangeCount(), 0u);
    EXPECT_TRUE (processor.keyboardState.isNoteOn (2, 48 + 45 % 24)) << "the last key played on screen is held";
}

TEST (AudioThreadAllocation, AFullKeyboardQueueAndABurstOfIncomingNotesAllocateNothing)
{
    QUOXAudioProcessor processor;
    VoiceScenarios::start (processor, Scenario::initOneNote, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (2048);
    BlockCounts counts;
    for (int round = 0; round < 3; ++round)
    {
        // Message thread: more clicks than the keyboard's queue holds and every wheel moved, all
        // merged into one block.
        for (int click = 0; click < 600; ++click)
        {
            const int note = 30 + click % 60;
            if (processor.keyboardState.isNoteOn (2, note))
                processor.keyboardState.noteOff (2, note, 0.0f);
            else
                processor.keyboardState.noteOn (2, note, 0.7f);
        }
        processor.wheelEventQueue.push (QUOXWheelEventQueue::Wheel::pitchBend, 9000 + round);
        processor.wheelEventQueue.push (QUOXWheelEventQueue::Wheel::modWheel, 10 + round);
        // Incoming: notes on every channel and all-notes-off, all recorded for the keys shown.
        midi.clear();
        for (int channel = 1; channel <= 16; ++channel)
        {
            for (int note = 0; note < 8; ++note)
                midi.addEvent (juce::MidiMessage::noteOn (channel, 70 + note, (juce::uint8) 80), note);
            midi.addEvent (juce::MidiMessage::allNotesOff (channel), 100);
        }
        counts += renderCounted (processor, buffer, midi);
        counts += renderCounted (processor, buffer, midi);
    }
    EXPECT_EQ (counts.allocated, 0);
    EXPECT_EQ (counts.freed, 0);
    processor.showIncomingKeys();
    EXPECT_FALSE (processor.keyboardState.isNoteOnForChannels (0xffff, 70)) << "the all-notes-off after the notes holds";
}

TEST (AudioThreadAllocation, LongSystemExclusiveMessagesAllocateNothing)
{
    QUOXAudioProcessor processor;
    VoiceScenarios::start (processor, Scenario::initOneNote, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    // A message object of these would hold its bytes on the heap; the notes beside them still play.
    std::vector<juce::uint8> sysex (300, 0x11);
    sysex.front() = 0xf0;
    sysex.back() = 0xf7;
    BlockCounts counts;
    for (int block = 0; block < 16; ++block)
    {
        midi.clear();
        midi.addEvent (sysex.data(), (int) sysex.size(), 10);
        midi.addEvent (juce::MidiMessage::noteOn (1, 50 + block, (juce::uint8) 90), 20);
        midi.addEvent (sysex.data(), (int) sysex.size(), 30);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block), 40);
        counts += renderCounted (processor, buffer, midi);
    }
    EXPECT_EQ (counts.allocated, 0);
    EXPECT_EQ (counts.freed, 0);
    EXPECT_GT (processor.engine.poly.numNotesPlaying(), 1);
}

TEST (AudioThreadAllocation, TheBlockAfterABypassAllocatesNothing)
{
    QUOXAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    VoiceScenarios::start (processor, Scenario::eightVoices, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (256);
    for (int round = 0; round < 3; ++round)
    {
        processor.processBlockBypassed (buffer, midi);
        // The engine is prepared again for the next normal block, by another thread.
        EXPECT_EQ (renderCounted (processor, buffer, midi).total(), 0) << round;
        for (int waited = 0; waited < 60000 && (processor.loaderThreads.isPreparing() || processor.engineSuspend.isSuspended()); waited += 2)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        EXPECT_FALSE (processor.engineSuspend.isSuspended()) << round;
    }
}

TEST (AudioThreadAllocation, BlocksLongerThanPreparedAllocateNothing)
{
    // A host that changed its buffer size without preparing again: the blocks are played in pieces
    // of the prepared size, with nothing grown on this thread.
    QUOXAudioProcessor processor;
    VoiceScenarios::start (processor, Scenario::eightVoices, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (256);
    BlockCounts counts;
    for (const int size : { 512, 1024, 4096, 300, 32768 })
    {
        juce::AudioBuffer<float> buffer (2, size);
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + size % 30, (juce::uint8) 90), size / 2 + 3);
        midi.addEvent (juce::MidiMessage::noteOff (1, 40 + size % 30), size - 1);
        counts += renderCounted (processor, buffer, midi);
        EXPECT_GT (buffer.getMagnitude (0, size), 0.0f) << size;
    }
    EXPECT_EQ (counts.allocated, 0);
    EXPECT_EQ (counts.freed, 0);
}
