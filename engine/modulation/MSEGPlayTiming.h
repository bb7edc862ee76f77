#pragma once

#include <atomic>
#include <cstdint>

// What an envelope player needs to know of the engine's clock and of the step sequencers' sync
// parameters. The owner keeps one per engine, refreshes it at the start of every block, and hands
// the players a pointer to it.
struct MSEGPlayTiming
{
    int32_t sampleRate = 44100; // Hz
    double bpm = 0.0;           // host tempo; 0 when the host gives none
    double ppqPosition = 0.0;   // host position at the block start, in quarter notes
    bool isPlaying = false;     // host transport running

    // Raw values of m_bStepSeqSynch_STEPSEQ1..3 and m_uStepSeqTimeBeats_STEPSEQ1..3; a null
    // entry means that step sequencer never syncs.
    const std::atomic<float>* stepSeqSynch[3] = { nullptr, nullptr, nullptr };
    const std::atomic<float>* stepSeqTimeBeats[3] = { nullptr, nullptr, nullptr };
};
