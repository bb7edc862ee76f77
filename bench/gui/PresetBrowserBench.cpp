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

// What the search box goes through while a word is typed and deleted again: the empty text keeps
// all 5,000 presets, a single letter most of them.
const char* const kTypedTexts[] = { "", "d", "da", "dar", "dark", "dark ", "dark w", "dark wi", "dark wide", "zzz" };

// Filter and sort for one search text (the argument indexes kTypedTexts): the worst text is the
// figure that counts.
void BM_PresetBrowserKeystroke (benchmark::State& state)
{
    QUOXPresetData index;
    QUOXPresetFixture::fill (index, kPresets);
    const auto words = QUOXPresetSearch::splitSearchWords (kTypedTexts[state.range (0)]);
    for (auto _ : state)
    {
        index.searchWords = words;
        index.applyPresetFilters();
        QUOXPresetSearch::sortSearchResult (index.searchResult, QUOXPresetSearch::columnName, true);
        benchmark::DoNotOptimize (index.searchResult.size());
    }
    state.counters["shown"] = (double) index.searchResult.size();
}
BENCHMARK (BM_PresetBrowserKeystroke)->DenseRange (0, 9)->Unit (benchmark::kMillisecond);

// A processor with an editor over an index of 5,000 presets in a data folder of its own; the
// folder goes with it.
struct BrowserBenchRig
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quillmoth2-preset-bench");
    bool folderMade = folder.createDirectory().wasOk();
    bool overridden = (QUOXDataFolder::setOverride (folder), true);
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    std::unique_ptr<QUOXAudioProcessor> processor = std::make_unique<QUOXAudioProcessor>();
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor->createEditorIfNeeded() };

    BrowserBenchRig()
    {
        processor->presetRootFolder = folder.getChildFile ("none").getFullPathName();
        QUOXPresetFixture::fill (processor->presetData, kPresets);
    }
    ~BrowserBenchRig()
    {
        editor.reset();
        processor.reset();
        gui.reset();
        QUOXDataFolder::clearOverride();
        folder.deleteRecursively();
    }
};

// From a keystroke to the picture of the table: the field's text, the browser's filter, sort and
// re-selection, then the table painted.
void BM_PresetBrowserKeyToScreen (benchmark::State& state)
{
    BrowserBenchRig rig;
    auto browser = std::make_unique<QUOXPresetComponent> (rig.processor.get(), nullptr);
    browser->setBounds (0, 0, 1420, 653);
    browser->presetTable->sortOrderChanged (QUOXPresetSearch::columnName, true);
    const auto* text = kTypedTexts[state.range (0)];
    for (auto _ : state)
    {
        browser->searchText->setText (text, false);
        browser->applyBrowserFilter();
        auto image = browser->presetTable->createComponentSnapshot (browser->presetTable->getLocalBounds());
        benchmark::DoNotOptimize (image.getWidth());
    }
    state.counters["shown"] = (double) rig.processor->presetData.searchResult.size();
}
BENCHMARK (BM_PresetBrowserKeyToScreen)->DenseRange (0, 9)->Unit (benchmark::kMillisecond);

void BM_PresetBrowserOpen (benchmark::State& state)
{
    BrowserBenchRig rig;
    for (auto _ : state)
    {
        auto browser = std::make_unique<QUOXPresetComponent> (rig.processor.get(), nullptr);
        browser->setBounds (0, 0, 1420, 653);
        browser->applyBrowserFilter();
        auto image = browser->createComponentSnapshot (browser->getLocalBounds());
        benchmark::DoNotOptimize (image.getWidth());
    }
}
BENCHMARK (BM_PresetBrowserOpen)->Unit (benchmark::kMillisecond)->Iterations (5);
} // namespace
