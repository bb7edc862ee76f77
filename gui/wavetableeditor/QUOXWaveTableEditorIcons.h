#pragma once

// The wavetable editor toolbar's icons: SVG documents of 20 x 20 units drawn in white strokes, so
// the record button can turn its icon red by replacing white.
namespace QUOXWaveTableEditorIcons
{
struct Icon
{
    const char* data;
    int bytes;
};

extern const Icon selectAll, addPosition, deletePositions, paste, duplicate, thinOut, normalize, copy, sine, halfSine, triangle,
    zeros, saw, square, ramp, random, sinc, reverse, invert, clearTable, loadTable, arcConnect, rampConnect, save, apply, generate,
    sampleHold, record, zoom;
} // namespace QUOXWaveTableEditorIcons
