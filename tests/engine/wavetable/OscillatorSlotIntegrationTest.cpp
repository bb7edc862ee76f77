#include "engine/parameters/CQUOXParamState.h"
#include "engine/wavetable/CQUOXOscillator.h"
#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

namespace
{
constexpr int kRate = 48000;

void setUpUnison (CQUOXOscillator& osc, CQUOXSettings* settings, int unison)
{
    osc.init (settings);
    osc.seedRandom (12345);
    osc.updateParameters (kRate, CQUOXOscillator::kWaveWavetable, unison, 440.0f, 0, 0.0f);
    osc.prepareSlotBuffers (512);
}
} // namespace

// The oscillator's multi-slot integration leaves phases, buffers, cycle ends and the held-phase
// state as the slot-by-slot integration does, bit for bit: unisons of 1, 2, 5 and 7 slots with
// slots that start anywhere in the cycle (and off it), a NaN increment in one slot and a falling
// pitch in another, ranges from an offset, ranges cut to the buffer (no cycle ends then) and empty
// ones.
TEST (OscillatorSlotIntegration, GivesWhatSlotBySlotIntegrationGives)
{
    auto processor = std::make_unique<QUOXAudioProcessor>();
    auto* settings = &processor->engine.m_settingsObject;
    settings->m_iSampleRate = kRate;
    processor->m_paramState->m_fPortamento->store (0.0f);
    struct Range
    {
        int start, length;
    };
    const Range ranges[] = { { 0, 512 }, { 17, 64 }, { 3, 5 }, { 0, 0 }, { 480, 100 } };
    for (const int unison : { 1, 2, 5, 7 })
        for (const auto& range : ranges)
        {
            CQUOXOscillator together, alone;
            setUpUnison (together, settings, unison);
            setUpUnison (alone, settings, unison);
            for (auto* osc : { &together, &alone })
                for (int k = 0; k < unison; ++k)
                {
                    osc->phase[k] = k == 3 ? 7.25 : 0.15 * k;
                    for (int j = 0; j < 512; ++j)
                    {
                        osc->incrementBufferData[k][j] = (k == 4 ? -0.013f : 0.011f + 0.002f * (float) k) * (1.0f + 0.5f * std::sin (0.05f * (float) j));
                        osc->phaseBufferData[k][j] = -1.0f;
                    }
                    if (k == 2)
                        osc->incrementBufferData[k][100] = NAN;
                }
            int wraps[512], expectedWraps[512];
            std::fill (std::begin (wraps), std::end (wraps), -1);
            std::fill (std::begin (expectedWraps), std::end (expectedWraps), -1);
            together.holdPhases (unison, 0, 16);
            alone.holdPhases (unison, 0, 16);
            const int found = together.integrateSlotPhaseBuffers (unison, range.start, range.length, wraps);
            const int expectedFound = alone.integratePhaseBuffers (unison, range.start, range.length, expectedWraps);
            const auto where = std::to_string (unison) + " slots from " + std::to_string (range.start) + ", "
                               + std::to_string (range.length) + " samples";
            EXPECT_EQ (found, expectedFound) << where;
            EXPECT_EQ (std::memcmp (wraps, expectedWraps, sizeof (wraps)), 0) << where;
            EXPECT_EQ (together.heldPhases.active, alone.heldPhases.active) << where;
            for (int k = 0; k < unison; ++k)
            {
                EXPECT_EQ (std::memcmp (&together.phase[k], &alone.phase[k], sizeof (double)), 0) << where << ", slot " << k;
                EXPECT_EQ (std::memcmp (together.phaseBufferData[k], alone.phaseBufferData[k], 512 * sizeof (float)), 0) << where << ", slot " << k;
            }
        }
}
