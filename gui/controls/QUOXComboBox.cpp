#include "gui/controls/QUOXComboBox.h"

#include "gui/controls/QUOXControlServices.h"

QUOXComboBox::QUOXComboBox (const juce::String& componentName)
    : juce::ComboBox (juce::String()), popupHandler (componentName)
{
    QUOXControlServices::setUpControl (*this, popupHandler, componentName, true);
}

QUOXComboBox::~QUOXComboBox()
{
    setLookAndFeel (nullptr);
    removeMouseListener (&popupHandler);
}
