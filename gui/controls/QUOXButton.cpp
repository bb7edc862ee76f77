/*
 * Sets up a toggle button through the shared control services and detaches its helpers on
 * destruction.
 */
#include "gui/controls/QUOXButton.h"

#include "gui/controls/QUOXControlServices.h"

QUOXButton::QUOXButton (const juce::String& controlName)
    : popupHandler (controlName)
{
    QUOXControlServices::setUpControl (*this, popupHandler, controlName, true);
}

QUOXButton::~QUOXButton()
{
    // popupHandler still exists here; members are destroyed after this body.
    setLookAndFeel (nullptr);
    removeMouseListener (&popupHandler);
}
