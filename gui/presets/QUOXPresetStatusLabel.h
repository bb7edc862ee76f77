#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The browser's message line beside the title row. A message is drawn whole: it wraps onto as
// many lines as the line's height holds, in a smaller size when it has to, and is never cut off.
class QUOXPresetStatusLabel : public juce::Label
{
public:
    using juce::Label::Label;

    // The smallest text height used before a message would no longer be readable.
    static constexpr float kMinimumFontHeight = 7.0f;

    // The glyphs of text wrapped into area in the largest height up to font's that holds it all.
    static juce::GlyphArrangement layoutText (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area);

    void paint (juce::Graphics& g) override;
};
