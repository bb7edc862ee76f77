/*
 * Converts between the two ends of a modulation swing, as typed, and what the engine stores: a
 * parameter value plus the amount and polarity of a modulation slot. The create method fills the
 * fields and remembers their starting state, and open puts the result into a call-out box. On OK,
 * applyAndClose compares against that state, validates both numbers, and only then writes the
 * parameter and, if there is one, the slot.
 */
#include "gui/controls/QUOXManualDualValueEditor.h"

#include "engine/parameters/QUOXConstants.h"
#include "gui/controls/QUOXControlServices.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/controls/QUOXValueDialogParts.h"
#include "processor/QUOXAudioProcessor.h"

QUOXManualDualValueEditor::QUOXManualDualValueEditor (QUOXAudioProcessor* p, const juce::String& id, juce::Component* c)
    : QUOXValueDialog (p, id, c)
{
    textEditorFrom = QUOXValueDialogParts::makeField ("c_textEditorFrom", *this);
    textEditorTo = QUOXValueDialogParts::makeField ("c_textEditorTo", *this);
    startLabel = QUOXValueDialogParts::makeLabel ("Start");
    endLabel = QUOXValueDialogParts::makeLabel ("End\n");
    unipolarToggle = std::make_unique<juce::ToggleButton> ("c_unipolar");
    unipolarToggle->setButtonText ({});
    unipolarToggle->addListener (this);
    unipolarLabel = QUOXValueDialogParts::makeLabel ("Unipolar");
    for (juce::Component* child : { (juce::Component*) textEditorFrom.get(), (juce::Component*) okButton.get(), (juce::Component*) cancelButton.get(),
                                    (juce::Component*) textEditorTo.get(), (juce::Component*) startLabel.get(), (juce::Component*) endLabel.get(),
                                    (juce::Component*) unipolarToggle.get(), (juce::Component*) unipolarLabel.get() })
        addAndMakeVisible (child);
    keepKeyboardIn (*textEditorFrom);
    // Comes last because a size change calls resized, which dereferences every child made above.
    setSize (kDesignWidth, kDesignHeight);
}

std::unique_ptr<QUOXManualDualValueEditor> QUOXManualDualValueEditor::create (QUOXAudioProcessor& p, const juce::String& id, juce::Component& c,
                                                                               float modStart, float modEnd, int polarity)
{
    auto dialog = std::make_unique<QUOXManualDualValueEditor> (&p, id, &c);
    dialog->setLookAndFeel (QUOXControlServices::currentSkin (&p));
    const auto size = QUOXValueDialogParts::sizeFor (p, kDesignWidth, kDesignHeight);
    dialog->setSize (size.getWidth(), size.getHeight());
    dialog->setOpaque (true);
    dialog->textEditorFrom->setText (juce::String (modStart), false);
    dialog->textEditorTo->setText (juce::String (modEnd), false);
    // Polarity 0 is unipolar, matching the index into PolarityNames that applyAndClose uses when
    // writing it back.
    dialog->unipolarToggle->setToggleState (polarity == 0, juce::sendNotification);
    // Taken from the fields after they are filled, so that the check on OK compares text with text
    // and isn't affected by how a float is printed.
    dialog->initialFrom = dialog->textEditorFrom->getText();
    dialog->initialTo = dialog->textEditorTo->getText();
    dialog->initialUnipolar = dialog->unipolarToggle->getToggleState();
    QUOXValueDialogParts::applyFieldFont (p, *dialog->textEditorFrom);
    QUOXValueDialogParts::applyFieldFont (p, *dialog->textEditorTo);
    return dialog;
}

void QUOXManualDualValueEditor::open (QUOXAudioProcessor& p, const juce::String& id, juce::Component& c, float modStart, float modEnd, int polarity)
{
    QUOXValueDialogParts::launch (create (p, id, c, modStart, modEnd, polarity), c);
}

void QUOXManualDualValueEditor::resized()
{
    // Positions and sizes are fractions of the current size, so the layout follows the zoom. At
    // 300 x 60 the start field is at 72, 6 and measures 90 x 18. The end field shares the lower
    // row with the two buttons.
    const float w = (float) getWidth(), h = (float) getHeight();
    auto place = [w, h] (juce::Component& c, float x, float y, float cw, float ch) { QUOXControlServices::placeProportionally (c, w, h, x, y, cw, ch); };
    place (*textEditorFrom, 0.24f, 0.1f, 0.3f, 0.3f);
    place (*textEditorTo, 0.24f, 0.5333f, 0.3f, 0.3f);
    place (*okButton, 0.6f, 0.5333f, 0.1667f, 0.25f);
    place (*cancelButton, 0.7867f, 0.5333f, 0.1667f, 0.25f);
    place (*startLabel, 0.0267f, 0.0667f, 0.2133f, 0.4f);
    place (*endLabel, 0.0267f, 0.4667f, 0.2133f, 0.4f);
    place (*unipolarToggle, 0.6f, 0.1167f, 0.0567f, 0.2833f);
    place (*unipolarLabel, 0.66f, 0.05f, 0.2133f, 0.4f);
}

// Returns true once the dialog is closed, and false when it stays open with nothing written.
bool QUOXManualDualValueEditor::applyAndClose()
{
    const bool unipolar = unipolarToggle->getToggleState();
    // An untouched dialog changes nothing: the shown ends were clamped to the knob's range, and
    // rebuilding value and amount from them would move the sound.
    if (parameterID.isEmpty() || processor == nullptr
        || (textEditorFrom->getText() == initialFrom && textEditorTo->getText() == initialTo && unipolar == initialUnipolar))
    {
        close();
        return true;
    }
    double fromValue = 0.0, toValue = 0.0;
    bool ok = true;
    // Both fields are read before giving up, so two bad entries are both refused in one go.
    if (! QUOXValueDialogParts::readNumber (textEditorFrom->getText(), fromValue))
        QUOXValueDialogParts::refuse (*textEditorFrom), ok = false;
    if (! QUOXValueDialogParts::readNumber (textEditorTo->getText(), toValue))
        QUOXValueDialogParts::refuse (*textEditorTo), ok = false;
    auto* slider = dynamic_cast<juce::Slider*> (control.getComponent());
    // A control that is gone or is no slider has no range to scale the amount by, so nothing is
    // written.
    if (! ok || slider == nullptr)
        return false;

    const float from = (float) fromValue, to = (float) toValue;
    // Checked again after narrowing: 1e300 is finite as a double but not as a float.
    if (! std::isfinite (from) || ! std::isfinite (to))
    {
        QUOXValueDialogParts::refuse (*textEditorFrom);
        return false;
    }
    const int destination = QUOXControlServices::modDestinationOf (*processor, QUOXControlServices::withoutBusSuffix (slider->getComponentID()));
    const int slot = QUOXControlServices::firstActiveSlotFor (*processor, destination);
    const double min = slider->getMinimum();
    const double max = juce::jmax (slider->getMinimum(), slider->getMaximum());

    float span;
    // Unipolar swings from the value to one side, bipolar equally to both sides. With a range of 0
    // to 10 and ends 2 and 6, unipolar stores value 2 and span 4, bipolar stores the middle, 4,
    // and span 2.
    if (unipolar)
    {
        processor->setParameterText (parameterID, juce::String (from), false);
        span = to - from;
    }
    else
    {
        processor->setParameterText (parameterID, juce::String ((to + from) * 0.5f), false);
        span = (to - from) * 0.5f;
    }
    // The span as a share of the knob's range, then as a percentage limited to -100 to 100: span 4
    // of 10 gives 40. An end below the start gives a negative amount, and an empty range gives 0
    // instead of a division by zero.
    const double amount = max > min ? (double) span / (max - min) : 0.0;
    const auto amountText = juce::String (juce::jlimit (-1.0f, 1.0f, (float) amount) * 100.0f);
    // Without a slot in use for the destination only the parameter changes.
    if (slot >= 0)
    {
        // Slots count from 0 but parameter names from 1, so slot 0 writes m_fModMatVal1.
        const auto n = juce::String (slot + 1);
        processor->setParameterText ("m_fModMatVal" + n, amountText, false);
        processor->setParameterText ("m_uModMatPolarity" + n, PolarityNames[unipolar ? 0 : 1], false);
    }
    close();
    return true;
}
