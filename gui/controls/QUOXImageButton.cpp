/*
 * Sets up an image button that starts a drag when the mouse is dragged on it, with a tinted
 * picture of itself under the pointer.
 */
#include "gui/controls/QUOXImageButton.h"

#include "gui/controls/QUOXControlServices.h"

QUOXImageButton::QUOXImageButton (const juce::String& controlName)
    : juce::ImageButton (juce::String()), popupHandler (controlName)
{
    QUOXControlServices::setUpControl (*this, popupHandler, controlName, true);
}

QUOXImageButton::~QUOXImageButton()
{
    // The handler is a member and is destroyed before the component base, so it has to be
    // unregistered while both still exist.
    setLookAndFeel (nullptr);
    removeMouseListener (&popupHandler);
}

juce::Image QUOXImageButton::createDragImage() const
{
    auto source = getOverImage();
    if (! source.isValid())
        source = getNormalImage();
    // Starts out transparent, so a button without any valid image still gives a usable, empty drag
    // image.
    juce::Image result (juce::Image::ARGB, kDragImageSize, kDragImageSize, true);
    if (! source.isValid())
        return result;
    const auto scaled = source.rescaled (kDragImageSize, kDragImageSize, juce::Graphics::highResamplingQuality);
    juce::Graphics g (result);
    g.drawImageAt (scaled, 0, 0);
    g.setColour (QUOXControlServices::skinColour (processor, kDragTintColourId, juce::Colour (0xffc8c8c8)));
    // This pass uses the image's alpha as a mask for the tint colour, so transparent areas stay
    // transparent.
    g.drawImageAt (scaled, 0, 0, true);
    return result;
}

void QUOXImageButton::mouseDrag (const juce::MouseEvent& e)
{
    if (processor == nullptr)
        return;
    if (QUOXControlServices::activeEditor (processor) == nullptr)
        return;
    // Drag events keep coming while the mouse moves; the check for an active drag keeps them from
    // starting another one.
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
        if (! container->isDragAndDropActive())
            container->startDragging (getName(), this, juce::ScaledImage (createDragImage(), 1.0), false, nullptr, nullptr);
    juce::ImageButton::mouseDrag (e);
}
