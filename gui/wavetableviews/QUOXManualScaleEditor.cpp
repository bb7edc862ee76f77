/*
 * Lets the user cut the sample view's selection into single cycles and write them to the edited
 * bank. The opener passes the selection and may call fillFields() for a first proposal; OK then
 * runs apply() followed by close(), while Cancel and Escape only close. apply() reads both fields,
 * checks sample, range and free positions in that order, builds the result in a separate table and
 * swaps it in through editTable. The processor and controller are borrowed pointers, checked for
 * null before apply() uses them.
 */
#include "gui/wavetableviews/QUOXManualScaleEditor.h"

#include "engine/voice/QUOXSamplerSound.h"
#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "gui/wavetableeditor/QUOXSampleFileLoader.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"
#include "gui/wavetableviews/QUOXSamplerViewport.h"
#include "gui/wavetableviews/QUOXWaveTableViewEdits.h"
#include "processor/QUOXAudioProcessor.h"

QUOXManualScaleEditor::QUOXManualScaleEditor (QUOXAudioProcessor* processorToUse, QUOXWaveTableEditorComponent* controllerToUse,
                                              int start, int end)
    : processor (processorToUse), controller (controllerToUse), selectionStart (start), selectionEnd (end)
{
    // Both fields need this listener: Return and Escape typed inside a text field reach the dialog
    // through it, not through the button shortcut.
    for (auto* field : { &cyclesField, &samplesField })
    {
        field->setMultiLine (false);
        field->setReadOnly (false);
        field->setCaretVisible (true);
        field->setScrollbarsShown (true);
        field->setPopupMenuEnabled (true);
        field->addListener (this);
    }
    okButton.setButtonText ("OK");
    cancelButton.setButtonText ("Cancel");
    cancelButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    for (auto* button : { &okButton, &cancelButton })
        button->addListener (this);
    for (auto* label : { &samplesLabel, &cyclesLabel })
    {
        label->setFont (juce::Font (15.0f, juce::Font::plain));
        label->setJustificationType (juce::Justification::centredLeft);
        label->setEditable (false, false, false);
    }
    for (auto* child : std::initializer_list<juce::Component*> { &cyclesField, &okButton, &cancelButton, &samplesField, &samplesLabel, &cyclesLabel })
        addAndMakeVisible (child);
    setSize (400, 60);
}

QUOXManualScaleEditor::~QUOXManualScaleEditor()
{
    // The fields are members and are destroyed after this body, so the listener is removed while
    // the dialog is still whole.
    cyclesField.removeListener (this);
    samplesField.removeListener (this);
}

void QUOXManualScaleEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323e44));
}

void QUOXManualScaleEditor::resized()
{
    // Places are fractions of the size, so the layout follows any resize. At 400 x 60 the samples
    // field sits at x 152, y 8 and is 120 wide and 18 high.
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto place = [w, h] (juce::Component& c, float x, float y, float width, float height) {
        c.setBounds (juce::roundToInt (x * w), juce::roundToInt (y * h), juce::roundToInt (width * w), juce::roundToInt (height * h));
    };
    place (samplesLabel, 0.02f, 0.1833f, 0.375f, 0.2f);
    place (samplesField, 0.38f, 0.1333f, 0.3f, 0.3f);
    place (cyclesLabel, 0.02f, 0.5667f, 0.375f, 0.2f);
    place (cyclesField, 0.38f, 0.5f, 0.3f, 0.3f);
    place (okButton, 0.72f, 0.5333f, 0.125f, 0.25f);
    place (cancelButton, 0.86f, 0.5333f, 0.125f, 0.25f);
}

void QUOXManualScaleEditor::fillFields (int cyclesFromParameter)
{
    // At least 1, so the division below cannot be by zero. Samples 0 to 2047 with 4 cycles give
    // 2048 / 4 = 512 samples per cycle; a remainder is dropped.
    const int c = juce::jmax (1, cyclesFromParameter);
    samplesField.setText (juce::String ((selectionEnd - selectionStart + 1) / c), true);
    cyclesField.setText (juce::String (c), true);
}

void QUOXManualScaleEditor::textEditorReturnKeyPressed (juce::TextEditor& field)
{
    // Return confirms from the cycles field only. triggerClick() posts the click, so the dialog is
    // not closed from inside the text field's own callback.
    if (&field == &cyclesField)
        okButton.triggerClick();
}

void QUOXManualScaleEditor::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    cancelButton.triggerClick();
}

void QUOXManualScaleEditor::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        // The outcome is not looked at here: the dialog closes after a refusal as well.
        apply();
        close();
    }
    else if (button == &cancelButton)
        close();
}

void QUOXManualScaleEditor::close()
{
    if (onClose)
    {
        // The handler may destroy this dialog, so no member is touched after the call.
        onClose();
        return;
    }
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

QUOXManualScaleEditor::Outcome QUOXManualScaleEditor::apply()
{
    // Text without a leading number reads as 0, which the range check below refuses for the
    // cycles. The samples value is handed on to the resampler as typed.
    const int cycles = cyclesField.getText().getIntValue();
    const int samplesPerCycle = samplesField.getText().getIntValue();
    // The sample as the processor keeps it (read only): no sound the audio thread reads is touched,
    // and no copy of the whole sample is made for a few cycles.
    const auto sound = processor != nullptr ? processor->getSamplerSound() : nullptr;
    if (sound == nullptr || controller == nullptr || sound->data.getNumSamples() <= 0 || sound->data.getNumChannels() <= 0)
        return Outcome::noSample;
    const int length = sound->data.getNumSamples();
    // Either end negative means nothing was selected. The whole sample is stored as the selection,
    // and the sample view, if it still exists, is brought in line with it.
    if (selectionStart < 0 || selectionEnd < 0)
    {
        selectionStart = 0;
        selectionEnd = length - 1;
        if (auto* sampleView = view.getComponent())
        {
            sampleView->selectAll();
            sampleView->updateContent();
            sampleView->analyseSelection();
        }
    }
    // A selection left from a longer sample is kept inside this one.
    const int start = juce::jlimit (0, length - 1, selectionStart);
    // Limited from start on, so the range holds at least one sample. In a sample of 1000, a
    // selection of 500 to 4999 becomes 500 to 999, which gives a count of 500.
    const int end = juce::jlimit (start, length - 1, selectionEnd);
    if (cycles < 1 || cycles > CQUOXWaveTable::kMaxPositions)
        return Outcome::outOfRange;

    auto& bank = processor->getOscillatorBank (juce::jlimit (0, 3, controller->editedBank.load()));
    const auto current = bank.getCurrentWaveTable();
    // Positions count from 0. From index 246, 10 cycles just fit (256); from index 250 they would
    // end at 260 and are refused.
    const int first = current != nullptr ? juce::jmax (0, current->selectedWTPos.load()) : 0;
    if (first + cycles > CQUOXWaveTable::kMaxPositions)
    {
        // Cutting would leave the oscillator an emptied table: refused before anything is touched.
        const auto message = juce::String (cycles) + " cycles from position " + juce::String (first + 1) + " do not fit into "
                             + juce::String (CQUOXWaveTable::kMaxPositions) + " positions. The wavetable is unchanged.";
        if (onMessage)
            onMessage ("Failed", message);
        else
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Failed", message, "Continue", (juce::Component*) controller);
        return Outcome::tooManyCycles;
    }
    // Only channel 0 is cut. The pointer leads into the sound's own buffer, so sound has to stay
    // in scope until the edit below has run.
    const float* samples = sound->data.getReadPointer (0) + start;
    const int count = end - start + 1;
    const int frequencyMode = processor->engine.m_settingsObject.m_iWavetableFrequencyMode.load();
    const bool applied = QUOXWaveTableViewEdits::editTable (bank, [&] (CQUOXWaveTable& table) {
        auto fresh = std::make_shared<CQUOXWaveTable> (table.settings);
        if (! QUOXSampleFileLoader::resampleSegmentToPositions (*fresh, first, cycles, samples, count, samplesPerCycle, frequencyMode))
            return false;
        // Only a complete result replaces the table's positions.
        const int counter = table.changeCounter.load();
        // The table keeps its own change counter across the copy, and the selection returns to the
        // first position written.
        table.copyFrom (*fresh);
        table.changeCounter = counter;
        table.selectedWTPos = first;
        return true;
    });
    controller->viewsDirty = true;
    return applied ? Outcome::applied : Outcome::busy;
}
