/*
 * Fills its whole area with an opaque, darkened form of the colour it was given and centres the
 * component's name on it, in type that follows the height.
 */
#include "gui/shell/QUOXPlaceholderPage.h"

QUOXPlaceholderPage::QUOXPlaceholderPage (const juce::String& title, juce::Colour background)
    : backgroundColour (background)
{
    setName (title);
    setOpaque (true);
    setSize (800, 575);
}

void QUOXPlaceholderPage::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour.withAlpha (1.0f).darker (0.6f));
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.setFont (juce::Font ((float) juce::jmax (10, getHeight() / 24)));
    g.drawText (getName(), getLocalBounds(), juce::Justification::centred);
}
