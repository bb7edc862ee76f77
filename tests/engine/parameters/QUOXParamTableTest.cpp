/*
 * Checks a processor's parameters against tables of literal rows: defaults, text conversion in
 * both directions, ranges, skew, host flags, names and labels. Rows are looked up by string id,
 * and the helpers convert between three forms of a parameter: the unnormalised value, the 0 to 1
 * value a host works with, and the text shown. The tests read and convert but never set a
 * parameter, so defaults stay in place and the order of rows does not matter. Indices into one
 * list recur in several tables, so a change to a list has to be followed through them.
 */
#include "engine/parameters/CQUOXParamState.h"
#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

// Spot checks of the engine's parameter tables where a slip is easy and costly: defaults that are
// looked up in a list, converters, skews, flags and the texts that hosts and patches rely on.
namespace
{
// GoogleTest constructs a new fixture, and with it a new processor, for each TEST_F, so no test
// sees parameter state left by another.
class EngineParameters : public ::testing::Test
{
protected:
    QUOXAudioProcessor processor;

    juce::AudioProcessorValueTreeState::Parameter& parameterOf (const char* id)
    {
        // The cast gives null both for an unknown id and for a parameter of another class, so the
        // exception below covers the two cases alike. GoogleTest reports the exception as a
        // failure and ends that test, leaving its later rows unchecked.
        auto* parameter = dynamic_cast<juce::AudioProcessorValueTreeState::Parameter*> (processor.parameterState.getParameter (id));
        if (parameter == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + id);
        return *parameter;
    }

    // The value tree state keeps this atomic in unnormalised units, so it compares directly with a
    // list index or a frequency, with no conversion.
    float rawValue (const char* id) { return processor.parameterState.getRawParameterValue (id)->load(); }

    // The unnormalised value the parameter takes for a typed text.
    float valueForText (const char* id, const juce::String& text)
    {
        auto& parameter = parameterOf (id);
        // The base class declares the text functions publicly; the call is virtual, so the
        // parameter's own converter still runs.
        const juce::AudioProcessorParameter& base = parameter;
        // getValueForText answers in 0 to 1, so the result is scaled back to the parameter's
        // range. For "poly4" the converter finds index 1, which is 0.5 in the range 0 to 2, and
        // this line turns it into 1 again.
        return parameter.convertFrom0to1 (base.getValueForText (text));
    }

    juce::String textForValue (const char* id, float value)
    {
        auto& parameter = parameterOf (id);
        const juce::AudioProcessorParameter& base = parameter;
        // The opposite path to valueForText: the value is normalised first because getText expects
        // 0 to 1. The 1024 is a maximum length, far above the longest expected text, so nothing is
        // cut.
        return base.getText (parameter.convertTo0to1 (value), 1024);
    }
};
} // namespace

// Pairs each default with the text at that index, so a default that still has its number but now
// points at another entry fails too.
TEST_F (EngineParameters, DefaultsShowTheirListEntries)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    // Equal numbers mean different things in different lists: 0 is "---" for a second routing,
    // "--" for m_uLFOMSEG and "Poly" for m_uARPMode. The envelope lists count MSEGs from 0, so 1
    // is "MSEG2", while m_uLFOMSEG keeps 0 for "--" and has "MSEG3" at 3.
    const Case cases[] = {
        { "m_uPolyMode", 2, "Poly16" },
        { "m_uSamplerRootKey", 60, "c3" },
        { "m_uFilterType_Filter1", 0, "DQF LPF 12" },
        { "m_uFilterType_Filter2", 4, "DQF HPF 12" },
        { "m_uFilterType_Filter3", 6, "DQF LDF 12" },
        { "m_uFilterRouting_Filter3", 4, "FXBus1" },
        { "m_uFilterRouting2_Filter1", 0, "---" },
        { "m_uVCFEnv_Filter2", 1, "MSEG2" },
        { "m_uOscRouting1_OscC", 4, "FXBus1" },
        { "m_uOscRouting2_OscD", 0, "---" },
        { "m_uNoiseRouting1", 4, "FXBus1" },
        { "m_uSamplerRouting1", 4, "FXBus1" },
        { "m_uSamplerRouting2", 0, "---" },
        { "m_uFxBusRouting", 3, "Master" },
        { "m_uFxBusRouting_Bus3", 3, "Master" },
        { "m_fSamplerGrainInteronset", 1, "Off" },
        { "m_uLFOMSEG_LFO5", 0, "--" },
        { "m_uLFOPolarity_LFO2", 1, "Bipolar" },
        { "m_uLFOTimeBeats_LFO4", 10, "1" },
        { "m_uMSEGPolarity_MSEG3", 0, "Unipolar" },
        { "m_uMSEGTimeBeats_MSEG5", 10, "1" },
        { "m_bMSEGPerVoice_MSEG2", 1, "On" },
        { "m_uModMatPolarity16", 1, "Bipolar" },
        { "m_uModMatDest9", 0, "---" },
        { "m_uARPMode", 0, "Poly" },
        { "m_bOscOnOff_OscA", 1, "On" },
        { "m_bOscOnOff_OscB", 0, "Off" },
        { "m_bOscRetrigOnOff_OscD", 1, "On" },
        { "m_uWTFX_OscB", 0, "---" },
        { "m_fFilterCutoff_Filter2", 28000, "28000" },
        { "m_fNoiseHighCut", 18000, "18000" },
        { "m_fStepSeqSpeed_STEPSEQ3", 250, "250" },
        { "m_iWavWTPos", 32, "32" },
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, and the streamed id tells
    // which row failed.
    for (auto& c : cases)
    {
        EXPECT_FLOAT_EQ (rawValue (c.id), c.value) << c.id;
        EXPECT_EQ (parameterOf (c.id).getCurrentValueAsText(), juce::String (c.text)) << c.id;
    }
}

TEST_F (EngineParameters, TypedTextsGoThroughTheParameterOwnConverter)
{
    struct Case
    {
        const char* id;
        const char* text;
        float value;
    };
    // List lookups ignore case: "C3" finds the entry shown as "c3". Keys count twelve to an octave
    // from "c-2" at 0, so "g8" is 10 * 12 + 7 = 127. The grain inter-onset runs backwards as 101
    // minus the number typed, so "40" is stored as 61, and "off" takes the low end, 1. "3.9" has
    // to become 3 in the converter itself, since snapping to the interval of 1 would round it to
    // 4.
    const Case cases[] = {
        { "m_uSamplerRootKey", "C3", 60 },
        { "m_uSamplerRootKey", "g8", 127 },
        { "m_fSamplerGrainInteronset", "off", 1 },
        { "m_fSamplerGrainInteronset", "40", 61 },
        { "m_uFilterRouting_Filter3", "fxbus2", 5 },
        { "m_uFilterRouting_Filter2", "Filter1", 0 }, // no entry: clamped to the first
        { "m_uModMatSrce3", "velocity", 1 },
        { "m_uModMatSrce3", "NoSuchSource", 0 },
        { "m_uModMatDest1", "pitch", 1 },
        { "m_uModMatDest16", "WaveshaperGain", 211 },
        { "m_uModMatPolarity4", "bipolar", 1 },
        { "m_uARPMode", "updown", 3 },
        { "m_uLFOMSEG_LFO2", "mseg3", 3 },
        { "m_uMSEGTimeBeats_MSEG1", "3/2", 11 },
        { "m_uPolyMode", "poly4", 1 },
        { "m_iNumOscs_OscB", "3.9", 3 },
        { "m_bLegatoMode", "off", 0 },
        { "m_fMasterTune", "442 Hz", 442 },
        { "m_fModMatVal7", "37.25", 37.25f },
        { "m_fModMatCurve2", "500", 100 }, // beyond the range: the nearer end
    };
    for (auto& c : cases)
        EXPECT_FLOAT_EQ (valueForText (c.id, c.text), c.value) << c.id << " \"" << c.text << "\"";
}

TEST_F (EngineParameters, ValuesShowTheirTexts)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    // Several rows sit on the last index of a list, such as 211 for destinations, 28 for sources,
    // 61 for filter types and 29 for wave transforms, and the same numbers are the range ends
    // checked below. An entry inserted earlier in a list shifts them. For the grain inter-onset,
    // 81 shows 101 - 81 = 20.
    const Case cases[] = {
        { "m_uModMatDest2", 211, "WaveshaperGain" },
        { "m_uModMatDest2", 183, "ModMatrixValue1" },
        { "m_uModMatSrce5", 28, "MPETimbreMin" },
        { "m_fSamplerGrainInteronset", 101, "0" },
        { "m_fSamplerGrainInteronset", 81, "20" },
        { "m_uFxBusRouting_Bus2", 0, "---" },
        { "m_uFxBusRouting_Bus2", 1, "FXBus2" },
        { "m_uFilterType_Filter1", 61, "KRG HPFSAT 12" },
        { "m_uFilterRouting_Filter2", 1, "---" },
        { "m_uWTFX_OscA", 29, "FM-from-Next" },
        { "m_uLFOWave_LFO1", 6, "Sample&Hold" },
        { "m_uSamplerRootKey", 0, "c-2" },
        { "m_uLFOTimeBeats_LFO3", 18, "64" },
        { "m_uVCAEnv_Noise", 4, "MSEG5" },
        { "m_uNoiseType", 2, "Brown" },
        { "m_iOscOct_OscA", -4, "-4" },
    };
    for (auto& c : cases)
        EXPECT_EQ (textForValue (c.id, c.value), juce::String (c.text)) << c.id << " at " << c.value;
}

// For a parameter backed by a list, the end is the index of the last entry, one less than the
// number of entries, and the interval is 1.
TEST_F (EngineParameters, RangesAreTakenFromTheirListsOrTheirRows)
{
    struct Case
    {
        const char* id;
        // An interval of 0 means the range does not snap, and a skew of 1 means it is linear.
        float start, end, interval, skew;
    };
    const Case cases[] = {
        { "m_fPortamento", 0, 10000, 1e-05f, 0.3f },
        { "m_uPolyMode", 0, 2, 1, 1 },
        { "m_uModMatDest1", 0, 211, 1, 1 },
        { "m_uModMatSrce16", 0, 28, 1, 1 },
        { "m_uModMatPolarity1", 0, 1, 1, 1 },
        { "m_uSamplerRootKey", 0, 127, 1, 1 },
        { "m_fSamplerGrainInteronset", 1, 101, 1e-05f, 0.99f },
        { "m_fNoiseHighCut", 500, 18000, 0.001f, 1.3f },
        { "m_fNoiseResonance", 0, 100, 0.0001f, 0.3f },
        { "m_fOscDetune_OscC", 0, 100, 1e-05f, 0.3f },
        { "m_fOscCents_OscA", -2400, 2400, 0, 1 },
        { "m_iNumOscs_OscD", 1, 24, 1, 1 },
        { "m_uWTFX_OscD", 0, 29, 1, 1 },
        { "m_uOscRouting2_OscB", 0, 7, 1, 1 },
        { "m_uFilterType_Filter2", 0, 61, 1, 1 },
        { "m_fFilterDrive_Filter3", -20, 20, 0, 1 },
        { "m_fLFOFreq_LFO5", 0, 2000, 1e-06f, 0.3f },
        { "m_uLFOMSEG_LFO1", 0, 5, 1, 1 },
        { "m_fReleaseTime_MSEG2", 0, 10000, 0.1f, 0.3f },
        { "m_fAttackSteps_MSEG5", 0, 64, 1, 1 },
        { "m_fStepSeqSpeed_STEPSEQ2", 5, 3000, 0.001f, 0.3f },
        { "m_uFxBusRouting_Bus2", 0, 3, 1, 1 },
        { "m_fMBMonoFrequency_Bus3", 0, 20000, 0.001f, 0.3f },
    };
    for (auto& c : cases)
    {
        const auto& range = parameterOf (c.id).getNormalisableRange();
        // These fields are compared exactly, without a tolerance. Together they map a host's 0 to
        // 1 value to the real one, so even a small change of skew would move automation points
        // lying between the two ends.
        EXPECT_EQ (range.start, c.start) << c.id;
        EXPECT_EQ (range.end, c.end) << c.id;
        EXPECT_EQ (range.interval, c.interval) << c.id;
        EXPECT_EQ (range.skew, c.skew) << c.id;
        // With a symmetric skew the curve would bend around the centre of the range instead of
        // from its start.
        EXPECT_FALSE (range.symmetricSkew) << c.id;
    }
}

// The mapping is start + (end - start) * p^(1/skew). A skew below 1 gives the low values more of
// the travel; one above 1, like the 1.3 of m_fNoiseHighCut, does the reverse.
TEST_F (EngineParameters, SkewedRangesPutTheMiddleOfTheTravelLow)
{
    struct Case
    {
        const char* id;
        float normalised;
        float value;
        // The 0.06 used with a 0.1 step covers the half step, 0.05, that snapping can add, plus
        // the rounding of the quoted number.
        float tolerance; // the quoted values are rounded; well inside one step of the control
    };
    const Case cases[] = {
        { "m_fPortamento", 0.1f, 4.6416f, 1e-3f },           // 10000 * 0.1^(1/0.3)
        { "m_fOscDetune_OscA", 0.5f, 9.9213f, 1e-3f },       // 100 * 0.5^(1/0.3)
        { "m_fFilterCutoff_Filter1", 0.5f, 2796.1f, 0.5f },  // 20 + 27980 * 0.5^(1/0.3)
        { "m_fAttackTime_MSEG1", 0.5f, 2976.4f, 0.06f },     // on the 0.1 step
        { "m_fReleaseTime_MSEG3", 0.5f, 992.1f, 0.06f },
        { "m_fLFOFreq_LFO2", 0.5f, 198.4f, 0.05f },
        { "m_fStepSeqSpeed_STEPSEQ1", 0.5f, 302.14f, 0.01f },
    };
    for (auto& c : cases)
        EXPECT_NEAR (parameterOf (c.id).convertFrom0to1 (c.normalised), c.value, c.tolerance) << c.id;

    EXPECT_FLOAT_EQ (parameterOf ("m_fPortamento").getDefaultValue(), 0.0f);
    // getDefaultValue is normalised, so this runs the skew the other way: 250 in the range 5 to
    // 3000 gives (245 / 2995)^0.3, about 0.4719.
    EXPECT_NEAR (parameterOf ("m_fStepSeqSpeed_STEPSEQ1").getDefaultValue(), 0.4719f, 1e-3f);
    // A default of 2 in the range 0 to 2000 gives (2 / 2000)^0.3, about 0.126.
    EXPECT_NEAR (parameterOf ("m_fLFOFreq_LFO1").getDefaultValue(), 0.126f, 1e-3f);
    // Values fall on the step: an attack of 12.34 becomes 12.3, a step count of 2.6 becomes 3.
    auto& attack = parameterOf ("m_fAttackTime_MSEG2");
    EXPECT_NEAR (attack.convertFrom0to1 (attack.convertTo0to1 (12.34f)), 12.3f, 1e-3f);
    auto& steps = parameterOf ("m_fDecaySteps_MSEG4");
    EXPECT_FLOAT_EQ (steps.convertFrom0to1 (steps.convertTo0to1 (2.6f)), 3.0f);
}

// The flags cannot be derived from the range. m_uModMatPolarity1 has only the values 0 and 1 with
// an interval of 1, yet is expected not to be discrete, and so is m_fAttackSteps_MSEG1. The three
// rows that are meta parameters are also the ones closed to automation.
TEST_F (EngineParameters, FlagsFollowEachFamily)
{
    struct Case
    {
        const char* id;
        bool discrete, meta, automatable;
    };
    const Case cases[] = {
        { "m_iWavWTPos", true, true, false },
        { "m_iWTEditorZoom", true, true, false },
        { "m_iWAVScale", true, true, false },
        { "m_bLegatoMode", true, false, true },
        { "m_uFxBusRouting_Bus2", true, false, true },
        { "m_fMBMonoFrequency", false, false, true },
        { "m_iNumOscs_OscA", true, false, true },
        { "m_fOscDetune_OscA", false, false, true },
        { "m_uNoiseRouting1", true, false, true },
        { "m_uVCAEnv_Sampler", true, false, true },
        { "m_fSamplerGrainInteronset", false, false, true },
        { "m_uFilterType_Filter3", true, false, true },
        { "m_uLFOPolarity_LFO1", false, false, true },
        { "m_uLFOMSEG_LFO3", true, false, true },
        { "m_uMSEGPolarity_MSEG1", false, false, true },
        { "m_bMSEGSynch_MSEG4", true, false, true },
        { "m_fAttackSteps_MSEG1", false, false, true },
        { "m_uARPTimeBeats", true, false, true },
        { "m_uModMatSrce1", true, false, true },
        { "m_uModMatDest16", true, false, true },
        { "m_uModMatPolarity1", false, false, true },
        { "m_fModMatCurve5", false, false, true },
    };
    for (auto& c : cases)
    {
        auto& parameter = parameterOf (c.id);
        EXPECT_EQ (parameter.isDiscrete(), c.discrete) << c.id;
        EXPECT_EQ (parameter.isMetaParameter(), c.meta) << c.id;
        EXPECT_EQ (parameter.isAutomatable(), c.automatable) << c.id;
        // This holds for the on/off rows such as m_bLegatoMode as well: a host sees them as
        // stepped parameters, not as switches.
        EXPECT_FALSE (parameter.isBoolean()) << c.id;
    }
    EXPECT_TRUE (processor.engine.m_onOffParameterID.isEmpty());
}

// The comparison is exact, down to spacing: the polarity labels of LFO 2 and LFO 4 differ by one
// blank before the bracket, and the m_fModMatVal16 texts end in a blank. Tidying a text in the
// parameter table therefore fails here until the row is changed with it.
TEST_F (EngineParameters, TextsAreKeptCharacterForCharacter)
{
    struct Case
    {
        const char* id;
        const char* name;
        const char* label;
    };
    const Case cases[] = {
        { "m_uPolyMode",
          "Poly mode: Mono mode - one note at a time, Poly4 mode - four notes at at timePoly16 mode - onemax. 16 notes at at time",
          "Mono mode - one note at at timePoly4 mode - four notes at at timePoly16 mode - onemax. 16 notes at at time" },
        { "m_fMBMonoFrequency_Bus2", "FXBUS 2 Multi band mono frequency - below only mono processing and no delay & reverb",
          "Multi band mono frequency bus 2- below only mono processing and no delay & reverb" },
        { "m_uOscRouting2_OscB", "OSC B Oscillator routing 2", "Oscillator routing 2" },
        { "m_uVCAEnv_OscC", "OSC C Envelope used as VCA envelope", "OSC C Envelope used as VCA envelope" },
        { "m_fFilterScale_Filter2", "Filter 2 scale (gain for peak, shelf filters)", "Filter 2 scale (gain for notch, peak, shelf filters)" },
        { "m_uVCFEnv_Filter3", "Filter 3 Envelope", "Envelope used as filter 3 envelope" },
        { "m_uLFOPolarity_LFO2", "LFO 2 Polarity (unipolar, bipolar)", "LFO 2 Polarity (unipolar, bipolar)" },
        { "m_uLFOPolarity_LFO4", "LFO 4 Polarity (unipolar, bipolar)", "LFO 4 Polarity(unipolar, bipolar)" },
        { "m_fLFORamp_LFO3", "LFO 3 Ramp beats", "LFO 3 ramp beats" },
        { "m_bLFOPerVoice_LFO5", "LFO 5 Seperate LFO per voice or global", "LFO 5 seperate LFO per voice or global" },
        { "m_fAttackTime_MSEG4", "MSEG 4 Aattack time", "MSEG 4 Attack time" },
        { "m_fDecaySteps_MSEG2", "MSEG 2 Decay steps of beats", "MSEG 2 Decay steps" },
        { "m_uMSEGTimeBeats_MSEG3", "MSEG 3 Time in beats when synched to DAW", "Time (DAW)" },
        { "m_fStepSeqSpeed_STEPSEQ3", "StepSeq 3 Speed (ms per step)", "StepSeq speed (ms per step))" },
        { "m_uStepSeqTimeBeats_STEPSEQ2", "StepSeq 2 Time in beats when synced to DAW", "Time (DAW)" },
        { "m_fModMatVal16", "ModMatrix Value 16 (negative effect, no effect, positive effect) ",
          "ModMatrix Value 16 (negative effect, no effect, positive effect) " },
        { "m_uModMatPolarity10", "ModMatrix 10 Polarity (unipolar, bipolar)", "ModMatrix 10 Polarity (unipolar, bipolar)" },
        { "m_fSamplerGrainRandom", "Sampler grain inter-onset and detune random", "Sampler grain inter-onset and detune random" },
    };
    for (auto& c : cases)
    {
        auto& parameter = parameterOf (c.id);
        // Reads the stored members directly, because getName takes a maximum length and could
        // shorten the long texts.
        EXPECT_EQ (parameter.name, juce::String (c.name)) << c.id;
        EXPECT_EQ (parameter.label, juce::String (c.label)) << c.id;
    }
}
