#include "engine/modulation/CQUOXSettings.h"
#include "engine/parameters/CQUOXParamState.h"
#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{
constexpr int kOscAGain = 8; // destination of m_fOscGain_OscA, range 0..200, default 100

struct Slot
{
    const char* source;
    float amount;
    const char* polarity;
    float curve;
};

struct RunCase
{
    const char* name;
    Slot first, second; // second.source nullptr: one slot
};

class ModMatrix : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<QUOXAudioProcessor>();
        settings = &processor->engine.m_settingsObject;
        settings->m_routingBuffers.resize (64);
    }

    void setSlot (int n, const char* source, const char* destination, float amount, const char* polarity, float curve = 0.0f)
    {
        const juce::String s (n);
        processor->setParameterText ("m_uModMatSrce" + s, source, false);
        processor->setParameterText ("m_uModMatDest" + s, destination, false);
        processor->setParameterText ("m_fModMatVal" + s, juce::String (amount), false);
        processor->setParameterText ("m_fModMatCurve" + s, juce::String (curve), false);
        processor->setParameterText ("m_uModMatPolarity" + s, polarity, false);
        // The engine's listener keeps the caches in step later; here the test does it itself.
        settings->updateModMatrixFlags();
    }

    // The case's slots, and only those, on OSC A's gain.
    void routeToOscAGain (const RunCase& c)
    {
        settings->modMatrixClearAll();
        setSlot (1, c.first.source, "OscAGain", c.first.amount, c.first.polarity, c.first.curve);
        if (c.second.source != nullptr)
            setSlot (2, c.second.source, "OscAGain", c.second.amount, c.second.polarity, c.second.curve);
    }

    float oscAGain()
    {
        ModMatrixPosition at { 0, 0 };
        return settings->getParameterValueWithMatrixModulation (processor->m_paramState->m_fOscGain_OscA, kOscAGain, &at, nullptr);
    }

    std::unique_ptr<QUOXAudioProcessor> processor;
    CQUOXSettings* settings = nullptr;
};

// A run of matrix values taken ahead for a sub-block must be what the sample-by-sample evaluation
// gives, bit for bit: the voices follow a moving pitch from runs, and the sound may not change.
// Every source signal sweeps past -1 .. 1 and holds a NaN and an infinity.
void fillRunSignals (RoutingBuffers& rb)
{
    auto fill = [] (juce::AudioBuffer<float>& b, float scale, float offset) {
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (0, i, offset + scale * std::sin (0.37f * (float) i));
        b.setSample (0, 20, std::numeric_limits<float>::quiet_NaN());
        b.setSample (0, 31, std::numeric_limits<float>::infinity());
    };
    fill (rb.lfoBuffers[0], 1.3f, 0.0f);
    fill (rb.perVoiceLFOBuffers[1][2], 0.9f, 0.05f);
    fill (rb.perVoiceMSEGBuffers[1][2], 0.6f, 0.5f);
    fill (rb.stepSeqBuffers[0], 0.5f, 0.5f);
    for (int i = 0; i < rb.perVoiceVelocityBuffers[2].getNumSamples(); ++i)
        rb.perVoiceVelocityBuffers[2].setSample (0, i, (float) (i % 128));
}

// An odd start and length: the four- and eight-lane passes end in single samples.
constexpr int kRunStart = 3;
constexpr int kRunLength = 57;

const RunCase runCases[] = {
    { "global LFO, linear", { "LFO1", 60.0f, "Bipolar", 0.0f }, {} },
    { "global LFO, bent down", { "LFO1", -45.0f, "Unipolar", -63.0f }, {} },
    { "per-voice LFO, bent up", { "LFO2", 100.0f, "Bipolar", 71.0f }, {} },
    { "envelope, pinned curve", { "MSEG2Env", 30.0f, "Unipolar", -100.0f }, {} },
    { "step sequencer and velocity", { "StepSeq1", 40.0f, "Unipolar", 12.0f }, { "Velocity", -70.0f, "Bipolar", -20.0f } },
    { "envelope joined by an LFO", { "MSEG2Env", -80.0f, "Bipolar", 0.0f }, { "LFO1", 55.0f, "Unipolar", 90.0f } },
    { "a first slot of no amount", { "LFO1", 0.0f, "Bipolar", 0.0f }, { "MSEG2Env", 25.0f, "Unipolar", 0.0f } },
    { "two bipolar LFOs, read where they lie", { "LFO2", 35.0f, "Bipolar", 0.0f }, { "LFO1", -50.0f, "Unipolar", 30.0f } },
};
} // namespace

TEST_F (ModMatrix, EmptyMatrixReturnsTheRawValueBitForBit)
{
    for (int d = 0; d < CQUOXSettings::kNumDestinations; ++d)
        ASSERT_FALSE (settings->m_bDestinationModulated[(size_t) d].load()) << d;
    processor->m_paramState->m_fOscGain_OscA->store (123.456f);
    const float v = oscAGain();
    EXPECT_EQ (std::memcmp (&v, processor->m_paramState->m_fOscGain_OscA, sizeof (float)), 0);
}

TEST_F (ModMatrix, ModWheelOnGainFollowsThePolarityRules)
{
    struct Case
    {
        const char* polarity;
        int wheel;
        float expected;
        float tolerance;
    };
    // Unipolar travels from the value (100) up to the range end; bipolar spans value -/+ amount.
    const Case cases[] = {
        { "Unipolar", 127, 200.0f, 1.0e-3f },
        { "Unipolar", 0, 100.0f, 1.0e-3f },
        { "Bipolar", 0, 0.0f, 1.0e-3f },
        { "Bipolar", 127, 200.0f, 1.0e-3f },
        { "Bipolar", 64, 100.0f, 1.0f }, // 64 is not the exact centre of 0..127
    };
    for (auto& c : cases)
    {
        setSlot (1, "ModWheel", "OscAGain", 100.0f, c.polarity);
        settings->m_iModWheel = c.wheel;
        EXPECT_NEAR (oscAGain(), c.expected, c.tolerance) << c.polarity << " wheel " << c.wheel;
    }
}

TEST_F (ModMatrix, ExtremeCurvesPinTheShapedSource)
{
    settings->m_iModWheel = 100;
    setSlot (1, "ModWheel", "OscAGain", 100.0f, "Unipolar", -100.0f);
    EXPECT_NEAR (oscAGain(), 100.0f, 1.0e-3f);
    setSlot (1, "ModWheel", "OscAGain", 100.0f, "Unipolar", 100.0f);
    EXPECT_NEAR (oscAGain(), 200.0f, 1.0e-3f);
}

TEST_F (ModMatrix, LaterSlotsNeverWidenTheFirstSlotsTravel)
{
    processor->setParameterText ("m_fOscGain_OscA", "100", false);
    settings->m_iModWheel = 127;
    setSlot (1, "ModWheel", "OscAGain", 10.0f, "Bipolar");
    setSlot (2, "ModWheel", "OscAGain", 100.0f, "Bipolar");
    const float v = oscAGain();
    EXPECT_LE (v, 120.0f + 1.0e-3f); // first slot: 10 % of the 0..200 range either way
    EXPECT_GE (v, 80.0f - 1.0e-3f);
}

TEST_F (ModMatrix, SelfModulationAndRingsStayBounded)
{
    settings->m_iModWheel = 127;
    // Slot 1 modulates its own amount; slots 2 and 3 modulate each other's amounts; slot 4 moves
    // the gain through an amount that the ring feeds.
    setSlot (1, "ModWheel", "ModMatrixValue1", 80.0f, "Bipolar");
    setSlot (2, "ModWheel", "ModMatrixValue3", 60.0f, "Bipolar");
    setSlot (3, "ModWheel", "ModMatrixValue2", 60.0f, "Bipolar");
    setSlot (4, "ModWheel", "ModMatrixValue2", 50.0f, "Unipolar");
    setSlot (5, "ModWheel", "OscAGain", 50.0f, "Bipolar");
    setSlot (6, "ModWheel", "ModMatrixValue5", 100.0f, "Bipolar");
    ModMatrixPosition at { 0, 0 };
    for (int d = 183; d <= 188; ++d)
    {
        const float v = settings->getParameterValueWithMatrixModulation (processor->m_paramState->m_fModMatVal1, d, &at, nullptr);
        EXPECT_TRUE (std::isfinite (v));
        EXPECT_GE (v, -100.0f);
        EXPECT_LE (v, 100.0f);
    }
    const float gain = oscAGain();
    EXPECT_GE (gain, 0.0f);
    EXPECT_LE (gain, 200.0f);
}

TEST_F (ModMatrix, AmountZeroContributesOnlyWhenModulatedToNonZero)
{
    settings->m_iModWheel = 127;
    setSlot (1, "ModWheel", "OscAGain", 0.0f, "Unipolar");
    // Slot 1 alone: amount 0, so the destination is not even flagged.
    EXPECT_FALSE (settings->m_bDestinationModulated[kOscAGain].load());
    EXPECT_NEAR (oscAGain(), 100.0f, 1.0e-4f);
}

TEST_F (ModMatrix, AftertouchReadsBottomAfterANewNote)
{
    setSlot (1, "AfterTouch", "OscAGain", 100.0f, "Unipolar");
    auto& notes = settings->m_routingBuffers.perVoiceNoteBuffers[0];
    notes.setSample (0, 0, 60.0f);
    settings->m_iAftertouch[0] = 127;
    settings->m_iAftertouchNote[0] = 60;
    EXPECT_NEAR (oscAGain(), 200.0f, 1.0e-3f);
    notes.setSample (0, 0, 62.0f); // a new note on the same voice
    EXPECT_NEAR (oscAGain(), 100.0f, 1.0e-3f);
}

TEST_F (ModMatrix, EditsGoThroughTheHostParameters)
{
    setSlot (1, "ModWheel", "OscAGain", 40.0f, "Unipolar");
    setSlot (2, "Velocity", "OscBGain", 30.0f, "Unipolar");
    setSlot (3, "LFO1", "OscAGain", 20.0f, "Bipolar");

    settings->modMatrixSwapSlots (0, 1);
    auto& p = *processor->m_paramState;
    EXPECT_EQ (p.m_uModMatDest1->load(), 16.0f);
    EXPECT_EQ (p.m_uModMatSrce1->load(), 1.0f);
    EXPECT_FLOAT_EQ (p.m_fModMatVal1->load(), 30.0f);
    EXPECT_EQ (p.m_uModMatDest2->load(), 8.0f);
    EXPECT_FLOAT_EQ (p.m_fModMatVal2->load(), 40.0f);
    EXPECT_EQ (p.m_uModMatPolarity2->load(), 0.0f);

    settings->modMatrixRemoveAllModulations (8);
    EXPECT_EQ (p.m_uModMatDest2->load(), 0.0f);
    EXPECT_EQ (p.m_uModMatDest3->load(), 0.0f);
    EXPECT_EQ (p.m_uModMatPolarity3->load(), 1.0f); // cleared slots are left bipolar
    EXPECT_EQ (p.m_uModMatDest1->load(), 16.0f);    // aimed elsewhere: untouched

    settings->modMatrixClearAll();
    for (int d = 0; d < CQUOXSettings::kNumDestinations; ++d)
        ASSERT_FALSE (settings->m_bDestinationModulated[(size_t) d].load());
}

TEST_F (ModMatrix, DriftSourcesStayWithinTheirRangeAndRepeatWithASeed)
{
    setSlot (1, "RandomDriftFast", "OscAGain", 100.0f, "Bipolar");
    auto run = [this] {
        settings->seedRandom (1234);
        settings->bindModMatrixSlots();
        std::vector<float> out;
        for (int i = 0; i < 20000; ++i)
        {
            const float v = oscAGain();
            EXPECT_TRUE (v >= 0.0f && v <= 200.0f);
            out.push_back (v);
        }
        return out;
    };
    EXPECT_EQ (run(), run());
}

TEST_F (ModMatrix, EverySourceKindReadsItsSignal)
{
    // A bipolar slot with amount 100 and a linear curve maps the source value h onto the whole
    // 0..200 gain range: gain = 100 x (h + 1).
    auto& rb = settings->m_routingBuffers;
    auto set = [] (juce::AudioBuffer<float>& b, float v) { b.setSample (0, 0, v); };
    struct Case
    {
        const char* source;
        std::function<void()> prepare;
        float expectedH;
    };
    const Case cases[] = {
        { "Velocity", [&] { set (rb.perVoiceVelocityBuffers[0], 127.0f); }, 0.9420156f },
        { "AfterTouch", [&] { set (rb.perVoiceNoteBuffers[0], 60.0f); settings->m_iAftertouchNote[0] = 60; settings->m_iAftertouch[0] = 127; }, 1.0f },
        { "ModWheel", [&] { settings->m_iModWheel = 0; }, -1.0f },
        { "MSEG1Env", [&] { set (rb.perVoiceMSEGBuffers[0][0], 0.25f); processor->setParameterText ("m_uMSEGPolarity_MSEG1", "Unipolar", false); }, 0.25f },
        { "MSEG2Env", [&] { set (rb.perVoiceMSEGBuffers[1][0], 0.25f); processor->setParameterText ("m_uMSEGPolarity_MSEG2", "Bipolar", false); }, -0.5f },
        { "LFO1", [&] { set (rb.lfoBuffers[0], 0.5f); processor->setParameterText ("m_uLFOPolarity_LFO1", "Bipolar", false); }, 0.5f },
        { "LFO2", [&] { set (rb.lfoBuffers[1], 0.5f); processor->setParameterText ("m_uLFOPolarity_LFO2", "Unipolar", false); }, 0.75f },
        { "LFO3", [&] { set (rb.perVoiceLFOBuffers[2][0], -0.5f); processor->setParameterText ("m_bLFOPerVoice_LFO3", "On", false);
                        processor->setParameterText ("m_uLFOPolarity_LFO3", "Bipolar", false); }, -0.5f },
        { "StepSeq1", [&] { set (rb.stepSeqBuffers[0], 0.75f); }, 0.5f },
        { "CustomModulator4", [&] { set (rb.customModulatorBuffers[3], 0.25f); }, -0.5f },
        { "KeyTrack", [&] { set (rb.perVoiceNoteBuffers[0], 53.0f); }, 0.0f },
        { "KeyTrack", [&] { set (rb.perVoiceNoteBuffers[0], 20.0f); }, -1.0f },
        { "KeyTrack", [&] { set (rb.perVoiceNoteBuffers[0], 100.0f); }, 1.0f },
        { "InputWave", [&] { set (rb.inputWaveBuffer, 2.0f); }, 1.0f },
        { "InputEnvelope", [&] { set (rb.inputEnvelopeBuffer, 0.5f); }, 0.0f },
        { "MPETimbreMinMax", [&] { set (rb.perVoiceNoteBuffers[0], 60.0f); settings->m_iMPETimbreNote[0] = 60; settings->m_iMPETimbre[0] = 127; }, 1.0f },
        { "MPETimbreMinMax", [&] { set (rb.perVoiceNoteBuffers[0], 61.0f); }, -1.0f },
        { "MPETimbreMax", [&] { set (rb.perVoiceNoteBuffers[0], 60.0f); settings->m_iMPETimbre[0] = 32; }, -1.0f },
        { "MPETimbreMin", [&] { settings->m_iMPETimbre[0] = 32; }, 0.0f },
    };
    for (auto& c : cases)
    {
        setSlot (1, c.source, "OscAGain", 100.0f, "Bipolar");
        c.prepare();
        EXPECT_NEAR (oscAGain(), 100.0f * (c.expectedH + 1.0f), 2.0e-3f) << c.source;
    }
}

TEST_F (ModMatrix, RunsGiveTheSingleEvaluationsBitForBit)
{
    fillRunSignals (settings->m_routingBuffers);
    processor->setParameterText ("m_bLFOPerVoice_LFO2", "On", false);
    processor->setParameterText ("m_uMSEGPolarity_MSEG2", "Bipolar", false);
    auto* gain = processor->m_paramState->m_fOscGain_OscA;
    for (const auto& c : runCases)
    {
        routeToOscAGain (c);
        for (bool shared : { false, true })
        {
            if (shared)
                settings->beginVoiceEvaluations (kRunStart, kRunLength);
            float scratch[kRunLength] {};
            bool runModulated = false;
            const float* run = settings->voiceDestinationRun (gain, kOscAGain, { 2, kRunStart }, kRunLength, scratch, &runModulated);
            ASSERT_NE (run, nullptr) << c.name;
            for (int i = 0; i < kRunLength; ++i)
            {
                const ModMatrixPosition at { 2, kRunStart + i };
                bool modulated = false;
                const float single = settings->getParameterValueWithMatrixModulation (gain, kOscAGain, &at, &modulated);
                EXPECT_EQ (std::memcmp (&single, run + i, sizeof (float)), 0)
                    << c.name << (shared ? " (shared)" : "") << ", sample " << i << ": " << single << " vs " << run[i];
                EXPECT_EQ (modulated, runModulated) << c.name << ", sample " << i;
            }
            if (shared)
                settings->endVoiceEvaluations();
        }
    }
}

// Within a sub-block of voice evaluations, a destination no slot aims at gives the parameter's own
// value, bit for bit and unmodulated, while one that a slot aims at still follows the matrix, and
// a slot aimed after the sub-block began moves nothing until the next one, as for the voices that
// evaluated it before the change.
TEST_F (ModMatrix, VoiceValuesFollowOnlyTheSlotsAimedWhenTheSubBlockBegan)
{
    fillRunSignals (settings->m_routingBuffers);
    auto* gain = processor->m_paramState->m_fOscGain_OscA;
    gain->store (137.3f);
    auto voiceValues = [&] (bool expectModulated) {
        for (int i = 0; i < kRunLength; ++i)
        {
            const ModMatrixPosition at { 2, kRunStart + i };
            bool modulated = false;
            const float v = settings->voiceDestinationValue (gain, kOscAGain, at, &modulated);
            const float single = settings->getParameterValueWithMatrixModulation (gain, kOscAGain, &at, nullptr);
            const float expected = expectModulated ? single : gain->load();
            ASSERT_EQ (std::memcmp (&v, &expected, sizeof (float)), 0) << "sample " << i << ": " << v << " vs " << expected;
            ASSERT_EQ (modulated, expectModulated) << "sample " << i;
        }
    };

    settings->modMatrixClearAll();
    settings->updateModMatrixFlags();
    settings->beginVoiceEvaluations (kRunStart, kRunLength);
    voiceValues (false);
    setSlot (1, "LFO1", "OscAGain", 60.0f, "Bipolar"); // aimed in the middle of the sub-block
    voiceValues (false);
    settings->endVoiceEvaluations();

    settings->beginVoiceEvaluations (kRunStart, kRunLength);
    voiceValues (true);
    settings->endVoiceEvaluations();
}

// A run reads the sources that need no conversion straight from the routing buffers; shaping
// them, or a further slot's values, never writes there.
TEST_F (ModMatrix, RunsLeaveTheSourceSignalsAsTheyWere)
{
    auto& rb = settings->m_routingBuffers;
    fillRunSignals (rb);
    processor->setParameterText ("m_bLFOPerVoice_LFO2", "On", false);
    processor->setParameterText ("m_uMSEGPolarity_MSEG2", "Unipolar", false);
    const juce::AudioBuffer<float>* signals[] = { &rb.lfoBuffers[0], &rb.perVoiceLFOBuffers[1][2], &rb.perVoiceMSEGBuffers[1][2] };
    std::vector<juce::AudioBuffer<float>> before;
    for (auto* b : signals)
        before.emplace_back (*b);
    auto* gain = processor->m_paramState->m_fOscGain_OscA;
    for (const auto& c : runCases)
    {
        routeToOscAGain (c);
        float scratch[kRunLength] {};
        ASSERT_NE (settings->voiceDestinationRun (gain, kOscAGain, { 2, kRunStart }, kRunLength, scratch, nullptr), nullptr) << c.name;
        for (size_t k = 0; k < before.size(); ++k)
            ASSERT_EQ (std::memcmp (signals[k]->getReadPointer (0), before[k].getReadPointer (0),
                                    sizeof (float) * (size_t) before[k].getNumSamples()),
                       0)
                << c.name << ", signal " << k;
    }
}

// The filters take each voice's cutoff, resonance and envelope amount for all voices of a
// sub-block side by side; every voice must get what its own evaluation gives, bit for bit, and
// the knobs each voice's source values. The voices' signals differ, so a value that lands on the
// wrong voice shows.
TEST_F (ModMatrix, VoicesSideBySideGiveTheSingleEvaluationsBitForBit)
{
    auto& rb = settings->m_routingBuffers;
    fillRunSignals (rb);
    for (int v = 0; v < CQUOXSettings::kNumVoices; ++v)
        for (int i = 0; i < rb.perVoiceMSEGBuffers[1][(size_t) v].getNumSamples(); ++i)
        {
            const float x = 0.37f * (float) i + 0.9f * (float) v;
            rb.perVoiceMSEGBuffers[1][(size_t) v].setSample (0, i, 0.5f + 0.6f * std::sin (x));
            rb.perVoiceLFOBuffers[1][(size_t) v].setSample (0, i, 1.1f * std::cos (x));
            rb.perVoiceVelocityBuffers[(size_t) v].setSample (0, i, (float) ((i + 13 * v) % 128));
            rb.perVoiceNoteBuffers[(size_t) v].setSample (0, i, (float) (30 + 5 * v));
        }
    rb.perVoiceMSEGBuffers[1][4].setSample (0, 9, std::numeric_limits<float>::quiet_NaN());
    processor->setParameterText ("m_bLFOPerVoice_LFO2", "On", false);

    struct Target
    {
        std::atomic<float>* parameter;
        const char* name;
        int destination;
    };
    const Target targets[] = { { processor->m_paramState->m_fOscGain_OscA, "OscAGain", kOscAGain },
                               { processor->m_paramState->m_fFilterCutoff_Filter1, "Filter1Cutoff", 86 } };
    const std::vector<int> voiceLists[] = { { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 },
                                            { 4, 2, 9, 15, 11, 0, 7 },
                                            { 13 } };
    Slot keyTrack { "KeyTrack", 35.0f, "Bipolar", -30.0f };
    for (const char* envelopePolarity : { "Bipolar", "Unipolar" })
    {
        processor->setParameterText ("m_uMSEGPolarity_MSEG2", envelopePolarity, false);
        for (const auto& target : targets)
            for (const auto& c : runCases)
                for (const Slot& second : { c.second, keyTrack })
                {
                    settings->modMatrixClearAll();
                    setSlot (1, c.first.source, target.name, c.first.amount, c.first.polarity, c.first.curve);
                    if (second.source != nullptr)
                        setSlot (2, second.source, target.name, second.amount, second.polarity, second.curve);
                    for (const auto& voices : voiceLists)
                        for (int sample : { 0, 9, 20, 31, 45 })
                        {
                            const int n = (int) voices.size();
                            float side[CQUOXSettings::kNumVoices];
                            bool sideModulated = false;
                            ASSERT_TRUE (settings->evaluateVoices (target.parameter, target.destination, sample, voices.data(), n,
                                                                   side, &sideModulated))
                                << c.name;
                            const int src = (int) processor->m_paramState->m_uModMatSrce1->load();
                            float shown[CQUOXSettings::kNumVoices];
                            for (int k = 0; k < n; ++k)
                                shown[k] = settings->sourceDisplayValues[0][src][voices[(size_t) k]].load();
                            for (int k = 0; k < n; ++k)
                            {
                                const ModMatrixPosition at { voices[(size_t) k], sample };
                                bool modulated = false;
                                const float single = settings->getParameterValueWithMatrixModulation (target.parameter, target.destination,
                                                                                                      &at, &modulated);
                                EXPECT_EQ (std::memcmp (&single, side + k, sizeof (float)), 0)
                                    << target.name << ", " << c.name << ", " << envelopePolarity << " envelope, voice " << voices[(size_t) k] << ", sample " << sample
                                    << ": " << single << " vs " << side[k];
                                EXPECT_EQ (modulated, sideModulated) << c.name;
                                const float shownAlone = settings->sourceDisplayValues[0][src][voices[(size_t) k]].load();
                                EXPECT_EQ (std::memcmp (&shownAlone, shown + k, sizeof (float)), 0)
                                    << c.name << ", voice " << voices[(size_t) k];
                            }
                        }
                }
    }
}

TEST_F (ModMatrix, VoiceValuesThatStepPerEvaluationAreNotTakenSideBySide)
{
    auto* gain = processor->m_paramState->m_fOscGain_OscA;
    const int voices[] = { 0, 5, 9 };
    float values[3] = { -1.0f, -1.0f, -1.0f };
    setSlot (1, "RandomDriftFast", "OscAGain", 50.0f, "Bipolar", 0.0f);
    EXPECT_FALSE (settings->evaluateVoices (gain, kOscAGain, 0, voices, 3, values, nullptr));
    setSlot (1, "MSEG2Env", "OscAGain", 50.0f, "Bipolar", 0.0f);
    setSlot (2, "LFO1", "ModMatrixValue1", 40.0f, "Unipolar", 0.0f);
    EXPECT_FALSE (settings->evaluateVoices (gain, kOscAGain, 0, voices, 3, values, nullptr));
    for (float v : values)
        EXPECT_EQ (v, -1.0f);
    // No voices, or more than there are, give nothing.
    EXPECT_FALSE (settings->evaluateVoices (gain, kOscAGain, 0, voices, 0, values, nullptr));
    const int tooMany[CQUOXSettings::kNumVoices + 1] {};
    EXPECT_FALSE (settings->evaluateVoices (gain, kOscAGain, 0, tooMany, CQUOXSettings::kNumVoices + 1, values, nullptr));
    // Without routings every voice has the raw value.
    settings->modMatrixClearAll();
    gain->store (123.25f);
    ASSERT_TRUE (settings->evaluateVoices (gain, kOscAGain, 0, voices, 3, values, nullptr));
    for (float v : values)
        EXPECT_EQ (v, 123.25f);
}

TEST_F (ModMatrix, RunValuesThatStepPerEvaluationAreNotTakenAhead)
{
    auto* gain = processor->m_paramState->m_fOscGain_OscA;
    float scratch[kRunLength] {};
    // A drift source walks on at every evaluation.
    setSlot (1, "RandomDriftSlow", "OscAGain", 50.0f, "Bipolar", 0.0f);
    EXPECT_EQ (settings->voiceDestinationRun (gain, kOscAGain, { 0, kRunStart }, kRunLength, scratch, nullptr), nullptr);
    // An amount moved by another slot is itself evaluated per sample.
    setSlot (1, "LFO1", "OscAGain", 50.0f, "Bipolar", 0.0f);
    setSlot (2, "StepSeq1", "ModMatrixValue1", 40.0f, "Unipolar", 0.0f);
    EXPECT_EQ (settings->voiceDestinationRun (gain, kOscAGain, { 0, kRunStart }, kRunLength, scratch, nullptr), nullptr);
    // Without routings the run is the raw value.
    settings->modMatrixClearAll();
    gain->store (123.25f);
    const float* raw = settings->voiceDestinationRun (gain, kOscAGain, { 0, kRunStart }, kRunLength, scratch, nullptr);
    ASSERT_NE (raw, nullptr);
    for (int i = 0; i < kRunLength; ++i)
        EXPECT_EQ (raw[i], 123.25f) << i;
}

// A run that every voice shares tells a stamp with which a voice may know it again without
// comparing its values: the same values give the same stamp, and values worked out anew (another
// stretch of the sub-block, the next sub-block) never give one seen before. A run of a voice's own
// tells none.
TEST_F (ModMatrix, SharedRunsTellStampsThatStandForTheirValues)
{
    auto& rb = settings->m_routingBuffers;
    fillRunSignals (rb);
    auto* gain = processor->m_paramState->m_fOscGain_OscA;
    routeToOscAGain (runCases[0]); // a global LFO: shared
    float scratch[kRunLength + 4] {};
    auto runOf = [&] (int voice, int start, int length, uint64_t& stamp) {
        return settings->voiceDestinationRun (gain, kOscAGain, { voice, start }, length, scratch, nullptr, &stamp);
    };
    settings->beginVoiceEvaluations (kRunStart, kRunLength + 4);
    uint64_t first = 0, second = 0, inside = 0, beyond = 0;
    const float* a = runOf (2, kRunStart, kRunLength, first);
    ASSERT_NE (a, nullptr);
    EXPECT_NE (first, 0u);
    std::vector<float> firstValues (a, a + kRunLength);
    const float* b = runOf (5, kRunStart, kRunLength, second);
    EXPECT_EQ (b, a);
    EXPECT_EQ (second, first);
    runOf (6, kRunStart + 4, kRunLength - 4, inside);
    EXPECT_EQ (inside, first) << "a stretch inside the stored run is the stored run";
    const float* wider = runOf (2, kRunStart, kRunLength + 4, beyond);
    ASSERT_NE (wider, nullptr);
    EXPECT_NE (beyond, 0u);
    EXPECT_NE (beyond, first) << "values worked out again take a new stamp";
    settings->endVoiceEvaluations();

    // The next sub-block, the LFO moved on: the same place in the cache, new values, a new stamp.
    for (int i = 0; i < rb.lfoBuffers[0].getNumSamples(); ++i)
        rb.lfoBuffers[0].setSample (0, i, 0.25f);
    settings->beginVoiceEvaluations (kRunStart, kRunLength);
    uint64_t next = 0;
    const float* c = runOf (2, kRunStart, kRunLength, next);
    ASSERT_NE (c, nullptr);
    EXPECT_NE (next, 0u);
    EXPECT_NE (next, first);
    EXPECT_NE (next, beyond);
    EXPECT_NE (std::memcmp (c, firstValues.data(), sizeof (float) * (size_t) kRunLength), 0);
    settings->endVoiceEvaluations();

    // An envelope belongs to the voice: its run is the voice's own and tells no stamp.
    routeToOscAGain (runCases[3]);
    settings->beginVoiceEvaluations (kRunStart, kRunLength);
    uint64_t own = 99;
    ASSERT_NE (runOf (2, kRunStart, kRunLength, own), nullptr);
    EXPECT_EQ (own, 0u);
    settings->endVoiceEvaluations();
}
