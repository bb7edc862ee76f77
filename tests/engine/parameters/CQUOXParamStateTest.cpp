/*
 * Checks that the 365 fields of CQUOXParamState are bound to the parameters that carry their
 * names, with the right modulation destinations, creation order and listeners. One table,
 * allFields, pairs a pointer to member with the field's name, and most of the tests walk it. The
 * binding tests read a complete processor; the phase tests run the five init calls by hand on a
 * bare host, so that indexes start at 0. A new parameter therefore touches the table, the count
 * and the phase totals, and perhaps the listener set and the destination ranges.
 */
#include "engine/parameters/CQUOXParamState.h"
#include "engine/voice/CQUOXXperience.h"
#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>
#include <vector>

namespace
{
// Ties a field to its id without naming an object, so the same table serves an empty state, the
// processor's own and the one in PhaseRig.
struct FieldEntry
{
    // A pointer to member: object.*entry.field gives the pointer stored in that object, which is
    // null until an init phase has bound it.
    std::atomic<float>* CQUOXParamState::*field;
    const char* id;
};

// Every field, written in its declared order. The id is the field's own name, so a field bound to
// any other parameter fails the binding tests below.
#define FIELD(name) { &CQUOXParamState::name, #name }
// The id comes from the macro's # operator, so renaming a field also changes the id looked up
// here, and the lookup fails unless the parameter is renamed with it. The layout test compares
// addresses along this list, so an entry in the wrong place fails even when its binding is right.
const FieldEntry allFields[] = {
    FIELD (m_fMasterVolumedB),
    FIELD (m_fPortamento),
    FIELD (m_fMasterTune),
    FIELD (m_fWheelSensitivity),
    FIELD (m_fPitchMod),
    FIELD (m_fVoiceGain),
    FIELD (m_uPolyMode),
    FIELD (m_bLegatoMode),
    FIELD (m_fOscDetune_OscA),
    FIELD (m_fOscGain_OscA),
    FIELD (m_fOscCents_OscA),
    FIELD (m_fOscWTPos_OscA),
    FIELD (m_fOscMorph_OscA),
    FIELD (m_fSpread_OscA),
    FIELD (m_iNumOscs_OscA),
    FIELD (m_iOscOct_OscA),
    FIELD (m_fOscPan_OscA),
    FIELD (m_fOscPhase_OscA),
    FIELD (m_bExciterOnOff_OscA),
    FIELD (m_bOscInverterOnOff_OscA),
    FIELD (m_bOscRetrigOnOff_OscA),
    FIELD (m_bOscOnOff_OscA),
    FIELD (m_fOscDetune_OscB),
    FIELD (m_fOscGain_OscB),
    FIELD (m_fOscCents_OscB),
    FIELD (m_fOscWTPos_OscB),
    FIELD (m_fOscMorph_OscB),
    FIELD (m_fSpread_OscB),
    FIELD (m_iNumOscs_OscB),
    FIELD (m_iOscOct_OscB),
    FIELD (m_fOscPan_OscB),
    FIELD (m_fOscPhase_OscB),
    FIELD (m_bExciterOnOff_OscB),
    FIELD (m_bOscInverterOnOff_OscB),
    FIELD (m_bOscRetrigOnOff_OscB),
    FIELD (m_bOscOnOff_OscB),
    FIELD (m_fOscDetune_OscC),
    FIELD (m_fOscGain_OscC),
    FIELD (m_fOscCents_OscC),
    FIELD (m_fOscWTPos_OscC),
    FIELD (m_fOscMorph_OscC),
    FIELD (m_fSpread_OscC),
    FIELD (m_iNumOscs_OscC),
    FIELD (m_iOscOct_OscC),
    FIELD (m_fOscPan_OscC),
    FIELD (m_fOscPhase_OscC),
    FIELD (m_bExciterOnOff_OscC),
    FIELD (m_bOscInverterOnOff_OscC),
    FIELD (m_bOscRetrigOnOff_OscC),
    FIELD (m_bOscOnOff_OscC),
    FIELD (m_fOscDetune_OscD),
    FIELD (m_fOscGain_OscD),
    FIELD (m_fOscCents_OscD),
    FIELD (m_fOscWTPos_OscD),
    FIELD (m_fOscMorph_OscD),
    FIELD (m_fSpread_OscD),
    FIELD (m_iNumOscs_OscD),
    FIELD (m_iOscOct_OscD),
    FIELD (m_fOscPan_OscD),
    FIELD (m_fOscPhase_OscD),
    FIELD (m_bExciterOnOff_OscD),
    FIELD (m_bOscInverterOnOff_OscD),
    FIELD (m_bOscRetrigOnOff_OscD),
    FIELD (m_bOscOnOff_OscD),
    FIELD (m_uVCAEnv_OscA),
    FIELD (m_uVCAEnv_OscB),
    FIELD (m_uVCAEnv_OscC),
    FIELD (m_uVCAEnv_OscD),
    FIELD (m_uWTFX_OscA),
    FIELD (m_uWTFX_OscB),
    FIELD (m_uWTFX_OscC),
    FIELD (m_uWTFX_OscD),
    FIELD (m_fWTFXVal_OscA),
    FIELD (m_fWTFXVal_OscB),
    FIELD (m_fWTFXVal_OscC),
    FIELD (m_fWTFXVal_OscD),
    FIELD (m_uOscRouting1_OscA),
    FIELD (m_uOscRouting2_OscA),
    FIELD (m_uOscRouting1_OscB),
    FIELD (m_uOscRouting2_OscB),
    FIELD (m_uOscRouting1_OscC),
    FIELD (m_uOscRouting2_OscC),
    FIELD (m_uOscRouting1_OscD),
    FIELD (m_uOscRouting2_OscD),
    FIELD (m_uNoiseRouting1),
    FIELD (m_uNoiseRouting2),
    FIELD (m_bOnOff_Filter1),
    FIELD (m_bOnOff_Filter2),
    FIELD (m_bOnOff_Filter3),
    FIELD (m_uFilterRouting_Filter1),
    FIELD (m_uFilterRouting_Filter2),
    FIELD (m_uFilterRouting_Filter3),
    FIELD (m_uFilterRouting2_Filter1),
    FIELD (m_uFilterRouting2_Filter2),
    FIELD (m_uFilterRouting2_Filter3),
    FIELD (m_uFilterType_Filter1),
    FIELD (m_uFilterType_Filter2),
    FIELD (m_uFilterType_Filter3),
    FIELD (m_uVCFEnv_Filter1),
    FIELD (m_uVCFEnv_Filter2),
    FIELD (m_uVCFEnv_Filter3),
    FIELD (m_fVCFEnvMod_Filter1),
    FIELD (m_fVCFEnvMod_Filter2),
    FIELD (m_fVCFEnvMod_Filter3),
    FIELD (m_fFilterCutoff_Filter1),
    FIELD (m_fFilterCutoff_Filter2),
    FIELD (m_fFilterCutoff_Filter3),
    FIELD (m_fFilterReso_Filter1),
    FIELD (m_fFilterReso_Filter2),
    FIELD (m_fFilterReso_Filter3),
    FIELD (m_fFilterDryWet_Filter1),
    FIELD (m_fFilterDryWet_Filter2),
    FIELD (m_fFilterDryWet_Filter3),
    FIELD (m_fFilterDrive_Filter1),
    FIELD (m_fFilterDrive_Filter2),
    FIELD (m_fFilterDrive_Filter3),
    FIELD (m_fFilterScale_Filter1),
    FIELD (m_fFilterScale_Filter2),
    FIELD (m_fFilterScale_Filter3),
    FIELD (m_fFilterGain_Filter1),
    FIELD (m_fFilterGain_Filter2),
    FIELD (m_fFilterGain_Filter3),
    FIELD (m_uLFOWave_LFO1),
    FIELD (m_uLFOWave_LFO2),
    FIELD (m_uLFOWave_LFO3),
    FIELD (m_uLFOWave_LFO4),
    FIELD (m_uLFOWave_LFO5),
    FIELD (m_fLFOFreq_LFO1),
    FIELD (m_fLFOFreq_LFO2),
    FIELD (m_fLFOFreq_LFO3),
    FIELD (m_fLFOFreq_LFO4),
    FIELD (m_fLFOFreq_LFO5),
    FIELD (m_bLFOSynch_LFO1),
    FIELD (m_bLFOSynch_LFO2),
    FIELD (m_bLFOSynch_LFO3),
    FIELD (m_bLFOSynch_LFO4),
    FIELD (m_bLFOSynch_LFO5),
    FIELD (m_bLFORetrigOnOff_LFO1),
    FIELD (m_bLFORetrigOnOff_LFO2),
    FIELD (m_bLFORetrigOnOff_LFO3),
    FIELD (m_bLFORetrigOnOff_LFO4),
    FIELD (m_bLFORetrigOnOff_LFO5),
    FIELD (m_bLFOPerVoice_LFO1),
    FIELD (m_bLFOPerVoice_LFO2),
    FIELD (m_bLFOPerVoice_LFO3),
    FIELD (m_bLFOPerVoice_LFO4),
    FIELD (m_bLFOPerVoice_LFO5),
    FIELD (m_uLFOPolarity_LFO1),
    FIELD (m_uLFOPolarity_LFO2),
    FIELD (m_uLFOPolarity_LFO3),
    FIELD (m_uLFOPolarity_LFO4),
    FIELD (m_uLFOPolarity_LFO5),
    FIELD (m_fLFORamp_LFO1),
    FIELD (m_fLFORamp_LFO2),
    FIELD (m_fLFORamp_LFO3),
    FIELD (m_fLFORamp_LFO4),
    FIELD (m_fLFORamp_LFO5),
    FIELD (m_fLFOPhase_LFO1),
    FIELD (m_fLFOPhase_LFO2),
    FIELD (m_fLFOPhase_LFO3),
    FIELD (m_fLFOPhase_LFO4),
    FIELD (m_fLFOPhase_LFO5),
    FIELD (m_uLFOTimeBeats_LFO1),
    FIELD (m_uLFOTimeBeats_LFO2),
    FIELD (m_uLFOTimeBeats_LFO3),
    FIELD (m_uLFOTimeBeats_LFO4),
    FIELD (m_uLFOTimeBeats_LFO5),
    FIELD (m_uLFOMSEG_LFO1),
    FIELD (m_uLFOMSEG_LFO2),
    FIELD (m_uLFOMSEG_LFO3),
    FIELD (m_uLFOMSEG_LFO4),
    FIELD (m_uLFOMSEG_LFO5),
    FIELD (m_bMSEGPerVoice_MSEG1),
    FIELD (m_bMSEGSynch_MSEG1),
    FIELD (m_uMSEGTimeBeats_MSEG1),
    FIELD (m_fAttackSteps_MSEG1),
    FIELD (m_fDecaySteps_MSEG1),
    FIELD (m_fReleaseSteps_MSEG1),
    FIELD (m_bMSEGPerVoice_MSEG2),
    FIELD (m_bMSEGSynch_MSEG2),
    FIELD (m_uMSEGTimeBeats_MSEG2),
    FIELD (m_fAttackSteps_MSEG2),
    FIELD (m_fDecaySteps_MSEG2),
    FIELD (m_fReleaseSteps_MSEG2),
    FIELD (m_bMSEGPerVoice_MSEG3),
    FIELD (m_bMSEGSynch_MSEG3),
    FIELD (m_uMSEGTimeBeats_MSEG3),
    FIELD (m_fAttackSteps_MSEG3),
    FIELD (m_fDecaySteps_MSEG3),
    FIELD (m_fReleaseSteps_MSEG3),
    FIELD (m_bMSEGPerVoice_MSEG4),
    FIELD (m_bMSEGSynch_MSEG4),
    FIELD (m_uMSEGTimeBeats_MSEG4),
    FIELD (m_fAttackSteps_MSEG4),
    FIELD (m_fDecaySteps_MSEG4),
    FIELD (m_fReleaseSteps_MSEG4),
    FIELD (m_bMSEGPerVoice_MSEG5),
    FIELD (m_bMSEGSynch_MSEG5),
    FIELD (m_uMSEGTimeBeats_MSEG5),
    FIELD (m_fAttackSteps_MSEG5),
    FIELD (m_fDecaySteps_MSEG5),
    FIELD (m_fReleaseSteps_MSEG5),
    FIELD (m_fAttackTime_MSEG1),
    FIELD (m_fAttackTime_MSEG2),
    FIELD (m_fAttackTime_MSEG3),
    FIELD (m_fAttackTime_MSEG4),
    FIELD (m_fAttackTime_MSEG5),
    FIELD (m_fDecayTime_MSEG1),
    FIELD (m_fDecayTime_MSEG2),
    FIELD (m_fDecayTime_MSEG3),
    FIELD (m_fDecayTime_MSEG4),
    FIELD (m_fDecayTime_MSEG5),
    FIELD (m_fSustainLevel_MSEG1),
    FIELD (m_fSustainLevel_MSEG2),
    FIELD (m_fSustainLevel_MSEG3),
    FIELD (m_fSustainLevel_MSEG4),
    FIELD (m_fSustainLevel_MSEG5),
    FIELD (m_fReleaseTime_MSEG1),
    FIELD (m_fReleaseTime_MSEG2),
    FIELD (m_fReleaseTime_MSEG3),
    FIELD (m_fReleaseTime_MSEG4),
    FIELD (m_fReleaseTime_MSEG5),
    FIELD (m_uMSEGPolarity_MSEG1),
    FIELD (m_uMSEGPolarity_MSEG2),
    FIELD (m_uMSEGPolarity_MSEG3),
    FIELD (m_uMSEGPolarity_MSEG4),
    FIELD (m_uMSEGPolarity_MSEG5),
    FIELD (m_fGlide_STEPSEQ1),
    FIELD (m_fGlide_STEPSEQ2),
    FIELD (m_fGlide_STEPSEQ3),
    FIELD (m_fGate_STEPSEQ1),
    FIELD (m_fGate_STEPSEQ2),
    FIELD (m_fGate_STEPSEQ3),
    FIELD (m_bStepSeqSynch_STEPSEQ1),
    FIELD (m_bStepSeqSynch_STEPSEQ2),
    FIELD (m_bStepSeqSynch_STEPSEQ3),
    FIELD (m_uStepSeqTimeBeats_STEPSEQ1),
    FIELD (m_uStepSeqTimeBeats_STEPSEQ2),
    FIELD (m_uStepSeqTimeBeats_STEPSEQ3),
    FIELD (m_fStepSeqSpeed_STEPSEQ1),
    FIELD (m_fStepSeqSpeed_STEPSEQ2),
    FIELD (m_fStepSeqSpeed_STEPSEQ3),
    FIELD (m_uModMatSrce2),
    FIELD (m_uModMatSrce3),
    FIELD (m_uModMatSrce4),
    FIELD (m_uModMatDest2),
    FIELD (m_uModMatDest3),
    FIELD (m_uModMatDest4),
    FIELD (m_uModMatSrce5),
    FIELD (m_uModMatDest5),
    FIELD (m_uModMatSrce1),
    FIELD (m_uModMatDest1),
    FIELD (m_uModMatSrce6),
    FIELD (m_uModMatDest6),
    FIELD (m_fModMatVal6),
    FIELD (m_fModMatVal5),
    FIELD (m_fModMatVal4),
    FIELD (m_fModMatVal3),
    FIELD (m_fModMatVal2),
    FIELD (m_fModMatVal1),
    FIELD (m_uModMatSrce7),
    FIELD (m_uModMatDest7),
    FIELD (m_uModMatSrce8),
    FIELD (m_uModMatDest8),
    FIELD (m_fModMatVal8),
    FIELD (m_fModMatVal7),
    FIELD (m_uModMatDest9),
    FIELD (m_uModMatDest10),
    FIELD (m_uModMatDest11),
    FIELD (m_uModMatDest12),
    FIELD (m_uModMatDest13),
    FIELD (m_uModMatDest14),
    FIELD (m_uModMatDest15),
    FIELD (m_uModMatDest16),
    FIELD (m_uModMatSrce9),
    FIELD (m_uModMatSrce10),
    FIELD (m_uModMatSrce11),
    FIELD (m_uModMatSrce12),
    FIELD (m_uModMatSrce13),
    FIELD (m_uModMatSrce14),
    FIELD (m_uModMatSrce15),
    FIELD (m_uModMatSrce16),
    FIELD (m_fModMatVal9),
    FIELD (m_fModMatVal10),
    FIELD (m_fModMatVal11),
    FIELD (m_fModMatVal12),
    FIELD (m_fModMatVal13),
    FIELD (m_fModMatVal14),
    FIELD (m_fModMatVal15),
    FIELD (m_fModMatVal16),
    FIELD (m_fModMatCurve1),
    FIELD (m_fModMatCurve2),
    FIELD (m_fModMatCurve3),
    FIELD (m_fModMatCurve4),
    FIELD (m_fModMatCurve5),
    FIELD (m_fModMatCurve6),
    FIELD (m_fModMatCurve7),
    FIELD (m_fModMatCurve8),
    FIELD (m_fModMatCurve9),
    FIELD (m_fModMatCurve10),
    FIELD (m_fModMatCurve11),
    FIELD (m_fModMatCurve12),
    FIELD (m_fModMatCurve13),
    FIELD (m_fModMatCurve14),
    FIELD (m_fModMatCurve15),
    FIELD (m_fModMatCurve16),
    FIELD (m_uModMatPolarity1),
    FIELD (m_uModMatPolarity2),
    FIELD (m_uModMatPolarity3),
    FIELD (m_uModMatPolarity4),
    FIELD (m_uModMatPolarity5),
    FIELD (m_uModMatPolarity6),
    FIELD (m_uModMatPolarity7),
    FIELD (m_uModMatPolarity8),
    FIELD (m_uModMatPolarity9),
    FIELD (m_uModMatPolarity10),
    FIELD (m_uModMatPolarity11),
    FIELD (m_uModMatPolarity12),
    FIELD (m_uModMatPolarity13),
    FIELD (m_uModMatPolarity14),
    FIELD (m_uModMatPolarity15),
    FIELD (m_uModMatPolarity16),
    FIELD (m_fMBMonoFrequency),
    FIELD (m_fMBMonoFrequency_Bus2),
    FIELD (m_fMBMonoFrequency_Bus3),
    FIELD (m_uFxBusRouting),
    FIELD (m_uFxBusRouting_Bus2),
    FIELD (m_uFxBusRouting_Bus3),
    FIELD (m_fARPSpeed),
    FIELD (m_uARPMode),
    FIELD (m_bARPOnOff),
    FIELD (m_bARPSynch),
    FIELD (m_uARPTimeBeats),
    FIELD (m_bNoiseOnOff),
    FIELD (m_fNoiseGain),
    FIELD (m_fNoisePan),
    FIELD (m_uNoiseType),
    FIELD (m_uVCAEnv_Noise),
    FIELD (m_fNoiseLowCut),
    FIELD (m_fNoiseHighCut),
    FIELD (m_fNoiseResonance),
    FIELD (m_bSamplerOnOff),
    FIELD (m_fSamplerGain),
    FIELD (m_bSamplerKeytrack),
    FIELD (m_uSamplerRootKey),
    FIELD (m_fSamplerCents),
    FIELD (m_bSamplerPoly),
    FIELD (m_bSamplerLoop),
    FIELD (m_bSamplerLoopOnly),
    FIELD (m_fSamplerPan),
    FIELD (m_bSamplerLoopPingpong),
    FIELD (m_fSamplerLoopRange),
    FIELD (m_uVCAEnv_Sampler),
    FIELD (m_uSamplerRouting1),
    FIELD (m_uSamplerRouting2),
    FIELD (m_fSamplerGrainInteronset),
    FIELD (m_fSamplerGrainRandom),
    FIELD (m_fSamplerGrainShape),
    FIELD (m_fCustomModulator1),
    FIELD (m_fCustomModulator2),
    FIELD (m_fCustomModulator3),
    FIELD (m_fCustomModulator4),
    FIELD (m_iWavWTPos),
    FIELD (m_iWTEditorZoom),
    FIELD (m_iWAVScale),
};
#undef FIELD

// The sum of the five phases: 303 + 5 + 16 + 30 + 11. The length of the list, the size of the
// class and the set of ids are held against it.
constexpr int kEngineParameterCount = 365;

// A value the parameter does not hold now, so setting it must change the raw value.
float otherNormalisedValue (const juce::RangedAudioParameter& parameter)
{
    // Goes to the far end of the normalised range: 0.2 becomes 1, while 0.5 and 0.9 become 0. The
    // jump is at least half the range, so a two-state switch flips too.
    return parameter.getValue() < 0.5f ? 1.0f : 0.0f;
}
} // namespace

// The checks work together: the size leaves room for 365 pointers, the table has 365 entries, and
// rising addresses make those entries distinct, so the table must cover the whole class.
TEST (CQUOXParamStateLayout, DeclaresEachOfTheFieldsOnceInItsOrder)
{
    ASSERT_EQ ((int) std::size (allFields), kEngineParameterCount);
    // The vtable pointer and 365 pointers, nothing else: no field is missing from the list above.
    EXPECT_EQ (sizeof (CQUOXParamState), sizeof (void*) * (kEngineParameterCount + 1));

    CQUOXParamState fresh;
    const std::atomic<float>* const* previous = nullptr;
    std::set<juce::String> ids;
    for (auto& entry : allFields)
    {
        // The address of the field itself, not the pointer it holds. Members of the same access
        // lie in memory in the order of their declaration, which is what makes the comparison
        // below meaningful.
        auto* address = &(fresh.*entry.field);
        // A field without an initialiser could hold garbage here and later pass for a bound one.
        EXPECT_EQ (*address, nullptr) << entry.id;
        if (previous != nullptr)
        {
            // Strictly less, so an entry listed twice in a row fails as well as one out of order.
            EXPECT_LT ((const void*) previous, (const void*) address) << entry.id << " is declared out of order";
        }
        previous = address;
        ids.insert (entry.id);
    }
    EXPECT_EQ ((int) ids.size(), kEngineParameterCount);
}

// GoogleTest builds this fixture anew for each test, so values changed in one test do not reach
// the next.
class CQUOXParamStateBinding : public ::testing::Test
{
protected:
    QUOXAudioProcessor processor;
    // Must stay below processor: members are initialised in the order they are declared, and this
    // reference is taken from it.
    CQUOXParamState& params = *processor.m_paramState;

    juce::RangedAudioParameter& parameterOf (const char* id)
    {
        auto* parameter = processor.parameterState.getParameter (id);
        // ASSERT_NE needs a function that returns void, so it cannot be used here. GoogleTest
        // reports the exception as a failure, and its text names the id.
        if (parameter == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + id);
        return *parameter;
    }
};

TEST_F (CQUOXParamStateBinding, EveryFieldPointsToTheRawValueOfItsOwnParameter)
{
    // Collects the addresses met so far; insert reports false when a second field points to the
    // same value.
    std::set<const std::atomic<float>*> seen;
    for (auto& entry : allFields)
    {
        auto* field = params.*entry.field;
        ASSERT_NE (field, nullptr) << entry.id;
        // Compares addresses, not values: two parameters with the same default would look equal by
        // value.
        EXPECT_EQ (field, processor.parameterState.getRawParameterValue (entry.id)) << entry.id;
        EXPECT_TRUE (seen.insert (field).second) << entry.id << " shares its parameter";
    }
    // The engine must read from this same state object, or it would not see the fields checked
    // above.
    EXPECT_EQ (processor.engine.m_settingsObject.m_paramState.get(), &params);
}

TEST_F (CQUOXParamStateBinding, AValueWrittenThroughTheFrameworkIsSeenThroughTheField)
{
    for (auto& entry : allFields)
    {
        auto& parameter = parameterOf (entry.id);
        auto* field = params.*entry.field;
        // Read before the change, since field points at the live value.
        const float before = field->load();

        // Takes a normalised value from 0 to 1, while the field holds the value in the parameter's
        // own range.
        parameter.setValueNotifyingHost (otherNormalisedValue (parameter));

        // Built from what the parameter holds after the call rather than from the 0 or 1 that was
        // sent, and then mapped into the parameter's range, as the raw value is.
        const float expected = parameter.convertFrom0to1 (parameter.getValue());
        EXPECT_FLOAT_EQ (field->load(), expected) << entry.id;
        // Without this the test would also pass when the call had moved nothing, since both sides
        // above would then show the old value.
        EXPECT_NE (field->load(), before) << entry.id;
    }
}

// Follows the registry all the way round: from id to number, from number to record, and from
// number back to an id.
TEST_F (CQUOXParamStateBinding, EngineDestinationsAreRegisteredWithTheirParameterAndRange)
{
    std::set<int> destinations;
    for (auto& entry : allFields)
    {
        // Parameters with no destination must be in the map too; they are entered with 0.
        auto found = processor.modDestinationByParameterID.find (entry.id);
        ASSERT_NE (found, processor.modDestinationByParameterID.end()) << entry.id;
        const int destination = found->second;
        // 0 stands for no destination and is shared by 365 - 131 = 234 ids, so it must stay out of
        // the uniqueness check below.
        if (destination == 0)
            continue;

        EXPECT_TRUE (destinations.insert (destination).second) << entry.id;
        auto& parameter = parameterOf (entry.id);
        // Indexed by the destination number itself, with no offset.
        const auto& record = processor.modDestinationRanges[(size_t) destination];
        EXPECT_EQ (record.parameterID, juce::String (entry.id)) << destination;
        // The record must refer to the parameter object itself; another one with an equal range
        // would not do.
        EXPECT_EQ (record.parameter, &parameter) << entry.id;
        // The record repeats the parameter's range, so start, end and skew must match exactly,
        // with no tolerance.
        EXPECT_EQ (record.start, parameter.getNormalisableRange().start) << entry.id;
        EXPECT_EQ (record.end, parameter.getNormalisableRange().end) << entry.id;
        EXPECT_EQ (record.skew, parameter.getNormalisableRange().skew) << entry.id;
        EXPECT_EQ (processor.parameterIDByModDestination.count (destination), 1u) << destination;
    }

    // The engine owns destinations 1-105 and 180-205; the effects own the rest.
    std::set<int> engineDestinations;
    // 105 + 26 = 131 numbers. Comparing whole sets shows both a missing destination and one that
    // strays into the effects' part.
    for (int d = 1; d <= 105; ++d)
        engineDestinations.insert (d);
    for (int d = 180; d <= 205; ++d)
        engineDestinations.insert (d);
    EXPECT_EQ (destinations, engineDestinations);
}

// A destination number does not depend on the place in the creation order: m_fOscDetune_OscA is
// made as number 16 but has destination 11, and m_fModMatVal1 is made as number 263 but has
// destination 183.
TEST_F (CQUOXParamStateBinding, DestinationNumbersFollowTheDestinationListNotTheCreationOrder)
{
    struct Case
    {
        int destination;
        const char* id;
    };
    const Case cases[] = {
        { 1, "m_fPitchMod" },
        { 2, "m_fVoiceGain" },
        { 5, "m_fLFOFreq_LFO3" },
        { 8, "m_fOscGain_OscA" },
        { 11, "m_fOscDetune_OscA" },
        { 39, "m_fOscMorph_OscD" },
        { 55, "m_fReleaseTime_MSEG4" },
        { 60, "m_fAttackSteps_MSEG1" },
        { 74, "m_fReleaseSteps_MSEG5" },
        { 75, "m_fSamplerCents" },
        { 81, "m_fNoiseLowCut" },
        { 83, "m_fNoiseResonance" },
        { 84, "m_fFilterDryWet_Filter1" },
        { 100, "m_fFilterCutoff_Filter3" },
        { 105, "m_fARPSpeed" },
        { 181, "m_fMBMonoFrequency_Bus2" },
        { 183, "m_fModMatVal1" },
        { 198, "m_fModMatVal16" },
        { 202, "m_fWTFXVal_OscD" },
        { 203, "m_fSamplerGrainInteronset" },
        { 205, "m_fSamplerGrainShape" },
    };
    for (auto& c : cases)
    {
        // Checked from both sides, as the table by number and the map by id are separate and could
        // disagree.
        EXPECT_EQ (processor.modDestinationRanges[(size_t) c.destination].parameterID, juce::String (c.id)) << c.destination;
        // at() throws for an unknown id, which fails the test, where operator[] would quietly add
        // an entry of 0.
        EXPECT_EQ (processor.modDestinationByParameterID.at (c.id), c.destination) << c.id;
    }

    // A skew below 1 gives the low values more of the travel. By JUCE's formula the middle of this
    // range is 2000 * 0.5^(1 / 0.3), about 198 instead of 1000.
    const auto& lfo3 = processor.modDestinationRanges[5];
    EXPECT_EQ (lfo3.start, 0.0f);
    EXPECT_EQ (lfo3.end, 2000.0f);
    EXPECT_EQ (lfo3.skew, 0.3f);
    // This range starts at 1, not 0. Its skew is so close to 1 that the middle lies at about 50.7
    // instead of 51.
    const auto& grain = processor.modDestinationRanges[203];
    EXPECT_EQ (grain.start, 1.0f);
    EXPECT_EQ (grain.end, 101.0f);
    EXPECT_EQ (grain.skew, 0.99f);
}

// A unit of the engine's own kind on a state of its own, so every phase can be counted and
// every listener call observed. The registry writes go to a processor that the test owns.
namespace
{
// Answers the pure virtual methods of juce::AudioProcessor with next to nothing and adds no
// parameters, so the host of a rig holds just what the phases create.
class StubProcessor : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return "stub"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    // The using line below keeps the base's other overload visible, which this override would
    // otherwise hide.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// Stands in as the listener that the phases register. Its override does not call the base, so a
// change is written down and the base's own handling does not run.
class RecordingEngineTop : public CQUOXXperience
{
public:
    using CQUOXXperience::CQUOXXperience;
    void parameterChanged (const juce::String& parameterID, float newValue) override
    {
        heard.push_back ({ parameterID, newValue });
    }
    // Grows with each call until a test clears it.
    std::vector<std::pair<juce::String, float>> heard;
};

// The order of the members matters: state is built on host and engineTop on registryOwner, and on
// destruction the dependants go first.
struct PhaseRig
{
    QUOXAudioProcessor registryOwner;
    StubProcessor host;
    // The null is the undo manager, so changes are not kept for undo. This constructor starts
    // without parameters and lets the phases add them afterwards.
    juce::AudioProcessorValueTreeState state { host, nullptr };
    RecordingEngineTop engineTop { &registryOwner };
    // Separate from the state inside registryOwner, whose fields are bound to that processor's own
    // parameters.
    CQUOXParamState params;

    juce::String idAt (int index) const
    {
        // The plain parameter type has no paramID member, so a cast is needed. An index past the
        // end gives null from juce::Array, and the result is then an empty string, which matches
        // no expected id.
        auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (host.getParameters()[index]);
        return withID != nullptr ? withID->paramID : juce::String();
    }
};

// Which engine parameters the engine top listens to, written family by family.
std::set<juce::String> expectedListenedIDs()
{
    // The set adds up to 211: 14 single ids here, 4 * 6 for the oscillators, 3 for the filters, 5
    // * (5 + 10) for the LFOs and MSEGs, 3 * 5 for the step sequencers and 16 * 5 for the
    // modulation matrix.
    std::set<juce::String> ids { "m_fMasterVolumedB", "m_fPortamento", "m_fMasterTune", "m_uPolyMode",
                                 "m_fCustomModulator1", "m_fCustomModulator2", "m_fCustomModulator3", "m_fCustomModulator4",
                                 "m_bNoiseOnOff", "m_uSamplerRootKey", "m_fSamplerCents", "m_bSamplerKeytrack",
                                 "m_fARPSpeed", "m_bARPOnOff" };
    for (auto bank : { "A", "B", "C", "D" })
        for (auto prefix : { "m_bOscOnOff", "m_fOscDetune", "m_fOscWTPos", "m_fOscMorph", "m_iNumOscs", "m_iOscOct" })
            ids.insert (juce::String (prefix) + "_Osc" + bank);
    // Of a filter only the switch is listened to; a change of cutoff or resonance must not reach
    // the engine top.
    for (int f = 1; f <= 3; ++f)
        ids.insert ("m_bOnOff_Filter" + juce::String (f));
    for (int n = 1; n <= 5; ++n)
    {
        for (auto prefix : { "m_fLFOFreq", "m_uLFOWave", "m_bLFOPerVoice", "m_bLFOSynch", "m_uLFOTimeBeats" })
            ids.insert (juce::String (prefix) + "_LFO" + juce::String (n));
        for (auto prefix : { "m_fAttackTime", "m_fDecayTime", "m_fSustainLevel", "m_fReleaseTime", "m_bMSEGPerVoice",
                             "m_bMSEGSynch", "m_uMSEGTimeBeats", "m_fAttackSteps", "m_fDecaySteps", "m_fReleaseSteps" })
            ids.insert (juce::String (prefix) + "_MSEG" + juce::String (n));
    }
    for (int n = 1; n <= 3; ++n)
        for (auto prefix : { "m_fStepSeqSpeed", "m_fGlide", "m_fGate", "m_bStepSeqSynch", "m_uStepSeqTimeBeats" })
            ids.insert (juce::String (prefix) + "_STEPSEQ" + juce::String (n));
    // Here the slot number follows the prefix with no underscore, as in m_fModMatVal16.
    for (int n = 1; n <= 16; ++n)
        for (auto prefix : { "m_uModMatSrce", "m_uModMatDest", "m_fModMatVal", "m_fModMatCurve", "m_uModMatPolarity" })
            ids.insert (juce::String (prefix) + juce::String (n));
    return ids;
}
} // namespace

// The index of a parameter in the host is its place in creation order, so one added inside a phase
// shifts those after it. The totals catch an added or dropped parameter, and the case table
// catches a swap at the places it lists.
TEST (CQUOXParamStatePhases, EachPhaseMakesItsParametersInItsOrder)
{
    PhaseRig rig;
    auto count = [&] { return rig.host.getParameters().size(); };

    // The phases append to one list, so running them in another order would give the same ids
    // other indexes.
    rig.params.initParameters (&rig.state, &rig.engineTop);
    // An ASSERT, because the starts 303, 308, 324 and 354 in the table below depend on these
    // totals.
    ASSERT_EQ (count(), 303);
    rig.params.initCompatibilityParameters (&rig.state, &rig.engineTop);
    ASSERT_EQ (count(), 303 + 5);
    // The second and third phases return a result, which must be true when they run on a state
    // that lacks their parameters.
    EXPECT_TRUE (rig.params.initCompatibilityParameters2 (&rig.state, &rig.engineTop));
    ASSERT_EQ (count(), 308 + 16);
    EXPECT_TRUE (rig.params.initCompatibilityParameters3 (&rig.state, &rig.engineTop));
    // 30 is five MSEGs with six parameters each, made MSEG by MSEG: m_uMSEGTimeBeats_MSEG3 is
    // number 2 * 6 + 3 = 15 of this phase.
    ASSERT_EQ (count(), 324 + 30);
    rig.params.initCompatibilityParameters4 (&rig.state, &rig.engineTop);
    ASSERT_EQ (count(), 354 + 11);

    // Each phase's first index, then places in the phase (from 1) where the order is easy to get wrong.
    struct Case
    {
        int phaseStart;
        // Counted from 1, so the host index is phaseStart + number - 1: m_uLFOMSEG_LFO5 sits at
        // 303 + 5 - 1 = 307.
        int number;
        const char* id;
    };
    // In the first phase an oscillator takes 17 places, so bank A starts at 13, bank B at 30, and
    // bank D ends at 12 + 4 * 17 = 80. An MSEG takes 5 there, polarity first, so
    // m_fAttackTime_MSEG4 is number 186 + 3 * 5 + 1 = 202.
    const Case cases[] = {
        { 0, 1, "m_fMasterVolumedB" },          { 0, 12, "m_fCustomModulator4" },
        { 0, 13, "m_bOscOnOff_OscA" },          { 0, 16, "m_fOscDetune_OscA" },
        { 0, 29, "m_uVCAEnv_OscA" },            { 0, 30, "m_bOscOnOff_OscB" },
        { 0, 80, "m_uVCAEnv_OscD" },            { 0, 81, "m_bNoiseOnOff" },
        { 0, 87, "m_fNoiseResonance" },         { 0, 90, "m_fNoiseHighCut" },
        { 0, 94, "m_fSamplerGain" },            { 0, 104, "m_uVCAEnv_Sampler" },
        { 0, 105, "m_bOnOff_Filter1" },         { 0, 120, "m_uFilterType_Filter2" },
        { 0, 140, "m_fFilterGain_Filter3" },    { 0, 141, "m_fLFOFreq_LFO1" },
        { 0, 185, "m_uLFOTimeBeats_LFO5" },     { 0, 186, "m_uMSEGPolarity_MSEG1" },
        { 0, 202, "m_fAttackTime_MSEG4" },      { 0, 210, "m_fReleaseTime_MSEG5" },
        { 0, 211, "m_fStepSeqSpeed_STEPSEQ1" }, { 0, 225, "m_uStepSeqTimeBeats_STEPSEQ3" },
        { 0, 228, "m_uARPTimeBeats" },          { 0, 230, "m_bARPSynch" },
        { 0, 231, "m_uModMatSrce1" },           { 0, 247, "m_uModMatDest1" },
        { 0, 263, "m_fModMatVal1" },            { 0, 294, "m_fModMatCurve16" },
        { 0, 295, "m_iWavWTPos" },              { 0, 303, "m_uFxBusRouting_Bus3" },
        { 303, 1, "m_uLFOMSEG_LFO1" },          { 303, 5, "m_uLFOMSEG_LFO5" },
        { 308, 1, "m_uModMatPolarity1" },       { 308, 16, "m_uModMatPolarity16" },
        { 324, 1, "m_bMSEGPerVoice_MSEG1" },    { 324, 6, "m_fReleaseSteps_MSEG1" },
        { 324, 15, "m_uMSEGTimeBeats_MSEG3" },  { 324, 30, "m_fReleaseSteps_MSEG5" },
        { 354, 1, "m_uWTFX_OscA" },             { 354, 5, "m_fWTFXVal_OscA" },
        { 354, 9, "m_fSamplerGrainInteronset" }, { 354, 11, "m_fSamplerGrainShape" },
    };
    for (auto& c : cases)
        EXPECT_EQ (rig.idAt (c.phaseStart + c.number - 1), juce::String (c.id)) << c.phaseStart << " + " << c.number;

    // The fields of this set were bound to the rig's own parameters.
    for (auto& entry : allFields)
        EXPECT_EQ (rig.params.*entry.field, rig.state.getRawParameterValue (entry.id)) << entry.id;
}

// The loop moves all 365 parameters, not just the expected ones, so a listener registered by
// mistake is found as well as a missing one. 365 - 211 = 154 ids must stay silent.
TEST (CQUOXParamStatePhases, OnlyParametersMadeWithTheListenerFlagReachTheEngineTop)
{
    PhaseRig rig;
    rig.params.initParameters (&rig.state, &rig.engineTop);
    rig.params.initCompatibilityParameters (&rig.state, &rig.engineTop);
    rig.params.initCompatibilityParameters2 (&rig.state, &rig.engineTop);
    rig.params.initCompatibilityParameters3 (&rig.state, &rig.engineTop);
    rig.params.initCompatibilityParameters4 (&rig.state, &rig.engineTop);

    const auto expected = expectedListenedIDs();
    // A set drops duplicates, so a smaller count would mean that two of the families produced the
    // same id.
    ASSERT_EQ ((int) expected.size(), 211);

    std::set<juce::String> heardIDs;
    for (auto& entry : allFields)
    {
        auto* parameter = rig.state.getParameter (entry.id);
        ASSERT_NE (parameter, nullptr) << entry.id;
        // Drops what earlier changes left, so that the count below belongs to this one.
        rig.engineTop.heard.clear();
        // The listener is called inside this call, on this thread, so heard can be read straight
        // afterwards.
        parameter->setValueNotifyingHost (otherNormalisedValue (*parameter));

        const float now = (rig.params.*entry.field)->load();
        if (expected.count (entry.id) != 0)
        {
            // Exactly one: two would mean that the engine top was registered twice for this id.
            // Being an ASSERT, it also guards the reads of heard[0].
            ASSERT_EQ (rig.engineTop.heard.size(), 1u) << entry.id;
            EXPECT_EQ (rig.engineTop.heard[0].first, juce::String (entry.id));
            // The listener gets the value in the parameter's own range, the same one the field
            // holds, and not the normalised one.
            EXPECT_EQ (rig.engineTop.heard[0].second, now) << entry.id;
        }
        else
        {
            EXPECT_TRUE (rig.engineTop.heard.empty()) << entry.id << " reached the engine top";
        }
    }
}
