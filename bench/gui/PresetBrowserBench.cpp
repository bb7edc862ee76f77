// What a musician notices of the preset browser over a large library: how long the table takes
// to follow a keystroke (filter and sort 5,000 presets), and how long the browser takes to open.
#include "../../tests/gui/presets/QUOXPresetFixture.h"

#include "gui/presets/QUOXPresetComponent.h"
#include "gui/presets/QUOXPresetSearch.h"
#include "processor/QUOXAudioProcessor.h"
#include "processor/QUOXDataFolder.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr int kPresets = 5000;

void BM_PresetBrowserKeystroke (benchmark::State& state)
{
    QUOXPresetData index;
    QUOXPresetFixture::fill (index, kPresets);
    const char* const texts[] = { "d", "da", "dar", "dark", "dark ", "dark w", "dark wi", "dark wide" };
    int k = 0;
    for (auto _ : state)
    {
        index.searchWords = QUOXPresetSearch::splitSearchWords (texts[k++ % 8]);
        index.applyPresetFilters();
        QUOXPresetSearch::sortSearchResult (index.searchResult, QUOXPresetSearch::columnName, true);
        benchmark::DoNotOptimize (index.searchResult.size());
    }
}
BENCHMARK (BM_PresetBrowserKeystroke)->Unit (benchmark::kMillisecond);

void BM_PresetBrowserOpen (benchmark::State& state)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quillmoth2-preset-bench");
    folder.createDirectory();
    QUOXDataFolder::setOverride (folder);
    {
        juce::ScopedJuceInitialiser_GUI gui;
        auto processor = std::make_unique<QUOXAudioProcessor>();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
        processor->presetRootFolder = folder.getChildFile ("none").getFullPathName();
        QUOXPresetFixture::fill (processor->presetData, kPresets);
        for (auto _ : state)
        {
            auto browser = std::make_unique<QUOXPresetComponent> (processor.get(), nullptr);
            browser->setBounds (0, 0, 1420, 653);
            browser->applyBrowserFilter();
            auto image = browser->createComponentSnapshot (browser->getLocalBounds());
            benchmark::DoNotOptimize (image.getWidth());
        }
        editor.reset();
        processor.reset();
    }
    QUOXDataFolder::clearOverride();
    folder.deleteRecursively();
}
BENCHMARK (BM_PresetBrowserOpen)->Unit (benchmark::kMillisecond)->Iterations (5);
} // namespace
