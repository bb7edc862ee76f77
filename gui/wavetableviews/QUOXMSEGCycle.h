#pragma once

#include <vector>

class CQUOXMSEGData;

// An MSEG envelope played once from its start and laid over one 2048-sample cycle, its 0..1 levels
// turned into -1..1: what "Use MSEG as single cycle waveform" writes into the selected position.
namespace QUOXMSEGCycle
{
// Works on its own copy of the shape; the caller hands in a copy it took under the shape's lock.
// A shape of no length (every phase time 0, or times that are negative or not finite) passes at
// once and gives a flat cycle at the level it ends on; the result always holds 2048 finite samples.
std::vector<float> render (const CQUOXMSEGData& shape, int sampleRate);
} // namespace QUOXMSEGCycle
