#include "gui/controls/QUOXButton.h"

#include "gui/controls/QUOXControlServices.h"

QUOXButton::QUOXButton (const juce::String& componentName)
    : popupHandler (componentName)
{
    QUOXControlServices::setUpControl (*this, popupHandler, componentName, true);
}

QUOXButton::~QUOXButton()
{
    setLookAndFeel (nullptr);
    removeMouseListener (&popupHandler);
}
