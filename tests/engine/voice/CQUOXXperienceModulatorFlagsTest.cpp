#include "engine/parameters/CQUOXParamState.h"
#include "engine/voice/CQUOXXperience.h"
#include "engine/voice/VoiceRenderHarness.h"
#include "engine/voice/QUOXVoiceParameterTables.h"

#include <gtest/gtest.h>

#include <functional>

using namespace VoiceRenderHarness;
using namespace QUOXVoiceParameterTables;

// Each block works out which envelopes, LFOs and step sequencers it must run from the sources that
// use them: a bank, the noise, the sampler or a filter that is on and names an envelope, an LFO in
// use that follows an envelope, and the matrix. Every choice counts only where it holds the
// envelope's number exactly, and each change counts from the next block on, whether it came
// through the parameter objects or straight into their values.
TEST (CQUOXXperienceModulatorFlags, EachSourceOfAnEnvelopeCountsFromTheNextBlock)
{
    auto p = makeProcessor();
    auto& P = *p->engine.m_settingsObject.m_paramState;
    auto& rb = p->engine.m_settingsObject.m_routingBuffers;
    auto silenceEverySource = [&] {
        for (int b = 0; b < 4; ++b)
            (P.*oscOnOff[b])->store (0.0f);
        P.m_bNoiseOnOff->store (0.0f);
        P.m_bSamplerOnOff->store (0.0f);
        for (int f = 0; f < 3; ++f)
            (P.*filterOnOff[f])->store (0.0f);
        for (int k = 0; k < 5; ++k)
            (P.*lfoMSEG[k])->store (0.0f);
        P.m_fModMatVal1->store (0.0f);
    };
    // Matrix slot 1 from the source with this number to OSC A's pan at 50 %.
    auto matrix = [&] (float source) {
        P.m_uModMatSrce1->store (source);
        P.m_uModMatDest1->store (1.0f);
        P.m_fModMatVal1->store (50.0f);
    };
    struct Case
    {
        const char* name;
        std::function<void()> set;
        unsigned envelopes, lfos, stepSequencers; // one bit each
    };
    const Case cases[] = {
        { "nothing", [] {}, 0, 0, 0 },
        { "bank A on envelope 1", [&] { (P.*oscOnOff[0])->store (1.0f); (P.*oscVCAEnv[0])->store (0.0f); }, 1u, 0, 0 },
        { "bank D on envelope 5", [&] { (P.*oscOnOff[3])->store (1.0f); (P.*oscVCAEnv[3])->store (4.0f); }, 1u << 4, 0, 0 },
        { "bank C off", [&] { (P.*oscVCAEnv[2])->store (2.0f); }, 0, 0, 0 },
        { "noise on envelope 3", [&] { P.m_bNoiseOnOff->store (1.0f); P.m_uVCAEnv_Noise->store (2.0f); }, 1u << 2, 0, 0 },
        { "sampler on envelope 2", [&] { P.m_bSamplerOnOff->store (1.0f); P.m_uVCAEnv_Sampler->store (1.0f); }, 1u << 1, 0, 0 },
        { "filter 3 on envelope 4", [&] { (P.*filterOnOff[2])->store (1.0f); (P.*filterEnv[2])->store (3.0f); }, 1u << 3, 0, 0 },
        { "bank B between two envelopes", [&] { (P.*oscOnOff[1])->store (1.0f); (P.*oscVCAEnv[1])->store (2.5f); }, 0, 0, 0 },
        { "bank B past the last envelope", [&] { (P.*oscOnOff[1])->store (1.0f); (P.*oscVCAEnv[1])->store (5.0f); }, 0, 0, 0 },
        { "the matrix reads envelope 2", [&] { matrix (5.0f); }, 1u << 1, 0, 0 },
        { "the matrix reads LFO 3, which follows envelope 5",
          [&] { matrix (11.0f); (P.*lfoMSEG[2])->store (5.0f); }, 1u << 4, 1u << 2, 0 },
        { "LFO 4 follows envelope 1 unused", [&] { (P.*lfoMSEG[3])->store (1.0f); }, 0, 0, 0 },
        { "the matrix reads step sequencer 2", [&] { matrix (15.0f); }, 0, 0, 1u << 1 },
        { "a slot at 0 % reads envelope 1", [&] { matrix (4.0f); P.m_fModMatVal1->store (0.0f); }, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        silenceEverySource();
        engineBlock (*p, 120.0);
        c.set();
        engineBlock (*p, 120.0);
        for (int m = 0; m < 5; ++m)
            EXPECT_EQ (rb.msegNeeded[m], (c.envelopes >> m & 1u) != 0) << c.name << ", envelope " << m + 1;
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ (rb.lfoNeeded[k], (c.lfos >> k & 1u) != 0) << c.name << ", LFO " << k + 1;
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ (rb.stepSeqNeeded[n], (c.stepSequencers >> n & 1u) != 0) << c.name << ", step sequencer " << n + 1;
    }

    // The same through the parameter objects, as the editor or a host sets them.
    silenceEverySource();
    p->setParameterText ("m_bOscOnOff_OscC", "On", false);
    p->setParameterText ("m_uVCAEnv_OscC", "MSEG4", false);
    engineBlock (*p, 120.0);
    for (int m = 0; m < 5; ++m)
        EXPECT_EQ (rb.msegNeeded[m], m == 3) << "set by name, envelope " << m + 1;
}

// The input's envelope is followed only while the matrix reads it; its level holds in between.
TEST (CQUOXXperienceModulatorFlags, InputEnvelopeFollowsTheInputOnlyWhileTheMatrixReadsIt)
{
    auto p = makeProcessor();
    auto& P = *p->engine.m_settingsObject.m_paramState;
    auto& rb = p->engine.m_settingsObject.m_routingBuffers;
    auto block = [&] (float level) {
        juce::AudioBuffer<float> io (2, 64);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (io.getWritePointer (ch), level, 64);
        juce::MidiBuffer midi;
        p->engine.processAudioBuffer (io, midi, false, false, 0, 0, 0, 0, 120.0);
    };
    P.m_uModMatSrce1->store (23.0f); // the input envelope
    P.m_uModMatDest1->store (1.0f);
    P.m_fModMatVal1->store (50.0f);
    block (0.5f);
    const float followed = rb.inputEnvelopeBuffer.getSample (0, 63);
    // The follower rises by 90 % of the distance a sample: after 64 samples it sits on the input.
    EXPECT_NEAR (followed, 0.5f, 1.0e-6f);
    P.m_uModMatSrce1->store (22.0f); // the input wave: the envelope is no longer read
    block (0.0f);
    EXPECT_EQ (rb.inputEnvelopeBuffer.getSample (0, 63), followed);
    EXPECT_EQ (rb.inputWaveBuffer.getSample (0, 63), 0.0f);
    P.m_uModMatSrce1->store (23.0f);
    block (0.0f);
    // Falling by 10 % of the distance a sample: 0.5 x 0.9^64.
    EXPECT_NEAR (rb.inputEnvelopeBuffer.getSample (0, 63), 0.5f * std::pow (0.9f, 64.0f), 1.0e-6f);
}
