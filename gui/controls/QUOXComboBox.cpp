/*
 * Sets up a choice box through the shared control services and detaches its look-and-feel and
 * popup listener on destruction.
 */
#include "gui/controls/QUOXComboBox.h"

#include "gui/controls/QUOXControlServices.h"

QUOXComboBox::QUOXComboBox (const juce::String& controlName)
    : juce::ComboBox (juce::String()), popupHandler (controlName)
{
    QUOXControlServices::setUpControl (*this, popupHandler, controlName, true);
}

QUOXComboBox::~QUOXComboBox()
{
    setLookAndFeel (nullptr);
    removeMouseListener (&popupHandler);
}
