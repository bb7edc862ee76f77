/*
 * Maps a small index (bank, filter, MSEG, LFO, step sequencer or custom modulator) to the
 * parameter that unit owns, and a bank or filter index to its matrix destination numbers. The
 * tables hold no parameter values: a caller applies an entry to a CQUOXParamState object, gets
 * that object's std::atomic<float> pointer and loads through it. Entries at the same index in the
 * tables of one kind belong to the same unit, so one loop variable serves them together. Two small
 * functions at the end turn a beat division index and a tempo into beats and milliseconds.
 * Everything is constant or computed from arguments, so no call order is needed within the header.
 */
#pragma once

#include "engine/parameters/CQUOXParamState.h"

// The per-bank, per-filter, per-MSEG and per-LFO parameters of the voice engine as member-pointer
// tables, so the engine loops over banks instead of repeating code for A to D.
namespace QUOXVoiceParameterTables
{
using Field = std::atomic<float>* CQUOXParamState::*;

// Index 0 is OscA and 3 is OscD, here and in the other bank tables. For bank b the read is
// (state.*oscOnOff[b])->load(): .* picks the pointer member, -> reaches the atomic. The member
// pointer must already be set in the state, as nothing here tests it. The result is a float even
// for an on/off parameter.
inline constexpr Field oscOnOff[4] = { &CQUOXParamState::m_bOscOnOff_OscA, &CQUOXParamState::m_bOscOnOff_OscB,
                                       &CQUOXParamState::m_bOscOnOff_OscC, &CQUOXParamState::m_bOscOnOff_OscD };
// The entries all have one type, so two swapped banks or a parameter from another group would
// still compile; the order has to be kept by hand. Counts such as this one also arrive as floats
// and need a conversion before they can bound a loop.
inline constexpr Field numOscs[4] = { &CQUOXParamState::m_iNumOscs_OscA, &CQUOXParamState::m_iNumOscs_OscB,
                                      &CQUOXParamState::m_iNumOscs_OscC, &CQUOXParamState::m_iNumOscs_OscD };
inline constexpr Field oscOct[4] = { &CQUOXParamState::m_iOscOct_OscA, &CQUOXParamState::m_iOscOct_OscB,
                                     &CQUOXParamState::m_iOscOct_OscC, &CQUOXParamState::m_iOscOct_OscD };
inline constexpr Field oscCents[4] = { &CQUOXParamState::m_fOscCents_OscA, &CQUOXParamState::m_fOscCents_OscB,
                                       &CQUOXParamState::m_fOscCents_OscC, &CQUOXParamState::m_fOscCents_OscD };
// The stored parameter of a bank; the matrix destination for the same bank is a separate number,
// found at the same index of detuneDestination.
inline constexpr Field oscDetune[4] = { &CQUOXParamState::m_fOscDetune_OscA, &CQUOXParamState::m_fOscDetune_OscB,
                                        &CQUOXParamState::m_fOscDetune_OscC, &CQUOXParamState::m_fOscDetune_OscD };
inline constexpr Field oscGain[4] = { &CQUOXParamState::m_fOscGain_OscA, &CQUOXParamState::m_fOscGain_OscB,
                                      &CQUOXParamState::m_fOscGain_OscC, &CQUOXParamState::m_fOscGain_OscD };
inline constexpr Field oscPan[4] = { &CQUOXParamState::m_fOscPan_OscA, &CQUOXParamState::m_fOscPan_OscB,
                                     &CQUOXParamState::m_fOscPan_OscC, &CQUOXParamState::m_fOscPan_OscD };
inline constexpr Field oscSpread[4] = { &CQUOXParamState::m_fSpread_OscA, &CQUOXParamState::m_fSpread_OscB,
                                        &CQUOXParamState::m_fSpread_OscC, &CQUOXParamState::m_fSpread_OscD };
inline constexpr Field oscRetrig[4] = { &CQUOXParamState::m_bOscRetrigOnOff_OscA, &CQUOXParamState::m_bOscRetrigOnOff_OscB,
                                        &CQUOXParamState::m_bOscRetrigOnOff_OscC, &CQUOXParamState::m_bOscRetrigOnOff_OscD };
inline constexpr Field oscVCAEnv[4] = { &CQUOXParamState::m_uVCAEnv_OscA, &CQUOXParamState::m_uVCAEnv_OscB,
                                        &CQUOXParamState::m_uVCAEnv_OscC, &CQUOXParamState::m_uVCAEnv_OscD };
// A bank has two routing parameters, each in its own table: the same index in oscRouting1 and
// oscRouting2 gives the pair for one bank.
inline constexpr Field oscRouting1[4] = { &CQUOXParamState::m_uOscRouting1_OscA, &CQUOXParamState::m_uOscRouting1_OscB,
                                          &CQUOXParamState::m_uOscRouting1_OscC, &CQUOXParamState::m_uOscRouting1_OscD };
inline constexpr Field oscRouting2[4] = { &CQUOXParamState::m_uOscRouting2_OscA, &CQUOXParamState::m_uOscRouting2_OscB,
                                          &CQUOXParamState::m_uOscRouting2_OscC, &CQUOXParamState::m_uOscRouting2_OscD };
inline constexpr Field oscWTPos[4] = { &CQUOXParamState::m_fOscWTPos_OscA, &CQUOXParamState::m_fOscWTPos_OscB,
                                       &CQUOXParamState::m_fOscWTPos_OscC, &CQUOXParamState::m_fOscWTPos_OscD };
inline constexpr Field oscInvert[4] = { &CQUOXParamState::m_bOscInverterOnOff_OscA, &CQUOXParamState::m_bOscInverterOnOff_OscB,
                                        &CQUOXParamState::m_bOscInverterOnOff_OscC, &CQUOXParamState::m_bOscInverterOnOff_OscD };
// These are plain matrix destination numbers, not Field entries, so they are used directly and
// never applied to the parameter state. The numbers rise by 8 a bank: bank C (index 2) has 14 + 2
// * 8 = 30.
inline constexpr int wtPosDestination[4] = { 14, 22, 30, 38 };
inline constexpr Field oscPhase[4] = { &CQUOXParamState::m_fOscPhase_OscA, &CQUOXParamState::m_fOscPhase_OscB,
                                       &CQUOXParamState::m_fOscPhase_OscC, &CQUOXParamState::m_fOscPhase_OscD };
inline constexpr Field oscMorph[4] = { &CQUOXParamState::m_fOscMorph_OscA, &CQUOXParamState::m_fOscMorph_OscB,
                                       &CQUOXParamState::m_fOscMorph_OscC, &CQUOXParamState::m_fOscMorph_OscD };
// The members are floats here too, so a type used in a switch or as an index has to be converted
// to an integer first.
inline constexpr Field wtfxType[4] = { &CQUOXParamState::m_uWTFX_OscA, &CQUOXParamState::m_uWTFX_OscB,
                                       &CQUOXParamState::m_uWTFX_OscC, &CQUOXParamState::m_uWTFX_OscD };
inline constexpr Field wtfxValue[4] = { &CQUOXParamState::m_fWTFXVal_OscA, &CQUOXParamState::m_fWTFXVal_OscB,
                                        &CQUOXParamState::m_fWTFXVal_OscC, &CQUOXParamState::m_fWTFXVal_OscD };
// Matrix destinations of the banks: phase offset, morph, wave-transform value (and FM depth).
inline constexpr int phaseDestination[4] = { 13, 21, 29, 37 };
// Follows the step of 8 as well, and is the last number of each bank's block: bank A's eight
// destinations run from gain at 8 to morph at 15, and bank B's start at 16.
inline constexpr int morphDestination[4] = { 15, 23, 31, 39 };
// Outside the blocks of eight: these four are consecutive, 199 + b for bank b. Working them out
// with the step of 8 used by the other bank destinations would reach other numbers.
inline constexpr int wtfxDestination[4] = { 199, 200, 201, 202 };
// Matrix destinations of the banks: gain, pan, cents, spread.
inline constexpr int gainDestination[4] = { 8, 16, 24, 32 };
inline constexpr int panDestination[4] = { 9, 17, 25, 33 };
inline constexpr int centsDestination[4] = { 10, 18, 26, 34 };
// Bank b's number is 11 + 8 * b, so bank D (index 3) has 11 + 24 = 35. It lies between cents (10 +
// 8 * b) and spread (12 + 8 * b).
inline constexpr int detuneDestination[4] = { 11, 19, 27, 35 };
inline constexpr int spreadDestination[4] = { 12, 20, 28, 36 };

// The filter tables have three entries, index 0 for Filter1. A bank index may reach 3, which is
// past their end, and no access is bounds checked, so a bank loop must not be reused for them.
inline constexpr Field filterOnOff[3] = { &CQUOXParamState::m_bOnOff_Filter1, &CQUOXParamState::m_bOnOff_Filter2,
                                          &CQUOXParamState::m_bOnOff_Filter3 };
inline constexpr Field filterRouting1[3] = { &CQUOXParamState::m_uFilterRouting_Filter1, &CQUOXParamState::m_uFilterRouting_Filter2,
                                             &CQUOXParamState::m_uFilterRouting_Filter3 };
inline constexpr Field filterRouting2[3] = { &CQUOXParamState::m_uFilterRouting2_Filter1, &CQUOXParamState::m_uFilterRouting2_Filter2,
                                             &CQUOXParamState::m_uFilterRouting2_Filter3 };
inline constexpr Field filterDryWet[3] = { &CQUOXParamState::m_fFilterDryWet_Filter1, &CQUOXParamState::m_fFilterDryWet_Filter2,
                                           &CQUOXParamState::m_fFilterDryWet_Filter3 };
inline constexpr Field filterEnv[3] = { &CQUOXParamState::m_uVCFEnv_Filter1, &CQUOXParamState::m_uVCFEnv_Filter2,
                                        &CQUOXParamState::m_uVCFEnv_Filter3 };
// Filter destinations are 7 apart, not 8 as for the banks: 84 + 7 * f gives 84, 91 and 98.
inline constexpr int filterMixinDestination[3] = { 84, 91, 98 };

// Five entries, index 0 for MSEG1. The size is written out, so raising it without adding an
// initialiser compiles and leaves a null member pointer at the end, and applying that to a state
// is undefined behaviour. The destination tables would get a 0 in the same way.
inline constexpr Field msegAttack[5] = { &CQUOXParamState::m_fAttackTime_MSEG1, &CQUOXParamState::m_fAttackTime_MSEG2,
                                         &CQUOXParamState::m_fAttackTime_MSEG3, &CQUOXParamState::m_fAttackTime_MSEG4,
                                         &CQUOXParamState::m_fAttackTime_MSEG5 };
inline constexpr Field msegDecay[5] = { &CQUOXParamState::m_fDecayTime_MSEG1, &CQUOXParamState::m_fDecayTime_MSEG2,
                                        &CQUOXParamState::m_fDecayTime_MSEG3, &CQUOXParamState::m_fDecayTime_MSEG4,
                                        &CQUOXParamState::m_fDecayTime_MSEG5 };
inline constexpr Field msegSustain[5] = { &CQUOXParamState::m_fSustainLevel_MSEG1, &CQUOXParamState::m_fSustainLevel_MSEG2,
                                          &CQUOXParamState::m_fSustainLevel_MSEG3, &CQUOXParamState::m_fSustainLevel_MSEG4,
                                          &CQUOXParamState::m_fSustainLevel_MSEG5 };
inline constexpr Field msegRelease[5] = { &CQUOXParamState::m_fReleaseTime_MSEG1, &CQUOXParamState::m_fReleaseTime_MSEG2,
                                          &CQUOXParamState::m_fReleaseTime_MSEG3, &CQUOXParamState::m_fReleaseTime_MSEG4,
                                          &CQUOXParamState::m_fReleaseTime_MSEG5 };
inline constexpr Field msegTimeBeats[5] = { &CQUOXParamState::m_uMSEGTimeBeats_MSEG1, &CQUOXParamState::m_uMSEGTimeBeats_MSEG2,
                                            &CQUOXParamState::m_uMSEGTimeBeats_MSEG3, &CQUOXParamState::m_uMSEGTimeBeats_MSEG4,
                                            &CQUOXParamState::m_uMSEGTimeBeats_MSEG5 };
inline constexpr Field msegSynch[5] = { &CQUOXParamState::m_bMSEGSynch_MSEG1, &CQUOXParamState::m_bMSEGSynch_MSEG2,
                                        &CQUOXParamState::m_bMSEGSynch_MSEG3, &CQUOXParamState::m_bMSEGSynch_MSEG4,
                                        &CQUOXParamState::m_bMSEGSynch_MSEG5 };
// Attack, decay and release each have a steps parameter beside their time parameter; sustain, a
// level, has none. Both forms are listed at the same index, and the choice between them is left to
// the reader of the tables.
inline constexpr Field msegAttackSteps[5] = { &CQUOXParamState::m_fAttackSteps_MSEG1, &CQUOXParamState::m_fAttackSteps_MSEG2,
                                              &CQUOXParamState::m_fAttackSteps_MSEG3, &CQUOXParamState::m_fAttackSteps_MSEG4,
                                              &CQUOXParamState::m_fAttackSteps_MSEG5 };
inline constexpr Field msegDecaySteps[5] = { &CQUOXParamState::m_fDecaySteps_MSEG1, &CQUOXParamState::m_fDecaySteps_MSEG2,
                                             &CQUOXParamState::m_fDecaySteps_MSEG3, &CQUOXParamState::m_fDecaySteps_MSEG4,
                                             &CQUOXParamState::m_fDecaySteps_MSEG5 };
inline constexpr Field msegReleaseSteps[5] = { &CQUOXParamState::m_fReleaseSteps_MSEG1, &CQUOXParamState::m_fReleaseSteps_MSEG2,
                                               &CQUOXParamState::m_fReleaseSteps_MSEG3, &CQUOXParamState::m_fReleaseSteps_MSEG4,
                                               &CQUOXParamState::m_fReleaseSteps_MSEG5 };
inline constexpr Field msegPerVoice[5] = { &CQUOXParamState::m_bMSEGPerVoice_MSEG1, &CQUOXParamState::m_bMSEGPerVoice_MSEG2,
                                           &CQUOXParamState::m_bMSEGPerVoice_MSEG3, &CQUOXParamState::m_bMSEGPerVoice_MSEG4,
                                           &CQUOXParamState::m_bMSEGPerVoice_MSEG5 };

// Index 0 is LFO1. The LFO and MSEG tables both have five entries, but the index is the unit's own
// number less one, and nothing ties LFO i to MSEG i.
inline constexpr Field lfoRetrig[5] = { &CQUOXParamState::m_bLFORetrigOnOff_LFO1, &CQUOXParamState::m_bLFORetrigOnOff_LFO2,
                                        &CQUOXParamState::m_bLFORetrigOnOff_LFO3, &CQUOXParamState::m_bLFORetrigOnOff_LFO4,
                                        &CQUOXParamState::m_bLFORetrigOnOff_LFO5 };
inline constexpr Field lfoPerVoice[5] = { &CQUOXParamState::m_bLFOPerVoice_LFO1, &CQUOXParamState::m_bLFOPerVoice_LFO2,
                                          &CQUOXParamState::m_bLFOPerVoice_LFO3, &CQUOXParamState::m_bLFOPerVoice_LFO4,
                                          &CQUOXParamState::m_bLFOPerVoice_LFO5 };
inline constexpr Field lfoSynch[5] = { &CQUOXParamState::m_bLFOSynch_LFO1, &CQUOXParamState::m_bLFOSynch_LFO2,
                                       &CQUOXParamState::m_bLFOSynch_LFO3, &CQUOXParamState::m_bLFOSynch_LFO4,
                                       &CQUOXParamState::m_bLFOSynch_LFO5 };
inline constexpr Field lfoTimeBeats[5] = { &CQUOXParamState::m_uLFOTimeBeats_LFO1, &CQUOXParamState::m_uLFOTimeBeats_LFO2,
                                           &CQUOXParamState::m_uLFOTimeBeats_LFO3, &CQUOXParamState::m_uLFOTimeBeats_LFO4,
                                           &CQUOXParamState::m_uLFOTimeBeats_LFO5 };
inline constexpr Field lfoFreq[5] = { &CQUOXParamState::m_fLFOFreq_LFO1, &CQUOXParamState::m_fLFOFreq_LFO2,
                                      &CQUOXParamState::m_fLFOFreq_LFO3, &CQUOXParamState::m_fLFOFreq_LFO4,
                                      &CQUOXParamState::m_fLFOFreq_LFO5 };
inline constexpr Field lfoWave[5] = { &CQUOXParamState::m_uLFOWave_LFO1, &CQUOXParamState::m_uLFOWave_LFO2,
                                      &CQUOXParamState::m_uLFOWave_LFO3, &CQUOXParamState::m_uLFOWave_LFO4,
                                      &CQUOXParamState::m_uLFOWave_LFO5 };
// Indexed by the LFO, not by an MSEG: the entry leads to the value stored for that LFO.
inline constexpr Field lfoMSEG[5] = { &CQUOXParamState::m_uLFOMSEG_LFO1, &CQUOXParamState::m_uLFOMSEG_LFO2,
                                      &CQUOXParamState::m_uLFOMSEG_LFO3, &CQUOXParamState::m_uLFOMSEG_LFO4,
                                      &CQUOXParamState::m_uLFOMSEG_LFO5 };
// Three entries, as for the filters, but with an index of their own.
inline constexpr Field stepSeqSynch[3] = { &CQUOXParamState::m_bStepSeqSynch_STEPSEQ1, &CQUOXParamState::m_bStepSeqSynch_STEPSEQ2,
                                          &CQUOXParamState::m_bStepSeqSynch_STEPSEQ3 };
inline constexpr Field stepSeqTimeBeats[3] = { &CQUOXParamState::m_uStepSeqTimeBeats_STEPSEQ1, &CQUOXParamState::m_uStepSeqTimeBeats_STEPSEQ2,
                                              &CQUOXParamState::m_uStepSeqTimeBeats_STEPSEQ3 };
inline constexpr Field stepSeqSpeed[3] = { &CQUOXParamState::m_fStepSeqSpeed_STEPSEQ1, &CQUOXParamState::m_fStepSeqSpeed_STEPSEQ2,
                                          &CQUOXParamState::m_fStepSeqSpeed_STEPSEQ3 };
inline constexpr Field stepSeqGlide[3] = { &CQUOXParamState::m_fGlide_STEPSEQ1, &CQUOXParamState::m_fGlide_STEPSEQ2,
                                          &CQUOXParamState::m_fGlide_STEPSEQ3 };
inline constexpr Field stepSeqGate[3] = { &CQUOXParamState::m_fGate_STEPSEQ1, &CQUOXParamState::m_fGate_STEPSEQ2,
                                         &CQUOXParamState::m_fGate_STEPSEQ3 };
// Four entries, one for each custom modulator; the match with the number of banks implies no
// pairing with them.
inline constexpr Field customModulator[4] = { &CQUOXParamState::m_fCustomModulator1, &CQUOXParamState::m_fCustomModulator2,
                                              &CQUOXParamState::m_fCustomModulator3, &CQUOXParamState::m_fCustomModulator4 };

// The 19 beat divisions in beats; any other index gives 0.
inline double beatFraction (int index)
{
    // In ascending order, with one whole beat at index 10: 9 gives half a beat, 12 gives two and
    // 18, the last, gives 64. The position is the meaning of the index, so inserting or reordering
    // entries changes what every index already in use selects.
    static constexpr double fractions[19] = { 1.0 / 256, 1.0 / 128, 1.0 / 64, 1.0 / 32, 1.0 / 16, 1.0 / 9, 1.0 / 8,
                                              1.0 / 4,   1.0 / 3,   1.0 / 2,  1.0,      1.5,      2.0,      3.0,
                                              4.0,       8.0,       16.0,     32.0,     64.0 };
    // Both ends are tested before the read, so -1 or 19 never touches the array. A caller that
    // divides by the result has to handle the 0 first.
    return index >= 0 && index < 19 ? fractions[index] : 0.0;
}

// Multiplied by beatFraction this gives a division's length: at 120 bpm a beat lasts 60000 / 120 =
// 500 ms, so index 9, half a beat, lasts 250 ms.
inline double msPerBeat (double bpm)
{
    // A tempo below 3, zero and negative ones included, takes the 500 ms of 120 bpm, which keeps
    // the division away from zero and the result at or below 60000 / 3 = 20000 ms. The result
    // jumps at the limit: 2.9 bpm gives 500 and 3 bpm gives 20000. A NaN fails the comparison and
    // comes out as NaN.
    return bpm < 3.0 ? 500.0 : 60000.0 / bpm;
}
} // namespace QUOXVoiceParameterTables
