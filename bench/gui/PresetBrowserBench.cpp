// What a musician notices of the preset browser over a large library: how long the table takes
// to follow a keystroke (filter and sort 5,000 presets), and how long the browser takes to open.
#include "../../tests/gui/presets/QUOXPresetFixture.h"

#include "gui/presets/QUOXComboPreset.h"
#include "gui/presets/QUOXPresetComponent.h"
#include "gui/shell/QUOXAudioProcessorEditor.h"
#include "gui/shell/QUOXHeaderComponent.h"
#include "gui/shell/QUOXQuillmothComponent.h"
#include "gui/presets/QUOXPresetSearch.h"
#include "processor/QUOXAudioProcessor.h"
#include "processor/QUOXDataFolder.h"
#include "tests/QUOXMessageLoopStep.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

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

    explicit BrowserBenchRig (int presets = kPresets)
    {
        processor->presetRootFolder = folder.getChildFile ("none").getFullPathName();
        QUOXPresetFixture::fill (processor->presetData, presets);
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

// A keystroke in the search field of the browser open over the editor in its window (over a
// library of as many presets as the argument), as the X server hands it over, until
// the window has painted what the keystroke changed: the field's key handling, its change
// message, filter, sort and table update, then the peer's repaint of every dirty area. The
// keystrokes type "dark wide" and delete it again, so every iteration starts from a state the
// cycle comes back to.
void BM_PresetBrowserSearchKeyToScreen (benchmark::State& state)
{
    BrowserBenchRig rig ((int) state.range (0));
    auto& editor = *rig.editor;
    editor.setSize (1420, 820);
    editor.addToDesktop (0);
    editor.setVisible (true);
    auto& frame = *dynamic_cast<QUOXAudioProcessorEditor&> (editor).mainFrame;
    auto& box = *dynamic_cast<QUOXComboPreset*> (frame.headerComponent->c_Preset.get());
    box.showPopup();
    auto* browser = box.presetBrowser.get();
    auto* peer = editor.getPeer();
    const auto settle = [peer] {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        peer->performAnyPendingRepaintsNow();
    };
    settle();
    browser->searchText->grabKeyboardFocus();
    settle();
    const juce::String word ("dark wide");
    std::vector<juce::KeyPress> keys;
    for (auto c : word)
        keys.emplace_back ((int) c, juce::ModifierKeys(), c);
    for (int i = 0; i < word.length(); ++i)
        keys.emplace_back (juce::KeyPress::backspaceKey);
    size_t next = 0;
    std::vector<double> times;
    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        peer->handleKeyPress (keys[next]);
        settle();
        times.push_back (juce::Time::getMillisecondCounterHiRes() - start);
        next = (next + 1) % keys.size();
    }
    std::sort (times.begin(), times.end());
    if (! times.empty())
    {
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["p90_ms"] = times[times.size() * 9 / 10];
        state.counters["worst_ms"] = times.back();
    }
    editor.removeFromDesktop();
}
BENCHMARK (BM_PresetBrowserSearchKeyToScreen)->Arg (5000)->Arg (50000)->Iterations (180)->Unit (benchmark::kMillisecond);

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
