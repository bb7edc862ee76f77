/*
 * Drives the wavetable editor page: it picks the edited bank, keeps the snapshot that edits start
 * from, and sends edits to the worker service. An edit goes into the shared editing state, a
 * background job runs it, and a completion callback marks the views dirty. The job holds only the
 * shared state, so it can outlive the page. Direct table changes go through installInEditedBank. A
 * static lock keeps edits apart across all instances of the editor.
 */
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"

#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "engine/wavetable/CQUOXWaveTransforms.h"
#include "gui/controls/QUOXConcertinaPanel.h"
#include "gui/wavetableeditor/QUOXSamplerEditorComponent.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorView.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorViewHeader.h"
#include "gui/wavetableeditor/QUOXWaveTableOperations.h"
#include "gui/wavetableviews/QUOXFreqDomainViewport.h"
#include "gui/wavetableviews/QUOXOscilloscope.h"
#include "gui/wavetableviews/QUOXPositionViewport.h"
#include "processor/QUOXAudioProcessor.h"

// 0 is free and 1 is taken. Being static, it is shared by every open editor in the process.
std::atomic<int> QUOXWaveTableEditorComponent::editLock { 0 };

QUOXWaveTableEditorComponent::QUOXWaveTableEditorComponent (QUOXAudioProcessorEditor* editorToUse, QUOXAudioProcessor* processorToUse)
    : editor (editorToUse),
      processor (processorToUse),
      editState (std::make_shared<QUOXWaveTableEditState> (processorToUse))
{
    setComponentID ("WTEditor");
    setName ("WTEditor");
    setOpaque (true);
    setWantsKeyboardFocus (false);
    // The views come first because selecting a bank below also updates the header's solo switch
    // and the edit sliders.
    buildViews();
    setSize (800, 575);
    // Bank A is the edited one at first: its table becomes the snapshot the edits start from.
    selectOscillatorBank (0);
    followShowing();

    // The callback may be called after this component is gone. The safe pointer then yields null,
    // and the message appears without a parent component.
    showAlert = [safeThis = juce::Component::SafePointer<QUOXWaveTableEditorComponent> (this)] (
                    juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message) {
        juce::AlertWindow::showMessageBoxAsync (icon, title, message, "Continue", safeThis.getComponent());
    };
}

// Runs the 50 ms view timer only while the page can be seen. The running check matters because
// startTimer on a running timer would restart its interval, and frequent calls could keep putting
// off the tick.
void QUOXWaveTableEditorComponent::followShowing()
{
    if (! QUOXShowingWatcher::isVisibleInAWindow (*this))
        stopTimer (viewsTimerId);
    else if (! isTimerRunning (viewsTimerId))
        startTimer (viewsTimerId, 50);
}

QUOXWaveTableEditorComponent::~QUOXWaveTableEditorComponent()
{
    // A recording left running would keep growing the bank's table after the page is gone.
    stopSingleCycleRecording();
    stopTimer (viewsTimerId);
    stopTimer (recordTimerId);
    stopDisplayTimers();
    setLookAndFeel (nullptr);
    // The accordion hands its panels back first; they are deleted after it.
    concertina.reset();
    samplerView = nullptr;
    samplerEditor.reset();
    c_editorOscilloscope = nullptr;
    c_viewportPositions = c_viewportFreqDomain = nullptr;
    positionViewport = nullptr;
    freqDomainViewport = nullptr;
    editorView.reset();
    // Running jobs hold the shared editing state, not this component: they are cancelled, not
    // awaited, and their results are not delivered any more.
    if (processor != nullptr)
    {
        // Jobs are filed under two owner keys, this component and the address of loadGeneration,
        // so each key has to be cancelled.
        processor->workerService.cancelJobsOf (this, false);
        processor->workerService.cancelJobsOf (&loadGeneration, false);
    }
}

// Queues an edit and starts a job only if none is active. If a slider sends 10, 20 and 30 while 10
// is still running, 30 replaces 20 and the same job runs 10, then 30.
void QUOXWaveTableEditorComponent::startEditorOperation (int opCode, double value, int rangeStart, int rangeEnd, float value2, float value3)
{
    if (processor == nullptr)
        return;
    // The grid chosen on the toolbar or in the edit menu, handed to the run with the request: the
    // conversions between waveform and spectrum work on that many bins.
    editState->gridMode = juce::jlimit (0, 6, processor->wtEditorGridMode);
    if (! editState->queueRequest ({ opCode, value, rangeStart, rangeEnd, value2, value3 }))
        return;

    using Service = QUOXWorkerService;
    processor->workerService.run<RunResult, QUOXWaveTableEditorComponent> (
        this,
        [state = editState] (Service::Job& job) {
            // Only the shared state is captured, never this, since the component may be deleted
            // while the job runs. The loop drains the queue, so one job can serve many requests.
            auto last = RunResult::dropped;
            while (auto request = state->takeNextRequest())
            {
                // A freehand drawing may hold the edit lock for a moment: this request waits for it
                // (within reason) instead of being dropped.
                for (int attempt = 0; attempt < 1000; ++attempt)
                {
                    // Only a dropped result is tried again. With a 2 ms sleep between tries, 1000
                    // attempts wait about two seconds before the request is given up.
                    last = runEditorOperation (request->opCode, request->value, request->rangeStart, request->rangeEnd, *state,
                                               request->value2, request->value3, nullptr);
                    if (last != RunResult::dropped || job.shouldExit())
                        break;
                    juce::Thread::sleep (2);
                }
                if (job.shouldExit())
                {
                    // Clears jobActive as well as the waiting request. If it stayed set,
                    // queueRequest would keep answering false and no later edit would start a job.
                    state->abandonRequests();
                    break;
                }
            }
            // Result of the last request that ran; earlier ones in the same job are not reported
            // separately.
            return last;
        },
        [state = editState] (QUOXWaveTableEditorComponent& editorComponent, Service::JobResult<RunResult>& result) {
            // Covers a job that ended without reaching its own clean-up in the loop, for instance
            // one cancelled before it began.
            if (result.outcome != Service::Outcome::succeeded)
                state->abandonRequests();
            editorComponent.viewsDirty = true;
            if (editorComponent.onEditorOperationDone)
                editorComponent.onEditorOperationDone (result.value.value_or (RunResult::dropped));
        });
}

// Selects the first position, or -1 when the table has none, and ends any multiple selection. The
// bank's flags are set even without a current table, so its displays still refresh.
void QUOXWaveTableEditorComponent::resetPositionSelection()
{
    auto* bank = editState->getEditedBank();
    if (bank == nullptr)
        return;
    if (auto current = bank->getCurrentWaveTable())
    {
        current->selectedWTPos = current->numPositions.load() > 0 ? 0 : -1;
        current->multiSelect = false;
        current->multiSelectBegin = 0;
        current->multiSelectEnd = 0;
    }
    bank->freqViewChanged = true;
    bank->oscilloscopeChanged = true;
    bank->oscilloscopePositionChanged = true;
    bank->positionViewChanged = true;
    viewsDirty = true;
}

void QUOXWaveTableEditorComponent::selectOscillatorBank (int bank)
{
    // Read before the index is overwritten, to know which bank is being left. The new index is
    // clamped, so 7 selects bank 3; choosing the same bank again skips the block that ends solo on
    // the old one.
    const int previous = editedBank.load();
    editedBank = juce::jlimit (0, 3, bank);
    // The solo switch shows the edited bank only: the bank left behind stops playing solo rather
    // than staying solo with no switch that shows it.
    if (processor != nullptr && previous != editedBank.load() && juce::isPositiveAndBelow (previous, 4))
    {
        auto& left = processor->getOscillatorBank (previous);
        left.soloSelection = false;
        left.oscilloscopeChanged = true;
    }
    resetPositionSelection();
    takeEditSnapshot();
    if (auto* header = getHeader())
        header->c_soloSelection->setToggleState (false, juce::sendNotificationSync);
    // The panels' displays redraw their edited-bank border.
    for (int b = 0; b < 4; ++b)
        if (processor != nullptr)
            processor->getOscillatorBank (b).oscilloscopeChanged = true;
    resetEditSliders();
}

// Works through the header's button rather than changing the bank directly, so the button's look
// and its listeners stay in step. JUCE sends no notification if the button is already on, so that
// case changes nothing.
void QUOXWaveTableEditorComponent::switchOnBankButton (int bank)
{
    auto* header = getHeader();
    if (header == nullptr || ! juce::isPositiveAndBelow (bank, 4))
        return;
    juce::Button* switches[] = { header->c_oscA.get(), header->c_oscB.get(), header->c_oscC.get(), header->c_oscD.get() };
    switches[bank]->setToggleState (true, juce::sendNotificationSync);
}

void QUOXWaveTableEditorComponent::installInEditedBank (std::shared_ptr<CQUOXWaveTable> table)
{
    auto* bank = editState->getEditedBank();
    if (bank == nullptr || table == nullptr)
        return;
    // The counter is above zero for as long as the table is being exchanged. Both early exits lie
    // before the increment, so every raise is matched by a decrement.
    bank->editCounter.fetch_add (1);
    bank->setChangedWaveTable (std::move (table));
    bank->editCounter.fetch_sub (1);
    viewsDirty = true;
}

// Reads the parameter's plain value and cuts off any fraction, so 2.9 gives 2. The fallback covers
// both a missing processor and an unknown ID.
int QUOXWaveTableEditorComponent::getIntParameter (const char* parameterID, int fallback) const
{
    if (processor == nullptr)
        return fallback;
    auto* value = processor->parameterState.getRawParameterValue (parameterID);
    return value != nullptr ? (int) value->load() : fallback;
}

// Makes the bank's current table the new starting point for edits and forgets which slider moved
// last. With no bank or no table, the previous snapshot stays in place.
void QUOXWaveTableEditorComponent::takeEditSnapshot()
{
    lastMovedSlider = nullptr;
    if (auto* bank = editState->getEditedBank())
        if (auto current = bank->getCurrentWaveTable())
            editState->storeEditSnapshot (*current);
}

// Never waits: it succeeds only when it changes 0 to 1 itself. A caller that gets false does not
// hold the lock and must not release it.
bool QUOXWaveTableEditorComponent::tryTakeEditLock()
{
    int expected = 0;
    return editLock.compare_exchange_strong (expected, 1);
}

// Call exactly once after each successful tryTakeEditLock. The count must come back to exactly 0,
// the only value from which the lock can be taken.
void QUOXWaveTableEditorComponent::releaseEditLock()
{
    editLock.fetch_sub (1);
}

// Passes the range on unchanged and adds no check of its own, so start and end must suit both
// buffers.
void QUOXWaveTableEditorComponent::bendRange (const std::vector<float>& source, std::vector<float>& target, int start, int end, float amount)
{
    CQUOXWaveTransforms::bendRange (source, target, start, end, (double) amount);
}

void QUOXWaveTableEditorComponent::bloatRange (const std::vector<float>& source, std::vector<float>& target, int start, int end, float amount)
{
    CQUOXWaveTransforms::bloatRange (source, target, start, end, (double) amount);
}

void QUOXWaveTableEditorComponent::alignRangeToZeroCrossings (std::vector<float>& cycle, int start, int end, bool rotate)
{
    QUOXWaveTableOperations::alignRangeToZeroCrossings (cycle, start, end, rotate);
}

// Does nothing if either table is null. The reference is held by value, which keeps that table
// alive throughout the call even if the snapshot is replaced meanwhile; the target is a plain
// pointer that the caller must keep alive.
void QUOXWaveTableEditorComponent::normalizePositions (int first, int last, CQUOXWaveTable* target, std::shared_ptr<CQUOXWaveTable> reference,
                                                       bool individually, int frequencyMode)
{
    if (target != nullptr && reference != nullptr)
        QUOXWaveTableOperations::normalizePositions (first, last, *target, *reference, individually, frequencyMode);
}
