/*
 * Lets the user type a magnitude and a phase for one spectrum bin and hands both numbers to the
 * frequency view. The constructor fills two text fields with the values it is given, and resized()
 * lays the children out as fractions of the dialog's size. Return and Escape are routed to the OK
 * and Cancel buttons, so keyboard and mouse both end in buttonClicked(). OK closes the dialog only
 * after both texts have parsed, while Cancel closes it without applying anything.
 */
#include "gui/wavetableviews/QUOXManualFreqdomainValueEditor.h"

#include "gui/controls/QUOXValueDialogParts.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/wavetableviews/QUOXFreqDomainViewport.h"
#include "processor/QUOXAudioProcessor.h"

#include <cmath>
#include <cstdlib>

QUOXManualFreqdomainValueEditor::QUOXManualFreqdomainValueEditor (QUOXAudioProcessor* processorToUse, QUOXWaveTableEditorComponent* controllerToUse,
                                                                  QUOXFreqDomainViewport* viewToUse, int binToEdit, double magnitude, double phase)
    : processor (processorToUse), controller (controllerToUse), bin (binToEdit), view (viewToUse)
{
    c_textEditorMagnitude = QUOXValueDialogParts::makeField ("c_textEditorMagnitude", *this);
    c_textEditorPhase = QUOXValueDialogParts::makeField ("c_textEditorPhase", *this);
    c_OK = QUOXValueDialogParts::makeButton ("c_OK", "OK", *this);
    c_Cancel = QUOXValueDialogParts::makeButton ("c_Cancel", "Cancel", *this);
    magnitudeLabel = QUOXValueDialogParts::makeLabel ("Magnitude");
    phaseLabel = QUOXValueDialogParts::makeLabel ("Phase");
    for (auto* child : std::initializer_list<juce::Component*> { c_textEditorMagnitude.get(), c_textEditorPhase.get(), c_OK.get(),
                                                                 c_Cancel.get(), magnitudeLabel.get(), phaseLabel.get() })
        addAndMakeVisible (child);
    // Passing false sets the text without sending a change notification.
    c_textEditorMagnitude->setText (juce::String (magnitude), false);
    c_textEditorPhase->setText (juce::String (phase), false);
    if (processor != nullptr && ! processor->lookAndFeels.isEmpty())
        setLookAndFeel (&processor->getCurrentLookAndFeel());
    setOpaque (true);
    const auto size = processor != nullptr ? QUOXValueDialogParts::sizeFor (*processor, 300, 60) : juce::Rectangle<int> (300, 60);
    // Sizing comes last because setSize() calls resized(), which dereferences every child created
    // above.
    setSize (size.getWidth(), size.getHeight());
}

QUOXManualFreqdomainValueEditor::~QUOXManualFreqdomainValueEditor()
{
    // Detaches the look and feel, which the processor supplied, before the component goes away.
    setLookAndFeel (nullptr);
}

void QUOXManualFreqdomainValueEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (QUOXValueDialogParts::kBackground));
}

void QUOXManualFreqdomainValueEditor::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // Takes fractions of the dialog's size: at 300 by 60 the magnitude field lands at x 90, y 6
    // and is 90 wide and 18 high.
    const auto place = [w, h] (juce::Component& c, float x, float y, float width, float height) {
        c.setBounds (juce::roundToInt (x * w), juce::roundToInt (y * h), juce::roundToInt (width * w), juce::roundToInt (height * h));
    };
    place (*c_textEditorMagnitude, 0.3f, 0.1f, 0.3f, 0.3f);
    place (*c_textEditorPhase, 0.3f, 0.5333f, 0.3f, 0.3f);
    place (*c_OK, 0.64f, 0.5333f, 0.1667f, 0.25f);
    place (*c_Cancel, 0.8267f, 0.5333f, 0.1667f, 0.25f);
    place (*magnitudeLabel, 0.0267f, 0.0667f, 0.2667f, 0.4f);
    place (*phaseLabel, 0.0267f, 0.4667f, 0.2667f, 0.4f);
    if (processor != nullptr)
        for (auto* field : { c_textEditorMagnitude.get(), c_textEditorPhase.get() })
            QUOXValueDialogParts::applyFieldFont (*processor, *field);
}

void QUOXManualFreqdomainValueEditor::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // triggerClick() posts the click as a message, so the dialog is not closed from inside the
    // text editor's own key callback.
    c_OK->triggerClick();
}

void QUOXManualFreqdomainValueEditor::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    c_Cancel->triggerClick();
}

void QUOXManualFreqdomainValueEditor::buttonClicked (juce::Button* button)
{
    if (button == c_OK.get())
    {
        if (apply())
            close();
    }
    else if (button == c_Cancel.get())
        close();
}

// Leaves value untouched unless the whole trimmed text is accepted. "0.5x" fails because parsing
// stops before the x, "1e999" because it overflows to infinity, and "0x10" because x is not in the
// permitted set.
bool QUOXManualFreqdomainValueEditor::readValue (const juce::String& text, double& value)
{
    const auto trimmed = text.trim().toStdString();
    if (trimmed.empty())
        return false;
    char* end = nullptr;
    const double parsed = std::strtod (trimmed.c_str(), &end);
    // strtod also reads "nan", "inf" and hexadecimal text: only plain finite numbers pass.
    if (end != trimmed.c_str() + trimmed.size() || ! std::isfinite (parsed)
        || trimmed.find_first_not_of ("0123456789+-.eE") != std::string::npos)
        return false;
    value = parsed;
    return true;
}

bool QUOXManualFreqdomainValueEditor::apply()
{
    // Both fields are parsed before the view is called, so a bad phase never leaves a new
    // magnitude applied on its own.
    double magnitude = 0.0, phase = 0.0;
    if (! readValue (c_textEditorMagnitude->getText(), magnitude))
    {
        QUOXValueDialogParts::refuse (*c_textEditorMagnitude);
        return false;
    }
    if (! readValue (c_textEditorPhase->getText(), phase))
    {
        QUOXValueDialogParts::refuse (*c_textEditorPhase);
        return false;
    }
    // The view can be gone by now, hence the null check; the values are then dropped and the
    // dialog still closes.
    if (auto* v = view.getComponent(); v != nullptr && bin >= 0)
        v->applyTypedValues (bin, magnitude, phase);
    return true;
}

void QUOXManualFreqdomainValueEditor::close()
{
    if (onClose)
    {
        // Returns straight after the callback without touching a member, since the callback may
        // destroy this dialog.
        onClose();
        return;
    }
    QUOXValueDialogParts::closeBoxOf (*this);
}
