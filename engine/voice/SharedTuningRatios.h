#pragma once

#include "engine/wavetable/CQUOXOscillator.h"

#include <cstring>

// The tuning ratios of the last cents run that a bank's pitch followed. The voices of a chord whose
// cents follow a modulation every voice shares (a global LFO, the mod wheel) would each work out
// the same ratios, a table look-up per sample: the first voice's serve the others. A run is known
// again by its cents values themselves, bit for bit, so different values are never taken for it.
// Audio thread only.
class SharedTuningRatios
{
public:
    static constexpr int kMaxRun = 512;

    // What osc.tuningRatios gives for cents[0..count), or nullptr for a run longer than kMaxRun.
    const float* ratiosFor (const CQUOXOscillator& osc, const float* cents, int count) noexcept
    {
        if (count <= 0 || count > kMaxRun)
            return nullptr;
        const size_t bytes = sizeof (float) * (size_t) count;
        if (count != m_count || osc.octave != m_octave || osc.settings != m_settings || std::memcmp (cents, m_cents, bytes) != 0)
        {
            osc.tuningRatios (cents, count, m_ratios);
            std::memcpy (m_cents, cents, bytes);
            m_count = count;
            m_octave = osc.octave;
            m_settings = osc.settings;
        }
        return m_ratios;
    }

private:
    int m_count = 0;
    int m_octave = 0;
    const CQUOXSettings* m_settings = nullptr;
    float m_cents[kMaxRun] {};
    float m_ratios[kMaxRun] {};
};
