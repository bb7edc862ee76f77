#pragma once

#include <juce_core/juce_core.h>

#include <complex>
#include <memory>
#include <vector>

class CQUOXWaveTable;
class QUOXWaveTableEditState;

// The 49 numbered editing operations of the wavetable editor, by family. Each family lives in its
// own source file; the runner (QUOXWaveTableEditorComponent::runEditorOperation) builds the context
// and dispatches by code. Every operation builds each new cycle in a private vector and writes it
// with one table call, so the working table's lock is held only for that write.
class QUOXWaveTableOperations
{
public:
    static constexpr int kCycleLength = 2048;
    static constexpr int kMaxPositions = 256;
    static constexpr int kNumOperations = 49;

    // What one run hands to its operation.
    struct Context
    {
        // The only table the run writes.
        CQUOXWaveTable& working;
        // A private copy of the working table as it was when the run began: the newest state of the
        // wavetable, which nothing else changes while the run reads it.
        CQUOXWaveTable& reference;
        // The editor's snapshot and copy buffer are loaded through it (atomic loads).
        const QUOXWaveTableEditState& state;
        std::shared_ptr<CQUOXWaveTable> copyBuffer;
        // Selected positions, first to last inclusive; nothing is selected when first > last.
        int first = 0, last = -1;
        // Sample range inside the cycle, inclusive.
        int rangeStart = 0, rangeEnd = 0;
        double value = 0.0;
        float value2 = 0.0f, value3 = 0.0f;
        int frequencyMode = 0;
        int gridMode = 0;
        bool snapToZeroCrossings = false;
        bool stretchToZeroCrossings = false;
        juce::int64 randomSeed = 1;
    };

    // False for a code outside 0 to 48 (nothing is changed then).
    static bool run (int opCode, Context& context);

    // Families -------------------------------------------------------------------------------------
    static void rangeOperation (int opCode, Context& context);       // 0 to 11
    static void applyOperation (int opCode, Context& context);       // 12 to 16, 46 to 48
    static void generationOperation (int opCode, Context& context);  // 17 to 23
    static void spectralOperation (int opCode, Context& context);    // 24 to 31
    static void waveformOperation (int opCode, Context& context);    // 32 to 45

    // Shared helpers -------------------------------------------------------------------------------
    // The cycle of position p of a table that is only read; a position beyond the table reads its
    // position 0, an empty table reads silence.
    static const std::vector<float>& cycleOf (const CQUOXWaveTable& table, int position);
    // Its stored spectrum (2048 bins), with the same fallbacks.
    static std::vector<std::complex<float>> spectrumOf (const CQUOXWaveTable& table, int position);
    // The bend curve of the connect and line operations: t in 0 .. 1 bent by value -100 .. 100.
    static double bendCurve (double t, double value);
    // Rotates (rotate) or stretches the range start..end of the cycle so that it begins, and when
    // stretched also ends, at a zero crossing; samples outside the range stay.
    static void alignRangeToZeroCrossings (std::vector<float>& cycle, int start, int end, bool rotate);
    // Scales positions first..last of the reference to a peak of 1 (as a whole, or each position on
    // its own) into the target; silent or non-finite peaks are left alone. Both may be one table.
    static void normalizePositions (int first, int last, CQUOXWaveTable& target, const CQUOXWaveTable& reference,
                                    bool individually, int frequencyMode);
    // Scales samples start..end of after so that their peak is the peak that before had there
    // (unchanged when either is silent): smoothing keeps the level of what it smoothed.
    static void matchPeak (const std::vector<float>& before, std::vector<float>& after, int start, int end);
    // After a generation: position 0 selected (-1 when empty), no multi-selection.
    static void finishGeneration (CQUOXWaveTable& table);
    // The number of bins the waveform/spectrum conversions use for a grid mode (4 to 128, or 1024).
    static int binCountForGrid (int gridMode);
};
