// The output fades around loads and preparations: 2000-sample linear ramps applied after the
// engine rendered, with the output held silent between a fade-out and the next fade-in.
#include "QUOXPatchTestSupport.h"

#include "processor/QUOXEngineSuspend.h"

#include <limits>

using namespace QUOXPatchTestSupport;

namespace
{
// The gains the fades give a full-scale signal, rendered in blocks of blockSize.
std::vector<float> gains (QUOXEngineSuspend& suspend, int total, int blockSize)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, blockSize);
    while ((int) out.size() < total)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, blockSize);
        suspend.applyFades (buffer, blockSize);
        for (int i = 0; i < blockSize; ++i)
        {
            EXPECT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));
            out.push_back (buffer.getSample (0, i));
        }
    }
    return out;
}

// Prepared at 48 kHz in blocks of 512, middle C held for blockCount blocks.
void holdNote (QUOXAudioProcessor& processor, int blockCount)
{
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    processor.processBlock (buffer, midi);
    renderBlocks (processor, blockCount, 512);
}
} // namespace

TEST (QUOXEngineSuspend, FadesRampLinearlyOver2000SamplesWhateverTheBlockSize)
{
    // Sample k of a fade-in plays at k / 2000, of a fade-out at (2000 - k) / 2000; exact to float
    // rounding (1e-6), since each gain is one division.
    for (const int blockSize : { 1, 64, 512, 3000 })
    {
        SCOPED_TRACE (blockSize);
        QUOXEngineSuspend suspend;
        suspend.startFadeIn();
        auto in = gains (suspend, 3000, blockSize);
        for (const int k : { 0, 1, 999, 1000, 1999 })
            EXPECT_NEAR (in[(size_t) k], (float) k / 2000.0f, 1.0e-6f) << k;
        for (int k = 2000; k < 3000; ++k)
            ASSERT_EQ (in[(size_t) k], 1.0f) << k;
        EXPECT_EQ (suspend.fadeInSamplesLeft.load(), 0);

        suspend.startFadeOut();
        auto out = gains (suspend, 6000, blockSize);
        for (const int k : { 0, 1, 999, 1000, 1999 })
            EXPECT_NEAR (out[(size_t) k], (float) (2000 - k) / 2000.0f, 1.0e-6f) << k;
        // Silent after the ramp until a fade-in: the old sound never comes back at full level.
        for (int k = 2000; k < 6000; ++k)
            ASSERT_EQ (out[(size_t) k], 0.0f) << k;
        EXPECT_FALSE (suspend.isFadingOut());

        suspend.startFadeIn();
        EXPECT_NEAR (gains (suspend, blockSize, blockSize)[0], 0.0f, 1.0e-6f);
    }
}

TEST (QUOXEngineSuspend, ProcessorOutputFollowsTheFades)
{
    QUOXAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 500);
    processor.prepareToPlay (48000.0, 500);
    juce::AudioBuffer<float> buffer (2, 500);
    auto peakOfBlock = [&] (bool noteOn) {
        juce::MidiBuffer midi;
        if (noteOn)
            midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 110), 0);
        buffer.clear();
        processor.processBlock (buffer, midi);
        return buffer.getMagnitude (0, 0, 500);
    };
    peakOfBlock (true);
    for (int i = 0; i < 40; ++i)
        peakOfBlock (false); // past the preparation's fade-in and the attack
    const float held = peakOfBlock (false);
    ASSERT_GT (held, 0.01f);

    processor.engineSuspend.startFadeOut();
    const float first = peakOfBlock (false);
    EXPECT_LT (first, held * 1.01f);
    // The ramp starts at full level: the first 500 samples keep at least 0.75 of it (the saw's
    // own peaks vary a little from block to block, hence 0.7).
    EXPECT_GT (first, held * 0.7f);
    for (int i = 0; i < 3; ++i)
        peakOfBlock (false);
    EXPECT_EQ (peakOfBlock (false), 0.0f); // it ends after 2000 samples, the note still held
    EXPECT_EQ (peakOfBlock (false), 0.0f);

    processor.engineSuspend.startFadeIn();
    const float rising = peakOfBlock (false);
    EXPECT_LT (rising, held * 0.3f);    // the first 500 of 2000 samples reach at most a quarter
    for (int i = 0; i < 4; ++i)
        peakOfBlock (false);
    EXPECT_GT (peakOfBlock (false), held * 0.9f);
}

TEST (QUOXEngineSuspend, EveryEndOfALoadFadesBackIn)
{
    // An abandoned load (an unreadable wavetable) and a completed init load alike: the output does
    // not stay faded out.
    QUOXAudioProcessor processor;
    QUOXPresetElement element, out;
    processor.engineSuspend.startFadeOut();
    const auto bad = juce::File (QUOX_TEST_DATA_DIR).getChildFile ("patches").getChildFile ("bad-wavetable.qmp");
    processor.loadPatchFile (bad.loadFileAsString(), false, element, 0, &out);
    waitForLoaders (processor);
    EXPECT_EQ (processor.errorState.load(), 9);
    EXPECT_FALSE (processor.engineSuspend.fadedOut.load());

    processor.loadPreset (0);
    waitForLoaders (processor);
    EXPECT_FALSE (processor.engineSuspend.fadedOut.load());
    EXPECT_EQ (processor.engineSuspend.fadeInSamplesLeft.load(), 2000);
}

TEST (QUOXEngineSuspend, BypassSilencesHeldNotesAndTakesOverEditedTables)
{
    QUOXAudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    holdNote (processor, 10);
    ASSERT_EQ (processor.engine.poly.numNotesPlaying(), 1);

    // An edit made while bypassed is still taken over, and the held note is not heard afterwards.
    auto& bank = processor.getOscillatorBank (1);
    bank.setChangedWaveTable (makeTable (processor, "While Bypassed", 2, 3));
    midi.clear();
    processor.processBlockBypassed (buffer, midi);
    EXPECT_EQ (bank.getChangedWaveTable(), nullptr);

    // The first normal block has the engine prepared again, off the audio thread.
    renderBlocks (processor, 1, 512);
    waitForLoaders (processor);
    renderBlocks (processor, 10, 512); // the fast release is done within these 5120 samples
    EXPECT_EQ (processor.engine.poly.numNotesPlaying(), 0);
    EXPECT_EQ (currentTable (processor, 1)->waveTableName, "While Bypassed");
    processor.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
}

TEST (QUOXEngineSuspend, PresetLoadLetsTheFadeOutPlayBeforeTheSilence)
{
    QUOXAudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    holdNote (processor, 20);
    processor.processBlock (buffer, midi);
    const float held = buffer.getMagnitude (0, 512);
    ASSERT_GT (held, 0.01f);

    // The loader waits for the ramp, which only these blocks advance: the first of them still
    // sounds (the voices release and the level falls), and none after the ramp does.
    const int before = completedLoads (processor);
    processor.loadPreset (0);
    // Long enough for a loader that did not wait to have suspended the engine, well within the
    // wait's limit (the ramp's 42 ms plus 100 ms).
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    std::vector<float> peaks;
    for (int i = 0; i < QUOXWaitBound::kHangMs / 2 && completedLoads (processor) == before; ++i)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        peaks.push_back (buffer.getMagnitude (0, 512));
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    waitForLoaders (processor);
    ASSERT_GT (completedLoads (processor), before);
    ASSERT_GE (peaks.size(), 4u);
    EXPECT_GT (peaks[0], held * 0.05f);
    EXPECT_LE (peaks[0], held * 1.01f);
    for (size_t i = 4; i < peaks.size(); ++i)
        ASSERT_EQ (peaks[i], 0.0f) << "block " << i; // 2000 samples are within the first four blocks
}

TEST (QUOXEngineSuspend, BypassedBlocksAreSilentWhateverTheBufferHeldAndNothingPlaysAfterwards)
{
    for (const bool held : { false, true })
    {
        QUOXAudioProcessor processor;
        if (held)
        {
            holdNote (processor, 10);
            processor.showIncomingKeys();
            ASSERT_TRUE (processor.keyboardState.isNoteOn (1, 60)) << "the held key is lit";
        }
        else
        {
            processor.setRateAndBufferSizeDetails (48000.0, 512);
            processor.prepareToPlay (48000.0, 512);
        }
        // The wrapper hands over its scratch memory: garbage, infinities, not-a-number.
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (3);
        for (int block = 0; block < 8; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, i % 7 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                             : i % 11 == 0 ? std::numeric_limits<float>::infinity()
                                                           : (random.nextFloat() - 0.5f) * 1.0e30f);
            // The held key is let go while bypassed.
            if (block == 3)
                midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
            processor.processBlockBypassed (buffer, midi);
            EXPECT_TRUE (midi.isEmpty());
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), 0.0f) << (held ? "held, " : "") << "block " << block << ", channel " << ch;
        }

        // The on-screen keyboard saw the key go up: it does not stay lit.
        processor.showIncomingKeys();
        EXPECT_FALSE (processor.keyboardState.isNoteOn (1, 60));

        // Playing again: the note held before the bypass does not come back.
        renderBlocks (processor, 1, 512);
        waitForLoaders (processor);
        for (int block = 0; block < 40; ++block)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            ASSERT_EQ (buffer.getMagnitude (0, 512), 0.0f) << (held ? "held, " : "") << "block " << block;
        }
        EXPECT_EQ (processor.engine.poly.numNotesPlaying(), 0);
    }
}
