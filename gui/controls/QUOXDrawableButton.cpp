#include "gui/controls/QUOXDrawableButton.h"

QUOXDrawableButton::QUOXDrawableButton (const juce::String& name, const char* imageData, int imageByteCount, const juce::String& tooltip)
    : juce::DrawableButton (name, ImageOnButtonBackground)
{
    setName (name);
    setComponentID (name);
    setTooltip (tooltip);
    std::unique_ptr<juce::Drawable> image;
    if (imageData != nullptr && imageByteCount > 0)
        image = juce::Drawable::createFromImageData (imageData, (size_t) imageByteCount);
    if (image != nullptr)
        setImages (image.get(), image.get(), image.get(), image.get(), image.get(), image.get(), image.get(), image.get());
    setOpaque (false);
}

QUOXDrawableButton::~QUOXDrawableButton()
{
    setLookAndFeel (nullptr);
}
