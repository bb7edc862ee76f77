#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The drag handles' images, drawn once per process from paths: the grip of the matrix and effect
// rows (128 x 128) and the source tiles' plug, normal and hovered (980 x 978). White shapes on
// transparency, so that the buttons' overlay colours tint them.
namespace QUOXDragHandleImages
{
const juce::Image& rowHandle();
const juce::Image& sourceTile();
const juce::Image& sourceTileOver();

// The images with their overlays (normal, over, down) on a handle: opacity 1, scaled to the
// button keeping their proportions.
void apply (juce::ImageButton& handle, const juce::Image& normal, const juce::Image& over,
            juce::Colour normalOverlay, juce::Colour overOverlay, juce::Colour downOverlay);
} // namespace QUOXDragHandleImages
