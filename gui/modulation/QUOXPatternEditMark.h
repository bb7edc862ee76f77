#pragma once

#include "processor/QUOXAudioProcessor.h"

// Tells the processor that the user finished a pattern edit (step sequencer, MSEG, arpeggiator):
// a save before the next block takes it over, because no block may come (no audio device, a quit
// right after the edit).
inline void markPatternEdited (QUOXAudioProcessor* processor) noexcept
{
    if (processor != nullptr)
        processor->patternEditedInEditor.store (true, std::memory_order_release);
}
