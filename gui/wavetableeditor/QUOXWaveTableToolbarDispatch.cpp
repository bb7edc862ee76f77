// The controller as the listener of the wavetable toolbar: each button, knob, the zoom control and
// the name field reach the action they stand for. Message thread only.
#include "gui/controls/QUOXShowingWatcher.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"

#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "gui/controls/QUOXComboBox.h"
#include "gui/controls/QUOXDrawableButton.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "gui/controls/QUOXSlider.h"
#include "gui/shell/QUOXQuillmothComponent.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorView.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorViewHeader.h"
#include "gui/wavetableviews/QUOXFreqDomainViewport.h"
#include "gui/wavetableviews/QUOXOscilloscope.h"
#include "gui/wavetableviews/QUOXPositionViewport.h"
#include "gui/wavetableviews/QUOXSamplerViewport.h"
#include "processor/QUOXAudioProcessor.h"

namespace
{
// Selects the item at an index with a notification; an index without an item selects nothing.
void showIndex (juce::ComboBox& list, int index)
{
    // Id 0 is how a ComboBox says that nothing is selected, so it serves as the answer for a bad
    // index: with 3 items, index 1 gives the id of the second item, while -1 and 3 both give 0.
    const int id = juce::isPositiveAndBelow (index, list.getNumItems()) ? list.getItemId (index) : 0;
    // The notification is asynchronous, so the list's listeners run after the caller has finished
    // its refresh, not in the middle of it. An unchanged selection sends nothing.
    if (list.getSelectedId() != id)
        list.setSelectedId (id, juce::sendNotificationAsync);
}
} // namespace

// Looks for the table in a fixed order: changed, then pending, then current, so an edit that has
// not become current yet is found first. The result is null when the bank has none of the three,
// which callers must check. The shared pointer keeps the table alive while they use it.
std::shared_ptr<CQUOXWaveTable> QUOXWaveTableEditorComponent::newestTableOf (const CQUOXOscillatorBank& bank)
{
    auto newest = bank.getChangedWaveTable();
    if (newest == nullptr)
        newest = bank.getPendingWaveTable();
    if (newest == nullptr)
        newest = bank.getCurrentWaveTable();
    return newest;
}

// Copies the oscilloscope's selection into the members that hasSampleRange and the range
// operations read. It has to run before an operation is started, or the operation would use the
// range of an earlier click or move. Without an oscilloscope the earlier range stays.
void QUOXWaveTableEditorComponent::takeSampleRangeFromView()
{
    if (c_editorOscilloscope == nullptr)
        return;
    sampleRangeStart = c_editorOscilloscope->selectionStart;
    sampleRangeEnd = c_editorOscilloscope->selectionEnd;
}

// Returns true for each of the four bank buttons, even when the click changes nothing, so that
// buttonClicked does not search its other actions for it. The header is used unchecked here;
// buttonClicked tests it first.
bool QUOXWaveTableEditorComponent::dispatchBankButton (juce::Button* button)
{
    auto* header = getHeader();
    const juce::Button* banks[] = { header->c_oscA.get(), header->c_oscB.get(), header->c_oscC.get(), header->c_oscD.get() };
    // The place in the array is the bank number: c_oscA selects bank 0 and c_oscD bank 3.
    for (int b = 0; b < 4; ++b)
        if (button == banks[b])
        {
            // The radio group reports the switch that goes off too: only the one turned on acts.
            if (! button->getToggleState())
                return true;
            // The recording has to end while the old bank is still the edited one, so this comes
            // before the switch.
            stopSingleCycleRecording();
            selectOscillatorBank (b);
            return true;
        }
    return false;
}

// Tries the bank buttons first, then the single commands, and last the waveform buttons. Whatever
// the click did, it ends by resetting the editing sliders and asking for a refresh.
void QUOXWaveTableEditorComponent::buttonClicked (juce::Button* button)
{
    auto* header = getHeader();
    if (header != nullptr && button != nullptr && ! dispatchBankButton (button))
    {
        takeSampleRangeFromView();
        auto* bank = editState->getEditedBank();
        struct Waveform
        {
            juce::Button* button;
            int opCode;
        };
        // Pairs each shape button with its operation code. The search compares pointers, and a
        // null entry cannot match because the clicked button was checked for null above.
        const Waveform waveforms[] = { { header->c_iconSine.get(), 32 },       { header->c_iconHalfSine.get(), 36 },
                                       { header->c_iconTriangle.get(), 38 },   { header->c_iconZeros.get(), 33 },
                                       { header->c_iconSaw.get(), 34 },        { header->c_iconSquare.get(), 37 },
                                       { header->c_iconRamp.get(), 39 },       { header->c_iconRandom.get(), 40 },
                                       { header->c_iconSinc.get(), 35 },       { header->c_iconSampleHold.get(), 45 },
                                       { header->c_iconReverse.get(), 42 },    { header->c_iconInvert.get(), 41 },
                                       { header->c_iconArcConnect.get(), 43 }, { header->c_iconRampConnect.get(), 44 } };

        if (button == header->c_soloSelection.get())
        {
            stopSingleCycleRecording();
            if (bank != nullptr)
            {
                bank->soloSelection = button->getToggleState();
                bank->oscilloscopeChanged = true;
            }
        }
        else if (button == header->c_snap.get())
            snapToZeroCrossings = button->getToggleState();
        else if (button == header->c_stretch.get())
            stretchToZeroCrossings = button->getToggleState();
        else if (button == header->c_iconSave.get())
        {
            stopSingleCycleRecording();
            chooseWaveTableFileToSave();
        }
        else if (button == header->c_iconLoadWT.get())
        {
            stopSingleCycleRecording();
            chooseWaveTableFileToLoad();
        }
        else if (button == header->c_iconClearWT.get())
            clearWaveTable();
        else if (button == header->c_iconRecordWT.get())
        {
            if (recording)
                stopSingleCycleRecording();
            else
                startSingleCycleRecording();
        }
        else if (button == header->c_WTableNext.get() || button == header->c_WTablePrevious.get())
            loadNeighbourWaveTableFile (button == header->c_WTableNext.get());
        else if (button == header->c_iconSelectAll.get())
        {
            selectWholeCycle();
            if (c_editorOscilloscope != nullptr)
                c_editorOscilloscope->updateContent (true);
            resetEditSliders();
            QUOXPositionViewport::selectAllPositions (this);
        }
        else if (button == header->c_iconAddPos.get())
            addPositionAfterSelection();
        else if (button == header->c_iconCopy.get())
            copyPositions();
        else if (button == header->c_iconPaste.get())
            insertCopiedPositions (false, false);
        else if (button == header->c_iconDuplicate.get())
            duplicatePositions();
        else if (button == header->c_iconThinOut.get())
            deletePositions (true);
        else if (button == header->c_iconDelPos.get())
            deletePositions (false);
        else if (button == header->c_iconNormalize.get())
            startEditorOperation (12, 0.0, 0, 0);
        else if (button == header->c_iconMaximize.get())
            toggleMaximizedEditor();
        else if (button == header->c_iconApply.get())
            applyOption (header->c_applyOptions->getSelectedItemIndex(), header->c_applyMax->getValue());
        else if (button == header->c_iconGenerate.get())
            generateOption (header->c_generationOptions->getSelectedItemIndex(), header->c_genMax->getValue());
        else
            for (const auto& w : waveforms)
                if (button == w.button)
                {
                    // The shapes keep the samples outside the range as the snapshot has them: it is
                    // taken from the table as it is now, so no edit made since the last snapshot
                    // (position commands, a file load, another shape) is undone outside the range.
                    if (hasSampleRange() && bank != nullptr)
                        if (auto newest = newestTableOf (*bank))
                            storeEditSnapshot (*newest);
                    // Does nothing when the range is empty, that is when its start equals its end.
                    // The snapshot above is skipped on the same condition, so a click without a
                    // range leaves the old snapshot in place.
                    startWaveformOperation (w.opCode);
                    break;
                }
    }
    // This also forgets the last moved slider. The next slider move therefore takes a new snapshot
    // in editSliderMoved: after Level, a click on Invert and Level again, the second Level move
    // does not go on from the snapshot of the first.
    resetEditSliders();
    viewsDirty = true;
}

void QUOXWaveTableEditorComponent::sliderValueChanged (juce::Slider* slider)
{
    auto* header = getHeader();
    if (header == nullptr || slider == nullptr)
        return;
    // Zooming leaves lastMovedSlider alone, so a zoom between two moves of the same editing slider
    // does not cause a new snapshot, and the second move still replaces the first instead of
    // adding to it.
    if (slider == header->m_iWTEditorZoom.get())
    {
        propagateZoom();
        return;
    }
    struct EditSlider
    {
        juce::Slider* slider;
        int opCode;
    };
    // The codes 0 to 10 are the cases of rangeOperation, so a slider and its code must stay paired
    // when either list changes.
    const EditSlider editSliders[] = { { header->c_Level.get(), 0 },    { header->c_Phase.get(), 1 },  { header->c_Freq.get(), 2 },
                                       { header->c_FreqMod.get(), 3 },  { header->c_bitDepth.get(), 4 }, { header->c_Offset.get(), 5 },
                                       { header->c_Bend.get(), 6 },     { header->c_Bloat.get(), 7 },  { header->c_Smooth.get(), 8 },
                                       { header->c_Clean.get(), 9 },    { header->c_Connect.get(), 10 } };
    for (const auto& e : editSliders)
        if (slider == e.slider)
        {
            takeSampleRangeFromView();
            editSliderMoved (slider, e.opCode, slider->getValue());
            markViewsForRedraw();
            return;
        }
    // The amount knobs of apply and generate are read when their button fires.
    if (lastMovedSlider == nullptr)
        resetEditSliders (slider);
    // Has to follow resetEditSliders, which sets this pointer to null. As an amount knob is none
    // of the editing sliders, the next editing slider to move differs from it and takes a new
    // snapshot.
    lastMovedSlider = slider;
    markViewsForRedraw();
}

// Only sets flags and draws nothing itself, which keeps it cheap enough to call on every slider
// move. Views that do not exist are skipped.
void QUOXWaveTableEditorComponent::markViewsForRedraw()
{
    if (freqDomainViewport != nullptr)
        freqDomainViewport->needsRender = true;
    if (positionViewport != nullptr)
        positionViewport->needsRender = true;
    if (c_editorOscilloscope != nullptr)
        c_editorOscilloscope->renderPending = true;
    if (samplerView != nullptr)
        samplerView->needsRender = true;
}

// Writes the typed name into the current table, where loadNeighbourWaveTableFile reads it to find
// its place in the folder. A name that matches no file there makes both next and previous load the
// first file.
void QUOXWaveTableEditorComponent::textEditorTextChanged (juce::TextEditor& field)
{
    if (&field != getNameField())
        return;
    const auto name = field.getText();
    if (auto* bank = editState->getEditedBank())
        if (auto current = bank->getCurrentWaveTable())
            current->waveTableName = name;
    // The snapshot is a table with a name of its own, so it gets the new name too and does not
    // keep the old one.
    if (auto snapshot = getEditSnapshot())
        snapshot->waveTableName = name;
}

// Puts the editing sliders back to rest without a notification; with one, each reset would arrive
// in sliderValueChanged and start an operation of its own. The slider passed as keep holds its
// value, since it is the one being moved.
void QUOXWaveTableEditorComponent::resetEditSliders (const void* keep)
{
    if (auto* header = getHeader())
        for (auto* k : header->getEditSliders())
            if (k != keep)
                k->setValue (k->restValue, juce::dontSendNotification);
    // Null marks that no slider move is in progress. Callers that handle a move must store their
    // slider after this call, or each further move would count as a new one and take another
    // snapshot.
    lastMovedSlider = nullptr;
    if (onResetEditSliders)
        onResetEditSliders();
}

// Carries the state of the bank and the processor into the controls: name, sampler toolbar, view
// flags, display modes and position label. Without a header it does nothing.
void QUOXWaveTableEditorComponent::updateAllEditorViews (bool forceCycleView)
{
    auto* header = getHeader();
    if (header == nullptr)
        return;
    if (auto* bank = editState->getEditedBank())
    {
        // The name comes from the newest table, so a change that is not current yet already shows
        // its name. The position label further down is made from the current table instead.
        const auto newest = newestTableOf (*bank);
        if (newest != nullptr && header->c_wtName->getText() != newest->waveTableName)
            header->c_wtName->setText (newest->waveTableName, true);
    }
    updateSamplerToolbar();
    markViewsForRedraw();
    if (forceCycleView && c_editorOscilloscope != nullptr)
        c_editorOscilloscope->updateContent (true);
    if (processor != nullptr)
    {
        // The processor holds the modes as list indexes, not item ids, and showIndex converts
        // them.
        showIndex (*header->c_gridMode, processor->wtEditorGridMode);
        showIndex (*header->c_drawMode, processor->wtEditorDrawMode);
        showIndex (*header->c_binMode, processor->wtEditorBinMode);
        showIndex (*header->c_binEditMode, processor->wtEditorBinEditMode);
    }
    if (auto* bank = editState->getEditedBank())
        if (auto current = bank->getCurrentWaveTable())
            header->c_positionLabel->setText (QUOXPositionViewport::getPositionLabelText (*current), juce::dontSendNotification);
}

void QUOXWaveTableEditorComponent::toggleMaximizedEditor()
{
    toggleMaximizedArea (0);
}

void QUOXWaveTableEditorComponent::timerCallback (int timerID)
{
    if (timerID == viewsTimerId)
    {
        // While the editor is hidden the flag stays set, so any number of changes costs one
        // refresh, on the first tick after it becomes visible.
        if (viewsDirty && QUOXShowingWatcher::isVisibleInAWindow (*this))
        {
            // The flag is cleared after the update, so a request made during the update is dropped
            // with it. The asynchronous list notifications arrive later and can set it again.
            updateAllEditorViews (false);
            viewsDirty = false;
        }
    }
    else if (timerID == recordTimerId)
    {
        if (recording)
        {
            recordBlinkOn = ! recordBlinkOn;
            setRecordColour (recordBlinkOn);
            // Uses the bank the recording was started for, which need not be the one being edited,
            // and limits it to the four banks: -1 would give bank 0.
            auto& bank = processor->getOscillatorBank (juce::jlimit (0, 3, recordingBank));
            // Each tick checks whether the table is full and ends the recording at kMaxPositions.
            // A bank without a current table skips the check and recording goes on.
            const auto table = bank.getCurrentWaveTable();
            if (table != nullptr && table->numPositions.load() >= CQUOXWaveTable::kMaxPositions)
                stopSingleCycleRecording();
        }
        else
            stopSingleCycleRecording();
    }
}
