/*
 * Takes three LFOs through one getLFOValuesOfMany call and three prepared the same way through a
 * getLFOValues call each, then compares samples and end state. The fixture owns the processor
 * whose settings all of them are set up on; setUp gives the common start, and a case's differ then
 * changes chosen places in both sets alike. Both sets go on from run to run without being set up
 * again, so a state left wrong by one run can also show in the samples of the next.
 */
#include "engine/parameters/CQUOXParamState.h"
#include "engine/wavetable/CQUOXOscillator.h"
#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// The voices' LFOs run together, and one that stands bit for bit as the one before it takes that
// one's run. Whatever differs between two of them (one field at a time), each LFO's samples and
// the state its run leaves must be what it gives alone.
namespace
{
constexpr int kRate = 48000;
constexpr int kLFOs = 3;

// Compares the bytes, not the values: +0 and -0 count as different, and a NaN equals a NaN of the
// same bits, where == would say the opposite of both.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

class LFOSharedRun : public ::testing::Test
{
protected:
    // LFO 1 gets a ramp and LFO 2 none, so that changing lfoNumber alone changes the fade. At 120
    // BPM 0.02 beats last 0.01 s, which is 480 samples at 48000 Hz.
    void SetUp() override
    {
        processor = std::make_unique<QUOXAudioProcessor>();
        settings = &processor->engine.m_settingsObject;
        settings->m_iSampleRate = kRate;
        settings->m_dBpm = 120.0;
        processor->m_paramState->m_fLFORamp_LFO1->store (0.02f);
        processor->m_paramState->m_fLFORamp_LFO2->store (0.0f);
    }

    // A sine LFO 1 at 3 Hz from phase 0.25, bipolar, partway into its fade-in: every LFO of a case
    // starts as this.
    void setUp (CQUOXOscillator& lfo, float hz = 3.0f) const
    {
        lfo.init (settings);
        // One seed for all, so that an LFO and its counterpart in the other set draw the same
        // random values.
        lfo.seedRandom (99);
        lfo.updateParameters (kRate, CQUOXOscillator::kWaveSine, 1, 0.0f, 0, 0.0f);
        lfo.isLFO = true;
        lfo.lfoNumber = 0;
        // The rate must be written before updatePhaseIncrement, which works out slot 0's increment
        // from it; in the other order the LFO would run at the rate set before.
        lfo.noteFrequency = hz;
        lfo.updatePhaseIncrement (0);
        lfo.active = true;
        lfo.phase[0] = 0.25;
        lfo.rampLevel = 0.3f;
    }

    std::unique_ptr<QUOXAudioProcessor> processor;
    // Points into the engine that processor owns, so it is valid only while processor lives.
    CQUOXSettings* settings = nullptr;
};

TEST_F (LFOSharedRun, EachLFOGivesWhatItGivesAlone)
{
    struct Case
    {
        const char* name;
        // Changes the LFO of the given place (0 .. kLFOs - 1) from the common set-up.
        std::function<void (CQUOXOscillator&, int)> differ;
    };
    // The phase one step on is the next double after 0.25, just 2^-54 away: a comparison with any
    // tolerance would take the two LFOs for equal, while the bits tell them apart.
    const Case cases[] = {
        { "all alike", [] (CQUOXOscillator&, int) {} },
        { "the second's phase one step on", [] (CQUOXOscillator& o, int k) { if (k == 1) o.phase[0] = std::nextafter (0.25, 1.0); } },
        { "the last's rate", [this] (CQUOXOscillator& o, int k) { if (k == 2) { o.noteFrequency = 3.0001f; o.updatePhaseIncrement (0); } } },
        { "the second a triangle", [] (CQUOXOscillator& o, int k) { if (k == 1) o.wave = CQUOXOscillator::kWaveTriangle; } },
        { "the second in its retrigger fade", [] (CQUOXOscillator& o, int k) { if (k == 1) o.retriggerCountdown = CQUOXOscillator::kRetriggerFadeLength; } },
        { "the first in its retrigger fade", [] (CQUOXOscillator& o, int k) { if (k == 0) o.retriggerCountdown = 7; } },
        { "the second's fade partway", [] (CQUOXOscillator& o, int k) { if (k == 1) o.rampLevel = 0.5f; } },
        { "the second inverted", [] (CQUOXOscillator& o, int k) { if (k == 1) o.invertOutput = true; } },
        { "the second unipolar", [] (CQUOXOscillator& o, int k) { if (k == 1) o.bipolar = 0; } },
        { "the second another LFO's ramp", [] (CQUOXOscillator& o, int k) { if (k == 1) o.lfoNumber = 1; } },
        { "the second not running", [] (CQUOXOscillator& o, int k) { if (k == 1) o.active = false; } },
        { "the second a sample-and-hold", [] (CQUOXOscillator& o, int k) { if (k == 1) o.wave = CQUOXOscillator::kWaveSampleAndHold; } },
        { "the first and the last alike, the middle one not", [] (CQUOXOscillator& o, int k) { if (k == 1) o.phase[0] = 0.5; } },
        // A key-synced LFO of a note started a block later: one block behind the others.
        { "the last started a block later", [] (CQUOXOscillator& o, int k) {
              // The first two run 96 samples whose output is dropped. The first shared run is 96
              // long too, so after it the last LFO stands where the others stood before it.
              if (k != 2)
              {
                  std::vector<float> block (96);
                  o.getLFOValues (block.data(), (int) block.size());
              }
          } },
    };
    // Together 633 samples, more than the 480 of the whole ramp, so the runs cover both the fade
    // and the full level after it.
    const int runs[] = { 96, 1, 17, 512, 3, 4 };
    for (const auto& c : cases)
    {
        CQUOXOscillator together[kLFOs], alone[kLFOs];
        for (int k = 0; k < kLFOs; ++k)
        {
            setUp (together[k]);
            setUp (alone[k]);
            // Called once for each set with the same place, so a change must depend on nothing but
            // k and the LFO it is given.
            c.differ (together[k], k);
            c.differ (alone[k], k);
        }
        int at = 0;
        for (const int n : runs)
        {
            // Filled with a value far outside an LFO's range, so a sample that only one of the two
            // sets writes shows as a difference.
            std::vector<std::vector<float>> got (kLFOs, std::vector<float> ((size_t) n, -99.0f));
            std::vector<std::vector<float>> expected (kLFOs, std::vector<float> ((size_t) n, -99.0f));
            CQUOXOscillator* lfos[kLFOs];
            float* outs[kLFOs];
            for (int k = 0; k < kLFOs; ++k)
            {
                lfos[k] = &together[k];
                outs[k] = got[(size_t) k].data();
                alone[k].getLFOValues (expected[(size_t) k].data(), n);
            }
            CQUOXOscillator::getLFOValuesOfMany (lfos, outs, kLFOs, n);
            for (int k = 0; k < kLFOs; ++k)
            {
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE (sameBits (got[(size_t) k][(size_t) i], expected[(size_t) k][(size_t) i]))
                        << c.name << ", LFO " << k << ", sample " << at + i;
                // Only phase[0] is compared, as these LFOs are set up with one slot. It is a
                // double, which sameBits does not take.
                ASSERT_EQ (std::memcmp (&together[k].phase[0], &alone[k].phase[0], sizeof (double)), 0) << c.name << ", LFO " << k;
                ASSERT_TRUE (sameBits (together[k].rampLevel, alone[k].rampLevel)) << c.name << ", LFO " << k;
                ASSERT_TRUE (sameBits (together[k].lastValue.load(), alone[k].lastValue.load())) << c.name << ", LFO " << k;
                ASSERT_EQ (together[k].retriggerCountdown, alone[k].retriggerCountdown) << c.name << ", LFO " << k;
                ASSERT_EQ (together[k].firstSample, alone[k].firstSample) << c.name << ", LFO " << k;
            }
            // Counts the samples of the runs before, so that a failure names the sample's place in
            // the whole case.
            at += n;
        }
    }
}
} // namespace
