/*
 * Allocates a position's cycle and spectrum buffers at full length, zeroed, and raises the owner's
 * change counter, so merely creating a position counts as a change.
 */
#include "engine/wavetable/WaveTablePosition.h"

#include "engine/wavetable/CQUOXWaveTable.h"

WaveTablePosition::WaveTablePosition (CQUOXWaveTable& owner)
    : naiveTable ((size_t) CQUOXWaveTable::kCycleLength, 0.0f),
      transformedCycle ((size_t) CQUOXWaveTable::kCycleLength, 0.0f),
      displayCycle ((size_t) CQUOXWaveTable::kCycleLength, 0.0f),
      spectrum ((size_t) CQUOXWaveTable::kSpectrumLength, std::complex<float> (0.0f, 0.0f))
{
    owner.changeCounter.fetch_add (1, std::memory_order_relaxed);
}
