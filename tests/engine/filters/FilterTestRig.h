#pragma once

// A filter bank with sixteen voices of per-voice state and buffers, over the engine's real
// parameter set (one processor per test suite), for driving a slot the way the voice engine does.

#include "engine/filters/CQUOXFilterBank.h"
#include "engine/filters/CQUOXVcf.h"
#include "engine/modulation/CQUOXSettings.h"
#include "engine/parameters/CQUOXParamState.h"
#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace filtertest
{
struct SlotSettings
{
    int type = 0;
    float cutoff = 1000.0f;
    float resonance = 0.0f;
    float drive = 0.0f;
    float scale = 100.0f;
    float gain = 100.0f;
};

class FilterRig
{
public:
    static constexpr int kVoices = 16;

    explicit FilterRig (QUOXAudioProcessor& processorToUse, int sampleRate = 48000, int maxSamples = 8192)
        : processor (processorToUse), settings (&processor.engine.m_settingsObject)
    {
        settings->m_iSampleRate = sampleRate;
        settings->m_iExpectedSamplesPerBlock = 512;
        for (int v = 0; v < kVoices; ++v)
        {
            vcf[(size_t) v] = std::make_unique<CQUOXVcf>();
            vcf[(size_t) v]->prepareToPlay (settings, v, 0);
            vcf[(size_t) v]->reset();
            for (auto& channel : buffer[(size_t) v])
                channel.assign ((size_t) maxSamples, 0.0f);
        }
        out[0].assign ((size_t) maxSamples, 0.0f);
        out[1].assign ((size_t) maxSamples, 0.0f);
        bank.init();
    }

    // Slot 0 only; the envelope amount is 0 so the cutoff is the parameter itself.
    void set (const SlotSettings& s)
    {
        auto& ps = *processor.m_paramState;
        ps.m_uFilterType_Filter1->store ((float) s.type);
        ps.m_fFilterCutoff_Filter1->store (s.cutoff);
        ps.m_fFilterReso_Filter1->store (s.resonance);
        ps.m_fFilterDrive_Filter1->store (s.drive);
        ps.m_fFilterScale_Filter1->store (s.scale);
        ps.m_fFilterGain_Filter1->store (s.gain);
        ps.m_fVCFEnvMod_Filter1->store (0.0f);
    }

    // Renders samples [start, start + count) for the first numVoices voices (all marked sounding),
    // in calls of at most callLength samples.
    void render (int numVoices, int start, int count, int callLength = 512)
    {
        FilterBankVoice voices[kVoices];
        for (int v = 0; v < numVoices; ++v)
        {
            voices[v].vcf = vcf[(size_t) v].get();
            voices[v].buffer[0] = buffer[(size_t) v][0].data();
            voices[v].buffer[1] = buffer[(size_t) v][1].data();
            voices[v].silent = false;
        }
        // A call of no samples still reaches the bank (a type change resets even then).
        for (int done = 0; done < std::max (count, 1); done += callLength)
        {
            const int n = std::min (callLength, count - done);
            float* channels[2] = { out[0].data() + start + done, out[1].data() + start + done };
            std::fill (channels[0], channels[0] + n, 0.0f);
            std::fill (channels[1], channels[1] + n, 0.0f);
            ModMatrixPosition position;
            bank.processBlock (voices, numVoices, &position, settings, 0, BlockView { channels, 2, 0, n }, start + done, n);
        }
    }

    QUOXAudioProcessor& processor;
    CQUOXSettings* settings;
    CQUOXFilterBank bank;
    std::array<std::unique_ptr<CQUOXVcf>, kVoices> vcf;
    std::array<std::array<std::vector<float>, 2>, kVoices> buffer;
    std::array<std::vector<float>, 2> out;
};

// Tests that drive the bank need the engine's parameter set; one processor serves a whole suite
// (its construction creates all 755 parameters).
template <class Base>
class WithProcessorT : public Base
{
protected:
    static void SetUpTestSuite() { processor = new QUOXAudioProcessor(); }
    static void TearDownTestSuite()
    {
        delete processor;
        processor = nullptr;
    }
    static inline QUOXAudioProcessor* processor = nullptr;
};
} // namespace filtertest
