// Offline renders through the processor: what a player hears from the voice engine.
#include "engine/voice/CQUOXXperience.h"
#include "processor/QUOXAudioProcessor.h"
#include "engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

using namespace VoiceRenderHarness;

TEST (QUOXVoiceRender, InitPatchNote60SoundsAt261Hz)
{
    auto processor = makeProcessor();
    // The first 4800 samples are left out of the measurement, which leaves a steady window of
    // exactly one second for the frequency.
    const auto out = render (*processor, { on (0, 60) }, 48000 + 4800);
    // Checked first because the strongest frequency of a silent render would mean nothing.
    EXPECT_GT (rms (out.left, 4800, 52800), 0.01);
    const double f = peakFrequency (out.left, 4800, 52800, 48000.0);
    // 0.1 cent at 261.63 Hz is 0.0151 Hz.
    const double cents = 1200.0 * std::log2 (f / 261.6255653);
    EXPECT_NEAR (cents, 0.0, 0.1) << f;
}

TEST (QUOXVoiceRender, ChordVoiceCountFollowsThePolyMode)
{
    struct Case
    {
        const char* mode;
        const char* legato;
        int expected;
    };
    // The six keys 48, 51, 54, 57, 60 and 63 all stay down. Mono keeps one voice with or without
    // legato, Poly4 stops at its limit of four, and Poly16 has room for all six.
    const Case cases[] = { { "Mono", "On", 1 }, { "Mono", "Off", 1 }, { "Poly4", "On", 4 }, { "Poly16", "On", 6 } };
    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        processor->setParameterText ("m_uPolyMode", c.mode, false);
        processor->setParameterText ("m_bLegatoMode", c.legato, false);
        std::vector<Event> chord;
        for (int i = 0; i < 6; ++i)
            chord.push_back (on (64 * i, 48 + 3 * i));
        // The last key goes down at sample 320, so the whole chord has been handled long before
        // the count is read.
        render (*processor, chord, 9600);
        EXPECT_EQ (processor->engine.poly.numNotesPlaying(), c.expected) << c.mode << " legato " << c.legato;
    }
}

TEST (QUOXVoiceRender, MonoLegatoReturnsToTheHighestHeldKey)
{
    auto processor = makeProcessor();
    processor->setParameterText ("m_uPolyMode", "Mono", false);
    processor->setParameterText ("m_bLegatoMode", "On", false);
    // The reference stays good across both renders: the engine keeps its voices between calls, and
    // event positions start again from 0 in each call.
    auto& voice0 = *processor->engine.poly.singleNotes[0];
    render (*processor, { on (0, 67), on (2048, 60), on (4096, 64) }, 6144);
    // A key press takes the newest key: 64 sounds although 67 is higher and still held. The
    // highest key counts only when a key is released.
    EXPECT_EQ (voice0.currentNote, 64);
    EXPECT_EQ (processor->engine.poly.numNotesPlaying(), 1);
    render (*processor, { off (0, 64) }, 4800);
    EXPECT_EQ (voice0.currentNote, 67) << "G is the highest held key, not C, the last pressed";
    EXPECT_EQ (processor->engine.poly.numNotesPlaying(), 1);
    // The voice kept sounding through the return: it did not retrigger its envelope.
    EXPECT_FALSE (voice0.vca.released);
}

TEST (QUOXVoiceRender, Poly4StealingOrder)
{
    struct Case
    {
        const char* name;
        std::vector<Event> before; // rendered first
        int newNote;
        std::vector<int> expectedNotes; // sorted notes of the active voices afterwards
    };
    // The protected lowest and highest notes are judged among the notes already sounding. In the
    // third case 72 is the oldest but the highest, and 60 is the lowest, so 64 goes. Had the new
    // 50 counted as the lowest, 60 would have lost its protection and gone instead. In the second
    // case the released 67 goes although 64 is older.
    const std::vector<Case> cases = {
        { "oldest unprotected key-down voice", { on (0, 60), on (64, 64), on (128, 67), on (192, 72) }, 76, { 60, 67, 72, 76 } },
        { "a released voice before a held one", { on (0, 60), on (64, 64), on (128, 67), on (192, 72), off (256, 67) }, 76, { 60, 64, 72, 76 } },
        { "the lowest and highest notes are protected", { on (0, 72), on (64, 60), on (128, 64), on (192, 67) }, 50, { 50, 60, 67, 72 } },
    };
    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        processor->setParameterText ("m_uPolyMode", "Poly4", false);
        // The old notes get a render of their own so that they are sounding before the new key
        // asks for a voice.
        render (*processor, c.before, 1024);
        render (*processor, { on (0, c.newNote) }, 512);
        std::vector<int> notes;
        for (auto* v : processor->engine.poly.singleNotes)
            if (v->isVoiceActive())
                notes.push_back (v->currentNote);
        // Which voice slot plays which note is not part of the rule, so the notes are compared in
        // sorted order.
        std::sort (notes.begin(), notes.end());
        EXPECT_EQ (notes, c.expectedNotes) << c.name;
    }
}

TEST (QUOXVoiceRender, StolenVoiceFadesWhileTheNewNoteStarts)
{
    // Poly4: the stolen voice must not be the one that restarts.
    auto processor = makeProcessor();
    processor->setParameterText ("m_uPolyMode", "Poly4", false);
    render (*processor, { on (0, 60), on (64, 64), on (128, 67), on (192, 72) }, 1024);
    // Only 64 samples, about 1.3 ms at 48 kHz: the 20 ms fade of 960 samples must still be running
    // when the envelopes are read.
    render (*processor, { on (0, 76) }, 64);
    int fading = 0;
    for (auto* v : processor->engine.poly.singleNotes)
        if (! v->isVoiceActive() && v->vca.envelopes[0].active && v->vca.envelopes[0].fastRelease)
            ++fading;
    EXPECT_EQ (fading, 1) << "the stolen voice keeps its 20 ms fade";
    // Three of the old notes and the new one; the fading voice is not counted as playing.
    EXPECT_EQ (processor->engine.poly.numNotesPlaying(), 4);

    // Poly16 with all voices busy: the stolen voice restarts at once, and its old note fades on.
    auto full = makeProcessor();
    std::vector<Event> chord;
    for (int i = 0; i < 16; ++i)
        chord.push_back (on (32 * i, 40 + i));
    render (*full, chord, 2048);
    render (*full, { on (0, 90) }, 64);
    // No voice is spare here, so the voice itself already plays the new note and its tail carries
    // the rest of the old one.
    int tails = 0;
    for (auto* v : full->engine.poly.singleNotes)
        tails += v->tail.active ? 1 : 0;
    EXPECT_EQ (tails, 1);
    // The fade ends within 20 ms.
    render (*full, {}, 1024);
    // By now 64 + 1024 = 1088 samples have passed since the steal, more than the 960 of the fade.
    for (auto* v : full->engine.poly.singleNotes)
        EXPECT_FALSE (v->tail.active);
}

TEST (QUOXVoiceRender, BlockSizeIndependenceAtEventCuts)
{
    // Events on a 32-sample grid are cut at the same samples for every host block size.
    std::vector<Event> events = { on (0, 60), on (3200, 64), on (6400, 67), off (9600, 60), on (12800, 72), off (16000, 64) };
    std::vector<Render> renders;
    // With blocks of 32 the events fall on block starts; with 4096 most of them fall inside a
    // block, which the engine has to cut there.
    for (int block : { 32, 64, 512, 4096 })
    {
        auto processor = makeProcessor (48000.0, block);
        processor->setParameterText ("m_iNumOscs_OscA", "3", false);
        processor->setParameterText ("m_fOscDetune_OscA", "30", false);
        renders.push_back (render (*processor, events, 24576, block));
    }
    // The render in blocks of 32 is the reference for the others.
    for (size_t r = 1; r < renders.size(); ++r)
    {
        double worst = 0.0;
        for (size_t i = 0; i < renders[0].left.size(); ++i)
            worst = std::max ({ worst, (double) std::abs (renders[r].left[i] - renders[0].left[i]),
                                (double) std::abs (renders[r].right[i] - renders[0].right[i]) });
        // Equal up to float rounding of the per-block constant gains.
        EXPECT_LT (worst, 1.0e-5) << "render " << r;
    }
    // Silent renders would agree too, so the reference must be audible.
    EXPECT_GT (rms (renders[0].left, 0, renders[0].left.size()), 0.01);
}

TEST (QUOXVoiceRender, RoutingToTheMaster)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> settings;
        double expectedRatio; // level relative to oscillator A routed once to the master
    };
    // Naming the master in both routings counts once for an oscillator but twice for a filter,
    // hence 1.0 against 2.0.
    const std::vector<Case> cases = {
        { "oscillator A once", { { "m_uOscRouting1_OscA", "Master" } }, 1.0 },
        { "oscillator A by both routings", { { "m_uOscRouting1_OscA", "Master" }, { "m_uOscRouting2_OscA", "Master" } }, 1.0 },
        { "filter 1 once",
          { { "m_uOscRouting1_OscA", "Filter1" }, { "m_bOnOff_Filter1", "On" }, { "m_uFilterRouting_Filter1", "Master" } },
          1.0 },
        { "filter 1 by both routings",
          { { "m_uOscRouting1_OscA", "Filter1" }, { "m_bOnOff_Filter1", "On" }, { "m_uFilterRouting_Filter1", "Master" },
            { "m_uFilterRouting2_Filter1", "Master" } },
          2.0 },
        { "nothing to the master", { { "m_uOscRouting1_OscA", "---" }, { "m_uFxBusRouting", "---" } }, 0.0 },
    };
    // Filled by the first case, so "oscillator A once" has to stay at the head of the list. Zero
    // means not measured yet.
    double reference = 0.0;
    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        processor->setParameterText ("m_fFilterDryWet_Filter1", "100", false);
        // The initial patch reaches the master through an effect bus. With that way closed, the
        // level comes from the direct routes under test.
        processor->setParameterText ("m_uFxBusRouting", "---", false);
        for (const auto& [id, text] : c.settings)
            processor->setParameterText (id, text, false);
        const auto out = render (*processor, { on (0, 60) }, 9600);
        // The second half of the render, after the note's onset.
        const double level = rms (out.left, 4800, 9600);
        if (reference == 0.0)
            reference = level;
        // The tolerance is a fraction of the reference, not of the expected level, so the silent
        // case with ratio 0 still has a usable margin.
        EXPECT_NEAR (level, reference * c.expectedRatio, reference * 0.001) << c.name;
    }
}

TEST (QUOXVoiceRender, RefusedOverlongBlockIsSilent)
{
    auto processor = makeProcessor();
    // One sample more than the largest legal block of 32768.
    juce::AudioBuffer<float> buffer (2, 32769);
    // The buffer starts out loud, so a refusal that merely returned would leave 0.5 behind.
    // Silence has to be written.
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 32769);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    EXPECT_EQ (processor->engine.errorState.load(), 25);
    EXPECT_EQ (buffer.getMagnitude (0, 32769), 0.0f);

    // The largest legal block renders.
    juce::AudioBuffer<float> legal (2, 32768);
    legal.clear();
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // The same processor is used again: a refused block must not stop the next legal one from
    // sounding.
    processor->processBlock (legal, midi);
    EXPECT_GT (legal.getMagnitude (0, 32768), 0.01f);
}

TEST (QUOXVoiceRender, BlocksAboveThePreparedSizeRender)
{
    auto processor = makeProcessor (48000.0, 64);
    // Each host block is 128 times the prepared 64 samples, and two of them make up the render.
    const auto out = render (*processor, { on (0, 60) }, 16384, 8192);
    EXPECT_GT (rms (out.left, 4096, 16384), 0.01);
    // ASSERT stops at the first bad sample instead of reporting thousands.
    for (float x : out.left)
        ASSERT_TRUE (std::isfinite (x));
}

TEST (QUOXVoiceRender, SilenceSkipAfterTwoSeconds)
{
    auto processor = makeProcessor();
    // 100800 samples are 2.1 seconds at 48 kHz, just past the two-second limit.
    render (*processor, {}, 48000 * 2 + 4800);
    auto& engine = processor->engine;
    EXPECT_TRUE (engine.outputSilent.load());
    EXPECT_GT (engine.silentMilliseconds.load(), 2000);
    // A note ends the skip at once.
    const auto out = render (*processor, { on (0, 60) }, 2048);
    EXPECT_GT (rms (out.left, 512, 2048), 0.01);
    // The note also sets the silence count back to zero, so a later skip needs two full seconds
    // again.
    EXPECT_EQ (engine.silentMilliseconds.load(), 0);
}

TEST (QUOXVoiceRender, SilenceIsTimedByItsSamplesWhateverTheHostBlock)
{
    // Rounding each block's length up to whole milliseconds made a block of one sample count as a
    // millisecond: the skip began after 42 ms of silence, and a delay's next echo was never played.
    for (int block : { 1, 17, 64, 512 })
    {
        auto processor = makeProcessor (48000.0, block);
        auto& engine = processor->engine;
        // For blocks of one sample this is 48000 calls of 1/48 ms each. Rounding every call up
        // would count 48000 ms and rounding down 0 ms, so the fractions have to be carried over to
        // reach 1000.
        render (*processor, {}, 48000, block);
        // The flag is already set after one second, before the count passes 2000.
        EXPECT_TRUE (engine.outputSilent.load()) << block;
        // One second, within the last block's length (at most 11 ms).
        EXPECT_NEAR (engine.silentMilliseconds.load(), 1000, 11) << "blocks of " << block;
        render (*processor, {}, 48000 + 4800, block);
        EXPECT_GT (engine.silentMilliseconds.load(), 2000) << "blocks of " << block;
    }
}

TEST (QUOXVoiceRender, MasterVolumeRampsOver882SamplesWhileAVoiceSounds)
{
    auto processor = makeProcessor();
    auto& s = processor->engine.m_settingsObject;
    processor->setParameterText ("m_fMasterVolumedB", "-6", false);
    render (*processor, {}, 256);
    EXPECT_EQ (s.masterGainRampLeft, 0) << "no voice rendered: the gain jumps";
    // -6 dB is a gain of 10^(-6/20), about 0.5012.
    EXPECT_NEAR (s.masterGainCurrent, 0.5012f, 1.0e-4f);
    render (*processor, { on (0, 60) }, 1024);
    processor->setParameterText ("m_fMasterVolumedB", "0", false);
    render (*processor, {}, 256);
    // 882 steps, one taken for the block's gain and 255 more over the rest of the block.
    EXPECT_EQ (s.masterGainRampLeft, 882 - 256);
    EXPECT_FLOAT_EQ (s.masterGainTarget, 1.0f);
    processor->setParameterText ("m_fMasterVolumedB", "0", false);
    render (*processor, {}, 256);
    // A restarted ramp would read 626 again; going on undisturbed it has 370 left.
    EXPECT_EQ (s.masterGainRampLeft, 882 - 512) << "the same volume again changes nothing";
    // More samples than the 370 steps left, so the ramp ends inside this render and the gain must
    // land exactly on its target.
    render (*processor, {}, 1024);
    EXPECT_EQ (s.masterGainRampLeft, 0);
    EXPECT_FLOAT_EQ (s.masterGainCurrent, 1.0f);
}

TEST (QUOXVoiceRender, FilterSlotFiltersTheRoutedOscillator)
{
    // A new processor for each cutoff, so no filter state carries over from one measurement to the
    // next. The bus is closed and oscillator A goes to filter 1 alone, so the level is that of the
    // filtered sound.
    auto level = [] (const char* cutoff) {
        auto processor = makeProcessor();
        processor->setParameterText ("m_uFxBusRouting", "---", false);
        processor->setParameterText ("m_uOscRouting1_OscA", "Filter1", false);
        processor->setParameterText ("m_bOnOff_Filter1", "On", false);
        processor->setParameterText ("m_uFilterRouting_Filter1", "Master", false);
        // Without envelope modulation the cutoff stays where the test puts it.
        processor->setParameterText ("m_fVCFEnvMod_Filter1", "0", false);
        processor->setParameterText ("m_fFilterCutoff_Filter1", cutoff, false);
        const auto out = render (*processor, { on (0, 48) }, 24000);
        for (float x : out.left)
            EXPECT_TRUE (std::isfinite (x));
        return rms (out.left, 12000, 24000);
    };
    const double open = level ("28000");
    const double closed = level ("150");
    EXPECT_GT (open, 0.01);
    // A 12 dB low-pass at 150 Hz on a 130.8 Hz saw keeps little more than the fundamental (-6 dB or less).
    EXPECT_LT (closed, open * 0.5);
    // The lower bound tells a closed filter from a muted one: the fundamental lies below the
    // cutoff and must survive.
    EXPECT_GT (closed, open * 0.05);
}

TEST (QUOXVoiceRender, FadeOutOver2000SamplesEndsAfterFourBlocks)
{
    // Two processors play the same note and only one fades, so dividing their outputs sample by
    // sample gives the fade's gain.
    auto plain = makeProcessor();
    auto faded = makeProcessor();
    const std::vector<Event> note = { on (0, 60) };
    render (*plain, note, 4096);
    render (*faded, note, 4096);
    // Set between two renders, so the fade starts with the first sample of the next block.
    faded->engine.fadeOutSamplesLeft = 2000;
    const auto a = render (*plain, {}, 2560);
    const auto b = render (*faded, {}, 2560);
    // Gain at the start of each 512-sample block: 1, 0.744, 0.488, 0.232, then silence.
    const double expected[] = { 1.0, 0.744, 0.488, 0.232 };
    for (int k = 0; k < 4; ++k)
        for (int i : { 0, 100, 511 })
        {
            const size_t s = (size_t) (k * 512 + i);
            // Near a zero crossing the division would magnify rounding errors, so such samples are
            // skipped.
            if (std::abs (a.left[s]) < 1.0e-3f)
                continue;
            // Inside a block the gain runs in a straight line to the next block's start: for k = 0
            // and i = 100 it is 1 - 100 * 0.256 / 512 = 0.95. The fourth block runs from 0.232
            // down to 0.
            const double gain = expected[k] + (double) i * ((k < 3 ? expected[k + 1] : 0.0) - expected[k]) / 512.0;
            EXPECT_NEAR (b.left[s] / a.left[s], gain, 1.0e-4) << k << " " << i;
        }
    // Four blocks are 2048 samples, 48 more than the fade had left; the count stops at 0 instead
    // of going negative.
    EXPECT_EQ (faded->engine.fadeOutSamplesLeft.load(), 0);
    // The fade is over: the next block plays at full level again (a preset load silences it by then).
    EXPECT_NEAR (rms (b.left, 2048, 2560), rms (a.left, 2048, 2560), 1.0e-6);
}

TEST (QUOXVoiceRender, SustainPedalHoldsOnlyItsChannel)
{
    auto processor = makeProcessor();
    // The pedal goes down on channel 2 at sample 64, before both keys are let go at 128, so only
    // note 64 has a pedal to hold it.
    render (*processor, { on (0, 60, 1), on (0, 64, 2), { 64, juce::MidiMessage::controllerEvent (2, 64, 127) }, off (128, 60, 1),
                          off (128, 64, 2) },
            4800);
    int held = 0, released = 0;
    for (auto* v : processor->engine.poly.singleNotes)
    {
        if (v->isVoiceActive() && v->currentNote == 64)
            held += v->isPlayingButReleased() ? 0 : 1;
        if (v->currentNote == 60 && ! v->isPlayingButReleased())
            ++released; // a note of channel 1 still held would count here
    }
    EXPECT_EQ (held, 1) << "the pedal of channel 2 holds its note";
    EXPECT_EQ (released, 0) << "the note of channel 1 was released as usual";
    // The key of note 64 is already up, so lifting the pedal is what releases it.
    render (*processor, { { 0, juce::MidiMessage::controllerEvent (2, 64, 0) } }, 256);
    for (auto* v : processor->engine.poly.singleNotes)
    {
        if (v->currentNote == 64)
        {
            EXPECT_TRUE (v->isPlayingButReleased());
        }
    }
}

TEST (QUOXVoiceRender, MatrixMovesTheAmplitudeEnvelopesAttack)
{
    auto earlyLevel = [] (bool modulated, int block) {
        auto processor = makeProcessor (48000.0, block);
        processor->setParameterText ("m_fAttackTime_MSEG1", "1", false);
        if (modulated)
        {
            processor->setParameterText ("m_uModMatSrce1", "ModWheel", false);
            processor->setParameterText ("m_uModMatDest1", "MSEG1Attack", false);
            processor->setParameterText ("m_fModMatVal1", "100", false);
        }
        // The wheel moves in both variants, and before the note at sample 32, so the matrix row is
        // the only difference between them.
        const auto out = render (*processor, { { 0, juce::MidiMessage::controllerEvent (1, 1, 127) }, on (32, 60) }, 4800, block);
        return rms (out.left, 32, 32 + 480); // the first 10 ms of the note
    };
    const double slowAt512 = earlyLevel (true, 512);
    // Host blocks shorter than the envelope's modulation step, and blocks that leave a short end,
    // modulate the attack as long blocks do.
    for (const int block : { 512, 1, 7, 17 })
    {
        const double plain = earlyLevel (false, block);
        const double slow = earlyLevel (true, block);
        EXPECT_GT (plain, 0.01) << "block " << block;
        // A longer attack keeps the first 10 ms quieter.
        EXPECT_LT (slow, plain * 0.8) << "block " << block;
        // Being quieter is not enough: the modulated attack must match the one rendered in blocks
        // of 512 within 10 percent.
        EXPECT_NEAR (slow, slowAt512, 0.1 * slowAt512) << "block " << block;
    }
}

TEST (QUOXVoiceRender, ChordGlideFromTheSameRankOfTheOldChord)
{
    auto processor = makeProcessor();
    processor->setParameterText ("m_fPortamento", "100", false);
    render (*processor, { on (0, 60), on (0, 64), on (0, 67) }, 512);
    // The old keys are up for 4800 samples before the new chord, so the glide has to start from
    // the remembered chord, not from held keys.
    render (*processor, { off (0, 60), off (0, 64), off (0, 67) }, 4800);
    render (*processor, { on (0, 62), on (0, 65), on (0, 69) }, 512);
    // Note 69 gives 69 / 12 - 5.75 = 0 and so 440 Hz; note 60 gives 2^-0.75 of that, about 261.63
    // Hz.
    auto frequency = [] (int note) { return 440.0f * std::exp2 ((float) note / 12.0f - 5.75f); };
    // New note first, then the old note of the same rank: lowest from lowest, middle from middle,
    // highest from highest.
    const std::pair<int, int> ranks[] = { { 62, 60 }, { 65, 64 }, { 69, 67 } };
    for (auto [note, from] : ranks)
    {
        const CQUOXSingleNote* voice = nullptr;
        // Voices of the old chord may still be in their release, so only active voices with the
        // key down are considered.
        for (auto* v : processor->engine.poly.singleNotes)
            if (v->isVoiceActive() && ! v->isPlayingButReleased() && v->currentNote == note)
                voice = v;
        ASSERT_NE (voice, nullptr) << note;
        const auto& glide = voice->oscillators[0].glide;
        // After this one render of 512 samples the glide still stands at its start with all its
        // steps left, so the starting frequency can be read directly.
        EXPECT_NEAR (glide.current, frequency (from), 0.01f) << note << " glides from " << from;
        EXPECT_NEAR (glide.target, frequency (note), 0.01f) << note;
        EXPECT_EQ (glide.stepsLeft, 4800) << "100 ms at 48 kHz";
    }
}

TEST (QUOXVoiceRender, TheInitPatchRunsThroughEffectBusOne)
{
    // Oscillator A reaches the master through bus 1, so bus 1's delay repeats a short note.
    auto renderWithDelay = [] (const char* onOff) {
        auto processor = makeProcessor();
        processor->setParameterText ("m_bDelayOnOff", onOff, false);
        processor->setParameterText ("m_uDelayMode", "Straight", false);
        // 1000 ms are 48000 samples, so the note held from 0 to 2400 comes back from 48000 to
        // 50400, the window measured below. Without feedback there is a single echo.
        processor->setParameterText ("m_fDelayTime", "1000", false);
        processor->setParameterText ("m_fDelayWet", "50", false);
        processor->setParameterText ("m_fDelayFeedback", "0", false);
        return render (*processor, { on (0, 60), off (2400, 60) }, 60000);
    };
    const auto dry = renderWithDelay ("Off");
    const auto wet = renderWithDelay ("On");
    const double dryTail = rms (dry.left, 48000, 50400);
    const double echo = rms (wet.left, 48000, 50400);
    EXPECT_GT (echo, 0.01) << "the echo one second later";
    // The dry render's same window holds whatever is left of the note's own release, so the echo
    // is also compared with that.
    EXPECT_GT (echo, 10.0 * dryTail) << "without the delay the note has died away by then";
}
