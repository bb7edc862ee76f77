#pragma once

#include "engine/wavetable/WaveTableFileCycles.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class CQUOXSettings;
class CQUOXWaveTable;

// Wavetable WAV files: written as mono 32-bit IEEE-float WAV at 44100 Hz with a 48-byte "clm " text
// chunk and every position's 2048-sample cycle in order; read from any format the framework
// decodes (first channel only) when the length is a whole multiple of 2048 giving 1 to 256 cycles.
class QUOXWaveTableWavFile
{
public:
    static constexpr int kCycleLength = 2048;
    static constexpr int kMaxCycles = 256;
    static constexpr int kHeaderBytes = 100;
    // Samples beyond this magnitude are limited when read: a float file may carry absurd values
    // that would make the engine's runaway guard silence the whole synth whenever the table plays.
    static constexpr float kSampleLimit = 8.0f;

    static const char* const kInvalidStructureMessage;
    static const char* const kMissingFileMessage;
    // The text of the "clm " chunk, exactly 48 characters.
    static juce::String getMarkerText();

    // The whole file for these cycles (each 2048 samples).
    static juce::MemoryBlock createFileData (const std::vector<std::vector<float>>& cycles);
    // The naive cycles of a table, copied under its lock (no file I/O happens under it).
    static std::vector<std::vector<float>> copyCycles (const CQUOXWaveTable& table);
    // Writes the table's cycles; the previous file is replaced only once the new one is complete.
    // Fails (and writes nothing) for a table without positions.
    static juce::Result write (const juce::File& file, const CQUOXWaveTable& table);

    enum class ReadStatus
    {
        ok,
        noReader,          // no registered format reads the file (or it is missing or empty)
        invalidStructure   // readable, but not 1 to 256 whole cycles of 2048 samples
    };

    struct ReadResult
    {
        ReadStatus status = ReadStatus::noReader;
        std::unique_ptr<WaveTableFileCycles> cycles;
    };

    // Worker thread: reads the file's cycles. shouldStop (may be empty) is polled between cycles.
    static ReadResult read (const juce::File& file, const std::function<bool()>& shouldStop = {});
    // A new table of the cycles on the settings, named after the file, band-limited tables built.
    static std::shared_ptr<CQUOXWaveTable> createTable (const WaveTableFileCycles& cycles, CQUOXSettings* settings, int frequencyMode);
};
