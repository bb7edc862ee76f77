#pragma once

#include "engine/wavetable/CQUOXWaveTable.h"
#include "gui/wavetableeditor/QUOXWaveTableEditState.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"
#include "gui/wavetableeditor/QUOXWaveTableOperations.h"
#include "gui/wavetableeditor/QUOXSpectrumDisplayScale.h"

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <vector>

// Small wavetables made in code and the measurements the editing-operation tests share.
namespace wtedit
{
constexpr int kN = 2048;
using Cycle = std::vector<float>;

inline Cycle make (const std::function<float (int)>& f)
{
    Cycle c ((size_t) kN);
    for (int i = 0; i < kN; ++i)
        c[(size_t) i] = f (i);
    return c;
}

inline Cycle sine (int harmonic, float amplitude = 1.0f, double phase = 0.0)
{
    return make ([=] (int i) { return amplitude * (float) std::sin (2.0 * M_PI * harmonic * i / kN + phase); });
}

inline Cycle saw()
{
    return make ([] (int i) { return -1.0f + 2.0f * (float) i / kN; });
}

inline Cycle constant (float v)
{
    return Cycle ((size_t) kN, v);
}

// A table whose positions hold the given cycles, built at once; every position is selected.
inline std::shared_ptr<CQUOXWaveTable> makeTable (const std::vector<Cycle>& cycles)
{
    auto table = std::make_shared<CQUOXWaveTable> (nullptr);
    for (size_t p = 0; p < cycles.size(); ++p)
    {
        table->addPosition();
        table->setNaiveTable ((int) p, cycles[p], true, 0);
    }
    table->multiSelect = cycles.size() > 1;
    table->multiSelectBegin = 0;
    table->multiSelectEnd = (int) cycles.size() - 1;
    table->selectedWTPos = 0;
    return table;
}

// The fixture of most tests: four simple cycles.
inline std::shared_ptr<CQUOXWaveTable> fourPositionTable()
{
    return makeTable ({ sine (1), saw(), sine (3, 0.5f), constant (0.25f) });
}

inline const Cycle& cycleAt (const CQUOXWaveTable& table, int p)
{
    return table.positions[(size_t) p].naiveTable;
}

// Amplitude of harmonic h of a cycle (a DFT bin, scaled so a unit sine reads 1).
inline double harmonic (const Cycle& c, int h)
{
    std::complex<double> sum;
    for (int n = 0; n < kN; ++n)
        sum += (double) c[(size_t) n] * std::polar (1.0, -2.0 * M_PI * h * n / kN);
    return 2.0 * std::abs (sum) / kN;
}

inline float peakOf (const Cycle& c, int from = 0, int to = kN - 1)
{
    float peak = 0.0f;
    for (int i = from; i <= to; ++i)
        peak = std::max (peak, std::abs (c[(size_t) i]));
    return peak;
}

// Runs an operation on a table in place (the source path: no bank, no processor needed).
inline QUOXWaveTableEditorComponent::RunResult runOn (QUOXWaveTableEditState& state, const std::shared_ptr<CQUOXWaveTable>& table,
                                                      int opCode, double value, int start = 0, int end = kN - 1,
                                                      float value2 = 0.0f, float value3 = 0.0f)
{
    return QUOXWaveTableEditorComponent::runEditorOperation (opCode, value, start, end, state, value2, value3, table);
}
} // namespace wtedit
