/*
 * Building blocks for the value dialogs: they create the widgets, scale them to the plugin window,
 * mark refused input, and open and close the call-out box around a dialog.
 */
#include "gui/controls/QUOXValueDialogParts.h"

#include "gui/controls/QUOXControlServices.h"
#include "processor/QUOXAudioProcessor.h"

namespace QUOXValueDialogParts
{
std::unique_ptr<juce::TextEditor> makeField (const juce::String& name, juce::TextEditor::Listener& listener)
{
    auto field = std::make_unique<juce::TextEditor> (name);
    field->setMultiLine (false);
    field->setReturnKeyStartsNewLine (false);
    field->setReadOnly (false);
    field->setScrollbarsShown (true);
    field->setCaretVisible (true);
    field->setPopupMenuEnabled (true);
    field->setText ({});
    // The field keeps only a pointer to the listener, which must stay alive as long as the field
    // can call it.
    field->addListener (&listener);
    return field;
}

std::unique_ptr<juce::TextButton> makeButton (const juce::String& name, const juce::String& text, juce::Button::Listener& listener)
{
    auto button = std::make_unique<juce::TextButton> (name);
    button->setButtonText (text);
    button->addListener (&listener);
    return button;
}

std::unique_ptr<juce::Label> makeLabel (const juce::String& text)
{
    auto label = std::make_unique<juce::Label> ("new label", text);
    label->setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false, false, false);
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    return label;
}

juce::Rectangle<int> sizeFor (const QUOXAudioProcessor& processor, int designWidth, int designHeight)
{
    // Scales the design size by the window's current size over its default: a design width of 200
    // with a window 1500 wide and a default of 1000 gives 300. A default of 0 would divide by
    // zero, so the design size is used.
    const int w = processor.pluginDefaultWidth != 0 ? (int) ((float) processor.pluginWidth * (float) designWidth / (float) processor.pluginDefaultWidth) : designWidth;
    const int h = processor.pluginDefaultHeight != 0 ? (int) ((float) processor.pluginHeight * (float) designHeight / (float) processor.pluginDefaultHeight) : designHeight;
    // A processor whose window size was never stored shows the design size.
    return { w > 0 ? w : designWidth, h > 0 ? h : designHeight };
}

void applyFieldFont (const QUOXAudioProcessor& processor, juce::TextEditor& field)
{
    // The font depends on the field's size, so set its bounds before calling this.
    field.applyFontToAllText (QUOXControlServices::typeInFont (&processor, field.getWidth(), field.getHeight()));
    field.selectAll();
}

void refuse (juce::TextEditor& field)
{
    field.setColour (juce::TextEditor::outlineColourId, juce::Colours::red);
    field.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::red);
    field.repaint();
    // A component can take the keyboard only while it is showing.
    if (field.isShowing())
        field.grabKeyboardFocus();
}

void launch (std::unique_ptr<juce::Component> dialog, juce::Component& control)
{
    auto* frame = QUOXControlServices::mainFrameOf (&control);
    if (frame == nullptr)
        frame = control.getTopLevelComponent();
    // The box is placed inside frame, so the control's bounds are converted to frame's
    // coordinates.
    const auto area = frame->getLocalArea (&control, control.getLocalBounds());
    // The box takes ownership of the dialog.
    juce::CallOutBox::launchAsynchronously (std::move (dialog), area, frame);
}

void closeBoxOf (juce::Component& dialog)
{
    // Does nothing when the dialog is not inside a call-out box.
    if (auto* box = dialog.findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

bool readNumber (const juce::String& text, double& result)
{
    return QUOXControlServices::readLeadingFiniteNumber (text, result);
}
} // namespace QUOXValueDialogParts
