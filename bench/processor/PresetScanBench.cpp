// Time of one preset scan over a folder of 5,000 patch files, each with a full parameter list and a
// wavetable chunk behind its header, so that a scan that read more than the header would show it.
// The files are made once in a temporary folder and removed at exit; the figure is with the files
// in the system's cache, as after the first scan of a session.
#include "processor/QUOXPresetData.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kNumFiles = 5000;
constexpr int kFilesPerFolder = 250;
constexpr int kNumParams = 755;
constexpr int kWavetableWords = 4 * 2048; // one position of each of the four oscillator banks

juce::String makePatchText (int n)
{
    juce::XmlElement root ("QUOXquillmoth2");
    root.setAttribute ("PatchVersion", "QUOXQuillmothParamsV2.20000");
    root.setAttribute ("PatchName", "Preset " + juce::String (n));
    root.setAttribute ("PatchCategory", juce::StringArray { "BA", "LD", "PA", "SY", "FX" }[n % 5]);
    // Tags and authors as varied as a large shared library has them.
    root.setAttribute ("PatchTag", "dark, wide#mono \"tag " + juce::String (n) + "\" style" + juce::String (n % 300));
    root.setAttribute ("PatchMPEPreset", n % 7 == 0 ? "X" : "");
    root.setAttribute ("PatchMPEBendRange", 48);
    root.setAttribute ("PatchAuthor", "Author " + juce::String (n % 500));
    root.setAttribute ("PatchComments", "A preset made for the scan benchmark, number " + juce::String (n) + ".");
    for (int i = 1; i <= 4; ++i)
        root.setAttribute ("CustomModulator" + juce::String (i) + "Text", "Custom" + juce::String (i));
    for (int p = 0; p < kNumParams; ++p)
    {
        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("id", "m_fParameter" + juce::String (p));
        param->setAttribute ("text", juce::String (p * 0.125));
    }
    auto* chunk = root.createNewChildElement ("chunkData");
    auto* bank = chunk->createNewChildElement ("oscBank0");
    bank->setAttribute ("waveTableName", "Saw");
    bank->setAttribute ("data", juce::String::repeatedString ("3f800000", kWavetableWords));
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = 60;
    format.newLineChars = "\n";
    return root.toString (format);
}

struct PresetFolder
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("quillmoth2-scan-bench-" + juce::Uuid().toString());
    int64_t totalBytes = 0;

    PresetFolder()
    {
        for (int n = 0; n < kNumFiles; ++n)
        {
            const auto file = folder.getChildFile ("Folder " + juce::String (n / kFilesPerFolder))
                                  .getChildFile ("Preset " + juce::String (n) + ".qmp");
            file.getParentDirectory().createDirectory();
            const auto text = makePatchText (n);
            file.replaceWithText (text);
            totalBytes += (int64_t) text.getNumBytesAsUTF8();
        }
    }

    ~PresetFolder() { folder.deleteRecursively(); }
};

PresetFolder& presetFolder()
{
    static PresetFolder folder;
    return folder;
}
} // namespace

static void BM_PresetScan5000Files (benchmark::State& state)
{
    auto& files = presetFolder();
    QUOXPresetData index;
    for (auto _ : state)
    {
        index.rescanPresets (files.folder.getFullPathName());
        benchmark::DoNotOptimize (index.presets.size());
    }
    if (index.numPresetFiles != kNumFiles)
        state.SkipWithError ("the scan did not list every file");
    state.counters["files"] = (double) index.numPresetFiles;
    state.counters["MB_on_disk"] = (double) files.totalBytes / 1.0e6;
    state.counters["time_per_file"] = benchmark::Counter ((double) kNumFiles,
                                                          benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_PresetScan5000Files)->Unit (benchmark::kMillisecond)->Iterations (5);
