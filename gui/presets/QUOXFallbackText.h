#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Text in the skin's face, with the characters that face lacks (Japanese, Arabic and other
// scripts the embedded faces leave out) drawn in an installed system face that has them. The
// framework draws a lacking character as the face's missing-glyph box; here the text is split
// into runs by the face that can draw each character. Message thread only: the look-ups are
// cached there.
namespace QUOXFallbackText
{
struct Run
{
    juce::String text;
    juce::Font font;
};

// True when typeface has a glyph of its own for c, not its missing-glyph box.
bool hasGlyph (juce::Typeface& typeface, juce::juce_wchar c);

// The name of an installed face that has c, or the empty text when none has.
juce::String systemFaceFor (juce::juce_wchar c);

// text in runs of one font each: font wherever it has the glyphs (and for characters that no
// face has), a system face of the same height elsewhere. A run of right-to-left letters comes in
// the order it is seen (its letters are not joined: the framework has no shaping).
std::vector<Run> splitRuns (const juce::String& text, const juce::Font& font);

// True when some character of text is drawn in another face than font (see splitRuns).
bool needsOtherFaces (const juce::String& text, const juce::Font& font);

// font when it has every character of text (or no installed face has the ones it lacks), else a
// system face of the same height that has the first character it lacks: for a text field, which
// draws all its text in one font.
juce::Font fontCovering (const juce::String& text, const juce::Font& font);

// Shows field's whole text in fontCovering (its text, font).
void applyCoveringFont (juce::TextEditor& field, const juce::Font& font);

// As juce::Graphics::drawText on one line: the runs placed side by side in area by the
// justification, and cut with an ellipsis when they are too long.
void drawText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<int> area,
               juce::Justification justification, bool useEllipsesIfTooBig);
} // namespace QUOXFallbackText
