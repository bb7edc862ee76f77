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

// Adds the segment from (x0, y0) to (x, y), image coordinates with y growing downwards, shaped by
// the end point's curvy c (0.5 straight, 0 and 1 steps at the end or the start); returns the
// control point's y.
float addCurve (juce::Path& path, float x0, float y0, float x, float y, float c);

// Where a vertical play-position line first meets the area outline (flattened with tolerance 1),
// in the path's own order; false when it meets none.
bool firstCrossing (const juce::Path& areaPath, const juce::Line<float>& line, juce::Point<float>& crossing);

// The play-position line's colour: colour 169 darkened to two thirds, alpha 0x66.
juce::Colour playLineColour (const QUOXAudioProcessor* processor);

// A cached picture drawn to cover a component of width x height.
void drawCovering (juce::Graphics& g, const juce::Image& image, int width, int height);

// The physical size of a component on screen: its size through every parent's transform and the
// desktop scale, each at least 1.
juce::Point<int> physicalSize (const juce::Component& component);
} // namespace QUOXModulationDrawing
