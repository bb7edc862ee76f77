// What a sound designer waits for in the wavetable editor: one editing operation over a full
// 256-position table (the whole run a worker does, hand-over to the bank included), reading a
// 256-position wavetable file, and loading a 60-second stereo sample.
#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "gui/wavetableeditor/QUOXSampleFileLoader.h"
#include "gui/wavetableeditor/QUOXWaveTableEditState.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"
#include "gui/wavetableeditor/QUOXWaveTableWavFile.h"
#include "processor/QUOXAudioProcessor.h"
#include "engine/voice/QUOXSamplerSound.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// Builds the same table at each call: position p holds 1 + p % 8 whole sine periods in 2048
// samples, so position 0 has one, position 7 eight and position 8 one again. Neighbouring
// positions therefore differ.
std::shared_ptr<CQUOXWaveTable> fullTable()
{
    auto table = std::make_shared<CQUOXWaveTable> (nullptr);
    for (int p = 0; p < 256; ++p)
    {
        table->addPosition();
        std::vector<float> cycle (2048);
        for (int i = 0; i < 2048; ++i)
            cycle[(size_t) i] = (float) std::sin (2.0 * M_PI * (1 + p % 8) * i / 2048.0);
        table->setNaiveTable (p, cycle, true, 0);
    }
    // Both ends count: 0 to 255 selects all 256 positions.
    table->multiSelect = true;
    table->multiSelectBegin = 0;
    table->multiSelectEnd = 255;
    return table;
}

// Nothing here deletes the folder, so files written to it stay for later runs.
juce::File benchFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quillmoth2-bench-wtedit");
    folder.createDirectory();
    return folder;
}
} // namespace

// One run over all 256 selected positions, as the worker does it for a slider move or a button.
static void BM_EditorOperationOn256Positions (benchmark::State& state)
{
    const int opCode = (int) state.range (0);
    QUOXAudioProcessor processor;
    QUOXWaveTableEditState editState (&processor);
    // The copy buffer gets a table of its own, apart from the one each iteration edits.
    editState.setCopyBuffer (fullTable());
    auto& bank = processor.getOscillatorBank (0);
    for (auto _ : state)
    {
        // Each iteration starts from a fresh table, built with the clock stopped. The bank and the
        // snapshot must get this same table before the operation runs.
        state.PauseTiming();
        auto table = fullTable();
        bank.setWaveTable (table);
        editState.storeEditSnapshot (*table);
        state.ResumeTiming();
        // Operation 4 gets 8.0 as its value, every other one 50.0; 0 and 2047 are the first and
        // last sample of a cycle.
        QUOXWaveTableEditorComponent::runEditorOperation (opCode, opCode == 4 ? 8.0 : 50.0, 0, 2047, editState, -0.5f, 0.5f, nullptr);
    }
    state.SetLabel ("op " + std::to_string (opCode));
}
BENCHMARK (BM_EditorOperationOn256Positions)->DenseRange (0, 48, 1)->Unit (benchmark::kMillisecond)->Iterations (2);

static void BM_ReadWaveTableFile256 (benchmark::State& state)
{
    const auto file = benchFolder().getChildFile ("t256.wav");
    // Written once before the loop, so the timing covers only reading the file and building a
    // table from it.
    QUOXWaveTableWavFile::write (file, *fullTable());
    for (auto _ : state)
    {
        auto read = QUOXWaveTableWavFile::read (file);
        auto table = QUOXWaveTableWavFile::createTable (*read.cycles, nullptr, 0);
        benchmark::DoNotOptimize (table);
    }
}
BENCHMARK (BM_ReadWaveTableFile256)->Unit (benchmark::kMillisecond)->Iterations (3);

static void BM_LoadSixtySecondStereoSample (benchmark::State& state)
{
    const auto file = benchFolder().getChildFile ("sample60.wav");
    if (! file.existsAsFile())
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 2, 24, {}, 0));
        // The writer now owns the stream and deletes it; without this release it would be deleted
        // twice.
        stream.release();
        // One second of sound, written 60 times, gives 2,880,000 frames. The writer goes at the
        // end of this block, which completes the WAV header before the first load.
        juce::AudioBuffer<float> buffer (2, 48000);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 48000; ++i)
                buffer.setSample (c, i, 0.5f * (float) std::sin (0.05 * i + c));
        for (int second = 0; second < 60; ++second)
            writer->writeFromAudioSampleBuffer (buffer, 0, 48000);
    }
    for (auto _ : state)
    {
        auto result = QUOXSampleFileLoader::loadSampleFile (file, 60);
        benchmark::DoNotOptimize (result.sound);
    }
}
BENCHMARK (BM_LoadSixtySecondStereoSample)->Unit (benchmark::kMillisecond)->Iterations (3);
