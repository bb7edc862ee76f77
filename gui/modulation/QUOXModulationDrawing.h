#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class QUOXAudioProcessor;

// Drawing helpers the modulation editors share. Message thread only.
namespace QUOXModulationDrawing
{
// The editor's zoom: stored width / design width, 1 while either is not known yet.
float sizeFactor (const QUOXAudioProcessor* processor);

// A colour of the current skin by colour id (dark grey while there is no skin).
juce::Colour theme (const QUOXAudioProcessor* processor, int colourId);

// The skin's regular font, plain, at this height.
juce::Font defaultFont (const QUOXAudioProcessor* processor, float height);

// A number rounded half away from zero, then printed with six significant digits ("2000", "0.5").
juce::String roundedNumber (double value);
// The same without rounding first.
juce::String generalNumber (double value);

// One line of a beat grid: its x in image pixels and whether it falls on a whole beat (bold).
struct GridLine
{
    float x;
    bool bold;
};

// The lines of a beat grid over a total time of totalMs at the beat division timeBeats (0 to 18)
// and the tempo bpm, across drawWidth pixels starting at marginX. Patch data can ask for a grid
// that no picture can show (a time of 1e12 ms, a division outside the table, a zero or infinite
// step): such a grid has no lines, and there is never more than one line per pixel.
std::vector<GridLine> beatGrid (double totalMs, int timeBeats, double bpm, float marginX, float drawWidth);

// The physical size of a component on screen: its size through every parent's transform and the
// desktop scale, each at least 1.
juce::Point<int> physicalSize (const juce::Component& component);
} // namespace QUOXModulationDrawing
