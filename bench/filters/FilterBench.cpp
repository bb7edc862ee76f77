// What the voice filters cost: nanoseconds per voice-sample (one voice, one stereo sample at the
// base rate) with 16 voices sounding, per filter type, and for a patch with all three slots on.

#include "engine/filters/CQUOXFilterBank.h"
#include "engine/filters/CQUOXVcf.h"
#include "engine/filters/FilterLaneDecimator.h"
#include "engine/modulation/CQUOXSettings.h"
#include "engine/parameters/CQUOXParamState.h"
#include "engine/parameters/QUOXConstants.h"
#include "processor/QUOXAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kRate = 48000;
constexpr int kBlock = 512;
constexpr int kVoices = 16;

struct FilterPatch
{
    FilterPatch()
    {
        settings = &processor.engine.m_settingsObject;
        settings->m_iSampleRate = kRate;
        settings->m_iExpectedSamplesPerBlock = kBlock;
        for (int slot = 0; slot < 3; ++slot)
            for (int v = 0; v < kVoices; ++v)
            {
                auto& vcf = vcfs[(size_t) slot][(size_t) v];
                vcf = std::make_unique<CQUOXVcf>();
                vcf->prepareToPlay (settings, v, slot);
                vcf->reset();
                for (int ch = 0; ch < 2; ++ch)
                {
                    auto& b = buffers[(size_t) slot][(size_t) v][(size_t) ch];
                    b.resize (kBlock);
                    for (int i = 0; i < kBlock; ++i)
                        b[(size_t) i] = 0.3f * std::sin (0.01f * (float) (i * (v + 1)) + (float) ch);
                    pristine[(size_t) slot][(size_t) v][(size_t) ch] = b;
                }
                voices[(size_t) slot][(size_t) v].vcf = vcf.get();
                voices[(size_t) slot][(size_t) v].buffer[0] = buffers[(size_t) slot][(size_t) v][0].data();
                voices[(size_t) slot][(size_t) v].buffer[1] = buffers[(size_t) slot][(size_t) v][1].data();
                voices[(size_t) slot][(size_t) v].silent = false;
            }
        out[0].resize (kBlock);
        out[1].resize (kBlock);
        bank.init();
        auto& ps = *processor.m_paramState;
        for (auto* p : { ps.m_fVCFEnvMod_Filter1, ps.m_fVCFEnvMod_Filter2, ps.m_fVCFEnvMod_Filter3 })
            p->store (0.0f);
        for (auto* p : { ps.m_fFilterCutoff_Filter1, ps.m_fFilterCutoff_Filter2, ps.m_fFilterCutoff_Filter3 })
            p->store (2000.0f);
        for (auto* p : { ps.m_fFilterReso_Filter1, ps.m_fFilterReso_Filter2, ps.m_fFilterReso_Filter3 })
            p->store (50.0f);
    }

    void setType (int slot, int type)
    {
        auto& ps = *processor.m_paramState;
        std::atomic<float>* types[] = { ps.m_uFilterType_Filter1, ps.m_uFilterType_Filter2, ps.m_uFilterType_Filter3 };
        types[slot]->store ((float) type);
    }

    void setDrive (float dB)
    {
        auto& ps = *processor.m_paramState;
        for (auto* p : { ps.m_fFilterDrive_Filter1, ps.m_fFilterDrive_Filter2, ps.m_fFilterDrive_Filter3 })
            p->store (dB);
    }

    // The bank filters the voice buffers in place, so each block starts from the same input again
    // (about 1 % of the time measured); otherwise the signal would decay into the denormal range.
    void render (int slot)
    {
        for (int v = 0; v < kVoices; ++v)
            for (int ch = 0; ch < 2; ++ch)
                std::copy (pristine[(size_t) slot][(size_t) v][(size_t) ch].begin(),
                           pristine[(size_t) slot][(size_t) v][(size_t) ch].end(),
                           buffers[(size_t) slot][(size_t) v][(size_t) ch].begin());
        const juce::ScopedNoDenormals noDenormals; // as in the audio callback
        float* channels[2] = { out[0].data(), out[1].data() };
        ModMatrixPosition position;
        bank.processBlock (voices[(size_t) slot].data(), kVoices, &position, settings, slot,
                           BlockView { channels, 2, 0, kBlock }, 0, kBlock);
    }

    QUOXAudioProcessor processor;
    CQUOXSettings* settings = nullptr;
    CQUOXFilterBank bank;
    std::array<std::array<std::unique_ptr<CQUOXVcf>, kVoices>, 3> vcfs;
    std::array<std::array<std::array<std::vector<float>, 2>, kVoices>, 3> buffers, pristine;
    std::array<std::array<FilterBankVoice, kVoices>, 3> voices {};
    std::array<std::vector<float>, 2> out;
};

FilterPatch& patch()
{
    static auto* p = new FilterPatch(); // left alive: the framework shuts down before statics die
    return *p;
}

// Time per voice-sample: the library prints it as "ns_per_voice_sample".
void report (benchmark::State& state, int64_t voiceSamplesPerIteration)
{
    const double n = (double) state.iterations() * (double) voiceSamplesPerIteration;
    state.SetItemsProcessed ((int64_t) n);
    state.counters["ns_per_voice_sample"] = benchmark::Counter (n * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One slot of the given type over 16 voices; drive 0 dB (no waveshaper) or 6 dB.
void BM_FilterSlot16Voices (benchmark::State& state)
{
    auto& p = patch();
    const int type = (int) state.range (0);
    p.setType (0, type);
    p.setDrive ((float) state.range (1));
    p.render (0);
    for (auto _ : state)
    {
        p.render (0);
        benchmark::DoNotOptimize (p.out[0][0]);
    }
    state.SetLabel (FilterTypeNames[type].toStdString());
    report (state, (int64_t) kVoices * kBlock);
}

// Three lane filters in series, as one patch: slots 1 to 3 over the same 16 voices.
void BM_ThreeLaneFilters16Voices (benchmark::State& state)
{
    auto& p = patch();
    p.setType (0, 0); // DQF LPF 12
    p.setType (1, 4); // DQF HPF 12
    p.setType (2, 6); // DQF LDF 12
    p.setDrive (0.0f);
    for (int slot = 0; slot < 3; ++slot)
        p.render (slot);
    for (auto _ : state)
    {
        for (int slot = 0; slot < 3; ++slot)
            p.render (slot);
        benchmark::DoNotOptimize (p.out[0][0]);
    }
    report (state, (int64_t) kVoices * kBlock);
}
} // namespace

BENCHMARK (BM_FilterSlot16Voices)
    ->ArgsProduct ({ { 0, 1, 6, 8, 9, 10, 2, 17, 25, 43, 47, 49, 55, 58, 59, 60 }, { 0, 6 } });
BENCHMARK (BM_ThreeLaneFilters16Voices);

namespace
{
// The voices' 2x-to-base-rate decimator alone: 16 voices, one sub-block of 32 base-rate samples
// per call; argument 1 takes the eight-lane path where the processor has it, 0 the four-lane one.
void BM_FilterLaneDecimator16Voices (benchmark::State& state)
{
    constexpr int kOversampled = 64, kGroups = kVoices / 4;
    std::vector<QUOXSimd> inL ((size_t) (kGroups * kOversampled)), inR ((size_t) (kGroups * kOversampled));
    for (size_t i = 0; i < inL.size(); ++i)
        for (int lane = 0; lane < 4; ++lane)
        {
            inL[i].laneRef (lane) = 0.3f * std::sin (0.05f * (float) i + (float) lane);
            inR[i].laneRef (lane) = 0.3f * std::cos (0.07f * (float) i + (float) lane);
        }
    std::array<FilterLaneDecimator::VoiceState, kVoices> voiceStates {};
    std::array<std::array<float, kOversampled / 2>, kVoices> outL {}, outR {};
    FilterLaneDecimator::VoiceState* states[kVoices];
    float* dstL[kVoices];
    float* dstR[kVoices];
    for (size_t v = 0; v < (size_t) kVoices; ++v)
    {
        states[v] = &voiceStates[v];
        dstL[v] = outL[v].data();
        dstR[v] = outR[v].data();
    }
    const bool wide = state.range (0) != 0;
    const juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        FilterLaneDecimator::process (states, inL.data(), inR.data(), kOversampled, dstL, dstR, kGroups, wide);
        benchmark::DoNotOptimize (outL[0][0]);
    }
    state.SetLabel (wide && FilterLaneDecimator::widePathAvailable() ? "eight lanes" : "four lanes");
    report (state, (int64_t) kVoices * kOversampled / 2);
}
} // namespace

BENCHMARK (BM_FilterLaneDecimator16Voices)->Arg (0)->Arg (1);
