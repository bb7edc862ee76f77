/*
 * Draws a caption over the theme's background with a grey outline one pixel inside the edge. The
 * owner supplies the skin: its font is taken once at construction, its background colour at each
 * paint.
 */
#include "gui/presets/QUOXPresetTreeHeader.h"

#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/presets/QUOXPresetComponent.h"
#include "processor/QUOXAudioProcessor.h"

QUOXPresetTreeHeader::QUOXPresetTreeHeader (QUOXPresetComponent* ownerComponent, const juce::String& caption)
    : text (caption), owner (ownerComponent)
{
    label = std::make_unique<juce::Label> (text, text);
    if (auto* skin = owner->currentSkin())
        label->setFont (skin->boldFont);
    addAndMakeVisible (*label);
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false, false, false);
}

QUOXPresetTreeHeader::~QUOXPresetTreeHeader() = default;

void QUOXPresetTreeHeader::paint (juce::Graphics& g)
{
    if (auto* skin = owner->currentSkin())
        g.fillAll (skin->findThemeColour (57));
    g.setColour (juce::Colour (0xFF555555));
    // The jmax keeps the outline's size from going negative while the bar is smaller than two
    // pixels.
    g.drawRect (juce::Rectangle<int> (1, 1, juce::jmax (getWidth() - 2, 0), juce::jmax (getHeight() - 2, 0)), 1);
}

void QUOXPresetTreeHeader::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // A bar of 200 x 30 puts the label at 2, 6 with size 140 x 18.
    label->setBounds (juce::roundToInt (0.01f * w), juce::roundToInt (0.2f * h), juce::roundToInt (0.7f * w), juce::roundToInt (0.6f * h));
}
