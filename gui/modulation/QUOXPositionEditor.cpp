/*
 * Collects a typed number and hands it to whichever editor opened the dialog. Return and Escape in
 * the field click the buttons, so keyboard and mouse both arrive in buttonClicked(), which leads
 * to apply() or close(). apply() parses the text, writes through the editor, marks the pattern as
 * edited and ends the call-out box. The dialog needs its final size before setValueText() is
 * called, since the font is chosen from the field's size.
 */
#include "gui/modulation/QUOXPositionEditor.h"
#include "gui/modulation/QUOXPatternEditMark.h"

#include "gui/controls/QUOXControlServices.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/modulation/QUOXMSEGEditor.h"
#include "gui/modulation/QUOXStepSeqEditor.h"
#include "processor/QUOXAudioProcessor.h"

#include <cmath>

QUOXPositionEditor::QUOXPositionEditor (QUOXAudioProcessor* p, QUOXMSEGEditor* editor, bool editsX, int pointIndex, float value)
    : processor (p), initialValue (value), msegEditor (editor), isXValue (editsX), index (pointIndex)
{
    build();
}

QUOXPositionEditor::QUOXPositionEditor (QUOXAudioProcessor* p, QUOXStepSeqEditor* editor, int stepIndex, float value)
    : processor (p), initialValue (value), stepSeqEditor (editor), isXValue (false), index (stepIndex)
{
    build();
    // These fixed bounds replace what resized() placed during build(). They last until the size
    // changes from 300 by 30, when resized() lays the three out proportionally again.
    textField.setBounds (8, 6, 176, 18);
    okButton.setBounds (192, 8, 50, 15);
    cancelButton.setBounds (248, 8, 50, 15);
}

void QUOXPositionEditor::build()
{
    addAndMakeVisible (textField);
    textField.setExplicitFocusOrder (1);
    textField.setMultiLine (false);
    textField.setReturnKeyStartsNewLine (false);
    textField.setReadOnly (false);
    textField.setScrollbarsShown (true);
    textField.setCaretVisible (true);
    textField.setPopupMenuEnabled (true);
    textField.setText ({});
    okButton.setButtonText ("OK");
    cancelButton.setButtonText ("Cancel");
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);
    textField.addListener (this);
    okButton.addListener (this);
    cancelButton.addListener (this);
    cancelButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    setSize (300, 30);
}

QUOXPositionEditor::~QUOXPositionEditor()
{
    textField.removeListener (this);
    okButton.removeListener (this);
    cancelButton.removeListener (this);
}

void QUOXPositionEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323e44));
}

void QUOXPositionEditor::resized()
{
    const float W = (float) getWidth(), H = (float) getHeight();
    QUOXControlServices::placeProportionally (textField, W, H, 0.0267f, 0.2f, 0.5867f, 0.6f);
    QUOXControlServices::placeProportionally (okButton, W, H, 0.64f, 0.2667f, 0.1667f, 0.5f);
    QUOXControlServices::placeProportionally (cancelButton, W, H, 0.8267f, 0.2667f, 0.1667f, 0.5f);
}

void QUOXPositionEditor::setValueText (const juce::String& text)
{
    textField.setText (text, true);
    const auto font = QUOXControlServices::typeInFont (processor, textField.getWidth(), textField.getHeight());
    textField.applyFontToAllText (font, true);
    textField.selectAll();
}

void QUOXPositionEditor::textEditorReturnKeyPressed (juce::TextEditor& field)
{
    // triggerClick() posts the click, so the dialog closes after the text field's own key handling
    // has returned.
    if (&field == &textField)
        okButton.triggerClick();
}

void QUOXPositionEditor::textEditorEscapeKeyPressed (juce::TextEditor& field)
{
    if (&field == &textField)
        cancelButton.triggerClick();
}

void QUOXPositionEditor::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        apply();
    else if (button == &cancelButton)
        close();
}

float QUOXPositionEditor::parseValue (const juce::String& text)
{
    return text.trim().getFloatValue();
}

bool QUOXPositionEditor::apply()
{
    const float v = parseValue (textField.getText());
    if (! std::isfinite (v))
    {
        textField.selectAll();
        return false;
    }
    // Both pointers turn null when their editor is deleted while the dialog is open; then nothing
    // is written, yet the dialog still closes. A step that has gone in the meantime ends the same
    // way, as the result of setStep() is not used.
    if (auto* editor = msegEditor.getComponent())
        editor->applyTypedValue (index, isXValue, v);
    else if (auto* steps = stepSeqEditor.getComponent())
        steps->setStep (index, v);
    markPatternEdited (processor);
    close();
    return true;
}

void QUOXPositionEditor::close()
{
    // Ending the modal state lets the box delete itself and this dialog later, not within this
    // call. Outside a call-out box this does nothing.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->exitModalState (0);
}
