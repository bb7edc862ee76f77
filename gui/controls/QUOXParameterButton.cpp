/*
 * Ties a toggle button to one host parameter through a link object that the button owns. Set
 * processor first, then call bindParameter, which can be called again to rebind.
 */
#include "gui/controls/QUOXParameterButton.h"

#include "gui/controls/QUOXControlServices.h"
#include "processor/QUOXAudioProcessor.h"

QUOXParameterButton::QUOXParameterButton (const juce::String& controlName)
    : popupHandler (controlName)
{
    QUOXControlServices::setUpControl (*this, popupHandler, controlName, false);
}

QUOXParameterButton::~QUOXParameterButton()
{
    setLookAndFeel (nullptr);
    attachment.reset();
    removeMouseListener (&popupHandler);
}

void QUOXParameterButton::bindParameter (const juce::String& parameterID)
{
    setComponentID (parameterID);
    // Without a processor only the component id is stored, and no link is made.
    if (processor == nullptr)
        return;
    auto* parameter = processor->parameterState.getParameter (parameterID);
    std::unique_ptr<QUOXButtonParameterLink> newLink;
    if (parameter != nullptr)
        newLink = std::make_unique<QUOXButtonParameterLink> (*parameter, *this, processor->parameterState.undoManager);
    // An unknown id leaves newLink null, so this swap also drops the previous link.
    std::swap (attachment, newLink);
    newLink.reset();
    if (parameter != nullptr)
        setTooltip (parameter->getName (1024));
}
