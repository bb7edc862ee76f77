#include "gui/presets/QUOXPresetStatusLabel.h"

juce::GlyphArrangement QUOXPresetStatusLabel::layoutText (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area)
{
    juce::GlyphArrangement glyphs;
    if (text.isEmpty() || area.isEmpty())
        return glyphs;
    // Shrinks in small steps until the wrapped lines fit the height; at the smallest size the
    // text is drawn whole all the same.
    for (float height = juce::jmax (font.getHeight(), kMinimumFontHeight);; height *= 0.92f)
    {
        const bool smallest = height * 0.92f < kMinimumFontHeight;
        glyphs.clear();
        glyphs.addJustifiedText (font.withHeight (height), text, area.getX(), area.getY() + font.withHeight (height).getAscent(),
                                 area.getWidth(), juce::Justification::left);
        const auto box = glyphs.getBoundingBox (0, -1, true);
        if (box.getHeight() <= area.getHeight() + 0.5f || smallest)
        {
            // Centred vertically in the line, as a one-line label is.
            glyphs.moveRangeOfGlyphs (0, -1, 0.0f, juce::jmax (0.0f, (area.getHeight() - box.getHeight()) * 0.5f) - (box.getY() - area.getY()));
            return glyphs;
        }
    }
}

void QUOXPresetStatusLabel::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::Label::textColourId));
    layoutText (getFont(), getText(), getLocalBounds().toFloat().reduced (2.0f, 1.0f)).draw (g);
}
