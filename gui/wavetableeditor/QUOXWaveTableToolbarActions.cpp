// What the wavetable toolbar's buttons and sliders do in the controller: table-wide commands, the
// apply and generate choices, the waveform buttons and editing sliders over the sample range, and
// the walk to the next or previous wavetable file. Message thread only; the editing operations run
// as jobs of the processor's worker service.
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"

#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "processor/QUOXAudioProcessor.h"
#include "processor/QUOXRegularFileInputStream.h"

#include <algorithm>

void QUOXWaveTableEditorComponent::clearWaveTable()
{
    stopSingleCycleRecording();
    editPositions (false, false, [] (CQUOXWaveTable& t) {
        t.clear();
        t.addPosition();
        t.selectedWTPos = 0;
        t.multiSelect = false;
        t.multiSelectBegin = 0;
        t.multiSelectEnd = 0;
    });
}

void QUOXWaveTableEditorComponent::addPositionAfterSelection()
{
    stopSingleCycleRecording();
    editPositions (false, false, [] (CQUOXWaveTable& t) {
        const int p = t.multiSelect ? t.multiSelectEnd.load() : t.selectedWTPos.load();
        t.insertEmptyPositionAfter (p);
        t.selectedWTPos = p < -1 ? 0 : std::clamp (p + 1, 0, std::max (0, t.numPositions.load() - 1));
        t.multiSelect = false;
        t.multiSelectBegin = 0;
        t.multiSelectEnd = 0;
    });
}

bool QUOXWaveTableEditorComponent::hasSampleRange() const
{
    return sampleRangeStart != sampleRangeEnd;
}

bool QUOXWaveTableEditorComponent::startWaveformOperation (int opCode)
{
    if (! hasSampleRange())
        return false;
    startEditorOperation (opCode, 0.0, sampleRangeStart, sampleRangeEnd);
    return true;
}

bool QUOXWaveTableEditorComponent::requireCopyBuffer()
{
    auto buffer = getCopyBuffer();
    if (buffer != nullptr && buffer->numPositions.load() > 0)
        return true;
    if (showAlert)
        showAlert (juce::MessageBoxIconType::InfoIcon, "Nothing copied", "The wavetable copy buffer is empty. Use copy function before.");
    return false;
}

bool QUOXWaveTableEditorComponent::applyOption (int index, double value)
{
    struct Apply
    {
        int opCode;
        bool needsCopy, passesValue;
    };
    // "Interpolation", "Amplitude Modulation", "Mix In", "Convolution", "Time > Frequency",
    // "Frequency > Time", "Normalize (Table)", "Normalize (Each)".
    static constexpr Apply applies[] { { 16, false, true }, { 14, true, false }, { 15, true, true }, { 46, true, false },
                                       { 47, false, false }, { 48, false, false }, { 12, false, false }, { 13, false, false } };
    if (index < 0 || index >= (int) std::size (applies))
        return false;
    const auto& apply = applies[index];
    if (apply.needsCopy && ! requireCopyBuffer())
        return false;
    startEditorOperation (apply.opCode, apply.passesValue ? value : 0.0, 0, 0);
    return true;
}

bool QUOXWaveTableEditorComponent::generateOption (int index, double value)
{
    // "HardSync", "Pulse Mod (PWM)", "Frequency Mod (FM)", "Bloat", "Bend", "Formants (Male)",
    // "Formants (Female)", "Harmonic Morph", "Harmonic Reduce", "Highpass Filter", "Lowpass Filter",
    // "Lowpass Soft", "Bandpass Filter", "Pulse Filter", "Comb Filter".
    static constexpr int opCodes[] { 19, 17, 18, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31 };
    if (index < 0 || index >= (int) std::size (opCodes))
        return false;
    const int opCode = opCodes[index];
    int start = 0, end = 0;
    if (opCode == 28)
    {
        // The soft lowpass works on the sample range, the whole cycle when none is chosen.
        start = hasSampleRange() ? sampleRangeStart : 0;
        end = hasSampleRange() ? sampleRangeEnd : 2047;
    }
    startEditorOperation (opCode, value, start, end);
    return true;
}

bool QUOXWaveTableEditorComponent::editSliderMoved (const void* slider, int opCode, double value)
{
    if (lastMovedSlider != slider)
        takeEditSnapshot();
    const bool started = hasSampleRange();
    if (started)
        startEditorOperation (opCode, value, sampleRangeStart, sampleRangeEnd);
    // The other editing sliders go back to their rest value when a new one starts moving.
    if (lastMovedSlider == nullptr)
        resetEditSliders (slider);
    lastMovedSlider = slider;
    viewsDirty = true;
    return started;
}

juce::File QUOXWaveTableEditorComponent::findNeighbourWaveTableFile (const juce::File& folder, const juce::String& currentName, bool next)
{
    // Collected, filtered by extension ignoring case and sorted by path, so the walk is the same on
    // every file system.
    juce::Array<juce::File> files;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
    {
        // A pipe or device named like a sound file would hold the loader in open(): only regular
        // files take part in the walk.
        const auto extension = entry.getFile().getFileExtension().toLowerCase();
        if ((extension == ".wav" || extension == ".aiff" || extension == ".aif") && QUOXRegularFileInputStream::isRegularFile (entry.getFile()))
            files.add (entry.getFile());
    }
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getFullPathName().compareNatural (b.getFullPathName()) < 0;
    });
    if (files.isEmpty())
        return {};

    int current = -1;
    for (int i = 0; i < files.size() && current < 0; ++i)
        if (files[i].getFileName().equalsIgnoreCase (currentName))
            current = i;
    if (current < 0)
        return files.getFirst();
    // No wrap-around: past either end nothing is loaded.
    const int wanted = current + (next ? 1 : -1);
    return juce::isPositiveAndBelow (wanted, files.size()) ? files[wanted] : juce::File();
}

bool QUOXWaveTableEditorComponent::loadNeighbourWaveTableFile (bool next)
{
    stopSingleCycleRecording();
    auto* bank = getEditState()->getEditedBank();
    if (processor == nullptr || bank == nullptr)
        return false;
    const auto current = bank->getCurrentWaveTable();
    const juce::File folder (processor->wavetableRootFolder);
    if (! juce::File::isAbsolutePath (processor->wavetableRootFolder) || ! folder.isDirectory())
        return false;
    const auto file = findNeighbourWaveTableFile (folder, current != nullptr ? current->waveTableName : juce::String(), next);
    if (file == juce::File())
        return false;
    startWaveTableFileLoad (file);
    return true;
}
