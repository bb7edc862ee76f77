#pragma once

#include <cstdint>

class CQUOXVcf;

// What the filter bank reads and writes of one voice for one slot. Every pointer indexes the
// engine block by absolute sample position (the bank adds the start sample itself). The voice's
// position in the list passed to the bank is its voice index (0 to 15): the modulation matrix and
// the per-voice MSEG buffers are read with it.
struct FilterBankVoice
{
    CQUOXVcf* vcf = nullptr;          // the voice's filter state of this slot
    float* buffer[2] {};              // the voice's stereo filter buffer of this slot, filtered in place
    bool* bufferIsClear = nullptr;    // cleared whenever the bank writes the buffer (may be null)
    const uint8_t* activity[5] {};    // per-sample activity flags of the voice (null: never active); read only while silent
    bool silent = true;               // the voice's silent flag of this slot; clear = still ringing
};
