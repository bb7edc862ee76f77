// Wavetable WAV files of the editor tab: load on the worker service, save on it, file drops and
// the import of single-cycle files.
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"

#include "engine/voice/QUOXSamplerSound.h"
#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "gui/wavetableeditor/QUOXWaveTableWavFile.h"
#include "processor/QUOXAudioProcessor.h"

// The load runs in three lambdas handed to the worker service: the first reads the file and builds
// the table, the second takes the result over through finishWaveTableFileLoad, and the third tells
// the service whether this component still exists. The job captures values and a shared outcome,
// not the component, so closing the tab during a read leaves it nothing dangling of the
// component's own.
void QUOXWaveTableEditorComponent::startWaveTableFileLoad (const juce::File& file)
{
    // getLoadedWaveTable reads this pointer with atomic_load, so each store has to be atomic too.
    // Clearing it first means that a caller sees null, not the previous file's table, until the
    // new load has finished.
    std::atomic_store (&loadedWaveTable, std::shared_ptr<CQUOXWaveTable>());
    loadFailed = false;
    // Only the newest load is taken: an earlier one still reading is cancelled and its outcome,
    // should it still arrive, ignored.
    const int generation = ++loadGeneration;
    if (processor == nullptr)
        return;
    // The address of loadGeneration is the key under which loads are submitted. Saves are
    // submitted under this, so cancelling loads by their own key does not name a save that is
    // still being written.
    processor->workerService.cancelJobsOf (&loadGeneration, false);

    using Service = QUOXWorkerService;
    // Settings and frequency mode are fetched here, before the job starts, so the table is built
    // with the mode that held when the load was requested.
    auto* settings = editState->getEngineSettings();
    const int mode = editState->getFrequencyMode();
    juce::Component::SafePointer<QUOXWaveTableEditorComponent> safeThis (this);
    auto outcome = std::make_shared<FileLoadOutcome>();
    processor->workerService.submit (
        &loadGeneration,
        [file, settings, mode, outcome] (Service::Job& job) {
            // The reader is given the job's exit flag to poll, so a superseded load can stop in
            // the middle of a file; the test after it avoids building a table nobody will take.
            auto read = QUOXWaveTableWavFile::read (file, [&job] { return job.shouldExit(); });
            outcome->invalid = read.status == QUOXWaveTableWavFile::ReadStatus::invalidStructure;
            if (read.status == QUOXWaveTableWavFile::ReadStatus::ok && ! job.shouldExit())
                outcome->table = QUOXWaveTableWavFile::createTable (*read.cycles, settings, mode);
        },
        [safeThis, generation, outcome] (Service::Outcome result, const juce::String&) {
            // The component test has to come first, as loadGeneration is read through the pointer.
            // With two quick loads numbered 1 and 2, the completion of the first finds 1 against 2
            // and returns, whichever ends first.
            auto* editorComponent = safeThis.getComponent();
            if (editorComponent == nullptr || generation != editorComponent->loadGeneration)
                return;
            // A job that did not succeed is passed on as an empty outcome: no alert and no table,
            // but the selection is still reset and onWaveTableFileDone still called.
            editorComponent->finishWaveTableFileLoad (result == Service::Outcome::succeeded ? *outcome : FileLoadOutcome {});
        },
        [safeThis] { return safeThis != nullptr; });
}

// An invalid structure leaves the bank's table in place and raises loadFailed; a finished table is
// published and installed. The steps after the branches run in every case, so a listener hears of
// each load that was not superseded.
void QUOXWaveTableEditorComponent::finishWaveTableFileLoad (const FileLoadOutcome& outcome)
{
    if (outcome.invalid)
    {
        loadFailed = true;
        showAlert (juce::MessageBoxIconType::InfoIcon, "Failed", QUOXWaveTableWavFile::kInvalidStructureMessage);
    }
    else if (outcome.table != nullptr)
    {
        std::atomic_store (&loadedWaveTable, outcome.table);
        installInEditedBank (outcome.table);
    }
    resetPositionSelection();
    viewsDirty = true;
    if (onWaveTableFileDone)
        onWaveTableFileDone();
}

void QUOXWaveTableEditorComponent::loadWaveTableFileByPath (const juce::File& file)
{
    if (! file.existsAsFile())
    {
        showAlert (juce::MessageBoxIconType::WarningIcon, "Failed", QUOXWaveTableWavFile::kMissingFileMessage);
        return;
    }
    startWaveTableFileLoad (file);
    // The selection goes to position 0 at once, while the old table is still shown;
    // finishWaveTableFileLoad resets it again when the job is done.
    resetPositionSelection();
    viewsDirty = true;
}

void QUOXWaveTableEditorComponent::startWaveTableFileSave (const juce::File& file)
{
    // The table is picked when the save is requested. Without a bank or a current table no job is
    // submitted, and onWaveTableFileDone is not called.
    auto* bank = editState->getEditedBank();
    auto table = bank != nullptr ? bank->getCurrentWaveTable() : nullptr;
    if (table == nullptr)
        return;

    using Service = QUOXWorkerService;
    juce::Component::SafePointer<QUOXWaveTableEditorComponent> safeThis (this);
    // Filled by the job and read by the completion; it stays empty when the write succeeded.
    auto error = std::make_shared<juce::String>();
    processor->workerService.submit (
        this,
        // The job shares the table until it ends; the cycles are copied under the table's lock
        // and written without it, so a slow disk never holds up the voices.
        [file, table, error] (Service::Job&) {
            const auto result = QUOXWaveTableWavFile::write (file, *table);
            if (result.failed())
                *error = result.getErrorMessage();
        },
        [safeThis, error] (Service::Outcome outcome, const juce::String& failure) {
            auto* editorComponent = safeThis.getComponent();
            if (editorComponent == nullptr)
                return;
            // Two kinds of failure meet here: a job the service itself reports as failed brings
            // its text in failure, while a write that returned an error leaves its text in error.
            const auto reason = outcome == Service::Outcome::failed ? failure : *error;
            if (outcome == Service::Outcome::failed || error->isNotEmpty())
                editorComponent->showAlert (juce::MessageBoxIconType::WarningIcon, "Failed",
                                            "The wavetable file could not be written. " + reason);
            if (editorComponent->onWaveTableFileDone)
                editorComponent->onWaveTableFileDone();
        },
        [safeThis] { return safeThis != nullptr; });
}

void QUOXWaveTableEditorComponent::chooseWaveTableFileToLoad()
{
    const auto folder = processor != nullptr ? juce::File (processor->wavetableRootFolder) : juce::File();
    // The chooser is a member because launchAsync returns at once and the chooser has to outlive
    // the call until its callback has run.
    fileChooser = std::make_unique<juce::FileChooser> ("Please select the WAV / AIFF file you want to load as wavetable ...", folder,
                                                       "*.wav;*.aiff", false);
    juce::Component::SafePointer<QUOXWaveTableEditorComponent> safeThis (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safeThis] (const juce::FileChooser& chooser) {
                                  // A cancelled chooser gives no file and changes nothing.
                                  if (safeThis != nullptr && chooser.getResult() != juce::File())
                                      safeThis->startWaveTableFileLoad (chooser.getResult());
                              });
}

void QUOXWaveTableEditorComponent::chooseWaveTableFileToSave()
{
    const auto folder = processor != nullptr ? juce::File (processor->wavetableRootFolder) : juce::File();
    fileChooser = std::make_unique<juce::FileChooser> ("Please specify name and location of the WAV wavetable file you want to save ...",
                                                       folder, "*.wav", false);
    juce::Component::SafePointer<QUOXWaveTableEditorComponent> safeThis (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [safeThis] (const juce::FileChooser& chooser) {
                                  if (safeThis != nullptr && chooser.getResult() != juce::File())
                                      safeThis->startWaveTableFileSave (chooser.getResult());
                              });
}

void QUOXWaveTableEditorComponent::importSingleCycleFiles (const juce::StringArray& paths, int position)
{
    auto* bank = editState->getEditedBank();
    auto current = bank != nullptr ? bank->getCurrentWaveTable() : nullptr;
    if (current == nullptr)
        return;
    // The import works on a private copy, which becomes the snapshot and, if anything was
    // imported, the bank's table.
    auto working = current->createSharedCopy (true, false);
    const int mode = editState->getFrequencyMode();
    // This count is frozen so that all files follow one rule, even as the table grows. In a table
    // of 4, position 1 with two files gives targets 1 and 2; position 4 or more takes the table's
    // present count afresh for each file.
    const int countAtStart = working->numPositions.load();
    int k = 0;
    for (const auto& path : paths)
    {
        const juce::File file (path);
        if (! file.getFileName().endsWithIgnoreCase (".wav") && ! file.getFileName().endsWithIgnoreCase (".aif"))
            continue;
        auto sound = loadSampleFile (file);
        if (sound == nullptr)
            continue;
        const int target = position < countAtStart ? position + k : working->numPositions.load();
        // Only channel 0 is read, so a stereo file contributes its first channel; its whole length
        // becomes one cycle.
        QUOXSampleFileLoader::resampleSegmentToPositions (*working, target, 1, sound->editedData.getReadPointer (0),
                                                          sound->editedData.getNumSamples(), 0, mode);
        // Counts contributing files only, so a skipped one leaves no gap: if the second of three
        // files fails to load, the third goes to position + 1.
        ++k;
    }
    if (k > 0)
    {
        // The selection is set before the snapshot is stored and the table installed, so both
        // carry the same one.
        working->multiSelect = false;
        working->multiSelectBegin = 0;
        working->multiSelectEnd = 0;
        // A position past the end selects the last one: 9 in a table of 5 gives 4. The inner jmax
        // keeps the upper limit from becoming -1 for an empty table.
        working->selectedWTPos = juce::jlimit (0, juce::jmax (0, working->numPositions.load() - 1), position);
        editState->storeEditSnapshot (*working);
        installInEditedBank (working);
    }
    viewsDirty = true;
}
