/*
 * Shows one icon for all button states and recolours its white parts when the button body behind
 * it changes between dark and light. The untouched drawable stays in originalImage as the source
 * for each recolouring.
 */
#include "gui/controls/QUOXDrawableButton.h"

#include "gui/lookandfeel/QUOXLookAndFeel.h"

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
    // setImages copies what it is given, so the original can be kept here. Data that yields no
    // drawable leaves it null and the button without an icon.
    originalImage = std::move (image);
    setOpaque (false);
}

juce::Colour QUOXDrawableButton::iconColourFor (juce::Colour buttonBackground)
{
    // A brightness of exactly 0.6 still counts as dark and gets white.
    return buttonBackground.getPerceivedBrightness() > 0.6f ? juce::Colour (0xff262b31) : juce::Colours::white;
}

juce::Colour QUOXDrawableButton::getBackgroundColour() const
{
    if (auto* skin = dynamic_cast<QUOXLookAndFeel*> (&getLookAndFeel()))
        return skin->findThemeColour (QUOXLookAndFeel::kButtonBodyThemeColour);
    return findColour (juce::TextButton::buttonColourId);
}

void QUOXDrawableButton::lookAndFeelChanged()
{
    juce::DrawableButton::lookAndFeelChanged();
    if (originalImage == nullptr)
        return;
    const auto wanted = iconColourFor (getBackgroundColour());
    if (wanted == iconColour)
        return;
    iconColour = wanted;
    // Copied from the original because white is what gets replaced: an icon already turned dark
    // would have no white left to change back.
    auto image = originalImage->createCopy();
    image->replaceColour (juce::Colours::white, iconColour);
    setImages (image.get(), image.get(), image.get(), image.get(), image.get(), image.get(), image.get(), image.get());
}

QUOXDrawableButton::~QUOXDrawableButton()
{
    setLookAndFeel (nullptr);
}
