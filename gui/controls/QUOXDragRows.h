#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXAudioProcessor;
class QUOXImageButton;

// What the matrix rows and the effect rows share: the handle's images with the rows' overlays,
// the row background, and reading the number out of a drag description.
namespace QUOXDragRows
{
void applyHandleOverlays (QUOXImageButton& handle, const QUOXAudioProcessor* processor);
// The gradient of colours 59 and 60 at the alpha, and the rounded outline in colour 56.
void paintRow (juce::Graphics& g, const QUOXAudioProcessor& processor, int width, int height, juce::uint8 alpha);
// True with the number when the description contains the prefix (case-sensitive); the number is
// read from the text after the prefix's length (leading digits, none read as 0).
bool readDragNumber (const juce::String& description, const char* prefix, int& number);
} // namespace QUOXDragRows
