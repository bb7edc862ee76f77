/*
 * Takes one typed value and applies it in one of two ways. With a parameter id the text itself
 * goes to the processor, which also lets choices be typed by name; without one the text must be a
 * number and goes straight to the slider. An entry that is refused leaves the dialog open for
 * another try, and an unchanged one just closes it.
 */
#include "gui/controls/QUOXManualValueEditor.h"

#include "gui/controls/QUOXControlServices.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/controls/QUOXSlider.h"
#include "gui/controls/QUOXValueDialogParts.h"
#include "processor/QUOXAudioProcessor.h"

QUOXManualValueEditor::QUOXManualValueEditor (QUOXAudioProcessor* p, const juce::String& id, juce::Component* c)
    : QUOXValueDialog (p, id, c)
{
    textEditor = QUOXValueDialogParts::makeField ("c_textEditor", *this);
    for (juce::Component* child : { (juce::Component*) textEditor.get(), (juce::Component*) okButton.get(), (juce::Component*) cancelButton.get() })
        addAndMakeVisible (child);
    keepKeyboardIn (*textEditor);
    // Must follow the creation of the field, because resized, called by the size change,
    // dereferences it.
    setSize (kDesignWidth, kDesignHeight);
}

std::unique_ptr<QUOXManualValueEditor> QUOXManualValueEditor::create (QUOXAudioProcessor& p, const juce::String& id,
                                                                       juce::Component& c, const juce::String& valueText)
{
    auto dialog = std::make_unique<QUOXManualValueEditor> (&p, id, &c);
    dialog->setLookAndFeel (QUOXControlServices::currentSkin (&p));
    const auto size = QUOXValueDialogParts::sizeFor (p, kDesignWidth, kDesignHeight);
    dialog->setSize (size.getWidth(), size.getHeight());
    dialog->setOpaque (true);
    dialog->textEditor->setText (valueText, false);
    // Kept so that applyAndClose can tell an edited field from an untouched one.
    dialog->initialText = valueText;
    QUOXValueDialogParts::applyFieldFont (p, *dialog->textEditor);
    return dialog;
}

void QUOXManualValueEditor::open (QUOXAudioProcessor& p, const juce::String& id, juce::Component& c, const juce::String& valueText)
{
    QUOXValueDialogParts::launch (create (p, id, c, valueText), c);
}

void QUOXManualValueEditor::resized()
{
    // Fractions of the current size, so the parts scale with the zoom: at 300 x 30 the field is at
    // about 8, 6 and measures 176 x 18.
    const float w = (float) getWidth(), h = (float) getHeight();
    QUOXControlServices::placeProportionally (*textEditor, w, h, 0.0267f, 0.2f, 0.5867f, 0.6f);
    QUOXControlServices::placeProportionally (*okButton, w, h, 0.64f, 0.2667f, 0.1667f, 0.5f);
    QUOXControlServices::placeProportionally (*cancelButton, w, h, 0.8267f, 0.2667f, 0.1667f, 0.5f);
}

// Returns true when the dialog has closed, false when the entry was refused and it stays open.
bool QUOXManualValueEditor::applyAndClose()
{
    const auto text = textEditor->getText();
    // OK on an untouched field changes nothing (a value shown as text may not read back exactly).
    if (text == initialText)
    {
        close();
        return true;
    }
    if (parameterID.isNotEmpty())
    {
        // Numeric parameters take only a finite leading number; "inf", "nan", "1e999" and words
        // would otherwise put the parameter at its minimum. Choices and switches read their names.
        double number = 0.0;
        // The id's prefix decides: m_f and m_i ids need a number, while any other id passes its
        // text on unchecked.
        const bool numeric = parameterID.startsWith ("m_f") || parameterID.startsWith ("m_i");
        if (numeric && ! QUOXValueDialogParts::readNumber (text, number))
        {
            QUOXValueDialogParts::refuse (*textEditor);
            return false;
        }
        // The number read above serves only as a check; the parameter receives the full text as
        // typed.
        if (processor != nullptr)
            processor->setParameterText (parameterID, text, false);
    }
    else
    {
        double number = 0.0;
        if (! QUOXValueDialogParts::readNumber (text, number))
        {
            QUOXValueDialogParts::refuse (*textEditor);
            return false;
        }
        if (auto* slider = dynamic_cast<QUOXSlider*> (control.getComponent()))
            slider->setValue ((double) (float) number, juce::sendNotificationSync);
    }
    close();
    return true;
}
