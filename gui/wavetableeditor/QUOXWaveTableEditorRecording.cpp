// Single-cycle recording: while it runs, the engine appends a copy of the selected position to
// every edited table it takes over, so the evolution of one cycle under the editing knobs and
// buttons becomes a wavetable. Message thread; the bank's flags are atomics the audio thread reads.
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"

#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "gui/controls/QUOXDrawableButton.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorViewHeader.h"
#include "processor/QUOXAudioProcessor.h"

namespace
{
constexpr int recordBlinkMs = 500;
const juce::Colour red (0xffff0000);
} // namespace

void QUOXWaveTableEditorComponent::setRecordColour (bool toRed)
{
    auto* header = getHeader();
    if (header == nullptr)
        return;
    auto& button = *header->c_iconRecordWT;
    // The icon's own colour, which follows the skin (dark on a light skin's buttons).
    const auto plain = button.getIconColour();
    // The pressed state too, so the button does not flash white while it is clicked.
    for (auto* image : { button.getNormalImage(), button.getOverImage(), button.getDownImage() })
        if (image != nullptr)
            image->replaceColour (toRed ? plain : red, toRed ? red : plain);
    button.repaint();
}

void QUOXWaveTableEditorComponent::startSingleCycleRecording()
{
    if (recording || processor == nullptr)
        return;
    auto* bank = editState->getEditedBank();
    if (bank == nullptr)
        return;
    recording = true;
    startTimer (recordTimerId, recordBlinkMs);
    setRecordColour (true);
    recordBlinkOn = true;
    recordingBank = editedBank.load();
    const auto current = bank->getCurrentWaveTable();
    bank->recordStartPosition = current != nullptr ? current->selectedWTPos.load() : -1;
    positionsAtRecordStart = current != nullptr ? current->numPositions.load() : 0;
    bank->recordingSingleCycle = true;
}

void QUOXWaveTableEditorComponent::stopSingleCycleRecording()
{
    if (! recording)
        return;
    recording = false;
    stopTimer (recordTimerId);
    // Both blink states end white.
    if (recordBlinkOn)
        setRecordColour (false);
    recordBlinkOn = false;
    finishSingleCycleRecording (recordingBank);
    recordingBank = -1;
}

void QUOXWaveTableEditorComponent::finishSingleCycleRecording (int bankIndex)
{
    if (processor == nullptr || ! juce::isPositiveAndBelow (bankIndex, 4))
        return;
    auto& bank = processor->getOscillatorBank (bankIndex);
    bank.recordingSingleCycle = false;
    const int start = bank.recordStartPosition.load();
    bank.editCounter.fetch_add (1);
    std::shared_ptr<CQUOXWaveTable> table;
    bank.getWaveTableForEditing (table, false, false);
    // The start position was the cycle being edited; the copies after it are the recording. With
    // no copy recorded (the table did not grow) nothing is deleted: the start position is the
    // user's own cycle then.
    const int positions = table != nullptr ? table->numPositions.load() : 0;
    if (start >= 0 && positions > start + 1 && positions > positionsAtRecordStart)
    {
        table->deletePosition (start);
        bank.setChangedWaveTable (table);
    }
    bank.editCounter.fetch_sub (1);
    bank.recordStartPosition = -1;
    viewsDirty = true;
}
