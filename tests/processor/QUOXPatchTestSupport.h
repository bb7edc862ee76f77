#pragma once

#include "engine/effects/CQUOXFXBus.h"
#include "processor/QUOXAudioProcessor.h"
#include "processor/QUOXPatchFormat.h"
#include "processor/QUOXPatchLoaderGuard.h"
#include "tests/QUOXMessageLoopStep.h"
#include "tests/QUOXWaitBound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <thread>

// Shared steps of the patch, state and loader tests.
namespace QUOXPatchTestSupport
{
// Runs the message loop on this thread (timers, delayed calls) for a while.
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
}

// The processor's host state, as a host saves it.
inline juce::MemoryBlock stateOf (QUOXAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

// Whether any sample of the buffer is infinite or not a number.
inline bool hasNonFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return true;
    return false;
}

// Loads the processor has completed (a running one not yet counted).
inline int completedLoads (const QUOXAudioProcessor& processor)
{
    return QUOXPatchLoaderGuard::completedLoads (processor.patchLoadCounter.load());
}

// Waits until the processor has completed a load after `countBefore` (false when the wait is a hang).
inline bool waitForLoad (QUOXAudioProcessor& processor, int countBefore, int timeoutMs = QUOXWaitBound::kHangMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 5)
    {
        if (completedLoads (processor) > countBefore)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return false;
}

// Whether a loader thread runs or the engine's preparation after a bypass is still to come.
inline bool loadersBusy (QUOXAudioProcessor& processor)
{
    return processor.loaderThreads.getNumRunning() > 0 || processor.loaderThreads.isPreparing();
}

// Waits until every loader thread has ended and no preparation is pending.
inline void waitForLoaders (QUOXAudioProcessor& processor)
{
    for (int waited = 0; waited < QUOXWaitBound::kHangMs && loadersBusy (processor); waited += 5)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
}

// The same while calling back as an audio thread would, so that threaded loads get their answer.
inline void waitForLoadersWhilePlaying (QUOXAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    for (int waited = 0; waited < QUOXWaitBound::kHangMs && loadersBusy (processor); waited += 2)
    {
        processor.processBlock (buffer, midi);
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}

inline juce::RangedAudioParameter& parameter (QUOXAudioProcessor& processor, int index)
{
    return *dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
}

// Every host parameter at a random value of its own range.
inline void randomiseParameters (QUOXAudioProcessor& processor, juce::int64 seed)
{
    juce::Random random (seed);
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (random.nextFloat());
}

// Parameters compared in the form a patch stores them: six significant digits for continuous
// values, the value text for choices, switches and whole numbers.
// A skewed range maps the stored text back through single-precision powers, so a continuous value
// may come back one unit off in its sixth digit: 1e-5 relative (plus 1e-6 of the range for values
// near zero) is the resolution of the stored text.
inline void expectSameParameters (QUOXAudioProcessor& a, QUOXAudioProcessor& b)
{
    ASSERT_EQ (a.getParameters().size(), b.getParameters().size());
    for (int i = 0; i < a.getParameters().size(); ++i)
    {
        auto& pa = parameter (a, i);
        auto& pb = parameter (b, i);
        if (pa.paramID.startsWith ("m_f"))
        {
            const auto& range = pa.getNormalisableRange();
            const double va = range.convertFrom0to1 (pa.getValue()), vb = range.convertFrom0to1 (pb.getValue());
            EXPECT_NEAR (va, vb, 1.0e-5 * std::abs (va) + 1.0e-6 * (range.end - range.start)) << pa.paramID;
        }
        else
            EXPECT_EQ (QUOXPatchFormat::parameterText (pa), QUOXPatchFormat::parameterText (pb)) << pa.paramID;
    }
}

// Trees equal in structure and text, numbers equal within a relative 1e-9: the MSEG reader
// recomputes its phase times and may move them in the tenth digit.
inline bool sameTrees (const juce::ValueTree& a, const juce::ValueTree& b)
{
    if (a.getType() != b.getType() || a.getNumProperties() != b.getNumProperties() || a.getNumChildren() != b.getNumChildren())
        return false;
    for (int i = 0; i < a.getNumProperties(); ++i)
    {
        const auto name = a.getPropertyName (i);
        const auto x = a.getProperty (name).toString(), y = b.getProperty (name).toString();
        if (x == y)
            continue;
        const double dx = x.getDoubleValue(), dy = y.getDoubleValue();
        if (! x.containsOnly ("0123456789.-e") || std::abs (dx - dy) > 1.0e-9 * std::max (1.0, std::abs (dx)))
            return false;
    }
    for (int i = 0; i < a.getNumChildren(); ++i)
        if (! sameTrees (a.getChild (i), b.getChild (i)))
            return false;
    return true;
}

inline void fillTable (CQUOXWaveTable& table, const juce::String& name, int positions, juce::int64 seed)
{
    juce::Random random (seed);
    table.waveTableName = name;
    for (int p = 0; p < positions; ++p)
    {
        table.addPosition();
        std::vector<float> cycle ((size_t) CQUOXWaveTable::kCycleLength);
        for (auto& s : cycle)
            s = random.nextFloat() * 2.0f - 1.0f;
        table.setNaiveTable (p, cycle, false, 0);
    }
}

inline std::shared_ptr<CQUOXWaveTable> makeTable (QUOXAudioProcessor& processor, const juce::String& name, int positions, juce::int64 seed)
{
    auto table = std::make_shared<CQUOXWaveTable> (&processor.engine.m_settingsObject);
    fillTable (*table, name, positions, seed);
    return table;
}

inline std::unique_ptr<QUOXSamplerSound> makeSample (int channels, int length)
{
    auto sample = std::make_unique<QUOXSamplerSound>();
    sample->name = "Test Sample";
    sample->midiRootNote = 48;
    sample->sourceSampleRate = 48000.0;
    sample->midiNotes.setRange (0, 128, true);
    sample->data.setSize (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            sample->data.setSample (c, i, std::sin ((float) i * 0.1f + (float) c));
    // A positive sample below 2^-95 has fewer than 8 significant hex digits.
    sample->data.setSample (0, 1, 1.0e-30f);
    sample->editedData.makeCopyOf (sample->data);
    sample->hasLoop = true;
    sample->loopStart = 10;
    sample->loopEnd = length - 10;
    return sample;
}

inline std::shared_ptr<CQUOXWaveTable> currentTable (QUOXAudioProcessor& processor, int bank)
{
    return processor.getOscillatorBank (bank).getCurrentWaveTable();
}

// Name and cycles; a silent position that was never given content reads back as a silent cycle.
inline bool sameTableContent (const CQUOXWaveTable& a, const CQUOXWaveTable& b)
{
    if (a.waveTableName != b.waveTableName || a.positions.size() != b.positions.size())
        return false;
    for (size_t p = 0; p < a.positions.size(); ++p)
    {
        auto cycle = [] (const WaveTablePosition& position) {
            auto samples = position.naiveTable;
            samples.resize ((size_t) CQUOXWaveTable::kCycleLength, 0.0f);
            return samples;
        };
        if (cycle (a.positions[p]) != cycle (b.positions[p]))
            return false;
    }
    return true;
}

// A sound with every child tree away from the init patch.
inline void changeEverything (QUOXAudioProcessor& processor, juce::int64 seed)
{
    randomiseParameters (processor, seed);
    for (int bank = 0; bank < 4; ++bank)
        processor.getOscillatorBank (bank).setWaveTable (makeTable (processor, "Table " + juce::String (bank), bank + 1, seed + bank));
    processor.setSamplerSound (makeSample (2, 300));
    auto& settings = processor.engine.m_settingsObject;
    settings.m_MSEGData[2].initToRamp (2);
    settings.m_StepSeqData[1].setStepSeqNumSteps (7, 25.0f, 65.0f);
    settings.m_ARPData.loadPattern (5);
    processor.engine.fxBuses[1]->swapEffects (0, 5);
    processor.engine.fxBuses[2]->swapEffects (3, 13);
    processor.editCurrentPreset ([] (QUOXPresetElement& preset) {
        preset.name = "Round Trip";
        preset.category = "LD";
        preset.tags = "bright;wide";
        preset.author = "Tester";
        preset.comments = "with \"quotes\" & <signs>";
        preset.mpePreset = true;
        preset.mpeBendRange = 48;
        preset.customModulatorText = { "One", "Two", "Three", "Four" };
    });
}

inline void expectSameChildTrees (QUOXAudioProcessor& a, QUOXAudioProcessor& b)
{
    for (int bank = 0; bank < 4; ++bank)
    {
        auto ta = currentTable (a, bank), tb = currentTable (b, bank);
        ASSERT_TRUE (ta != nullptr && tb != nullptr);
        EXPECT_TRUE (sameTableContent (*ta, *tb)) << "bank " << bank;
    }
    auto sa = a.getSamplerSound(), sb = b.getSamplerSound();
    ASSERT_EQ (sa == nullptr, sb == nullptr);
    if (sa != nullptr)
    {
        juce::ValueTree ta ("s"), tb ("s");
        QUOXSampleTree::write (*sa, ta);
        QUOXSampleTree::write (*sb, tb);
        EXPECT_TRUE (ta.isEquivalentTo (tb));
    }
    auto& x = a.engine.m_settingsObject;
    auto& y = b.engine.m_settingsObject;
    auto same = [] (const CQUOXMSEGData& m, const CQUOXMSEGData& n, bool isMSEG) {
        juce::ValueTree tm ("m"), tn ("m");
        m.writeToValueTree (tm, isMSEG);
        n.writeToValueTree (tn, isMSEG);
        return sameTrees (tm, tn);
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE (same (x.m_MSEGData[i], y.m_MSEGData[i], true)) << "MSEG " << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (same (x.m_StepSeqData[i], y.m_StepSeqData[i], false)) << "step sequencer " << i;
    juce::ValueTree arpA ("a"), arpB ("a");
    x.m_ARPData.writeToValueTree (arpA);
    y.m_ARPData.writeToValueTree (arpB);
    EXPECT_TRUE (arpA.isEquivalentTo (arpB));
    for (int bus = 0; bus < 3; ++bus)
        EXPECT_EQ (a.engine.fxBuses[(size_t) bus]->getFxSequence(), b.engine.fxBuses[(size_t) bus]->getFxSequence());
}

// Renders blocks on a thread of its own, as a host's audio thread does, until stopped.
class AudioThread
{
public:
    // With playNotes, a chord starts every 40 blocks and ends 20 blocks later, so voices hold
    // the banks' tables while loads replace them.
    explicit AudioThread (QUOXAudioProcessor& p, bool playNotes = false) : processor (p)
    {
        processor.setRateAndBufferSizeDetails (48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
        thread = std::thread ([this, playNotes] {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            audioThreadId = std::this_thread::get_id();
            started = true;
            for (int count = 0; ! stop; ++count)
            {
                midi.clear();
                if (playNotes && count % 40 == 0)
                    for (const int note : { 48, 55, 60 })
                        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
                if (playNotes && count % 40 == 20)
                    for (const int note : { 48, 55, 60 })
                        midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
                if (paused)
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                    continue;
                }
                {
                    const juce::ScopedLock lock (processor.getCallbackLock());
                    buffer.clear();
                    processor.processBlock (buffer, midi);
                    if (hasNonFinite (buffer))
                        nonFinite = true;
                }
                ++blocks;
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });
    }
    ~AudioThread()
    {
        stop = true;
        thread.join();
    }

    void waitUntilStarted()
    {
        while (! started)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    QUOXAudioProcessor& processor;
    std::atomic<bool> stop { false }, nonFinite { false }, paused { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> started { false };
    std::thread::id audioThreadId;
    std::thread thread;
};
inline void renderBlocks (QUOXAudioProcessor& processor, int blocks, int blockSize)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < blocks; ++i)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
}
} // namespace QUOXPatchTestSupport
