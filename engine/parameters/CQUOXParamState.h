/*
 * Gives the DSP code a direct route to each engine parameter, by letting one field point at the
 * atomic float that the parameter state keeps for it. The creation methods walk tables whose rows
 * name their field through a pointer to member, so the order of declaration here decides neither
 * the binding nor the host index. A field stays null until the phase that holds its row has run,
 * and must not be dereferenced before that. The object owns none of the values, so it is usable
 * only as long as the parameter state exists.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// A forward declaration is enough, because this header only passes pointers to the type. Code that
// calls into the engine top has to include the full header.
class CQUOXEffect;

// The engine's parameter set: for each of its 365 host parameters, a pointer to the parameter's raw
// (unnormalised) value, named as the parameter's id. The DSP code reads a value with one dereference
// and one atomic load, without looking anything up. A choice holds its list index, a switch 0 or 1.
//
// The processor makes one object, every field null; the five creation phases below then make the
// parameters on the engine top and bind every field to its own parameter. The fields are written
// only during the processor's construction and read from any thread afterwards.
class CQUOXParamState
{
public:
    // There is nothing to release: the fields point at values that belong to the parameter state,
    // and deleting one here would free memory the state still uses.
    virtual ~CQUOXParamState() {}

    // The main set (303 parameters), created before the effect buses make theirs.
    void initParameters (juce::AudioProcessorValueTreeState* state, CQUOXEffect* engineTop);
    // Groups added after the first release, each created in its own later phase so that the host
    // indexes of older parameters never move: LFO MSEG assignments (5), matrix polarities (16),
    // MSEG voicing, sync and steps (30), wavetable effects and sampler grains (11).
    void initCompatibilityParameters (juce::AudioProcessorValueTreeState* state, CQUOXEffect* engineTop);
    // Binds the sixteen m_uModMatPolarity fields. The result is true on every return, so a caller
    // cannot learn of a failure from it; a refused parameter leaves by an exception, with the
    // fields of later rows still null.
    bool initCompatibilityParameters2 (juce::AudioProcessorValueTreeState* state, CQUOXEffect* engineTop);
    // Binds the thirty MSEG fields that are declared envelope by envelope, six for each of five
    // envelopes. The times, sustain levels and polarities of the same envelopes come from the main
    // set, so an envelope is fully readable only after this phase.
    bool initCompatibilityParameters3 (juce::AudioProcessorValueTreeState* state, CQUOXEffect* engineTop);
    // Creates two tables in a fixed order: first the eight wavetable effect fields, then the three
    // sampler grain fields, 11 in all. Swapping them would move the host indexes of both groups.
    void initCompatibilityParameters4 (juce::AudioProcessorValueTreeState* state, CQUOXEffect* engineTop);

    // Global and voicing.
    std::atomic<float>* m_fMasterVolumedB = nullptr;
    // The prefix letter tells how a value is meant, not how it is stored: each field in this class
    // is a pointer to an atomic float. A list index of 2 is therefore loaded as 2.0f and has to be
    // converted before it can index an array or drive a switch statement.
    std::atomic<float>* m_fPortamento = nullptr;
    std::atomic<float>* m_fMasterTune = nullptr;
    std::atomic<float>* m_fWheelSensitivity = nullptr;
    std::atomic<float>* m_fPitchMod = nullptr;
    std::atomic<float>* m_fVoiceGain = nullptr;
    std::atomic<float>* m_uPolyMode = nullptr;
    // A switch is also a float here. Testing the pointer itself compiles, but only tells whether
    // the field is bound; the setting is in the loaded value.
    std::atomic<float>* m_bLegatoMode = nullptr;

    // Oscillator banks A to D, bank by bank.
    std::atomic<float>* m_fOscDetune_OscA = nullptr;
    std::atomic<float>* m_fOscGain_OscA = nullptr;
    std::atomic<float>* m_fOscCents_OscA = nullptr;
    std::atomic<float>* m_fOscWTPos_OscA = nullptr;
    std::atomic<float>* m_fOscMorph_OscA = nullptr;
    std::atomic<float>* m_fSpread_OscA = nullptr;
    // A whole number kept in a float, as is the octave below. Integers of this size are exact in a
    // float, so converting the loaded value to int loses nothing as long as the parameter's range
    // steps in whole numbers.
    std::atomic<float>* m_iNumOscs_OscA = nullptr;
    std::atomic<float>* m_iOscOct_OscA = nullptr;
    std::atomic<float>* m_fOscPan_OscA = nullptr;
    std::atomic<float>* m_fOscPhase_OscA = nullptr;
    std::atomic<float>* m_bExciterOnOff_OscA = nullptr;
    std::atomic<float>* m_bOscInverterOnOff_OscA = nullptr;
    std::atomic<float>* m_bOscRetrigOnOff_OscA = nullptr;
    std::atomic<float>* m_bOscOnOff_OscA = nullptr;
    // Bank B repeats the fourteen fields of bank A in the same order with another suffix, and four
    // banks make 56 fields. They are separate members and not an array, so stepping a pointer from
    // one bank to the next is undefined; code that chooses a bank at run time has to choose among
    // the named fields.
    std::atomic<float>* m_fOscDetune_OscB = nullptr;
    std::atomic<float>* m_fOscGain_OscB = nullptr;
    std::atomic<float>* m_fOscCents_OscB = nullptr;
    std::atomic<float>* m_fOscWTPos_OscB = nullptr;
    std::atomic<float>* m_fOscMorph_OscB = nullptr;
    std::atomic<float>* m_fSpread_OscB = nullptr;
    std::atomic<float>* m_iNumOscs_OscB = nullptr;
    std::atomic<float>* m_iOscOct_OscB = nullptr;
    std::atomic<float>* m_fOscPan_OscB = nullptr;
    std::atomic<float>* m_fOscPhase_OscB = nullptr;
    std::atomic<float>* m_bExciterOnOff_OscB = nullptr;
    std::atomic<float>* m_bOscInverterOnOff_OscB = nullptr;
    std::atomic<float>* m_bOscRetrigOnOff_OscB = nullptr;
    std::atomic<float>* m_bOscOnOff_OscB = nullptr;
    // A new property for the banks needs a field in each of the four and a table row for each
    // field. A field without a row compiles, but stays null, because binding happens only while
    // rows are processed.
    std::atomic<float>* m_fOscDetune_OscC = nullptr;
    std::atomic<float>* m_fOscGain_OscC = nullptr;
    std::atomic<float>* m_fOscCents_OscC = nullptr;
    std::atomic<float>* m_fOscWTPos_OscC = nullptr;
    std::atomic<float>* m_fOscMorph_OscC = nullptr;
    std::atomic<float>* m_fSpread_OscC = nullptr;
    std::atomic<float>* m_iNumOscs_OscC = nullptr;
    std::atomic<float>* m_iOscOct_OscC = nullptr;
    std::atomic<float>* m_fOscPan_OscC = nullptr;
    std::atomic<float>* m_fOscPhase_OscC = nullptr;
    std::atomic<float>* m_bExciterOnOff_OscC = nullptr;
    std::atomic<float>* m_bOscInverterOnOff_OscC = nullptr;
    std::atomic<float>* m_bOscRetrigOnOff_OscC = nullptr;
    std::atomic<float>* m_bOscOnOff_OscC = nullptr;
    // All fields have the same type, so the compiler cannot notice a row that names the wrong
    // bank. If the detune row of bank D named the field of bank C, the later of the two rows would
    // win that pointer and the bank D field would stay null.
    std::atomic<float>* m_fOscDetune_OscD = nullptr;
    std::atomic<float>* m_fOscGain_OscD = nullptr;
    std::atomic<float>* m_fOscCents_OscD = nullptr;
    std::atomic<float>* m_fOscWTPos_OscD = nullptr;
    std::atomic<float>* m_fOscMorph_OscD = nullptr;
    std::atomic<float>* m_fSpread_OscD = nullptr;
    std::atomic<float>* m_iNumOscs_OscD = nullptr;
    std::atomic<float>* m_iOscOct_OscD = nullptr;
    std::atomic<float>* m_fOscPan_OscD = nullptr;
    std::atomic<float>* m_fOscPhase_OscD = nullptr;
    std::atomic<float>* m_bExciterOnOff_OscD = nullptr;
    std::atomic<float>* m_bOscInverterOnOff_OscD = nullptr;
    std::atomic<float>* m_bOscRetrigOnOff_OscD = nullptr;
    std::atomic<float>* m_bOscOnOff_OscD = nullptr;

    // Oscillator VCA envelopes, wavetable effects and their values, A to D.
    std::atomic<float>* m_uVCAEnv_OscA = nullptr;
    std::atomic<float>* m_uVCAEnv_OscB = nullptr;
    std::atomic<float>* m_uVCAEnv_OscC = nullptr;
    std::atomic<float>* m_uVCAEnv_OscD = nullptr;
    // This field and the seven after it are bound in the last creation phase, whereas the envelope
    // choices just above belong to the main set. Code that runs between the phases may read those
    // but not these.
    std::atomic<float>* m_uWTFX_OscA = nullptr;
    std::atomic<float>* m_uWTFX_OscB = nullptr;
    std::atomic<float>* m_uWTFX_OscC = nullptr;
    std::atomic<float>* m_uWTFX_OscD = nullptr;
    // Goes with the m_uWTFX field of the same bank. The two are separate atomics, so a reader that
    // loads both while they are being changed can see the new effect together with the old value
    // for one read.
    std::atomic<float>* m_fWTFXVal_OscA = nullptr;
    std::atomic<float>* m_fWTFXVal_OscB = nullptr;
    std::atomic<float>* m_fWTFXVal_OscC = nullptr;
    std::atomic<float>* m_fWTFXVal_OscD = nullptr;

    // Oscillator routings, bank by bank; the noise routings.
    std::atomic<float>* m_uOscRouting1_OscA = nullptr;
    // Each bank has two routings, declared as a pair, which makes eight fields for four banks. The
    // digit before the underscore counts the routing and the letter at the end names the bank.
    std::atomic<float>* m_uOscRouting2_OscA = nullptr;
    std::atomic<float>* m_uOscRouting1_OscB = nullptr;
    std::atomic<float>* m_uOscRouting2_OscB = nullptr;
    std::atomic<float>* m_uOscRouting1_OscC = nullptr;
    std::atomic<float>* m_uOscRouting2_OscC = nullptr;
    std::atomic<float>* m_uOscRouting1_OscD = nullptr;
    std::atomic<float>* m_uOscRouting2_OscD = nullptr;
    // The noise source has a single pair, so there is no bank suffix. The matching pair of the
    // sampler is declared with the other sampler fields further down.
    std::atomic<float>* m_uNoiseRouting1 = nullptr;
    std::atomic<float>* m_uNoiseRouting2 = nullptr;

    // Filters 1 to 3, property by property.
    std::atomic<float>* m_bOnOff_Filter1 = nullptr;
    // The filters are laid out the other way round from the oscillator banks: one property for all
    // three filters, then the next property. Twelve properties for three filters make 36 fields.
    std::atomic<float>* m_bOnOff_Filter2 = nullptr;
    std::atomic<float>* m_bOnOff_Filter3 = nullptr;
    std::atomic<float>* m_uFilterRouting_Filter1 = nullptr;
    std::atomic<float>* m_uFilterRouting_Filter2 = nullptr;
    std::atomic<float>* m_uFilterRouting_Filter3 = nullptr;
    // Two numbers are easy to mix up here. m_uFilterRouting2_Filter1 is the second routing of
    // filter 1, while m_uFilterRouting_Filter2 above is the first routing of filter 2; exchanging
    // them compiles without a warning.
    std::atomic<float>* m_uFilterRouting2_Filter1 = nullptr;
    std::atomic<float>* m_uFilterRouting2_Filter2 = nullptr;
    std::atomic<float>* m_uFilterRouting2_Filter3 = nullptr;
    std::atomic<float>* m_uFilterType_Filter1 = nullptr;
    std::atomic<float>* m_uFilterType_Filter2 = nullptr;
    std::atomic<float>* m_uFilterType_Filter3 = nullptr;
    std::atomic<float>* m_uVCFEnv_Filter1 = nullptr;
    std::atomic<float>* m_uVCFEnv_Filter2 = nullptr;
    std::atomic<float>* m_uVCFEnv_Filter3 = nullptr;
    std::atomic<float>* m_fVCFEnvMod_Filter1 = nullptr;
    std::atomic<float>* m_fVCFEnvMod_Filter2 = nullptr;
    std::atomic<float>* m_fVCFEnvMod_Filter3 = nullptr;
    // The raw value is already in the units of the parameter's range, with the skew applied, so a
    // reader must not map it again. In a range of 0 to 100 with skew 0.5, a host position of 0.5
    // arrives as 25, since 0.5 is raised to the power 1 / 0.5.
    std::atomic<float>* m_fFilterCutoff_Filter1 = nullptr;
    std::atomic<float>* m_fFilterCutoff_Filter2 = nullptr;
    std::atomic<float>* m_fFilterCutoff_Filter3 = nullptr;
    std::atomic<float>* m_fFilterReso_Filter1 = nullptr;
    std::atomic<float>* m_fFilterReso_Filter2 = nullptr;
    std::atomic<float>* m_fFilterReso_Filter3 = nullptr;
    std::atomic<float>* m_fFilterDryWet_Filter1 = nullptr;
    std::atomic<float>* m_fFilterDryWet_Filter2 = nullptr;
    std::atomic<float>* m_fFilterDryWet_Filter3 = nullptr;
    std::atomic<float>* m_fFilterDrive_Filter1 = nullptr;
    std::atomic<float>* m_fFilterDrive_Filter2 = nullptr;
    std::atomic<float>* m_fFilterDrive_Filter3 = nullptr;
    std::atomic<float>* m_fFilterScale_Filter1 = nullptr;
    std::atomic<float>* m_fFilterScale_Filter2 = nullptr;
    std::atomic<float>* m_fFilterScale_Filter3 = nullptr;
    std::atomic<float>* m_fFilterGain_Filter1 = nullptr;
    std::atomic<float>* m_fFilterGain_Filter2 = nullptr;
    std::atomic<float>* m_fFilterGain_Filter3 = nullptr;

    // LFOs 1 to 5, property by property; their MSEG assignments.
    std::atomic<float>* m_uLFOWave_LFO1 = nullptr;
    // Ten properties for five LFOs make 50 fields. Nine of the properties, 45 fields, come with
    // the main set; the MSEG assignment at the end of the group is created later.
    std::atomic<float>* m_uLFOWave_LFO2 = nullptr;
    std::atomic<float>* m_uLFOWave_LFO3 = nullptr;
    std::atomic<float>* m_uLFOWave_LFO4 = nullptr;
    std::atomic<float>* m_uLFOWave_LFO5 = nullptr;
    std::atomic<float>* m_fLFOFreq_LFO1 = nullptr;
    std::atomic<float>* m_fLFOFreq_LFO2 = nullptr;
    std::atomic<float>* m_fLFOFreq_LFO3 = nullptr;
    std::atomic<float>* m_fLFOFreq_LFO4 = nullptr;
    std::atomic<float>* m_fLFOFreq_LFO5 = nullptr;
    std::atomic<float>* m_bLFOSynch_LFO1 = nullptr;
    std::atomic<float>* m_bLFOSynch_LFO2 = nullptr;
    std::atomic<float>* m_bLFOSynch_LFO3 = nullptr;
    std::atomic<float>* m_bLFOSynch_LFO4 = nullptr;
    std::atomic<float>* m_bLFOSynch_LFO5 = nullptr;
    std::atomic<float>* m_bLFORetrigOnOff_LFO1 = nullptr;
    std::atomic<float>* m_bLFORetrigOnOff_LFO2 = nullptr;
    std::atomic<float>* m_bLFORetrigOnOff_LFO3 = nullptr;
    std::atomic<float>* m_bLFORetrigOnOff_LFO4 = nullptr;
    std::atomic<float>* m_bLFORetrigOnOff_LFO5 = nullptr;
    std::atomic<float>* m_bLFOPerVoice_LFO1 = nullptr;
    std::atomic<float>* m_bLFOPerVoice_LFO2 = nullptr;
    std::atomic<float>* m_bLFOPerVoice_LFO3 = nullptr;
    std::atomic<float>* m_bLFOPerVoice_LFO4 = nullptr;
    std::atomic<float>* m_bLFOPerVoice_LFO5 = nullptr;
    std::atomic<float>* m_uLFOPolarity_LFO1 = nullptr;
    std::atomic<float>* m_uLFOPolarity_LFO2 = nullptr;
    std::atomic<float>* m_uLFOPolarity_LFO3 = nullptr;
    std::atomic<float>* m_uLFOPolarity_LFO4 = nullptr;
    std::atomic<float>* m_uLFOPolarity_LFO5 = nullptr;
    std::atomic<float>* m_fLFORamp_LFO1 = nullptr;
    std::atomic<float>* m_fLFORamp_LFO2 = nullptr;
    std::atomic<float>* m_fLFORamp_LFO3 = nullptr;
    std::atomic<float>* m_fLFORamp_LFO4 = nullptr;
    std::atomic<float>* m_fLFORamp_LFO5 = nullptr;
    std::atomic<float>* m_fLFOPhase_LFO1 = nullptr;
    std::atomic<float>* m_fLFOPhase_LFO2 = nullptr;
    std::atomic<float>* m_fLFOPhase_LFO3 = nullptr;
    std::atomic<float>* m_fLFOPhase_LFO4 = nullptr;
    std::atomic<float>* m_fLFOPhase_LFO5 = nullptr;
    std::atomic<float>* m_uLFOTimeBeats_LFO1 = nullptr;
    std::atomic<float>* m_uLFOTimeBeats_LFO2 = nullptr;
    std::atomic<float>* m_uLFOTimeBeats_LFO3 = nullptr;
    std::atomic<float>* m_uLFOTimeBeats_LFO4 = nullptr;
    std::atomic<float>* m_uLFOTimeBeats_LFO5 = nullptr;
    // Bound by initCompatibilityParameters and not by initParameters, although it stands beside
    // the older LFO fields. Moving its five rows into the main table would shift the host index of
    // each parameter created after them.
    std::atomic<float>* m_uLFOMSEG_LFO1 = nullptr;
    std::atomic<float>* m_uLFOMSEG_LFO2 = nullptr;
    std::atomic<float>* m_uLFOMSEG_LFO3 = nullptr;
    std::atomic<float>* m_uLFOMSEG_LFO4 = nullptr;
    std::atomic<float>* m_uLFOMSEG_LFO5 = nullptr;

    // MSEG envelopes 1 to 5, envelope by envelope: voicing, sync and steps.
    std::atomic<float>* m_bMSEGPerVoice_MSEG1 = nullptr;
    std::atomic<float>* m_bMSEGSynch_MSEG1 = nullptr;
    std::atomic<float>* m_uMSEGTimeBeats_MSEG1 = nullptr;
    // The steps exist beside the m_fAttackTime, m_fDecayTime and m_fReleaseTime fields declared
    // further down. They are parameters of their own, so writing one set does not change the
    // other.
    std::atomic<float>* m_fAttackSteps_MSEG1 = nullptr;
    std::atomic<float>* m_fDecaySteps_MSEG1 = nullptr;
    std::atomic<float>* m_fReleaseSteps_MSEG1 = nullptr;
    // Each envelope takes six fields in this block and five in the next, so envelope 2 has 11 in
    // total, spread over two layouts and two creation phases. A change to one envelope has to be
    // looked up in both blocks.
    std::atomic<float>* m_bMSEGPerVoice_MSEG2 = nullptr;
    std::atomic<float>* m_bMSEGSynch_MSEG2 = nullptr;
    std::atomic<float>* m_uMSEGTimeBeats_MSEG2 = nullptr;
    std::atomic<float>* m_fAttackSteps_MSEG2 = nullptr;
    std::atomic<float>* m_fDecaySteps_MSEG2 = nullptr;
    std::atomic<float>* m_fReleaseSteps_MSEG2 = nullptr;
    std::atomic<float>* m_bMSEGPerVoice_MSEG3 = nullptr;
    std::atomic<float>* m_bMSEGSynch_MSEG3 = nullptr;
    std::atomic<float>* m_uMSEGTimeBeats_MSEG3 = nullptr;
    std::atomic<float>* m_fAttackSteps_MSEG3 = nullptr;
    std::atomic<float>* m_fDecaySteps_MSEG3 = nullptr;
    std::atomic<float>* m_fReleaseSteps_MSEG3 = nullptr;
    std::atomic<float>* m_bMSEGPerVoice_MSEG4 = nullptr;
    std::atomic<float>* m_bMSEGSynch_MSEG4 = nullptr;
    std::atomic<float>* m_uMSEGTimeBeats_MSEG4 = nullptr;
    std::atomic<float>* m_fAttackSteps_MSEG4 = nullptr;
    std::atomic<float>* m_fDecaySteps_MSEG4 = nullptr;
    std::atomic<float>* m_fReleaseSteps_MSEG4 = nullptr;
    std::atomic<float>* m_bMSEGPerVoice_MSEG5 = nullptr;
    std::atomic<float>* m_bMSEGSynch_MSEG5 = nullptr;
    std::atomic<float>* m_uMSEGTimeBeats_MSEG5 = nullptr;
    std::atomic<float>* m_fAttackSteps_MSEG5 = nullptr;
    std::atomic<float>* m_fDecaySteps_MSEG5 = nullptr;
    std::atomic<float>* m_fReleaseSteps_MSEG5 = nullptr;

    // MSEG envelopes 1 to 5, property by property: times, sustain and polarity.
    std::atomic<float>* m_fAttackTime_MSEG1 = nullptr;
    // From here the order is property by property again: five properties for five envelopes, 25
    // fields, all from the main set.
    std::atomic<float>* m_fAttackTime_MSEG2 = nullptr;
    std::atomic<float>* m_fAttackTime_MSEG3 = nullptr;
    std::atomic<float>* m_fAttackTime_MSEG4 = nullptr;
    std::atomic<float>* m_fAttackTime_MSEG5 = nullptr;
    std::atomic<float>* m_fDecayTime_MSEG1 = nullptr;
    std::atomic<float>* m_fDecayTime_MSEG2 = nullptr;
    std::atomic<float>* m_fDecayTime_MSEG3 = nullptr;
    std::atomic<float>* m_fDecayTime_MSEG4 = nullptr;
    std::atomic<float>* m_fDecayTime_MSEG5 = nullptr;
    std::atomic<float>* m_fSustainLevel_MSEG1 = nullptr;
    std::atomic<float>* m_fSustainLevel_MSEG2 = nullptr;
    std::atomic<float>* m_fSustainLevel_MSEG3 = nullptr;
    std::atomic<float>* m_fSustainLevel_MSEG4 = nullptr;
    std::atomic<float>* m_fSustainLevel_MSEG5 = nullptr;
    std::atomic<float>* m_fReleaseTime_MSEG1 = nullptr;
    std::atomic<float>* m_fReleaseTime_MSEG2 = nullptr;
    std::atomic<float>* m_fReleaseTime_MSEG3 = nullptr;
    std::atomic<float>* m_fReleaseTime_MSEG4 = nullptr;
    std::atomic<float>* m_fReleaseTime_MSEG5 = nullptr;
    // Polarity occurs in three places: here for the envelopes, among the LFO fields, and once for
    // each matrix slot. Each is a separate parameter, and the matrix ones are bound in a later
    // phase than the other two.
    std::atomic<float>* m_uMSEGPolarity_MSEG1 = nullptr;
    std::atomic<float>* m_uMSEGPolarity_MSEG2 = nullptr;
    std::atomic<float>* m_uMSEGPolarity_MSEG3 = nullptr;
    std::atomic<float>* m_uMSEGPolarity_MSEG4 = nullptr;
    std::atomic<float>* m_uMSEGPolarity_MSEG5 = nullptr;

    // Step sequencers 1 to 3, property by property.
    std::atomic<float>* m_fGlide_STEPSEQ1 = nullptr;
    // Five properties for three sequencers make 15 fields, one property after another.
    std::atomic<float>* m_fGlide_STEPSEQ2 = nullptr;
    std::atomic<float>* m_fGlide_STEPSEQ3 = nullptr;
    std::atomic<float>* m_fGate_STEPSEQ1 = nullptr;
    std::atomic<float>* m_fGate_STEPSEQ2 = nullptr;
    std::atomic<float>* m_fGate_STEPSEQ3 = nullptr;
    std::atomic<float>* m_bStepSeqSynch_STEPSEQ1 = nullptr;
    std::atomic<float>* m_bStepSeqSynch_STEPSEQ2 = nullptr;
    std::atomic<float>* m_bStepSeqSynch_STEPSEQ3 = nullptr;
    std::atomic<float>* m_uStepSeqTimeBeats_STEPSEQ1 = nullptr;
    std::atomic<float>* m_uStepSeqTimeBeats_STEPSEQ2 = nullptr;
    std::atomic<float>* m_uStepSeqTimeBeats_STEPSEQ3 = nullptr;
    std::atomic<float>* m_fStepSeqSpeed_STEPSEQ1 = nullptr;
    std::atomic<float>* m_fStepSeqSpeed_STEPSEQ2 = nullptr;
    std::atomic<float>* m_fStepSeqSpeed_STEPSEQ3 = nullptr;

    // Modulation-matrix slots.
    std::atomic<float>* m_uModMatSrce2 = nullptr;
    // The matrix fields do not follow the slot numbers: sources 2 to 4 come first, and slot 1
    // appears only after slot 5. Find a slot by its name and never by its place in the list.
    std::atomic<float>* m_uModMatSrce3 = nullptr;
    std::atomic<float>* m_uModMatSrce4 = nullptr;
    std::atomic<float>* m_uModMatDest2 = nullptr;
    std::atomic<float>* m_uModMatDest3 = nullptr;
    std::atomic<float>* m_uModMatDest4 = nullptr;
    std::atomic<float>* m_uModMatSrce5 = nullptr;
    std::atomic<float>* m_uModMatDest5 = nullptr;
    std::atomic<float>* m_uModMatSrce1 = nullptr;
    std::atomic<float>* m_uModMatDest1 = nullptr;
    std::atomic<float>* m_uModMatSrce6 = nullptr;
    std::atomic<float>* m_uModMatDest6 = nullptr;
    // The amounts run downwards here, from slot 6 to slot 1, and slot 8 stands before slot 7
    // below. When copying a block of these into a table or an array, check each number.
    std::atomic<float>* m_fModMatVal6 = nullptr;
    std::atomic<float>* m_fModMatVal5 = nullptr;
    std::atomic<float>* m_fModMatVal4 = nullptr;
    std::atomic<float>* m_fModMatVal3 = nullptr;
    std::atomic<float>* m_fModMatVal2 = nullptr;
    std::atomic<float>* m_fModMatVal1 = nullptr;
    std::atomic<float>* m_uModMatSrce7 = nullptr;
    std::atomic<float>* m_uModMatDest7 = nullptr;
    std::atomic<float>* m_uModMatSrce8 = nullptr;
    std::atomic<float>* m_uModMatDest8 = nullptr;
    std::atomic<float>* m_fModMatVal8 = nullptr;
    std::atomic<float>* m_fModMatVal7 = nullptr;
    // For slots 9 to 16 the destinations are declared before the sources, the reverse of slots 1
    // to 8, where the sources lead.
    std::atomic<float>* m_uModMatDest9 = nullptr;
    std::atomic<float>* m_uModMatDest10 = nullptr;
    std::atomic<float>* m_uModMatDest11 = nullptr;
    std::atomic<float>* m_uModMatDest12 = nullptr;
    std::atomic<float>* m_uModMatDest13 = nullptr;
    std::atomic<float>* m_uModMatDest14 = nullptr;
    std::atomic<float>* m_uModMatDest15 = nullptr;
    std::atomic<float>* m_uModMatDest16 = nullptr;
    std::atomic<float>* m_uModMatSrce9 = nullptr;
    std::atomic<float>* m_uModMatSrce10 = nullptr;
    std::atomic<float>* m_uModMatSrce11 = nullptr;
    std::atomic<float>* m_uModMatSrce12 = nullptr;
    std::atomic<float>* m_uModMatSrce13 = nullptr;
    std::atomic<float>* m_uModMatSrce14 = nullptr;
    std::atomic<float>* m_uModMatSrce15 = nullptr;
    std::atomic<float>* m_uModMatSrce16 = nullptr;
    std::atomic<float>* m_fModMatVal9 = nullptr;
    std::atomic<float>* m_fModMatVal10 = nullptr;
    std::atomic<float>* m_fModMatVal11 = nullptr;
    std::atomic<float>* m_fModMatVal12 = nullptr;
    std::atomic<float>* m_fModMatVal13 = nullptr;
    std::atomic<float>* m_fModMatVal14 = nullptr;
    std::atomic<float>* m_fModMatVal15 = nullptr;
    std::atomic<float>* m_fModMatVal16 = nullptr;
    // Slot numbers start at 1, so a loop that counts from 0 reaches the curve of slot 1 at index 0
    // and that of slot 16 at index 15.
    std::atomic<float>* m_fModMatCurve1 = nullptr;
    std::atomic<float>* m_fModMatCurve2 = nullptr;
    std::atomic<float>* m_fModMatCurve3 = nullptr;
    std::atomic<float>* m_fModMatCurve4 = nullptr;
    std::atomic<float>* m_fModMatCurve5 = nullptr;
    std::atomic<float>* m_fModMatCurve6 = nullptr;
    std::atomic<float>* m_fModMatCurve7 = nullptr;
    std::atomic<float>* m_fModMatCurve8 = nullptr;
    std::atomic<float>* m_fModMatCurve9 = nullptr;
    std::atomic<float>* m_fModMatCurve10 = nullptr;
    std::atomic<float>* m_fModMatCurve11 = nullptr;
    std::atomic<float>* m_fModMatCurve12 = nullptr;
    std::atomic<float>* m_fModMatCurve13 = nullptr;
    std::atomic<float>* m_fModMatCurve14 = nullptr;
    std::atomic<float>* m_fModMatCurve15 = nullptr;
    std::atomic<float>* m_fModMatCurve16 = nullptr;
    // Completes a slot: source, destination, amount, curve and polarity, five fields for each of
    // 16 slots, 80 in all. The first 64 are bound by the main set, these 16 by
    // initCompatibilityParameters2.
    std::atomic<float>* m_uModMatPolarity1 = nullptr;
    std::atomic<float>* m_uModMatPolarity2 = nullptr;
    std::atomic<float>* m_uModMatPolarity3 = nullptr;
    std::atomic<float>* m_uModMatPolarity4 = nullptr;
    std::atomic<float>* m_uModMatPolarity5 = nullptr;
    std::atomic<float>* m_uModMatPolarity6 = nullptr;
    std::atomic<float>* m_uModMatPolarity7 = nullptr;
    std::atomic<float>* m_uModMatPolarity8 = nullptr;
    std::atomic<float>* m_uModMatPolarity9 = nullptr;
    std::atomic<float>* m_uModMatPolarity10 = nullptr;
    std::atomic<float>* m_uModMatPolarity11 = nullptr;
    std::atomic<float>* m_uModMatPolarity12 = nullptr;
    std::atomic<float>* m_uModMatPolarity13 = nullptr;
    std::atomic<float>* m_uModMatPolarity14 = nullptr;
    std::atomic<float>* m_uModMatPolarity15 = nullptr;
    std::atomic<float>* m_uModMatPolarity16 = nullptr;

    // Effect buses.
    std::atomic<float>* m_fMBMonoFrequency = nullptr;
    // The first bus has no suffix. These belong to the engine top, so _Bus2 is part of the id
    // itself; the lower-case _bus2 that createAndAddParameter appends is for units whose own bus
    // number is above 0.
    std::atomic<float>* m_fMBMonoFrequency_Bus2 = nullptr;
    std::atomic<float>* m_fMBMonoFrequency_Bus3 = nullptr;
    std::atomic<float>* m_uFxBusRouting = nullptr;
    std::atomic<float>* m_uFxBusRouting_Bus2 = nullptr;
    std::atomic<float>* m_uFxBusRouting_Bus3 = nullptr;

    // Arpeggiator.
    std::atomic<float>* m_fARPSpeed = nullptr;
    // There is a single arpeggiator, so its five fields carry no number.
    std::atomic<float>* m_uARPMode = nullptr;
    std::atomic<float>* m_bARPOnOff = nullptr;
    std::atomic<float>* m_bARPSynch = nullptr;
    std::atomic<float>* m_uARPTimeBeats = nullptr;

    // Noise oscillator.
    std::atomic<float>* m_bNoiseOnOff = nullptr;
    std::atomic<float>* m_fNoiseGain = nullptr;
    std::atomic<float>* m_fNoisePan = nullptr;
    std::atomic<float>* m_uNoiseType = nullptr;
    // Follows the name pattern of the oscillator envelope choices, with the source after the
    // underscore. With the two routings declared near the oscillators, the noise source has ten
    // fields.
    std::atomic<float>* m_uVCAEnv_Noise = nullptr;
    std::atomic<float>* m_fNoiseLowCut = nullptr;
    std::atomic<float>* m_fNoiseHighCut = nullptr;
    std::atomic<float>* m_fNoiseResonance = nullptr;

    // Sampler.
    std::atomic<float>* m_bSamplerOnOff = nullptr;
    std::atomic<float>* m_fSamplerGain = nullptr;
    std::atomic<float>* m_bSamplerKeytrack = nullptr;
    std::atomic<float>* m_uSamplerRootKey = nullptr;
    std::atomic<float>* m_fSamplerCents = nullptr;
    std::atomic<float>* m_bSamplerPoly = nullptr;
    std::atomic<float>* m_bSamplerLoop = nullptr;
    // The loop settings are separate values without a common lock. Code that depends on a
    // combination should load each one once, keep the copies for that pass and decide from those,
    // or a change in between can give it two different answers.
    std::atomic<float>* m_bSamplerLoopOnly = nullptr;
    std::atomic<float>* m_fSamplerPan = nullptr;
    std::atomic<float>* m_bSamplerLoopPingpong = nullptr;
    std::atomic<float>* m_fSamplerLoopRange = nullptr;
    std::atomic<float>* m_uVCAEnv_Sampler = nullptr;
    std::atomic<float>* m_uSamplerRouting1 = nullptr;
    std::atomic<float>* m_uSamplerRouting2 = nullptr;
    // The three grain fields are the last parameters to be created, after the wavetable effects.
    // The other 14 sampler fields come with the main set and can be read earlier.
    std::atomic<float>* m_fSamplerGrainInteronset = nullptr;
    std::atomic<float>* m_fSamplerGrainRandom = nullptr;
    std::atomic<float>* m_fSamplerGrainShape = nullptr;

    // Custom modulators and wavetable-editor view settings.
    std::atomic<float>* m_fCustomModulator1 = nullptr;
    std::atomic<float>* m_fCustomModulator2 = nullptr;
    std::atomic<float>* m_fCustomModulator3 = nullptr;
    std::atomic<float>* m_fCustomModulator4 = nullptr;
    // The three view settings are host parameters like the rest, and keep their host indexes only
    // as long as their rows stay in place.
    std::atomic<float>* m_iWavWTPos = nullptr;
    std::atomic<float>* m_iWTEditorZoom = nullptr;
    // The phases add up to 303 + 5 + 16 + 30 + 11 = 365 fields. A further parameter raises the
    // total and needs its row after all existing ones, in a new phase, to leave the older host
    // indexes alone.
    std::atomic<float>* m_iWAVScale = nullptr;
};
